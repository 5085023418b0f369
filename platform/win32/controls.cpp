// The standard controls beside "edit": push buttons, statics and list
// boxes, and the dialog keys that move between them (IsDialogMessageA).
#include "platform/win32/internal.h"

extern "C" {

HWND GetDlgItem(HWND, int) { return nullptr; }
int GetDlgCtrlID(HWND) { return 0; }
HWND GetNextDlgTabItem(HWND, HWND, BOOL) { return nullptr; }
BOOL SetDlgItemTextA(HWND, int, LPCSTR) { return FALSE; }
UINT GetDlgItemTextA(HWND, int, LPSTR, int) { return 0; }
BOOL IsDialogMessageA(HWND, MSG*) { return FALSE; }
COLORREF SetDCBrushColor(HDC, COLORREF) { return CLR_INVALID; }

}  // extern "C"
