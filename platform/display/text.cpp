// Text in a DejaVu font: the file comes from fontconfig (fc-match), the
// glyphs from SDL2_ttf, rendered once per font and character and kept as
// coverage masks, so drawing a line is a loop of blends. Works without a
// screen (the headless driver draws the same pixels).
#include "platform/display/display.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace display {

// One rendered character: its coverage mask and how far the pen moves after it.
struct Glyph {
  int width = 0, height = 0;
  int advance = 0;
  // Row-major, one byte per pixel: 0 leaves the canvas as it is, 255 replaces it with the text
  // colour.
  std::vector<uint8_t> coverage;  // width * height
};

struct Font {
  TTF_Font* ttf = nullptr;
  int lineHeight = 0;
  int ascent = 0;
  // Indexed by the raw byte, so drawing and measuring never decode the text.
  std::array<Glyph, 256> glyphs;  // by Latin-1 byte
};

namespace {

std::mutex g_fontMutex;  // guards the table and SDL2_ttf

struct FontKey {
  int height;
  bool bold, italic, monospace;
  // Compares all four fields in order through std::tie, giving the map a strict ordering.
  bool operator<(const FontKey& o) const {
    return std::tie(height, bold, italic, monospace) <
           std::tie(o.height, o.bold, o.italic, o.monospace);
  }
};

// Never destroyed: fonts are handed out for the life of the process.
std::map<FontKey, std::unique_ptr<Font>>& Fonts() {
  static auto* fonts = new std::map<FontKey, std::unique_ptr<Font>>;
  return *fonts;
}

// Where the DejaVu files of a standard Debian system lie, when fontconfig
// cannot be asked.
std::string FallbackFile(bool monospace, bool bold, bool italic) {
  std::string name = monospace ? "DejaVuSansMono" : "DejaVuSans";
  if (bold && italic) {
    name += monospace ? "-BoldOblique" : "-BoldOblique";
  } else if (bold) {
    name += "-Bold";
  } else if (italic) {
    name += "-Oblique";
  }
  return "/usr/share/fonts/truetype/dejavu/" + name + ".ttf";
}

void RenderGlyphs(Font& font) {
  const SDL_Color white{255, 255, 255, 255};
  // Characters the font lacks, and those whose metrics fail, keep width and advance 0, so they
  // draw nothing and take no space.
  for (int c = 0; c < 256; ++c) {
    Glyph& g = font.glyphs[static_cast<size_t>(c)];
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphIsProvided32(font.ttf, static_cast<Uint32>(c)) == 0 ||
        TTF_GlyphMetrics32(font.ttf, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy,
                           &advance) != 0) {
      continue;  // control characters and holes draw nothing
    }
    g.advance = advance;
    // C0 and C1 control codes and DEL get no bitmap and advance 0, even when the font gives them a
    // glyph.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      g.advance = 0;
      continue;
    }
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font.ttf, static_cast<Uint32>(c), white);
    if (!rendered) continue;
    // Converting to ARGB8888 puts the alpha in the top byte of each pixel; the glyph is rendered
    // in white, so that alpha alone is the coverage.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) continue;
    g.width = argb->w;
    g.height = argb->h;
    g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
    // Rows are stepped by pitch, not width, because surface rows can be padded.
    SDL_LockSurface(argb);
    for (int y = 0; y < g.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                          static_cast<size_t>(y) * argb->pitch);
      for (int x = 0; x < g.width; ++x) {
        g.coverage[static_cast<size_t>(y) * g.width + x] = static_cast<uint8_t>(row[x] >> 24);
      }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
  }
}

uint32_t Blend(uint32_t under, uint32_t color, unsigned a) {
  const unsigned na = 255 - a;
  // Mixes each channel by a/255 with rounding: colour 255 over 0 at a 128 gives (32640 + 127) /
  // 255, which is 128.
  const unsigned r = (((color >> 16) & 0xff) * a + ((under >> 16) & 0xff) * na + 127) / 255;
  const unsigned g = (((color >> 8) & 0xff) * a + ((under >> 8) & 0xff) * na + 127) / 255;
  const unsigned b = ((color & 0xff) * a + (under & 0xff) * na + 127) / 255;
  return (r << 16) | (g << 8) | b;
}

}  // namespace

// Asks fc-match for the best file for a pattern such as "DejaVu Sans:bold:oblique"; if fc-match
// cannot be run the result is empty and OpenFont falls back to the fixed path.
std::string FindFontFile(const char* family, bool bold, bool italic) {
  std::string pattern = family ? family : "DejaVu Sans";
  if (bold) pattern += ":bold";
  if (italic) pattern += ":oblique";
  const std::string command = "fc-match -f '%{file}' '" + pattern + "' 2>/dev/null";
  std::string path;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) path.append(buffer, n);
    pclose(pipe);
  }
  return path;
}

Font* OpenFont(const FontSpec& spec) {
  // Heights below 4 are raised to 4, so a spec with height 2 and one with height 4 share one font.
  const FontKey key{spec.pixelHeight < 4 ? 4 : spec.pixelHeight, spec.bold, spec.italic,
                    spec.monospace};
  // The lock is held through the whole open and render, so two threads asking for the same key get
  // the same Font.
  std::lock_guard<std::mutex> lock(g_fontMutex);
  auto& fonts = Fonts();
  if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
  // SDL2_ttf is initialised on first use, so fonts work without the display having been started.
  if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
  std::string path = FindFontFile(spec.monospace ? "DejaVu Sans Mono" : "DejaVu Sans", spec.bold,
                                  spec.italic);
  TTF_Font* ttf = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), key.height);
  if (!ttf) {
    path = FallbackFile(spec.monospace, spec.bold, spec.italic);
    ttf = TTF_OpenFont(path.c_str(), key.height);
  }
  if (!ttf) return nullptr;
  TTF_SetFontHinting(ttf, TTF_HINTING_NORMAL);
  auto font = std::make_unique<Font>();
  font->ttf = ttf;
  font->lineHeight = TTF_FontLineSkip(ttf);
  font->ascent = TTF_FontAscent(ttf);
  RenderGlyphs(*font);
  Font* result = font.get();
  fonts.emplace(key, std::move(font));
  return result;
}

int LineHeight(Font* font) { return font ? font->lineHeight : 0; }
int Ascent(Font* font) { return font ? font->ascent : 0; }

int TextWidth(Font* font, std::string_view latin1) {
  if (!font) return 0;
  int width = 0;
  // The width is the sum of the advances; "iiii" measures four times "i".
  for (unsigned char c : latin1) width += font->glyphs[c].advance;
  return width;
}

size_t CharactersBefore(Font* font, std::string_view latin1, int width) {
  if (!font) return 0;
  int x = 0;
  for (size_t i = 0; i < latin1.size(); ++i) {
    const int advance = font->glyphs[static_cast<unsigned char>(latin1[i])].advance;
    // A position splits the character it falls on at half its advance, rounded up: with an advance
    // of 9, widths below x + 5 come before it and from x + 5 on after it.
    if (width < x + (advance + 1) / 2) return i;
    x += advance;
  }
  return latin1.size();
}

int DrawText(Canvas& canvas, Font* font, int x, int y, std::string_view latin1, uint32_t color,
             const Rect& clip) {
  if (!font) return x;
  // Glyph boxes are cut to the clip and the canvas together, so indexing the pixel rows below
  // stays in range.
  const Rect area = Intersect(clip, canvas.Bounds());
  for (unsigned char c : latin1) {
    const Glyph& g = font->glyphs[c];
    // Once the pen passes the clip's right edge no later character can show, so the loop stops;
    // the return value is then the pen position at that point.
    if (x >= area.x + area.width) break;
    const Rect box = Intersect(Rect{x, y, g.width, g.height}, area);
    for (int py = box.y; py < box.y + box.height; ++py) {
      // py - y is the glyph row and px - x the glyph column, because the mask's top-left corner
      // sits at the pen position (x, y).
      const uint8_t* cover = g.coverage.data() + static_cast<size_t>(py - y) * g.width;
      uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width;
      for (int px = box.x; px < box.x + box.width; ++px) {
        const unsigned a = cover[px - x];
        // Full coverage writes the colour directly and zero skips the pixel; only the edges of a
        // glyph are blended.
        if (a == 255) {
          row[px] = color;
        } else if (a) {
          row[px] = Blend(row[px], color, a);
        }
      }
    }
    x += g.advance;
  }
  return x;
}

}  // namespace display
