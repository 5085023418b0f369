// Static splitters: fixed rows and columns of panes.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <algorithm>
#include <functional>

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int columns, DWORD splitterStyle,
                                UINT first) {
  if (!parent || rows < 1 || columns < 1) return FALSE;
  rows_ = rows;
  columns_ = columns;
  style = splitterStyle;
  firstId = first;
  panes_.assign(static_cast<size_t>(rows * columns), nullptr);
  rowHeights_.assign(static_cast<size_t>(rows), 0);
  columnWidths_.assign(static_cast<size_t>(columns), 0);
  CRect client;
  parent->GetClientRect(&client);
  Attach(parent, client);
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int column, const std::function<CWnd*()>& factory,
                              CSize size, CCreateContext* context) {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || GetPane(row, column)) {
    return FALSE;
  }
  CRect client;
  GetClientRect(&client);
  int top = 0, left = 0;
  for (int r = 0; r < row; ++r) top += rowHeights_[static_cast<size_t>(r)];
  for (int c = 0; c < column; ++c) left += columnWidths_[static_cast<size_t>(c)];
  const int height = row == rows_ - 1 ? std::max(0, client.Height() - top) : size.cy;
  const int width = column == columns_ - 1 ? std::max(0, client.Width() - left) : size.cx;
  rowHeights_[static_cast<size_t>(row)] = height;
  columnWidths_[static_cast<size_t>(column)] = width;
  const CRect rect(left, top, left + width, top + height);

  CWnd* pane = factory();
  panes_[static_cast<size_t>(row * columns_ + column)] = pane;
  if (auto* frame = dynamic_cast<CFrameWnd*>(pane)) return frame->CreateChild(this, rect, context);
  pane->Attach(this, rect);
  if (auto* view = dynamic_cast<CView*>(pane); view && context && context->m_pCurrentDoc) {
    context->m_pCurrentDoc->AddView(view);
  }
  return pane->OnCreate() == -1 ? FALSE : TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  return panes_[static_cast<size_t>(row * columns_ + column)];
}
