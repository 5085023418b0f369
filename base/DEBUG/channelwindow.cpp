/*
 * Shows logged text in a popup window holding a read-only multiline edit control. The window
 * procedure creates the edit control and its font at WM_CREATE, keeps them in the window's user
 * data and frees them at WM_DESTROY. The constructor registers the class and creates and shows the
 * window. Open and Close switch the closed flag and show or hide the window. Message appends text
 * through a synchronous private message, so the text only has to live for the call.
 */
#include "base/DEBUG/channelwindow.h"

#include <cstring>

namespace {

const char kWindowName[] = "Ventana Mensajes";  // class and title
// The handler passes lParam, the caller's text pointer, on to the edit control unchanged.
constexpr UINT kAppendText = WM_USER + 100;      // lParam: the text

// What one log window owns. (Kept per window: in two process-wide handles a
// second log window would take over the first one's output.)
struct LogWindowParts {
  HWND edit;
  HFONT font;
};

LogWindowParts* PartsOf(HWND hwnd) {
  // Null before WM_CREATE has stored the parts and after WM_DESTROY has cleared them, which is why
  // the handlers test it.
  return reinterpret_cast<LogWindowParts*>(GetWindowLongA(hwnd, GWL_USERDATA));
}

LRESULT CALLBACK MessageWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LogWindowParts* parts = PartsOf(hwnd);
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      parts = new LogWindowParts{};
      SetWindowLongA(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(parts));
      parts->edit = CreateWindowA("edit", nullptr,
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                      ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE,
                                  0, 0, 0, 0, hwnd, nullptr, create->hInstance, nullptr);
      LOGFONTA description{};
      // A negative height asks for a character height of 10 logical units.
      description.lfHeight = -10;
      description.lfCharSet = DEFAULT_CHARSET;
      std::strncpy(description.lfFaceName, "Arial", 8);
      parts->font = CreateFontIndirectA(&description);
      SendMessageA(parts->edit, WM_SETFONT, reinterpret_cast<WPARAM>(parts->font), TRUE);
      return 0;
    }
    case WM_SIZE:
      if (parts) MoveWindow(parts->edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (parts) SetFocus(parts->edit);
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_ERRSPACE) {
        MessageBoxA(hwnd, "Edit control out of space.", kWindowName, MB_OK | MB_ICONERROR);
      }
      return 0;
    case kAppendText:
      if (parts) {
        // EM_REPLACESEL puts the text in place of the selection that this EM_SETSEL has just set.
        SendMessageA(parts->edit, EM_SETSEL, static_cast<WPARAM>(-2), -2);
        SendMessageA(parts->edit, EM_REPLACESEL, 0, lParam);
      }
      return 0;
    case WM_DESTROY:
      // Posts WM_QUIT, so destroying this window ends its thread's message loop.
      PostQuitMessage(0);
      if (parts) {
        // Cleared before the delete, so any later message finds no parts.
        SetWindowLongA(hwnd, GWL_USERDATA, 0);
        DeleteObject(parts->font);
        delete parts;
      }
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

V_ChannelWindow::V_ChannelWindow(V_Name name, HWND parent, int x, int y, int w, int h)
    : V_MessageChannel(name), window(nullptr) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(parent, GWL_HINSTANCE));
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MessageWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = kWindowName;
  // The class is registered once per process; finding it there is no error.
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    MessageBoxA(nullptr, "Error", "No se ha podido registrar la clase de la ventana.", MB_OK);
  }
  window = CreateWindowA(kWindowName, kWindowName, WS_POPUPWINDOW | WS_DLGFRAME | WS_THICKFRAME,
                         x, y, w, h, parent, nullptr, instance, nullptr);
  // Without a window the channel stays closed: Open returns 0.
  if (window) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
}

V_ChannelWindow::~V_ChannelWindow() {
  if (window) {
    DestroyWindow(window);
    window = nullptr;
  }
  closed = 1;
}

unsigned int V_ChannelWindow::Open() {
  if (!window) return 0;
  ShowWindow(window, SW_SHOW);
  closed = 0;
  return 1;
}

unsigned int V_ChannelWindow::Close() {
  // Marked closed even without a window, so Message refuses text either way.
  closed = 1;
  if (!window) return 0;
  ShowWindow(window, SW_HIDE);
  return 1;
}

// The send may wait for the window's thread, with mout given up meanwhile:
// nothing of the channel is used once it returns.
unsigned int V_ChannelWindow::Message(const char* text) {
  // closed stays 1 unless Open succeeded with a window, so the send never targets a null window.
  if (closed) return 0;
  SendMessageA(window, kAppendText, 0, reinterpret_cast<LPARAM>(text));
  return 1;
}
