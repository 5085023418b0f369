/*
 * Tests V_Name and V_NamedObj: building names, cutting them with Left and Right, the comparison
 * operators, copies that keep embedded NUL bytes, appending, and the data-file form of a name.
 * That form is a 4-byte length, least significant byte first, followed by the characters. The
 * Bytes helper reads a name by its stored length, so NUL bytes inside it still count.
 */
#include "base/datafile.h"
#include "base/name.h"
#include "base/tests/early_build.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

using velto::testing::ReadFileBytes;
using velto::testing::WriteFileBytes;

namespace {

// Takes Length bytes instead of stopping at the first NUL, so padded names and names with embedded
// NULs compare in full.
std::string Bytes(const V_Name& n) { return std::string(n.String(), n.Length()); }

TEST(Name, EmptyNameHasATerminatedBuffer) {
  V_Name n;
  EXPECT_EQ(n.Length(), 0u);
  ASSERT_NE(n.String(), nullptr);
  EXPECT_STREQ(n, "");
}

TEST(Name, LeftAndRight) {
  struct Case { unsigned n; const char* left; const char* right; };
  // Counts past the length clamp to the whole name, so 10 on "abc" gives "abc" from either end.
  // Right(2) takes the last two characters, "bc".
  const Case cases[] = {{0, "", ""}, {2, "ab", "bc"}, {3, "abc", "abc"}, {10, "abc", "abc"}};
  const V_Name abc("abc");
  for (const Case& c : cases) {
    V_Name left = abc.Left(c.n), right = abc.Right(c.n);
    EXPECT_STREQ(left, c.left) << c.n;
    EXPECT_EQ(left.Length(), std::strlen(c.left)) << c.n;
    EXPECT_STREQ(right, c.right) << c.n;
    EXPECT_EQ(right.Length(), std::strlen(c.right)) << c.n;
  }
}

TEST(Name, Comparisons) {
  struct Case { const char* a; const char* b; unsigned eq; bool ne; unsigned lt, gt, nocase; };
  // "abc" > "ABC" because lowercase letters have higher byte values than uppercase ones.
  // CompareNoCase gives 1 when the names match ignoring case.
  const Case cases[] = {
      {"abc", "abc", 1, false, 0, 0, 1},
      {"abc", "ABC", 0, true, 0, 1, 1},
      {"abc", "abd", 0, true, 1, 0, 0},
      {"ab", "abc", 0, true, 1, 0, 0},
      {"", "", 1, false, 0, 0, 1},
  };
  for (const Case& c : cases) {
    const V_Name a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.eq) << c.a << " " << c.b;
    EXPECT_EQ(a == c.b, c.eq) << c.a << " " << c.b;
    EXPECT_EQ((a != b) != 0, c.ne) << c.a << " " << c.b;
    EXPECT_EQ((a != c.b) != 0, c.ne) << c.a << " " << c.b;
    EXPECT_EQ(a < b, c.lt) << c.a << " " << c.b;
    EXPECT_EQ(a > b, c.gt) << c.a << " " << c.b;
    EXPECT_EQ(a.CompareNoCase(b), c.nocase) << c.a << " " << c.b;
    EXPECT_EQ(a.CompareNoCase(c.b), c.nocase) << c.a << " " << c.b;
  }
}

TEST(Name, EqualityWithANameComparesTheLengthsToo) {
  V_Name padded(4u);  // "ab" followed by two NUL bytes
  std::memcpy(padded.String(), "ab", 2);
  // The lengths are 4 and 2, so comparing two names reports them unequal even though the visible
  // text is the same.
  EXPECT_EQ(padded == V_Name("ab"), 0u);
  EXPECT_NE(padded != V_Name("ab"), 0u);
  EXPECT_EQ(padded == "ab", 1u);  // the C string form has no length to compare
}

TEST(Name, SizedConstructorIsZeroFilled) {
  V_Name n(3u);
  EXPECT_EQ(Bytes(n), std::string(3, '\0'));
}

// Assignment copies length + 1 bytes, so names holding NUL bytes survive it.
TEST(Name, AssignmentKeepsEmbeddedNulBytes) {
  V_Name source(5u);
  std::memcpy(source.String(), "ab\0cd", 5);
  V_Name target("a much longer name");
  target = source;
  EXPECT_EQ(target.Length(), 5u);
  EXPECT_EQ(Bytes(target), std::string("ab\0cd", 5));
  V_Name copy(source);
  EXPECT_EQ(Bytes(copy), std::string("ab\0cd", 5));
  // Assigning a name to itself must leave its bytes as they were.
  target = target;
  EXPECT_EQ(Bytes(target), std::string("ab\0cd", 5));
}

// The texture tool is built against the early build's assignment, which
// returns a const reference; the later builds return a plain one.
TEST(Name, AssignmentReturnsItsTargetConstInTheEarlyBuild) {
  using Result = decltype(std::declval<V_Name&>() = std::declval<const V_Name&>());
  static_assert(std::is_lvalue_reference_v<Result>);
  // Only the constness of the result differs between builds. The returned reference must point at
  // the target in both.
  EXPECT_EQ(std::is_const_v<std::remove_reference_t<Result>>, kEarlyBuild);
  V_Name a("one"), b("two");
  EXPECT_EQ(&(a = b), &a);
  EXPECT_STREQ(a, "two");
}

#ifndef VELTO_EARLY_BUILD
// Appending exists only in the later builds, so this test is left out when VELTO_EARLY_BUILD is
// defined.
TEST(Name, Append) {
  V_Name n("ab");
  n += 'c';
  EXPECT_EQ(n.Length(), 3u);
  EXPECT_EQ(Bytes(n), "abc");
  EXPECT_EQ(n.String()[3], '\0');
  n += "de";
  n += V_Name("f");
  EXPECT_STREQ(n, "abcdef");
  n += n;  // reads its own buffer while it grows
  EXPECT_STREQ(n, "abcdefabcdef");
  EXPECT_EQ(n.Length(), 12u);
}
#endif

TEST(NamedObj, CopiesAndAssignsItsId) {
  V_NamedObj a(V_Name("first"));
  V_NamedObj b(a);
  EXPECT_STREQ(b.Id(), "first");
  V_NamedObj c;
  EXPECT_STREQ(c.Id(), "");
  c = a;
  EXPECT_STREQ(c.Id(), "first");
}

TEST(NameStream, WritesLengthThenCharacters) {
  {
    V_ODataFile out("name.bin", 0x8000);
    out << V_Name("abc") << V_NamedObj(V_Name("")) << V_Name("Z");
  }
  // The named object writes nothing but its Id, here a zero length with no characters after it.
  const std::vector<unsigned char> expected = {
      0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c',  // "abc"
      0x00, 0x00, 0x00, 0x00,                 // the named object's empty Id
      0x01, 0x00, 0x00, 0x00, 'Z'};
  EXPECT_EQ(ReadFileBytes("name.bin"), expected);

  V_IDataFile in("name.bin", 0x8000);
  // Starting from "old" shows that reading replaces a name's contents rather than adding to them.
  V_Name a("old"), c;
  V_NamedObj b(V_Name("old"));
  in >> a >> b >> c;
  EXPECT_EQ(a, V_Name("abc"));
  EXPECT_EQ(b.Id(), V_Name(""));
  EXPECT_EQ(c, V_Name("Z"));
  V_Name past("kept?");
  in >> past;  // nothing left: an empty name
  EXPECT_EQ(past.Length(), 0u);
}

// A damaged length is cut to the bytes left in the file.
TEST(NameStream, LengthIsBoundedByTheBytesLeft) {
  // The length claims 0x7fffffff bytes but only two follow, so the read stops at "xy" and leaves
  // the file at its end.
  WriteFileBytes("damaged.bin", {0xff, 0xff, 0xff, 0x7f, 'x', 'y'});
  V_IDataFile in("damaged.bin", 0x8000);
  V_Name n;
  in >> n;
  EXPECT_EQ(Bytes(n), "xy");
  EXPECT_TRUE(in.Eof());
}

}  // namespace
