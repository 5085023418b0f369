#include "maxexport/exportfile.h"

#include "platform/win32/win32.h"

#include <cstdio>

void ShowExportError(const std::string& text) {
  MessageBoxA(GetActiveWindow(), text.c_str(), "Error", MB_OK);
}

// A file left by std::bad_alloc is dropped by the data file itself, and a
// file that was there keeps its old content.
void WriteExportFile(const char* path, const std::function<void(V_ODataFile&)>& write) {
  V_ODataFile file(path ? path : "", 0x8000);
  if (!path || !file.OK()) {
    ShowExportError(std::string("No se puede crear el fichero: ") + (path ? path : ""));
    return;
  }
  write(file);
  file.Flush();
  if (file.WriteFailed()) ShowExportError(std::string("Error al escribir el fichero: ") + path);
}

void ShowOutOfMemory(const char* path) noexcept {
  // Formatted into a buffer of its own: memory is what the host lacks now.
  char text[1100];
  std::snprintf(text, sizeof text, "No hay memoria suficiente para exportar el fichero: %s",
                path ? path : "");
  try {
    MessageBoxA(GetActiveWindow(), text, "Error", MB_OK);
  } catch (const std::bad_alloc&) {  // the host could not show it either
  }
}
