// The headless application framework: windows as rectangles that own their
// children, views that paint into memory pictures, the document template,
// the application's start-up helpers, and the user-interface thread's queue
// of posted calls (carried by the window-system stand-in's thread queues).
#include "platform/mfc/mfc.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

std::mutex eventsLock;
std::vector<std::string> events;

void Record(const std::string& event) {
  std::lock_guard<std::mutex> lock(eventsLock);
  events.push_back(event);
}

BOOL oleInitResult = TRUE;
CWinApp* theApp = nullptr;

std::mutex dialogLock;
std::vector<std::optional<std::string>> dialogAnswers;

std::atomic<bool> failThreadStarts{false};
std::mutex threadsLock;
std::vector<std::unique_ptr<CWinThread>> threads;

}  // namespace

namespace mfc::test {
std::vector<std::string> TakeEvents() {
  std::lock_guard<std::mutex> lock(eventsLock);
  std::vector<std::string> taken;
  taken.swap(events);
  return taken;
}
void SetOleInitResult(BOOL result) { oleInitResult = result; }
void AnswerFileDialog(std::optional<std::string> path) {
  std::lock_guard<std::mutex> lock(dialogLock);
  dialogAnswers.push_back(std::move(path));
}
void FailThreadStarts(bool fail) { failThreadStarts = fail; }
}  // namespace mfc::test

void AfxTrace(const char* text) { OutputDebugStringA(text); }

// --- drawing ------------------------------------------------------------------

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
  // A negative width or height is refused and leaves the picture as it was; a zero size is
  // accepted and gives an empty picture.
  if (width < 0 || height < 0) return FALSE;
  width_ = width;
  height_ = height;
  // Three bytes per pixel (red, green, blue), rows top to bottom, all zero, so the new picture is
  // black; a 4 x 2 picture takes 24 bytes. The size_t casts keep the product out of int
  // arithmetic.
  rgb_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  return TRUE;
}

COLORREF CBitmap::Pixel(int x, int y) const {
  // Reads outside the picture give black (0) rather than touching rgb_.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // The byte offset is (y * width + x) * 3: x = 2, y = 1 in a picture 4 wide starts at byte 18.
  const unsigned char* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  return RGB(p[0], p[1], p[2]);
}

void CBitmap::SetPixel(int x, int y, COLORREF colour) {
  // Writes outside the picture are dropped without a report.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  unsigned char* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  p[0] = static_cast<unsigned char>(GetRValue(colour));
  p[1] = static_cast<unsigned char>(GetGValue(colour));
  p[2] = static_cast<unsigned char>(GetBValue(colour));
}

bool CBitmap::SaveBmp(const std::string& path) const {
  // 24 bits, bottom-up rows padded to 4 bytes, BITMAPINFOHEADER.
  const uint32_t rowBytes = (static_cast<uint32_t>(width_) * 3 + 3) & ~3u;
  // The row stride is width * 3 rounded up to a multiple of four: width 5 gives 15, rounded to 16,
  // and a height of 3 gives 48 image bytes.
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height_);
  std::vector<unsigned char> out;
  // put16 and put32 write little-endian, low byte first, as the BMP headers require.
  auto put16 = [&out](uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
  };
  auto put32 = [&put16](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  // File header: the "BM" mark, the file size (54 header bytes plus the image), a reserved zero,
  // and the pixel offset 54 (14 file-header bytes plus 40 info-header bytes).
  out.push_back('B');
  out.push_back('M');
  put32(54 + imageBytes);
  put32(0);
  put32(54);
  // Info header: its own size of 40, width, a positive height (which means bottom-up rows), one
  // plane and 24 bits per pixel.
  put32(40);
  put32(static_cast<uint32_t>(width_));
  put32(static_cast<uint32_t>(height_));
  put16(1);
  put16(24);
  // The six remaining info-header fields are left zero.
  for (int i = 0; i < 6; ++i) put32(0);
  // Rows go out last first, because a positive height in the header means the first stored row is
  // the bottom one.
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      const unsigned char* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
      // BMP stores each pixel blue, green, red, the reverse of rgb_.
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
    }
    // Zero padding up to the stride: width 5 writes 15 pixel bytes, then one pad byte.
    for (uint32_t pad = static_cast<uint32_t>(width_) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  // The whole file is built in memory first and written in one call; "wb" truncates a file already
  // there.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Success needs both the full write and a successful close; the file is closed even when the
  // write fell short.
  return std::fclose(f) == 0 && written;
}

// The context never owns a picture: it swaps the pointer and returns the old one for the caller to
// keep.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  CBitmap* previous = selected_;
  selected_ = bitmap;
  return previous;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
  // Without a selected picture the pixel is dropped, but the colour is still returned.
  if (selected_) selected_->SetPixel(x, y, colour);
  return colour;
}

COLORREF CDC::GetPixel(int x, int y) const { return selected_ ? selected_->Pixel(x, y) : 0; }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int sx, int sy, DWORD) {
  // Both this context and src need a selected picture; the rop argument is ignored and every copy
  // is plain.
  if (!selected_ || !src || !src->selected_) return FALSE;
  const CBitmap& from = *src->selected_;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const int fx = sx + i, fy = sy + j;
      // Outside the source nothing is copied.
      if (fx < 0 || fy < 0 || fx >= from.Width() || fy >= from.Height()) continue;
      // Destination pixels outside this picture are dropped by CBitmap::SetPixel, so the copy is
      // clipped on both sides.
      selected_->SetPixel(x + i, y + j, from.Pixel(fx, fy));
    }
  }
  return TRUE;
}

// --- windows ------------------------------------------------------------------

CWnd::~CWnd() {
  // Children are deleted in reverse order of attachment, then the handle is destroyed only if it
  // is still a live window.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) delete *it;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

// Attach records the parent and the rectangle and enrols this window in the parent's children, so
// the parent's destructor deletes it; a null parent makes a top-level window.
void CWnd::Attach(CWnd* parent, const CRect& rect) {
  parent_ = parent;
  rect_ = rect;
  if (parent) parent->children_.push_back(this);
}

// Painting is depth-first: the window clears its invalidated_ flag, then each child paints in
// attachment order.
void CWnd::Paint() {
  invalidated_ = false;
  for (CWnd* child : children_) child->Paint();
}

CView::~CView() {
  // Leaving the document stops UpdateAllViews from calling a deleted view.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::Paint() {
  // Only an invalidated view redraws: the surface is remade at the client size, filled white, then
  // handed to OnDraw; children paint afterwards whether or not this view redrew.
  if (invalidated_) {
    CRect client;
    GetClientRect(&client);
    surface_.CreateCompatibleBitmap(nullptr, client.Width(), client.Height());
    for (int y = 0; y < client.Height(); ++y) {
      for (int x = 0; x < client.Width(); ++x) surface_.SetPixel(x, y, RGB(255, 255, 255));
    }
    CDC dc(&surface_);
    OnDraw(&dc);
  }
  CWnd::Paint();
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width, int subItem) {
  // An out-of-range position is clamped: column 10 in a list with 2 columns is inserted at 2, and
  // -1 at 0. A null heading becomes "".
  const int at = std::clamp(column, 0, static_cast<int>(columns_.size()));
  columns_.insert(columns_.begin() + at, LVColumnRecord{heading ? heading : "", format, width, subItem});
  return at;
}

int CListCtrl::InsertItem(int index, const char* label) {
  // Rows are clamped like columns. A new row has one cell (its label) and an unselected flag at
  // the same index, so selected_ always has one flag per row.
  const int at = std::clamp(index, 0, static_cast<int>(rows_.size()));
  rows_.insert(rows_.begin() + at, std::vector<std::string>{label ? label : ""});
  selected_.insert(selected_.begin() + at, false);
  return at;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return FALSE;
  std::vector<std::string>& row = rows_[static_cast<size_t>(item)];
  // The row grows to reach the cell, with empty cells between: a one-cell row given subItem 3
  // grows to 4 cells.
  if (row.size() <= static_cast<size_t>(subItem)) row.resize(static_cast<size_t>(subItem) + 1);
  row[static_cast<size_t>(subItem)] = text ? text : "";
  return TRUE;
}

std::string CListCtrl::GetItemText(int item, int subItem) const {
  // An invalid row, or a cell never set, reads as "".
  if (item < 0 || item >= GetItemCount() || subItem < 0) return "";
  const std::vector<std::string>& row = rows_[static_cast<size_t>(item)];
  return static_cast<size_t>(subItem) < row.size() ? row[static_cast<size_t>(subItem)] : "";
}

int CListCtrl::GetFirstSelectedItem() const {
  for (size_t i = 0; i < selected_.size(); ++i) {
    if (selected_[i]) return static_cast<int>(i);
  }
  return -1;
}

// An out-of-range row is ignored.
void CListCtrl::SetSelected(int item, bool selected) {
  if (item < 0 || item >= GetItemCount()) return;
  // Single selection: picking a row drops the others.
  if (selected) std::fill(selected_.begin(), selected_.end(), false);
  // Deselecting clears only that row's flag and leaves the others as they were.
  selected_[static_cast<size_t>(item)] = selected;
}

namespace {
// These codes have the same values as NM_DBLCLK, NM_RETURN, LVN_ENDLABELEDIT and LVN_KEYDOWN, the
// codes handlers test.
constexpr UINT kNotifyDoubleClick = static_cast<UINT>(-3);
constexpr UINT kNotifyReturn = static_cast<UINT>(-4);
constexpr UINT kNotifyEndLabelEdit = static_cast<UINT>(-106);
constexpr UINT kNotifyKeyDown = static_cast<UINT>(-155);
}  // namespace

// Each Simulate call builds the notification record from the list's handle with identifier 0 and
// calls the handler directly. It returns the handler's result; -1 is left when the handler does
// not set it.
LRESULT CListView::SimulateDoubleClick() {
  NMHDR header{m_hWnd, 0, kNotifyDoubleClick};
  LRESULT result = -1;
  OnDblClk(&header, &result);
  return result;
}

LRESULT CListView::SimulateReturn() {
  NMHDR header{m_hWnd, 0, kNotifyReturn};
  LRESULT result = -1;
  OnReturn(&header, &result);
  return result;
}

LRESULT CListView::SimulateEndLabelEdit(int item, const char* text) {
  std::vector<char> buffer;
  // The text is copied into a writable, null-terminated buffer because pszText is char*. The
  // buffer lives until the handler returns, and a null text stays null to signal a cancelled edit.
  if (text) buffer.assign(text, text + std::strlen(text) + 1);
  LV_DISPINFO info{{m_hWnd, 0, kNotifyEndLabelEdit}, {item, text ? buffer.data() : nullptr}};
  LRESULT result = -1;
  OnEndLabelEdit(&info.hdr, &result);
  return result;
}

LRESULT CListView::SimulateKeyDown(WORD key) {
  LV_KEYDOWN info{{m_hWnd, 0, kNotifyKeyDown}, key};
  LRESULT result = -1;
  OnKeyDown(&info.hdr, &result);
  return result;
}

// Bars are records kept by their frame, not children it owns.
BOOL CToolBar::CreateEx(CFrameWnd*, DWORD, DWORD style) {
  // Only the style is stored; no window is made and the call always succeeds.
  barStyle = style;
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
  // Only the resource number is kept; the buttons are not filled in here, and the call always
  // succeeds.
  resource = id;
  return TRUE;
}

BOOL CStatusBar::Create(CFrameWnd*) { return TRUE; }

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  // The count ids are copied as given; count is not checked here.
  indicators.assign(ids, ids + count);
  return TRUE;
}

namespace {

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The function-local static registers the class once, even with several threads calling. The name
// is returned whether or not registration succeeded, and a failed registration then shows as
// CreateWindowExA returning null.
const char* FrameClass() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "VeltoMfcFrame";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return "VeltoMfcFrame";
}

}  // namespace

BOOL CFrameWnd::LoadFrame(UINT, CCreateContext* context, int width, int height) {
  // The frame is a top-level window of width x height. A creation failure returns FALSE at once; a
  // later OnCreate or OnCreateClient failure leaves the handle for the destructor.
  m_hWnd = CreateWindowExA(0, FrameClass(), "", WS_OVERLAPPED, 0, 0, width, height, nullptr,
                           nullptr, nullptr, nullptr);
  if (!m_hWnd) return FALSE;
  Attach(nullptr, CRect(0, 0, width, height));
  if (OnCreate() == -1) return FALSE;
  return OnCreateClient(context);
}

BOOL CFrameWnd::CreateChild(CWnd* parent, const CRect& rect, CCreateContext* context) {
  // A child frame gets no handle of its own; it is attached under its parent and then runs the
  // same creation steps as LoadFrame.
  Attach(parent, rect);
  if (OnCreate() == -1) return FALSE;
  return OnCreateClient(context);
}

BOOL CFrameWnd::OnCreateClient(CCreateContext* context) {
  // Without a context or a view factory the frame succeeds with no view and no active view.
  if (!context || !context->m_pNewViewClass) return TRUE;
  CView* view = context->m_pNewViewClass();
  CRect client;
  GetClientRect(&client);
  // The view fills the frame's client area and joins the document before its OnCreate. If OnCreate
  // fails, the view stays attached and registered but is not made active.
  view->Attach(this, client);
  if (context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(view);
  if (view->OnCreate() == -1) return FALSE;
  SetActiveView(view);
  return TRUE;
}

CDocument* CFrameWnd::GetActiveDocument() const {
  return activeView_ ? activeView_->GetDocument() : nullptr;
}

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int columns, DWORD splitterStyle,
                                UINT first) {
  // A null parent or a count below 1 fails before any state changes; sizes start at zero and the
  // splitter covers the parent's whole client area.
  if (!parent || rows < 1 || columns < 1) return FALSE;
  rows_ = rows;
  columns_ = columns;
  style = splitterStyle;
  firstId = first;
  panes_.assign(static_cast<size_t>(rows * columns), nullptr);
  rowHeights_.assign(static_cast<size_t>(rows), 0);
  columnWidths_.assign(static_cast<size_t>(columns), 0);
  CRect client;
  parent->GetClientRect(&client);
  Attach(parent, client);
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int column, const std::function<CWnd*()>& factory,
                              CSize size, CCreateContext* context) {
  // An out-of-range cell, or one that already has a pane, is refused.
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || GetPane(row, column)) {
    return FALSE;
  }
  CRect client;
  GetClientRect(&client);
  int top = 0, left = 0;
  // A pane's origin is the sum of the sizes recorded for earlier rows and columns, so panes placed
  // top-left first get the right offsets.
  for (int r = 0; r < row; ++r) top += rowHeights_[static_cast<size_t>(r)];
  for (int c = 0; c < column; ++c) left += columnWidths_[static_cast<size_t>(c)];
  // The last row and column take what is left, clamped at 0. In a 2 x 1 splitter 600 high with
  // size.cy 200, row 0 is 200 high and row 1 starts at 200 and is 400 high.
  const int height = row == rows_ - 1 ? std::max(0, client.Height() - top) : size.cy;
  const int width = column == columns_ - 1 ? std::max(0, client.Width() - left) : size.cx;
  // Each call rewrites its row's height and its column's width, so a later pane in the same row or
  // column replaces the size an earlier one recorded.
  rowHeights_[static_cast<size_t>(row)] = height;
  columnWidths_[static_cast<size_t>(column)] = width;
  const CRect rect(left, top, left + width, top + height);

  CWnd* pane = factory();
  // The slot is filled before creation, so a pane whose creation fails still occupies it and
  // blocks another CreateView there.
  panes_[static_cast<size_t>(row * columns_ + column)] = pane;
  // A frame pane makes its own views from the context through CreateChild; any other pane is
  // attached here, and a view also joins the context's document.
  if (auto* frame = dynamic_cast<CFrameWnd*>(pane)) return frame->CreateChild(this, rect, context);
  pane->Attach(this, rect);
  if (auto* view = dynamic_cast<CView*>(pane); view && context && context->m_pCurrentDoc) {
    context->m_pCurrentDoc->AddView(view);
  }
  return pane->OnCreate() == -1 ? FALSE : TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  return panes_[static_cast<size_t>(row * columns_ + column)];
}

// --- documents ---------------------------------------------------------------

void CDocument::AddView(CView* view) {
  // No duplicate check is made; the view's back-pointer is set to this document.
  views_.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  // Every occurrence of the view is removed, and its back-pointer is cleared even when it was not
  // in the list.
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  // The loop runs over a copy, so OnUpdate may add or remove views without disturbing it.
  for (CView* view : std::vector<CView*>(views_)) {
    if (view != sender) view->OnUpdate(sender, hint, hintObject);
  }
}

CSingleDocTemplate::CSingleDocTemplate(UINT id, std::function<CDocument*()> newDocument,
                                       std::function<CFrameWnd*()> newFrame,
                                       std::function<CView*()> newView)
    : resource(id), newDocument_(std::move(newDocument)), newFrame_(std::move(newFrame)),
      newView_(std::move(newView)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // The application's main-window pointer is cleared only when it names this frame, so it cannot
  // point at the deleted frame.
  if (theApp && theApp->m_pMainWnd == frame_) theApp->m_pMainWnd = nullptr;
  // The frame goes first: its views' destructors call RemoveView on a document that still exists.
  delete frame_;  // its views leave the document first
  delete document_;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path) {
  // The document and frame are made only on the first call; later calls reuse them and only rerun
  // OnNewDocument or OnOpenDocument.
  if (!document_) {
    document_ = newDocument_();
    frame_ = newFrame_();
    CCreateContext context{document_, newView_};
    // If the frame cannot be loaded, both objects are deleted and nulled, so a later call starts
    // again from scratch.
    if (!frame_->LoadFrame(resource, &context)) {
      delete frame_;
      frame_ = nullptr;
      delete document_;
      document_ = nullptr;
      return nullptr;
    }
    if (theApp) theApp->m_pMainWnd = frame_;
    // Views get OnInitialUpdate once, before the first New or Open, iterating over a copy of the
    // view list.
    for (CView* view : std::vector<CView*>(document_->Views())) view->OnInitialUpdate();
  }
  const BOOL done = path ? document_->OnOpenDocument(path) : document_->OnNewDocument();
  // A failed New or Open returns null, but the document and the frame stay in place.
  return done ? document_ : nullptr;
}

// --- the application -------------------------------------------------------------

CWinApp::CWinApp() { theApp = this; }

CWinApp::~CWinApp() {
  // The template is destroyed while theApp still names this application, so its destructor can
  // clear m_pMainWnd.
  template_.reset();
  if (theApp == this) theApp = nullptr;
}

CWinApp* AfxGetApp() { return theApp; }

// The loop pumps until no posted call is pending and IsIdle agrees, sleeping 1 ms between rounds.
// A last pump serves messages that arrived meanwhile, then ExitInstance gives the result.
int CWinApp::Run() {
  for (;;) {
    AfxPumpMessages();
    if (AfxPendingCalls() == 0 && IsIdle()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  AfxPumpMessages();
  return ExitInstance();
}

namespace {
bool SwitchIs(const std::string& argument, const char* name) {
  // A switch needs a leading '/' or '-' and at least one more character.
  if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return false;
  const std::string rest = argument.substr(1);
  // Names must match in full, ignoring case: "-AUTOMATION" matches "Automation", while "/Embed"
  // does not match "Embedding".
  if (rest.size() != std::strlen(name)) return false;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(rest[i])) !=
        std::tolower(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return true;
}
}  // namespace

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  // Known switches set their flags, and unknown switches are ignored. The first non-empty argument
  // that is not a switch becomes the file and selects FileOpen; later ones are ignored.
  for (const std::string& argument : arguments_) {
    if (SwitchIs(argument, "Embedding")) {
      info.m_bRunEmbedded = TRUE;
    } else if (SwitchIs(argument, "Automation")) {
      info.m_bRunAutomated = TRUE;
    } else if (!argument.empty() && argument[0] != '/' && argument[0] != '-' &&
               info.m_strFileName.empty()) {
      info.m_strFileName = argument;
      info.m_nShellCommand = CCommandLineInfo::FileOpen;
    }
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  // Without a template every command fails; FileNothing does nothing and succeeds.
  if (!template_) return FALSE;
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      return template_->OpenDocumentFile(nullptr) ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
      // A document that cannot be opened still leaves the window up.
      if (!template_->OpenDocumentFile(info.m_strFileName.c_str())) {
        return template_->Frame() ? TRUE : FALSE;
      }
      return TRUE;
    default:
      return TRUE;
  }
}

// The application takes ownership; a previous template is deleted along with its frame and
// document.
void CWinApp::AddDocTemplate(CSingleDocTemplate* docTemplate) { template_.reset(docTemplate); }
void CWinApp::CloseDocTemplate() { template_.reset(); }
void CWinApp::OnFileNew() {
  if (template_) template_->OpenDocumentFile(nullptr);
}
void CWinApp::OnFileOpen(const char* path) {
  if (template_) template_->OpenDocumentFile(path);
}
// These settings are only recorded in the event log for tests to read back.
void CWinApp::EnableControlContainer() { Record("EnableControlContainer"); }
void CWinApp::Enable3dControls() { Record("Enable3dControls"); }
void CWinApp::SetRegistryKey(const char* key) { Record(std::string("SetRegistryKey ") + key); }
void CWinApp::LoadStdProfileSettings(int recentFiles) {
  Record("LoadStdProfileSettings " + std::to_string(recentFiles));
}

void CWinApp::OnFileOpen() {
  CFileDialog dialog(TRUE);
  // A cancelled dialog leaves everything as it was.
  if (dialog.DoModal() == IDOK) OnFileOpen(dialog.GetPathName().c_str());
}

BOOL CWinApp::OnFileSaveAs() {
  CDocument* doc = template_ ? template_->Document() : nullptr;
  // Save As fails without a document or when the dialog is cancelled; otherwise the document's
  // save result is returned.
  if (!doc) return FALSE;
  CFileDialog dialog(FALSE);
  if (dialog.DoModal() != IDOK) return FALSE;
  return doc->OnSaveDocument(dialog.GetPathName().c_str());
}

int CFileDialog::DoModal() {
  std::lock_guard<std::mutex> lock(dialogLock);
  // The dialog is recorded before the queue is consulted, so a cancel caused by an empty queue is
  // recorded too.
  Record(open_ ? "FileDialog open" : "FileDialog save");
  if (dialogAnswers.empty()) return IDCANCEL;
  // Answers are taken oldest first; a nullopt answer cancels, just as an empty queue does.
  std::optional<std::string> answer = std::move(dialogAnswers.front());
  dialogAnswers.erase(dialogAnswers.begin());
  if (!answer) return IDCANCEL;
  path_ = *answer;
  return IDOK;
}

void CWinThread::Join() {
  // The lock keeps two threads from joining at once; a second Join finds the thread no longer
  // joinable and returns at once.
  std::lock_guard<std::mutex> lock(lock_);
  if (thread_.joinable()) thread_.join();
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* parameter) {
  // The test switch is checked before any thread is made.
  if (failThreadStarts) return nullptr;
  std::thread thread;
  try {
    thread = std::thread([proc, parameter] { proc(parameter); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(threadsLock);
  // The objects are only appended, never erased, so returned pointers stay valid for the process's
  // life.
  threads.push_back(std::make_unique<CWinThread>(std::move(thread)));
  return threads.back().get();
}

void AfxJoinAllThreads() {
  std::vector<CWinThread*> started;
  {
    std::lock_guard<std::mutex> lock(threadsLock);
    for (auto& t : threads) started.push_back(t.get());
  }
  for (CWinThread* t : started) t->Join();
}

BOOL AfxOleInit() {
  Record("AfxOleInit");
  return oleInitResult;
}

void COleTemplateServer::ConnectTemplate(const char* classId, CSingleDocTemplate*, BOOL multi) {
  // The multi-instance flag is recorded as a number, as in "ConnectTemplate <id> 1".
  Record(std::string("ConnectTemplate ") + classId + " " + std::to_string(multi));
}
void COleTemplateServer::UpdateRegistry(int type) {
  Record("UpdateRegistry " + std::to_string(type));
}
BOOL COleObjectFactory::RegisterAll() {
  Record("RegisterAll");
  return TRUE;
}
void COleObjectFactory::UpdateRegistryAll() { Record("UpdateRegistryAll"); }

int CDialog::DoModal() {
  // Only the resource number is recorded; the result is always IDOK.
  Record("DoModal " + std::to_string(resource_));
  return IDOK;
}

int AfxMessageBox(const char* text, const char* caption) {
  CWinApp* app = AfxGetApp();
  // The box is owned by the main frame's window when there is one, else by no window.
  HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  return MessageBoxA(owner, text, caption, MB_OK);
}

// --- the user-interface thread ------------------------------------------------

namespace {

constexpr UINT kRunCall = WM_USER + 0x3A1;
// callWindow is the hidden window that receives posted calls, created on the user-interface
// thread; uiThread is that thread's id; pendingCalls counts posts not yet run.
std::atomic<HWND> callWindow{nullptr};
std::atomic<DWORD> uiThread{0};
std::atomic<int> pendingCalls{0};
// callsRun is counted per thread, so AfxPumpMessages counts only the calls run on the pumping
// thread.
thread_local int callsRun = 0;

LRESULT CALLBACK CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunCall) {
    // The handler takes ownership of the heap function carried in lParam, so it is freed when the
    // call ends, even if the call throws.
    std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
    // The count drops before the call runs, so a call that posts another still leaves one pending
    // and keeps Run from stopping.
    pendingCalls.fetch_sub(1);
    ++callsRun;
    (*call)();
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void AfxSetUiThread() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CallProc;
    wc.lpszClassName = "VeltoMfcCalls";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  // Any earlier call window is swapped out first, so posts made meanwhile see null and are
  // dropped, and then destroyed.
  HWND old = callWindow.exchange(nullptr);
  if (old && IsWindow(old)) DestroyWindow(old);
  uiThread.store(GetCurrentThreadId());
  // The window is made on the calling thread, so its queue, and hence every posted call, belongs
  // to this thread.
  callWindow.store(CreateWindowExA(0, "VeltoMfcCalls", "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                   nullptr, nullptr, nullptr));
}

bool AfxIsUiThread() { return uiThread.load() == GetCurrentThreadId(); }

void AfxPostCall(std::function<void()> call) {
  HWND target = callWindow.load();
  // Before AfxSetUiThread the call is dropped and destroyed here.
  if (!target) return;  // no user-interface thread to take it
  auto* held = new std::function<void()>(std::move(call));
  // The count rises before the post, so the call cannot run and decrement the count before being
  // counted.
  pendingCalls.fetch_add(1);
  if (!PostMessageA(target, kRunCall, 0, reinterpret_cast<LPARAM>(held))) {
    // The user-interface thread is gone: the call is dropped.
    pendingCalls.fetch_sub(1);
    delete held;
  }
}

int AfxPumpMessages() {
  // The result is how many calls this pump ran: callsRun going from 5 to 7 gives 2.
  const int before = callsRun;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The thread's whole queue is drained; WM_QUIT is taken off the queue but not dispatched.
    if (msg.message != WM_QUIT) DispatchMessageA(&msg);
  }
  return callsRun - before;
}

int AfxPendingCalls() { return pendingCalls.load(); }
