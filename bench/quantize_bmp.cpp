// The side-by-side quantizer benchmark's own program (run by
// quantize_compare.py):
//
//   quantize_bmp generate KIND SIZE OUT.bmp   writes a seeded test image
//   quantize_bmp quantize IN.bmp OUT.bmp      256 colours with our quantizer
//   quantize_bmp compare A.ppm B.ppm          prints "RMSE PSNR" over the
//                                             8-bit channels of two images
//
// quantize does what the texture tool does for one image without mip levels:
// counts every texel with weight 1, cuts 256 colours, maps every texel through
// the table, and writes the mapped colours as a 24-bit BMP.
#include "bench/textool_images.h"
#include "textool/quantizer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using velto::bench::ImageKind;
using velto::bench::RgbImage;

namespace {

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
uint32_t Get(const std::string& in, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
  return v;
}

bool ReadWhole(const char* path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteWhole(const char* path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

// A 24-bit BMP with a 40-byte header, rows bottom to top.
bool WriteBmp(const char* path, const RgbImage& image) {
  const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  std::string out;
  out.reserve(54 + static_cast<size_t>(rowBytes) * image.height);
  Put16(out, 0x4D42);
  Put32(out, 54 + rowBytes * image.height);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, image.width);
  Put32(out, image.height);
  Put16(out, 1);
  Put16(out, 24);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    const unsigned char* p = &image.rgb[static_cast<size_t>(y) * image.width * 3];
    for (int x = 0; x < image.width; ++x, p += 3) {
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
    }
    out.append(rowBytes - image.width * 3, '\0');
  }
  return WriteWhole(path, out);
}

// Uncompressed 24-bit BMPs of any header size, either row order.
bool ReadBmp(const char* path, RgbImage* image) {
  std::string in;
  if (!ReadWhole(path, &in) || in.size() < 54 || Get(in, 0, 2) != 0x4D42) return false;
  const uint32_t offset = Get(in, 10, 4);
  const int32_t width = static_cast<int32_t>(Get(in, 18, 4));
  const int32_t height = static_cast<int32_t>(Get(in, 22, 4));
  if (Get(in, 28, 2) != 24 || Get(in, 30, 4) != 0 || width <= 0 || height == 0) return false;
  const int rows = height < 0 ? -height : height;
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) & ~3ull;
  if (offset + rowBytes * rows > in.size()) return false;
  image->width = width;
  image->height = rows;
  image->rgb.resize(static_cast<size_t>(width) * rows * 3);
  for (int r = 0; r < rows; ++r) {
    const int y = height < 0 ? r : rows - 1 - r;
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in.data()) + offset + r * rowBytes;
    unsigned char* dst = &image->rgb[static_cast<size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return true;
}

// Binary PPM (P6, maximum 255), as netpbm and ImageMagick write it.
bool ReadPpm(const char* path, RgbImage* image) {
  std::string in;
  if (!ReadWhole(path, &in) || in.compare(0, 2, "P6") != 0) return false;
  size_t at = 2;
  int fields[3];
  for (int& field : fields) {
    while (at < in.size() && (std::isspace(static_cast<unsigned char>(in[at])) || in[at] == '#')) {
      if (in[at] == '#') {
        while (at < in.size() && in[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    field = 0;
    while (at < in.size() && std::isdigit(static_cast<unsigned char>(in[at])) && field < 1000000)
      field = field * 10 + (in[at++] - '0');
  }
  ++at;  // the single white-space byte after the maximum
  if (fields[0] <= 0 || fields[1] <= 0 || fields[2] != 255) return false;
  const uint64_t bytes = static_cast<uint64_t>(fields[0]) * fields[1] * 3;
  if (at + bytes > in.size()) return false;
  image->width = fields[0];
  image->height = fields[1];
  image->rgb.assign(in.begin() + at, in.begin() + at + bytes);
  return true;
}

void Quantize(RgbImage& image) {
  static ColourTable table;
  PaletteEntry palette[kMaxColours] = {};
  ClearColourTable(table);
  const size_t texels = image.rgb.size() / 3;
  unsigned char* rgb = image.rgb.data();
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
               "       quantize_bmp compare A.ppm B.ppm\n");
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
    RgbImage image;
    if (!ReadBmp(argv[2], &image)) {
      std::fprintf(stderr, "quantize_bmp: %s is not a 24-bit BMP image\n", argv[2]);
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
    RgbImage a, b;
    if (!ReadPpm(argv[2], &a) || !ReadPpm(argv[3], &b) || a.width != b.width || a.height != b.height) {
      std::fprintf(stderr, "quantize_bmp: %s and %s are not binary PPM images of one size\n", argv[2], argv[3]);
      return 1;
    }
    double squares = 0.0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
      const double d = static_cast<double>(a.rgb[i]) - b.rgb[i];
      squares += d * d;
    }
    const double rmse = std::sqrt(squares / static_cast<double>(a.rgb.size()));
    const double psnr = rmse > 0.0 ? 20.0 * std::log10(255.0 / rmse) : INFINITY;
    std::printf("%.4f %.2f\n", rmse, psnr);
    return 0;
  }
  return Usage();
}
