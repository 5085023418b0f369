// Tool bars and status bars (drawn by their frame: see frame.cpp), and the
// pictures of the framework's standard tool bar buttons.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

// Bars are records kept by their frame, not children it owns.
BOOL CToolBar::CreateEx(CFrameWnd* parent, DWORD, DWORD style) {
  barStyle = style;
  if (parent) parent->toolBar_ = this;
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
  resource = id;
  const std::vector<UINT>* registered = mfc::FindToolBar(id);
  if (registered) buttons = *registered;
  return TRUE;
}

BOOL CStatusBar::Create(CFrameWnd* parent) {
  if (parent) parent->statusBar_ = this;
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  indicators.assign(ids, ids + count);
  return TRUE;
}

namespace {

// Rows of 16 characters: a palette letter per pixel, ' ' clear.
struct Icon {
  UINT command;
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

COLORREF IconColour(char c, bool enabled) {
  if (!enabled) return c == 'w' ? kLightColour : kShadowColour;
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
  for (const Icon& icon : kIcons) {
    if (icon.command != command) continue;
    for (int row = 0; row < 16; ++row) {
      for (int col = 0; col < 16 && icon.rows[row][col]; ++col) {
        const char c = icon.rows[row][col];
        if (c != ' ') dc.SetPixel(x + col, y + row, IconColour(c, enabled));
      }
    }
    return;
  }
}
