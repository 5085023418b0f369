// The application object: start-up helpers, the command line, the headless
// run loop, the File commands, and the automation server's registration
// (recorded only).
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {
BOOL oleInitResult = TRUE;
CWinApp* theApp = nullptr;
}  // namespace

void mfc::test::SetOleInitResult(BOOL result) { oleInitResult = result; }

CWinApp::CWinApp() { theApp = this; }

CWinApp::~CWinApp() {
  template_.reset();
  if (theApp == this) theApp = nullptr;
}

CWinApp* AfxGetApp() { return theApp; }

int CWinApp::Run() {
  for (;;) {
    AfxPumpMessages();
    if (AfxPendingCalls() == 0 && IsIdle()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  AfxPumpMessages();
  return ExitInstance();
}

namespace {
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
  if (!template_) return FALSE;
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      return template_->OpenDocumentFile(nullptr) ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
      // A document that cannot be opened still leaves the window up.
      if (!template_->OpenDocumentFile(info.m_strFileName.c_str())) {
        return template_->Frame() ? TRUE : FALSE;
      }
      return TRUE;
    default:
      return TRUE;
  }
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* docTemplate) { template_.reset(docTemplate); }
void CWinApp::CloseDocTemplate() { template_.reset(); }
void CWinApp::OnFileNew() {
  if (template_) template_->OpenDocumentFile(nullptr);
}
void CWinApp::OnFileOpen(const char* path) {
  if (template_) template_->OpenDocumentFile(path);
}
void CWinApp::EnableControlContainer() { mfc::internal::Record("EnableControlContainer"); }
void CWinApp::Enable3dControls() { mfc::internal::Record("Enable3dControls"); }
void CWinApp::SetRegistryKey(const char* key) { mfc::internal::Record(std::string("SetRegistryKey ") + key); }
void CWinApp::LoadStdProfileSettings(int recentFiles) {
  mfc::internal::Record("LoadStdProfileSettings " + std::to_string(recentFiles));
}

void CWinApp::OnFileOpen() {
  CFileDialog dialog(TRUE);
  if (dialog.DoModal() == IDOK) OnFileOpen(dialog.GetPathName().c_str());
}

BOOL CWinApp::OnFileSaveAs() {
  CDocument* doc = template_ ? template_->Document() : nullptr;
  if (!doc) return FALSE;
  CFileDialog dialog(FALSE);
  if (dialog.DoModal() != IDOK) return FALSE;
  return doc->OnSaveDocument(dialog.GetPathName().c_str());
}

BOOL AfxOleInit() {
  mfc::internal::Record("AfxOleInit");
  return oleInitResult;
}

void COleTemplateServer::ConnectTemplate(const char* classId, CSingleDocTemplate*, BOOL multi) {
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
