/*
 * Builds the console line execfile("path"), backslash-escaping quotes and backslashes and writing
 * control bytes as \x escapes, so the path reaches execfile unchanged.
 */
#include "console/execfile_line.h"

std::string velto::console::ExecfileLine(const char* path) {
  static const char kHex[] = "0123456789abcdef";
  std::string line = "execfile(\"";
  for (const char* p = path; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\\' || c == '"') {
      line += '\\';
      line += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      // A tab (0x09) becomes \x09: high nibble, then low.
      line += "\\x";
      line += kHex[c >> 4];
      line += kHex[c & 15];
    } else {
      line += static_cast<char>(c);
    }
  }
  line += "\")";
  return line;
}
