// Internal to the display back end: the operations each driver provides, and
// the two drivers. The common part (display.cpp) numbers the windows and
// cursors, holds the lock and routes events; a driver only talks to its
// screen (or to memory). Not for users of the display.
#pragma once

#include "platform/display/display.h"

#include <string>
#include <vector>

namespace display::detail {

struct Driver {
  const char* name;
  // False (with the reason) when the driver cannot serve here.
  bool (*start)(std::string* error);
  bool (*createWindow)(WindowId id, const WindowSpec& spec);
  void (*destroyWindow)(WindowId id);
  void (*setTitle)(WindowId id, const std::string& utf8);
  void (*setRect)(WindowId id, const Rect& clientOnScreen);
  Rect (*getRect)(WindowId id);
  void (*show)(WindowId id, bool visible);
  void (*raise)(WindowId id);
  void (*setOwner)(WindowId id, WindowId owner);
  void (*present)(WindowId id, const Canvas& canvas, const Rect& area);
  bool (*screenshot)(WindowId id, Canvas* out);
  uint64_t (*nativeId)(WindowId id);
  // Appends the events that arrived since the last call; never waits.
  void (*poll)(std::vector<Event>* out);
  WindowId (*keyboardFocus)();
  WindowId (*mouseFocus)();
  void (*focus)(WindowId id);
  uint16_t (*modifiers)();  // Modifier bits now
  bool (*setRelativeMouse)(bool on);
  bool (*relativeMouse)();
  void (*warpMouse)(WindowId id, int x, int y);
  // Cursors: the driver's own handle (null: none could be made).
  void* (*systemCursor)(SystemCursor which);
  void* (*makeCursor)(const char* const* rows, int width, int height, int hotX, int hotY);
  void (*setCursor)(void* cursor);  // null: the arrow
  // The driver's own handle of the window (null for none), for a box's parent.
  void* (*windowHandle)(WindowId id);
  // Shows the box over the parent (its windowHandle) and waits for a button.
  // The only call made without the lock: the box waits for a person. The
  // display keeps the windows the box may touch alive meanwhile.
  int (*messageBox)(const MessageBoxSpec& spec, void* parent);
  // The clipboard's text, UTF-8.
  void (*setClipboard)(const std::string& utf8);
  std::string (*clipboard)();
  // Waits until the screen has an event to read, at most timeoutMs (-1: no
  // limit): 1 for an event, 0 when the time is up, -1 when the driver cannot
  // wait now (no window to be woken through). Null: the driver has no
  // events to wait for. Called with the lock held, on the thread that reads
  // the events.
  int (*wait)(int timeoutMs);
  // Ends a wait in progress, from any thread and without the lock (an event
  // in flight ends the next wait instead).
  void (*wake)();
  // Marks the window modal to the window manager, or not. Null: nothing to
  // tell.
  void (*setModal)(WindowId id, bool modal);
};

extern const Driver kHeadlessDriver;
extern const Driver kScreenDriver;

}  // namespace display::detail
