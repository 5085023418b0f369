// Windows: the framework's one window class, whose procedure turns the
// window-system stand-in's messages into the virtuals of the CWnd behind a
// handle, the children a window owns, and the pictures windows paint.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <string>
#include <vector>

namespace {

constexpr char kWindowClass[] = "VeltoMfcWindow";

LRESULT CALLBACK FrameworkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    // The CWnd comes with the creation; later messages find it through the
    // window's user data.
    auto* wnd = static_cast<CWnd*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    wnd->m_hWnd = hwnd;
    SetWindowLongA(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(wnd));
  }
  CWnd* wnd = CWnd::FromHandle(hwnd);
  return wnd ? wnd->WindowProc(message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

// The class is registered the first time (double-clicks reported, the arrow
// cursor).
const char* WindowClass() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = FrameworkProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return kWindowClass;
}

BYTE HeldModifiers() {
  BYTE modifiers = 0;
  if (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) modifiers |= FSHIFT;
  if (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) modifiers |= FCONTROL;
  if (GetKeyState(static_cast<int>(VK_MENU)) & 0x8000) modifiers |= FALT;
  return modifiers;
}

// The framework's windows stop hearing of their handles (and their
// children's) before the C++ objects go.
void Forget(CWnd* wnd) {
  if (wnd->m_hWnd && IsWindow(wnd->m_hWnd)) SetWindowLongA(wnd->m_hWnd, GWL_USERDATA, 0);
  for (CWnd* child : wnd->Children()) Forget(child);
}

}  // namespace

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd || GetWindowLongA(hwnd, GWL_WNDPROC) != reinterpret_cast<LONG_PTR>(&FrameworkProc)) {
    return nullptr;
  }
  return reinterpret_cast<CWnd*>(GetWindowLongA(hwnd, GWL_USERDATA));
}

CWnd::~CWnd() {
  if (CFrameWnd* frame = GetTopLevelFrame(); frame && frame->lastFocus_ == this) {
    frame->lastFocus_ = nullptr;
  }
  Forget(this);
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) delete *it;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

bool CWnd::CreateHandle(HWND parent, const CRect& rect, DWORD style, HMENU menu) {
  return CreateWindowExA(0, WindowClass(), "", style, rect.left, rect.top, rect.Width(),
                         rect.Height(), parent, menu, nullptr, this) != nullptr;
}

void CWnd::Attach(CWnd* parent, const CRect& rect) {
  parent_ = parent;
  rect_ = rect;
  if (!parent) return;
  parent->children_.push_back(this);
  CreateHandle(parent->m_hWnd, rect.Offset(0, parent->PaneTop()),
               WS_CHILD | WS_VISIBLE | ExtraStyle());
}

void CWnd::AttachBar(CWnd* frame, const CRect& rect) {
  parent_ = frame;
  rect_ = rect;
  CreateHandle(frame->m_hWnd, rect, WS_CHILD | WS_VISIBLE);
}

void CWnd::GetClientRect(CRect* rect) const {
  RECT client;
  if (parent_ && m_hWnd && ::GetClientRect(m_hWnd, &client)) {
    *rect = CRect(0, 0, client.right - client.left, client.bottom - client.top);
  } else {
    *rect = CRect(0, 0, rect_.Width(), rect_.Height());
  }
}

void CWnd::Invalidate(BOOL) {
  invalidated_ = true;
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CWnd::Paint() {
  Render();
  for (CWnd* child : children_) child->Paint();
}

void CWnd::Render() {
  if (!invalidated_) return;
  PrepareDraw();
  CRect client;
  GetClientRect(&client);
  invalidated_ = false;
  surface_.CreateCompatibleBitmap(nullptr, client.Width(), client.Height());
  CDC dc(&surface_);
  Draw(&dc);
}

void CWnd::Draw(CDC* dc) {
  dc->FillSolidRect(CRect(0, 0, surface_.Width(), surface_.Height()), GetSysColor(COLOR_BTNFACE));
}

void CView::Draw(CDC* dc) {
  dc->FillSolidRect(CRect(0, 0, Surface().Width(), Surface().Height()), GetSysColor(COLOR_WINDOW));
  OnDraw(dc);
}

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// The picture is drawn again when it was invalidated, then shown whole.
void CWnd::PaintMessage() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  Render();
  CDC window(dc), picture(&surface_);
  window.BitBlt(0, 0, surface_.Width(), surface_.Height(), &picture, 0, 0, SRCCOPY);
  EndPaint(m_hWnd, &paint);
}

bool CWnd::TakesInput() const {
  for (const CWnd* w = this; w; w = w->parent_) {
    if (!::IsWindowEnabled(w->m_hWnd)) return false;
  }
  return true;
}

void CWnd::MouseMessage(UINT message, WPARAM, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const bool captured = GetCapture() == m_hWnd;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (dynamic_cast<CView*>(this)) ::SetFocus(m_hWnd);
      SetCapture(m_hWnd);
      OnMouseDown(x, y, message == WM_LBUTTONDBLCLK ? 2 : 1);
      break;
    case WM_MOUSEMOVE:
      if (captured) {
        OnMouseDrag(x, y);
      } else {
        OnMouseMove(x, y);
      }
      break;
    case WM_LBUTTONUP:
      if (captured) {
        ReleaseCapture();
        OnMouseUp(x, y);
      }
      break;
    default:
      break;
  }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintMessage();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the picture covers the whole window
    case WM_SETCURSOR:
      if (CWinApp* app = AfxGetApp(); app && app->WaitCursorCount() > 0) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      // The tool bar's hot button goes when the mouse leaves the bar.
      if (CFrameWnd* frame = GetTopLevelFrame(); frame && frame->toolBar_ && frame->toolBar_ != this) {
        frame->toolBar_->MouseLeft();
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
      if (message == WM_LBUTTONUP || TakesInput()) MouseMessage(message, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (!TakesInput()) return 0;
      // The modifier keys come as the modifiers of others.
      const bool modifier = wParam == VK_SHIFT || wParam == VK_CONTROL || wParam == VK_MENU;
      if (!modifier && OnInputKey(static_cast<UINT>(wParam), HeldModifiers())) return 0;
      break;  // the menu bar's keys (F10, Alt+letter)
    }
    case WM_CHAR:
      if (TakesInput()) OnInputText(std::string(1, static_cast<char>(wParam)));
      return 0;
    case WM_SETFOCUS:
      if (CFrameWnd* frame = GetTopLevelFrame(); frame && frame != this) frame->lastFocus_ = this;
      OnSetFocus();
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus();
      return 0;
    case WM_COMMAND:
      // Commands of the frame's windows reach the frame.
      if (CFrameWnd* frame = GetTopLevelFrame(); frame && frame != this) {
        return SendMessageA(frame->m_hWnd, message, wParam, lParam);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::EnableWindow(BOOL enable) {
  const BOOL wasDisabled = ::EnableWindow(m_hWnd, enable);
  Invalidate();
  return wasDisabled;
}

void CWnd::SetWindowRect(const CRect& rect) {
  rect_ = rect;
  if (parent_ && m_hWnd) {
    MoveWindow(m_hWnd, rect.left, rect.top + parent_->PaneTop(), rect.Width(), rect.Height(), TRUE);
  }
  OnSize();
  Invalidate();
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  const CWnd* w = this;
  while (w->parent_) w = w->parent_;
  return dynamic_cast<CFrameWnd*>(const_cast<CWnd*>(w));
}
