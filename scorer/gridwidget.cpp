// Grids and lists (gridwidget.h).
#include "scorer/gridwidget.h"

#include "base/DEBUG/message.h"

#include <climits>
#include <cstdint>
#include <new>
#include <string>

// Until every cell exists, columns and rows stay 0 and cells stays null, so after any early return
// CellIndex gives -1 for every cell and the destructor deletes nothing.
V_GridWidget::V_GridWidget(V_Widget* parentWidget, const char* name, int rx, int ry, int w, int h)
    : V_RectWidget(parentWidget, name, w, h), columns(0), rows(0), cells(nullptr) {
  // A negative count once became a huge allocation.
  if (rx < 1 || ry < 1) {
    mout << vararg("V_GridWidget::V_GridWidget() -> Error: grid %s needs at least one column "
                   "and one row (%d x %d).\n",
                   Id().String(), rx, ry);
    return;
  }
  // Every cell index (row x columns + column) is an int.
  const int64_t count = int64_t{rx} * ry;
  // The product is formed in 64 bits, so it cannot overflow itself: 50000 x 50000 gives
  // 2,500,000,000, which is above INT_MAX (2,147,483,647), and the grid is refused.
  if (count > INT_MAX) {
    mout << vararg("V_GridWidget::V_GridWidget() -> Error: grid %s of %d x %d cells is too "
                   "large.\n",
                   Id().String(), rx, ry);
    cellsRefused = true;
    return;
  }
  // Memory running out leaves a grid without cells; nothing is thrown.
  cells = new (std::nothrow) V_FrameWidget*[static_cast<size_t>(count)]();
  if (cells) {
    try {
      // Cells get whole-pixel shares: a width of 100 over 3 columns gives cells 33 wide, and the
      // pixel left over belongs to no cell.
      const int cellW = w / rx;
      const int cellH = h / ry;
      for (int i = 0; i < rx; ++i) {
        for (int j = 0; j < ry; ++j) {
          // Column then row, without a separator; built without a fixed buffer.
          const std::string cellName =
              std::string(Id().String()) + " Grid " + std::to_string(i) + std::to_string(j);
          // Cells are stored row by row, as CellIndex reads them: with 3 columns, column 2 of row
          // 1 is entry 5.
          cells[static_cast<size_t>(j) * rx + i] =
              new V_FrameWidget(this, cellName.c_str(), cellW, cellH);
        }
      }
      // The counts are set last because the destructor deletes columns x rows entries.
      columns = static_cast<unsigned>(rx);
      rows = static_cast<unsigned>(ry);
      return;
    } catch (const std::bad_alloc&) {
      // A throw from a frame or from its name leaves the later entries null, and deleting null
      // does nothing.
      for (int64_t i = 0; i < count; ++i) delete cells[i];
      delete[] cells;
      cells = nullptr;
    }
  }
  mout << vararg("V_GridWidget::V_GridWidget() -> Error: no memory for the %d x %d cells of "
                 "grid %s.\n",
                 rx, ry, Id().String());
  cellsRefused = true;
}

// The constructor catches only the failures of its cells, so allocating the grid object itself can
// still throw here.
V_GridWidget* V_GridWidget::Create(V_Widget* parentWidget, const char* name, int rx, int ry,
                                   int w, int h) {
  V_GridWidget* grid = nullptr;
  try {
    grid = new V_GridWidget(parentWidget, name, rx, ry, w, h);
  } catch (const std::bad_alloc&) {
    mout << "V_GridWidget::Create() -> Error: no memory for a grid.\n";
    return nullptr;
  }
  if (grid->cellsRefused) {
    delete grid;
    return nullptr;
  }
  return grid;
}

V_GridWidget::~V_GridWidget() {
  if (cells) {
    for (size_t i = 0, n = static_cast<size_t>(columns) * rows; i < n; ++i) delete cells[i];
    delete[] cells;
  }
}

// Casting to unsigned turns a negative column or row into a huge value, so one comparison rejects
// both ends: column -1 fails col < columns.
int V_GridWidget::CellIndex(int col, int row) const {
  if (static_cast<unsigned>(col) < columns && static_cast<unsigned>(row) < rows)
    return static_cast<int>(static_cast<unsigned>(row) * columns + static_cast<unsigned>(col));
  return -1;
}

// An index outside the grid gives 0 with no message; inside it, the cell frame's own refusals
// apply.
unsigned V_GridWidget::AddWidget(V_Widget* w, int col, int row, float gx, float gy,
                                 PosHIndicator hi, PosHAnchor ha, PosVIndicator vi,
                                 PosVAnchor va) {
  const int i = CellIndex(col, row);
  if (i < 0) return 0;
  return cells[i]->AddWidget(w, gx, gy, hi, ha, vi, va);
}

V_Widget* V_GridWidget::GetWidget(int col, int row, const char* name) const {
  const int i = CellIndex(col, row);
  return i < 0 ? nullptr : cells[i]->GetWidget(name);
}

// The list starts at 0 x 0 with nextY 0, the y of the first widget added.
V_ListWidget::V_ListWidget(V_Widget* parentWidget, const char* name)
    : V_FrameWidget(parentWidget, name, 0, 0),
#ifdef VELTO_EARLIER_HUD
      orientation(V_LIST_Horizontal),
#else
      orientation(V_LIST_Vertical),
#endif
      nextY(0) {
}

V_ListWidget::~V_ListWidget() = default;

void V_ListWidget::SetOrientation(V_Orientation o) { orientation = o; }
