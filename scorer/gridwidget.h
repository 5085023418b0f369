// Grids and lists: two containers built from frames.
//
// V_GridWidget owns columns x rows cell frames, each of the grid's size
// divided by the counts, named "<grid> Grid <column><row>"; widgets are added
// to a cell and found there by name. The grid draws as a rectangle widget; it
// neither places nor draws its cells, and ignores size changes.
//
// V_ListWidget is a frame that stacks the widgets added to it one below the
// other; its orientation is stored and given back only.
#pragma once

#include "scorer/framewidget.h"

class VELTO_SCORER_API V_GridWidget : public V_RectWidget {
public:
  // rx columns and ry rows of cells; fewer than one of either is refused
  // with a message and the grid has no cells. So are more cells than an int
  // cell index counts, and cells that memory cannot hold; such a grid is
  // refused by Create.
  V_GridWidget(V_Widget* parent, const char* name, int rx, int ry, int w, int h);
  // A new grid, or null (with a message) when its cells cannot be made: too
  // many of them, or no memory. Nothing is thrown.
  static V_GridWidget* Create(V_Widget* parent, const char* name, int rx, int ry, int w, int h);
  ~V_GridWidget() override;  // deletes the cells

#ifdef VELTO_EARLIER_HUD
  // Every cell gets (w / columns, h / rows) in whole numbers, unless (w, h)
  // is the grid's size.
  void DefSizeChanged(int w, int h) override;
#else
  void DefSizeChanged(float sx, float sy) override;  // nothing
#endif

  // row x columns + column, or -1 out of range.
  int CellIndex(int col, int row) const;
  unsigned AddWidget(V_Widget* w, int col, int row, float x, float y, PosHIndicator hi,
                     PosHAnchor ha, PosVIndicator vi, PosVAnchor va);
  V_Widget* GetWidget(int col, int row, const char* name) const;

  unsigned GetColumns() const { return columns; }
  unsigned GetRows() const { return rows; }
  V_FrameWidget* GetCell(int col, int row) const {
    const int i = CellIndex(col, row);
    return i < 0 ? nullptr : cells[i];
  }

protected:
  unsigned columns;
  unsigned rows;
  V_FrameWidget** cells;  // owned, columns x rows

private:
  bool cellsRefused = false;  // the counts asked for cells that could not be made
};

class VELTO_SCORER_API V_ListWidget : public V_FrameWidget {
public:
  enum V_Orientation : int { V_LIST_Horizontal = 0, V_LIST_Vertical = 1 };

  V_ListWidget(V_Widget* parent, const char* name);
  ~V_ListWidget() override;

  virtual void SetOrientation(V_Orientation o);
  V_Orientation GetOrientation() const { return orientation; }

  // Adds w at x 0 below the children added so far; 0 when the frame refuses
  // the widget. The later build keeps the list's size; the earlier one grows
  // it by the child (height added, width the larger).
  unsigned AddWidget(V_Widget* w);
  using V_FrameWidget::AddWidget;
  int GetNextY() const { return nextY; }

protected:
  V_Orientation orientation;
  int nextY;
};
