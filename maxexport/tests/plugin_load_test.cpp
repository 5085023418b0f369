// The built plug-in loaded as the host loads it: what it exports, what its
// load hook does, and the libraries it brings in. This program links none
// of the plug-in's libraries itself.
#include "model/pool.h"
#include "platform/maxsdk/maxsdk_test.h"
#include "platform/win32/win32_test.h"
#include "testing/elf_symbols.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kPlugin = VELTO_VMAXPLUG_FILE;

TEST(PluginLoad, ExportsTheFourLibraryFunctionsOnly) {
  std::vector<velto::testing::ExportedSymbol> symbols;
  ASSERT_TRUE(velto::testing::ReadExportedSymbols(kPlugin, symbols));
  std::vector<std::string> names;
  for (const auto& s : symbols) {
    if (s.name == "VMAXPLUG_1999") continue;  // the version node's own entry
    EXPECT_EQ(s.version, "VMAXPLUG_1999") << s.name;
    names.push_back(s.name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"LibClassDesc", "LibDescription",
                                             "LibNumberClasses", "LibVersion"}));
}

TEST(PluginLoad, LoadingRunsTheEntryFunctionAndBringsTheFamily) {
  EXPECT_EQ(maxsdk::test::InitCustomControlsCalls(), 0);
  void* plugin = dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  auto* describe = reinterpret_cast<const char* (*)()>(dlsym(plugin, "LibDescription"));
  ASSERT_NE(describe, nullptr);
  EXPECT_STREQ(describe(), "3DSMAX to Velto export lib. - Alpha 3.6");
  EXPECT_EQ(dlsym(plugin, "DllMain"), nullptr);

  // The module handle is the library's base address.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(describe), &info), 0);
  EXPECT_EQ(maxsdk::test::InitCustomControlsCalls(), 1);
  EXPECT_EQ(maxsdk::test::LastCustomControlsModule(), static_cast<HINSTANCE>(info.dli_fbase));
  EXPECT_EQ(win32::test::CommonControlsInitCalls(), 1);

  // The 1999 family beside it.
  const std::filesystem::path folder = std::filesystem::path(kPlugin).parent_path();
  std::vector<std::string> family = {"libVkitc.so", "libRaster.so"};
#ifdef VELTO_HAVE_VHUDXC
  family.push_back("libVhudxc.so");
#endif
  for (const std::string& lib : family) {
    const std::string path = (folder / lib).string();
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(h, nullptr) << lib;
    if (h) dlclose(h);
  }
  dlclose(plugin);
}

TEST(PluginLoad, CarriesTheWholeModelLibrary) {
  std::vector<velto::testing::DefinedSymbol> symbols;
  ASSERT_TRUE(velto::testing::ReadDefinedSymbols(kPlugin, symbols));
  // Parts of the library that nothing in the exporters calls.
  const char* const wanted[] = {"V_ObjDscr::Draw(", "V_AnimPlayer::", "V_NamedColor::",
                                "operator<<(V_ODataFile&, V_NamedColor const&)",
                                "V_TypedPool<V_NamedObj>::", "V_pool1", "V_pool4"};
  uint64_t registryAt = 0;
  for (const char* part : wanted) {
    bool found = false;
    for (const auto& s : symbols) {
      found = found || velto::testing::Demangle(s.name).rfind(part, 0) == 0;
      if (s.name == "V_pool_registry") registryAt = s.value;
    }
    EXPECT_TRUE(found) << part;
  }
  ASSERT_NE(registryAt, 0u);

  // Loaded, the registry lists the four pools, each linked through its own
  // link.
  void* plugin = dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  Dl_info info{};
  ASSERT_NE(dladdr(dlsym(plugin, "LibDescription"), &info), 0);
  const auto* registry =
      reinterpret_cast<const V_PoolLink*>(static_cast<const char*>(info.dli_fbase) + registryAt);
  EXPECT_EQ(registry->Owner, nullptr);
  EXPECT_EQ(registry->Prev, nullptr);
  int pools = 0;
  for (const V_PoolLink* link = registry->Next; link && pools < 10; link = link->Next) {
    ASSERT_NE(link->Owner, nullptr);
    EXPECT_EQ(&link->Owner->Link, link);
    EXPECT_EQ(link->Owner->Counter, 0u);
    ++pools;
  }
  EXPECT_EQ(pools, 4);
  dlclose(plugin);
}

}  // namespace
