/*
 * Holds the two static class descriptors, the exported functions through which the host finds
 * them, and the entry function. LibClassDesc hands out pointers to the static descriptors, and
 * each Create allocates a new exporter for the host to destroy. DllMain records the module handle
 * on every call.
 */
#include "maxexport/plugin.h"

#include "maxexport/vmvexport.h"
#include "maxexport/vodexport.h"

namespace {

VodExportClassDesc vodExportDesc;
VmvExportClassDesc vmvExportDesc;

}  // namespace

HINSTANCE hInstance = nullptr;
int controlsInit = 0;

void* VodExportClassDesc::Create(BOOL) { return static_cast<SceneExport*>(new VodExport); }

void* VmvExportClassDesc::Create(BOOL) { return static_cast<SceneExport*>(new VmvExport); }

const char* LibDescription() { return "3DSMAX to Velto export lib. - Alpha 3.6"; }

int LibNumberClasses() { return 2; }

ClassDesc* LibClassDesc(int i) {
  switch (i) {
    case 0: return &vodExportDesc;
    case 1: return &vmvExportDesc;
    default: return nullptr;
  }
}

// 2000 in the high 16 bits, 5 in bits 8 to 15.
unsigned long LibVersion() { return 0x07D00500; }

BOOL DllMain(HINSTANCE module, DWORD, void*) {
  hInstance = module;
  // The load and unload hooks both call DllMain, and this flag keeps the controls from being
  // initialised a second time.
  if (!controlsInit) {
    controlsInit = 1;
    InitCustomControls(module);
    InitCommonControls();
  }
  return TRUE;
}
