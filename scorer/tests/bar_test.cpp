// Bar and stacked-bar widgets: one suite for both builds of the library.
#include "scorer/barwidget.h"
#include "testing/recording_channel.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using velto::testing::CapturedMessages;
using velto::testing::RecordingRasterDevice;
using velto::testing::ScopedRasterDevice;
using Calls = std::vector<std::string>;
using B = V_BarWidget;

// device is declared before guard, so it exists when guard takes its address and outlives it. Each
// test gets a fresh recording device as the current device and a fresh message capture.
class BarTest : public ::testing::Test {
protected:
  // Two bars of spans 100 and 50, handed to the stack in that order.
  static std::pair<B*, B*> AddTwoBars(V_StackBarWidget& stack, const char* first,
                                      const char* second) {
    // The test never deletes these bars: once added, the stack holds them, as
    // ABarThatBelongsToAStackIsNotAddedAgain relies on.
    auto* lower = new B(nullptr, first, 1, 1);
    auto* upper = new B(nullptr, second, 1, 1);
    // A new bar spans 100 (NewBarAndItsLimits), so the stack's total is 100 + 50 = 150.
    upper->SetLimits(0, 50);
    stack.AddBar(lower);
    stack.AddBar(upper);
    return {lower, upper};
  }

  RecordingRasterDevice device;
  ScopedRasterDevice guard{&device};
  CapturedMessages messages;
};

// rect is x0, y0, x1, y1 as passed to FillRect and as the first four arguments of
// DrawTexturedRect.
struct GeometryCase {
  B::V_Orientation o;
  B::V_MovementMode m;
  const char* coords;  // after SetBitmapCoords, as DrawTexturedRect's last four
  const char* rect;
};

// Expand keeps the centre and splits the share around it. Vertically 0.25 x 100 = 25 gives 70 -
// 12.5 = 57.5 and 70 + 12.5 = 82.5, drawn as 57 and 82. In texture space that is 0.5 - 0.125 to
// 0.5 + 0.125.
TEST_F(BarTest, GeometryOfEveryOrientationAndMode) {
  // A 200 x 100 bar at (10, 20) at 0.25: hw 100, hh 50, centre (110, 70).
  const GeometryCase cases[] = {
      {B::V_BAR_Horizontal, B::V_BAR_Fordward, "0,0,0.25,1", "10,20,60,120"},
      {B::V_BAR_Horizontal, B::V_BAR_Backward, "0.25,0,1,1", "60,20,210,120"},
      {B::V_BAR_Horizontal, B::V_BAR_Expand, "0.125,0,0.875,1", "85,20,135,120"},
      {B::V_BAR_Vertical, B::V_BAR_Fordward, "0,0,1,0.25", "10,20,210,45"},
      {B::V_BAR_Vertical, B::V_BAR_Backward, "0,0.25,1,1", "10,45,210,120"},
      {B::V_BAR_Vertical, B::V_BAR_Expand, "0,0.125,1,0.875", "10,57,210,82"},
      {B::V_BAR_Both, B::V_BAR_Fordward, "0,0,0.25,0.25", "10,20,60,45"},
      {B::V_BAR_Both, B::V_BAR_Backward, "0.25,0.25,1,1", "60,45,210,120"},
      {B::V_BAR_Both, B::V_BAR_Expand, "0.125,0.125,0.875,0.875", "85,57,135,82"},
  };
  // Registers a texture named "bar" in the recording device; its handle selects the textured path
  // below.
  const uint32_t tex = device.Preload("bar");
  for (const GeometryCase& c : cases) {
    B bar(nullptr, "Bar", 200, 100);
    bar.SetOrientation(c.o);
    bar.SetMovementMode(c.m);
    // With the default limits 0 .. 100, position 25 is the quarter that every case draws.
    ASSERT_EQ(1u, bar.SetPosition(25));
    bar.SetBitmapIndex(tex);
    device.Clear();
    bar.Draw(10, 20, 0.0f);
    EXPECT_EQ((Calls{std::string("DrawTexturedRect(") + c.rect + "," + c.coords + ")"}),
              device.CallsNamed("DrawTexturedRect"))
        << c.o << " " << c.m;
    // The same rectangle as a plain fill.
    bar.SetBitmapIndex(0xFFFFFFFFul);
    device.Clear();
    bar.Draw(10, 20, 0.0f);
    EXPECT_EQ((Calls{std::string("FillRect(") + c.rect + ")"}), device.CallsNamed("FillRect"));
  }
  // None of the nine orientation and mode pairs writes a message.
  EXPECT_EQ("", messages.Take());
}

// A 200-wide bar at 0.25 fills 50: forward from 0 to 50, backward from 50 to 200, and expand from
// 100 - 25 to 100 + 25.
TEST_F(BarTest, TheExamplesOfA200By10Bar) {
  struct Case {
    B::V_MovementMode m;
    const char* fill;
  };
  for (const Case& c : {Case{B::V_BAR_Fordward, "FillRect(0,0,50,10)"},
                        Case{B::V_BAR_Backward, "FillRect(50,0,200,10)"},
                        Case{B::V_BAR_Expand, "FillRect(75,0,125,10)"}}) {
    B bar(nullptr, "Bar", 200, 10);
    bar.SetMovementMode(c.m);
    bar.SetPosition(25);
    EXPECT_EQ(0.25f, bar.GetPositionPercentage());
    device.Clear();
    bar.Draw(0, 0, 0.0f);
    EXPECT_EQ(Calls{c.fill}, device.CallsNamed("FillRect"));
  }
  // Vertically the share applies to the height: 0.5 of 100 is 50, from the top.
  B vertical(nullptr, "V", 10, 100);
  vertical.SetOrientation(B::V_BAR_Vertical);
  vertical.SetPosition(50);
  device.Clear();
  vertical.Draw(0, 0, 0.0f);
  EXPECT_EQ(Calls{"FillRect(0,0,10,50)"}, device.CallsNamed("FillRect"));
}

TEST_F(BarTest, NewBarAndItsLimits) {
  B bar(nullptr, "Bar", 100, 10);
  EXPECT_EQ(100, bar.GetValue());
  EXPECT_EQ(100, bar.GetPosition());
  EXPECT_EQ(1.0f, bar.GetPositionPercentage());
  EXPECT_EQ(1, bar.GetSolid());
  EXPECT_EQ(0u, bar.AcceptsFocus());
  bar.SetColor(5, 6, 7);
  bar.SetAlpha(1.0f);
  device.Clear();
  bar.Draw(0, 0, 0.0f);
  // Full, in its colour, without background.
  EXPECT_EQ((Calls{"SetAlpha(1)", "SetFillColor(5,6,7)", "FillRect(0,0,100,10)"}),
            device.Calls());
  // An out-of-range position is refused with 0 and the position is kept; out-of-range SetValue
  // calls leave it at 100 as well.
  EXPECT_EQ(0u, bar.SetPosition(101));
  EXPECT_EQ(100, bar.GetPosition());
  bar.SetValue(-1);
  bar.SetValue(101);
  EXPECT_EQ(100, bar.GetPosition());
  EXPECT_EQ(1u, bar.SetPositionPercentage(0.5f));
  EXPECT_EQ(100, bar.GetPosition());
  // A percentage above 1 is refused with 0, and the percentage read back stays at 0.5.
  EXPECT_EQ(0u, bar.SetPositionPercentage(1.5f));
  EXPECT_EQ(0.5f, bar.GetPositionPercentage());
  bar.SetLimits(10, 20);
  bar.SetValue(5);
  // After SetLimits(10, 20), SetValue(5) leaves the position at 15, the middle of the range, hence
  // 0.5.
  EXPECT_EQ(15, bar.GetPosition());
  EXPECT_EQ(0.5f, bar.GetPositionPercentage());
  int lo, up;
  bar.GetLimits(lo, up);
  EXPECT_EQ(10, lo);
  EXPECT_EQ(20, up);
  // Equal limits once divided by zero.
  bar.SetLimits(7, 7);
  EXPECT_EQ(1u, bar.SetPosition(7));
  EXPECT_EQ(0.0f, bar.GetPositionPercentage());
}

// Limits as far apart as an int allows: the percentage is still the share
// of the range (its differences used to overflow).
TEST_F(BarTest, PercentageOfTheWidestLimits) {
  B bar(nullptr, "Bar", 100, 10);
  // Position 0 lies exactly halfway between INT32_MIN and INT32_MAX, so the share is 0.5; the ends
  // give 0 and 1.
  bar.SetLimits(INT32_MIN, INT32_MAX);
  EXPECT_EQ(1u, bar.SetPosition(0));
  EXPECT_EQ(0.5f, bar.GetPositionPercentage());
  EXPECT_EQ(1u, bar.SetPosition(INT32_MAX));
  EXPECT_EQ(1.0f, bar.GetPositionPercentage());
  EXPECT_EQ(1u, bar.SetPosition(INT32_MIN));
  EXPECT_EQ(0.0f, bar.GetPositionPercentage());
}

TEST_F(BarTest, SpansAndGeometryPastTheIntRangeStayAtItsEdge) {
  // Limits further apart than the int range give the largest span; two such
  // bars make the largest total.
  V_StackBarWidget stack(nullptr, "S", 1, 1);
  for (const char* name : {"Lower", "Upper"}) {
    auto* bar = new B(nullptr, name, 1, 1);
    bar->SetLimits(INT32_MIN, INT32_MAX);
    // A span wider than int reads back as INT32_MAX, and two of them sum to INT32_MAX rather than
    // wrapping.
    EXPECT_EQ(INT32_MAX, bar->GetValue());
    stack.AddBar(bar);
  }
  EXPECT_EQ(INT32_MAX, stack.GetTotal());
  EXPECT_EQ(INT32_MAX, stack.GetPosition());
  // A 200 x 100 bar at a quarter, drawn at the edge: the centre and the
  // offset edge are held there instead of wrapping to the far negative side.
  struct Case {
    B::V_Orientation o;
    B::V_MovementMode m;
  };
  const Case cases[] = {{B::V_BAR_Horizontal, B::V_BAR_Expand},
                        {B::V_BAR_Vertical, B::V_BAR_Expand},
                        {B::V_BAR_Both, B::V_BAR_Expand},
                        {B::V_BAR_Both, B::V_BAR_Backward}};
  for (const Case& c : cases) {
    B bar(nullptr, "Bar", 200, 100);
    bar.SetOrientation(c.o);
    bar.SetMovementMode(c.m);
    ASSERT_EQ(1u, bar.SetPositionPercentage(0.25f));
    device.Clear();
    // Drawing at INT32_MAX, every corner the bar derives stays at INT32_MAX, whatever the
    // orientation or mode.
    bar.Draw(INT32_MAX, INT32_MAX, 0.0f);
    EXPECT_EQ((Calls{"FillRect(2147483647,2147483647,2147483647,2147483647)"}),
              device.CallsNamed("FillRect"))
        << c.o << " " << c.m;
  }
}

TEST_F(BarTest, BackgroundAndUndefinedCases) {
  B bar(nullptr, "Bar", 100, 10);
  bar.SetBackgroundAlpha(0.5f);
  bar.SetBackgroundColor(1, 2, 3);
  bar.SetAlpha(0.25f);
  device.Clear();
  bar.Draw(0, 0, 0.0f);
  // The background is filled first in its own alpha and colour, then the bar in its alpha and the
  // default colour 0, 0, 0.
  EXPECT_EQ((Calls{"SetAlpha(0.5)", "SetFillColor(1,2,3)", "FillRect(0,0,100,10)",
                   "SetAlpha(0.25)", "SetFillColor(0,0,0)", "FillRect(0,0,100,10)"}),
            device.Calls());
  // Mode 5 is none of the three modes: each orientation writes one error message, with the same
  // text each time.
  bar.SetMovementMode(static_cast<B::V_MovementMode>(5));
  for (B::V_Orientation o : {B::V_BAR_Horizontal, B::V_BAR_Vertical, B::V_BAR_Both}) {
    bar.SetOrientation(o);
    bar.Draw(0, 0, 0.0f);
    EXPECT_EQ("Error V_BarWidget::DrawHorizontalBar() -> Undefined case.\n", messages.Take());
  }
  // Orientation 3 is none of the three orientations, so Draw itself reports the undefined case.
  bar.SetOrientation(static_cast<B::V_Orientation>(3));
  bar.Draw(0, 0, 0.0f);
  EXPECT_EQ("Error V_BarWidget::Draw() -> Undefined case.\n", messages.Take());
}

// 16777217 is 2^24 + 1, which float cannot hold; it becomes 16777216, and 16777216 + 50 = 16777266
// is the right edge, while the left edge stays the exact int.
TEST_F(BarTest, ProductsAndSumsAreFormedInFloat) {
  // 16777217 + 0.5 x 100: in float the position is 16777216 first.
  B bar(nullptr, "Bar", 100, 10);
  bar.SetPosition(50);
  device.Clear();
  bar.Draw(16777217, 0, 0.0f);
  EXPECT_EQ(Calls{"FillRect(16777217,0,16777266,10)"}, device.CallsNamed("FillRect"));
}

TEST_F(BarTest, StackedBar) {
  V_StackBarWidget stack(nullptr, "Stack", 60, 8);
  EXPECT_EQ(0, stack.GetPosition());
  EXPECT_EQ(0.0f, stack.GetPositionPercentage());
  EXPECT_EQ(0u, stack.AcceptsFocus());
  auto* health = new B(nullptr, "Health", 1, 1);
  auto* shield = new B(nullptr, "Shield", 1, 1);
  shield->SetLimits(0, 50);
  health->SetBackgroundAlpha(0.7f);
  stack.SetOrientation(B::V_BAR_Vertical);
  stack.AddBar(health);
  EXPECT_EQ(0, stack.GetCurrentBar());
  stack.AddBar(shield);
  EXPECT_EQ(150, stack.GetTotal());
  EXPECT_EQ(2, stack.GetnBars());
  EXPECT_EQ(shield, stack.GetBar(V_Name("Shield")));
  EXPECT_EQ(nullptr, stack.GetBar(V_Name("Armour")));
  // Adding a bar resets its background alpha to 0 and gives it the stack's orientation and width,
  // here 60.
  EXPECT_EQ(0.0f, health->GetBackgroundAlpha());
  EXPECT_EQ(B::V_BAR_Vertical, shield->GetOrientation());
  V_WidgetSize fw, fh;
  shield->GetSize(fw, fh);
  EXPECT_EQ(60, fw);
  // Full: the last bar is current, so both layers are drawn.
  EXPECT_EQ(1, stack.GetCurrentBar());
  EXPECT_EQ(150, stack.GetPosition());
  EXPECT_EQ(1.0f, stack.GetPositionPercentage());
  stack.SetOrientation(B::V_BAR_Horizontal);
  health->SetColor(1, 0, 0);
  shield->SetColor(2, 0, 0);
  device.Clear();
  // Full and horizontal at (5, 5), both layers cover 5 .. 65 by 5 .. 13, health first, then shield
  // over it.
  stack.Draw(5, 5, 0.0f);
  EXPECT_EQ((Calls{"FillRect(5,5,65,13)", "FillRect(5,5,65,13)"}), device.CallsNamed("FillRect"));
  EXPECT_EQ((Calls{"SetFillColor(1,0,0)", "SetFillColor(2,0,0)"}), device.CallsNamed("SetFillColor"));

  // 120 fills health's 100 and 20 of shield's 50: shield at 0.4, and the stack at 120 / 150 = 0.8.
  EXPECT_EQ(1u, stack.SetPosition(120));
  EXPECT_EQ(1, stack.GetCurrentBar());
  EXPECT_EQ(1.0f, health->GetPositionPercentage());
  EXPECT_EQ(20, shield->GetPosition());
  EXPECT_EQ(0.4f, shield->GetPositionPercentage());
  EXPECT_EQ(0.8f, stack.GetPositionPercentage());
  // 0.5 of 150 is 75, which lies inside the first bar, so health becomes current at 75.
  EXPECT_EQ(1u, stack.SetPositionPercentage(0.5f));
  EXPECT_EQ(75, stack.GetPosition());
  EXPECT_EQ(0, stack.GetCurrentBar());
  EXPECT_EQ(75, health->GetPosition());
  device.Clear();
  stack.Draw(0, 0, 0.0f);
  // Only health is drawn: 75 / 100 of the width 60 is 45.
  EXPECT_EQ((Calls{"FillRect(0,0,45,8)"}), device.CallsNamed("FillRect"));
  EXPECT_EQ(0u, stack.SetPositionPercentage(-0.1f));
  // AddValue stops at 0 and at the total 150 rather than going past them.
  stack.AddValue(-1000);
  EXPECT_EQ(0, stack.GetPosition());
  stack.AddValue(2000);
  EXPECT_EQ(150, stack.GetPosition());
  EXPECT_EQ(1u, stack.SetSize(10, 10));
  // The movement mode is handed down to the bars, as the orientation was.
  stack.SetMovementMode(B::V_BAR_Expand);
  EXPECT_EQ(B::V_BAR_Expand, health->GetMovementMode());
}

TEST_F(BarTest, APercentageOfAStackUpToTheIntLimitStaysInItsRange) {
  // A total of 2147483647 is 2147483648.0 in float: 1.0 of it used to be
  // converted to an int that cannot hold it, and the stack went to 0.
  struct Case {
    float percentage;
    int position;
    float back;
    int current;
  };
  // Each expected position is the float product of the percentage and 2147483648.0, held inside
  // the int range: 0.5 gives 2^30.
  const Case cases[] = {{1.0f, 2147483647, 1.0f, 0}, {0.5f, 1073741824, 0.5f, 0},
                        {0.0f, 0, 0.0f, 0}, {0.999999f, 2147481472, 0.999999f, 0}};
  V_StackBarWidget stack(nullptr, "Stack", 60, 8);
  auto* whole = new B(nullptr, "Whole", 1, 1);
  whole->SetLimits(0, 2147483647);
  stack.AddBar(whole);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percentage);
    EXPECT_EQ(1u, stack.SetPositionPercentage(c.percentage));
    EXPECT_EQ(c.position, stack.GetPosition());
    EXPECT_EQ(c.back, stack.GetPositionPercentage());
    EXPECT_EQ(c.current, stack.GetCurrentBar());
  }
}

// Whichever way the stack is refilled, the last bar becomes current, so both layers are drawn
// again.
TEST_F(BarTest, AStackFilledAgainShowsItsLastLayer) {
  V_StackBarWidget stack(nullptr, "Stack", 60, 8);
  auto [health, shield] = AddTwoBars(stack, "Health", "Shield");
  health->SetColor(1, 0, 0);
  shield->SetColor(2, 0, 0);
  // Down into the first layer, then full again by each way there is.
  struct Refill {
    const char* how;
    void (*fill)(V_StackBarWidget&);
  };
  const Refill refills[] = {
      {"SetPosition", [](V_StackBarWidget& s) { s.SetPosition(150); }},
      {"SetPositionPercentage", [](V_StackBarWidget& s) { s.SetPositionPercentage(1.0f); }},
      {"AddValue", [](V_StackBarWidget& s) { s.AddValue(500); }},
  };
  for (const Refill& r : refills) {
    SCOPED_TRACE(r.how);
    // 40 lies inside the first bar's 100, so the first bar becomes current before each refill.
    stack.SetPosition(40);
    ASSERT_EQ(0, stack.GetCurrentBar());
    r.fill(stack);
    EXPECT_EQ(150, stack.GetPosition());
    EXPECT_EQ(1, stack.GetCurrentBar());
    device.Clear();
    stack.Draw(0, 0, 0.0f);
    EXPECT_EQ((Calls{"SetFillColor(1,0,0)", "SetFillColor(2,0,0)"}),
              device.CallsNamed("SetFillColor"));
    EXPECT_EQ((Calls{"FillRect(0,0,60,8)", "FillRect(0,0,60,8)"}), device.CallsNamed("FillRect"));
  }
}

// A bar belongs to one stack once: adding it again, to the same stack or to
// another, would have it deleted twice.
TEST_F(BarTest, ABarThatBelongsToAStackIsNotAddedAgain) {
  V_StackBarWidget stack(nullptr, "Stack", 60, 8);
  V_StackBarWidget other(nullptr, "Other", 60, 8);
  auto* bar = new B(nullptr, "Health", 1, 1);
  stack.AddBar(bar);
  messages.Take();
  // Both repeat calls are refused with a message that names the stack which already holds the bar;
  // neither stack's count or total changes.
  stack.AddBar(bar);
  other.AddBar(bar);
  EXPECT_EQ("V_StackBarWidget::AddBar() -> Error: bar Health already belongs to stack Stack.\n"
            "V_StackBarWidget::AddBar() -> Error: bar Health already belongs to stack Stack.\n",
            messages.Take());
  EXPECT_EQ(1, stack.GetnBars());
  EXPECT_EQ(100, stack.GetTotal());
  EXPECT_EQ(0, other.GetnBars());
  EXPECT_EQ(0, other.GetTotal());
}

TEST_F(BarTest, EmptyStacks) {
  V_StackBarWidget stack(nullptr, "Stack", 60, 8);
  V_RectWidget label(nullptr, "L", 2, 2);
  label.SetSolid(1);
  stack.AddLabel(&label, 0, 0, V_Widget::V_LAB_HCenter, V_Widget::V_LAB_VCenter,
                 V_Widget::V_FR_AbsoluteLeft, V_Widget::V_FR_Left, V_Widget::V_FR_AbsoluteTop,
                 V_Widget::V_FR_Top);
  device.Clear();
  // A stack without bars still draws its labels: only the 2 x 2 label's fill appears.
  stack.Draw(0, 0, 0.0f);
  EXPECT_EQ(Calls{"FillRect(0,0,2,2)"}, device.CallsNamed("FillRect"));
  // A total of 0 once divided by zero.
  EXPECT_EQ(1u, stack.SetPosition(5));
  EXPECT_EQ(0, stack.GetPosition());
  EXPECT_EQ(0.0f, stack.GetPositionPercentage());
  // A null bar is refused with a message and adds nothing.
  stack.AddBar(nullptr);
  EXPECT_EQ("V_StackBarWidget::AddBar() -> Error: no bar to add.\n", messages.Take());
  EXPECT_EQ(0, stack.GetnBars());
}

}  // namespace

namespace {

TEST_F(BarTest, ABarDeletedOutsideItsStackLeavesIt) {
  V_StackBarWidget stack(nullptr, "Stack", 60, 8);
  B* b = AddTwoBars(stack, "A", "B").second;
  // Deleting the upper bar directly takes it out of the stack: one bar, total 100, and the
  // remaining layer drawn full.
  delete b;
  EXPECT_EQ(1, stack.GetnBars());
  EXPECT_EQ(100, stack.GetTotal());
  EXPECT_EQ(100, stack.GetPosition());
  EXPECT_EQ(0, stack.GetCurrentBar());
  device.Clear();
  stack.Draw(0, 0, 0.0f);
  EXPECT_EQ(Calls{"FillRect(0,0,60,8)"}, device.CallsNamed("FillRect"));
}

}  // namespace
