// Grids when memory runs out, for both builds of the library. This program
// replaces the global operator new and delete so that a test can refuse one
// block, chosen by its size, as a host short of memory would. Unarmed, they
// allocate as usual (through malloc and free, so that the sanitizer sees
// matching pairs).
#include "scorer/gridwidget.h"
#include "testing/recording_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<size_t> refuseAtLeast{0};  // 0: nothing is refused
std::atomic<size_t> refuseAtMost{0};
std::atomic<int> refuseSkip{0};  // such blocks let through before the one refused
std::atomic<int> refused{0};

void* Allocate(size_t size) {
  const size_t least = refuseAtLeast.load();
  if (least != 0 && size >= least && size <= refuseAtMost.load() &&
      refuseSkip.fetch_sub(1) == 0) {
    refuseAtLeast = 0;
    ++refused;
    return nullptr;
  }
  return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using velto::testing::CapturedMessages;

// Refuses the block after the first skip blocks whose size lies in
// least .. most, while it lives.
class ShortOfMemory {
public:
  ShortOfMemory(size_t least, size_t most, int skip = 0) {
    refused = 0;
    refuseSkip = skip;
    refuseAtMost = most;
    refuseAtLeast = least;
  }
  ~ShortOfMemory() { refuseAtLeast = 0; }
  ShortOfMemory(const ShortOfMemory&) = delete;
  ShortOfMemory& operator=(const ShortOfMemory&) = delete;
};

struct RefusedCase {
  const char* what;
  int columns, rows;
  size_t least, most;
  int skip;
  const char* message;
};

TEST(GridAlloc, AGridWhoseCellsCannotBeMadeIsRefused) {
  // Everything made before the refused block is freed again (the leak
  // checker of the sanitizer build sees to that), and nothing is thrown.
  const RefusedCase cases[] = {
      {"the cell table", 500, 400, 500 * 400 * sizeof(V_FrameWidget*), SIZE_MAX, 0,
       "V_GridWidget::V_GridWidget() -> Error: no memory for the 500 x 400 cells of grid G.\n"},
      {"the fourth cell", 2, 3, sizeof(V_FrameWidget), sizeof(V_FrameWidget), 3,
       "V_GridWidget::V_GridWidget() -> Error: no memory for the 2 x 3 cells of grid G.\n"},
      {"the grid itself", 2, 3, sizeof(V_GridWidget), sizeof(V_GridWidget), 0,
       "V_GridWidget::Create() -> Error: no memory for a grid.\n"},
  };
  static_assert(sizeof(V_GridWidget) != sizeof(V_FrameWidget), "the cases tell them apart by size");
  for (const RefusedCase& c : cases) {
    CapturedMessages messages;
    V_GridWidget* grid = nullptr;
    {
      ShortOfMemory shortage(c.least, c.most, c.skip);
      grid = V_GridWidget::Create(nullptr, "G", c.columns, c.rows, 100, 90);
      EXPECT_EQ(1, refused.load()) << c.what;
    }
    EXPECT_EQ(nullptr, grid) << c.what;
    EXPECT_EQ(c.message, messages.Take()) << c.what;
    delete grid;
  }
  // With memory to spare the same grid is made.
  V_GridWidget* grid = V_GridWidget::Create(nullptr, "G", 2, 3, 100, 90);
  ASSERT_NE(nullptr, grid);
  EXPECT_NE(nullptr, grid->GetCell(1, 2));
  delete grid;
}

}  // namespace
