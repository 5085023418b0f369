// The earlier build of the widget library: what it does differently.
#include "platform/raster/softdevice.h"
#include "scorer/barwidget.h"
#include "scorer/bitmapwidget.h"
#include "scorer/gridwidget.h"
#include "scorer/tests/font_fixture.h"
#include "scorer/textwidget.h"
#include "testing/embedded_python.h"
#include "testing/recording_channel.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using velto::testing::CapturedMessages;
using velto::testing::EmbeddedPythonTest;
using velto::testing::PyRef;
using velto::testing::RecordingRasterDevice;
using velto::testing::ScopedRasterDevice;
using Calls = std::vector<std::string>;
using W = V_Widget;

static_assert(std::is_same_v<V_WidgetSize, int>, "the earlier build works in whole pixels");

class EarlierTest : public ::testing::Test {
protected:
  RecordingRasterDevice device;
  ScopedRasterDevice guard{&device};
  CapturedMessages messages;
};

// A rectangle that logs its focus and resolution changes.
class Probe : public V_RectWidget {
public:
  Probe(const char* name, int w, int h, bool focusable, std::vector<std::string>* log)
      : V_RectWidget(nullptr, name, w, h), focusable_(focusable), log_(log) {}
  unsigned AcceptsFocus() override { return focusable_ ? 1 : 0; }
  unsigned SetHasFocus(unsigned f) override {
    log_->push_back(std::string(Id().String()) + ".SetHasFocus(" + std::to_string(f) + ")");
    return V_RectWidget::SetHasFocus(f);
  }
  unsigned SetHResolution(int r) override {
    log_->push_back(std::string(Id().String()) + ".SetHResolution(" + std::to_string(r) + ")");
    return V_RectWidget::SetHResolution(r);
  }
  unsigned SetVResolution(int r) override {
    log_->push_back(std::string(Id().String()) + ".SetVResolution(" + std::to_string(r) + ")");
    return V_RectWidget::SetVResolution(r);
  }

private:
  bool focusable_;
  std::vector<std::string>* log_;
};

void Add(V_FrameWidget& frame, V_Widget* w, float x = 0, float y = 0) {
  frame.AddWidget(w, x, y, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
}

TEST_F(EarlierTest, AddingGivesResolutionsAndMovesTheFocus) {
  std::vector<std::string> log;
  V_FrameWidget frame(nullptr, "F", 200, 100);
  Probe a("A", 10, 10, true, &log), b("B", 10, 10, true, &log), c("C", 10, 10, false, &log);
  Add(frame, &a);
  Add(frame, &c);
  Add(frame, &b);
  EXPECT_EQ((Calls{"A.SetHResolution(200)", "A.SetVResolution(100)", "A.SetHasFocus(1)",
                   "C.SetHResolution(200)", "C.SetVResolution(100)",
                   "B.SetHResolution(200)", "B.SetVResolution(100)", "A.SetHasFocus(0)",
                   "B.SetHasFocus(1)"}),
            log);
  EXPECT_EQ(&b, frame.GetFocus());
  log.clear();
  EXPECT_EQ(1u, frame.NextFocus());  // past B, over C (refuses) to A
  EXPECT_EQ(&a, frame.GetFocus());
  EXPECT_EQ((Calls{"B.SetHasFocus(0)", "A.SetHasFocus(1)"}), log);
  EXPECT_EQ(1u, frame.PrevFocus());
  EXPECT_EQ(&b, frame.GetFocus());
  log.clear();
  EXPECT_EQ(0u, frame.SetFocus("C"));
  EXPECT_EQ(0u, frame.SetFocus("nobody"));
  EXPECT_EQ(1u, frame.SetFocus("B"));  // already focused: no calls
  EXPECT_EQ(Calls{}, log);
  EXPECT_EQ(1u, frame.SetFocus("A"));
  EXPECT_EQ((Calls{"A.SetHasFocus(1)", "B.SetHasFocus(0)"}), log);
  EXPECT_EQ(0u, frame.SetFocus(&b));
  EXPECT_EQ(&a, frame.GetFocus());
}

TEST_F(EarlierTest, ASingleFocusableChildKeepsTheFocus) {
  std::vector<std::string> log;
  V_FrameWidget frame(nullptr, "F", 20, 20);
  EXPECT_EQ(nullptr, frame.GetFocus());
  EXPECT_EQ(0u, frame.NextFocus());
  Probe a("A", 1, 1, true, &log), c("C", 1, 1, false, &log);
  Add(frame, &a);
  Add(frame, &c);
  EXPECT_EQ(0u, frame.NextFocus());
  EXPECT_EQ(0u, frame.PrevFocus());
  EXPECT_EQ(&a, frame.GetFocus());
}

class EarlierScriptTest : public EmbeddedPythonTest {
protected:
  RecordingRasterDevice device;
  ScopedRasterDevice guard{&device};
};

TEST_F(EarlierScriptTest, FrameSizeChangesPassTheNewSize) {
  ASSERT_TRUE(Run("calls = []\ndef record(*a):\n    calls.append(a)\n"));
  V_FrameWidget frame(nullptr, "F", 100, 50);
  PyRef record = Eval("record");
  frame.SetSizeChangedFunc(record.get());
  EXPECT_EQ(0u, frame.SetSize(100, 50));
  EXPECT_EQ(1u, frame.SetSize(200, 60));
  PyRef calls = Eval("calls");
  EXPECT_EQ("[(200, 60)]", velto::testing::Repr(calls.get()));
  // The script took the change over: the size is the script's business.
  int w, h;
  frame.GetSize(w, h);
  EXPECT_EQ(100, w);
}

TEST_F(EarlierTest, FrameResizePlacesChildrenWithTheNewSize) {
  std::vector<std::string> log;
  V_FrameWidget frame(nullptr, "F", 100, 50);
  Probe a("A", 10, 10, false, &log);
  frame.AddWidget(&a, 10, 10, W::V_FR_AbsoluteRight, W::V_FR_Right, W::V_FR_AbsoluteBottom,
                  W::V_FR_Bottom);
  EXPECT_EQ(80.0f, frame.GetSlot(0)->currentX);
  log.clear();
  EXPECT_EQ(1u, frame.SetSize(200, 50));
  EXPECT_EQ((Calls{"A.SetHResolution(200)"}), log);
  EXPECT_EQ(180.0f, frame.GetSlot(0)->currentX);
  EXPECT_EQ(30.0f, frame.GetSlot(0)->currentY);
  int w, h;
  frame.GetSize(w, h);
  EXPECT_EQ(200, w);
  EXPECT_EQ(50, h);
  a.GetSize(w, h);
  EXPECT_EQ(10, w);
}

TEST_F(EarlierTest, ListsGrowWithTheirChildren) {
  V_ListWidget list(nullptr, "L");
  EXPECT_EQ(V_ListWidget::V_LIST_Horizontal, list.GetOrientation());
  V_RectWidget a(nullptr, "A", 100, 20), b(nullptr, "B", 80, 30);
  list.AddWidget(&a);
  list.AddWidget(&b);
  int w, h;
  list.GetSize(w, h);
  EXPECT_EQ(100, w);
  EXPECT_EQ(50, h);
  EXPECT_EQ(20.0f, list.GetSlot(1)->currentY);
  EXPECT_EQ(0.0f, list.GetSlot(1)->currentX);
}

TEST_F(EarlierTest, ListsStopGrowingAtTheLargestSize) {
  // A script may give children any int size: the list's height stays at the
  // largest int instead of wrapping to a negative one.
  V_ListWidget list(nullptr, "L");
  V_RectWidget a(nullptr, "A", 10, INT_MAX), b(nullptr, "B", 20, INT_MAX);
  list.AddWidget(&a);
  list.AddWidget(&b);
  int w, h;
  list.GetSize(w, h);
  EXPECT_EQ(20, w);
  EXPECT_EQ(INT_MAX, h);
}

TEST_F(EarlierTest, GridCellsFollowTheGridSize) {
  V_GridWidget grid(nullptr, "G", 2, 2, 100, 50);
  grid.DefSizeChanged(101, 51);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      int w, h;
      grid.GetCell(i, j)->GetSize(w, h);
      EXPECT_EQ(50, w);
      EXPECT_EQ(25, h);
    }
  }
  grid.DefSizeChanged(100, 50);  // its own size: nothing
  int w, h;
  grid.GetCell(0, 0)->GetSize(w, h);
  EXPECT_EQ(50, w);
  V_GridWidget none(nullptr, "N", 0, 2, 10, 10);
  none.DefSizeChanged(20, 20);
  messages.Take();
}

TEST_F(EarlierTest, BitmapWidgetsLoadTheirOwnImages) {
  device.Preload("known");
  V_BitmapWidget known(nullptr, "K", 8, 8, V_Name("known"), V_Name("ignored.bmp"));
  EXPECT_EQ(0u, known.GetBitmap());
  V_BitmapWidget unknown(nullptr, "U", 8, 8, V_Name("unknown"), V_Name(""));
  EXPECT_EQ(0xFFFFFFFFu, unknown.GetBitmap());
  EXPECT_EQ("", messages.Take());
  V_BitmapWidget missing(nullptr, "M", 8, 8, V_Name("missing"), V_Name("missing.tga"));
  EXPECT_EQ(0xFFFFFFFFu, missing.GetBitmap());
  EXPECT_EQ("V_BitmapWidget::V_BitmapWidget() -> Error opening file.\n", messages.Take());
  // Any file name is read as a BMP file and added under the bitmap name.
  ASSERT_TRUE(velto::testing::SaveFontImage("picture.img", 4, 4, {}));
  device.Clear();
  V_BitmapWidget loaded(nullptr, "L", 8, 8, V_Name("picture"), V_Name("picture.img"));
  EXPECT_EQ(1u, loaded.GetBitmap());
  EXPECT_EQ((Calls{"GetTextureHandle(\"picture\")", "AddTexture(bitmap,\"picture\")"}),
            device.Calls());
  V_RectWidget label(nullptr, "Label", 2, 2);
  label.SetSolid(1);
  loaded.AddLabel(&label, 0, 0, W::V_LAB_HCenter, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft,
                  W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  device.Clear();
  loaded.Draw(3, 4, 0.0f);
  EXPECT_EQ((Calls{"SetAlpha(0)", "SetFillColor(0,0,0)", "FillRect(3,4,5,6)", "MoveTo(3,4)",
                   "SetColor(0,0,0)", "SetAlpha(0)", "DrawBitmap(1,8,8)"}),
            device.Calls());
}

TEST_F(EarlierTest, TextWidgetsCentreEveryLineAndLogThemselves) {
  // Cells one pixel wide and 12 high: a line of n characters is n wide.
  ASSERT_TRUE(velto::testing::SaveFontImage(
      "font.bmp", 256, 256, {{12, std::vector<int>(127, 1)}, {12, std::vector<int>(127, 1)}, {12, {1, 1}}}));
  V_FontServer server;
  const std::string longLine(200, 'a');
  const std::string text = longLine + "\n" + std::string(50, 'b');
  device.Clear();
  auto* t = new V_TextWidget(nullptr, "T", V_Name(text.c_str()), &server, V_Name("font.bmp"),
                             V_Name("VeltoFile"), 0.0f);
  // The font image went to the device as an alpha texture.
  EXPECT_EQ((Calls{"AddTexture(bitmap,\"font.bmp\")", "GetTextureHandle(\"font.bmp\")"}),
            device.Calls());
  EXPECT_EQ("Creating TextWidget 'T' with text '" + text + "'\n", messages.Take());
  int w, h;
  t->GetSize(w, h);
  EXPECT_EQ(200, w);
  EXPECT_EQ(24, h);
  EXPECT_EQ(0u, t->SetSize(1, 1));
  t->SetSolid(1);
  device.Clear();
  t->Draw(0, 0, 0.0f);
  Calls moves;
  for (const auto& c : device.Calls())
    if (c.rfind("FillRect", 0) == 0 || (c.rfind("MoveTo", 0) == 0 && c.find('f') == std::string::npos && (c == "MoveTo(0,0)" || c == "MoveTo(75,12)")))
      moves.push_back(c);
  // The rectangle twice, then the lines centred: 50 wide at x + 75.
  EXPECT_EQ((Calls{"FillRect(0,0,200,24)", "FillRect(0,0,200,24)", "MoveTo(0,0)", "MoveTo(75,12)"}),
            moves);
  EXPECT_EQ(Calls{}, device.CallsNamed("SetTextFlags"));
  t->SetOrientation(V_TextWidget::V_TEXT_Vertical);
  t->Draw(0, 0, 0.0f);
  EXPECT_EQ("V_TextWidget::DrawVerticalText() -> Not implemented\n.", messages.Take());
  delete t;
  EXPECT_EQ("Destroying TextWidget 'T' with text '" + text + "'\n", messages.Take());
  EXPECT_EQ(0u, server.nelements);
}

TEST_F(EarlierTest, TextAtTheEdgeOfTheIntRangeStaysThere) {
  // Cells 12 high; two empty lines (nothing drawn that would move the
  // device's position past the edge).
  ASSERT_TRUE(velto::testing::SaveFontImage("edge.bmp", 256, 256,
                                            {{12, std::vector<int>(127, 1)},
                                             {12, std::vector<int>(127, 1)},
                                             {12, {1, 1}}}));
  V_FontServer server;
  V_TextWidget t(nullptr, "T", V_Name("\n"), &server, V_Name("edge.bmp"), V_Name("VeltoFile"),
                 0.0f);
  t.SetSolid(1);
  messages.Take();
  device.Clear();
  t.Draw(INT_MAX, INT_MAX, 0.0f);
  // The text's own rectangle (the second) and the lines' positions past the
  // edge are held at it instead of wrapping around to the far negative side.
  const Calls fills = device.CallsNamed("FillRect");
  ASSERT_EQ(2u, fills.size());
  EXPECT_EQ("FillRect(2147483647,2147483647,2147483647,2147483647)", fills[1]);
  EXPECT_EQ((Calls{"MoveTo(2147483647,2147483647)", "MoveTo(2147483647,2147483647)"}),
            device.CallsNamed("MoveTo"));
}

TEST_F(EarlierTest, LabelsAndVisibility) {
  V_Widget base(nullptr, "Base", 10, 10, 640, 480);
  EXPECT_EQ(640, base.GetHResolution());
  EXPECT_EQ(480, base.GetVResolution());
  V_RectWidget label(nullptr, "Named", 2, 2);
  label.SetSolid(1);
  base.AddLabel(&label, 0, 0, W::V_LAB_Left, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft, W::V_FR_Left,
                W::V_FR_AbsoluteTop, W::V_FR_Top);
  EXPECT_EQ("V_Widget::AddLabel() -> Warning Label with incorrect PosHIndicator.\n"
            " Switching to AbsoluteRight.\n",
            messages.Take());
  // The base draws its labels whatever its visible flag.
  base.SetVisible(0);
  device.Clear();
  base.Draw(20, 0, 0.0f);
  // Left of the widget: the label frame spans 10 .. 20; the label sits at its
  // right edge, anchored by its left side.
  EXPECT_EQ(Calls{"FillRect(20,0,22,2)"}, device.CallsNamed("FillRect"));
  // A bar's labels lie under it.
  V_BarWidget bar(nullptr, "Bar", 10, 2);
  V_RectWidget under(nullptr, "U", 1, 1);
  under.SetSolid(1);
  bar.AddLabel(&under, 0, 0, W::V_LAB_HCenter, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft,
               W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  device.Clear();
  bar.Draw(0, 0, 0.0f);
  EXPECT_EQ((Calls{"FillRect(0,0,1,1)", "FillRect(0,0,10,2)"}), device.CallsNamed("FillRect"));
}

TEST_F(EarlierTest, LabelsAtTheEdgeOfTheIntRangeStayThere) {
  // A label left of its widget (its frame one widget wide, the label at the
  // frame's right edge, see above). Positions and sizes are any int a
  // script passes: the label frame's position is held within the int range
  // instead of wrapping around to the other side.
  struct Case {
    int x, w;
    const char* fill;
  };
  const Case cases[] = {
      // The frame at -2147483148 - 1000, held at the edge; the label 1000
      // right of it, in float.
      {INT_MIN + 500, 1000, "FillRect(-2147482624,0,-2147482624,2)"},
      // As wide as an int goes negative: the frame 2147483648 right, held at
      // 2147483647; the label at its right edge, -2147483648 from there.
      {0, INT_MIN, "FillRect(0,0,2,2)"},
  };
  for (const Case& c : cases) {
    V_Widget base(nullptr, "Base", c.w, 10, 640, 480);
    V_RectWidget label(nullptr, "Named", 2, 2);
    label.SetSolid(1);
    base.AddLabel(&label, 0, 0, W::V_LAB_Left, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft,
                  W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
    messages.Take();
    device.Clear();
    base.Draw(c.x, 0, 0.0f);
    EXPECT_EQ(Calls{c.fill}, device.CallsNamed("FillRect")) << c.fill;
  }
}

}  // namespace
