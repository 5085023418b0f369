// The texture tool's frames and views.
//
// Index: drawing engine bitmaps into a context; CVtexView (top pane);
// CCurrentBitmapsListView; CCurrentBitmapView; CCurrentBitmapsFrame;
// CMainFrame and its delivery of hints from other threads.
#include "textool/views.h"

#include "base/BITMAP24/bitmap24.h"
#include "base/DEBUG/message.h"
#include "base/bitmap.h"
#include "base/color.h"
#include "textool/vtexdoc.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Replaces the context's picture by a new w x h one and deletes the old.
void ReplacePicture(CDC& dc, int width, int height) {
  // Pictures are heap CBitmaps owned through the context's selection. Selecting the new one
  // returns the previous picture, which is deleted here; FreePicture deletes the last one.
  auto* picture = new CBitmap;
  picture->CreateCompatibleBitmap(&dc, width, height);
  delete dc.SelectObject(picture);
}

// Makes the context a memory context compatible with the screen and selects a 1 x 1 picture, so
// the context holds a picture before any drawing or blit.
void GivePicture(CDC& dc) {
  dc.CreateCompatibleDC(nullptr);
  ReplacePicture(dc, 1, 1);
}

// Component c (0 .. 255) times alpha / 255, truncated.
unsigned Faded(unsigned c, unsigned alpha) {
  // Example: c 200 at alpha 128 gives 200 x 0.50196 = 100.39, truncated to 100. Alpha 255 keeps c
  // unchanged, and alpha 0 gives 0.
  const double factor = alpha * 1.0 / 255.0;
  return static_cast<unsigned>(c * factor);
}

// The part of a w x h picture that room shows.
CSize Shown(int w, int h, CSize room) {
  // Negative room counts as zero. Example: a 300 x 200 picture in room 260 x -5 shows 260 x 0.
  return CSize{std::min(w, std::max(room.cx, 0)), std::min(h, std::max(room.cy, 0))};
}

// Whether a w x h picture drawn for the room `drawnFor` shows more in `room`.
bool ShowsMore(int w, int h, CSize drawnFor, CSize room) {
  // True only when the room grew along an axis on which the last drawing was cut short. Width 300
  // drawn for 260 and now given 280 redraws; width 300 drawn for 320 never does, since all of it
  // already shows.
  return (room.cx > drawnFor.cx && drawnFor.cx < w) || (room.cy > drawnFor.cy && drawnFor.cy < h);
}

// Draws the part of an engine bitmap that room shows into dc, texel by
// texel, rows outermost; a type it cannot show leaves the new, unpainted
// picture and sends the message.
void DrawBitmap(CDC& dc, const V_BitMap& b, const char* unsupported, CSize room) {
  const CSize shown = Shown(static_cast<int>(b.width), static_cast<int>(b.height), room);
  const int w = shown.cx, h = shown.cy;
  // Rows are indexed with the full bitmap width, not the shown width, so a cropped picture still
  // reads the right texels.
  const size_t stride = b.width;
  // The picture is replaced before the type test, so even a refused type discards what the context
  // showed before.
  ReplacePicture(dc, w, h);
  const V_Pal* pal = b.palette;
  // Palette components run 0 to 63 and are shifted left by 2 to reach 0 to 252, so 63 becomes 252.
  // With no palette, every entry is black.
  auto entry = [pal](unsigned i, unsigned* r, unsigned* g, unsigned* bl) {
    *r = pal ? pal->GetRed(i) << 2u : 0;
    *g = pal ? pal->GetGreen(i) << 2u : 0;
    *bl = pal ? pal->GetBlue(i) << 2u : 0;
  };
  // An empty bitmap has no texels to read; any other one of these types has.
  if (b.type < V_BMT_Palette || b.type > V_BMT_TrueColourAlpha || (w > 0 && h > 0 && !b.pixels)) {
    // The message comes from the caller, so each view reports under its own name.
    mout << unsupported;
    return;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t k = static_cast<size_t>(y) * stride + x;
      // Each texel takes BytesPerTexel bytes, so texel k starts at k times that count.
      const unsigned char* t = b.pixels + k * b.BytesPerTexel();
      unsigned r = 0, g = 0, bl = 0;
      switch (b.type) {
        case V_BMT_Palette:
          entry(t[0], &r, &g, &bl);
          break;
        case V_BMT_Alpha:
          // An alpha bitmap is shown as grey, with its one byte on all three channels.
          r = g = bl = t[0];
          break;
        case V_BMT_PaletteAlpha:
          entry(t[0], &r, &g, &bl);
          // The second byte is the alpha that darkens the palette colour.
          r = Faded(r, t[1]);
          g = Faded(g, t[1]);
          bl = Faded(bl, t[1]);
          break;
        case V_BMT_TrueColour:
          // True-colour bytes are read in red, green, blue order.
          r = t[0], g = t[1], bl = t[2];
          break;
        case V_BMT_TrueColourAlpha:
          // The fourth byte is alpha: the texel (200, 100, 50, 128) shows as (100, 50, 25).
          r = Faded(t[0], t[3]), g = Faded(t[1], t[3]), bl = Faded(t[2], t[3]);
          break;
        default:
          break;
      }
      dc.SetPixel(x, y, RGB(r, g, bl));
    }
  }
}

// Selecting null hands back the current picture, which is then deleted; the two view destructors
// call this.
void FreePicture(CDC& dc) { delete dc.SelectObject(nullptr); }

// A static splitter of two panes in parent (rows x columns is 2 x 1 or
// 1 x 2); the first pane takes firstSize, the second the rest. Null, with
// the trace, when a pane cannot be made.
CSplitterWnd* MakeSplitter(CWnd* parent, int rows, int columns,
                           const std::function<CWnd*()>& first, CSize firstSize,
                           const std::function<CWnd*()>& second, CCreateContext* context) {
  auto* splitter = new CSplitterWnd;
  // The && chain stops at the first failure, so no view is made in a splitter that was not
  // created. The second pane sits at (rows - 1, columns - 1): (1, 0) for 2 x 1 and (0, 1) for 1 x
  // 2.
  const bool made = splitter->CreateStatic(parent, rows, columns, WS_CHILD | WS_VISIBLE,
                                           AFX_IDW_PANE_FIRST) &&
                    splitter->CreateView(0, 0, first, firstSize, context) &&
                    splitter->CreateView(rows - 1, columns - 1, second, CSize{10, 10}, context);
  if (!made) {
    AfxTrace("Failed to create split bar ");
    if (!splitter->GetParent()) delete splitter;  // else its parent owns it
    return nullptr;
  }
  return splitter;
}

}  // namespace

// --- CVtexView ----------------------------------------------------------------

CVtexView::~CVtexView() {
  // Frees the picture each context holds, whether the placeholder or the last one drawn.
  FreePicture(sourceDC);
  FreePicture(resultDC);
}

// Null when the view's document is not a CVtexDoc.
CVtexDoc* CVtexView::GetDocument() const { return dynamic_cast<CVtexDoc*>(m_pDocument); }

void CVtexView::OnInitialUpdate() {
  // The contexts get their placeholder pictures before the base call, so any update that call
  // triggers finds them ready.
  GivePicture(sourceDC);
  GivePicture(resultDC);
  CView::OnInitialUpdate();
}

void CVtexView::OnUpdate(CView*, LPARAM hint, CObject* hintObject) {
  // Only results are drawn here; every other hint is ignored.
  if (hint != kHintResult) return;
  auto* result = static_cast<CResultHint*>(hintObject);
  // DrawSource and ShowBitMap drop what was kept before they draw, so the new owners are stored
  // after them; the other order would drop the new ones too. With the show-bitmaps flag clear,
  // nothing is drawn or kept.
  DrawSource(result->source);
  ShowBitMap(result->result);
  if (VtexShowBitmaps()) {
    keptSource = result->keptSource;
    keptResult = result->keptResult;
  }
  Invalidate(TRUE);
}

CSize CVtexView::SourceRoom() const {
  CRect client;
  GetClientRect(&client);
  return CSize{client.Width(), client.Height()};
}

CSize CVtexView::ResultRoom() const {
  CRect client;
  GetClientRect(&client);
  // The result starts at x 260, so it gets the width to the right of that, never negative: a
  // 500-wide pane gives 240.
  return CSize{std::max(client.Width() - 260, 0), client.Height()};
}

void CVtexView::DrawSource(V_BitMap24* image) {
  if (!VtexShowBitmaps()) return;
  keptSource.reset();
  // When the flag is set, image is dereferenced, so it must point at a source image.
  DrawSourceFor(*image, SourceRoom());
}

void CVtexView::DrawSourceFor(const V_BitMap24& image, CSize room) {
  const CSize shown = Shown(image.Ancho, image.Alto, room);
  ReplacePicture(sourceDC, shown.cx, shown.cy);
  for (int y = 0; y < shown.cy; ++y) {
    for (int x = 0; x < shown.cx; ++x) {
      // Source images take 3 bytes per texel in rows of Ancho texels, read in red, green, blue
      // order.
      const unsigned char* t = image.bits + (static_cast<size_t>(y) * image.Ancho + x) * 3;
      sourceDC.SetPixel(x, y, RGB(t[0], t[1], t[2]));
    }
  }
  // The room is recorded rather than the shown size, because ShowsMore compares rooms against the
  // picture size.
  sourceDrawnFor = room;
}

void CVtexView::ShowBitMap(V_BitMap* bitmap) {
  if (!VtexShowBitmaps()) return;
  keptResult.reset();
  ShowBitMapFor(*bitmap, ResultRoom());
}

void CVtexView::ShowBitMapFor(const V_BitMap& bitmap, CSize room) {
  DrawBitmap(resultDC, bitmap, "CVtexView::ShowBitMap() -> Unsupported format\n", room);
  resultDrawnFor = room;
}

void CVtexView::OnSize() {
  bool drawn = false;
  // Each picture is redrawn only if it was kept and the new room reveals more of it; one
  // Invalidate then covers both.
  if (keptSource && ShowsMore(keptSource->Ancho, keptSource->Alto, sourceDrawnFor, SourceRoom())) {
    DrawSourceFor(*keptSource, SourceRoom());
    drawn = true;
  }
  if (keptResult && ShowsMore(static_cast<int>(keptResult->width),
                              static_cast<int>(keptResult->height), resultDrawnFor, ResultRoom())) {
    ShowBitMapFor(*keptResult, ResultRoom());
    drawn = true;
  }
  if (drawn) Invalidate(TRUE);
}

void CVtexView::OnDraw(CDC* dc) {
  if (!VtexShowBitmaps()) return;
  CRect client;
  GetClientRect(&client);
  // Until a result arrives the pictures are the placeholders the DCs were
  // made with, and nothing of them is shown.
  if (sourceDrawnFor.cx || sourceDrawnFor.cy) {
    dc->BitBlt(0, 0, client.Width(), client.Height(), &sourceDC, 0, 0, SRCCOPY);
  }
  if (resultDrawnFor.cx || resultDrawnFor.cy) {
    // The result is blitted at x 260, over whatever part of the source lies right of that.
    dc->BitBlt(260, 0, client.Width(), client.Height(), &resultDC, 0, 0, SRCCOPY);
  }
}

// --- CCurrentBitmapsListView --------------------------------------------------

CVtexDoc* CCurrentBitmapsListView::GetDocument() const {
  return dynamic_cast<CVtexDoc*>(m_pDocument);
}

int CCurrentBitmapsListView::OnCreate() {
  // A -1 from the base aborts creation and is passed on.
  if (CListView::OnCreate() == -1) return -1;
  ModifyStyle(0, LVS_AUTOARRANGE | LVS_EDITLABELS | LVS_SINGLESEL | LVS_SHAREIMAGELISTS);
  // The report style shows the two columns: 0 for the name at 150 pixels, 1 for the format at 130.
  ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  GetListCtrl().InsertColumn(0, "Nombre", LVCFMT_LEFT, 150, 0);
  GetListCtrl().InsertColumn(1, "Formato", LVCFMT_LEFT, 130, 1);
  return 0;
}

void CCurrentBitmapsListView::OnUpdate(CView*, LPARAM hint, CObject* hintObject) {
  if (hint != kHintNewBitmap) return;
  auto* added = static_cast<CNewBitmapHint*>(hintObject);
  CListCtrl& list = GetListCtrl();
  // Rows are appended, so the list grows in the order bitmaps are announced. The control keeps its
  // own copy of the text, which the hint only lends for this call.
  const int row = list.InsertItem(list.GetItemCount(), added->name);
  list.SetItemText(row, 1, added->format);
  Invalidate();
}

void CCurrentBitmapsListView::SelectCurrent(NMHDR*, LRESULT* result) {
  // -1 when nothing is selected, and then no hint is sent.
  const int row = GetListCtrl().GetFirstSelectedItem();
  if (row >= 0 && m_pDocument) {
    CSelectBitmapHint select(row);
    // Passing this as sender makes UpdateAllViews skip the list itself. The hint object lives on
    // the stack for the length of the call.
    m_pDocument->UpdateAllViews(this, kHintSelectBitmap, &select);
  }
  *result = 0;
}

void CCurrentBitmapsListView::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<LV_DISPINFO*>(header);
  if (!info->item.pszText) return;  // cancelled
  const int row = info->item.iItem;
  // The row number is used as the document index. An index the document refuses is ignored, and
  // the row is still renamed.
  if (CVtexDoc* doc = GetDocument()) doc->RenameBitmap(row, info->item.pszText);
  GetListCtrl().SetItemText(row, 0, info->item.pszText);
  CRenameBitmapHint rename(info->item.pszText, row);
  // Other views learn the new name through hint 1003, with the list as sender.
  if (m_pDocument) m_pDocument->UpdateAllViews(this, kHintRenameBitmap, &rename);
  *result = 0;
}

void CCurrentBitmapsListView::OnKeyDown(NMHDR* header, LRESULT* result) {
  auto* key = reinterpret_cast<LV_KEYDOWN*>(header);
  if (key->wVKey == VK_DELETE) mout << "Delete bitmap not implemented\n";
  *result = 0;
}

// --- CCurrentBitmapView ---------------------------------------------------------

CCurrentBitmapView::~CCurrentBitmapView() { FreePicture(bitmapDC); }

CVtexDoc* CCurrentBitmapView::GetDocument() const { return dynamic_cast<CVtexDoc*>(m_pDocument); }

void CCurrentBitmapView::OnInitialUpdate() {
  // The placeholder picture comes before the base call, as in the top pane.
  GivePicture(bitmapDC);
  CView::OnInitialUpdate();
}

void CCurrentBitmapView::OnUpdate(CView*, LPARAM hint, CObject* hintObject) {
  if (hint != kHintSelectBitmap) return;
  auto* select = static_cast<CSelectBitmapHint*>(hintObject);
  CVtexDoc* doc = GetDocument();
  // An index the document does not hold leaves the old picture and pickedIndex untouched, but the
  // view still repaints.
  if (V_BitmapResource* picked = doc ? doc->GetBitmap(select->index) : nullptr) {
    ShowBitMap(&picked->GetBitmap());
    // Set after ShowBitMap, because ShowBitMap clears it.
    pickedIndex = select->index;
  }
  Invalidate(TRUE);
}

void CCurrentBitmapView::ShowBitMap(V_BitMap* bitmap) {
  CRect client;
  GetClientRect(&client);
  // The whole client area is the room.
  drawnFor = CSize{client.Width(), client.Height()};
  // A bitmap shown directly rather than picked from the list has no index, so a resize does not
  // redraw it.
  pickedIndex = -1;
  DrawBitmap(bitmapDC, *bitmap, "CCurrentBitmapView::ShowBitMap() -> Unsupported format\n",
             drawnFor);
}

void CCurrentBitmapView::OnSize() {
  CVtexDoc* doc = GetDocument();
  // The bitmap is fetched again by index, so a resize draws whatever the document holds at that
  // index now.
  V_BitmapResource* picked = doc && pickedIndex >= 0 ? doc->GetBitmap(pickedIndex) : nullptr;
  if (!picked) return;
  const V_BitMap& b = picked->GetBitmap();
  CRect client;
  GetClientRect(&client);
  if (!ShowsMore(static_cast<int>(b.width), static_cast<int>(b.height), drawnFor,
                 CSize{client.Width(), client.Height()})) {
    return;
  }
  // ShowBitMap clears pickedIndex, so it is saved and restored around the call.
  const int index = pickedIndex;
  ShowBitMap(&picked->GetBitmap());
  pickedIndex = index;
  Invalidate(TRUE);
}

void CCurrentBitmapView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->BitBlt(0, 0, client.Width(), client.Height(), &bitmapDC, 0, 0, SRCCOPY);
}

// --- frames -------------------------------------------------------------------

BOOL CCurrentBitmapsFrame::OnCreateClient(CCreateContext* context) {
  // The list is 400 wide in the left pane, and the picked bitmap takes the right one.
  CSplitterWnd* splitter = MakeSplitter(
      this, 1, 2, [] { return new CCurrentBitmapsListView; }, CSize{400, 10},
      [] { return new CCurrentBitmapView; }, context);
  if (!splitter) return FALSE;
  listView = static_cast<CCurrentBitmapsListView*>(splitter->GetPane(0, 0));
  bitmapView = static_cast<CCurrentBitmapView*>(splitter->GetPane(0, 1));
  SetActiveView(listView);
  return TRUE;
}

void CCurrentBitmapsFrame::ForwardHint(int hint, CObject* hintObject) {
  // Only the list gets forwarded hints; the bitmap view hears of selections through the list's own
  // hint 1002.
  if (listView) listView->OnUpdate(nullptr, hint, hintObject);
}

// The frame registers itself as the main window, which is how the document and workers reach it.
CMainFrame::CMainFrame() { SetVtexMainWindow(this); }

CMainFrame::~CMainFrame() {
  // Cleared only while this frame is still the registered one, so a newer frame's registration
  // survives.
  if (GetVtexMainWindow() == this) SetVtexMainWindow(nullptr);
}

int CMainFrame::OnCreate() {
  // Either failure returns -1, which aborts creating the frame.
  if (!toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP) ||
      !toolBar.LoadToolBar(128)) {
    AfxTrace("Failed to create toolbar\n");
    return -1;
  }
  // Message pane, caps lock, num lock, scroll lock.
  static const UINT indicators[] = {0, 0xE701, 0xE702, 0xE703};
  if (!statusBar.Create(this) || !statusBar.SetIndicators(indicators, 4)) {
    AfxTrace("Failed to create status bar\n");
    return -1;
  }
  toolBar.SetBarStyle(toolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  toolBar.EnableDocking(CBRS_ALIGN_ANY);
  // Docking is enabled on both the bar and the frame before the bar is docked, as docking
  // requires.
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&toolBar);
  return 0;
}

BOOL CMainFrame::OnCreateClient(CCreateContext* context) {
  // The top pane is 260 high, and the bitmaps frame takes the rest below it.
  CSplitterWnd* splitter =
      MakeSplitter(this, 2, 1, [] { return new CVtexView; }, CSize{10, 260},
                   [] { return new CCurrentBitmapsFrame; }, context);
  if (!splitter) return FALSE;
  topView = static_cast<CVtexView*>(splitter->GetPane(0, 0));
  bitmapsFrame = static_cast<CCurrentBitmapsFrame*>(splitter->GetPane(1, 0));
  SetActiveView(topView);
  return TRUE;
}

CVtexDoc* CMainFrame::GetActiveVtexDocument() { return dynamic_cast<CVtexDoc*>(GetActiveDocument()); }

void CMainFrame::PostResult(std::unique_ptr<V_BitMap24> source, std::unique_ptr<V_BitMap> result) {
  {
    // Any thread may call this. A newer pair replaces one not yet shown, which releases the older
    // pair.
    std::lock_guard<std::mutex> hold(resultLock);
    pendingSource = std::move(source);
    pendingResult = std::move(result);
    if (resultCallPosted) return;  // the posted call shows this one
    // Only the first of a burst posts a call: if A, B and C arrive before it runs, A posts it and
    // the call shows C.
    resultCallPosted = true;
  }
  VtexMainWindow* self = this;
  AfxPostCall([self] {
    // The frame may be gone by the time the call runs.
    if (GetVtexMainWindow() != self) return;
    auto* frame = static_cast<CMainFrame*>(self);
    std::shared_ptr<V_BitMap24> s;
    std::shared_ptr<V_BitMap> r;
    {
      std::lock_guard<std::mutex> hold(frame->resultLock);
      // The pending pair is taken and the flag cleared under the lock, so a result posted after
      // this point posts a new call.
      s = std::move(frame->pendingSource);
      r = std::move(frame->pendingResult);
      frame->resultCallPosted = false;
    }
    // A pair with a null member shows nothing.
    if (!s || !r) return;
    CResultHint hint(s.get(), r.get());
    // The hint carries raw pointers for drawing and shared owners the view may keep; both live
    // through SendHint.
    hint.keptSource = s;
    hint.keptResult = r;
    if (frame->topView) frame->topView->SendHint(kHintResult, &hint);
  });
}

void CMainFrame::PostNewBitmap(const std::string& name, const std::string& format) {
  VtexMainWindow* self = this;
  // Name and format are copied into the call, so they outlive the caller. Each announcement posts
  // its own call, and none are merged.
  AfxPostCall([self, name, format] {
    if (GetVtexMainWindow() != self) return;
    auto* frame = static_cast<CMainFrame*>(self);
    // The hint's pointers into those copies stay valid while ForwardHint runs.
    CNewBitmapHint hint(name.c_str(), format.c_str());
    if (frame->bitmapsFrame) frame->bitmapsFrame->ForwardHint(kHintNewBitmap, &hint);
  });
}
