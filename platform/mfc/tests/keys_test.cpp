// The framework's test facade at the keyboard: keys pressed through it come
// as a person's keys come from the display, through the window system's one
// translation and the frame's thread's loop: the modifiers held as a person
// holds them (the left key and the generic one), the lock keys toggled by
// their presses (the status bar's lock indicators follow), Alt noted for the
// menu bar, text typed as the display brings it.
#include "platform/mfc/mfc.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr UINT kResource = 701;
constexpr UINT kCommand = 40001;

struct Message {
  UINT message;
  WPARAM wParam;
  bool shift, leftShift, control, alt;  // held in GetKeyState while it is handled
  bool operator==(const Message&) const = default;
};
std::vector<Message> g_messages;  // the view's key messages
std::string g_typed;              // the view's characters
std::vector<UINT> g_commands;     // the frame's

void PrintTo(const Message& m, std::ostream* out) {
  *out << "{" << m.message << ", " << m.wParam << ", " << m.shift << m.leftShift << m.control
       << m.alt << "}";
}

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The view records its keyboard messages, with the key state each finds.
struct RecordingView : CView {
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
        message == WM_SYSKEYUP) {
      g_messages.push_back({message, wParam, Held(VK_SHIFT), Held(VK_LSHIFT), Held(VK_CONTROL),
                            Held(VK_MENU)});
    }
    if (message == WM_CHAR) g_typed += static_cast<char>(wParam);
    return CView::WindowProc(message, wParam, lParam);
  }
};

// A frame with a menu bar of two pop-ups, an accelerator (Ctrl+Shift+K) and
// a status bar with the Caps Lock and Num Lock indicators; it records the
// commands it gets.
struct KeyFrame : CFrameWnd {
  CStatusBar status;
  int OnCreate() override {
    static const UINT indicators[] = {0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    return status.Create(this) && status.SetIndicators(indicators, 3) ? 0 : -1;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) g_commands.push_back(LOWORD(wParam));
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

class FacadeKeys : public ::testing::Test {
protected:
  void SetUp() override {
    AfxSetUiThread();
    mfc::RegisterString(ID_INDICATOR_CAPS, "MAY");
    mfc::RegisterString(ID_INDICATOR_NUM, "NUM");
    mfc::RegisterMenu(kResource, {{"&Archivo", 0, {{"&Nuevo", kCommand, {}}}},
                                  {"&Ver", 0, {{"&Barra", kCommand + 1, {}}}}});
    mfc::RegisterAccelerators(kResource, {{FCONTROL | FSHIFT, 'K', kCommand}});
    frame = new KeyFrame;
    CCreateContext context;
    context.m_pNewViewClass = [] { return new RecordingView; };
    ASSERT_TRUE(frame->LoadFrame(kResource, &context, 320, 200));
    frame->ShowWindow(SW_SHOW);
    view = frame->GetActiveView()->m_hWnd;
    ASSERT_EQ(view, GetFocus());
    g_messages.clear();
    g_commands.clear();
    g_typed.clear();
  }
  void TearDown() override {
    delete frame;
    AfxPumpMessages();
  }

  // Dark pixels in the status bar (the text of the lock indicators that are on).
  int StatusBarTextPixels() {
    const CBitmap& picture = mfc::test::Snapshot(*frame);
    const CRect bar = mfc::test::StatusBarRect(*frame);
    int dark = 0;
    for (int y = bar.top; y < bar.bottom; ++y) {
      for (int x = bar.left; x < bar.right; ++x) {
        const COLORREF pixel = picture.Pixel(x, y);
        dark += GetRValue(pixel) < 80 && GetGValue(pixel) < 80 && GetBValue(pixel) < 80;
      }
    }
    return dark;
  }

  KeyFrame* frame = nullptr;
  HWND view = nullptr;
};

// Shift, Ctrl and Alt come down before the key and go up after it, left and
// generic key alike, as a person holds them; Alt makes the key a system key.
TEST_F(FacadeKeys, ModifiersArePressedAroundTheKeyAsAPersonHoldsThem) {
  mfc::test::PressKey(*frame, 'Q', FSHIFT);
  mfc::test::PressKey(*frame, 'Q', FCONTROL);
  mfc::test::PressKey(*frame, VK_F1 + 4, FALT);
  const std::vector<Message> expected = {
      //           shift  left   ctrl   alt
      {WM_KEYDOWN, VK_SHIFT, true, true, false, false},
      {WM_KEYDOWN, 'Q', true, true, false, false},
      {WM_KEYUP, 'Q', true, true, false, false},
      {WM_KEYUP, VK_SHIFT, false, false, false, false},
      {WM_KEYDOWN, VK_CONTROL, false, false, true, false},
      {WM_KEYDOWN, 'Q', false, false, true, false},
      {WM_KEYUP, 'Q', false, false, true, false},
      {WM_KEYUP, VK_CONTROL, false, false, false, false},
      {WM_SYSKEYDOWN, VK_MENU, false, false, false, true},
      {WM_SYSKEYDOWN, VK_F1 + 4, false, false, false, true},
      {WM_SYSKEYUP, VK_F1 + 4, false, false, false, true},
      {WM_KEYUP, VK_MENU, false, false, false, false},
  };
  EXPECT_EQ(expected, g_messages);
  EXPECT_FALSE(Held(VK_SHIFT) || Held(VK_LSHIFT) || Held(VK_CONTROL) || Held(VK_MENU));
}

// Caps Lock pressed through the facade turns its lock on, and the status
// bar's "MAY" shows; a second press turns it off. Num Lock alike.
TEST_F(FacadeKeys, LockKeysToggleAndTheStatusBarFollows) {
  ASSERT_EQ(0, GetKeyState(VK_CAPITAL) & 1);
  const int off = StatusBarTextPixels();
  mfc::test::PressKey(*frame, VK_CAPITAL);
  EXPECT_EQ(1, GetKeyState(VK_CAPITAL) & 1);
  EXPECT_GT(StatusBarTextPixels(), off + 10);  // "MAY"
  mfc::test::PressKey(*frame, VK_CAPITAL);
  EXPECT_EQ(0, GetKeyState(VK_CAPITAL) & 1);
  EXPECT_EQ(off, StatusBarTextPixels());
  mfc::test::PressKey(*frame, VK_NUMLOCK);
  EXPECT_EQ(1, GetKeyState(VK_NUMLOCK) & 1);
  mfc::test::PressKey(*frame, VK_NUMLOCK);
  EXPECT_EQ(0, GetKeyState(VK_NUMLOCK) & 1);
}

// Alt pressed and released alone selects the menu bar's first item, as it
// does for a person; Down then opens its pop-up, and Esc closes a level at a
// time. Alt with a letter opens that pop-up at once.
TEST_F(FacadeKeys, AltAloneSelectsTheMenuBar) {
  using mfc::test::PressKeys;
  EXPECT_EQ((std::vector<int>{0, 0, 0, -1}),
            PressKeys(*frame, {{VK_MENU}, {VK_DOWN}, {VK_ESCAPE}, {VK_ESCAPE}}));
  EXPECT_EQ((std::vector<int>{1, 1, -1}),
            PressKeys(*frame, {{'V', FALT}, {VK_ESCAPE}, {VK_ESCAPE}}));
  // Alt held with the letter: the letter, not Alt alone, counts.
  EXPECT_EQ((std::vector<int>{-1}), PressKeys(*frame, {{'Q', FALT}}));
}

// The frame's accelerators see the keys first, with the modifiers held.
TEST_F(FacadeKeys, AcceleratorsTakeTheKeysWithTheirModifiers) {
  mfc::test::PressKey(*frame, 'K', FCONTROL | FSHIFT);
  mfc::test::PressKey(*frame, 'K', FCONTROL);
  EXPECT_EQ(std::vector<UINT>{kCommand}, g_commands);
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const Message& m : g_messages) keys.emplace_back(m.message, m.wParam);
  // The accelerator's key down does not reach the view; Ctrl+K alone does.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, VK_CONTROL}, {WM_KEYUP, 'K'},
      {WM_KEYUP, VK_CONTROL}, {WM_KEYUP, VK_SHIFT},     {WM_KEYDOWN, VK_CONTROL},
      {WM_KEYDOWN, 'K'},      {WM_KEYUP, 'K'},          {WM_KEYUP, VK_CONTROL}};
  EXPECT_EQ(expected, keys);
}

// Typed text reaches the focus window as the display brings it (UTF-8
// becomes Latin-1 characters); Enter makes its character.
TEST_F(FacadeKeys, TypedTextArrivesAsCharacters) {
  mfc::test::TypeText(*frame, "a\xC3\xB1 b");
  mfc::test::PressKey(*frame, VK_RETURN);
  EXPECT_EQ("a\xF1 b\r", g_typed);
}

}  // namespace
