// The five functions that the program exports by name for the module Vtexxc,
// which binds to them when a script imports it. They run on the thread of the
// calling script: the user-interface thread for the start script (each then
// first serves what waits for that thread, so the views follow a script that
// polls the tool), or a thread the script started. None of them waits for
// the user-interface thread.
#include "base/DEBUG/message.h"
#include "platform/mfc/mfc.h"
#include "textool/app.h"
#include "textool/bitmapdata.h"
#include "textool/mainwindow.h"
#include "textool/vtexdoc.h"

#include <cstring>

#define VTEX_EXPORT extern "C" __attribute__((visibility("default"), used))

namespace {

CVtexDoc* ServeAndGetDocument() {
  if (AfxIsUiThread()) AfxPumpMessages();
  return GetActiveVtexDoc();
}

struct FormatRow {
  const char* name;
  int (CVtexDoc::*process)(int, BitmapData**);
};
// Compared case-sensitively, in this order.
constexpr FormatRow kFormats[] = {
    {"Palette", &CVtexDoc::ProcessPalette},
    {"PaletteAlpha", &CVtexDoc::ProcessPaletteAlpha},
    {"Alpha", &CVtexDoc::ProcessAlpha},
    {"TrueColour", &CVtexDoc::ProcessTrueColour},
    {"TrueColourAlpha", &CVtexDoc::ProcessTrueColourAlpha},
};

}  // namespace

VTEX_EXPORT int _ProcessBitmaps(int n, BitmapData** list, const char* format) {
  CVtexDoc* doc = ServeAndGetDocument();
  if (!doc) return 0;
  // Callers other than the module may pass anything.
  if (!format) {
    mout << "_ProcessBitmaps() -> No format given.\n";
    return 0;
  }
  if (n < 0) {
    mout << vararg("_ProcessBitmaps() -> Negative bitmap count %d.\n", n);
    return 0;
  }
  for (const FormatRow& row : kFormats) {
    if (std::strcmp(format, row.name) == 0) return (doc->*row.process)(n, list);
  }
  mout << vararg("_ProcessBitmaps() -> Format %s not implemented.\n", format);
  return 0;
}

VTEX_EXPORT int _ShowBitmaps(int show) {
  ServeAndGetDocument();
  if (CVtexApp* app = GetVtexApp()) app->SetShowBitmaps(show ? 1 : 0);
  return 1;
}

VTEX_EXPORT int _nBitmaps() {
  CVtexDoc* doc = ServeAndGetDocument();
  return doc ? doc->GetBitmapCount() : 0;
}

VTEX_EXPORT int _SaveFile(const char* path) {
  CVtexDoc* doc = ServeAndGetDocument();
  return doc && path ? doc->SaveFile(path) : 0;
}

VTEX_EXPORT int _LoadFile(const char* path) {
  CVtexDoc* doc = ServeAndGetDocument();
  return doc && path ? doc->LoadFile(path) : 0;
}
