// Tool bars and status bars.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

// Bars are records kept by their frame, not children it owns.
BOOL CToolBar::CreateEx(CFrameWnd*, DWORD, DWORD style) {
  barStyle = style;
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
  resource = id;
  return TRUE;
}

BOOL CStatusBar::Create(CFrameWnd*) { return TRUE; }

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  indicators.assign(ids, ids + count);
  return TRUE;
}
