// The parameter table reader.
#include "model/objparam.h"
#include "testing/recording_channel.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One expected row of the table: the name, the float mass and the trailing text word; the integer
// field is read but not kept here.
struct Record {
  std::string name;
  float mass;
  std::string text;
};

// One table case: its label, the file's text, ReadCSV's expected return, the records expected
// after the pre-existing entry, and the exact text expected in the log.
struct Case {
  const char* what;
  std::string table;
  unsigned int count;
  std::vector<Record> records;
  std::string message;
};

// A row is a tag, a name, a float, an integer and a text word, separated by any whitespace
// including line feeds. The first malformed row stops the reading and keeps only the rows before
// it, and only the over-long word produces a message.
std::vector<Case> Cases() {
  // The two lengths bracket the word limit: 255 characters are read, while 256 end the table.
  const std::string longWord(256, 'w');
  const std::string longestWord(255, 'w');
  return {
      {"one record", "a Box 2.5 7 x\n", 1, {{"Box", 2.5f, "x"}}, ""},
      {"a record over two lines", "a Box\n  2.5\t7\nx\n", 1, {{"Box", 2.5f, "x"}}, ""},
      {"no line feed at the end, signs and an exponent",
       "a Box +2.5 -7 x\nb Crate -1.5e2 0 y", 2, {{"Box", 2.5f, "x"}, {"Crate", -150.0f, "y"}}, ""},
      {"a mass that is no number stops the reading",
       "a Box 2.5 7 x\nb Crate heavy 0 y\nc Barrel 3 0 z\n", 1, {{"Box", 2.5f, "x"}}, ""},
      {"an integer that is no number stops the reading", "a Box 2.5 seven x\n", 0, {}, ""},
      {"a missing last field", "a Box 2.5 7\n", 0, {}, ""},
      {"duplicates are kept in order", "a Box 1 0 x\nb Box 2 0 y\n", 2,
       {{"Box", 1.0f, "x"}, {"Box", 2.0f, "y"}}, ""},
      {"a word of 255 characters", "a " + longestWord + " 1 0 x\n", 1,
       {{longestWord, 1.0f, "x"}}, ""},
      {"a word of 256 characters ends the table", "a Box 1 0 x\nb " + longWord + " 1 0 y\n", 1,
       {{"Box", 1.0f, "x"}},
       "ReadCSV() -> A word of more than 255 characters in table.csv ends the table.\n"},
      {"an empty file", "", 0, {}, ""},
  };
}

// Each case starts from an array that already holds "Kept". ReadCSV must append after it and
// return only the number of records it added, which is why the records are checked from index 1.
TEST(ReadCSV, Table) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    velto::testing::WriteFileText("table.csv", c.table);
    NamedPtrArray<V_ObjParam> params(16, 1);
    params.Add(new V_ObjParam("Kept", 1.0f, "k"));
    velto::testing::CapturedMessages log;
    EXPECT_EQ(ReadCSV("table.csv", &params), c.count);
    EXPECT_EQ(log.Take(), c.message);
    // ASSERT rather than EXPECT, because the loop below indexes up to c.records.size().
    ASSERT_EQ(params.nelements, c.records.size() + 1);
    EXPECT_STREQ(params[0]->Id(), "Kept");
    for (size_t i = 0; i < c.records.size(); ++i) {
      const V_ObjParam& p = *params[static_cast<unsigned>(i + 1)];
      EXPECT_EQ(std::string(p.Id()), c.records[i].name);
      EXPECT_EQ(p.Mass, c.records[i].mass);
      EXPECT_EQ(std::string(p.Text), c.records[i].text);
    }
  }
}

// A missing file, a directory, a directory named with a trailing slash and an over-long name must
// each return 0, log the open-failure message with the name in full, and add nothing.
TEST(ReadCSV, MissingFileOrADirectoryIsReported) {
  // A directory opens for reading on Linux; it is no table either. A long
  // name keeps the message's line feed.
  std::filesystem::create_directories("tables.csv");
  const std::string longName = std::string(1100, 'n') + ".csv";
  for (const std::string& name : {std::string("absent.csv"), std::string("tables.csv"),
                                  std::string("tables.csv/"), longName}) {
    // The trace is cut to 20 characters so the 1100-character name does not flood the output.
    SCOPED_TRACE(name.substr(0, 20));
    NamedPtrArray<V_ObjParam> params(16, 1);
    velto::testing::CapturedMessages log;
    EXPECT_EQ(ReadCSV(name.c_str(), &params), 0u);
    EXPECT_EQ(log.Take(), "ReadCSV() -> No se ha podido abrir el archivo " + name + ".\n");
    EXPECT_EQ(params.nelements, 0u);
  }
}

// A locale that writes numbers with a decimal comma: an installed one, or
// one compiled into the scratch folder when the locale sources are there.
bool UseDecimalCommaLocale() {
  // Installed locales are tried first; the localedef fallback runs only when neither exists.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name)) return true;
  }
  // The fallback compiles de_DE into the scratch folder, and LOCPATH makes setlocale look there.
  const std::string folder = velto::testing::ScratchDirectory() + "/locales";
  std::filesystem::create_directories(folder);
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
  // localedef reports warnings in its status even when it wrote the locale.
  (void)std::system(command.c_str());
  setenv("LOCPATH", folder.c_str(), 1);
  // Success is judged by setlocale alone, since the command's status is ignored.
  const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  // LOCPATH is dropped once the locale is loaded; the numeric locale stays in effect for the
  // caller.
  unsetenv("LOCPATH");
  return set;
}

TEST(ReadCSV, NumbersIgnoreTheHostLocale) {
  // A host whose locale writes "2,5" still reads "2.5" from the table.
  if (!UseDecimalCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma available";
  // Confirms the chosen locale really writes a decimal comma before reading the table under it.
  const bool comma = *std::localeconv()->decimal_point == ',';
  velto::testing::WriteFileText("table.csv", "a Box 2.5 7 x\n");
  NamedPtrArray<V_ObjParam> params(16, 1);
  const unsigned int count = ReadCSV("table.csv", &params);
  // The locale goes back to "C" before any ASSERT, so an early return cannot leave later tests
  // running under the comma locale.
  std::setlocale(LC_NUMERIC, "C");
  ASSERT_TRUE(comma);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(params[0]->Mass, 2.5f);
}

}  // namespace
