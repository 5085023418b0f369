// For the painting tests: WM_PAINT of a window whose children fill their
// client area with the colour in their window text ("ff0000").
#pragma once

#include "platform/win32/win32.h"

#include <cstdlib>

namespace win32_test {

inline void PaintColourChild(HWND hwnd) {
  char text[16] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) {
    const unsigned long rgb = std::strtoul(text, nullptr, 16);
    HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255));
    RECT all{};
    GetClientRect(hwnd, &all);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  EndPaint(hwnd, &paint);
}

}  // namespace win32_test
