// The report-mode list control and the list view with its notifications.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <algorithm>
#include <cstring>
#include <vector>

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width, int subItem) {
  const int at = std::clamp(column, 0, static_cast<int>(columns_.size()));
  columns_.insert(columns_.begin() + at, LVColumnRecord{heading ? heading : "", format, width, subItem});
  return at;
}

int CListCtrl::InsertItem(int index, const char* label) {
  const int at = std::clamp(index, 0, static_cast<int>(rows_.size()));
  rows_.insert(rows_.begin() + at, std::vector<std::string>{label ? label : ""});
  selected_.insert(selected_.begin() + at, false);
  return at;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return FALSE;
  std::vector<std::string>& row = rows_[static_cast<size_t>(item)];
  if (row.size() <= static_cast<size_t>(subItem)) row.resize(static_cast<size_t>(subItem) + 1);
  row[static_cast<size_t>(subItem)] = text ? text : "";
  return TRUE;
}

std::string CListCtrl::GetItemText(int item, int subItem) const {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return "";
  const std::vector<std::string>& row = rows_[static_cast<size_t>(item)];
  return static_cast<size_t>(subItem) < row.size() ? row[static_cast<size_t>(subItem)] : "";
}

int CListCtrl::GetFirstSelectedItem() const {
  for (size_t i = 0; i < selected_.size(); ++i) {
    if (selected_[i]) return static_cast<int>(i);
  }
  return -1;
}

void CListCtrl::SetSelected(int item, bool selected) {
  if (item < 0 || item >= GetItemCount()) return;
  // Single selection: picking a row drops the others.
  if (selected) std::fill(selected_.begin(), selected_.end(), false);
  selected_[static_cast<size_t>(item)] = selected;
}

namespace {
constexpr UINT kNotifyDoubleClick = static_cast<UINT>(-3);
constexpr UINT kNotifyReturn = static_cast<UINT>(-4);
constexpr UINT kNotifyEndLabelEdit = static_cast<UINT>(-106);
constexpr UINT kNotifyKeyDown = static_cast<UINT>(-155);
}  // namespace

LRESULT CListView::SimulateDoubleClick() {
  NMHDR header{m_hWnd, 0, kNotifyDoubleClick};
  LRESULT result = -1;
  OnDblClk(&header, &result);
  return result;
}

LRESULT CListView::SimulateReturn() {
  NMHDR header{m_hWnd, 0, kNotifyReturn};
  LRESULT result = -1;
  OnReturn(&header, &result);
  return result;
}

LRESULT CListView::SimulateEndLabelEdit(int item, const char* text) {
  std::vector<char> buffer;
  if (text) buffer.assign(text, text + std::strlen(text) + 1);
  LV_DISPINFO info{{m_hWnd, 0, kNotifyEndLabelEdit}, {item, text ? buffer.data() : nullptr}};
  LRESULT result = -1;
  OnEndLabelEdit(&info.hdr, &result);
  return result;
}

LRESULT CListView::SimulateKeyDown(WORD key) {
  LV_KEYDOWN info{{m_hWnd, 0, kNotifyKeyDown}, key};
  LRESULT result = -1;
  OnKeyDown(&info.hdr, &result);
  return result;
}

// --- the list view on screen ------------------------------------------------

int CListView::HeaderHeight() const { return AfxLineHeight() + 6; }
int CListView::RowHeight() const { return AfxLineHeight() + 3; }

int CListView::RowAt(int y) const {
  if (y < HeaderHeight()) return -1;
  const int row = topRow_ + (y - HeaderHeight()) / RowHeight();
  return row < list_.GetItemCount() ? row : -1;
}

void CListView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const int header = HeaderHeight(), rowHeight = RowHeight();
  // The header: one raised button per column.
  dc->FillSolidRect(CRect(0, 0, client.Width(), header), GetSysColor(COLOR_BTNFACE));
  int left = 0;
  std::vector<int> lefts;
  for (const LVColumnRecord& column : list_.Columns()) {
    lefts.push_back(left);
    const CRect cell(left, 0, left + column.width, header);
    dc->Draw3dRect(cell, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    dc->SetClip(CRect(cell.left + 1, 0, cell.right - 4, header));
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->TextOut(left + 6, 3, column.heading);
    dc->ClearClip();
    left += column.width;
  }
  dc->FillSolidRect(CRect(0, header - 1, client.Width(), header), GetSysColor(COLOR_BTNSHADOW));

  const int selected = list_.GetFirstSelectedItem();
  for (int row = topRow_; row < list_.GetItemCount(); ++row) {
    const int top = header + (row - topRow_) * rowHeight;
    if (top >= client.Height()) break;
    const bool highlighted = row == selected && row != editRow_;
    if (highlighted) {
      const int right = lefts.empty() ? client.Width() : left;
      dc->FillSolidRect(CRect(0, top, right, top + rowHeight),
                        focused_ ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
    }
    for (size_t c = 0; c < list_.Columns().size(); ++c) {
      const LVColumnRecord& column = list_.Columns()[c];
      dc->SetClip(CRect(lefts[c], top, lefts[c] + column.width - 4, top + rowHeight));
      dc->SetTextColor(highlighted && focused_ ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
      dc->TextOut(lefts[c] + 6, top + 1, list_.GetItemText(row, column.subItem));
      dc->ClearClip();
    }
    if (row == editRow_) {
      // The label's edit box over the first column, the caret after the text.
      const int width = list_.Columns().empty() ? client.Width() : list_.Columns()[0].width;
      const CRect box(2, top, 2 + width, top + rowHeight);
      dc->FillSolidRect(box, GetSysColor(COLOR_WINDOW));
      dc->Draw3dRect(box, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOWTEXT));
      dc->SetClip(CRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1));
      // A name still wholly selected shows highlighted: typing replaces it.
      if (editSelected_ && !editText_.empty()) {
        const CSize size = dc->GetTextExtent(editText_);
        dc->FillSolidRect(CRect(box.left + 3, top + 1, box.left + 5 + size.cx, top + rowHeight - 1),
                          GetSysColor(COLOR_HIGHLIGHT));
      }
      dc->SetTextColor(editSelected_ ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
      const int end = dc->TextOut(box.left + 4, top + 1, editText_);
      dc->FillSolidRect(CRect(end + 1, top + 2, end + 2, top + rowHeight - 2), GetSysColor(COLOR_WINDOWTEXT));
      dc->ClearClip();
    }
  }
}

int CListView::VisibleRows() const {
  CRect client;
  GetClientRect(&client);
  return std::max(1, (client.Height() - HeaderHeight()) / RowHeight());
}

void CListView::Select(int row) {
  if (row < 0 || row >= list_.GetItemCount()) return;
  list_.SetSelected(row, true);
  // Keep the row in sight.
  const int visible = VisibleRows();
  if (row < topRow_) topRow_ = row;
  if (row >= topRow_ + visible) topRow_ = row - visible + 1;
  Invalidate();
}

// The scroll bar shows the rows shown of all: it is there while they
// overflow.
void CListView::PrepareDraw() {
  if (!m_hWnd) return;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = std::max(0, list_.GetItemCount() - 1);
  info.nPage = static_cast<UINT>(VisibleRows());
  info.nPos = topRow_;
  SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

void CListView::ScrollTo(int row) {
  row = std::clamp(row, 0, std::max(0, list_.GetItemCount() - VisibleRows()));
  if (row == topRow_) return;
  topRow_ = row;
  Invalidate();
}

LRESULT CListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VSCROLL: {
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(m_hWnd, SB_VERT, &info);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTo(topRow_ - 1); break;
        case SB_LINEDOWN: ScrollTo(topRow_ + 1); break;
        case SB_PAGEUP: ScrollTo(topRow_ - VisibleRows()); break;
        case SB_PAGEDOWN: ScrollTo(topRow_ + VisibleRows()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(info.nTrackPos); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(list_.GetItemCount()); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Three rows a notch, up for a turn away from the user.
      ScrollTo(topRow_ - 3 * static_cast<int16_t>(HIWORD(wParam)) / WHEEL_DELTA);
      return 0;
    default:
      return CView::WindowProc(message, wParam, lParam);
  }
}

void CListView::OnMouseDown(int x, int y, int clicks) {
  const int row = RowAt(y);
  // The first click of a double-click on the selected row began an edit:
  // the double-click drops it.
  if (editRow_ >= 0) EndLabelEdit(clicks >= 2 && row == editRow_);
  if (row < 0) return;
  const bool wasSelected = list_.GetFirstSelectedItem() == row;
  Select(row);
  if (clicks >= 2) {
    SimulateDoubleClick();
  } else if (wasSelected) {
    EditLabel(row);  // a second click on the selected row
  }
}

bool CListView::OnInputKey(UINT key, BYTE modifiers) {
  if (editRow_ >= 0) {
    if (key == VK_RETURN) {
      EndLabelEdit(false);
    } else if (key == VK_ESCAPE) {
      EndLabelEdit(true);
    } else if (key == VK_BACK && !editText_.empty()) {
      if (editSelected_) {
        editText_.clear();
      } else {
        editText_.pop_back();
      }
      editSelected_ = false;
      Invalidate();
    } else if (key == VK_END || key == VK_RIGHT) {
      editSelected_ = false;  // the caret after the name, to type on
      Invalidate();
    }
    return true;  // everything else is typing
  }
  // The list's owner hears of every key first.
  SimulateKeyDown(static_cast<WORD>(key));
  const int selected = list_.GetFirstSelectedItem();
  const int count = list_.GetItemCount();
  switch (key) {
    case VK_UP:
      Select(selected < 0 ? 0 : std::max(0, selected - 1));
      return true;
    case VK_DOWN:
      Select(selected < 0 ? 0 : std::min(count - 1, selected + 1));
      return true;
    case VK_HOME:
      Select(0);
      return true;
    case VK_END:
      Select(count - 1);
      return true;
    case VK_PRIOR:
    case VK_NEXT: {
      // As list views do: to the first (last) row in sight, then a page on.
      const int page = std::max(1, VisibleRows() - 1);
      const int first = topRow_, last = std::min(count - 1, topRow_ + VisibleRows() - 1);
      if (count == 0) return true;
      if (key == VK_PRIOR) {
        Select(selected < 0 ? 0 : selected > first ? first : std::max(0, selected - page));
      } else {
        Select(selected < 0 ? 0 : selected < last ? last : std::min(count - 1, selected + page));
      }
      return true;
    }
    case VK_RETURN:
      SimulateReturn();
      return true;
    case VK_F2:
      if (selected >= 0) EditLabel(selected);
      return true;
    default:
      return modifiers == 0 && key == VK_DELETE;
  }
}

bool CListView::OnInputText(const std::string& text) {
  if (editRow_ < 0) return false;
  constexpr size_t kMaxLabel = 259;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (editSelected_) editText_.clear();  // typing replaces the selected name
    editSelected_ = false;
    if (editText_.size() < kMaxLabel) editText_ += c;
  }
  Invalidate();
  return true;
}

void CListView::OnKillFocus() {
  if (editRow_ >= 0) EndLabelEdit(false);
  focused_ = false;
  Invalidate();
}

void CListView::EditLabel(int row) {
  if (!(style_ & LVS_EDITLABELS) || row < 0 || row >= list_.GetItemCount()) return;
  Select(row);
  editRow_ = row;
  editText_ = list_.GetItemText(row, 0);
  editSelected_ = true;  // the whole name selected, as list views begin an edit
  Invalidate();
}

void CListView::EndLabelEdit(bool cancel) {
  if (editRow_ < 0) return;
  const int row = editRow_;
  const std::string text = editText_;
  editRow_ = -1;
  editText_.clear();
  SimulateEndLabelEdit(row, cancel ? nullptr : text.c_str());
  Invalidate();
}
