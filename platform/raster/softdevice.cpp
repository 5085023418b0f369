// The software renderer device (softdevice.h).
#include "platform/raster/softdevice.h"

#include "base/BITMAP24/bitmap24.h"
#include "base/bitmap.h"
#include "scorer/int_range.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The layout of the model library's texture mapping: the texture handle,
// then u at the three corners, then v. Read field by field from the caller's
// record, which this library cannot include.
struct TexMappingFields {
  // The handle is looked up with Find in DrawTriangle, so a value past the texture table draws the
  // triangle in its flat colour.
  uint32_t texture;
  float u[3];
  float v[3];
};

// The bytes are copied rather than the pointer cast, so the caller's record needs no particular
// alignment. Only the first sizeof(TexMappingFields) bytes are read.
TexMappingFields ReadMapping(const V_TexMapping* mapping) {
  TexMappingFields m;
  std::memcpy(&m, mapping, sizeof m);
  return m;
}

// An alpha that is not a number covers nothing (its blend was undefined).
float Clamp01(float a) { return a > 1.0f ? 1.0f : (a >= 0.0f ? a : 0.0f); }

// For example, dst 100, src 200 and a 0.5 give 100 + 50 + 0.5 = 150.5, which the cast truncates to
// 150 (0x96).
unsigned char Blend(unsigned char dst, unsigned char src, float a) {
  // Never below 0 nor above 255.5, so the cast rounds to the nearest byte.
  return static_cast<unsigned char>(dst + (src - dst) * a + 0.5f);
}

// The texel index nearest t, within 0 .. n - 1; a coordinate that is not a
// number takes the first texel (its cast used to index far outside).
int ClampIndex(double t, int n) {
  // Flooring rather than truncating sends -0.5 to -1 and so to the lower clamp. For example, t =
  // 1.5 picks texel 1.
  const double f = std::floor(t);
  // A NaN fails every comparison, so this one test catches NaN along with negatives.
  if (!(f >= 0.0)) return 0;
  // The comparison is made in double before the cast, so a huge or infinite t never reaches an
  // out-of-range int conversion.
  if (f >= n) return n - 1;
  return static_cast<int>(f);
}

}  // namespace

SoftRasterDevice::SoftRasterDevice(int w, int h) {
  // The fallback size is inside 1 .. kMaxCanvas, so the constructor always ends with a usable
  // canvas.
  if (!SetCanvasSize(w, h)) SetCanvasSize(640, 480);
}

SoftRasterDevice::~SoftRasterDevice() { ReleaseAll(); }

bool SoftRasterDevice::SetCanvasSize(int w, int h) {
  // The check comes before any assignment, so on failure the old size, canvas and clip rectangle
  // stay as they were. At the limit the buffer is 16384 x 16384 x 4 bytes.
  if (w < 1 || h < 1 || w > kMaxCanvas || h > kMaxCanvas) return false;
  canvasW = w;
  canvasH = h;
  canvas.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  // Only the alpha bytes are set, to 255. The colour bytes stay 0, so the new canvas is opaque
  // black.
  for (size_t i = 3; i < canvas.size(); i += 4) canvas[i] = 255;
  // Only the rectangle is reset here; whether clipping is on is left unchanged.
  SetClipRect(0, 0, w, h);
  return true;
}

void SoftRasterDevice::Clear(const V_Color& c) {
  for (size_t i = 0; i < canvas.size(); i += 4) {
    canvas[i] = c.r;
    canvas[i + 1] = c.g;
    canvas[i + 2] = c.b;
    // Only r, g and b come from c; the canvas alpha stays 255.
    canvas[i + 3] = 255;
  }
}

bool SoftRasterDevice::GetPixel(int x, int y, unsigned char rgba[4]) const {
  if (x < 0 || y < 0 || x >= canvasW || y >= canvasH) return false;
  // The offset (y x width + x) x 4 is computed in size_t after the bounds check.
  std::memcpy(rgba, &canvas[(static_cast<size_t>(y) * canvasW + x) * 4], 4);
  return true;
}

int SoftRasterDevice::SaveBMP(const char* path) const {
  V_BitMap24 image(canvasW, canvasH);
  // If the image could not take the canvas size, nothing is written and 0 is returned.
  if (image.Ancho != canvasW || image.Alto != canvasH) return 0;
  for (size_t i = 0, n = static_cast<size_t>(canvasW) * canvasH; i < n; ++i)
    std::memcpy(image.bits + 3 * i, &canvas[4 * i], 3);
  return image.SaveToBMP(path) ? 1 : 0;
}

void SoftRasterDevice::SetDeviceValue(int value) { deviceValue = value; }

uint32_t SoftRasterDevice::AddTexture(const V_BitMap* bitmap, const V_Name& name) {
  // A null bitmap, null pixels, a zero side or a side above kMaxCanvas is rejected before anything
  // is allocated.
  if (!bitmap || !bitmap->pixels || bitmap->width == 0 || bitmap->height == 0 ||
      bitmap->width > static_cast<uint32_t>(kMaxCanvas) ||
      bitmap->height > static_cast<uint32_t>(kMaxCanvas))
    return kNoTexture;
  Texture t;
  t.name = name.String();
  t.w = static_cast<int>(bitmap->width);
  t.h = static_cast<int>(bitmap->height);
  t.hasAlpha = bitmap->type == V_BMT_Alpha || bitmap->type == V_BMT_PaletteAlpha ||
               bitmap->type == V_BMT_TrueColourAlpha;
  t.rgba.resize(static_cast<size_t>(t.w) * t.h * 4);
  const size_t n = static_cast<size_t>(t.w) * t.h;
  const unsigned char* src = bitmap->pixels;
  for (size_t i = 0; i < n; ++i) {
    unsigned char* d = &t.rgba[4 * i];
    switch (bitmap->type) {
      case V_BMT_Palette:
      case V_BMT_PaletteAlpha: {
        const unsigned int index =
            src[bitmap->type == V_BMT_Palette ? i : 2 * i];
        // For example, a palette red of 63 becomes 252 (0xfc).
        d[0] = static_cast<unsigned char>(bitmap->palette->GetRed(index) * 4);
        d[1] = static_cast<unsigned char>(bitmap->palette->GetGreen(index) * 4);
        d[2] = static_cast<unsigned char>(bitmap->palette->GetBlue(index) * 4);
        d[3] = bitmap->type == V_BMT_Palette ? 255 : src[2 * i + 1];
        break;
      }
      case V_BMT_Alpha:
        // The single byte becomes grey and also its own alpha, so 255 is opaque white and 0 is
        // fully transparent.
        d[0] = d[1] = d[2] = d[3] = src[i];
        break;
      case V_BMT_TrueColour:
        // True-colour images are read 3 bytes per texel and made opaque; true-colour-alpha images
        // are read 4 bytes per texel.
        std::memcpy(d, src + 3 * i, 3);
        d[3] = 255;
        break;
      case V_BMT_TrueColourAlpha:
        std::memcpy(d, src + 4 * i, 4);
        break;
      default:
        // An unknown type is rejected before the table is searched, so the partly converted
        // texture is simply discarded.
        return kNoTexture;
    }
  }
  // A name added again keeps its handle and takes the new image.
  for (size_t i = 0; i < textures.size(); ++i) {
    if (textures[i].name == t.name) {
      textures[i] = std::move(t);
      return static_cast<uint32_t>(i);
    }
  }
  // Handles are table indexes, so each new name gets the next one: 0, 1, 2 and so on.
  textures.push_back(std::move(t));
  return static_cast<uint32_t>(textures.size() - 1);
}

// The two size arguments are ignored, and a repeated name is appended again, so FindExtra returns
// the first match.
uint32_t SoftRasterDevice::AddExtra(const V_Name& name, int32_t, int32_t) {
  extras.emplace_back(name.String());
  return static_cast<uint32_t>(extras.size() - 1);
}

// A name not in the table goes to LoadUnknown, which may add it. A later call then finds it in the
// loop.
uint32_t SoftRasterDevice::GetTextureHandle(const char* name) {
  if (!name) return kNoTexture;
  for (size_t i = 0; i < textures.size(); ++i)
    if (textures[i].name == name) return static_cast<uint32_t>(i);
  return LoadUnknown(name);
}

uint32_t SoftRasterDevice::FindExtra(const V_Name& name) {
  for (size_t i = 0; i < extras.size(); ++i)
    if (extras[i] == name.String()) return static_cast<uint32_t>(i);
  return kNoTexture;
}

const char* SoftRasterDevice::GetTextureName(uint32_t handle) {
  const Texture* t = Find(handle);
  // The pointer belongs to the table entry, so clearing or growing the table makes it dangle.
  return t ? t->name.c_str() : "";
}

V_Name SoftRasterDevice::GetExtraName(int index) {
  // A negative index or one past the end gives an empty name rather than reading outside the list.
  if (index < 0 || static_cast<size_t>(index) >= extras.size()) return V_Name("");
  return V_Name(extras[static_cast<size_t>(index)].c_str());
}

void SoftRasterDevice::ReleaseAll() {
  ReleaseTextures();
  ReleaseExtras();
}

void SoftRasterDevice::ReleaseExtras() { extras.clear(); }

void SoftRasterDevice::ReleaseTextures() {
  textures.clear();
  // The selected handle is reset, so a texture added later at index 0 is not drawn until it is
  // selected.
  texture = kNoTexture;
}

// The handle is stored unchecked; every drawing method resolves it through Find and draws nothing
// textured when it is out of range.
void SoftRasterDevice::SetTexture(uint32_t handle) { texture = handle; }
void SoftRasterDevice::SetRenderMode(int mode) { renderMode = mode; }
void SoftRasterDevice::SetClipping(int on) { clipping = on; }

void SoftRasterDevice::SetColor(const V_Color& c) { color = c; }
void SoftRasterDevice::SetFillColor(const V_Color& c) { fillColor = c; }
// The value is kept as given, so GetAlpha returns, for example, 2.0. Plot limits it to 0 .. 1 only
// when drawing.
void SoftRasterDevice::SetAlpha(float a) { alpha = a; }
float SoftRasterDevice::GetAlpha() { return alpha; }
void SoftRasterDevice::SetTextColor(const V_Color& c) { textColor = c; }
void SoftRasterDevice::SetTextAlpha(float a) { textAlpha = a; }
V_Color SoftRasterDevice::GetTextColor() { return textColor; }

const SoftRasterDevice::Texture* SoftRasterDevice::Find(uint32_t handle) const {
  // Any handle at or past the table size yields null, which every drawing caller treats as no
  // texture.
  return handle < textures.size() ? &textures[handle] : nullptr;
}

const unsigned char* SoftRasterDevice::Texel(const Texture& t, int x, int y) const {
  // There is no bounds check: callers pass indexes already limited by ClampIndex or by the integer
  // mapping in DrawBitmap.
  return &t.rgba[(static_cast<size_t>(y) * t.w + x) * 4];
}

bool SoftRasterDevice::Visible(int x, int y) const {
  if (x < 0 || y < 0 || x >= canvasW || y >= canvasH) return false;
  // The sums are formed in 64 bits, so a clip rectangle reaching past INT_MAX cannot overflow. The
  // canvas bound applies whether clipping is on or off.
  if (clipping && (x < clipX || y < clipY || static_cast<int64_t>(x) >= int64_t{clipX} + clipW ||
                   static_cast<int64_t>(y) >= int64_t{clipY} + clipH))
    return false;
  return true;
}

void SoftRasterDevice::Plot(int x, int y, const unsigned char rgb[3], float a) {
  if (!Visible(x, y)) return;
  // Clamp01 turns NaN into 0, so such a draw leaves the pixel unchanged.
  a = Clamp01(a);
  unsigned char* d = &canvas[(static_cast<size_t>(y) * canvasW + x) * 4];
  for (int i = 0; i < 3; ++i) d[i] = Blend(d[i], rgb[i], a);
  // The alpha argument affects only the blend; the canvas alpha byte is always left at 255.
  d[3] = 255;
}

void SoftRasterDevice::DrawLine(int x0, int y0, int x1, int y1) {
  // A line much longer than the canvas is first cut to the canvas's
  // neighbourhood, so that the walk below stays short.
  const int64_t kFar = 4 * int64_t{kMaxCanvas};
  // The threshold is 4 x 16384 = 65536 pixels along the longer axis.
  if (std::max(std::llabs(int64_t{x1} - x0), std::llabs(int64_t{y1} - y0)) > kFar) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dxf = static_cast<double>(x1) - x0;
    const double dyf = static_cast<double>(y1) - y0;
    // The four pairs keep x within -1 .. canvasW and y within -1 .. canvasH. That is a one-pixel
    // margin, so the rounded ends land just outside the canvas rather than on its edge.
    const double p[4] = {-dxf, dxf, -dyf, dyf};
    const double q[4] = {x0 + 1.0, static_cast<double>(canvasW) - x0, y0 + 1.0,
                         static_cast<double>(canvasH) - y0};
    for (int i = 0; i < 4; ++i) {
      // A line parallel to this boundary is either wholly outside it, and returns, or it puts no
      // limit on t.
      if (p[i] == 0.0) {
        if (q[i] < 0.0) return;
        continue;
      }
      const double r = q[i] / p[i];
      if (p[i] < 0.0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
    }
    // An empty t interval means the line misses the window altogether.
    if (t0 > t1) return;
    // The new ends lie within the margin window, so they fit an int and the walk below is at most
    // a few canvas widths long.
    const int nx0 = static_cast<int>(std::lround(x0 + t0 * dxf));
    const int ny0 = static_cast<int>(std::lround(y0 + t0 * dyf));
    const int nx1 = static_cast<int>(std::lround(x0 + t1 * dxf));
    const int ny1 = static_cast<int>(std::lround(y0 + t1 * dyf));
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
  }
  const unsigned char rgb[3] = {color.r, color.g, color.b};
  // Differences are taken in 64 bits. Ends at INT_MIN and INT_MAX, which are first cut above,
  // would otherwise overflow.
  const int64_t dx = std::llabs(int64_t{x1} - x0);
  const int64_t dy = -std::llabs(int64_t{y1} - y0);
  const int stepX = x0 < x1 ? 1 : -1;
  const int stepY = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  int64_t x = x0;
  int64_t y = y0;
  for (;;) {  // both ends included
    // The canvas test is done in 64 bits, because the walk may pass through positions off the
    // canvas.
    if (x >= 0 && y >= 0 && x < canvasW && y < canvasH)
      Plot(static_cast<int>(x), static_cast<int>(y), rgb, alpha);
    if (x == x1 && y == y1) break;
    const int64_t e2 = 2 * err;
    // For example, (0, 0) to (2, 0) gives dx 2, dy 0 and err 2. Each step then has e2 = 4: it
    // advances x only, plotting three pixels before x reaches x1.
    if (e2 >= dy) {
      err += dy;
      x += stepX;
    }
    if (e2 <= dx) {
      err += dx;
      y += stepY;
    }
  }
}

// The border of the pixels FillRect covers, [x0, x1) x [y0, y1) in either
// corner order, each pixel blended once (outlines built of four lines
// reached one pixel past the far corner and blended the corners twice). An
// empty rectangle has no outline. The position is kept.
void SoftRasterDevice::DrawRect(int x0, int y0, int x1, int y1) {
  if (x0 == x1 || y0 == y1) return;
  const unsigned char rgb[3] = {color.r, color.g, color.b};
  const int64_t left = std::min(x0, x1);
  // For example, DrawRect(1, 1, 5, 4) gives left 1, right 4, top 1 and bottom 3. These are
  // computed in 64 bits, so an INT_MIN corner stays exact.
  const int64_t right = int64_t{std::max(x0, x1)} - 1;
  const int64_t top = std::min(y0, y1);
  const int64_t bottom = int64_t{std::max(y0, y1)} - 1;
  const auto plot = [&](int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < canvasW && y < canvasH)
      Plot(static_cast<int>(x), static_cast<int>(y), rgb, alpha);
  };
  // The top and bottom rows, then the sides between them, on the canvas only.
  for (int64_t x = std::max<int64_t>(left, 0); x <= std::min<int64_t>(right, canvasW - 1); ++x) {
    plot(x, top);
    // On a one-row rectangle the bottom row is the top row, and skipping it keeps each pixel
    // blended once.
    if (bottom != top) plot(x, bottom);
  }
  // The sides run strictly between the two rows, so no corner is plotted a second time.
  for (int64_t y = std::max<int64_t>(top + 1, 0); y <= std::min<int64_t>(bottom - 1, canvasH - 1);
       ++y) {
    plot(left, y);
    if (right != left) plot(right, y);
  }
}

void SoftRasterDevice::FillRect(int x0, int y0, int x1, int y1) {
  const unsigned char rgb[3] = {fillColor.r, fillColor.g, fillColor.b};
  // For example, FillRect(3, 2, 1, 0) on a 4 x 3 canvas covers columns 1 and 2 of rows 0 and 1. If
  // a start is at or past its end, the loops do nothing.
  const int xa = std::max(std::min(x0, x1), 0);
  const int xb = std::min(std::max(x0, x1), canvasW);
  const int ya = std::max(std::min(y0, y1), 0);
  const int yb = std::min(std::max(y0, y1), canvasH);
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) Plot(x, y, rgb, alpha);
}

void SoftRasterDevice::DrawTexturedRect(int x0, int y0, int x1, int y1, float u0, float v0,
                                        float u1, float v1) {
  const Texture* t = Find(texture);
  // Returning on a zero side also keeps the divisions by x1 - x0 and y1 - y0 below away from zero.
  if (!t || x0 == x1 || y0 == y1) return;
  const int xa = std::max(std::min(x0, x1), 0);
  const int xb = std::min(std::max(x0, x1), canvasW);
  const int ya = std::max(std::min(y0, y1), 0);
  const int yb = std::min(std::max(y0, y1), canvasH);
  for (int y = ya; y < yb; ++y) {
    // v is measured at the pixel centre from the unclamped y0, so a rectangle cut by the canvas
    // keeps its mapping. For example, y0 0, y1 2, v0 1, v1 0 and y 0 give v 0.75, which is texel
    // row 1 of 2.
    const double v = v0 + (static_cast<double>(v1) - v0) * ((y - static_cast<double>(y0) + 0.5) / (static_cast<double>(y1) - y0));
    const int ty = ClampIndex(v * t->h, t->h);
    for (int x = xa; x < xb; ++x) {
      const double u = u0 + (static_cast<double>(u1) - u0) * ((x - static_cast<double>(x0) + 0.5) / (static_cast<double>(x1) - x0));
      const unsigned char* texel = Texel(*t, ClampIndex(u * t->w, t->w), ty);
      // The texel's own colour is drawn, with the alpha scaled by the texel alpha.
      Plot(x, y, texel, alpha * texel[3] / 255.0f);
    }
  }
}

void SoftRasterDevice::DrawBitmap(uint32_t handle, int w, int h) {
  const Texture* t = Find(handle);
  if (!t || w <= 0 || h <= 0) return;
  // The bitmap is drawn from the current position, and the position is not moved afterwards.
  const int64_t left = positionX;
  const int64_t top = positionY;
  // Only the columns ia .. ib - 1 and rows ja .. jb - 1 that land on the canvas are visited.
  const int64_t ia = std::max<int64_t>(0, -left);
  const int64_t ib = std::min<int64_t>(w, canvasW - left);
  const int64_t ja = std::max<int64_t>(0, -top);
  const int64_t jb = std::min<int64_t>(h, canvasH - top);
  for (int64_t j = ja; j < jb; ++j) {
    // The texel whose centre lies nearest the pixel's centre.
    const int ty = static_cast<int>((2 * j + 1) * t->h / (2 * int64_t{h}));
    for (int64_t i = ia; i < ib; ++i) {
      const int tx = static_cast<int>((2 * i + 1) * t->w / (2 * int64_t{w}));
      const unsigned char* texel = Texel(*t, tx, ty);
      Plot(static_cast<int>(left + i), static_cast<int>(top + j), texel,
           alpha * texel[3] / 255.0f);
    }
  }
}

void SoftRasterDevice::DrawChar(V_Font::V_CharData cell, float sx, float sy, int) {
  // For example, a cell width of 1.0 at scale 1/128 gives 1.0 x 256 / 128 = 2 pixels.
  const int gw = velto::scorer::ClampToInt(cell.w * 256.0f * sx);
  const int gh = velto::scorer::ClampToInt(cell.h * 256.0f * sy);
  const Texture* t = Find(texture);
  // With no texture or an empty size nothing is drawn, but the position still moves by gw below.
  if (t && gw > 0 && gh > 0) {
    const unsigned char rgb[3] = {textColor.r, textColor.g, textColor.b};
    // Cell measures are in units of the image height.
    const double left = static_cast<double>(cell.u) * t->h;
    const double top = static_cast<double>(cell.v) * t->h;
    const double width = static_cast<double>(cell.w) * t->h;
    const double height = static_cast<double>(cell.h) * t->h;
    // Only the glyph's rows and columns on the canvas are visited: a glyph
    // scaled far past the canvas used to be scanned to the end of a fixed
    // bound, and one starting further left than that bound never showed.
    const int64_t ja = std::max<int64_t>(0, -int64_t{positionY});
    const int64_t jb = std::min<int64_t>(gh, int64_t{canvasH} - positionY);
    const int64_t ia = std::max<int64_t>(0, -int64_t{positionX});
    const int64_t ib = std::min<int64_t>(gw, int64_t{canvasW} - positionX);
    for (int64_t j = ja; j < jb; ++j) {
      // The pixel centre is mapped into the cell. For example, j 0 with height 2 and gh 2 gives 0
      // + 0.5 x 2 / 2 = 0.5, which is row 0.
      const int ty = ClampIndex(top + (static_cast<double>(j) + 0.5) * height / gh, t->h);
      for (int64_t i = ia; i < ib; ++i) {
        const int tx = ClampIndex(left + (static_cast<double>(i) + 0.5) * width / gw, t->w);
        const unsigned char* texel = Texel(*t, tx, ty);
        const unsigned char coverage = t->hasAlpha ? texel[3] : texel[0];
        Plot(static_cast<int>(positionX + i), static_cast<int>(positionY + j), rgb,
             textAlpha * coverage / 255.0f);
      }
    }
  }
  // The advance is summed in 64 bits and held to the int32 range. For example, -40000 + 40002
  // gives 2.
  positionX = static_cast<int32_t>(std::clamp<int64_t>(int64_t{positionX} + gw, INT32_MIN, INT32_MAX));
}

// The three depth arguments are unnamed and unused, so there is no depth test.
void SoftRasterDevice::DrawTriangle(float x0, float y0, float, float x1, float y1, float,
                                    float x2, float y2, float, float r, float g, float b,
                                    const V_TexMapping* mapping) {
  // This is twice the signed area. Dividing each weight by it makes the weights non-negative
  // inside the triangle in either winding.
  const double area = (static_cast<double>(x1) - x0) * (static_cast<double>(y2) - y0) - (static_cast<double>(x2) - x0) * (static_cast<double>(y1) - y0);
  // A degenerate triangle, or one whose corners give an infinite or NaN area, draws nothing.
  if (area == 0.0 || !std::isfinite(area)) return;
  const float light[3] = {Clamp01(r), Clamp01(g), Clamp01(b)};
  const Texture* t = nullptr;
  // The fields are zeroed, so they hold defined values even when no mapping is given.
  TexMappingFields m{};
  if (mapping) {
    m = ReadMapping(mapping);
    t = Find(m.texture);
  }
  // The bounds are cut to the canvas before they become ints: a corner far
  // outside used to overflow the conversion and draw nothing.
  const auto bound = [](double v, int limit) {
    // The bounds are half-open, [xa, xb), and each is limited to 0 .. the canvas side.
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
  };
  const int xa = bound(std::floor(std::min({x0, x1, x2})), canvasW);
  const int xb = bound(std::ceil(std::max({x0, x1, x2})), canvasW);
  const int ya = bound(std::floor(std::min({y0, y1, y2})), canvasH);
  const int yb = bound(std::ceil(std::max({y0, y1, y2})), canvasH);
  for (int y = ya; y < yb; ++y) {
    const double py = y + 0.5;
    for (int x = xa; x < xb; ++x) {
      const double px = x + 0.5;
      // Barycentric weights of the pixel centre; inside when none is negative.
      const double w0 = ((static_cast<double>(x1) - px) * (static_cast<double>(y2) - py) - (static_cast<double>(x2) - px) * (static_cast<double>(y1) - py)) / area;
      const double w1 = ((static_cast<double>(x2) - px) * (static_cast<double>(y0) - py) - (static_cast<double>(x0) - px) * (static_cast<double>(y2) - py)) / area;
      // Each weight from its own edge: 1 - w0 - w1 lost the small ones of a
      // triangle with a corner far away.
      const double w2 = ((static_cast<double>(x0) - px) * (static_cast<double>(y1) - py) - (static_cast<double>(x1) - px) * (static_cast<double>(y0) - py)) / area;
      // A centre lying exactly on an edge, with weight 0, is drawn.
      if (w0 < 0.0 || w1 < 0.0 || w2 < 0.0) continue;
      unsigned char rgb[3];
      float a = alpha;
      if (t) {
        const double u = w0 * m.u[0] + w1 * m.u[1] + w2 * m.u[2];
        const double v = w0 * m.v[0] + w1 * m.v[1] + w2 * m.v[2];
        const unsigned char* texel = Texel(*t, ClampIndex(u * t->w, t->w), ClampIndex(v * t->h, t->h));
        for (int i = 0; i < 3; ++i)
          rgb[i] = static_cast<unsigned char>(texel[i] * light[i] + 0.5f);
        a = alpha * texel[3] / 255.0f;
      } else {
        // For example, the light values 1, 0.5 and 0 give 255, 128 and 0 (ff8000).
        for (int i = 0; i < 3; ++i) rgb[i] = static_cast<unsigned char>(light[i] * 255.0f + 0.5f);
      }
      // Plot then applies the clip rectangle and blends at the limited alpha.
      Plot(x, y, rgb, a);
    }
  }
}
