// The built-in "edit" control: its text as bytes (no line-end conversion), a
// selection, a read-only flag (the ES_READONLY style bit, which stops WM_CLEAR
// and typing: programs may still replace text), a text limit, typed
// characters (WM_CHAR), and a font.
// Running out of room is reported to the parent as WM_COMMAND with
// EN_MAXTEXT (the limit) or EN_ERRSPACE (no memory).
#include "platform/win32/internal.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace win32::detail {
namespace {

// A position given as a signed value: negative means the end of the text.
uint32_t Position(WPARAM value, size_t length) {
  const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value));
  if (v < 0) return static_cast<uint32_t>(length);
  return static_cast<uint32_t>(std::min<size_t>(static_cast<uint32_t>(v), length));
}

// EM_SETSEL: start -1 removes the selection (the caret stays at its end);
// (0, -1) selects everything; any other negative position is the end.
void SetSelection(Window& w, WPARAM start, LPARAM end) {
  EditState& e = w.edit;
  if (static_cast<int32_t>(static_cast<uint32_t>(start)) == -1) {
    e.selStart = e.selEnd;
    return;
  }
  uint32_t a = Position(start, w.text.size());
  uint32_t b = Position(static_cast<WPARAM>(end), w.text.size());
  if (a > b) std::swap(a, b);
  e.selStart = a;
  e.selEnd = b;
}

// EM_REPLACESEL: the text replaces the selection, cut to what the limit
// leaves room for; the caret follows the inserted text. Returns the
// notification to send, or 0.
WORD ReplaceSelection(Window& w, const char* text) {
  EditState& e = w.edit;
  const size_t inserted = text ? std::strlen(text) : 0;
  const size_t kept = w.text.size() - (e.selEnd - e.selStart);
  const size_t room = e.limit > kept ? e.limit - kept : 0;
  const size_t n = std::min(inserted, room);
  try {
    w.text.replace(e.selStart, e.selEnd - e.selStart, text ? text : "", n);
  } catch (const std::bad_alloc&) {
    return EN_ERRSPACE;
  } catch (const std::length_error&) {
    return EN_ERRSPACE;
  }
  e.selStart = e.selEnd = static_cast<uint32_t>(e.selStart + n);
  return n < inserted ? EN_MAXTEXT : 0;
}

// WM_CHAR: a typed character replaces the selection; backspace takes the
// selection or the character before the caret; Enter starts a new line
// ("\r\n") in a multi-line control and is ignored in a single-line one; other
// control characters but the tab are ignored.
// Read-only controls take no typing.
WORD TypeCharacter(Window& w, char c) {
  if (w.style & ES_READONLY) return 0;
  EditState& e = w.edit;
  if (c == '\b') {
    if (e.selStart == e.selEnd) {
      if (e.selStart == 0) return 0;
      --e.selStart;
    }
    return ReplaceSelection(w, "");
  }
  if (c == '\r') return (w.style & ES_MULTILINE) ? ReplaceSelection(w, "\r\n") : 0;
  if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return 0;  // Esc and the like
  const char text[2] = {c, '\0'};
  return ReplaceSelection(w, text);
}

}  // namespace

LRESULT CALLBACK EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WORD notification = 0;
  HWND parent = nullptr;
  WORD id = 0;
  bool byDefault = false;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    std::shared_ptr<Window> w = FindLocked(hwnd);
    if (!w) return 0;
    EditState& e = w->edit;
    parent = w->parent;
    id = LOWORD(reinterpret_cast<uintptr_t>(w->menu));
    switch (message) {
      case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        w->text = text ? text : "";
        e.selStart = e.selEnd = 0;
        return TRUE;
      }
      case EM_GETSEL: {
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = e.selStart;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = e.selEnd;
        if (e.selStart > 0xffff || e.selEnd > 0xffff) return -1;
        return static_cast<LRESULT>(e.selStart | (e.selEnd << 16));
      }
      case EM_SETSEL:
        SetSelection(*w, wParam, lParam);
        return 0;
      case EM_REPLACESEL:
        notification = ReplaceSelection(*w, reinterpret_cast<const char*>(lParam));
        break;
      case EM_SCROLLCARET:
        return TRUE;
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
        if (!(w->style & ES_READONLY)) notification = ReplaceSelection(*w, "");
        break;
      case WM_CHAR:
        notification = TypeCharacter(*w, static_cast<char>(wParam));
        break;
      case WM_SETFONT:
        e.font = reinterpret_cast<HFONT>(wParam);
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e.font);
      default:
        byDefault = true;  // after the lock is given back
        break;
    }
  }
  if (byDefault) return DefWindowProcA(hwnd, message, wParam, lParam);
  // Out of room: the parent hears of it, without the lock.
  if (notification && parent) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(hwnd));
  }
  return 0;
}

}  // namespace win32::detail
