// Seeded test images for the texture tool's benchmarks: the same pixels on
// every run and machine (the generators use only mt19937's raw output, whose
// sequence is fixed by the C++ standard).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto::bench {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // rows top to bottom, texels r, g, b
};

enum class ImageKind {
  kPlasma,      // photograph-like: octaves of smooth noise, one field per channel
  kGradient,    // smooth ramps in all three channels
  kNoise,       // independent random bytes
  kFewColours,  // blocks drawn from a random palette of 256 colours
};

inline constexpr ImageKind kImageKinds[] = {ImageKind::kPlasma, ImageKind::kGradient,
                                            ImageKind::kNoise, ImageKind::kFewColours};

const char* ImageKindName(ImageKind kind);
// False when the name is none of plasma, gradient, noise, few.
bool ParseImageKind(const std::string& name, ImageKind* kind);

RgbImage MakeImage(ImageKind kind, int size, uint32_t seed = 1);

}  // namespace velto::bench
