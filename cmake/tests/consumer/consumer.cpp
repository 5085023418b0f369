// A program of another project built against the installed Velto tools: it
// writes a 2 x 2 image as a BMP file with the base library, reads it back
// and prints what it read.
#include "base/BITMAP24/bitmap24.h"
#include "base/version.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer FILE.bmp\n");
    return 2;
  }
  const char texels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  V_BitMap24 image;
  if (!image.SetBits(2, 2, texels, "RGB") || !image.SaveToBMP(argv[1])) {
    std::fprintf(stderr, "consumer: cannot write %s\n", argv[1]);
    return 1;
  }
  V_BitMap24 back;
  if (!back.ReadFromBMP(argv[1])) {
    std::fprintf(stderr, "consumer: cannot read %s\n", argv[1]);
    return 1;
  }
  int w = 0, h = 0;
  back.GetDimension(w, h);
  std::printf("Velto %s: %d x %d texels", VELTO_VERSION, w, h);
  const unsigned char* bits = back.GetBits();
  for (int i = 0; i < w * h * 3; ++i) std::printf(" %d", bits[i]);
  std::printf("\n");
  return 0;
}
