// Internal to the window-system stand-in: the window table and the thread
// queues, shared by window.cpp and edit.cpp. Not for users of the stand-in.
#pragma once

#include "platform/win32/win32.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win32::detail {

// Fields of the "edit" control; unused by other windows.
struct EditState {
  uint32_t selStart = 0;  // selStart <= selEnd <= text length
  uint32_t selEnd = 0;
  uint32_t limit = 30000;  // the platform's default text limit
  HFONT font = nullptr;
};

struct Window {
  HWND handle = nullptr;
  std::string className;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;  // a child's control identifier
  HWND parent = nullptr;  // parent of a child, owner of a popup
  std::vector<HWND> children;  // children and owned windows, in creation order
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  LONG_PTR userData = 0;
  DWORD thread = 0;  // the owner
  bool destroying = false;
  std::string text;  // the window text; an edit control's contents
  EditState edit;
};

// A cross-thread SendMessageA waiting for the owner's thread.
struct ThreadQueue;
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue {
  std::deque<MSG> posted;
  std::deque<SentMessage*> sent;  // owned by the waiting senders
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  HWND focus = nullptr;
  HWND capture = nullptr;  // the window holding the mouse, per thread
  std::condition_variable wake;  // a send arrived, a send finished, a post arrived
};

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct State {
  std::mutex mutex;  // guards everything below; never held while a procedure runs
  std::map<std::string, WNDCLASSA, CaseLess> classes;
  std::map<uintptr_t, std::shared_ptr<Window>> windows;  // by handle, creation order
  uintptr_t nextHandle = 0x10010;
  std::map<DWORD, std::shared_ptr<ThreadQueue>> threads;
  WaitHook hook{};
  POINT cursorPos{0, 0};  // on the screen
  HCURSOR cursor = nullptr;
  uint32_t editMaximum = 0xffffffffu;  // what EM_LIMITTEXT 0 gives a multi-line edit
};

// Never destroyed, so windows may still be used while the process ends.
State& GetState();

// With the state's mutex held: the window, or null for a dead handle.
std::shared_ptr<Window> FindLocked(HWND hwnd);

// With the state's mutex held: the calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> MyQueueLocked();

// With the state's mutex held: the window's top-left corner on the screen.
POINT ScreenOriginLocked(const Window& w);

// The "edit" class's procedure (edit.cpp).
LRESULT CALLBACK EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win32::detail
