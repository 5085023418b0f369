// Latin-1 and UTF-8 at the boundary: typed text drops what Latin-1 lacks, a
// file name and text read from a file show a mark in its place, and a typed
// name becomes UTF-8.
#include "platform/text/latin1.h"

#include <gtest/gtest.h>

namespace {

using namespace velto::text;

TEST(Latin1Text, EveryLatin1CharacterBecomesUtf8AndBack) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  const std::string utf8 = Latin1ToUtf8(all);
  EXPECT_EQ(127u + 2u * 128u, utf8.size());
  EXPECT_EQ("a\xC3\xA9z\xC3\xBF", Latin1ToUtf8("a\xE9z\xFF"));
  EXPECT_EQ(all, Utf8ToLatin1(utf8));
  EXPECT_EQ(all, FileNameToLatin1(utf8));
}

// One table, three readings: typed text (dropped), file names (marked) and
// text read from files (marked, a byte that is no UTF-8 kept as Latin-1).
TEST(Latin1Text, WhatLatin1CannotHoldIsDroppedFromTextAndMarkedInNamesAndReadText) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string typed;  // Utf8ToLatin1
    std::string shown;  // FileNameToLatin1
    std::string read;   // ReadTextToLatin1
  };
  const Case cases[] = {
      {"ASCII", "pack.mmp", "pack.mmp", "pack.mmp", "pack.mmp"},
      {"Latin-1 letter", "a\xC3\xB1o.mmp", "a\xF1o.mmp", "a\xF1o.mmp", "a\xF1o.mmp"},
      {"U+0080, the first two-byte character", "\xC2\x80", "\x80", "\x80", "\x80"},
      {"euro sign, above U+00FF", "\xE2\x82\xAC" "5.mmp", "5.mmp", "?5.mmp", "?5.mmp"},
      {"U+0100, the first that does not fit", "x\xC4\x80", "x", "x?", "x?"},
      {"emoji, four bytes", "a\xF0\x9F\x98\x80" "b", "ab", "a?b", "a?b"},
      {"Latin-1 byte, not UTF-8", "mi paquete \xF1.mmp", "mi paquete .mmp",
       "mi paquete ?.mmp", "mi paquete \xF1.mmp"},
      {"cut sequence", "x\xC3" "y", "xy", "x?y", "x\xC3y"},
      {"cut at the end", "a\xE2\x82", "a", "a??", "a\xE2\x82"},
      {"stray continuation bytes", "\x80\xBF" "ok", "ok", "??ok", "\x80\xBFok"},
      {"bytes that start nothing", "\xFF\xFE", "", "??", "\xFF\xFE"},
      {"overlong slash", "a\xC0\xAF" "b", "ab", "a??b", "a\xC0\xAF" "b"},
      {"surrogate", "\xED\xA0\x80", "", "???", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "", "????", "\xF4\x90\x80\x80"},
      {"a log line", "n\xC3\xBAmero 3 \xE2\x86\x92 4\r\n", "n\xFAmero 3  4\r\n",
       "n\xFAmero 3 ? 4\r\n", "n\xFAmero 3 ? 4\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.typed, Utf8ToLatin1(c.utf8));
    EXPECT_EQ(c.shown, FileNameToLatin1(c.utf8));
    EXPECT_EQ(c.read, ReadTextToLatin1(c.utf8));
  }
}

TEST(Latin1Text, ATypedNameIsWrittenInUtf8) {
  EXPECT_EQ("mi paquete \xC3\xB1.mmp", Latin1ToFileName("mi paquete \xF1.mmp"));
  EXPECT_EQ("plain/name.mmp", Latin1ToFileName("plain/name.mmp"));
  // What the system shows of a name it wrote is what was typed.
  EXPECT_EQ("a\xF1o", FileNameToLatin1(Latin1ToFileName("a\xF1o")));
}

}  // namespace
