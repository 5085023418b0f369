// The frames and views: layout, drawing each bitmap type, the hints between
// the document and the views, and the list view's user actions.
#include "textool/views.h"

#include "base/BITMAP24/bitmap24.h"
#include "base/bitmap.h"
#include "base/color.h"
#include "testing/recording_channel.h"
#include "textool/app.h"
#include "textool/tests/textool_fixtures.h"
#include "textool/vtexdoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using velto::testing::CapturedMessages;
using velto::textool_test::JobList;
using velto::textool_test::WriteBmp;

// The tool's window and document without the application.
class ViewsTest : public ::testing::Test {
protected:
  void SetUp() override {
    AfxSetUiThread();
    docTemplate = std::make_unique<CSingleDocTemplate>(
        128, [] { return new CVtexDoc; }, [] { return new CMainFrame; },
        [] { return new CVtexView; });
    ASSERT_NE(nullptr, docTemplate->OpenDocumentFile(nullptr));
    frame = static_cast<CMainFrame*>(docTemplate->Frame());
    doc = static_cast<CVtexDoc*>(docTemplate->Document());
  }
  void TearDown() override {
    AfxPumpMessages();
    docTemplate.reset();
  }
  CVtexView* Top() { return frame->GetTopView(); }
  CCurrentBitmapsListView* List() { return frame->GetBitmapsFrame()->GetListView(); }
  CCurrentBitmapView* Picked() { return frame->GetBitmapsFrame()->GetBitmapView(); }

  std::unique_ptr<CSingleDocTemplate> docTemplate;
  CMainFrame* frame = nullptr;
  CVtexDoc* doc = nullptr;
};

// A 1 x 1 bitmap of the type with the texel bytes; palette entry 5 is
// (63, 10, 0).
V_BitMap OneTexel(BitMapType type, std::initializer_list<unsigned char> texel) {
  V_Pal pal;
  pal.SetRed(5, 63);
  pal.SetGreen(5, 10);
  V_BitMap b(type, 1, 1, &pal);
  int i = 0;
  for (unsigned char byte : texel) b.pixels[i++] = byte;
  return b;
}

TEST_F(ViewsTest, TheWindowIsLaidOutAsTwoSplitters) {
  EXPECT_EQ(frame, GetVtexMainWindow());
  EXPECT_EQ(doc, GetActiveVtexDoc());
  EXPECT_EQ(260, Top()->WindowRect().Height());
  EXPECT_EQ(800, Top()->WindowRect().Width());
  EXPECT_EQ(400, List()->WindowRect().Width());
  EXPECT_EQ(400, Picked()->WindowRect().left);
  EXPECT_EQ(List(), frame->GetBitmapsFrame()->GetActiveView());
  EXPECT_EQ(3u, doc->Views().size());
  EXPECT_EQ(128u, frame->toolBar.resource);
  EXPECT_EQ(4u, frame->statusBar.indicators.size());

  const DWORD style = List()->GetStyle();
  EXPECT_EQ(LVS_REPORT, style & LVS_TYPEMASK);
  EXPECT_EQ(LVS_AUTOARRANGE | LVS_EDITLABELS | LVS_SINGLESEL | LVS_SHAREIMAGELISTS,
            style & (LVS_AUTOARRANGE | LVS_EDITLABELS | LVS_SINGLESEL | LVS_SHAREIMAGELISTS));
  const auto& columns = List()->GetListCtrl().Columns();
  ASSERT_EQ(2u, columns.size());
  EXPECT_EQ("Nombre", columns[0].heading);
  EXPECT_EQ(150, columns[0].width);
  EXPECT_EQ("Formato", columns[1].heading);
  EXPECT_EQ(130, columns[1].width);
  EXPECT_EQ(1, columns[1].subItem);
  EXPECT_EQ(LVCFMT_LEFT, columns[1].format);
}

TEST_F(ViewsTest, EachBitmapTypeIsDrawnTexelByTexel) {
  struct Case {
    BitMapType type;
    std::initializer_list<unsigned char> texel;
    COLORREF expected;
  };
  const Case cases[] = {
      {V_BMT_Palette, {5}, RGB(252, 40, 0)},
      {V_BMT_Alpha, {77}, RGB(77, 77, 77)},
      // 252 x 128 / 255 = 126.49, 40 x 128 / 255 = 20.07: truncated.
      {V_BMT_PaletteAlpha, {5, 128}, RGB(126, 20, 0)},
      {V_BMT_TrueColour, {1, 2, 3}, RGB(1, 2, 3)},
      {V_BMT_TrueColourAlpha, {200, 100, 255, 128}, RGB(100, 50, 128)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    V_BitMap b = OneTexel(c.type, c.texel);
    Top()->ShowBitMap(&b);
    EXPECT_EQ(c.expected, Top()->resultDC.GetPixel(0, 0));
    Picked()->ShowBitMap(&b);
    EXPECT_EQ(c.expected, Picked()->bitmapDC.GetPixel(0, 0));
  }
  V_BitMap b(V_BMT_TrueColour, 3, 2, nullptr);
  Top()->ShowBitMap(&b);
  EXPECT_EQ(3, Top()->resultDC.SelectedBitmap()->Width());
  EXPECT_EQ(2, Top()->resultDC.SelectedBitmap()->Height());

  CapturedMessages log;
  // An empty bitmap of a known type (packs written by older tools hold them
  // for images that could not be read) draws an empty picture, silently.
  V_BitMap empty(V_BMT_Alpha, 0, 0, nullptr);
  Top()->ShowBitMap(&empty);
  Picked()->ShowBitMap(&empty);
  EXPECT_EQ("", log.Take());
  EXPECT_EQ(0, Top()->resultDC.SelectedBitmap()->Width());
  EXPECT_EQ(0, Picked()->bitmapDC.SelectedBitmap()->Height());
  V_BitMap none;
  Top()->ShowBitMap(&none);
  Picked()->ShowBitMap(&none);
  EXPECT_EQ("CVtexView::ShowBitMap() -> Unsupported format\n"
            "CCurrentBitmapView::ShowBitMap() -> Unsupported format\n",
            log.Take());
  EXPECT_EQ(0, Top()->resultDC.SelectedBitmap()->Width());
}

TEST_F(ViewsTest, AResultShowsTheSourceAtTheLeftAndTheResultAt260) {
  V_BitMap24 source(2, 2);
  for (int k = 0; k < 12; ++k) source.bits[k] = static_cast<unsigned char>(10 + k);
  V_BitMap result = OneTexel(V_BMT_Alpha, {99});
  CResultHint hint(&source, &result);
  Top()->SendHint(kHintResult, &hint);
  EXPECT_TRUE(Top()->IsInvalidated());
  frame->Paint();
  const CBitmap& window = Top()->Surface();
  EXPECT_EQ(RGB(10, 11, 12), window.Pixel(0, 0));
  EXPECT_EQ(RGB(19, 20, 21), window.Pixel(1, 1));
  EXPECT_EQ(RGB(99, 99, 99), window.Pixel(260, 0));
  EXPECT_EQ(RGB(255, 255, 255), window.Pixel(261, 0));  // beyond the result
  // Other hints leave the view alone.
  Top()->SendHint(kHintNewBitmap, nullptr);
  EXPECT_FALSE(Top()->IsInvalidated());
}

TEST_F(ViewsTest, WithTheFlagClearedTheTopPaneKeepsItsPicturesButPicksStillShow) {
  CVtexApp app;  // holds the flag
  app.SetShowBitmaps(0);
  V_BitMap24 source(2, 2);
  V_BitMap result = OneTexel(V_BMT_Alpha, {99});
  CResultHint hint(&source, &result);
  Top()->SendHint(kHintResult, &hint);
  EXPECT_EQ(1, Top()->sourceDC.SelectedBitmap()->Width());
  EXPECT_EQ(1, Top()->resultDC.SelectedBitmap()->Width());
  frame->Paint();
  EXPECT_EQ(RGB(255, 255, 255), Top()->Surface().Pixel(0, 0));

  doc->AddBitmap(new V_BitmapResource(result, V_Name("r")));
  List()->GetListCtrl().InsertItem(0, "r");
  List()->GetListCtrl().SetSelected(0, true);
  List()->SimulateDoubleClick();
  EXPECT_EQ(RGB(99, 99, 99), Picked()->bitmapDC.GetPixel(0, 0));
}

TEST_F(ViewsTest, NewBitmapsBecomeRowsOnTheUserInterfaceThread) {
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_Alpha, {1}), V_Name("first")));
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_PaletteAlpha, {1, 2}), V_Name("second")));
  CListCtrl& list = List()->GetListCtrl();
  EXPECT_EQ(0, list.GetItemCount());  // posted, not yet delivered
  AfxPumpMessages();
  ASSERT_EQ(2, list.GetItemCount());
  EXPECT_EQ("first", list.GetItemText(0, 0));
  EXPECT_EQ("Alpha", list.GetItemText(0, 1));
  EXPECT_EQ("second", list.GetItemText(1, 0));
  EXPECT_EQ("PaletteAlpha", list.GetItemText(1, 1));
}

TEST_F(ViewsTest, AWorkersResultReachesTheTopPaneThroughThePump) {
  WriteBmp("src.bmp", 2, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C});
  JobList job;
  job.Add("made", "src.bmp");
  ASSERT_EQ(1, doc->ProcessTrueColour(job.n(), job.list()));
  doc->JoinWorker();
  EXPECT_EQ(1, Top()->sourceDC.SelectedBitmap()->Width());
  AfxPumpMessages();
  EXPECT_EQ(RGB(1, 2, 3), Top()->sourceDC.GetPixel(0, 0));
  EXPECT_EQ(RGB(10, 11, 12), Top()->resultDC.GetPixel(1, 1));
  EXPECT_EQ("made", List()->GetListCtrl().GetItemText(0, 0));
}

TEST_F(ViewsTest, DoubleClickAndEnterShowThePickedBitmap) {
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_Alpha, {10}), V_Name("a")));
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_Alpha, {20}), V_Name("b")));
  AfxPumpMessages();
  CListCtrl& list = List()->GetListCtrl();

  // Nothing selected: no hint, the picture stays.
  EXPECT_EQ(0, List()->SimulateDoubleClick());
  EXPECT_EQ(0u, Picked()->bitmapDC.GetPixel(0, 0));
  list.SetSelected(1, true);
  EXPECT_EQ(0, List()->SimulateDoubleClick());
  EXPECT_EQ(RGB(20, 20, 20), Picked()->bitmapDC.GetPixel(0, 0));
  list.SetSelected(0, true);
  EXPECT_EQ(0, List()->SimulateReturn());
  EXPECT_EQ(RGB(10, 10, 10), Picked()->bitmapDC.GetPixel(0, 0));

  // An index outside the document draws nothing and repaints.
  CSelectBitmapHint outside(7);
  Picked()->OnUpdate(nullptr, kHintSelectBitmap, &outside);
  EXPECT_EQ(RGB(10, 10, 10), Picked()->bitmapDC.GetPixel(0, 0));
  EXPECT_TRUE(Picked()->IsInvalidated());
}

TEST_F(ViewsTest, EditingALabelRenamesTheBitmapAndCancellingChangesNothing) {
  for (const char* name : {"a", "b", "c"}) {
    doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_Alpha, {1}), V_Name(name)));
  }
  AfxPumpMessages();
  EXPECT_EQ(0, List()->SimulateEndLabelEdit(2, "renamed"));
  EXPECT_STREQ("renamed", static_cast<const char*>(doc->GetBitmap(2)->Id()));
  EXPECT_EQ("renamed", List()->GetListCtrl().GetItemText(2, 0));
  EXPECT_EQ(-1, List()->SimulateEndLabelEdit(1, nullptr));
  EXPECT_STREQ("b", static_cast<const char*>(doc->GetBitmap(1)->Id()));
  EXPECT_EQ("b", List()->GetListCtrl().GetItemText(1, 0));
}

TEST_F(ViewsTest, DeleteOnlySaysItIsNotImplemented) {
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_Alpha, {1}), V_Name("kept")));
  AfxPumpMessages();
  CapturedMessages log;
  EXPECT_EQ(0, List()->SimulateKeyDown(VK_DELETE));
  EXPECT_EQ("Delete bitmap not implemented\n", log.Take());
  EXPECT_EQ(0, List()->SimulateKeyDown('A'));
  EXPECT_EQ("", log.Take());
  EXPECT_EQ(1, List()->GetListCtrl().GetItemCount());
  EXPECT_EQ(1, doc->GetBitmapCount());
}

}  // namespace
