// The framework stand-in: pictures and device contexts, splitter panes,
// document updates, the list control, and calls handed to the user-interface
// thread.
#include "platform/mfc/mfc.h"

#include "platform/win32/win32_test.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(MfcDrawing, BitBltCopiesTheOverlapAndSaveBmpWritesBottomUpRows) {
  CBitmap a, b;
  ASSERT_TRUE(a.CreateCompatibleBitmap(nullptr, 2, 2));
  ASSERT_TRUE(b.CreateCompatibleBitmap(nullptr, 3, 1));
  CDC from(&a), to(&b);
  from.SetPixel(0, 0, RGB(1, 2, 3));
  from.SetPixel(1, 0, RGB(4, 5, 6));
  from.SetPixel(0, 1, RGB(7, 8, 9));
  from.SetPixel(5, 5, RGB(9, 9, 9));  // outside: ignored
  EXPECT_TRUE(to.BitBlt(1, 0, 5, 5, &from, 0, 0, SRCCOPY));
  EXPECT_EQ(0u, to.GetPixel(0, 0));
  EXPECT_EQ(RGB(1, 2, 3), to.GetPixel(1, 0));
  EXPECT_EQ(RGB(4, 5, 6), to.GetPixel(2, 0));
  // A picture is selected into one context at a time.
  EXPECT_EQ(nullptr, from.SelectObject(&b));
  EXPECT_EQ(&a, from.SelectedBitmap());
  EXPECT_EQ(&b, to.SelectObject(nullptr));
  EXPECT_EQ(&a, from.SelectObject(&b));

  ASSERT_TRUE(a.SaveBmp("a.bmp"));
  const std::vector<unsigned char> bytes = velto::testing::ReadFileBytes("a.bmp");
  ASSERT_EQ(54u + 2 * 8, bytes.size());
  EXPECT_EQ('B', bytes[0]);
  EXPECT_EQ(24, bytes[28]);
  // Bottom row first (7, 8, 9 as b, g, r), then the top row.
  EXPECT_EQ((std::vector<unsigned char>{9, 8, 7, 0, 0, 0, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}),
            std::vector<unsigned char>(bytes.begin() + 54, bytes.end()));
}

// The window's place in its parent's client area.
CRect InParent(const CWnd* window) {
  const RECT r = win32::test::WindowRect(window->m_hWnd);
  return CRect(r.left, r.top, r.right, r.bottom);
}

struct CountingView : CView {
  std::vector<LPARAM> hints;
  void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

TEST(MfcWindows, StaticSplitterPanesTakeTheirSizesAndTheLastTakesTheRest) {
  CFrameWnd* frame = new CFrameWnd;
  CDocument doc;
  CCreateContext context{&doc, nullptr};
  ASSERT_TRUE(frame->LoadFrame(128, &context, 800, 600));
  auto* rows = new CSplitterWnd;
  ASSERT_TRUE(rows->CreateStatic(frame, 2, 1));
  ASSERT_TRUE(rows->CreateView(0, 0, [] { return new CountingView; }, CSize{10, 260}, &context));
  ASSERT_TRUE(rows->CreateView(1, 0, [] { return new CountingView; }, CSize{10, 10}, &context));
  EXPECT_FALSE(rows->CreateView(1, 0, [] { return new CountingView; }, CSize{10, 10}, &context));
  EXPECT_EQ(260, InParent(rows->GetPane(0, 0)).Height());
  // The bar between them has its own room.
  EXPECT_EQ(260, rows->BarRect().top);
  EXPECT_EQ(260 + CSplitterWnd::kSplitterBar, InParent(rows->GetPane(1, 0)).top);
  EXPECT_EQ(340 - CSplitterWnd::kSplitterBar, InParent(rows->GetPane(1, 0)).Height());
  EXPECT_EQ(800, InParent(rows->GetPane(1, 0)).Width());
  ASSERT_EQ(2u, doc.Views().size());

  auto* first = static_cast<CountingView*>(rows->GetPane(0, 0));
  auto* second = static_cast<CountingView*>(rows->GetPane(1, 0));
  doc.UpdateAllViews(first, 1002, nullptr);
  EXPECT_TRUE(first->hints.empty());
  EXPECT_EQ(std::vector<LPARAM>{1002}, second->hints);
  delete frame;  // the views leave the document
  EXPECT_TRUE(doc.Views().empty());
}

// A view that fills itself with one colour.
struct ColourView : CView {
  COLORREF colour = RGB(10, 20, 30);
  void OnDraw(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(client, colour);
  }
};

// A frame's windows draw straight into their paint: a view invalidated
// through the window system alone is drawn again, and a full repaint copies
// no picture between contexts (only the frame's canvas is presented).
TEST(MfcWindows, WindowsPaintStraightIntoTheirPaintWhateverInvalidatedThem) {
  CFrameWnd* frame = new CFrameWnd;
  CCreateContext context{nullptr, [] { return static_cast<CView*>(new ColourView); }};
  ASSERT_TRUE(frame->LoadFrame(0, &context, 200, 100));
  auto* view = static_cast<ColourView*>(frame->GetActiveView());
  ASSERT_NE(nullptr, view);
  const CRect at = mfc::test::RectInSnapshot(*frame, *view);
  EXPECT_EQ(RGB(10, 20, 30), mfc::test::Snapshot(*frame).Pixel(at.left + 5, at.top + 5));

  view->colour = RGB(200, 100, 50);
  InvalidateRect(view->m_hWnd, nullptr, FALSE);
  win32::test::TakePixelCopies();
  UpdateWindow(frame->m_hWnd);
  const win32::test::PixelCopies copies = win32::test::TakePixelCopies();
  EXPECT_EQ(0u, copies.blitted);
  EXPECT_EQ(static_cast<uint64_t>(at.Width()) * at.Height(), copies.presented);
  EXPECT_EQ(RGB(200, 100, 50), mfc::test::Snapshot(*frame).Pixel(at.left + 5, at.top + 5));

  InvalidateRect(frame->m_hWnd, nullptr, TRUE);
  UpdateWindow(frame->m_hWnd);
  EXPECT_EQ(0u, win32::test::TakePixelCopies().blitted);
  delete frame;
}

TEST(MfcWindows, ListControlRowsSubItemsAndSingleSelection) {
  CListCtrl list;
  EXPECT_EQ(0, list.InsertColumn(0, "Nombre", LVCFMT_LEFT, 150, 0));
  EXPECT_EQ(1, list.InsertColumn(1, "Formato", LVCFMT_LEFT, 130, 1));
  EXPECT_EQ(0, list.InsertItem(0, "a"));
  EXPECT_EQ(1, list.InsertItem(99, "b"));
  EXPECT_TRUE(list.SetItemText(1, 1, "Alpha"));
  EXPECT_FALSE(list.SetItemText(2, 1, "x"));
  EXPECT_EQ("Alpha", list.GetItemText(1, 1));
  EXPECT_EQ("", list.GetItemText(0, 1));
  EXPECT_EQ(-1, list.GetFirstSelectedItem());
  list.SetSelected(0, true);
  list.SetSelected(1, true);
  EXPECT_EQ(1, list.GetFirstSelectedItem());
}

// A list view that notes each notification its handlers get: the code, then
// the row and text (LVN_ENDLABELEDIT) or the key (LVN_KEYDOWN).
struct NotedList : CListView {
  std::vector<std::string> noted;
  void Note(NMHDR* header, const std::string& what, LRESULT* result) {
    const bool fromList = header->hwndFrom == m_hWnd &&
                          header->idFrom == static_cast<UINT>(GetWindowLongA(m_hWnd, GWL_ID));
    noted.push_back(std::to_string(static_cast<int>(header->code)) + what +
                    (fromList ? "" : " (from elsewhere)"));
    *result = 0;
  }
  void OnDblClk(NMHDR* header, LRESULT* result) override { Note(header, "", result); }
  void OnReturn(NMHDR* header, LRESULT* result) override { Note(header, "", result); }
  void OnEndLabelEdit(NMHDR* header, LRESULT* result) override {
    const LVITEMA& item = reinterpret_cast<LV_DISPINFO*>(header)->item;
    const std::string text = item.pszText ? item.pszText : "(cancelled)";
    Note(header, " " + std::to_string(item.iItem) + " " + text, result);
  }
  void OnKeyDown(NMHDR* header, LRESULT* result) override {
    Note(header, " key " + std::to_string(reinterpret_cast<LV_KEYDOWN*>(header)->wVKey), result);
  }
};

// The list's notifications are WM_NOTIFY records of its window, handled by
// the view's handlers: double-click, Enter, every key, and the end of a
// label's edit with its text (or none when cancelled).
TEST(MfcWindows, TheListViewsNotificationsComeAsWindowMessagesToItsHandlers) {
  AfxSetUiThread();
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->LoadFrame(128, nullptr, 400, 300));
  auto* panes = new CSplitterWnd;
  ASSERT_TRUE(panes->CreateStatic(frame, 1, 1));
  ASSERT_TRUE(panes->CreateView(0, 0, [] { return new NotedList; }, CSize{400, 10}, nullptr));
  auto* list = static_cast<NotedList*>(panes->GetPane(0, 0));
  list->ModifyStyle(0, LVS_EDITLABELS);
  list->GetListCtrl().InsertColumn(0, "Nombre", LVCFMT_LEFT, 150, 0);
  for (const char* name : {"a", "b"}) list->GetListCtrl().InsertItem(99, name);
  frame->SetFocus(list);
  const CRect at = mfc::test::RectInSnapshot(*frame, *list);
  const int rowY = at.top + list->HeaderHeight() + list->RowHeight() + 3;

  mfc::test::PressKey(*frame, VK_DOWN);
  mfc::test::Mouse(*frame, mfc::test::MouseAction::Down, at.left + 20, rowY, 2);
  mfc::test::Mouse(*frame, mfc::test::MouseAction::Up, at.left + 20, rowY);
  mfc::test::PressKey(*frame, VK_RETURN);
  mfc::test::PressKey(*frame, VK_F2);
  mfc::test::TypeText(*frame, "x");
  mfc::test::PressKey(*frame, VK_RETURN);
  mfc::test::PressKey(*frame, VK_F2);
  mfc::test::PressKey(*frame, VK_ESCAPE);
  // A record that another sends to the list's window is handled the same.
  NMHDR header{list->m_hWnd, static_cast<UINT>(GetWindowLongA(list->m_hWnd, GWL_ID)), NM_RETURN};
  SendMessageA(list->m_hWnd, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ((std::vector<std::string>{"-155 key 40", "-3", "-155 key 13", "-4", "-155 key 113", "-106 1 x",
                                      "-155 key 113", "-106 1 (cancelled)", "-4"}),
            list->noted);
  delete frame;
}

TEST(MfcThreads, CallsPostedFromAnyThreadRunOnTheUserInterfaceThreadInOrder) {
  AfxSetUiThread();
  std::vector<int> order;
  std::vector<bool> onUi;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      AfxPostCall([&, i] {
        order.push_back(i);
        onUi.push_back(AfxIsUiThread());
      });
    }
  });
  worker.join();
  EXPECT_EQ(3, AfxPendingCalls());
  EXPECT_EQ(3, AfxPumpMessages());
  EXPECT_EQ((std::vector<int>{0, 1, 2}), order);
  EXPECT_EQ((std::vector<bool>{true, true, true}), onUi);
  EXPECT_EQ(0, AfxPendingCalls());
}

TEST(MfcThreads, StartedThreadsCanBeJoinedOneByOneOrAll) {
  static std::atomic<int> ran{0};
  ran = 0;
  auto count = [](void* step) -> unsigned int {
    ran += *static_cast<int*>(step);
    return 0;
  };
  int one = 1, ten = 10;
  CWinThread* first = AfxBeginThread(count, &one);
  ASSERT_NE(nullptr, first);
  first->Join();
  first->Join();  // again: at once
  EXPECT_EQ(1, ran.load());
  ASSERT_NE(nullptr, AfxBeginThread(count, &ten));
  AfxJoinAllThreads();
  EXPECT_EQ(11, ran.load());
  mfc::test::FailThreadStarts(true);
  EXPECT_EQ(nullptr, AfxBeginThread(count, &one));
  mfc::test::FailThreadStarts(false);
}

struct SavingDoc : CDocument {
  std::vector<std::string> opened, saved;
  // A file whose name holds "unopenable" cannot be opened.
  BOOL OnOpenDocument(const char* path) override {
    opened.push_back(path);
    return std::string(path).find("unopenable") == std::string::npos;
  }
  BOOL OnSaveDocument(const char* path) override {
    saved.push_back(path);
    return TRUE;
  }
};

// Gives the application a template of a SavingDoc in a plain frame.
void AddSavingTemplate(CWinApp& app) {
  app.AddDocTemplate(new CSingleDocTemplate(
      128, [] { return new SavingDoc; }, [] { return new CFrameWnd; },
      [] { return new CountingView; }));
}

TEST(MfcApp, FileDialogsAreAnsweredByTheTest) {
  AfxSetUiThread();
  CWinApp app;
  AddSavingTemplate(app);
  app.OnFileNew();
  auto* doc = static_cast<SavingDoc*>(app.DocTemplate()->Document());
  ASSERT_NE(nullptr, doc);
  mfc::test::TakeEvents();
  mfc::test::AnswerFileDialog("in.mmp");
  mfc::test::AnswerFileDialog(std::nullopt);
  app.OnFileOpen();
  app.OnFileOpen();  // cancelled
  mfc::test::AnswerFileDialog("out.mmp");
  EXPECT_TRUE(app.OnFileSaveAs());
  EXPECT_FALSE(app.OnFileSaveAs());  // nothing queued: cancelled
  EXPECT_EQ(std::vector<std::string>{"in.mmp"}, doc->opened);
  EXPECT_EQ(std::vector<std::string>{"out.mmp"}, doc->saved);
  EXPECT_EQ((std::vector<std::string>{"FileDialog open", "FileDialog open", "FileDialog save",
                                      "FileDialog save"}),
            mfc::test::TakeEvents());
}

// Save As onto a file that is there asks first (a person answers on a
// display; headless the test's answer stands for the whole choice and the
// question is recorded); a new file is saved without a question.
TEST(MfcApp, SaveAsOntoAFileThatIsThereAsksFirst) {
  AfxSetUiThread();
  CWinApp app;
  AddSavingTemplate(app);
  app.OnFileNew();
  velto::testing::WriteFileText("there.mmp", "old");
  mfc::test::TakeEvents();
  mfc::test::AnswerFileDialog("there.mmp");
  mfc::test::AnswerFileDialog("new.mmp");
  EXPECT_TRUE(app.OnFileSaveAs());
  EXPECT_TRUE(app.OnFileSaveAs());
  EXPECT_EQ((std::vector<std::string>{"FileDialog save",
                                      "FileDialog asks: there.mmp ya existe. \xBF"
                                      "Desea reemplazarlo?",
                                      "FileDialog save"}),
            mfc::test::TakeEvents());
}

// A file named on the command line is opened as the File menu opens it:
// reported when it cannot be, put in the recent-file list when it is.
TEST(MfcApp, AFileOnTheCommandLineOpensAsFromTheMenu) {
  AfxSetUiThread();
  const std::string here = std::filesystem::current_path().string();
  setenv("XDG_CONFIG_HOME", (here + "/config").c_str(), 1);
  win32::test::SetMessageBoxEcho(false);
  win32::test::TakeMessageBoxes();
  for (const char* name : {"unopenable.mmp", "good.mmp"}) {
    CWinApp app;
    app.m_pszAppName = "Prueba";
    app.LoadStdProfileSettings(4);
    AddSavingTemplate(app);
    app.SetCommandLine({name});
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_TRUE(app.ProcessShellCommand(info)) << name;
    const bool bad = name == std::string("unopenable.mmp");
    EXPECT_EQ(bad, app.CommandLineOpenFailed());
    const auto boxes = win32::test::TakeMessageBoxes();
    ASSERT_EQ(bad ? 1u : 0u, boxes.size());
    if (bad) {
      EXPECT_EQ("No se puede abrir el archivo unopenable.mmp.", boxes[0].text);
      EXPECT_EQ("Prueba", boxes[0].caption);
      EXPECT_TRUE(app.RecentFiles().empty());
    } else {
      EXPECT_EQ(std::vector<std::string>{here + "/good.mmp"}, app.RecentFiles());
    }
  }
  mfc::test::TakeEvents();
}

TEST(MfcApp, CommandLineSwitches) {
  CWinApp app;
  struct Case {
    std::vector<std::string> arguments;
    BOOL embedded, automated;
    int command;
  };
  const Case cases[] = {
      {{}, FALSE, FALSE, CCommandLineInfo::FileNew},
      {{"/Embedding"}, TRUE, FALSE, CCommandLineInfo::FileNew},
      {{"-automation"}, FALSE, TRUE, CCommandLineInfo::FileNew},
      {{"pack.mmp"}, FALSE, FALSE, CCommandLineInfo::FileOpen},
  };
  for (const Case& c : cases) {
    app.SetCommandLine(c.arguments);
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(c.embedded, info.m_bRunEmbedded);
    EXPECT_EQ(c.automated, info.m_bRunAutomated);
    EXPECT_EQ(c.command, info.m_nShellCommand);
  }
}

// The settings file lives in the test's own folder.
std::string UseScratchConfig() {
  const std::string folder = std::filesystem::current_path().string() + "/config";
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return folder;
}

// The framework's commands of a single-document program: New names the
// document "Sin título", Open and Save As name it after the file and put
// the file at the head of the recent-file list (4 entries, kept in the
// settings file), Save uses the document's file, a recent-file command
// opens its entry, Exit ends the run.
TEST(MfcApp, CommandsTitlesAndTheRecentFileList) {
  AfxSetUiThread();
  const std::string config = UseScratchConfig();
  const std::string here = std::filesystem::current_path().string();
  mfc::RegisterString(300, "Programa\n\nPrograma");
  CWinApp app;
  app.m_pszAppName = "Prueba";
  app.SetRegistryKey("Clave");
  app.LoadStdProfileSettings(4);
  EXPECT_EQ(config + "/velto/Clave/Prueba.ini", app.SettingsPath());
  EXPECT_TRUE(app.RecentFiles().empty());
  app.AddDocTemplate(new CSingleDocTemplate(
      300, [] { return new SavingDoc; }, [] { return new CFrameWnd; },
      [] { return new CountingView; }));
  EXPECT_TRUE(app.OnCommand(ID_FILE_NEW));
  auto* doc = static_cast<SavingDoc*>(app.DocTemplate()->Document());
  ASSERT_NE(nullptr, doc);
  CFrameWnd* frame = app.DocTemplate()->Frame();
  EXPECT_EQ("Sin t\xEDtulo - Programa", frame->GetTitle());

  // Save without a file asks for one.
  mfc::test::AnswerFileDialog("first.mmp");
  EXPECT_TRUE(app.OnCommand(ID_FILE_SAVE));
  EXPECT_EQ("first.mmp - Programa", frame->GetTitle());
  EXPECT_TRUE(app.OnCommand(ID_FILE_SAVE));  // now to its file
  EXPECT_EQ((std::vector<std::string>{"first.mmp", "first.mmp"}), doc->saved);

  for (const char* name : {"a.mmp", "b.mmp", "c.mmp", "d.mmp", "b.mmp"}) {
    mfc::test::AnswerFileDialog(std::string("sub/../") + name);
    EXPECT_TRUE(app.OnCommand(ID_FILE_OPEN));
  }
  EXPECT_EQ("b.mmp - Programa", frame->GetTitle());
  const std::vector<std::string> recent = {here + "/b.mmp", here + "/d.mmp", here + "/c.mmp",
                                           here + "/a.mmp"};
  EXPECT_EQ(recent, app.RecentFiles());
  EXPECT_EQ("[Recent File List]\nFile1=" + here + "/b.mmp\nFile2=" + here + "/d.mmp\nFile3=" +
                here + "/c.mmp\nFile4=" + here + "/a.mmp\n",
            velto::testing::ReadFileText(app.SettingsPath()));

  // The third entry, then one beyond the list (nothing happens).
  EXPECT_TRUE(app.OnCommand(ID_FILE_MRU_FILE1 + 2));
  EXPECT_EQ(here + "/c.mmp", doc->opened.back());
  EXPECT_EQ(here + "/c.mmp", app.RecentFiles().front());
  const size_t opened = doc->opened.size();
  EXPECT_TRUE(app.OnCommand(ID_FILE_MRU_FILE1 + 7));
  EXPECT_EQ(opened, doc->opened.size());

  EXPECT_FALSE(app.OnCommand(ID_APP_ABOUT));  // the program's own
  EXPECT_FALSE(app.ExitRequested());
  EXPECT_TRUE(app.OnCommand(ID_APP_EXIT));
  EXPECT_TRUE(app.ExitRequested());

  // The next run reads the list back.
  CWinApp next;
  next.m_pszAppName = "Prueba";
  next.SetRegistryKey("Clave");
  next.LoadStdProfileSettings(4);
  EXPECT_EQ(4u, next.RecentFiles().size());
  EXPECT_EQ(here + "/c.mmp", next.RecentFiles().front());
  mfc::test::TakeEvents();
}

// What a settings file holds beyond a plain list: other sections, gaps,
// numbers beyond the list's length, carriage returns; never a crash.
TEST(MfcApp, TheRecentFileListReadsWhatItCanOfASettingsFile) {
  UseScratchConfig();
  CWinApp app;
  app.m_pszAppName = "Prueba";
  app.SetRegistryKey("Clave");
  std::filesystem::create_directories(std::filesystem::path(app.SettingsPath()).parent_path());
  struct Case {
    const char* text;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"", {}},
      {"File1=/nowhere\n", {}},  // outside the section
      {"[Other]\nFile1=/x\n[Recent File List]\r\nFile2=/b\r\nFile1=/a\r\n", {"/a", "/b"}},
      {"[Recent File List]\nFile5=/e\nFile3=/c\nFile=/none\nFilex=/no\nFile1=\n", {"/c"}},
      {"[Recent File List]\nFile001=/long\nFile4=/d=with=equals\n", {"/d=with=equals"}},
      {"[Recent File List]\nFile1=/a\n[Later]\nFile2=/b\n", {"/a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    velto::testing::WriteFileText(app.SettingsPath(), c.text);
    app.LoadStdProfileSettings(4);
    EXPECT_EQ(c.files, app.RecentFiles());
  }
  mfc::test::TakeEvents();
}

// What the file dialog's controls give its state: the list of the folder
// (parent, folders, then the filter's files, each by name), a row picked,
// OK into a folder or onto a file, the name typed, the filter's extension
// added to a bare name when saving, a missing file refused when opening,
// Cancel. (The keys between the controls are the dialog's: screen_test.)
TEST(MfcFileDialog, ItsStateWalksFoldersAndChoosesFiles) {
  namespace fs = std::filesystem;
  const std::string here = fs::current_path().string();
  fs::create_directories("packs/old");
  fs::create_directories("zeta");
  for (const char* name : {"packs/b.mmp", "packs/A.MMP", "packs/notes.txt", "top.mmp"}) {
    velto::testing::WriteFileText(name, "x");
  }
  const std::string filter = "Paquetes de texturas (*.mmp)|*.mmp|Todos los archivos (*.*)|*.*||";
  using State = CFileDialogState;
  auto names = [](const State& state) {
    std::vector<std::string> all;
    for (const State::Entry& e : state.Entries()) all.push_back((e.folder ? "/" : "") + e.name);
    return all;
  };

  State open(true, here, filter);
  EXPECT_EQ("Paquetes de texturas (*.mmp)", open.FilterLabel());
  EXPECT_EQ((std::vector<std::string>{"/..", "/packs", "/zeta", "top.mmp"}), names(open));
  EXPECT_EQ(State::kName, open.GetFocus());
  EXPECT_EQ(0, open.Selected());
  open.SetFocus(State::kList);
  open.Select(1);
  open.Accept();  // into "packs"
  EXPECT_EQ(here + "/packs", open.Folder());
  EXPECT_EQ((std::vector<std::string>{"/..", "/old", "A.MMP", "b.mmp"}), names(open));
  open.Select(3);
  EXPECT_EQ("b.mmp", open.Name());  // a file's name goes into the field
  open.Select(0);
  open.Accept();  // ".." goes back up
  EXPECT_EQ(here, open.Folder());
  EXPECT_EQ(State::kPending, open.GetResult());

  open.SetFocus(State::kName);
  open.SetName("missing");
  open.Accept();
  EXPECT_EQ(State::kPending, open.GetResult());
  EXPECT_EQ("No se encuentra el archivo missing", open.Problem());
  open.SetName("packs/A.MMP");
  open.Accept();
  EXPECT_EQ(State::kChosen, open.GetResult());
  EXPECT_EQ(here + "/packs/A.MMP", open.Path());

  State save(false, here + "/packs", filter);
  save.SetName("nuevo");
  save.Accept();
  EXPECT_EQ(State::kChosen, save.GetResult());
  EXPECT_EQ(here + "/packs/nuevo.mmp", save.Path());

  State typedFolder(true, here, filter);
  typedFolder.SetName("zeta");
  typedFolder.Accept();
  EXPECT_EQ(here + "/zeta", typedFolder.Folder());
  EXPECT_EQ("", typedFolder.Name());
  typedFolder.Cancel();
  EXPECT_EQ(State::kCancelled, typedFolder.GetResult());

  State nowhere(true, here + "/absent", filter);
  EXPECT_EQ("No se puede abrir la carpeta " + here + "/absent", nowhere.Problem());
  EXPECT_TRUE(nowhere.Entries().empty());
}

// The name field's control hands the state its whole text at each change:
// control characters are dropped, the name is cut at 255 characters, and a
// name that changes clears the problem shown for the one before.
TEST(MfcFileDialog, TheFieldsTextReplacesTheName) {
  CFileDialogState open(true, std::filesystem::current_path().string(), "Todos (*.*)|*.*||");
  open.SetName("nosuch");
  open.Accept();
  ASSERT_EQ("No se encuentra el archivo nosuch", open.Problem());
  open.SetName("nosuch");  // the same text: the problem stays
  EXPECT_EQ("No se encuentra el archivo nosuch", open.Problem());
  const struct {
    std::string text, name;
  } cases[] = {
      {"nosuc", "nosuc"},
      {"a\tb\x1b" "c\r\n", "abc"},
      {"a\xF1o", "a\xF1o"},  // Latin-1 stays
      {std::string(300, 'x'), std::string(CFileDialogState::kNameLimit, 'x')},
      {"", ""},
  };
  for (const auto& c : cases) {
    open.SetName(c.text);
    EXPECT_EQ(c.name, open.Name());
    EXPECT_EQ("", open.Problem());
  }
  EXPECT_EQ(255u, CFileDialogState::kNameLimit);
}

// A problem with the typed name is shown whole, in red on its own row, and
// nothing of it lies under the buttons.
TEST(MfcFileDialog, AProblemWithTheNameFitsTheDialog) {
  CFileDialogState open(true, std::filesystem::current_path().string(), "Todos (*.*)|*.*||");
  open.SetName("nosuch.mmp");
  open.Accept();
  const std::string problem = "No se encuentra el archivo nosuch.mmp";
  ASSERT_EQ(problem, open.Problem());
  const CBitmap picture = mfc::test::FileDialogPicture(open);
  int left = picture.Width(), right = -1, bottom = -1;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const COLORREF p = picture.Pixel(x, y);  // red ink, blended at its edges
      if (GetRValue(p) < GetGValue(p) + 40 || GetRValue(p) < GetBValue(p) + 40) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  CDC measure;
  const int width = measure.GetTextExtent(problem).cx;
  ASSERT_GT(width, 200);
  // The ink ends within a few pixels of the text's advance: the last
  // letter is there.
  EXPECT_GE(left, 10);
  EXPECT_LE(left, 12);
  EXPECT_GE(right, 10 + width - 4);
  EXPECT_LT(right, picture.Width() - 10);
  EXPECT_LT(bottom, mfc::test::FileDialogOkButton().top);
}

}  // namespace

namespace {

// File names cross between the file system (UTF-8) and the system's text
// (Latin-1): the file dialog lists a folder's names in Latin-1 with "?"
// where a character does not fit and chooses a listed file by its own
// bytes; a typed name is written in UTF-8; the title and the recent list
// show the same Latin-1 names while the document opens the real bytes.
TEST(MfcFileNames, CrossTheFileSystemInUtf8) {
  namespace fs = std::filesystem;
  AfxSetUiThread();
  UseScratchConfig();
  const std::string here = fs::current_path().string();
  fs::create_directories("\xC3\xB1u");  // "ñu"
  for (const char* name : {"a\xC3\xB1o.mmp",           // "año.mmp"
                           "snow\xE2\x98\x83.mmp",     // a snowman, above U+00FF
                           "bad\xFF.mmp"}) {           // not UTF-8
    velto::testing::WriteFileText(name, "x");
  }
  const std::string filter = "Paquetes de texturas (*.mmp)|*.mmp||";
  using State = CFileDialogState;
  State open(true, here, filter);
  std::vector<std::string> shown;
  for (const State::Entry& e : open.Entries()) shown.push_back((e.folder ? "/" : "") + e.name);
  EXPECT_EQ((std::vector<std::string>{"/..", "/\xF1u", "a\xF1o.mmp", "bad?.mmp", "snow?.mmp"}),
            shown);

  struct Case {
    int entry;         // chosen from the list, or -1: typed
    std::string typed;  // Latin-1
    std::string path;   // what the dialog gives: the file system's bytes
  };
  const Case cases[] = {
      {2, "", here + "/a\xC3\xB1o.mmp"},
      {3, "", here + "/bad\xFF.mmp"},
      {4, "", here + "/snow\xE2\x98\x83.mmp"},
      {-1, "a\xF1o.mmp", here + "/a\xC3\xB1o.mmp"},
      {-1, "snow?.mmp", here + "/snow\xE2\x98\x83.mmp"},  // the listed name it shows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    State state(true, here, filter);
    if (c.entry >= 0) {
      state.SetFocus(State::kList);
      state.Select(c.entry);
    } else {
      state.SetName(c.typed);
    }
    state.Accept();
    EXPECT_EQ(State::kChosen, state.GetResult());
    EXPECT_EQ(c.path, state.Path());
  }

  // Into the folder by its own bytes; the folder is shown in Latin-1.
  State into(true, here, filter);
  into.SetFocus(State::kList);
  into.Select(1);
  into.Accept();
  EXPECT_EQ(here + "/\xC3\xB1u", into.FolderPath());
  EXPECT_EQ(here + "/\xF1u", into.Folder());
  into.SetFocus(State::kName);
  into.SetName("\xF1");
  into.Accept();
  EXPECT_EQ("No se encuentra el archivo \xF1", into.Problem());

  // Save As: the typed Latin-1 name becomes UTF-8 (and gets the filter's
  // extension).
  State save(false, here, filter);
  save.SetName("mi paquete \xF1");
  save.Accept();
  EXPECT_EQ(here + "/mi paquete \xC3\xB1.mmp", save.Path());

  mfc::RegisterString(301, "Programa\n\nPrograma");
  CWinApp app;
  app.m_pszAppName = "Nombres";
  app.SetRegistryKey("Clave");
  app.LoadStdProfileSettings(4);
  app.AddDocTemplate(new CSingleDocTemplate(
      301, [] { return new SavingDoc; }, [] { return new CFrameWnd; },
      [] { return new CountingView; }));
  app.OnFileNew();
  auto* doc = static_cast<SavingDoc*>(app.DocTemplate()->Document());
  CFrameWnd* frame = app.DocTemplate()->Frame();
  mfc::test::AnswerFileDialog(here + "/a\xC3\xB1o.mmp");
  EXPECT_TRUE(app.OnCommand(ID_FILE_OPEN));
  EXPECT_EQ(here + "/a\xC3\xB1o.mmp", doc->opened.back());
  EXPECT_EQ("a\xF1o.mmp - Programa", frame->GetTitle());
  mfc::test::AnswerFileDialog(save.Path());
  EXPECT_TRUE(app.OnCommand(ID_FILE_SAVE_AS));
  EXPECT_EQ(here + "/mi paquete \xC3\xB1.mmp", doc->saved.back());
  EXPECT_EQ("mi paquete \xF1.mmp - Programa", frame->GetTitle());
  mfc::test::AnswerFileDialog(here + "/bad\xFF.mmp");
  EXPECT_TRUE(app.OnCommand(ID_FILE_OPEN));
  EXPECT_EQ("bad?.mmp - Programa", frame->GetTitle());

  // The recent list keeps the real bytes (the settings file too) and shows
  // Latin-1; its entry opens the real file.
  EXPECT_EQ((std::vector<std::string>{here + "/bad\xFF.mmp", here + "/mi paquete \xC3\xB1.mmp",
                                      here + "/a\xC3\xB1o.mmp"}),
            app.RecentFiles());
  EXPECT_EQ(here + "/bad?.mmp", app.RecentFileShown(0));
  EXPECT_EQ(here + "/mi paquete \xF1.mmp", app.RecentFileShown(1));
  EXPECT_EQ(here + "/a\xF1o.mmp", app.RecentFileShown(2));
  EXPECT_EQ("[Recent File List]\nFile1=" + here + "/bad\xFF.mmp\nFile2=" + here +
                "/mi paquete \xC3\xB1.mmp\nFile3=" + here + "/a\xC3\xB1o.mmp\n",
            velto::testing::ReadFileText(app.SettingsPath()));
  EXPECT_TRUE(app.OnCommand(ID_FILE_MRU_FILE1 + 2));
  EXPECT_EQ(here + "/a\xC3\xB1o.mmp", doc->opened.back());
  mfc::test::TakeEvents();
}

}  // namespace
