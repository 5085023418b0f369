// The application object: start-up helpers, the command line, the headless
// run loop, the File commands, and the automation server's registration
// (recorded only).
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"
#include "platform/text/latin1.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {
// Value AfxOleInit hands back; TRUE unless a test sets it otherwise.
BOOL oleInitResult = TRUE;
// The most recently constructed application; a destructor clears it only if it still points at
// that object.
CWinApp* theApp = nullptr;
}  // namespace

void mfc::test::SetOleInitResult(BOOL result) { oleInitResult = result; }

CWinApp::CWinApp() { theApp = this; }

CWinApp::~CWinApp() {
  // The template is destroyed while AfxGetApp still returns this application.
  template_.reset();
  if (theApp == this) theApp = nullptr;
}

CWinApp* AfxGetApp() { return theApp; }

namespace {
// How long headless Run sleeps at most before it asks IsIdle again.
constexpr DWORD kIdleLookMs = 20;
}  // namespace

int CWinApp::Run() {
  // Decided once at the start; showing or hiding the window later does not switch the loop between
  // its two modes.
  const bool onScreen = win32::OnDisplay() && m_pMainWnd && m_pMainWnd->IsShown();
  for (;;) {
    AfxPumpMessages();
    // On screen the loop ends only when exit has been requested; headless it ends once no posted
    // calls are pending and IsIdle reports true.
    if (onScreen ? exitRequested_ : AfxPendingCalls() == 0 && IsIdle()) break;
    // On a display the thread sleeps until something happens (an event, a
    // posted call). Headless it waits for the work to end: it sleeps until a
    // message arrives, but looks again after a while, because the work may
    // end unannounced (a script's thread, or a job that posted its last
    // call before it ended).
    if (onScreen) {
      WaitMessage();
    } else {
      win32::WaitMessageFor(kIdleLookMs);
    }
  }
  // One last pump delivers messages posted during the final pass; ExitInstance's result becomes
  // Run's result.
  AfxPumpMessages();
  return ExitInstance();
}

namespace {
// Matches "/name" or "-name" exactly, ignoring case: "-embedding" matches "Embedding", but
// "/Embed" and "/Embeddings" do not.
bool SwitchIs(const std::string& argument, const char* name) {
  if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return false;
  const std::string rest = argument.substr(1);
  if (rest.size() != std::strlen(name)) return false;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(rest[i])) !=
        std::tolower(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return true;
}
}  // namespace

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  // Only the first argument that is not a switch becomes the file to open; later ones and unknown
  // switches are ignored.
  for (const std::string& argument : arguments_) {
    if (SwitchIs(argument, "Embedding")) {
      info.m_bRunEmbedded = TRUE;
    } else if (SwitchIs(argument, "Automation")) {
      info.m_bRunAutomated = TRUE;
    } else if (!argument.empty() && argument[0] != '/' && argument[0] != '-' &&
               info.m_strFileName.empty()) {
      info.m_strFileName = argument;
      info.m_nShellCommand = CCommandLineInfo::FileOpen;
    }
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  // Without a document template every shell command fails.
  if (!template_) return FALSE;
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      return template_->OpenDocumentFile(nullptr) ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
      // As the File menu opens it; a document that cannot be opened still
      // leaves the window up.
      if (!OnFileOpen(info.m_strFileName.c_str())) {
        commandLineOpenFailed_ = true;
        // A failed open counts as success only when a frame exists to stay on screen; the flag
        // records the failure either way.
        return template_->Frame() ? TRUE : FALSE;
      }
      return TRUE;
    default:
      // Other shell commands need no action and succeed.
      return TRUE;
  }
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* docTemplate) { template_.reset(docTemplate); }
void CWinApp::CloseDocTemplate() { template_.reset(); }

BOOL CWinApp::OnCommand(UINT command) {
  switch (command) {
    case ID_FILE_NEW:
      OnFileNew();
      return TRUE;
    case ID_FILE_OPEN:
      OnFileOpen();
      return TRUE;
    case ID_FILE_SAVE:
      OnFileSave();
      return TRUE;
    case ID_FILE_SAVE_AS:
      OnFileSaveAs();
      return TRUE;
    case ID_APP_EXIT:
      OnAppExit();
      return TRUE;
    default:
      break;
  }
  // The whole block of 16 recent-file IDs is consumed even past the list's end. The path is copied
  // first because a successful open reorders recentFiles_, and a reference into it would no longer
  // be valid.
  if (command >= ID_FILE_MRU_FILE1 && command < ID_FILE_MRU_FILE1 + 16) {
    const size_t entry = command - ID_FILE_MRU_FILE1;
    if (entry < recentFiles_.size()) OnFileOpen(std::string(recentFiles_[entry]).c_str());
    return TRUE;
  }
  return FALSE;
}

bool CWinApp::IsCommandHandled(UINT command) const {
  switch (command) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_APP_EXIT:
      return true;
    default:
      // Unlike OnCommand, a recent-file ID counts as handled only while the list has that entry;
      // the subtraction is evaluated only after the >= check, so it cannot wrap.
      return command >= ID_FILE_MRU_FILE1 && command - ID_FILE_MRU_FILE1 < recentFiles_.size();
  }
}

void CWinApp::OnFileNew() {
  if (template_) template_->OpenDocumentFile(nullptr);
}

BOOL CWinApp::OnFileOpen(const char* path) {
  // A missing template or null path fails silently; a failed open shows the name converted to
  // Latin-1, and only a successful open is added to the recent list.
  if (!template_ || !path) return FALSE;
  if (!template_->OpenDocumentFile(path)) {
    const std::string name = velto::text::FileNameToLatin1(path);
    AfxMessageBox((kOpenFailedText + name + ".").c_str(), m_pszAppName.c_str());
    return FALSE;
  }
  AddToRecentFileList(path);
  return TRUE;
}

void CWinApp::EnableControlContainer() { mfc::internal::Record("EnableControlContainer"); }
void CWinApp::Enable3dControls() { mfc::internal::Record("Enable3dControls"); }
void CWinApp::SetRegistryKey(const char* key) {
  registryKey_ = key ? key : "";
  mfc::internal::Record("SetRegistryKey " + registryKey_);
}

void CWinApp::LoadStdProfileSettings(int recentFiles) {
  mfc::internal::Record("LoadStdProfileSettings " + std::to_string(recentFiles));
  // A negative count is clamped to 0, which turns AddToRecentFileList into a no-op.
  recentFileCount_ = std::max(0, recentFiles);
  recentFiles_ = mfc::internal::ReadRecentFiles(SettingsPath(), recentFileCount_);
}

void CWinApp::AddToRecentFileList(const std::string& path) {
  if (recentFileCount_ <= 0) return;
  std::error_code error;
  // The path is made absolute and normalized so one file reached by different relative names gives
  // one entry; if that fails the path is kept as given. With room for 4 and [a,b,c,d], opening c
  // gives [c,a,b,d], then opening e gives [e,c,a,b].
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const std::string entry = error ? path : absolute.lexically_normal().string();
  recentFiles_.erase(std::remove(recentFiles_.begin(), recentFiles_.end(), entry),
                     recentFiles_.end());
  recentFiles_.insert(recentFiles_.begin(), entry);
  if (recentFiles_.size() > static_cast<size_t>(recentFileCount_)) {
    recentFiles_.resize(static_cast<size_t>(recentFileCount_));
  }
  mfc::internal::WriteRecentFiles(SettingsPath(), recentFiles_);
}

void CWinApp::BeginWaitCursor() {
  // Calls nest: only the first Begin shows the wait cursor and only the matching last End restores
  // the arrow; an End with no Begin is ignored.
  if (waitCursorCount_++ == 0) SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void CWinApp::EndWaitCursor() {
  if (waitCursorCount_ > 0 && --waitCursorCount_ == 0) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

std::string CWinApp::RecentFileShown(size_t entry) const {
  // An entry past the list's end gives an empty string.
  return entry < recentFiles_.size() ? velto::text::FileNameToLatin1(recentFiles_[entry]) : "";
}

std::string CWinApp::SettingsPath() const {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home && *home ? home : ".") + "/.config";
  }
  return folder + "/velto/" + (registryKey_.empty() ? "Velto" : registryKey_) + "/" +
         m_pszAppName + ".ini";
}

void CWinApp::OnFileOpen() {
  CFileDialog dialog(TRUE, m_fileFilter);
  // Cancelling the dialog leaves everything as it was.
  if (dialog.DoModal() == IDOK) OnFileOpen(dialog.GetPathName().c_str());
}

BOOL CWinApp::OnFileSave() {
  CDocument* doc = template_ ? template_->Document() : nullptr;
  if (!doc) return FALSE;
  // A document that has never been saved goes through Save As.
  if (doc->GetPathName().empty()) return OnFileSaveAs();
  return doc->OnSaveDocument(doc->GetPathName().c_str());
}

BOOL CWinApp::OnFileSaveAs() {
  CDocument* doc = template_ ? template_->Document() : nullptr;
  if (!doc) return FALSE;
  CFileDialog dialog(FALSE, m_fileFilter);
  if (dialog.DoModal() != IDOK) return FALSE;
  const std::string path = dialog.GetPathName();
  // The document's path and the recent list change only after the save succeeds.
  if (!doc->OnSaveDocument(path.c_str())) return FALSE;
  doc->SetPathName(path);
  AddToRecentFileList(path);
  return TRUE;
}

BOOL AfxOleInit() {
  mfc::internal::Record("AfxOleInit");
  // The call is recorded, then the configured result is returned.
  return oleInitResult;
}

void COleTemplateServer::ConnectTemplate(const char* classId, CSingleDocTemplate*, BOOL multi) {
  // multi is recorded as its integer value.
  mfc::internal::Record(std::string("ConnectTemplate ") + classId + " " + std::to_string(multi));
}
void COleTemplateServer::UpdateRegistry(int type) {
  mfc::internal::Record("UpdateRegistry " + std::to_string(type));
}
BOOL COleObjectFactory::RegisterAll() {
  mfc::internal::Record("RegisterAll");
  return TRUE;
}
void COleObjectFactory::UpdateRegistryAll() { mfc::internal::Record("UpdateRegistryAll"); }
