// The export plug-in's null renderer device.
#include "maxexport/nulldevice.h"

#include "testing/recording_device.h"

#include <gtest/gtest.h>

namespace {

// Indices come back in order of first registration. A name already listed gets its old index back
// instead of a new entry, so Stone stays 0 while Wood takes 1.
TEST(NullRasterDevice, AddTextureGivesTheFirstIndexOfAName) {
  NullRasterDevice device;
  EXPECT_EQ(0u, device.AddTexture(nullptr, V_Name("Stone")));
  EXPECT_EQ(1u, device.AddTexture(nullptr, V_Name("Wood")));
  EXPECT_EQ(0u, device.AddTexture(nullptr, V_Name("Stone")));
  // Names are told apart by case.
  EXPECT_EQ(2u, device.AddTexture(nullptr, V_Name("stone")));
  EXPECT_STREQ("Stone", device.GetTextureName(0));
  EXPECT_STREQ("Wood", device.GetTextureName(1));
  // A missing texture name is reported as the signed -1, unlike FindExtra, which answers with an
  // unsigned value.
  EXPECT_EQ(1, device.FindTexture(V_Name("Wood")));
  EXPECT_EQ(-1, device.FindTexture(V_Name("Glass")));
  // Handles are never looked up by name in the plug-in.
  EXPECT_EQ(0u, device.GetTextureHandle("Wood"));
  EXPECT_EQ(0u, device.GetTextureHandle("Glass"));
  EXPECT_STREQ("RNULL", device.GetName());
}

// An index the device never gave out yields an empty string rather than a failure. This holds for
// kNoTexture and for a negative extra index too.
TEST(NullRasterDevice, HandlesNeverIssuedNameNothing) {
  NullRasterDevice device;
  EXPECT_STREQ("", device.GetTextureName(0));
  device.AddTexture(nullptr, V_Name("Stone"));
  EXPECT_STREQ("", device.GetTextureName(1));
  EXPECT_STREQ("", device.GetTextureName(V_3DRasterDevice::kNoTexture));
  EXPECT_STREQ("", device.GetExtraName(0));
  EXPECT_STREQ("", device.GetExtraName(-1));
}

// Unlike textures, AddExtra appends a new entry even for a repeated name, so Fire holds indices 0
// and 1. FindExtra returns the first match, and 0xFFFFFFFF when there is none.
TEST(NullRasterDevice, ExtrasKeepEveryNameAdded) {
  NullRasterDevice device;
  EXPECT_EQ(0u, device.AddExtra(V_Name("Fire"), 1, 2));
  EXPECT_EQ(1u, device.AddExtra(V_Name("Fire"), 3, 4));
  EXPECT_EQ(2u, device.AddExtra(V_Name("Smoke"), 0, 0));
  EXPECT_EQ(2u, device.FindExtra(V_Name("Smoke")));
  EXPECT_EQ(0u, device.FindExtra(V_Name("Fire")));
  EXPECT_EQ(0xFFFFFFFFu, device.FindExtra(V_Name("Steam")));
  EXPECT_STREQ("Smoke", device.GetExtraName(2));
}

// Each release clears its own list and leaves the other's count as it was. ReleaseAll clears both,
// after which index 0 names nothing again.
TEST(NullRasterDevice, ReleasesEmptyTheirLists) {
  NullRasterDevice device;
  device.AddTexture(nullptr, V_Name("Stone"));
  device.AddExtra(V_Name("Fire"), 0, 0);
  device.ReleaseExtras();
  EXPECT_EQ(0u, device.Extras().nelements);
  EXPECT_EQ(1u, device.Textures().nelements);
  device.AddExtra(V_Name("Fire"), 0, 0);
  device.ReleaseTextures();
  EXPECT_EQ(0u, device.Textures().nelements);
  EXPECT_EQ(1u, device.Extras().nelements);
  // A released name is registered anew from index 0.
  EXPECT_EQ(0u, device.AddTexture(nullptr, V_Name("Wood")));
  device.ReleaseAll();
  EXPECT_EQ(0u, device.Textures().nelements);
  EXPECT_EQ(0u, device.Extras().nelements);
  EXPECT_STREQ("", device.GetTextureName(0));
}

// Setters are accepted and dropped, so alpha, text colour and clipping read back as zero or black.
// The pen position set by MoveTo survives the later FillRect and DrawBitmap, and the device value
// reads back as it was set.
TEST(NullRasterDevice, DrawsNothingAndGivesZeroOrBlack) {
  NullRasterDevice device;
  velto::testing::ScopedRasterDevice guard(&device);
  device.SetAlpha(0.5f);
  device.SetTextColor(V_Color(10, 20, 30));
  EXPECT_EQ(0.0f, device.GetAlpha());
  EXPECT_EQ(V_Color(0, 0, 0), device.GetTextColor());
  device.SetClipping(1);
  EXPECT_EQ(0, device.GetClipping());
  device.MoveTo(3, 4);
  device.FillRect(0, 0, 10, 10);
  device.DrawBitmap(0, 5, 5);
  int x, y;
  device.GetPosition(&x, &y);
  EXPECT_EQ(3, x);
  EXPECT_EQ(4, y);
  device.SetDeviceValue(12);
  EXPECT_EQ(12, device.GetDeviceValue());
}

}  // namespace
