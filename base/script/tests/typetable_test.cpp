// Pointer strings and the type table's look-up: the tag rules, the
// equivalences, the start table over several heads, and the cache.
#include "base/script/binding.h"
#include "base/script/typetable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using velto::script::kPointerStringSize;
using velto::script::MakePointerString;
using velto::script::TypeTable;

void* Address(uintptr_t a) { return reinterpret_cast<void*>(a); }

// The equivalences Vkitc registers, in its order.
void RegisterVkitcEquivalences(TypeTable& table) {
  const char* const pairs[][2] = {
      {"_signed_long", "_long"},         {"_long", "_unsigned_long"},
      {"_long", "_signed_long"},         {"_V_BitMap24", "_class_V_BitMap24"},
      {"_unsigned_long", "_long"},       {"_class_V_BitMap24", "_V_BitMap24"},
      {"_signed_int", "_int"},           {"_unsigned_short", "_short"},
      {"_signed_short", "_short"},       {"_unsigned_int", "_int"},
      {"_short", "_unsigned_short"},     {"_short", "_signed_short"},
      {"_int", "_unsigned_int"},         {"_int", "_signed_int"},
  };
  for (const auto& pair : pairs) table.Register(pair[0], pair[1]);
}

TEST(MakePointerString, NullAndAddresses) {
  char text[kPointerStringSize];
  MakePointerString(text, nullptr, "_V_Widget_p");
  EXPECT_STREQ(text, "NULL");
  MakePointerString(text, Address(0x10), "_V_Widget_p");
  EXPECT_STREQ(text, "_10_V_Widget_p");
  MakePointerString(text, Address(0x12ab0), "_V_BitMap24_p");
  EXPECT_STREQ(text, "_12ab0_V_BitMap24_p");
  // Addresses are as wide as the platform's pointers.
  MakePointerString(text, Address(UINTPTR_MAX), "_t");
  EXPECT_EQ(std::string(text), "_" + std::string(sizeof(void*) * 2, 'f') + "_t");
}

TEST(MakePointerString, LongTagIsCutToTheBuffer) {
  char text[kPointerStringSize];
  const std::string tag(300, 'x');
  MakePointerString(text, Address(1), tag.c_str());
  EXPECT_EQ(std::string(text), "_1" + std::string(kPointerStringSize - 3, 'x'));
}

struct ParseCase {
  const char* text;
  const char* expected;
  const char* rejected;  // null: accepted
  uintptr_t address;
  friend void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.text << " as " << (c.expected ? c.expected : "(any)");
  }
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, WithVkitcEquivalences) {
  TypeTable table;
  RegisterVkitcEquivalences(table);
  const ParseCase& c = GetParam();
  void* p = Address(0xdead);
  const char* rejected = table.Parse(c.text, &p, c.expected);
  if (c.rejected)
    EXPECT_STREQ(rejected, c.rejected);
  else
    EXPECT_EQ(rejected, nullptr) << rejected;
  EXPECT_EQ(p, Address(c.address));
}

INSTANTIATE_TEST_SUITE_P(
    Tags, ParseTest,
    ::testing::Values(
        // "NULL" is the null pointer for any tag; other texts without "_" are
        // rejected whole.
        ParseCase{"NULL", "_V_BitMap24_p", nullptr, 0},
        ParseCase{"null", "_V_BitMap24_p", "null", 0},
        ParseCase{"", "_V_BitMap24_p", "", 0},
        ParseCase{"NULLx", "_V_BitMap24_p", "NULLx", 0},
        ParseCase{"12_V_BitMap24_p", "_V_BitMap24_p", "12_V_BitMap24_p", 0},
        // The exact tag.
        ParseCase{"_1f_V_BitMap24_p", "_V_BitMap24_p", nullptr, 0x1f},
        ParseCase{"_123456789abcdef0_V_BitMap24_p", "_V_BitMap24_p", nullptr,
                  static_cast<uintptr_t>(0x123456789abcdef0ull)},
        // An upper-case digit ends the address.
        ParseCase{"_1F_V_BitMap24_p", "_V_BitMap24_p", "F_V_BitMap24_p", 1},
        // No digits at all: address 0, and the tag loses its underscore.
        ParseCase{"_V_BitMap24_p", "_V_BitMap24_p", "V_BitMap24_p", 0},
        ParseCase{"__V_BitMap24_p", "_V_BitMap24_p", nullptr, 0},
        // Any tag when nothing is expected.
        ParseCase{"_ab_whatever", nullptr, nullptr, 0xab},
        // Equivalences: the accepted prefix in place of the expected one.
        ParseCase{"_20_class_V_BitMap24_p", "_V_BitMap24_p", nullptr, 0x20},
        ParseCase{"_20_V_BitMap24_p", "_class_V_BitMap24_p", nullptr, 0x20},
        ParseCase{"_5_unsigned_long", "_long", nullptr, 5},
        ParseCase{"_5_signed_long_p", "_long_p", nullptr, 5},
        ParseCase{"_5_long_p", "_signed_long_p", nullptr, 5},
        ParseCase{"_5_unsigned_short_p", "_short_p", nullptr, 5},
        ParseCase{"_5_int_p", "_unsigned_int_p", nullptr, 5},
        // Equivalences are one-way and per prefix.
        ParseCase{"_5_long_p", "_int_p", "_long_p", 5},
        ParseCase{"_5_signed_int_p", "_unsigned_int_p", "_signed_int_p", 5},
        ParseCase{"_5_class_V_Widget_p", "_V_Widget_p", "_class_V_Widget_p", 5},
        ParseCase{"_5_class_V_BitMap24_x", "_V_BitMap24_p", "_class_V_BitMap24_x", 5},
        // Odd expected tags do not disturb the look-up.
        ParseCase{"_5_x", "", "_x", 5},
        ParseCase{"_5_x", "_", "_x", 5},
        ParseCase{"_5\xff", "_\xff", "\xff", 5}));

TEST(TypeTable, EquivalenceOnlyWhenRegistered) {
  TypeTable table;
  void* p = nullptr;
  EXPECT_STREQ(table.Parse("_20_class_V_BitMap24_p", &p, "_V_BitMap24_p"),
               "_class_V_BitMap24_p");
  EXPECT_EQ(p, Address(0x20));
  // Registered after a look-up (which sorted the table), it still applies.
  table.Register("_V_BitMap24", "_class_V_BitMap24");
  p = nullptr;
  EXPECT_EQ(table.Parse("_20_class_V_BitMap24_p", &p, "_V_BitMap24_p"), nullptr);
  EXPECT_EQ(p, Address(0x20));
}

TEST(TypeTable, CacheAnswersARepeatedLookUp) {
  TypeTable table;
  RegisterVkitcEquivalences(table);
  void* p = nullptr;
  EXPECT_EQ(table.CacheHits("_V_BitMap24_p", "_class_V_BitMap24_p"), 0);
  ASSERT_EQ(table.Parse("_20_class_V_BitMap24_p", &p, "_V_BitMap24_p"), nullptr);
  EXPECT_EQ(table.CacheHits("_V_BitMap24_p", "_class_V_BitMap24_p"), 1);
  ASSERT_EQ(table.Parse("_30_class_V_BitMap24_p", &p, "_V_BitMap24_p"), nullptr);
  EXPECT_EQ(p, Address(0x30));
  EXPECT_EQ(table.CacheHits("_V_BitMap24_p", "_class_V_BitMap24_p"), 2);
  // Exact tags never reach the cache.
  ASSERT_EQ(table.Parse("_30_V_BitMap24_p", &p, "_V_BitMap24_p"), nullptr);
  EXPECT_EQ(table.CacheHits("_V_BitMap24_p", "_V_BitMap24_p"), 0);
}

TEST(TypeTable, CacheKeepsTheLastEightPairs) {
  TypeTable table;
  RegisterVkitcEquivalences(table);
  const char* const pairs[][2] = {
      {"_long", "_5_unsigned_long"},   {"_long", "_5_signed_long"},
      {"_int", "_5_unsigned_int"},     {"_int", "_5_signed_int"},
      {"_short", "_5_unsigned_short"}, {"_short", "_5_signed_short"},
      {"_signed_int", "_5_int"},       {"_unsigned_int", "_5_int"},
      {"_V_BitMap24_p", "_5_class_V_BitMap24_p"},
  };
  void* p = nullptr;
  for (const auto& pair : pairs) ASSERT_EQ(table.Parse(pair[1], &p, pair[0]), nullptr);
  // The ninth pair took the first one's entry; the others are still there.
  EXPECT_EQ(table.CacheHits("_long", "_unsigned_long"), 0);
  EXPECT_EQ(table.CacheHits("_long", "_signed_long"), 1);
  EXPECT_EQ(table.CacheHits("_V_BitMap24_p", "_class_V_BitMap24_p"), 1);
  // The evicted pair is still accepted through the table.
  EXPECT_EQ(table.Parse("_6_unsigned_long", &p, "_long"), nullptr);
  EXPECT_EQ(p, Address(6));
}

TEST(TypeTable, RegisteringEmptiesTheCache) {
  TypeTable table;
  table.Register("_V_BitMap24", "_class_V_BitMap24");
  void* p = nullptr;
  ASSERT_EQ(table.Parse("_1_class_V_BitMap24_p", &p, "_V_BitMap24_p"), nullptr);
  ASSERT_EQ(table.CacheHits("_V_BitMap24_p", "_class_V_BitMap24_p"), 1);
  table.Register("_int", "_signed_int");
  ASSERT_EQ(table.Parse("_1_signed_int", &p, "_int"), nullptr);
  EXPECT_EQ(table.CacheHits("_V_BitMap24_p", "_class_V_BitMap24_p"), 0);
}

TEST(TypeTable, EveryHeadThatIsAPrefixIsTried) {
  // "_a" and "_ab" are both prefixes of "_abc": the second head's chain must
  // be reached after the first's.
  TypeTable table;
  table.Register("_ab", "_y");
  table.Register("_a", "_x");
  table.Register("_b", "_z");
  void* p = nullptr;
  EXPECT_EQ(table.Parse("_1_xbc", &p, "_abc"), nullptr);
  EXPECT_EQ(table.Parse("_2_yc", &p, "_abc"), nullptr);
  EXPECT_EQ(p, Address(2));
  EXPECT_STREQ(table.Parse("_3_zc", &p, "_abc"), "_zc");
  // The last head in the table: the walk stops at its end.
  EXPECT_EQ(table.Parse("_4_z_q", &p, "_b_q"), nullptr);
}

TEST(TypeTable, ChainNodesInOrderOfRegistration) {
  TypeTable table;
  table.Register("_short", "_unsigned_short");
  table.Register("_short", "_signed_short");
  void* p = nullptr;
  EXPECT_EQ(table.Parse("_7_signed_short_p", &p, "_short_p"), nullptr);
  EXPECT_EQ(table.Parse("_7_unsigned_short_p", &p, "_short_p"), nullptr);
}

void* AddEight(void* p) { return static_cast<char*>(p) + 8; }

TEST(TypeTable, CastAppliesFromTableAndCache) {
  TypeTable table;
  table.Register("_V_Widget", "_V_TextWidget", AddEight);
  void* p = nullptr;
  ASSERT_EQ(table.Parse("_100_V_TextWidget_p", &p, "_V_Widget_p"), nullptr);
  EXPECT_EQ(p, Address(0x108));
  ASSERT_EQ(table.Parse("_200_V_TextWidget_p", &p, "_V_Widget_p"), nullptr);
  EXPECT_EQ(table.CacheHits("_V_Widget_p", "_V_TextWidget_p"), 2);
  EXPECT_EQ(p, Address(0x208));
  // The exact tag is not cast.
  ASSERT_EQ(table.Parse("_100_V_Widget_p", &p, "_V_Widget_p"), nullptr);
  EXPECT_EQ(p, Address(0x100));
}

TEST(TypeTable, LongNamesAndTags) {
  TypeTable table;
  const std::string long_node(255, 'n');
  table.Register("_a", long_node.c_str());
  void* p = nullptr;
  const std::string text = "_9" + long_node + "b";
  EXPECT_STREQ(table.Parse(text.c_str(), &p, "_ab"), (long_node + "b").c_str());
  EXPECT_EQ(p, Address(9));

  // Candidates are cut to 255 characters, so a longer tag is never accepted
  // through an equivalence; the exact tag still is.
  TypeTable other;
  other.Register("_a", "_x");
  const std::string rest(300, 'r');
  const std::string expected = "_a" + rest;
  const std::string given = "_x" + rest;
  EXPECT_STREQ(other.Parse(("_1" + given).c_str(), &p, expected.c_str()), given.c_str());
  EXPECT_EQ(other.Parse(("_1" + expected).c_str(), &p, expected.c_str()), nullptr);
  const std::string cut_given = given.substr(0, 255);
  EXPECT_EQ(other.Parse(("_1" + cut_given).c_str(), &p, expected.c_str()), nullptr);
}

}  // namespace
