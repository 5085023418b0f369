// Internal to the framework stand-in: what its files share.
#pragma once

#include "platform/win32/win32.h"

#include <cstdint>
#include <string>
#include <vector>

class CBitmap;
class CDC;
class CWnd;


namespace mfc::internal {
// The window's child windows, in the order they were made.
std::vector<HWND> ChildWindows(HWND parent);
// The window's text.
std::string WindowText(HWND hwnd);
// The parent of a child window; null for a top-level window (GetParent
// gives a pop-up's owner, which is no parent).
HWND ParentWindow(HWND hwnd);
// The framework's window of the handle, or of its nearest parent that is one
// (a control in a framework window); null when none is.
CWnd* FrameworkWindowOf(HWND hwnd);

// The 16 x 16 picture of a standard tool bar command at x, y (grayed when
// disabled); nothing for other commands.
void DrawToolIcon(CDC& dc, UINT command, int x, int y, bool enabled);

// Gives the message its dialog meaning (IsDialogMessageA) when it is for the
// calling thread's modal dialog; false for any other message.
bool IsModalDialogMessage(MSG* msg);

// Keeps an event for mfc::test::TakeEvents.
void Record(const std::string& event);

// The recent-file list in the settings file at path: at most count entries
// in their order (a missing or damaged file gives what could be read).
std::vector<std::string> ReadRecentFiles(const std::string& path, int count);
// Writes the list (making the file's folders); false when it cannot.
bool WriteRecentFiles(const std::string& path, const std::vector<std::string>& files);
}  // namespace mfc::internal
