// Documents and the single-document template.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"
#include "platform/text/latin1.h"

#include <algorithm>
#include <string>
#include <vector>

// A view added twice is listed twice and hears each update twice.
void CDocument::AddView(CView* view) {
  views_.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  // Runs over a copy, so an OnUpdate that adds or removes views cannot spoil the loop.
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
  // Only the first call makes the document, frame and view; later calls reuse them. If the frame
  // fails to load, both are deleted and the next call starts over.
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
  // A failed open or new leaves the document and frame in place.
  if (!done) return nullptr;
  if (path) {
    document_->SetPathName(path);
  } else {
    // SetPathName keeps the old title for an empty path, so the title is set here.
    document_->SetPathName("");
    document_->SetTitle(kUntitled);
  }
  return document_;
}

void CDocument::SetPathName(const std::string& path) {
  path_ = path;
  // The title is the part after the last '/': "/tmp/a/notes.txt" gives "notes.txt"; a path without
  // '/' is used whole.
  if (!path.empty()) {
    const size_t slash = path.find_last_of('/');
    SetTitle(velto::text::FileNameToLatin1(slash == std::string::npos ? path
                                                                       : path.substr(slash + 1)));
  }
}

void CDocument::SetTitle(const std::string& title) {
  title_ = title;
  // Only the first view whose parents reach a top-level frame has that frame's title redrawn; with
  // no views only the title is kept.
  for (CView* view : views_) {
    for (CWnd* w = view; w; w = w->GetParent()) {
      if (auto* frame = dynamic_cast<CFrameWnd*>(w); frame && !frame->GetParent()) {
        frame->OnUpdateFrameTitle();
        return;
      }
    }
  }
}
