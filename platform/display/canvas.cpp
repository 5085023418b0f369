// Rectangles, the canvas, Latin-1 and UTF-8, and BMP files: the parts of the
// display that need no driver.
#include "platform/display/display.h"
#include "platform/bmp/bmp.h"
#include "platform/text/latin1.h"

#include <algorithm>

namespace display {

// Returns the overlap, or an all-zero Rect when there is none; touching edges count as no overlap.
// Example: {0,0,10,10} and {5,5,10,10} give right 10, bottom 10, so {5,5,5,5}.
Rect Intersect(const Rect& a, const Rect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return Rect{};
  return Rect{left, top, right - left, bottom - top};
}

Rect Union(const Rect& a, const Rect& b) {
  // An empty side is skipped rather than merged, so a zero Rect does not stretch the result back
  // to the origin.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return Rect{left, top, right - left, bottom - top};
}

void Canvas::Resize(int w, int h, uint32_t fill) {
  // Negative sizes become zero, giving an empty pixel vector.
  width = std::max(w, 0);
  height = std::max(h, 0);
  // Every pixel is replaced by fill; the old picture is not kept.
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
}

void Canvas::Fill(const Rect& r, uint32_t color, const Rect& clip) {
  // Clipping to Bounds() keeps every row and column index inside pixels; an empty area skips the
  // loop.
  const Rect area = Intersect(Intersect(r, clip), Bounds());
  for (int y = area.y; y < area.y + area.height; ++y) {
    uint32_t* row = pixels.data() + static_cast<size_t>(y) * width;
    std::fill(row + area.x, row + area.x + area.width, color);
  }
}

void Canvas::Frame(const Rect& r, uint32_t color, const Rect& clip) {
  if (r.Empty()) return;
  // For a one-pixel-wide or one-pixel-high r the strips overlap, which only repaints the same
  // colour.
  Fill(Rect{r.x, r.y, r.width, 1}, color, clip);
  Fill(Rect{r.x, r.y + r.height - 1, r.width, 1}, color, clip);
  Fill(Rect{r.x, r.y, 1, r.height}, color, clip);
  Fill(Rect{r.x + r.width - 1, r.y, 1, r.height}, color, clip);
}

void Canvas::Blit(int x, int y, const uint32_t* source, int w, int h, int stride,
                  const Rect& clip) {
  const Rect area = Intersect(Intersect(Rect{x, y, w, h}, clip), Bounds());
  for (int row = area.y; row < area.y + area.height; ++row) {
    // row - y skips source rows clipped above, and area.x - x skips clipped columns: drawing at x
    // = -3 starts 3 pixels into each source row.
    const uint32_t* from = source + static_cast<size_t>(row - y) * stride + (area.x - x);
    std::copy(from, from + area.width, pixels.data() + static_cast<size_t>(row) * width + area.x);
  }
}

std::string Latin1ToUtf8(std::string_view latin1) { return velto::text::Latin1ToUtf8(latin1); }

std::string Utf8ToLatin1(std::string_view utf8) { return velto::text::Utf8ToLatin1(utf8); }

bool SaveBmp(const Canvas& canvas, const char* path) {
  return velto::bmp::WriteRgb(path, canvas.pixels.data(), canvas.width, canvas.height);
}

}  // namespace display
