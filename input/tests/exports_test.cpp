// What libVctrlc_d offers its hosts: the global `InputManager`, the classes'
// members and the free helpers, under the library's own version node; and
// what it keeps to itself (no `strdup` of its own, no interpreter).
#include "testing/elf_symbols.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

using velto::testing::Demangle;
using velto::testing::ExportedSymbol;

TEST(InputLibrary, ExportsWhatHostsUse) {
  std::vector<ExportedSymbol> symbols;
  ASSERT_TRUE(velto::testing::ReadExportedSymbols(VELTO_INPUT_LIBRARY, symbols));
  std::map<std::string, std::string> readable;
  for (const ExportedSymbol& s : symbols) readable[Demangle(s.name)] = s.version;
  for (const char* name :
       {"InputManager", "V_InputManager::ProcessInput(float)", "V_InputManager::Close()",
        "V_DInputKeyb::V_DInputKeyb(HINSTANCE__*, HWND__*)",
        "V_WinMouse::V_WinMouse(bool, HINSTANCE__*, HWND__*)",
        "V_InputReader::SetState(int, int, unsigned int)", "TimeDistance(unsigned int, unsigned int)",
        "InputStrDup(char const*)", "PrintDInputError(int)", "SetScriptHooks(ScriptHooks const*)"}) {
    ASSERT_TRUE(readable.count(name)) << name;
    EXPECT_EQ(readable[name], VELTO_INPUT_VERSION_NODE) << name;
  }
  EXPECT_FALSE(readable.count("strdup"));
  EXPECT_FALSE(readable.count("WriteSystemText(unsigned int)"));  // internal

  std::ifstream file(VELTO_INPUT_LIBRARY, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("libpython"), std::string::npos);
}

}  // namespace
