// Pictures and device contexts: RGB texels in the display's canvas, plain
// copies between contexts, rectangles, edges and text in the one
// user-interface font.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"
#include "platform/bmp/bmp.h"

#include <vector>

namespace {

uint32_t ToPixel(COLORREF c) { return display::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF ToColour(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

}  // namespace

display::Font* mfc::internal::UiFont() {
  static display::Font* const font = display::OpenFont(display::FontSpec{13, false, false, false});
  return font;
}

int AfxLineHeight() {
  display::Font* font = mfc::internal::UiFont();
  return font ? display::LineHeight(font) : 16;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
  if (width < 0 || height < 0) return FALSE;
  canvas_.Resize(width, height, 0);
  return TRUE;
}

COLORREF CBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= canvas_.width || y >= canvas_.height) return 0;
  return ToColour(canvas_.At(x, y));
}

void CBitmap::SetPixel(int x, int y, COLORREF colour) {
  if (x < 0 || y < 0 || x >= canvas_.width || y >= canvas_.height) return;
  canvas_.pixels[static_cast<size_t>(y) * canvas_.width + x] = ToPixel(colour);
}

bool CBitmap::SaveBmp(const std::string& path) const {
  return velto::bmp::WriteRgb(path.c_str(), canvas_.pixels.data(), canvas_.width, canvas_.height);
}

void mfc::internal::ShowPicture(HDC dc, const CBitmap& picture) {
  const display::Canvas& canvas = picture.Canvas();
  if (canvas.width <= 0 || canvas.height <= 0) return;
  // The canvas's texels are 0x00RRGGBB: a top-down 32-bit bitmap's.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = canvas.width;
  info.bmiHeader.biHeight = -canvas.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(canvas.width), static_cast<DWORD>(canvas.height), 0, 0, 0,
                    static_cast<UINT>(canvas.height), canvas.pixels.data(), &info, DIB_RGB_COLORS);
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  CBitmap* previous = selected_;
  selected_ = bitmap;
  return previous;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
  if (selected_ && (!hasClip_ || clip_.Contains(x, y))) selected_->SetPixel(x, y, colour);
  return colour;
}

COLORREF CDC::GetPixel(int x, int y) const { return selected_ ? selected_->Pixel(x, y) : 0; }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int sx, int sy, DWORD) {
  if (!selected_ || !src || !src->selected_) return FALSE;
  const display::Canvas& from = src->selected_->Canvas();
  // Only the part inside the source is copied.
  const display::Rect inside =
      display::Intersect(display::Rect{sx, sy, width, height}, from.Bounds());
  if (inside.Empty()) return TRUE;
  selected_->Canvas().Blit(x + (inside.x - sx), y + (inside.y - sy),
                           from.pixels.data() + static_cast<size_t>(inside.y) * from.width + inside.x,
                           inside.width, inside.height, from.width, Clip());
  return TRUE;
}

display::Rect CDC::Clip() const {
  if (!selected_) return display::Rect{};
  const display::Rect all = selected_->Canvas().Bounds();
  if (!hasClip_) return all;
  return display::Intersect(all, display::Rect{clip_.left, clip_.top, clip_.Width(), clip_.Height()});
}

void CDC::FillSolidRect(const CRect& r, COLORREF colour) {
  if (!selected_) return;
  selected_->Canvas().Fill(display::Rect{r.left, r.top, r.Width(), r.Height()}, ToPixel(colour),
                           Clip());
}

void CDC::Draw3dRect(const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(CRect(r.left, r.top, r.right - 1, r.top + 1), topLeft);
  FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom - 1), topLeft);
  FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
  FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
}

COLORREF CDC::SetTextColor(COLORREF colour) {
  const COLORREF previous = textColour_;
  textColour_ = colour;
  return previous;
}

int CDC::TextOut(int x, int y, const std::string& text) {
  display::Font* font = mfc::internal::UiFont();
  if (!selected_ || !font) return x;
  return display::DrawText(selected_->Canvas(), font, x, y, text, ToPixel(textColour_), Clip());
}

int CDC::TextOutMnemonic(int x, int y, const std::string& text) {
  std::string shown;
  size_t underlined = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && underlined == std::string::npos) underlined = shown.size();
    }
    shown += text[i];
  }
  const int end = TextOut(x, y, shown);
  if (underlined != std::string::npos) {
    const int from = x + GetTextExtent(shown.substr(0, underlined)).cx;
    const int to = x + GetTextExtent(shown.substr(0, underlined + 1)).cx;
    display::Font* font = mfc::internal::UiFont();
    const int base = y + (font ? display::Ascent(font) : 12) + 1;
    FillSolidRect(CRect(from, base, to, base + 1), textColour_);
  }
  return end;
}

CSize CDC::GetTextExtent(const std::string& text) const {
  display::Font* font = mfc::internal::UiFont();
  if (!font) return CSize{0, 16};
  return CSize{display::TextWidth(font, text), display::LineHeight(font)};
}
