// The interpreter as the input library sees it: four calls that the scripting
// module Vctrlc installs when it starts. The library itself never calls the
// interpreter, so it links no libpython and its tests need no interpreter
// (they install hooks of their own).
#pragma once

#include "input/api.h"

struct _object;
typedef struct _object PyObject;

struct ScriptHooks {
  // Takes and drops one reference to a callable.
  void (*hold)(PyObject* callable);
  void (*release)(PyObject* callable);
  // Calls callable(name, first, second) under the interpreter's lock, with a
  // reference of its own held during the call; a raising callable is reported
  // and its error cleared.
  void (*call)(PyObject* callable, const char* name, float first, float second);
};

// Installs the hooks (null: none; then no callable can be held).
VELTO_INPUT_API void SetScriptHooks(const ScriptHooks* hooks);
VELTO_INPUT_API const ScriptHooks* GetScriptHooks();
