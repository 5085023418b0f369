// Saving without loss, over every writer of the system: a save that fails
// (no room, a failing device, a failing commit, a folder where no new file
// can be made) leaves the file it was to replace byte for byte as it was,
// leaves no other file behind and is reported as a failed save always was.
// Each save runs in a child process, where a file size limit or a planned
// fault of the C runtime stand-in (VELTO_CRT_FAULT) cannot touch the tests.
#include "base/BITMAP24/bitmap24.h"
#include "base/datafile.h"
#include "maxexport/vmvexport.h"
#include "maxexport/vodexport.h"
#include "platform/crt/crt.h"
#include "platform/raster/softdevice.h"
#include "platform/win32/win32_test.h"
#include "resources/resource.h"
#include "resources/resourcefile.h"
#include "testing/scene_builder.h"
#include "testing/scratch.h"
#include "texpaklist/lister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velto::testing {
namespace {

// --- the writers ----------------------------------------------------------------
// Each saves to path and gives what it reported, as text.

V_BitMap TrueColour(unsigned side, unsigned char seed) {
  V_BitMap b(V_BMT_TrueColour, side, side, nullptr);
  for (unsigned i = 0; i < side * side * 3; ++i) b.pixels[i] = static_cast<unsigned char>(seed + i);
  return b;
}

std::string Boxes() {
  std::string texts;
  for (const auto& box : win32::test::TakeMessageBoxes()) texts += box.caption + ": " + box.text + "\n";
  return texts;
}

std::string TexturePack(const std::string& path) {
  // Run as a program of its own, from this (child) process.
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::execl(VELTO_TEXTURE_PACK_SAVER, VELTO_TEXTURE_PACK_SAVER, path.c_str(), "3", "40",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return text;
}

std::string ResourcePack(const std::string& path) {
  V_ODataFile out(path.c_str(), 0x8000);
  if (!out.OK()) return "not created";
  out << 3u;
  for (unsigned char i = 0; i < 3; ++i) {
    V_BitmapResource r(TrueColour(40, i), V_Name("r"));
    WriteResource(out, r);
  }
  out.Flush();
  return out.WriteFailed() ? "write failed" : "saved";
}

std::string VodExportFile(const std::string& path) {
  SceneBuilder scene;
  INode* o = scene.Node("Velto_Object_Crate", nullptr, At(0, 0, 1));
  scene.Mesh("Box", o, CubeMesh(Point3(0, 0, 1), 1.0f), Matrix3(), scene.Material("Wood"));
  VodExport exporter;
  const int given = exporter.DoExport(path.c_str(), scene.Export(), nullptr, TRUE);
  return std::to_string(given) + " " + Boxes();
}

std::string VmvExportFile(const std::string& path) {
  SceneBuilder scene;
  INode* bone = scene.Node("Bone", scene.Node("Velto_AnimRoot_Walk"));
  scene.Animate(bone, Interval(0, 3200), [](Ticks t) {
    Matrix3 m = MakeRotationZ(static_cast<float>(t) / 3200.0f);
    return m;
  });
  VmvExport exporter;
  const int given = exporter.DoExport(path.c_str(), scene.Export(), nullptr, TRUE);
  return std::to_string(given) + " " + Boxes();
}

std::string Bitmap24(const std::string& path) {
  V_BitMap24 image(40, 30);
  for (int i = 0; i < 40 * 30 * 3; ++i) image.bits[i] = static_cast<unsigned char>(i);
  return std::to_string(image.SaveToBMP(path.c_str()));
}

// Reports nothing, as it never did.
std::string RawFile(const std::string& path) {
  V_BitMap24 image(40, 30);
  for (int i = 0; i < 40 * 30 * 3; ++i) image.bits[i] = static_cast<unsigned char>(i * 3);
  image.EscribeArchivoRAW(path.c_str());
  return "";
}

std::string SoftDeviceBmp(const std::string& path) {
  SoftRasterDevice device(40, 30);
  device.Clear(V_Color(10, 20, 30));
  return std::to_string(device.SaveBMP(path.c_str()));
}

// The lister writes tex.bmp for the texture "tex" of the pack lister.mmp,
// which the test puts in place first; what it reports are its "Couldn't"
// lines.
std::string ListerBmp(const std::string&) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = ::open_memstream(&text, &size);
  texpaklist::ListTexturePack("lister.mmp", out);
  std::fclose(out);
  std::string lines, all(text, size);
  std::free(text);
  for (size_t at = 0; (at = all.find("Couldn't", at)) != std::string::npos;) {
    const size_t end = all.find('\n', at);
    lines += all.substr(at, end - at + 1);
    at = end;
  }
  return lines;
}

void WriteListerPack() {
  V_ODataFile out("lister.mmp", 0x8000);
  out << 1u;
  V_BitmapResource r(TrueColour(40, 7), V_Name("tex"));
  WriteResource(out, r);
}

struct Writer {
  const char* name;
  const char* file;
  std::string (*save)(const std::string& path);
  // The reports, %s standing for the file: saved, not created, not written.
  const char* saved;
  const char* notCreated;
  const char* notWritten;
};

const Writer kWriters[] = {
    {"texture tool pack", "tex.mmp", TexturePack, "1\n",
     "CVtexDoc::SaveFile() -> Error creating file %s.\n0\n",
     "CVtexDoc::SaveFile() -> Error writing file %s.\n0\n"},
    {"resource layer pack", "res.mmp", ResourcePack, "saved", "not created", "write failed"},
    {"VOD export", "out.vod", VodExportFile, "1 ", "1 Error: No se puede crear el fichero: %s\n",
     "1 Error: Error al escribir el fichero: %s\n"},
    {"VMV export", "out.vmv", VmvExportFile, "1 ", "1 Error: No se puede crear el fichero: %s\n",
     "1 Error: Error al escribir el fichero: %s\n"},
    {"V_BitMap24::SaveToBMP", "image.bmp", Bitmap24, "1", "0", "0"},
    {"V_BitMap24::EscribeArchivoRAW", "image.raw", RawFile, "", "", ""},
    {"lister BMP", "tex.bmp", ListerBmp, "", "Couldn't create %s\n", "Couldn't write %s\n"},
    {"software device BMP", "canvas.bmp", SoftDeviceBmp, "1", "0", "0"},
};

std::string Format(const char* text, const std::string& file) {
  std::string out = text;
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, file);
  return out;
}

// --- running a save in a child --------------------------------------------------

struct Conditions {
  const char* fault = nullptr;  // VELTO_CRT_FAULT
  rlim_t fileSizeLimit = RLIM_INFINITY;
  mode_t umask = 022;
};

// Runs the writer in a child process under the conditions; its report.
std::string SaveInChild(const Writer& w, const Conditions& c) {
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    ::umask(c.umask);
    if (c.fault) ::setenv(crt::kFaultVariable, c.fault, 1);
    if (c.fileSizeLimit != RLIM_INFINITY) {
      std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
      const rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    win32::test::SetMessageBoxEcho(false);
    const std::string text = w.save(w.file);
    const bool sent = ::write(report[1], text.data(), text.size()) ==
                      static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(report[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(report[0]);
  int status = -1;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << w.name << " status " << status;
  return text;
}

// The names in the current folder, the log of a child program aside.
std::vector<std::string> FolderNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name != "DefCh.txt") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0 ? info.st_mode & 07777 : 0;
}

class Saving : public ::testing::Test {
protected:
  void SetUp() override { WriteListerPack(); }
};

// --- the table ------------------------------------------------------------------

TEST_F(Saving, FailedSavesLeaveTheOldFileWhole) {
  enum Report { kNotCreated, kNotWritten };
  struct Fault {
    const char* what;
    Conditions conditions;
    Report report;
    size_t oldBytes = 5000;  // the old file's size
  };
  // A file written in place at the commit (its folder takes no new file, the
  // rename is refused) keeps its old bytes as well when the save fails before
  // the copy: its new bytes waited elsewhere, and room for them is made
  // first. Its old file is shorter than every save, so that room must be made.
  const Fault faults[] = {
      {"no room (file size limit)", {nullptr, 24}, kNotWritten},
      {"first write fails: no space", {"write:1:28"}, kNotWritten},
      {"first write fails: device error", {"write:1:5"}, kNotWritten},
      {"commit fails", {"commit:1:5"}, kNotWritten},
      {"rename fails", {"rename:1:28"}, kNotWritten},
      {"no room for a new file in the folder", {"create:1:28"}, kNotCreated},
      {"in place: a write fails", {"create:1:13,write:1:5"}, kNotWritten, 20},
      {"in place: file size limit", {"create:1:13", 24}, kNotWritten, 20},
      {"in place: no room at the commit", {"create:1:13,reserve:1:28"}, kNotWritten, 20},
      {"rename refused: no room at the commit", {"rename:1:16,reserve:1:28"}, kNotWritten, 20},
  };
  const std::vector<unsigned char> old(5000, 0xA5);
  for (const Writer& w : kWriters) {
    for (const Fault& f : faults) {
      const std::vector<unsigned char> oldContent(f.oldBytes, 0xA5);
      WriteFileBytes(w.file, oldContent);
      const std::vector<std::string> before = FolderNames();
      const std::string report = SaveInChild(w, f.conditions);
      EXPECT_EQ(report, Format(f.report == kNotCreated ? w.notCreated : w.notWritten, w.file))
          << w.name << ": " << f.what;
      EXPECT_EQ(ReadFileBytes(w.file), oldContent) << w.name << ": " << f.what;
      EXPECT_EQ(FolderNames(), before) << w.name << ": " << f.what;
    }
    // The same save without a fault replaces the file.
    EXPECT_EQ(SaveInChild(w, {}), Format(w.saved, w.file)) << w.name;
    const std::vector<unsigned char> saved = ReadFileBytes(w.file);
    EXPECT_NE(saved, old) << w.name;
    EXPECT_GT(saved.size(), 24u) << w.name;  // so that the size limit above bit
    ::unlink(w.file);
  }
}

// Where the file may be written but not replaced (its folder takes no new
// file, the rename is refused), every writer saves it in place, as before
// replacement existed: the save succeeds and the file keeps its identity.
TEST_F(Saving, FilesThatCannotBeReplacedAreSavedInPlace) {
  const std::vector<unsigned char> old(5000, 0xA5);
  for (const Writer& w : kWriters) {
    for (const char* plan : {"create:1:13", "rename:1:1"}) {
      WriteFileBytes(w.file, old);
      struct stat before;
      ASSERT_EQ(::stat(w.file, &before), 0);
      const std::vector<std::string> names = FolderNames();
      Conditions conditions;
      conditions.fault = plan;
      EXPECT_EQ(SaveInChild(w, conditions), Format(w.saved, w.file)) << w.name << ": " << plan;
      const std::vector<unsigned char> saved = ReadFileBytes(w.file);
      EXPECT_NE(saved, old) << w.name << ": " << plan;
      EXPECT_GT(saved.size(), 24u) << w.name << ": " << plan;
      struct stat after;
      ASSERT_EQ(::stat(w.file, &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino) << w.name << ": " << plan;
      EXPECT_EQ(FolderNames(), names) << w.name << ": " << plan;
    }
    ::unlink(w.file);
  }
}

// New files get everyone's bits less the umask; a file that is replaced
// keeps its mode.
TEST_F(Saving, ModesFollowTheUmask) {
  struct Case {
    mode_t umask;
    mode_t oldMode;  // 0: no old file
    mode_t expected;
  };
  const Case cases[] = {{022, 0, 0644}, {077, 0, 0600}, {022, 0640, 0640}, {077, 0604, 0604}};
  for (const Writer& w : kWriters) {
    for (const Case& c : cases) {
      ::unlink(w.file);
      if (c.oldMode != 0) {
        WriteFileText(w.file, "old");
        ASSERT_EQ(::chmod(w.file, c.oldMode), 0);
      }
      Conditions conditions;
      conditions.umask = c.umask;
      EXPECT_EQ(SaveInChild(w, conditions), Format(w.saved, w.file)) << w.name;
      EXPECT_EQ(ModeOf(w.file), c.expected)
          << w.name << std::oct << " umask " << c.umask << " old " << c.oldMode;
    }
  }
  // The log a program starts is one of its output files too.
  ::unlink("DefCh.txt");
  Conditions strict;
  strict.umask = 077;
  SaveInChild(kWriters[0], strict);
  EXPECT_EQ(ModeOf("DefCh.txt"), 0600u);
  ::unlink("DefCh.txt");
  SaveInChild(kWriters[0], {});
  EXPECT_EQ(ModeOf("DefCh.txt"), 0644u);
}

// A save killed halfway leaves the old pack as it was: whole, and readable
// record by record.
TEST_F(Saving, KilledSaveLeavesTheOldPackWhole) {
  constexpr unsigned kRecords = 40;
  {
    V_ODataFile out("big.mmp", 0x8000);
    out << kRecords;
    for (unsigned i = 0; i < kRecords; ++i) {
      V_BitmapResource r(TrueColour(128, static_cast<unsigned char>(i)), V_Name("old"));
      WriteResource(out, r);
    }
  }
  const std::vector<unsigned char> old = ReadFileBytes("big.mmp");
  ASSERT_GT(old.size(), 40u * 128 * 128 * 3);
  const std::vector<std::string> names = FolderNames();

  int halfway[2];
  ASSERT_EQ(::pipe(halfway), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    V_ODataFile out("big.mmp", 0x8000);
    out << kRecords;
    for (unsigned i = 0; i < kRecords; ++i) {
      V_BitmapResource r(TrueColour(128, static_cast<unsigned char>(i + 100)), V_Name("new"));
      WriteResource(out, r);
      if (i == kRecords / 2 && ::write(halfway[1], "h", 1) == 1) {
        for (;;) ::pause();  // killed here, with half the pack written
      }
    }
    ::_exit(1);
  }
  ::close(halfway[1]);
  char byte = 0;
  ASSERT_EQ(::read(halfway[0], &byte, 1), 1);
  ::close(halfway[0]);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  EXPECT_EQ(ReadFileBytes("big.mmp"), old);
  // The new file had no name yet: the killed save left nothing behind.
  EXPECT_EQ(FolderNames(), names);
  V_IDataFile in("big.mmp", 0x8000);
  uint32_t count = 0;
  in >> count;
  ASSERT_EQ(count, kRecords);
  for (unsigned i = 0; i < kRecords; ++i) {
    V_Resource* r = ReadBitmapRecord(in, V_Name());
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->Id(), "old");
    EXPECT_EQ(static_cast<V_BitmapResource*>(r)->GetBitmap().pixels[0], static_cast<unsigned char>(i));
    delete r;
  }
  EXPECT_TRUE(in.Eof());
}

}  // namespace
}  // namespace velto::testing
