// Menus headless: items and their states, the menu bar's share of the
// window, the keyboard and the mouse in the menu loop, the notifications the
// owner gets, TrackPopupMenu, and accelerator tables.
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"
#include "platform/win32/tests/test_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// ACCEL's modifier bits.
constexpr BYTE kShift = 0x04, kControl = 0x08, kAlt = 0x10;

// One message the owner's procedure received, kept with both parameters so a test can read back
// menu handles, item words or client sizes after the menu loop has finished.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// OwnerProc is a free function with no link to the fixture, so what it receives is gathered here
// in arrival order; SetUp clears it after the window is built, and tests clear it again before the
// step they measure.
std::vector<Seen> g_seen;
// What the owner does when a pop-up is about to open.
std::function<void(HMENU popup)> g_onInitPopup;

// Records only the listed menu, size and context-menu messages, sharing one push through the
// fall-through case labels, then hands every message except WM_INITMENUPOPUP on to the default
// procedure.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_COMMAND:
    case WM_SIZE:
    case WM_CONTEXTMENU:
      g_seen.push_back({message, wParam, lParam});
      break;
    // WM_INITMENUPOPUP is recorded first and the callback runs afterwards. The callback can then
    // change the pop-up's items before the menu loop shows them. It returns 0 instead of reaching
    // the default procedure.
    case WM_INITMENUPOPUP:
      g_seen.push_back({message, wParam, lParam});
      if (g_onInitPopup) g_onInitPopup(reinterpret_cast<HMENU>(wParam));
      return 0;
  }
  // Recorded messages still get default handling, which is what passes a child's WM_CONTEXTMENU up
  // to its parent in the last test.
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A menu handle as the wParam word SeenOf gives.
UINT Word(HMENU menu) { return static_cast<UINT>(reinterpret_cast<uintptr_t>(menu)); }

// The zeroed 64-byte buffer makes a failed lookup give an empty string, and it cuts longer texts
// to 63 characters; MF_BYCOMMAND treats item as an ID instead of a position.
std::string ItemText(HMENU menu, UINT item, UINT flags = MF_BYPOSITION) {
  char text[64] = {};
  GetMenuStringA(menu, item, text, sizeof text, flags);
  return text;
}

// Each test gets a fresh bar: Archivo holds Abrir 101, Guardar 102 (greyed), a separator, the
// Recientes pop-up (201, 202) and Salir 103; Ver holds the checked 301.
class Menus : public ::testing::Test {
protected:
  void SetUp() override {
    // The function-local static registers the class once for the whole run; later SetUp calls only
    // re-check the stored result.
    static const bool registered = win32_test::RegisterTestClass("MenuOwner", OwnerProc);
    ASSERT_TRUE(registered);
    // Pop-ups are filled before they are appended, because an MF_POPUP item takes the pop-up's
    // handle in place of a command ID.
    file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Abrir...\tCtrl+O");
    AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "&Guardar");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    recent = CreatePopupMenu();
    AppendMenuA(recent, MF_STRING, 201, "&1 uno");
    AppendMenuA(recent, MF_STRING, 202, "&2 dos");
    // Recientes lands at position 3 of Archivo, after Abrir, Guardar and the separator; Salir
    // follows at 4, and the tests rely on these positions.
    AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recientes");
    AppendMenuA(file, MF_STRING, 103, "&Salir");
    view = CreatePopupMenu();
    AppendMenuA(view, MF_STRING | MF_CHECKED, 301, "&Barra de estado");
    bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Archivo");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&Ver");
    // Passing the bar as the menu of a top-level window makes it the menu bar; the 10,20 origin
    // and 300 by 200 size are the numbers the geometry test checks.
    window = CreateWindowA("MenuOwner", "Menus", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 20, 300,
                           200, nullptr, bar, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetFocus(window);
    // Cleared here so that messages sent while the window was being created, such as WM_SIZE, are
    // not counted by any test.
    g_seen.clear();
  }
  void TearDown() override {
    // The hook and the callback are globals that would outlive the test, so they are reset before
    // the window and its menus go and the queue is emptied.
    win32::test::SetMenuLoopHook(nullptr, nullptr);
    g_onInitPopup = nullptr;
    DestroyWindow(window);
    win32_test::DrainQueue();
  }

  // The commands posted to the window since the last call.
  std::vector<UINT> Commands() {
    // Dispatching the other messages is what runs the menu loop: a posted key that opens a menu
    // starts the loop, the loop takes the keys queued after it, and the command it posts is picked
    // up by this same loop.
    std::vector<UINT> commands;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_COMMAND && msg.hwnd == window) {
        // A zero high word marks a command from a menu; accelerators give 1, as checked further
        // down.
        EXPECT_EQ(HIWORD(msg.wParam), 0);  // from a menu
        commands.push_back(LOWORD(msg.wParam));
      } else {
        DispatchMessageA(&msg);
      }
    }
    return commands;
  }
  // Keys typed ahead on the display, for the menu loop to find: those after
  // one that opens a menu are the loop's. Commands() serves them.
  void Post(std::initializer_list<WPARAM> keys) {
    // Keys are posted without modifiers; only Press can add Alt to its first key.
    for (WPARAM key : keys) win32::test::PostKeyPress(window, key, 0);
  }
  // The key (with Alt held: alt), then the keys typed after it.
  void Press(WPARAM start, bool alt, std::initializer_list<WPARAM> then) {
    win32::test::PostKeyPress(window, start, alt ? FALT : 0);
    Post(then);
  }
  // The words are cut to 32 bits, which is why Word cuts a menu handle the same way before
  // comparing.
  std::vector<UINT> SeenOf(UINT message) {
    std::vector<UINT> words;
    for (const Seen& s : g_seen) {
      if (s.message == message) words.push_back(static_cast<UINT>(s.wParam));
    }
    return words;
  }

  // The pop-ups belong to the bar once appended, so destroying the window frees them all.
  HMENU bar = nullptr, file = nullptr, recent = nullptr, view = nullptr;
  HWND window = nullptr;
};

// --- items ------------------------------------------------------------------------

TEST_F(Menus, ItemsTextsAndStates) {
  EXPECT_EQ(GetMenuItemCount(file), 5);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  EXPECT_EQ(GetMenuItemID(file, 2), 0u);            // the separator
  // A pop-up item has no command ID and gives all ones, as does a position past the end.
  EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFFFFFFu);   // a pop-up
  EXPECT_EQ(GetMenuItemID(file, 9), 0xFFFFFFFFu);
  EXPECT_EQ(GetSubMenu(file, 3), recent);
  EXPECT_EQ(GetSubMenu(bar, 1), view);
  EXPECT_EQ(GetSubMenu(file, 0), nullptr);
  EXPECT_EQ(ItemText(file, 0), "&Abrir...\tCtrl+O");
  // Searching by command descends through Archivo into Recientes to find 202.
  EXPECT_EQ(ItemText(bar, 202, MF_BYCOMMAND), "&2 dos");  // found inside the pop-ups
  // With no buffer the call returns the text's length without the terminator: "&Abrir...\tCtrl+O"
  // is 16 characters.
  EXPECT_EQ(GetMenuStringA(file, 0, nullptr, 0, MF_BYPOSITION), 16);
  char cut[5];
  // Five bytes hold four characters and the terminator, and the return counts the characters
  // copied.
  EXPECT_EQ(GetMenuStringA(file, 0, cut, sizeof cut, MF_BYPOSITION), 4);
  EXPECT_STREQ(cut, "&Abr");

  EXPECT_EQ(GetMenuState(file, 102, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
  // For a pop-up item the high byte holds the pop-up's item count: Recientes has 2, so MF_POPUP |
  // 0x200.
  EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION), MF_POPUP | (2u << 8));
  EXPECT_EQ(GetMenuState(file, 999, MF_BYCOMMAND), 0xFFFFFFFFu);
  // Both return the state before.
  EXPECT_EQ(EnableMenuItem(bar, 102, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  // MF_BYCOMMAND is zero, so the call above already looked up 102 by ID, reaching it through the
  // bar inside Archivo.
  EXPECT_EQ(EnableMenuItem(bar, 102, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), -1);
  // CheckMenuItem returns the previous check state; an unknown ID gives all ones.
  EXPECT_EQ(CheckMenuItem(view, 0, MF_BYPOSITION | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(view, 301, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(view, 301, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(view, 999, MF_CHECKED), 0xFFFFFFFFu);
}

TEST_F(Menus, InsertModifyDeleteAndRemove) {
  // By command, the new item goes before the item with that ID; by position, all ones appends at
  // the end.
  EXPECT_TRUE(InsertMenuA(file, 103, MF_BYCOMMAND | MF_STRING, 104, "&Cerrar"));  // before Salir
  EXPECT_TRUE(InsertMenuA(file, 0, MF_BYPOSITION | MF_STRING, 100, "&Nuevo"));
  EXPECT_TRUE(InsertMenuA(file, 0xFFFFFFFFu, MF_BYPOSITION | MF_STRING, 105, "Fin"));
  // Inserting before an ID that does not exist fails and leaves the menu unchanged.
  EXPECT_FALSE(InsertMenuA(file, 999, MF_BYCOMMAND, 106, "x"));
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(file); ++i) ids.push_back(GetMenuItemID(file, i));
  // Traced: 101,102,0,pop-up,103 becomes 101,102,0,pop-up,104,103 after Cerrar, then Nuevo is
  // prepended and Fin appended.
  EXPECT_EQ(ids, (std::vector<UINT>{100, 101, 102, 0, 0xFFFFFFFFu, 104, 103, 105}));

  // ModifyMenu replaces the ID, text and state in place, so the old ID 104 is gone.
  EXPECT_TRUE(ModifyMenuA(file, 104, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 107, "C&errar todo"));
  EXPECT_EQ(ItemText(file, 107, MF_BYCOMMAND), "C&errar todo");
  EXPECT_EQ(GetMenuState(file, 107, MF_BYCOMMAND), MF_GRAYED);

  // RemoveMenu leaves the pop-up alive, DeleteMenu destroys it.
  EXPECT_TRUE(RemoveMenu(file, 4, MF_BYPOSITION));
  // Nuevo shifted Recientes to position 4, so the removal detached it without destroying it.
  EXPECT_TRUE(IsMenu(recent));
  EXPECT_TRUE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recientes"));
  // Recientes was re-appended as the last item, so deleting the last position destroys it.
  EXPECT_TRUE(DeleteMenu(file, static_cast<UINT>(GetMenuItemCount(file) - 1), MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(recent));
  EXPECT_FALSE(DeleteMenu(file, 999, MF_BYCOMMAND));
  // A destroyed menu handle cannot be appended as a pop-up.
  EXPECT_FALSE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "dead"));
}

// Destroying the window frees the bar and both levels of pop-ups under it.
TEST_F(Menus, TheWindowDestroysItsMenuBarWithItsPopups) {
  DestroyWindow(window);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_FALSE(IsMenu(recent));
  // A new window is created so that TearDown has a window of its own to destroy.
  window = CreateWindowA("MenuOwner", "Menus", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
}

// --- the menu bar's share of the window ------------------------------------------

TEST_F(Menus, TheMenuBarTakesItsHeightFromTheClientArea) {
  const int bar_height = GetSystemMetrics(SM_CYMENU);
  ASSERT_GT(bar_height, 0);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 300);
  // The outer rectangle keeps its 200 pixels; with a bar 20 high, the client is 300 by 180 and
  // starts at screen 10,40.
  EXPECT_EQ(client.bottom, 200 - bar_height);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(origin.x, 10);
  EXPECT_EQ(origin.y, 20 + bar_height);
  RECT whole{};
  GetWindowRect(window, &whole);
  EXPECT_EQ(whole.top, 20);
  EXPECT_EQ(whole.bottom, 220);

  // Without the menu the client area grows back, and the window hears of it.
  EXPECT_TRUE(SetMenu(window, nullptr));
  EXPECT_EQ(GetMenu(window), nullptr);
  GetClientRect(window, &client);
  EXPECT_EQ(client.bottom, 200);
  ASSERT_FALSE(g_seen.empty());
  // SetMenu resizes the client at once and sends WM_SIZE with the new client width and height in
  // lParam.
  EXPECT_EQ(g_seen.back().message, static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(g_seen.back().lParam, MAKELPARAM(300, 200));
  EXPECT_TRUE(SetMenu(window, bar));
  // Restoring the bar sends WM_SIZE again with the reduced height.
  EXPECT_EQ(g_seen.back().lParam, MAKELPARAM(300, 200 - bar_height));

  // The bar's items lie side by side on top of the window.
  RECT first{}, second{};
  ASSERT_TRUE(GetMenuItemRect(window, bar, 0, &first));
  ASSERT_TRUE(GetMenuItemRect(window, bar, 1, &second));
  // Item rectangles are in screen coordinates, and the first starts at the window's own top-left
  // corner.
  EXPECT_EQ(first.left, 10);
  EXPECT_EQ(first.top, 20);
  EXPECT_EQ(first.bottom, 20 + bar_height);
  EXPECT_EQ(second.left, first.right);
  EXPECT_FALSE(GetMenuItemRect(window, bar, 2, &first));
  // A child has no menu bar.
  HWND child = CreateWindowA("edit", "", WS_CHILD, 0, 0, 10, 10, window,
                             reinterpret_cast<HMENU>(5), nullptr, nullptr);
  EXPECT_EQ(GetMenu(child), nullptr);
  // For a child the menu argument is its ID (5 here), so it has no menu bar and cannot take one.
  EXPECT_FALSE(SetMenu(child, bar));
}

// --- the keyboard ---------------------------------------------------------------------

TEST_F(Menus, AltLetterOpensThePopupAndEnterChoosesAfterTheOwnerPreparedIt) {
  // The owner enables Guardar as the pop-up opens, as a frame does.
  g_onInitPopup = [this](HMENU popup) {
    // This runs on WM_INITMENUPOPUP, before the loop handles Down and Return, so Guardar is
    // enabled by the time it is chosen.
    if (popup == file) EnableMenuItem(file, 102, MF_ENABLED);
  };
  // Alt+A opens Archivo with Abrir selected, Down moves to Guardar, and Return chooses 102.
  Press('A', true, {VK_DOWN, VK_RETURN});
  EXPECT_EQ(Commands(), (std::vector<UINT>{102}));
  EXPECT_EQ(SeenOf(WM_INITMENU), (std::vector<UINT>{Word(bar)}));
  EXPECT_EQ(SeenOf(WM_INITMENUPOPUP), (std::vector<UINT>{Word(file)}));
  // Archivo (a pop-up: its index), Abrir, Guardar, then the menu closed.
  EXPECT_EQ(SeenOf(WM_MENUSELECT),
            (std::vector<UINT>{MAKEWPARAM(0, MF_POPUP | MF_HILITE), MAKEWPARAM(101, MF_HILITE),
                               MAKEWPARAM(102, MF_HILITE), MAKEWPARAM(0, 0xFFFF)}));
  // No pop-up window is left.
  for (HWND w : win32::test::LiveWindows()) EXPECT_NE(win32::test::ClassName(w), "#32768");
}

// Each case starts a new menu loop; Commands empties the queue between cases, so every case begins
// with the menus closed.
TEST_F(Menus, KeyboardCases) {
  struct Case {
    const char* what;
    WPARAM start;  // Alt+letter, or F10
    std::vector<WPARAM> keys;
    std::vector<UINT> commands;
  };
  // Traces: Abrir, Guardar (greyed but selectable), the separator skipped, Recientes, Right opens
  // it at 201; Up from Abrir wraps to Salir; R then Left returns to Recientes and Down reaches
  // Salir; from Ver, Left twice goes to Archivo and back to Ver; two Escapes close the pop-up and
  // then the bar, so S reaches the window.
  const Case cases[] = {
      {"a greyed item is selected but never chosen", 'A', {VK_DOWN, VK_RETURN}, {}},
      {"separators are skipped", 'A', {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, {201}},
      {"up wraps to the last item", 'A', {VK_UP, VK_RETURN}, {103}},
      {"a mnemonic chooses", 'A', {'S'}, {103}},
      {"a mnemonic opens a pop-up", 'A', {'R', '2'}, {202}},
      {"left closes the pop-up only", 'A', {'R', VK_LEFT, VK_DOWN, VK_RETURN}, {103}},
      {"right moves along the bar", 'A', {VK_RIGHT, VK_RETURN}, {301}},
      {"left wraps along the bar", 'V', {VK_LEFT, VK_LEFT, VK_RETURN}, {301}},
      {"Esc closes a level at a time", 'A', {VK_ESCAPE, VK_ESCAPE, 'S'}, {}},
      {"F10 selects the bar, Down opens", VK_F1 + 9, {VK_DOWN, VK_RETURN}, {101}},
      {"F10 then a mnemonic", VK_F1 + 9, {'V', VK_RETURN}, {301}},
      {"nothing typed: the menu closes", 'A', {}, {}},
      {"a letter that is no mnemonic opens nothing", 'Q', {'S'}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // VK_F1 + 9 is F10, which is sent without Alt; every other start key is sent as Alt+letter.
    win32::test::PostKeyPress(window, c.start, c.start == VK_F1 + 9 ? 0 : FALT);
    for (WPARAM key : c.keys) win32::test::PostKeyPress(window, key, 0);
    // What the menu did not take goes to the window.
    std::vector<UINT> commands = Commands();
    EXPECT_EQ(commands, c.commands);
  }
}

TEST_F(Menus, KeysInAChildReachTheTopLevelWindowsMenuBar) {
  // The edit child holds the focus, yet F10 and Alt+letter still drive the parent's bar.
  HWND edit = CreateWindowA("edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 100, 50,
                            window, reinterpret_cast<HMENU>(4), nullptr, nullptr);
  SetFocus(edit);
  // F10 selects Archivo, Right moves to Ver, Down opens it, and Return chooses 301.
  Press(VK_F1 + 9, false, {VK_RIGHT, VK_DOWN, VK_RETURN});
  EXPECT_EQ(Commands(), (std::vector<UINT>{301}));
  Press('A', true, {'S'});
  EXPECT_EQ(Commands(), (std::vector<UINT>{103}));
}

TEST_F(Menus, AltPressedAloneSelectsTheBar) {
  // Alt alone selects Archivo without opening it; Down then opens it with Abrir selected.
  Press(VK_MENU, true, {VK_DOWN, VK_RETURN});  // Down opens Archivo with Abrir selected
  EXPECT_EQ(Commands(), (std::vector<UINT>{101}));
}

// --- the mouse --------------------------------------------------------------------------

struct Clicks {
  HWND window;
  std::vector<std::pair<HMENU, UINT>> items;  // clicked in turn
  // Index of the next item to click; it moves forward before the lookup, so an item whose
  // rectangle cannot be found is not tried again.
  size_t next = 0;
};

// Clicks the next item on the list (moving there first); false once done.
bool ClickNext(void* context) {
  auto* clicks = static_cast<Clicks*>(context);
  if (clicks->next == clicks->items.size()) return false;
  const auto [menu, position] = clicks->items[clicks->next++];
  RECT r{};
  if (!GetMenuItemRect(clicks->window, menu, position, &r)) return false;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  win32::test::SendMouse(WM_MOUSEMOVE, x, y);
  win32::test::SendMouse(WM_LBUTTONUP, x, y);
  return true;
}

// On the hook's first call the pointer rests on Recientes (position 3 of Archivo) to open it, then
// ClickNext releases over "2 dos"; Archivo and Recientes each send WM_INITMENUPOPUP once.
TEST_F(Menus, ClickingTheBarOpensThePopupAndAClickChooses) {
  Clicks clicks{window, {{recent, 1}}};
  // The pointer over Recientes opens it; the click on "2 dos" chooses.
  win32::test::SetMenuLoopHook(
      [](void* context) {
        auto* c = static_cast<Clicks*>(context);
        if (c->next == 0) {
          RECT r{};
          GetMenuItemRect(c->window, GetSubMenu(GetMenu(c->window), 0), 3, &r);
          win32::test::SendMouse(WM_MOUSEMOVE, r.left + 5, r.top + 5);
        }
        return ClickNext(context);
      },
      &clicks);
  RECT item{};
  ASSERT_TRUE(GetMenuItemRect(window, bar, 0, &item));
  // The press on Archivo opens it; the hook supplies the moves and the release that follow.
  win32::test::SendMouse(WM_LBUTTONDOWN, item.left + 3, item.top + 3);
  EXPECT_EQ(Commands(), (std::vector<UINT>{202}));
  EXPECT_EQ(SeenOf(WM_INITMENUPOPUP).size(), 2u);
}

TEST_F(Menus, ClickingAGreyedItemChoosesNothing) {
  Clicks clicks{window, {{file, 1}}};
  win32::test::SetMenuLoopHook(ClickNext, &clicks);
  RECT item{};
  ASSERT_TRUE(GetMenuItemRect(window, bar, 0, &item));
  win32::test::SendMouse(WM_LBUTTONDOWN, item.left + 3, item.top + 3);
  // The one queued click was used on Guardar, and being greyed it posted no command.
  EXPECT_EQ(clicks.next, 1u);
  EXPECT_TRUE(Commands().empty());
}

// --- TrackPopupMenu -----------------------------------------------------------------------

TEST_F(Menus, TrackPopupMenuReturnsTheCommandOrPostsIt) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 11, "&Copiar");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 12, "&Pegar");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 13, "Seleccionar &todo");
  Post({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});  // nothing is selected at first
  // With TPM_RETURNCMD the ID comes back as the result and nothing is posted, so the queue holds
  // no command afterwards.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 60, 0, window, nullptr), 13);
  EXPECT_TRUE(Commands().empty());
  Post({'P'});  // greyed: nothing happens, then nothing more comes
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 60, 0, window, nullptr), 0);
  // Without TPM_RETURNCMD the command is posted.
  Post({'C'});
  // Without TPM_RETURNCMD the result is TRUE and WM_COMMAND 11 arrives through the queue.
  EXPECT_EQ(TrackPopupMenu(menu, 0, 50, 60, 0, window, nullptr), TRUE);
  EXPECT_EQ(Commands(), (std::vector<UINT>{11}));
  // TPM_NONOTIFY: the owner hears nothing.
  g_seen.clear();
  Post({'C'});
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 50, 60, 0, window, nullptr), 11);
  EXPECT_TRUE(SeenOf(WM_INITMENUPOPUP).empty());
  EXPECT_TRUE(SeenOf(WM_MENUSELECT).empty());

  // The pop-up is a window at the point, and its items are where it says.
  struct Look {
    HWND window;
    HMENU menu;
    RECT first{};
    RECT popup{};
  } look{window, menu};
  // The hook measures the pop-up window (class "#32768") while it exists and returns false; with
  // no keys queued, TrackPopupMenu returns 0.
  win32::test::SetMenuLoopHook(
      [](void* context) {
        auto* l = static_cast<Look*>(context);
        GetMenuItemRect(l->window, l->menu, 0, &l->first);
        for (HWND w : win32::test::LiveWindows()) {
          if (win32::test::ClassName(w) == "#32768") GetWindowRect(w, &l->popup);
        }
        return false;
      },
      &look);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 60, 0, window, nullptr), 0);
  EXPECT_EQ(look.popup.left, 50);
  EXPECT_EQ(look.popup.top, 60);
  // The first item lies inside the pop-up, below and right of its corner.
  EXPECT_GT(look.first.left, 50);
  EXPECT_GT(look.first.top, 60);
  EXPECT_GT(look.first.bottom, look.first.top);
  DestroyMenu(menu);
}

TEST_F(Menus, TheOwnerMayFillAPopupAsItOpens) {
  HMENU menu = CreatePopupMenu();
  // The callback ignores which pop-up opens; it swaps the "(nada)" placeholder for two items, so
  // 'D' matches "&dos" and returns 22.
  g_onInitPopup = [](HMENU popup) {
    DeleteMenu(popup, 0, MF_BYPOSITION);
    AppendMenuA(popup, MF_STRING, 21, "&uno");
    AppendMenuA(popup, MF_STRING, 22, "&dos");
  };
  AppendMenuA(menu, MF_STRING, 20, "(nada)");
  Post({'D'});
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr), 22);
  DestroyMenu(menu);
}

// --- accelerators -------------------------------------------------------------------------

TEST_F(Menus, AcceleratorsBecomeCommands) {
  // Entries with FVIRTKEY match key messages with exactly these modifiers; the 'q' entry matches
  // the character message, case as typed.
  const ACCEL entries[] = {
      {FVIRTKEY | kControl, 'O', 101},
      {FVIRTKEY | kControl, 'G', 102},  // greyed in the menu
      {FVIRTKEY, VK_F1 + 4, 401},
      {FVIRTKEY | kShift | kAlt, VK_DELETE, 402},
      {0, 'q', 403},
  };
  HACCEL table = CreateAcceleratorTableA(entries, 5);
  ASSERT_NE(table, nullptr);
  // held lists keys held down during translation; translated is TranslateAcceleratorA's expected
  // result.
  struct Case {
    UINT message;
    WPARAM key;
    std::vector<WPARAM> held;
    int translated;
    std::vector<UINT> commands;
  };
  // Ctrl+Shift+O fails because the extra Shift breaks the match; Ctrl+G translates yet sends
  // nothing while Guardar is greyed.
  const Case cases[] = {
      {WM_KEYDOWN, 'O', {VK_CONTROL}, 1, {101}},
      {WM_KEYDOWN, 'O', {}, 0, {}},
      {WM_KEYDOWN, 'O', {VK_CONTROL, VK_SHIFT}, 0, {}},
      {WM_KEYUP, 'O', {VK_CONTROL}, 0, {}},
      {WM_KEYDOWN, 'G', {VK_CONTROL}, 1, {}},  // swallowed
      {WM_KEYDOWN, VK_F1 + 4, {}, 1, {401}},
      {WM_SYSKEYDOWN, VK_DELETE, {VK_SHIFT, VK_MENU}, 1, {402}},
      {WM_CHAR, 'q', {}, 1, {403}},
      {WM_CHAR, 'Q', {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Keys are held only around the call and released afterwards, so the next case starts with
    // none held.
    for (WPARAM k : c.held) win32::test::HoldKey(k, true);
    g_seen.clear();
    // The fields are window, message, wParam, lParam 0, time 0 and point 0,0.
    MSG msg{window, c.message, c.key, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(window, table, &msg), c.translated);
    for (WPARAM k : c.held) win32::test::HoldKey(k, false);
    std::vector<UINT> commands;
    for (const Seen& s : g_seen) {
      if (s.message == WM_COMMAND) {
        // A high word of 1 marks a command from an accelerator, unlike the 0 from menus.
        EXPECT_EQ(HIWORD(s.wParam), 1);
        commands.push_back(LOWORD(s.wParam));
      }
    }
    EXPECT_EQ(commands, c.commands);
  }
  // The owner brings the menu up to date first: enabled there, Ctrl+G works.
  g_onInitPopup = [this](HMENU popup) {
    if (popup == file) EnableMenuItem(file, 102, MF_ENABLED);
  };
  g_seen.clear();
  win32::test::HoldKey(VK_CONTROL, true);
  MSG msg{window, WM_KEYDOWN, 'G', 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAcceleratorA(window, table, &msg), 1);
  win32::test::HoldKey(VK_CONTROL, false);
  EXPECT_EQ(SeenOf(WM_INITMENUPOPUP), (std::vector<UINT>{Word(file)}));
  EXPECT_EQ(SeenOf(WM_COMMAND), (std::vector<UINT>{MAKEWPARAM(102, 1)}));

  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // A second destroy fails, a destroyed table translates nothing, and a table of zero entries is
  // not created.
  EXPECT_FALSE(DestroyAcceleratorTable(table));
  EXPECT_EQ(TranslateAcceleratorA(window, table, &msg), 0);
  EXPECT_EQ(CreateAcceleratorTableA(entries, 0), nullptr);
}

// --- the context menu message ----------------------------------------------------------------

TEST_F(Menus, RightButtonUpAsksForTheContextMenuParentsFirstInLine) {
  // The child sits at 5,6 in the client area, 50 by 40, and shares OwnerProc, so its messages are
  // recorded too.
  HWND child = CreateWindowA("MenuOwner", "", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, window,
                             reinterpret_cast<HMENU>(5), nullptr, nullptr);
  g_seen.clear();
  const int bar_height = GetSystemMetrics(SM_CYMENU);
  // The point lies 7,8 inside the child: 10 + 5 + 7 = 22 across, 20 + bar + 6 + 8 down, in screen
  // coordinates.
  win32::test::SendMouse(WM_RBUTTONUP, 10 + 5 + 7, 20 + bar_height + 6 + 8);
  const std::vector<UINT> asked = SeenOf(WM_CONTEXTMENU);
  // The child's procedure first, then its parent's, both naming the child.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], static_cast<UINT>(reinterpret_cast<uintptr_t>(child)));
  // The last record, the parent's, carries the click's screen position in lParam.
  EXPECT_EQ(g_seen.back().lParam, MAKELPARAM(22, 20 + bar_height + 14));
}

}  // namespace
