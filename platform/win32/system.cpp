// The stand-in's services beside the windows: last error and its texts,
// clocks, message boxes, debugger output, fonts and the system's stock
// objects, icons and cursors.
#include "platform/win32/internal.h"
#include "platform/win32/win32_test.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Each thread keeps its own last error, so one thread's SetLastError never changes what
// GetLastError returns on another.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// --- clocks -------------------------------------------------------------------

struct ClockState {
  // While frozen, readings return value; while running, they return the milliseconds since the
  // shared start.
  std::atomic<bool> frozen{false};
  std::atomic<DWORD> value{0};
};

// One entry per test clock, indexed by the Clock value, so the tick count and timeGetTime can be
// frozen or run separately.
ClockState g_clocks[2];

DWORD ReadClock(win32::test::Clock which) {
  const ClockState& c = g_clocks[static_cast<int>(which)];
  if (c.frozen) return c.value;
  // This static is set on the first unfrozen reading of either clock, so both running clocks count
  // from the same moment.
  static const auto start = std::chrono::steady_clock::now();  // the first reading
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // The count wraps through the 32-bit DWORD, so it returns to 0 after 2^32 ms, about 49.7 days.
  return static_cast<DWORD>(static_cast<uint64_t>(ms));
}

// --- recorded output and fonts ------------------------------------------------

struct Records {
  std::mutex mutex;
  std::vector<win32::test::MessageBoxRecord> boxes;
  bool echoBoxes = true;
  bool captureDebug = false;
  std::string debugOutput;
  std::map<uintptr_t, LOGFONTA> fonts;
  // Font handles count up from here in steps of 0x10: the first font gets 0x20010 and the next
  // gets 0x20020.
  uintptr_t nextFont = 0x20010;
  std::vector<win32::test::FrameDrawing> frames;
  // Modules with resources, by name; their handles count up from kModuleBase.
  struct Module {
    std::string name;
    std::vector<CursorResource> cursors;
  };
  std::vector<Module> modules;
};

// Never destroyed: windows may log or show boxes while the process ends.
Records& GetRecords() {
  static Records* records = new Records;
  return *records;
}

// Texts of the window-system codes; every other code uses the C library's.
const char* WindowSystemText(DWORD code) {
  switch (code) {
    case ERROR_INVALID_WINDOW_HANDLE: return "Invalid window handle.";
    case ERROR_CANNOT_FIND_WND_CLASS: return "Cannot find window class.";
    case ERROR_CLASS_ALREADY_EXISTS: return "Class already exists.";
    case ERROR_INVALID_INDEX: return "Invalid index.";
  }
  return nullptr;
}

using win32::detail::kStockObjectBase;
constexpr uintptr_t kModuleBase = 0x400000;       // module i: kModuleBase + i * 0x10000
constexpr uintptr_t kModuleCursorBase = 0x1000000;  // + (module index << 16) + id

// The module index of a handle that RegisterModuleResources gave; -1 otherwise.
int ModuleIndex(const Records& r, HINSTANCE instance) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(instance);
  // The handle must lie on a 0x10000 step at or above the base. For example, 0x420000 gives index
  // 2, while 0x408000 leaves a remainder and gives -1.
  if (value < kModuleBase || (value - kModuleBase) % 0x10000 != 0) return -1;
  const uintptr_t index = (value - kModuleBase) / 0x10000;
  return index < r.modules.size() ? static_cast<int>(index) : -1;
}

const CursorResource* FindCursor(const Records& r, size_t module, WORD id) {
  for (const CursorResource& c : r.modules[module].cursors) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

}  // namespace

extern "C" {

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, LPSTR buffer, DWORD,
                     void*) {
  // Only the allocating, from-system form is supported, where buffer really points to a char* that
  // receives a malloc'd string.
  const DWORD needed = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  if ((flags & needed) != needed || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* text = WindowSystemText(messageId);
  // strerrordesc_np returns null for an unknown errno, which leads to ERROR_MR_MID_NOT_FOUND. IDs
  // above INT_MAX are not passed to it at all.
  if (!text && messageId <= INT_MAX) text = strerrordesc_np(static_cast<int>(messageId));
  if (!text) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // For "Invalid index." (14 chars), length is 15, 16 bytes are allocated, and 15 is returned: the
  // character count without the terminator.
  const size_t length = std::strlen(text) + 1;  // with the line feed
  char* out = static_cast<char*>(std::malloc(length + 1));
  if (!out) {
    SetLastError(ENOMEM);
    return 0;
  }
  std::memcpy(out, text, length - 1);
  out[length - 1] = '\n';
  out[length] = '\0';
  *reinterpret_cast<char**>(buffer) = out;
  // The caller frees the string with LocalFree, which hands it to free to match the malloc above.
  return static_cast<DWORD>(length);
}

HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}

DWORD GetTickCount() { return ReadClock(win32::test::Clock::TickCount); }
DWORD timeGetTime() { return ReadClock(win32::test::Clock::TimeGetTime); }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  {
    Records& r = GetRecords();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.boxes.push_back({owner, text ? text : "", caption ? caption : "", type});
    // The echo goes to stderr only when nothing is shown on screen, so a headless run still shows
    // what the box said.
    if (r.echoBoxes && !win32::detail::OnScreen()) {
      std::fprintf(stderr, "[message box] %s: %s\n", caption ? caption : "", text ? text : "");
    }
  }
  // The records lock has already been released here. Headless, every box counts as answered with
  // IDOK.
  if (!win32::detail::OnScreen()) return IDOK;
  return win32::detail::ShowBoxOnScreen(owner, text, caption, type);
}

void OutputDebugStringA(LPCSTR text) {
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.captureDebug && text) r.debugOutput += text;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (instance) return nullptr;  // no module has resources in the stand-in
  // Stock icons sit at offset 0x100 from the stock base plus the integer resource id, so they
  // cannot collide with GetStockObject's 0..0xff range.
  return reinterpret_cast<HICON>(kStockObjectBase + 0x100 + reinterpret_cast<uintptr_t>(name));
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance) {
    // Only numbered resources of a module that filed its table.
    Records& r = GetRecords();
    std::lock_guard<std::mutex> lock(r.mutex);
    const int module = ModuleIndex(r, instance);
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // The name must be an integer id (at most 0xffff) filed by RegisterModuleResources for that
    // module. String names and unknown ids fail.
    if (module < 0 || id > 0xffff || !FindCursor(r, module, static_cast<WORD>(id))) {
      SetLastError(1813);  // the resource type is not in the module
      return nullptr;
    }
    // The handle encodes the module and id, so CursorDescriptionOf can decode it. For example,
    // module 1 and id 32 give 0x1010020.
    return reinterpret_cast<HCURSOR>(kModuleCursorBase + (static_cast<uintptr_t>(module) << 16) +
                                     id);
  }
  return reinterpret_cast<HCURSOR>(kStockObjectBase + 0x200 + reinterpret_cast<uintptr_t>(name));
}

HGDIOBJ GetStockObject(int object) {
  // Only objects 0..0xff are accepted, which keeps stock handles below the icon and cursor
  // offsets.
  if (object < 0 || object > 0xff) return nullptr;
  return reinterpret_cast<HGDIOBJ>(kStockObjectBase + static_cast<uintptr_t>(object));
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Handles are never reused, even after DeleteObject, because nextFont only grows.
  const uintptr_t handle = r.nextFont;
  r.nextFont += 0x10;
  // The LOGFONTA is copied, so the caller's structure may be changed or freed after the call.
  r.fonts.emplace(handle, *font);
  return reinterpret_cast<HFONT>(handle);
}

HINSTANCE RegisterModuleResources(LPCSTR moduleName, const CursorResource* cursors, int count) {
  if (!moduleName) return nullptr;
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  size_t index = 0;
  while (index < r.modules.size() && r.modules[index].name != moduleName) ++index;
  // Registering an existing name creates nothing new: it returns the first handle and keeps that
  // module's original cursor table, ignoring the new one.
  if (index == r.modules.size()) {
    r.modules.push_back({moduleName, {}});
    if (cursors && count > 0) r.modules.back().cursors.assign(cursors, cursors + count);
  }
  // Module i gets kModuleBase + i * 0x10000, which is exactly what ModuleIndex inverts.
  return reinterpret_cast<HINSTANCE>(kModuleBase + index * 0x10000);
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  if (!dc || !rect) return FALSE;
  {
    Records& r = GetRecords();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.frames.push_back({reinterpret_cast<HWND>(dc), *rect, type, state});
  }
  // Every call is recorded, but only push buttons are actually drawn, pressed or not according to
  // DFCS_PUSHED.
  if (type == DFC_BUTTON && (state & DFCS_BUTTONPUSH)) {
    win32::detail::DrawButtonFrame(dc, *rect, (state & DFCS_PUSHED) != 0);
  }
  return TRUE;
}

BOOL DeleteObject(HGDIOBJ object) {
  {
    Records& r = GetRecords();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Fonts are tried first under the lock. The lock is released before brushes and bitmaps are
    // tried, and FALSE is returned if no kind owns the handle.
    if (r.fonts.erase(reinterpret_cast<uintptr_t>(object))) return TRUE;
  }
  return win32::detail::DeleteBrush(object) || win32::detail::DeleteBitmap(object) ? TRUE : FALSE;
}

}  // extern "C"

namespace win32::detail {

bool FontDescriptionOf(HFONT font, LOGFONTA* description) {
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.fonts.find(reinterpret_cast<uintptr_t>(font));
  if (it == r.fonts.end()) return false;
  // A null description still returns whether the font is alive.
  if (description) *description = it->second;
  return true;
}

bool CursorDescriptionOf(HCURSOR cursor, CursorResource* description, std::string* moduleName) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(cursor);
  if (value < kModuleCursorBase) return false;
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  // This decodes LoadCursorA's handle: bits above 16 give the module and the low 16 bits give the
  // id, so 0x1010020 gives module 1 and id 0x20.
  const size_t module = (value - kModuleCursorBase) >> 16;
  if (module >= r.modules.size()) return false;
  const CursorResource* c = FindCursor(r, module, static_cast<WORD>(value & 0xffff));
  if (!c) return false;
  if (description) *description = *c;
  if (moduleName) *moduleName = r.modules[module].name;
  return true;
}

}  // namespace win32::detail

namespace win32::test {

std::vector<MessageBoxRecord> TakeMessageBoxes() {
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The recorded boxes are returned and the list is left empty, so each box is reported only once.
  return std::exchange(r.boxes, {});
}

void SetMessageBoxEcho(bool echo) {
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.echoBoxes = echo;
}

void CaptureDebugOutput(bool capture) {
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.captureDebug = capture;
  // Turning capture off also discards any text that has not yet been taken.
  if (!capture) r.debugOutput.clear();
}

std::string TakeDebugOutput() {
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  return std::exchange(r.debugOutput, {});
}

void SetClock(Clock clock, DWORD ms) {
  ClockState& c = g_clocks[static_cast<int>(clock)];
  // The value is stored before frozen is set, so a reader that sees the clock frozen already gets
  // the new value.
  c.value = ms;
  c.frozen = true;
}

// A run clock resumes from the shared start, not from the frozen value.
void RunClock(Clock clock) { g_clocks[static_cast<int>(clock)].frozen = false; }

bool FontDescription(HFONT font, LOGFONTA* description) {
  return win32::detail::FontDescriptionOf(font, description);
}

std::vector<FrameDrawing> TakeFrameDrawings() {
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  return std::exchange(r.frames, {});
}

bool CursorDescription(HCURSOR cursor, CursorResource* description, std::string* moduleName) {
  return win32::detail::CursorDescriptionOf(cursor, description, moduleName);
}

int LiveFontCount() {
  Records& r = GetRecords();
  std::lock_guard<std::mutex> lock(r.mutex);
  return static_cast<int>(r.fonts.size());
}

}  // namespace win32::test

// --- common controls ---------------------------------------------------------------

namespace {
// This only counts calls, so tests can check that the controls were initialized.
std::atomic<int> commonControlsInitCalls{0};
}  // namespace

void InitCommonControls() { ++commonControlsInitCalls; }

int win32::test::CommonControlsInitCalls() { return commonControlsInitCalls; }
