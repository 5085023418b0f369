#include "platform/crt/crt.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <climits>
#include <cstring>
#include <csignal>
#include <fcntl.h>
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
  const mode_t umaskBefore = ::umask(022);
  const int fd = crt::_open("t", 0x4000 | 0x301, 0x180);
  ::umask(umaskBefore);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(crt::_write(fd, "a\nb\n\n", 5), 5);  // counts the caller's bytes
  EXPECT_EQ(crt::_filelength(fd), 8);
  EXPECT_EQ(crt::_commit(fd), 0);
  EXPECT_EQ(crt::_close(fd), 0);
  EXPECT_EQ(velto::testing::ReadFileText("t"), "a\r\nb\r\n\r\n");
  struct stat info;
  ASSERT_EQ(stat("t", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);  // everyone's bits less the umask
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

// --- saving without loss ------------------------------------------------------

constexpr int kWriteNew = 0x8000 | 0x301;  // binary, write-only, create, truncate

std::vector<std::string> FolderNames(const std::string& folder = ".") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0 ? info.st_mode & 07777 : 0;
}

// Writes text to path through _open_replacing and commits it.
int SaveText(const char* path, const std::string& text, int permission = 0x180) {
  const int fd = crt::_open_replacing(path, kWriteNew, permission);
  if (fd < 0) return -1;
  const bool written =
      crt::_write(fd, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size());
  const bool committed = written && crt::_commit_replacing(fd) == 0;
  crt::_close(fd);
  return committed ? 0 : -1;
}

// A new file gets everyone's bits less the umask (read-only: no write bits);
// a replaced one keeps its mode.
TEST(CrtSaving, ModesFollowTheUmaskAndReplacedFilesKeepTheirs) {
  struct Case { mode_t umask; int permission; mode_t oldMode; mode_t expected; };
  const Case cases[] = {
      {022, 0x180, 0, 0644}, {077, 0x180, 0, 0600}, {002, 0x180, 0, 0664},
      {022, 0x100, 0, 0444}, {077, 0x100, 0, 0400},
      {022, 0x180, 0640, 0640}, {077, 0x180, 0664, 0664}, {022, 0x180, 0600, 0600},
  };
  for (const Case& c : cases) {
    for (bool replacing : {false, true}) {
      ::unlink("m");
      if (c.oldMode != 0) {
        velto::testing::WriteFileText("m", "old");
        ASSERT_EQ(::chmod("m", c.oldMode), 0);
      }
      const mode_t before = ::umask(c.umask);
      const int fd = replacing ? crt::_open_replacing("m", kWriteNew, c.permission)
                               : crt::_open("m", kWriteNew, c.permission);
      ::umask(before);
      ASSERT_GE(fd, 0) << std::oct << c.umask << " " << c.oldMode;
      if (replacing) {
        EXPECT_EQ(crt::_commit_replacing(fd), 0);
      }
      EXPECT_EQ(crt::_close(fd), 0);
      EXPECT_EQ(ModeOf("m"), c.expected)
          << std::oct << "umask " << c.umask << " old " << c.oldMode << " replacing " << replacing;
      EXPECT_EQ(FolderNames(), std::vector<std::string>{"m"});
    }
  }
}

// The target is the old file until the commit, then the whole new one; a
// descriptor closed without a commit leaves the old file and nothing else.
TEST(CrtSaving, TargetChangesOnlyAtTheCommit) {
  velto::testing::WriteFileText("p", "old content");
  int fd = crt::_open_replacing("p", kWriteNew, 0x180);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(crt::_write(fd, "new", 3), 3);
  EXPECT_EQ(velto::testing::ReadFileText("p"), "old content");
  // The new file has no name until the commit: a killed save leaves nothing.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"p"});
  EXPECT_EQ(crt::_commit_replacing(fd), 0);
  EXPECT_EQ(velto::testing::ReadFileText("p"), "new");
  // After the commit, what follows waits for the next commit.
  EXPECT_EQ(crt::_write(fd, "er", 2), 2);
  EXPECT_EQ(velto::testing::ReadFileText("p"), "new");
  EXPECT_EQ(crt::_commit_replacing(fd), 0);
  EXPECT_EQ(velto::testing::ReadFileText("p"), "newer");
  EXPECT_EQ(crt::_lseek(fd, 0, 0), 0);
  EXPECT_EQ(crt::_write(fd, "N", 1), 1);
  EXPECT_EQ(crt::_close(fd), 0);  // never committed: dropped
  EXPECT_EQ(velto::testing::ReadFileText("p"), "newer");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"p"});

  fd = crt::_open_replacing("p", kWriteNew, 0x180);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(crt::_write(fd, "abandoned", 9), 9);
  EXPECT_EQ(crt::_close(fd), 0);
  EXPECT_EQ(velto::testing::ReadFileText("p"), "newer");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"p"});

  EXPECT_LT(crt::_open_replacing("p", 0x8000 | 0x0001, 0x180), 0);  // no truncate
  EXPECT_EQ(errno, EINVAL);
  EXPECT_LT(crt::_open_replacing("p", kWriteNew | 0x0008, 0x180), 0);  // append
  EXPECT_EQ(errno, EINVAL);
  EXPECT_LT(crt::_open_replacing("missing/p", kWriteNew, 0x180), 0);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_LT(crt::_open_replacing(".", kWriteNew, 0x180), 0);
  EXPECT_EQ(errno, EISDIR);
}

// A link is followed: the file it leads to is replaced and the link stays.
// A pipe and /dev/null are written in place.
TEST(CrtSaving, LinksAreFollowedAndOtherFilesWrittenInPlace) {
  ASSERT_EQ(::mkdir("d", 0755), 0);
  velto::testing::WriteFileText("d/real", "old");
  ASSERT_EQ(::symlink("d/real", "link"), 0);
  ASSERT_EQ(::symlink("link", "link2"), 0);
  ASSERT_EQ(SaveText("link2", "new"), 0);
  struct stat info;
  ASSERT_EQ(::lstat("link", &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(velto::testing::ReadFileText("d/real"), "new");
  EXPECT_EQ(FolderNames("d"), std::vector<std::string>{"real"});

  ASSERT_EQ(::symlink("d/fresh", "dangling"), 0);
  ASSERT_EQ(SaveText("dangling", "made"), 0);
  EXPECT_EQ(velto::testing::ReadFileText("d/fresh"), "made");

  EXPECT_EQ(SaveText("/dev/null", "gone"), 0);
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  std::string received;
  std::thread reader([&] { received = velto::testing::ReadFileText("fifo"); });
  EXPECT_EQ(SaveText("fifo", "through the pipe"), 0);
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"d", "dangling", "fifo", "link", "link2"}));

  // The link of an open descriptor leads to no folder (an in-memory file's
  // reads "/memfd:... (deleted)"): the bytes go into the descriptor's file
  // where it stands, and nothing is made where the link's text points.
  const int memory = ::memfd_create("crt-test", 0);
  ASSERT_GE(memory, 0);
  ASSERT_EQ(::write(memory, "old", 3), 3);
  const std::string fdLink = "/proc/self/fd/" + std::to_string(memory);
  ASSERT_EQ(SaveText(fdLink.c_str(), "new!"), 0);
  EXPECT_EQ(velto::testing::ReadFileText(fdLink), "oldnew!");
  EXPECT_NE(::access("/memfd:crt-test (deleted)", F_OK), 0);
  ::close(memory);
}

// Runs body in a child process whose standard output goes to "out.log";
// the child's exit status.
template <typename Body>
int InChildWritingToOutLog(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open("out.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::dup2(out, 1) != 1) ::_exit(2);
    ::close(out);
    ::_exit(body());
  }
  int status = -1;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + status;
}

// Standard output going to a file, and every other link to a descriptor of
// the process: the saved bytes go into that file where the descriptor
// stands, between what was written to it before and after; nothing is
// emptied or replaced.
TEST(CrtSaving, DescriptorLinksWriteIntoTheDescriptorsFile) {
  ASSERT_EQ(::symlink("/dev/stdout", "to-stdout"), 0);
  for (const char* path : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "to-stdout"}) {
    const int status = InChildWritingToOutLog([&] {
      const bool first = ::write(1, "first\n", 6) == 6;
      const bool saved = SaveText(path, "SAVED\n") == 0;
      const bool second = ::write(1, "second\n", 7) == 7;
      return first && saved && second ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << path;
    EXPECT_EQ(velto::testing::ReadFileText("out.log"), "first\nSAVED\nsecond\n") << path;
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"out.log", "to-stdout"})) << path;
  }
}

// The names are fixed at the open: a change of the current folder before the
// commit (a file dialog, another thread) neither fails the save nor leaves
// the new file behind.
TEST(CrtSaving, ChangeOfFolderBeforeTheCommitMovesNothing) {
  ASSERT_EQ(::mkdir("first", 0755), 0);
  ASSERT_EQ(::mkdir("other", 0755), 0);
  ASSERT_EQ(::chdir("first"), 0);
  velto::testing::WriteFileText("rel.bin", "old");
  for (bool commit : {true, false}) {
    const int fd = crt::_open_replacing("rel.bin", kWriteNew, 0x180);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(crt::_write(fd, commit ? "new" : "gone", commit ? 3 : 4), commit ? 3 : 4);
    ASSERT_EQ(::chdir("../other"), 0);
    if (commit) {
      EXPECT_EQ(crt::_commit_replacing(fd), 0);
    }
    EXPECT_EQ(crt::_close(fd), 0);
    ASSERT_EQ(::chdir("../first"), 0);
    EXPECT_EQ(velto::testing::ReadFileText("rel.bin"), "new") << commit;
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"rel.bin"}) << commit;
    EXPECT_EQ(FolderNames("../other"), std::vector<std::string>{}) << commit;
  }
  ASSERT_EQ(::chdir(".."), 0);
}

std::string RecordPath() { return velto::testing::ScratchDirectory() + "/record.txt"; }

std::string TakeRecord() {
  const std::string text = velto::testing::ReadFileText(RecordPath());
  ::unlink(RecordPath().c_str());
  return text;
}

struct stat StatOf(const char* path) {
  struct stat info {};
  ::stat(path, &info);
  return info;
}

// A file that may be written but cannot be replaced is written in place, as
// the C runtime writes every file, and keeps its identity (inode, owner,
// mode): its folder takes no new file, the new file could not take its owner
// (a file of another user that the process may write), or the rename is
// refused (a sticky folder, a bind-mounted file). Root ignores permissions,
// so the planned faults stand in for them.
TEST(CrtSaving, FilesThatCannotBeReplacedAreWrittenInPlace) {
  struct Case {
    const char* plan;
    const char* record;
  };
  const Case cases[] = {
      // EACCES: a folder the process may not write
      {"create:1:13", "in place w/k\nin place at the commit k\n"},
      {"create:1:1", "in place w/k\nin place at the commit k\n"},  // EPERM
      // EROFS: a writable file mounted in a read-only folder
      {"create:1:30", "in place w/k\nin place at the commit k\n"},
      // the owner or group could not be given
      {"chown:1:1", "in place w/k\nin place at the commit k\n"},
      {"rename:1:1", "replace w/k\nin place at the commit k\n"},   // EPERM: a sticky folder
      {"rename:1:16", "replace w/k\nin place at the commit k\n"},  // EBUSY: a bind mount
      {"rename:1:18", "replace w/k\nin place at the commit k\n"},  // EXDEV
  };
  ASSERT_EQ(::mkdir("w", 0755), 0);
  const bool root = ::geteuid() == 0;
  ASSERT_EQ(::setenv(crt::kRecordVariable, RecordPath().c_str(), 1), 0);
  for (const Case& c : cases) {
    velto::testing::WriteFileText("w/k", "old bytes, longer than the new ones");
    ASSERT_EQ(::chmod("w/k", 0646), 0);
    // Another owner, so that the new file would have to take it.
    const bool otherOwner = root && std::string(c.plan) == "chown:1:1";
    if (otherOwner) {
      ASSERT_EQ(::chown("w/k", 4321, 4322), 0);
    }
    if (std::string(c.plan) == "chown:1:1" && !otherOwner) continue;  // only root can make one
    const struct stat before = StatOf("w/k");
    ASSERT_EQ(::setenv(crt::kFaultVariable, c.plan, 1), 0);
    EXPECT_EQ(SaveText("w/k", "new bytes"), 0) << c.plan;
    ::unsetenv(crt::kFaultVariable);
    const struct stat after = StatOf("w/k");
    EXPECT_EQ(velto::testing::ReadFileText("w/k"), "new bytes") << c.plan;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.plan;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.plan;
    EXPECT_EQ(after.st_gid, before.st_gid) << c.plan;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.plan;
    EXPECT_EQ(FolderNames("w"), std::vector<std::string>{"k"}) << c.plan;
    EXPECT_EQ(TakeRecord(), c.record) << c.plan;
  }
  // Without a fault, a file of another user is replaced by one that keeps
  // its owner, where the process may give it.
  if (root) {
    ASSERT_EQ(::chown("w/k", 4321, 4322), 0);
    const struct stat before = StatOf("w/k");
    EXPECT_EQ(SaveText("w/k", "replaced"), 0);
    const struct stat after = StatOf("w/k");
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 4322u);
    EXPECT_EQ(TakeRecord(), "replace w/k\n");
  }
  // A new file cannot be written in place: where it cannot be made, the save
  // fails as before, and so do the failures that are not about permission.
  ::unlink("w/k");
  ASSERT_EQ(::setenv(crt::kFaultVariable, "create:1:13", 1), 0);
  errno = 0;
  EXPECT_EQ(SaveText("w/k", "new"), -1);
  EXPECT_EQ(errno, EACCES);
  velto::testing::WriteFileText("w/k", "old");
  ASSERT_EQ(::setenv(crt::kFaultVariable, "create:1:28", 1), 0);
  errno = 0;
  EXPECT_EQ(SaveText("w/k", "new"), -1);
  EXPECT_EQ(errno, ENOSPC);
  ::unsetenv(crt::kFaultVariable);
  EXPECT_EQ(velto::testing::ReadFileText("w/k"), "old");
  EXPECT_EQ(TakeRecord(), "");
  // Where the permissions are real (not root): a writable file in a folder
  // that takes no new file.
  if (!root) {
    ASSERT_EQ(::chmod("w/k", 0666), 0);
    ASSERT_EQ(::chmod("w", 0555), 0);
    EXPECT_EQ(SaveText("w/k", "in place"), 0);
    ASSERT_EQ(::chmod("w", 0755), 0);
    EXPECT_EQ(velto::testing::ReadFileText("w/k"), "in place");
    EXPECT_EQ(TakeRecord(), "in place w/k\nin place at the commit k\n");
  }
  ::unsetenv(crt::kRecordVariable);
}

// A folder with the set-group-ID bit gives new files its group: the new
// file takes the old one's group all the same (else a 0640 file would become
// readable by the folder's group). Root makes such a folder of another group.
TEST(CrtSaving, ReplacedFileInASetGroupIdFolderKeepsItsGroup) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can give the folder a group the process is not in";
  }
  ASSERT_EQ(::mkdir("sg", 0775), 0);
  ASSERT_EQ(::chown("sg", static_cast<uid_t>(-1), 4400), 0);
  ASSERT_EQ(::chmod("sg", 02775), 0);
  velto::testing::WriteFileText("sg/f", "old");
  ASSERT_EQ(::chown("sg/f", ::geteuid(), ::getegid()), 0);
  ASSERT_EQ(::chmod("sg/f", 0640), 0);
  const struct stat before = StatOf("sg/f");
  ASSERT_EQ(SaveText("sg/f", "new"), 0);
  const struct stat after = StatOf("sg/f");
  EXPECT_EQ(velto::testing::ReadFileText("sg/f"), "new");
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_gid, ::getegid());
  EXPECT_EQ(after.st_uid, ::geteuid());
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// A file with several names is written into its own inode at the commit, so
// that every name shows the new bytes; until the commit they show the old.
TEST(CrtSaving, FileWithHardLinksIsWrittenInPlaceAtTheCommit) {
  velto::testing::WriteFileText("a", "v1, the old and longer bytes");
  ASSERT_EQ(::link("a", "b"), 0);
  const struct stat before = StatOf("a");
  ASSERT_EQ(::setenv(crt::kRecordVariable, RecordPath().c_str(), 1), 0);
  const int fd = crt::_open_replacing("a", kWriteNew, 0x180);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(crt::_write(fd, "v2", 2), 2);
  EXPECT_EQ(velto::testing::ReadFileText("b"), "v1, the old and longer bytes");
  EXPECT_EQ(crt::_commit_replacing(fd), 0);
  EXPECT_EQ(velto::testing::ReadFileText("b"), "v2");
  // What follows waits for the next commit, as for a replaced file.
  EXPECT_EQ(crt::_write(fd, " and v3", 7), 7);
  EXPECT_EQ(velto::testing::ReadFileText("a"), "v2");
  EXPECT_EQ(crt::_commit_replacing(fd), 0);
  EXPECT_EQ(crt::_close(fd), 0);
  ::unsetenv(crt::kRecordVariable);
  EXPECT_EQ(velto::testing::ReadFileText("b"), "v2 and v3");
  const struct stat after = StatOf("a");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(TakeRecord(), "in place a\nin place at the commit a\nin place at the commit a\n");
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a", "b"}));
}

// An access control list as the system stores it: a version, then entries
// of tag, permission and id.
std::string AccessList() {
  std::string bytes;
  auto put16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
  auto put32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
  put32(2);                                          // version
  put16(0x01), put16(6), put32(0xFFFFFFFF);          // owner: read, write
  put16(0x02), put16(4), put32(4321);                // user 4321: read
  put16(0x04), put16(4), put32(0xFFFFFFFF);          // group: read
  put16(0x10), put16(4), put32(0xFFFFFFFF);          // mask: read
  put16(0x20), put16(0), put32(0xFFFFFFFF);          // others: nothing
  return bytes;
}

std::string Attribute(const char* path, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(path, name, value, sizeof value);
  return n < 0 ? "<none>" : std::string(value, static_cast<size_t>(n));
}

// Extended attributes (a user attribute, an access control list) go to the
// new file; where one cannot be given, the file is written in place at the
// commit and keeps them all.
TEST(CrtSaving, ReplacedFileKeepsItsExtendedAttributes) {
  velto::testing::WriteFileText("x", "old");
  ASSERT_EQ(::chmod("x", 0640), 0);
  if (::setxattr("x", "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
  }
  const std::string acl = AccessList();
  const bool withAcl = ::setxattr("x", "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  const std::string aclBefore = Attribute("x", "system.posix_acl_access");
  struct Case {
    const char* plan;
    bool replaced;
  };
  for (const Case& c : {Case{nullptr, true}, Case{"attributes:1:95", false}}) {
    const struct stat before = StatOf("x");
    if (c.plan) {
      ASSERT_EQ(::setenv(crt::kFaultVariable, c.plan, 1), 0);
    }
    EXPECT_EQ(SaveText("x", c.plan ? "in place" : "new"), 0);
    ::unsetenv(crt::kFaultVariable);
    const struct stat after = StatOf("x");
    EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
    EXPECT_EQ(velto::testing::ReadFileText("x"), c.plan ? "in place" : "new");
    EXPECT_EQ(Attribute("x", "user.note"), "kept");
    if (withAcl) {
      EXPECT_EQ(Attribute("x", "system.posix_acl_access"), aclBefore);
    }
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"x"});
  }
}

// A target written in place at the commit is never damaged by a failure
// before its copy: its new bytes wait until the commit (an abandoned or
// failed save leaves it whole), and room for them is made before the copy
// (a full disk fails the commit, the target as it was). A copy that fails
// halfway keeps the new file under a name the writer can report.
TEST(CrtSaving, InPlaceSavesDamageNothingBeforeTheCopy) {
  struct Case {
    const char* plan;
    bool commit;  // else the save is abandoned
    int error;    // of the commit (0: none is reached or it succeeds)
    const char* kept;  // the kept file's content, or null
  };
  const std::string oldBytes = "old bytes";
  const Case cases[] = {
      {"create:1:13", false, 0, nullptr},              // a folder that takes no file
      {"create:1:13,write:1:5", false, 0, nullptr},    // a write fails
      {"create:1:13,reserve:1:28", true, ENOSPC, nullptr},
      {"rename:1:16,reserve:1:28", true, ENOSPC, nullptr},  // a bind mount
      {"rename:1:16,copy:1:5", true, EIO, "new bytes, longer than the old"},
      {"create:1:13,copy:1:5", true, EIO, "new bytes, longer than the old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    velto::testing::WriteFileText("k", oldBytes);
    ASSERT_EQ(::setenv(crt::kFaultVariable, c.plan, 1), 0);
    const int fd = crt::_open_replacing("k", kWriteNew, 0x180);
    ::unsetenv(crt::kFaultVariable);
    ASSERT_GE(fd, 0);
    const std::string text = "new bytes, longer than the old";
    crt::_write(fd, text.data(), static_cast<unsigned>(text.size()));
    EXPECT_EQ(velto::testing::ReadFileText("k"), oldBytes);
    if (c.commit) {
      errno = 0;
      EXPECT_EQ(crt::_commit_replacing(fd), -1);
      EXPECT_EQ(errno, c.error);
    }
    char kept[PATH_MAX] = {};
    EXPECT_EQ(crt::KeptCopy(fd, kept, sizeof kept), c.kept != nullptr);
    EXPECT_EQ(crt::_close(fd), 0);
    if (c.kept) {
      EXPECT_EQ(velto::testing::ReadFileText(kept), c.kept);
      EXPECT_EQ(::unlink(kept), 0);
    } else {
      EXPECT_EQ(velto::testing::ReadFileText("k"), oldBytes);
    }
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"k"});
  }
}

// Two processes saving one file at once: every save replaces it (a rename by
// the other one never sends a save in place, where it would empty the file
// under a reader), and a reader only ever sees one whole version.
TEST(CrtSaving, TwoProcessesSavingOneFileAlwaysReplaceIt) {
  constexpr int kSaves = 150;
  const std::string texts[2] = {std::string(3000, 'a'), std::string(7000, 'b')};
  velto::testing::WriteFileText("c.bmp", texts[0]);
  ASSERT_EQ(::setenv(crt::kRecordVariable, RecordPath().c_str(), 1), 0);
  pid_t pids[2];
  for (int i = 0; i < 2; ++i) {
    pids[i] = ::fork();
    if (pids[i] == 0) {
      for (int n = 0; n < kSaves; ++n) {
        if (SaveText("c.bmp", texts[i]) != 0) ::_exit(1);
      }
      ::_exit(0);
    }
  }
  ::unsetenv(crt::kRecordVariable);
  int running = 2, reads = 0, torn = 0;
  int status[2] = {-1, -1};
  bool done[2] = {false, false};
  while (running > 0) {
    const std::string seen = velto::testing::ReadFileText("c.bmp");
    ++reads;
    if (seen != texts[0] && seen != texts[1]) ++torn;
    for (int i = 0; i < 2; ++i) {
      if (!done[i] && ::waitpid(pids[i], &status[i], WNOHANG) == pids[i]) {
        done[i] = true;
        --running;
      }
    }
  }
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  const std::string record = TakeRecord();
  std::string expected;
  for (int n = 0; n < 2 * kSaves; ++n) expected += "replace c.bmp\n";
  EXPECT_EQ(record, expected);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"c.bmp"});
}

// Commits on the committing thread: the caller gets 0 at once and the bytes
// are in the file already; closing takes the descriptor off the thread's
// list. A child forked while the thread runs commits with a thread of its
// own and ends.
TEST(CrtCommitSoon, BytesAreInTheFileAtOnceAndForkedChildrenCommitToo) {
  const int fd = crt::_open("log.txt", 0x4000 | 0x301, 0x180);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(crt::_write(fd, "line\n", 5), 5);
    ASSERT_EQ(crt::_commit_soon(fd), 0);
  }
  EXPECT_EQ(velto::testing::ReadFileText("log.txt").size(), 3000u);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int child = crt::_open("child.txt", 0x8000 | 0x301, 0x180);
    bool ok = child >= 0;
    for (int i = 0; ok && i < 100; ++i) {
      ok = crt::_write(child, "c", 1) == 1 && crt::_commit_soon(child) == 0 &&
           crt::_write(fd, "x\n", 2) == 2 && crt::_commit_soon(fd) == 0;
    }
    ok = ok && crt::_close(child) == 0;
    ::_exit(ok ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  // A guard against a child that hangs, not a measure of time.
  int status = -1;
  for (int waited = 0; waited < 2000 && ::waitpid(pid, &status, WNOHANG) == 0; ++waited) {
    ::usleep(10000);
  }
  if (!WIFEXITED(status)) ::kill(pid, SIGKILL);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(velto::testing::ReadFileText("child.txt"), std::string(100, 'c'));
  EXPECT_EQ(velto::testing::ReadFileText("log.txt").size(), 3000u + 300u);
  EXPECT_EQ(crt::_close(fd), 0);

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_EQ(crt::_commit_soon(pipeFds[1]), 0);
  EXPECT_EQ(crt::_close(pipeFds[1]), 0);
  ::close(pipeFds[0]);
}

// Each planned fault leaves the old file whole and no new file behind, with
// the planned error.
TEST(CrtSaving, PlannedFaultsLoseNothing) {
  struct Case { const char* plan; int error; bool opens; };
  const Case cases[] = {
      {"create:1:28", ENOSPC, false},  // no new file: no room for it
      {"write:1:28", ENOSPC, true},
      {"write:2:5", EIO, true},
      {"commit:1:5", EIO, true},
      {"rename:1:28", ENOSPC, true},
  };
  for (const Case& c : cases) {
    velto::testing::WriteFileText("k", "old bytes");
    ASSERT_EQ(::setenv(crt::kFaultVariable, c.plan, 1), 0);
    errno = 0;
    const int fd = crt::_open_replacing("k", kWriteNew, 0x180);
    ::unsetenv(crt::kFaultVariable);
    EXPECT_EQ(fd >= 0, c.opens) << c.plan;
    int failedWith = errno;
    if (fd >= 0) {
      const bool written = crt::_write(fd, "new ", 4) == 4 && crt::_write(fd, "bytes", 5) == 5;
      failedWith = errno;
      if (written) {
        EXPECT_EQ(crt::_commit_replacing(fd), -1) << c.plan;
        failedWith = errno;
      }
      crt::_close(fd);
    }
    EXPECT_EQ(failedWith, c.error) << c.plan;
    EXPECT_EQ(velto::testing::ReadFileText("k"), "old bytes") << c.plan;
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"k"}) << c.plan;
  }
  // Without a plan the same save goes through.
  ASSERT_EQ(SaveText("k", "new bytes"), 0);
  EXPECT_EQ(velto::testing::ReadFileText("k"), "new bytes");
}

// A file the process may not write is not replaced (root may write any).
TEST(CrtSaving, ReadOnlyFileIsRefused) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root writes read-only files";
  }
  velto::testing::WriteFileText("r", "kept");
  ASSERT_EQ(::chmod("r", 0444), 0);
  EXPECT_LT(crt::_open_replacing("r", kWriteNew, 0x180), 0);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(velto::testing::ReadFileText("r"), "kept");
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
