// The clipboard headless (kept in memory by the display back end), and the
// edit control's clipboard keys, undo and context menu.
#include "platform/display/display.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"
#include "platform/win32/tests/test_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ClipboardNow() {
  std::string text;
  EXPECT_TRUE(OpenClipboard(nullptr));
  if (HANDLE block = GetClipboardData(CF_TEXT)) text = static_cast<const char*>(GlobalLock(block));
  CloseClipboard();
  return text;
}

TEST(Clipboard, TextGoesThroughGlobalBlocksWithItsLineEnds) {
  HGLOBAL block = GlobalAlloc(GHND, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 8u);
  char* bytes = static_cast<char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes, 8), std::string(8, '\0'));
  std::memcpy(bytes, "a\r\nb\nc", 7);
  GlobalUnlock(block);
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Another thread cannot open it meanwhile.
  BOOL other = TRUE;
  std::thread([&] { other = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(other);
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(SetClipboardData(2, block), nullptr);  // text only
  HANDLE kept = SetClipboardData(CF_TEXT, block);
  EXPECT_EQ(kept, block);
  // The handle returned is the clipboard's, alive until it is closed: it
  // still reads the text (and a read in between frees nothing of it).
  GetClipboardData(CF_TEXT);
  EXPECT_EQ(GlobalSize(kept), 8u);
  const char* stored = static_cast<const char*>(GlobalLock(kept));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::string(stored), "a\r\nb\nc");
  GlobalUnlock(kept);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GlobalFree(block), block);  // the clipboard took it
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(2));
  // The display's clipboard has line feeds; it gives "\r\n" back.
  EXPECT_EQ(display::ClipboardText(), "a\nb\nc");
  EXPECT_EQ(ClipboardNow(), "a\r\nb\r\nc");
  display::SetClipboardText("x\ny");  // as another program would
  EXPECT_EQ(ClipboardNow(), "x\r\ny");
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed
}

// --- the edit control ----------------------------------------------------------------

class EditClipboard : public ::testing::Test {
protected:
  void SetUp() override {
    parent = CreateWindowA("edit", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    edit = Make(ES_MULTILINE);
    SetFocus(edit);
    display::SetClipboardText("");
  }
  void TearDown() override {
    win32::test::HoldKey(VK_CONTROL, false);
    win32::test::HoldKey(VK_SHIFT, false);
    DestroyWindow(parent);
    win32_test::DrainQueue();
  }
  HWND Make(DWORD style) {
    return CreateWindowA("edit", "", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 100, parent,
                         reinterpret_cast<HMENU>(9), nullptr, nullptr);
  }
  static std::string Text(HWND hwnd) {
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
  }
  static void Select(HWND hwnd, int start, int end) { SendMessageA(hwnd, EM_SETSEL, start, end); }
  // Presses the key with Ctrl (or Shift) held.
  static void Press(WPARAM modifier, WPARAM key) {
    win32::test::HoldKey(modifier, true);
    win32::test::PressKey(key);
    win32::test::HoldKey(modifier, false);
  }
  HWND parent = nullptr, edit = nullptr;
};

TEST_F(EditClipboard, KeysCopyCutPasteAndUndo) {
  SetWindowTextA(edit, "hola mundo");
  EXPECT_FALSE(SendMessageA(edit, EM_CANUNDO, 0, 0));
  struct Step {
    int start, end;  // the selection before, -2 to keep it
    WPARAM modifier, key;
    const char* text;
    const char* clipboard;
  };
  const Step steps[] = {
      {5, 10, VK_CONTROL, 'C', "hola mundo", "mundo"},
      {0, 4, VK_CONTROL, 'V', "mundo mundo", "mundo"},
      {-2, -2, VK_CONTROL, 'Z', "hola mundo", "mundo"},   // undone
      {-2, -2, VK_CONTROL, 'Z', "mundo mundo", "mundo"},  // and redone
      {0, 6, VK_CONTROL, 'X', "mundo", "mundo "},
      {0, 1, VK_CONTROL, VK_INSERT, "mundo", "m"},
      {5, 5, VK_SHIFT, VK_INSERT, "mundom", "m"},
      {1, 3, VK_SHIFT, VK_DELETE, "mdom", "un"},
      {-2, -2, VK_CONTROL, 'Z', "mundom", "un"},
      {2, 2, VK_CONTROL, 'X', "mundom", "un"},  // nothing selected: nothing happens
  };
  for (const Step& s : steps) {
    if (s.start != -2) Select(edit, s.start, s.end);
    Press(s.modifier, s.key);
    EXPECT_EQ(Text(edit), s.text) << s.key;
    EXPECT_EQ(display::ClipboardText(), s.clipboard) << s.key;
  }
  // The messages do the same as the keys.
  Select(edit, 0, -1);
  SendMessageA(edit, WM_CUT, 0, 0);
  EXPECT_EQ(Text(edit), "");
  SendMessageA(edit, WM_PASTE, 0, 0);
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), "mundommundom");
  EXPECT_TRUE(SendMessageA(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(edit), "mundom");
  SendMessageA(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessageA(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(edit), "mundom");
}

TEST_F(EditClipboard, TypingIsUndoneAsOneChangeAndNewTextForgetsUndo) {
  win32::test::TypeText("uno");
  Select(edit, 3, 3);  // the caret moved: what follows is a change of its own
  win32::test::TypeText(" dos");
  win32::test::PressKey(VK_BACK);
  EXPECT_EQ(Text(edit), "uno do");
  Press(VK_CONTROL, 'Z');
  EXPECT_EQ(Text(edit), "uno");
  Press(VK_CONTROL, 'Z');
  EXPECT_EQ(Text(edit), "uno do");
  SetWindowTextA(edit, "nuevo");
  EXPECT_FALSE(SendMessageA(edit, EM_CANUNDO, 0, 0));
  Press(VK_CONTROL, 'Z');
  EXPECT_EQ(Text(edit), "nuevo");
  // A program's EM_REPLACESEL can be undone when it says so.
  Select(edit, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("otro"));
  SendMessageA(edit, WM_UNDO, 0, 0);
  EXPECT_EQ(Text(edit), "nuevo");
}

TEST_F(EditClipboard, PastedLinesKeepTheirEndsAndASingleLineTakesTheFirst) {
  display::SetClipboardText("uno\ndos");
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), "uno\r\ndos");
  HWND line = Make(0);
  SendMessageA(line, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(line), "uno");
  // The limit holds for pasted text too.
  SendMessageA(line, EM_LIMITTEXT, 5, 0);
  SendMessageA(line, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(line), "unoun");
}

TEST_F(EditClipboard, AReadOnlyPaneCopiesButNeverChanges) {
  HWND pane = Make(ES_MULTILINE | ES_READONLY);
  SetWindowTextA(pane, "salida");
  SetFocus(pane);
  Select(pane, 0, 3);
  Press(VK_CONTROL, 'C');
  EXPECT_EQ(display::ClipboardText(), "sal");
  for (WPARAM key : {WPARAM{'X'}, WPARAM{'V'}, WPARAM{'Z'}}) Press(VK_CONTROL, key);
  Press(VK_SHIFT, VK_DELETE);
  Press(VK_SHIFT, VK_INSERT);
  for (UINT message : {WM_CUT, WM_PASTE, WM_CLEAR, WM_UNDO}) SendMessageA(pane, message, 0, 0);
  EXPECT_EQ(Text(pane), "salida");
  EXPECT_EQ(display::ClipboardText(), "sal");
}

// --- the context menu ------------------------------------------------------------------

struct MenuSeen {
  std::vector<std::string> items;  // text, with " (grey)" for greyed items
};
MenuSeen g_menu;
WNDPROC g_editProc = nullptr;

// Records the context menu as it opens, then lets the edit control go on.
LRESULT CALLBACK Watching(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP) {
    const auto menu = reinterpret_cast<HMENU>(wParam);
    g_menu.items.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[64] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      g_menu.items.push_back(std::string(text) + ((state & MF_GRAYED) ? " (grey)" : ""));
    }
  }
  return CallWindowProcA(g_editProc, hwnd, message, wParam, lParam);
}

TEST_F(EditClipboard, TheContextMenuOffersWhatApplies) {
  g_editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongA(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Watching)));
  SetWindowTextA(edit, "hola");
  // Nothing selected, nothing to undo or paste: Seleccionar todo only.
  SendMessageA(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(20, 20));
  EXPECT_EQ(g_menu.items, (std::vector<std::string>{"&Deshacer (grey)", "", "Cor&tar (grey)",
                                                    "&Copiar (grey)", "&Pegar (grey)",
                                                    "&Eliminar (grey)", "", "Seleccionar t&odo"}));
  // Its mnemonic selects everything; then Copiar (posted keys reach the menu).
  PostMessageA(edit, WM_KEYDOWN, 'O', 0);
  SendMessageA(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(20, 20));
  PostMessageA(edit, WM_KEYDOWN, 'C', 0);
  SendMessageA(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(20, 20));
  EXPECT_EQ(display::ClipboardText(), "hola");
  EXPECT_EQ(g_menu.items[6 + 1], "Seleccionar t&odo (grey)");  // all is selected
  // Cortar, then Deshacer, from the menu opened by the right button.
  PostMessageA(edit, WM_KEYDOWN, 'T', 0);
  RECT r{};
  GetWindowRect(edit, &r);
  win32::test::SendMouse(WM_RBUTTONUP, r.left + 10, r.top + 10);
  EXPECT_EQ(Text(edit), "");
  PostMessageA(edit, WM_KEYDOWN, 'D', 0);
  win32::test::SendMouse(WM_RBUTTONUP, r.left + 10, r.top + 10);
  EXPECT_EQ(Text(edit), "hola");
  EXPECT_EQ(g_menu.items[0], "&Deshacer");
  EXPECT_EQ(g_menu.items[4], "&Pegar");

  // A read-only pane offers Copiar and Seleccionar todo only.
  HWND pane = Make(ES_MULTILINE | ES_READONLY);
  g_editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongA(pane, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Watching)));
  SetWindowTextA(pane, "salida");
  Select(pane, 0, 2);
  PostMessageA(pane, WM_KEYDOWN, 'C', 0);
  SendMessageA(pane, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane), MAKELPARAM(20, 20));
  EXPECT_EQ(g_menu.items, (std::vector<std::string>{"&Copiar", "", "Seleccionar t&odo"}));
  EXPECT_EQ(display::ClipboardText(), "sa");
  EXPECT_EQ(GetFocus(), pane);
}

}  // namespace
