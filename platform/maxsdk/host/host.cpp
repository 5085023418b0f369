/*
 * Loads an exporter plugin as a shared library, resolves its four Lib entry points, then walks its
 * class descriptors to find, list or run scene exporters. A Plugin owns the library handle and the
 * resolved functions, and Load must succeed before any class is asked for. Each exporter is built
 * fresh from its descriptor whenever it is needed and deleted again at the end of that call, so no
 * exporter instance outlives one call.
 */
#include "platform/maxsdk/host/host.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdio>
#include <memory>

namespace maxsdk::host {

namespace {

// Casts the dlsym result to the entry point's function type; on a miss it records the missing
// name, so in Load's chain the error names the first export that is absent.
template <class F>
bool Find(void* handle, const char* name, F* out, std::string* error) {
  *out = reinterpret_cast<F>(dlsym(handle, name));
  if (!*out) *error = std::string("no export ") + name;
  return *out != nullptr;
}

// Only descriptors whose super class is the scene-export one are created, which is what makes the
// static_cast below valid; anything else, including null, gives null.
std::unique_ptr<SceneExport> MakeExporter(ClassDesc* desc) {
  if (!desc || desc->SuperClassID() != kSceneExportSuperClass) return nullptr;
  return std::unique_ptr<SceneExport>(static_cast<SceneExport*>(desc->Create(FALSE)));
}

}  // namespace

Plugin::~Plugin() { Unload(); }

// The function pointers are cleared along with the handle so none point into a library that
// dlclose may unmap.
void Plugin::Unload() {
  describe = nullptr;
  count = nullptr;
  classAt = nullptr;
  version = nullptr;
  if (handle) dlclose(handle);
  handle = nullptr;
}

bool Plugin::Load(const std::string& file) {
  Unload();
  error.clear();
  // RTLD_NOW resolves every symbol up front, so a plugin with an unresolved dependency fails here
  // rather than on its first call; RTLD_LOCAL keeps its symbols from serving other libraries.
  handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "cannot load " + file;
    return false;
  }
  if (Find(handle, "LibDescription", &describe, &error) &&
      Find(handle, "LibNumberClasses", &count, &error) &&
      Find(handle, "LibClassDesc", &classAt, &error) &&
      Find(handle, "LibVersion", &version, &error)) {
    return true;
  }
  // A library that lacks any of the four exports is closed again, leaving the plugin empty with
  // the error set.
  Unload();
  return false;
}

// Builds a throwaway exporter for each class to ask for its first extension only; the comparison
// ignores case, so "MAX" finds "max", and the first matching class wins.
ClassDesc* Plugin::ExporterFor(const std::string& ext) const {
  for (int i = 0; i < NumberClasses(); ++i) {
    std::unique_ptr<SceneExport> e = MakeExporter(Class(i));
    if (e && e->ExtCount() > 0 && strcasecmp(e->Ext(0), ext.c_str()) == 0) return Class(i);
  }
  return nullptr;
}

std::vector<std::string> DescribeClasses(const Plugin& plugin) {
  std::vector<std::string> lines;
  for (int i = 0; i < plugin.NumberClasses(); ++i) {
    ClassDesc* desc = plugin.Class(i);
    char line[512];
    if (!desc) {
      std::snprintf(line, sizeof line, "%d: (no class)", i);
      lines.push_back(line);
      continue;
    }
    const Class_ID id = desc->ClassID();
    int n = std::snprintf(line, sizeof line, "%d: %s, class (0x%08X, 0x%08X), super class 0x%X, %s",
                          i, desc->ClassName(), id.First(), id.Second(), desc->SuperClassID(),
                          desc->Category());
    std::unique_ptr<SceneExport> e = MakeExporter(desc);
    // snprintf returns the length it wanted to write, so the suffix is appended only when the
    // first part fit; on truncation line + n would point past the buffer.
    if (e && n > 0 && n < static_cast<int>(sizeof line)) {
      std::snprintf(line + n, sizeof line - n, ": .%s \"%s\" (\"%s\"), version %u",
                    e->ExtCount() > 0 ? e->Ext(0) : "", e->LongDesc(), e->ShortDesc(),
                    e->Version());
    }
    lines.push_back(line);
  }
  return lines;
}

// Returns 0 when the descriptor is not an exporter, otherwise whatever the exporter's DoExport
// returns.
int ExportScene(ClassDesc* exporter, IScene* scene, const std::string& path) {
  std::unique_ptr<SceneExport> e = MakeExporter(exporter);
  if (!e) return 0;
  ExpInterface ei(scene);
  return e->DoExport(path.c_str(), &ei, nullptr, TRUE);
}

}  // namespace maxsdk::host
