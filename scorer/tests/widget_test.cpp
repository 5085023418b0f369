// Widgets, rectangles, frames, grids and lists, observed through the
// recording device.
#include "scorer/gridwidget.h"
#include "scorer/rasterdevice.h"
#include "testing/embedded_python.h"
#include "testing/recording_channel.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using velto::testing::CapturedMessages;
using velto::testing::RecordingRasterDevice;
using velto::testing::ScopedRasterDevice;
using Calls = std::vector<std::string>;
using W = V_Widget;

// Each test records raster calls through the installed device and captures the widgets' printed
// messages; Take() returns the captured text and clears it, so each assertion sees only new
// messages.
class WidgetTest : public ::testing::Test {
protected:
  RecordingRasterDevice device;
  ScopedRasterDevice guard{&device};
  CapturedMessages messages;
};

// A solid rectangle of a given fill colour, to tell widgets apart in the log.
std::unique_ptr<V_RectWidget> Solid(const char* name, int w, int h, int red) {
  // The red channel is the only one that varies, so a log entry such as SetFillColor(3,0,0) names
  // the widget that was drawn.
  auto r = std::make_unique<V_RectWidget>(nullptr, name, w, h);
  r->SetSolid(1);
  r->SetColor(red, 0, 0);
  return r;
}

// --- placement ---------------------------------------------------------------

struct PlacementCase {
  // The label is streamed into each failure message to name the case.
  const char* label;
  float x, y;
  W::PosHIndicator hi;
  W::PosHAnchor ha;
  W::PosVIndicator vi;
  W::PosVAnchor va;
  float expectedX, expectedY;  // in a 200 x 100 frame, child 20 x 10
};

TEST_F(WidgetTest, PlacementByIndicatorAndAnchor) {
  // Worked examples in the 200 x 100 frame with a 20 x 10 child: AbsoluteRight with a Right anchor
  // gives x = 200 - 10 - 20 = 170, and AbsoluteTop with VCenter gives y = 5 - 10 / 2 = 0. Relative
  // 0.5 with centring gives 100 - 10 = 90 and 50 - 5 = 45. AbsoluteBottom with Top gives y = 100 -
  // 3 = 97, and HCenter at 3 gives x = 3 - 10 = -7.
  const PlacementCase cases[] = {
      {"abs right, right / abs top, vcenter", 10, 5, W::V_FR_AbsoluteRight, W::V_FR_Right,
       W::V_FR_AbsoluteTop, W::V_FR_VCenter, 170, 0},
      {"abs left, left / abs top, top", 10, 5, W::V_FR_AbsoluteLeft, W::V_FR_Left,
       W::V_FR_AbsoluteTop, W::V_FR_Top, 10, 5},
      {"relative half, centre / relative half, centre", 0.5f, 0.5f, W::V_FR_HRelative,
       W::V_FR_HCenter, W::V_FR_VRelative, W::V_FR_VCenter, 90, 45},
      {"abs right, left / abs bottom, bottom", 30, 20, W::V_FR_AbsoluteRight, W::V_FR_Left,
       W::V_FR_AbsoluteBottom, W::V_FR_Bottom, 170, 70},
      {"abs left, centre / abs bottom, top", 3, 3, W::V_FR_AbsoluteLeft, W::V_FR_HCenter,
       W::V_FR_AbsoluteBottom, W::V_FR_Top, -7, 97},
      {"fractions are kept in the slot", 10.75f, 0.25f, W::V_FR_AbsoluteLeft, W::V_FR_Left,
       W::V_FR_AbsoluteTop, W::V_FR_Top, 10.75f, 0.25f},
  };
  for (const PlacementCase& c : cases) {
    // A fresh frame and child for each case, so no slot from an earlier case affects slot 0.
    V_FrameWidget frame(nullptr, "F", 200, 100);
    V_RectWidget child(nullptr, "C", 20, 10);
    ASSERT_EQ(1u, frame.AddWidget(&child, c.x, c.y, c.hi, c.ha, c.vi, c.va));
    EXPECT_EQ(c.expectedX, frame.GetSlot(0)->currentX) << c.label;
    EXPECT_EQ(c.expectedY, frame.GetSlot(0)->currentY) << c.label;
    int px, py;
    child.GetPosition(px, py);
    // The slot keeps the float position, while the child's own position is the int conversion, so
    // 10.75 becomes 10.
    EXPECT_EQ(static_cast<int>(c.expectedX), px) << c.label;
    EXPECT_EQ(static_cast<int>(c.expectedY), py) << c.label;
    double gx, gy;
    // GetWidgetPosition reports the position given when adding, not the computed one: 170 is
    // stored in the slot, but 10 comes back here.
    EXPECT_EQ(1u, frame.GetWidgetPosition("C", gx, gy));
    EXPECT_EQ(static_cast<double>(c.x), gx);
    EXPECT_EQ(static_cast<double>(c.y), gy);
  }
  EXPECT_EQ("", messages.Take());
}

// Out-of-range enum values each log one message per axis for the mode and one for the anchor, then
// place as AbsoluteLeft/Left and AbsoluteTop/Top, leaving x = 10 and y = 5 unchanged.
TEST_F(WidgetTest, UnknownIndicatorsAndAnchorsFallBackToLeftAndTop) {
  V_FrameWidget frame(nullptr, "F", 200, 100);
  V_RectWidget child(nullptr, "C", 20, 10);
  frame.AddWidget(&child, 10, 5, static_cast<W::PosHIndicator>(7), static_cast<W::PosHAnchor>(9),
                  static_cast<W::PosVIndicator>(-1), static_cast<W::PosVAnchor>(3));
  EXPECT_EQ(10.0f, frame.GetSlot(0)->currentX);
  EXPECT_EQ(5.0f, frame.GetSlot(0)->currentY);
  EXPECT_EQ(
      "V_FrameWidget::SetWidgetHPosition() -> Widget with unknown position mode.\n"
      "V_FrameWidget::SetWidgetHPosition() -> Widget with unknown anchor mode.\n"
      "V_FrameWidget::SetWidgetVPosition() -> Widget with unknown position mode.\n"
      "V_FrameWidget::SetWidgetVPosition() -> Widget with unknown anchor mode.\n",
      messages.Take());
}

TEST_F(WidgetTest, MovesAndRemovals) {
  V_FrameWidget frame(nullptr, "F", 200, 100);
  V_RectWidget a(nullptr, "A", 20, 10), b(nullptr, "B", 20, 10);
  frame.AddWidget(&a, 10, 10, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame.AddWidget(&b, 10, 10, W::V_FR_AbsoluteRight, W::V_FR_Right, W::V_FR_AbsoluteTop, W::V_FR_Top);
  EXPECT_EQ(2, frame.nWidgets());
  // A move replaces the given position and recomputes the slot: A, placed from the left and top,
  // lands at 50.
  EXPECT_EQ(1u, frame.MoveWidgetTo("A", 50, 60));
  EXPECT_EQ(50.0f, frame.GetSlot(0)->currentX);
  // B sits at 200 - 10 - 20 = 170; a relative move of (5, -5) changes the given offsets to (15,
  // 5), so x becomes 200 - 15 - 20 = 165 and y becomes 5.
  EXPECT_EQ(1u, frame.MoveWidgetRel_Idx(1, 5, -5));
  EXPECT_EQ(165.0f, frame.GetSlot(1)->currentX);
  EXPECT_EQ(5.0f, frame.GetSlot(1)->currentY);
  EXPECT_EQ(1u, frame.MoveWidgetRel("A", 1, 1));
  EXPECT_EQ(1u, frame.MoveWidgetTo_Idx(1, 0, 0));
  // Misses return 0: an unknown name, index 2 when there are two slots, and index -1.
  EXPECT_EQ(0u, frame.MoveWidgetTo("Z", 0, 0));
  EXPECT_EQ(0u, frame.MoveWidgetTo_Idx(2, 0, 0));
  EXPECT_EQ(0u, frame.MoveWidgetRel_Idx(-1, 0, 0));
  EXPECT_EQ(&b, frame.GetWidget("B"));
  EXPECT_EQ(&a, frame.GetWidget_Idx(0));
  EXPECT_EQ(nullptr, frame.GetWidget("Z"));
  EXPECT_EQ(nullptr, frame.GetWidget_Idx(2));
  // The outputs are preset to 9 to show that a lookup miss writes 0 into both.
  double gx = 9, gy = 9;
  EXPECT_EQ(0u, frame.GetWidgetPosition("Z", gx, gy));
  EXPECT_EQ(0.0, gx);
  EXPECT_EQ(0.0, gy);
  EXPECT_EQ(0u, frame.RemoveWidget("Z", 1));
  EXPECT_EQ(0u, frame.RemoveWidget_Idx(5, 1));
  // Without del the record goes too (nothing could reach it); the child lives.
  EXPECT_EQ(1u, frame.RemoveWidget("A", 0));
  // After A is removed, B has moved to index 0.
  EXPECT_EQ(1u, frame.RemoveWidget_Idx(0, 1));
  EXPECT_EQ(0, frame.nWidgets());
  EXPECT_EQ("A", std::string(a.Id().String()));
}

// --- drawing -----------------------------------------------------------------

TEST_F(WidgetTest, FrameDrawsItselfThenChildrenLastAddedFirst) {
  // The frame fills its own rectangle first, at (100,200) to (100+200, 200+100). The children
  // follow in reverse order of adding: C at offset (5,6) becomes (105,206,115,216).
  auto frame = std::make_unique<V_FrameWidget>(nullptr, "F", 200, 100);
  frame->SetSolid(1);
  frame->SetColor(9, 9, 9);
  auto a = Solid("A", 10, 10, 1);
  auto b = Solid("B", 10, 10, 2);
  auto c = Solid("C", 10, 10, 3);
  frame->AddWidget(a.get(), 1, 2, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame->AddWidget(b.get(), 3, 4, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame->AddWidget(c.get(), 5, 6, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  Draw(frame.get(), 100, 200, 0.5f);
  EXPECT_EQ((Calls{"SetAlpha(0)", "SetFillColor(9,9,9)", "FillRect(100,200,300,300)",
                   "SetAlpha(0)", "SetFillColor(3,0,0)", "FillRect(105,206,115,216)",
                   "SetAlpha(0)", "SetFillColor(2,0,0)", "FillRect(103,204,113,214)",
                   "SetAlpha(0)", "SetFillColor(1,0,0)", "FillRect(101,202,111,212)"}),
            device.Calls());
}

// The label frame numbers used here fit column + 3 × row in a 3 × 3 arrangement, with Left/Top
// counted as 0: Left/VCenter gives 3 and HCenter/Bottom gives 7. Ids are "LabelFrame", then the
// widget name, then that number.
TEST_F(WidgetTest, LabelsAroundAWidget) {
  V_RectWidget health(nullptr, "Health", 40, 20);
  health.SetSolid(1);
  auto left = Solid("L", 8, 4, 1);
  auto below = Solid("U", 8, 4, 2);
  health.AddLabel(left.get(), 2, 0, W::V_LAB_Left, W::V_LAB_VCenter, W::V_FR_AbsoluteRight,
                  W::V_FR_Right, W::V_FR_AbsoluteTop, W::V_FR_Top);
  health.AddLabel(below.get(), 0, 3, W::V_LAB_HCenter, W::V_LAB_Bottom, W::V_FR_AbsoluteLeft,
                  W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  ASSERT_NE(nullptr, health.GetLabelFrame(3));
  ASSERT_NE(nullptr, health.GetLabelFrame(7));
  EXPECT_STREQ("LabelFrameHealth3", health.GetLabelFrame(3)->Id());
  EXPECT_STREQ("LabelFrameHealth7", health.GetLabelFrame(7)->Id());
  // The left label ends 2 to the left of the widget: 100 - 2 - 8 = 90. The bottom label starts 3
  // below the widget's bottom edge: 50 + 20 + 3 = 73.
  health.Draw(100, 50, 0.0f);
  // Labels first (slot order), under the widget's own rectangle.
  EXPECT_EQ((Calls{"SetAlpha(0)", "SetFillColor(1,0,0)", "FillRect(90,50,98,54)",
                   "SetAlpha(0)", "SetFillColor(2,0,0)", "FillRect(100,73,108,77)",
                   "SetAlpha(0)", "SetFillColor(0,0,0)", "FillRect(100,50,140,70)"}),
            device.Calls());
  EXPECT_EQ("", messages.Take());
}

// A label on the left has to be placed from the right edge, and one on top from the bottom; other
// indicators are replaced with a warning. Right and Bottom labels are switched the opposite way.
TEST_F(WidgetTest, LabelIndicatorsAreCorrectedWithAWarning) {
  V_RectWidget w(nullptr, "W", 40, 20);
  V_RectWidget a(nullptr, "Nombre", 8, 4), b(nullptr, "B", 8, 4), c(nullptr, "C", 8, 4);
  w.AddLabel(&a, 0, 0, W::V_LAB_Left, W::V_LAB_Top, W::V_FR_AbsoluteLeft, W::V_FR_Left,
             W::V_FR_AbsoluteTop, W::V_FR_Top);
  EXPECT_EQ(
      "V_Widget::AddLabel() -> Warning Label Nombre with incorrect PosHIndicator.\n"
      " Switching to AbsoluteRight.\n"
      "V_Widget::AddLabel() -> Warning Label with incorrect PosVIndicator.\n"
      " Switching to Bottom.\n",
      messages.Take());
  EXPECT_EQ(W::V_FR_AbsoluteRight, w.GetLabelFrame(0)->GetSlot(0)->hIndicator);
  EXPECT_EQ(W::V_FR_AbsoluteBottom, w.GetLabelFrame(0)->GetSlot(0)->vIndicator);
  w.AddLabel(&b, 0, 0, W::V_LAB_Right, W::V_LAB_Bottom, W::V_FR_HRelative, W::V_FR_Left,
             W::V_FR_VRelative, W::V_FR_Top);
  EXPECT_EQ(
      "V_Widget::AddLabel() -> Warning Label with incorrect PosHIndicator.\n"
      " Switching to AbsoluteLeft.\n"
      "V_Widget::AddLabel() -> Warning Label with incorrect PosVIndicator.\n"
      " Switching to Top.\n",
      messages.Take());
  EXPECT_NE(nullptr, w.GetLabelFrame(8));
  // Unknown label positions only log; the test then finds C in label frame 0 beside Nombre, so two
  // widgets are there.
  w.AddLabel(&c, 0, 0, static_cast<W::LabelHPos>(5), static_cast<W::LabelVPos>(5),
             W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  EXPECT_EQ(
      "V_Widget::AddLabel() -> Label with unknown LabelHPos mode.\n"
      "V_Widget::AddLabel() -> Label with unknown LabelVPos mode.\n",
      messages.Take());
  EXPECT_EQ(2, w.GetLabelFrame(0)->nWidgets());
}

TEST_F(WidgetTest, LongNamesMakeWholeLabelAndCellNames) {
  // A 300-character name checks that label and cell ids are built in full rather than cut to a
  // fixed buffer.
  const std::string longName(300, 'n');
  V_RectWidget w(nullptr, longName.c_str(), 4, 4);
  V_RectWidget label(nullptr, "L", 1, 1);
  w.AddLabel(&label, 0, 0, W::V_LAB_HCenter, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft,
             W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  EXPECT_EQ("LabelFrame" + longName + "4", std::string(w.GetLabelFrame(4)->Id().String()));
  V_GridWidget grid(nullptr, longName.c_str(), 1, 1, 4, 4);
  // A cell id is the grid name, " Grid ", then the row and column digits.
  EXPECT_EQ(longName + " Grid 00", std::string(grid.GetCell(0, 0)->Id().String()));
}

TEST_F(WidgetTest, InvisibleWidgetDrawsNothingAndCallsNoScript) {
  V_RectWidget w(nullptr, "W", 40, 20);
  w.SetSolid(1);
  V_RectWidget label(nullptr, "L", 4, 4);
  label.SetSolid(1);
  w.AddLabel(&label, 0, 0, W::V_LAB_HCenter, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft,
             W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  w.SetVisible(0);
  w.Draw(0, 0, 0.0f);
  // DefDraw, the default drawing that skips any script, also checks visibility, so neither the
  // widget nor its label reaches the device.
  w.DefDraw(0, 0, 0.0f);
  EXPECT_EQ(Calls{}, device.Calls());
}

struct ClipCase {
  const char* side;
  // The device clip covers (0, 0) to (100, 50).
  int x, y;          // where the 20 x 10 widget is drawn; device clip (0, 0, 100, 50)
  bool drawn;
  Calls clip;        // SetClipRect calls when drawn
};

TEST_F(WidgetTest, ClipDrawCullsAndClipsToTheOverlap) {
  // A widget whose far edge only touches the clip still counts as drawn: at x = -20 its right edge
  // is 0, so it gets a zero-width clip (0,10,0,10). At (90,45) the overlap is (90,45,10,5). At x =
  // -21 the right edge is -1, so the widget is culled. Each drawn case then restores the saved
  // clip.
  const ClipCase cases[] = {
      {"left", -21, 10, false, {}},
      {"right", 101, 10, false, {}},
      {"above", 10, -11, false, {}},
      {"below", 10, 51, false, {}},
      {"touching the left edge", -20, 10, true, {"SetClipRect(0,10,0,10)", "SetClipRect(0,0,100,50)"}},
      {"over the right edge", 90, 45, true, {"SetClipRect(90,45,10,5)", "SetClipRect(0,0,100,50)"}},
      {"inside", 10, 10, true, {"SetClipRect(10,10,20,10)", "SetClipRect(0,0,100,50)"}},
  };
  for (const ClipCase& c : cases) {
    V_RectWidget w(nullptr, "W", 20, 10);
    w.SetSolid(1);
    w.SetClipDraw(1);
    // Setting the clip before Clear keeps the setup calls out of the log being checked.
    device.SetClipRect(0, 0, 100, 50);
    device.Clear();
    w.Draw(c.x, c.y, 0.0f);
    EXPECT_EQ(c.drawn, !device.CallsNamed("FillRect").empty()) << c.side;
    EXPECT_EQ(c.clip, device.CallsNamed("SetClipRect")) << c.side;
    EXPECT_EQ(c.drawn ? Calls{"SetClipping(1)"} : Calls{}, device.CallsNamed("SetClipping"))
        << c.side;
    // The current clip rectangle is read exactly once, whether or not the widget is culled.
    EXPECT_EQ((Calls{"GetClipRect()"}), device.CallsNamed("GetClipRect")) << c.side;
  }
}

// Out (x -1) and Beyond (x 101) are expected to be skipped, while Edge at exactly (100,50) and
// Across at (95,45) are drawn, last added first.
TEST_F(WidgetTest, FrameWithClipDrawSkipsChildrenOutsideIt) {
  V_FrameWidget frame(nullptr, "F", 100, 50);
  frame.SetClipDraw(1);
  auto out = Solid("Out", 10, 10, 1);
  auto beyond = Solid("Beyond", 10, 10, 2);
  auto across = Solid("Across", 10, 10, 3);
  auto edge = Solid("Edge", 10, 10, 4);
  frame.AddWidget(out.get(), -1, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame.AddWidget(beyond.get(), 101, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame.AddWidget(across.get(), 95, 45, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame.AddWidget(edge.get(), 100, 50, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  device.SetClipRect(0, 0, 640, 480);
  device.SetClipping(0);
  device.Clear();
  frame.Draw(0, 0, 0.0f);
  // The frame's own Draw turned clipping on, so the children leave it alone.
  EXPECT_EQ((Calls{"FillRect(100,50,110,60)", "FillRect(95,45,105,55)"}), device.CallsNamed("FillRect"));
  EXPECT_EQ(Calls{"SetClipping(1)"}, device.CallsNamed("SetClipping"));
  // The clipping state is read once for each child that is drawn.
  EXPECT_EQ((Calls{"GetClipping()", "GetClipping()"}), device.CallsNamed("GetClipping"));
  // Called directly (clipping off), each child drawn is bracketed.
  device.SetClipping(0);
  device.Clear();
  // DefDraw bypasses the frame's own clip setup, so each drawn child reads clipping as 0, turns it
  // on around its fill, and puts 0 back.
  frame.DefDraw(0, 0, 0.0f);
  EXPECT_EQ((Calls{"GetClipping()", "SetClipping(1)", "SetAlpha(0)", "SetFillColor(4,0,0)",
                   "FillRect(100,50,110,60)", "SetClipping(0)", "GetClipping()",
                   "SetClipping(1)", "SetAlpha(0)", "SetFillColor(3,0,0)",
                   "FillRect(95,45,105,55)", "SetClipping(0)"}),
            device.Calls());
}

TEST_F(WidgetTest, FloatSumsRoundAsFloats) {
  // 16777217 is not a float: the right edge is 16777216 + 100 in float, one
  // less than in double.
  V_RectWidget w(nullptr, "W", 100, 100);
  w.SetSolid(1);
  w.Draw(16777217, 0, 0.0f);
  // The left edge is printed straight from the int; only the sum goes through float, giving
  // 16777316 instead of 16777317.
  EXPECT_EQ((Calls{"FillRect(16777217,0,16777316,100)"}), device.CallsNamed("FillRect"));
}

TEST_F(WidgetTest, RectanglesPastTheIntRangeStayAtItsEdge) {
  // A script passes any int position and any float size; edges beyond the
  // int range are held at its edge, and a size that is not a number gives 0.
  struct Case {
    int x, y;
    float w, h;
    const char* fill;
  };
  // Worked values: INT_MAX + 10 and 0 + 1e30 stay at 2147483647, INT_MIN - 10 and 0 - 1e30 stay at
  // -2147483648. For 5 + 10.9 = 15.9 and 6 - 10.9 = -4.9 the int conversion truncates toward zero,
  // giving 15 and -4. In the NaN case the expected edges are 0.
  const Case cases[] = {
      {INT_MAX, INT_MAX, 10.0f, 10.0f, "FillRect(2147483647,2147483647,2147483647,2147483647)"},
      {INT_MIN, INT_MIN, -10.0f, -10.0f, "FillRect(-2147483648,-2147483648,-2147483648,-2147483648)"},
      {0, 0, 1e30f, -1e30f, "FillRect(0,0,2147483647,-2147483648)"},
      {5, 6, NAN, NAN, "FillRect(5,6,0,0)"},
      {5, 6, 10.9f, -10.9f, "FillRect(5,6,15,-4)"},
  };
  for (const Case& c : cases) {
    V_RectWidget w(nullptr, "W", 1, 1);
    w.SetSolid(1);
    w.SetSize(c.w, c.h);
    device.Clear();
    w.Draw(c.x, c.y, 0.0f);
    EXPECT_EQ((Calls{c.fill}), device.CallsNamed("FillRect")) << c.fill;
  }
}

TEST_F(WidgetTest, ChildrenAndListsPastTheIntRangeStayAtItsEdge) {
  // A child placed far right of a frame at the edge, and a list grown past
  // the int range.
  V_RectWidget child(nullptr, "C", 1, 1);
  child.SetSolid(1);
  V_FrameWidget frame(nullptr, "F", 10, 10);
  ASSERT_EQ(1u, frame.AddWidget(&child, 3e9f, -3e9f, V_FrameWidget::V_FR_AbsoluteLeft,
                                V_FrameWidget::V_FR_Left, V_FrameWidget::V_FR_AbsoluteTop,
                                V_FrameWidget::V_FR_Top));
  device.Clear();
  // The child's edges, INT_MAX + 3e9 and -3e9, both land at the int limits.
  frame.Draw(INT_MAX, 0, 0.0f);
  EXPECT_EQ((Calls{"FillRect(2147483647,-2147483648,2147483647,-2147483648)"}),
            device.CallsNamed("FillRect"));
  V_ListWidget list(nullptr, "List");
  V_RectWidget a(nullptr, "A", 5, 10), b(nullptr, "B", 5, 10);
  // A height of 3e9 pushes the next list position past the int range, so it stays at INT_MAX, also
  // after another child is added.
  a.SetSize(5.0f, 3e9f);
  EXPECT_EQ(1u, list.AddWidget(&a));
  EXPECT_EQ(INT_MAX, list.GetNextY());
  EXPECT_EQ(1u, list.AddWidget(&b));
  EXPECT_EQ(INT_MAX, list.GetNextY());
}

// --- rectangles --------------------------------------------------------------

TEST_F(WidgetTest, RectangleCallSequences) {
  // Preload registers the name with the device and returns the index SetBitmap should find.
  const uint32_t stone = device.Preload("stone");
  struct Case {
    const char* label;
    int solid, border;
    bool bitmap;
    Calls expected;
  };
  const Case cases[] = {
      {"nothing", 0, 0, false, {}},
      {"solid", 1, 0, false, {"SetAlpha(0.5)", "SetFillColor(10,20,30)", "FillRect(10,10,50,30)"}},
      {"solid and border", 1, 1, false,
       {"SetAlpha(0.5)", "SetFillColor(10,20,30)", "FillRect(10,10,50,30)",
        "SetColor(1,2,3)", "DrawRect(10,10,50,30)"}},
      {"border", 0, 1, false, {"SetColor(1,2,3)", "DrawRect(10,10,50,30)"}},
      {"textured", 1, 0, true,
       {"SetAlpha(0.5)", "SetFillColor(10,20,30)", "SetTexture(0)", "SetRenderMode(3)",
        "DrawTexturedRect(10,10,50,30,0,0,0.5,0.5)"}},
  };
  for (const Case& c : cases) {
    V_RectWidget w(nullptr, "R", 40, 20);
    w.SetSolid(c.solid);
    w.SetBorder(c.border);
    w.SetColor(10, 20, 30);
    w.SetBorderColor(V_Color(1, 2, 3));
    w.SetAlpha(0.5f);
    if (c.bitmap) {
      EXPECT_EQ(1u, w.SetBitmap("stone"));
      EXPECT_EQ(stone, w.GetBitmap());
      w.SetBitmapCoords(0.0f, 0.0f, 0.5f, 0.5f);
    }
    device.Clear();
    w.Draw(10, 10, 0.0f);
    Calls drawn;
    // Calls for line outlines and position queries are dropped, so only the fill, border and
    // texture sequence is compared.
    for (const std::string& call : device.Calls())
      if (call.rfind("DrawLine", 0) != 0 && call.rfind("LineTo", 0) != 0 &&
          call.rfind("MoveTo", 0) != 0 && call.rfind("GetPosition", 0) != 0)
        drawn.push_back(call);
    // A textured rectangle still sets alpha and fill colour, then the texture and render mode, and
    // passes the bitmap coordinates after the corners.
    EXPECT_EQ(c.expected, drawn) << c.label;
  }
}

TEST_F(WidgetTest, RectangleBitmapAndColours) {
  V_RectWidget w(nullptr, "R", 40, 20);
  // All ones is the bitmap index before any bitmap is set.
  EXPECT_EQ(0xFFFFFFFFu, w.GetBitmap());
  w.SetBitmapIndex(4);
  EXPECT_EQ(0u, w.SetBitmap("unknown"));
  EXPECT_EQ("V_RectWidget::SetBitmap() -> Error locating bitmap unknown.\n", messages.Take());
  // A failed lookup logs an error and keeps the index set before, 4.
  EXPECT_EQ(4u, w.GetBitmap());
  EXPECT_EQ(1u, w.SetBitmapIndex(0xFFFFFFFFul));
  EXPECT_EQ(0xFFFFFFFFu, w.GetBitmap());
  int r, g, b;
  w.GetBorderColor(&r, &g, &b);
  EXPECT_EQ((std::vector<int>{255, 255, 255}), (std::vector<int>{r, g, b}));
  w.SetBorderColor(256 + 7, -1, 300);  // low bytes
  w.GetBorderColor(&r, &g, &b);
  // Only the low byte of each channel is kept: 263 gives 7, -1 gives 255, 300 gives 44. In the
  // same way, 511 gives 255 below.
  EXPECT_EQ((std::vector<int>{7, 255, 44}), (std::vector<int>{r, g, b}));
  w.SetColor(511, 2, 3);
  EXPECT_EQ(V_Color(255, 2, 3), w.GetColor());
  EXPECT_EQ(1u, w.SetSize(7.5f, 8.0f));
  float fw, fh;
  w.GetSize(fw, fh);
  EXPECT_EQ(7.5f, fw);
  EXPECT_EQ(8.0f, fh);
}

// --- alpha, focus, sizes -----------------------------------------------------

TEST_F(WidgetTest, AlphaIsClampedAndWorksFromTheBase) {
  // Alpha goes down to the frame's children and to its labels, clamped to 0.0 through 1.0.
  // MultiplyAlpha and AddAlpha work from the base set by SetAlpha rather than from the current
  // value. So two multiplies by 0.5 from 0.8 give 0.4, not 0.2. Adding 0.5 gives 1.3, clamped to
  // 1.0, and adding -0.3 gives 0.5.
  V_FrameWidget frame(nullptr, "F", 10, 10);
  V_RectWidget child(nullptr, "C", 1, 1), label(nullptr, "L", 1, 1);
  frame.AddWidget(&child, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame.AddLabel(&label, 0, 0, W::V_LAB_HCenter, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft,
                 W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame.SetAlpha(1.5f);
  EXPECT_EQ(1.0f, frame.GetAlpha());
  EXPECT_EQ(1.0f, child.GetAlpha());
  EXPECT_EQ(1.0f, label.GetAlpha());
  frame.SetAlpha(0.8f);
  frame.MultiplyAlpha(0.5f);
  frame.MultiplyAlpha(0.5f);
  EXPECT_FLOAT_EQ(0.4f, frame.GetAlpha());
  EXPECT_FLOAT_EQ(0.4f, child.GetAlpha());
  EXPECT_FLOAT_EQ(0.4f, label.GetAlpha());
  frame.AddAlpha(0.5f);
  EXPECT_EQ(1.0f, frame.GetAlpha());
  frame.AddAlpha(-0.3f);
  EXPECT_FLOAT_EQ(0.5f, child.GetAlpha());
  frame.SetAlpha(-2.0f);
  EXPECT_EQ(0.0f, label.GetAlpha());
}

// Scripts can hand over any float: one that is not a number still leaves
// the drawing alpha within 0.0 to 1.0.
TEST_F(WidgetTest, AlphaThatIsNotANumberIsClampedToo) {
  const float nan = std::nanf("");
  V_RectWidget w(nullptr, "W", 4, 4);
  w.SetAlpha(nan);
  EXPECT_EQ(0.0f, w.GetAlpha());
  // The base alpha was clamped as well.
  w.AddAlpha(0.25f);
  // 0.25 is reached only because the base became 0.0 rather than staying NaN.
  EXPECT_EQ(0.25f, w.GetAlpha());
  w.SetAlpha(0.5f);
  w.MultiplyAlpha(nan);
  EXPECT_EQ(0.0f, w.GetAlpha());
  w.AddAlpha(nan);
  EXPECT_EQ(0.0f, w.GetAlpha());
}

// A widget that declines focus: SetHasFocus then returns 0 and the focus flag stays 0.
class NoFocus : public V_RectWidget {
public:
  using V_RectWidget::V_RectWidget;
  unsigned AcceptsFocus() override { return 0; }
};

TEST_F(WidgetTest, FocusOnlyWhereAccepted) {
  V_RectWidget yes(nullptr, "Y", 1, 1);
  NoFocus no(nullptr, "N", 1, 1);
  EXPECT_EQ(1u, yes.SetHasFocus(1));
  EXPECT_EQ(1u, yes.GetHasFocus());
  EXPECT_EQ(0u, no.SetHasFocus(1));
  EXPECT_EQ(0u, no.GetHasFocus());
}

TEST_F(WidgetTest, AutoScaleModes) {
  struct Case {
    int mode;
    float sx, sy;
    float w, h;  // of a 10 x 20 widget afterwards
  };
  // For a 10 x 20 widget: mode 0 ignores the ratios. Modes 1 and -1 scale each axis by its own
  // ratio, giving 20 x 60. Mode 2 uses the x ratio for both axes, giving 20 x 40. Ratios of 1, a
  // zero ratio and one of 0.0000001 leave the size as it was.
  const Case cases[] = {
      {0, 2, 3, 10, 20},  {1, 2, 3, 20, 60},   {2, 2, 3, 20, 40}, {-1, 2, 3, 20, 60},
      {1, 1, 1, 10, 20},  {1, 0, 2, 10, 20},   {1, 2, 0.0000001f, 10, 20},
  };
  for (const Case& c : cases) {
    V_Widget w(nullptr, "W", 10, 20, 0, 0);
    V_RectWidget label(nullptr, "L", 10, 20);
    w.AddLabel(&label, 0, 0, W::V_LAB_HCenter, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft,
               W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
    w.SetAutoScale(c.mode);
    // SetAutoScale passes the mode on to the label frame, and DefSizeChanged resizes it together
    // with the widget.
    EXPECT_EQ(c.mode, w.GetLabelFrame(4)->GetAutoScale());
    w.DefSizeChanged(c.sx, c.sy);
    float fw, fh;
    w.GetSize(fw, fh);
    EXPECT_EQ(c.w, fw) << c.mode << " " << c.sx << " " << c.sy;
    EXPECT_EQ(c.h, fh) << c.mode << " " << c.sx << " " << c.sy;
    w.GetLabelFrame(4)->GetSize(fw, fh);
    EXPECT_EQ(c.w, fw) << "label frame follows";
  }
}

TEST_F(WidgetTest, FrameSizeChangesReplaceChildren) {
  V_FrameWidget frame(nullptr, "F", 100, 50);
  V_RectWidget child(nullptr, "C", 10, 10);
  frame.AddWidget(&child, 10, 10, W::V_FR_AbsoluteRight, W::V_FR_Right, W::V_FR_AbsoluteBottom,
                  W::V_FR_Bottom);
  // The child starts at 100 - 10 - 10 = 80.
  EXPECT_EQ(80.0f, frame.GetSlot(0)->currentX);
  EXPECT_EQ(0u, frame.SetSize(100, 50));
  // Without auto-scale the children stay where they were.
  EXPECT_EQ(1u, frame.SetSize(200, 50));
  EXPECT_EQ(80.0f, frame.GetSlot(0)->currentX);
  frame.RecalcLayout();
  // RecalcLayout places the child again against the new width: 200 - 10 - 10 = 180, and y = 50 -
  // 10 - 10 = 30.
  EXPECT_EQ(180.0f, frame.GetSlot(0)->currentX);
  EXPECT_EQ(30.0f, frame.GetSlot(0)->currentY);
  // With auto-scale the given positions scale too, and the child is told.
  frame.SetAutoScale(1);
  child.SetAutoScale(1);
  // The ratios are (2, 2): the child, auto-scaling itself, grows to 20 x 20, and the given offsets
  // of 10 double to 20, so x = 400 - 20 - 20 and y = 100 - 20 - 20.
  EXPECT_EQ(1u, frame.SetSize(400, 100));
  float fw, fh;
  frame.GetSize(fw, fh);
  EXPECT_EQ(400.0f, fw);
  EXPECT_EQ(100.0f, fh);
  child.GetSize(fw, fh);
  EXPECT_EQ(20.0f, fw);
  EXPECT_EQ(20.0f, fh);
  EXPECT_EQ(400.0f - 20 - 20, frame.GetSlot(0)->currentX);
  EXPECT_EQ(100.0f - 20 - 20, frame.GetSlot(0)->currentY);
}

TEST_F(WidgetTest, EmptyListRecalcKeepsSizesFinite) {
  V_ListWidget list(nullptr, "List");
  V_RectWidget child(nullptr, "C", 10, 10);
  list.SetAutoScale(1);
  child.SetAutoScale(1);
  list.AddWidget(&child);
  // The list's size is 0 x 0, so its ratios involve zero; the recalculation must not hand the
  // child an infinite or NaN scale.
  list.RecalcLayout();
  float fw, fh;
  list.GetSize(fw, fh);
  EXPECT_EQ(0.0f, fw);
  EXPECT_EQ(0.0f, fh);
  child.GetSize(fw, fh);
  EXPECT_TRUE(std::isfinite(fw) && std::isfinite(fh));
  EXPECT_EQ(10.0f, fw);
  EXPECT_TRUE(std::isfinite(list.GetSlot(0)->currentX));
  EXPECT_EQ(0.0f, list.GetSlot(0)->currentY);
}

// --- grids and lists ---------------------------------------------------------

TEST_F(WidgetTest, GridCells) {
  // The first count splits the width and the second the height: 100 / 2 = 50 and 90 / 3 = 30.
  // CellIndex(i, j) is i × 3 + j, so (1, 2) gives 5, and out-of-range pairs give -1.
  V_GridWidget grid(nullptr, "Panel", 2, 3, 100, 90);
  const char* names[2][3] = {{"Panel Grid 00", "Panel Grid 01", "Panel Grid 02"},
                             {"Panel Grid 10", "Panel Grid 11", "Panel Grid 12"}};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) {
      V_FrameWidget* cell = grid.GetCell(i, j);
      ASSERT_NE(nullptr, cell);
      EXPECT_STREQ(names[i][j], cell->Id());
      float fw, fh;
      cell->GetSize(fw, fh);
      EXPECT_EQ(50.0f, fw);
      EXPECT_EQ(30.0f, fh);
    }
  }
  EXPECT_EQ(5, grid.CellIndex(1, 2));
  EXPECT_EQ(-1, grid.CellIndex(-1, 0));
  EXPECT_EQ(-1, grid.CellIndex(0, 3));
  V_RectWidget w(nullptr, "W", 5, 5);
  // AddWidget refuses out-of-range cells with 0; the accepted widget is found only in its own
  // cell.
  EXPECT_EQ(0u, grid.AddWidget(&w, -1, 0, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left,
                               W::V_FR_AbsoluteTop, W::V_FR_Top));
  EXPECT_EQ(0u, grid.AddWidget(&w, 0, 3, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left,
                               W::V_FR_AbsoluteTop, W::V_FR_Top));
  EXPECT_EQ(1u, grid.AddWidget(&w, 1, 2, 4, 4, W::V_FR_AbsoluteLeft, W::V_FR_Left,
                               W::V_FR_AbsoluteTop, W::V_FR_Top));
  EXPECT_EQ(&w, grid.GetWidget(1, 2, "W"));
  EXPECT_EQ(nullptr, grid.GetWidget(0, 3, "W"));
  EXPECT_EQ(nullptr, grid.GetWidget(0, 0, "W"));
  // The grid ignores size changes and leaves its cells alone.
  EXPECT_EQ(1u, grid.SetSize(300, 300));
  grid.SetAutoScale(1);
  grid.SizeChanged(2, 2);
  float fw, fh;
  grid.GetCell(0, 0)->GetSize(fw, fh);
  EXPECT_EQ(50.0f, fw);
  grid.GetSize(fw, fh);
  EXPECT_EQ(300.0f, fw);
  V_GridWidget twelve(nullptr, "Panel", 12, 12, 120, 120);
  // The row and column digits are joined with no separator, so (1, 11) and (11, 1) carry the same
  // text.
  EXPECT_STREQ("Panel Grid 111", twelve.GetCell(1, 11)->Id());
  EXPECT_STREQ("Panel Grid 111", twelve.GetCell(11, 1)->Id());
}

TEST_F(WidgetTest, GridWithoutColumnsOrRowsIsRefused) {
  // A count below one on either side leaves the grid with no columns, no rows and no cells, and
  // logs the counts as given.
  for (auto [rx, ry] : {std::pair{0, 2}, std::pair{2, -1}, std::pair{-2147483647, -2}}) {
    V_GridWidget grid(nullptr, "G", rx, ry, 10, 10);
    EXPECT_EQ(0u, grid.GetColumns());
    EXPECT_EQ(0u, grid.GetRows());
    EXPECT_EQ(-1, grid.CellIndex(0, 0));
    EXPECT_EQ(nullptr, grid.GetCell(0, 0));
    EXPECT_EQ(vararg("V_GridWidget::V_GridWidget() -> Error: grid G needs at least one column "
                     "and one row (%d x %d).\n",
                     rx, ry),
              messages.Take());
  }
}

// Children are placed one after another by height: 0, 10, 10 + 20 = 30, with 45 as the next
// position. The list's own size stays 0 x 0. The expected positions show this even after the
// orientation is set to horizontal.
TEST_F(WidgetTest, ListStacksChildren) {
  V_ListWidget list(nullptr, "List");
  EXPECT_EQ(V_ListWidget::V_LIST_Vertical, list.GetOrientation());
  list.SetOrientation(V_ListWidget::V_LIST_Horizontal);
  EXPECT_EQ(V_ListWidget::V_LIST_Horizontal, list.GetOrientation());
  V_RectWidget a(nullptr, "A", 5, 10), b(nullptr, "B", 5, 20), c(nullptr, "C", 5, 15);
  for (V_Widget* w : {static_cast<V_Widget*>(&a), static_cast<V_Widget*>(&b),
                      static_cast<V_Widget*>(&c)})
    EXPECT_EQ(1u, list.AddWidget(w));
  EXPECT_EQ(0.0f, list.GetSlot(0)->currentY);
  EXPECT_EQ(10.0f, list.GetSlot(1)->currentY);
  EXPECT_EQ(30.0f, list.GetSlot(2)->currentY);
  EXPECT_EQ(0.0f, list.GetSlot(2)->currentX);
  EXPECT_EQ(45, list.GetNextY());
  float fw, fh;
  list.GetSize(fw, fh);
  EXPECT_EQ(0.0f, fw);
  EXPECT_EQ(0.0f, fh);
  // A null widget is refused and the next position is left at 45.
  EXPECT_EQ(0u, list.AddWidget(nullptr));
  EXPECT_EQ(45, list.GetNextY());
}

// --- refused trees -----------------------------------------------------------

TEST_F(WidgetTest, CyclesAndNullsAreRefused) {
  V_FrameWidget outer(nullptr, "Outer", 10, 10);
  V_FrameWidget inner(nullptr, "Inner", 10, 10);
  V_RectWidget leaf(nullptr, "Leaf", 1, 1);
  ASSERT_EQ(1u, outer.AddWidget(&inner, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left,
                                W::V_FR_AbsoluteTop, W::V_FR_Top));
  // A frame may not be added to itself or to a frame it already holds, directly or through
  // nesting; each refusal logs an error and returns 0.
  EXPECT_EQ(0u, outer.AddWidget(&outer, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left,
                                W::V_FR_AbsoluteTop, W::V_FR_Top));
  EXPECT_EQ("V_FrameWidget::AddWidget() -> Error: widget Outer holds frame Outer.\n",
            messages.Take());
  EXPECT_EQ(0u, inner.AddWidget(&outer, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left,
                                W::V_FR_AbsoluteTop, W::V_FR_Top));
  EXPECT_EQ("V_FrameWidget::AddWidget() -> Error: widget Outer holds frame Inner.\n",
            messages.Take());
  // A label that holds the widget it labels.
  inner.AddLabel(&outer, 0, 0, W::V_LAB_HCenter, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft,
                 W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  EXPECT_EQ("V_Widget::AddLabel() -> Error: label Outer holds widget Inner.\n", messages.Take());
  EXPECT_EQ(0u, outer.AddWidget(nullptr, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left,
                                W::V_FR_AbsoluteTop, W::V_FR_Top));
  EXPECT_EQ("V_FrameWidget::AddWidget() -> Error: no widget to add.\n", messages.Take());
  EXPECT_EQ(1, outer.nWidgets());
  EXPECT_EQ(nullptr, inner.GetLabelFrame(4));  // refused before the label frame is made
  // The same widget in two places is still accepted.
  EXPECT_EQ(1u, inner.AddWidget(&leaf, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left,
                                W::V_FR_AbsoluteTop, W::V_FR_Top));
  EXPECT_EQ(1u, outer.AddWidget(&leaf, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left,
                                W::V_FR_AbsoluteTop, W::V_FR_Top));
  // One leaf held by two frames draws without trouble.
  outer.Draw(0, 0, 0.0f);
  // The free Draw function logs and returns on a null widget.
  Draw(nullptr, 0, 0, 0.0f);
  EXPECT_EQ("Draw() -> Error: no widget to draw.\n", messages.Take());
}

TEST_F(WidgetTest, PointersRoundTrip) {
  V_FrameWidget frame(nullptr, "F", 1, 1);
  // The pointer from GetPointer converts back through each Create*FromPtr to the same object, seen
  // as that type.
  EXPECT_EQ(&frame, CreateFrameWidgetFromPtr(frame.GetPointer()));
  EXPECT_EQ(static_cast<V_Widget*>(&frame), CreateWidgetFromPtr(frame.GetPointer()));
  EXPECT_EQ(static_cast<V_RectWidget*>(&frame), CreateRectWidgetFromPtr(frame.GetPointer()));
  EXPECT_EQ(nullptr, CreateNULLWidget());
  // ProcessCommand answers 0 for a command the frame does not handle.
  EXPECT_EQ(0u, frame.ProcessCommand("anything"));
}

}  // namespace

namespace {

// Deleting a widget takes it out of every place that holds it: both of its slots in the frame and
// the label frame of `other`. The frame then draws only `other`.
TEST_F(WidgetTest, DeletedWidgetsLeaveTheFramesThatHoldThem) {
  V_FrameWidget frame(nullptr, "F", 10, 10);
  auto* child = new V_RectWidget(nullptr, "C", 1, 1);
  V_RectWidget other(nullptr, "O", 1, 1);
  frame.AddWidget(child, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame.AddWidget(&other, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame.AddWidget(child, 1, 1, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  other.AddLabel(child, 0, 0, W::V_LAB_HCenter, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft,
                 W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  delete child;
  EXPECT_EQ(1, frame.nWidgets());
  EXPECT_EQ(&other, frame.GetWidget_Idx(0));
  EXPECT_EQ(0, other.GetLabelFrame(4)->nWidgets());
  frame.Draw(0, 0, 0.0f);
  // A frame that goes first leaves its children nothing to undo.
  auto* inner = new V_FrameWidget(nullptr, "I", 5, 5);
  V_RectWidget leaf(nullptr, "L", 1, 1);
  inner->AddWidget(&leaf, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame.AddWidget(inner, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  EXPECT_EQ(1u, inner->RemoveWidget("L", 1));
  // The leaf goes back in after the removal, so `inner` still holds it when it is deleted.
  inner->AddWidget(&leaf, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  delete inner;
  EXPECT_EQ(1, frame.nWidgets());
}

}  // namespace
