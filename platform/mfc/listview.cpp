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
