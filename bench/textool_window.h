// The texture tool's main frame with a new document, made on the calling
// thread (the user-interface thread) in a scratch folder where the log
// lands; headless by default, on the screen when DISPLAY is set.
#pragma once

#include "base/bitmap.h"
#include "base/color.h"
#include "textool/resources.h"
#include "textool/views.h"
#include "textool/vtexdoc.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// A size x size Palette bitmap of a gradient.
inline V_BitMap GradientBitmap(int size) {
  V_Pal pal;
  for (int i = 0; i < 256; ++i) {
    pal.SetRed(i, i / 4);
    pal.SetGreen(i, 63 - i / 4);
    pal.SetBlue(i, 20);
  }
  V_BitMap b(V_BMT_Palette, size, size, &pal);
  const size_t side = static_cast<size_t>(size);
  for (size_t k = 0; k < side * side; ++k) {
    b.pixels[k] = static_cast<unsigned char>((k % side + k / side) & 0xFF);
  }
  return b;
}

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
