#include "base/datafile.h"
#include "testing/recording_channel.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using velto::testing::ReadFileBytes;
using velto::testing::WriteFileBytes;

namespace {

constexpr int kBinary = 0x8000;
constexpr int kText = 0x4000;

std::vector<unsigned char> Pattern(size_t n) {
  std::vector<unsigned char> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return bytes;
}

TEST(IDataFile, ReadCrossesIntoTheSecondBlock) {
  const auto bytes = Pattern(20000);
  WriteFileBytes("f.bin", bytes);
  V_IDataFile in("f.bin", kBinary);
  ASSERT_TRUE(in.OK());
  EXPECT_EQ(in.Length(), 20000);
  std::vector<unsigned char> got(16384 + 100);
  in.Read(got.data(), static_cast<unsigned>(got.size()));
  EXPECT_EQ(in.Tell(), 16484);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin()));
  std::vector<unsigned char> rest(4000, 0xee);
  in.Read(rest.data(), 4000);  // 3516 remain
  EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 3516, bytes.begin() + 16484));
  EXPECT_EQ(rest[3516], 0xee);
  EXPECT_TRUE(in.Eof());
}

// Reads of every size, also the whole blocks that go straight to the
// destination, deliver the file in order and keep Seek and Peek working.
TEST(IDataFile, ChunkedReadsDeliverTheFileInOrder) {
  const auto bytes = Pattern(100000);
  WriteFileBytes("f.bin", bytes);
  for (unsigned chunk : {1u, 7u, 16383u, 16384u, 16385u, 40000u, 65536u, 100000u}) {
    V_IDataFile in("f.bin", kBinary);
    std::vector<unsigned char> got;
    std::vector<unsigned char> buffer(chunk);
    while (!in.Eof()) {
      const int32_t before = in.Tell();
      in.Read(buffer.data(), chunk);
      got.insert(got.end(), buffer.begin(), buffer.begin() + (in.Tell() - before));
    }
    EXPECT_EQ(got, bytes) << chunk;
    in.Seek(-1, 1);
    EXPECT_EQ(in.Peek(), bytes.back()) << chunk;
    EXPECT_EQ(in.Seek(50000, 0), 50000);
    unsigned char b = 0;
    in >> b;
    EXPECT_EQ(b, bytes[50000]) << chunk;
  }
}

// A file cut short after it was opened: a read delivers what the file still
// holds, leaves the rest of the destination alone and stops at the new end,
// whether the missing bytes fall in a cached block or in blocks that go
// straight to the destination.
TEST(IDataFile, FileThatShrinksUnderneathDeliversOnlyItsBytes) {
  struct Case { size_t length, cutTo; };
  const Case cases[] = {{40000, 20000}, {100000, 30000}};
  for (const Case& c : cases) {
    const auto bytes = Pattern(c.length);
    WriteFileBytes("f.bin", bytes);
    V_IDataFile in("f.bin", kBinary);  // the first block is cached now
    std::filesystem::resize_file("f.bin", c.cutTo);
    std::vector<unsigned char> got(c.length, 0xee);
    in.Read(got.data(), static_cast<unsigned>(got.size()));
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + c.cutTo, bytes.begin())) << c.length;
    EXPECT_EQ(static_cast<size_t>(std::count(got.begin() + c.cutTo, got.end(), 0xee)),
              c.length - c.cutTo)
        << c.length;
    EXPECT_EQ(in.Tell(), static_cast<int32_t>(c.cutTo)) << c.length;
    EXPECT_EQ(in.Length(), static_cast<int32_t>(c.cutTo)) << c.length;
    EXPECT_TRUE(in.Eof()) << c.length;
    unsigned char b = 0x5a;
    in >> b;  // nothing more
    EXPECT_EQ(b, 0x5a) << c.length;
  }
}

TEST(IDataFile, ShortReadDeliversWhatRemains) {
  WriteFileBytes("f.bin", {1, 2, 3, 4, 5, 6});
  V_IDataFile in("f.bin", kBinary);
  int value = 0;
  in >> value;
  EXPECT_EQ(value, 0x04030201);
  value = 0x7f7f7f7f;
  in >> value;  // two bytes left: the low two bytes change
  EXPECT_EQ(value, 0x7f7f0605);
  EXPECT_TRUE(in.Eof());
  in >> value;  // nothing left: unchanged
  EXPECT_EQ(value, 0x7f7f0605);
}

TEST(IDataFile, SeekPeekAndEnd) {
  WriteFileBytes("one.bin", {0x5a});
  V_IDataFile one("one.bin", kBinary);
  EXPECT_EQ(one.Peek(), 0x5a);
  EXPECT_EQ(one.Tell(), 0);
  EXPECT_EQ(one.Seek(0, 2), 1);
  EXPECT_EQ(one.Tell(), one.Length());
  EXPECT_TRUE(one.Eof());
  EXPECT_EQ(one.Peek(), 0);
  unsigned char b = 9;
  one.Read(&b, 1);
  EXPECT_EQ(b, 9);
  // Refused targets leave the position alone.
  EXPECT_EQ(one.Seek(-2, 1), -1);
  EXPECT_EQ(one.Seek(-1, 0), -1);
  EXPECT_EQ(one.Seek(0, 3), -1);
  EXPECT_EQ(one.Tell(), 1);
  EXPECT_EQ(one.Seek(-1, 2), 0);
  EXPECT_EQ(one.Peek(), 0x5a);
  EXPECT_EQ(one.Seek(5000, 0), 5000);  // past the end: nothing to read
  EXPECT_TRUE(one.Eof());
}

// A seek past the end caches nothing; a seek back from there reads the file,
// never what the cache held from before.
TEST(IDataFile, SeekBackFromPastTheEndReadsTheFile) {
  const auto bytes = Pattern(100000);
  WriteFileBytes("f.bin", bytes);
  V_IDataFile in("f.bin", kBinary);
  for (int32_t beyond : {100000, 100010, 116384, 200000}) {
    EXPECT_EQ(in.Seek(beyond, 0), beyond);
    EXPECT_TRUE(in.Eof()) << beyond;
    for (int32_t back : {99999, 90000, 83620, 16384, 5}) {
      EXPECT_EQ(in.Seek(back, 0), back);
      unsigned char b = 0;
      in >> b;
      EXPECT_EQ(b, bytes[static_cast<size_t>(back)]) << beyond << " then " << back;
      EXPECT_EQ(in.Seek(beyond, 0), beyond);
    }
  }
}

TEST(IDataFile, EmptyAndMissingFiles) {
  WriteFileBytes("empty.bin", {});
  V_IDataFile empty("empty.bin", kBinary);
  EXPECT_TRUE(empty.OK());
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.Tell(), 0);
  V_IDataFile missing("missing.bin", kBinary);
  EXPECT_FALSE(missing.OK());
  EXPECT_EQ(missing.Length(), 0);
  EXPECT_STREQ(missing.GetFileName(), "missing.bin");
  int v = 3;
  missing >> v;
  EXPECT_EQ(v, 3);
}

// The one file of the current folder other than `except`: the new file a
// data file writes while its target waits.
std::string OtherFile(const std::string& except) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name != except) names.push_back(name);
  }
  return names.size() == 1 ? names[0] : std::string();
}

// The size of the one file of the scratch folder that has no name (the
// new file a writer fills), found among the process's descriptors; -1 when
// there is none or more than one.
int64_t UnnamedFileSize() {
  const std::string unnamed = velto::testing::ScratchDirectory() + "/#";
  int64_t size = -1;
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    struct stat info;
    if (error || target.rfind(unnamed, 0) != 0 || ::stat(entry.path().c_str(), &info) != 0) continue;
    size = info.st_size;
    ++found;
  }
  return found == 1 ? size : -1;
}

// The blocks go to the disk as the cache fills, into the new file, which has
// no name until the commit; the target itself is only ever the old file or
// the whole new one.
TEST(ODataFile, BlocksReachTheFileWhenTheCacheFills) {
  const auto bytes = Pattern(16384);
  {
    V_ODataFile out("o.bin", kBinary);
    out.Write(bytes.data(), 16384);
    EXPECT_EQ(OtherFile("o.bin"), "");
    EXPECT_EQ(UnnamedFileSize(), 16384);
    EXPECT_FALSE(velto::testing::FileExists("o.bin"));
    out.Write(bytes.data(), 10);
    EXPECT_EQ(UnnamedFileSize(), 16384);
  }
  EXPECT_EQ(ReadFileBytes("o.bin").size(), 16394u);
  EXPECT_EQ(OtherFile("o.bin"), "");
  {
    V_ODataFile out("o.bin", kBinary);
    out.Write(bytes.data(), 10);
  }
  EXPECT_EQ(ReadFileBytes("o.bin"), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 10));
}

TEST(ODataFile, LargeWritesKeepTheirOrder) {
  const auto bytes = Pattern(100000);
  {
    V_ODataFile out("o.bin", kBinary);
    out.Write(bytes.data(), 5);
    out.Write(bytes.data() + 5, 70000);
    out.Write(bytes.data() + 70005, 29995);
  }
  EXPECT_EQ(ReadFileBytes("o.bin"), bytes);
}

TEST(ODataFile, SeekRewritesEarlierBytes) {
  {
    V_ODataFile out("o.bin", kBinary);
    out << 1 << 2 << 3;
    EXPECT_EQ(out.Seek(4), 4);
    out << 9;
    EXPECT_EQ(out.Seek(-1), -1);
  }
  EXPECT_EQ(ReadFileBytes("o.bin"),
            (std::vector<unsigned char>{1, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0}));
}

TEST(ODataFile, TextModeWritesCarriageReturns) {
  {
    V_ODataFile out("t.txt", kText);
    out << "x\n" << "a\nb";
  }
  EXPECT_EQ(velto::testing::ReadFileText("t.txt"), "x\r\na\r\nb");
}

TEST(ODataFile, WriteFailuresAreSticky) {
  V_ODataFile full("/dev/full", kBinary);
  ASSERT_TRUE(full.OK());
  EXPECT_FALSE(full.WriteFailed());
  std::vector<unsigned char> block(16384);
  full.Write(block.data(), 16384);
  EXPECT_TRUE(full.WriteFailed());
  full << 1;
  EXPECT_TRUE(full.WriteFailed());

  V_ODataFile nowhere("no-such-dir/o.bin", kBinary);
  EXPECT_FALSE(nowhere.OK());
  nowhere.Seek(0);
  EXPECT_TRUE(nowhere.WriteFailed());
}

// However a writer ends, the target holds its old bytes or all the new ones,
// and nothing else is left in the folder.
TEST(ODataFile, TargetIsOldOrWholeNewHoweverTheWriterEnds) {
  enum End { kDestroyed, kCommitted, kCommittedThenMore, kDiscarded, kThrown, kWriteFailed };
  struct Case {
    End end;
    const char* expected;  // the target afterwards
    unsigned committed;    // Commit's result, where it is called
  };
  const Case cases[] = {
      {kDestroyed, "new bytes", 0},      {kCommitted, "new bytes", 1},
      {kCommittedThenMore, "new bytes+", 1}, {kDiscarded, "old", 0},
      {kThrown, "old", 0},               {kWriteFailed, "old", 0},
  };
  for (const Case& c : cases) {
    velto::testing::WriteFileText("w.bin", "old");
    // The first write to the disk fails: the C runtime stand-in's fault plan.
    if (c.end == kWriteFailed) ::setenv("VELTO_CRT_FAULT", "write:1:28", 1);
    try {
      V_ODataFile out("w.bin", kBinary);
      ::unsetenv("VELTO_CRT_FAULT");
      ASSERT_TRUE(out.OK());
      out << "new bytes";
      switch (c.end) {
        case kDestroyed: break;
        case kCommitted: EXPECT_EQ(out.Commit(), c.committed); break;
        case kCommittedThenMore:
          EXPECT_EQ(out.Commit(), c.committed);
          out << "+";
          break;
        case kDiscarded:
          out.Discard();
          EXPECT_EQ(out.Commit(), 0u);
          break;
        case kThrown: throw std::runtime_error("writer gave up");
        case kWriteFailed:
          EXPECT_EQ(out.Commit(), 0u);
          EXPECT_EQ(out.WriteFailed(), 1u);
          break;
      }
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(velto::testing::ReadFileText("w.bin"), c.expected) << c.end;
    EXPECT_EQ(OtherFile("w.bin"), "") << c.end;
  }
}

// A file written in place at the commit (here one that may not be renamed
// over) whose copy fails halfway: the commit fails and the message names the
// file that keeps the new content.
TEST(ODataFile, FailedCopyInPlaceNamesTheKeptContent) {
  velto::testing::ScopedChannel<velto::testing::RecordingChannel> messages("KeptCopy");
  velto::testing::WriteFileText("b.bin", "old");
  ::setenv("VELTO_CRT_FAULT", "rename:1:16,copy:1:5", 1);
  {
    V_ODataFile out("b.bin", kBinary);
    ::unsetenv("VELTO_CRT_FAULT");
    out << "new bytes";
    EXPECT_EQ(out.Commit(), 0u);
  }
  const std::string kept = OtherFile("b.bin");
  ASSERT_NE(kept, "");
  EXPECT_EQ(velto::testing::ReadFileText(kept), "new bytes");
  EXPECT_EQ(messages->Take(), "V_ODataFile: b.bin could not be written whole; its new content is kept in " +
                                  velto::testing::ScratchDirectory() + "/" + kept + "\n");
  ::unlink(kept.c_str());
}

// After a commit, nothing more reaches the target unless Commit is called
// again: Discard, a failed write or an exception leaving the writer leave
// what was committed, also when the later bytes filled the cache and went to
// the disk already.
TEST(ODataFile, AfterACommitOnlyTheNextCommitChangesTheTarget) {
  enum End { kDiscarded, kThrown, kCommittedAgain, kDestroyed };
  struct Case {
    End end;
    size_t later;  // bytes written after the first commit
  };
  const Case cases[] = {
      {kDiscarded, 18}, {kDiscarded, 40000}, {kThrown, 4}, {kThrown, 40000},
      {kCommittedAgain, 18}, {kCommittedAgain, 40000}, {kDestroyed, 18},
  };
  const auto first = Pattern(8);
  const auto more = Pattern(40000);
  for (const Case& c : cases) {
    WriteFileBytes("a.bin", {0xee});
    try {
      V_ODataFile out("a.bin", kBinary);
      out.Write(first.data(), 8);
      ASSERT_EQ(out.Commit(), 1u);
      out.Write(more.data(), static_cast<unsigned>(c.later));
      EXPECT_EQ(ReadFileBytes("a.bin"), first) << c.end << " " << c.later;  // not yet
      switch (c.end) {
        case kDiscarded: out.Discard(); break;
        case kThrown: throw std::runtime_error("writer gave up");
        case kCommittedAgain: EXPECT_EQ(out.Commit(), 1u); break;
        case kDestroyed: break;
      }
    } catch (const std::runtime_error&) {
    }
    std::vector<unsigned char> expected = first;
    if (c.end == kCommittedAgain || c.end == kDestroyed) {
      expected.insert(expected.end(), more.begin(), more.begin() + static_cast<long>(c.later));
    }
    EXPECT_EQ(ReadFileBytes("a.bin"), expected) << c.end << " " << c.later;
    EXPECT_EQ(OtherFile("a.bin"), "") << c.end << " " << c.later;
  }
  // A seek back rewrites committed bytes in the next version only.
  {
    V_ODataFile out("a.bin", kBinary);
    out << 1 << 2;
    ASSERT_EQ(out.Commit(), 1u);
    out.Seek(0);
    out << 9;
    EXPECT_EQ(ReadFileBytes("a.bin"), (std::vector<unsigned char>{1, 0, 0, 0, 2, 0, 0, 0}));
  }
  EXPECT_EQ(ReadFileBytes("a.bin"), (std::vector<unsigned char>{9, 0, 0, 0, 2, 0, 0, 0}));
}

// The target is fixed when the file is opened: a change of the current
// folder before the commit (a file dialog, a script's thread) neither fails
// the save nor leaves the new file behind.
TEST(ODataFile, ChangeOfFolderBeforeTheCommitSavesWhereTheFileWasOpened) {
  ASSERT_EQ(::mkdir("other", 0755), 0);
  {
    V_ODataFile out("rel.bin", kBinary);
    out << "first";
    ASSERT_EQ(::chdir("other"), 0);
    EXPECT_EQ(out.Commit(), 1u);
    out << "+second";
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::chdir("other"), 0);
  }  // the destructor commits the rest
  EXPECT_TRUE(std::filesystem::is_empty("."));  // nothing in "other"
  ASSERT_EQ(::chdir(".."), 0);
  EXPECT_EQ(velto::testing::ReadFileText("rel.bin"), "first+second");
  EXPECT_EQ(OtherFile("rel.bin"), "other");
}

#ifndef VELTO_EARLY_BUILD
// A device takes every byte and has nothing to commit: the save succeeded.
// A device that refuses the bytes still fails.
TEST(ODataFile, FlushToADeviceSucceedsWhenTheBytesWentOut) {
  std::vector<unsigned char> block(40000, 0x5A);
  V_ODataFile null("/dev/null", kBinary);
  ASSERT_TRUE(null.OK());
  null.Write(block.data(), static_cast<unsigned int>(block.size()));
  null.Flush();
  EXPECT_FALSE(null.WriteFailed());

  V_ODataFile full("/dev/full", kBinary);
  ASSERT_TRUE(full.OK());
  full << 1;
  full.Flush();
  EXPECT_TRUE(full.WriteFailed());
}
#endif

TEST(Streams, ScalarsAreLittleEndianWithoutPadding) {
  {
    V_ODataFile out("s.bin", kBinary);
    out << 'A' << static_cast<unsigned char>(0xfe) << static_cast<short>(-2)
        << static_cast<unsigned short>(0x1234) << -2 << 0x01020304u << 1.0f << -2.5
        << "hi";
  }
  const std::vector<unsigned char> expected = {
      0x41,                                            // char
      0xfe,                                            // unsigned char
      0xfe, 0xff,                                      // short -2
      0x34, 0x12,                                      // unsigned short
      0xfe, 0xff, 0xff, 0xff,                          // int -2
      0x04, 0x03, 0x02, 0x01,                          // unsigned int
      0x00, 0x00, 0x80, 0x3f,                          // float 1.0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xc0,  // double -2.5
      'h', 'i'};                                       // C string, no terminator
  EXPECT_EQ(ReadFileBytes("s.bin"), expected);

  V_IDataFile in("s.bin", kBinary);
  char c; unsigned char uc; short s; unsigned short us; int i; unsigned u; float f; double d;
  in >> c >> uc >> s >> us >> i >> u >> f >> d;
  EXPECT_EQ(c, 'A');
  EXPECT_EQ(uc, 0xfe);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(us, 0x1234);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(u, 0x01020304u);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, -2.5);
  EXPECT_EQ(in.Tell(), 26);
}

}  // namespace
