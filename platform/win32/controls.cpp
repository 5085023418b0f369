// The standard controls beside "edit": push buttons ("button"), texts
// ("static") and lists with one selection ("listbox"), the one reading of
// "&" mnemonics that menus and controls share, and the dialog keys that
// move between controls (IsDialogMessageA).
//
// Buttons draw their face in COLOR_BTNFACE with a raised edge (sunken while
// the mouse or Space holds them down) and their text centred; a black
// one-pixel frame marks the button that Enter clicks: the focused push
// button, or the default one (BS_DEFPUSHBUTTON) while the focus is on no
// other push button of its parent. Statics draw in the colours their parent
// gives them (WM_CTLCOLORSTATIC). List boxes draw rows of the font's line
// height + 2 on COLOR_WINDOW, the selected row highlighted while they have
// the focus, and keep the window's vertical bar (WS_VSCROLL) in step.
//
// Index: shared parts; buttons; statics; list boxes; dialogs.
#include "platform/win32/internal.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <utility>

namespace win32::detail {

bool BuiltInClass(const char* className) {
  for (const char* name : {"edit", "button", "static", "listbox"}) {
    if (strcasecmp(className, name) == 0) return true;
  }
  return false;
}

void NotifyParent(HWND control, WORD notification) {
  HWND parent;
  WORD id;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(control);
    if (!w || !w->parent) return;
    parent = w->parent;
    id = LOWORD(reinterpret_cast<uintptr_t>(w->menu));
  }
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, notification),
               reinterpret_cast<LPARAM>(control));
}

MnemonicText ParseMnemonic(std::string_view text) {
  MnemonicText m;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && !m.mnemonic) {
        const char c = text[i];
        m.mnemonic = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        m.at = m.shown.size();
      }
    }
    m.shown += text[i];
  }
  return m;
}

RECT MnemonicUnderline(const MnemonicText& text, display::Font* font, int x, int y) {
  if (!text.mnemonic || text.at >= text.shown.size()) return RECT{0, 0, 0, 0};
  const std::string_view shown(text.shown);
  const int at = x + display::TextWidth(font, shown.substr(0, text.at));
  const int width = display::TextWidth(font, shown.substr(text.at, 1));
  const int base = y + display::Ascent(font) + 1;
  return RECT{at, base, at + width, base + 1};
}

namespace {

// --- shared parts -------------------------------------------------------------------

// What every control here keeps: the font WM_SETFONT gave it.
struct ControlFont : ControlState {
  HFONT font = nullptr;
};

struct ButtonState : ControlFont {
  bool pushed = false;     // drawn pushed
  bool spaceDown = false;  // Space went down on it and clicks it when it comes up
};

struct StaticState : ControlFont {};

struct ListBoxState : ControlFont {
  std::vector<std::string> rows;
  int selected = -1;  // LB_ERR for none
  int top = 0;        // the first row shown
  bool bar = false;   // made with WS_VSCROLL: the bar shows when the rows do not fit
};

// The control's state, made when it is first needed (only this file makes
// the states of these classes).
template <typename T>
T& StateOf(Window& w) {
  if (!w.control) w.control = std::make_unique<T>();
  return static_cast<T&>(*w.control);
}

template <typename T>
HFONT FontOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  return w ? StateOf<T>(*w).font : nullptr;
}

// WM_SETFONT (lParam TRUE: paint again) and WM_GETFONT.
template <typename T>
LRESULT FontMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return 0;
  T& state = StateOf<T>(*w);
  if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(state.font);
  state.font = reinterpret_cast<HFONT>(wParam);
  if (lParam) InvalidateLocked(*w, nullptr, true);
  return 0;
}

RECT ClientOf(const Window& w) {
  const RECT c = ClientInWindowLocked(w);
  return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// Draws text (its mnemonic underlined) in the context's font and the colour.
void DrawMnemonicText(HDC dc, const MnemonicText& text, display::Font* font, int x, int y,
                      COLORREF color) {
  SetTextColor(dc, color);
  TextOutA(dc, x, y, text.shown.data(), static_cast<int>(text.shown.size()));
  const RECT line = MnemonicUnderline(text, font, x, y);
  if (line.right > line.left) {
    SetDCBrushColor(dc, color);
    FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  }
}

// What buttons and statics do alike: a new text or the window enabled or
// disabled paints again; the font; the rest is DefWindowProcA's.
template <typename T>
LRESULT ControlDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
    case WM_ENABLE: {
      const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_SETFONT:
    case WM_GETFONT:
      return FontMessage<T>(hwnd, message, wParam, lParam);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// --- buttons ------------------------------------------------------------------------

bool IsPushButton(const Window& w) { return w.className == "button"; }
bool IsDefaultButton(const Window& w) {
  return IsPushButton(w) && (w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// Whether the focus is on a push button of that parent.
bool FocusOnPushButtonLocked(HWND focus, HWND parent) {
  auto f = FindLocked(focus);
  return f && IsPushButton(*f) && f->parent == parent;
}

// The button and the default buttons beside it are painted again: which of
// them shows the frame follows the focus.
void InvalidateButtonsLocked(Window& w) {
  InvalidateLocked(w, nullptr, false);
  auto parent = FindLocked(w.parent);
  if (!parent) return;
  for (HWND h : parent->children) {
    auto sibling = FindLocked(h);
    if (sibling && IsDefaultButton(*sibling)) InvalidateLocked(*sibling, nullptr, false);
  }
}

void SetPushed(HWND hwnd, bool pushed) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return;
  ButtonState& b = StateOf<ButtonState>(*w);
  if (b.pushed == pushed) return;
  b.pushed = pushed;
  InvalidateLocked(*w, nullptr, false);
}

bool Pushed(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  return w && StateOf<ButtonState>(*w).pushed;
}

// A click: the parent hears BN_CLICKED (a disabled button takes none).
void Click(HWND hwnd) {
  if (IsWindowEnabled(hwnd)) NotifyParent(hwnd, BN_CLICKED);
}

bool InsideClient(HWND hwnd, LPARAM point) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
  return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

void PaintButton(HWND hwnd) {
  HFONT fontHandle;
  std::string text;
  bool pushed, framed, enabled;
  RECT client;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w) return;
    const ButtonState& b = StateOf<ButtonState>(*w);
    fontHandle = b.font;
    text = w->text;
    pushed = b.pushed;
    enabled = !(w->style & WS_DISABLED);
    const HWND focus = MyQueueLocked()->focus;
    framed = focus == hwnd || (IsDefaultButton(*w) && !FocusOnPushButtonLocked(focus, w->parent));
    client = ClientOf(*w);
  }
  display::Font* font = DisplayFont(fontHandle);  // fontconfig may be asked: no lock
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  // The frame's pixel at the border is kept whether it shows or not, so that
  // a button keeps its size as the focus moves.
  FrameRect(dc, &client, GetSysColorBrush(framed ? COLOR_WINDOWTEXT : COLOR_BTNFACE));
  const RECT face{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
  DrawButtonFrame(dc, face, pushed);
  const MnemonicText label = ParseMnemonic(text);
  const int shift = pushed ? 1 : 0;
  const int x = (client.right - display::TextWidth(font, label.shown)) / 2 + shift;
  const int y = (client.bottom - display::LineHeight(font)) / 2 + shift;
  if (fontHandle) SelectObject(dc, fontHandle);
  SetBkMode(dc, TRANSPARENT);
  DrawMnemonicText(dc, label, font, x, y, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT CALLBACK ButtonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintButton(hwnd);
      return 0;
    case WM_GETDLGCODE: {
      std::lock_guard<std::mutex> lock(GetState().mutex);
      auto w = FindLocked(hwnd);
      return DLGC_BUTTON |
             (w && IsDefaultButton(*w) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(hwnd);
      SetCapture(hwnd);
      SetPushed(hwnd, true);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd) SetPushed(hwnd, InsideClient(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() != hwnd) return 0;
      ReleaseCapture();
      const bool clicked = Pushed(hwnd) && InsideClient(hwnd, lParam);
      SetPushed(hwnd, false);
      if (clicked) Click(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
      if (wParam != VK_SPACE) break;
      bool click = false;
      {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        auto w = FindLocked(hwnd);
        if (!w) return 0;
        ButtonState& b = StateOf<ButtonState>(*w);
        click = message == WM_KEYUP && b.spaceDown;
        b.spaceDown = message == WM_KEYDOWN;
        b.pushed = b.spaceDown;
        InvalidateLocked(*w, nullptr, false);
      }
      if (click) Click(hwnd);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      std::lock_guard<std::mutex> lock(GetState().mutex);
      auto w = FindLocked(hwnd);
      if (!w) return 0;
      if (message == WM_KILLFOCUS) {
        ButtonState& b = StateOf<ButtonState>(*w);
        b.spaceDown = false;
        b.pushed = false;
      }
      InvalidateButtonsLocked(*w);
      return 0;
    }
    case BM_CLICK:
      Click(hwnd);
      return 0;
    case BM_SETSTATE:
      SetPushed(hwnd, wParam != 0);
      return 0;
    case BM_GETSTATE:
      return (Pushed(hwnd) ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTYLE: {
      std::lock_guard<std::mutex> lock(GetState().mutex);
      auto w = FindLocked(hwnd);
      if (!w) return 0;
      w->style = (w->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
      if (lParam) InvalidateLocked(*w, nullptr, false);
      return 0;
    }
  }
  return ControlDefault<ButtonState>(hwnd, message, wParam, lParam);
}

// --- statics ------------------------------------------------------------------------

namespace {

void PaintStatic(HWND hwnd) {
  HFONT fontHandle;
  std::string text;
  DWORD style;
  HWND parent;
  RECT client;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w) return;
    fontHandle = StateOf<StaticState>(*w).font;
    text = w->text;
    style = w->style;
    parent = w->parent;
    client = ClientOf(*w);
  }
  display::Font* font = DisplayFont(fontHandle);  // fontconfig may be asked: no lock
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  // The parent chooses the colours; what it leaves is DefWindowProcA's.
  const WPARAM dcParam = reinterpret_cast<WPARAM>(dc);
  const LPARAM self = reinterpret_cast<LPARAM>(hwnd);
  auto brush = reinterpret_cast<HBRUSH>(parent ? SendMessageA(parent, WM_CTLCOLORSTATIC, dcParam, self) : 0);
  if (!brush) brush = reinterpret_cast<HBRUSH>(DefWindowProcA(hwnd, WM_CTLCOLORSTATIC, dcParam, self));
  FillRect(dc, &client, brush);
  COLORREF color;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    const uint32_t rgb = w ? w->draw.textColor : 0;
    color = RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
  }
  if (style & WS_DISABLED) color = GetSysColor(COLOR_GRAYTEXT);
  if (fontHandle) SelectObject(dc, fontHandle);
  SetBkMode(dc, TRANSPARENT);
  // Lines break at "\n" ("\r\n"); the mnemonic is the whole text's first.
  const MnemonicText whole =
      (style & SS_NOPREFIX) ? MnemonicText{text, 0, 0} : ParseMnemonic(text);
  const int lineHeight = display::LineHeight(font);
  size_t start = 0;
  for (int y = 0; start <= whole.shown.size() && y < client.bottom; y += lineHeight) {
    size_t end = whole.shown.find('\n', start);
    if (end == std::string::npos) end = whole.shown.size();
    MnemonicText line{whole.shown.substr(start, end - start), 0, 0};
    if (whole.mnemonic && whole.at >= start && whole.at < end) {
      line.mnemonic = whole.mnemonic;
      line.at = whole.at - start;
    }
    if (!line.shown.empty() && line.shown.back() == '\r') line.shown.pop_back();
    DrawMnemonicText(dc, line, font, 0, y, color);
    start = end + 1;
  }
  EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintStatic(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
  }
  return ControlDefault<StaticState>(hwnd, message, wParam, lParam);
}

// --- list boxes ---------------------------------------------------------------------

namespace {

// A row's height in the list box's font.
int RowHeight(HWND hwnd) {
  return std::max(1, display::LineHeight(DisplayFont(FontOf<ListBoxState>(hwnd))) + 2);
}

int VisibleRows(const Window& w, int row) {
  const RECT c = ClientOf(w);
  return std::max(1, static_cast<int>(c.bottom) / row);
}

int Count(const ListBoxState& l) { return static_cast<int>(l.rows.size()); }

int MaxTop(const Window& w, const ListBoxState& l, int row) {
  return std::max(0, Count(l) - VisibleRows(w, row));
}

void ClampTop(const Window& w, ListBoxState& l, int row) {
  l.top = std::clamp(l.top, 0, MaxTop(w, l, row));
}

// The selected row comes into view.
void KeepInSight(const Window& w, ListBoxState& l, int row) {
  if (l.selected >= 0) {
    const int visible = VisibleRows(w, row);
    if (l.selected < l.top) l.top = l.selected;
    if (l.selected >= l.top + visible) l.top = l.selected - visible + 1;
  }
  ClampTop(w, l, row);
}

// The user chose the row: true when the parent is to hear LBN_SELCHANGE.
bool SelectByUser(Window& w, ListBoxState& l, int index, int row) {
  if (index < 0 || index >= Count(l) || index == l.selected) return false;
  l.selected = index;
  KeepInSight(w, l, row);
  InvalidateLocked(w, nullptr, true);
  return (w.style & LBS_NOTIFY) != 0;
}

// The vertical bar follows the rows: shown while they do not fit.
void SyncBar(HWND hwnd, int row) {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w) return;
    ListBoxState& l = StateOf<ListBoxState>(*w);
    if (!l.bar) return;
    ClampTop(*w, l, row);
    info.nMax = Count(l) - 1;
    info.nPage = static_cast<UINT>(VisibleRows(*w, row));
    info.nPos = l.top;
  }
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

// The row under the client point; -1 for none.
int RowAt(const Window& w, const ListBoxState& l, LPARAM point, int row) {
  const int y = GET_Y_LPARAM(point);
  if (y < 0 || y >= ClientOf(w).bottom) return -1;
  const int index = l.top + y / row;
  return index < Count(l) ? index : -1;
}

// The row the key moves the selection to.
int RowForKey(const Window& w, const ListBoxState& l, WPARAM key, int row) {
  const int last = Count(l) - 1;
  const int page = std::max(1, VisibleRows(w, row) - 1);
  const int at = l.selected;
  switch (key) {
    case VK_UP: return at < 0 ? 0 : at - 1;
    case VK_DOWN: return at < 0 ? 0 : at + 1;
    case VK_PRIOR: return at < 0 ? 0 : at - page;
    case VK_NEXT: return at < 0 ? 0 : at + page;
    case VK_HOME: return 0;
    case VK_END: return last;
  }
  return -2;  // no key of the list box
}

void PaintListBox(HWND hwnd) {
  const HFONT fontHandle = FontOf<ListBoxState>(hwnd);
  const int row = RowHeight(hwnd);
  std::vector<std::string> shown;
  int first = 0, selected = -1;
  bool focused = false;
  RECT client;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w) return;
    ListBoxState& l = StateOf<ListBoxState>(*w);
    ClampTop(*w, l, row);
    client = ClientOf(*w);
    first = l.top;
    // The rows that show, and the one cut by the bottom edge.
    const int end = std::min(Count(l), l.top + VisibleRows(*w, row) + 1);
    for (int i = l.top; i < end; ++i) shown.push_back(l.rows[static_cast<size_t>(i)]);
    selected = l.selected;
    focused = MyQueueLocked()->focus == hwnd;
  }
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  if (fontHandle) SelectObject(dc, fontHandle);
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < shown.size(); ++i) {
    const int y = static_cast<int>(i) * row;
    int text = COLOR_WINDOWTEXT;
    if (first + static_cast<int>(i) == selected) {
      const RECT r{0, y, client.right, y + row};
      FillRect(dc, &r, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
      if (focused) text = COLOR_HIGHLIGHTTEXT;
    }
    SetTextColor(dc, GetSysColor(text));
    TextOutA(dc, 4, y + 1, shown[i].data(), static_cast<int>(shown[i].size()));
  }
  EndPaint(hwnd, &paint);
}

// The list box's own messages (LB_...), with the lock held.
LRESULT ListMessageLocked(Window& w, ListBoxState& l, UINT message, WPARAM wParam, LPARAM lParam,
                          int row) {
  const int index = static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(wParam)));
  const bool valid = index >= 0 && index < Count(l);
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const int at = message == LB_ADDSTRING || index == -1 ? Count(l) : index;
      if (at < 0 || at > Count(l)) return LB_ERR;
      const char* text = reinterpret_cast<const char*>(lParam);
      l.rows.insert(l.rows.begin() + at, text ? text : "");
      if (l.selected >= at) ++l.selected;
      InvalidateLocked(w, nullptr, true);
      return at;
    }
    case LB_DELETESTRING:
      if (!valid) return LB_ERR;
      l.rows.erase(l.rows.begin() + index);
      if (l.selected == index) l.selected = -1;
      if (l.selected > index) --l.selected;
      ClampTop(w, l, row);
      InvalidateLocked(w, nullptr, true);
      return Count(l);
    case LB_RESETCONTENT:
      l.rows.clear();
      l.selected = -1;
      l.top = 0;
      InvalidateLocked(w, nullptr, true);
      return 0;
    case LB_GETCOUNT:
      return Count(l);
    case LB_SETCURSEL:
      // -1 takes the selection away (and answers LB_ERR, as the real one does).
      if (!valid && index != -1) return LB_ERR;
      l.selected = index;
      KeepInSight(w, l, row);
      InvalidateLocked(w, nullptr, true);
      return valid ? index : LB_ERR;
    case LB_GETCURSEL:
      return l.selected;
    case LB_GETTEXT: {
      if (!valid || !lParam) return LB_ERR;
      const std::string& text = l.rows[static_cast<size_t>(index)];
      std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN:
      return valid ? static_cast<LRESULT>(l.rows[static_cast<size_t>(index)].size()) : LB_ERR;
    case LB_SETTOPINDEX:
      if (!valid && !(index == 0 && l.rows.empty())) return LB_ERR;
      l.top = index;
      ClampTop(w, l, row);
      InvalidateLocked(w, nullptr, true);
      return 0;
    case LB_GETTOPINDEX:
      return l.top;
    case LB_GETITEMHEIGHT:
      return row;
  }
  return LB_ERR;
}

}  // namespace

LRESULT CALLBACK ListBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintListBox(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
    case WM_GETFONT: {
      const LRESULT result = FontMessage<ListBoxState>(hwnd, message, wParam, lParam);
      if (message == WM_SETFONT) SyncBar(hwnd, RowHeight(hwnd));
      return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);  // the selected row's colours
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(hwnd);
      SetCapture(hwnd);
      break;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
  }
  const bool list = message >= LB_ADDSTRING && message <= LB_GETITEMHEIGHT;
  if (!list && message != WM_CREATE && message != WM_SIZE && message != WM_KEYDOWN &&
      message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK && message != WM_MOUSEMOVE &&
      message != WM_MOUSEWHEEL && message != WM_VSCROLL) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  const int row = RowHeight(hwnd);  // fontconfig may be asked: before the lock
  int trackPos = 0;
  if (message == WM_VSCROLL) {
    SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, SB_VERT, &info);
    trackPos = info.nTrackPos;
  }
  const bool captured = message == WM_MOUSEMOVE && GetCapture() == hwnd;
  LRESULT result = 0;
  bool selChange = false, doubleClick = false, byDefault = false;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w) return list ? LB_ERR : 0;
    ListBoxState& l = StateOf<ListBoxState>(*w);
    switch (message) {
      case WM_CREATE:
        l.bar = (reinterpret_cast<const CREATESTRUCTA*>(lParam)->style & WS_VSCROLL) != 0;
        break;
      case WM_KEYDOWN: {
        const int to = RowForKey(*w, l, wParam, row);
        if (to == -2) {
          byDefault = true;
        } else if (!l.rows.empty()) {
          selChange = SelectByUser(*w, l, std::clamp(to, 0, Count(l) - 1), row);
        }
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        const int at = RowAt(*w, l, lParam, row);
        selChange = SelectByUser(*w, l, at, row);
        doubleClick = message == WM_LBUTTONDBLCLK && at >= 0 && (w->style & LBS_NOTIFY);
        break;
      }
      case WM_MOUSEMOVE:
        // Dragging with the button held selects the row under the mouse.
        if (captured) selChange = SelectByUser(*w, l, RowAt(*w, l, lParam, row), row);
        break;
      case WM_MOUSEWHEEL:
        l.top -= 3 * (static_cast<int16_t>(HIWORD(wParam)) / WHEEL_DELTA);
        ClampTop(*w, l, row);
        InvalidateLocked(*w, nullptr, true);
        break;
      case WM_VSCROLL: {
        const int page = VisibleRows(*w, row);
        switch (LOWORD(wParam)) {
          case SB_LINEUP: --l.top; break;
          case SB_LINEDOWN: ++l.top; break;
          case SB_PAGEUP: l.top -= page; break;
          case SB_PAGEDOWN: l.top += page; break;
          case SB_TOP: l.top = 0; break;
          case SB_BOTTOM: l.top = MaxTop(*w, l, row); break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION: l.top = trackPos; break;
        }
        ClampTop(*w, l, row);
        InvalidateLocked(*w, nullptr, true);
        break;
      }
      case WM_SIZE:
        break;
      default:
        result = ListMessageLocked(*w, l, message, wParam, lParam, row);
        break;
    }
  }
  if (byDefault) return DefWindowProcA(hwnd, message, wParam, lParam);
  SyncBar(hwnd, row);
  if (selChange) NotifyParent(hwnd, LBN_SELCHANGE);
  if (doubleClick) NotifyParent(hwnd, LBN_DBLCLK);
  return result;
}

// --- dialogs ------------------------------------------------------------------------

namespace {

// The dialog's children (not owned windows), in creation order, with their styles.
std::vector<std::pair<HWND, DWORD>> DialogChildren(HWND dialog) {
  std::vector<std::pair<HWND, DWORD>> children;
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto d = FindLocked(dialog);
  if (!d) return children;
  for (HWND h : d->children) {
    auto c = FindLocked(h);
    if (c && (c->style & WS_CHILD)) children.emplace_back(h, c->style);
  }
  return children;
}

bool Usable(DWORD style) { return (style & WS_VISIBLE) && !(style & WS_DISABLED); }

// Whether hwnd is the dialog or lies in it (a child of a child...).
bool InDialog(HWND hwnd, HWND dialog) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  for (auto w = FindLocked(hwnd); w; w = (w->style & WS_CHILD) ? FindLocked(w->parent) : nullptr) {
    if (w->handle == dialog) return true;
  }
  return false;
}

LRESULT DialogCode(HWND control, MSG* msg) {
  return SendMessageA(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

constexpr LRESULT kPushButton = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;

// The focus moves to the control as Tab moves it: an edit's whole text is selected.
void FocusControl(HWND control) {
  SetFocus(control);
  if (DialogCode(control, nullptr) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
}

// The dialog's next (or previous) child after `from` that fits, wrapping
// around (from the first or the last when `from` is none of them); null
// when none fits.
template <typename Fits>
HWND NextChild(HWND dialog, HWND from, bool previous, Fits fits) {
  const auto children = DialogChildren(dialog);
  const int n = static_cast<int>(children.size());
  int start = previous ? n : -1;
  for (int i = 0; i < n; ++i) {
    if (children[static_cast<size_t>(i)].first == from) start = i;
  }
  for (int step = 1; step <= n; ++step) {
    const int i = ((start + (previous ? -step : step)) % n + n) % n;
    const auto& [h, style] = children[static_cast<size_t>(i)];
    if (Usable(style) && fits(h, style)) return h;
  }
  return nullptr;
}

HWND NextButton(HWND dialog, HWND from, bool previous) {
  return NextChild(dialog, from, previous,
                   [](HWND h, DWORD) { return (DialogCode(h, nullptr) & kPushButton) != 0; });
}

// Enter: the focused push button's command, else the default button's, else IDOK.
void PressDefault(HWND dialog, HWND focus, LRESULT focusCode) {
  HWND button = (focusCode & kPushButton) ? focus : nullptr;
  for (const auto& [h, style] : DialogChildren(dialog)) {
    if (button) break;
    if (DialogCode(h, nullptr) & DLGC_DEFPUSHBUTTON) button = h;
  }
  if (button && !IsWindowEnabled(button)) return;
  const int id = button ? GetDlgCtrlID(button) : IDOK;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// A mnemonic key: the button it names is clicked, the control after the
// static it names takes the focus. False when nothing has that mnemonic.
bool Mnemonic(HWND dialog, char key) {
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  for (const auto& [h, style] : DialogChildren(dialog)) {
    if (!Usable(style)) continue;
    const LRESULT code = DialogCode(h, nullptr);
    if (!(code & (kPushButton | DLGC_STATIC)) || ((code & DLGC_STATIC) && (style & SS_NOPREFIX))) {
      continue;
    }
    char text[256] = {};
    GetWindowTextA(h, text, sizeof text);
    if (ParseMnemonic(text).mnemonic != key) continue;
    if (code & kPushButton) {
      SendMessageA(h, BM_CLICK, 0, 0);
    } else if (HWND next = GetNextDlgTabItem(dialog, h, FALSE)) {
      FocusControl(next);
    }
    return true;
  }
  return false;
}

// The dialog meaning of a key message; false when it has none (the message
// is then dispatched).
bool DialogKey(HWND dialog, MSG* msg) {
  const HWND focus = msg->hwnd;
  const LRESULT code = DialogCode(focus, msg);
  const WPARAM key = msg->wParam;
  switch (msg->message) {
    case WM_KEYDOWN:
      switch (key) {
        case VK_TAB:
          if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
          if (HWND next = GetNextDlgTabItem(
                  dialog, focus, (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0)) {
            FocusControl(next);
          }
          return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) return false;
          if (HWND next = NextButton(dialog, focus, key == VK_LEFT || key == VK_UP)) SetFocus(next);
          return true;
        case VK_RETURN:
          if (code & DLGC_WANTALLKEYS) return false;
          PressDefault(dialog, focus, code);
          return true;
        case VK_ESCAPE: {
          if (code & DLGC_WANTALLKEYS) return false;
          const HWND cancel = GetDlgItem(dialog, IDCANCEL);
          if (cancel && !IsWindowEnabled(cancel)) return true;
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(cancel));
          return true;
        }
      }
      return false;
    case WM_CHAR:
      // The characters of the keys above go where their keys went.
      if (key == '\t') return !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS));
      if (key == '\r' || key == 0x1b) return !(code & DLGC_WANTALLKEYS);
      if (code & DLGC_WANTCHARS) return false;
      return key > ' ' && key < 0x100 && Mnemonic(dialog, static_cast<char>(key));
    case WM_SYSKEYDOWN:  // Alt and the mnemonic's key
      return ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) &&
             Mnemonic(dialog, static_cast<char>(key));
  }
  return false;
}

}  // namespace
}  // namespace win32::detail

using namespace win32::detail;

extern "C" {

HWND GetDlgItem(HWND dialog, int id) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto d = FindOrFailLocked(dialog);
  if (!d) return nullptr;
  for (HWND h : d->children) {
    auto c = FindLocked(h);
    if (c && (c->style & WS_CHILD) && static_cast<int>(reinterpret_cast<intptr_t>(c->menu)) == id) {
      return h;
    }
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindOrFailLocked(hwnd);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return static_cast<int>(reinterpret_cast<intptr_t>(w->menu));
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  return NextChild(dialog, control, previous != FALSE,
                   [](HWND, DWORD style) { return (style & WS_TABSTOP) != 0; });
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(item, buffer, size));
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (!msg || !msg->hwnd || !InDialog(msg->hwnd, dialog)) return FALSE;
  if (!DialogKey(dialog, msg)) DispatchMessageA(msg);
  return TRUE;
}

}  // extern "C"
