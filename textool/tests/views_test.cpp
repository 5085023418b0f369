// The frames and views: layout, drawing each bitmap type, the hints between
// the document and the views, and the list view's user actions.
#include "textool/views.h"

#include "base/BITMAP24/bitmap24.h"
#include "platform/display/display.h"
#include "base/bitmap.h"
#include "base/color.h"
#include "platform/win32/win32_test.h"
#include "testing/recording_channel.h"
#include "textool/app.h"
#include "textool/resources.h"
#include "textool/tests/textool_fixtures.h"
#include "textool/vtexdoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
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
    RegisterVtexResources();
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
  // A key (by virtual key) and typed text, as a person gives them to the frame.
  void Key(UINT key, BYTE modifiers = 0) { mfc::test::PressKey(*frame, key, modifiers); }
  void Type(const std::string& text) { mfc::test::TypeText(*frame, text); }
  // A point of the list's row in the window (in its first column; below
  // the rows for a row past the last), and a person's click and double-click
  // there (the double-click's first click comes first).
  POINT RowPoint(int row) {
    const CRect list = mfc::test::RectInSnapshot(*frame, *List());
    return POINT{list.left + 20, list.top + List()->HeaderHeight() + row * List()->RowHeight() + 3};
  }
  void ClickRow(int row) {
    const POINT at = RowPoint(row);
    mfc::test::Click(*frame, at.x, at.y);
  }
  void DoubleClickRow(int row) {
    using mfc::test::MouseAction;
    const POINT at = RowPoint(row);
    mfc::test::Click(*frame, at.x, at.y);
    mfc::test::Mouse(*frame, MouseAction::Down, at.x, at.y, 2);
    mfc::test::Mouse(*frame, MouseAction::Up, at.x, at.y);
  }
  // The label's edit control: the list's child window of the class "edit"
  // (null: none), and its text.
  HWND LabelEdit() {
    for (HWND child : win32::test::Children(List()->m_hWnd)) {
      if (win32::test::ClassName(child) == "edit") return child;
    }
    return nullptr;
  }
  std::string EditText() {
    char text[512] = "<no edit control>";
    if (HWND edit = LabelEdit()) GetWindowTextA(edit, text, sizeof text);
    return text;
  }
  // What a pane shows a person: the frame shown and painted first.
  CBitmap Shown(const CWnd* pane) {
    mfc::test::Snapshot(*frame);
    return pane->WindowPicture();
  }
  // The window waits to be painted.
  static bool Invalid(const CWnd* window) { return GetUpdateRect(window->m_hWnd, nullptr, FALSE); }
  // The window's place in its parent's client area.
  static CRect InParent(const CWnd* window) {
    const RECT r = win32::test::WindowRect(window->m_hWnd);
    return CRect(r.left, r.top, r.right, r.bottom);
  }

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
  EXPECT_EQ(260, InParent(Top()).Height());
  EXPECT_EQ(800, InParent(Top()).Width());
  EXPECT_EQ(400, InParent(List()).Width());
  // The splitter bars have room of their own between the panes.
  EXPECT_EQ(266, InParent(frame->GetBitmapsFrame()).top);
  EXPECT_EQ(600 - 266, InParent(frame->GetBitmapsFrame()).Height());
  EXPECT_EQ(406, InParent(Picked()).left);
  EXPECT_EQ(800 - 406, InParent(Picked()).Width());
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
  EXPECT_TRUE(Invalid(Top()));
  const CBitmap window = Shown(Top());
  EXPECT_EQ(RGB(10, 11, 12), window.Pixel(0, 0));
  EXPECT_EQ(RGB(19, 20, 21), window.Pixel(1, 1));
  EXPECT_EQ(RGB(99, 99, 99), window.Pixel(260, 0));
  EXPECT_EQ(RGB(255, 255, 255), window.Pixel(261, 0));  // beyond the result
  // Other hints leave the view alone.
  Top()->SendHint(kHintNewBitmap, nullptr);
  EXPECT_FALSE(Invalid(Top()));
}

// A result larger than the pane costs what the pane shows: its pictures are
// drawn only as far as the pane has room (the source from x 0, the result
// from x 260), and a pane that grows shows more of the result it kept. The
// picked-bitmap pane does the same with the document's bitmap.
TEST_F(ViewsTest, ALargeResultIsDrawnOnlyAsFarAsThePaneShows) {
  constexpr int kWide = 1000, kTall = 700;
  auto source = std::make_unique<V_BitMap24>(kWide, kTall);
  for (int y = 0; y < kTall; ++y) {
    for (int x = 0; x < kWide; ++x) {
      unsigned char* t = source->bits + (static_cast<size_t>(y) * kWide + x) * 3;
      t[0] = static_cast<unsigned char>(x), t[1] = static_cast<unsigned char>(y), t[2] = 7;
    }
  }
  V_Pal pal;
  auto result = std::make_unique<V_BitMap>(V_BMT_TrueColour, kWide, kTall, &pal);
  for (int y = 0; y < kTall; ++y) {
    for (int x = 0; x < kWide; ++x) {
      unsigned char* t = result->pixels + (static_cast<size_t>(y) * kWide + x) * 3;
      t[0] = 9, t[1] = static_cast<unsigned char>(x), t[2] = static_cast<unsigned char>(y);
    }
  }
  doc->AddBitmap(new V_BitmapResource(*result, V_Name("big")));
  frame->PostResult(std::move(source), std::move(result));
  AfxPumpMessages();
  const CBitmap* shownSource = Top()->sourceDC.SelectedBitmap();
  const CBitmap* shownResult = Top()->resultDC.SelectedBitmap();
  EXPECT_EQ(800, shownSource->Width());
  EXPECT_EQ(260, shownSource->Height());
  EXPECT_EQ(800 - 260, shownResult->Width());
  EXPECT_EQ(260, shownResult->Height());
  EXPECT_EQ(RGB(9, 539 & 0xFF, 259), Top()->resultDC.GetPixel(539, 259));
  frame->SetFocus(List());
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(394, Picked()->bitmapDC.SelectedBitmap()->Width());
  EXPECT_EQ(RGB(9, 393 & 0xFF, 0), Picked()->bitmapDC.GetPixel(393, 0));

  // The window grows: the panes show more, drawn from what they kept.
  MoveWindow(frame->m_hWnd, 0, 0, 1200, 900, TRUE);
  AfxPumpMessages();
  EXPECT_EQ(1200 - 260, Top()->resultDC.SelectedBitmap()->Width());
  EXPECT_EQ(RGB(9, 939 & 0xFF, 100), Top()->resultDC.GetPixel(939, 100));
  EXPECT_EQ(1000, Top()->sourceDC.SelectedBitmap()->Width());
  EXPECT_EQ(794, Picked()->bitmapDC.SelectedBitmap()->Width());
  EXPECT_EQ(RGB(9, 793 & 0xFF, 0), Picked()->bitmapDC.GetPixel(793, 0));
}

TEST_F(ViewsTest, BeforeTheFirstResultTheTopPaneIsBlank) {
  const CBitmap pane = Shown(Top());
  int marked = 0;
  for (int y = 0; y < pane.Height(); ++y) {
    for (int x = 0; x < pane.Width(); ++x) marked += pane.Pixel(x, y) != RGB(255, 255, 255);
  }
  EXPECT_EQ(0, marked) << "the placeholders of the pictures showed, at (0, 0) and (260, 0)";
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
  EXPECT_EQ(RGB(255, 255, 255), Shown(Top()).Pixel(0, 0));

  doc->AddBitmap(new V_BitmapResource(result, V_Name("r")));
  List()->GetListCtrl().InsertItem(0, "r");
  DoubleClickRow(0);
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
  frame->SetFocus(List());

  // Nothing selected: Enter sends no hint, nor does a double-click below
  // the rows; the picture stays.
  Key(VK_RETURN);
  DoubleClickRow(2);
  EXPECT_EQ(-1, List()->GetListCtrl().GetFirstSelectedItem());
  EXPECT_EQ(0u, Picked()->bitmapDC.GetPixel(0, 0));
  DoubleClickRow(1);
  EXPECT_EQ(RGB(20, 20, 20), Picked()->bitmapDC.GetPixel(0, 0));
  EXPECT_EQ(-1, List()->EditingRow());
  Key(VK_UP);
  Key(VK_RETURN);
  EXPECT_EQ(RGB(10, 10, 10), Picked()->bitmapDC.GetPixel(0, 0));

  // An index outside the document draws nothing and repaints.
  CSelectBitmapHint outside(7);
  Picked()->OnUpdate(nullptr, kHintSelectBitmap, &outside);
  EXPECT_EQ(RGB(10, 10, 10), Picked()->bitmapDC.GetPixel(0, 0));
  EXPECT_TRUE(Invalid(Picked()));
}

TEST_F(ViewsTest, EditingALabelRenamesTheBitmapAndCancellingChangesNothing) {
  for (const char* name : {"a", "b", "c"}) {
    doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_Alpha, {1}), V_Name(name)));
  }
  AfxPumpMessages();
  frame->SetFocus(List());
  ClickRow(2);
  Key(VK_F2);
  Type("renamed");
  Key(VK_RETURN);
  EXPECT_STREQ("renamed", static_cast<const char*>(doc->GetBitmap(2)->Id()));
  EXPECT_EQ("renamed", List()->GetListCtrl().GetItemText(2, 0));
  ClickRow(1);
  Key(VK_F2);
  Type("zzz");
  Key(VK_ESCAPE);
  EXPECT_STREQ("b", static_cast<const char*>(doc->GetBitmap(1)->Id()));
  EXPECT_EQ("b", List()->GetListCtrl().GetItemText(1, 0));
}

TEST_F(ViewsTest, DeleteOnlySaysItIsNotImplemented) {
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_Alpha, {1}), V_Name("kept")));
  AfxPumpMessages();
  frame->SetFocus(List());
  CapturedMessages log;
  Key(VK_DELETE);
  EXPECT_EQ("Delete bitmap not implemented\n", log.Take());
  Key('A');
  EXPECT_EQ("", log.Take());
  EXPECT_EQ(1, List()->GetListCtrl().GetItemCount());
  EXPECT_EQ(1, doc->GetBitmapCount());
}

// Pixels of text colour (near black) in a rectangle of a picture.
int DarkPixels(const CBitmap& picture, const CRect& area) {
  int dark = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF c = picture.Pixel(x, y);
      if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) ++dark;
    }
  }
  return dark;
}

// The list pane is drawn as a report: its rows carry text in both columns,
// and the rows below the last one are blank; the whole window's picture
// holds the same pixels at the pane's place under the menu and tool bars.
TEST_F(ViewsTest, TheListPaneDrawsItsRowsAndTheWindowShowsThem) {
  for (const char* name : {"brick", "sky", "mask"}) {
    doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_Alpha, {1}), V_Name(name)));
  }
  AfxPumpMessages();
  const CBitmap& window = mfc::test::Snapshot(*frame);
  const CBitmap pane = List()->WindowPicture();
  const int header = List()->HeaderHeight(), row = List()->RowHeight();
  ASSERT_GT(row, 0);
  EXPECT_GT(DarkPixels(pane, CRect(0, 0, 150, header)), 20);  // "Nombre"
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const int top = header + r * row;
    EXPECT_GT(DarkPixels(pane, CRect(0, top, 150, top + row)), 10);    // the name
    EXPECT_GT(DarkPixels(pane, CRect(150, top, 280, top + row)), 10);  // "Alpha"
  }
  EXPECT_EQ(0, DarkPixels(pane, CRect(0, header + 3 * row, 400, pane.Height())));

  const CRect at = mfc::test::RectInSnapshot(*frame, *List());
  const CRect menuBar = mfc::test::MenuBarRect(*frame), statusBar = mfc::test::StatusBarRect(*frame);
  EXPECT_EQ(800, window.Width());
  // The 600 pixels of panes between the bars, the status bar at the bottom.
  EXPECT_EQ(mfc::test::RectInSnapshot(*frame, *Top()).top + 600, statusBar.top);
  EXPECT_EQ(window.Height(), statusBar.bottom);
  // Every pixel of the pane shows: the splitter bars lie beside it.
  ASSERT_EQ(400, at.Width());
  for (int y = 0; y < at.Height(); ++y) {
    for (int x = 0; x < at.Width(); ++x) {
      ASSERT_EQ(pane.Pixel(x, y), window.Pixel(at.left + x, at.top + y)) << x << "," << y;
    }
  }
  // Text in the menu bar ("Archivo ...") and in the status bar ("Preparado").
  EXPECT_GT(DarkPixels(window, CRect(0, 0, 300, menuBar.bottom)), 30);
  EXPECT_GT(DarkPixels(window, CRect(0, statusBar.top, 200, statusBar.bottom)), 30);
  EXPECT_EQ("", frame->StatusText());
}

// A picked 64 x 64 bitmap shows whole in the window, from the first pixel
// of the right pane: no splitter bar covers any of it.
TEST_F(ViewsTest, ThePickedBitmapShowsWholeFromThePanesFirstPixel) {
  V_Pal pal;
  V_BitMap big(V_BMT_TrueColour, 64, 64, &pal);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      unsigned char* texel = &big.pixels[(y * 64 + x) * 3];
      texel[0] = static_cast<unsigned char>(x * 4);
      texel[1] = static_cast<unsigned char>(y * 4);
      texel[2] = 200;
    }
  }
  doc->AddBitmap(new V_BitmapResource(big, V_Name("big")));
  AfxPumpMessages();
  frame->SetFocus(List());
  Key(VK_DOWN);
  Key(VK_RETURN);
  const CBitmap& window = mfc::test::Snapshot(*frame);
  const CRect at = mfc::test::RectInSnapshot(*frame, *Picked());
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(Picked()->bitmapDC.GetPixel(x, y), window.Pixel(at.left + x, at.top + y)) << x << "," << y;
    }
  }
  EXPECT_EQ(RGB(0, 0, 200), window.Pixel(at.left, at.top));
  EXPECT_EQ(RGB(252, 252, 200), window.Pixel(at.left + 63, at.top + 63));
}

// Keys reach the list through the frame's events, as on a display: arrows
// move the selection, Enter picks (the right pane shows the bitmap), F2
// edits the label, typing replaces it and Enter renames the bitmap; Esc
// cancels an edit; Delete only says it is not implemented.
TEST_F(ViewsTest, KeysOfTheFrameSelectPickAndRenameInTheList) {
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_TrueColour, {10, 20, 30}), V_Name("one")));
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_TrueColour, {40, 50, 60}), V_Name("two")));
  AfxPumpMessages();
  frame->SetFocus(List());
  constexpr UINT kDown = VK_DOWN, kUp = VK_UP, kEnter = VK_RETURN, kEscape = VK_ESCAPE, kBack = VK_BACK,
                 kF2 = VK_F1 + 1, kDelete = VK_DELETE;
  CListCtrl& list = List()->GetListCtrl();
  Key(kDown);
  EXPECT_EQ(0, list.GetFirstSelectedItem());
  Key(kDown);
  Key(kDown);  // stays on the last row
  EXPECT_EQ(1, list.GetFirstSelectedItem());
  Key(kEnter);
  EXPECT_EQ(RGB(40, 50, 60), Picked()->bitmapDC.GetPixel(0, 0));
  Key(kUp);
  Key(kEnter);
  EXPECT_EQ(RGB(10, 20, 30), Picked()->bitmapDC.GetPixel(0, 0));

  Key(kF2);
  EXPECT_EQ(0, List()->EditingRow());
  EXPECT_EQ("one", EditText());
  for (int i = 0; i < 3; ++i) Key(kBack);
  Type("uno \xC3\xB1");  // the display's UTF-8 becomes Latin-1
  EXPECT_EQ("uno \xF1", EditText());
  Key(kDown);  // typing, not moving
  EXPECT_EQ(0, list.GetFirstSelectedItem());
  Key(kEnter);
  EXPECT_EQ(-1, List()->EditingRow());
  EXPECT_STREQ("uno \xF1", static_cast<const char*>(doc->GetBitmap(0)->Id()));
  EXPECT_EQ("uno \xF1", list.GetItemText(0, 0));

  Key(kF2);
  Type("x");
  Key(kEscape);
  EXPECT_EQ("uno \xF1", list.GetItemText(0, 0));

  CapturedMessages log;
  Key(kDelete);
  EXPECT_EQ("Delete bitmap not implemented\n", log.Take());
  EXPECT_EQ(2, list.GetItemCount());
}

// F2 begins the edit with the whole name selected, as list views do: typing
// replaces it (End first keeps it, to type on); PageDown and PageUp go to
// the last (first) row in sight, then a page on.
TEST_F(ViewsTest, F2SelectsTheWholeNameAndPageKeysMoveByPages) {
  for (int i = 0; i < 80; ++i) {
    doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_TrueColour, {1, 2, 3}),
                                        V_Name(("b" + std::to_string(i)).c_str())));
  }
  AfxPumpMessages();
  frame->SetFocus(List());
  CListCtrl& list = List()->GetListCtrl();
  Key(VK_DOWN);
  Key(VK_F1 + 1);
  Type("ladrillo");
  Key(VK_RETURN);
  EXPECT_EQ("ladrillo", list.GetItemText(0, 0));
  Key(VK_F1 + 1);
  Key(VK_END);
  Type("s");
  Key(VK_RETURN);
  EXPECT_EQ("ladrillos", list.GetItemText(0, 0));
  Key(VK_F1 + 1);
  Key(VK_BACK);  // the selected name goes at once
  EXPECT_EQ("", EditText());
  // The edit moves with its row as the rows scroll (a notch: three rows).
  SendMessageA(List()->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  ASSERT_NE(nullptr, LabelEdit());
  EXPECT_EQ(List()->HeaderHeight() - 3 * List()->RowHeight(), win32::test::WindowRect(LabelEdit()).top);
  SendMessageA(List()->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  Key(VK_ESCAPE);

  // The pane shows a whole number of rows below its header.
  const int shown = List()->VisibleRows();
  ASSERT_GT(shown, 2);
  ASSERT_LT(shown, 27);  // three pages down stay inside the 80 rows
  std::vector<int> rows;
  for (UINT key : {VK_NEXT, VK_NEXT, VK_NEXT, VK_PRIOR, VK_PRIOR}) {
    Key(key);
    rows.push_back(list.GetFirstSelectedItem());
  }
  const int page = shown - 1;
  EXPECT_EQ((std::vector<int>{shown - 1, shown - 1 + page, shown - 1 + 2 * page,
                              shown - 1 + 2 * page - (shown - 1), shown - 1 + 2 * page - (shown - 1) - page}),
            rows);
}

// The label is edited in an "edit" control of the window system, over the
// row's first column where the list drew its box: it holds the name wholly
// selected, takes at most 259 characters and every key (the frame's
// accelerators stay away: F6 moves the focus to no other pane), and goes
// when the edit ends, the focus back on the list.
TEST_F(ViewsTest, ALabelIsEditedInAnEditControlOverItsFirstColumn) {
  for (const char* name : {"brick", "sky", "mask"}) {
    doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_Alpha, {1}), V_Name(name)));
  }
  AfxPumpMessages();
  frame->SetFocus(List());
  EXPECT_EQ(nullptr, LabelEdit());
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_F1 + 1);
  const HWND edit = LabelEdit();
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(1u, win32::test::Children(List()->m_hWnd).size());
  EXPECT_EQ(1, List()->EditingRow());
  const int top = List()->HeaderHeight() + List()->RowHeight(), bottom = top + List()->RowHeight();
  const RECT at = win32::test::WindowRect(edit);
  EXPECT_EQ((std::vector<LONG>{2, top, 2 + 150, bottom}),
            (std::vector<LONG>{at.left, at.top, at.right, at.bottom}));
  DWORD start = 99, end = 99;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(0u, start);
  EXPECT_EQ(3u, end);  // "sky"
  EXPECT_EQ(259, SendMessageA(edit, EM_GETLIMITTEXT, 0, 0));
  EXPECT_EQ(edit, GetFocus());
  EXPECT_EQ(edit, List()->GetEditControl());

  Key(VK_F1 + 5);  // F6, the next pane's accelerator
  EXPECT_EQ(edit, GetFocus());
  // The status bar's lock indicators follow the keys typed into the name.
  const auto statusInk = [&] {
    const CBitmap& shot = mfc::test::Snapshot(*frame);
    const CRect bar = mfc::test::StatusBarRect(*frame);
    int dark = 0;
    for (int y = bar.top; y < bar.bottom; ++y) {
      for (int x = bar.left; x < bar.right; ++x) {
        const COLORREF p = shot.Pixel(x, y);
        dark += GetRValue(p) < 80 && GetGValue(p) < 80 && GetBValue(p) < 80;
      }
    }
    return dark;
  };
  const int unlocked = statusInk();
  Key(VK_CAPITAL);
  EXPECT_GT(statusInk(), unlocked + 10);  // "MAY"
  Key(VK_CAPITAL);
  EXPECT_EQ(unlocked, statusInk());
  EXPECT_EQ(edit, GetFocus());
  Key(VK_TAB);  // types nothing into a name
  Type("\t");
  EXPECT_EQ("sky", EditText());
  Type(std::string(300, 'x'));
  Key(VK_RETURN);
  EXPECT_EQ(nullptr, LabelEdit());
  EXPECT_EQ(nullptr, List()->GetEditControl());
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(-1, List()->EditingRow());
  EXPECT_EQ(List(), frame->GetFocus());
  EXPECT_EQ(std::string(259, 'x'), List()->GetListCtrl().GetItemText(1, 0));
  EXPECT_EQ(std::string(259, 'x'), static_cast<const char*>(doc->GetBitmap(1)->Id()));
  // An edit still open when the window goes goes with it.
  Key(VK_F1 + 1);
  ASSERT_NE(nullptr, LabelEdit());
}

// On a screen the second press of a double-click lands on the edit control
// that the first press began over the row: the edit is dropped and the row
// picked, as when the list itself is double-clicked.
TEST_F(ViewsTest, ADoubleClickFromTheScreenOnTheRowBeingEditedDropsTheEdit) {
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_TrueColour, {1, 2, 3}), V_Name("a")));
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_TrueColour, {4, 5, 6}), V_Name("b")));
  AfxPumpMessages();
  frame->SetFocus(List());
  Key(VK_DOWN);
  Key(VK_DOWN);
  mfc::test::Snapshot(*frame);  // shown
  const POINT at = RowPoint(1);
  const auto press = [&](display::EventKind kind, int clicks) {
    display::Event e;
    e.kind = kind;
    e.window = win32::test::DisplayWindowOf(frame->m_hWnd);
    e.x = at.x;
    e.y = at.y;
    e.button = 1;
    e.clicks = clicks;
    e.buttons = kind == display::EventKind::MouseDown ? 1 : 0;
    display::PostEvent(e);
    display::Pump();
    AfxPumpMessages();
  };
  press(display::EventKind::MouseDown, 1);
  press(display::EventKind::MouseUp, 1);
  EXPECT_EQ(1, List()->EditingRow());
  Type("x");
  press(display::EventKind::MouseDown, 2);
  press(display::EventKind::MouseUp, 2);
  EXPECT_EQ(-1, List()->EditingRow());
  EXPECT_EQ(nullptr, LabelEdit());
  EXPECT_EQ(RGB(4, 5, 6), Picked()->bitmapDC.GetPixel(0, 0));
  EXPECT_EQ("b", List()->GetListCtrl().GetItemText(1, 0));
}

// The frame keeps the pane that had the focus: when the frame gets the focus
// back (the window is activated), the pane has it again.
TEST_F(ViewsTest, AnActivatedFrameGivesTheFocusBackToItsPane) {
  frame->SetFocus(List());
  HWND other = CreateWindowA("edit", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetFocus(other);
  EXPECT_EQ(nullptr, frame->GetFocus());
  SetFocus(frame->m_hWnd);
  EXPECT_EQ(List(), frame->GetFocus());
  DestroyWindow(other);
}

// The mouse: a click selects, a second click on the selected row edits its
// label, a double-click picks; dragging the splitter bar resizes the panes.
TEST_F(ViewsTest, ClicksAndTheSplitterBarThroughTheFramesEvents) {
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_TrueColour, {1, 2, 3}), V_Name("a")));
  doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_TrueColour, {4, 5, 6}), V_Name("b")));
  AfxPumpMessages();
  using mfc::test::MouseAction;
  auto mouse = [&](MouseAction action, int x, int y, int clicks = 1) {
    mfc::test::Mouse(*frame, action, x, y, clicks);
  };
  const CRect list = mfc::test::RectInSnapshot(*frame, *List());
  const int top = mfc::test::RectInSnapshot(*frame, *Top()).top;
  const int rowY = [&](int r) { return list.top + List()->HeaderHeight() + r * List()->RowHeight() + 3; }(1);
  mouse(MouseAction::Down, 20, rowY);
  mouse(MouseAction::Up, 20, rowY);
  EXPECT_EQ(List(), frame->GetFocus());
  EXPECT_EQ(1, List()->GetListCtrl().GetFirstSelectedItem());
  EXPECT_EQ(-1, List()->EditingRow());
  mouse(MouseAction::Down, 20, rowY, 2);  // the double-click
  EXPECT_EQ(RGB(4, 5, 6), Picked()->bitmapDC.GetPixel(0, 0));
  EXPECT_EQ(-1, List()->EditingRow());
  mouse(MouseAction::Down, 20, rowY, 1);  // a later click on it
  EXPECT_EQ(1, List()->EditingRow());
  mouse(MouseAction::Down, 20, list.bottom - 5, 1);  // elsewhere: the edit ends
  EXPECT_EQ(-1, List()->EditingRow());
  EXPECT_STREQ("b", static_cast<const char*>(doc->GetBitmap(1)->Id()));
  // A double-click on the selected row: its first click begins an edit,
  // the second drops it and picks the row.
  mouse(MouseAction::Down, 20, rowY, 1);
  EXPECT_EQ(1, List()->EditingRow());
  Type("x");
  mouse(MouseAction::Down, 20, rowY, 2);
  EXPECT_EQ(-1, List()->EditingRow());
  EXPECT_STREQ("b", static_cast<const char*>(doc->GetBitmap(1)->Id()));
  EXPECT_EQ("b", List()->GetListCtrl().GetItemText(1, 0));

  // The bar between the top pane and the bottom frame, from 260 to 300,
  // grabbed at its top edge.
  mouse(MouseAction::Down, 100, top + 260);
  mouse(MouseAction::Move, 100, top + 300);
  mouse(MouseAction::Up, 100, top + 300);
  EXPECT_EQ(300, InParent(Top()).Height());
  EXPECT_EQ(306, InParent(frame->GetBitmapsFrame()).top);
  EXPECT_EQ(294, InParent(frame->GetBitmapsFrame()).Height());
  EXPECT_EQ(294, InParent(List()).Height());
}

// Rows beyond the pane: the list shows a vertical scroll bar over the rows
// shown of all; its arrow, its thumb dragged, the wheel (three rows a notch)
// and End move the rows shown.
TEST_F(ViewsTest, TheListScrollsWithItsScrollBarAndTheWheel) {
  constexpr int kRows = 40;
  for (int i = 0; i < kRows; ++i) {
    const std::string name = "b" + std::to_string(i);
    doc->AddBitmap(new V_BitmapResource(OneTexel(V_BMT_Alpha, {1}), V_Name(name.c_str())));
  }
  AfxPumpMessages();
  mfc::test::Snapshot(*frame);
  const HWND list = List()->m_hWnd;
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  CRect client;
  List()->GetClientRect(&client);
  EXPECT_EQ(400 - bar, client.Width());
  const int visible = (client.Height() - List()->HeaderHeight()) / List()->RowHeight();
  ASSERT_LT(visible, kRows);
  const auto position = [&] {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(0, info.nMin);
    EXPECT_EQ(kRows - 1, info.nMax);
    EXPECT_EQ(static_cast<UINT>(visible), info.nPage);
    return info.nPos;
  };
  EXPECT_EQ(0, position());

  const CRect at = mfc::test::RectInSnapshot(*frame, *List());
  mfc::test::Click(*frame, at.right - bar / 2, at.bottom - bar / 2);  // the down arrow
  EXPECT_EQ(1, List()->TopRow());
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), 0);  // towards the user
  EXPECT_EQ(7, List()->TopRow());
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 5 * WHEEL_DELTA), 0);
  EXPECT_EQ(0, List()->TopRow());
  mfc::test::Snapshot(*frame);
  EXPECT_EQ(0, position());

  // The thumb, from the top of the track to the bottom arrow.
  using mfc::test::MouseAction;
  mfc::test::Mouse(*frame, MouseAction::Down, at.right - bar / 2, at.top + bar + 3);
  mfc::test::Mouse(*frame, MouseAction::Move, at.right - bar / 2, at.bottom - bar);
  mfc::test::Mouse(*frame, MouseAction::Up, at.right - bar / 2, at.bottom - bar);
  EXPECT_EQ(kRows - visible, List()->TopRow());

  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 20 * WHEEL_DELTA), 0);
  frame->SetFocus(List());
  Key(VK_END);  // the last row selected and in sight
  EXPECT_EQ(kRows - 1, List()->GetListCtrl().GetFirstSelectedItem());
  EXPECT_EQ(kRows - visible, List()->TopRow());
  mfc::test::Snapshot(*frame);
  EXPECT_EQ(kRows - visible, position());
}

// Menus from the keyboard: Alt+letter opens a pop-up, a letter runs its
// item; F10 highlights the menu bar, the arrows move along it; the View
// items hide and show the bars and give their room to the panes; Esc closes
// the menu. The keys after one that opens a menu go to the menu.
TEST_F(ViewsTest, TheMenuBarTogglesTheBars) {
  constexpr UINT kV = 'V', kH = 'H', kE = 'E', kEscape = VK_ESCAPE, kF10 = VK_F1 + 9, kRight = VK_RIGHT;
  using mfc::test::PressKeys;
  const int before = InParent(Top()).Height() + InParent(frame->GetBitmapsFrame()).Height();
  // "&Ver" opens, "Barra de &herramientas" runs and closes it.
  EXPECT_EQ((std::vector<int>{2, -1}), PressKeys(*frame, {{kV, FALT}, {kH}}));
  EXPECT_FALSE(frame->IsToolBarShown());
  const int toolBar = 28;
  EXPECT_EQ(before + toolBar,
            InParent(Top()).Height() + InParent(frame->GetBitmapsFrame()).Height());
  PressKeys(*frame, {{kV, FALT}, {kE}});
  EXPECT_FALSE(frame->IsStatusBarShown());
  EXPECT_EQ((std::vector<int>{0, 1, -1}), PressKeys(*frame, {{kF10}, {kRight}, {kEscape}}));
  EXPECT_EQ(-1, mfc::test::OpenMenuIndex(*frame));
  // The File pop-up lists no recent file without an application.
  const std::vector<MenuItem> file = mfc::test::MenuItems(*frame, 0);
  ASSERT_EQ(8u, file.size());
  EXPECT_EQ("&Abrir...\tCtrl+A", file[1].text);
}

// Over a tool bar button the status bar shows the command's prompt and a
// tool tip shows its short name; leaving the bar brings "Preparado" back.
TEST_F(ViewsTest, ToolBarButtonsShowTheirPromptAndToolTip) {
  const CRect open = mfc::test::ToolButtonRect(*frame, 1);  // Abrir
  const int y = open.top + 7;
  mfc::test::Mouse(*frame, mfc::test::MouseAction::Move, open.left + 10, y);
  EXPECT_EQ("Abre un documento existente", frame->StatusText());
  const CBitmap& window = mfc::test::Snapshot(*frame);
  int tip = 0;
  for (int py = y; py < y + 60; ++py) {
    for (int px = 0; px < 200; ++px) tip += window.Pixel(px, py) == RGB(255, 255, 225);
  }
  EXPECT_GT(tip, 100);
  mfc::test::Mouse(*frame, mfc::test::MouseAction::Move, 600, y);  // beyond the buttons
  EXPECT_EQ("", frame->StatusText());
}

}  // namespace
