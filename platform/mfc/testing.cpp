// The test side of the framework: a person's keys, text and mouse given to a
// top-level frame's windows as the window-system stand-in brings them (keys
// and text from the display's keyboard, taken by the thread's own loop), and
// what its window shows.
#include "platform/mfc/mfc.h"
#include "platform/win32/win32_test.h"

namespace mfc::test {
namespace {

HWND FocusOr(const CFrameWnd& frame) {
  HWND focus = ::GetFocus();
  return focus ? focus : frame.m_hWnd;
}

// A hidden window shows nothing and takes no mouse.
void Show(CFrameWnd& frame) {
  if (!frame.IsShown()) ::ShowWindow(frame.m_hWnd, SW_SHOW);
}

// The commands a menu posted to the frame.
void RunPostedCommands(CFrameWnd& frame) {
  MSG msg;
  while (PeekMessageA(&msg, frame.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) DispatchMessageA(&msg);
}

struct MenuFeed {
  CFrameWnd* frame;
  const std::vector<KeyPress>* keys;
  size_t fed = 0;
  std::vector<int> open;
};

// Inside a menu's loop: notes the menu after the key fed last, and posts the
// next key for the loop to take (none left: the menu closes).
bool FeedMenu(void* context) {
  auto* feed = static_cast<MenuFeed*>(context);
  if (feed->open.size() < feed->fed) feed->open.resize(feed->fed, -1);
  if (feed->fed > 0) feed->open[feed->fed - 1] = feed->frame->OpenPopup();
  if (feed->fed >= feed->keys->size()) return false;
  const KeyPress& next = (*feed->keys)[feed->fed++];
  win32::test::PostKeyPress(FocusOr(*feed->frame), next.key, next.modifiers);
  return true;
}

}  // namespace

// The keys come from the display's keyboard to the focus window's top-level
// window, and the thread's loop takes them (the frame's accelerators first),
// running what they give.
void PressKey(CFrameWnd& frame, UINT key, BYTE modifiers) {
  win32::test::PostKeyPress(FocusOr(frame), key, modifiers);
  AfxPumpMessages();
}

std::vector<int> PressKeys(CFrameWnd& frame, const std::vector<KeyPress>& keys) {
  MenuFeed feed{&frame, &keys, 0, {}};
  win32::test::SetMenuLoopHook(FeedMenu, &feed);
  while (feed.fed < keys.size()) {
    const KeyPress& key = keys[feed.fed++];
    PressKey(frame, key.key, key.modifiers);
    // Keys whose menu closed, or that opened none, leave no menu open.
    if (feed.open.size() < feed.fed) feed.open.resize(feed.fed, -1);
  }
  win32::test::SetMenuLoopHook(nullptr, nullptr);
  return feed.open;
}

void TypeText(CFrameWnd& frame, const std::string& utf8) {
  win32::test::PostText(FocusOr(frame), utf8);
  AfxPumpMessages();
}

void Mouse(CFrameWnd& frame, MouseAction action, int x, int y, int clicks) {
  static bool held = false;  // the left button, between Down and Up
  Show(frame);
  RECT window{};
  GetWindowRect(frame.m_hWnd, &window);
  const int screenX = window.left + x, screenY = window.top + y;
  // A press while the button is held: it was let go in between.
  if (action == MouseAction::Down && held) win32::test::SendMouse(WM_LBUTTONUP, screenX, screenY);
  if (action != MouseAction::Move) held = action == MouseAction::Down;
  const UINT message = action == MouseAction::Down ? (clicks >= 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                       : action == MouseAction::Up ? WM_LBUTTONUP
                                                   : WM_MOUSEMOVE;
  win32::test::SendMouse(message, screenX, screenY);
  RunPostedCommands(frame);
}

void Click(CFrameWnd& frame, int x, int y) {
  Mouse(frame, MouseAction::Down, x, y);
  Mouse(frame, MouseAction::Up, x, y);
}

const CBitmap& Snapshot(CFrameWnd& frame) {
  static CBitmap picture;
  Show(frame);
  picture = frame.WindowPicture();
  return picture;
}

CRect RectInSnapshot(CFrameWnd& frame, const CWnd& window) {
  RECT outer{}, inner{};
  GetWindowRect(frame.m_hWnd, &outer);
  GetWindowRect(window.m_hWnd, &inner);
  return CRect(inner.left - outer.left, inner.top - outer.top, inner.right - outer.left,
               inner.bottom - outer.top);
}

CRect MenuBarRect(CFrameWnd& frame) {
  RECT outer{};
  GetWindowRect(frame.m_hWnd, &outer);
  if (!GetMenu(frame.m_hWnd)) return CRect();
  return CRect(0, 0, outer.right - outer.left, GetSystemMetrics(SM_CYMENU));
}

CRect ToolButtonRect(CFrameWnd& frame, size_t index) {
  if (!frame.IsToolBarShown()) return CRect();
  const CRect bar = RectInSnapshot(frame, *frame.toolBar_);
  return frame.toolBar_->ButtonRect(index).Offset(bar.left, bar.top);
}

CRect StatusBarRect(CFrameWnd& frame) {
  return frame.IsStatusBarShown() ? RectInSnapshot(frame, *frame.statusBar_) : CRect();
}

int OpenMenuIndex(const CFrameWnd& frame) { return frame.OpenPopup(); }

std::vector<MenuItem> MenuItems(const CFrameWnd& frame, int popup) { return frame.PopupItems(popup); }

}  // namespace mfc::test
