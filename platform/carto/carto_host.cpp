// carto_host: the map editor program around the stand-in, for running
// scripts against it.
//
//   carto_host SCRIPT [MODULE_FOLDER]
//
// Starts the interpreter, loads the scripting module Cartox from
// MODULE_FOLDER (by default the lib folder beside the program's bin folder, or
// the installed module folder for an installed program)
// and files it with the module's host entry initCartox, as the editor does
// when it starts. Then it runs SCRIPT and prints the map the script left.
// sys.exit() in the script ends the script, not the program: the map is
// printed all the same. Exit status 0 when the script ran to its end or left
// by sys.exit() with no code or 0, 1 otherwise (an error, or another exit
// code; a text given to sys.exit() goes to standard error).
#include "base/commandline.h"
#include "base/runtimefolder.h"
#include "base/script/pyref.h"
#include "base/script/python.h"
#include "base/script/scriptfile.h"
#include "platform/carto/carto.h"
#include "platform/crt/crt.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The editor's own view of the map, read through its exports.
void PrintMap() {
  const int32_t count = NumSectors();
  std::printf("map: %d sector%s, %d selected\n", count, count == 1 ? "" : "s",
              NumSelectedSectors());
  for (int32_t index = 0; index < count; ++index) {
    const int32_t serial = SectorI(index);
    const char* name = GetTextPropertyBySerial(3, serial, 0);
    const char* atmosphere = GetTextPropertyBySerial(2, serial, 0);
    std::printf("  %s: %d vertices, floor %g, roof %g, groups 0x%x, atmosphere %s\n",
                name ? name : "?", GetIntPropertyBySerial(1, serial, 0),
                GetFloatPropertyBySerial(0, serial, 0), GetFloatPropertyBySerial(1, serial, 0),
                static_cast<unsigned>(GetIntPropertyBySerial(16, serial, 0)),
                atmosphere ? atmosphere : "?");
  }
}

// Loads the module file and calls its host entry; false when either fails.
bool LoadModule(const std::filesystem::path& folder, void** handle) {
  const std::filesystem::path file = folder / ("Cartox" VELTO_PYTHON_EXTENSION_SUFFIX);
  *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!*handle) {
    std::fprintf(stderr, "carto_host: cannot load %s: %s\n", file.c_str(), dlerror());
    return false;
  }
  auto* init = reinterpret_cast<void (*)()>(dlsym(*handle, "initCartox"));
  if (!init) {
    std::fprintf(stderr, "carto_host: %s has no initCartox\n", file.c_str());
    return false;
  }
  init();
  if (PyErr_Occurred()) {
    PyErr_Print();
    return false;
  }
  return true;
}

using velto::script::PyRef;

enum class ScriptEnd { kFailed, kEnded, kExitedWithFailure };

// Runs the script in __main__, as the interpreter runs a file (read and
// compiled whole first: a NUL byte or a bad encoding is a SyntaxError and
// runs nothing), except that sys.exit() ends only the script.
ScriptEnd RunScript(const char* path) {
  std::FILE* file = crt::OpenForReading(path, "rb");
  if (!file) {
    std::fprintf(stderr, "carto_host: cannot open the script %s: %s\n", path,
                 std::strerror(errno));
    return ScriptEnd::kFailed;
  }
  PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));  // borrowed
  const PyRef name(PyUnicode_DecodeFSDefault(path));
  if (!globals || !name || PyDict_SetItemString(globals, "__file__", name.get()) != 0) {
    std::fclose(file);
    PyErr_Print();
    return ScriptEnd::kFailed;
  }
  const PyRef result(velto::script::RunScriptFile(file, path, globals));
  std::fclose(file);
  std::fflush(stdout);
  if (result) return ScriptEnd::kEnded;
  if (PyErr_ExceptionMatches(PyExc_SystemExit)) {
    return velto::script::TakeExitStatus() == 0 ? ScriptEnd::kEnded
                                                : ScriptEnd::kExitedWithFailure;
  }
  PyErr_Print();
  return ScriptEnd::kFailed;
}

const char kUsage[] =
    "usage: carto_host SCRIPT [MODULE_FOLDER]\n"
    "Runs SCRIPT inside the map editor stand-in with the module Cartox (from\n"
    "MODULE_FOLDER, by default the one installed with the program) and prints the\n"
    "map the script left. Exit status 0 when the script ran to its end or left by\n"
    "sys.exit() with no code or 0, 1 otherwise (a script that cannot be read or\n"
    "compiled runs not at all). \"--\" ends the options.\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> operands;
  if (const int status = velto::ReadOperands(argc, argv, "carto_host", kUsage, 1, 2, &operands);
      status >= 0) {
    return status;
  }
  const std::filesystem::path folder =
      operands.size() == 2 ? std::filesystem::path(operands[1])
                           : velto::ModuleFolder("Cartox" VELTO_PYTHON_EXTENSION_SUFFIX);

  Py_Initialize();
  void* module = nullptr;
  const ScriptEnd end =
      LoadModule(folder, &module) ? RunScript(operands[0].c_str()) : ScriptEnd::kFailed;
  std::fflush(stdout);
  if (end != ScriptEnd::kFailed) PrintMap();
  bool ran = end == ScriptEnd::kEnded;
  if (Py_FinalizeEx() < 0) ran = false;
  if (module) dlclose(module);
  return ran ? 0 : 1;
}
