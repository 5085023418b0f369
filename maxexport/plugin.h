// The export plug-in as the modeller sees it: the two class descriptors,
// the four exported functions by which the host enumerates them, and the
// library's entry function.
//
// The host loads the library, asks LibNumberClasses and LibClassDesc for the
// descriptors (two static instances that outlive every exporter) and has a
// descriptor Create an exporter for each export; it destroys the exporter
// through its virtual destructor.
#pragma once

#include "platform/maxsdk/maxsdk.h"

#define VELTO_MAXPLUG_EXPORT extern "C" __attribute__((visibility("default")))

class VodExportClassDesc : public ClassDesc {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading = FALSE) override;
  const char* ClassName() override { return "Export2Velto"; }
  SuperClassId SuperClassID() override { return kSceneExportSuperClass; }
  Class_ID ClassID() override { return Class_ID(0x1C043DE0, 0x0658723A); }
  const char* Category() override { return "Scene Export"; }
};

// The same name as the object exporter's; the class id tells them apart.
class VmvExportClassDesc : public ClassDesc {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading = FALSE) override;
  const char* ClassName() override { return "Export2Velto"; }
  SuperClassId SuperClassID() override { return kSceneExportSuperClass; }
  Class_ID ClassID() override { return Class_ID(0x1C043DE0, 0x0658724A); }
  const char* Category() override { return "Scene Export"; }
};

VELTO_MAXPLUG_EXPORT const char* LibDescription();
VELTO_MAXPLUG_EXPORT int LibNumberClasses();
// 0: the object exporter's descriptor, 1: the animation exporter's; null otherwise.
VELTO_MAXPLUG_EXPORT ClassDesc* LibClassDesc(int i);
// The interface version the library was written for.
VELTO_MAXPLUG_EXPORT unsigned long LibVersion();

// The library's module handle, stored by every call of the entry function,
// and whether the first call has initialised the controls.
extern HINSTANCE hInstance;
extern int controlsInit;

// The entry function: stores module; the first call initialises the host's
// custom controls and the common controls. The reason is not examined; gives
// TRUE. The loaded library calls it from its load and unload hooks.
BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved);
