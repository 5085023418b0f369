// What both exporters do with their errors and their output file.
#pragma once

#include "base/datafile.h"

#include <functional>
#include <string>

// A box captioned "Error" over the host's active window.
void ShowExportError(const std::string& text);

// Opens path for binary writing and has write fill the file. A file that
// cannot be created (or a null path) and a write that failed are reported
// with a box naming the path; the exporters still give the host 1.
void WriteExportFile(const char* path, const std::function<void(V_ODataFile&)>& write);
