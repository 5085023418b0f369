// BMP images and engine bitmaps read from arbitrary bytes: the BMP stream
// operator, the BMP decoder on its own (which also takes "CI" and "CP"), and
// the V_BitMap stream form. What was read is then used: converted, looked at
// and written out again.
#include "base/BITMAP24/bitmap24.h"
#include "base/bitmap.h"
#include "base/color.h"
#include "base/datafile.h"
#include "fuzz/fuzz_file.h"

namespace {

void Use(const V_BitMap24& image) {
  V_Color c;
  if (image.Ancho > 0 && image.Alto > 0) {
    if (!image.GetPixelAt(image.Ancho - 1, image.Alto - 1, c)) __builtin_trap();
    if (image.GetPixelAt(image.Ancho, 0, c)) __builtin_trap();
  }
  V_BitMap alpha(V_BMT_Alpha, image);
  V_ODataFile out("/dev/null", 0x8000);
  out << image << alpha;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file;
  V_IDataFile in(file.Hold(data, size), 0x8000);
  if (!in.OK()) __builtin_trap();

  V_BitMap24 image(2, 2);
  in >> image;
  Use(image);
  in.Seek(0, 0);
  V_BitMap24 decoded;
  decoded.LoadBMP(in);
  Use(decoded);

  in.Seek(0, 0);
  V_BitMap bitmap(V_BMT_Palette, 1, 1, nullptr);
  in >> bitmap >> bitmap;
  const V_BitMap copy(bitmap);
  const V_BitMap24 shown(copy);
  Use(shown);
  V_ODataFile out("/dev/null", 0x8000);
  out << copy;
  return 0;
}
