// The log window channel: a popup window "Ventana Mensajes" whose read-only
// edit control shows every text it is given, verbatim (no line-end
// conversion).
//
// The window is shown from construction on, but the channel accepts text only
// after Open; Close hides the window. The window belongs to the thread that
// constructs the channel, and that thread must serve its messages (a message
// loop, or any wait in the window system): Message from another thread hands
// the text to it by a synchronous send. Each window has its own edit control
// and font, so several log windows may exist at once.
#pragma once

#include "base/DEBUG/message.h"
#include "platform/win32/win32.h"

class VELTO_BASE_API V_ChannelWindow : public V_MessageChannel {
public:
  // The window is owned by parent (which may be null) and takes its instance.
  V_ChannelWindow(V_Name name, HWND parent, int x, int y, int w, int h);
  ~V_ChannelWindow() override;

  unsigned int Open() override;
  unsigned int Close() override;
  unsigned int Message(const char* text) override;

protected:
  HWND window;  // null when the window could not be created
};
