// What both exporters do with their errors and their output file.
#pragma once

#include "base/datafile.h"

#include <functional>
#include <new>
#include <string>

// A box captioned "Error" over the host's active window.
void ShowExportError(const std::string& text);

// Opens path for binary writing and has write fill the file. A file that
// cannot be created (or a null path) and a write that failed are reported
// with a box naming the path; the exporters still give the host 1. When a
// block cannot be had while the file is written, the part written is
// dropped (a file that was there keeps its old content) and std::bad_alloc
// goes on to the caller.
void WriteExportFile(const char* path, const std::function<void(V_ODataFile&)>& write);

// The box for an export that ran out of memory, naming path. Allocates
// nothing of its own.
void ShowOutOfMemory(const char* path) noexcept;

// Runs an export to path. When a block cannot be had anywhere in it, release
// frees what the export had built, the box of ShowOutOfMemory is shown and
// nothing escapes to the host, which is never written half a file.
template <class Export, class Release>
void RunExport(const char* path, Export&& exportToPath, Release&& release) noexcept {
  try {
    exportToPath();
  } catch (const std::bad_alloc&) {
    try {
      release();
    } catch (const std::bad_alloc&) {  // what could not be released goes with the next export
    }
    ShowOutOfMemory(path);
  }
}
