// The console's window on a real display (a display test, run under Xvfb):
// a .py file dropped on the input pane from the display becomes its execfile
// line, and an output pane that gains many lines shows its end.
#include "console/tests/console_fixture.h"
#include "console/execfile_line.h"
#include "platform/display/display.h"

#include <chrono>
#include <thread>

namespace {

using namespace console_test;

void Serve(int milliseconds) { win32::test::ServeMessagesFor(milliseconds); }

class ConsoleScreenTest : public ConsoleTest {
protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ASSERT_EQ(display::CurrentMode(), display::Mode::Screen) << display::StartError();
    console = AsWindow(Make("Consola", nullptr, 30, 40, 400, 300));
    ASSERT_NE(console, nullptr);
    id = win32::test::DisplayWindowOf(console->GetWindow());
    ASSERT_NE(id, 0u);
    // The input pane opened: the splitter dragged from the bottom to the middle.
    win32::test::SendMouse(WM_LBUTTONDOWN, 30 + 200, 40 + 296);
    win32::test::SendMouse(WM_MOUSEMOVE, 30 + 200, 40 + 150);
    win32::test::SendMouse(WM_LBUTTONUP, 30 + 200, 40 + 150);
    Serve(100);
  }
  void TearDown() override {
    DestroyConsole(console);
    ConsoleTest::TearDown();
  }
  V_ConsoleWindow* console = nullptr;
  display::WindowId id = 0;
};

TEST_F(ConsoleScreenTest, APyFileDroppedOnTheInputPaneBecomesItsExecfileLine) {
  struct Case {
    const char* path;
    bool taken;
  };
  const Case cases[] = {
      {"/tmp/some dir/start.py", true},
      {"/tmp/UPPER.PY", true},
      {"/tmp/notes.txt", false},
  };
  for (const Case& c : cases) {
    SetWindowTextA(console->GetInputPane(), "");
    win32::test::DropFromDisplay(console->GetWindow(), 100, 250, c.path);  // on the input pane
    Serve(150);
    EXPECT_EQ(TextOf(console->GetInputPane()), c.taken ? velto::console::ExecfileLine(c.path) : "") << c.path;
  }
}

TEST_F(ConsoleScreenTest, AnOutputPaneThatGainsLinesShowsItsEnd) {
  ASSERT_EQ(console->Open(), 1u);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(console->Message(vararg("line %d\n", i)), 1u);
  UpdateWindow(console->GetWindow());
  display::Canvas shot;
  ASSERT_TRUE(display::Screenshot(id, &shot));
  // The output pane's vertical scroll bar: the thumb (the face colour) sits
  // at the bottom of the track, just above the arrow (rows 113 to 128, above
  // the horizontal bar); the track shows at the top.
  const int barX = 400 - 1 - 8;
  EXPECT_EQ(shot.At(barX, 109), 0xF0F0F0u);
  EXPECT_EQ(shot.At(barX, 25), 0xE8E8E8u);
  // The last line is drawn just above the horizontal bar: ink there.
  int ink = 0;
  for (int y = 95; y < 125; ++y) {
    for (int x = 2; x < 100; ++x) ink += shot.At(x, y) < 0x808080 ? 1 : 0;
  }
  EXPECT_GT(ink, 20);
  // The tests' snapshot shows what the display shows.
  EXPECT_TRUE(win32::test::Snapshot(console->GetWindow()).pixels == shot.pixels);
  if (HasFailure()) display::SaveBmp(shot, "output_pane.bmp");
}

TEST_F(ConsoleScreenTest, TheSplitterShowsTheConsolesOwnCursor) {
  struct Case {
    int y;
    bool splitter;
  };
  const Case cases[] = {{146, true}, {60, false}, {146, true}, {250, false}};
  display::CursorId splitter = 0;
  for (const Case& c : cases) {
    display::Event move;
    move.kind = display::EventKind::MouseMove;
    move.window = id;
    move.x = 200;
    move.y = c.y;
    display::PostEvent(move);
    Serve(60);
    const display::CursorId shown = display::CurrentCursor();
    if (c.splitter) {
      EXPECT_NE(shown, 0u) << c.y;  // made from the console's resource table
      if (splitter) {
        EXPECT_EQ(shown, splitter) << "made once";
      }
      splitter = shown;
    } else {
      EXPECT_NE(shown, splitter) << c.y;  // the panes' own cursors
    }
  }
}

}  // namespace
