// What the dialogs drawn straight on the display (dialog.cpp) still take
// from the framework: the display window that shows the main frame (their
// owner) and the presentation of their pictures. The rest of the framework
// reaches the display only through the window-system stand-in; this goes
// when the dialogs are windows of the stand-in too.
#include "platform/display/display.h"
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/win32_test.h"

uint32_t CFrameWnd::DisplayWindow() const { return win32::test::DisplayWindowOf(m_hWnd); }

void mfc::internal::PresentOnDisplay(uint32_t window, const CBitmap& picture) {
  display::Canvas canvas;
  canvas.Resize(picture.Width(), picture.Height(), 0);
  canvas.pixels = picture.Pixels();
  display::Present(window, canvas, canvas.Bounds());
}
