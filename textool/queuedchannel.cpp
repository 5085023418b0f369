// The queue between the threads that log and the console window's thread.
#include "textool/queuedchannel.h"

#include "platform/mfc/mfc.h"

#include <deque>
#include <mutex>
#include <string>
#include <utility>

struct CQueuedChannel::Queue {
  std::mutex lock;
  std::deque<std::string> texts;
  // A hand-over is posted and has not run yet: later texts ride on it.
  bool handOverPosted = false;
  // Cleared when the channel goes; read on the user-interface thread only.
  CQueuedChannel* channel = nullptr;
};

CQueuedChannel::CQueuedChannel(V_MessageChannel* window, std::FILE* echoStream)
    : V_MessageChannel(window ? window->Id() : V_Name("")),
      queue(std::make_shared<Queue>()), target(window), echo(echoStream) {
  queue->channel = this;
}

CQueuedChannel::~CQueuedChannel() {
  std::lock_guard<std::mutex> hold(queue->lock);
  queue->channel = nullptr;
  queue->texts.clear();
}

unsigned int CQueuedChannel::Open() {
  const unsigned int opened = target ? target->Open() : 0;
  if (opened) closed = 0;
  return opened;
}

unsigned int CQueuedChannel::Close() {
  const unsigned int done = target ? target->Close() : 0;
  if (done) closed = 1;
  return done;
}

unsigned int CQueuedChannel::Message(const char* text) {
  if (closed || !text) return 0;
  if (AfxIsUiThread()) {
    Drain();
    const unsigned int accepted = target ? target->Message(text) : 0;
    if (accepted && echo) {
      std::fputs(text, echo);
      std::fflush(echo);
    }
    return accepted;
  }
  bool post = false;
  {
    std::lock_guard<std::mutex> hold(queue->lock);
    queue->texts.emplace_back(text);
    post = !std::exchange(queue->handOverPosted, true);
  }
  if (post) {
    AfxPostCall([q = queue] {
      {
        std::lock_guard<std::mutex> hold(q->lock);
        q->handOverPosted = false;
      }
      // The channel is deleted on this thread only, so it cannot go while
      // it drains.
      if (CQueuedChannel* channel = q->channel) channel->Drain();
    });
  }
  return 1;
}

int CQueuedChannel::Drain() {
  if (!AfxIsUiThread()) return 0;
  int handed = 0;
  for (;;) {
    std::string text;
    {
      std::lock_guard<std::mutex> hold(queue->lock);
      if (queue->texts.empty()) return handed;
      text = std::move(queue->texts.front());
      queue->texts.pop_front();
    }
    // Without the lock: the target may log through `mout` itself.
    const unsigned int accepted = target ? target->Message(text.c_str()) : 0;
    if (accepted && echo) {
      std::fputs(text.c_str(), echo);
      std::fflush(echo);
    }
    ++handed;
  }
}

int CQueuedChannel::Pending() const {
  std::lock_guard<std::mutex> hold(queue->lock);
  return static_cast<int>(queue->texts.size());
}
