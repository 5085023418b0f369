// The report-mode list control and the list view with its notifications.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <algorithm>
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

// The most a label holds, as the list view's edit control takes it.
constexpr WPARAM kMaxLabel = 259;

}  // namespace

LRESULT CListView::Notify(NMHDR* header, UINT code) {
  header->hwndFrom = m_hWnd;
  header->idFrom = static_cast<UINT>(GetWindowLongA(m_hWnd, GWL_ID));
  header->code = code;
  return SendMessageA(m_hWnd, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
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
  PlaceLabelEdit();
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
  PlaceLabelEdit();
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
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on the list ends the label's edit before the focus comes
      // back: a double-click on the row being edited drops it (its first
      // click began the edit), any other press keeps the text typed.
      if (editRow_ >= 0) {
        EndLabelEdit(message == WM_LBUTTONDBLCLK && RowAt(GET_Y_LPARAM(lParam)) == editRow_);
      }
      break;
    case WM_COMMAND:
      // The edit control's notifications (EN_CHANGE, EN_MAXTEXT) are no
      // commands of the frame.
      if (lParam) return 0;
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (!header || header->hwndFrom != m_hWnd) break;
      LRESULT result = 0;
      switch (header->code) {
        case NM_DBLCLK: OnDblClk(header, &result); break;
        case NM_RETURN: OnReturn(header, &result); break;
        case LVN_ENDLABELEDIT: OnEndLabelEdit(header, &result); break;
        case LVN_KEYDOWN: OnKeyDown(header, &result); break;
        default: break;
      }
      return result;
    }
    default:
      break;
  }
  return CView::WindowProc(message, wParam, lParam);
}

void CListView::OnMouseDown(int x, int y, int clicks) {
  const int row = RowAt(y);
  if (row < 0) return;
  const bool wasSelected = list_.GetFirstSelectedItem() == row;
  Select(row);
  if (clicks >= 2) {
    NMHDR header{};
    Notify(&header, NM_DBLCLK);
  } else if (wasSelected) {
    EditLabel(row);  // a second click on the selected row
  }
}

bool CListView::OnInputKey(UINT key, BYTE modifiers) {
  // The list's owner hears of every key first.
  LV_KEYDOWN down{};
  down.wVKey = static_cast<WORD>(key);
  Notify(&down.hdr, LVN_KEYDOWN);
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
    case VK_RETURN: {
      NMHDR header{};
      Notify(&header, NM_RETURN);
      return true;
    }
    case VK_F2:
      if (selected >= 0) EditLabel(selected);
      return true;
    default:
      return modifiers == 0 && key == VK_DELETE;
  }
}

// --- label editing ------------------------------------------------------------

CRect CListView::LabelEditRect(int row) const {
  CRect client;
  GetClientRect(&client);
  const int top = HeaderHeight() + (row - topRow_) * RowHeight();
  const int width = list_.Columns().empty() ? client.Width() : list_.Columns()[0].width;
  return CRect(2, top, 2 + width, top + RowHeight());
}

void CListView::PlaceLabelEdit() {
  if (!edit_) return;
  const CRect box = LabelEditRect(editRow_);
  ::MoveWindow(edit_, box.left, box.top, box.Width(), box.Height(), TRUE);
}

void CListView::EditLabel(int row) {
  if (!(style_ & LVS_EDITLABELS) || row < 0 || row >= list_.GetItemCount() || !m_hWnd) return;
  EndLabelEdit(false);  // a label edited before ends first
  Select(row);
  const CRect box = LabelEditRect(row);
  const HWND edit = CreateWindowExA(0, "edit", list_.GetItemText(row, 0).c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, box.left,
                                    box.top, box.Width(), box.Height(), m_hWnd, nullptr, nullptr, nullptr);
  if (!edit) return;
  // The control's own procedure is kept in its user data for LabelEditProc.
  SetWindowLongA(edit, GWL_USERDATA,
                 SetWindowLongA(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc)));
  editRow_ = row;
  edit_ = edit;
  SendMessageA(edit, EM_LIMITTEXT, kMaxLabel, 0);
  SendMessageA(edit, EM_SETSEL, 0, -1);  // the whole name, as list views begin an edit
  ::SetFocus(edit);
  Invalidate();
}

void CListView::EndLabelEdit(bool cancel) {
  if (editRow_ < 0) return;
  const int row = editRow_;
  const HWND edit = edit_;
  // Forgotten first: what the control does as it goes ends nothing again.
  editRow_ = -1;
  edit_ = nullptr;
  std::string text = mfc::internal::WindowText(edit);
  // Enter or Esc in the control: the focus comes back to the list. When it
  // went elsewhere it stays there.
  if (::GetFocus() == edit) ::SetFocus(m_hWnd);
  DestroyWindow(edit);
  Invalidate();
  LV_DISPINFO info{};
  info.item.iItem = row;
  info.item.pszText = cancel ? nullptr : text.data();
  Notify(&info.hdr, LVN_ENDLABELEDIT);
}

LRESULT CALLBACK CListView::LabelEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto own = reinterpret_cast<WNDPROC>(GetWindowLongA(hwnd, GWL_USERDATA));
  const auto parent = reinterpret_cast<HWND>(GetWindowLongA(hwnd, GWL_HWNDPARENT));
  auto* list = dynamic_cast<CListView*>(CWnd::FromHandle(parent));
  if (!list || list->edit_ != hwnd) return CallWindowProcA(own, hwnd, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        list->EndLabelEdit(wParam == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == '\t') return 0;  // a label holds no tab
      break;
    case WM_LBUTTONDBLCLK: {
      // The list's double-click: the edit is dropped and the row picked.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &at);
      ScreenToClient(list->m_hWnd, &at);
      return SendMessageA(list->m_hWnd, message, wParam, MAKELPARAM(at.x, at.y));
    }
    case WM_KILLFOCUS: {
      const LRESULT result = CallWindowProcA(own, hwnd, message, wParam, lParam);
      list->EndLabelEdit(false);  // the focus left: the text typed is kept
      return result;
    }
    case WM_DESTROY:
      // Destroyed from outside (with the list's window): nothing left to end.
      list->editRow_ = -1;
      list->edit_ = nullptr;
      break;
    default:
      break;
  }
  return CallWindowProcA(own, hwnd, message, wParam, lParam);
}

CListView::~CListView() {
  // The view is going: its edit control goes without an end notified.
  if (edit_) DestroyWindow(edit_);
}
