#include "maxexport/exportfile.h"

#include "platform/win32/win32.h"

void ShowExportError(const std::string& text) {
  MessageBoxA(GetActiveWindow(), text.c_str(), "Error", MB_OK);
}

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
