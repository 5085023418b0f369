// Frames: a top-level frame is a top-level window of the window-system
// stand-in with the registered menu as its menu bar and the registered
// accelerators; its tool bar and status bar lie above and below the pane
// area, which its one child (a splitter or a view) fills. The menu's pop-ups
// are filled as they open (items greyed by IsCommandEnabled, the view items
// checked, the recent files in their place), the highlighted item's prompt
// goes to the status bar, and the commands of menus, accelerators and tool
// bar buttons arrive as WM_COMMAND.
//
// Index: creation; layout and showing; messages; menus; commands and focus.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <algorithm>

// --- creation -------------------------------------------------------------------

BOOL CFrameWnd::LoadFrame(UINT resource, CCreateContext* context, int width, int height) {
  resource_ = resource;
  HMENU bar = nullptr;
  if (const std::vector<MenuItem>* menu = mfc::FindMenu(resource); menu && !menu->empty()) {
    bar = CreateMenu();
    for (const MenuItem& popup : *menu) {
      AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), popup.text.c_str());
    }
  }
  if (const std::vector<Accelerator>* keys = mfc::FindAccelerators(resource); keys && !keys->empty()) {
    std::vector<ACCEL> table;
    for (const Accelerator& key : *keys) {
      table.push_back(
          ACCEL{static_cast<BYTE>(FVIRTKEY | key.modifiers), key.key, static_cast<WORD>(key.command)});
    }
    accelerators_ = CreateAcceleratorTableA(table.data(), static_cast<int>(table.size()));
  }
  const int menuHeight = bar ? GetSystemMetrics(SM_CYMENU) : 0;
  constexpr DWORD kStyle =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  if (!CreateHandle(nullptr, CRect(0, 0, width, menuHeight + height), kStyle, bar)) {
    if (bar) DestroyMenu(bar);
    return FALSE;
  }
  if (OnCreate() == -1) return FALSE;
  // The bars made by OnCreate come above and below the pane area.
  const int bars = (toolBar_ ? CToolBar::Height() : 0) + (statusBar_ ? CStatusBar::Height() : 0);
  SetWindowPos(m_hWnd, nullptr, 0, 0, width, menuHeight + bars + height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return OnCreateClient(context);
}

BOOL CFrameWnd::CreateChild(CWnd* parent, const CRect& rect, CCreateContext* context, UINT id) {
  if (!Attach(parent, rect, id)) return FALSE;
  if (OnCreate() == -1) return FALSE;
  return OnCreateClient(context);
}

BOOL CFrameWnd::OnCreateClient(CCreateContext* context) {
  if (!context || !context->m_pNewViewClass) return TRUE;
  CView* view = context->m_pNewViewClass();
  if (!view->Attach(this, PaneRect())) {
    delete view;  // never became the frame's
    return FALSE;
  }
  if (context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(view);
  if (view->OnCreate() == -1) return FALSE;
  SetActiveView(view);
  return TRUE;
}

CFrameWnd::~CFrameWnd() {
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

CDocument* CFrameWnd::GetActiveDocument() const {
  return activeView_ ? activeView_->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle() {
  std::string program = mfc::LoadString(resource_);
  program = program.substr(0, program.find('\n'));
  if (program.empty() && AfxGetApp()) program = AfxGetApp()->m_pszAppName;
  CDocument* doc = GetActiveDocument();
  title_ = doc && !doc->GetTitle().empty() ? doc->GetTitle() + " - " + program : program;
  if (m_hWnd) SetWindowTextA(m_hWnd, title_.c_str());
}

// --- layout and showing -------------------------------------------------------------

CRect CFrameWnd::PaneRect() const {
  CRect client;
  GetClientRect(&client);
  const int top = IsToolBarShown() ? CToolBar::Height() : 0;
  const int bottom = IsStatusBarShown() ? CStatusBar::Height() : 0;
  return CRect(0, top, client.Width(), std::max(top, client.Height() - bottom));
}

// The bars go to the edges of the client area; the pane (the child made
// with the first pane's identifier) takes what lies between them.
void CFrameWnd::OnSize() {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width(), height = client.Height();
  if (toolBar_) {
    toolBar_->MoveWindow(CRect(0, 0, width, CToolBar::Height()));
    toolBar_->ShowWindow(IsToolBarShown() ? SW_SHOW : SW_HIDE);
  }
  if (statusBar_) {
    statusBar_->MoveWindow(CRect(0, height - CStatusBar::Height(), width, height));
    statusBar_->ShowWindow(IsStatusBarShown() ? SW_SHOW : SW_HIDE);
  }
  for (HWND child : mfc::internal::ChildWindows(m_hWnd)) {
    CWnd* pane = CWnd::FromHandle(child);
    if (pane && GetWindowLongA(child, GWL_ID) == static_cast<LONG_PTR>(AFX_IDW_PANE_FIRST)) {
      pane->MoveWindow(PaneRect());
    }
  }
}

void CFrameWnd::ShowWindow(int command) {
  if (GetParent() || !m_hWnd) return;
  const bool visible = command != SW_HIDE;
  ::ShowWindow(m_hWnd, visible ? SW_SHOW : SW_HIDE);
  CWnd* focus = GetFocus();
  if (visible && (!focus || focus->GetTopLevelFrame() != this)) SetFocus(GetActiveView());
}

bool CFrameWnd::IsShown() const { return IsWindowVisible(); }

void CFrameWnd::SetMessageText(const char* text) {
  statusText_ = text ? text : "";
  if (statusBar_) statusBar_->Invalidate();
}

// --- messages -----------------------------------------------------------------------

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      break;
    default:
      return FALSE;
  }
  CWnd* target = mfc::internal::FrameworkWindowOf(msg->hwnd);
  if (!target || target->GetTopLevelFrame() != this) return FALSE;
  // The lock indicators follow the keys.
  if (statusBar_ && msg->message != WM_CHAR && msg->message != WM_SYSCHAR) statusBar_->Invalidate();
  if (!IsWindowEnabled()) return TRUE;
  // A control in a framework window (a label's edit control) takes every key
  // itself.
  if (target->m_hWnd != msg->hwnd || !accelerators_) return FALSE;
  return TranslateAcceleratorA(m_hWnd, accelerators_, msg) ? TRUE : FALSE;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      if (TakesCommands()) OnCommand(ID_APP_EXIT);
      return 0;
    case WM_SETFOCUS:
      if (CWnd* pane = lastFocus_ ? lastFocus_ : GetActiveView(); pane && !GetParent()) {
        ::SetFocus(pane->m_hWnd);
        return 0;
      }
      break;
    case WM_COMMAND: {
      const UINT command = LOWORD(wParam);
      if (TakesCommands() && IsCommandEnabled(command)) OnCommand(command);
      return 0;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (!TakesCommands()) return 0;  // no menu while the frame is disabled
      break;
    case WM_INITMENUPOPUP: {
      const HMENU popup = reinterpret_cast<HMENU>(wParam);
      const int index = LOWORD(lParam);
      if (GetSubMenu(GetMenu(m_hWnd), index) == popup) FillPopup(popup, index);
      return 0;
    }
    case WM_MENUSELECT: {
      const UINT flags = HIWORD(wParam);
      if (flags == 0xFFFF && lParam == 0) {
        openPopup_ = -1;  // the menu closed
        SetMessageText("");
      } else if (reinterpret_cast<HMENU>(lParam) == GetMenu(m_hWnd)) {
        openPopup_ = LOWORD(wParam);
        SetMessageText("");
      } else if (!(flags & MF_POPUP)) {
        SetMessageText(mfc::PromptOf(LOWORD(wParam)).c_str());
      }
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- menus ----------------------------------------------------------------------------

std::vector<MenuItem> CFrameWnd::PopupItems(int popup) const {
  std::vector<MenuItem> items;
  const std::vector<MenuItem>* menu = mfc::FindMenu(resource_);
  if (!menu || popup < 0 || popup >= static_cast<int>(menu->size())) return items;
  const CWinApp* app = AfxGetApp();
  for (const MenuItem& item : (*menu)[static_cast<size_t>(popup)].items) {
    if (item.command == ID_FILE_MRU_FILE1 && app && !app->RecentFiles().empty()) {
      for (size_t i = 0; i < app->RecentFiles().size(); ++i) {
        // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) about the
        // inlined insert of "&" + std::to_string (...), wrongly.
        std::string label = "&";
        label += std::to_string(i + 1);
        label += ' ';
        label += app->RecentFileShown(i);
        items.push_back(MenuItem{label, static_cast<UINT>(ID_FILE_MRU_FILE1 + i), {}});
      }
    } else {
      items.push_back(item);
    }
  }
  return items;
}

void CFrameWnd::FillPopup(HMENU popup, int index) {
  while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
  for (const MenuItem& item : PopupItems(index)) {
    if (item.text.empty()) {
      AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING;
    if (!IsCommandEnabled(item.command)) flags |= MF_GRAYED;
    if ((item.command == ID_VIEW_TOOLBAR && IsToolBarShown()) ||
        (item.command == ID_VIEW_STATUS_BAR && IsStatusBarShown())) {
      flags |= MF_CHECKED;
    }
    AppendMenuA(popup, flags, item.command, item.text.c_str());
  }
}

// --- commands and focus -------------------------------------------------------------------

BOOL CFrameWnd::OnCommand(UINT command) {
  switch (command) {
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR: {
      // The window keeps its size; the panes take the bar's room or give it.
      bool& shown = command == ID_VIEW_TOOLBAR ? toolBarShown_ : statusBarShown_;
      shown = !shown;
      OnSize();
      return TRUE;
    }
    case ID_NEXT_PANE:
      CycleFocus(1);
      return TRUE;
    case ID_PREV_PANE:
      CycleFocus(-1);
      return TRUE;
    default:
      break;
  }
  CWinApp* app = AfxGetApp();
  return app ? app->OnCommand(command) : FALSE;
}

bool CFrameWnd::IsCommandEnabled(UINT command) const {
  switch (command) {
    case ID_VIEW_TOOLBAR:
      return toolBar_ != nullptr;
    case ID_VIEW_STATUS_BAR:
      return statusBar_ != nullptr;
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
      return true;
    default:
      break;
  }
  const CWinApp* app = AfxGetApp();
  return app && app->IsCommandHandled(command);
}

CWnd* CFrameWnd::GetFocus() const { return CWnd::FromHandle(::GetFocus()); }

void CFrameWnd::SetFocus(CWnd* window) { ::SetFocus(window ? window->m_hWnd : m_hWnd); }

namespace {
void CollectViews(HWND window, std::vector<CWnd*>& views) {
  if (auto* view = dynamic_cast<CView*>(CWnd::FromHandle(window))) views.push_back(view);
  for (HWND child : mfc::internal::ChildWindows(window)) CollectViews(child, views);
}
}  // namespace

// The frame and the parents it is a child of are enabled (a modal dialog
// disables the main frame).
bool CFrameWnd::TakesCommands() const {
  for (HWND w = m_hWnd; w; w = mfc::internal::ParentWindow(w)) {
    if (!::IsWindowEnabled(w)) return false;
  }
  return true;
}

void CFrameWnd::CycleFocus(int step) {
  std::vector<CWnd*> views;
  CollectViews(m_hWnd, views);
  if (views.empty()) return;
  const auto at = std::find(views.begin(), views.end(), GetFocus());
  const int index = at == views.end() ? 0 : static_cast<int>(at - views.begin());
  const int count = static_cast<int>(views.size());
  SetFocus(views[static_cast<size_t>(((index + step) % count + count) % count)]);
}
