// The message manager `mout` and its channels: the logging path of the
// whole system.
//
// Every library reports by streaming text into `mout`, which hands each text
// to every channel in its list (or to one channel by name). A channel is a
// named object that turns text into output; only an open channel accepts
// text. `mout` serialises its callers, so any thread may log; a channel may
// log through `mout` from inside its own Message. A channel that hands its
// text to a window of another thread (V_ChannelWindow, the script console)
// waits for that thread without holding `mout`, so the window's thread may log
// meanwhile; other callers may then run between that channel and the next.
// DisconnectChannel hands a channel back only once no other thread is
// delivering to it, so the caller may delete it at once.
#pragma once

#include "base/api.h"
#include "base/datafile.h"
#include "base/name.h"

class VELTO_BASE_API V_MessageChannel : public V_NamedObj {
public:
  V_MessageChannel();
  explicit V_MessageChannel(const V_Name& name);
  ~V_MessageChannel() override;
  V_MessageChannel(const V_MessageChannel&) = delete;
  V_MessageChannel& operator=(const V_MessageChannel&) = delete;

  // This class's own Open, Close and Message do nothing and return 0: the
  // channel stays closed and takes no text. A channel class overrides Open
  // to open its output and clear `closed` (returning 1), Close to set it
  // again, and Message to give its text.
  virtual unsigned int Open();
  virtual unsigned int Close();
  // 1 when the channel accepted the text.
  virtual unsigned int Message(const char* text);

#ifndef VELTO_EARLY_BUILD
  // Channels are equal when their names are.
  unsigned int operator==(const V_MessageChannel& other) const;
#endif

protected:
  int closed;  // 1 = closed, 0 = open
};

// Writes the text to a file opened in text mode (line feeds become CR LF).
// In the later builds each text is in the file before Message returns (a
// process killed at any moment leaves every message it sent) and is synced
// to disk shortly after, by a thread of the C runtime stand-in, so that a
// program that prints never waits for the disk; the early build writes the
// file in blocks.
class VELTO_BASE_API V_ChannelOFile : public V_MessageChannel {
public:
  V_ChannelOFile(V_Name name, const char* file);
  ~V_ChannelOFile() override;

  unsigned int Open() override;
  unsigned int Close() override;
  unsigned int Message(const char* text) override;
  // For a forked child: drops the text not yet written out, which the
  // parent writes itself.
  void ForgetPending();

private:
  V_ODataFile* file;
};

class VELTO_BASE_API V_MessageManager {
public:
  V_MessageManager();
  ~V_MessageManager();
  V_MessageManager(const V_MessageManager&) = delete;
  V_MessageManager& operator=(const V_MessageManager&) = delete;

  // Appends c (not opened); the list then owns it. Returns 1.
  unsigned int Add(V_MessageChannel* c);
  unsigned int OpenChannel(const V_Name& name);
  unsigned int CloseChannel(const V_Name& name);
  // Takes the channel out of the list, neither closed nor deleted, and hands
  // it to the caller; null when no channel has the name.
  V_MessageChannel* DisconnectChannel(const V_Name& name);

  // Every channel in list order, open or not; 1 when any accepted the text.
  unsigned int Message(const char* text);
  unsigned int Message(const char* text, const V_Name& name);
  unsigned int Message(char c);
  unsigned int Message(char c, const V_Name& name);

private:
  static V_MessageChannel* DefChannel;
};

VELTO_BASE_API V_MessageManager& operator<<(V_MessageManager& m, const char* text);
VELTO_BASE_API V_MessageManager& operator<<(V_MessageManager& m, char c);

// The one message manager, constructed when the base library loads.
VELTO_BASE_API extern V_MessageManager mout;

// printf-style formatting into a buffer of the calling thread, as long as the
// text needs (never cut); the result stays valid until the thread's next
// call, and may be an argument of that call.
VELTO_BASE_API const char* vararg(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// Sends text to `mout`, then the system's text for the calling thread's last
// Win32 error (nothing more when the system has none for it).
VELTO_BASE_API void OutputWin32Error(const char* text);
