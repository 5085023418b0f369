// The font server (fontserver.h).
#include "scorer/fontserver.h"

#include "base/BITMAP24/bitmap24.h"
#include "base/DEBUG/message.h"
#include "base/datafile.h"
#include "scorer/fontserver_internal.h"
#include "scorer/textwidget.h"

#include <algorithm>
#include <new>

namespace {

bool IsSeparator(const V_BitMap24& image, int x, int y) {
  const unsigned char* p = image.bits + (static_cast<int64_t>(y) * image.Ancho + x) * 3;
  return p[0] == 0 && p[1] == 255 && p[2] == 0;
}

bool Exists(const V_BitMap24& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.Ancho && y < image.Alto;
}

// The run of non-separator pixels from (x, y) along (dx, dy), ended by a
// separator; -1 when (x, y) is missing or a separator, or the image ends
// first.
int Measure(const V_BitMap24& image, int x, int y, int dx, int dy) {
  if (!Exists(image, x, y) || IsSeparator(image, x, y)) return -1;
  int count = 0;
  while (Exists(image, x, y)) {
    if (IsSeparator(image, x, y)) return count;
    ++count;
    x += dx;
    y += dy;
  }
  return -1;
}

}  // namespace

V_FontServer::V_FontServer() : NamedPtrArray<V_Font>(16, 1) {}

V_FontServer::~V_FontServer() {
  std::vector<V_TextWidget*> left;
  left.swap(users);
  for (V_TextWidget* user : left) user->ForgetFontServer();
  // Widgets of other servers that were handed one of these fonts lose it too.
  for (V_TextWidget* widget : velto::scorer::LiveTextWidgets()) {
    V_Font* font = widget->GetFont();
    if (font && IndexOf(font) >= 0) widget->SetFont(nullptr);
  }
}

int V_FontServer::IndexOf(const V_Font* font) const {
  for (uint32_t i = 0; i < nelements; ++i)
    if ((*this)[i] == font) return static_cast<int>(i);
  return -1;
}

void V_FontServer::AddUser(V_TextWidget* user) { users.push_back(user); }

void V_FontServer::RemoveUser(V_TextWidget* user) {
  for (auto it = users.begin(); it != users.end(); ++it) {
    if (*it == user) {
      users.erase(it);
      return;
    }
  }
}

V_Font* V_FontServer::GetBFont(const V_Name& name) {
  V_Font* font = FindByName(name);
  if (font) ++font->refCount;
  return font;
}

V_Font* V_FontServer::GetOrCreateBFont(const V_Name& name, const V_Name& format, float size) {
  V_Font* font = GetBFont(name);
  return font ? font : CreateBFont(name, format, size);
}

unsigned V_FontServer::DestroyBFont(V_Font* font) {
  if (!font) return 0;
  const int i = IndexByName(font->Id());
  // A font of the same name from another server is not this server's to
  // count down: deleting the entry of that name here freed a font its
  // holders still drew with.
  if (i < 0 || (*this)[static_cast<unsigned>(i)] != font) {
    mout << "V_FontServer::DestroyBFont() -> Error: trying to destroy a font not created here.\n";
    return 0;
  }
  if (--font->refCount > 0) return 0;
  for (V_TextWidget* user : velto::scorer::LiveTextWidgets()) {
    if (user->GetFont() == font) {
      // One release too many would leave the widget drawing a deleted font.
      font->refCount = 1;
      mout << vararg("V_FontServer::DestroyBFont() -> Error: font %s is still in use.\n",
                     font->Id().String());
      return 0;
    }
  }
  Remove(static_cast<unsigned>(i), 1);
  return 1;
}

V_Font::V_CharData* V_FontServer::ScanGlyphs(const V_BitMap24& image) {
  V_Font::V_CharData* cells = new (std::nothrow) V_Font::V_CharData[V_Font::kCells];
  if (!cells) return nullptr;
  std::fill(cells, cells + V_Font::kCells, V_Font::V_CharData{0.0f, 0.0f, 0.0f, 0.0f});
  const int W = image.Ancho;
  const int H = image.Alto;
  if (W <= 0 || H <= 0 || !image.bits) return cells;
  const float unit = 1.0f / static_cast<float>(H);
  int found = 0;
  // Row 0 and column 0 are separator lines. A first row without a height
  // gives a font without glyphs.
  int rowHeight = Measure(image, 1, 1, 0, 1);
  int y = 1;
  while (rowHeight >= 0 && y < H && found < V_Font::kCells) {
    int x = 1;
    int cellWidth = 0;
    while (x < W && found < V_Font::kCells && (cellWidth = Measure(image, x, y, 1, 0)) >= 0) {
      V_Font::V_CharData& cell = cells[found++];
      cell.u = static_cast<float>(x) * unit;
      cell.v = static_cast<float>(y) * unit;
      cell.w = static_cast<float>(cellWidth) * unit;
      cell.h = static_cast<float>(rowHeight) * unit;
      x += cellWidth + 1;
    }
    y += rowHeight + 1;
    rowHeight = Measure(image, 1, y, 0, 1);
  }
  return cells;
}

V_Font* V_FontServer::CreateBFont(const V_Name& name, const V_Name& format, float) {
  if (V_Font* existing = FindByName(name)) return existing;
  if (!(format == "VeltoFile")) {
    mout << "V_FontServer::CreateFont(), Error unknown format.\n";
    return nullptr;
  }
  int imageW = 0;
  int imageH = 0;
  V_Font::V_CharData* cells = nullptr;
  {
    V_IDataFile file(name, 0x8000);
    if (!file.OK()) {
      mout << vararg("V_FontServer::CreateFont(), Can\xB4t open file %s.\n", name.String());
      return nullptr;
    }
    V_BitMap24 image(0, 0);
    file >> image;
    cells = ScanGlyphs(image);
    if (!cells) {
      mout << "V_FontServer::CreateFont(), Error creting font.\n";
      return nullptr;
    }
    imageW = image.Ancho;
    imageH = image.Alto;
    velto::scorer::RegisterFontImage(name, image);
  }
  const uint32_t handle = velto::scorer::FontTextureHandle(name);
  V_Font* font = new (std::nothrow) V_Font(name, handle, cells, imageW, imageH, 0, 255);
  if (!font) {
    delete[] cells;
    return nullptr;
  }
  Add(font);
  return font;
}
