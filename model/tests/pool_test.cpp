/*
 * Checks the object pools and a few small value types kept in them. A global head,
 * V_pool_registry, starts a doubly linked list of V_PoolLink nodes; each pool links itself in
 * right after the head when built and unlinks when destroyed, and its link's Owner points back at
 * the pool. The four global pools therefore appear last-built first, and local pools appear ahead
 * of them only while they live. The tests also cover the colour's stream layout, the blended float
 * quadruple, V_Word's default, and how a texture entry takes its handle from the current raster
 * device.
 */
#include "model/float4.h"
#include "model/namedcolor.h"
#include "model/namedtexture.h"
#include "model/pool.h"
#include "model/tests/stream_util.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velto::model_test;

namespace {

// Walks from the head and checks at each step that Prev points back to the node before, collecting
// the owners in list order.
std::vector<V_ObjectPool*> RegistryOwners() {
  std::vector<V_ObjectPool*> owners;
  const V_PoolLink* previous = &V_pool_registry;
  for (const V_PoolLink* l = V_pool_registry.Next; l; l = l->Next) {
    EXPECT_EQ(l->Prev, previous);  // the links agree both ways
    owners.push_back(l->Owner);
    previous = l;
  }
  return owners;
}

// The head owns nothing and has no Prev; the globals follow newest first, each with a zero count.
TEST(ObjectPools, TheRegistryListsTheFourPoolsLastBuiltFirst) {
  EXPECT_EQ(V_pool_registry.Owner, nullptr);
  EXPECT_EQ(V_pool_registry.Prev, nullptr);
  EXPECT_EQ(RegistryOwners(),
            (std::vector<V_ObjectPool*>{&V_pool4, &V_pool3, &V_pool2, &V_pool1}));
  for (V_ObjectPool* pool : RegistryOwners()) {
    EXPECT_EQ(pool->GetCount(), 0u);
    EXPECT_EQ(pool->Link.Owner, pool);
  }
  EXPECT_EQ(V_pool1.Objects.step, 128u);
  EXPECT_EQ(V_pool1.Objects.owns, 1);
  EXPECT_EQ(V_pool4.Objects.nelements, 0u);
}

TEST(ObjectPools, ResetCount) {
  V_pool3.Counter = 7;
  EXPECT_EQ(V_pool3.GetCount(), 7u);
  // ResetCount zeroes the Counter that GetCount reports.
  V_pool3.ResetCount();
  EXPECT_EQ(V_pool3.GetCount(), 0u);
}

// The local pools go in front of the globals, and destroying them, each still holding an element,
// must restore the list exactly.
TEST(ObjectPools, APoolLinksInFirstAndOutAgainWithItsElements) {
  {
    V_Pool1 named;
    V_Pool2 floats;
    EXPECT_EQ(RegistryOwners(), (std::vector<V_ObjectPool*>{&floats, &named, &V_pool4, &V_pool3,
                                                            &V_pool2, &V_pool1}));
    named.Objects.Add(new V_NamedColor(V_Color(1, 2, 3), 0.5f, "red"));  // a derived element
    floats.Objects.Add(new V_Float4(1, 2, 3, 4));
    // Destroyed in the middle of the list: its neighbours meet.
  }
  EXPECT_EQ(RegistryOwners(),
            (std::vector<V_ObjectPool*>{&V_pool4, &V_pool3, &V_pool2, &V_pool1}));
}

// InsertAfter puts a link directly after head, so the later insert comes first. Unlink joins the
// neighbours and clears the link's own pointers, which makes a second Unlink do nothing.
TEST(PoolLink, UnlinkJoinsTheNeighbours) {
  V_PoolLink head(nullptr);
  V_PoolLink a(nullptr), b(nullptr);
  a.InsertAfter(head);
  b.InsertAfter(head);  // head, b, a
  EXPECT_EQ(head.Next, &b);
  EXPECT_EQ(b.Next, &a);
  EXPECT_EQ(a.Prev, &b);
  b.Unlink();
  EXPECT_EQ(head.Next, &a);
  EXPECT_EQ(a.Prev, &head);
  EXPECT_EQ(b.Next, nullptr);
  EXPECT_EQ(b.Prev, nullptr);
  // A link in no list: nothing changes, around it or in it.
  b.Unlink();
  EXPECT_EQ(head.Next, &a);
  EXPECT_EQ(a.Prev, &head);
  EXPECT_EQ(a.Next, nullptr);
  EXPECT_EQ(b.Next, nullptr);
  EXPECT_EQ(b.Prev, nullptr);
  a.Unlink();
  EXPECT_EQ(head.Next, nullptr);
}

TEST(NamedColor, StreamForm) {
  const V_NamedColor color(V_Color(1, 2, 3), 0.5f, "ab");
  // The name is a four-byte little-endian length and then its characters with no terminator,
  // followed by one byte per colour channel and the float's bytes, low byte first.
  const Bytes bytes = {0x02, 0x00, 0x00, 0x00, 'a', 'b',  // name
                       0x01, 0x02, 0x03,                  // r, g, b
                       0x00, 0x00, 0x00, 0x3f};           // 0.5f
  EXPECT_EQ(WrittenBytes(color), bytes);

  V_NamedColor back;
  EXPECT_STREQ(back.Id(), "");
  EXPECT_EQ(back.Color, V_Color(0, 0, 0));
  ReadFromBytes(bytes, back);
  EXPECT_STREQ(back.Id(), "ab");
  EXPECT_EQ(back.Color, V_Color(1, 2, 3));
  EXPECT_EQ(back.Value, 0.5f);
}

TEST(SmallValues, Float4AndWord) {
  const V_Float4 p(1.0f, 2.0f, -4.0f, 0.25f);
  const V_Float4 q(8.0f, 0.5f, 1.0f, 3.0f);
  // Each component is 2·p + 0.5·q: 2·1 + 0.5·8 = 6 and 2·(−4) + 0.5·1 = −7.5.
  const V_Float4 mix(2.0, p, 0.5, q);  // p·2 + q·0.5
  const float expected[4] = {6.0f, 4.25f, -7.5f, 2.0f};
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(mix[i], expected[i]) << i;

  // A default V_Word holds 1, not 0.
  EXPECT_EQ(V_Word().Value, 1u);
  EXPECT_EQ(V_Word(0xfffffffeu).Value, 0xfffffffeu);
}

TEST(NamedTexture, EntriesAndTheDeviceHandle) {
  velto::testing::RecordingRasterDevice device;
  device.Preload("Stone");
  device.Preload("Wood");
  // Makes the recording device the current one until this scope ends.
  velto::testing::ScopedRasterDevice current(&device);
  // The arguments are the name, the device's texture name, Extra and Count. Wood, the second name
  // preloaded, gets handle 1, and only one handle lookup is recorded.
  const V_NamedTexture t("grass", "Wood", 77, 2);
  EXPECT_STREQ(t.Id(), "grass");
  EXPECT_EQ(t.Count, 2u);
  EXPECT_EQ(t.Extra, 77u);
  EXPECT_EQ(t.Texture, 1u);
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"GetTextureHandle(\"Wood\")"}));
  EXPECT_EQ(sizeof(V_NamedTextureEntry), 8u);
  // Count 2 gives three entries, each 8 bytes, with every byte 255 and Value 50.
  ASSERT_EQ(t.count, 3u);  // n + 1 entries
  for (uint32_t i = 0; i < t.count; ++i) {
    for (unsigned char b : t[i].Bytes) EXPECT_EQ(b, 255) << i;
    EXPECT_EQ(t[i].Value, 50.0f) << i;
  }
  // A texture name the device does not hold gives 0xFFFFFFFF.
  EXPECT_EQ(V_NamedTexture("x", "Unknown", 0, 0).Texture, 0xFFFFFFFFu);
}

// With no current device the handle is 0xFFFFFFFF, and Count 0 still gives one entry.
TEST(NamedTexture, NoDeviceGivesTheUnknownHandle) {
  velto::testing::ScopedRasterDevice none(nullptr);
  const V_NamedTexture t("x", "Stone", 0, 0);
  EXPECT_EQ(t.Texture, 0xFFFFFFFFu);
  EXPECT_EQ(t.count, 1u);
}

}  // namespace
