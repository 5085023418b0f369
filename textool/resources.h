// The texture tool's resources: the document template's string, menu,
// accelerators and tool bar (all number 128), the commands' prompts and tool
// tips, the status bar's texts, and the automation server's registration.
#pragma once

#include "platform/mfc/mfc.h"

inline constexpr UINT kVtexResource = 128;

// What the automation server registers: the class, the document's dispatch
// interface (no methods, no properties), the document type and its name.
struct VtexRegistration {
  const char* classId;
  const char* dispatchId;
  const char* progId;
  const char* typeName;
};
inline constexpr VtexRegistration kVtexRegistration = {
    "{6A0F3C52-9D1E-4E87-B2C4-71D5E08A93F1}",
    "{C3B1E6F0-2A47-4D9B-8E15-5F0A7D2C9B63}",
    "Vtex.Document",
    "Vtex Document",
};

// The file dialogs' filter: texture packs, then every file.
inline constexpr const char kTexturePackFilter[] =
    "Paquetes de texturas (*.mmp)|*.mmp|Todos los archivos (*.*)|*.*||";

// Registers every resource above (and the About box, dialog 100) with the framework (again: replaces).
void RegisterVtexResources();
