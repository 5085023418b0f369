// Processing jobs on their worker threads: the five formats' texels, the
// job's palette, the log, and failing records.
#include "textool/vtexdoc.h"

#include "base/color.h"
#include "testing/recording_channel.h"
#include "testing/scratch.h"
#include "textool/tests/textool_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using velto::testing::CapturedMessages;
using velto::testing::WriteFileText;
using velto::textool_test::Bytes;
using velto::textool_test::JobList;
using velto::textool_test::RecordingMainWindow;
using velto::textool_test::WriteBmp;

// A 2 x 2 source and an alpha image whose red bytes are 200 .. 203.
const std::vector<uint32_t> kSource = {0x0A141E, 0x28323C, 0x46505A, 0x646E78};
const std::vector<uint32_t> kAlpha = {0xC80102, 0xC90304, 0xCA0506, 0xCB0708};

// Both fixtures are 2 x 2, so an alpha image never has fewer texels than its source.
void WriteFixtures() {
  WriteBmp("src.bmp", 2, 2, kSource);
  WriteBmp("alpha.bmp", 2, 2, kAlpha);
}

using ProcessFunction = int (CVtexDoc::*)(int, BitmapData**);

// Runs one job to its end and gives what it logged.
std::string RunJob(CVtexDoc& doc, ProcessFunction process, JobList& job) {
  // The capture is set up before the job starts and read only after JoinWorker, so every line the
  // worker logs is included. A return of 1 means the job was accepted.
  CapturedMessages log;
  EXPECT_EQ(1, (doc.*process)(job.n(), job.list()));
  doc.JoinWorker();
  EXPECT_EQ(0, doc.IsBusy());
  return log.Take();
}

// The 6-bit palette entry of a texel whose 8-bit channel is c, when the
// quantizer kept every colour: the channel cut to 5 bits, times 8, over 4.
unsigned char Entry(unsigned c) { return static_cast<unsigned char>((c >> 3) * 2); }

// Checks that the palette entry the texel indexes holds each channel of rgb reduced as Entry does:
// 0x0A gives 2, and 0x80 gives 32.
void ExpectIndexOf(const V_BitMap& b, unsigned char index, uint32_t rgb) {
  EXPECT_EQ(Entry(rgb >> 16), b.palette->GetRed(index));
  EXPECT_EQ(Entry((rgb >> 8) & 0xFF), b.palette->GetGreen(index));
  EXPECT_EQ(Entry(rgb & 0xFF), b.palette->GetBlue(index));
}

TEST(VtexJobs, EachFormatsTexelsOnATwoByTwoImage) {
  WriteFixtures();
  CVtexDoc doc;
  struct Case {
    ProcessFunction process;
    BitMapType type;
  };
  const Case cases[] = {
      {&CVtexDoc::ProcessAlpha, V_BMT_Alpha},
      {&CVtexDoc::ProcessTrueColour, V_BMT_TrueColour},
      {&CVtexDoc::ProcessTrueColourAlpha, V_BMT_TrueColourAlpha},
      {&CVtexDoc::ProcessPalette, V_BMT_Palette},
      {&CVtexDoc::ProcessPaletteAlpha, V_BMT_PaletteAlpha},
  };
  for (const Case& c : cases) {
    JobList job;
    // Each record is named after its format, so Id() shows which job made each bitmap.
    job.Add(BitmapFormatName(c.type), "src.bmp", "alpha.bmp");
    RunJob(doc, c.process, job);
  }
  ASSERT_EQ(5, doc.GetBitmapCount());
  // Each job appends one bitmap, so bitmap i comes from cases[i].
  for (int i = 0; i < 5; ++i) {
    const V_BitMap& b = doc.GetBitmap(i)->GetBitmap();
    SCOPED_TRACE(BitmapFormatName(b.type));
    EXPECT_STREQ(BitmapFormatName(cases[i].type), static_cast<const char*>(doc.GetBitmap(i)->Id()));
    EXPECT_EQ(cases[i].type, b.type);
    EXPECT_EQ(2u, b.width);
    EXPECT_EQ(2u, b.height);
  }
  // Alpha keeps one byte per texel, the source's red channel. TrueColour keeps red, green and
  // blue. TrueColourAlpha appends the alpha image's red byte to those three.
  EXPECT_EQ((std::vector<unsigned char>{0x0A, 0x28, 0x46, 0x64}),
            Bytes(doc.GetBitmap(0)->GetBitmap().pixels, 4));
  EXPECT_EQ((std::vector<unsigned char>{0x0A, 0x14, 0x1E, 0x28, 0x32, 0x3C, 0x46, 0x50, 0x5A,
                                        0x64, 0x6E, 0x78}),
            Bytes(doc.GetBitmap(1)->GetBitmap().pixels, 12));
  EXPECT_EQ((std::vector<unsigned char>{0x0A, 0x14, 0x1E, 0xC8, 0x28, 0x32, 0x3C, 0xC9, 0x46,
                                        0x50, 0x5A, 0xCA, 0x64, 0x6E, 0x78, 0xCB}),
            Bytes(doc.GetBitmap(2)->GetBitmap().pixels, 16));
  // Four colours and their mean, far fewer than 256: every colour keeps an
  // entry of its own, so each texel's entry is its colour cut to 6 bits.
  const V_BitMap& paletted = doc.GetBitmap(3)->GetBitmap();
  const V_BitMap& pairs = doc.GetBitmap(4)->GetBitmap();
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    ExpectIndexOf(paletted, paletted.pixels[k], kSource[k]);
    // PaletteAlpha stores pairs, each a palette index followed by the alpha byte 200 + k.
    ExpectIndexOf(pairs, pairs.pixels[2 * k], kSource[k]);
    EXPECT_EQ(0xC8 + k, pairs.pixels[2 * k + 1]);
  }
}

TEST(VtexJobs, OnePaletteServesEveryResultOfAJob) {
  WriteBmp("reds.bmp", 2, 2, {0xF80000, 0xF80000, 0x800000, 0x800000});
  WriteBmp("blues.bmp", 2, 2, {0x0000F8, 0x000080, 0x0000F8, 0x000080});
  CVtexDoc doc;
  JobList job;
  job.Add("reds", "reds.bmp");
  // The fourth argument is the record's weight, 2 here, as printed after "Peso:" in the log.
  job.Add("blues", "blues.bmp", nullptr, 2);
  RunJob(doc, &CVtexDoc::ProcessPalette, job);
  ASSERT_EQ(2, doc.GetBitmapCount());
  const V_BitMap& reds = doc.GetBitmap(0)->GetBitmap();
  const V_BitMap& blues = doc.GetBitmap(1)->GetBitmap();
  ASSERT_TRUE(reds.palette && blues.palette);
  // Both results of one job carry byte-identical palettes, built from both records' colours.
  EXPECT_EQ(0, std::memcmp(reds.palette, blues.palette, sizeof(V_Pal)));
  ExpectIndexOf(reds, reds.pixels[0], 0xF80000);  // 248 becomes 62
  ExpectIndexOf(reds, reds.pixels[2], 0x800000);
  ExpectIndexOf(blues, blues.pixels[0], 0x0000F8);
  ExpectIndexOf(blues, blues.pixels[1], 0x000080);
  // 0xF8 is 248, 248 >> 3 is 31, and 31 * 2 is 62.
  EXPECT_EQ(62, reds.palette->GetRed(reds.pixels[0]));
}

TEST(VtexJobs, AWeightZeroRecordAddsNothingAndUnusedEntriesAreBlack) {
  WriteBmp("red.bmp", 2, 2, {0xF80000, 0xF80000, 0xF80000, 0xF80000});
  WriteBmp("blue.bmp", 2, 2, {0x0000F8, 0x0000F8, 0x0000F8, 0x0000F8});
  CVtexDoc doc;
  JobList job;
  job.Add("red", "red.bmp", nullptr, 5);
  // A record with weight 0 still produces a bitmap, but its colours are not counted when the
  // palette is built.
  job.Add("blue", "blue.bmp", nullptr, 0);
  const std::string log = RunJob(doc, &CVtexDoc::ProcessPalette, job);
  EXPECT_NE(std::string::npos, log.find("Colours used: 1.\n")) << log;
  ASSERT_EQ(2, doc.GetBitmapCount());
  const V_BitMap& blue = doc.GetBitmap(1)->GetBitmap();
  // Blue was never counted: it maps to the one entry there is.
  EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 0}), Bytes(blue.pixels, 4));
  EXPECT_EQ(62, blue.palette->GetRed(0));
  EXPECT_EQ(0, blue.palette->GetBlue(0));
  // Every entry past the one colour in use is zero in all three channels.
  for (unsigned i = 1; i < V_Pal::kEntries; ++i) {
    ASSERT_EQ(0, blue.palette->GetRed(i) | blue.palette->GetGreen(i) | blue.palette->GetBlue(i)) << i;
  }
}

TEST(VtexJobs, AOneRecordPaletteJobLogsEveryStep) {
  WriteBmp("grey.bmp", 2, 2, {0x808080, 0x808080, 0x808080, 0x808080});
  CVtexDoc doc;
  JobList job;
  job.Add("tex", "grey.bmp", nullptr, 3);
  // The palette pass logs each record with its weight before any record is opened to make its
  // result.
  EXPECT_EQ(
      "Creating palette.\n"
      "Bitmap grey.bmp  Peso: 3.  OK.\n"
      "Colours used: 1.\n"
      "Palette creation ended.\n\n"
      "Opening:grey.bmp    OK.\n"
      "Creating paletted BMP: tex  OK.\n",
      RunJob(doc, &CVtexDoc::ProcessPalette, job));
}

TEST(VtexJobs, AMissingImageEndsTheJob) {
  WriteFixtures();
  CVtexDoc doc;
  JobList job;
  job.Add("made", "src.bmp");
  job.Add("lost", "missing.bmp");
  job.Add("never", "src.bmp");
  // The missing file stops the job, so "never" is never opened.
  EXPECT_EQ(
      "Opening:src.bmp    OK.\n"
      "Creating 24 bits BMP: made  OK.\n"
      "Error opening file missing.bmp.\n",
      RunJob(doc, &CVtexDoc::ProcessTrueColour, job));
  ASSERT_EQ(1, doc.GetBitmapCount());
  EXPECT_STREQ("made", static_cast<const char*>(doc.GetBitmap(0)->Id()));

  // The same for a missing alpha image, and for none at all.
  JobList alpha;
  alpha.Add("a", "src.bmp", "missing.bmp");
  alpha.Add("b", "src.bmp", nullptr);
  // The missing alpha image ends the job before "b" is opened.
  EXPECT_EQ("Opening:src.bmp    OK.\nError opening file missing.bmp.\n",
            RunJob(doc, &CVtexDoc::ProcessTrueColourAlpha, alpha));
  JobList none;
  none.Add("b", "src.bmp", nullptr);
  // With no alpha path the error names an empty file. A palette job logs its palette pass first,
  // so the log is compared from "Opening:" on.
  const std::string log = RunJob(doc, &CVtexDoc::ProcessPaletteAlpha, none);
  const size_t opening = log.find("Opening:");
  ASSERT_NE(std::string::npos, opening) << log;
  EXPECT_EQ("Opening:src.bmp    OK.\nError opening file .\n", log.substr(opening));
  // Neither alpha job added anything.
  EXPECT_EQ(1, doc.GetBitmapCount());
}

TEST(VtexJobs, AFileThatHoldsNoImageIsNotTurnedIntoAnEmptyBitmap) {
  WriteFileText("text.bmp", "not an image at all");
  V_BitMap24 image;
  CapturedMessages log;
  // LoadBitmap24 returns false and leaves the image empty instead of making a 0-texel bitmap.
  EXPECT_FALSE(LoadBitmap24("text.bmp", image));
  EXPECT_EQ("Opening:text.bmp    Error: no BMP image in the file.\n", log.Take());
  EXPECT_EQ(0, image.Ancho);

  CVtexDoc doc;
  JobList job;
  job.Add("t", "text.bmp");
  RunJob(doc, &CVtexDoc::ProcessAlpha, job);
  EXPECT_EQ(0, doc.GetBitmapCount());
}

TEST(VtexJobs, AnAlphaImageSmallerThanItsSourceIsRefused) {
  WriteFixtures();
  WriteBmp("tiny.bmp", 1, 1, {0xFF0000});
  CVtexDoc doc;
  JobList job;
  job.Add("short", "src.bmp", "tiny.bmp");
  job.Add("whole", "src.bmp", "alpha.bmp");
  // A short alpha image only skips its own record with a warning, so the job goes on and makes
  // "whole", unlike a missing file.
  const std::string log = RunJob(doc, &CVtexDoc::ProcessTrueColourAlpha, job);
  EXPECT_NE(std::string::npos,
            log.find("Warning: tiny.bmp has fewer texels than src.bmp; short is not made.\n"))
      << log;
  ASSERT_EQ(1, doc.GetBitmapCount());
  EXPECT_STREQ("whole", static_cast<const char*>(doc.GetBitmap(0)->Id()));
}

TEST(VtexJobs, AnEmptyJobAddsNothingAndEndsIdle) {
  CVtexDoc doc;
  JobList job;
  // RunJob expects 1, so an empty job is still accepted and ends.
  EXPECT_EQ("", RunJob(doc, &CVtexDoc::ProcessTrueColour, job));
  EXPECT_EQ(0, doc.GetBitmapCount());
  // A palette job over nothing still cuts (an empty) palette.
  EXPECT_EQ("Creating palette.\nColours used: 0.\nPalette creation ended.\n\n",
            RunJob(doc, &CVtexDoc::ProcessPalette, job));
}

TEST(VtexJobs, AJobAfterTheLastOneEndedIsAccepted) {
  WriteFixtures();
  CVtexDoc doc;
  JobList job;
  job.Add("one", "src.bmp");
  // The same record list is accepted three times in a row, each run after the previous worker was
  // joined, and each adds one bitmap.
  for (int i = 0; i < 3; ++i) RunJob(doc, &CVtexDoc::ProcessAlpha, job);
  EXPECT_EQ(3, doc.GetBitmapCount());
}

// A document on which no thread can be started.
class NoThreadsDoc : public CVtexDoc {
protected:
  // Refusing to start any worker lets the job's failure path run.
  bool StartWorker(WorkerFunction) override { return false; }
};

TEST(VtexJobs, AThreadThatCannotStartDropsTheJob) {
  NoThreadsDoc doc;
  JobList job;
  job.Add("x", "src.bmp");
  CapturedMessages log;
  // A failed start returns 0, logs the error, and leaves the document idle.
  EXPECT_EQ(0, doc.ProcessPalette(job.n(), job.list()));
  EXPECT_EQ("CVtexDoc::StartJob() -> Error starting the processing thread.\n", log.Take());
  EXPECT_EQ(0, doc.IsBusy());
  // Records can be taken again, so the failed start did not leave a job pending. No worker runs to
  // consume them, so FreeRecords is called directly.
  EXPECT_EQ(1, doc.BeginProcessing(job.n(), job.list()));
  doc.FreeRecords();

  // The same through the framework, which cannot start a thread.
  CVtexDoc framework;
  // Thread starts are failed only around this call, so later tests start threads normally.
  mfc::test::FailThreadStarts(true);
  EXPECT_EQ(0, framework.ProcessAlpha(job.n(), job.list()));
  mfc::test::FailThreadStarts(false);
  EXPECT_EQ("CVtexDoc::StartJob() -> Error starting the processing thread.\n", log.Take());
  EXPECT_EQ(0, framework.IsBusy());
}

TEST(VtexJobs, ResultsAndNewRowsReachTheMainWindowAsOwnedCopies) {
  WriteFixtures();
  CVtexDoc doc;
  RecordingMainWindow window(&doc);
  JobList job;
  job.Add("p", "src.bmp");
  job.Add("q", "alpha.bmp");
  RunJob(doc, &CVtexDoc::ProcessTrueColour, job);
  // Each record adds a row of its name and format name.
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"p", "TrueColour"},
                                                              {"q", "TrueColour"}}),
            window.Rows());
  auto& results = window.Results();
  ASSERT_EQ(2u, results.size());
  // The second record loaded alpha.bmp, so both its 24-bit image and its result start with that
  // image's first red byte, 0xC8. The first result starts with src.bmp's 0x0A.
  EXPECT_EQ(2, results[1].first->Ancho);
  EXPECT_EQ(0xC8, results[1].first->bits[0]);
  EXPECT_EQ(V_BMT_TrueColour, results[1].second->type);
  EXPECT_EQ(0xC8, results[1].second->pixels[0]);
  EXPECT_EQ(0x0A, results[0].second->pixels[0]);
}

// A script waits for a job by polling the count and then starts the next
// one at once: once the job's last bitmap is counted, the job has ended.
TEST(VtexJobs, OnceTheLastBitmapIsCountedTheNextJobIsAccepted) {
  WriteBmp("one.bmp", 1, 1, {0x102030});
  CVtexDoc doc;
  JobList job;
  job.Add("a", "one.bmp");
  job.Add("b", "one.bmp");
  CapturedMessages log;
  int refused = 0;
  // Many short rounds give a race between the count and the busy flag many chances to show.
  for (int round = 1; round <= 300; ++round) {
    ASSERT_EQ(1, doc.ProcessAlpha(job.n(), job.list())) << round;
    while (doc.GetBitmapCount() < 2 * round) {
      // A job that ended short would leave this loop waiting for ever.
      ASSERT_FALSE(!doc.IsBusy() && doc.GetBitmapCount() < 2 * round) << round;
    }
    // By the time the second bitmap is counted, the document must already report that it is idle.
    if (doc.IsBusy()) ++refused;
    // Joins the finished worker before the next round starts its job.
    doc.JoinWorker();
  }
  EXPECT_EQ(0, refused);
  EXPECT_EQ(600, doc.GetBitmapCount());
}

TEST(VtexJobs, TheScriptThreadCanReadTheListWhileAWorkerAppends) {
  // Many small records, read and saved while they are added.
  for (int i = 0; i < 4; ++i) WriteBmp("s" + std::to_string(i) + ".bmp", 8, 8, {0x102030});
  CVtexDoc doc;
  JobList job;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "n" + std::to_string(i);
    const std::string path = "s" + std::to_string(i % 4) + ".bmp";
    job.Add(name.c_str(), path.c_str());
  }
  CapturedMessages log;
  ASSERT_EQ(1, doc.ProcessAlpha(job.n(), job.list()));
  int seen = 0;
  // Keeps reading while the worker runs or counted bitmaps are still unread, so the last appends
  // are checked too.
  while (doc.IsBusy() || seen < doc.GetBitmapCount()) {
    const int count = doc.GetBitmapCount();
    // The count never shrinks, and names appear in record order, so each new bitmap is complete by
    // the time it is counted.
    ASSERT_GE(count, seen);
    for (int i = seen; i < count; ++i) {
      ASSERT_STREQ(("n" + std::to_string(i)).c_str(), static_cast<const char*>(doc.GetBitmap(i)->Id()));
    }
    seen = count;
    // Saving while the worker appends must still write a file that a fresh document can load.
    ASSERT_EQ(1, doc.SaveFile("snapshot.mmp"));
    CVtexDoc copy;
    ASSERT_EQ(1, copy.LoadFile("snapshot.mmp"));
  }
  doc.JoinWorker();
  EXPECT_EQ(40, doc.GetBitmapCount());
}

}  // namespace
