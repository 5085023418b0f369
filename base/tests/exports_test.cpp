// What each build of the base library carries: its exports, read from the
// dynamic symbol table of the library this program runs against, and its
// assertion texts.
#include "base/tests/early_build.h"
#include "testing/elf_symbols.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using velto::testing::Demangle;
using velto::testing::ExportedSymbol;
using velto::testing::ReadExportedSymbols;
using velto::testing::ReadFileText;

namespace {

class BuiltLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(ReadExportedSymbols(library_, symbols_)) << library_;
    for (const ExportedSymbol& s : symbols_) readable_.insert(Demangle(s.name));
  }

  bool Exported(const std::string& readable) const { return readable_.count(readable) != 0; }

  const std::string library_ = VELTO_BASE_LIBRARY;
  std::vector<ExportedSymbol> symbols_;
  std::set<std::string> readable_;
};

// The members the later builds have and the early build neither builds nor
// exports.
const char* const kLaterOnly[] = {
    "V_Name::operator+=(char const*)",
    "V_Name::operator+=(char)",
    "V_Name::operator+=(V_Name const&)",
    "V_ODataFile::Flush()",
    "V_ODataFile::FlushSoon()",
    "V_BitMap24::GetBits() const",
    "V_BitMap24::GetDimension(int&, int&) const",
    "V_BitMap24::SetBits(int, int, char const*, char const*)",
    "V_BitMap24::ReadFromBMP(char const*)",
    "V_BitMap24::SaveToBMP(char const*) const",
    "V_MessageChannel::operator==(V_MessageChannel const&) const",
};

// The members only the early build has.
const char* const kEarlyOnly[] = {
    "V_BitMap24::SaveToBMP(V_ODataFile&) const",
};

TEST_F(BuiltLibrary, MembersPerBuild) {
  for (const char* member : kLaterOnly) {
    EXPECT_EQ(Exported(member), !kEarlyBuild) << member << " in " << library_;
  }
  for (const char* member : kEarlyOnly) {
    EXPECT_EQ(Exported(member), kEarlyBuild) << member << " in " << library_;
  }
  // Shared by every build.
  for (const char* member : {"V_Name::operator=(V_Name const&)", "V_ODataFile::Seek(int)",
                             "V_BitMap24::LoadBMP(V_IDataFile&)", "mout"}) {
    EXPECT_TRUE(Exported(member)) << member << " in " << library_;
  }
}

// The scripting module and its binding runtime are separate objects: no build
// of the base library carries them or the interpreter's entry points.
TEST_F(BuiltLibrary, NoScriptingModule) {
  for (const ExportedSymbol& s : symbols_) {
    const std::string readable = Demangle(s.name);
    EXPECT_NE(s.name, "initVkitc");
    EXPECT_NE(s.name, "PyInit_Vkitc");
    EXPECT_NE(readable.rfind("velto::script::", 0), 0u) << readable;
    EXPECT_NE(readable.rfind("Py", 0), 0u) << readable;
  }
}

// Every export is bound to the build's own version node, so two builds in one
// process never bind to each other's names.
TEST_F(BuiltLibrary, EveryNameCarriesTheBuildsVersionNode) {
  ASSERT_FALSE(symbols_.empty());
  EXPECT_EQ(kEarlyBuild, std::string(VELTO_BASE_VERSION_NODE) == "VKIT_1999");
  for (const ExportedSymbol& s : symbols_) {
    if (s.name == VELTO_BASE_VERSION_NODE) continue;  // the node's own marker
    EXPECT_EQ(s.version, VELTO_BASE_VERSION_NODE) << Demangle(s.name);
  }
}

// The manager's constructor checks the default channel in every build; only
// the later builds, which make the channel list on first use, check the list.
TEST_F(BuiltLibrary, AssertionTextsPerBuild) {
  const std::string bytes = ReadFileText(library_);
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(bytes.find(std::string("DefChannel!=NULL", sizeof "DefChannel!=NULL")),
            std::string::npos);
  EXPECT_EQ(bytes.find(std::string("db!=NULL", sizeof "db!=NULL")) != std::string::npos,
            !kEarlyBuild);
}

}  // namespace
