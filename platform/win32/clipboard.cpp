// The clipboard: text (CF_TEXT) kept by the display back end, so that other
// programs on the display share it (in memory headless), and the global
// memory blocks that carry it in and out.
//
// The clipboard's text has "\r\n" line ends, as the system's text does; the
// display's has "\n", as other programs expect.
#include "platform/win32/internal.h"

#include <cstring>
#include <set>

namespace {

struct Block {
  std::vector<char> bytes;
  int locks = 0;
};

struct Clipboard {
  std::mutex mutex;
  std::set<Block*> blocks;  // every live global memory block
  DWORD openBy = 0;         // the thread that has it open, 0 for none
  HGLOBAL given = nullptr;  // what GetClipboardData handed out (the clipboard's)
  HGLOBAL taken = nullptr;  // what SetClipboardData took (the clipboard's)
};
Clipboard& GetClipboard() {
  static auto* clipboard = new Clipboard;
  return *clipboard;
}

Block* FindBlockLocked(HGLOBAL handle) {
  auto* block = static_cast<Block*>(handle);
  return GetClipboard().blocks.count(block) ? block : nullptr;
}

HGLOBAL NewBlockLocked(std::string_view text) {
  auto* block = new Block;
  block->bytes.assign(text.begin(), text.end());
  block->bytes.push_back('\0');
  GetClipboard().blocks.insert(block);
  return block;
}

void FreeBlockLocked(HGLOBAL handle) {
  if (Block* block = FindBlockLocked(handle)) {
    GetClipboard().blocks.erase(block);
    delete block;
  }
}

bool OpenByMeLocked() { return GetClipboard().openBy == GetCurrentThreadId(); }

std::string WithLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::string WithCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  std::lock_guard<std::mutex> lock(GetClipboard().mutex);
  auto* block = new Block;
  block->bytes.assign(bytes, '\0');
  GetClipboard().blocks.insert(block);
  return block;
}

LPVOID GlobalLock(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(GetClipboard().mutex);
  Block* block = FindBlockLocked(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++block->locks;
  return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(GetClipboard().mutex);
  Block* block = FindBlockLocked(memory);
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(GetClipboard().mutex);
  Block* block = FindBlockLocked(memory);
  return block ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(GetClipboard().mutex);
  if (!FindBlockLocked(memory)) return memory;
  FreeBlockLocked(memory);
  return nullptr;
}

BOOL OpenClipboard(HWND) {
  std::lock_guard<std::mutex> lock(GetClipboard().mutex);
  Clipboard& c = GetClipboard();
  if (c.openBy && c.openBy != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.openBy = GetCurrentThreadId();
  return TRUE;
}

BOOL CloseClipboard() {
  std::lock_guard<std::mutex> lock(GetClipboard().mutex);
  Clipboard& c = GetClipboard();
  if (!OpenByMeLocked()) return FALSE;
  c.openBy = 0;
  FreeBlockLocked(c.given);
  c.given = nullptr;
  FreeBlockLocked(c.taken);
  c.taken = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  {
    std::lock_guard<std::mutex> lock(GetClipboard().mutex);
    if (!OpenByMeLocked()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  display::SetClipboardText("");
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(GetClipboard().mutex);
    Block* block = FindBlockLocked(data);
    if (!OpenByMeLocked() || format != CF_TEXT || !block) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    const std::vector<char>& bytes = block->bytes;
    text.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
    // The clipboard's now: the handle returned stays valid until it is closed.
    Clipboard& c = GetClipboard();
    if (c.taken != data) FreeBlockLocked(c.taken);
    c.taken = data;
  }
  display::SetClipboardText(WithLineFeeds(text));
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (format != CF_TEXT) return nullptr;
  const std::string text = WithCarriageReturns(display::ClipboardText());  // without our lock
  std::lock_guard<std::mutex> lock(GetClipboard().mutex);
  Clipboard& c = GetClipboard();
  if (!OpenByMeLocked()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  FreeBlockLocked(c.given);
  c.given = NewBlockLocked(text);
  return c.given;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  return format == CF_TEXT && display::HasClipboardText() ? TRUE : FALSE;
}

}  // extern "C"
