// Windows as rectangles that own their children, views that paint into
// memory pictures, and frames.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <string>
#include <vector>

CWnd::~CWnd() {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) delete *it;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

void CWnd::Attach(CWnd* parent, const CRect& rect) {
  parent_ = parent;
  rect_ = rect;
  if (parent) parent->children_.push_back(this);
}

void CWnd::Paint() {
  invalidated_ = false;
  for (CWnd* child : children_) child->Paint();
}

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::Paint() {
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

namespace {

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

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

BOOL CFrameWnd::LoadFrame(UINT resource, CCreateContext* context, int width, int height) {
  resource_ = resource;
  menu_ = mfc::FindMenu(resource);
  accelerators_ = mfc::FindAccelerators(resource);
  m_hWnd = CreateWindowExA(0, FrameClass(), "", WS_OVERLAPPED, 0, 0, width, height, nullptr,
                           nullptr, nullptr, nullptr);
  if (!m_hWnd) return FALSE;
  Attach(nullptr, CRect(0, 0, width, height));
  if (OnCreate() == -1) return FALSE;
  return OnCreateClient(context);
}

BOOL CFrameWnd::CreateChild(CWnd* parent, const CRect& rect, CCreateContext* context) {
  Attach(parent, rect);
  if (OnCreate() == -1) return FALSE;
  return OnCreateClient(context);
}

BOOL CFrameWnd::OnCreateClient(CCreateContext* context) {
  if (!context || !context->m_pNewViewClass) return TRUE;
  CView* view = context->m_pNewViewClass();
  CRect client;
  GetClientRect(&client);
  view->Attach(this, client);
  if (context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(view);
  if (view->OnCreate() == -1) return FALSE;
  SetActiveView(view);
  return TRUE;
}

CDocument* CFrameWnd::GetActiveDocument() const {
  return activeView_ ? activeView_->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle() {
  std::string program = mfc::LoadString(resource_);
  program = program.substr(0, program.find('\n'));
  if (program.empty() && AfxGetApp()) program = AfxGetApp()->m_pszAppName;
  CDocument* doc = GetActiveDocument();
  title_ = doc && !doc->GetTitle().empty() ? doc->GetTitle() + " - " + program : program;
  if (m_hWnd) SetWindowTextA(m_hWnd, title_.c_str());
  if (window_) display::SetTitle(window_, title_);
}

BOOL CWnd::EnableWindow(BOOL enable) {
  const bool wasDisabled = !enabled_;
  enabled_ = enable != FALSE;
  Invalidate();
  return wasDisabled ? TRUE : FALSE;
}

bool CWnd::NeedsPaint() const {
  if (invalidated_) return true;
  for (const CWnd* child : children_) {
    if (child->NeedsPaint()) return true;
  }
  return false;
}

void CWnd::SetWindowRect(const CRect& rect) {
  rect_ = rect;
  OnSize();
  Invalidate();
}

CRect CWnd::FrameRect() const {
  CRect r(0, 0, rect_.Width(), rect_.Height());
  for (const CWnd* w = this; w->parent_; w = w->parent_) r = r.Offset(w->rect_.left, w->rect_.top);
  return r;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  const CWnd* w = this;
  while (w->parent_) w = w->parent_;
  return dynamic_cast<CFrameWnd*>(const_cast<CWnd*>(w));
}

CWnd* CWnd::HitTest(int x, int y) {
  // Later children lie on top.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    CWnd* child = *it;
    if (child->rect_.Contains(x, y)) return child->HitTest(x - child->rect_.left, y - child->rect_.top);
  }
  return this;
}

void CFrameWnd::OnSize() {
  // The frame's client area belongs to its one child (a splitter or a view).
  CRect client;
  GetClientRect(&client);
  for (CWnd* child : Children()) child->SetWindowRect(client);
}

CFrameWnd::~CFrameWnd() {
  if (window_) {
    display::SetWindowHandler(window_, nullptr, nullptr);
    display::DestroyWindow(window_);
  }
}
