// The execfile line made of a dropped file's path: whatever the path holds,
// the line is execfile("...") whose literal reads back as the path itself.
#include "console/execfile_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the literal between execfile(" and ") back; false when it is not
// one the interpreter would read as exactly one string.
bool ReadBack(const std::string& line, std::string* path) {
  const std::string open = "execfile(\"";
  const std::string close = "\")";
  if (line.size() < open.size() + close.size() || line.compare(0, open.size(), open) != 0 ||
      line.compare(line.size() - close.size(), close.size(), close) != 0)
    return false;
  const std::string body = line.substr(open.size(), line.size() - open.size() - close.size());
  for (size_t i = 0; i < body.size(); ++i) {
    const auto c = static_cast<unsigned char>(body[i]);
    if (c == '"' || c < 0x20 || c == 0x7f) return false;  // would end or break the literal
    if (c != '\\') {
      *path += static_cast<char>(c);
      continue;
    }
    if (++i >= body.size()) return false;
    if (body[i] == '\\' || body[i] == '"') {
      *path += body[i];
    } else if (body[i] == 'x' && i + 2 < body.size() && HexValue(body[i + 1]) >= 0 &&
               HexValue(body[i + 2]) >= 0) {
      *path += static_cast<char>(HexValue(body[i + 1]) * 16 + HexValue(body[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A path as the platform gives it: bytes up to the first NUL.
  const std::string path(reinterpret_cast<const char*>(data), size);
  const std::string given = path.c_str();
  std::string back;
  if (!ReadBack(velto::console::ExecfileLine(given.c_str()), &back) || back != given) std::abort();
  return 0;
}
