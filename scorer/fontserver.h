// The font server: bitmap fonts by name, with use counts.
//
// A font image is a BMP file holding the glyphs of all 256 character codes
// in a grid of cells, separated by one-pixel lines of pure green (0, 255, 0),
// with a green line along the top and left edges. Cells are read left to
// right, top to bottom; cell n is the glyph of code n. Every row of cells has
// the height of its first cell; a cell ends at the next green pixel of its
// top line; two adjacent green columns end a row, two adjacent green lines
// the scan. A cell cut off by the image's edge is not recorded.
//
// The server owns its fonts: destroying it deletes every font still in it.
#pragma once

#include "base/ptrarray.h"
#include "scorer/font.h"

#include <vector>

class V_BitMap24;
class V_TextWidget;

class VELTO_SCORER_API V_FontServer : public NamedPtrArray<V_Font> {
public:
  V_FontServer();
  ~V_FontServer() override;

  // The named font with its use count raised; null when there is none.
  V_Font* GetBFont(const V_Name& name);
  // Reads the font image file `name` ("VeltoFile" is the only format). An
  // existing font of that name is returned as it is (count unchanged). Null
  // with a message when the format is unknown, the file does not open or the
  // cells cannot be had. size is not used.
  V_Font* CreateBFont(const V_Name& name, const V_Name& format, float size);
  V_Font* GetOrCreateBFont(const V_Name& name, const V_Name& format, float size);
  // One use less; the last one deletes the font and gives 1. 0 (with a
  // message) for a font not created here, and 0 for a null font. A font
  // that a text widget still draws with is kept (with a message) at one use.
  unsigned DestroyBFont(V_Font* font);

  // The glyph cells of an image, in units of its height; null when they
  // cannot be allocated. Exposed for tests and the fuzz target.
  static V_Font::V_CharData* ScanGlyphs(const V_BitMap24& image);

  // Text widgets that got their fonts from this server: a server that goes
  // leaves them without a font (and so every widget handed one of its fonts),
  // and a font any text widget still uses is not deleted.
  void AddUser(V_TextWidget* user);
  void RemoveUser(V_TextWidget* user);

private:
  // The position of the font itself in the list, or -1.
  int IndexOf(const V_Font* font) const;

  std::vector<V_TextWidget*> users;
};
