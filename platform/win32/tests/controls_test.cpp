// The standard controls ("button", "static", "listbox", and the edit
// control's EN_CHANGE) and the dialog keys of IsDialogMessageA, headless:
// what the parent hears (WM_COMMAND exactly), what the keys do, and what a
// person would see (snapshots).
#include "platform/display/display.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"
#include "platform/win32/tests/test_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What the dialog heard: WM_COMMAND's wParam and lParam.
struct Command {
  // The raw WPARAM is kept, so the control id and the notification code are compared together;
  // lParam holds the sending control's handle, or 0 where no control sent it.
  WPARAM wParam;
  LPARAM lParam;
  // The defaulted equality lets two vectors of Command compare element by element, in order and
  // length, which is how every test checks exactly what the dialog heard.
  bool operator==(const Command&) const = default;
};
// Filled only by DialogProc, cleared in SetUp, and emptied by TakeCommands, so each check sees
// only the commands since the previous take.
std::vector<Command> g_commands;
HBRUSH g_staticBrush = nullptr;  // the dialog's answer to WM_CTLCOLORSTATIC for control 5

// gtest finds this overload by argument-dependent lookup and uses it when a Command comparison
// fails, showing the control id (LOWORD) and notification code (HIWORD) instead of raw bytes.
void PrintTo(const Command& c, std::ostream* os) {
  *os << "{id " << LOWORD(c.wParam) << ", code " << HIWORD(c.wParam) << ", " << c.lParam << "}";
}

// WM_USER + 5 is recorded like WM_COMMAND so a test can see that IsDialogMessageA dispatched a
// non-key message to the dialog; both return 0 without reaching DefWindowProcA.
LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == WM_USER + 5) {
    g_commands.push_back(Command{wParam, lParam});
    return 0;
  }
  // The colour is answered only while a test has set g_staticBrush, and only for the static whose
  // id is 5; the other statics fall through to DefWindowProcA and keep the default colours, so one
  // snapshot can compare both.
  if (message == WM_CTLCOLORSTATIC && g_staticBrush &&
      GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == 5) {
    // wParam is the static's device context; the blue set here is what the snapshot later reads as
    // 0x0000FF.
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
    return reinterpret_cast<LRESULT>(g_staticBrush);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Packs the id in the low word and BN_CLICKED in the high word; Clicked(IDOK, nullptr) stands for
// the Enter case where no button sends the command and lParam is 0.
Command Clicked(int id, HWND button) {
  return Command{MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)};
}
// Same packing as Clicked for any other notification code, such as EN_CHANGE or LBN_SELCHANGE.
Command Notified(int id, WORD code, HWND control) {
  return Command{MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control)};
}

// A dialog at (100, 100) on the screen, 300 x 200, in the button face.
class Controls : public ::testing::Test {
protected:
  // The function-local static registers the class once per process; if registration or creation
  // fails, the fatal assertion makes gtest skip the test body.
  void SetUp() override {
    static const bool registered = win32_test::RegisterTestClass(
        "ControlsDialog", DialogProc, GetSysColorBrush(COLOR_BTNFACE));
    ASSERT_TRUE(registered);
    // A WS_POPUP has no border, so the screen point (120, 120) is the dialog's client point (20,
    // 20); tests add 100 to client coordinates when they move the mouse.
    dialog = CreateWindowA("ControlsDialog", "Dialog", WS_POPUP, 100, 100, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    // Cleared after creating and showing, so nothing those steps produced is counted by the first
    // check.
    g_commands.clear();
    g_staticBrush = nullptr;
  }
  void TearDown() override {
    DestroyWindow(dialog);
    // Releasing Shift here keeps a test that stopped while holding it from turning the next test's
    // Tab into Shift+Tab; draining the queue keeps posted messages from reaching the next test.
    win32::test::HoldKey(VK_SHIFT, false);
    win32_test::DrainQueue();
  }

  HWND Child(const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
    // A child's id travels in the menu parameter; EXPECT_NE is used because ASSERT_NE cannot
    // return from a function that returns a value.
    HWND child = CreateWindowA(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(child, nullptr) << cls;
    return child;
  }
  // std::exchange returns everything heard so far and leaves g_commands empty in one step.
  std::vector<Command> TakeCommands() { return std::exchange(g_commands, {}); }

  // A key message as the display brings it to the focus, through the dialog.
  BOOL Key(UINT message, WPARAM wParam) {
    // The message is aimed at whichever window has the focus, with zero time and point;
    // IsDialogMessageA returns nonzero when it handled or dispatched it.
    MSG msg{GetFocus(), message, wParam, 0, 0, {0, 0}};
    return IsDialogMessageA(dialog, &msg);
  }

  HWND dialog = nullptr;
};

// --- buttons ------------------------------------------------------------------------------

TEST_F(Controls, AButtonClickedByMouseSpaceOrBmClickTellsItsParent) {
  // The button covers dialog client (10, 10) to (90, 34), screen (110, 110) to (190, 134).
  HWND button = Child("button", "&Aceptar", BS_PUSHBUTTON, 7, 10, 10, 80, 24);
  const std::vector<Command> click{Clicked(7, button)};
  struct Case {
    const char* what;
    void (*act)(HWND button);
    std::vector<Command> heard;
  };
  // The cases run in order on the same button, so each must leave it enabled, released and without
  // capture; the checks after each case hold them to that.
  const Case cases[] = {
      {"press and release over it",
       [](HWND) {
         // Both (120, 120) and (121, 121) are inside the button, so one BN_CLICKED is expected.
         win32::test::SendMouse(WM_LBUTTONDOWN, 120, 120);
         win32::test::SendMouse(WM_LBUTTONUP, 121, 121);
       },
       click},
      {"released outside it",
       [](HWND) {
         win32::test::SendMouse(WM_LBUTTONDOWN, 120, 120);
         // (250, 250) is dialog client (150, 150), far outside the button; the button still gets
         // the move and release through its capture, and releasing there clicks nothing.
         win32::test::SendMouse(WM_MOUSEMOVE, 250, 250);
         win32::test::SendMouse(WM_LBUTTONUP, 250, 250);
       },
       {}},
      {"out and back in before the release",
       [](HWND) {
         win32::test::SendMouse(WM_LBUTTONDOWN, 120, 120);
         win32::test::SendMouse(WM_MOUSEMOVE, 250, 250);
         // Coming back to (130, 125), inside the button, before the release makes it a click
         // again.
         win32::test::SendMouse(WM_MOUSEMOVE, 130, 125);
         win32::test::SendMouse(WM_LBUTTONUP, 130, 125);
       },
       click},
      {"Space on the focused button",
       [](HWND b) {
         // The focus is moved first so Space's key messages reach the button.
         SetFocus(b);
         win32::test::PressKey(VK_SPACE);
       },
       click},
      {"BM_CLICK", [](HWND b) { SendMessageA(b, BM_CLICK, 0, 0); }, click},
      {"disabled",
       [](HWND b) {
         // Both BM_CLICK and Space, sent straight to the button, must be ignored while disabled;
         // re-enabling restores the button.
         EnableWindow(b, FALSE);
         SendMessageA(b, BM_CLICK, 0, 0);
         SendMessageA(b, WM_KEYDOWN, VK_SPACE, 0);
         SendMessageA(b, WM_KEYUP, VK_SPACE, 0);
         EnableWindow(b, TRUE);
       },
       {}},
  };
  for (const Case& c : cases) {
    c.act(button);
    EXPECT_EQ(TakeCommands(), c.heard) << c.what;
    // Every mouse case ends with a button release, so no capture may remain.
    EXPECT_EQ(GetCapture(), nullptr) << c.what;
    // BST_PUSHED must be clear after every case, or the button would still look held down.
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << c.what;
  }
}

TEST_F(Controls, AButtonsStyleSaysWhetherItIsTheDefault) {
  HWND button = Child("button", "OK", BS_DEFPUSHBUTTON, IDOK, 10, 10, 80, 24);
  // BS_DEFPUSHBUTTON shows as DLGC_DEFPUSHBUTTON; after BM_SETSTYLE the code and the style bits
  // under BS_TYPEMASK both follow the new style.
  EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  SendMessageA(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE)) & BS_TYPEMASK, BS_PUSHBUTTON);
  HWND text = Child("static", "x", SS_LEFT, 5, 10, 40, 80, 20);
  EXPECT_EQ(SendMessageA(text, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  HWND list = Child("listbox", "", LBS_NOTIFY, 6, 10, 70, 80, 40);
  // A list box with LBS_NOTIFY asks the dialog for its arrows and characters.
  EXPECT_EQ(SendMessageA(list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// --- dialog items and keys -------------------------------------------------------------------

TEST_F(Controls, DialogItemsAreFoundByIdentifier) {
  HWND name = Child("edit", "abc", WS_TABSTOP, 10, 10, 10, 100, 20);
  HWND label = Child("static", "&Nombre:", 0, 11, 10, 40, 100, 20);
  EXPECT_EQ(GetDlgItem(dialog, 10), name);
  EXPECT_EQ(GetDlgItem(dialog, 11), label);
  EXPECT_EQ(GetDlgItem(dialog, 12), nullptr);
  EXPECT_EQ(GetDlgCtrlID(name), 10);
  // A top-level window's id is 0.
  EXPECT_EQ(GetDlgCtrlID(dialog), 0);  // no child: no identifier
  EXPECT_TRUE(SetDlgItemTextA(dialog, 11, "Otro:"));
  // The buffer is filled beforehand so a call that writes nothing would show; a size of 4 leaves
  // room for 3 characters and the terminator, so "Otro:" comes back as "Otr" with a count of 3.
  char text[8] = "zzzzzzz";
  EXPECT_EQ(GetDlgItemTextA(dialog, 11, text, 4), 3u);
  EXPECT_EQ(std::string(text), "Otr");
  // For a missing id the count is 0 and the buffer's first byte becomes the terminator, making the
  // string empty.
  EXPECT_EQ(GetDlgItemTextA(dialog, 12, text, sizeof text), 0u);
  EXPECT_EQ(std::string(text), "");
  EXPECT_FALSE(SetDlgItemTextA(dialog, 12, "x"));
}

// The children are created in tab order: label (no tab stop), name, hidden, ok, disabled, cancel;
// with the hidden and the disabled one passed by, Tab visits only name, ok and cancel.
class DialogKeys : public Controls {
protected:
  void SetUp() override {
    Controls::SetUp();
    label = Child("static", "&Nombre:", 0, 20, 10, 10, 60, 20);
    name = Child("edit", "abc", WS_TABSTOP | WS_BORDER, 21, 80, 10, 150, 20);
    hidden = Child("button", "&Oculto", WS_TABSTOP, 22, 10, 40, 60, 24);
    ShowWindow(hidden, SW_HIDE);
    ok = Child("button", "&Aceptar", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 10, 70, 80, 24);
    disabled = Child("button", "&Desactivado", WS_TABSTOP | WS_DISABLED, 23, 100, 70, 80, 24);
    cancel = Child("button", "&Cancelar", WS_TABSTOP, IDCANCEL, 190, 70, 80, 24);
    // Every test starts with the focus in the edit; clearing afterwards drops anything the setup
    // produced.
    SetFocus(name);
    g_commands.clear();
  }
  std::pair<DWORD, DWORD> Selection() const {
    // 99 is preset so a failure to write the selection shows in the result.
    DWORD start = 99, end = 99;
    SendMessageA(name, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  HWND label, name, hidden, ok, disabled, cancel;
};

TEST_F(DialogKeys, TabAndShiftTabMoveBetweenTheTabStopsWrapping) {
  // Forward: the hidden and the disabled button are passed by.
  const HWND forward[] = {ok, cancel, name, ok};
  for (HWND expected : forward) {
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_TAB));
    EXPECT_TRUE(Key(WM_CHAR, '\t'));  // its character types nothing
    EXPECT_EQ(GetFocus(), expected);
  }
  // The WM_CHAR tabs were all consumed, so the edit's three characters stay.
  EXPECT_EQ(GetWindowTextLengthA(name), 3);
  win32::test::HoldKey(VK_SHIFT, true);
  // With Shift held, from ok the focus goes back to name, wraps to cancel, and returns to ok.
  const HWND backward[] = {name, cancel, ok};
  for (HWND expected : backward) {
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_TAB));
    EXPECT_EQ(GetFocus(), expected);
  }
  win32::test::HoldKey(VK_SHIFT, false);
  // With no start window, FALSE gives the first tab stop and TRUE the last; starting from the
  // label, which has no tab stop, forward gives name.
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), name);
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, TRUE), cancel);
  EXPECT_EQ(GetNextDlgTabItem(dialog, label, FALSE), name);
  EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(DialogKeys, AnEditReachedByTabHasItsWholeTextSelected) {
  // The caret sits at 1 with nothing selected, so the later 0..3 selection can only come from the
  // Tab.
  SendMessageA(name, EM_SETSEL, 1, 1);
  // The focus is put on cancel so the next Tab wraps to the edit.
  SetFocus(cancel);
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_TAB));
  EXPECT_EQ(GetFocus(), name);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{3}));
}

TEST_F(DialogKeys, EnterClicksTheFocusedOrDefaultButtonAndEscCancels) {
  struct Case {
    const char* what;
    HWND focus;
    DWORD okStyle;
    WPARAM key;
    std::vector<Command> heard;
  };
  const Case cases[] = {
      {"Enter in the edit: the default button", name, BS_DEFPUSHBUTTON, VK_RETURN,
       {Clicked(IDOK, ok)}},
      {"Enter on a push button: that button", cancel, BS_DEFPUSHBUTTON, VK_RETURN,
       {Clicked(IDCANCEL, cancel)}},
      {"Enter without a default button: IDOK", name, BS_PUSHBUTTON, VK_RETURN,
       {Clicked(IDOK, nullptr)}},
      {"Esc: IDCANCEL", ok, BS_DEFPUSHBUTTON, VK_ESCAPE, {Clicked(IDCANCEL, cancel)}},
  };
  for (const Case& c : cases) {
    // The cases share one dialog, so each sets ok's style and the focus itself; FALSE skips the
    // redraw.
    SendMessageA(ok, BM_SETSTYLE, c.okStyle, FALSE);
    SetFocus(c.focus);
    // Both the key-down and its character must be taken by the dialog.
    EXPECT_TRUE(Key(WM_KEYDOWN, c.key)) << c.what;
    EXPECT_TRUE(Key(WM_CHAR, c.key)) << c.what;  // '\r' or Esc's character: swallowed
    EXPECT_EQ(TakeCommands(), c.heard) << c.what;
    // Neither Enter's nor Esc's character may reach the edit in any case.
    EXPECT_EQ(GetWindowTextLengthA(name), 3) << c.what;
  }
}

// A multi-line edit keeps Enter, Tab and Esc for itself.
TEST_F(DialogKeys, AMultiLineEditWantsEveryKey) {
  HWND lines = Child("edit", "", WS_TABSTOP | ES_MULTILINE, 30, 10, 100, 100, 60);
  SetFocus(lines);
  // The dialog still reports these messages handled, since it dispatches them to the edit.
  for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    EXPECT_TRUE(Key(WM_KEYDOWN, key));
    EXPECT_TRUE(Key(WM_CHAR, key));
  }
  // The multi-line edit wants all keys, so Tab stays with it.
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_TAB));
  EXPECT_EQ(GetFocus(), lines);
  // Only Enter changed the text, so exactly one EN_CHANGE arrives.
  EXPECT_EQ(TakeCommands(), std::vector<Command>{Notified(30, EN_CHANGE, lines)});
  char text[8] = {};
  GetWindowTextA(lines, text, sizeof text);
  EXPECT_EQ(std::string(text), "\r\n");  // Enter made a line; Esc typed nothing
}

TEST_F(DialogKeys, MnemonicsClickButtonsAndStaticsFocusTheirControl) {
  struct Case {
    const char* what;
    HWND focus;
    UINT message;
    WPARAM key;
    std::vector<Command> heard;
    HWND focusAfter;
    // The cases share the edit, so its length carries from one case to the next.
    int nameLength;  // the edit's text length after
  };
  const Case cases[] = {
      {"a letter on a button", ok, WM_CHAR, 'c', {Clicked(IDCANCEL, cancel)}, ok, 3},
      {"upper case too", ok, WM_CHAR, 'A', {Clicked(IDOK, ok)}, ok, 3},
      {"a letter in the edit is typed", name, WM_CHAR, 'c', {Notified(21, EN_CHANGE, name)},
       name, 4},
      {"Alt and the letter in the edit", name, WM_SYSKEYDOWN, 'C',
       {Clicked(IDCANCEL, cancel)}, name, 4},
      {"a hidden button's letter", ok, WM_CHAR, 'o', {}, ok, 4},
      {"a disabled button's letter", ok, WM_CHAR, 'd', {}, ok, 4},
      {"the static's letter", ok, WM_CHAR, 'n', {}, name, 4},
  };
  // The caret goes to the end so the letter typed in the third case makes the text 4 long.
  SendMessageA(name, EM_SETSEL, 3, 3);
  for (const Case& c : cases) {
    // A plain letter on a button is a mnemonic (c clicks Cancel, even upper case A clicks OK) and
    // the focus stays put; in the edit the same letter is typed, and only Alt with it clicks.
    SetFocus(c.focus);
    EXPECT_TRUE(Key(c.message, c.key)) << c.what;
    EXPECT_EQ(TakeCommands(), c.heard) << c.what;
    // The static's letter n clicks nothing and moves the focus on to the edit, the next control
    // after it.
    EXPECT_EQ(GetFocus(), c.focusAfter) << c.what;
    EXPECT_EQ(GetWindowTextLengthA(name), c.nameLength) << c.what;
  }
}

TEST_F(DialogKeys, ArrowsMoveBetweenButtonsAndOtherMessagesAreDispatched) {
  // From ok, Right skips the disabled button to cancel; Down wraps past the hidden button back to
  // ok; Left goes back to cancel.
  SetFocus(ok);
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_RIGHT));
  EXPECT_EQ(GetFocus(), cancel);
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_DOWN));  // wraps, past the hidden one
  EXPECT_EQ(GetFocus(), ok);
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_LEFT));
  EXPECT_EQ(GetFocus(), cancel);
  // The edit wants its arrows.
  SetFocus(name);
  // The edit's WM_GETDLGCODE includes DLGC_WANTARROWS, so Left stays with it.
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_LEFT));
  EXPECT_EQ(GetFocus(), name);
  // Any other message of the dialog is dispatched; one of another window is not its.
  MSG mine{dialog, WM_USER + 5, 1, 2, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageA(dialog, &mine));
  EXPECT_EQ(TakeCommands(), (std::vector<Command>{{1, 2}}));
  // Another window of the same class: its message is not the dialog's, so it is neither handled
  // nor dispatched, and a null MSG is refused too.
  HWND other = CreateWindowA("ControlsDialog", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
  MSG theirs{other, WM_USER + 5, 3, 4, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageA(dialog, &theirs));
  EXPECT_FALSE(IsDialogMessageA(dialog, nullptr));
  EXPECT_TRUE(TakeCommands().empty());
  DestroyWindow(other);
}

// --- list boxes ---------------------------------------------------------------------

class ListBox : public Controls {
protected:
  void SetUp() override {
    Controls::SetUp();
    // The list is first made 10 high only to ask its row height, then sized to four rows plus one
    // border pixel above and below; with a row of r pixels the window is 4r + 2 high.
    list = Child("listbox", "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 9, 10, 10, 120, 10);
    row = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    MoveWindow(list, 10, 10, 120, 4 * row + 2, TRUE);  // four rows show inside the border
  }
  // Rows "fila n" at the end.
  void Add(int count) {
    // Numbering continues from the current count; without LBS_SORT each LB_ADDSTRING returns the
    // new row's index, which must equal i.
    const LRESULT first = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = first; i < first + count; ++i) {
      const std::string text = "fila " + std::to_string(i);
      EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())), i);
    }
  }
  std::string Text(int index) {
    char text[64] = {};
    const LRESULT n = SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(text));
    // The returned length is used rather than the terminator; "<LB_ERR>" marks a row that does not
    // exist.
    return n == LB_ERR ? "<LB_ERR>" : std::string(text, static_cast<size_t>(n));
  }
  LRESULT Selected() { return SendMessageA(list, LB_GETCURSEL, 0, 0); }
  LRESULT Top() { return SendMessageA(list, LB_GETTOPINDEX, 0, 0); }

  HWND list = nullptr;
  int row = 0;
};

TEST_F(ListBox, RowsAreTheFontsLineHeightPlusTwo) {
  TEXTMETRICA metrics{};
  HDC dc = GetDC(list);
  GetTextMetricsA(dc, &metrics);
  ReleaseDC(list, dc);
  // A row is the font's tmHeight plus 2.
  EXPECT_EQ(row, metrics.tmHeight + 2);
}

TEST_F(ListBox, StringsAreAddedInsertedDeletedAndRead) {
  // Rows become fila 0, nueva, fila 1, fila 2; index -1 appends final at 4, while index 9, past
  // the end, is refused.
  Add(3);
  EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("nueva")), 1);
  EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>("final")),
            4);
  EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(Text(1), "nueva");
  EXPECT_EQ(Text(4), "final");
  EXPECT_EQ(Text(5), "<LB_ERR>");
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 1, 0), 5);
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 5, 0), LB_ERR);
  // The selection follows its row through inserts and deletes.
  EXPECT_EQ(Selected(), LB_ERR);
  // Selecting index 2 (fila 1); inserting above it moves it to 3, and deleting row 0 (which
  // returns the 5 rows left) brings it back to 2.
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 2, 0), 2);
  SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("primera"));
  EXPECT_EQ(Selected(), 3);
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 5);
  EXPECT_EQ(Selected(), 2);
  // Deleting the selected row leaves no selection; with 4 rows left, index 4 no longer exists.
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 2, 0), 4);
  EXPECT_EQ(Selected(), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 4, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 4, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), 1);
  // Index -1 clears the selection and still returns LB_ERR.
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
  EXPECT_EQ(Selected(), LB_ERR);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Text(0), "<LB_ERR>");
  // What the program does is no user's choice: the parent heard nothing.
  EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(ListBox, KeysMoveTheSelectionKeepItInSightAndTellTheParent) {
  Add(10);
  SetFocus(list);
  const Command change = Notified(9, LBN_SELCHANGE, list);
  struct Case {
    WPARAM key;
    LRESULT selected, top;
    bool heard;
  };
  // With four rows shown a page moves three: from 0 Page Down gives 3 with top 0, then 6 with top
  // 3 so row 6 is the last shown; End gives 9 with top 6; Page Up gives 6, then 3, each scrolled
  // to the top.
  const Case cases[] = {
      {VK_DOWN, 0, 0, true},   // from no selection: the first row
      {VK_DOWN, 1, 0, true},   {VK_UP, 0, 0, true},
      {VK_UP, 0, 0, false},    // already at the top: no change
      {VK_NEXT, 3, 0, true},   // a page is the rows shown less one
      {VK_NEXT, 6, 3, true},   {VK_END, 9, 6, true},
      {VK_END, 9, 6, false},   {VK_PRIOR, 6, 6, true},
      {VK_PRIOR, 3, 3, true},  {VK_HOME, 0, 0, true},
  };
  for (const Case& c : cases) {
    win32::test::PressKey(c.key);
    EXPECT_EQ(Selected(), c.selected) << c.key;
    EXPECT_EQ(Top(), c.top) << c.key;
    EXPECT_EQ(TakeCommands(), c.heard ? std::vector<Command>{change} : std::vector<Command>{})
        << c.key;
  }
  // Without LBS_NOTIFY the parent hears nothing.
  SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) & ~static_cast<LONG>(LBS_NOTIFY));
  win32::test::PressKey(VK_DOWN);
  EXPECT_EQ(Selected(), 1);
  EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(ListBox, AClickSelectsADoubleClickTellsTheParent) {
  Add(10);
  // The list sits at dialog client (10, 10) and its client area begins one border pixel in, at
  // screen (111, 111); x 140 is client x 29.
  SendMessageA(list, LB_SETTOPINDEX, 2, 0);
  // The list's client area starts at (111, 111) on the screen (its border).
  const int x = 140, rowY = 111 + row + row / 2;  // the second row shown
  win32::test::SendMouse(WM_LBUTTONDOWN, x, rowY);
  win32::test::SendMouse(WM_LBUTTONUP, x, rowY);
  EXPECT_EQ(GetFocus(), list);
  EXPECT_EQ(Selected(), 3);
  EXPECT_EQ(TakeCommands(), std::vector<Command>{Notified(9, LBN_SELCHANGE, list)});
  // The double click sends only LBN_DBLCLK, since the selection stays on row 3.
  win32::test::SendMouse(WM_LBUTTONDBLCLK, x, rowY);
  win32::test::SendMouse(WM_LBUTTONUP, x, rowY);
  EXPECT_EQ(TakeCommands(), std::vector<Command>{Notified(9, LBN_DBLCLK, list)});
  EXPECT_EQ(GetCapture(), nullptr);
  // Below the last row: nothing is chosen.
  SendMessageA(list, LB_DELETESTRING, 9, 0);
  SendMessageA(list, LB_DELETESTRING, 8, 0);
  SendMessageA(list, LB_SETTOPINDEX, 5, 0);
  EXPECT_EQ(Top(), 4);  // the last page is kept full
  // Two pixels above the client area's bottom is inside the fourth shown row, which is row 7.
  win32::test::SendMouse(WM_LBUTTONDOWN, x, 111 + 4 * row - 2);
  win32::test::SendMouse(WM_LBUTTONUP, x, 111 + 4 * row - 2);
  EXPECT_EQ(Selected(), 7);
  EXPECT_EQ(TakeCommands(), std::vector<Command>{Notified(9, LBN_SELCHANGE, list)});
}

TEST_F(ListBox, TheWheelAndTheScrollBarMoveTheRows) {
  Add(2);
  // Two rows fit: no bar.
  EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
  Add(8);
  EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(list, SB_VERT, &info);
  EXPECT_EQ(std::make_pair(info.nMin, info.nMax), std::make_pair(0, 9));
  EXPECT_EQ(info.nPage, 4u);
  // The negative delta, packed into the high word as a WORD, scrolls down: one notch moves three
  // rows, to top 3.
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(Top(), 3);
  GetScrollInfo(list, SB_VERT, &info);
  EXPECT_EQ(info.nPos, 3);
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
  // Two notches would reach 9, but the top stops at 6, ten rows less the four shown.
  EXPECT_EQ(Top(), 6);  // no further than the last page
  SendMessageA(list, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(Top(), 5);
  // From 5, SB_PAGEUP goes to 1.
  SendMessageA(list, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(Top(), 1);
  SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(Top(), 6);
  EXPECT_EQ(Selected(), LB_ERR);  // scrolling chooses nothing
  EXPECT_TRUE(TakeCommands().empty());
}

// --- the edit control's EN_CHANGE ------------------------------------------------------------

TEST_F(Controls, AnEditTellsItsParentOfEveryChangeOfItsText) {
  // The cases share one edit and clipboard: "abc" plus d makes "abcd"; Left moves only the caret;
  // after selecting all, cut empties the text, so Backspace has nothing to remove; paste restores
  // it, undo takes it back, and "x" replaces what is selected.
  HWND edit = Child("edit", "abc", WS_TABSTOP, 12, 10, 10, 150, 20);
  const std::vector<Command> change{Notified(12, EN_CHANGE, edit)};
  SetFocus(edit);
  struct Case {
    const char* what;
    void (*act)(HWND edit);
    bool heard;
  };
  const Case cases[] = {
      {"a typed character", [](HWND) { win32::test::TypeText("d"); }, true},
      {"the caret moved", [](HWND) { win32::test::PressKey(VK_LEFT); }, false},
      {"a selection", [](HWND e) { SendMessageA(e, EM_SETSEL, 0, -1); }, false},
      {"cut", [](HWND e) { SendMessageA(e, WM_CUT, 0, 0); }, true},
      {"backspace with nothing before the caret", [](HWND) { win32::test::PressKey(VK_BACK); },
       false},
      {"paste", [](HWND e) { SendMessageA(e, WM_PASTE, 0, 0); }, true},
      {"undo", [](HWND e) { SendMessageA(e, EM_UNDO, 0, 0); }, true},
      {"WM_SETTEXT", [](HWND e) { SetWindowTextA(e, "nuevo"); }, true},
      {"EM_REPLACESEL", [](HWND e) { SendMessageA(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("x")); },
       true},
      {"EM_REPLACESEL with nothing", [](HWND e) { SendMessageA(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("")); },
       false},
  };
  for (const Case& c : cases) {
    c.act(edit);
    EXPECT_EQ(TakeCommands(), c.heard ? change : std::vector<Command>{}) << c.what;
  }
  // A single-line edit lacks DLGC_WANTALLKEYS; the multi-line one has it, which is why it keeps
  // Enter, Tab and Esc.
  EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0),
            DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  HWND lines = Child("edit", "", ES_MULTILINE, 13, 10, 40, 150, 40);
  EXPECT_EQ(SendMessageA(lines, WM_GETDLGCODE, 0, 0),
            DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS);
}

// --- what a person sees -----------------------------------------------------------------

constexpr uint32_t kFace = 0xF0F0F0, kLight = 0xFFFFFF, kDark = 0x696969, kShadow = 0xA0A0A0,
                   kBlack = 0x000000, kGrey = 0x6D6D6D, kHighlight = 0x3399FF;

struct Pixel {
  const char* what;
  int x, y;  // in the dialog's client area
  uint32_t color;
};

void ExpectPixels(HWND dialog, const std::vector<Pixel>& pixels) {
  // The width check stops the function before any pixel is read from a canvas that is not the
  // dialog's whole 300-pixel client area.
  const display::Canvas shot = win32::test::Snapshot(dialog);
  ASSERT_EQ(shot.width, 300);
  for (const Pixel& p : pixels) {
    EXPECT_EQ(shot.At(p.x, p.y), p.color) << p.what << " at " << p.x << "," << p.y;
  }
}

// The mnemonic's underline lies one pixel below the base line.
int UnderlineY(HWND control, int top) {
  TEXTMETRICA metrics{};
  HDC dc = GetDC(control);
  GetTextMetricsA(dc, &metrics);
  ReleaseDC(control, dc);
  // The metrics come from the control's own device context, so the ascent is measured in the font
  // that control uses.
  return top + metrics.tmAscent + 1;
}

TEST_F(Controls, ButtonsShowTheirEdgeAndTheFrameOfTheButtonEnterClicks) {
  // 80 x 24 each, side by side, at y 10; the edge lies inside a border of
  // one pixel, black on the button Enter clicks.
  HWND def = Child("button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 10, 10, 80, 24);
  HWND plain = Child("button", "No", WS_TABSTOP, 7, 100, 10, 80, 24);
  HWND off = Child("button", "Off", WS_DISABLED, 8, 190, 10, 80, 24);
  HWND edit = Child("edit", "", WS_TABSTOP | WS_BORDER, 9, 10, 50, 80, 20);
  // With the focus in the edit, Enter would click the default button, so it carries the frame.
  SetFocus(edit);
  ExpectPixels(dialog, {
                           {"the default button's frame", 10, 10, kBlack},
                           {"its frame, bottom right", 89, 33, kBlack},
                           {"its edge inside the frame", 11, 11, kLight},
                           {"its dark edge inside the frame", 88, 32, kDark},
                           {"its face", 13, 13, kFace},
                           {"a plain button's border, where a frame would be", 100, 10, kFace},
                           {"its light edge inside it", 101, 11, kLight},
                           {"its dark edge", 178, 32, kDark},
                           {"its face", 102, 12, kFace},
                       });
  // The focus on a plain button moves the frame to it.
  SetFocus(plain);
  ExpectPixels(dialog, {
                           {"the default button without the frame", 10, 10, kFace},
                           {"its edge where it was", 11, 11, kLight},
                           {"the focused button's frame", 100, 10, kBlack},
                           {"its edge", 101, 11, kLight},
                       });
  // Held down: the edges swap.
  SendMessageA(plain, BM_SETSTATE, TRUE, 0);
  ExpectPixels(dialog, {{"pushed: shadow at the top left", 101, 11, kShadow},
                        {"pushed: light at the bottom right", 178, 32, kLight}});
  SendMessageA(plain, BM_SETSTATE, FALSE, 0);
  // Text: the mnemonic's underline in the text colour, grey when disabled.
  SetWindowTextA(def, "&M");
  SetWindowTextA(off, "&M");
  TEXTMETRICA metrics{};
  HDC dc = GetDC(def);
  GetTextMetricsA(dc, &metrics);
  SIZE size{};
  GetTextExtentPoint32A(dc, "M", 1, &size);
  ReleaseDC(def, dc);
  // The text is centred: an M 10 wide would give left 35, so the pixel checked on the default
  // button would be x 46, just inside the letter.
  const int left = (80 - size.cx) / 2, top = (24 - metrics.tmHeight) / 2;
  // The button's top of 10 is added to the centred line top and the ascent, one pixel below the
  // base line.
  const int underline = 10 + top + metrics.tmAscent + 1;
  ExpectPixels(dialog, {{"the default button's underline", 10 + left + 1, underline, kBlack},
                        {"the disabled button's underline", 190 + left + 1, underline, kGrey}});
}

TEST_F(Controls, StaticsDrawInTheColoursTheirParentGives) {
  HWND plain = Child("static", "&Nombre", SS_LEFT, 4, 10, 10, 100, 20);
  // The three statics are 20 high at y 10, 40 and 70; only id 5 is coloured by DialogProc, and
  // SS_NOPREFIX draws the ampersand instead of an underline.
  Child("static", "&Nombre", SS_LEFT, 5, 10, 40, 100, 20);
  Child("static", "&Nombre", SS_NOPREFIX, 6, 10, 70, 100, 20);
  // The brush is set after creation, and the snapshot's painting asks for it; (109, 29) is the
  // last pixel of the first static.
  g_staticBrush = CreateSolidBrush(RGB(255, 0, 0));
  const int line = UnderlineY(plain, 0);
  ExpectPixels(dialog, {
                           {"the default background", 109, 29, kFace},
                           {"the default underline", 11, 10 + line, kBlack},
                           {"the parent's brush", 109, 59, 0xFF0000},
                           {"the parent's text colour", 11, 40 + line, 0x0000FF},
                           {"no underline with SS_NOPREFIX", 11, 70 + line, kFace},
                       });
  // SetWindowTextA paints again.
  SetWindowTextA(plain, "");
  ExpectPixels(dialog, {{"the underline is gone", 11, 10 + line, kFace}});
  DeleteObject(g_staticBrush);
  // Cleared so DialogProc stops handing out the deleted brush.
  g_staticBrush = nullptr;
}

TEST_F(ListBox, TheSelectedRowIsHighlightedWhileTheListHasTheFocus) {
  Add(3);
  HWND edit = Child("edit", "", WS_TABSTOP, 20, 10, 150, 80, 20);
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  SetFocus(list);
  // The list's client area starts at (11, 11): its sunken border around it.
  const int y1 = 11 + row + 1;
  // The sunken border draws its shadow at the top left and its light along the bottom, one pixel
  // below the four rows; (128, y1) is the last client pixel of the selected row.
  ExpectPixels(dialog, {
                           {"the border's shadow", 10, 10, kShadow},
                           {"the border's light", 50, 10 + 4 * row + 1, kLight},
                           {"the background", 12, 12, 0xFFFFFF},
                           {"the selected row", 12, y1, kHighlight},
                           {"the selected row's end", 128, y1, kHighlight},
                       });
  SetFocus(edit);
  // Once the edit has the focus, the selected row shows the face colour.
  ExpectPixels(dialog, {{"without the focus", 12, y1, kFace}});
}

// The DC brush fills in the colour the context gives it.
TEST(DcBrush, FillsInTheContextsColour) {
  // A one-by-four bitmap in a memory DC gives two pixels for each fill.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 1);
  SelectObject(dc, bitmap);
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
  const RECT first{0, 0, 2, 1}, second{2, 0, 4, 1};
  FillRect(dc, &first, brush);  // white at first
  // SetDCBrushColor returns the previous colour; the stock DC brush picks up the new colour at the
  // next fill without being selected again.
  EXPECT_EQ(SetDCBrushColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
  FillRect(dc, &second, brush);
  EXPECT_EQ(SetDCBrushColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
  // Pixels come back as 0xRRGGBB, so RGB(1, 2, 3) reads as 0x010203.
  EXPECT_EQ(win32::test::BitmapPixels(bitmap),
            (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0x010203, 0x010203}));
  // A handle that is no device context gives CLR_INVALID.
  EXPECT_EQ(SetDCBrushColor(reinterpret_cast<HDC>(0x1234), 0), CLR_INVALID);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

}  // namespace
