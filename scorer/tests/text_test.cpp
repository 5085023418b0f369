// Text widgets.
#include "platform/raster/softdevice.h"
#include "scorer/tests/font_fixture.h"
#include "scorer/textwidget.h"
#include "testing/recording_channel.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <climits>

#include <memory>
#include <string>
#include <vector>

namespace {

using velto::testing::CapturedMessages;
using velto::testing::FontRow;
using velto::testing::RecordingRasterDevice;
using velto::testing::ScopedRasterDevice;
using Calls = std::vector<std::string>;

// Every code has a cell one pixel wide and 12 high in a 256 x 256 image, so
// a line of n characters is n pixels wide and a line 12 high.
class TextTest : public ::testing::Test {
protected:
  void SetUp() override {
    file = std::string("text_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           ".bmp";
    std::vector<FontRow> rows = {{12, std::vector<int>(127, 1)}, {12, std::vector<int>(127, 1)},
                                 {12, {1, 1}}};
    ASSERT_TRUE(velto::testing::SaveFontImage(file, 256, 256, rows));
  }
  std::unique_ptr<V_TextWidget> Make(const char* text) {
    auto t = std::make_unique<V_TextWidget>(nullptr, "T", V_Name(text), &server,
                                            V_Name(file.c_str()), V_Name("VeltoFile"), 10.0f);
    messages.Take();  // the resource manager's note on the font image
    return t;
  }
  static std::string Size(const V_Widget& w) {
    float fw, fh;
    w.GetSize(fw, fh);
    return std::to_string(static_cast<int>(fw)) + "x" + std::to_string(static_cast<int>(fh));
  }

  RecordingRasterDevice device;
  ScopedRasterDevice guard{&device};
  CapturedMessages messages;
  V_FontServer server;
  std::string file;
};

TEST_F(TextTest, SplitsAtLineFeedsAndSizesToTheText) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    const char* size;
  };
  const Case cases[] = {
      {"abc\n12", {"abc", "12"}, "3x24"},
      {"", {""}, "0x12"},
      {"a\n", {"a", ""}, "1x24"},
      {"\n\nlonger", {"", "", "longer"}, "6x36"},
      {"\xE1\xE9", {"\xE1\xE9"}, "2x12"},
  };
  for (const Case& c : cases) {
    auto t = Make(c.text);
    std::vector<std::string> lines;
    for (int i = 0; i < t->GetLineCount(); ++i) lines.push_back(t->GetLine(i)->String());
    EXPECT_EQ(c.lines, lines) << c.text;
    EXPECT_EQ(c.size, Size(*t)) << c.text;
  }
  auto t = Make("abc");
  t->SetOrientation(V_TextWidget::V_TEXT_Vertical);
  EXPECT_EQ("12x3", Size(*t));
  EXPECT_EQ(0u, t->SetSize(100, 100));
  EXPECT_EQ("12x3", Size(*t));
  // Without automatic sizing a new text keeps the size.
  t->SetOrientation(V_TextWidget::V_TEXT_Horizontal);
  t->SetAutoSize(0);
  t->SetText(V_Name("much longer\ntext\nhere"));
  EXPECT_EQ("3x12", Size(*t));
  EXPECT_EQ(3, t->GetLineCount());
  EXPECT_STREQ("much longer\ntext\nhere", t->GetTextData());
}

TEST_F(TextTest, TextAtTheEdgeOfTheIntRangeStaysThere) {
  // The line's position, the shadow's offset and the advance of each glyph
  // are held at the edge instead of wrapping to the far negative side.
  auto t = Make("ab");
  device.Clear();
  t->Draw(INT_MAX, INT_MAX, 0.0f);
  Calls moves;
  for (const auto& m : device.CallsNamed("MoveTo"))
    if (m.find('f') == std::string::npos) moves.push_back(m);
  EXPECT_EQ(Calls(2, "MoveTo(2147483647,2147483647)"), moves);
  int x = 0, y = 0;
  device.GetPosition(&x, &y);
  EXPECT_EQ(INT_MAX, x);
  EXPECT_EQ(INT_MAX, y);
}

TEST_F(TextTest, DrawSequence) {
  auto t = Make("abc\n12");
  t->SetColor(10, 20, 30);
  t->SetAlpha(0.5f);
  device.Clear();
  t->Draw(100, 50, 0.0f);
  const Calls& calls = device.Calls();
  const Calls head(calls.begin(), calls.begin() + 7);
  EXPECT_EQ((Calls{"SetFont(\"" + file + "\")", "SetTextColor(10,20,30)", "SetTextAlpha(0.5)",
                   "SetTextScale(1,1)", "SetTextFlags(7)", "MoveTo(100f,50f)", "DrawText(\"abc\")"}),
            head);
  // Centred lines: "12" is 2 wide in 3, at 100.5, truncated.
  Calls moves;
  for (const auto& m : device.CallsNamed("MoveTo"))
    if (m.find('f') != std::string::npos) moves.push_back(m);
  EXPECT_EQ((Calls{"MoveTo(100f,50f)", "MoveTo(100f,62f)"}), moves);
  EXPECT_EQ((Calls{"DrawText(\"abc\")", "DrawText(\"12\")"}), device.CallsNamed("DrawText"));
}

TEST_F(TextTest, BackgroundUsesItsColourAndTheAlphaProduct) {
  auto t = Make("ab");
  t->SetSolid(1);
  t->SetColor(1, 2, 3);
  t->SetAlpha(0.5f);
  t->SetBackgroundColor(200, 100, 0);
  t->SetBackgroundAlpha(0.5f);
  device.Clear();
  t->Draw(0, 0, 0.0f);
  const Calls& calls = device.Calls();
  EXPECT_EQ((Calls{"SetAlpha(0.25)", "SetFillColor(200,100,0)", "FillRect(0,0,2,12)"}),
            Calls(calls.begin(), calls.begin() + 3));
  // The widget's own colour and alpha are back for the text.
  EXPECT_EQ("SetTextColor(1,2,3)", calls[4]);
  EXPECT_EQ("SetTextAlpha(0.5)", calls[5]);
  EXPECT_EQ(V_Color(1, 2, 3), t->GetColor());
}

TEST_F(TextTest, JustificationAtScaleTwo) {
  auto t = Make("abcd\n12");
  t->SetAutoScale(1);
  t->SizeChanged(2.0f, 2.0f);
  EXPECT_EQ("8x48", Size(*t));
  struct Case {
    V_TextWidget::V_HJustification j;
    Calls moves;
  };
  const Case cases[] = {
      {V_TextWidget::V_TEXT_Left, {"MoveTo(10f,0f)", "MoveTo(10f,24f)"}},
      {V_TextWidget::V_TEXT_HCenter, {"MoveTo(10f,0f)", "MoveTo(12f,24f)"}},
      // The drawn width (twice the font width) ends at x + width.
      {V_TextWidget::V_TEXT_Right, {"MoveTo(10f,0f)", "MoveTo(14f,24f)"}},
  };
  for (const Case& c : cases) {
    t->SetJustification(c.j);
    device.Clear();
    t->Draw(10, 0, 0.0f);
    Calls moves;
    for (const auto& m : device.CallsNamed("MoveTo"))
      if (m.find('f') != std::string::npos) moves.push_back(m);
    EXPECT_EQ(c.moves, moves) << c.j;
    EXPECT_EQ((Calls{"SetTextScale(2,2)"}), device.CallsNamed("SetTextScale"));
  }
  t->SetJustification(static_cast<V_TextWidget::V_HJustification>(7));
  EXPECT_EQ(10, t->GetXPos(10, 3));
  EXPECT_EQ("Error V_TextWidget::GetXPos() -> Undefined case.\n", messages.Take());
}

Calls TextMoves(RecordingRasterDevice& device) {
  Calls out;
  for (const auto& call : device.Calls())
    if (call.rfind("DrawText", 0) == 0 || (call.rfind("MoveTo", 0) == 0 && call.find('f') != std::string::npos) ||
        call.rfind("SetClipRect", 0) == 0 || call.rfind("GetClipRect", 0) == 0)
      out.push_back(call);
  return out;
}

TEST_F(TextTest, FixedSizeShowsTheLinesFromTheOrigin) {
  auto t = Make("x\ny\nz");  // three lines high: 36
  t->SetAutoSize(0);
  t->SetText(V_Name("l0\nl1\nl2\nl3\nl4\nl5"));
  t->SetJustification(V_TextWidget::V_TEXT_Left);
  t->SetTextOriginY(2);
  device.SetClipRect(0, 0, 640, 480);
  device.Clear();
  t->Draw(5, -7, 0.0f);
  EXPECT_EQ((Calls{"GetClipRect()", "SetClipRect(5,-7,1,36)", "MoveTo(5f,-7f)", "DrawText(\"l2\")",
                   "MoveTo(5f,5f)", "DrawText(\"l3\")", "MoveTo(5f,17f)", "DrawText(\"l4\")",
                   "SetClipRect(0,0,640,480)"}),
            TextMoves(device));
  // Near the end a missing line ends the drawing.
  t->SetTextOriginY(5);
  device.Clear();
  t->Draw(5, 0, 0.0f);
  EXPECT_EQ((Calls{"GetClipRect()", "SetClipRect(5,0,1,36)", "MoveTo(5f,0f)", "DrawText(\"l5\")",
                   "SetClipRect(0,0,640,480)"}),
            TextMoves(device));
  // A negative origin leaves rows empty and reads no line before the first.
  t->SetTextOriginY(-1);
  device.Clear();
  t->Draw(5, 0, 0.0f);
  EXPECT_EQ((Calls{"GetClipRect()", "SetClipRect(5,0,1,36)", "MoveTo(5f,12f)", "DrawText(\"l0\")",
                   "MoveTo(5f,24f)", "DrawText(\"l1\")", "SetClipRect(0,0,640,480)"}),
            TextMoves(device));
  EXPECT_EQ(-1, t->GetTextOriginY());
}

TEST_F(TextTest, LineHeightZeroShowsNoLine) {
  auto t = Make("a\nb");
  t->SetAutoScale(1);
  t->SizeChanged(1.0f, 0.01f);  // 12 x 0.01 rounds down to 0
  t->SetAutoSize(0);
  device.Clear();
  t->Draw(0, 0, 0.0f);
  EXPECT_EQ(Calls{}, device.CallsNamed("DrawText"));
}

TEST_F(TextTest, HugeHeightsShowEveryLineOfAFixedSizeText) {
  // Scaled up until the height over the (saturated) line height is beyond
  // any 64-bit count: the number of rows shown saturates at the lines there
  // are (the conversion was undefined and, on this machine, showed none).
  auto t = Make("a\nb\nc");
  t->SetAutoScale(1);
  t->SetAutoSize(0);
  t->SetJustification(V_TextWidget::V_TEXT_Left);
  const float factors[] = {1e15f, 1e15f, 1e8f};
  for (const float f : factors) {
    t->DefSizeChanged(f, f);
    device.Clear();
    t->Draw(0, 0, 0.0f);
    EXPECT_EQ((Calls{"DrawText(\"a\")", "DrawText(\"b\")", "DrawText(\"c\")"}),
              device.CallsNamed("DrawText"))
        << "after a factor of " << f;
  }
}

TEST_F(TextTest, WithoutAFontNothingIsMeasuredOrDrawn) {
  V_TextWidget none(nullptr, "N", V_Name("abc\n12"), nullptr, V_Name(file.c_str()),
                    V_Name("VeltoFile"), 0.0f);
  EXPECT_EQ("0x0", Size(none));
  EXPECT_EQ(2, none.GetLineCount());
  auto missing = std::make_unique<V_TextWidget>(nullptr, "M", V_Name("abc"), &server,
                                                V_Name("missing.bmp"), V_Name("VeltoFile"), 0.0f);
  EXPECT_EQ(nullptr, missing->GetFont());
  EXPECT_EQ("V_FontServer::CreateFont(), Can\xB4t open file missing.bmp.\n", messages.Take());
  device.Clear();
  none.Draw(0, 0, 0.0f);
  missing->SetAutoSize(0);
  missing->Draw(0, 0, 0.0f);
  EXPECT_EQ(Calls{}, device.Calls());
  missing.reset();
  EXPECT_EQ("", messages.Take());
}

TEST_F(TextTest, FontGoesBackToTheServer) {
  {
    auto a = Make("a");
    auto b = Make("b");
    EXPECT_EQ(1u, server.nelements);
    EXPECT_EQ(a->GetFont(), b->GetFont());
  }
  EXPECT_EQ(0u, server.nelements);
}

TEST_F(TextTest, VerticalAndUnknownOrientations) {
  auto t = Make("ab");
  t->SetOrientation(V_TextWidget::V_TEXT_Vertical);
  device.Clear();
  t->Draw(0, 0, 0.0f);
  t->Draw(0, 0, 0.0f);
  EXPECT_EQ(Calls{}, device.CallsNamed("DrawText"));
  EXPECT_EQ("V_TextWidget::DrawVerticalText() -> Not implemented\n."
            "V_TextWidget::DrawVerticalText() -> Not implemented\n.",
            messages.Take());
  t->SetOrientation(static_cast<V_TextWidget::V_Orientation>(4));
  t->Draw(0, 0, 0.0f);
  EXPECT_EQ("Error V_TextWidget::Draw() -> Undefined case.\n", messages.Take());
}

TEST_F(TextTest, GlyphPixelsThroughTheSoftwareDevice) {
  SoftRasterDevice soft(8, 16);
  ScopedRasterDevice softGuard(&soft);
  soft.Clear(V_Color(100, 100, 100));
  V_FontServer own;
  V_TextWidget t(nullptr, "T", V_Name("a"), &own, V_Name(file.c_str()), V_Name("VeltoFile"), 0.0f);
  t.SetColor(255, 0, 0);
  t.SetAlpha(1.0f);
  t.Draw(1, 0, 0.0f);
  unsigned char px[4];
  // The glyph (one white column 12 high) in red, its shadow in black at (+2, +2).
  ASSERT_TRUE(soft.GetPixel(1, 0, px));
  EXPECT_EQ((std::vector<int>{255, 0, 0}), (std::vector<int>{px[0], px[1], px[2]}));
  ASSERT_TRUE(soft.GetPixel(1, 11, px));
  EXPECT_EQ(255, px[0]);
  ASSERT_TRUE(soft.GetPixel(3, 13, px));
  EXPECT_EQ((std::vector<int>{0, 0, 0}), (std::vector<int>{px[0], px[1], px[2]}));
  ASSERT_TRUE(soft.GetPixel(2, 0, px));
  EXPECT_EQ((std::vector<int>{100, 100, 100}), (std::vector<int>{px[0], px[1], px[2]}));
}

}  // namespace

namespace {

TEST_F(TextTest, TextWidgetsOutliveTheirFontServer) {
  auto* own = new V_FontServer;
  V_TextWidget t(nullptr, "T", V_Name("ab"), own, V_Name(file.c_str()), V_Name("VeltoFile"), 0.0f);
  ASSERT_NE(nullptr, t.GetFont());
  // One release too many keeps the font the widget draws with.
  EXPECT_EQ(0u, own->DestroyBFont(t.GetFont()));
  EXPECT_EQ("Opening resource " + file + "\nV_FontServer::DestroyBFont() -> Error: font " + file +
                " is still in use.\n",
            messages.Take());
  EXPECT_EQ(1u, own->nelements);
  delete own;
  EXPECT_EQ(nullptr, t.GetFont());
  device.Clear();
  t.Draw(0, 0, 0.0f);
  EXPECT_EQ(Calls{}, device.CallsNamed("DrawText"));
}

}  // namespace

namespace {

// A font handed over with SetFont may come from a server the widget does
// not know; that server must not delete it under the widget either.
TEST_F(TextTest, AFontFromAnotherServerStaysWhileTheWidgetDrawsWithIt) {
  auto t = Make("ab");
  V_Font* own = t->GetFont();
  ASSERT_NE(nullptr, own);
  auto* other = new V_FontServer;
  V_Font* lent = other->CreateBFont(V_Name(file.c_str()), V_Name("VeltoFile"), 0.0f);
  ASSERT_NE(nullptr, lent);
  messages.Take();
  EXPECT_EQ(own, t->SetFont(lent));
  // The widget's own server gets its font back from the caller.
  EXPECT_EQ(1u, server.DestroyBFont(own));
  EXPECT_EQ(0u, other->DestroyBFont(lent));
  EXPECT_EQ("V_FontServer::DestroyBFont() -> Error: font " + file + " is still in use.\n",
            messages.Take());
  EXPECT_EQ(1u, other->nelements);
  EXPECT_EQ(lent, t->GetFont());
  delete other;
  EXPECT_EQ(nullptr, t->GetFont());
  device.Clear();
  t->Draw(0, 0, 0.0f);
  EXPECT_EQ(Calls{}, device.CallsNamed("DrawText"));
  t.reset();
  EXPECT_EQ("", messages.Take());
}

}  // namespace
