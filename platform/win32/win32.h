// A small in-process stand-in for the Win32 window system.
//
// What it fakes: window classes and windows with their procedures, the
// per-thread message queues (sent, posted and quit messages), the "edit"
// control (typing, the clipboard, undo and its context menu included), the
// "button", "static" and "listbox" controls with the dialog keys, menus
// and accelerator tables, scroll bars, the clipboard's text, fonts, message
// boxes, the debugger output, the last-error code with its message texts,
// the two millisecond clocks, mouse capture and the cursor position, cursors
// from a module's own resource table, dropped files, and frame drawing
// (recorded). It exists so that the system's own window code (the log
// window channel, the script console) runs on Linux and can be tested.
//
// On a display (platform/display chooses: an X or Wayland display unless
// VELTO_DISPLAY=none) top-level windows are real windows: their children are
// drawn inside them in z-order, painting is real (InvalidateRect, WM_PAINT,
// BeginPaint/EndPaint, the drawing calls below draw pixels), the display's
// keys, typed text, mouse, drops and close button become window messages on
// the thread that owns the window, and MessageBoxA shows a modal box.
// Invalid windows are painted when their thread's queue holds nothing else,
// at most about 60 times a second (UpdateWindow paints at once).
//
// Headless (no display, or VELTO_DISPLAY=none) windows are painted the same,
// into display windows of the headless driver that nobody sees (tests take
// snapshots of them, win32_test.h).
// What it never does: headless it takes no input from a user: mouse,
// keyboard and dropped files come only from tests (win32_test.h), and
// MessageBoxA returns IDOK at once. The window manager draws a top-level
// window's frame and caption outside the window; the non-client area inside
// it holds only what the stand-in draws itself (a menu bar, below), and
// otherwise the client rectangle is the window's own size. Error codes are
// the C library's errno values (their texts are the C library's) plus the few
// window-system codes below.
//
// Threads follow the real rules that the system's code relies on: a window
// belongs to the thread that created it; SendMessageA from that thread calls
// the procedure directly, and from any other thread queues the call for the
// owner, which runs it inside GetMessageA, PeekMessageA or its own waiting
// SendMessageA, while the sender waits (and keeps serving sends made to it).
// All functions may be called from any thread.
//
// Tests observe and steer the stand-in through platform/win32/win32_test.h.
#pragma once

#include <cstdint>
#include <string>

#define VELTO_WIN32_API __attribute__((visibility("default")))
#define WINAPI
#define CALLBACK

// --- types ------------------------------------------------------------------

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint16_t ATOM;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef intptr_t LONG_PTR;  // window longs hold pointers (procedure, instance)
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* HLOCAL;
typedef uintptr_t UINT_PTR;
typedef void* HANDLE;
typedef HANDLE HGLOBAL;
typedef void* LPVOID;
typedef uintptr_t SIZE_T;

struct HWND__;
struct HINSTANCE__;
struct HMENU__;
struct HGDIOBJ__;
struct HICON__;
struct HACCEL__;
typedef HWND__* HWND;
typedef HINSTANCE__* HINSTANCE;
typedef HMENU__* HMENU;
typedef HACCEL__* HACCEL;
typedef HGDIOBJ__* HGDIOBJ;  // fonts, brushes
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HRGN;  // clip regions: only null is supported
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HDC__;
struct HDROP__;
typedef HDC__* HDC;  // a window's drawing context (its handle), or a memory context
typedef DWORD COLORREF;  // 0x00BBGGRR
typedef int16_t SHORT;
typedef HDROP__* HDROP;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
  LONG left, top, right, bottom;
};

struct POINT {
  LONG x, y;
};

struct SIZE {
  LONG cx, cy;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;  // the part to paint, client coordinates
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// A bitmap's header, as SetDIBitsToDevice reads it: 24 or 32 bits per pixel,
// uncompressed; rows bottom-up for a positive height, top-down for a negative one.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth, biHeight;
  WORD biPlanes, biBitCount;
  DWORD biCompression, biSizeImage;
  LONG biXPelsPerMeter, biYPelsPerMeter;
  DWORD biClrUsed, biClrImportant;
};
struct TEXTMETRICA {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth,
      tmMaxCharWidth;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  DWORD bmiColors[1];
};
// GetObjectA's description of a bitmap (bmBits stays null).
struct BITMAP {
  LONG bmType, bmWidth, bmHeight, bmWidthBytes;
  WORD bmPlanes, bmBitsPixel;
  void* bmBits;
};

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct CREATESTRUCTA {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy, cx, y, x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision,
      lfQuality, lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define LOWORD(l) (static_cast<WORD>(static_cast<uintptr_t>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<uintptr_t>(l) >> 16) & 0xffff))
// Mouse positions travel as two signed 16-bit halves: negative above or left
// of the client area while the mouse is captured.
#define GET_X_LPARAM(l) (static_cast<int>(static_cast<int16_t>(LOWORD(l))))
#define GET_Y_LPARAM(l) (static_cast<int>(static_cast<int16_t>(HIWORD(l))))
#define MAKEWPARAM(lo, hi) (static_cast<WPARAM>(static_cast<DWORD>((static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16))))
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<DWORD>((static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16))))

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

extern "C" {

// --- windows and classes ----------------------------------------------------

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended window styles.
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;

// Window longs.
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Classes. Names are process-wide and compared without regard to case; the
// "edit", "button", "static" and "listbox" classes are built in (and cannot
// be unregistered). Registering a name twice fails with
// ERROR_CLASS_ALREADY_EXISTS.
VELTO_WIN32_API ATOM RegisterClassA(const WNDCLASSA* wc);
VELTO_WIN32_API BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// Creation sends WM_CREATE (lParam: the CREATESTRUCTA; -1 from the procedure
// destroys the window and fails the call), then WM_SIZE with the client size.
// A parent (or owner) is destroyed with its windows. Handles are never reused.
// On a display a top-level window with an owner stays above it; without
// WS_MINIMIZEBOX and WS_MAXIMIZEBOX it is a dialog to the window manager
// (which then offers no such buttons), and WS_THICKFRAME makes it resizable.
VELTO_WIN32_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                     DWORD style, int x, int y, int width, int height,
                                     HWND parent, HMENU menu, HINSTANCE instance, void* param);
VELTO_WIN32_API HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x,
                                   int y, int width, int height, HWND parent, HMENU menu,
                                   HINSTANCE instance, void* param);
// Only on the owner's thread: WM_DESTROY to the window, then to its children
// and owned windows; the handle is dead afterwards.
VELTO_WIN32_API BOOL DestroyWindow(HWND hwnd);
VELTO_WIN32_API BOOL IsWindow(HWND hwnd);
// The parent of a child window, the owner of a pop-up; null otherwise.
VELTO_WIN32_API HWND GetParent(HWND hwnd);
// Child windows in z-order: GW_CHILD gives the window's topmost child (the
// one made last), GW_HWNDNEXT the child below a child (made before it);
// null when there is none.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_CHILD = 5;
VELTO_WIN32_API HWND GetWindow(HWND hwnd, UINT command);

// Returns whether the window was visible before.
VELTO_WIN32_API BOOL ShowWindow(HWND hwnd, int command);
// Visible when the window and every parent it is a child of are visible.
VELTO_WIN32_API BOOL IsWindowVisible(HWND hwnd);
// Sends WM_SIZE with the new size.
VELTO_WIN32_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
VELTO_WIN32_API BOOL GetClientRect(HWND hwnd, RECT* rect);
// The window's rectangle on the screen.
VELTO_WIN32_API BOOL GetWindowRect(HWND hwnd, RECT* rect);
// Moves, sizes and shows as the flags say; WM_SIZE when the size is given.
VELTO_WIN32_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width,
                                  int height, UINT flags);
// A disabled window (WS_DISABLED) takes no keyboard or mouse input from the
// display, nor do its children, and its close button does nothing (a modal
// dialog disables its owner). EnableWindow sends WM_ENABLE when the state
// changes and returns whether the window was disabled before.
VELTO_WIN32_API BOOL EnableWindow(HWND hwnd, BOOL enable);
VELTO_WIN32_API BOOL IsWindowEnabled(HWND hwnd);

VELTO_WIN32_API LONG_PTR GetWindowLongA(HWND hwnd, int index);
// Returns the previous value.
VELTO_WIN32_API LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value);

// Window text through the window's procedure (WM_GETTEXT and friends).
VELTO_WIN32_API int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
VELTO_WIN32_API int GetWindowTextLengthA(HWND hwnd);
VELTO_WIN32_API BOOL SetWindowTextA(HWND hwnd, LPCSTR text);

// --- messages and the queue -------------------------------------------------

// Messages.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;  // wParam: enabled now
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;  // wParam high word: the turn, WHEEL_DELTA a notch
constexpr int WHEEL_DELTA = 120;
constexpr UINT WM_USER = 0x0400;

// PeekMessageA.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

VELTO_WIN32_API LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// hwnd null: a message to the calling thread's own queue.
VELTO_WIN32_API BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT reaches GetMessageA once no posted message is left.
VELTO_WIN32_API void PostQuitMessage(int exitCode);
// Waits for a posted message (serving sends meanwhile); 0 for WM_QUIT, -1
// for a filter window that does not exist. Filter 0, 0 takes every message.
VELTO_WIN32_API BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Sleeps until the thread has something to do: a message sent or posted to
// it (or one already waiting), an event of the display for its windows, a
// paint that is due. The thread that reads the display's events also wakes
// for any event it reads, and hands each to its window's thread.
// No polling while nothing happens.
VELTO_WIN32_API BOOL WaitMessage();
VELTO_WIN32_API BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax,
                                  UINT removeFlags);
VELTO_WIN32_API LRESULT DispatchMessageA(const MSG* msg);
VELTO_WIN32_API LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
VELTO_WIN32_API LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                                        LPARAM lParam);
VELTO_WIN32_API DWORD GetCurrentThreadId();

// --- painting and drawing ---------------------------------------------------

// DrawFrameControl.
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_PUSHED = 0x0200;

// System colours, the one palette of every window, frame and control; a
// class brush may be given as (HBRUSH)(COLOR_x + 1).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_INFOBK = 24;

// Text backgrounds (SetBkMode).
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// Clip regions (IntersectClipRect, SelectClipRgn), and what is no colour.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// Drawing: a window's context is its handle; what is drawn lands in the
// window's part of its top-level window (children are not clipped out) and is
// shown when the paint ends (EndPaint, ReleaseDC). Headless it is drawn the same
// into a display window of the headless driver (win32::test::Snapshot);
// frames are recorded in both modes.
VELTO_WIN32_API HDC GetDC(HWND hwnd);
VELTO_WIN32_API int ReleaseDC(HWND hwnd, HDC dc);
VELTO_WIN32_API BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);

// Painting. InvalidateRect with a null rectangle marks the whole client area;
// the owner's thread gets WM_PAINT when its queue holds nothing else.
// BeginPaint takes the invalid part (erasing it with the class brush when
// asked) and validates it; EndPaint shows what was drawn.
VELTO_WIN32_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
VELTO_WIN32_API BOOL ValidateRect(HWND hwnd, const RECT* rect);
VELTO_WIN32_API BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
VELTO_WIN32_API HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
VELTO_WIN32_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
VELTO_WIN32_API BOOL UpdateWindow(HWND hwnd);

// Drawing calls. Colours are COLORREF; brushes are stock objects, solid
// brushes, or (HBRUSH)(COLOR_x + 1); fonts come from CreateFontIndirectA and
// are drawn in DejaVu Sans (DejaVu Sans Mono for fixed-pitch faces).
VELTO_WIN32_API HBRUSH CreateSolidBrush(COLORREF color);
VELTO_WIN32_API DWORD GetSysColor(int index);
VELTO_WIN32_API HBRUSH GetSysColorBrush(int index);
// Selects a font or a brush into the context; returns the one selected before.
VELTO_WIN32_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
VELTO_WIN32_API COLORREF SetTextColor(HDC dc, COLORREF color);
VELTO_WIN32_API COLORREF SetBkColor(HDC dc, COLORREF color);
VELTO_WIN32_API int SetBkMode(HDC dc, int mode);
// The colour that the DC_BRUSH stock brush fills with in this context;
// returns the former one (white at first: BeginPaint and GetDC start
// afresh), CLR_INVALID for what is no context.
VELTO_WIN32_API COLORREF SetDCBrushColor(HDC dc, COLORREF color);
VELTO_WIN32_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
VELTO_WIN32_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
VELTO_WIN32_API BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
VELTO_WIN32_API BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
// The selected font's measures: the line's height, and the part above and
// below the base line (the other fields are 0).
VELTO_WIN32_API BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// One pixel; CLR_INVALID for a point outside what the context shows (its
// bitmap, the window's visible part, the clip rectangle).
VELTO_WIN32_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
VELTO_WIN32_API COLORREF GetPixel(HDC dc, int x, int y);
// The clip rectangle of a context: drawing calls draw only inside it.
// IntersectClipRect narrows it to the rectangle (client coordinates);
// SelectClipRgn with a null region removes it (no other region is
// supported). Both return NULLREGION for an empty clip, SIMPLEREGION for
// another, 0 for an error. BeginPaint and GetDC start without one.
VELTO_WIN32_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
VELTO_WIN32_API int SelectClipRgn(HDC dc, HRGN region);
// Copies width x height pixels of a 24- or 32-bit bitmap, from its point
// (sourceX, sourceY) counted from the bottom-left corner as the platform
// does, to (x, y). Returns the rows copied.
VELTO_WIN32_API int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height,
                                      int sourceX, int sourceY, UINT startScan, UINT scanLines,
                                      const void* bits, const BITMAPINFO* info, UINT usage);

// Memory contexts draw into the bitmap selected into them (SelectObject
// returns the one selected before): one of CreateCompatibleBitmap's, 32 bits
// per pixel and black at first whatever the context, or before any a 1 x 1
// stock bitmap. Every drawing call works on them as on a window's context,
// headless too. A bitmap is selected into one memory context at a time
// (SelectObject gives null for one selected elsewhere), and DeleteObject
// refuses it while it is selected.
VELTO_WIN32_API HDC CreateCompatibleDC(HDC dc);
VELTO_WIN32_API BOOL DeleteDC(HDC dc);
VELTO_WIN32_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Copies width x height pixels from (sourceX, sourceY) of one context to
// (x, y) of another (or the same). The only operation is the plain copy,
// SRCCOPY. What does not show of the source (outside its bitmap or its window's
// visible part) is not copied.
constexpr DWORD SRCCOPY = 0x00CC0020;
VELTO_WIN32_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source,
                            int sourceX, int sourceY, DWORD rop);
// Copies what the window shows, non-client area included, to (0, 0) of the
// context: the window's top-level window is painted first when the calling
// thread owns it. Headless too. The flags are ignored; FALSE for a dead
// window or one that nothing shows.
VELTO_WIN32_API BOOL PrintWindow(HWND hwnd, HDC dc, UINT flags);
// A bitmap's description; the size it needs when out is null; 0 for what is
// no bitmap or a size too small.
VELTO_WIN32_API int GetObjectA(HGDIOBJ object, int size, void* out);
// Copies rows of a bitmap (whether or not it is selected) into bits as 32
// bits per pixel, BI_RGB, the bitmap's own width: top-down for a negative
// biHeight (row `start` first), else bottom-up (scan line `start` counted
// from the bottom). With bits null, fills the header with the bitmap's size.
// Returns the rows copied (the height with bits null); 0 for what is no
// bitmap or another format.
VELTO_WIN32_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits,
                              BITMAPINFO* info, UINT usage);

// --- fonts, cursors, icons and stock objects --------------------------------

// Stock objects, icons and cursors of the system.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)

// GetStockObject's brush that fills in the context's own colour (SetDCBrushColor).
constexpr int DC_BRUSH = 18;

// Fonts.
constexpr BYTE DEFAULT_CHARSET = 1;

// Handles of the system's icons and cursors, of stock objects and of fonts.
// An icon is a handle only (nothing shows it); a cursor shows over the
// windows on the display once set (SetCursor, a class's cursor); stock
// brushes and fonts are what the drawing calls above fill and write with.
// DeleteObject frees a font, a solid brush or a bitmap.
VELTO_WIN32_API HICON LoadIconA(HINSTANCE instance, LPCSTR name);
VELTO_WIN32_API HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
VELTO_WIN32_API HGDIOBJ GetStockObject(int object);
VELTO_WIN32_API HFONT CreateFontIndirectA(const LOGFONTA* font);
VELTO_WIN32_API BOOL DeleteObject(HGDIOBJ object);
// Returns the cursor that was set before.
VELTO_WIN32_API HCURSOR SetCursor(HCURSOR cursor);

// Modules with resources. A library that carries resources (cursors) files
// its table under its file name and gets its module handle; the same name
// gives the same handle again. LoadCursorA with that handle finds the
// table's cursors by number.
struct CursorResource {
  WORD id;
  int width, height;
  int hotX, hotY;
  const char* const* rows;  // height rows of width characters: '#' black, '.' white, ' ' clear
};
VELTO_WIN32_API HINSTANCE RegisterModuleResources(LPCSTR moduleName, const CursorResource* cursors,
                                                  int count);

// --- input: keys, mouse, capture and focus ----------------------------------

// Virtual keys (letters and digits are their upper-case ASCII codes).
constexpr WPARAM VK_LBUTTON = 0x01;
constexpr WPARAM VK_RBUTTON = 0x02;
constexpr WPARAM VK_MBUTTON = 0x04;
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
constexpr WPARAM VK_MENU = 0x12;
constexpr WPARAM VK_PAUSE = 0x13;
constexpr WPARAM VK_CAPITAL = 0x14;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_PRIOR = 0x21;
constexpr WPARAM VK_NEXT = 0x22;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_SNAPSHOT = 0x2C;
constexpr WPARAM VK_INSERT = 0x2D;
constexpr WPARAM VK_DELETE = 0x2E;
constexpr WPARAM VK_LWIN = 0x5B;
constexpr WPARAM VK_RWIN = 0x5C;
constexpr WPARAM VK_APPS = 0x5D;
constexpr WPARAM VK_NUMPAD0 = 0x60;  // to VK_NUMPAD9 = 0x69
constexpr WPARAM VK_MULTIPLY = 0x6A;
constexpr WPARAM VK_ADD = 0x6B;
constexpr WPARAM VK_SUBTRACT = 0x6D;
constexpr WPARAM VK_DECIMAL = 0x6E;
constexpr WPARAM VK_DIVIDE = 0x6F;
constexpr WPARAM VK_F1 = 0x70;  // to VK_F24 = 0x87
constexpr WPARAM VK_NUMLOCK = 0x90;
constexpr WPARAM VK_SCROLL = 0x91;
constexpr WPARAM VK_LSHIFT = 0xA0;
constexpr WPARAM VK_RSHIFT = 0xA1;
constexpr WPARAM VK_LCONTROL = 0xA2;
constexpr WPARAM VK_RCONTROL = 0xA3;
constexpr WPARAM VK_LMENU = 0xA4;
constexpr WPARAM VK_RMENU = 0xA5;
constexpr WPARAM VK_OEM_1 = 0xBA;       // ;:
constexpr WPARAM VK_OEM_PLUS = 0xBB;
constexpr WPARAM VK_OEM_COMMA = 0xBC;
constexpr WPARAM VK_OEM_MINUS = 0xBD;
constexpr WPARAM VK_OEM_PERIOD = 0xBE;
constexpr WPARAM VK_OEM_2 = 0xBF;       // /?
constexpr WPARAM VK_OEM_3 = 0xC0;       // `~
constexpr WPARAM VK_OEM_4 = 0xDB;       // [{
constexpr WPARAM VK_OEM_5 = 0xDC;       // \|
constexpr WPARAM VK_OEM_6 = 0xDD;       // ]}
constexpr WPARAM VK_OEM_7 = 0xDE;       // '"
constexpr WPARAM VK_OEM_102 = 0xE2;

// Mouse message wParam: buttons and keys held.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Keys: the state the thread's last keyboard message left (high bit: down;
// low bit: toggled), for VK_SHIFT, VK_CONTROL, VK_MENU and every other key.
VELTO_WIN32_API SHORT GetKeyState(int virtualKey);

// The window keyboard input goes to; SetFocus sends WM_KILLFOCUS to the old
// one and WM_SETFOCUS to the new one and returns the old one.
VELTO_WIN32_API HWND SetFocus(HWND hwnd);
VELTO_WIN32_API HWND GetFocus();
// The stand-in keeps no activation state: the calling thread's focus window,
// or null when it has none.
VELTO_WIN32_API HWND GetActiveWindow();
// Activates the calling thread's top-level window: it takes the focus unless
// the focus already lies in it, and on a display its window is raised and
// given the keyboard (the window manager permitting). Returns what
// GetActiveWindow gave before; null for a child or a dead handle.
VELTO_WIN32_API HWND SetActiveWindow(HWND hwnd);

// Mouse capture is per thread: while a window holds it, the mouse messages
// of that thread go to it, with positions relative to its client area.
VELTO_WIN32_API HWND SetCapture(HWND hwnd);
VELTO_WIN32_API BOOL ReleaseCapture();
VELTO_WIN32_API HWND GetCapture();
// The cursor position on the screen (set by tests), and conversions. A
// top-level window's position is on the screen, a child's in its parent's
// client area, which is the window itself (no frames).
VELTO_WIN32_API BOOL GetCursorPos(POINT* point);
VELTO_WIN32_API BOOL ScreenToClient(HWND hwnd, POINT* point);
VELTO_WIN32_API BOOL ClientToScreen(HWND hwnd, POINT* point);
// The visible child of parent that contains the client point, parent itself
// when none does, null when the point lies outside parent.
VELTO_WIN32_API HWND ChildWindowFromPoint(HWND parent, POINT point);
// The deepest visible window under the screen point; null for none.
VELTO_WIN32_API HWND WindowFromPoint(POINT point);

// --- menus, accelerators and the non-client area ----------------------------
//
// A top-level window with a menu (SetMenu, or CreateWindowExA's menu
// parameter for a window that is no child) shows its menu bar above its
// client area: GetClientRect shrinks by the bar's height, and client
// coordinates start below it. The bar opens its pop-ups with the mouse, with
// Alt+mnemonic (the letter after "&" in an item's text), or with F10 (or Alt
// pressed and released alone) and then the arrows, Enter and Esc. A pop-up
// is an owned window of class "#32768" on the display. While a menu is open
// its thread runs a loop of its own (TrackPopupMenu returns when it closes);
// the owner gets WM_INITMENU when the bar is entered, WM_INITMENUPOPUP before
// each pop-up opens (so that it can enable, check, insert or remove items),
// WM_MENUSELECT as the highlighted item changes (and with 0xFFFF in the high
// word, lParam 0, when the menu closes), and a posted WM_COMMAND for the item
// chosen. Headless, a menu loop that finds nothing to do closes the menu
// (tests post their keys before, or steer it with test::SetMenuLoopHook).

struct ACCEL {
  BYTE fVirt;  // FVIRTKEY and the modifiers
  WORD key;    // a virtual key with FVIRTKEY, else a character
  WORD cmd;
};

// wParam the window, lParam the screen point (-1: from the keyboard).
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;  // wParam the hit-test code, lParam the screen point
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITMENU = 0x0116;        // wParam the menu
constexpr UINT WM_INITMENUPOPUP = 0x0117;   // wParam the pop-up, lParam its index in its parent
constexpr UINT WM_MENUSELECT = 0x011F;      // wParam (identifier or index, flags), lParam the menu

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// ACCEL's fVirt: FVIRTKEY, and the modifiers.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// Hit-test codes (low word of WM_SETCURSOR's lParam).
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTBORDER = 18;

constexpr int SM_CXVSCROLL = 2;   // a vertical bar's width
constexpr int SM_CYHSCROLL = 3;   // a horizontal bar's height
constexpr int SM_CYMENU = 15;     // the menu bar's height
constexpr int SM_CYVSCROLL = 20;  // a vertical bar's arrow height
constexpr int SM_CXHSCROLL = 21;  // a horizontal bar's arrow width

// Menus are process-wide objects. An item is a command (its identifier), a
// pop-up (MF_POPUP: the identifier is the pop-up's HMENU, which the item
// then owns) or a separator. Items are found by command (MF_BYCOMMAND,
// searching pop-ups too) or by position (MF_BYPOSITION).
VELTO_WIN32_API HMENU CreateMenu();
VELTO_WIN32_API HMENU CreatePopupMenu();
// Destroys the menu with its pop-ups.
VELTO_WIN32_API BOOL DestroyMenu(HMENU menu);
VELTO_WIN32_API BOOL IsMenu(HMENU menu);
VELTO_WIN32_API BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
// Inserts before the item (position or command as flags say); position -1 appends.
VELTO_WIN32_API BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
VELTO_WIN32_API BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
// DeleteMenu destroys an item's pop-up, RemoveMenu leaves it to the caller.
VELTO_WIN32_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
VELTO_WIN32_API BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
VELTO_WIN32_API HMENU GetSubMenu(HMENU menu, int position);
VELTO_WIN32_API int GetMenuItemCount(HMENU menu);
// The item's command; 0xFFFFFFFF for a pop-up or no item (0 for a separator).
VELTO_WIN32_API UINT GetMenuItemID(HMENU menu, int position);
// Copies the item's text (with its "&" and "\t" parts) cut to size - 1;
// with a null buffer, the length. Returns the characters copied.
VELTO_WIN32_API int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
// The item's MF_ flags (for a pop-up also its item count in the high byte);
// 0xFFFFFFFF when there is no such item.
VELTO_WIN32_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Both return the item's former state (MF_GRAYED... or MF_CHECKED), -1 for no item.
VELTO_WIN32_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
VELTO_WIN32_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// The window's menu bar; the window destroys it with itself. SetMenu sends
// WM_SIZE when the client area changes.
VELTO_WIN32_API BOOL SetMenu(HWND hwnd, HMENU menu);
VELTO_WIN32_API HMENU GetMenu(HWND hwnd);
VELTO_WIN32_API BOOL DrawMenuBar(HWND hwnd);
// The item's rectangle on the screen: in the window's menu bar, or in an open pop-up.
VELTO_WIN32_API BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect);
// Shows the pop-up with its top-left corner at the screen point and runs
// the menu loop until it closes. With TPM_RETURNCMD returns the command
// chosen (0 for none) and posts nothing; otherwise posts WM_COMMAND to the
// owner and returns whether an item was chosen. TPM_NONOTIFY: no
// WM_INITMENUPOPUP or WM_MENUSELECT.
VELTO_WIN32_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved,
                                    HWND owner, const RECT* ignored);
// Closes the calling thread's open menu, as Esc would all of it.
VELTO_WIN32_API BOOL EndMenu();

// Accelerator tables: TranslateAcceleratorA turns a WM_KEYDOWN or
// WM_SYSKEYDOWN (FVIRTKEY entries: the key with exactly the Shift, Ctrl and
// Alt of the entry held) or a WM_CHAR (other entries) into WM_COMMAND with
// 1 in the high word, sent to hwnd, and returns nonzero. A command of the
// window's menu is first brought up to date (WM_INITMENU, WM_INITMENUPOPUP
// of its pop-up); a greyed or disabled one is swallowed without a command.
VELTO_WIN32_API HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
VELTO_WIN32_API BOOL DestroyAcceleratorTable(HACCEL table);
VELTO_WIN32_API int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg);

// Sizes of the non-client parts, SM_ values.
VELTO_WIN32_API int GetSystemMetrics(int index);

// --- scroll bars ------------------------------------------------------------
//
// A window made with WS_VSCROLL or WS_HSCROLL has that scroll bar in its
// non-client area (inside a child's border): GetClientRect shrinks by its
// width. A click on an arrow sends WM_VSCROLL (WM_HSCROLL) with SB_LINEUP or
// SB_LINEDOWN, a click on the track beside the thumb SB_PAGEUP or
// SB_PAGEDOWN, each followed by SB_ENDSCROLL when the button is released;
// dragging the thumb sends SB_THUMBTRACK with the position under it as it
// moves (also in SCROLLINFO's nTrackPos), then SB_THUMBPOSITION and
// SB_ENDSCROLL. The window moves its view and sets the new position itself.
// SetScrollInfo hides a bar whose range fits in its page and shows one
// that does not, unless SIF_DISABLENOSCROLL keeps it (disabled) in view.

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};

constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// The position is kept within nMin..nMax - max(nPage - 1, 0). SetScrollInfo
// returns the new position; GetScrollInfo fills what fMask asks for. A
// window's bars start with the range 0..100. SB_CTL (scroll bar controls)
// is not supported.
VELTO_WIN32_API int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
VELTO_WIN32_API BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
// Return the former position.
VELTO_WIN32_API int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
VELTO_WIN32_API int GetScrollPos(HWND hwnd, int bar);
VELTO_WIN32_API BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
VELTO_WIN32_API BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
// Shows or hides SB_HORZ, SB_VERT or SB_BOTH; WM_SIZE follows when the
// client area changes.
VELTO_WIN32_API BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// --- controls and dialogs ---------------------------------------------------
//
// The standard controls beside "edit", built in like it: "button" (push
// buttons), "static" (text) and "listbox" (one selection). A control tells
// its parent what the user did with WM_COMMAND: the control's identifier in
// the low word of wParam, the notification in the high word, the control in
// lParam. A dialog is any window whose children are controls:
// IsDialogMessageA gives its keys their dialog meaning (Tab, Enter, Esc,
// the arrows between buttons, the buttons' mnemonics). The texts of buttons
// and statics mark their mnemonic with "&" ("&&" is "&"), drawn underlined.
// A button shows a black frame while Enter would click it: while it has the
// focus, or, for the default button (BS_DEFPUSHBUTTON), while no other push
// button of its parent has it. List boxes notify (LBN_) only with LBS_NOTIFY,
// and only of what the user did; a list box made with WS_VSCROLL shows the
// bar while its rows do not fit.

// A control's notification to its parent: wParam the control's identifier,
// lParam its record (an NMHDR first).
constexpr UINT WM_NOTIFY = 0x004E;

constexpr UINT WM_GETDLGCODE = 0x0087;  // what keys a control wants for itself
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;  // wParam the HDC, lParam the static; returns a brush

// WM_GETDLGCODE's answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// The tab stop and group of a dialog's controls.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;

// Edit control styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

// Edit control messages and notifications (WM_COMMAND to the parent, high
// word of wParam; low word the control's identifier, lParam its window).
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;
// The edit control's change of text, by the user or by WM_SETTEXT.
constexpr WORD EN_CHANGE = 0x0300;

// Edit control: the clipboard and one level of undo.
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;

// Buttons.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr UINT BM_CLICK = 0x00F5;     // clicks the button, as the mouse does
constexpr UINT BM_SETSTATE = 0x00F3;  // wParam TRUE: the pushed look
constexpr UINT BM_GETSTATE = 0x00F2;  // BST_PUSHED and BST_FOCUS
constexpr UINT BM_SETSTYLE = 0x00F4;  // wParam the style, lParam TRUE: repaint
constexpr LRESULT BST_PUSHED = 0x0004;
constexpr LRESULT BST_FOCUS = 0x0008;
constexpr WORD BN_CLICKED = 0;

// Statics.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_NOPREFIX = 0x0080;

// List boxes: one selection; rows of the font's line height + 2.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr UINT LB_ADDSTRING = 0x0180;      // lParam the text; returns its index
constexpr UINT LB_INSERTSTRING = 0x0181;   // wParam the index (-1: at the end)
constexpr UINT LB_DELETESTRING = 0x0182;   // returns the rows left
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;      // wParam -1: no selection
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;        // wParam the index, lParam the buffer
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr LRESULT LB_ERR = -1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;

// Prepares the common controls; the stand-in only counts the calls.
VELTO_WIN32_API void InitCommonControls();

// The dialog's child with the identifier; null for none.
VELTO_WIN32_API HWND GetDlgItem(HWND dialog, int id);
VELTO_WIN32_API int GetDlgCtrlID(HWND hwnd);
// The next (or with previous, the one before) visible, enabled WS_TABSTOP
// child of the dialog after control, wrapping around; control null starts
// at the first. Null when the dialog has none.
VELTO_WIN32_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
VELTO_WIN32_API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
VELTO_WIN32_API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
// Gives a key message for the dialog or one of its descendants its dialog
// meaning: Tab and Shift+Tab move the focus between the tab stops (an edit
// then has its whole text selected), the arrows between buttons, Enter
// clicks the focused push button or else the default one (IDOK when there
// is none), Esc sends IDCANCEL, and a button's mnemonic (alone where the
// focus takes no characters, or with Alt) clicks it; a static's gives the
// focus to the tab stop after it. Every other message for the dialog is
// dispatched. False for a message that is not the dialog's.
VELTO_WIN32_API BOOL IsDialogMessageA(HWND dialog, MSG* msg);

// --- the clipboard ----------------------------------------------------------
//
// Text only (CF_TEXT, "\r\n" line ends), shared through the display with
// other programs ("\n" line ends there; characters outside Latin-1 are
// dropped); headless it is kept in memory. The text travels in global
// memory blocks: SetClipboardData takes the block (the caller must not free
// it); the block it returns and GetClipboardData's belong to the clipboard and
// stay valid until it is closed.
// One thread at a time has it open.

constexpr UINT CF_TEXT = 1;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Blocks are zero-filled; GlobalFree returns null, or the handle when it is none.
VELTO_WIN32_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
VELTO_WIN32_API LPVOID GlobalLock(HGLOBAL memory);
VELTO_WIN32_API BOOL GlobalUnlock(HGLOBAL memory);
VELTO_WIN32_API SIZE_T GlobalSize(HGLOBAL memory);
VELTO_WIN32_API HGLOBAL GlobalFree(HGLOBAL memory);

// OpenClipboard fails (ERROR_ACCESS_DENIED) while another thread has it open.
VELTO_WIN32_API BOOL OpenClipboard(HWND owner);
VELTO_WIN32_API BOOL CloseClipboard();
VELTO_WIN32_API BOOL EmptyClipboard();
// Only CF_TEXT; returns the block, or null (other formats, no block, not open).
VELTO_WIN32_API HANDLE SetClipboardData(UINT format, HANDLE data);
VELTO_WIN32_API HANDLE GetClipboardData(UINT format);
VELTO_WIN32_API BOOL IsClipboardFormatAvailable(UINT format);

// --- system: clocks, errors, message boxes, the debugger, dropped files -----

// Message boxes.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONHAND = MB_ICONERROR;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// FormatMessageA.
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Window-system error codes (the others are the C library's errno values).
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_INVALID_INDEX = 1413;

// Recorded (win32_test.h). On a display, a modal box with the caption, the
// text and the buttons of the type, returning the button pressed (IDCANCEL
// for a box closed otherwise, IDOK when it has no Cancel). Headless it prints
// caption and text to stderr unless a test silenced it, and returns IDOK.
VELTO_WIN32_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Goes to the debugger: nowhere, unless a test captures it.
VELTO_WIN32_API void OutputDebugStringA(LPCSTR text);

// The last error is per thread.
VELTO_WIN32_API DWORD GetLastError();
VELTO_WIN32_API void SetLastError(DWORD code);
// Only FORMAT_MESSAGE_FROM_SYSTEM with FORMAT_MESSAGE_ALLOCATE_BUFFER: buffer
// is a char** that receives text the caller frees with LocalFree. The text
// ends in a line feed. Returns its length, or 0 (ERROR_MR_MID_NOT_FOUND)
// when the code has no text.
VELTO_WIN32_API DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId,
                                     DWORD languageId, LPSTR buffer, DWORD size, void* arguments);
VELTO_WIN32_API HLOCAL LocalFree(HLOCAL memory);

// Dropped files: a window that accepts them (WS_EX_ACCEPTFILES) gets
// WM_DROPFILES with an HDROP in wParam (from the display a posted message,
// whose drop DispatchMessageA frees once the window has handled it). DragQueryFileA with index 0xFFFFFFFF
// gives the count; with a null buffer, the length of a path; otherwise it
// copies the path (cut to size - 1) and returns the characters copied.
constexpr UINT WM_DROPFILES = 0x0233;
VELTO_WIN32_API void DragAcceptFiles(HWND hwnd, BOOL accept);
VELTO_WIN32_API UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
VELTO_WIN32_API void DragFinish(HDROP drop);

// Milliseconds since the first reading of a clock, wrapping at 2^32; tests
// can set either clock.
VELTO_WIN32_API DWORD GetTickCount();
VELTO_WIN32_API DWORD timeGetTime();

}  // extern "C"

// --- the stand-in's own calls -----------------------------------------------

namespace win32 {

// A thread about to wait for another thread in SendMessageA calls `release`
// first and `reacquire` with its result once the send is done. The message
// manager uses it so that it never holds its lock while waiting for a
// window's thread, which may itself be logging. One hook per process.
struct WaitHook {
  intptr_t (*release)();
  void (*reacquire)(intptr_t state);
};
VELTO_WIN32_API void SetCrossThreadWaitHook(WaitHook hook);
// The hook set last (empty when none), for a caller that must give up and
// take back its own lock around the hook's.
VELTO_WIN32_API WaitHook GetCrossThreadWaitHook();

// Waits until done(context) holds, serving the sends made to the calling
// thread meanwhile (so a thread that waits for a sender to finish cannot
// block that sender). done is called without the stand-in's lock, at the
// start, at each send served and whenever the thread is woken: whoever makes
// done hold calls WakeServingWaits. The thread sleeps in between.
VELTO_WIN32_API void WaitServingSends(bool (*done)(void* context), void* context);
// Wakes every thread inside WaitServingSends to look at its done again.
VELTO_WIN32_API void WakeServingWaits();

// Whether top-level windows are shown on a display; false headless, where
// no person sees them (and MessageBoxA answers at once).
VELTO_WIN32_API bool OnDisplay();
// Why a display that was asked for (DISPLAY, WAYLAND_DISPLAY or
// VELTO_DISPLAY=screen) could not be opened, naming it; empty when it opened
// or when none was asked for (the windows are then headless).
VELTO_WIN32_API std::string DisplayOpenError();
// Why no display serves, as one line for a program that needs a window:
// DisplayOpenError(), or why no display was tried. Empty on a display.
VELTO_WIN32_API std::string NoDisplayReason();

// WaitMessage with a limit: returns after at most `milliseconds` (what
// MsgWaitForMultipleObjects without handles does). True unless the time was
// up with nothing arrived.
VELTO_WIN32_API bool WaitMessageFor(DWORD milliseconds);

}  // namespace win32
