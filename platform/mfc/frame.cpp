// A top-level frame's window on the display: the menu bar with its
// pop-ups, the tool bar with tool tips, the client area with its splitters
// and views, and the status bar with the lock indicators, drawn into one
// picture and presented; the display's events turned into commands, focus
// changes and the input of the window under the mouse or with the focus.
//
// Index: keys; layout; showing and presenting; drawing (panes, menu bar and
// pop-ups, tool bar and tool tips, status bar); events; menus; commands and
// focus.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/display_window.h"

#include <algorithm>

// --- keys -----------------------------------------------------------------------

namespace {

// The key a key event brings to the framework: its virtual key, but none
// for the modifier keys themselves (they arrive as the modifiers of others).
UINT KeyOf(const display::Event& event) {
  switch (event.vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN: return 0;
  }
  return static_cast<UINT>(event.vk);
}

BYTE ModifiersOf(uint16_t held) {
  BYTE modifiers = 0;
  if (held & display::kShift) modifiers |= FSHIFT;
  if (held & display::kControl) modifiers |= FCONTROL;
  if (held & display::kAlt) modifiers |= FALT;
  return modifiers;
}

// The mnemonic letter of a menu text (after '&'), upper case, or 0.
char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '&') {
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      const char c = text[i + 1];
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  return 0;
}

std::string WithoutMnemonic(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

void FrameEvent(const display::Event& event, void* frame) {
  static_cast<CFrameWnd*>(frame)->HandleEvent(event);
}

constexpr int kToolButtonWidth = 23;
constexpr int kToolButtonHeight = 22;
constexpr int kToolSeparatorWidth = 8;
constexpr int kMenuTitlePadding = 8;
constexpr int kSeparatorHeight = 8;
constexpr COLORREF kToolTipColour = RGB(255, 255, 225);

}  // namespace

// --- layout ---------------------------------------------------------------------

int CFrameWnd::MenuBarHeight() const { return menu_ && !GetParent() ? AfxLineHeight() + 6 : 0; }
int CFrameWnd::ToolBarHeight() const { return IsToolBarShown() ? kToolButtonHeight + 6 : 0; }
int CFrameWnd::StatusBarHeight() const { return IsStatusBarShown() ? AfxLineHeight() + 8 : 0; }

CSize CFrameWnd::OuterSize() const {
  return CSize{WindowRect().Width(),
               MenuBarHeight() + ToolBarHeight() + WindowRect().Height() + StatusBarHeight()};
}

// The client area takes what the bars leave of a window of that size.
void CFrameWnd::Relayout(int width, int height) {
  const int client = std::max(0, height - MenuBarHeight() - ToolBarHeight() - StatusBarHeight());
  SetWindowRect(CRect(0, 0, width, client));
  chromeDirty_ = true;
}

// --- showing and presenting -------------------------------------------------------

void CFrameWnd::ShowWindow(int command) {
  if (GetParent()) return;
  const bool visible = command != SW_HIDE;
  if (!window_ && visible) {
    if (!menu_) menu_ = mfc::FindMenu(resource_);
    display::WindowSpec spec;
    spec.title = title_;
    spec.width = OuterSize().cx;
    spec.height = OuterSize().cy;
    spec.x = 0;
    spec.y = 0;
    spec.visible = true;
    window_ = display::CreateWindow(spec);
    display::SetWindowHandler(window_, FrameEvent, this);
    // The windows the frame's handle owns (the console, message boxes) stay
    // above the window a person sees.
    if (m_hWnd) win32::ShowThroughDisplayWindow(m_hWnd, window_);
    if (!focus_) SetFocus(GetActiveView());
  } else if (window_) {
    display::ShowWindow(window_, visible);
  }
  shown_ = visible && window_ != 0;
  chromeDirty_ = true;
  PresentIfNeeded();
}

void CFrameWnd::PresentIfNeeded() {
  if (!shown_ || !window_ || (!chromeDirty_ && !NeedsPaint())) return;
  Compose();
  display::Present(window_, picture_.Canvas(), picture_.Canvas().Bounds());
}

void CFrameWnd::Compose() {
  if (!menu_) menu_ = mfc::FindMenu(resource_);
  if (!accelerators_) accelerators_ = mfc::FindAccelerators(resource_);
  const CSize outer = OuterSize();
  if (picture_.Width() != outer.cx || picture_.Height() != outer.cy) {
    picture_.CreateCompatibleBitmap(nullptr, outer.cx, outer.cy);
  }
  Paint();
  CDC dc(&picture_);
  dc.FillSolidRect(CRect(0, 0, outer.cx, outer.cy), kFaceColour);
  DrawPanes(dc, this);
  DrawMenuBar(dc);
  DrawToolBar(dc);
  DrawStatusBar(dc);
  DrawPopup(dc);
  chromeDirty_ = false;
}

// --- drawing ------------------------------------------------------------------------

void CFrameWnd::DrawPanes(CDC& dc, CWnd* window) {
  const int top = MenuBarHeight() + ToolBarHeight();
  if (auto* view = dynamic_cast<CView*>(window)) {
    const CRect at = view->FrameRect().Offset(0, top);
    CDC from(&view->Surface());
    dc.BitBlt(at.left, at.top, at.Width(), at.Height(), &from, 0, 0, SRCCOPY);
  }
  for (CWnd* child : window->Children()) DrawPanes(dc, child);
  if (auto* splitter = dynamic_cast<CSplitterWnd*>(window)) {
    // The bar between the panes, raised.
    const CRect origin = splitter->FrameRect().Offset(0, top);
    const CRect r = splitter->BarRect().Offset(origin.left, origin.top);
    dc.FillSolidRect(r, kFaceColour);
    dc.Draw3dRect(r, kLightColour, kShadowColour);
  }
}

CRect CFrameWnd::MenuTitleRect(int popup) const {
  CDC measure;
  int x = 2;
  for (int i = 0; menu_ && i < static_cast<int>(menu_->size()); ++i) {
    const int width = measure.GetTextExtent(WithoutMnemonic((*menu_)[static_cast<size_t>(i)].text)).cx +
                      2 * kMenuTitlePadding;
    if (i == popup) return CRect(x, 1, x + width, MenuBarHeight() - 1);
    x += width;
  }
  return CRect();
}

int CFrameWnd::MenuTitleAt(int x) const {
  for (int i = 0; menu_ && i < static_cast<int>(menu_->size()); ++i) {
    const CRect r = MenuTitleRect(i);
    if (x >= r.left && x < r.right) return i;
  }
  return -1;
}

void CFrameWnd::DrawMenuBar(CDC& dc) {
  if (!menu_ || GetParent()) return;
  for (int i = 0; i < static_cast<int>(menu_->size()); ++i) {
    const CRect r = MenuTitleRect(i);
    if (i == openPopup_) {
      dc.FillSolidRect(r, kHighlightColour);
      dc.SetTextColor(kHighlightTextColour);
    } else {
      dc.SetTextColor(kTextColour);
    }
    dc.TextOutMnemonic(r.left + kMenuTitlePadding, 3, (*menu_)[static_cast<size_t>(i)].text);
  }
  dc.FillSolidRect(CRect(0, MenuBarHeight() - 1, OuterSize().cx, MenuBarHeight()), kShadowColour);
}

std::vector<MenuItem> CFrameWnd::PopupItems(int popup) const {
  std::vector<MenuItem> items;
  if (!menu_ || popup < 0 || popup >= static_cast<int>(menu_->size())) return items;
  const CWinApp* app = AfxGetApp();
  for (const MenuItem& item : (*menu_)[static_cast<size_t>(popup)].items) {
    if (item.command == ID_FILE_MRU_FILE1 && app && !app->RecentFiles().empty()) {
      for (size_t i = 0; i < app->RecentFiles().size(); ++i) {
        items.push_back(MenuItem{"&" + std::to_string(i + 1) + " " + app->RecentFileShown(i),
                                 static_cast<UINT>(ID_FILE_MRU_FILE1 + i), {}});
      }
    } else {
      items.push_back(item);
    }
  }
  return items;
}

CRect CFrameWnd::PopupRect(int popup) const {
  CDC measure;
  int labels = 0, keys = 0, height = 4;
  const int itemHeight = AfxLineHeight() + 6;
  for (const MenuItem& item : PopupItems(popup)) {
    if (item.text.empty()) {
      height += kSeparatorHeight;
      continue;
    }
    const size_t tab = item.text.find('\t');
    labels = std::max(labels, measure.GetTextExtent(WithoutMnemonic(item.text.substr(0, tab))).cx);
    if (tab != std::string::npos) keys = std::max(keys, measure.GetTextExtent(item.text.substr(tab + 1)).cx);
    height += itemHeight;
  }
  const CRect title = MenuTitleRect(popup);
  const int width = 24 + labels + (keys ? 24 + keys : 0) + 16;
  return CRect(title.left, MenuBarHeight(), title.left + width, MenuBarHeight() + height);
}

void CFrameWnd::DrawPopup(CDC& dc) {
  if (openPopup_ < 0) return;
  const CRect box = PopupRect(openPopup_);
  dc.FillSolidRect(box, kFaceColour);
  dc.Draw3dRect(box, kLightColour, kDarkColour);
  const int itemHeight = AfxLineHeight() + 6;
  int y = box.top + 2, index = 0;
  for (const MenuItem& item : PopupItems(openPopup_)) {
    if (item.text.empty()) {
      dc.FillSolidRect(CRect(box.left + 3, y + 3, box.right - 3, y + 4), kShadowColour);
      dc.FillSolidRect(CRect(box.left + 3, y + 4, box.right - 3, y + 5), kLightColour);
      y += kSeparatorHeight;
      ++index;
      continue;
    }
    const bool enabled = IsCommandEnabled(item.command);
    const CRect row(box.left + 2, y, box.right - 2, y + itemHeight);
    if (index == popupHot_) dc.FillSolidRect(row, kHighlightColour);
    dc.SetTextColor(!enabled ? kGrayTextColour : index == popupHot_ ? kHighlightTextColour : kTextColour);
    const bool checked = (item.command == ID_VIEW_TOOLBAR && IsToolBarShown()) ||
                         (item.command == ID_VIEW_STATUS_BAR && IsStatusBarShown());
    if (checked) {
      // A tick before the label.
      const COLORREF ink = index == popupHot_ ? kHighlightTextColour : kTextColour;
      const int cx = row.left + 6, cy = y + itemHeight / 2;
      for (int i = 0; i < 3; ++i) dc.FillSolidRect(CRect(cx + i, cy + i - 1, cx + i + 1, cy + i + 2), ink);
      for (int i = 0; i < 5; ++i) dc.FillSolidRect(CRect(cx + 3 + i, cy + 1 - i, cx + 4 + i, cy + 4 - i), ink);
    }
    const size_t tab = item.text.find('\t');
    dc.TextOutMnemonic(row.left + 20, y + 3, item.text.substr(0, tab));
    if (tab != std::string::npos) {
      const std::string key = item.text.substr(tab + 1);
      dc.TextOut(row.right - 10 - dc.GetTextExtent(key).cx, y + 3, key);
    }
    y += itemHeight;
    ++index;
  }
}

CRect CFrameWnd::ToolButtonRect(size_t index) const {
  int x = 4;
  const int top = MenuBarHeight() + 3;
  for (size_t i = 0; toolBar_ && i < toolBar_->buttons.size(); ++i) {
    const bool separator = toolBar_->buttons[i] == ID_SEPARATOR;
    const int width = separator ? kToolSeparatorWidth : kToolButtonWidth;
    if (i == index) return CRect(x, top, x + width, top + kToolButtonHeight);
    x += width;
  }
  return CRect();
}

int CFrameWnd::ToolButtonAt(int x, int y) const {
  if (!IsToolBarShown()) return -1;
  for (size_t i = 0; i < toolBar_->buttons.size(); ++i) {
    if (toolBar_->buttons[i] != ID_SEPARATOR && ToolButtonRect(i).Contains(x, y)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void CFrameWnd::DrawToolBar(CDC& dc) {
  if (!IsToolBarShown()) return;
  const int top = MenuBarHeight();
  dc.FillSolidRect(CRect(0, top, OuterSize().cx, top + 1), kLightColour);
  for (size_t i = 0; i < toolBar_->buttons.size(); ++i) {
    const UINT command = toolBar_->buttons[i];
    const CRect r = ToolButtonRect(i);
    if (command == ID_SEPARATOR) {
      const int mid = r.left + r.Width() / 2;
      dc.FillSolidRect(CRect(mid - 1, r.top + 2, mid, r.bottom - 2), kShadowColour);
      dc.FillSolidRect(CRect(mid, r.top + 2, mid + 1, r.bottom - 2), kLightColour);
      continue;
    }
    const bool enabled = IsCommandEnabled(command);
    if (enabled && static_cast<int>(i) == pressedButton_) {
      dc.Draw3dRect(r, kShadowColour, kLightColour);
    } else if (enabled && static_cast<int>(i) == hoverButton_) {
      dc.Draw3dRect(r, kLightColour, kShadowColour);
    }
    mfc::internal::DrawToolIcon(dc, command, r.left + 3, r.top + 3, enabled);
  }
  // The tool tip of the button under the mouse, below it.
  if (hoverButton_ >= 0 && !tipDismissed_ && (toolBar_->GetBarStyle() & CBRS_TOOLTIPS)) {
    const std::string tip = mfc::ToolTipOf(toolBar_->buttons[static_cast<size_t>(hoverButton_)]);
    if (!tip.empty()) {
      const CSize size = dc.GetTextExtent(tip);
      const int x = std::min(mouseX_, OuterSize().cx - size.cx - 10);
      const int y = top + ToolBarHeight() + 2;
      const CRect box(std::max(0, x), y, std::max(0, x) + size.cx + 8, y + size.cy + 4);
      dc.FillSolidRect(box, kToolTipColour);
      dc.Draw3dRect(box, kTextColour, kTextColour);
      dc.SetTextColor(kTextColour);
      dc.TextOut(box.left + 4, box.top + 2, tip);
    }
  }
}

void CFrameWnd::DrawStatusBar(CDC& dc) {
  if (!IsStatusBarShown()) return;
  const CSize outer = OuterSize();
  const int top = outer.cy - StatusBarHeight();
  dc.FillSolidRect(CRect(0, top, outer.cx, outer.cy), kFaceColour);
  dc.FillSolidRect(CRect(0, top, outer.cx, top + 1), kLightColour);
  // Indicators from the right; the message pane takes the rest.
  int right = outer.cx - 4;
  for (size_t i = statusBar_->indicators.size(); i-- > 1;) {
    const UINT id = statusBar_->indicators[i];
    const std::string text = mfc::LoadString(id);
    const int width = std::max(dc.GetTextExtent(text).cx + 12, 36);
    const CRect pane(right - width, top + 3, right, outer.cy - 2);
    dc.Draw3dRect(pane, kShadowColour, kLightColour);
    const bool on = (id == ID_INDICATOR_CAPS && (lockModifiers_ & display::kCapsLock)) ||
                    (id == ID_INDICATOR_NUM && (lockModifiers_ & display::kNumLock)) ||
                    (id == ID_INDICATOR_SCRL && scrollLock_);
    if (on) {
      dc.SetTextColor(kTextColour);
      dc.TextOut(pane.left + 6, pane.top + 1, text);
    }
    right -= width + 2;
  }
  const CRect message(2, top + 3, right - 2, outer.cy - 2);
  dc.Draw3dRect(message, kShadowColour, kLightColour);
  dc.SetClip(CRect(message.left + 1, message.top, message.right - 1, message.bottom));
  dc.SetTextColor(kTextColour);
  dc.TextOut(message.left + 4, message.top + 1,
             statusText_.empty() ? mfc::LoadString(AFX_IDS_IDLEMESSAGE) : statusText_);
  dc.ClearClip();
}

// --- events -------------------------------------------------------------------------

void CFrameWnd::HandleEvent(const display::Event& event) {
  const bool input = event.kind == display::EventKind::KeyDown ||
                     event.kind == display::EventKind::Text ||
                     event.kind == display::EventKind::MouseDown ||
                     event.kind == display::EventKind::MouseUp ||
                     event.kind == display::EventKind::MouseMove ||
                     event.kind == display::EventKind::Close;
  // A modal dialog keeps the input to itself; a disabled frame takes none.
  if (input && !IsWindowEnabled()) return;
  const int top = MenuBarHeight() + ToolBarHeight();
  switch (event.kind) {
    case display::EventKind::Close:
      OnCommand(ID_APP_EXIT);
      break;
    case display::EventKind::Resized:
      Relayout(event.width, event.height);
      break;
    case display::EventKind::Exposed:
    case display::EventKind::FocusGained:
    case display::EventKind::FocusLost:
      chromeDirty_ = true;
      break;
    case display::EventKind::KeyDown: {
      const UINT key = KeyOf(event);
      const BYTE modifiers = ModifiersOf(event.modifiers);
      lockModifiers_ = event.modifiers & (display::kCapsLock | display::kNumLock);
      if (key == VK_SCROLL && !event.repeat) scrollLock_ = !scrollLock_;
      chromeDirty_ = true;
      if (!key) break;
      if (openPopup_ >= 0) {
        MenuKey(key, modifiers);
        break;
      }
      if (focus_ && focus_->WantsAllKeys()) {
        focus_->OnInputKey(key, modifiers);
        break;
      }
      if (modifiers == FALT && menu_) {
        for (size_t i = 0; i < menu_->size(); ++i) {
          if (MnemonicOf((*menu_)[i].text) == static_cast<char>(key)) {
            OpenMenu(static_cast<int>(i), true);
            return;
          }
        }
      }
      if (key == VK_F10 && modifiers == 0 && menu_ && !menu_->empty()) {
        OpenMenu(0, true);
        break;
      }
      if (accelerators_) {
        if (const UINT command = mfc::TranslateAccelerator(*accelerators_, modifiers, static_cast<WORD>(key))) {
          if (IsCommandEnabled(command)) OnCommand(command);
          break;
        }
      }
      if (focus_) focus_->OnInputKey(key, modifiers);
      break;
    }
    case display::EventKind::Text:
      if (openPopup_ < 0 && focus_) focus_->OnInputText(display::Utf8ToLatin1(event.text));
      break;
    case display::EventKind::MouseDown: {
      mouseX_ = event.x;
      mouseY_ = event.y;
      if (event.button != 1) break;
      if (openPopup_ >= 0) {
        MenuMouse(event);
        break;
      }
      if (event.y < MenuBarHeight()) {
        const int title = MenuTitleAt(event.x);
        if (title >= 0) OpenMenu(title, false);
        break;
      }
      if (event.y < top) {
        pressedButton_ = ToolButtonAt(event.x, event.y);
        // A pressed button's tip goes, and stays away until the mouse
        // comes to another button.
        if (pressedButton_ >= 0) tipDismissed_ = true;
        chromeDirty_ = true;
        break;
      }
      if (event.y >= top + WindowRect().Height()) break;  // the status bar
      CWnd* target = HitTest(event.x, event.y - top);
      if (dynamic_cast<CView*>(target)) SetFocus(target);
      capture_ = target;
      const CRect at = target->FrameRect();
      target->OnMouseDown(event.x - at.left, event.y - top - at.top, event.clicks);
      break;
    }
    case display::EventKind::MouseMove: {
      mouseX_ = event.x;
      mouseY_ = event.y;
      if (openPopup_ >= 0) {
        MenuMouse(event);
        break;
      }
      const int hover = ToolButtonAt(event.x, event.y);
      if (hover != hoverButton_) {
        hoverButton_ = hover;
        tipDismissed_ = false;
        statusText_ = hover >= 0 ? mfc::PromptOf(toolBar_->buttons[static_cast<size_t>(hover)]) : "";
        chromeDirty_ = true;
      }
      if (capture_ && (event.buttons & 1)) {
        const CRect at = capture_->FrameRect();
        capture_->OnMouseDrag(event.x - at.left, event.y - top - at.top);
      }
      break;
    }
    case display::EventKind::MouseUp: {
      if (event.button != 1) break;
      if (pressedButton_ >= 0) {
        const int under = ToolButtonAt(event.x, event.y);
        const UINT command = under == pressedButton_ ? toolBar_->buttons[static_cast<size_t>(under)] : 0;
        pressedButton_ = -1;
        chromeDirty_ = true;
        if (command && IsCommandEnabled(command)) OnCommand(command);
        break;
      }
      if (capture_) {
        const CRect at = capture_->FrameRect();
        CWnd* released = capture_;
        capture_ = nullptr;
        released->OnMouseUp(event.x - at.left, event.y - top - at.top);
      }
      break;
    }
    case display::EventKind::MouseLeave:
      if (hoverButton_ >= 0) {
        hoverButton_ = -1;
        statusText_.clear();
        chromeDirty_ = true;
      }
      break;
    default:
      break;
  }
  PresentIfNeeded();
}

// --- menus ----------------------------------------------------------------------------

void CFrameWnd::OpenMenu(int popup, bool byKeyboard) {
  if (!menu_ || popup < 0 || popup >= static_cast<int>(menu_->size())) return;
  openPopup_ = popup;
  popupHot_ = -1;
  if (byKeyboard) {
    const std::vector<MenuItem> items = PopupItems(popup);
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].text.empty()) {
        popupHot_ = static_cast<int>(i);
        break;
      }
    }
  }
  chromeDirty_ = true;
}

void CFrameWnd::SetMessageText(const char* text) {
  statusText_ = text ? text : "";
  chromeDirty_ = true;
}

void CFrameWnd::CloseMenu() {
  openPopup_ = -1;
  popupHot_ = -1;
  statusText_.clear();
  chromeDirty_ = true;
}

void CFrameWnd::ChooseMenuItem(const MenuItem& item) {
  CloseMenu();
  PresentIfNeeded();
  if (!item.text.empty() && IsCommandEnabled(item.command)) OnCommand(item.command);
}

bool CFrameWnd::MenuKey(UINT key, BYTE modifiers) {
  const std::vector<MenuItem> items = PopupItems(openPopup_);
  const int count = static_cast<int>(items.size());
  auto step = [&](int direction) {
    for (int tries = 0; tries < count; ++tries) {
      popupHot_ = ((popupHot_ < 0 ? (direction > 0 ? -1 : 0) : popupHot_) + direction + count) % count;
      if (!items[static_cast<size_t>(popupHot_)].text.empty()) break;
    }
  };
  switch (key) {
    case VK_ESCAPE:
      CloseMenu();
      return true;
    case VK_LEFT:
    case VK_RIGHT: {
      const int titles = static_cast<int>(menu_->size());
      OpenMenu((openPopup_ + (key == VK_RIGHT ? 1 : titles - 1)) % titles, true);
      return true;
    }
    case VK_UP:
      step(-1);
      break;
    case VK_DOWN:
      step(1);
      break;
    case VK_RETURN:
      if (popupHot_ >= 0 && popupHot_ < count) ChooseMenuItem(items[static_cast<size_t>(popupHot_)]);
      return true;
    default:
      if (modifiers & FALT) {
        for (size_t i = 0; i < menu_->size(); ++i) {
          if (MnemonicOf((*menu_)[i].text) == static_cast<char>(key)) OpenMenu(static_cast<int>(i), true);
        }
        return true;
      }
      for (const MenuItem& item : items) {
        if (!item.text.empty() && MnemonicOf(item.text) == static_cast<char>(key)) {
          ChooseMenuItem(item);
          return true;
        }
      }
      return true;
  }
  if (popupHot_ >= 0) statusText_ = mfc::PromptOf(items[static_cast<size_t>(popupHot_)].command);
  chromeDirty_ = true;
  return true;
}

void CFrameWnd::MenuMouse(const display::Event& event) {
  const CRect box = PopupRect(openPopup_);
  if (event.y < MenuBarHeight()) {
    const int title = MenuTitleAt(event.x);
    if (event.kind == display::EventKind::MouseDown) {
      if (title == openPopup_ || title < 0) {
        CloseMenu();
      } else {
        OpenMenu(title, false);
      }
    } else if (title >= 0 && title != openPopup_) {
      OpenMenu(title, false);
    }
    return;
  }
  if (!box.Contains(event.x, event.y)) {
    if (event.kind == display::EventKind::MouseDown) CloseMenu();
    return;
  }
  const std::vector<MenuItem> items = PopupItems(openPopup_);
  const int itemHeight = AfxLineHeight() + 6;
  int y = box.top + 2, hot = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const int height = items[i].text.empty() ? kSeparatorHeight : itemHeight;
    if (event.y >= y && event.y < y + height && !items[i].text.empty()) hot = static_cast<int>(i);
    y += height;
  }
  if (hot != popupHot_) {
    popupHot_ = hot;
    statusText_ = hot >= 0 ? mfc::PromptOf(items[static_cast<size_t>(hot)].command) : "";
    chromeDirty_ = true;
  }
  if (event.kind == display::EventKind::MouseDown && hot >= 0) ChooseMenuItem(items[static_cast<size_t>(hot)]);
}

// --- commands and focus -------------------------------------------------------------------

BOOL CFrameWnd::OnCommand(UINT command) {
  switch (command) {
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR: {
      // The window keeps its size; the panes take the bar's room or give it.
      const CSize outer = OuterSize();
      bool& shown = command == ID_VIEW_TOOLBAR ? toolBarShown_ : statusBarShown_;
      shown = !shown;
      Relayout(outer.cx, outer.cy);
      return TRUE;
    }
    case ID_NEXT_PANE:
      CycleFocus(1);
      return TRUE;
    case ID_PREV_PANE:
      CycleFocus(-1);
      return TRUE;
    default:
      break;
  }
  CWinApp* app = AfxGetApp();
  return app ? app->OnCommand(command) : FALSE;
}

bool CFrameWnd::IsCommandEnabled(UINT command) const {
  switch (command) {
    case ID_VIEW_TOOLBAR:
      return toolBar_ != nullptr;
    case ID_VIEW_STATUS_BAR:
      return statusBar_ != nullptr;
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
      return true;
    default:
      break;
  }
  const CWinApp* app = AfxGetApp();
  return app && app->IsCommandHandled(command);
}

void CFrameWnd::SetFocus(CWnd* window) {
  if (window == focus_) return;
  CWnd* old = focus_;
  focus_ = window;
  if (old) old->OnKillFocus();
  if (window) window->OnSetFocus();
  chromeDirty_ = true;
}

namespace {
void CollectViews(CWnd* window, std::vector<CWnd*>& views) {
  if (dynamic_cast<CView*>(window)) views.push_back(window);
  for (CWnd* child : window->Children()) CollectViews(child, views);
}
}  // namespace

void CFrameWnd::CycleFocus(int step) {
  std::vector<CWnd*> views;
  CollectViews(this, views);
  if (views.empty()) return;
  const auto at = std::find(views.begin(), views.end(), focus_);
  const int index = at == views.end() ? 0 : static_cast<int>(at - views.begin());
  const int count = static_cast<int>(views.size());
  SetFocus(views[static_cast<size_t>(((index + step) % count + count) % count)]);
}
