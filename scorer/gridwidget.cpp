// Grids and lists (gridwidget.h).
#include "scorer/gridwidget.h"

#include "base/DEBUG/message.h"

#include <string>

V_GridWidget::V_GridWidget(V_Widget* parentWidget, const char* name, int rx, int ry, int w, int h)
    : V_RectWidget(parentWidget, name, w, h), columns(0), rows(0), cells(nullptr) {
  // A negative count once became a huge allocation.
  if (rx < 1 || ry < 1) {
    mout << vararg("V_GridWidget::V_GridWidget() -> Error: grid %s needs at least one column "
                   "and one row (%d x %d).\n",
                   Id().String(), rx, ry);
    return;
  }
  columns = static_cast<unsigned>(rx);
  rows = static_cast<unsigned>(ry);
  cells = new V_FrameWidget*[static_cast<size_t>(columns) * rows]();
  const int cellW = w / rx;
  const int cellH = h / ry;
  for (unsigned i = 0; i < columns; ++i) {
    for (unsigned j = 0; j < rows; ++j) {
      // Column then row, without a separator; built without a fixed buffer.
      const std::string cellName =
          std::string(Id().String()) + " Grid " + std::to_string(i) + std::to_string(j);
      cells[j * columns + i] = new V_FrameWidget(this, cellName.c_str(), cellW, cellH);
    }
  }
}

V_GridWidget::~V_GridWidget() {
  if (cells) {
    for (size_t i = 0, n = static_cast<size_t>(columns) * rows; i < n; ++i) delete cells[i];
    delete[] cells;
  }
}

int V_GridWidget::CellIndex(int col, int row) const {
  if (static_cast<unsigned>(col) < columns && static_cast<unsigned>(row) < rows)
    return static_cast<int>(static_cast<unsigned>(row) * columns + static_cast<unsigned>(col));
  return -1;
}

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
