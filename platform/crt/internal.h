// Internal to the C runtime stand-in: what its files share about the
// descriptors it opened. Nothing here is part of the interface (crt.h).
#pragma once

#include <climits>
#include <mutex>
#include <unordered_map>

namespace crt::internal {

// The calls a fault planned through VELTO_CRT_FAULT can make fail.
enum class Call { kNone, kCreate, kChown, kAttributes, kWrite, kCommit, kRename, kReserve, kCopy };

// The faults planned for one descriptor, one per call at most.
struct Fault {
  static constexpr int kPlans = 4;
  struct Plan {
    Call call = Call::kNone;
    int callsLeft = 0;  // the call that brings this to 0 fails
    int error = 0;
  } plans[kPlans];
};

// Where a descriptor of _open_replacing stands.
enum class Replacing {
  kNo,       // it writes its file in place
  kWaiting,  // it writes a new file that waits to replace its target
  kPlaced,   // its new file replaced the target; the next write starts another
  kFailed,   // a commit failed and its new file was removed
};

// What the stand-in keeps about a descriptor beyond the system's own. Names
// are arrays, so that committing and closing allocate nothing (they run in
// destructors).
struct Descriptor {
  bool text = false;
  Replacing replacing = Replacing::kNo;
  int folder = -1;              // the target's folder, fixed at the open
  bool folderSyncable = false;  // opened for reading, so it can be synced
  char temporary[NAME_MAX + 1] = {};  // the new file's name, when it has one
  char target[NAME_MAX + 1] = {};
  bool named = false;          // the new file has the name temporary
  bool copyAtCommit = false;   // the commit copies the new file into the target
  char kept[PATH_MAX] = {};    // where a failed copy left the new file
  Fault fault;
};

// Files are opened and closed from static constructors and destructors of
// the libraries (the log file), so the table is built on first use and never
// destroyed. Its lock and the committing thread's are held across a fork, so
// that a child forked while another thread is inside a call finds them free.
struct DescriptorTable {
  std::mutex mutex;
  std::unordered_map<int, Descriptor> fds;
};
DescriptorTable& Descriptors();

// True (errno set) when the planned fault is this call.
bool Fails(Call call, Fault& fault);

// The arguments of _open are ones it knows.
bool ValidArguments(const char* path, int flags, int permission);

// Marks fd, a new descriptor, as text mode when text is true; fd, or -1
// (fd closed, errno ENOMEM) when memory runs out. A negative fd passes
// through.
int InMode(int fd, bool text);

// Writes all of [data, data + count) to the system descriptor; false on error.
bool WriteAll(int fd, const char* data, size_t count);

// For a descriptor whose new file has replaced its target: a new file beside
// the target, holding what the target holds, takes the descriptor's place at
// the same position, so that what is written next waits for the next commit.
// False, errno set, when it cannot be made. (replacing.cpp)
bool StartNextRound(int fd);

// The committing thread's lock across a fork: taken before, released in
// the parent, and in the child, which has no committing thread, reset.
// Called by the descriptor table's fork handlers. (commit_soon.cpp)
void CommitterBeforeFork();
void CommitterAfterForkInParent();
void CommitterAfterForkInChild();

// Takes fd off the committing thread's list, committing it first when a
// commit is still due. (commit_soon.cpp)
void ForgetCommitSoon(int fd);

}  // namespace crt::internal
