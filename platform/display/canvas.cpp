// Rectangles, the canvas, Latin-1 and UTF-8, and BMP files: the parts of the
// display that need no driver.
#include "platform/display/display.h"
#include "platform/text/latin1.h"

#include <algorithm>
#include <cstdio>

namespace display {

Rect Intersect(const Rect& a, const Rect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return Rect{};
  return Rect{left, top, right - left, bottom - top};
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return Rect{left, top, right - left, bottom - top};
}

void Canvas::Resize(int w, int h, uint32_t fill) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
}

void Canvas::Fill(const Rect& r, uint32_t color, const Rect& clip) {
  const Rect area = Intersect(Intersect(r, clip), Bounds());
  for (int y = area.y; y < area.y + area.height; ++y) {
    uint32_t* row = pixels.data() + static_cast<size_t>(y) * width;
    std::fill(row + area.x, row + area.x + area.width, color);
  }
}

void Canvas::Frame(const Rect& r, uint32_t color, const Rect& clip) {
  if (r.Empty()) return;
  Fill(Rect{r.x, r.y, r.width, 1}, color, clip);
  Fill(Rect{r.x, r.y + r.height - 1, r.width, 1}, color, clip);
  Fill(Rect{r.x, r.y, 1, r.height}, color, clip);
  Fill(Rect{r.x + r.width - 1, r.y, 1, r.height}, color, clip);
}

void Canvas::Blit(int x, int y, const uint32_t* source, int w, int h, int stride,
                  const Rect& clip) {
  const Rect area = Intersect(Intersect(Rect{x, y, w, h}, clip), Bounds());
  for (int row = area.y; row < area.y + area.height; ++row) {
    const uint32_t* from = source + static_cast<size_t>(row - y) * stride + (area.x - x);
    std::copy(from, from + area.width, pixels.data() + static_cast<size_t>(row) * width + area.x);
  }
}

std::string Latin1ToUtf8(std::string_view latin1) { return velto::text::Latin1ToUtf8(latin1); }

std::string Utf8ToLatin1(std::string_view utf8) { return velto::text::Utf8ToLatin1(utf8); }

bool SaveBmp(const Canvas& canvas, const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const uint32_t rowBytes = (static_cast<uint32_t>(canvas.width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(canvas.height);
  unsigned char header[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int k = 0; k < 4; ++k) header[at + k] = static_cast<unsigned char>(v >> (8 * k));
  };
  put32(2, 54 + imageBytes);       // file size
  put32(10, 54);                   // where the pixels start
  put32(14, 40);                   // info header size
  put32(18, static_cast<uint32_t>(canvas.width));
  put32(22, static_cast<uint32_t>(canvas.height));  // bottom-up rows
  header[26] = 1;                  // planes
  header[28] = 24;                 // bits per pixel
  put32(34, imageBytes);
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  std::vector<unsigned char> row(rowBytes, 0);
  for (int y = canvas.height - 1; ok && y >= 0; --y) {
    for (int x = 0; x < canvas.width; ++x) {
      const uint32_t p = canvas.At(x, y);
      row[x * 3 + 0] = static_cast<unsigned char>(p);
      row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(p >> 16);
    }
    ok = std::fwrite(row.data(), 1, rowBytes, file) == rowBytes;
  }
  return std::fclose(file) == 0 && ok;
}

}  // namespace display
