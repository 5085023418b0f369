// Documents and the single-document template.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <algorithm>
#include <vector>

void CDocument::AddView(CView* view) {
  views_.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  for (CView* view : std::vector<CView*>(views_)) {
    if (view != sender) view->OnUpdate(sender, hint, hintObject);
  }
}

CSingleDocTemplate::CSingleDocTemplate(UINT id, std::function<CDocument*()> newDocument,
                                       std::function<CFrameWnd*()> newFrame,
                                       std::function<CView*()> newView)
    : resource(id), newDocument_(std::move(newDocument)), newFrame_(std::move(newFrame)),
      newView_(std::move(newView)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == frame_) app->m_pMainWnd = nullptr;
  delete frame_;  // its views leave the document first
  delete document_;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path) {
  if (!document_) {
    document_ = newDocument_();
    frame_ = newFrame_();
    CCreateContext context{document_, newView_};
    if (!frame_->LoadFrame(resource, &context)) {
      delete frame_;
      frame_ = nullptr;
      delete document_;
      document_ = nullptr;
      return nullptr;
    }
    if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = frame_;
    for (CView* view : std::vector<CView*>(document_->Views())) view->OnInitialUpdate();
  }
  const BOOL done = path ? document_->OnOpenDocument(path) : document_->OnNewDocument();
  return done ? document_ : nullptr;
}
