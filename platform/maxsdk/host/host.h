// The modeller host around the plug-in stand-in: loads an export plug-in by
// file name, enumerates its classes through the four library exports, and
// runs a scene exporter on a scene, as the modeller's export command does.
#pragma once

#include "platform/maxsdk/maxsdk.h"

#include <string>
#include <vector>

namespace maxsdk::host {

class Plugin {
public:
  Plugin() = default;
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // Loads the library file and finds its four exports; false (with the
  // reason in Error) when it cannot be loaded or lacks one. A library loaded
  // before is let go first; a failed load leaves the plug-in unloaded.
  bool Load(const std::string& file);
  const std::string& Error() const { return error; }

  // Unloaded, the plug-in offers no classes, an empty description and
  // version 0.
  const char* Description() const { return describe ? describe() : ""; }
  int NumberClasses() const { return count ? count() : 0; }
  ClassDesc* Class(int i) const { return classAt ? classAt(i) : nullptr; }
  unsigned long Version() const { return version ? version() : 0; }

  // The scene exporter whose first extension is ext (any letter case); null
  // when the plug-in has none.
  ClassDesc* ExporterFor(const std::string& ext) const;

private:
  void Unload();

  void* handle = nullptr;
  std::string error;
  const char* (*describe)() = nullptr;
  int (*count)() = nullptr;
  ClassDesc* (*classAt)(int) = nullptr;
  unsigned long (*version)() = nullptr;
};

// One line per class of the plug-in: index, name, class id, super class,
// category and, for scene exporters, extension, description and version.
std::vector<std::string> DescribeClasses(const Plugin& plugin);

// Creates an exporter of the class, has it export the scene to path and
// destroys it; gives what DoExport gave.
int ExportScene(ClassDesc* exporter, IScene* scene, const std::string& path);

}  // namespace maxsdk::host
