// The line a dropped script file puts into the console's input pane:
// execfile("path"), the path written as a string literal of the language, so
// that any path (quotes, backslashes, control characters) reaches execfile
// unchanged. Other bytes, Latin-1 ones too, stand as they are.
#pragma once

#include <string>

namespace velto::console {

std::string ExecfileLine(const char* path);

}  // namespace velto::console
