// The data files open with their own flags only: anything else (Linux's O_
// flags, meant for open()) opens nothing, says so in the log and leaves the
// file as it was.
#include "base/datafile.h"
#include "testing/recording_channel.h"
#include "testing/scratch.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using velto::testing::CapturedMessages;
using velto::testing::ReadFileBytes;
using velto::testing::WriteFileBytes;

namespace {

struct FlagCase {
  const char* what;
  int flags;
};

// Flags the reader must refuse: open()'s read flags, alone or added to the binary flag, and the
// writer's text flag.
const FlagCase kReadRefused[] = {
    {"O_RDONLY", O_RDONLY},
    {"O_RDWR", O_RDWR},
    {"O_RDONLY | O_CLOEXEC", O_RDONLY | O_CLOEXEC},
    {"binary with O_RDWR", V_IDataFile::kBinary | O_RDWR},
    {"text", V_ODataFile::kText},
};

TEST(DataFileFlags, ReaderRefusesAnyFlagButBinary) {
  WriteFileBytes("in.bin", {1, 2, 3, 4});
  for (const FlagCase& c : kReadRefused) {
    SCOPED_TRACE(c.what);
    CapturedMessages log;
    V_IDataFile in("in.bin", c.flags);
    // A refused reader is not OK and reports length 0; the log shows the flags in hex and names
    // the one flag the reader accepts.
    EXPECT_EQ(in.OK(), 0u);
    EXPECT_EQ(in.Length(), 0);
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "V_IDataFile: in.bin not opened: 0x%X is not a data file's open flag "
                  "(V_IDataFile::kBinary, 0x8000).\n",
                  static_cast<unsigned>(c.flags));
    EXPECT_EQ(log.Text(), expected);
  }
  // The binary flag alone opens all four bytes and logs nothing.
  CapturedMessages log;
  V_IDataFile in("in.bin", V_IDataFile::kBinary);
  EXPECT_EQ(in.OK(), 1u);
  EXPECT_EQ(in.Length(), 4);
  EXPECT_EQ(log.Text(), "");
}

// Flags the writer must refuse, among them 0 and both of its named flags together.
const FlagCase kWriteRefused[] = {
    {"O_WRONLY | O_CREAT | O_TRUNC", O_WRONLY | O_CREAT | O_TRUNC},
    {"O_WRONLY", O_WRONLY},
    {"O_RDWR | O_CREAT", O_RDWR | O_CREAT},
    {"none", 0},
    {"binary with O_CREAT", V_ODataFile::kBinary | O_CREAT},
    {"binary and text", V_ODataFile::kBinary | V_ODataFile::kText},
};

TEST(DataFileFlags, WriterRefusesAnyFlagButBinaryOrTextAndKeepsTheFile) {
  WriteFileBytes("out.bin", {9, 8, 7});
  for (const FlagCase& c : kWriteRefused) {
    SCOPED_TRACE(c.what);
    CapturedMessages log;
    {
      V_ODataFile out("out.bin", c.flags);
      EXPECT_EQ(out.OK(), 0u);
      // Writing to a refused writer changes nothing on disk.
      out << 5;
    }
    // The existing file keeps its three bytes, and a refused writer for a new name creates no
    // file.
    EXPECT_EQ(ReadFileBytes("out.bin"), (std::vector<unsigned char>{9, 8, 7}));
    EXPECT_FALSE(std::filesystem::exists("new.bin"));
    V_ODataFile none("new.bin", c.flags);
    EXPECT_FALSE(std::filesystem::exists("new.bin"));
    char expected[400];
    const unsigned flags = static_cast<unsigned>(c.flags);
    std::snprintf(expected, sizeof expected,
                  "V_ODataFile: out.bin not opened: 0x%X is not a data file's open flag "
                  "(V_ODataFile::kBinary, 0x8000, or V_ODataFile::kText, 0x4000).\n"
                  "V_ODataFile: new.bin not opened: 0x%X is not a data file's open flag "
                  "(V_ODataFile::kBinary, 0x8000, or V_ODataFile::kText, 0x4000).\n",
                  flags, flags);
    // Both refusals, the one for the existing file and the one for the new name, are logged in
    // order under the same scope.
    EXPECT_EQ(log.Text(), expected);
  }
}

// The named flags open, with or without the write-only, create and truncate
// flags that the writer adds anyway.
TEST(DataFileFlags, WriterTakesItsNamedFlags) {
  const struct {
    int flags;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {V_ODataFile::kBinary, {'a', '\n'}},
      {V_ODataFile::kBinary | 0x301, {'a', '\n'}},
      {V_ODataFile::kText, {'a', '\r', '\n'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    CapturedMessages log;
    {
      V_ODataFile out("out.txt", c.flags);
      EXPECT_EQ(out.OK(), 1u);
      out << "a\n";
    }
    // Each case rewrites out.txt whole, so a longer earlier file leaves nothing behind.
    EXPECT_EQ(ReadFileBytes("out.txt"), c.bytes);
    EXPECT_EQ(log.Text(), "");
  }
}

}  // namespace
