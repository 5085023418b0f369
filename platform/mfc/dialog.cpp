// Dialogs: the dialog resources, modal dialogs and file dialogs (windows of
// the window system owned by the main frame on a display, recorded and
// answered by tests when headless), and message boxes.
//
// Index: resources and test answers; the modal loop; CDialog; the file
// dialog's state; the file dialog's window; message boxes.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"
#include "platform/text/latin1.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::mutex dialogLock;
std::vector<std::optional<std::string>> dialogAnswers;
std::map<UINT, DialogTemplate> dialogs;

}  // namespace

void mfc::test::AnswerFileDialog(std::optional<std::string> path) {
  std::lock_guard<std::mutex> lock(dialogLock);
  dialogAnswers.push_back(std::move(path));
}

void mfc::RegisterDialog(UINT id, DialogTemplate dialog) {
  std::lock_guard<std::mutex> lock(dialogLock);
  dialogs[id] = std::move(dialog);
}

const DialogTemplate* mfc::FindDialog(UINT id) {
  std::lock_guard<std::mutex> lock(dialogLock);
  auto found = dialogs.find(id);
  return found == dialogs.end() ? nullptr : &found->second;
}

// --- the modal loop ------------------------------------------------------------------

namespace {

// A modal dialog's window: a framework window drawn by draw on the face
// colour, its keys, characters, left clicks and close button handed to
// handle.
class ModalWindow : public CWnd {
public:
  std::function<void(CDC&)> draw;
  std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> handle;

  // A pop-up with a caption, owned by owner (null: none).
  bool Create(const std::string& title, int width, int height, HWND owner) {
    if (!CreateHandle(owner, CRect(120, 120, 120 + width, 120 + height),
                      WS_POPUP | WS_CAPTION | WS_SYSMENU)) {
      return false;
    }
    SetWindowTextA(m_hWnd, title.c_str());
    return true;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_KEYDOWN:
      case WM_CHAR:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_LBUTTONUP:
      case WM_CLOSE:  // the dialog decides when it ends
        handle(message, wParam, lParam);
        Invalidate();
        return 0;
      default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
  }

protected:
  void Draw(CDC* dc) override {
    CWnd::Draw(dc);
    draw(*dc);
  }
};

// Shows the dialog's window, owned by the main frame (above it, a dialog to
// the window manager: moved and closed, never resized, minimised or
// maximised), and serves the user-interface thread (the dialog's messages,
// posted calls, the frame's events and painting) until done() holds. The
// frame takes no input meanwhile; afterwards it is enabled and active again.
// False when the window could not be made.
// A dialog raised by another dialog is owned by that one (ownerDialog) and
// disables it in the same way.
bool RunModal(const std::string& title, int width, int height, ModalWindow& modal,
              const std::function<bool()>& done, HWND ownerDialog = nullptr) {
  CWinApp* app = AfxGetApp();
  CWnd* frame = app ? app->m_pMainWnd : nullptr;
  const HWND owner = ownerDialog ? ownerDialog : frame ? frame->m_hWnd : nullptr;
  if (!modal.Create(title, width, height, owner)) return false;
  const HWND window = modal.m_hWnd;
  // The owner (its handle with it) is given back only when the dialog took
  // it: an owner disabled before stays so.
  const bool ownerDisabled = owner && !EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetActiveWindow(window);
  UpdateWindow(window);
  while (!done()) {
    AfxPumpMessages();
    if (!done()) WaitMessage();
  }
  if (ownerDisabled) EnableWindow(owner, TRUE);
  ShowWindow(window, SW_HIDE);
  if (owner) SetActiveWindow(owner);
  DestroyWindow(window);
  return true;
}

void DrawButton(CDC& dc, const CRect& r, const std::string& text, bool focused) {
  dc.FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
  dc.Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  if (focused) dc.Draw3dRect(CRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1), GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOWTEXT));
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  const CSize size = dc.GetTextExtent(text);
  dc.TextOutMnemonic(r.left + (r.Width() - size.cx) / 2, r.top + (r.Height() - size.cy) / 2, text);
}

// The question before a save replaces a file: "<name> ya existe." and
// "¿Desea reemplazarlo?" with the buttons Sí and No, owned by the file
// dialog. No has the focus, so that a second Enter never replaces a file;
// Esc and the close button answer No, as do "n" and "s" their buttons.
bool ConfirmReplace(HWND fileDialog, const std::string& name) {
  constexpr int kWidth = 340, kHeight = 120;
  const CRect yes(150, 80, 235, 106), no(245, 80, 330, 106);
  const std::string lines[] = {name + " ya existe.", "\xBF" "Desea reemplazarlo?"};
  int answer = 0;
  bool focusYes = false;
  ModalWindow window;
  window.draw = [&](CDC& dc) {
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetClip(CRect(14, 0, kWidth - 14, 70));
    for (int i = 0; i < 2; ++i) dc.TextOut(14, 16 + i * (AfxLineHeight() + 6), lines[i]);
    dc.ClearClip();
    DrawButton(dc, yes, "&S\xED", focusYes);
    DrawButton(dc, no, "&No", !focusYes);
  };
  window.handle = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CLOSE:
        answer = IDNO;
        break;
      case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) answer = IDNO;
        if (wParam == VK_RETURN || wParam == VK_SPACE) answer = focusYes ? IDYES : IDNO;
        if (wParam == VK_TAB || wParam == VK_LEFT || wParam == VK_RIGHT) focusYes = !focusYes;
        break;
      case WM_CHAR:
        if (wParam == 's' || wParam == 'S') answer = IDYES;
        if (wParam == 'n' || wParam == 'N') answer = IDNO;
        break;
      case WM_LBUTTONUP:
        if (yes.Contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) answer = IDYES;
        if (no.Contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) answer = IDNO;
        break;
      default:
        break;
    }
  };
  if (!RunModal("Confirmar Guardar como", kWidth, kHeight, window, [&] { return answer != 0; },
                fileDialog)) {
    return false;
  }
  return answer == IDYES;
}

// Whether a save to path would replace a file that is there.
bool ReplacesAFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The name of the file at path, as the system shows it.
std::string ShownFileName(const std::string& path) {
  return velto::text::FileNameToLatin1(std::filesystem::path(path).filename().string());
}

}  // namespace

// --- CDialog ----------------------------------------------------------------------------

int CDialog::DoModal() {
  mfc::internal::Record("DoModal " + std::to_string(resource_));
  const DialogTemplate* dialog = mfc::FindDialog(resource_);
  if (!win32::OnDisplay() || !dialog) return IDOK;
  std::vector<const DialogItem*> buttons;
  for (const DialogItem& item : dialog->items) {
    if (item.kind == DialogItem::kButton) buttons.push_back(&item);
  }
  std::string caption;
  for (size_t i = 0; i < dialog->caption.size(); ++i) {
    if (dialog->caption[i] == '&' && i + 1 < dialog->caption.size()) ++i;
    caption += dialog->caption[i];
  }
  int result = 0;
  size_t focus = 0;
  ModalWindow window;
  window.draw = [&](CDC& dc) {
    for (const DialogItem& item : dialog->items) {
      if (item.kind == DialogItem::kButton) {
        DrawButton(dc, item.rect, item.text, !buttons.empty() && buttons[focus] == &item);
      } else if (item.kind == DialogItem::kIcon) {
        mfc::internal::DrawToolIcon(dc, ID_APP_ABOUT, item.rect.left + 8, item.rect.top + 8, true);
      } else {
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc.TextOut(item.rect.left, item.rect.top, item.text);
      }
    }
  };
  window.handle = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CLOSE:
        result = IDCANCEL;
        break;
      case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) result = IDCANCEL;
        if ((wParam == VK_RETURN || wParam == VK_SPACE) && !buttons.empty()) {
          result = static_cast<int>(buttons[focus]->id);
        }
        if (wParam == VK_TAB && !buttons.empty()) focus = (focus + 1) % buttons.size();
        break;
      case WM_LBUTTONUP:
        for (const DialogItem* button : buttons) {
          if (button->rect.Contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
            result = static_cast<int>(button->id);
          }
        }
        break;
      default:
        break;
    }
  };
  if (!RunModal(caption, dialog->width, dialog->height, window, [&] { return result != 0; })) {
    return -1;
  }
  return result;
}

// --- the file dialog's state --------------------------------------------------------------

CFileDialogState::CFileDialogState(bool open, const std::string& folder, const std::string& filter)
    : open_(open) {
  // "Label|pattern|..." : the first pair.
  const size_t bar = filter.find('|');
  if (bar != std::string::npos) {
    filterLabel_ = filter.substr(0, bar);
    const size_t next = filter.find('|', bar + 1);
    pattern_ = filter.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
  }
  if (pattern_.empty()) pattern_ = "*.*";
  Open(folder);
}

bool CFileDialogState::Matches(const std::string& name) const {
  if (pattern_ == "*.*" || pattern_ == "*") return true;
  if (pattern_.rfind("*.", 0) != 0) return name == pattern_;
  const std::string extension = pattern_.substr(1);
  if (name.size() <= extension.size()) return false;
  return std::equal(extension.rbegin(), extension.rend(), name.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

void CFileDialogState::Open(const std::string& folder) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(folder, error);
  if (error || !std::filesystem::is_directory(path, error)) {
    problem_ = "No se puede abrir la carpeta " + velto::text::FileNameToLatin1(folder);
    return;
  }
  std::vector<Entry> folders, files;
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if (it->is_directory(kind)) {
      folders.push_back(Entry{velto::text::FileNameToLatin1(name), true, name});
    } else if (Matches(name)) {
      files.push_back(Entry{velto::text::FileNameToLatin1(name), false, name});
    }
  }
  // By the file system's bytes, which is also the order of what is shown
  // wherever the names are ASCII.
  auto byName = [](const Entry& a, const Entry& b) { return a.fileName < b.fileName; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  entries_.clear();
  if (path.has_parent_path() && path != path.root_path()) {
    entries_.push_back(Entry{"..", true, ".."});
  }
  entries_.insert(entries_.end(), folders.begin(), folders.end());
  entries_.insert(entries_.end(), files.begin(), files.end());
  folder_ = path.string();
  selected_ = entries_.empty() ? -1 : 0;
  problem_.clear();
}

void CFileDialogState::Select(int entry) {
  if (entry < 0 || entry >= static_cast<int>(entries_.size())) return;
  selected_ = entry;
  if (!entries_[static_cast<size_t>(entry)].folder) name_ = entries_[static_cast<size_t>(entry)].name;
}

void CFileDialogState::Choose(const std::string& path) {
  path_ = path;
  result_ = kChosen;
}

std::string CFileDialogState::Folder() const { return velto::text::FileNameToLatin1(folder_); }

std::string CFileDialogState::FileNameOfField() const {
  if (selected_ >= 0 && entries_[static_cast<size_t>(selected_)].name == name_) {
    return entries_[static_cast<size_t>(selected_)].fileName;
  }
  for (const Entry& entry : entries_) {
    if (entry.name == name_) return entry.fileName;
  }
  return velto::text::Latin1ToFileName(name_);
}

void CFileDialogState::Accept() {
  if (focus_ == kList && selected_ >= 0) {
    const Entry& entry = entries_[static_cast<size_t>(selected_)];
    if (entry.folder) {
      Open(entry.fileName == ".." ? std::filesystem::path(folder_).parent_path().string()
                                  : folder_ + "/" + entry.fileName);
      return;
    }
    name_ = entry.name;
  }
  if (name_.empty()) return;
  const std::string fileName = FileNameOfField();
  std::string path = fileName[0] == '/' ? fileName : folder_ + "/" + fileName;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    Open(path);
    name_.clear();
    return;
  }
  // A name without an extension gets the filter's.
  if (pattern_.rfind("*.", 0) == 0 && pattern_ != "*.*" &&
      fileName.find('.') == std::string::npos) {
    path += pattern_.substr(1);
  }
  if (open_ && !std::filesystem::exists(path, error)) {
    problem_ = "No se encuentra el archivo " + name_;
    return;
  }
  Choose(path);
}

bool CFileDialogState::Key(UINT key, BYTE modifiers) {
  const int count = static_cast<int>(entries_.size());
  switch (key) {
    case VK_ESCAPE:
      Cancel();
      return true;
    case VK_TAB: {
      const int step = (modifiers & FSHIFT) ? 3 : 1;
      focus_ = static_cast<Focus>((focus_ + step) % 4);
      return true;
    }
    case VK_RETURN:
    case VK_SPACE:
      if (key == VK_SPACE && focus_ == kName) return false;  // typed
      if (focus_ == kCancel) {
        Cancel();
      } else {
        Accept();
      }
      return true;
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
      if (focus_ != kList || count == 0) return false;
      if (key == VK_UP) Select(std::max(0, selected_ - 1));
      if (key == VK_DOWN) Select(std::min(count - 1, selected_ + 1));
      if (key == VK_HOME) Select(0);
      if (key == VK_END) Select(count - 1);
      return true;
    case VK_BACK:
      if (focus_ == kName && !name_.empty()) name_.pop_back();
      return true;
    default:
      return false;
  }
}

void CFileDialogState::Text(const std::string& latin1) {
  if (focus_ != kName) return;
  for (char c : latin1) {
    if (static_cast<unsigned char>(c) >= 0x20 && name_.size() < 255) name_ += c;
  }
  problem_.clear();
}

// --- the file dialog's window ---------------------------------------------------------------

namespace {

constexpr int kFileDialogWidth = 460;
constexpr int kFileDialogHeight = 364;
constexpr int kListTop = 30;
constexpr int kListHeight = 200;

CRect NameField() { return CRect(110, 240, 450, 240 + AfxLineHeight() + 6); }
// A problem with the name has a row of its own, the dialog's width, above
// the buttons.
CRect ProblemRow() { return CRect(10, 292, kFileDialogWidth - 10, 316); }
CRect OkButton() { return CRect(270, 324, 350, 350); }
CRect CancelButton() { return CRect(360, 324, 450, 350); }

int VisibleRows() { return (kListHeight - 4) / (AfxLineHeight() + 2); }

void DrawFileDialog(CDC& dc, const CFileDialogState& state, int& top) {
  const int rowHeight = AfxLineHeight() + 2;
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc.SetClip(CRect(10, 0, kFileDialogWidth - 10, kListTop));
  dc.TextOut(10, 8, "Carpeta: " + state.Folder());
  dc.ClearClip();
  const CRect list(10, kListTop, kFileDialogWidth - 10, kListTop + kListHeight);
  dc.FillSolidRect(list, GetSysColor(COLOR_WINDOW));
  dc.Draw3dRect(list, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  const int rows = VisibleRows();
  if (state.Selected() < top) top = state.Selected();
  if (state.Selected() >= top + rows) top = state.Selected() - rows + 1;
  top = std::max(0, top);
  for (int i = top; i < static_cast<int>(state.Entries().size()) && i < top + rows; ++i) {
    const auto& entry = state.Entries()[static_cast<size_t>(i)];
    const int y = list.top + 2 + (i - top) * rowHeight;
    const bool selected = i == state.Selected();
    if (selected) {
      dc.FillSolidRect(CRect(list.left + 2, y, list.right - 2, y + rowHeight),
                       state.GetFocus() == CFileDialogState::kList ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
    }
    dc.SetTextColor(selected && state.GetFocus() == CFileDialogState::kList ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                                               : GetSysColor(COLOR_WINDOWTEXT));
    dc.SetClip(CRect(list.left + 2, y, list.right - 2, y + rowHeight));
    dc.TextOut(list.left + 6, y + 1, entry.folder ? "[" + entry.name + "]" : entry.name);
    dc.ClearClip();
  }
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc.TextOut(10, 243, "Nombre:");
  const CRect field = NameField();
  dc.FillSolidRect(field, GetSysColor(COLOR_WINDOW));
  dc.Draw3dRect(field, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  dc.SetClip(CRect(field.left + 2, field.top, field.right - 2, field.bottom));
  const int end = dc.TextOut(field.left + 4, field.top + 3, state.Name());
  if (state.GetFocus() == CFileDialogState::kName) {
    dc.FillSolidRect(CRect(end + 1, field.top + 3, end + 2, field.bottom - 3), GetSysColor(COLOR_WINDOWTEXT));
  }
  dc.ClearClip();
  dc.TextOut(10, 272, "Tipo:");
  dc.TextOut(110, 272, state.FilterLabel());
  if (!state.Problem().empty()) {
    dc.SetTextColor(RGB(160, 0, 0));
    const CRect row = ProblemRow();
    dc.SetClip(row);
    dc.TextOut(row.left, row.top + 4, state.Problem());
    dc.ClearClip();
  }
  DrawButton(dc, OkButton(), "Aceptar", state.GetFocus() == CFileDialogState::kOk);
  DrawButton(dc, CancelButton(), "Cancelar", state.GetFocus() == CFileDialogState::kCancel);
}

}  // namespace

CBitmap mfc::test::FileDialogPicture(const CFileDialogState& state) {
  CBitmap picture;
  picture.CreateCompatibleBitmap(nullptr, kFileDialogWidth, kFileDialogHeight);
  CDC dc(&picture);
  dc.FillSolidRect(CRect(0, 0, kFileDialogWidth, kFileDialogHeight), GetSysColor(COLOR_BTNFACE));
  int top = 0;
  DrawFileDialog(dc, state, top);
  return picture;
}

CRect mfc::test::FileDialogOkButton() { return OkButton(); }

int CFileDialog::DoModal() {
  mfc::internal::Record(open_ ? "FileDialog open" : "FileDialog save");
  if (!win32::OnDisplay()) {
    std::lock_guard<std::mutex> lock(dialogLock);
    if (dialogAnswers.empty()) return IDCANCEL;
    std::optional<std::string> answer = std::move(dialogAnswers.front());
    dialogAnswers.erase(dialogAnswers.begin());
    if (!answer) return IDCANCEL;
    path_ = *answer;
    // Headless, the answer given stands for the whole choice, the
    // replacement included; the question is recorded.
    if (!open_ && ReplacesAFile(path_)) {
      mfc::internal::Record("FileDialog asks: " + ShownFileName(path_) +
                            " ya existe. \xBF" "Desea reemplazarlo?");
    }
    return IDOK;
  }
  std::error_code error;
  CFileDialogState state(open_, std::filesystem::current_path(error).string(), filter_);
  int top = 0;
  ModalWindow window;
  window.draw = [&](CDC& dc) { DrawFileDialog(dc, state, top); };
  window.handle = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CLOSE:
        state.Cancel();
        break;
      case WM_KEYDOWN:
        state.Key(static_cast<UINT>(wParam), GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0);
        break;
      case WM_CHAR:
        // Enter, Esc, Tab and backspace come as keys; their characters
        // would clear a problem they just showed.
        if (wParam >= 0x20) state.Text(std::string(1, static_cast<char>(wParam)));
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const int rowHeight = AfxLineHeight() + 2;
        if (y >= kListTop + 2 && y < kListTop + kListHeight && x >= 10 && x < kFileDialogWidth - 10) {
          state.SetFocus(CFileDialogState::kList);
          const int row = top + (y - kListTop - 2) / rowHeight;
          if (row < static_cast<int>(state.Entries().size())) {
            state.Select(row);
            if (message == WM_LBUTTONDBLCLK) state.Accept();
          }
        } else if (NameField().Contains(x, y)) {
          state.SetFocus(CFileDialogState::kName);
        } else if (OkButton().Contains(x, y)) {
          state.SetFocus(CFileDialogState::kName);
          state.Accept();
        } else if (CancelButton().Contains(x, y)) {
          state.Cancel();
        }
        break;
      }
      default:
        break;
    }
  };
  // A save onto a file that is there asks first; No goes back to the dialog.
  bool replaceConfirmed = false;
  const auto done = [&] {
    if (state.GetResult() == CFileDialogState::kChosen && !open_ && !replaceConfirmed &&
        ReplacesAFile(state.Path())) {
      replaceConfirmed = ConfirmReplace(window.m_hWnd, ShownFileName(state.Path()));
      if (!replaceConfirmed) {
        state.Reconsider();
        window.Invalidate();
      }
    }
    return state.GetResult() != CFileDialogState::kPending;
  };
  RunModal(open_ ? "Abrir" : "Guardar como", kFileDialogWidth, kFileDialogHeight, window, done);
  if (state.GetResult() != CFileDialogState::kChosen) return IDCANCEL;
  path_ = state.Path();
  return IDOK;
}

// --- message boxes -----------------------------------------------------------------------------

int AfxMessageBox(const char* text, const char* caption) {
  CWinApp* app = AfxGetApp();
  HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  return MessageBoxA(owner, text, caption, MB_OK);
}
