/*
 * Gives each test a fresh temporary folder as its working directory. At test start the listener
 * creates the folder, changes into it and records it for ScratchDirectory. At test end it changes
 * back and deletes the folder, unless the test failed, in which case the folder is kept and its
 * path printed. The file helpers read and write whole files by path, so during a test they work
 * relative to that folder.
 */
#include "testing/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace velto::testing {
namespace {

std::string g_current_scratch;

std::string MakeTempDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the six X characters in place, so the
  // pattern is copied into a writable buffer with its terminator.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velto-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  return buffer.data();
}

}  // namespace

void ScratchDirectoryListener::OnTestStart(const ::testing::TestInfo&) {
  previous_ = std::filesystem::current_path().string();
  scratch_ = MakeTempDirectory();
  // previous_ is recorded before the change of directory so that OnTestEnd can return to it.
  std::filesystem::current_path(scratch_);
  g_current_scratch = scratch_;
}

void ScratchDirectoryListener::OnTestEnd(const ::testing::TestInfo& info) {
  // Leaves the scratch folder before removing it, so the folder being deleted is not the working
  // directory.
  std::filesystem::current_path(previous_);
  if (info.result() && info.result()->Failed()) {
    std::fprintf(stderr, "scratch directory kept: %s\n", scratch_.c_str());
  } else {
    std::error_code ignored;
    // Removal errors go into ignored, so cleanup never throws.
    std::filesystem::remove_all(scratch_, ignored);
  }
  g_current_scratch.clear();
}

const std::string& ScratchDirectory() { return g_current_scratch; }

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  // A missing or unreadable file gives an empty vector rather than an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  // trunc makes a shorter write replace all of the old content.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace velto::testing
