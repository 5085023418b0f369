// Grids when memory runs out, for both builds of the library; the program
// refuses chosen blocks as a host short of memory would
// (testing/short_of_memory.h).
#include "scorer/gridwidget.h"
#include "testing/recording_channel.h"
#include "testing/short_of_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using velto::testing::CapturedMessages;
using velto::testing::ShortOfMemory;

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
      EXPECT_EQ(1, ShortOfMemory::Refused()) << c.what;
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
