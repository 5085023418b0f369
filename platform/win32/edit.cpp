// The built-in "edit" control: its text as bytes (no line-end conversion), a
// selection, a read-only flag (the ES_READONLY style bit, which stops WM_CLEAR,
// cutting, pasting, undoing and typing: programs may still replace text), a
// text limit, typed characters (WM_CHAR), a font, the clipboard (WM_COPY,
// WM_CUT, WM_PASTE; Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Insert, Shift+Delete,
// Shift+Insert), one level of undo (WM_UNDO, EM_UNDO, EM_CANUNDO; Ctrl+Z) and
// a context menu on the right button: "Deshacer", "Cortar", "Copiar",
// "Pegar", "Eliminar", "Seleccionar todo" (a read-only control offers
// "Copiar" and "Seleccionar todo" only), items greyed where they do not apply.
// Running out of room is reported to the parent as WM_COMMAND with
// EN_MAXTEXT (the limit) or EN_ERRSPACE (no memory), and every change of the
// text (typed, cut, pasted, undone, replaced or set with WM_SETTEXT) with
// EN_CHANGE after it.
//
// On a display it paints itself: the visible lines only (from its top line,
// scrolled left by its horizontal offset), the selection, and the caret
// while it has the focus; its border and scroll bars are the window's own
// (WS_BORDER, WS_VSCROLL, WS_HSCROLL), always shown when the style asks for
// them. Text that is added or typed brings the caret into view, so an output
// pane that gains text shows its end. Keys move the caret (arrows, Home,
// End, Delete; Shift selects), the mouse places it and selects, the wheel
// and the scroll bars (WM_VSCROLL, WM_HSCROLL) scroll.
//
// Index: positions and selection; changes; the line index; painting; keys
// and mouse; the procedure.
#include "platform/win32/internal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace win32::detail {
namespace {

// The edit control's state, made when it is first needed (only this file
// makes a window's control state).
EditState& Edit(Window& w) {
  if (!w.control) w.control = std::make_unique<EditState>();
  return static_cast<EditState&>(*w.control);
}
const EditState& Edit(const Window& w) {
  static const EditState none;
  return w.control ? static_cast<const EditState&>(*w.control) : none;
}

// The place one character before and after at: a line break ("\r\n") is
// one character to the caret, to backspace and to Delete.
uint32_t CharacterBefore(const std::string& t, uint32_t at) {
  return at >= 2 && t[at - 1] == '\n' && t[at - 2] == '\r' ? at - 2 : at - 1;
}
uint32_t CharacterAfter(const std::string& t, uint32_t at) {
  return at + 1 < t.size() && t[at] == '\r' && t[at + 1] == '\n' ? at + 2 : at + 1;
}

// --- positions and selection ----------------------------------------------------

// A position given as a signed value: negative means the end of the text.
uint32_t Position(WPARAM value, size_t length) {
  const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value));
  if (v < 0) return static_cast<uint32_t>(length);
  return static_cast<uint32_t>(std::min<size_t>(static_cast<uint32_t>(v), length));
}

// EM_SETSEL: start -1 removes the selection (the caret stays at its end);
// (0, -1) selects everything; any other negative position is the end.
void SetSelection(Window& w, WPARAM start, LPARAM end) {
  EditState& e = Edit(w);
  if (static_cast<int32_t>(static_cast<uint32_t>(start)) == -1) {
    e.selStart = e.selEnd;
    return;
  }
  uint32_t a = Position(start, w.text.size());
  uint32_t b = Position(static_cast<WPARAM>(end), w.text.size());
  if (a > b) std::swap(a, b);
  e.selStart = a;
  e.selEnd = b;
  e.anchor = a;
}

// --- the line index ---------------------------------------------------------------

// Makes lineStarts cover the whole text: an append at the end only scans what
// was added.
void IndexLines(Window& w) {
  EditState& e = Edit(w);
  if (e.indexedLength > w.text.size()) {
    e.lineStarts.assign(1, 0);
    e.indexedLength = 0;
  }
  for (size_t i = e.indexedLength; i < w.text.size(); ++i) {
    if (w.text[i] == '\n') e.lineStarts.push_back(static_cast<uint32_t>(i + 1));
  }
  e.indexedLength = w.text.size();
}

void ForgetLines(EditState& e) {
  e.lineStarts.assign(1, 0);
  e.indexedLength = 0;
  e.widest = 0;
  e.measuredLines = 0;
}

size_t LineOf(const EditState& e, uint32_t position) {
  auto it = std::upper_bound(e.lineStarts.begin(), e.lineStarts.end(), position);
  return static_cast<size_t>(it - e.lineStarts.begin()) - 1;
}

// The line's text without its line end.
std::string_view LineText(const Window& w, size_t line) {
  const EditState& e = Edit(w);
  const size_t start = e.lineStarts[line];
  size_t end = line + 1 < e.lineStarts.size() ? e.lineStarts[line + 1] - 1 : w.text.size();
  if (end > start && w.text[end - 1] == '\r') --end;
  return std::string_view(w.text).substr(start, end - start);
}

uint32_t Caret(const EditState& e) { return e.anchor == e.selEnd ? e.selStart : e.selEnd; }

// Keeps what undo brings back, before a change made through the control.
// Typing keeps the state before its first character.
void KeepForUndo(Window& w, bool typing) {
  EditState& e = Edit(w);
  if (!(typing && e.typing && e.canUndo)) {
    e.undoText = w.text;
    e.undoStart = e.selStart;
    e.undoEnd = e.selEnd;
    e.canUndo = true;
  }
  e.typing = typing;
}

// Something changed that shows: paint again, with the caret in view.
void Changed(Window& w) {
  Edit(w).scrollToCaret = true;
  InvalidateLocked(w, nullptr, true);
}

// --- changes ----------------------------------------------------------------------

// EM_REPLACESEL: the text replaces the selection, cut to what the limit
// leaves room for; the caret follows the inserted text. Returns the
// notification to send, or 0.
WORD ReplaceSelection(Window& w, const char* text) {
  EditState& e = Edit(w);
  const size_t inserted = text ? std::strlen(text) : 0;
  const size_t kept = w.text.size() - (e.selEnd - e.selStart);
  const size_t room = e.limit > kept ? e.limit - kept : 0;
  const size_t n = std::min(inserted, room);
  // Only an append at the end keeps the line index.
  if (e.selStart != w.text.size() || e.selEnd != w.text.size()) ForgetLines(e);
  try {
    w.text.replace(e.selStart, e.selEnd - e.selStart, text ? text : "", n);
  } catch (const std::bad_alloc&) {
    return EN_ERRSPACE;
  } catch (const std::length_error&) {
    return EN_ERRSPACE;
  }
  if (n || e.selEnd != e.selStart) e.textChanged = true;
  e.selStart = e.selEnd = e.anchor = static_cast<uint32_t>(e.selStart + n);
  Changed(w);
  return n < inserted ? EN_MAXTEXT : 0;
}

// WM_CHAR: a typed character replaces the selection; backspace takes the
// selection or the character before the caret; Enter (and Ctrl+Enter's line
// feed) starts a new line ("\r\n") in a multi-line control and is ignored in
// a single-line one; other control characters but the tab are ignored.
// Read-only controls take no typing.
WORD TypeCharacter(Window& w, char c) {
  if (w.style & ES_READONLY) return 0;
  EditState& e = Edit(w);
  if (c == '\b') {
    if (e.selStart == e.selEnd) {
      if (e.selStart == 0) return 0;
      e.selStart = CharacterBefore(w.text, e.selStart);
    }
    KeepForUndo(w, true);
    return ReplaceSelection(w, "");
  }
  const bool lineBreak = c == '\r' || c == '\n';
  if (lineBreak && !(w.style & ES_MULTILINE)) return 0;
  const bool control = static_cast<unsigned char>(c) < 0x20 && c != '\t' && !lineBreak;
  if (control) return 0;  // Esc and the like
  KeepForUndo(w, true);
  if (lineBreak) return ReplaceSelection(w, "\r\n");
  const char text[2] = {c, '\0'};
  return ReplaceSelection(w, text);
}

// WM_UNDO: the text and selection kept swap with the present ones.
bool Undo(Window& w) {
  EditState& e = Edit(w);
  if (!e.canUndo || (w.style & ES_READONLY)) return false;
  std::swap(w.text, e.undoText);
  std::swap(e.selStart, e.undoStart);
  std::swap(e.selEnd, e.undoEnd);
  e.selStart = std::min<uint32_t>(e.selStart, static_cast<uint32_t>(w.text.size()));
  e.selEnd = std::clamp<uint32_t>(e.selEnd, e.selStart, static_cast<uint32_t>(w.text.size()));
  e.anchor = e.selStart;
  e.typing = false;
  e.textChanged = true;
  ForgetLines(e);
  Changed(w);
  return true;
}

// --- the clipboard and the context menu ---------------------------------------------

std::string SelectedText(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return {};
  return w->text.substr(Edit(*w).selStart, Edit(*w).selEnd - Edit(*w).selStart);
}

void CopyToClipboard(HWND hwnd, const std::string& text) {
  if (text.empty() || !OpenClipboard(hwnd)) return;
  EmptyClipboard();
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  }
  CloseClipboard();
}

std::string PastedText(HWND hwnd, bool multiLine) {
  std::string text;
  if (!OpenClipboard(hwnd)) return text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) text = bytes;
    GlobalUnlock(block);
  }
  CloseClipboard();
  // A single line takes the first line only.
  if (!multiLine) text = text.substr(0, text.find_first_of("\r\n"));
  return text;
}

void ShowContextMenu(HWND hwnd, LPARAM lParam) {
  SetFocus(hwnd);
  bool readOnly, canUndo, selected, all;
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w) return;
    const EditState& e = Edit(*w);
    readOnly = (w->style & ES_READONLY) != 0;
    canUndo = e.canUndo;
    selected = e.selStart != e.selEnd;
    all = e.selStart == 0 && e.selEnd == w->text.size();
    if (lParam == -1) at = ClientOriginLocked(*w);  // from the keyboard
  }
  const bool canPaste = IsClipboardFormatAvailable(CF_TEXT) != FALSE;
  HMENU menu = CreatePopupMenu();
  auto add = [menu](UINT command, const char* text, bool enabled) {
    AppendMenuA(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), command, text);
  };
  if (!readOnly) {
    add(WM_UNDO, "&Deshacer", canUndo);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    add(WM_CUT, "Cor&tar", selected);
  }
  add(WM_COPY, "&Copiar", selected);
  if (!readOnly) {
    add(WM_PASTE, "&Pegar", canPaste);
    add(WM_CLEAR, "&Eliminar", selected);
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  add(EM_SETSEL, "Seleccionar t&odo", !all);
  const UINT command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr));
  DestroyMenu(menu);
  if (command == EM_SETSEL) {
    SendMessageA(hwnd, EM_SETSEL, 0, -1);
  } else if (command) {
    SendMessageA(hwnd, command, 0, 0);
  }
}

// Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z and the Insert and Delete forms: the
// message the key stands for, 0 for none.
UINT ClipboardKey(WPARAM key) {
  const bool control = (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) != 0;
  const bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
  if (control && !shift) {
    switch (key) {
      case 'C':
      case VK_INSERT: return WM_COPY;
      case 'X': return WM_CUT;
      case 'V': return WM_PASTE;
      case 'Z': return WM_UNDO;
    }
  }
  if (shift && !control) {
    if (key == VK_INSERT) return WM_PASTE;
    if (key == VK_DELETE) return WM_CUT;
  }
  return 0;
}

// --- painting ---------------------------------------------------------------------

// The text area: the client area less a small margin.
RECT TextArea(const Window& w) {
  const RECT client = ClientInWindowLocked(w);
  return RECT{2, 1, client.right - client.left, client.bottom - client.top};
}

int VisibleLines(const Window& w, int lineHeight) {
  const RECT area = TextArea(w);
  return std::max(1, static_cast<int>(area.bottom - area.top) / std::max(1, lineHeight));
}

// Brings the caret into view (vertically by lines, horizontally by pixels).
void ScrollToCaret(Window& w, display::Font* font, int lineHeight) {
  EditState& e = Edit(w);
  const uint32_t caret = Caret(e);
  const size_t line = LineOf(e, caret);
  const size_t visible = static_cast<size_t>(VisibleLines(w, lineHeight));
  if (line < e.firstLine) e.firstLine = static_cast<uint32_t>(line);
  if (line >= e.firstLine + visible) e.firstLine = static_cast<uint32_t>(line + 1 - visible);
  const RECT area = TextArea(w);
  const int width = std::max<int>(1, area.right - area.left);
  const std::string_view text = LineText(w, line);
  const int x = display::TextWidth(font, text.substr(0, std::min<size_t>(caret - e.lineStarts[line], text.size())));
  if (x < e.scrollX) e.scrollX = std::max(0, x - width / 4);
  if (x > e.scrollX + width - 2) e.scrollX = x - width + 2 + width / 4;
}

// Makes `widest` cover every line (an append measures only what it added).
void MeasureLines(Window& w, display::Font* font) {
  EditState& e = Edit(w);
  const size_t lines = e.lineStarts.size();
  for (size_t i = e.measuredLines ? e.measuredLines - 1 : 0; i < lines; ++i) {
    e.widest = std::max(e.widest, display::TextWidth(font, LineText(w, i)));
  }
  e.measuredLines = lines;
}

int TopLineLimit(const Window& w, int lineHeight) {
  return std::max(0, static_cast<int>(Edit(w).lineStarts.size()) - VisibleLines(w, lineHeight));
}

int ScrollXLimit(const Window& w) {
  const RECT area = TextArea(w);
  return std::max(0, Edit(w).widest + 2 - static_cast<int>(area.right - area.left));
}

// The control's font (null for the system's, or for a dead window).
HFONT FontHandle(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  return w ? Edit(*w).font : nullptr;
}

// Brings the caret into view when that is due and gives the scroll bars the
// view's place: lines for the vertical bar, pixels for the horizontal one.
void SyncView(HWND hwnd) {
  display::Font* font = DisplayFont(FontHandle(hwnd));  // fontconfig may be asked: no lock
  const int lineHeight = std::max(1, display::LineHeight(font));
  SCROLLINFO bars[2] = {};  // SB_HORZ, SB_VERT
  DWORD style = 0;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w) return;
    EditState& e = Edit(*w);
    IndexLines(*w);
    MeasureLines(*w, font);
    if (e.scrollToCaret) ScrollToCaret(*w, font, lineHeight);
    e.scrollToCaret = false;
    const size_t lineCount = e.lineStarts.size();
    if (e.firstLine >= lineCount) e.firstLine = static_cast<uint32_t>(lineCount - 1);
    const RECT area = TextArea(*w);
    const UINT mask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    bars[SB_VERT] = SCROLLINFO{sizeof(SCROLLINFO), mask, 0, static_cast<int>(lineCount) - 1,
                               static_cast<UINT>(VisibleLines(*w, lineHeight)),
                               static_cast<int>(e.firstLine), 0};
    bars[SB_HORZ] = SCROLLINFO{sizeof(SCROLLINFO), mask, 0, e.widest + 1,
                               static_cast<UINT>(std::max<LONG>(1, area.right - area.left)),
                               e.scrollX, 0};
    style = w->style;
  }
  if (style & WS_VSCROLL) SetScrollInfo(hwnd, SB_VERT, &bars[SB_VERT], TRUE);
  if (style & WS_HSCROLL) SetScrollInfo(hwnd, SB_HORZ, &bars[SB_HORZ], TRUE);
}

// WM_VSCROLL and WM_HSCROLL: the view moves, the caret stays.
void Scroll(Window& w, bool vertical, WORD code, int trackPos, display::Font* font) {
  EditState& e = Edit(w);
  IndexLines(w);
  MeasureLines(w, font);
  const int lineHeight = std::max(1, display::LineHeight(font));
  const int page = vertical ? VisibleLines(w, lineHeight)
                            : std::max<int>(1, TextArea(w).right - TextArea(w).left);
  const int line = vertical ? 1 : std::max(1, display::TextWidth(font, "x"));
  const int limit = vertical ? TopLineLimit(w, lineHeight) : ScrollXLimit(w);
  int64_t at = vertical ? static_cast<int64_t>(e.firstLine) : e.scrollX;
  switch (code) {
    case SB_LINEUP: at -= line; break;
    case SB_LINEDOWN: at += line; break;
    case SB_PAGEUP: at -= page; break;
    case SB_PAGEDOWN: at += page; break;
    case SB_TOP: at = 0; break;
    case SB_BOTTOM: at = limit; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: at = trackPos; break;
    default: return;
  }
  at = std::clamp<int64_t>(at, 0, limit);
  if (vertical) {
    e.firstLine = static_cast<uint32_t>(at);
  } else {
    e.scrollX = static_cast<int>(at);
  }
  InvalidateLocked(w, nullptr, true);
}

struct PaintLine {
  std::string text;
  uint32_t start;  // position of its first character
};

void Paint(HWND hwnd) {
  SyncView(hwnd);
  const HFONT fontHandle = FontHandle(hwnd);
  display::Font* font = DisplayFont(fontHandle);  // fontconfig may be asked: no lock
  const int lineHeight = std::max(1, display::LineHeight(font));
  std::vector<PaintLine> lines;
  RECT area{}, client{};
  uint32_t selStart = 0, selEnd = 0, caret = 0;
  size_t lineCount = 0;
  int scrollX = 0, visible = 1;
  bool focused = false;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w) return;
    EditState& e = Edit(*w);
    IndexLines(*w);
    lineCount = e.lineStarts.size();
    if (e.firstLine >= lineCount) e.firstLine = static_cast<uint32_t>(lineCount - 1);
    area = TextArea(*w);
    client = RECT{0, 0, area.right, area.bottom};
    visible = VisibleLines(*w, lineHeight);
    // The visible lines only, and the one cut by the bottom edge.
    for (size_t i = e.firstLine; i < lineCount && i <= e.firstLine + visible; ++i) {
      lines.push_back(PaintLine{std::string(LineText(*w, i)), e.lineStarts[i]});
    }
    selStart = e.selStart;
    selEnd = e.selEnd;
    caret = Caret(e);
    scrollX = e.scrollX;
    focused = MyQueueLocked()->focus == hwnd;
  }
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  SelectObject(dc, fontHandle);
  SetBkMode(dc, TRANSPARENT);
  SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  for (size_t i = 0; i < lines.size(); ++i) {
    const PaintLine& line = lines[i];
    const int y = area.top + static_cast<int>(i) * lineHeight;
    int x = area.left - scrollX;
    const uint32_t end = line.start + static_cast<uint32_t>(line.text.size());
    // Before, inside and after the selection.
    const uint32_t a = std::clamp(selStart, line.start, end);
    const uint32_t b = std::clamp(selEnd, line.start, end);
    const std::string_view text(line.text);
    const std::string_view parts[3] = {text.substr(0, a - line.start),
                                       text.substr(a - line.start, b - a),
                                       text.substr(b - line.start)};
    for (int k = 0; k < 3; ++k) {
      if (parts[k].empty()) continue;
      const bool selected = k == 1;
      SetBkMode(dc, selected ? OPAQUE : TRANSPARENT);
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      TextOutA(dc, x, y, parts[k].data(), static_cast<int>(parts[k].size()));
      x += display::TextWidth(font, parts[k]);
    }
    if (focused && caret >= line.start && caret <= end) {
      const int cx = area.left - scrollX +
                     display::TextWidth(font, text.substr(0, caret - line.start));
      const RECT bar{cx, y, cx + 1, y + lineHeight};
      FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  }
  EndPaint(hwnd, &paint);
}

// --- keys and mouse ---------------------------------------------------------------

// The text position under the client point.
uint32_t PositionAt(Window& w, display::Font* font, int x, int y) {
  EditState& e = Edit(w);
  IndexLines(w);
  const int lineHeight = std::max(1, display::LineHeight(font));
  const RECT area = TextArea(w);
  const int row = y < area.top ? -1 : (y - area.top) / lineHeight;
  const int64_t wanted = static_cast<int64_t>(e.firstLine) + row;
  const size_t line = static_cast<size_t>(
      std::clamp<int64_t>(wanted, 0, static_cast<int64_t>(e.lineStarts.size()) - 1));
  const std::string_view text = LineText(w, line);
  return e.lineStarts[line] +
         static_cast<uint32_t>(display::CharactersBefore(font, text, x - area.left + e.scrollX));
}

// Moves the caret; with extend the selection runs from the anchor to it.
void MoveCaret(Window& w, uint32_t to, bool extend) {
  EditState& e = Edit(w);
  e.typing = false;
  if (!extend) e.anchor = to;
  e.selStart = std::min(e.anchor, to);
  e.selEnd = std::max(e.anchor, to);
  Changed(w);
}

// A key that moves the caret or deletes; false for others.
bool Key(Window& w, WPARAM key, bool shift, display::Font* font) {
  EditState& e = Edit(w);
  IndexLines(w);
  const std::string& t = w.text;
  const uint32_t caret = Caret(e);
  const size_t line = LineOf(e, caret);
  const uint32_t lineStart = e.lineStarts[line];
  const uint32_t lineEnd = lineStart + static_cast<uint32_t>(LineText(w, line).size());
  switch (key) {
    case VK_LEFT: {
      uint32_t to = caret;
      if (!shift && e.selStart != e.selEnd) {
        to = e.selStart;
      } else if (to > 0) {
        to = CharacterBefore(t, to);
      }
      MoveCaret(w, to, shift);
      return true;
    }
    case VK_RIGHT: {
      uint32_t to = caret;
      if (!shift && e.selStart != e.selEnd) {
        to = e.selEnd;
      } else if (to < t.size()) {
        to = CharacterAfter(t, to);
      }
      MoveCaret(w, to, shift);
      return true;
    }
    case VK_HOME: MoveCaret(w, lineStart, shift); return true;
    case VK_END: MoveCaret(w, lineEnd, shift); return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!(w.style & ES_MULTILINE)) return true;
      const int64_t page = VisibleLines(w, display::LineHeight(font));
      const int64_t step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
      const int64_t target = std::clamp<int64_t>(static_cast<int64_t>(line) + step, 0,
                                                 static_cast<int64_t>(e.lineStarts.size()) - 1);
      const std::string_view from = LineText(w, line);
      const int x = display::TextWidth(font, from.substr(0, caret - lineStart));
      const std::string_view to = LineText(w, static_cast<size_t>(target));
      MoveCaret(w, e.lineStarts[static_cast<size_t>(target)] +
                       static_cast<uint32_t>(display::CharactersBefore(font, to, x)),
                shift);
      return true;
    }
    case VK_DELETE:
      if (w.style & ES_READONLY) return true;
      if (e.selStart == e.selEnd && e.selEnd < t.size()) {
        e.selEnd = CharacterAfter(t, e.selEnd);
      }
      KeepForUndo(w, false);
      return true;  // the caller replaces the selection
  }
  return false;
}

}  // namespace

// --- the procedure ------------------------------------------------------------------

LRESULT CALLBACK EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WORD notification = 0;
  bool changed = false;
  bool byDefault = false;
  // Messages that need the font, or other windows, before the lock is taken.
  display::Font* font = nullptr;
  int trackPos = 0;
  std::string pasted;
  switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL: {
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(hwnd, message == WM_VSCROLL ? SB_VERT : SB_HORZ, &info);
      trackPos = info.nTrackPos;
      font = DisplayFont(FontHandle(hwnd));
      break;
    }
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_CONTEXTMENU:
      ShowContextMenu(hwnd, lParam);
      return 0;
    case WM_COPY:
      CopyToClipboard(hwnd, SelectedText(hwnd));
      return 0;
    case WM_CUT:
      if (GetWindowLongA(hwnd, GWL_STYLE) & ES_READONLY) return 0;
      CopyToClipboard(hwnd, SelectedText(hwnd));
      break;  // then cleared as WM_CLEAR does
    case WM_PASTE:
      if (GetWindowLongA(hwnd, GWL_STYLE) & ES_READONLY) return 0;
      pasted = PastedText(hwnd, (GetWindowLongA(hwnd, GWL_STYLE) & ES_MULTILINE) != 0);
      break;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      SetCapture(hwnd);
      [[fallthrough]];
    case WM_KEYDOWN:
      if (const UINT command = ClipboardKey(wParam)) {
        SendMessageA(hwnd, command, 0, 0);  // through the procedure, subclasses included
        return 0;
      }
      [[fallthrough]];
    case WM_MOUSEMOVE: {
      font = DisplayFont(FontHandle(hwnd));
      break;
    }
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);  // the caret
      return 0;
  }
  const bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
  const bool captured = message == WM_MOUSEMOVE && GetCapture() == hwnd;
  LRESULT result = 0;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    std::shared_ptr<Window> w = FindLocked(hwnd);
    if (!w) return 0;
    EditState& e = Edit(*w);
    switch (message) {
      case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        w->text = text ? text : "";
        e.selStart = e.selEnd = e.anchor = 0;
        e.firstLine = 0;
        e.scrollX = 0;
        ForgetLines(e);
        e.canUndo = e.typing = false;
        e.textChanged = true;
        Changed(*w);
        result = TRUE;
        break;
      }
      case WM_LBUTTONDOWN:
        MoveCaret(*w, PositionAt(*w, font, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)),
                  (wParam & MK_SHIFT) != 0);
        break;
      case WM_MOUSEMOVE:
        if (!captured) return 0;
        MoveCaret(*w, PositionAt(*w, font, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
        break;
      case WM_VSCROLL:
      case WM_HSCROLL:
        Scroll(*w, message == WM_VSCROLL, LOWORD(wParam), trackPos, font);
        break;
      case WM_MOUSEWHEEL: {
        IndexLines(*w);
        const int notches = static_cast<int16_t>(HIWORD(wParam)) / WHEEL_DELTA;
        const int64_t top = static_cast<int64_t>(e.firstLine) - 3 * notches;
        e.firstLine = static_cast<uint32_t>(
            std::clamp<int64_t>(top, 0, static_cast<int64_t>(e.lineStarts.size()) - 1));
        InvalidateLocked(*w, nullptr, true);
        break;
      }
      case WM_KEYDOWN:
        if (!Key(*w, wParam, shift, font)) {
          byDefault = true;  // F10 and the like
          break;
        }
        if (wParam == VK_DELETE && !(w->style & ES_READONLY)) {
          notification = ReplaceSelection(*w, "");
        }
        break;
      case WM_SIZE:
        break;
      case EM_GETSEL: {
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = e.selStart;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = e.selEnd;
        if (e.selStart > 0xffff || e.selEnd > 0xffff) return -1;
        return static_cast<LRESULT>(e.selStart | (e.selEnd << 16));
      }
      case EM_SETSEL:
        e.typing = false;
        SetSelection(*w, wParam, lParam);
        InvalidateLocked(*w, nullptr, true);
        break;
      case EM_REPLACESEL:
        // wParam TRUE: the change can be undone.
        if (wParam) KeepForUndo(*w, false);
        notification = ReplaceSelection(*w, reinterpret_cast<const char*>(lParam));
        break;
      case WM_PASTE:
        KeepForUndo(*w, false);
        notification = ReplaceSelection(*w, pasted.c_str());
        break;
      case WM_UNDO:
      case EM_UNDO:
        result = Undo(*w) ? TRUE : FALSE;
        break;
      case EM_CANUNDO:
        return e.canUndo ? TRUE : FALSE;
      case EM_EMPTYUNDOBUFFER:
        e.canUndo = e.typing = false;
        e.undoText.clear();
        return 0;
      case EM_SCROLLCARET:
        Changed(*w);
        result = TRUE;
        break;
      case EM_LIMITTEXT:
        if (wParam == 0) {
          e.limit = (w->style & ES_MULTILINE) ? GetState().editMaximum : 0x7ffffffeu;
        } else {
          e.limit = static_cast<uint32_t>(std::min<WPARAM>(wParam, 0xffffffffu));
        }
        return 0;
      case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(e.limit);
      case EM_SETREADONLY:
        if (wParam) {
          w->style |= ES_READONLY;
        } else {
          w->style &= ~ES_READONLY;
        }
        return TRUE;
      case WM_CLEAR:
      case WM_CUT:
        if (w->style & ES_READONLY || e.selStart == e.selEnd) break;
        KeepForUndo(*w, false);
        notification = ReplaceSelection(*w, "");
        break;
      case WM_CHAR:
        notification = TypeCharacter(*w, static_cast<char>(wParam));
        break;
      case WM_SETFONT:
        e.font = reinterpret_cast<HFONT>(wParam);
        ForgetLines(e);  // measured in the old font
        break;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e.font);
      case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               ((w->style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
      default:
        byDefault = true;  // after the lock is given back
        break;
    }
    changed = std::exchange(e.textChanged, false);
  }
  if (byDefault) return DefWindowProcA(hwnd, message, wParam, lParam);
  SyncView(hwnd);  // the view and the scroll bars follow what the message changed
  // Out of room, and any change of the text: the parent hears of it, without the lock.
  if (notification) NotifyParent(hwnd, notification);
  if (changed) NotifyParent(hwnd, EN_CHANGE);
  return result;
}

}  // namespace win32::detail
