// What a shared library exports, read from its dynamic symbol table, and
// what it holds, read from its full symbol table, for tests that check a
// build's exports and contents.
#pragma once

#include <cstdint>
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

struct DefinedSymbol {
  std::string name;  // as stored (mangled)
  uint64_t value;    // the address in the file; added to the load base when loaded
};

// Every defined symbol of the full symbol table (.symtab), local ones
// included: what the file holds, whether it exports it or not. False (and
// out empty) when the file cannot be read or has no such table (stripped).
bool ReadDefinedSymbols(const std::string& path, std::vector<DefinedSymbol>& out);

// The readable form of a mangled name ("V_Name::operator+=(char)"); the name
// itself when it is not a mangled C++ name.
std::string Demangle(const std::string& name);

}  // namespace velto::testing
