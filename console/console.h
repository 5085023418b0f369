// The script console: a message channel of `mout` shown in a window that also
// runs typed lines of script in the interpreter.
//
// A host creates a console with CreateConsole, adds it to `mout` and opens it
// by its name; from then on everything written to `mout` appears in the
// window's output pane. The user types a line into the input pane and presses
// Enter to run it; Alt+Up and Alt+Down recall earlier lines (25 lines, shared
// by every console of the process); Esc empties the line; a dropped ".py" file
// becomes an execfile line. To end it, DestroyConsole (which also takes the
// channel out of `mout`).
//
// Link: the later family links Console_d (with Vkitc_d); the texture tool
// links Console (with Vkit), whose CreateConsole takes six arguments. The
// window and everything it runs belong to the thread that creates the console;
// Message may be called from any thread (the text is handed to the window's
// thread, which must serve its messages).
#pragma once

#include "base/DEBUG/message.h"
#include "platform/win32/win32.h"

#define VELTO_CONSOLE_API __attribute__((visibility("default")))

// The channel with a history of entered lines, opened by showing and closed by
// hiding.
class VELTO_CONSOLE_API V_Console : public V_MessageChannel {
public:
  explicit V_Console(V_Name name);
  ~V_Console() override;

  // Open shows the window and then opens the channel; Close hides it and
  // closes the channel. 0 (and the channel unchanged) when that fails.
  unsigned int Open() override;
  unsigned int Close() override;

  virtual int Show() = 0;
  virtual int Hide() = 0;
  virtual int IsVisible() = 0;

  // The history: 25 slots shared by every console; each console has its own
  // place in them.
  void AddToHistory(const char* line);
  V_Name PreviousInHistory();
  V_Name NextInHistory();

protected:
  int32_t head;    // the slot the next line is written to
  int32_t cursor;  // the slot last recalled
  bool wrapped;    // all 25 slots have been written
};

// The console's window: an output pane above, a splitter bar of 8 pixels and
// an input pane below (collapsed at first: drag the splitter up to open it).
class VELTO_CONSOLE_API V_ConsoleWindow : public V_Console {
public:
  // A child window of parent (hidden until shown) when child is non-zero; a
  // top-level window, visible at once, otherwise.
  V_ConsoleWindow(V_Name name, HWND parent, int x, int y, int w, int h, int child);
  // Destroys the window and forgets it.
  ~V_ConsoleWindow() override;

  // 1 when the text was handed to the window; 0 while the channel is closed.
  unsigned int Message(const char* text) override;

  int Show() override;
  int Hide() override;
  int IsVisible() override;

  // Whether the client point lies on the splitter bar.
  bool OnSplitter(int x, int y);
  void DrawSplitter(int w, int h);
  void RedrawSplitter();

  HWND GetWindow() const { return window; }
  HWND GetOutputPane() const { return output; }
  HWND GetInputPane() const { return input; }
  int GetInputHeight() const { return inputHeight; }

protected:
  friend LRESULT CALLBACK ConsoleWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK ConsoleInputProc(HWND, UINT, WPARAM, LPARAM);

  void LayOut(int width, int height);

  HWND window;
  HWND output;
  HWND input;
  int32_t splitterThickness;
  int32_t inputHeight;
  bool dragging;
  DWORD windowThread;  // the thread that made the window and serves it
};

// The console whose window is hwnd; null when no console has it (also for the
// window of a console that is gone).
VELTO_CONSOLE_API V_Console* FindConsole(HWND hwnd);

extern "C" {

// Creates a console; it becomes the current console, on which the module
// Console acts. The channel starts closed: add it to `mout` and open it by
// name. Null when it could not be made.
#ifdef VELTO_EARLY_BUILD
// The texture tool's console: always a top-level window (x, y on the screen).
VELTO_CONSOLE_API V_Console* CreateConsole(HWND parent, const char* name, int x, int y, int w,
                                           int h);
#else
VELTO_CONSOLE_API V_Console* CreateConsole(HWND parent, const char* name, int x, int y, int w,
                                           int h, int child);
#endif
// Takes the console's channel out of `mout` (when it is there) and deletes
// the console; null does nothing. Returns 1. Call it on the console's thread.
VELTO_CONSOLE_API int DestroyConsole(V_Console* console);

// Starts the scripting module Console for a host that runs the interpreter
// and enters it in sys.modules.
VELTO_CONSOLE_API void initConsole();
}
