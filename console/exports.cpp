// The library's exports for hosts (CreateConsole, DestroyConsole), the
// current console, and the scripting module Console that acts on it.
#include "console/console_internal.h"

#include "base/ptrarray.h"
#include "base/script/args.h"
#include "base/script/module.h"

#include <new>

using namespace velto::console;
using velto::script::ArgFormat;
using velto::script::ParseArgs;

namespace {

V_Console* g_current = nullptr;  // the console CreateConsole made last

// Takes the console out of `mout` when it is there under its name. Channels
// of the same name that stand before it are put back (at the end).
void Disconnect(V_Console* console) {
  PtrArray<V_MessageChannel> others(16, 0);
  for (;;) {
    V_MessageChannel* c = mout.DisconnectChannel(console->Id());
    if (!c || c == console) break;
    others.Add(c);
  }
  for (uint32_t i = 0; i < others.nelements; ++i) mout.Add(others[i]);
}

V_Console* Create(HWND parent, const char* name, int x, int y, int w, int h, int child) {
  g_current = new (std::nothrow) V_ConsoleWindow(V_Name(name), parent, x, y, w, h, child);
  return g_current;
}

// --- the module --------------------------------------------------------------

V_ConsoleWindow* Current() { return static_cast<V_ConsoleWindow*>(g_current); }

PyObject* ShowConsole(PyObject*, PyObject* args) {
  static constexpr ArgFormat<int> kFormat("i");
  int show = 0;
  if (!ParseArgs(args, kFormat, &show)) return nullptr;
  if (V_ConsoleWindow* c = Current()) {
    if (show) {
      c->Show();
    } else {
      c->Hide();
    }
  }
  Py_RETURN_NONE;
}

PyObject* ConsoleVisible(PyObject*, PyObject* args) {
  static constexpr ArgFormat<> kFormat("");
  if (!ParseArgs(args, kFormat)) return nullptr;
  V_ConsoleWindow* c = Current();
  return PyLong_FromLong(c ? c->IsVisible() : 0);
}

PyObject* ConsoleOutput(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s");
  const char* text = nullptr;
  if (!ParseArgs(args, kFormat, &text)) return nullptr;
  // The text may wait for the console window's thread, which may itself be
  // waiting for the interpreter (a typed line that sleeps or joins): the
  // interpreter is left free meanwhile. text lives in the argument tuple.
  Py_BEGIN_ALLOW_THREADS
  mout << text;
  Py_END_ALLOW_THREADS
  return PyLong_FromLong(1);
}

PyMethodDef kFunctions[] = {
    {"ShowConsole", ShowConsole, METH_VARARGS, "ShowConsole(int sw) \n Muestra/oculta la consola.\n"},
    {"ConsoleVisible", ConsoleVisible, METH_VARARGS,
     "ConsoleVisible() \n Indica si la consola es visible.\n"},
    {"ConsoleOutput", ConsoleOutput, METH_VARARGS,
     "ConsoleOutput(string texto) \n Muestra texto por la consola.\n"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "Console", nullptr, -1, kFunctions,
                       nullptr,               nullptr,   nullptr, nullptr};

}  // namespace

PyObject* velto::console::NewModule() {
  return velto::script::AddVersion(PyModule_Create(&kModule));
}

extern "C" {

#ifdef VELTO_EARLY_BUILD
V_Console* CreateConsole(HWND parent, const char* name, int x, int y, int w, int h) {
  return Create(parent, name, x, y, w, h, 0);
}
#else
V_Console* CreateConsole(HWND parent, const char* name, int x, int y, int w, int h, int child) {
  return Create(parent, name, x, y, w, h, child);
}
#endif

int DestroyConsole(V_Console* console) {
  if (!console) return 1;
  if (g_current == console) g_current = nullptr;
  // A host that forgot to disconnect it would leave `mout` a deleted channel.
  Disconnect(console);
  delete console;
  return 1;
}

void initConsole() { velto::script::InitModuleForHost("Console", NewModule); }

}  // extern "C"
