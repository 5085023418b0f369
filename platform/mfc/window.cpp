// Windows: the framework's one window class, whose procedure turns the
// window-system stand-in's messages into the virtuals of the CWnd behind a
// handle, and the C++ objects of the children a window made.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kWindowClass[] = "VeltoMfcWindow";

LRESULT CALLBACK FrameworkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    // The CWnd comes with the creation; later messages find it through the
    // window's user data.
    auto* wnd = static_cast<CWnd*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    // m_hWnd is set before WindowProc sees WM_CREATE, so the object's own handlers can already use
    // its handle.
    wnd->m_hWnd = hwnd;
    SetWindowLongA(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(wnd));
  }
  // Once Forget has zeroed the user data, FromHandle yields null and every later message goes to
  // DefWindowProcA instead of the C++ object.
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
  // The high bit of GetKeyState means the key is down; Shift and Ctrl held together give FSHIFT |
  // FCONTROL.
  if (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) modifiers |= FSHIFT;
  if (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) modifiers |= FCONTROL;
  if (GetKeyState(static_cast<int>(VK_MENU)) & 0x8000) modifiers |= FALT;
  return modifiers;
}

// The framework's windows stop hearing of their handles (and their
// children's) before the C++ objects go.
void Forget(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return;
  // Only framework windows have their user data cleared; the recursion reaches every descendant,
  // so messages sent while the handles are destroyed never reach objects being deleted.
  if (CWnd::FromHandle(hwnd)) SetWindowLongA(hwnd, GWL_USERDATA, 0);
  for (HWND child : mfc::internal::ChildWindows(hwnd)) Forget(child);
}

}  // namespace

std::vector<HWND> mfc::internal::ChildWindows(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = parent ? GetWindow(parent, GW_CHILD) : nullptr; child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // Inserting at the front reverses the GW_HWNDNEXT walk: a walk yielding X, Y, Z returns Z, Y,
    // X.
    children.insert(children.begin(), child);  // topmost (made last) first
  }
  return children;
}

std::string mfc::internal::WindowText(HWND hwnd) {
  // One byte more than the length for the terminating null GetWindowTextA writes; a negative
  // length clamps to 0, giving a one-byte buffer.
  std::string text(static_cast<size_t>(std::max(0, GetWindowTextLengthA(hwnd))) + 1, '\0');
  // Shrunk to the count actually copied, dropping the null: a title "OK" gives length 2, a buffer
  // of 3, 2 copied, result "OK".
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size())))));
  return text;
}

HWND mfc::internal::ParentWindow(HWND hwnd) {
  // Only WS_CHILD windows have a parent here, so the upward walks in FrameworkWindowOf and
  // GetTopLevelFrame stop at a top-level window.
  return hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(hwnd) : nullptr;
}

CWnd* mfc::internal::FrameworkWindowOf(HWND hwnd) {
  // Walks up to the nearest ancestor with a CWnd, so a message for a plain child window is routed
  // to the framework window containing it.
  for (HWND at = hwnd; at; at = ParentWindow(at)) {
    if (CWnd* wnd = CWnd::FromHandle(at)) return wnd;
  }
  return nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  // Checking the window procedure keeps another class's user data from being read as a CWnd
  // pointer.
  if (!hwnd || GetWindowLongA(hwnd, GWL_WNDPROC) != reinterpret_cast<LONG_PTR>(&FrameworkProc)) {
    return nullptr;
  }
  return reinterpret_cast<CWnd*>(GetWindowLongA(hwnd, GWL_USERDATA));
}

CWnd::~CWnd() {
  // The frame must not keep pointing at this object once it is deleted.
  if (CFrameWnd* frame = GetTopLevelFrame(); frame && frame->lastFocus_ == this) {
    frame->lastFocus_ = nullptr;
  }
  // Order matters: handles are forgotten first, then owned children are deleted, last attached
  // first, and only then is this window's handle destroyed.
  Forget(m_hWnd);
  for (auto it = ownedChildren_.rbegin(); it != ownedChildren_.rend(); ++it) delete *it;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

bool CWnd::CreateHandle(HWND parent, const CRect& rect, DWORD style, HMENU menu) {
  // this, passed as the creation parameter, is what FrameworkProc picks up from CREATESTRUCTA in
  // WM_CREATE.
  return CreateWindowExA(0, WindowClass(), "", style, rect.left, rect.top, rect.Width(),
                         rect.Height(), parent, menu, nullptr, this) != nullptr;
}

bool CWnd::Attach(CWnd* parent, const CRect& rect, UINT id) {
  if (!parent || !CreateHandle(parent->m_hWnd, rect, WS_CHILD | WS_VISIBLE | ExtraStyle(),
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)))) {
    return false;
  }
  // Recorded only once the handle exists; the parent's destructor deletes each recorded child, so
  // an attached child must be allocated with new.
  parent->ownedChildren_.push_back(this);
  return true;
}

CWnd* CWnd::GetParent() const { return m_hWnd ? FromHandle(::GetParent(m_hWnd)) : nullptr; }

void CWnd::GetClientRect(CRect* rect) const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  *rect = CRect(0, 0, client.right - client.left, client.bottom - client.top);
}

CBitmap CWnd::WindowPicture() const {
  CBitmap picture;
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  // Sized to the whole window rectangle, not only the client area.
  picture.CreateCompatibleBitmap(nullptr, window.right - window.left, window.bottom - window.top);
  CDC dc(&picture);
  PrintWindow(m_hWnd, dc.GetSafeHdc(), 0);
  picture.Touch();
  return picture;
}

void CWnd::Invalidate(BOOL erase) {
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::Draw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
}

void CView::Draw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, GetSysColor(COLOR_WINDOW));
  OnDraw(dc);
}

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// The window draws straight into its paint's context.
void CWnd::PaintMessage() {
  PrepareDraw();
  PAINTSTRUCT paint;
  HDC hdc = BeginPaint(m_hWnd, &paint);
  if (hdc) {
    CDC dc(hdc);
    Draw(&dc);
  }
  EndPaint(m_hWnd, &paint);
}

void CWnd::MouseMessage(UINT message, WPARAM, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const bool captured = GetCapture() == m_hWnd;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Only views take the keyboard focus on a click.
      if (dynamic_cast<CView*>(this)) ::SetFocus(m_hWnd);
      // Capture sends later moves and the button-up here even outside the window; a double-click
      // reports a click count of 2.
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
      // A button-up without this window's capture, such as one pressed elsewhere, is ignored.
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
      return 1;  // the paint covers the whole window
    case WM_SIZE:
      OnSize();
      return 0;
    case WM_SETCURSOR:
      // While the application holds any wait cursor, every framework window shows it; otherwise
      // DefWindowProcA sets the cursor.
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
      // Moves also go on to MouseMessage, which tells drags from hovering.
      [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
      MouseMessage(message, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // The modifier keys come as the modifiers of others.
      const bool modifier = wParam == VK_SHIFT || wParam == VK_CONTROL || wParam == VK_MENU;
      // A key OnInputKey accepts is consumed; unaccepted keys and bare modifier presses fall to
      // DefWindowProcA.
      if (!modifier && OnInputKey(static_cast<UINT>(wParam), HeldModifiers())) return 0;
      break;  // the menu bar's keys (F10, Alt+letter)
    }
    case WM_CHAR:
      // Each WM_CHAR becomes a one-character string, wParam narrowed to a char.
      OnInputText(std::string(1, static_cast<char>(wParam)));
      return 0;
    case WM_SETFOCUS:
      // The frame remembers its last focused descendant; ~CWnd clears it again.
      if (CFrameWnd* frame = GetTopLevelFrame(); frame && frame != this) frame->lastFocus_ = this;
      OnSetFocus();
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus();
      return 0;
    case WM_COMMAND:
      // Commands of the frame's windows reach the frame.
      if (CFrameWnd* frame = GetTopLevelFrame(); frame && frame != this) {
        // Sent synchronously, so the frame's own handling of the command decides the result the
        // child returns.
        return SendMessageA(frame->m_hWnd, message, wParam, lParam);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::EnableWindow(BOOL enable) {
  // ::EnableWindow returns the previous disabled state; the window is redrawn to show its new
  // state.
  const BOOL wasDisabled = ::EnableWindow(m_hWnd, enable);
  Invalidate();
  return wasDisabled;
}

void CWnd::MoveWindow(const CRect& rect, BOOL repaint) {
  if (!m_hWnd) return;
  ::MoveWindow(m_hWnd, rect.left, rect.top, rect.Width(), rect.Height(), repaint);
  if (repaint) Invalidate();
}

// The top-level window above the window's parents, when it is a frame.
CFrameWnd* CWnd::GetTopLevelFrame() const {
  HWND top = m_hWnd;
  while (HWND parent = mfc::internal::ParentWindow(top)) top = parent;
  return dynamic_cast<CFrameWnd*>(FromHandle(top));
}
