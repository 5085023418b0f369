// The archive as the export plug-in carries it (1999 family, Vkitc): no
// record reader is registered, so locations find records but load nothing.
#include "resources/resourcefile.h"
#include "resources/resourcemanager.h"
#include "resources/tests/resource_test_support.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

using velto::testing::CapturedMessages;
using velto::testing::PatternBitmap;
using velto::testing::WritePack;

namespace {

TEST(PluginArchive, LocatesButCreatesNothing) {
  for (unsigned short type = 0; type < 256; ++type) EXPECT_EQ(GetResourceReader(type), nullptr);
  CapturedMessages messages;
  V_BitmapResource a(PatternBitmap(V_BMT_TrueColour, 1, 1, 1), "a");
  WritePack("pack.mmp", {&a});
  EXPECT_EQ(velto::testing::ReadFileBytes("pack.mmp").size(), 34u);
  V_ResourceManager manager;
  EXPECT_EQ(manager.LocateResourcesIn("pack.mmp"), 1u);
  EXPECT_EQ(manager.GetResource(2, "a"), nullptr);
  EXPECT_EQ(manager.GetLocation(2, 0)->GetCount(), 1u);
  EXPECT_EQ(messages.Take(), "Opening resource pack.mmp\n");
}

}  // namespace
