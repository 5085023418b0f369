// Tool bars and status bars: child windows of their frame, above and below
// its pane area; the tool tips of the tool bar's buttons; and the pictures
// of the framework's standard tool bar buttons.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <algorithm>

namespace {

// Button cells are 23 by 22 pixels and separators 8 wide; ButtonRect, Draw and Height all rely on
// these.
constexpr int kToolButtonWidth = 23;
constexpr int kToolButtonHeight = 22;
constexpr int kToolSeparatorWidth = 8;

// A tool tip: a child window of the frame above its panes (made after them),
// a line of text in a box.
class ToolTip : public CWnd {
public:
  // The box is the text's extent plus 8 across and 4 down, which leaves room for the text drawn at
  // (4, 2) inside the border.
  ToolTip(CWnd* frame, const std::string& text, int x, int y) : text_(text) {
    CDC measure;
    const CSize size = measure.GetTextExtent(text);
    CreateHandle(frame->m_hWnd, CRect(x, y, x + size.cx + 8, y + size.cy + 4), WS_CHILD | WS_VISIBLE);
  }

protected:
  // Filled with the info background and framed on all four sides in the window-text colour.
  void Draw(CDC* dc) override {
    CRect box;
    GetClientRect(&box);
    dc->FillSolidRect(box, GetSysColor(COLOR_INFOBK));
    dc->Draw3dRect(box, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOWTEXT));
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->TextOut(4, 2, text_);
  }

private:
  std::string text_;
};

// A bar's parent is the frame it was made for.
CFrameWnd* FrameOf(const CWnd* bar) { return static_cast<CFrameWnd*>(bar->GetParent()); }

// The frame's client rectangle, which gives the bars their width and the status bar its bottom
// edge.
CRect FrameClient(CFrameWnd* frame) {
  RECT client{};
  ::GetClientRect(frame->m_hWnd, &client);
  return CRect(client.left, client.top, client.right, client.bottom);
}

}  // namespace

// --- the tool bar ---------------------------------------------------------------

int CToolBar::Height() { return kToolButtonHeight + 6; }

BOOL CToolBar::CreateEx(CFrameWnd* parent, DWORD, DWORD style) {
  // Fails without a frame window; the frame records the bar before the child window exists, even
  // if creating it then fails.
  if (!parent || !parent->m_hWnd) return FALSE;
  barStyle = style;
  parent->toolBar_ = this;
  // The bar spans the frame's full client width at the top, Height() = 28 pixels tall.
  CreateHandle(parent->m_hWnd, CRect(0, 0, FrameClient(parent).Width(), Height()),
               WS_CHILD | WS_VISIBLE, reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_TOOLBAR)));
  return m_hWnd ? TRUE : FALSE;
}

// An unregistered ID keeps the current buttons; the call always reports success.
BOOL CToolBar::LoadToolBar(UINT id) {
  resource = id;
  const std::vector<UINT>* registered = mfc::FindToolBar(id);
  if (registered) buttons = *registered;
  Invalidate();
  return TRUE;
}

// Cells run left to right from x = 4, top 3. For New, Open, a separator and Save: New spans 4..27,
// Open 27..50, the separator 50..58 and Save 58..81. An index past the end gives an empty
// rectangle.
CRect CToolBar::ButtonRect(size_t index) const {
  int x = 4;
  constexpr int top = 3;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const bool separator = buttons[i] == ID_SEPARATOR;
    const int width = separator ? kToolSeparatorWidth : kToolButtonWidth;
    if (i == index) return CRect(x, top, x + width, top + kToolButtonHeight);
    x += width;
  }
  return CRect();
}

// Separators are never hit; -1 means no button is under the point.
int CToolBar::ButtonAt(int x, int y) const {
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i] != ID_SEPARATOR && ButtonRect(i).Contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

void CToolBar::SetHover(int button, int x) {
  // Moving within the same button changes nothing, so the tip is not rebuilt on every mouse move.
  if (button == hover_) return;
  hover_ = button;
  tip_.reset();
  CFrameWnd* frame = FrameOf(this);
  // The status line shows the hovered button's prompt, or is cleared when no button is hovered.
  frame->SetMessageText(button >= 0 ? mfc::PromptOf(buttons[static_cast<size_t>(button)]).c_str() : "");
  // A tip appears only when the bar has CBRS_TOOLTIPS and the command has non-empty tip text.
  if (button >= 0 && (barStyle & CBRS_TOOLTIPS)) {
    const std::string tip = mfc::ToolTipOf(buttons[static_cast<size_t>(button)]);
    if (!tip.empty()) {
      CDC measure;
      const int width = FrameClient(frame).Width();
      // The tip starts at the mouse x but is pulled left so it ends 10 pixels inside the frame,
      // never past 0: with width 200 and text 120 wide, x = 150 gives 70. It sits just below the
      // bar, at y = 30.
      const int left = std::max(0, std::min(x, width - measure.GetTextExtent(tip).cx - 10));
      tip_ = std::make_unique<ToolTip>(frame, tip, left, Height() + 2);
    }
  }
  Invalidate();
}

void CToolBar::OnMouseMove(int x, int y) { SetHover(ButtonAt(x, y), x); }

void CToolBar::MouseLeft() { SetHover(-1, 0); }

void CToolBar::OnMouseDown(int x, int y, int) {
  // A press on a separator or on empty bar space records -1.
  pressed_ = ButtonAt(x, y);
  // A pressed button's tip goes, and stays away until the mouse comes to
  // another button.
  if (pressed_ >= 0) tip_.reset();
  Invalidate();
}

void CToolBar::OnMouseUp(int x, int y) {
  const int under = ButtonAt(x, y);
  // A command is sent only when the release lands on the button that was pressed, so dragging off
  // cancels. The press is cleared and the bar redrawn before the frame handles the command.
  const UINT command = under >= 0 && under == pressed_ ? buttons[static_cast<size_t>(under)] : 0;
  pressed_ = -1;
  Invalidate();
  if (command) {
    // Sent straight to the frame, not posted, with the bar's handle as the source.
    SendMessageA(FrameOf(this)->m_hWnd, WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(m_hWnd));
  }
}

// A one-pixel highlight line runs along the top; separators are drawn as an etched pair of shadow
// and highlight lines at their middle.
void CToolBar::Draw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
  dc->FillSolidRect(CRect(0, 0, width, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  for (size_t i = 0; i < buttons.size(); ++i) {
    const UINT command = buttons[i];
    const CRect r = ButtonRect(i);
    if (command == ID_SEPARATOR) {
      const int mid = r.left + r.Width() / 2;
      dc->FillSolidRect(CRect(mid - 1, r.top + 2, mid, r.bottom - 2), GetSysColor(COLOR_BTNSHADOW));
      dc->FillSolidRect(CRect(mid, r.top + 2, mid + 1, r.bottom - 2), GetSysColor(COLOR_BTNHIGHLIGHT));
      continue;
    }
    // Disabled buttons get no pressed or hover frame and are drawn greyed.
    const bool enabled = FrameOf(this)->IsCommandEnabled(command);
    // Pressed shows sunken (shadow on the top-left), hover shows raised.
    if (enabled && static_cast<int>(i) == pressed_) {
      dc->Draw3dRect(r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    } else if (enabled && static_cast<int>(i) == hover_) {
      dc->Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    // The 16-pixel icon sits 3 pixels inside the 23 by 22 cell.
    mfc::internal::DrawToolIcon(*dc, command, r.left + 3, r.top + 3, enabled);
  }
}

// --- the status bar ----------------------------------------------------------------

int CStatusBar::Height() { return AfxLineHeight() + 8; }

BOOL CStatusBar::Create(CFrameWnd* parent) {
  // Fails without a frame window; the frame records the bar before the window is made.
  if (!parent || !parent->m_hWnd) return FALSE;
  parent->statusBar_ = this;
  const CRect client = FrameClient(parent);
  // Placed along the bottom of the frame's client area, full width and Height() tall.
  CreateHandle(parent->m_hWnd, CRect(0, client.bottom - Height(), client.right, client.bottom),
               WS_CHILD | WS_VISIBLE,
               reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_STATUS_BAR)));
  return m_hWnd ? TRUE : FALSE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  // Copies count IDs from ids; the first is the message pane.
  indicators.assign(ids, ids + count);
  Invalidate();
  return TRUE;
}

void CStatusBar::Draw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width(), height = client.Height();
  dc->FillSolidRect(CRect(0, 0, width, height), GetSysColor(COLOR_BTNFACE));
  dc->FillSolidRect(CRect(0, 0, width, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  // Indicators from the right; the message pane takes the rest.
  int right = width - 4;
  // Runs from the last indicator down to index 1; index 0 becomes the message pane. Each pane is
  // its text width plus 12, at least 36, with a 2-pixel gap: at width 300 with text 30 wide, the
  // pane spans 254..296 and the next one ends at 252.
  for (size_t i = indicators.size(); i-- > 1;) {
    const UINT id = indicators[i];
    const std::string text = mfc::LoadString(id);
    const int paneWidth = std::max(dc->GetTextExtent(text).cx + 12, 36);
    const CRect pane(right - paneWidth, 3, right, height - 2);
    dc->Draw3dRect(pane, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    const int lock = id == ID_INDICATOR_CAPS ? static_cast<int>(VK_CAPITAL)
                     : id == ID_INDICATOR_NUM ? static_cast<int>(VK_NUMLOCK)
                     : id == ID_INDICATOR_SCRL ? static_cast<int>(VK_SCROLL)
                                               : 0;
    // Text shows only while the matching lock key is toggled on (low bit of the key state); any
    // other indicator gets an empty box.
    if (lock && (GetKeyState(lock) & 1)) {
      dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
      dc->TextOut(pane.left + 6, pane.top + 1, text);
    }
    right -= paneWidth + 2;
  }
  // The message pane takes whatever width the indicators left.
  const CRect message(2, 3, right - 2, height - 2);
  dc->Draw3dRect(message, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  // Clipping keeps long status text from running into the indicator panes; ClearClip removes it
  // afterwards.
  dc->SetClip(CRect(message.left + 1, message.top, message.right - 1, message.bottom));
  dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  const std::string& status = FrameOf(this)->StatusText();
  dc->TextOut(message.left + 4, message.top + 1,
              status.empty() ? mfc::LoadString(AFX_IDS_IDLEMESSAGE) : status);
  dc->ClearClip();
}

namespace {

// Rows of 16 characters: a palette letter per pixel, ' ' clear.
struct Icon {
  // The command whose button shows this picture.
  UINT command;
  // Each row is read until its terminator or 16 columns, whichever comes first.
  const char* rows[16];
};

// k black, w white, g gray, y yellow, b blue, r red, n brown, c cyan.
constexpr Icon kIcons[] = {
    {ID_FILE_NEW, {"  kkkkkkkk      ", "  kwwwwwwkk     ", "  kwwwwwwkwk    ", "  kwwwwwwkkkk   ",
                   "  kwwwwwwwwwk   ", "  kwwwwwwwwwk   ", "  kwwwwwwwwwk   ", "  kwwwwwwwwwk   ",
                   "  kwwwwwwwwwk   ", "  kwwwwwwwwwk   ", "  kwwwwwwwwwk   ", "  kwwwwwwwwwk   ",
                   "  kwwwwwwwwwk   ", "  kkkkkkkkkkk   ", "                ", "                "}},
    {ID_FILE_OPEN, {"                ", "          kkk   ", "         k   k k", "              kk",
                    " kkk        kkkk", "kyyykkkkkkk     ", "kyyyyyyyyyk     ", "kyyyykkkkkkkkkk ",
                    "kyyykgggggggggk ", "kyykgggggggggk  ", "kykgggggggggk   ", "kkgggggggggk    ",
                    "kkkkkkkkkkk     ", "                ", "                ", "                "}},
    {ID_FILE_SAVE, {" kkkkkkkkkkkkkk ", " kbkwwwwwwwwkbk ", " kbkwwwwwwwwkbk ", " kbkwwwwwwwwkbk ",
                    " kbkwwwwwwwwkbk ", " kbbkkkkkkkkbbk ", " kbbbbbbbbbbbbk ", " kbbkkkkkkkkbbk ",
                    " kbbkggkwwwkbbk ", " kbbkggkwwwkbbk ", " kbbkggkwwwkbbk ", "  kbkkkkkkkkkbk ",
                    "   kkkkkkkkkkk  ", "                ", "                ", "                "}},
    {ID_EDIT_CUT, {"   k     k      ", "   k     k      ", "   k     k      ", "   kk   kk      ",
                   "    k   k       ", "    kk kk       ", "     kkk        ", "      k         ",
                   "     r r        ", "   rrr rrr      ", "  r  r r  r     ", "  r  r r  r     ",
                   "  r  r r  r     ", "   rr   rr      ", "                ", "                "}},
    {ID_EDIT_COPY, {"kkkkkk          ", "kwwwwkk         ", "kwkkwkwk        ", "kwwwwkkkk       ",
                    "kwkkkkkkkkk     ", "kwwwwkwwwwkk    ", "kwkkkkwkkwkwk   ", "kwwwwkwwwwkkkk  ",
                    "kkkkkkwkkkkkwk  ", "     kwwwwwwwk  ", "     kwkkkkkwk  ", "     kwwwwwwwk  ",
                    "     kkkkkkkkk  ", "                ", "                ", "                "}},
    {ID_EDIT_PASTE, {"    kkkk        ", " kkkkyykkkk     ", "knnnkkkknnnk    ", "knnnnnnnnnnk    ",
                     "knnnnkkkkkkkk   ", "knnnnkwwwwwkwk  ", "knnnnkwkkkwkkkk ", "knnnnkwwwwwwwwk ",
                     "knnnnkwkkkkkkwk ", "knnnnkwwwwwwwwk ", " kkkkkwkkkkkkwk ", "      kwwwwwwwwk",
                     "      kkkkkkkkkk", "                ", "                ", "                "}},
    {ID_FILE_PRINT, {"                ", "    kkkkkkkkk   ", "    kwwwwwwwk   ", "   kwkkkkkwk    ",
                     "   kwwwwwwwk    ", "  kkkkkkkkkkkk  ", " kggggggggggkgk ", " kkkkkkkkkkkkgk ",
                     " kggggggggggkgk ", " kggggggggyygkk ", " kkkkkkkkkkkkk  ", "  kggggggggggk  ",
                     "   kkkkkkkkkk   ", "                ", "                ", "                "}},
    {ID_APP_ABOUT, {"     bbbbbb     ", "   bbbbbbbbbb   ", "  bbbbwwwwbbbb  ", " bbbbwwbbwwbbbb ",
                    " bbbbbbbbwwbbbb ", "bbbbbbbbwwbbbbbb", "bbbbbbbwwbbbbbbb", "bbbbbbwwbbbbbbbb",
                    "bbbbbbwwbbbbbbbb", " bbbbbbbbbbbbbb ", " bbbbbwwbbbbbbb ", "  bbbbwwbbbbbb  ",
                    "   bbbbbbbbbb   ", "     bbbbbb     ", "                ", "                "}},
};

// Disabled icons are two-tone: white pixels become the highlight colour and every other letter the
// shadow colour. Enabled, any letter not listed, 'c' included, falls to the default cyan.
COLORREF IconColour(char c, bool enabled) {
  if (!enabled) return c == 'w' ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW);
  switch (c) {
    case 'k': return RGB(0, 0, 0);
    case 'w': return RGB(255, 255, 255);
    case 'g': return RGB(160, 160, 160);
    case 'y': return RGB(240, 200, 40);
    case 'b': return RGB(20, 60, 170);
    case 'r': return RGB(200, 30, 30);
    case 'n': return RGB(140, 90, 30);
    default: return RGB(0, 160, 200);
  }
}

}  // namespace

void mfc::internal::DrawToolIcon(CDC& dc, UINT command, int x, int y, bool enabled) {
  // Only the first icon for the command is drawn; a command with no icon draws nothing.
  for (const Icon& icon : kIcons) {
    if (icon.command != command) continue;
    for (int row = 0; row < 16; ++row) {
      for (int col = 0; col < 16 && icon.rows[row][col]; ++col) {
        const char c = icon.rows[row][col];
        // Spaces leave the background showing through.
        if (c != ' ') dc.SetPixel(x + col, y + row, IconColour(c, enabled));
      }
    }
    return;
  }
}
