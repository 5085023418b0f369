// Seeded test images for the texture tool's benchmarks: the same pixels on
// every run and machine (the generators use only mt19937's raw output, whose
// sequence is fixed by the C++ standard).
#pragma once

#include "base/BITMAP24/bitmap24.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace velto::bench {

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

// A size x size image of the kind; 0 x 0 when its storage cannot be had.
V_BitMap24 MakeImage(ImageKind kind, int size, uint32_t seed = 1);

// MedianCut writes its progress dots to standard error: while one of these
// lives, standard error goes to /dev/null.
class QuietStderr {
public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

private:
  int saved_;
};

}  // namespace velto::bench
