// What the host sees of the plug-in: the library exports, the two class
// descriptors, the exporters' fixed answers and the entry function.
#include "maxexport/plugin.h"

#include "maxexport/vmvexport.h"
#include "maxexport/vodexport.h"
#include "platform/maxsdk/maxsdk_test.h"
#include "platform/win32/win32_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// LibClassDesc gives the same pointer for the same index. Any index outside 0 and 1, negatives
// included, gets a null.
TEST(PluginExports, DescriptionCountVersionAndDescriptors) {
  EXPECT_STREQ(LibDescription(), "3DSMAX to Velto export lib. - Alpha 3.6");
  EXPECT_EQ(LibNumberClasses(), 2);
  EXPECT_EQ(LibVersion(), 0x07D00500ul);
  EXPECT_NE(LibClassDesc(0), nullptr);
  EXPECT_NE(LibClassDesc(1), nullptr);
  EXPECT_NE(LibClassDesc(0), LibClassDesc(1));
  EXPECT_EQ(LibClassDesc(0), LibClassDesc(0));  // the same static instance
  for (int i : {2, -1, 100}) EXPECT_EQ(LibClassDesc(i), nullptr) << i;
}

// Both descriptors share class name, super class, category and the first ClassID part. They differ
// in the second part, the extension, the descriptions and the version; index 0 builds the VOD
// exporter and index 1 the VMV one.
TEST(PluginExports, ClassDescriptorsAnswer) {
  const struct {
    uint32_t classIdB;
    const char* ext;
    const char* longDesc;
    const char* shortDesc;
    unsigned int version;
  } expected[] = {
      {0x0658723A, "VOD", "Velto Object Descriptor File.", "Velto File.", 200},
      {0x0658724A, "VMV", "Velto Animation Descriptor File.", "Velto Animation File.", 100},
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ClassDesc* desc = LibClassDesc(i);
    EXPECT_EQ(desc->IsPublic(), 1);
    EXPECT_STREQ(desc->ClassName(), "Export2Velto");
    EXPECT_EQ(desc->SuperClassID(), 0xA20u);
    EXPECT_EQ(desc->ClassID(), Class_ID(0x1C043DE0, expected[i].classIdB));
    EXPECT_STREQ(desc->Category(), "Scene Export");
    EXPECT_EQ(desc->BeginCreate(nullptr), 0);
    EXPECT_EQ(desc->EndCreate(nullptr), 0);
    EXPECT_EQ(desc->OkToCreate(nullptr), TRUE);
    EXPECT_EQ(desc->HasClassParams(), FALSE);
    EXPECT_EQ(desc->Extension1(), 0);
    EXPECT_EQ(desc->Extension2(), 0);
    EXPECT_EQ(desc->Extension3(), 0);

    // Each pass gets a freshly created exporter, which the unique_ptr deletes at the end of that
    // pass.
    std::unique_ptr<SceneExport> e(static_cast<SceneExport*>(desc->Create(TRUE)));
    ASSERT_NE(e, nullptr);
    if (i == 0) {
      EXPECT_NE(dynamic_cast<VodExport*>(e.get()), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<VmvExport*>(e.get()), nullptr);
    }
    EXPECT_EQ(e->ExtCount(), 1);
    EXPECT_STREQ(e->Ext(0), expected[i].ext);
    // Asking Ext past ExtCount still gives a non-null empty string, so a host reading beyond the
    // count gets no null pointer.
    ASSERT_NE(e->Ext(1), nullptr);
    EXPECT_STREQ(e->Ext(1), "");
    EXPECT_STREQ(e->LongDesc(), expected[i].longDesc);
    EXPECT_STREQ(e->ShortDesc(), expected[i].shortDesc);
    EXPECT_STRNE(e->AuthorName(), "");
    EXPECT_STRNE(e->MakerNotice(), "");
    EXPECT_STREQ(e->OtherMessage1(), "");
    EXPECT_STREQ(e->OtherMessage2(), "");
    EXPECT_EQ(e->Version(), expected[i].version);
    e->ShowAbout(nullptr);
    // Nothing to export: a box, and still 1.
    win32::test::SetMessageBoxEcho(false);
    IScene scene;
    ExpInterface ei(&scene);
    EXPECT_EQ(e->DoExport("nothing", &ei, nullptr, TRUE), 1);
    EXPECT_EQ(win32::test::TakeMessageBoxes().size(), 1u);
    win32::test::SetMessageBoxEcho(true);
  }
}

// The ASSERT demands that controlsInit is still 0, so no earlier call in this program may have
// reached the entry function. The call counters are read first because other code may already have
// raised them.
TEST(PluginEntry, FirstCallInitialisesTheControlsOnce) {
  const int custom = maxsdk::test::InitCustomControlsCalls();
  const int common = win32::test::CommonControlsInitCalls();
  auto* first = reinterpret_cast<HINSTANCE>(0x10000);
  auto* second = reinterpret_cast<HINSTANCE>(0x20000);
  ASSERT_EQ(controlsInit, 0);
  // The call with reason 1 sets controlsInit. It records first as the module for the custom
  // controls and initialises the common controls, each exactly once.
  EXPECT_EQ(DllMain(first, 1, nullptr), TRUE);
  EXPECT_EQ(hInstance, first);
  EXPECT_EQ(controlsInit, 1);
  EXPECT_EQ(maxsdk::test::InitCustomControlsCalls(), custom + 1);
  EXPECT_EQ(maxsdk::test::LastCustomControlsModule(), first);
  EXPECT_EQ(win32::test::CommonControlsInitCalls(), common + 1);
  // Thread attach and detach, process detach: only the handle is stored.
  for (DWORD reason : {2u, 3u, 0u, 77u}) {
    EXPECT_EQ(DllMain(second, reason, nullptr), TRUE) << reason;
    EXPECT_EQ(hInstance, second);
  }
  // The counters stay one above their starting values, so none of the later calls initialised the
  // controls again, whatever its reason.
  EXPECT_EQ(maxsdk::test::InitCustomControlsCalls(), custom + 1);
  EXPECT_EQ(win32::test::CommonControlsInitCalls(), common + 1);
}

}  // namespace
