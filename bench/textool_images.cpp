/*
 * Builds seeded square 24-bit test images of four kinds for the texture tool benchmarks, and turns
 * each kind to and from its short name. MakeImage takes all its randomness from one mt19937 seeded
 * with its seed argument, so one kind, size and seed always give the same bytes. Plasma mixes
 * three SmoothField fields and turns them into channel bytes through Byte. Gradient is pure
 * arithmetic, noise takes raw generator bytes, and few colours tiles a random 256-entry palette.
 */
#include "bench/textool_images.h"

#include <algorithm>
#include <random>
#include <vector>

namespace velto::bench {

namespace {

// A uniform value in [0, 1) from the generator's raw 32 bits.
double Unit(std::mt19937& random) { return random() / 4294967296.0; }

// Octaves of bilinearly interpolated lattice noise, each half as strong as the
// one before, stretched to [0, 1].
std::vector<double> SmoothField(int size, std::mt19937& random) {
  std::vector<double> field(static_cast<size_t>(size) * size, 0.0);
  double amplitude = 1.0;
  // There are six octaves, with cells 4, 8 up to 128 and amplitude 1 down to 1/32.
  for (int cells = 4; cells <= 128; cells *= 2, amplitude *= 0.5) {
    // The lattice has one more point per side than it has cells, so x0 + 1 and y0 + 1 are always
    // inside it. For example, with size 256 and cells 4, x = 200 gives fx = 3.125, x0 = 3 and tx =
    // 0.125.
    const int side = cells + 1;
    std::vector<double> lattice(static_cast<size_t>(side) * side);
    for (double& v : lattice) v = Unit(random);
    for (int y = 0; y < size; ++y) {
      const double fy = static_cast<double>(y) * cells / size;
      const int y0 = static_cast<int>(fy);
      const double ty = fy - y0;
      for (int x = 0; x < size; ++x) {
        const double fx = static_cast<double>(x) * cells / size;
        const int x0 = static_cast<int>(fx);
        const double tx = fx - x0;
        const double* row0 = &lattice[static_cast<size_t>(y0) * side + x0];
        const double* row1 = row0 + side;
        const double top = row0[0] + (row0[1] - row0[0]) * tx;
        const double bottom = row1[0] + (row1[1] - row1[0]) * tx;
        field[static_cast<size_t>(y) * size + x] += amplitude * (top + (bottom - top) * ty);
      }
    }
  }
  const auto [low, high] = std::minmax_element(field.begin(), field.end());
  // A flat field would give a range of 0, so the range falls back to 1 and every value becomes 0.
  const double min = *low, range = *high > *low ? *high - *low : 1.0;
  for (double& v : field) v = (v - min) / range;
  return field;
}

unsigned char Byte(double unit) {
  // Values are scaled by 256 and then clamped, so 0.5 becomes 128 and 1.0 becomes 255 rather than
  // 256.
  const int v = static_cast<int>(unit * 256.0);
  return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

const char* ImageKindName(ImageKind kind) {
  switch (kind) {
    case ImageKind::kPlasma: return "plasma";
    case ImageKind::kGradient: return "gradient";
    case ImageKind::kNoise: return "noise";
    case ImageKind::kFewColours: return "few";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

bool ParseImageKind(const std::string& name, ImageKind* kind) {
  for (ImageKind k : kImageKinds) {
    if (name == ImageKindName(k)) {
      *kind = k;
      return true;
    }
  }
  return false;
}

V_BitMap24 MakeImage(ImageKind kind, int size, uint32_t seed) {
  V_BitMap24 image(size, size);
  // An image without a pixel buffer is returned as it is, with no bytes written.
  if (image.bits == nullptr) return image;
  std::mt19937 random(seed);
  unsigned char* p = image.bits;
  const size_t bytes = static_cast<size_t>(size) * size * 3;
  // span maps 0..size-1 onto 0..255, so at size 256, x = 255 gives 255. At size 1 it falls back to
  // 1, which avoids a division by zero.
  const double span = size > 1 ? size - 1 : 1;

  switch (kind) {
    case ImageKind::kPlasma: {
      // Channels share part of one field, as the colours of a photograph do.
      const std::vector<double> light = SmoothField(size, random);
      const std::vector<double> hue1 = SmoothField(size, random);
      const std::vector<double> hue2 = SmoothField(size, random);
      for (size_t i = 0; i < light.size(); ++i) {
        *p++ = Byte(0.6 * light[i] + 0.4 * hue1[i]);
        *p++ = Byte(0.7 * light[i] + 0.3 * hue2[i]);
        *p++ = Byte(0.5 * light[i] + 0.25 * hue1[i] + 0.25 * (1.0 - hue2[i]));
      }
      break;
    }
    case ImageKind::kGradient:
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          *p++ = static_cast<unsigned char>(x * 255.0 / span);
          *p++ = static_cast<unsigned char>(y * 255.0 / span);
          *p++ = static_cast<unsigned char>((x + y) * 255.0 / (2 * span));
        }
      }
      break;
    case ImageKind::kNoise:
      // Each byte is the generator's top 8 bits.
      for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(random() >> 24);
      break;
    case ImageKind::kFewColours: {
      unsigned char palette[256][3];
      for (auto& entry : palette) {
        for (unsigned char& c : entry) c = static_cast<unsigned char>(random() >> 24);
      }
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          // Texels are grouped in 8 x 8 blocks, with blocks stepping 13 entries across and 7 down,
          // and a further shift from each 64 x 64 block. For example, x = 16 and y = 8 give (26 +
          // 7 + 0) & 255 = 33.
          const unsigned char* entry = palette[((x / 8) * 13 + (y / 8) * 7 + (x / 64) * (y / 64)) & 255];
          *p++ = entry[0];
          *p++ = entry[1];
          *p++ = entry[2];
        }
      }
      break;
    }
  }
  return image;
}

}  // namespace velto::bench
