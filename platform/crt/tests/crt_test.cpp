#include "platform/crt/crt.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(Crt, RefusesFlagsItDoesNotKnow) {
  struct Case { int flags; bool accepted; };
  const Case cases[] = {
      {0x8000, true},            // binary, read-only
      {0x8000 | 0x301, true},    // binary, write-only, create, truncate
      {0x4000 | 0x301, true},    // text for writing
      {0x4000, false},           // text for reading is not supported
      {0xC000 | 0x301, false},   // binary and text at once
      {0x8000 | 0x0003, false},  // write-only and read-write at once
      {0x8000 | 0x0010, false},  // an unknown bit
      {0x8000 | 0x10000, false},
  };
  velto::testing::WriteFileText("f", "abc");
  for (const Case& c : cases) {
    const int fd = crt::_open("f", c.flags, 0x180);
    EXPECT_EQ(fd >= 0, c.accepted) << std::hex << c.flags;
    if (fd >= 0) {
      crt::_close(fd);
    } else {
      EXPECT_EQ(errno, EINVAL) << std::hex << c.flags;
    }
    velto::testing::WriteFileText("f", "abc");
  }
  EXPECT_LT(crt::_open("f", 0x8000, 0x200), 0);  // unknown permission bit
}

TEST(Crt, TextModeTurnsLineFeedsIntoCrLf) {
  const int fd = crt::_open("t", 0x4000 | 0x301, 0x180);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(crt::_write(fd, "a\nb\n\n", 5), 5);  // counts the caller's bytes
  EXPECT_EQ(crt::_filelength(fd), 8);
  EXPECT_EQ(crt::_commit(fd), 0);
  EXPECT_EQ(crt::_close(fd), 0);
  EXPECT_EQ(velto::testing::ReadFileText("t"), "a\r\nb\r\n\r\n");
  struct stat info;
  ASSERT_EQ(stat("t", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Crt, BinaryReadSeekAndLength) {
  velto::testing::WriteFileText("b", "0123456789");
  const int fd = crt::_open("b", 0x8000);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(crt::_filelength(fd), 10);
  EXPECT_EQ(crt::_lseek(fd, -3, 2), 7);
  char buffer[8] = {};
  EXPECT_EQ(crt::_read(fd, buffer, 8), 3);
  EXPECT_STREQ(buffer, "789");
  EXPECT_EQ(crt::_lseek(fd, 0, 7), -1);
  EXPECT_EQ(crt::_close(fd), 0);
  EXPECT_LT(crt::_open("missing", 0x8000), 0);
  EXPECT_LT(crt::_open(".", 0x8000), 0);  // a directory is not a file
}

// A read or write is complete unless the data really ends: a pipe hands out
// at most what it buffers at a time, and a packet socket one packet per
// system call, yet the count asked for is delivered.
TEST(Crt, ReadAndWriteCompleteTheirCount) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  std::vector<unsigned char> sent(1 << 20), received(sent.size() + 1, 0);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<unsigned char>(i * 7 + i / 251);
  int written = -2;
  std::thread writer([&] {
    written = crt::_write(pipeFds[1], sent.data(), static_cast<unsigned int>(sent.size()));
    ::close(pipeFds[1]);
  });
  const int got = crt::_read(pipeFds[0], received.data(), static_cast<unsigned int>(sent.size()));
  // Whatever a short read left in the pipe is drained, so the writer ends.
  unsigned char rest[4096];
  while (::read(pipeFds[0], rest, sizeof rest) > 0) {
  }
  writer.join();
  EXPECT_EQ(written, static_cast<int>(sent.size()));
  EXPECT_EQ(got, static_cast<int>(sent.size()));
  received.pop_back();
  EXPECT_TRUE(received == sent);
  EXPECT_EQ(crt::_read(pipeFds[0], received.data(), 1), 0);  // the writer closed: the end
  ::close(pipeFds[0]);

  int packetFds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, packetFds), 0);
  ASSERT_EQ(::write(packetFds[1], "abc", 3), 3);
  ASSERT_EQ(::write(packetFds[1], "defg", 4), 4);
  ::close(packetFds[1]);
  char buffer[16] = {};
  EXPECT_EQ(crt::_read(packetFds[0], buffer, sizeof buffer), 7);  // stops where the data ends
  EXPECT_EQ(std::string(buffer), "abcdefg");
  ::close(packetFds[0]);
}

// Committing a pipe or a character device has nothing to sync, and the bytes
// have gone out: that is success. A descriptor that is not open still fails.
TEST(Crt, CommitSucceedsWhereThereIsNothingToSync) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_EQ(crt::_write(pipeFds[1], "abc", 3), 3);
  EXPECT_EQ(crt::_commit(pipeFds[1]), 0);
  char buffer[4] = {};
  EXPECT_EQ(crt::_read(pipeFds[0], buffer, 3), 3);
  EXPECT_STREQ(buffer, "abc");
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);

  const int null = crt::_open("/dev/null", 0x8000 | 0x0001);
  ASSERT_GE(null, 0);
  EXPECT_EQ(crt::_write(null, "abc", 3), 3);
  EXPECT_EQ(crt::_commit(null), 0);
  EXPECT_EQ(crt::_close(null), 0);

  const int file = crt::_open("c", 0x8000 | 0x301, 0x180);
  ASSERT_GE(file, 0);
  EXPECT_EQ(crt::_write(file, "abc", 3), 3);
  EXPECT_EQ(crt::_commit(file), 0);
  EXPECT_EQ(crt::_close(file), 0);

  errno = 0;
  EXPECT_EQ(crt::_commit(file), -1);  // closed now
  EXPECT_EQ(errno, EBADF);
  errno = 0;
  EXPECT_EQ(crt::_commit(-1), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(Crt, OpenForReadingRefusesADirectory) {
  ASSERT_EQ(mkdir("folder", 0755), 0);
  {
    std::FILE* f = std::fopen("plain.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    std::fclose(f);
  }
  struct Case {
    const char* path;
    int error;  // 0 when it opens
  };
  for (const Case& c : {Case{"plain.txt", 0}, Case{"/dev/null", 0}, Case{"folder", EISDIR},
                        Case{"folder/", EISDIR}, Case{".", EISDIR}, Case{"missing.txt", ENOENT}}) {
    SCOPED_TRACE(c.path);
    errno = 0;
    std::FILE* f = crt::OpenForReading(c.path, "rb");
    if (c.error == 0) {
      ASSERT_NE(f, nullptr);
      char text[8] = {};
      const size_t n = std::fread(text, 1, sizeof text, f);
      EXPECT_EQ(std::string(text, n), std::string(c.path) == "plain.txt" ? "abc" : "");
      std::fclose(f);
    } else {
      EXPECT_EQ(f, nullptr);
      EXPECT_EQ(errno, c.error);
    }
  }
}

}  // namespace
