// Menus: the menu objects and their items, the menu bar of a top-level
// window, pop-up menus (owned windows of class "#32768") with the loop that
// runs while a menu is open, and accelerator tables.
//
// The loop runs on the thread of the menu's owner, one menu at a time per
// thread. It takes the thread's messages itself: keys steer the menu, mouse
// messages of the pop-ups reach their procedure, a click elsewhere closes
// the menu, everything else is dispatched as usual (painting goes on).
//
// Index: menu objects; items and labels; layout; the loop; drawing; the
// pop-up procedure; the menu bar's entry points; accelerators; the API.
#include "platform/win32/internal.h"
#include "platform/win32/win32_test.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace win32::detail {
namespace {

// --- menu objects -------------------------------------------------------------

struct MenuItem {
  // Implements menus, menu bars, pop-up menu windows and accelerator tables on top of the window
  // system's state. Menu objects live in a handle-keyed map guarded by the state mutex; a pop-up
  // item stores its sub-menu's handle, and lookups follow such handles up to 32 levels deep.
  // Opening a menu builds a Tracker on the stack, publishes it through the thread-local t_tracker
  // and runs a nested message loop until a command is chosen or the menu is cancelled; painting,
  // the pop-up procedure and GetMenuItemRect read that tracker. Calls that send messages or create
  // windows release the mutex first.
  UINT flags = 0;   // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  UINT_PTR id = 0;  // the command; the pop-up's handle with MF_POPUP
  std::string text;
  HMENU Sub() const { return (flags & MF_POPUP) ? reinterpret_cast<HMENU>(id) : nullptr; }
  // Separators count as disabled, so they are never chosen; a pop-up item with no state flags is
  // enabled.
  bool Enabled() const { return !(flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }
};

struct Menu {
  std::vector<MenuItem> items;
};

// Only these state flags, plus MF_POPUP and MF_SEPARATOR, are stored in an item; MakeItem drops
// MF_BYPOSITION and all other bits passed to the API.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED;

struct Menus {
  std::map<uintptr_t, Menu> all;
  // Handles are never reused: each new menu takes the next step of 0x10.
  uintptr_t next = 0x50000;
};
// Allocated once and never freed.
Menus& GetMenus() {  // guarded by the state's mutex
  static auto* menus = new Menus;
  return *menus;
}

Menu* FindMenuLocked(HMENU handle) {
  auto it = GetMenus().all.find(reinterpret_cast<uintptr_t>(handle));
  return it == GetMenus().all.end() ? nullptr : &it->second;
}

HMENU NewMenuLocked() {
  Menus& m = GetMenus();
  const uintptr_t handle = m.next;
  m.next += 0x10;
  m.all.emplace(handle, Menu{});
  return reinterpret_cast<HMENU>(handle);
}

// The items are moved out and the menu erased before recursing, so a menu reached a second time is
// already gone and is skipped. The depth cap of 32 also bounds the recursion.
void DestroyMenuLocked(HMENU handle, int depth = 0) {
  Menu* menu = FindMenuLocked(handle);
  if (!menu || depth > 32) return;
  const std::vector<MenuItem> items = std::move(menu->items);
  GetMenus().all.erase(reinterpret_cast<uintptr_t>(handle));
  for (const MenuItem& item : items) {
    if (HMENU sub = item.Sub()) DestroyMenuLocked(sub, depth + 1);
  }
}

// menu is the menu that holds the item and handle is that menu's handle, which differs from the
// searched one when the item was found in a sub-menu. A null menu means nothing matched.
struct Found {
  Menu* menu = nullptr;
  size_t index = 0;
  HMENU handle = nullptr;
  MenuItem& Item() const { return menu->items[index]; }
};

// The item by position, or by command (pop-ups searched too, depth first).
Found FindItemLocked(HMENU handle, UINT item, UINT flags, int depth = 0) {
  Menu* menu = FindMenuLocked(handle);
  if (!menu || depth > 32) return {};
  // By position the item may itself be a pop-up. By command, pop-up and separator items never
  // match, and the menu's own items are checked before any sub-menu, so a command present at both
  // levels resolves to the outer one.
  if (flags & MF_BYPOSITION) {
    return item < menu->items.size() ? Found{menu, item, handle} : Found{};
  }
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& it = menu->items[i];
    if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == item) return Found{menu, i, handle};
  }
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (HMENU sub = menu->items[i].Sub()) {
      if (Found f = FindItemLocked(sub, item, flags, depth + 1); f.menu) return f;
    }
  }
  return {};
}

// --- items and labels -----------------------------------------------------------

MenuItem MakeItem(UINT flags, UINT_PTR id, LPCSTR text) {
  MenuItem item;
  item.flags = flags & (kStateFlags | MF_POPUP | MF_SEPARATOR);
  // A separator keeps no id and no text, so command searches and mnemonics never match it.
  item.id = (flags & MF_SEPARATOR) ? 0 : id;
  if (!(flags & MF_SEPARATOR) && text) item.text = text;
  return item;
}

// An item's text as shown: its mnemonic part, then after a tab the key's
// name, shown at the right.
struct Label {
  MnemonicText left;
  std::string right;
};

// For "&Open\tCtrl+O" the left part is parsed for its mnemonic and right becomes "Ctrl+O"; without
// a tab substr(0, npos) takes the whole text and right stays empty.
Label ParseLabel(const std::string& text) {
  const size_t tab = text.find('\t');
  Label label{ParseMnemonic(std::string_view(text).substr(0, tab)), {}};
  if (tab != std::string::npos) label.right = text.substr(tab + 1);
  return label;
}

// The first item whose mnemonic is the key, -1 for none.
int MnemonicItem(const Menu& menu, WPARAM key) {
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItem& item = menu.items[i];
    // The key is compared as a char with the mnemonic ParseMnemonic reports; callers pass virtual
    // keys, which are upper-case ASCII for letters.
    if (!(item.flags & MF_SEPARATOR) && ParseLabel(item.text).left.mnemonic == static_cast<char>(key)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// --- layout -----------------------------------------------------------------------

constexpr int kBarPadding = 6;     // left and right of a bar item's text
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kBorder = 2;         // around a pop-up
constexpr int kCheckColumn = 20;   // left of a pop-up item's text
constexpr int kArrowColumn = 18;   // right of it
constexpr int kKeyGap = 24;        // between the text and the key's name

// The bar's items in window coordinates.
std::vector<RECT> BarItems(const Menu& menu, display::Font* font) {
  // Items sit side by side from x 0, each as wide as its shown text plus kBarPadding on both sides
  // and as tall as the bar; a text 40 wide makes an item 52 wide.
  std::vector<RECT> rects;
  int x = 0;
  for (const MenuItem& item : menu.items) {
    const int width = display::TextWidth(font, ParseLabel(item.text).left.shown) + 2 * kBarPadding;
    rects.push_back(RECT{x, 0, x + width, kMenuBarHeight});
    x += width;
  }
  return rects;
}

struct PopupLayout {
  std::vector<RECT> items;  // client coordinates
  int width = 0, height = 0;
  int keyX = 0;  // where the keys' names start
};

PopupLayout LayOutPopup(const Menu& menu, display::Font* font) {
  // left starts at 60, so the text column is at least 60 wide even for short labels.
  int left = 60, right = 0;
  for (const MenuItem& item : menu.items) {
    const Label label = ParseLabel(item.text);
    left = std::max(left, display::TextWidth(font, label.left.shown));
    right = std::max(right, display::TextWidth(font, label.right));
  }
  PopupLayout layout;
  // The gap and key column count only when some item has a key name: text 80 and keys 50 give 4 +
  // 20 + 80 + 24 + 50 + 18 = 196, and without keys the width is 122.
  layout.width = 2 * kBorder + kCheckColumn + left + (right ? kKeyGap + right : 0) + kArrowColumn;
  layout.keyX = kBorder + kCheckColumn + left + kKeyGap;
  int y = kBorder;
  for (const MenuItem& item : menu.items) {
    const int height = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    // Each item spans the full width inside the border; separators are shorter.
    layout.items.push_back(RECT{kBorder, y, layout.width - kBorder, y + height});
    y += height;
  }
  layout.height = y + kBorder;
  return layout;
}

// Returns the first rect that holds the point, with right and bottom edges excluded; -1 for none.
int ItemAt(const std::vector<RECT>& rects, POINT at) {
  for (size_t i = 0; i < rects.size(); ++i) {
    const RECT& r = rects[i];
    if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// --- the loop ---------------------------------------------------------------------

struct Level {
  // One open pop-up: the menu it shows, its window, and its highlighted position (-1 for none).
  HMENU menu;
  HWND window;
  int hot = -1;
};

// State of one running loop. An empty levels with bar set means only a bar item is highlighted.
// Cancel or a chosen command sets done, which ends RunLoop at its next check; chosen holds the
// command or 0.
struct Tracker {
  HWND owner = nullptr;       // gets the notifications and the command
  HWND barWindow = nullptr;   // the window whose menu bar is tracked
  HMENU bar = nullptr;
  int barHot = -1;
  std::vector<Level> levels;  // the open pop-ups, outermost first
  // TPM_NONOTIFY makes this false, which silences every notification sent through Notify.
  bool notify = true;
  bool done = false;
  UINT chosen = 0;
};

// Set only while RunLoop runs on this thread; the entry points refuse to start a second menu while
// it is set.
thread_local Tracker* t_tracker = nullptr;
// Set by an Alt key down and cleared by any other key down, so only Alt released on its own
// selects the bar.
thread_local bool t_altAlone = false;

// Set by tests, to steer a headless loop while no messages are waiting.
bool (*g_loopHook)(void*) = nullptr;
void* g_loopHookContext = nullptr;

display::Font* MenuFont() { return DisplayFont(nullptr); }

void Notify(Tracker& t, UINT message, WPARAM wParam, LPARAM lParam) {
  if (t.notify) SendMessageA(t.owner, message, wParam, lParam);
}

void Redraw(HWND popup) { InvalidateRect(popup, nullptr, FALSE); }

void RedrawBar(const Tracker& t) {
  if (t.barWindow) DrawMenuBar(t.barWindow);
}

// WM_MENUSELECT for the item of the menu (or the closing one for index -1).
void SelectNotify(Tracker& t, HMENU menu, int index) {
  if (index < 0) {
    // 0xFFFF in the flags word with a null menu is the notification that the menu closed.
    Notify(t, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    return;
  }
  UINT flags;
  UINT_PTR id;
  {
    // Item data is copied out under the lock and the message is sent after it is released, because
    // the owner's handler may call menu functions that take the same mutex.
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Found f = FindItemLocked(menu, static_cast<UINT>(index), MF_BYPOSITION);
    if (!f.menu) return;
    flags = f.Item().flags | MF_HILITE;
    // For a pop-up item the id reported is its position, not the sub-menu handle.
    id = (flags & MF_POPUP) ? static_cast<UINT_PTR>(index) : f.Item().id;
  }
  Notify(t, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(menu));
}

// Closes the pop-ups from level `from` on.
void CloseFrom(Tracker& t, size_t from) {
  // Closes the innermost pop-up first.
  while (t.levels.size() > from) {
    DestroyWindow(t.levels.back().window);
    t.levels.pop_back();
  }
}

void SetHot(Tracker& t, size_t level, int index) {
  Level& l = t.levels[level];
  // Setting the same item again sends no redraw or notification; -1 clears the highlight without
  // notifying.
  if (l.hot == index) return;
  l.hot = index;
  Redraw(l.window);
  if (index >= 0) SelectNotify(t, l.menu, index);
}

// The next item from `from` in the direction that is no separator, -1 for none.
int NextItem(HMENU handle, int from, int step) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Menu* menu = FindMenuLocked(handle);
  if (!menu || menu->items.empty()) return -1;
  const int n = static_cast<int>(menu->items.size());
  int at = from;
  for (int tries = 0; tries < n; ++tries) {
    // From -1 the search starts at the first item going down or at the last going up; otherwise it
    // wraps. In 4 items, from 3 with step 1 it tries 0, and from 0 with step -1 it tries 3. After
    // n tries a menu of only separators gives -1.
    at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
    if (!(menu->items[static_cast<size_t>(at)].flags & MF_SEPARATOR)) return at;
  }
  return -1;
}

// Opens the pop-up with its top-left corner at the screen point; `index` is
// its position in its parent menu.
void OpenPopup(Tracker& t, HMENU menu, int index, int x, int y, bool selectFirst) {
  // Sent before the layout, so the owner can change the items first; if the menu is gone
  // afterwards, nothing opens.
  Notify(t, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(index, 0));
  display::Font* font = MenuFont();
  PopupLayout layout;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Menu* m = FindMenuLocked(menu);
    if (!m) return;
    layout = LayOutPopup(*m, font);
  }
  HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP, x, y,
                                layout.width, layout.height, t.owner, nullptr, nullptr, nullptr);
  if (!window) return;
  // The level is pushed before showing, so painting and the pop-up's mouse handling can find it.
  t.levels.push_back(Level{menu, window, -1});
  ShowWindow(window, SW_SHOW);
  if (selectFirst) SetHot(t, t.levels.size() - 1, NextItem(menu, -1, 1));
}

// Opens the pop-up of the hot bar item (or chooses a bar item without one).
void OpenBarPopup(Tracker& t, bool selectFirst) {
  // Closes any open pop-ups, so afterwards at most the hot bar item's pop-up is open.
  CloseFrom(t, 0);
  HMENU sub = nullptr;
  bool command = false;
  UINT_PTR id = 0;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Found f = FindItemLocked(t.bar, static_cast<UINT>(t.barHot), MF_BYPOSITION);
    if (!f.menu) return;
    sub = f.Item().Sub();
    command = !sub && f.Item().Enabled();
    id = f.Item().id;
  }
  // A bar item without a pop-up is chosen only when selectFirst is true, as with a key or a button
  // release, and only if it is enabled; otherwise it just stays highlighted.
  if (!sub) {
    if (command && selectFirst) {
      t.chosen = static_cast<UINT>(id);
      t.done = true;
    }
    return;
  }
  RECT r{};
  if (!GetMenuItemRect(t.barWindow, t.bar, static_cast<UINT>(t.barHot), &r)) return;
  // The pop-up hangs below the bar item, at the item's screen left and bottom.
  OpenPopup(t, sub, t.barHot, r.left, r.bottom, selectFirst);
}

void SetBarHot(Tracker& t, int index) {
  if (t.barHot == index) return;
  t.barHot = index;
  RedrawBar(t);
  if (index >= 0) SelectNotify(t, t.bar, index);
}

// Enter on an item, or a click: a pop-up opens, an enabled command is chosen.
void Activate(Tracker& t, size_t level, int index, bool selectFirst) {
  if (index < 0) return;
  const HMENU menu = t.levels[level].menu;
  HMENU sub = nullptr;
  bool enabled = false;
  UINT_PTR id = 0;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Found f = FindItemLocked(menu, static_cast<UINT>(index), MF_BYPOSITION);
    if (!f.menu) return;
    sub = f.Item().Sub();
    enabled = f.Item().Enabled() || (sub && !(f.Item().flags & (MF_GRAYED | MF_DISABLED)));
    id = f.Item().id;
  }
  // Separators and grayed or disabled items do nothing.
  if (!enabled) return;
  if (sub) {
    // If this item's pop-up is already the next level, it stays open; with selectFirst its first
    // item is highlighted only if nothing there is.
    if (level + 1 < t.levels.size() && t.levels[level + 1].menu == sub) {
      if (selectFirst && t.levels[level + 1].hot < 0) {
        SetHot(t, level + 1, NextItem(sub, -1, 1));
      }
      return;
    }
    // Deeper pop-ups of some other item close before the new one opens.
    CloseFrom(t, level + 1);
    RECT r{};
    if (!GetMenuItemRect(t.levels[level].window, menu, static_cast<UINT>(index), &r)) return;
    // Opens to the right of the item, raised by the border so its first item lines up with this
    // one.
    OpenPopup(t, sub, index, r.right, r.top - kBorder, selectFirst);
    return;
  }
  t.chosen = static_cast<UINT>(id);
  t.done = true;
}

void Cancel(Tracker& t) {
  t.chosen = 0;
  t.done = true;
}

void MoveOnBar(Tracker& t, int step) {
  // NextItem wraps, so Left on the first bar item moves to the last.
  const int next = NextItem(t.bar, t.barHot, step);
  if (next < 0) return;
  // Whether a pop-up was open decides whether the new bar item opens its pop-up too.
  const bool open = !t.levels.empty();
  SetBarHot(t, next);
  if (open) OpenBarPopup(t, true);
}

void Key(Tracker& t, WPARAM key) {
  if (t.levels.empty()) {  // the bar is selected, no pop-up open
    int item = -1;
    switch (key) {
      case VK_LEFT: MoveOnBar(t, -1); return;
      case VK_RIGHT: MoveOnBar(t, 1); return;
      case VK_DOWN:
      case VK_UP:
      case VK_RETURN: OpenBarPopup(t, true); return;
      case VK_ESCAPE:
      case VK_MENU:
      // VK_F1 + 9 is F10. Escape, Alt or F10 with only the bar selected ends the loop.
      case VK_F1 + 9: Cancel(t); return;
    }
    {
      std::lock_guard<std::mutex> lock(GetState().mutex);
      // Any other key is tried as a mnemonic of the bar; a match highlights that item and opens
      // its pop-up.
      if (Menu* bar = FindMenuLocked(t.bar)) item = MnemonicItem(*bar, key);
    }
    if (item >= 0) {
      SetBarHot(t, item);
      OpenBarPopup(t, true);
    }
    return;
  }
  const size_t level = t.levels.size() - 1;
  Level& l = t.levels[level];
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      SetHot(t, level, NextItem(l.menu, l.hot, key == VK_DOWN ? 1 : -1));
      return;
    case VK_LEFT:
      // Left closes the innermost pop-up, or at the outermost pop-up of a bar menu moves to the
      // previous bar item.
      if (level > 0) {
        CloseFrom(t, level);
      } else if (t.bar) {
        MoveOnBar(t, -1);
      }
      return;
    case VK_RIGHT: {
      bool popup = false;
      {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        // std::max keeps the cast from turning -1 into a huge position; the hot >= 0 test below
        // decides that case.
        Found f = FindItemLocked(l.menu, static_cast<UINT>(std::max(l.hot, 0)), MF_BYPOSITION);
        popup = l.hot >= 0 && f.menu && f.Item().Sub();
      }
      if (popup) {
        Activate(t, level, l.hot, true);
      } else if (t.bar) {
        MoveOnBar(t, 1);
      }
      return;
    }
    case VK_RETURN:
      Activate(t, level, l.hot, true);
      return;
    case VK_ESCAPE:
      // Escape closes only the innermost pop-up. With a bar the bar item stays highlighted; a
      // pop-up menu without a bar ends once its last level is gone.
      CloseFrom(t, level);
      if (t.levels.empty() && !t.bar) Cancel(t);
      return;
    case VK_MENU:
    case VK_F1 + 9:
      Cancel(t);
      return;
  }
  int item = -1;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (Menu* menu = FindMenuLocked(l.menu)) item = MnemonicItem(*menu, key);
  }
  // A mnemonic both highlights and activates: a command is chosen at once, and a pop-up opens with
  // its first item highlighted.
  if (item >= 0) {
    SetHot(t, level, item);
    Activate(t, level, item, true);
  }
}

bool IsMenuWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  // The class name is how the loop tells its own pop-ups from other windows.
  return w && w->className == "#32768";
}

// The bar item under the screen point, -1 for none.
int BarItemAt(const Tracker& t, POINT screen) {
  display::Font* font = MenuFont();
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(t.barWindow);
  if (!w) return -1;
  // Converts the screen point into the window's own coordinates, the ones BarItems uses.
  const POINT origin = ScreenOriginLocked(*w);
  return MenuBarItemAtLocked(*w, POINT{screen.x - origin.x, screen.y - origin.y}, font);
}

// The loop's share of a message: true when the menu took it.
bool Take(Tracker& t, const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Key downs steer the menu and are never dispatched; key ups and characters are swallowed,
      // so no window sees them while the menu is open.
      Key(t, msg.wParam);
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      return true;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: {
      const POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      // Only a point in the menu-bar area of the tracked window can hit a bar item; anywhere else
      // gives -1.
      const int item = msg.hwnd == t.barWindow && msg.wParam == HTMENU ? BarItemAt(t, at) : -1;
      if (msg.message == WM_NCMOUSEMOVE) {
        // Moving onto another bar item switches pop-ups only while one is open; with just the bar
        // highlighted, a move does nothing.
        if (item >= 0 && item != t.barHot && !t.levels.empty()) {
          SetBarHot(t, item);
          OpenBarPopup(t, false);
        }
      } else if (item < 0 || (item == t.barHot && !t.levels.empty())) {
        Cancel(t);  // a click elsewhere, or on the open item again
      } else {
        SetBarHot(t, item);
        OpenBarPopup(t, false);
      }
      return true;
    }
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP: {
      // A click on a bar item without a pop-up chooses it.
      const POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      // An item without a pop-up is chosen on release over the same item the press highlighted;
      // OpenBarPopup with selectFirst does the choosing.
      if (msg.hwnd == t.barWindow && msg.wParam == HTMENU && t.levels.empty() &&
          t.barHot >= 0 && BarItemAt(t, at) == t.barHot) {
        OpenBarPopup(t, true);
      }
      return true;
    }
  }
  // Mouse messages for pop-up windows are dispatched to them; for any other window a button press
  // cancels the menu, and every such mouse message is swallowed.
  if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL) {
    if (IsMenuWindow(msg.hwnd)) return false;  // the pop-up's procedure handles it
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
        msg.message == WM_MBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) {
      Cancel(t);
    }
    return true;
  }
  return false;
}

// Runs the loop until the menu closes; returns the command chosen, 0 for none.
UINT RunLoop(Tracker& t) {
  // t_tracker points at this stack object only while the loop runs and is restored before
  // returning.
  Tracker* outer = std::exchange(t_tracker, &t);
  int idle = 0;
  while (!t.done) {
    MSG msg;
    bool got;
    // With a screen the loop waits in GetMessageA; headless it only polls, and an empty queue ends
    // the menu.
    if (OnScreen()) {
      got = GetMessageA(&msg, nullptr, 0, 0) >= 0;
    } else {
      got = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
    }
    if (!got) {
      // Headless nothing more will come, unless a test steers the menu.
      if (g_loopHook && ++idle < 1000 && g_loopHook(g_loopHookContext)) continue;
      Cancel(t);
      break;
    }
    idle = 0;
    if (msg.message == WM_QUIT) {
      // WM_QUIT is posted again so the thread's own loop still sees it after the menu closes.
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the thread's own loop
      Cancel(t);
      break;
    }
    if (!Take(t, msg)) DispatchMessageA(&msg);
    // If a dispatched message destroyed the owner, the menu ends with nothing chosen.
    if (!IsWindow(t.owner)) Cancel(t);
  }
  // Teardown order: pop-ups closed, bar highlight cleared and repainted, then the closing
  // WM_MENUSELECT, sent only if the owner still exists.
  CloseFrom(t, 0);
  t.barHot = -1;
  RedrawBar(t);
  if (IsWindow(t.owner)) SelectNotify(t, nullptr, -1);
  t_tracker = outer;
  return t.chosen;
}

// --- drawing ------------------------------------------------------------------------

void DrawLabel(const Painter& p, const Label& label, int x, int y, uint32_t color,
               display::Font* font) {
  p.Text(x, y, label.left.shown, color, font);
  // Underlines the mnemonic character, measured from the same origin as the text.
  p.Fill(MnemonicUnderline(label.left, font, x, y), color);
}

void DrawCheck(const Painter& p, int x, int y, uint32_t color) {
  // A check mark built from columns one pixel wide and three tall: three stepping down, then five
  // stepping up.
  for (int i = 0; i < 3; ++i) p.Fill(RECT{x + i, y + 2 + i, x + i + 1, y + 5 + i}, color);
  for (int i = 0; i < 5; ++i) p.Fill(RECT{x + 3 + i, y + 3 - i, x + 4 + i, y + 6 - i}, color);
}

void DrawArrow(const Painter& p, int x, int y, uint32_t color) {
  // A right-pointing triangle of four columns, 7, 5, 3 and 1 pixels tall, each centred on y + 3.5.
  for (int i = 0; i < 4; ++i) p.Fill(RECT{x + i, y + i, x + i + 1, y + 7 - i}, color);
}

void DrawPopupLocked(const Painter& p, const Menu& menu, int hot, display::Font* font) {
  // Uses the same LayOutPopup as the hit tests in MenuWindowProc, so drawing and clicks agree on
  // the item rects.
  const PopupLayout layout = LayOutPopup(menu, font);
  const int w = layout.width, h = layout.height;
  p.Fill(RECT{0, 0, w, h}, SystemColor(COLOR_MENU));
  // A raised frame: the edge, then one pixel of shadow inside the bottom and right sides.
  p.Edge(RECT{0, 0, w, h}, SystemColor(COLOR_BTNHIGHLIGHT), SystemColor(COLOR_3DDKSHADOW));
  p.Fill(RECT{1, h - 2, w - 1, h - 1}, SystemColor(COLOR_BTNSHADOW));
  p.Fill(RECT{w - 2, 1, w - 1, h - 1}, SystemColor(COLOR_BTNSHADOW));
  const int lineHeight = display::LineHeight(font);
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItem& item = menu.items[i];
    const RECT& r = layout.items[i];
    if (item.flags & MF_SEPARATOR) {
      // A separator is a dark line above a light one, centred in its slot.
      const int mid = (r.top + r.bottom) / 2 - 1;
      p.Fill(RECT{r.left + 1, mid, r.right - 1, mid + 1}, SystemColor(COLOR_BTNSHADOW));
      p.Fill(RECT{r.left + 1, mid + 1, r.right - 1, mid + 2}, SystemColor(COLOR_BTNHIGHLIGHT));
      continue;
    }
    const bool selected = static_cast<int>(i) == hot;
    if (selected) p.Fill(r, SystemColor(COLOR_HIGHLIGHT));
    // Disabled commands are greyed; a pop-up item keeps normal colours even when disabled.
    const uint32_t color = !item.Enabled() && !item.Sub() ? SystemColor(COLOR_GRAYTEXT)
                           : selected                     ? SystemColor(COLOR_HIGHLIGHTTEXT)
                                                          : SystemColor(COLOR_MENUTEXT);
    const Label label = ParseLabel(item.text);
    // Centres the text vertically: a 20-high item with 14-high lines starts 3 below the item's
    // top.
    const int y = r.top + (r.bottom - r.top - lineHeight) / 2;
    DrawLabel(p, label, r.left + kCheckColumn, y, color, font);
    if (!label.right.empty()) p.Text(layout.keyX, y, label.right, color, font);
    if (item.flags & MF_CHECKED) DrawCheck(p, r.left + 6, r.top + 6, color);
    if (item.Sub()) DrawArrow(p, r.right - 10, r.top + 6, color);
  }
}

void PaintPopup(HWND hwnd) {
  display::Font* font = MenuFont();
  PAINTSTRUCT paint;
  BeginPaint(hwnd, &paint);
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    const Level* level = nullptr;
    // Only pop-ups of this thread's loop are drawn; any other window of this class gets no
    // drawing.
    if (t_tracker) {
      for (const Level& l : t_tracker->levels) {
        if (l.window == hwnd) level = &l;
      }
    }
    Menu* menu = level ? FindMenuLocked(level->menu) : nullptr;
    Painter p;
    if (w && menu && PainterLocked(w, true, &p)) DrawPopupLocked(p, *menu, level->hot, font);
  }
  EndPaint(hwnd, &paint);
}

}  // namespace

// Child windows never show a bar, even with menuBar set.
int MenuBarHeightLocked(const Window& w) {
  return !(w.style & WS_CHILD) && w.menuBar ? kMenuBarHeight : 0;
}

void PaintMenuBarLocked(const Painter& p, const Window& w, display::Font* font) {
  p.Fill(RECT{0, 0, w.width, kMenuBarHeight}, SystemColor(COLOR_MENU));
  Menu* menu = FindMenuLocked(w.menuBar);
  if (!menu) return;
  // The bar shows a highlight only while this thread tracks this window's bar.
  const int hot = t_tracker && t_tracker->barWindow == w.handle ? t_tracker->barHot : -1;
  const std::vector<RECT> rects = BarItems(*menu, font);
  const int lineHeight = display::LineHeight(font);
  for (size_t i = 0; i < rects.size(); ++i) {
    const MenuItem& item = menu->items[i];
    const bool selected = static_cast<int>(i) == hot;
    if (selected) p.Fill(rects[i], SystemColor(COLOR_HIGHLIGHT));
    // Unlike pop-up items, any bar item is greyed by MF_GRAYED or MF_DISABLED.
    const uint32_t color = (item.flags & (MF_GRAYED | MF_DISABLED)) ? SystemColor(COLOR_GRAYTEXT)
                           : selected ? SystemColor(COLOR_HIGHLIGHTTEXT)
                                      : SystemColor(COLOR_MENUTEXT);
    DrawLabel(p, ParseLabel(item.text), rects[i].left + kBarPadding,
              (kMenuBarHeight - lineHeight) / 2, color, font);
  }
}

int MenuBarItemAtLocked(const Window& w, POINT at, display::Font* font) {
  // Hit tests use the same BarItems layout as painting; a window without a bar gives -1.
  Menu* menu = MenuBarHeightLocked(w) ? FindMenuLocked(w.menuBar) : nullptr;
  return menu ? ItemAt(BarItems(*menu, font), at) : -1;
}

// --- the pop-up procedure -------------------------------------------------------------

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintPopup(hwnd);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      Tracker* t = t_tracker;
      // Messages that arrive while no loop runs on this thread are ignored.
      if (!t) return 0;
      size_t level = t->levels.size();
      for (size_t i = 0; i < t->levels.size(); ++i) {
        if (t->levels[i].window == hwnd) level = i;
      }
      // A window no longer among the open levels is ignored.
      if (level == t->levels.size()) return 0;
      display::Font* font = MenuFont();
      int item;
      bool popup;
      {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        Menu* menu = FindMenuLocked(t->levels[level].menu);
        if (!menu) return 0;
        // lParam holds client coordinates, matching the layout's item rects.
        item = ItemAt(LayOutPopup(*menu, font).items,
                      POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        popup = item >= 0 && menu->items[static_cast<size_t>(item)].Sub();
      }
      if (item < 0) return 0;
      if (message == WM_MOUSEMOVE) {
        // The pointer selects; over a pop-up item it opens that pop-up. A
        // command waits for the click.
        if (t->levels[level].hot == item) return 0;
        SetHot(*t, level, item);
        // Moving onto another item closes the deeper pop-ups; one opens again only if the new item
        // has a pop-up.
        CloseFrom(*t, level + 1);
        if (popup) Activate(*t, level, item, false);
      } else {
        SetHot(*t, level, item);
        // A button release highlights and activates: a command ends the loop, and a pop-up opens
        // without highlighting its first item.
        Activate(*t, level, item, false);
      }
      return 0;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// --- the menu bar's entry points ------------------------------------------------------

void TrackMenuBar(HWND top, int item, bool open, bool selectFirst) {
  // One menu per thread: a call while a loop runs does nothing. A bar with no items is not
  // tracked.
  if (t_tracker) return;
  const HMENU bar = GetMenu(top);
  if (!bar || GetMenuItemCount(bar) <= 0) return;
  Tracker t;
  t.owner = top;
  t.barWindow = top;
  t.bar = bar;
  // Messages go in this order: WM_INITMENU, WM_MENUSELECT for the first highlight, then
  // WM_INITMENUPOPUP if a pop-up opens.
  Notify(t, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  SetBarHot(t, item);
  if (open) OpenBarPopup(t, selectFirst);
  const UINT chosen = RunLoop(t);
  // Posted after the loop has ended, so the owner gets the command through its own message loop,
  // with notification code 0.
  if (chosen) PostMessageA(top, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void NoteKeyForMenu(WPARAM vk, bool down) {
  // Any key down other than Alt clears the flag; key ups leave it alone.
  if (down) t_altAlone = vk == VK_MENU;
}

void CloseRequestedForMenu() {
  t_altAlone = false;
  if (!t_tracker) return;
  Cancel(*t_tracker);
  // The request is read inside the loop's wait for a message: a message of
  // no meaning (WM_NULL) ends that wait, and the loop sees that it is done.
  constexpr UINT kNoMeaning = 0;
  PostMessageA(t_tracker->owner, kNoMeaning, 0, 0);
}

// Returns true when the key opened the menu bar of hwnd's top-level window; it returns only after
// that menu closes.
bool MenuKey(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND top = nullptr;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = TopLocked(FindLocked(hwnd));
    if (!w || !w->menuBar) return false;
    top = w->handle;
  }
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  // F10 without Shift selects the first bar item without opening its pop-up.
  if (down && wParam == VK_F1 + 9 && !(GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000)) {
    TrackMenuBar(top, 0, false, false);
    return true;
  }
  // Alt with a letter or digit (bit 29 of lParam is the Alt context flag) opens the matching bar
  // item's pop-up; with no match the key is not taken.
  if (message == WM_SYSKEYDOWN && (lParam & (1 << 29)) &&
      ((wParam >= 'A' && wParam <= 'Z') || (wParam >= '0' && wParam <= '9'))) {
    int item = -1;
    {
      std::lock_guard<std::mutex> lock(GetState().mutex);
      auto w = FindLocked(top);
      if (Menu* bar = w ? FindMenuLocked(w->menuBar) : nullptr) item = MnemonicItem(*bar, wParam);
    }
    if (item < 0) return false;
    TrackMenuBar(top, item, true, true);
    return true;
  }
  // An Alt release with no other key down since the Alt press selects the bar.
  if (!down && wParam == VK_MENU && t_altAlone) {
    t_altAlone = false;
    TrackMenuBar(top, 0, false, false);
    return true;
  }
  return false;
}

}  // namespace win32::detail

using namespace win32::detail;

// --- accelerators ---------------------------------------------------------------------

namespace {

struct AcceleratorTables {
  std::map<uintptr_t, std::vector<ACCEL>> all;
  // Table handles count up in steps of 0x10 from here.
  uintptr_t next = 0x58000;
};
AcceleratorTables& GetAccelerators() {  // guarded by the state's mutex
  static auto* tables = new AcceleratorTables;
  return *tables;
}

// The high bit of GetKeyState's result is set while the key is down.
bool Held(WPARAM key) { return (GetKeyState(static_cast<int>(key)) & 0x8000) != 0; }

// The pop-up of the menu that holds the command, and its position there.
bool PopupOfCommand(HMENU menu, UINT command, HMENU* popup, int* index) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Found f = FindItemLocked(menu, command, MF_BYCOMMAND);
  // False when the command is not found, or when it is an item of menu itself rather than of a
  // pop-up; then no pop-up notification is sent.
  if (!f.menu || f.handle == menu) return false;
  *popup = f.handle;
  // Where that pop-up hangs in its parent.
  for (auto& [handle, parent] : GetMenus().all) {
    for (size_t i = 0; i < parent.items.size(); ++i) {
      if (parent.items[i].Sub() == f.handle) {
        *index = static_cast<int>(i);
        return true;
      }
    }
  }
  *index = 0;
  return true;
}

}  // namespace

extern "C" {

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(GetState().mutex);
  AcceleratorTables& tables = GetAccelerators();
  const uintptr_t handle = tables.next;
  tables.next += 0x10;
  // The entries are copied, so the caller's array may be freed afterwards.
  tables.all.emplace(handle, std::vector<ACCEL>(entries, entries + count));
  return reinterpret_cast<HACCEL>(handle);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  return GetAccelerators().all.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg) {
  if (!msg || !hwnd) return 0;
  const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  if (!key && msg->message != WM_CHAR) return 0;
  std::vector<ACCEL> entries;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto it = GetAccelerators().all.find(reinterpret_cast<uintptr_t>(table));
    if (it == GetAccelerators().all.end()) return 0;
    // The entries are copied out so the lock is free while messages are sent.
    entries = it->second;
  }
  const bool shift = Held(VK_SHIFT), control = Held(VK_CONTROL);
  // Alt also counts as held when a WM_SYSKEYDOWN carries the context flag in bit 29.
  const bool alt = Held(VK_MENU) || (msg->message == WM_SYSKEYDOWN && (msg->lParam & (1 << 29)));
  for (const ACCEL& a : entries) {
    // A virtual-key entry needs an exact match of Shift, Ctrl and Alt, so Ctrl+S does not fire for
    // Ctrl+Shift+S. A character entry matches the WM_CHAR code and ignores modifiers.
    if (a.fVirt & FVIRTKEY) {
      if (!key || a.key != msg->wParam) continue;
      if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != control ||
          ((a.fVirt & FALT) != 0) != alt) {
        continue;
      }
    } else if (msg->message != WM_CHAR || a.key != msg->wParam) {
      continue;
    }
    // A command of the window's menu is brought up to date first; a greyed
    // one does nothing.
    if (HMENU menu = GetMenu(hwnd)) {
      HMENU popup = nullptr;
      int index = 0;
      // WM_INITMENU and WM_INITMENUPOPUP are sent as if the menu opened, so the owner can grey the
      // command before its state is read.
      if (PopupOfCommand(menu, a.cmd, &popup, &index)) {
        SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, 0));
      }
      const UINT state = GetMenuState(menu, a.cmd, MF_BYCOMMAND);
      // A greyed or disabled command still returns 1 but sends no WM_COMMAND; a command not in the
      // menu gives 0xFFFFFFFF and is sent.
      if (state != 0xFFFFFFFFu && (state & (MF_GRAYED | MF_DISABLED))) return 1;
    }
    // High word 1 marks the command as coming from an accelerator.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

// --- the API --------------------------------------------------------------------------

HMENU CreateMenu() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  return NewMenuLocked();
}

// Pop-up menus and bars are the same kind of object here.
HMENU CreatePopupMenu() { return CreateMenu(); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  if (!FindMenuLocked(menu)) return FALSE;
  DestroyMenuLocked(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  return FindMenuLocked(menu) ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  // Position 0xFFFFFFFF is past any end, so the item is appended.
  return InsertMenuA(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, id, text);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Menu* m = FindMenuLocked(menu);
  // A pop-up item must name a menu that exists.
  if (!m || ((flags & MF_POPUP) && !FindMenuLocked(reinterpret_cast<HMENU>(id)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // By position, any index at or past the end appends.
  if ((flags & MF_BYPOSITION) && position >= m->items.size()) {
    m->items.push_back(MakeItem(flags, id, text));
    return TRUE;
  }
  // By command, the new item goes before the found one, inside whichever sub-menu holds it.
  Found f = FindItemLocked(menu, position, flags);
  if (!f.menu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  f.menu->items.insert(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index),
                       MakeItem(flags, id, text));
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Found f = FindItemLocked(menu, position, flags);
  if (!f.menu) return FALSE;
  // A pop-up replaced by something else goes, as DeleteMenu would take it.
  const HMENU old = f.Item().Sub();
  f.Item() = MakeItem(flags, id, text);
  // The old sub-menu is destroyed only if the new item no longer points at it; passing the same
  // handle keeps it.
  if (old && f.Item().Sub() != old) DestroyMenuLocked(old);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Found f = FindItemLocked(menu, position, flags);
  if (!f.menu) return FALSE;
  const HMENU sub = f.Item().Sub();
  f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
  // DeleteMenu destroys the sub-menu tree; RemoveMenu below only takes the item out and leaves the
  // sub-menu alive.
  if (sub) DestroyMenuLocked(sub);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Found f = FindItemLocked(menu, position, flags);
  if (!f.menu) return FALSE;
  f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  if (position < 0) return nullptr;
  Found f = FindItemLocked(menu, static_cast<UINT>(position), MF_BYPOSITION);
  return f.menu ? f.Item().Sub() : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Menu* m = FindMenuLocked(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  if (position < 0) return 0xFFFFFFFFu;
  Found f = FindItemLocked(menu, static_cast<UINT>(position), MF_BYPOSITION);
  // Pop-up items and bad positions give 0xFFFFFFFF.
  if (!f.menu || f.Item().Sub()) return 0xFFFFFFFFu;
  return static_cast<UINT>(f.Item().id);
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Found f = FindItemLocked(menu, item, flags);
  if (!f.menu) return 0;
  const std::string& text = f.Item().text;
  // With no buffer the length of the text is returned. Otherwise the text is cut to size - 1
  // characters and terminated: "Open" into size 3 gives "Op" and returns 2.
  if (!buffer) return static_cast<int>(text.size());
  if (size <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Found f = FindItemLocked(menu, item, flags);
  if (!f.menu) return 0xFFFFFFFFu;
  const MenuItem& it = f.Item();
  UINT state = it.flags;
  if (HMENU sub = it.Sub()) {
    Menu* m = FindMenuLocked(sub);
    // For a pop-up item the sub-menu's item count, capped at 255, goes in bits 8 to 15.
    state |= static_cast<UINT>(std::min<size_t>(m ? m->items.size() : 0, 0xFF)) << 8;
  }
  return state;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  // Only MF_BYPOSITION is passed on as the lookup mode; the grey and disable bits of enable
  // replace the item's.
  Found f = FindItemLocked(menu, item, enable & MF_BYPOSITION);
  // Returns -1 for an unknown item, otherwise the item's previous grey and disable bits.
  if (!f.menu) return -1;
  UINT& flags = f.Item().flags;
  const UINT old = flags & (MF_GRAYED | MF_DISABLED);
  flags = (flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Found f = FindItemLocked(menu, item, check & MF_BYPOSITION);
  if (!f.menu) return 0xFFFFFFFFu;
  UINT& flags = f.Item().flags;
  const UINT old = flags & MF_CHECKED;
  // Returns the previous MF_CHECKED bit, or 0xFFFFFFFF when the item is not found.
  flags = (flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  LPARAM size, before;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    // Only top-level windows take a bar; a null menu removes it.
    if (!w || (w->style & WS_CHILD) || (menu && !FindMenuLocked(menu))) {
      SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // The client size is measured before and after, so WM_SIZE is sent only when adding or
    // removing the bar changed it, and only after the lock is released.
    before = ClientSizeLocked(*w);
    w->menuBar = menu;
    size = ClientSizeLocked(*w);
    InvalidateFrameLocked(*w);
    InvalidateLocked(*w, nullptr, true);
  }
  if (size != before) SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, size);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  return w && !(w->style & WS_CHILD) ? w->menuBar : nullptr;
}

BOOL DrawMenuBar(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return FALSE;
  InvalidateFrameLocked(*w);
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect) {
  if (!rect) return FALSE;
  display::Font* font = MenuFont();
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Menu* m = FindMenuLocked(menu);
  auto w = FindLocked(hwnd);
  if (!m || !w || position >= m->items.size()) return FALSE;
  RECT r{};
  if (w->menuBar == menu && !(w->style & WS_CHILD)) {
    // The window's own bar gives a rect from the bar layout; any other menu must be open as a
    // pop-up of this thread's loop.
    r = BarItems(*m, font)[position];
  } else {
    // An open pop-up of the calling thread's menu shows it.
    const Level* level = nullptr;
    if (t_tracker) {
      for (const Level& l : t_tracker->levels) {
        // If the menu is open at two levels, the later level wins.
        if (l.menu == menu) level = &l;
      }
    }
    if (!level) return FALSE;
    w = FindLocked(level->window);
    if (!w) return FALSE;
    r = LayOutPopup(*m, font).items[position];
  }
  // Shifts the window-relative rect into screen coordinates.
  const POINT origin = ScreenOriginLocked(*w);
  *rect = RECT{origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom};
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  // Fails while a menu loop already runs on this thread.
  if (!IsMenu(menu) || !IsWindow(owner) || t_tracker) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Tracker t;
  t.owner = owner;
  t.notify = !(flags & TPM_NONOTIFY);
  Notify(t, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  // Opens at the given screen point with no item highlighted; WM_INITMENUPOPUP reports position 0.
  OpenPopup(t, menu, 0, x, y, false);
  const UINT chosen = RunLoop(t);
  // With TPM_RETURNCMD the command is returned and not posted; 0 means cancelled.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen ? TRUE : FALSE;
}

BOOL EndMenu() {
  if (!t_tracker) return FALSE;
  // Only marks the loop done; the loop ends at its next check, after the current message.
  Cancel(*t_tracker);
  return TRUE;
}

}  // extern "C"

// A null hook turns the headless steering off.
void win32::test::SetMenuLoopHook(bool (*hook)(void* context), void* context) {
  g_loopHook = hook;
  g_loopHookContext = context;
}
