// texpaklist: the real program run in the scratch directory for the main
// paths, and the lister library in-process for the tables of damaged packs
// and refused names. Every pack is made here, field by field.
#include "texpaklist/bmp24.h"
#include "texpaklist/lister.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Bytes = std::vector<unsigned char>;
using velto::testing::FileExists;
using velto::testing::ReadFileBytes;
using velto::testing::WriteFileBytes;

constexpr uint32_t kPalette = 1;
constexpr uint32_t kAlpha = 2;
constexpr uint32_t kPaletteAlpha = 3;
constexpr uint32_t kTrueColour = 4;
constexpr uint32_t kTrueColourAlpha = 5;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(Bytes& b, uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// One texture record with the size taken from the body unless given:
// resource type 2, checksum (never read), size, name, bitmap head, body.
Bytes Record(const std::string& name, uint32_t bitmap_type, uint32_t width, uint32_t height,
             const Bytes& body, int64_t size = -1) {
  Bytes b;
  Put16(b, 2);
  Put32(b, 0xC0FFEE);
  Put32(b, size >= 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(12 + body.size()));
  Put32(b, static_cast<uint32_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  Put32(b, bitmap_type);
  Put32(b, width);
  Put32(b, height);
  Append(b, body);
  return b;
}

Bytes Pack(const std::vector<Bytes>& records, int64_t count = -1) {
  Bytes b;
  Put32(b, count >= 0 ? static_cast<uint32_t>(count) : static_cast<uint32_t>(records.size()));
  for (const Bytes& r : records) Append(b, r);
  return b;
}

// A 1 x 1 true-colour record: a texture that lists cleanly.
Bytes Plain(const std::string& name) { return Record(name, kTrueColour, 1, 1, {1, 2, 3}); }

struct Outcome {
  std::string out;
  int status = -1;
};

// Runs build/<preset>/bin/texpaklist with the arguments in the current
// directory and collects its standard output and exit status.
Outcome RunProgram(const std::vector<std::string>& args) {
  std::vector<std::string> words{TEXPAKLIST_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  Outcome outcome;
  EXPECT_EQ(spawned, 0) << argv[0];
  char chunk[4096];
  for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;) outcome.out.append(chunk, n);
  close(pipe_fds[0]);
  int wait_status = 0;
  if (spawned == 0 && waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) {
    outcome.status = WEXITSTATUS(wait_status);
  }
  return outcome;
}

// Runs the program on p.mmp in a child whose files may not grow beyond
// limit bytes; its output and exit status (-1 when a signal ended it).
Outcome RunProgramWithFileSizeLimit(rlim_t limit) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    char program[] = TEXPAKLIST_PATH;
    char pack[] = "p.mmp";
    char* argv[] = {program, pack, nullptr};
    execv(program, argv);
    _exit(127);
  }
  close(pipe_fds[1]);
  Outcome outcome;
  char chunk[4096];
  for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;) outcome.out.append(chunk, n);
  close(pipe_fds[0]);
  int wait_status = 0;
  if (waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) {
    outcome.status = WEXITSTATUS(wait_status);
  }
  return outcome;
}

// Writes the pack to p.mmp and runs the program on it.
Outcome RunProgramOn(const Bytes& pack) {
  WriteFileBytes("p.mmp", pack);
  return RunProgram({"p.mmp"});
}

// The lister library in-process.
Outcome List(const std::string& pack_path) {
  char* text = nullptr;
  size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  Outcome outcome;
  outcome.status = texpaklist::ListTexturePack(pack_path.c_str(), out);
  std::fclose(out);
  outcome.out.assign(text, length);
  std::free(text);
  return outcome;
}

// The names in the current directory.
std::set<std::string> DirectoryNames() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The 54-byte header of a 24-bit BMP file, for images whose fields the
// 3 x 1 test below spells out byte by byte.
Bytes BmpHeader(uint32_t file_size, uint32_t width, uint32_t height) {
  Bytes b{'B', 'M'};
  Put32(b, file_size);
  Put32(b, 0);   // reserved
  Put32(b, 54);  // pixel data offset
  Put32(b, 40);  // information header size
  Put32(b, width);
  Put32(b, height);
  Put16(b, 1);   // planes
  Put16(b, 24);  // bits per texel
  b.resize(54, 0);
  return b;
}

// --- The command line -------------------------------------------------------

TEST(TexpaklistProgram, WrongArgumentCountPrintsTheFormat) {
  for (const auto& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a.mmp", "b.mmp"}}) {
    const Outcome run = RunProgram(args);
    EXPECT_EQ(run.out, "Format: texpaklist file.mmp\n") << args.size();
    EXPECT_EQ(run.status, 1) << args.size();
  }
}

TEST(TexpaklistProgram, PackThatCannotBeOpened) {
  std::filesystem::create_directory("folder.mmp");
  for (const std::string pack : {"missing.mmp", "folder.mmp"}) {
    const Outcome run = RunProgram({pack});
    EXPECT_EQ(run.out, "Couldn't open " + pack + "\n");
    EXPECT_EQ(run.status, 1);
  }
}

TEST(TexpaklistProgram, CountOfZeroOrLessListsNothing) {
  for (const uint32_t count : {0u, 0xFFFFFFFFu}) {
    WriteFileBytes("z.mmp", Pack({Plain("never")}, count));
    const Outcome run = RunProgram({"z.mmp"});
    EXPECT_EQ(run.out,
              "File z.mmp has " + std::to_string(static_cast<int32_t>(count)) + " textures\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(DirectoryNames(), std::set<std::string>{"z.mmp"});
  }
}

// --- Conversions ------------------------------------------------------------

TEST(TexpaklistProgram, TrueColour3x1BecomesA66ByteFile) {
  const Outcome run =
      RunProgramOn(Pack({Record("sky", kTrueColour, 3, 1, {10, 20, 30, 40, 50, 60, 70, 80, 90})}));
  EXPECT_EQ(run.out, "File p.mmp has 1 textures\nSaving sky.bmp, (3x1, true colour)\n");
  EXPECT_EQ(run.status, 0);
  // clang-format off
  const Bytes expected{
      'B', 'M',                // magic
      66, 0, 0, 0,             // file size: 54 + 1 row of 12 bytes
      0, 0, 0, 0,              // two reserved fields
      54, 0, 0, 0,             // pixel data offset
      40, 0, 0, 0,             // information header size
      3, 0, 0, 0,              // width
      1, 0, 0, 0,              // height, positive: bottom-up
      1, 0,                    // planes
      24, 0,                   // bits per texel
      0, 0, 0, 0, 0, 0, 0, 0,  // compression, image size
      0, 0, 0, 0, 0, 0, 0, 0,  // resolutions
      0, 0, 0, 0, 0, 0, 0, 0,  // colour counts
      30, 20, 10, 60, 50, 40, 90, 80, 70,  // texels as b, g, r
      0, 0, 0,                             // row filler up to 12 bytes
  };
  // clang-format on
  EXPECT_EQ(ReadFileBytes("sky.bmp"), expected);
}

// A file size limit fails the write of a texture that does not fit: the
// program reports it and ends with status 1, where the signal of the limit
// would end it silently. The pack itself is written before the limit.
TEST(TexpaklistProgram, FileSizeLimitIsAReportedWriteFailure) {
  WriteFileBytes("p.mmp", Pack({Record("sky", kTrueColour, 3, 1, {10, 20, 30, 40, 50, 60, 70, 80, 90}),
                                Record("big", kTrueColour, 64, 64, Bytes(64 * 64 * 3, 7))}));
  const Outcome run = RunProgramWithFileSizeLimit(1024);
  EXPECT_EQ(run.out,
            "File p.mmp has 2 textures\nSaving sky.bmp, (3x1, true colour)\n"
            "Saving big.bmp, (64x64, true colour)\nCouldn't write big.bmp\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFileBytes("sky.bmp").size(), 66u);
  EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"p.mmp", "sky.bmp"}));
}

TEST(TexpaklistProgram, Alpha4x2BecomesGreyRowsBottomUp) {
  const Outcome run = RunProgramOn(Pack({Record("fog", kAlpha, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8})}));
  EXPECT_EQ(run.out, "File p.mmp has 1 textures\nSaving fog.bmp, (4x2, alpha)\n");
  EXPECT_EQ(run.status, 0);
  Bytes expected = BmpHeader(78, 4, 2);
  Append(expected, {5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8,  // bottom row first, no filler
                    1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
  EXPECT_EQ(ReadFileBytes("fog.bmp"), expected);
}

TEST(TexpaklistProgram, PaletteEntriesAreScaledBy4KeepingTheLow8Bits) {
  Bytes body{200, 7};  // 2 x 1 indices, then the palette
  Bytes palette(768, 0);
  palette[200 * 3 + 0] = 63;  // (63, 0, 32) shows as (252, 0, 128)
  palette[200 * 3 + 2] = 32;
  palette[7 * 3 + 0] = 64;  // not a 6-bit value: 256 keeps its low 8 bits, 0
  palette[7 * 3 + 1] = 255;
  palette[7 * 3 + 2] = 1;
  Append(body, palette);
  const Outcome run = RunProgramOn(Pack({Record("pal", kPalette, 2, 1, body)}));
  EXPECT_EQ(run.out, "File p.mmp has 1 textures\nSaving pal.bmp, (2x1, paletted)\n");
  EXPECT_EQ(run.status, 0);
  Bytes expected = BmpHeader(62, 2, 1);
  Append(expected, {128, 0, 252, 4, 252, 0, 0, 0});  // b, g, r; 6 bytes padded to 8
  EXPECT_EQ(ReadFileBytes("pal.bmp"), expected);
}

TEST(TexpaklistProgram, OtherTypesAreNamedAndTheNextRecordStillListed) {
  const Outcome run = RunProgramOn(Pack({Record("glass", kPaletteAlpha, 1, 1, Bytes(2 + 768, 9)),
                                         Record("mist", kTrueColourAlpha, 2, 1, Bytes(8, 9)),
                                         Record("odd", 9, 1, 1, {}), Plain("sky")}));
  EXPECT_EQ(run.out,
            "File p.mmp has 4 textures\n"
            "Saving glass.bmp, (1x1, Sorry, I don't know the type 3 of texture glass.bmp\n"
            "Saving mist.bmp, (2x1, Sorry, I don't know the type 5 of texture mist.bmp\n"
            "Saving odd.bmp, (1x1, Sorry, I don't know the type 9 of texture odd.bmp\n"
            "Saving sky.bmp, (1x1, true colour)\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"p.mmp", "sky.bmp"}));
}

// The size says where the next record starts, also when the body holds more
// than the bitmap needs.
TEST(TexpaklistProgram, BytesBeyondTheBitmapAreSkipped) {
  const Outcome run =
      RunProgramOn(Pack({Record("big", kAlpha, 1, 1, {77, 1, 2, 3, 4}), Plain("next")}));
  EXPECT_EQ(run.out,
            "File p.mmp has 2 textures\n"
            "Saving big.bmp, (1x1, alpha)\n"
            "Saving next.bmp, (1x1, true colour)\n");
  EXPECT_EQ(run.status, 0);
  Bytes big = BmpHeader(58, 1, 1);
  Append(big, {77, 77, 77, 0});
  EXPECT_EQ(ReadFileBytes("big.bmp"), big);
  Bytes next = BmpHeader(58, 1, 1);
  Append(next, {3, 2, 1, 0});
  EXPECT_EQ(ReadFileBytes("next.bmp"), next);
}

TEST(TexpaklistProgram, ListsTheSamplePack) {
  const Outcome run = RunProgram({TEXPAKLIST_SAMPLE_PACK});
  const std::string sample_pack = TEXPAKLIST_SAMPLE_PACK;
  EXPECT_EQ(run.out,
            "File " + sample_pack + " has 5 textures\n" +
                "Saving sunset.bmp, (16x8, paletted)\n"
                "Saving smoke.bmp, (8x8, alpha)\n"
                "Saving glass.bmp, (4x4, Sorry, I don't know the type 3 of texture glass.bmp\n"
                "Saving brick.bmp, (6x4, true colour)\n"
                "Saving sky.bmp, (5x3, true colour)\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileBytes("sunset.bmp").size(), 54u + 8 * 48);
  EXPECT_EQ(ReadFileBytes("smoke.bmp").size(), 54u + 8 * 24);
  EXPECT_EQ(ReadFileBytes("brick.bmp").size(), 54u + 4 * 20);
  EXPECT_EQ(ReadFileBytes("sky.bmp").size(), 54u + 3 * 16);
  EXPECT_FALSE(FileExists("glass.bmp"));
  // The sun texel (11, 4), palette entry (63, 0, 32): file row 7 - 4 = 3.
  const Bytes sunset = ReadFileBytes("sunset.bmp");
  const size_t at = 54 + 3 * 48 + 11 * 3;
  ASSERT_GE(sunset.size(), at + 3);
  EXPECT_EQ(Bytes(sunset.begin() + at, sunset.begin() + at + 3), (Bytes{128, 0, 252}));
}

// --- Output files that are not written ----------------------------------------

TEST(TexpaklistProgram, FileThatCannotBeCreatedIsReportedAndSkipped) {
  std::filesystem::create_directory("sky.bmp");
  const Outcome run = RunProgramOn(Pack({Plain("sky"), Plain("next")}));
  EXPECT_EQ(run.out,
            "File p.mmp has 2 textures\n"
            "Saving sky.bmp, (1x1, true colour)\n"
            "Couldn't create sky.bmp\n"
            "Saving next.bmp, (1x1, true colour)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(std::filesystem::is_directory("sky.bmp"));
  EXPECT_EQ(ReadFileBytes("next.bmp").size(), 58u);
}

TEST(TexpaklistProgram, FailedWriteIsReported) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::filesystem::create_symlink("/dev/full", "full.bmp");
  const Outcome run = RunProgramOn(Pack({Plain("full"), Plain("next")}));
  EXPECT_EQ(run.out,
            "File p.mmp has 2 textures\n"
            "Saving full.bmp, (1x1, true colour)\n"
            "Couldn't write full.bmp\n"
            "Saving next.bmp, (1x1, true colour)\n");
  EXPECT_EQ(run.status, 1);
}

struct NameCase {
  std::string name;
  std::string shown;
};

TEST(TexpaklistLister, NamesThatAreNotPlainFileNamesAreRefused) {
  const NameCase cases[] = {
      {"", ""},
      {"sub/inner", "sub/inner"},
      {"../escape", "../escape"},
      {"sub\\inner", "sub\\inner"},
      {std::string("cut\0tail", 8), "cut\\x00tail"},
      {"..", ".."},
      {"twin..dots", "twin..dots"},
  };
  for (const NameCase& c : cases) {
    std::filesystem::remove_all("out");
    std::filesystem::create_directories("out/sub");  // where "sub/inner" would land
    std::filesystem::current_path("out");
    WriteFileBytes("p.mmp", Pack({Plain(c.name), Plain("next")}));
    const Outcome run = List("p.mmp");
    const std::string refusal =
        "Refusing texture 1 of p.mmp: its name \"" + c.shown + "\" is not a plain file name\n";
    EXPECT_EQ(run.out,
              "File p.mmp has 2 textures\n" + refusal + "Saving next.bmp, (1x1, true colour)\n");
    EXPECT_EQ(run.status, 1) << c.shown;
    EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"next.bmp", "p.mmp", "sub"})) << c.shown;
    EXPECT_TRUE(std::filesystem::is_empty("sub")) << c.shown;
    std::filesystem::current_path("..");
    EXPECT_EQ(DirectoryNames(), std::set<std::string>{"out"}) << c.shown;
  }
}

TEST(TexpaklistLister, TextureNamedSkyIsWrittenToSkyBmpHere) {
  WriteFileBytes("p.mmp", Pack({Plain("sky")}));
  const Outcome run = List("p.mmp");
  EXPECT_EQ(run.out, "File p.mmp has 1 textures\nSaving sky.bmp, (1x1, true colour)\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"p.mmp", "sky.bmp"}));
}

// --- Damaged packs ------------------------------------------------------------

struct DamageCase {
  const char* what;
  Bytes pack;
  std::string message;  // what follows the listing of the good first record
};

Bytes GoodThen(const Bytes& damaged, int64_t count = 2) {
  Bytes b = Pack({Plain("good")}, count);
  Append(b, damaged);
  return b;
}

Bytes Cut(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

TEST(TexpaklistLister, DamagedRecordStopsTheListing) {
  Bytes huge_name;  // a name length of 1000 with only a few bytes after it
  Put16(huge_name, 2);
  Put32(huge_name, 0);
  Put32(huge_name, 15);
  Put32(huge_name, 1000);
  Append(huge_name, {'a', 'b', 'c'});

  const DamageCase cases[] = {
      {"count beyond the records", GoodThen({}, 3), "File p.mmp ends after 1 of its 3 textures\n"},
      {"header cut short", GoodThen(Cut(Plain("bad"), 9)),
       "Texture 2 of p.mmp is damaged: the file ends inside its header\n"},
      {"name longer than the file", GoodThen(huge_name),
       "Texture 2 of p.mmp is damaged: its name length 1000 is more than the 3 bytes left\n"},
      {"size below the bitmap head", GoodThen(Record("bad\x01", kTrueColour, 1, 1, {1, 2, 3}, 11)),
       "Texture 2 (bad\\x01) of p.mmp is damaged: its size 11 is less than the 12 bytes of a "
       "bitmap head\n"},
      {"size beyond the file", GoodThen(Record("bad", kTrueColour, 1, 1, {1, 2, 3}, 0xFFFFFFFF)),
       "Texture 2 (bad) of p.mmp is damaged: its size 4294967295 is more than the 15 bytes left\n"},
      {"body cut short", GoodThen(Cut(Plain("bad"), 10 + 4 + 3 + 14)),
       "Texture 2 (bad) of p.mmp is damaged: its size 15 is more than the 14 bytes left\n"},
      {"true colour texels beyond the size", GoodThen(Record("bad", kTrueColour, 2, 2, {1, 2, 3})),
       "Texture 2 (bad) of p.mmp is damaged: a 2x2 bitmap of type 4 does not fit in its size 15\n"},
      {"palette missing", GoodThen(Record("bad", kPalette, 2, 2, {0, 0, 0, 0})),
       "Texture 2 (bad) of p.mmp is damaged: a 2x2 bitmap of type 1 does not fit in its size 16\n"},
      {"alpha texels beyond the size", GoodThen(Record("bad", kAlpha, 65536, 65536, {7})),
       "Texture 2 (bad) of p.mmp is damaged: a 65536x65536 bitmap of type 2 does not fit in its "
       "size 13\n"},
      {"texel count that would wrap",
       GoodThen(Record("bad", kTrueColour, 0xFFFFFFFF, 0xFFFFFFFF, {})),
       "Texture 2 (bad) of p.mmp is damaged: a 4294967295x4294967295 bitmap of type 4 does not "
       "fit in its size 12\n"},
  };
  for (const DamageCase& c : cases) {
    std::filesystem::remove("good.bmp");
    WriteFileBytes("p.mmp", c.pack);
    const Outcome run = List("p.mmp");
    // The counts here are below 256: the first byte is the whole count.
    const std::string count_line = "File p.mmp has " + std::to_string(c.pack[0]) + " textures\n";
    EXPECT_EQ(run.out, count_line + "Saving good.bmp, (1x1, true colour)\n" + c.message) << c.what;
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"good.bmp", "p.mmp"})) << c.what;
  }
}

TEST(TexpaklistLister, PackTooShortForItsCount) {
  for (size_t length : {0, 1, 3}) {
    WriteFileBytes("p.mmp", Bytes(length, 0));
    const Outcome run = List("p.mmp");
    EXPECT_EQ(run.out, "File p.mmp has no texture count\n") << length;
    EXPECT_EQ(run.status, 1) << length;
  }
}

TEST(TexpaklistProgram, DamagedPackExitsWithStatus1) {
  // The good record takes 33 bytes, the bad one's header and name 17; 4
  // bytes of its bitmap remain.
  const Outcome run = RunProgramOn(Cut(Pack({Plain("good"), Plain("bad")}), 4 + 33 + 17 + 4));
  EXPECT_EQ(run.out,
            "File p.mmp has 2 textures\n"
            "Saving good.bmp, (1x1, true colour)\n"
            "Texture 2 (bad) of p.mmp is damaged: its size 15 is more than the 4 bytes left\n");
  EXPECT_EQ(run.status, 1);
}

// --- The BMP writer at its limits ---------------------------------------------

TEST(WriteBmp24, ImagesWithoutTexelsNeedNoMemoryOrTime) {
  // A zero-width image of 2^32 - 1 rows is its header alone; a very wide
  // image of no rows too. Neither reads a texel.
  using texpaklist::BmpResult;
  ASSERT_EQ(texpaklist::WriteBmp24("thin.bmp", nullptr, 0, 0xFFFFFFFF), BmpResult::kWritten);
  EXPECT_EQ(ReadFileBytes("thin.bmp"), BmpHeader(54, 0, 0xFFFFFFFF));
  ASSERT_EQ(texpaklist::WriteBmp24("flat.bmp", nullptr, 0xFFFFFFFF, 0), BmpResult::kWritten);
  EXPECT_EQ(ReadFileBytes("flat.bmp"), BmpHeader(54, 0xFFFFFFFF, 0));
}

TEST(WriteBmp24, FileSizeBeyond32BitsIsRefusedBeforeCreating) {
  // 0x55555556 texels make a row of more than 2^32 bytes: no size field holds it.
  EXPECT_EQ(texpaklist::WriteBmp24("big.bmp", nullptr, 0x55555556, 1),
            texpaklist::BmpResult::kTooLarge);
  EXPECT_FALSE(FileExists("big.bmp"));
}

}  // namespace
