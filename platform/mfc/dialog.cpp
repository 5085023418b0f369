// Modal dialogs (recorded), file dialogs (answered by tests) and message
// boxes.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {
std::mutex dialogLock;
std::vector<std::optional<std::string>> dialogAnswers;
}  // namespace

void mfc::test::AnswerFileDialog(std::optional<std::string> path) {
  std::lock_guard<std::mutex> lock(dialogLock);
  dialogAnswers.push_back(std::move(path));
}

int CFileDialog::DoModal() {
  std::lock_guard<std::mutex> lock(dialogLock);
  mfc::internal::Record(open_ ? "FileDialog open" : "FileDialog save");
  if (dialogAnswers.empty()) return IDCANCEL;
  std::optional<std::string> answer = std::move(dialogAnswers.front());
  dialogAnswers.erase(dialogAnswers.begin());
  if (!answer) return IDCANCEL;
  path_ = *answer;
  return IDOK;
}

int CDialog::DoModal() {
  mfc::internal::Record("DoModal " + std::to_string(resource_));
  return IDOK;
}

int AfxMessageBox(const char* text, const char* caption) {
  CWinApp* app = AfxGetApp();
  HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  return MessageBoxA(owner, text, caption, MB_OK);
}
