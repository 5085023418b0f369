// V_ConsoleWindow: the console's window, its panes and splitter, and the two
// window procedures (the window's own and the input pane's subclass).
//
// Index: library-wide state; the console list; construction and
// destruction; showing and text; the splitter; the window procedure; the
// input pane.
#include "console/console_internal.h"
#include "console/execfile_line.h"

#include "base/ptrarray.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

using namespace velto::console;

namespace {

// --- library-wide state ------------------------------------------------------
//
// One user-interface thread is assumed: nothing here is guarded.

struct ConsoleEntry {
  V_Console* console;  // not owned
  HWND window;
};

PtrArray<ConsoleEntry> g_consoles(16, 1);
V_ConsoleWindow* g_underConstruction = nullptr;  // only while its window is created
char g_line[kLineBufferSize];
HINSTANCE g_module = nullptr;
// Characters that trimming took from the front of an output pane while a
// text was being appended to it.
int g_trimmed = 0;
HFONT g_font = nullptr;
WNDPROC g_editProc = nullptr;

const char kClassName[] = "Console";

// Cursor 101: a row-resize cursor, two lines with an arrow up above them and
// an arrow down below them; hot spot between the lines.
const char* const kSplitterCursorRows[32] = {
    "                                ",
    "                                ",
    "                                ",
    "               .                ",
    "              .#.               ",
    "             .###.              ",
    "            .#####.             ",
    "           .#######.            ",
    "          .#########.           ",
    "         .###########.          ",
    "        ......###......         ",
    "             .###.              ",
    "             .###.              ",
    "    ........................    ",
    "    ########################    ",
    "    ........................    ",
    "    ########################    ",
    "    ........................    ",
    "             .###.              ",
    "             .###.              ",
    "        ......###......         ",
    "         .###########.          ",
    "          .#########.           ",
    "           .#######.            ",
    "            .#####.             ",
    "             .###.              ",
    "              .#.               ",
    "               .                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};
const CursorResource kResources[] = {{kSplitterCursor, 32, 32, 15, 15, kSplitterCursorRows}};

// The library reaches its own module through its own file.
HINSTANCE OwnModule() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&OwnModule), &info) || !info.dli_fname) return nullptr;
  return RegisterModuleResources(info.dli_fname, kResources,
                                 static_cast<int>(sizeof kResources / sizeof kResources[0]));
}

// --- the console list --------------------------------------------------------

int EntryOf(HWND window) {
  if (!window) return -1;
  for (uint32_t i = 0; i < g_consoles.nelements; ++i) {
    if (g_consoles[i]->window == window) return static_cast<int>(i);
  }
  return -1;
}

// The window's console, or the console under construction while the window
// is being created (it has no entry yet).
V_ConsoleWindow* WindowConsoleOf(HWND hwnd) {
  if (V_Console* c = FindConsole(hwnd)) return static_cast<V_ConsoleWindow*>(c);
  return g_underConstruction;
}

V_Console* ConsoleOfParent(HWND pane) {
  return FindConsole(reinterpret_cast<HWND>(GetWindowLongA(pane, GWL_HWNDPARENT)));
}

// The first 10000 characters of the pane go; returns how many went.
int TrimOutput(HWND output) {
  const int before = GetWindowTextLengthA(output);
  SendMessageA(output, EM_SETREADONLY, FALSE, 0);
  SendMessageA(output, EM_SETSEL, 0, 10000);
  SendMessageA(output, WM_CLEAR, 0, 0);
  SendMessageA(output, EM_SETREADONLY, TRUE, 0);
  const int after = GetWindowTextLengthA(output);
  return before > after ? before - after : 0;
}

// Appends text at the end of the pane. Text that would overflow the pane's
// limit first makes the pane drop its first 10000 characters, as often as it
// takes for the text to fit, so that the whole message follows what is kept.
// A message longer than the limit itself is cut by the pane; the pane trims
// itself then (EN_MAXTEXT reaches the window at once) and the rest follows,
// so that the pane ends with the message's end.
void AppendOutput(HWND output, const char* text) {
  if (!text) return;
  const char* rest = text;
  size_t left = std::strlen(rest);
  const auto limit = static_cast<uint32_t>(SendMessageA(output, EM_GETLIMITTEXT, 0, 0));
  for (;;) {
    const int length = GetWindowTextLengthA(output);
    if (length == 0 || left <= limit - std::min<uint32_t>(limit, length)) break;
    if (TrimOutput(output) == 0) break;
  }
  for (;;) {
    const int before = GetWindowTextLengthA(output);
    g_trimmed = 0;
    SendMessageA(output, EM_SETSEL, static_cast<WPARAM>(-2), -2);
    SendMessageA(output, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(rest));
    SendMessageA(output, EM_SCROLLCARET, 0, 0);
    const int64_t grown = static_cast<int64_t>(GetWindowTextLengthA(output)) + g_trimmed - before;
    const size_t inserted = grown > 0 ? static_cast<size_t>(grown) : 0;
    if (inserted >= left) return;
    // No room made and none left: the pane takes nothing more.
    if (inserted == 0 && g_trimmed == 0) return;
    rest += inserted;
    left -= inserted;
  }
}

}  // namespace

V_Console* FindConsole(HWND hwnd) {
  const int i = EntryOf(hwnd);
  return i < 0 ? nullptr : g_consoles[static_cast<unsigned>(i)]->console;
}

// --- construction and destruction --------------------------------------------

V_ConsoleWindow::V_ConsoleWindow(V_Name name, HWND parent, int x, int y, int w, int h, int child)
    : V_Console(name), window(nullptr), output(nullptr), input(nullptr), splitterThickness(8),
      inputHeight(0), dragging(false), windowThread(GetCurrentThreadId()) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(parent, GWL_HINSTANCE));
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ConsoleWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  // The class is registered once per process; finding it there is no error.
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    MessageBoxA(nullptr, "Error", "No se ha podido registrar la clase de la ventana Consola.",
                MB_OK);
  }

  g_underConstruction = this;
  const DWORD style = child ? WS_CHILD
                            : WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                  WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  window = CreateWindowA(kClassName, kClassName, style, x, y, w, h, parent, nullptr, instance,
                         nullptr);
  if (window && !child) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  g_consoles.Add(new ConsoleEntry{this, window});
  // From here on the window finds its console through the list.
  g_underConstruction = nullptr;

  // The banner goes straight to the window, open channel or not.
  if (window) {
    const std::string version = std::string("Python ") + Py_GetVersion() + "\n";
    const char* const banner[] = {
        "Velto script console\n",
        vararg("%s  %s\n", __DATE__, __TIME__),
        version.c_str(),
        Py_GetCopyright(),
        "\n\n\n",
    };
    for (const char* text : banner) {
      SendMessageA(window, kAppendText, 0, reinterpret_cast<LPARAM>(text));
    }
  }
}

// The window goes with its panes, and so does the console's list entry: no
// message may reach a deleted console, nor may a later window be taken for
// this one.
V_ConsoleWindow::~V_ConsoleWindow() {
  for (uint32_t n = g_consoles.nelements; n-- > 0;) {
    if (g_consoles[n]->console == this) g_consoles.Remove(n, 1);
  }
  if (g_underConstruction == this) g_underConstruction = nullptr;
  if (window) {
    DestroyWindow(window);
    window = output = input = nullptr;
  }
  closed = 1;
}

// --- showing and text --------------------------------------------------------

int V_ConsoleWindow::Show() {
  if (!window) return 0;
  ShowWindow(window, SW_SHOW);
  return 1;
}

int V_ConsoleWindow::Hide() {
  if (!window) return 0;
  ShowWindow(window, SW_HIDE);
  return 1;
}

int V_ConsoleWindow::IsVisible() { return window ? IsWindowVisible(window) : 0; }

// From another thread the send waits for the window's thread, with `mout`
// given up meanwhile; `mout` keeps the channel alive until the delivery is
// over. The window's thread may itself be waiting for the interpreter (a
// typed line that sleeps or joins), so a caller holding it gives it up too.
// It gives `mout` up first and takes the interpreter back before `mout`, the
// order every thread that logs from a script takes them in.
unsigned int V_ConsoleWindow::Message(const char* text) {
  if (closed) return 0;
  const LPARAM lParam = reinterpret_cast<LPARAM>(text);
  // Py_IsInitialized first: without an interpreter PyGILState_Check answers 1.
  if (GetCurrentThreadId() == windowThread || !Py_IsInitialized() || !PyGILState_Check()) {
    SendMessageA(window, kAppendText, 0, lParam);
  } else {
    const win32::WaitHook hook = win32::GetCrossThreadWaitHook();
    const intptr_t held = hook.release ? hook.release() : 0;
    PyThreadState* state = PyEval_SaveThread();
    SendMessageA(window, kAppendText, 0, lParam);
    PyEval_RestoreThread(state);
    if (hook.reacquire) hook.reacquire(held);
  }
  OutputDebugStringA(text);
  return 1;
}

// --- the splitter ------------------------------------------------------------

bool V_ConsoleWindow::OnSplitter(int, int y) {
  RECT pane{};
  GetWindowRect(output, &pane);
  const int h = pane.bottom - pane.top;
  return h < y && y < h + splitterThickness;
}

void V_ConsoleWindow::DrawSplitter(int w, int h) {
  HDC dc = GetDC(window);
  RECT bar{0, h - inputHeight - splitterThickness, w, h - inputHeight};
  DrawFrameControl(dc, &bar, DFC_BUTTON, DFCS_BUTTONPUSH | (dragging ? DFCS_PUSHED : 0));
  ReleaseDC(window, dc);
}

void V_ConsoleWindow::RedrawSplitter() {
  if (!window) return;
  RECT client{};
  GetClientRect(window, &client);
  DrawSplitter(client.right, client.bottom);
}

void V_ConsoleWindow::LayOut(int width, int height) {
  MoveWindow(input, 0, height - inputHeight, width, inputHeight, TRUE);
  MoveWindow(output, 0, 0, width, height - inputHeight - splitterThickness, TRUE);
}

// --- the window procedure ----------------------------------------------------

LRESULT CALLBACK ConsoleWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      V_ConsoleWindow* c = g_underConstruction;
      if (!c) return -1;  // a "Console" window that no console asked for
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      c->output = CreateWindowA("edit", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                    ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE,
                                0, 0, 0, 0, hwnd, nullptr, create->hInstance, nullptr);
      SendMessageA(c->output, EM_LIMITTEXT, 0, 0);
      if (!g_module) g_module = OwnModule();
      c->input = CreateWindowA("edit", nullptr,
                               WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL |
                                   ES_AUTOVSCROLL | ES_MULTILINE,
                               0, 0, 0, 0, hwnd, nullptr, create->hInstance, nullptr);
      DragAcceptFiles(c->input, TRUE);
      g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongA(
          c->input, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ConsoleInputProc)));
      // One font for every console (a font per window would be lost at the next).
      if (!g_font) {
        LOGFONTA description{};
        description.lfHeight = -12;
        description.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(description.lfFaceName, "Arial");
        g_font = CreateFontIndirectA(&description);
      }
      SendMessageA(c->input, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), TRUE);
      SendMessageA(c->output, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), TRUE);
      return 0;
    }
    case WM_SIZE: {
      if (V_ConsoleWindow* c = WindowConsoleOf(hwnd)) {
        const int cy = HIWORD(lParam);
        if (c->inputHeight > cy - c->splitterThickness) c->inputHeight = cy - c->splitterThickness;
        if (c->inputHeight < 0) c->inputHeight = 0;
        c->LayOut(LOWORD(lParam), cy);
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      auto* c = static_cast<V_ConsoleWindow*>(FindConsole(hwnd));
      if (!c) return 0;
      if (c->OnSplitter(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
        c->dragging = true;
        SetCapture(hwnd);
        c->RedrawSplitter();
      }
      break;
    }
    case WM_MOUSEMOVE: {
      auto* c = static_cast<V_ConsoleWindow*>(FindConsole(hwnd));
      if (!c) return 0;
      if (c->dragging) {
        RECT client{};
        GetClientRect(hwnd, &client);
        const int w = client.right;
        const int h = client.bottom;
        c->inputHeight = h - GET_Y_LPARAM(lParam) - c->splitterThickness / 2;
        if (c->inputHeight < 0) {
          c->inputHeight = 0;
        } else if (c->inputHeight > h - c->splitterThickness) {
          c->inputHeight = h - c->splitterThickness;
        }
        c->LayOut(w, h);
        c->DrawSplitter(w, h);
      }
      break;
    }
    case WM_LBUTTONUP: {
      auto* c = static_cast<V_ConsoleWindow*>(FindConsole(hwnd));
      if (!c) return 0;
      if (c->dragging) {
        ReleaseCapture();
        c->dragging = false;
        c->RedrawSplitter();
      }
      break;
    }
    case WM_LBUTTONDBLCLK: {
      auto* c = static_cast<V_ConsoleWindow*>(FindConsole(hwnd));
      if (!c) return 0;
      if (c->OnSplitter(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
        RECT client{};
        GetClientRect(hwnd, &client);
        c->inputHeight = 0;
        c->LayOut(client.right, client.bottom);
        c->DrawSplitter(client.right, client.bottom);
      }
      break;
    }
    case WM_SETCURSOR: {
      POINT point{};
      GetCursorPos(&point);
      ScreenToClient(hwnd, &point);
      if (ChildWindowFromPoint(hwnd, point) != hwnd) break;
      auto* c = static_cast<V_ConsoleWindow*>(FindConsole(hwnd));
      if (LOWORD(lParam) == HTCLIENT || (c && c->OnSplitter(point.x, point.y))) {
        if (HCURSOR cursor = LoadCursorA(g_module, MAKEINTRESOURCEA(kSplitterCursor))) {
          SetCursor(cursor);
          return 0;
        }
      }
      break;
    }
    case kAppendText: {
      V_ConsoleWindow* c = WindowConsoleOf(hwnd);
      if (!c || !c->output) return 0;
      AppendOutput(c->output, reinterpret_cast<const char*>(lParam));
      return 0;
    }
    case WM_COMMAND: {
      const WORD code = HIWORD(wParam);
      if (code == EN_ERRSPACE || code == EN_MAXTEXT) {
        // The pane of the console whose window this is: the first 10000
        // characters go.
        V_ConsoleWindow* c = WindowConsoleOf(hwnd);
        if (c && c->output) g_trimmed += TrimOutput(c->output);
      }
      return 0;
    }
    case WM_SETFOCUS: {
      auto* c = static_cast<V_ConsoleWindow*>(FindConsole(hwnd));
      if (c && c->input) SetFocus(c->input);
      return 0;
    }
    case WM_PAINT:
      if (V_ConsoleWindow* c = WindowConsoleOf(hwnd)) c->RedrawSplitter();
      break;
    case WM_CLOSE: {
      // Only hidden: the channel stays open and the window keeps collecting text.
      if (auto* c = static_cast<V_ConsoleWindow*>(FindConsole(hwnd))) c->Hide();
      return 0;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// --- the input pane ----------------------------------------------------------

LRESULT CALLBACK ConsoleInputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        SetWindowTextA(hwnd, "");
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      if (V_Console* c = ConsoleOfParent(hwnd)) {
        if (wParam == VK_UP || wParam == VK_DOWN) {
          SetWindowTextA(hwnd, wParam == VK_UP ? c->PreviousInHistory() : c->NextInHistory());
          // The caret after the recalled line, for typing on at its end.
          const int end = GetWindowTextLengthA(hwnd);
          SendMessageA(hwnd, EM_SETSEL, static_cast<WPARAM>(end), end);
          return 0;
        }
      }
      break;
    case WM_CHAR:
      if (wParam == '\r') {
        const int length = GetWindowTextLengthA(hwnd);
        GetWindowTextA(hwnd, g_line, kLineBufferSize);
        if (length > kLineBufferSize - 1) mout << "Texto demasiado largo.\n";
        SetWindowTextA(hwnd, "");
        // A copy: the line may run code that enters another line meanwhile.
        const std::string line = g_line;
        // A block typed with Ctrl+Enter between its lines runs as one
        // statement, its line breaks as the interpreter reads them.
        std::string block = line;
        std::erase(block, '\r');
        PyRun_InteractiveString(block.c_str());
        if (V_Console* c = ConsoleOfParent(hwnd)) c->AddToHistory(line.c_str());
        return 0;
      }
      break;
    case WM_DROPFILES: {
      char path[512];
      auto drop = reinterpret_cast<HDROP>(wParam);
      // A drop may carry no file: the buffer holds a path only when the
      // query says it copied one. A path longer than the buffer would be cut
      // into another file's name.
      const UINT length = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0) > 0
                              ? DragQueryFileA(drop, 0, nullptr, 0)
                              : 0;
      if (length > 0 && length < sizeof path &&
          DragQueryFileA(drop, 0, path, sizeof path) == length) {
        if (length >= 3 && strcasecmp(path + length - 3, ".py") == 0) {
          SetWindowTextA(hwnd, ExecfileLine(path).c_str());
        }
      }
      break;
    }
  }
  return CallWindowProcA(g_editProc, hwnd, message, wParam, lParam);
}
