// Pictures and device contexts: RGB texels in memory, plain copies between
// contexts.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <cstdio>
#include <vector>

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
  if (width < 0 || height < 0) return FALSE;
  width_ = width;
  height_ = height;
  rgb_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  return TRUE;
}

COLORREF CBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const unsigned char* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  return RGB(p[0], p[1], p[2]);
}

void CBitmap::SetPixel(int x, int y, COLORREF colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  unsigned char* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  p[0] = static_cast<unsigned char>(GetRValue(colour));
  p[1] = static_cast<unsigned char>(GetGValue(colour));
  p[2] = static_cast<unsigned char>(GetBValue(colour));
}

bool CBitmap::SaveBmp(const std::string& path) const {
  // 24 bits, bottom-up rows padded to 4 bytes, BITMAPINFOHEADER.
  const uint32_t rowBytes = (static_cast<uint32_t>(width_) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height_);
  std::vector<unsigned char> out;
  auto put16 = [&out](uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
  };
  auto put32 = [&put16](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  out.push_back('B');
  out.push_back('M');
  put32(54 + imageBytes);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<uint32_t>(width_));
  put32(static_cast<uint32_t>(height_));
  put16(1);
  put16(24);
  for (int i = 0; i < 6; ++i) put32(0);
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      const unsigned char* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
    }
    for (uint32_t pad = static_cast<uint32_t>(width_) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && written;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  CBitmap* previous = selected_;
  selected_ = bitmap;
  return previous;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
  if (selected_) selected_->SetPixel(x, y, colour);
  return colour;
}

COLORREF CDC::GetPixel(int x, int y) const { return selected_ ? selected_->Pixel(x, y) : 0; }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int sx, int sy, DWORD) {
  if (!selected_ || !src || !src->selected_) return FALSE;
  const CBitmap& from = *src->selected_;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const int fx = sx + i, fy = sy + j;
      // Outside the source nothing is copied.
      if (fx < 0 || fy < 0 || fx >= from.Width() || fy >= from.Height()) continue;
      selected_->SetPixel(x + i, y + j, from.Pixel(fx, fy));
    }
  }
  return TRUE;
}
