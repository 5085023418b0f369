// The settings file that stands for the registry key of a program's
// settings: an INI-style text file with the section "[Recent File List]"
// and its entries "File1=..." to "FileN=...".
#include "platform/mfc/internal.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {
constexpr char kSection[] = "[Recent File List]";
}  // namespace

std::vector<std::string> mfc::internal::ReadRecentFiles(const std::string& path, int count) {
  std::vector<std::string> slots(count > 0 ? static_cast<size_t>(count) : 0);
  std::ifstream in(path, std::ios::binary);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inSection = line == kSection;
      continue;
    }
    if (!inSection || line.rfind("File", 0) != 0) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 4) continue;
    const std::string number = line.substr(4, equals - 4);
    if (number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos) continue;
    const int n = std::stoi(number);
    if (n >= 1 && n <= count) slots[static_cast<size_t>(n - 1)] = line.substr(equals + 1);
  }
  std::vector<std::string> files;
  for (std::string& slot : slots) {
    if (!slot.empty()) files.push_back(std::move(slot));
  }
  return files;
}

bool mfc::internal::WriteRecentFiles(const std::string& path, const std::vector<std::string>& files) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  // Written beside the old file and put in its place, so a failed write
  // leaves the old list.
  const std::string temporary = path + ".new";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << kSection << '\n';
  int n = 0;
  for (const std::string& file : files) {
    // A name with a line break cannot be kept in this file.
    if (file.find_first_of("\r\n") != std::string::npos) continue;
    out << "File" << ++n << '=' << file << '\n';
  }
  out.close();
  if (out.fail()) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  std::filesystem::rename(temporary, path, error);
  return !error;
}
