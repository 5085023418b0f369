// Static splitters: fixed rows and columns of panes, child windows of the
// splitter's window, which shows the bars between them.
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
  // A frame's pane lies between its bars.
  CRect area;
  if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) {
    area = frame->PaneRect();
  } else {
    parent->GetClientRect(&area);
  }
  return Attach(parent, area, first) ? TRUE : FALSE;
}

BOOL CSplitterWnd::CreateView(int row, int column, const std::function<CWnd*()>& factory,
                              CSize size, CCreateContext* context) {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || GetPane(row, column)) {
    return FALSE;
  }
  CRect client;
  GetClientRect(&client);
  int top = 0, left = 0;
  for (int r = 0; r < row; ++r) top += rowHeights_[static_cast<size_t>(r)] + kSplitterBar;
  for (int c = 0; c < column; ++c) left += columnWidths_[static_cast<size_t>(c)] + kSplitterBar;
  const int height = row == rows_ - 1 ? std::max(0, client.Height() - top) : size.cy;
  const int width = column == columns_ - 1 ? std::max(0, client.Width() - left) : size.cx;
  rowHeights_[static_cast<size_t>(row)] = height;
  columnWidths_[static_cast<size_t>(column)] = width;
  const CRect rect(left, top, left + width, top + height);

  // The panes' identifiers: the first pane's, then 16 a row and 1 a column.
  const UINT id = firstId + static_cast<UINT>(row * 16 + column);
  CWnd* pane = factory();
  auto* frame = dynamic_cast<CFrameWnd*>(pane);
  const bool created = frame ? frame->CreateChild(this, rect, context, id) : pane->Attach(this, rect, id);
  if (!IsWindow(pane->m_hWnd)) {
    delete pane;  // its window was never made: it never became the splitter's
    return FALSE;
  }
  panes_[static_cast<size_t>(row * columns_ + column)] = pane;
  if (frame) return created ? TRUE : FALSE;
  if (auto* view = dynamic_cast<CView*>(pane); view && context && context->m_pCurrentDoc) {
    context->m_pCurrentDoc->AddView(view);
  }
  return pane->OnCreate() == -1 ? FALSE : TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  return panes_[static_cast<size_t>(row * columns_ + column)];
}

// Rows and columns but the last keep their sizes; the last take the rest.
// A bar of its own lies between each two, so no pane is covered.
void CSplitterWnd::Layout() {
  CRect client;
  GetClientRect(&client);
  int top = 0;
  for (int r = 0; r < rows_; ++r) {
    int& height = rowHeights_[static_cast<size_t>(r)];
    if (r == rows_ - 1) height = std::max(0, client.Height() - top);
    int left = 0;
    for (int c = 0; c < columns_; ++c) {
      int& width = columnWidths_[static_cast<size_t>(c)];
      if (c == columns_ - 1) width = std::max(0, client.Width() - left);
      if (CWnd* pane = GetPane(r, c)) pane->MoveWindow(CRect(left, top, left + width, top + height));
      left += width + kSplitterBar;
    }
    top += height + kSplitterBar;
  }
}

void CSplitterWnd::OnSize() { Layout(); }

int CSplitterWnd::FirstSize() const {
  if (rows_ > 1) return rowHeights_[0];
  return columns_ > 1 ? columnWidths_[0] : 0;
}

void CSplitterWnd::SetFirstSize(int size) {
  CRect client;
  GetClientRect(&client);
  if (rows_ > 1) {
    rowHeights_[0] = std::clamp(size, 0, std::max(0, client.Height() - kSplitterBar));
  } else if (columns_ > 1) {
    columnWidths_[0] = std::clamp(size, 0, std::max(0, client.Width() - kSplitterBar));
  } else {
    return;
  }
  Layout();
  Invalidate();
}

CRect CSplitterWnd::BarRect() const {
  CRect client;
  GetClientRect(&client);
  if (rows_ > 1) {
    const int edge = rowHeights_[0];
    return CRect(0, edge, client.Width(), edge + kSplitterBar);
  }
  if (columns_ > 1) {
    const int edge = columnWidths_[0];
    return CRect(edge, 0, edge + kSplitterBar, client.Height());
  }
  return CRect();
}

void CSplitterWnd::Draw(CDC* dc) {
  CWnd::Draw(dc);
  const CRect bar = BarRect();
  dc->Draw3dRect(bar, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

// The bar follows the mouse from where it was grabbed.
void CSplitterWnd::OnMouseDown(int x, int y, int) {
  dragging_ = BarRect().Contains(x, y);
  grab_ = (rows_ > 1 ? y : x) - FirstSize();
}

void CSplitterWnd::OnMouseDrag(int x, int y) {
  if (dragging_) SetFirstSize((rows_ > 1 ? y : x) - grab_);
}
