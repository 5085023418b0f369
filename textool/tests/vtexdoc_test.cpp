// The document: its bitmap list, texture packs written and read, job records
// and the busy flag.
#include "textool/vtexdoc.h"

#include "base/color.h"
#include "testing/recording_channel.h"
#include "testing/scratch.h"
#include "textool/tests/textool_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using velto::testing::CapturedMessages;
using velto::testing::ReadFileBytes;
using velto::testing::WriteFileBytes;
using velto::textool_test::JobList;
using velto::textool_test::RecordingMainWindow;

// A w x h bitmap resource whose texel bytes count up from seed; the palette
// formats get a palette whose entry i is (i, 63 - i, i / 4) & 63.
V_BitmapResource* MakeResource(const char* name, BitMapType type, unsigned w, unsigned h,
                               unsigned char seed = 1) {
  // Every call fills the palette and passes it, whatever the type. Unsigned arithmetic wraps
  // before the mask, so entry 70 is (6, 57, 17): 70 & 63 = 6, (63 - 70) & 63 = 57 and 70 / 4 = 17.
  V_Pal pal;
  for (unsigned i = 0; i < V_Pal::kEntries; ++i) {
    pal.SetRed(i, static_cast<unsigned char>(i & 63));
    pal.SetGreen(i, static_cast<unsigned char>((63 - i) & 63));
    pal.SetBlue(i, static_cast<unsigned char>((i / 4) & 63));
  }
  V_BitMap b(type, w, h, &pal);
  // The count covers every byte of every texel. The cast wraps, so with seed 10 byte 250 holds 260
  // - 256 = 4.
  for (unsigned k = 0; k < w * h * static_cast<unsigned>(b.BytesPerTexel()); ++k) {
    b.pixels[k] = static_cast<unsigned char>(seed + k);
  }
  return new V_BitmapResource(b, V_Name(name));
}

// Collects the ids in index order, so tests can check both the order and what a load appended.
std::vector<std::string> Names(CVtexDoc& doc) {
  std::vector<std::string> names;
  for (int i = 0; i < doc.GetBitmapCount(); ++i) names.emplace_back(doc.GetBitmap(i)->Id());
  return names;
}

// An ASSERT failure returns from this helper only, so the calling test carries on. Texels are
// compared bytewise over width x height x bytes per texel. Palettes must be both present or both
// absent before their entries are compared.
void ExpectSameBitmap(const V_BitMap& a, const V_BitMap& b) {
  ASSERT_EQ(a.type, b.type);
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  const size_t bytes = a.width * a.height * static_cast<size_t>(a.BytesPerTexel());
  EXPECT_EQ(0, std::memcmp(a.pixels, b.pixels, bytes));
  ASSERT_EQ(a.palette != nullptr, b.palette != nullptr);
  if (a.palette) {
    for (unsigned i = 0; i < V_Pal::kEntries; ++i) {
      EXPECT_EQ(a.palette->GetRed(i), b.palette->GetRed(i));
      EXPECT_EQ(a.palette->GetGreen(i), b.palette->GetGreen(i));
      EXPECT_EQ(a.palette->GetBlue(i), b.palette->GetBlue(i));
    }
  }
}

// An empty document is only a record count of zero, stored as four little-endian bytes.
TEST(VtexDocPack, EmptyDocumentSavesAsFourZeroBytesAndLoadsBack) {
  CVtexDoc doc;
  EXPECT_EQ(1, doc.SaveFile("empty.mmp"));
  EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 0}), ReadFileBytes("empty.mmp"));
  EXPECT_EQ(1, doc.LoadFile("empty.mmp"));
  EXPECT_EQ(0, doc.GetBitmapCount());
}

// Pins the layout byte for byte: a four-byte count, then for each record a two-byte type, a
// four-byte checksum and a four-byte size, then the name with its four-byte length, then format,
// width, height and texels. The size, 15, counts format, width and height (12 bytes) plus the 3
// texel bytes, but not the name; the total is 4 + 2 + 4 + 4 + 5 + 12 + 3 = 34.
TEST(VtexDocPack, OneTrueColourTexelIsThe34ByteRecord) {
  CVtexDoc doc;
  V_BitMap b(V_BMT_TrueColour, 1, 1, nullptr);
  b.pixels[0] = 1;
  b.pixels[1] = 2;
  b.pixels[2] = 3;
  EXPECT_EQ(1, doc.AddBitmap(new V_BitmapResource(b, V_Name("a"))));
  ASSERT_EQ(1, doc.SaveFile("a.mmp"));
  const std::vector<unsigned char> expected = {
      0x01, 0x00, 0x00, 0x00,              // one record
      0x02, 0x00,                          // type 2
      0x0C, 0x00, 0x00, 0x00,              // checksum 12
      0x0F, 0x00, 0x00, 0x00,              // size 15
      0x01, 0x00, 0x00, 0x00, 'a',         // name
      0x04, 0x00, 0x00, 0x00,              // true colour
      0x01, 0x00, 0x00, 0x00,              // width
      0x01, 0x00, 0x00, 0x00,              // height
      0x01, 0x02, 0x03,                    // the texel
  };
  EXPECT_EQ(expected, ReadFileBytes("a.mmp"));
}

TEST(VtexDocPack, AllFiveFormatsRoundTripInOrderAndLoadingAppends) {
  CVtexDoc doc;
  const BitMapType types[] = {V_BMT_TrueColourAlpha, V_BMT_Palette, V_BMT_Alpha,
                              V_BMT_PaletteAlpha, V_BMT_TrueColour};
  // The names e, b, c, d, a are not sorted, so the names check shows that saving and loading keep
  // insertion order. Widths run 3 to 7 and seeds 0 to 40, so each bitmap's bytes start
  // differently.
  const char* names[] = {"e", "b", "c", "d", "a"};
  for (int i = 0; i < 5; ++i) {
    doc.AddBitmap(MakeResource(names[i], types[i], 3 + i, 2, static_cast<unsigned char>(10 * i)));
  }
  ASSERT_EQ(1, doc.SaveFile("five.mmp"));

  // Loading into a document that already holds a bitmap, and loading twice, shows that each load
  // appends after what is there.
  CVtexDoc loaded;
  loaded.AddBitmap(MakeResource("old", V_BMT_Alpha, 1, 1));
  ASSERT_EQ(1, loaded.LoadFile("five.mmp"));
  ASSERT_EQ(1, loaded.LoadFile("five.mmp"));
  EXPECT_EQ((std::vector<std::string>{"old", "e", "b", "c", "d", "a", "e", "b", "c", "d", "a"}),
            Names(loaded));
  // Loaded index 1 + i holds source index i % 5: index 0 is "old", then come two copies of the
  // five.
  for (int i = 0; i < 10; ++i) {
    ExpectSameBitmap(doc.GetBitmap(i % 5)->GetBitmap(), loaded.GetBitmap(1 + i)->GetBitmap());
  }
}

TEST(VtexDocPack, SaveFailuresAreReported) {
  CVtexDoc doc;
  doc.AddBitmap(MakeResource("big", V_BMT_TrueColour, 64, 64));
  CapturedMessages log;
  // A folder that does not exist fails when the file is created, before anything is written, and
  // is reported as a creation error.
  EXPECT_EQ(0, doc.SaveFile("no/such/folder/x.mmp"));
  EXPECT_EQ("CVtexDoc::SaveFile() -> Error creating file no/such/folder/x.mmp.\n", log.Take());
  // A full disk: every write fails, including the last cached bytes.
  EXPECT_EQ(0, doc.SaveFile("/dev/full"));
  // /dev/full opens but fails every write with no space left, so the error is a write error.
  EXPECT_EQ("CVtexDoc::SaveFile() -> Error writing file /dev/full.\n", log.Take());
  // Small enough to stay in the cache until the end.
  CVtexDoc small;
  // The empty document has only its four-byte count to write, yet the failure is still reported
  // and the result is 0.
  EXPECT_EQ(0, small.SaveFile("/dev/full"));
  EXPECT_EQ("CVtexDoc::SaveFile() -> Error writing file /dev/full.\n", log.Take());
}

// A pack that is refused adds nothing, not even the textures read before
// the damage: what the document held stays as it was.
TEST(VtexDocPack, ARefusedPackAddsNothing) {
  CVtexDoc source;
  source.AddBitmap(MakeResource("one", V_BMT_Alpha, 2, 2));
  source.AddBitmap(MakeResource("two", V_BMT_Alpha, 2, 2));
  ASSERT_EQ(1, source.SaveFile("two.mmp"));
  const std::vector<unsigned char> whole = ReadFileBytes("two.mmp");
  // Both records have three-letter names, the same format and the same size, so they are equally
  // long and record is the byte count of each.
  const size_t record = (whole.size() - 4) / 2;

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::string message;
  };
  std::vector<unsigned char> huge = whole;
  // A count of 4294967295 makes the reader look for a third record after the two whole ones, hence
  // "texture 3 of 4294967295".
  huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
  // Drops the back half of the second record, so the file ends in the middle of it.
  std::vector<unsigned char> cut(whole.begin(), whole.end() - record / 2);
  // Ends right after the first record, so the whole second record is missing.
  std::vector<unsigned char> oneOfTwo(whole.begin(), whole.end() - record);
  std::vector<unsigned char> badSize = whole;
  // Offset 4 + record + 6 skips the count, the first record, and the second record's two-byte type
  // and four-byte checksum. It lands on the low byte of that record's little-endian size.
  badSize[4 + record + 6] ^= 1;  // the second record's size no longer matches its bitmap
  // Cases with an empty message are checked only for containing the document's own line, since
  // other text comes before it.
  const Case cases[] = {
      {"count beyond the records", huge,
       "CVtexDoc::LoadFile() -> p.mmp: texture 3 of 4294967295 is missing or damaged.\n"},
      {"record cut short", cut, ""},
      {"second record missing", oneOfTwo,
       "CVtexDoc::LoadFile() -> p.mmp: texture 2 of 2 is missing or damaged.\n"},
      {"size field damaged", badSize, ""},
      {"shorter than a count", {1, 0}, "CVtexDoc::LoadFile() -> p.mmp is not a texture pack.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("p.mmp", c.bytes);
    CVtexDoc doc;
    // Each case starts from a fresh document holding one bitmap, so a refused load must leave
    // exactly that one name.
    doc.AddBitmap(MakeResource("kept", V_BMT_Alpha, 1, 1));
    CapturedMessages log;
    EXPECT_EQ(0, doc.LoadFile("p.mmp"));
    EXPECT_EQ(std::vector<std::string>{"kept"}, Names(doc));
    const std::string text = log.Take();
    if (c.message.empty()) {
      // The record reader says what was wrong, then the document.
      EXPECT_NE(std::string::npos, text.find("CVtexDoc::LoadFile() -> p.mmp: texture 2 of 2 is missing or damaged.\n"))
          << text;
    } else {
      EXPECT_EQ(c.message, text);
    }
  }
  CVtexDoc doc;
  CapturedMessages log;
  // A file that cannot be opened is refused without any message.
  EXPECT_EQ(0, doc.LoadFile("absent.mmp"));
  EXPECT_EQ("", log.Take());
}

TEST(VtexDocList, IndicesOutsideTheListAreRefused) {
  CVtexDoc doc;
  doc.AddBitmap(MakeResource("x", V_BMT_Alpha, 1, 1));
  doc.AddBitmap(MakeResource("y", V_BMT_Alpha, 1, 1));
  // -1, the count itself (2) and a far index all lie outside the two-entry list.
  for (int index : {-1, 2, 1000}) {
    EXPECT_EQ(nullptr, doc.GetBitmap(index)) << index;
    EXPECT_EQ(0, doc.RenameBitmap(index, "z")) << index;
  }
  EXPECT_EQ(1, doc.RenameBitmap(1, "renamed"));
  EXPECT_EQ((std::vector<std::string>{"x", "renamed"}), Names(doc));
  // The new name is the one saved and read back, and the format survives the round trip.
  ASSERT_EQ(1, doc.SaveFile("r.mmp"));
  CVtexDoc loaded;
  ASSERT_EQ(1, loaded.LoadFile("r.mmp"));
  EXPECT_EQ((std::vector<std::string>{"x", "renamed"}), Names(loaded));
  EXPECT_EQ(V_BMT_Alpha, loaded.GetBitmap(1)->GetBitmap().type);
}

TEST(VtexDocList, NewBitmapsAreAnnouncedWithTheirFormatNames) {
  // Values outside the known formats read "Unknown", as 0 and 6 show.
  EXPECT_STREQ("Unknown", BitmapFormatName(0));
  EXPECT_STREQ("Unknown", BitmapFormatName(6));
  CVtexDoc doc;
  // Without a main window nothing is announced and the result is still 1.
  EXPECT_EQ(1, doc.AddBitmap(MakeResource("quiet", V_BMT_Alpha, 1, 1)));
  // The recording window makes the document the active one. From then on, each added bitmap is
  // recorded as a row of name and format.
  RecordingMainWindow window(&doc);
  EXPECT_EQ(&doc, GetActiveVtexDoc());
  const BitMapType types[] = {V_BMT_Palette, V_BMT_Alpha, V_BMT_PaletteAlpha, V_BMT_TrueColour,
                              V_BMT_TrueColourAlpha};
  for (BitMapType t : types) doc.AddBitmap(MakeResource(BitmapFormatName(t), t, 1, 1));
  // A default-constructed bitmap is announced with the format name "Unknown".
  doc.AddBitmap(new V_BitmapResource(V_BitMap(), V_Name("empty")));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Palette", "Palette"},       {"Alpha", "Alpha"},
      {"PaletteAlpha", "PaletteAlpha"}, {"TrueColour", "TrueColour"},
      {"TrueColourAlpha", "TrueColourAlpha"}, {"empty", "Unknown"}};
  // "quiet" has no row because it was added before the window existed.
  EXPECT_EQ(expected, window.Rows());
}

TEST(VtexDocList, NoActiveDocumentWithoutAMainWindow) {
  // There is no active document with no window at all, nor with a window that has no document.
  EXPECT_EQ(nullptr, GetActiveVtexDoc());
  RecordingMainWindow window(nullptr);
  EXPECT_EQ(nullptr, GetActiveVtexDoc());
}

// --- job records ---------------------------------------------------------

TEST(VtexDocJob, BeginProcessingCopiesTheRecordsAndRefusesASecondJob) {
  CVtexDoc doc;
  {
    JobList job;
    job.Add("first", "a.bmp", nullptr, 7);
    job.Add("second", "b.bmp", "b_alpha.bmp", -2);
    // The records are copied here, so the document stays busy after the caller's JobList is
    // destroyed.
    EXPECT_EQ(1, doc.BeginProcessing(job.n(), job.list()));
  }  // the caller's records are gone: the document works on its copies
  EXPECT_EQ(1, doc.IsBusy());
  CapturedMessages log;
  JobList other;
  other.Add("x", "x.bmp");
  // While busy, both a second job and a true-colour request return 0, each logging the same single
  // line.
  EXPECT_EQ(0, doc.BeginProcessing(other.n(), other.list()));
  EXPECT_EQ("Sorry, wait untill processing is done.\n", log.Take());
  EXPECT_EQ(0, doc.ProcessTrueColour(other.n(), other.list()));
  EXPECT_EQ("Sorry, wait untill processing is done.\n", log.Take());
  doc.FreeRecords();
  EXPECT_EQ(1, doc.IsBusy());  // only the worker clears it
}

TEST(VtexDocJob, IncompleteJobsAreRefusedAndLeaveTheDocumentIdle) {
  CVtexDoc doc;
  CapturedMessages log;
  JobList noName;
  noName.Add("n", "a.bmp");
  BitmapData** list = noName.list();
  // Clearing the name after Add makes the one record incomplete.
  list[0]->InternalName = nullptr;
  EXPECT_EQ(0, doc.BeginProcessing(1, list));
  // A negative count, and a positive count with a null list, are refused the same way.
  EXPECT_EQ(0, doc.BeginProcessing(-1, nullptr));
  EXPECT_EQ(0, doc.BeginProcessing(2, nullptr));
  const std::string refused = "CVtexDoc::BeginProcessing() -> Incomplete job refused.\n";
  // Each refusal logs one line, three in all, and none of them marks the document busy.
  EXPECT_EQ(refused + refused + refused, log.Take());
  EXPECT_EQ(0, doc.IsBusy());
  // A zero count needs no list and is accepted.
  EXPECT_EQ(1, doc.BeginProcessing(0, nullptr));
}

TEST(VtexDocJob, TwoThreadsRacingForTheDocumentLetExactlyOneIn) {
  // Twenty rounds give the threads several chances to interleave differently.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    CVtexDoc doc;
    CapturedMessages log;
    JobList job;
    job.Add("t", "t.bmp");
    // Each thread bumps ready and then spins until both have done so, so the two calls start as
    // close together as the threads allow.
    std::atomic<int> ready{0};
    // Each thread writes only its own slot, and the joins make both writes visible before they are
    // read.
    int results[2] = {-1, -1};
    // job.list() rebuilds its pointer vector: take it once before the race.
    BitmapData** list = job.list();
    auto racer = [&](int i) {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      results[i] = doc.BeginProcessing(1, list);
    };
    std::thread a(racer, 0), b(racer, 1);
    a.join();
    b.join();
    // One call returns 1 and the other 0, so the sum is exactly 1, and the refused call logs
    // exactly one line.
    EXPECT_EQ(1, results[0] + results[1]);
    EXPECT_EQ("Sorry, wait untill processing is done.\n", log.Take());
  }
}

}  // namespace
