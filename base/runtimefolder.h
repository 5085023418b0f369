// Where the project's programs find the files they load at run time (a
// scripting module, the export plug-in): in the build tree, the lib folder
// beside the program's bin folder; in an installed tree, a folder given
// relative to the program's own place, so that the tree works under any
// prefix and after it has been moved.
#pragma once

#include <filesystem>
#include <system_error>

namespace velto {

// The folder of the running program; empty when /proc cannot tell it.
inline std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

// The folder that holds file (a name relative to that folder): the lib
// folder beside the program's bin folder when file is there; otherwise
// installed (relative to the program's folder, or absolute) when the program
// was built with an installed place (null: none). "lib" when the program's
// place cannot be told.
inline std::filesystem::path RuntimeFolder(const std::filesystem::path& file,
                                           const char* installed) {
  const std::filesystem::path program = ProgramFolder();
  if (program.empty()) return "lib";
  const std::filesystem::path lib = program.parent_path() / "lib";
  std::error_code error;
  if (!installed || std::filesystem::exists(lib / file, error)) return lib;
  return program / installed;
}

// The folder of the scripting module file module for the program that
// includes this: the rule above, with the installed module folder the
// program was built with (VELTO_INSTALLED_MODULE_FOLDER), if any.
inline std::filesystem::path ModuleFolder(const std::filesystem::path& module) {
#ifdef VELTO_INSTALLED_MODULE_FOLDER
  return RuntimeFolder(module, VELTO_INSTALLED_MODULE_FOLDER);
#else
  return RuntimeFolder(module, nullptr);
#endif
}

}  // namespace velto
