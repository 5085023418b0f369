// The framework's dialogs on a real display (a display test, run under
// Xvfb): each is a window of the window system owned by the main frame,
// painted through WM_PAINT with the picture the framework draws, fed by the
// display's keys, text, clicks and close button, and the frame takes no
// input while it is up.
#include "platform/display/display.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr char kFilter[] = "Paquetes (*.mmp)|*.mmp||";

// The dialog window up now (the framework's one pop-up), or null.
HWND DialogWindow() {
  for (HWND hwnd : win32::test::LiveWindows()) {
    if (CWnd::FromHandle(hwnd) && (GetWindowLongA(hwnd, GWL_STYLE) & WS_POPUP) && IsWindowVisible(hwnd)) {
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

// Serves the dialog's messages until it shows the picture (5 s at most);
// the pixels that still differ.
int ServeUntilShown(HWND dialog, const CBitmap& picture) {
  int differ = -1;
  for (int i = 0; i < 250 && differ != 0; ++i) {
    win32::test::ServeMessagesFor(20);
    differ = Differences(win32::test::Snapshot(dialog), picture);
  }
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
    expected.Text("nosuch");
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
