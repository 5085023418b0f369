// Dialogs: the dialog resources, modal dialogs and file dialogs (on a
// display, windows of the window system owned by the main frame and made of
// its standard controls; headless, recorded and answered by tests), and
// message boxes.
//
// Index: resources and test answers; dialog windows and the modal loop;
// CDialog; the file dialog's state; the file dialog's window; message boxes.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"
#include "platform/text/latin1.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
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

// --- dialog windows and the modal loop ---------------------------------------------------

namespace {

// The framework's dialog windows: pop-ups of the window system whose
// children are its standard controls, as a dialog template makes them.
constexpr char kDialogClass[] = "VeltoMfcDialog";
constexpr int kDialogX = 120, kDialogY = 120;

// The dialog of the thread's innermost modal loop: AfxPumpMessages gives its
// keys their dialog meaning.
thread_local HWND modalDialog = nullptr;

// A dialog window: a pop-up with a caption and a close button, its controls
// as children. The control that had the focus takes it again whenever the
// dialog is given the focus (activated again after a dialog it raised).
// Controls tell it what the user did as WM_COMMAND; Enter and Esc come as
// IDOK and IDCANCEL, the close button as IDCANCEL.
class Dialog {
public:
  Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  virtual ~Dialog() { Destroy(); }

  // The hidden window, width x height of client area, owned by owner (null:
  // none): on a display a dialog to the window manager (moved and closed,
  // never resized, minimised or maximised).
  bool Create(const std::string& caption, int width, int height, HWND owner);
  // A visible control of the class at rect of the client area.
  HWND AddControl(LPCSTR className, const std::string& text, DWORD style, const CRect& rect, int id);
  void Destroy();
  HWND Handle() const { return hwnd_; }
  // The control that takes the focus when the dialog does.
  void SetFocusControl(HWND control) { focus_ = control; }
  // Keeps the focus window as the one to give back, when it is a control of
  // the dialog.
  void NoteFocus();
  void End(int result) { result_ = result; }
  int Result() const { return result_; }
  // Whether the modal loop ends now (a dialog may ask something first).
  virtual bool Done() { return result_ != 0; }

protected:
  // A control's notification (a button's BN_CLICKED, IDOK and IDCANCEL from
  // the keys and the close button): by default a button ends the dialog
  // with its identifier.
  virtual void OnCommand(int id, WORD code) {
    if (code == BN_CLICKED) End(id);
  }
  // Draws what is no control on the dialog's face.
  virtual void OnPaint(CDC& dc) {}
  // The brush of a static's background, its text colour set in dc; null for
  // the system's colours.
  virtual HBRUSH OnCtlColorStatic(HDC dc, HWND control) { return nullptr; }

private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  HWND focus_ = nullptr;
  int result_ = 0;
};

bool Dialog::Create(const std::string& caption, int width, int height, HWND owner) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Procedure;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kDialogClass;
    return RegisterClassA(&wc) != 0;
  }();
  if (!registered) return false;
  hwnd_ = CreateWindowExA(0, kDialogClass, caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                          kDialogX, kDialogY, width, height, owner, nullptr, nullptr, this);
  return hwnd_ != nullptr;
}

HWND Dialog::AddControl(LPCSTR className, const std::string& text, DWORD style, const CRect& rect,
                        int id) {
  return CreateWindowExA(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, rect.left,
                         rect.top, rect.Width(), rect.Height(), hwnd_,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

void Dialog::Destroy() {
  if (!hwnd_) return;
  // The procedure no longer reaches this object (it may be half destroyed).
  SetWindowLongA(hwnd_, GWL_USERDATA, 0);
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

void Dialog::NoteFocus() {
  const HWND focus = GetFocus();
  if (focus && hwnd_ && reinterpret_cast<HWND>(GetWindowLongA(focus, GWL_HWNDPARENT)) == hwnd_) {
    focus_ = focus;
  }
}

LRESULT CALLBACK Dialog::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    SetWindowLongA(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(
                                           reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams));
  }
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongA(hwnd, GWL_USERDATA));
  if (!dialog) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      dialog->OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CLOSE:  // the dialog decides when it ends
      dialog->OnCommand(IDCANCEL, BN_CLICKED);
      return 0;
    case WM_SETFOCUS: {
      HWND control = dialog->focus_ && IsWindow(dialog->focus_) ? dialog->focus_
                                                                : GetNextDlgTabItem(hwnd, nullptr, FALSE);
      if (control) SetFocus(control);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC hdc = BeginPaint(hwnd, &paint);
      {
        CDC dc(hdc);
        dialog->OnPaint(dc);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      if (HBRUSH brush = dialog->OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The main frame's window, which owns the dialogs; null when there is none.
HWND MainFrameWindow() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
}

// Shows the dialog above its owner and serves the user-interface thread
// (the dialog's messages with their dialog keys, posted calls, the other
// windows' events and painting) until the dialog is done; then it is
// destroyed. The owner takes no input meanwhile; afterwards it is enabled
// and active again.
void RunModal(Dialog& dialog) {
  const HWND window = dialog.Handle();
  const HWND owner = reinterpret_cast<HWND>(GetWindowLongA(window, GWL_HWNDPARENT));
  // The owner is given back only when the dialog took it: an owner disabled
  // before stays so.
  const bool ownerDisabled = owner && !EnableWindow(owner, FALSE);
  const HWND outer = std::exchange(modalDialog, window);
  ShowWindow(window, SW_SHOW);
  SetActiveWindow(window);
  UpdateWindow(window);
  while (!dialog.Done()) {
    AfxPumpMessages();
    dialog.NoteFocus();
    if (!dialog.Done()) WaitMessage();
  }
  modalDialog = outer;
  if (ownerDisabled) EnableWindow(owner, TRUE);
  ShowWindow(window, SW_HIDE);
  if (owner) SetActiveWindow(owner);
  dialog.Destroy();
}

// A push button at rect: the face and edges within it, the focus frame (and
// a default button's) one pixel outside it, so the control takes rect grown
// by 1.
HWND AddButton(Dialog& dialog, const std::string& text, const CRect& rect, int id, bool isDefault) {
  return dialog.AddControl("button", text, WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                           CRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1), id);
}

// Text whose top-left corner is at the rectangle's, cut at its edges.
HWND AddText(Dialog& dialog, const std::string& text, const CRect& rect, int id = -1) {
  return dialog.AddControl("static", text, SS_LEFT | SS_NOPREFIX, rect, id);
}

// The question before a save replaces a file: "<name> ya existe." and
// "¿Desea reemplazarlo?" with the buttons Sí and No, owned by the file
// dialog. No has the focus and is the default, so that a second Enter never
// replaces a file; Esc and the close button answer No, as do "n" and "s"
// (the buttons' mnemonics) their buttons.
class ReplaceQuestion : public Dialog {
protected:
  void OnCommand(int id, WORD code) override {
    if (code != BN_CLICKED) return;
    if (id == IDYES || id == IDNO) End(id);
    if (id == IDCANCEL) End(IDNO);
  }
};

bool ConfirmReplace(HWND fileDialog, const std::string& name) {
  constexpr int kWidth = 340, kHeight = 120;
  ReplaceQuestion question;
  if (!question.Create("Confirmar Guardar como", kWidth, kHeight, fileDialog)) return false;
  const int lineStep = AfxLineHeight() + 6;
  AddText(question, name + " ya existe.", CRect(14, 16, kWidth - 14, 70));
  AddText(question, "\xBF" "Desea reemplazarlo?", CRect(14, 16 + lineStep, kWidth - 14, 70));
  AddButton(question, "&S\xED", CRect(150, 80, 235, 106), IDYES, false);
  question.SetFocusControl(AddButton(question, "&No", CRect(245, 80, 330, 106), IDNO, true));
  RunModal(question);
  return question.Result() == IDYES;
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

bool mfc::internal::IsModalDialogMessage(MSG* msg) {
  return modalDialog && IsDialogMessageA(modalDialog, msg);
}

// --- CDialog ----------------------------------------------------------------------------

namespace {

// A registered dialog: its items as controls (the first button the default
// one, with the focus), the icon drawn on its face.
class TemplateDialog : public Dialog {
public:
  explicit TemplateDialog(const DialogTemplate& dialog) : template_(dialog) {}

  bool Make(HWND owner) {
    std::string caption;  // a mnemonic in the caption is not shown
    for (size_t i = 0; i < template_.caption.size(); ++i) {
      if (template_.caption[i] == '&' && i + 1 < template_.caption.size()) ++i;
      caption += template_.caption[i];
    }
    if (!Create(caption, template_.width, template_.height, owner)) return false;
    bool first = true;
    for (const DialogItem& item : template_.items) {
      if (item.kind == DialogItem::kButton) {
        const HWND button = AddButton(*this, item.text, item.rect, static_cast<int>(item.id), first);
        if (first) SetFocusControl(button);
        first = false;
      } else if (item.kind == DialogItem::kStatic) {
        AddText(*this, item.text, item.rect, item.id ? static_cast<int>(item.id) : -1);
      }
    }
    return true;
  }

protected:
  void OnPaint(CDC& dc) override {
    for (const DialogItem& item : template_.items) {
      if (item.kind == DialogItem::kIcon) {
        mfc::internal::DrawToolIcon(dc, ID_APP_ABOUT, item.rect.left + 8, item.rect.top + 8, true);
      }
    }
  }

private:
  const DialogTemplate& template_;
};

}  // namespace

int CDialog::DoModal() {
  mfc::internal::Record("DoModal " + std::to_string(resource_));
  const DialogTemplate* registered = mfc::FindDialog(resource_);
  if (!win32::OnDisplay() || !registered) return IDOK;
  TemplateDialog dialog(*registered);
  if (!dialog.Make(MainFrameWindow())) return -1;
  RunModal(dialog);
  return dialog.Result();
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

void CFileDialogState::SetName(const std::string& latin1) {
  std::string name;
  for (char c : latin1) {
    if (static_cast<unsigned char>(c) >= 0x20 && name.size() < kNameLimit) name += c;
  }
  if (name == name_) return;
  name_ = std::move(name);
  problem_.clear();
}

// --- the file dialog's window ---------------------------------------------------------------

namespace {

constexpr int kFileDialogWidth = 460;
constexpr int kFileDialogHeight = 364;

// The controls that notify, by identifier.
constexpr int kListId = 0x460;
constexpr int kNameId = 0x480;

CRect OkButton() { return CRect(270, 324, 350, 350); }
CRect CancelButton() { return CRect(360, 324, 450, 350); }

// The file dialog's window over its state: the folder, its list, the name
// field, the filter, a row for a problem with the name (red, the dialog's
// width, above the buttons), Aceptar (the default) and Cancelar. Tab goes
// from the list to the field and the buttons; the focus starts in the
// field. The controls' notifications change the state, and the controls
// then show it.
class FileDialogWindow : public Dialog {
public:
  FileDialogWindow(CFileDialogState& state, bool open) : state_(state), open_(open) {}

  bool Make(HWND owner) {
    if (!Create(open_ ? "Abrir" : "Guardar como", kFileDialogWidth, kFileDialogHeight, owner)) {
      return false;
    }
    folder_ = AddText(*this, "", CRect(10, 8, kFileDialogWidth - 10, 30));
    list_ = AddControl("listbox", "", WS_TABSTOP | WS_BORDER | LBS_NOTIFY,
                       CRect(10, 30, kFileDialogWidth - 10, 230), kListId);
    AddText(*this, "Nombre:", CRect(10, 243, 100, 243 + AfxLineHeight()));
    name_ = AddControl("edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                       CRect(110, 240, 450, 240 + AfxLineHeight() + 6), kNameId);
    SendMessageA(name_, EM_LIMITTEXT, CFileDialogState::kNameLimit, 0);
    AddText(*this, "Tipo:", CRect(10, 272, 100, 272 + AfxLineHeight()));
    AddText(*this, state_.FilterLabel(), CRect(110, 272, kFileDialogWidth - 10, 272 + AfxLineHeight()));
    problem_ = AddText(*this, "", CRect(10, 296, kFileDialogWidth - 10, 316));
    AddButton(*this, "Aceptar", OkButton(), IDOK, true);
    AddButton(*this, "Cancelar", CancelButton(), IDCANCEL, false);
    SetFocusControl(name_);
    Show();
    return true;
  }

  // The control that stands for a focus of the state.
  HWND ControlOf(CFileDialogState::Focus focus) const {
    switch (focus) {
      case CFileDialogState::kList: return list_;
      case CFileDialogState::kName: return name_;
      case CFileDialogState::kOk: return GetDlgItem(Handle(), IDOK);
      case CFileDialogState::kCancel: return GetDlgItem(Handle(), IDCANCEL);
    }
    return name_;
  }

  // A save onto a file that is there asks first; No goes back to the dialog.
  bool Done() override {
    if (state_.GetResult() == CFileDialogState::kChosen && !open_ && !replaceConfirmed_ &&
        ReplacesAFile(state_.Path())) {
      replaceConfirmed_ = ConfirmReplace(Handle(), ShownFileName(state_.Path()));
      if (!replaceConfirmed_) state_.Reconsider();
    }
    return state_.GetResult() != CFileDialogState::kPending;
  }

protected:
  void OnCommand(int id, WORD code) override {
    if (showing_) return;  // the controls follow the state
    switch (id) {
      case kListId:
        if (code == LBN_SELCHANGE) {
          state_.Select(static_cast<int>(SendMessageA(list_, LB_GETCURSEL, 0, 0)));
        } else if (code == LBN_DBLCLK) {
          state_.SetFocus(CFileDialogState::kList);
          state_.Accept();
        }
        break;
      case kNameId:
        if (code == EN_CHANGE) state_.SetName(mfc::internal::WindowText(name_));
        break;
      case IDOK:
        // Enter on the list enters a folder or chooses a file; anywhere else
        // it takes the name in the field.
        state_.SetFocus(GetFocus() == list_ ? CFileDialogState::kList : CFileDialogState::kName);
        state_.Accept();
        break;
      case IDCANCEL:
        state_.Cancel();
        break;
      default:
        return;
    }
    Show();
  }

  HBRUSH OnCtlColorStatic(HDC dc, HWND control) override {
    if (control != problem_) return nullptr;
    SetTextColor(dc, RGB(160, 0, 0));
    return GetSysColorBrush(COLOR_BTNFACE);
  }

private:
  // Gives the controls what the state holds now.
  void Show() {
    showing_ = true;
    SetWindowTextA(folder_, ("Carpeta: " + state_.Folder()).c_str());
    if (listed_ != state_.FolderPath()) {
      listed_ = state_.FolderPath();
      SendMessageA(list_, LB_RESETCONTENT, 0, 0);
      for (const CFileDialogState::Entry& entry : state_.Entries()) {
        const std::string row = entry.folder ? "[" + entry.name + "]" : entry.name;
        SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
      }
    }
    if (SendMessageA(list_, LB_GETCURSEL, 0, 0) != state_.Selected()) {
      SendMessageA(list_, LB_SETCURSEL, static_cast<WPARAM>(state_.Selected()), 0);
    }
    if (mfc::internal::WindowText(name_) != state_.Name()) {
      SetWindowTextA(name_, state_.Name().c_str());
      SendMessageA(name_, EM_SETSEL, state_.Name().size(), static_cast<LPARAM>(state_.Name().size()));
    }
    if (mfc::internal::WindowText(problem_) != state_.Problem()) SetWindowTextA(problem_, state_.Problem().c_str());
    showing_ = false;
  }

  CFileDialogState& state_;
  const bool open_;
  HWND folder_ = nullptr, list_ = nullptr, name_ = nullptr, problem_ = nullptr;
  std::string listed_;  // the folder whose entries the list holds
  bool showing_ = false;
  bool replaceConfirmed_ = false;
};

}  // namespace

CBitmap mfc::test::FileDialogPicture(const CFileDialogState& state) {
  CFileDialogState shown = state;
  FileDialogWindow window(shown, true);
  CBitmap picture;
  picture.CreateCompatibleBitmap(nullptr, kFileDialogWidth, kFileDialogHeight);
  if (!window.Make(nullptr)) return picture;
  // The dialog is shown for the moment it is painted, with the focus where
  // the state has it; the focus then goes back.
  const HWND focus = GetFocus();
  ShowWindow(window.Handle(), SW_SHOW);
  SetFocus(window.ControlOf(state.GetFocus()));
  {
    CDC dc(&picture);
    PrintWindow(window.Handle(), dc.GetSafeHdc(), 0);
  }
  picture.Touch();
  window.Destroy();
  SetFocus(focus && IsWindow(focus) ? focus : nullptr);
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
  FileDialogWindow window(state, open_);
  if (!window.Make(MainFrameWindow())) return IDCANCEL;
  RunModal(window);
  if (state.GetResult() != CFileDialogState::kChosen) return IDCANCEL;
  path_ = state.Path();
  return IDOK;
}

// --- message boxes -----------------------------------------------------------------------------

int AfxMessageBox(const char* text, const char* caption) {
  return MessageBoxA(MainFrameWindow(), text, caption, MB_OK);
}
