// Font images read from arbitrary bytes by the font server: the glyph scan
// must keep every cell inside the image, and drawing text with whatever it
// found must stay inside the canvas.
#include "fuzz/fuzz_file.h"
#include "platform/raster/softdevice.h"
#include "scorer/fontserver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file;
  static SoftRasterDevice device(64, 32);
  V_3D_raster_device = &device;
  const char* path = file.Hold(data, size);
  V_FontServer server;
  V_Font* font = server.CreateBFont(V_Name(path), V_Name("VeltoFile"), 0.0f);
  if (!font) return 0;
  const double h = font->GetBitmapHeight();
  const double w = font->GetBitmapWidth();
  const V_Font::V_CharData* cells = font->GetChars();
  for (int c = 0; c < V_Font::kCells; ++c) {
    const V_Font::V_CharData& cell = cells[c];
    if (cell.u < 0 || cell.v < 0 || cell.w < 0 || cell.h < 0) __builtin_trap();
    if (cell.w > 0 && ((cell.u + cell.w) * h > w + 0.01 || (cell.v + cell.h) * h > h + 0.01))
      __builtin_trap();
  }
  // Texts of every byte value, drawn from the corner and from outside.
  char text[257];
  for (int i = 0; i < 256; ++i) text[i] = static_cast<char>(i + 1);
  text[256] = '\0';
  device.SetFont(font);
  device.SetTextFlags(7);
  device.MoveTo(-5, 3);
  device.DrawText(text);
  font->GetTextWidth(V_Name(text));
  device.SetFont(nullptr);
  if (server.DestroyBFont(font) != 1) __builtin_trap();
  return 0;
}
