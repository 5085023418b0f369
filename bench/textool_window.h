// The texture tool's main frame with a new document, made on the calling
// thread (the user-interface thread) in a scratch folder where the log
// lands; headless by default, on the screen when DISPLAY is set.
#pragma once

#include "textool/resources.h"
#include "textool/views.h"
#include "textool/vtexdoc.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

struct TextoolWindow {
  std::unique_ptr<CSingleDocTemplate> docTemplate;
  CMainFrame* frame = nullptr;
  CVtexDoc* doc = nullptr;
  std::string folder;

  TextoolWindow() {
    char pattern[] = "/tmp/textool_bench_XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    folder = pattern;
    AfxSetUiThread();
    RegisterVtexResources();
    docTemplate = std::make_unique<CSingleDocTemplate>(
        128, [] { return new CVtexDoc; }, [] { return new CMainFrame; },
        [] { return new CVtexView; });
    if (!docTemplate->OpenDocumentFile(nullptr)) std::abort();
    frame = static_cast<CMainFrame*>(docTemplate->Frame());
    doc = static_cast<CVtexDoc*>(docTemplate->Document());
    frame->ShowWindow(SW_SHOWNORMAL);
    AfxPumpMessages();
  }
  ~TextoolWindow() {
    docTemplate.reset();
    if (chdir("/") == 0) std::filesystem::remove_all(folder);
  }
};
