// The framework's dialogs on a real display (a display test, run under
// Xvfb): each is a window of the window system owned by the main frame and
// made of its controls, fed by the display's keys, text, clicks and close
// button, and the frame takes no input while it is up.
#include "platform/display/display.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr char kFilter[] = "Paquetes (*.mmp)|*.mmp||";

// The dialog window up now (the one pop-up with a caption), or null.
HWND DialogWindow() {
  for (HWND hwnd : win32::test::LiveWindows()) {
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    if ((style & (WS_POPUP | WS_CAPTION)) == (WS_POPUP | WS_CAPTION) && IsWindowVisible(hwnd)) {
      return hwnd;
    }
  }
  return nullptr;
}

// Display events for the dialog's window, as the screen would bring them.
void Post(HWND dialog, display::EventKind kind, int vk = 0, const std::string& text = "", int x = 0,
          int y = 0) {
  display::Event e;
  e.kind = kind;
  e.window = win32::test::DisplayWindowOf(dialog);
  e.vk = vk;
  e.text = text;
  e.x = x;
  e.y = y;
  e.button = 1;
  e.clicks = 1;
  display::PostEvent(e);
}
void PressKey(HWND dialog, int vk) {
  Post(dialog, display::EventKind::KeyDown, vk);
  Post(dialog, display::EventKind::KeyUp, vk);
}
void PressShiftTab(HWND dialog) {
  Post(dialog, display::EventKind::KeyDown, VK_SHIFT);
  PressKey(dialog, VK_TAB);
  Post(dialog, display::EventKind::KeyUp, VK_SHIFT);
}
void Click(HWND dialog, int x, int y) {
  Post(dialog, display::EventKind::MouseDown, 0, "", x, y);
  Post(dialog, display::EventKind::MouseUp, 0, "", x, y);
}

// The pixels in which what the window shows differs from the picture (-1
// for another size).
int Differences(const display::Canvas& shown, const CBitmap& picture) {
  if (shown.width != picture.Width() || shown.height != picture.Height()) return -1;
  int differ = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const COLORREF c = picture.Pixel(x, y);
      differ += shown.At(x, y) != display::Rgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  return differ;
}

// Serves the user-interface thread as the dialog's loop does (the dialog's
// keys with their dialog meaning) until done holds, 5 s at most; whether it
// held.
bool ServeUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 250; ++i) {
    if (done()) return true;
    AfxPumpMessages();
    win32::WaitMessageFor(20);
  }
  return done();
}

// Serves the dialog until it shows the picture; the pixels that still differ.
int ServeUntilShown(HWND dialog, const CBitmap& picture) {
  int differ = -1;
  ServeUntil([&] { return (differ = Differences(win32::test::Snapshot(dialog), picture)) == 0; });
  return differ;
}

class DialogOnScreen : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(display::Start()) << display::StartError();
    ASSERT_EQ(display::CurrentMode(), display::Mode::Screen) << display::StartError();
    AfxSetUiThread();
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(128, nullptr, 300, 200));
    app.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    app.m_pMainWnd = nullptr;
    delete frame;
  }

  // Runs the dialog with `whileUp` called once inside its modal loop, with
  // the dialog's window; checks that the frame is disabled meanwhile and
  // enabled again afterwards.
  int RunWith(const std::function<int()>& doModal, const std::function<void(HWND)>& whileUp) {
    bool called = false;
    AfxPostCall([&] {
      called = true;
      const HWND dialog = DialogWindow();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(frame->IsWindowEnabled(), FALSE);
      EXPECT_EQ(IsWindowEnabled(frame->m_hWnd), FALSE);
      // Owned by the frame's window; a caption and a close button, no
      // minimise or maximise box, not resizable.
      EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongA(dialog, GWL_HWNDPARENT)), frame->m_hWnd);
      const DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
      EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
      EXPECT_EQ(style & (WS_CHILD | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
      whileUp(dialog);
    });
    const int result = doModal();
    EXPECT_TRUE(called);
    EXPECT_EQ(DialogWindow(), nullptr);
    EXPECT_EQ(frame->IsWindowEnabled(), TRUE);
    EXPECT_EQ(IsWindowEnabled(frame->m_hWnd), TRUE);
    return result;
  }

  CWinApp app;
  CFrameWnd* frame = nullptr;
};

TEST_F(DialogOnScreen, TheFileDialogShowsItsPictureAndTakesKeysAndText) {
  std::ofstream("a.mmp") << "x";
  std::ofstream("notes.txt") << "x";
  std::filesystem::create_directory("sub");
  const std::string here = std::filesystem::current_path().string();
  CFileDialog open(TRUE, kFilter);
  const int result = RunWith([&] { return open.DoModal(); }, [&](HWND dialog) {
    char title[32] = {};
    GetWindowTextA(dialog, title, sizeof title);
    EXPECT_STREQ(title, "Abrir");
    // What the window shows is the framework's picture of the dialog.
    // (No ASSERT in here: the keys below must come, or the dialog stays up.)
    CFileDialogState expected(true, here, kFilter);
    EXPECT_EQ(Differences(win32::test::Snapshot(dialog), mfc::test::FileDialogPicture(expected)), 0);
    // A name that is not there is refused, with the problem in its row.
    Post(dialog, display::EventKind::Text, 0, "nosuch");
    PressKey(dialog, VK_RETURN);
    expected.SetName("nosuch");
    expected.Accept();
    EXPECT_EQ(expected.Problem(), "No se encuentra el archivo nosuch");
    EXPECT_EQ(ServeUntilShown(dialog, mfc::test::FileDialogPicture(expected)), 0);
    // Backspaces and the right name, whose extension comes from the filter.
    for (int i = 0; i < 6; ++i) PressKey(dialog, VK_BACK);
    Post(dialog, display::EventKind::Text, 0, "a");
    PressKey(dialog, VK_RETURN);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(open.GetPathName(), here + "/a.mmp");
}

// The file dialog is made of the window system's controls, as a dialog
// template makes them; Tab and Shift+Tab move the focus between the list,
// the name field and the buttons, and Enter on Aceptar chooses the file.
TEST_F(DialogOnScreen, TheFileDialogIsMadeOfControlsThatTabWalks) {
  std::ofstream("a.mmp") << "x";
  const std::string here = std::filesystem::current_path().string();
  CFileDialog open(TRUE, kFilter);
  const int result = RunWith([&] { return open.DoModal(); }, [&](HWND dialog) {
    const std::vector<HWND> children = win32::test::Children(dialog);
    std::vector<std::string> classes;
    for (HWND child : children) classes.push_back(win32::test::ClassName(child));
    // The folder; the list; "Nombre:" and the field; "Tipo:" and the
    // filter; the problem row; Aceptar and Cancelar.
    EXPECT_EQ(classes, (std::vector<std::string>{"static", "listbox", "static", "edit", "static",
                                                 "static", "static", "button", "button"}));
    if (classes.size() != 9) {
      PressKey(dialog, VK_ESCAPE);  // the dialog must end
      return;
    }
    const HWND list = children[1], name = children[3], ok = children[7], cancel = children[8];
    EXPECT_EQ(GetDlgCtrlID(ok), IDOK);
    EXPECT_EQ(GetDlgCtrlID(cancel), IDCANCEL);
    EXPECT_EQ(GetWindowLongA(ok, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
    char text[64] = {};
    GetWindowTextA(ok, text, sizeof text);
    EXPECT_STREQ(text, "Aceptar");
    // ".." and the filter's file.
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    GetWindowTextA(children[0], text, sizeof text);
    EXPECT_EQ(std::string(text), ("Carpeta: " + here).substr(0, sizeof text - 1));

    EXPECT_EQ(GetFocus(), name);
    Post(dialog, display::EventKind::Text, 0, "a");
    EXPECT_TRUE(ServeUntil([&] { return GetWindowTextLengthA(name) == 1; }));
    const struct {
      bool back;
      HWND focus;
    } steps[] = {{false, ok}, {false, cancel}, {false, list}, {false, name},
                 {true, list}, {true, cancel}, {true, ok}};
    for (const auto& step : steps) {
      if (step.back) {
        PressShiftTab(dialog);
      } else {
        PressKey(dialog, VK_TAB);
      }
      EXPECT_TRUE(ServeUntil([&] { return GetFocus() == step.focus; }))
          << (step.back ? "Shift+Tab" : "Tab") << " to " << win32::test::ClassName(step.focus);
    }
    PressKey(dialog, VK_RETURN);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(open.GetPathName(), here + "/a.mmp");
}

TEST_F(DialogOnScreen, TheFileDialogsCloseButtonAndCancelButtonCancel) {
  CFileDialog closed(FALSE, kFilter);
  EXPECT_EQ(RunWith([&] { return closed.DoModal(); },
                    [](HWND dialog) { Post(dialog, display::EventKind::Close); }),
            IDCANCEL);
  CFileDialog cancelled(FALSE, kFilter);
  const CRect ok = mfc::test::FileDialogOkButton();
  EXPECT_EQ(RunWith([&] { return cancelled.DoModal(); },
                    [&](HWND dialog) {
                      char title[32] = {};
                      GetWindowTextA(dialog, title, sizeof title);
                      EXPECT_STREQ(title, "Guardar como");
                      // Cancelar stands right of Aceptar.
                      Click(dialog, ok.right + 30, ok.top + 10);
                    }),
            IDCANCEL);
}

// The window owned by owner that is up now (no child of it), or null.
HWND OwnedWindow(HWND owner) {
  for (HWND hwnd : win32::test::LiveWindows()) {
    if (IsWindowVisible(hwnd) && !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) &&
        reinterpret_cast<HWND>(GetWindowLongA(hwnd, GWL_HWNDPARENT)) == owner) {
      return hwnd;
    }
  }
  return nullptr;
}

// A save onto a file that is there asks first, in a window owned by the
// file dialog: its texts, Sí and No (the default, with the focus). Only Sí
// replaces the file; Enter, Esc, the close button and "n" answer No and the
// file dialog goes on.
TEST_F(DialogOnScreen, TheReplaceQuestionAnswersNoUnlessSiIsChosen) {
  std::ofstream("there.mmp") << "x";
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    const char* what;
    std::function<void(HWND)> answer;
    bool replaces;
  };
  const Case cases[] = {
      {"Enter presses No", [](HWND q) { PressKey(q, VK_RETURN); }, false},
      {"Esc answers No", [](HWND q) { PressKey(q, VK_ESCAPE); }, false},
      {"the close button answers No", [](HWND q) { Post(q, display::EventKind::Close); }, false},
      {"n is No's mnemonic", [](HWND q) { Post(q, display::EventKind::Text, 0, "n"); }, false},
      {"s is S\xED's mnemonic", [](HWND q) { Post(q, display::EventKind::Text, 0, "s"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFileDialog save(FALSE, kFilter);
    std::thread watcher;
    const int result = RunWith([&] { return save.DoModal(); }, [&](HWND dialog) {
      Post(dialog, display::EventKind::Text, 0, "there");
      PressKey(dialog, VK_RETURN);
      // The question comes up inside the dialog's loop: a thread waits for
      // it and hands the user-interface thread what to do with it, and,
      // once it is gone, Esc for the file dialog.
      watcher = std::thread([&, dialog] {
        HWND question = nullptr;
        for (int i = 0; i < 500 && !(question = OwnedWindow(dialog)); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!question) {
          PostMessageA(dialog, WM_CLOSE, 0, 0);  // the file dialog must end
          return;
        }
        AfxPostCall([&, question] {
          char title[64] = {};
          GetWindowTextA(question, title, sizeof title);
          EXPECT_STREQ(title, "Confirmar Guardar como");
          std::vector<std::string> texts;
          for (HWND child : win32::test::Children(question)) {
            GetWindowTextA(child, title, sizeof title);
            texts.push_back(win32::test::ClassName(child) + " " + title);
          }
          EXPECT_EQ(texts, (std::vector<std::string>{"static there.mmp ya existe.",
                                                     "static \xBF" "Desea reemplazarlo?",
                                                     "button &S\xED", "button &No"}));
          const HWND no = GetDlgItem(question, IDNO);
          EXPECT_EQ(GetFocus(), no);
          EXPECT_EQ(GetWindowLongA(no, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
          c.answer(question);
        });
        for (int i = 0; i < 500 && IsWindow(question); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!c.replaces) AfxPostCall([dialog] { PressKey(dialog, VK_ESCAPE); });
      });
    });
    if (watcher.joinable()) watcher.join();
    EXPECT_EQ(result, c.replaces ? IDOK : IDCANCEL);
    EXPECT_EQ(save.GetPathName(), c.replaces ? here + "/there.mmp" : "");
  }
}

TEST_F(DialogOnScreen, ARegisteredDialogEndsWithTheButtonChosen) {
  DialogTemplate about;
  about.caption = "&Acerca de";
  about.width = 200;
  about.height = 100;
  about.items = {{DialogItem::kStatic, "Texto", CRect(10, 10, 190, 30), 0},
                 {DialogItem::kButton, "Aceptar", CRect(10, 60, 90, 84), IDOK},
                 {DialogItem::kButton, "&No", CRect(100, 60, 180, 84), IDNO}};
  mfc::RegisterDialog(4711, about);
  mfc::test::TakeEvents();
  struct Case {
    const char* what;
    std::function<void(HWND)> act;
    int result;
  };
  const Case cases[] = {
      {"Enter presses the first button", [](HWND d) { PressKey(d, VK_RETURN); }, IDOK},
      {"Tab moves to the next", [](HWND d) { PressKey(d, VK_TAB); PressKey(d, VK_SPACE); }, IDNO},
      {"Esc cancels", [](HWND d) { PressKey(d, VK_ESCAPE); }, IDCANCEL},
      {"the close button cancels", [](HWND d) { Post(d, display::EventKind::Close); }, IDCANCEL},
      {"a click releases on a button", [](HWND d) { Click(d, 140, 70); }, IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDialog dialog(4711, frame);
    const int result = RunWith([&] { return dialog.DoModal(); }, [&](HWND window) {
      char title[32] = {};
      GetWindowTextA(window, title, sizeof title);
      EXPECT_STREQ(title, "Acerca de");
      // Painted: the dialog's face, and the text of its static item.
      const display::Canvas shown = win32::test::Snapshot(window);
      EXPECT_EQ(shown.width, 200);
      EXPECT_EQ(shown.height, 100);
      if (shown.width == 200 && shown.height == 100) {
        EXPECT_EQ(shown.At(5, 5), display::Rgb(240, 240, 240));  // COLOR_BTNFACE
        int dark = 0;
        for (int y = 10; y < 30; ++y) {
          for (int x = 10; x < 60; ++x) dark += shown.At(x, y) == display::Rgb(0, 0, 0);
        }
        EXPECT_GT(dark, 10);
      }
      c.act(window);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(mfc::test::TakeEvents(), std::vector<std::string>{"DoModal 4711"});
  }
}

}  // namespace
