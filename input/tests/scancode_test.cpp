// The display's scan codes as the keyboard's codes: every key name of the
// keyboard can arrive from the display, and keys arrive under their names,
// the extended keys included.
#include "input/dinputkeyb.h"
#include "platform/display/dik_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

int CodeOfName(const char* name) {
  for (const KeyName& row : KeyNameTable)
    if (std::strcmp(row.name, name) == 0) return row.code;
  return -1;
}

TEST(ScancodeTable, EveryKeyNameHasAScancode) {
  std::size_t count = 0;
  const display::DikCode* table = display::DikCodeTable(&count);
  ASSERT_NE(table, nullptr);
  std::set<int> codes;
  for (std::size_t i = 0; i < count; ++i) codes.insert(table[i].dik);
  for (const KeyName& row : KeyNameTable)
    EXPECT_TRUE(codes.count(row.code)) << row.name << " (0x" << std::hex << row.code << ")";
}

TEST(ScancodeTable, EachScancodeOnceInOrderAndEveryRowLooksUp) {
  std::size_t count = 0;
  const display::DikCode* table = display::DikCodeTable(&count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      EXPECT_LT(table[i - 1].scancode, table[i].scancode) << "row " << i;
    }
    EXPECT_GT(table[i].dik, 0) << "row " << i;
    EXPECT_LT(table[i].dik, 256) << "row " << i;
    EXPECT_EQ(display::DikFromScancode(table[i].scancode), table[i].dik) << "row " << i;
  }
}

// Scan codes are the keys' USB keyboard usages.
TEST(ScancodeTable, KeysArriveUnderTheirNames) {
  const struct {
    const char* name;
    int scancode;
  } cases[] = {
      {"A", 4},         {"M", 16},          {"1", 30},          {"0", 39},
      {"Enter", 40},    {"Esc", 41},        {"Space", 44},      {"MainSubtract", 45},
      {"Grave", 53},    {"F1", 58},         {"F12", 69},        {"SysRq", 70},
      {"Insert", 73},   {"Home", 74},       {"PgUp", 75},       {"Delete", 76},
      {"End", 77},      {"PgDown", 78},     {"Right", 79},      {"Left", 80},
      {"Down", 81},     {"Up", 82},         {"NumLock", 83},    {"Divide", 84},
      {"Multiply", 85}, {"Subtract", 86},   {"Add", 87},        {"NumpadEnter", 88},
      {"Numpad1", 89},  {"Numpad0", 98},    {"Decimal", 99},    {"AppMenu", 101},
      {"Ctrl", 224},    {"Shift", 225},     {"LAlt", 226},      {"LWin", 227},
      {"RCtrl", 228},   {"RShift", 229},    {"RAlt", 230},      {"RWin", 231},
  };
  for (const auto& c : cases) {
    const int expected = CodeOfName(c.name);
    ASSERT_NE(expected, -1) << c.name;
    EXPECT_EQ(display::DikFromScancode(c.scancode), expected) << c.name;
  }
}

TEST(ScancodeTable, UnknownScancodesGiveZero) {
  for (int scancode : {-1, 0, 1, 3, 511, 512, 100000})
    EXPECT_EQ(display::DikFromScancode(scancode), 0) << scancode;
}

}  // namespace
