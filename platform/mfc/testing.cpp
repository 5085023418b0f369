// The test side of the framework: a person's keys, text and mouse given to a
// top-level frame, and what its window shows.
#include "platform/mfc/mfc.h"

namespace mfc::test {
namespace {

uint16_t DisplayModifiers(BYTE modifiers) {
  uint16_t held = 0;
  if (modifiers & FSHIFT)
    held |= display::kShift;
  if (modifiers & FCONTROL)
    held |= display::kControl;
  if (modifiers & FALT)
    held |= display::kAlt;
  return held;
}

} // namespace

void PressKey(CFrameWnd &frame, UINT key, BYTE modifiers) {
  display::Event event;
  event.kind = display::EventKind::KeyDown;
  event.vk = static_cast<int>(key);
  event.modifiers = DisplayModifiers(modifiers);
  frame.HandleEvent(event);
  event.kind = display::EventKind::KeyUp;
  frame.HandleEvent(event);
}

void TypeText(CFrameWnd &frame, const std::string &utf8) {
  display::Event event;
  event.kind = display::EventKind::Text;
  event.text = utf8;
  frame.HandleEvent(event);
}

void Mouse(CFrameWnd &frame, MouseAction action, int x, int y, int clicks) {
  static bool held = false; // the left button, between Down and Up
  display::Event event;
  event.kind = action == MouseAction::Down ? display::EventKind::MouseDown
               : action == MouseAction::Up ? display::EventKind::MouseUp
                                           : display::EventKind::MouseMove;
  if (action == MouseAction::Down)
    held = true;
  if (action == MouseAction::Up)
    held = false;
  event.x = x;
  event.y = y;
  event.button = action == MouseAction::Move ? 0 : 1;
  event.clicks = clicks;
  event.buttons = held ? 1 : 0;
  frame.HandleEvent(event);
}

void Click(CFrameWnd &frame, int x, int y) {
  Mouse(frame, MouseAction::Down, x, y);
  Mouse(frame, MouseAction::Up, x, y);
}

const CBitmap &Snapshot(CFrameWnd &frame) {
  frame.Compose();
  return frame.Picture();
}

CRect RectInSnapshot(CFrameWnd &frame, const CWnd &window) {
  return window.FrameRect().Offset(0, frame.MenuBarHeight() +
                                          frame.ToolBarHeight());
}

CRect MenuBarRect(CFrameWnd &frame) {
  return CRect(0, 0, frame.OuterSize().cx, frame.MenuBarHeight());
}

CRect ToolButtonRect(CFrameWnd &frame, size_t index) {
  return frame.IsToolBarShown() ? frame.ToolButtonRect(index) : CRect();
}

CRect StatusBarRect(CFrameWnd &frame) {
  const CSize size = frame.OuterSize();
  return CRect(0, size.cy - frame.StatusBarHeight(), size.cx, size.cy);
}

int OpenMenuIndex(const CFrameWnd &frame) { return frame.OpenPopup(); }

std::vector<MenuItem> MenuItems(const CFrameWnd &frame, int popup) {
  return frame.PopupItems(popup);
}

} // namespace mfc::test
