// The channel that stands in `mout` for a window channel of the
// user-interface thread (the console "Salida").
//
// Text written on the user-interface thread reaches the window at once,
// after whatever still waits in the queue; text written on any other thread
// (a processing worker, a script's helper thread) is queued, and a call
// posted to the user-interface thread hands it over there. A writer
// therefore never waits for the window's thread, whatever that thread is
// doing (a start script may block it in any way), and the window shows the
// texts in the order they were written.
//
// The channel has the window channel's name, so `mout` opens, addresses and
// disconnects it by that name. It does not own the window channel; its owner
// drains it (Drain) before it takes both out of `mout`.
#pragma once

#include "base/DEBUG/message.h"

#include <cstdio>
#include <memory>

class CQueuedChannel : public V_MessageChannel {
public:
  // target: the window's channel, which only the user-interface thread
  // touches. echo: a stream that also gets every text the target accepts
  // (a program without a display shows its console there), or null.
  explicit CQueuedChannel(V_MessageChannel* target, std::FILE* echo = nullptr);
  // On the user-interface thread; what is still queued is dropped (Drain
  // first). A posted hand-over that runs later finds nothing to do.
  ~CQueuedChannel() override;
  CQueuedChannel(const CQueuedChannel&) = delete;
  CQueuedChannel& operator=(const CQueuedChannel&) = delete;

  // The target's Open and Close; the result is the target's.
  unsigned int Open() override;
  unsigned int Close() override;
  // 0 while closed. On the user-interface thread: drains, then the target's
  // result for text. Elsewhere: queues a copy and gives 1.
  unsigned int Message(const char* text) override;

  // Hands every queued text to the target, oldest first; on the
  // user-interface thread only (elsewhere nothing happens). The number of
  // texts handed over.
  int Drain();
  // Texts queued and not yet handed over.
  int Pending() const;

private:
  struct Queue;
  std::shared_ptr<Queue> queue;
  V_MessageChannel* target;
  std::FILE* echo;
};
