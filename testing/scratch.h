// Scratch directories for tests.
//
// Every GoogleTest program of the project links velto_gtest_main, whose main()
// installs ScratchDirectoryListener: before each test it creates a fresh
// directory under $TMPDIR (or /tmp) and makes it the current directory, and
// after the test it goes back and removes the directory, unless the test
// failed, in which case the path is printed and the directory kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto::testing {

class ScratchDirectoryListener : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo& info) override;
  void OnTestEnd(const ::testing::TestInfo& info) override;

private:
  std::string previous_;
  std::string scratch_;
};

// The current test's scratch directory (the current directory while it runs).
const std::string& ScratchDirectory();

// Whole-file helpers for tests.
std::vector<unsigned char> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
void WriteFileText(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

}  // namespace velto::testing
