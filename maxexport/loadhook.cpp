// The loaded plug-in's stand-in for the entry function calls the loader
// makes: once when the library is loaded (process attach) and once when it
// is unloaded (process detach), with the library's base address as its
// module handle.
#include "maxexport/plugin.h"

#include <dlfcn.h>

namespace {

constexpr DWORD kProcessDetach = 0;
constexpr DWORD kProcessAttach = 1;

HINSTANCE OwnModule() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&OwnModule), &info)) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void OnLoad() { DllMain(OwnModule(), kProcessAttach, nullptr); }

__attribute__((destructor)) void OnUnload() { DllMain(OwnModule(), kProcessDetach, nullptr); }

}  // namespace
