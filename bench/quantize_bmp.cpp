// The side-by-side quantizer benchmark's own program (run by
// textool_compare.py):
//
//   quantize_bmp generate KIND SIZE OUT.bmp   writes a seeded test image
//   quantize_bmp quantize IN.bmp OUT.bmp      256 colours with our quantizer
//   quantize_bmp compare A.bmp B.bmp          prints "RMSE PSNR" over the
//                                             8-bit channels of two images
//
// quantize does what the texture tool does for one image without mip levels:
// counts every texel with weight 1, cuts 256 colours, maps every texel through
// the table, and writes the mapped colours as a 24-bit BMP.
#include "base/BITMAP24/bitmap24.h"
#include "base/datafile.h"
#include "bench/textool_images.h"
#include "textool/quantizer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using velto::bench::ImageKind;

namespace {

// A BMP file of any kind the base library reads; false when the file does not
// open or holds no image it can decode.
bool ReadBmp(const char* path, V_BitMap24* image) {
  V_IDataFile in(path, 0x8000);
  if (!in.OK()) return false;
  in >> *image;
  return image->Ancho > 0 && image->Alto > 0;
}

// A 24-bit BMP; false when the file cannot be written whole.
bool WriteBmp(const char* path, const V_BitMap24& image) {
  V_ODataFile out(path, 0x8000);
  if (!out.OK()) return false;
  out << image;
  out.Seek(0);  // writes the pending bytes out, so that a failure shows
  return !out.WriteFailed();
}

void Quantize(V_BitMap24& image) {
  static ColourTable table;
  PaletteEntry palette[kMaxColours] = {};
  ClearColourTable(table);
  const size_t texels = static_cast<size_t>(image.Ancho) * image.Alto;
  unsigned char* rgb = image.bits;
  for (size_t i = 0; i < texels; ++i) AddColour(table, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 1);
  MedianCut(table, palette, kMaxColours);
  for (size_t i = 0; i < texels; ++i) {
    const unsigned char* entry = palette[GetColourIndex(table, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2])];
    std::memcpy(rgb + 3 * i, entry, 3);
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: quantize_bmp generate plasma|gradient|noise|few SIZE OUT.bmp\n"
               "       quantize_bmp quantize IN.bmp OUT.bmp\n"
               "       quantize_bmp compare A.bmp B.bmp\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 4) return Usage();
  const std::string command = argv[1];

  if (command == "generate" && argc == 5) {
    ImageKind kind;
    const int size = std::atoi(argv[3]);
    if (!velto::bench::ParseImageKind(argv[2], &kind) || size < 1 || size > 16384) return Usage();
    if (!WriteBmp(argv[4], velto::bench::MakeImage(kind, size))) {
      std::fprintf(stderr, "quantize_bmp: cannot write %s\n", argv[4]);
      return 1;
    }
    return 0;
  }

  if (command == "quantize" && argc == 4) {
    V_BitMap24 image;
    if (!ReadBmp(argv[2], &image)) {
      std::fprintf(stderr, "quantize_bmp: %s is not a BMP image\n", argv[2]);
      return 1;
    }
    Quantize(image);
    if (!WriteBmp(argv[3], image)) {
      std::fprintf(stderr, "quantize_bmp: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }

  if (command == "compare" && argc == 4) {
    V_BitMap24 a, b;
    if (!ReadBmp(argv[2], &a) || !ReadBmp(argv[3], &b) || a.Ancho != b.Ancho || a.Alto != b.Alto) {
      std::fprintf(stderr, "quantize_bmp: %s and %s are not BMP images of one size\n", argv[2], argv[3]);
      return 1;
    }
    const size_t bytes = static_cast<size_t>(a.Ancho) * a.Alto * 3;
    double squares = 0.0;
    for (size_t i = 0; i < bytes; ++i) {
      const double d = static_cast<double>(a.bits[i]) - b.bits[i];
      squares += d * d;
    }
    const double rmse = std::sqrt(squares / static_cast<double>(bytes));
    const double psnr = rmse > 0.0 ? 20.0 * std::log10(255.0 / rmse) : INFINITY;
    std::printf("%.4f %.2f\n", rmse, psnr);
    return 0;
  }
  return Usage();
}
