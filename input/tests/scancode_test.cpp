// The display's key table: every key name of the keyboard can arrive from
// the display, keys arrive under their names (the extended keys included),
// and the window system's virtual keys come from the same rows.
#include "input/dinputkeyb.h"
#include "platform/display/keys.h"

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
  const display::KeyCode* table = display::KeyTable(&count);
  ASSERT_NE(table, nullptr);
  std::set<int> codes;
  for (std::size_t i = 0; i < count; ++i) codes.insert(table[i].dik);
  for (const KeyName& row : KeyNameTable)
    EXPECT_TRUE(codes.count(row.code)) << row.name << " (0x" << std::hex << row.code << ")";
}

TEST(ScancodeTable, EachScancodeOnceInOrderAndEveryRowLooksUp) {
  std::size_t count = 0;
  const display::KeyCode* table = display::KeyTable(&count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      EXPECT_LT(table[i - 1].scancode, table[i].scancode) << "row " << i;
    }
    EXPECT_GT(table[i].dik, 0) << "row " << i;
    EXPECT_LT(table[i].dik, 256) << "row " << i;
    EXPECT_EQ(display::DikFromScancode(table[i].scancode), table[i].dik) << "row " << i;
    EXPECT_EQ(display::VirtualKeyFromScancode(table[i].scancode), table[i].vk) << "row " << i;
    // A virtual key leads back to a key that has it.
    if (table[i].vk != 0) {
      EXPECT_EQ(display::VirtualKeyFromScancode(display::ScancodeFromVirtualKey(table[i].vk)),
                table[i].vk)
          << "row " << i;
    }
  }
  EXPECT_EQ(display::ScancodeFromVirtualKey(0), 0);
  EXPECT_EQ(display::ScancodeFromVirtualKey(0xFF), 0);  // no key has it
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

// Virtual keys: letters and digits are their ASCII codes, both Enters are
// the return key, left and right modifiers stay apart.
TEST(ScancodeTable, KeysHaveTheirVirtualKeys) {
  const struct {
    int scancode;
    int vk;
  } cases[] = {
      {4, 'A'},    {29, 'Z'},   {30, '1'},   {39, '0'},   {40, 0x0D},  {88, 0x0D},
      {41, 0x1B},  {42, 0x08},  {43, 0x09},  {44, 0x20},  {45, 0xBD},  {53, 0xC0},
      {58, 0x70},  {69, 0x7B},  {71, 0x91},  {73, 0x2D},  {74, 0x24},  {75, 0x21},
      {76, 0x2E},  {77, 0x23},  {78, 0x22},  {79, 0x27},  {80, 0x25},  {81, 0x28},
      {82, 0x26},  {83, 0x90},  {89, 0x61},  {98, 0x60},  {100, 0xE2}, {101, 0x5D},
      {224, 0xA2}, {225, 0xA0}, {226, 0xA4}, {228, 0xA3}, {229, 0xA1}, {230, 0xA5},
      {127, 0},  // mute: no virtual key
  };
  for (const auto& c : cases)
    EXPECT_EQ(display::VirtualKeyFromScancode(c.scancode), c.vk) << c.scancode;
}

TEST(ScancodeTable, UnknownScancodesGiveZero) {
  for (int scancode : {-1, 0, 1, 3, 511, 512, 100000}) {
    EXPECT_EQ(display::DikFromScancode(scancode), 0) << scancode;
    EXPECT_EQ(display::VirtualKeyFromScancode(scancode), 0) << scancode;
  }
}

}  // namespace
