// MipMap24 when its storage cannot be had. This program replaces the nothrow
// forms of operator new, and the texel allocator's entry, so that a test can
// make one allocation of a given size fail; unarmed, they allocate as usual.
#include "textool/MIPMAP24/mipmap24.h"

#include "base/DEBUG/message.h"
#include "testing/recording_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <cstddef>
#include <new>
#include <random>
#include <string>

namespace {

std::atomic<size_t> failSize{0};
std::atomic<int> failSkip{0};

// True for the allocation that the armed test chose: the (skip + 1)-th of its
// size from now on. Disarms itself.
bool ShouldFail(size_t size) {
  if (size != failSize.load()) return false;
  if (failSkip.fetch_sub(1) > 0) return false;
  failSize = 0;
  return true;
}

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (ShouldFail(size)) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (ShouldFail(size)) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Outside the sanitizer builds texel blocks come from mimalloc: its entry is
// replaced too, ahead of the library's own.
extern "C" __attribute__((visibility("default"))) void* mi_malloc(std::size_t size) noexcept {
  using Malloc = void* (*)(std::size_t);
  static const auto next = reinterpret_cast<Malloc>(dlsym(RTLD_NEXT, "mi_malloc"));
  if (ShouldFail(size)) return nullptr;
  return next(size);
}
#endif

namespace {

TEST(MipMap24Allocation, FailuresKeepTheLevelsBuiltUntilThen) {
  V_BitMap24 source(128, 128);
  std::mt19937 random(5);
  for (int i = 0; i < 128 * 128 * 3; ++i) source.bits[i] = static_cast<unsigned char>(random() >> 24);
  const MipMap24 complete(source);
  ASSERT_EQ(complete.nMipMaps, 8);

  struct Case { const char* what; size_t size; int skip; int levels; const char* message; };
  const Case cases[] = {
      {"column index", 128 * sizeof(int), 0, 0, "Fallo al crear la tabla RGB."},
      {"first table", 128 * 128 * sizeof(double), 0, 0, "Fallo al crear la tabla RGB."},
      {"third table", 128 * 128 * sizeof(double), 2, 0, "Fallo al crear la tabla RGB."},
      {"level 5 texels", 32 * 32 * 3, 0, 5, "Fallo al crear MipMap."},
      {"level 7 texels", 128 * 128 * 3, 1, 7, "Fallo al crear MipMap."},  // after the copy
      {"level 2 image", sizeof(V_BitMap24), 2, 2, "Fallo al crear MipMap."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velto::testing::CapturedMessages messages;
    failSkip = c.skip;
    failSize = c.size;
    MipMap24 mip(source);
    failSize = 0;
    EXPECT_EQ(messages.Take(), c.message);

    ASSERT_EQ(mip.GetnMipMaps(), c.levels);
    for (int n = 0; n < c.levels; ++n) {
      ASSERT_NE(mip.MipMaps[n], nullptr) << n;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(mip.MipMaps[n]->bits), 3 << (2 * n)),
                std::string(reinterpret_cast<const char*>(complete.MipMaps[n]->bits), 3 << (2 * n)))
          << "level " << n;
    }
    for (int n = c.levels; n < MipMap24::kLevelSlots; ++n) EXPECT_EQ(mip.MipMaps[n], nullptr) << n;
    EXPECT_EQ(mip.GetMipMap(c.levels), &mip);
    for (const double* table : mip.SumTables) EXPECT_EQ(table, nullptr);
    EXPECT_EQ(mip.SampleIndex, nullptr);
  }
}

}  // namespace
