// Pictures and device contexts over the window-system stand-in's bitmaps and
// contexts: plain copies between contexts, rectangles, edges and text in the
// one user-interface font.
#include "platform/bmp/bmp.h"
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <utility>
#include <vector>

namespace {

// The user-interface font: DejaVu Sans, 13 pixels high.
HFONT UiFont() {
  // Made once, on the first call; a negative height asks for a 13-pixel character height rather
  // than cell height, and sizeof face copies the terminating null.
  static const HFONT font = [] {
    LOGFONTA description{};
    description.lfHeight = -13;
    description.lfWeight = 400;
    const char face[] = "DejaVu Sans";
    std::copy(face, face + sizeof face, description.lfFaceName);
    return CreateFontIndirectA(&description);
  }();
  return font;
}

}  // namespace

int AfxLineHeight() {
  // Measured once with a memory context; "Ag" spans ascender and descender, and 16 is used when
  // the measure fails.
  static const int height = [] {
    CDC measure;
    const int measured = measure.GetTextExtent("Ag").cy;
    return measured > 0 ? measured : 16;
  }();
  return height;
}

// --- pictures ---------------------------------------------------------------

CBitmap::CBitmap(CBitmap&& other) noexcept { *this = std::move(other); }

CBitmap& CBitmap::operator=(CBitmap&& other) noexcept {
  // Self-move does nothing; the moved-from picture is left empty with zero size, so its destructor
  // frees nothing.
  if (this != &other) {
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    cached_ = std::exchange(other.cached_, false);
  }
  return *this;
}

CBitmap::~CBitmap() {
  if (bitmap_) DeleteObject(bitmap_);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
  // The context argument is unused and zero sizes are allowed. On failure the picture keeps its
  // old bitmap and size.
  if (width < 0 || height < 0) return FALSE;
  HBITMAP made = ::CreateCompatibleBitmap(nullptr, width, height);
  if (!made) return FALSE;
  // A picture still selected into a context keeps its old bitmap there.
  if (bitmap_ && !DeleteObject(bitmap_)) return FALSE;
  bitmap_ = made;
  width_ = width;
  height_ = height;
  cached_ = false;
  return TRUE;
}

const std::vector<uint32_t>& CBitmap::Pixels() const {
  if (!cached_) {
    // Read lazily into width times height zeroed entries (a 3 x 2 picture gives 6), filled row by
    // row from the top when there is a bitmap.
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    if (bitmap_ && !pixels_.empty()) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = width_;
      info.bmiHeader.biHeight = -height_;  // top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      GetDIBits(nullptr, bitmap_, 0, static_cast<UINT>(height_), pixels_.data(), &info, DIB_RGB_COLORS);
    }
    cached_ = true;
  }
  return pixels_;
}

COLORREF CBitmap::Pixel(int x, int y) const {
  // Outside the picture gives black; a pixel 0x00336699 becomes RGB(0x33, 0x66, 0x99).
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint32_t p = Pixels()[static_cast<size_t>(y) * static_cast<size_t>(width_) + x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool CBitmap::SaveBmp(const std::string& path) const {
  return velto::bmp::WriteRgb(path.c_str(), Pixels().data(), width_, height_);
}

// --- contexts ---------------------------------------------------------------

CDC::~CDC() {
  // Only a context this object made is deleted, after its original object is selected back so the
  // picture is released.
  if (!ownsDc_) return;
  if (stock_) ::SelectObject(dc_, stock_);
  DeleteDC(dc_);
}

HDC CDC::Memory() {
  if (!dc_) {
    dc_ = ::CreateCompatibleDC(nullptr);
    ownsDc_ = dc_ != nullptr;
  }
  return dc_;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  // Only for a context this object owns. The first selection keeps the original object, selected
  // back when null or an empty picture is chosen; null also means failure.
  if (!Memory() || !ownsDc_) return nullptr;
  CBitmap* previous = selected_;
  if (bitmap && bitmap->GetSafeHandle()) {
    HGDIOBJ before = ::SelectObject(dc_, bitmap->GetSafeHandle());
    if (!before) return nullptr;  // selected into another context
    if (!stock_) stock_ = before;
  } else if (stock_) {
    ::SelectObject(dc_, stock_);
  }
  selected_ = bitmap;
  return previous;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
  // Without a context nothing is drawn; the colour asked for is returned either way.
  if (dc_) {
    ::SetPixel(dc_, x, y, colour);
    Drawn();
  }
  return colour;
}

COLORREF CDC::GetPixel(int x, int y) const {
  // Points past the selected picture's edges, and CLR_INVALID, read as 0.
  if (!dc_ || (selected_ && (x >= selected_->Width() || y >= selected_->Height()))) return 0;
  const COLORREF colour = ::GetPixel(dc_, x, y);
  return colour == CLR_INVALID ? 0 : colour;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int sx, int sy, DWORD rop) {
  if (!dc_ || !src || !src->dc_) return FALSE;
  // Only what the source's picture holds is copied (an empty picture none).
  if (src->selected_) {
    // A 100-pixel-wide source at sx 80 with width 50 copies 20 columns.
    width = std::min(width, src->selected_->Width() - sx);
    height = std::min(height, src->selected_->Height() - sy);
    if (width <= 0 || height <= 0) return TRUE;
  }
  const BOOL copied = ::BitBlt(dc_, x, y, width, height, src->dc_, sx, sy, rop);
  Drawn();
  return copied;
}

void CDC::FillSolidRect(const CRect& r, COLORREF colour) {
  if (!dc_) return;
  // Uses the stock DC brush recoloured, so no brush is made or freed.
  SetDCBrushColor(dc_, colour);
  FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  Drawn();
}

void CDC::Draw3dRect(const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
  // For r (0,0,10,5): top (0,0,9,1), left (0,0,1,4), bottom (0,4,10,5), right (9,0,10,5); the
  // corners go to bottomRight.
  FillSolidRect(CRect(r.left, r.top, r.right - 1, r.top + 1), topLeft);
  FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom - 1), topLeft);
  FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
  FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
}

// Only stored; TextOut applies it. Returns the previous colour.
COLORREF CDC::SetTextColor(COLORREF colour) { return std::exchange(textColour_, colour); }

int CDC::TextOut(int x, int y, const std::string& text) {
  if (!dc_) return x;
  ::SelectObject(dc_, UiFont());
  SetBkMode(dc_, TRANSPARENT);
  ::SetTextColor(dc_, textColour_);
  TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
  Drawn();
  // The x after the text, so calls can be chained.
  return x + GetTextExtent(text).cx;
}

CSize CDC::GetTextExtent(const std::string& text) const {
  // Without a context one is made with Memory, which this object then owns; 0 by 16 comes back
  // when none can be made.
  HDC dc = dc_ ? dc_ : const_cast<CDC*>(this)->Memory();
  SIZE size{0, 16};
  if (dc) {
    ::SelectObject(dc, UiFont());
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  }
  return CSize{static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

void CDC::SetClip(const CRect& rect) {
  if (!dc_) return;
  // The old clip is dropped first, so the rectangle replaces it rather than narrowing it.
  SelectClipRgn(dc_, nullptr);
  IntersectClipRect(dc_, rect.left, rect.top, rect.right, rect.bottom);
}

void CDC::ClearClip() {
  if (dc_) SelectClipRgn(dc_, nullptr);
}
