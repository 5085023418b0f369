// The application's start-up, its start script, and the five exports, with
// the real console library and the embedded interpreter.
#include "textool/app.h"

#include "base/DEBUG/message.h"
#include "console/console.h"
#include "platform/win32/win32_test.h"
#include "testing/embedded_python.h"
#include "testing/recording_channel.h"
#include "testing/scratch.h"
#include "textool/tests/textool_fixtures.h"
#include "textool/queuedchannel.h"
#include "textool/vtexdoc.h"

#include <Python.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

extern "C" {
int _ProcessBitmaps(int n, BitmapData** list, const char* format);
int _ShowBitmaps(int show);
int _nBitmaps();
int _SaveFile(const char* path);
int _LoadFile(const char* path);
}

// The document's count read without serving the user-interface thread, as
// nothing in the tool's own exports does: a script that only sleeps.
extern "C" __attribute__((visibility("default"), used)) int TestCountWithoutServing() {
  CVtexDoc* doc = GetActiveVtexDoc();
  return doc ? doc->GetBitmapCount() : -1;
}

namespace {

using velto::testing::CapturedMessages;
using velto::testing::FileExists;
using velto::testing::WriteFileText;
using velto::textool_test::JobList;
using velto::textool_test::WriteBmp;

// The head of the start scripts below: the tool's exports through ctypes and
// a job record of their layout.
const std::string kToolScript = R"(import ctypes, sys, time
tool = ctypes.CDLL(None)
class BitmapData(ctypes.Structure):
    _fields_ = [('InternalName', ctypes.c_char_p), ('BMPName', ctypes.c_char_p),
                ('BMPName2', ctypes.c_char_p), ('Weight', ctypes.c_int32)]
)";

// An application started in the scratch folder; ended at the end of the test.
class AppTest : public ::testing::Test {
protected:
  void SetUp() override {
    velto::testing::StartInterpreter();
    // The recent-file list is written into the test's own folder.
    setenv("XDG_CONFIG_HOME", (std::filesystem::current_path() / "config").c_str(), 1);
    AfxSetUiThread();
    mfc::test::TakeEvents();
    win32::test::SetMessageBoxEcho(false);
    win32::test::TakeMessageBoxes();
  }
  void TearDown() override {
    if (started) app.ExitInstance();
    mfc::test::SetOleInitResult(TRUE);
  }
  BOOL Start(std::vector<std::string> arguments = {}) {
    app.SetCommandLine(std::move(arguments));
    started = true;
    return app.InitInstance();
  }
  CVtexDoc* Doc() { return GetActiveVtexDoc(); }
  // Serves the user-interface thread until the job has ended.
  void WaitForJob() {
    while (!app.IsIdle()) {
      AfxPumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Doc()->JoinWorker();
    AfxPumpMessages();
  }
  // Serves the user-interface thread until no job runs (script threads may
  // go on).
  void WaitForJobOnly() {
    while (Doc()->IsBusy()) {
      AfxPumpMessages();
      Py_BEGIN_ALLOW_THREADS
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Py_END_ALLOW_THREADS
    }
    Doc()->JoinWorker();
  }

  CVtexApp app;
  bool started = false;
};

TEST(VtexExports, WithoutADocumentTheyReturnZero) {
  EXPECT_EQ(nullptr, GetActiveVtexDoc());
  JobList job;
  job.Add("a", "a.bmp");
  EXPECT_EQ(0, _ProcessBitmaps(job.n(), job.list(), "Palette"));
  EXPECT_EQ(0, _nBitmaps());
  EXPECT_EQ(0, _SaveFile("x.mmp"));
  EXPECT_EQ(0, _LoadFile("x.mmp"));
  EXPECT_FALSE(FileExists("x.mmp"));
}

TEST_F(AppTest, StartUpOpensSalidaAndReportsAMissingStartScript) {
  CapturedMessages log;
  ASSERT_TRUE(Start());
  EXPECT_EQ("No se ha podido encontrar VtexStart.py \n", log.Take());
  ASSERT_NE(nullptr, app.console);
  EXPECT_STREQ("Salida", static_cast<const char*>(app.console->Id()));
  EXPECT_EQ(1u, mout.Message("ping\n", V_Name("Salida")));  // open
  EXPECT_NE(nullptr, Doc());
  EXPECT_EQ("Sin t\xEDtulo - Vtex", app.m_pMainWnd->GetTitle());
  EXPECT_EQ(1, app.GetShowBitmaps());
  const std::vector<std::string> expected = {
      "AfxOleInit",
      "EnableControlContainer",
      "Enable3dControls",
      "SetRegistryKey Local AppWizard-Generated Applications",
      "LoadStdProfileSettings 4",
      "ConnectTemplate {6A0F3C52-9D1E-4E87-B2C4-71D5E08A93F1} 0",
      "UpdateRegistry 1",
      "UpdateRegistryAll",
  };
  EXPECT_EQ(expected, mfc::test::TakeEvents());
  app.OnAppAbout();
  EXPECT_EQ(std::vector<std::string>{"DoModal 100"}, mfc::test::TakeEvents());
  // The About box's texts, accented letters as their Latin-1 bytes.
  EXPECT_EQ(std::string("&Acerca de Vtex..."), CAboutDlg::kCaption);
  EXPECT_EQ(std::string("Vtex Versi\xF3n 1.0"), CAboutDlg::kVersion);
  EXPECT_EQ(std::string("Aceptar"), CAboutDlg::kButton);

  // At the end the console leaves `mout` and is destroyed.
  EXPECT_EQ(0, app.ExitInstance());
  started = false;
  EXPECT_EQ(nullptr, app.console);
  EXPECT_EQ(nullptr, mout.DisconnectChannel(V_Name("Salida")));
  EXPECT_EQ(nullptr, GetActiveVtexDoc());
}

TEST_F(AppTest, AScriptThatRaisesLeavesNoPendingError) {
  WriteFileText("VtexStart.py", "open('ran.txt', 'w').write('yes')\nraise ValueError('boom')\n");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(FileExists("ran.txt"));
  EXPECT_EQ(nullptr, PyErr_Occurred());
  EXPECT_TRUE(app.RunScript("VtexStart.py"));
  EXPECT_EQ(nullptr, PyErr_Occurred());
}

// A start script that asks the interpreter to exit ends itself, not the
// tool: the job it started runs to its end and the tool ends in order.
TEST_F(AppTest, AScriptThatExitsEndsOnlyItself) {
  WriteBmp("src.bmp", 2, 2, {0x102030});
  WriteFileText("VtexStart.py", kToolScript + R"(record = BitmapData(b'kept', b'src.bmp', None, 1)
records = (ctypes.POINTER(BitmapData) * 1)(ctypes.pointer(record))
assert tool._ProcessBitmaps(1, records, b'Alpha') == 1
open('ran.txt', 'w').write(__file__)
sys.exit(3)
)");
  ASSERT_TRUE(Start());
  EXPECT_EQ("VtexStart.py", velto::testing::ReadFileText("ran.txt"));
  EXPECT_EQ(nullptr, PyErr_Occurred());
  WaitForJob();
  EXPECT_EQ(1, _nBitmaps());
  EXPECT_EQ(0, app.ExitInstance());
  started = false;
}

TEST_F(AppTest, AutomationSwitchesSkipConsoleAndScript) {
  for (const char* option : {"/Automation", "-Embedding"}) {
    SCOPED_TRACE(option);
    WriteFileText("VtexStart.py", "open('ran.txt', 'w').write('yes')\n");
    CapturedMessages log;
    CVtexApp automated;
    automated.SetCommandLine({option});
    mfc::test::TakeEvents();
    ASSERT_TRUE(automated.InitInstance());
    EXPECT_EQ(nullptr, automated.console);
    EXPECT_FALSE(FileExists("ran.txt"));
    EXPECT_EQ("", log.Take());
    const std::vector<std::string> events = mfc::test::TakeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ("RegisterAll", events.back());
    EXPECT_EQ(0, automated.ExitInstance());
  }
}

TEST_F(AppTest, AFailedOleStartShowsItsMessage) {
  mfc::test::SetOleInitResult(FALSE);
  EXPECT_FALSE(Start());
  const auto boxes = win32::test::TakeMessageBoxes();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(kOleInitFailed, boxes[0].text);
  EXPECT_EQ(nullptr, app.console);
}

TEST_F(AppTest, FormatNamesPickTheBitmapTypes) {
  ASSERT_TRUE(Start());
  WriteBmp("src.bmp", 2, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0});
  const char* formats[] = {"Palette", "PaletteAlpha", "Alpha", "TrueColour", "TrueColourAlpha"};
  const BitMapType types[] = {V_BMT_Palette, V_BMT_PaletteAlpha, V_BMT_Alpha, V_BMT_TrueColour,
                              V_BMT_TrueColourAlpha};
  for (const char* format : formats) {
    JobList job;
    job.Add(format, "src.bmp", "src.bmp");
    EXPECT_EQ(1, _ProcessBitmaps(job.n(), job.list(), format)) << format;
    WaitForJob();
  }
  ASSERT_EQ(5, _nBitmaps());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(types[i], Doc()->GetBitmap(i)->GetBitmap().type) << formats[i];
  }
  EXPECT_EQ(1, _SaveFile("all.mmp"));
  EXPECT_EQ(1, _LoadFile("all.mmp"));
  EXPECT_EQ(10, _nBitmaps());
  EXPECT_EQ(0, _LoadFile("absent.mmp"));

  // The File menu: Open appends a pack, Save As writes one.
  mfc::test::AnswerFileDialog("all.mmp");
  app.OnFileOpen();
  EXPECT_EQ(15, _nBitmaps());
  mfc::test::AnswerFileDialog("menu.mmp");
  EXPECT_TRUE(app.OnFileSaveAs());
  CVtexDoc saved;
  EXPECT_EQ(1, saved.LoadFile("menu.mmp"));
  EXPECT_EQ(15, saved.GetBitmapCount());
}

TEST_F(AppTest, BadFormatsAndCountsStartNoJob) {
  ASSERT_TRUE(Start());
  JobList job;
  job.Add("x", "src.bmp");
  CapturedMessages log;
  EXPECT_EQ(0, _ProcessBitmaps(job.n(), job.list(), "palette"));
  EXPECT_EQ("_ProcessBitmaps() -> Format palette not implemented.\n", log.Take());
  EXPECT_EQ(0, _ProcessBitmaps(job.n(), job.list(), nullptr));
  EXPECT_EQ("_ProcessBitmaps() -> No format given.\n", log.Take());
  EXPECT_EQ(0, _ProcessBitmaps(-3, job.list(), "Alpha"));
  EXPECT_EQ("_ProcessBitmaps() -> Negative bitmap count -3.\n", log.Take());
  EXPECT_EQ(0, Doc()->IsBusy());
  EXPECT_EQ(0, _nBitmaps());
}

TEST_F(AppTest, ShowBitmapsSetsTheFlag) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(1, _ShowBitmaps(0));
  EXPECT_EQ(0, app.GetShowBitmaps());
  EXPECT_EQ(1, _ShowBitmaps(2));
  EXPECT_EQ(1, app.GetShowBitmaps());
}

TEST_F(AppTest, ACallerMayFreeItsRecordsAsSoonAsTheCallReturns) {
  ASSERT_TRUE(Start());
  WriteBmp("src.bmp", 2, 2, {0x102030});
  auto* record = static_cast<BitmapData*>(std::malloc(sizeof(BitmapData)));
  record->InternalName = strdup("freed");
  record->BMPName = strdup("src.bmp");
  record->BMPName2 = nullptr;
  record->Weight = 1;
  BitmapData* list[] = {record};
  ASSERT_EQ(1, _ProcessBitmaps(1, list, "TrueColour"));
  std::free(record->InternalName);
  std::free(record->BMPName);
  std::memset(record, 0xAA, sizeof *record);
  std::free(record);
  WaitForJob();
  ASSERT_EQ(1, _nBitmaps());
  EXPECT_STREQ("freed", static_cast<const char*>(Doc()->GetBitmap(0)->Id()));
}

// A start script that runs the five formats one after another and waits for
// each by polling the tool, while the worker's log lines go to the console
// on this very thread.
TEST_F(AppTest, AStartScriptWaitingForEachJobDoesNotDeadlock) {
  WriteBmp("src.bmp", 4, 4, {0x102030, 0x405060, 0x708090, 0xA0B0C0});
  WriteFileText("VtexStart.py", kToolScript + R"(done = 0
for fmt in [b'Palette', b'PaletteAlpha', b'Alpha', b'TrueColour', b'TrueColourAlpha']:
    record = BitmapData(fmt, b'src.bmp', b'src.bmp', 1)
    records = (ctypes.POINTER(BitmapData) * 1)(ctypes.pointer(record))
    assert tool._ProcessBitmaps(1, records, fmt) == 1
    done += 1
    while tool._nBitmaps() < done:
        time.sleep(0.001)
assert tool._SaveFile(b'five.mmp') == 1
open('script_ended.txt', 'w').write('ok')
)");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(FileExists("script_ended.txt"));
  WaitForJob();
  EXPECT_EQ(5, _nBitmaps());
  CVtexDoc loaded;
  EXPECT_EQ(1, loaded.LoadFile("five.mmp"));
  EXPECT_EQ(5, loaded.GetBitmapCount());
}

// A start script that waits for its job by sleeping, without calling into
// the tool, while the worker's log lines go to the console on this thread.
TEST_F(AppTest, AStartScriptThatOnlySleepsLetsTheWorkerGoOn) {
  WriteBmp("src.bmp", 4, 4, {0x102030, 0x405060, 0x708090, 0xA0B0C0});
  WriteFileText("VtexStart.py", kToolScript + R"(first = BitmapData(b'first', b'src.bmp', None, 1)
second = BitmapData(b'second', b'src.bmp', None, 1)
records = (ctypes.POINTER(BitmapData) * 2)(ctypes.pointer(first), ctypes.pointer(second))
assert tool._ProcessBitmaps(2, records, b'TrueColour') == 1
deadline = time.monotonic() + 20  # only a guard against waiting for ever
while tool.TestCountWithoutServing() < 2 and time.monotonic() < deadline:
    time.sleep(0.002)
open('counted.txt', 'w').write(str(tool.TestCountWithoutServing()))
try:
    time.sleep(-1)
except ValueError as e:
    open('negative.txt', 'w').write(str(e))
try:
    time.sleep(float('inf'))
except OverflowError:
    open('endless.txt', 'w').write('refused')
import threading
other = threading.Thread(target=time.sleep, args=(0.001,))
other.start()
other.join()
)");
  ASSERT_TRUE(Start());
  EXPECT_EQ("2", velto::testing::ReadFileText("counted.txt"));
  EXPECT_EQ("sleep length must be non-negative", velto::testing::ReadFileText("negative.txt"));
  EXPECT_EQ("refused", velto::testing::ReadFileText("endless.txt"));
  WaitForJob();
  EXPECT_EQ(2, _nBitmaps());
}

// The start script's own ways of waiting for a job: none of them lets the
// user-interface thread serve anything while it waits, and the job still
// ends. Each wait is bounded only so that a fault fails the test instead of
// hanging it; the script writes what it saw.
TEST_F(AppTest, AStartScriptMayWaitForItsJobInAnyWay) {
  WriteBmp("src.bmp", 4, 4, {0x102030, 0x405060, 0x708090, 0xA0B0C0});
  const std::string startJob = kToolScript + R"(import threading
first = BitmapData(b'first', b'src.bmp', None, 1)
second = BitmapData(b'second', b'src.bmp', None, 1)
records = (ctypes.POINTER(BitmapData) * 2)(ctypes.pointer(first), ctypes.pointer(second))
assert tool._ProcessBitmaps(2, records, b'Palette') == 1
def wait_for_job():
    deadline = time.monotonic() + 60
    while tool._nBitmaps() < 2 and time.monotonic() < deadline:
        time.sleep(0.001)
)";
  struct Case {
    const char* name;
    const char* waiting;
  };
  const Case cases[] = {
      {"Event.wait", R"(done = threading.Event()
def helper():
    wait_for_job()
    done.set()
threading.Thread(target=helper, daemon=True).start()
waited = done.wait(60)
assert tool._SaveFile(b'pack.mmp') == 1
open('seen.txt', 'w').write('%s %d' % (waited, tool._nBitmaps()))
)"},
      {"Thread.join", R"(def helper():
    wait_for_job()
    assert tool._SaveFile(b'pack.mmp') == 1
saver = threading.Thread(target=helper)
saver.start()
saver.join(60)
open('seen.txt', 'w').write('%s %d' % (not saver.is_alive(), tool._nBitmaps()))
)"},
      {"a lock held by a helper", R"(lock = threading.Lock()
lock.acquire()
def helper():
    wait_for_job()
    assert tool._SaveFile(b'pack.mmp') == 1
    lock.release()
threading.Thread(target=helper).start()
got = lock.acquire(timeout=60)
open('seen.txt', 'w').write('%s %d' % (got, tool._nBitmaps()))
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("seen.txt");
    std::remove("pack.mmp");
    WriteFileText("VtexStart.py", startJob + c.waiting);
    CVtexApp one;
    one.SetCommandLine({});
    ASSERT_TRUE(one.InitInstance());
    EXPECT_EQ("True 2", velto::testing::ReadFileText("seen.txt"));
    CVtexDoc saved;
    EXPECT_EQ(1, saved.LoadFile("pack.mmp"));
    EXPECT_EQ(2, saved.GetBitmapCount());
    EXPECT_EQ(0, one.ExitInstance());
  }
}

// A script thread that is still running when the start script returns keeps
// the tool, and its document, until it ends: its save is written.
TEST_F(AppTest, TheToolEndsAfterTheThreadsItsScriptLeftRunning) {
  WriteBmp("src.bmp", 2, 2, {0x102030});
  WriteFileText("VtexStart.py", kToolScript + R"(import threading
release = threading.Event()
record = BitmapData(b'late', b'src.bmp', None, 1)
records = (ctypes.POINTER(BitmapData) * 1)(ctypes.pointer(record))
assert tool._ProcessBitmaps(1, records, b'TrueColour') == 1
def saver():
    release.wait()
    while tool._nBitmaps() < 1:
        time.sleep(0.001)
    open('saved.txt', 'w').write(str(tool._SaveFile(b'late.mmp')))
threading.Thread(target=saver).start()
# A daemon thread does not keep the tool.
threading.Thread(target=threading.Event().wait, daemon=True).start()
)");
  ASSERT_TRUE(Start());
  WaitForJobOnly();
  EXPECT_FALSE(app.IsIdle());  // the saver waits for its release
  EXPECT_FALSE(FileExists("late.mmp"));
  ASSERT_EQ(0, PyRun_SimpleString("release.set()"));
  EXPECT_EQ(0, app.ExitInstance());
  started = false;
  EXPECT_EQ("1", velto::testing::ReadFileText("saved.txt"));
  CVtexDoc saved;
  EXPECT_EQ(1, saved.LoadFile("late.mmp"));
  ASSERT_EQ(1, saved.GetBitmapCount());
  EXPECT_STREQ("late", static_cast<const char*>(saved.GetBitmap(0)->Id()));
  EXPECT_EQ(nullptr, GetActiveVtexDoc());
}

// What the start script and the lines typed into Salida print, and their
// errors, show in Salida's output pane (and reach `mout`); the interpreter
// gets its own streams back at the end.
TEST_F(AppTest, WhatScriptsAndTypedLinesPrintShowsInSalida) {
  WriteFileText("VtexStart.py",
                "import sys\nprint('from the script')\nprint('an \\u00e1 and \\u2192', file=sys.stderr)\n");
  CapturedMessages log;
  ASSERT_TRUE(Start());
  auto* window = dynamic_cast<V_ConsoleWindow*>(app.console);
  ASSERT_NE(nullptr, window);
  SetFocus(window->GetInputPane());
  win32::test::TypeText("1+41\n");
  win32::test::TypeText("1/0\n");
  AfxPumpMessages();
  const std::string said = log.Take();
  EXPECT_EQ(0u, said.find("from the script\nan \xE1 and ?\n42\nTraceback (most recent call last):\n"))
      << said;
  EXPECT_TRUE(said.ends_with("ZeroDivisionError: division by zero\n")) << said;
  char text[8192] = {};
  GetWindowTextA(window->GetOutputPane(), text, sizeof text);
  std::string pane = text;
  std::erase(pane, '\r');
  EXPECT_NE(std::string::npos, pane.find("from the script\nan \xE1 and ?\n42\n")) << pane;
  EXPECT_NE(std::string::npos, pane.find("ZeroDivisionError: division by zero\n")) << pane;
  EXPECT_EQ(0, app.ExitInstance());
  started = false;
  const PyGILState_STATE gil = PyGILState_Ensure();
  EXPECT_EQ(PySys_GetObject("stdout"), PySys_GetObject("__stdout__"));
  EXPECT_EQ(PySys_GetObject("stderr"), PySys_GetObject("__stderr__"));
  PyGILState_Release(gil);
}

// The worker's log lines reach the console window on this thread, in their
// order, once this thread serves it; while it does not, they wait in the
// queue and the worker goes on.
TEST_F(AppTest, AWorkersLogReachesTheConsoleThroughTheQueue) {
  WriteBmp("src.bmp", 2, 2, {0x102030});
  ASSERT_TRUE(Start());
  auto* window = dynamic_cast<V_ConsoleWindow*>(app.console);
  ASSERT_NE(nullptr, window);
  auto paneText = [&] {
    char text[8192] = {};
    GetWindowTextA(window->GetOutputPane(), text, sizeof text);
    return std::string(text);
  };
  const std::string before = paneText();
  JobList job;
  job.Add("one", "src.bmp");
  job.Add("two", "src.bmp");
  ASSERT_EQ(1, _ProcessBitmaps(job.n(), job.list(), "Alpha"));
  Doc()->JoinWorker();  // without serving: the worker never waits for us
  EXPECT_EQ(before, paneText());
  EXPECT_GT(app.salida->Pending(), 0);
  AfxPumpMessages();
  EXPECT_EQ(0, app.salida->Pending());
  EXPECT_EQ(before +
                "Opening:src.bmp    OK.\nCreating alpha BMP: one  OK.\n"
                "Opening:src.bmp    OK.\nCreating alpha BMP: two  OK.\n",
            paneText());
}

TEST_F(AppTest, AFolderNamedLikeTheStartScriptIsNotFound) {
  ASSERT_EQ(0, mkdir("VtexStart.py", 0755));
  CapturedMessages log;
  ASSERT_TRUE(Start());
  EXPECT_EQ("No se ha podido encontrar VtexStart.py \n", log.Take());
}

// The frame's accelerators, tool bar and menus reach the application's
// command map: Ctrl+A opens a pack through the file dialog (the title
// follows), the tool bar's Save button writes it back, Ctrl+N keeps the
// bitmaps under "Sin título", Help's About box, the recent file, and Exit.
TEST_F(AppTest, TheFramesCommandsReachTheApplication) {
  WriteBmp("src.bmp", 2, 2, {0x102030});
  ASSERT_TRUE(Start());
  JobList job;
  job.Add("made", "src.bmp");
  ASSERT_EQ(1, _ProcessBitmaps(job.n(), job.list(), "TrueColour"));
  WaitForJob();
  ASSERT_EQ(1, _SaveFile("pack.mmp"));
  CFrameWnd* frame = app.m_pMainWnd;
  mfc::test::TakeEvents();
  auto key = [&](UINT vk, BYTE modifiers) { mfc::test::PressKey(*frame, vk, modifiers); };
  constexpr UINT kA = 'A', kN = 'N', kU = 'U', kS = 'S', kEnter = VK_RETURN, k1 = '1';

  mfc::test::AnswerFileDialog("pack.mmp");
  key(kA, FCONTROL);
  EXPECT_EQ(2, _nBitmaps());  // appended
  EXPECT_EQ("pack.mmp - Vtex", frame->GetTitle());
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(std::vector<std::string>{here + "/pack.mmp"}, app.RecentFiles());

  // The third tool bar button: Guardar, to the document's file.
  const CRect save = mfc::test::ToolButtonRect(*frame, 2);
  mfc::test::Click(*frame, save.left + 10, save.top + 7);
  CVtexDoc saved;
  EXPECT_EQ(1, saved.LoadFile("pack.mmp"));
  EXPECT_EQ(2, saved.GetBitmapCount());

  key(kN, FCONTROL);
  EXPECT_EQ("Sin t\xEDtulo - Vtex", frame->GetTitle());
  EXPECT_EQ(2, _nBitmaps());  // New does not empty the document

  // The keys after one that opens a menu go to the menu.
  using mfc::test::PressKeys;
  PressKeys(*frame, {{kU, FALT}, {kEnter}});  // Ay&uda, &Acerca de Vtex...
  PressKeys(*frame, {{kA, FALT}, {k1}});      // &Archivo, &1: the recent pack
  EXPECT_EQ(4, _nBitmaps());
  EXPECT_FALSE(app.ExitRequested());
  PressKeys(*frame, {{kA, FALT}, {kS}});  // &Salir
  EXPECT_TRUE(app.ExitRequested());
  EXPECT_EQ((std::vector<std::string>{"FileDialog open", "DoModal 100"}), mfc::test::TakeEvents());
}

// The tool tip of a tool bar button goes when the button's command runs (the
// About box here), and comes back on the next button.
TEST_F(AppTest, AToolTipGoesWhenItsButtonRuns) {
  ASSERT_TRUE(Start());
  CFrameWnd* frame = app.m_pMainWnd;
  mfc::test::TakeEvents();
  const auto tipPixels = [&] {
    const CBitmap& window = mfc::test::Snapshot(*frame);
    int tip = 0;
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < window.Width(); ++x) tip += window.Pixel(x, y) == RGB(255, 255, 225);
    }
    return tip;
  };
  using mfc::test::MouseAction;
  const CRect about = mfc::test::ToolButtonRect(*frame, 9), print = mfc::test::ToolButtonRect(*frame, 8);
  mfc::test::Mouse(*frame, MouseAction::Move, about.left + 10, about.top + 7);
  EXPECT_GT(tipPixels(), 100);
  mfc::test::Click(*frame, about.left + 10, about.top + 7);
  EXPECT_EQ(std::vector<std::string>{"DoModal 100"}, mfc::test::TakeEvents());
  EXPECT_EQ(0, tipPixels());
  mfc::test::Mouse(*frame, MouseAction::Move, about.left + 12, about.top + 8);
  EXPECT_EQ(0, tipPixels());
  mfc::test::Mouse(*frame, MouseAction::Move, print.left + 10, print.top + 7);
  EXPECT_GT(tipPixels(), 100);
}

// The frame's menu bar, tool bar and status bar are painted in the one
// palette of the window system: the same face grey.
TEST_F(AppTest, TheMenuBarAndTheBarsShareOneFaceColour) {
  ASSERT_TRUE(Start());
  CFrameWnd* frame = app.m_pMainWnd;
  const CBitmap& window = mfc::test::Snapshot(*frame);
  const CRect menu = mfc::test::MenuBarRect(*frame);
  const CRect tools = mfc::test::RectInSnapshot(*frame, *frame->toolBar_);
  const CRect status = mfc::test::StatusBarRect(*frame);
  ASSERT_GT(tools.Height(), 0);
  ASSERT_GT(status.Height(), 0);
  struct Case {
    const char* what;
    int x, y;  // past the last item, in the middle of the strip
  };
  const Case cases[] = {
      {"menu bar", menu.right - 3, (menu.top + menu.bottom) / 2},
      {"tool bar", tools.right - 3, (tools.top + tools.bottom) / 2},
      {"status bar", status.left + 1, (status.top + status.bottom) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RGB(240, 240, 240), window.Pixel(c.x, c.y));
  }
  EXPECT_EQ(RGB(240, 240, 240), GetSysColor(COLOR_BTNFACE));
}

// Closing while a job runs: until the job ends, the status bar says the tool
// waits, the wait cursor shows, and the window takes no more commands (an
// edit made then would be lost); then the tool closes as it does when idle.
// The job reads its image from a pipe, so it lasts until the test opens it.
TEST_F(AppTest, ClosingWhileAJobRunsShowsTheWaitAndTakesNoCommands) {
  WriteBmp("src.bmp", 2, 2, {0x102030});
  ASSERT_TRUE(Start());
  CFrameWnd* frame = app.m_pMainWnd;
  ASSERT_EQ(0, mkfifo("slow.bmp", 0600));
  JobList job;
  job.Add("slow", "slow.bmp");
  ASSERT_EQ(1, _ProcessBitmaps(job.n(), job.list(), "TrueColour"));
  SetCursor(nullptr);
  mfc::test::TakeEvents();

  struct Seen {
    std::string status;
    HCURSOR cursor = nullptr;
    BOOL enabled = TRUE;
    int bitmaps = -1;
    std::string title;
    std::vector<std::string> events;
    bool exitAsked = true;
  } seen;
  // Runs on this thread inside the closing wait.
  AfxPostCall([&] {
    seen.status = frame->StatusText();
    seen.cursor = win32::test::CurrentCursor();
    seen.enabled = frame->IsWindowEnabled();
    // Ctrl+A would open a pack through the file dialog, the close button
    // would ask to exit again, F2 would edit a label.
    mfc::test::AnswerFileDialog("src.mmp");
    mfc::test::PressKey(*frame, 'A', FCONTROL);
    SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
    mfc::test::PressKey(*frame, VK_F1 + 1);  // F2
    seen.events = mfc::test::TakeEvents();
    seen.exitAsked = app.ExitRequested();
    seen.bitmaps = TestCountWithoutServing();
    seen.title = frame->GetTitle();
    // The job's image opens once the pipe has a writer; it holds no image,
    // and the job ends.
    std::FILE* pipe = std::fopen("slow.bmp", "wb");
    ASSERT_NE(nullptr, pipe);
    std::fclose(pipe);
  });
  EXPECT_EQ(0, app.ExitInstance());
  started = false;
  EXPECT_EQ(kClosingWaitText, seen.status);
  EXPECT_EQ("Esperando a que terminen los trabajos en curso...", seen.status);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), seen.cursor);
  EXPECT_FALSE(seen.enabled);
  EXPECT_TRUE(seen.events.empty()) << seen.events.front();
  EXPECT_FALSE(seen.exitAsked);
  EXPECT_EQ(0, seen.bitmaps);
  EXPECT_EQ("Sin t\xEDtulo - Vtex", seen.title);
  // The wait is over: the arrow again, and the tool has closed.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), win32::test::CurrentCursor());
  EXPECT_EQ(nullptr, GetActiveVtexDoc());
}

}  // namespace
