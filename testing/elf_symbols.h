// What a shared library exports, read from its dynamic symbol table, for
// tests that check a build's exports.
#pragma once

#include <string>
#include <vector>

namespace velto::testing {

struct ExportedSymbol {
  std::string name;     // as stored (mangled)
  std::string version;  // the version node it is bound to; "" when none
};

// The defined global and weak symbols of default or protected visibility in
// the dynamic symbol table of an ELF64 file. False (and out empty) when the
// file cannot be read or is not such a file.
bool ReadExportedSymbols(const std::string& path, std::vector<ExportedSymbol>& out);

// The readable form of a mangled name ("V_Name::operator+=(char)"); the name
// itself when it is not a mangled C++ name.
std::string Demangle(const std::string& name);

}  // namespace velto::testing
