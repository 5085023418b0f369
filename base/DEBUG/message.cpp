#include "base/DEBUG/message.h"

#include "base/ptrarray.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// Serialises every caller of the manager. Recursive, so that a channel may
// log through mout from inside its own Message.
std::recursive_mutex& ManagerLock() {
  static std::recursive_mutex lock;
  return lock;
}

NamedPtrArray<V_MessageChannel>* g_channels = nullptr;

NamedPtrArray<V_MessageChannel>& Channels() {
  if (!g_channels) g_channels = new NamedPtrArray<V_MessageChannel>(16, 1);
  return *g_channels;
}

}  // namespace

// --- channels ----------------------------------------------------------------

V_MessageChannel::V_MessageChannel() : closed(1) {}
V_MessageChannel::V_MessageChannel(const V_Name& name) : V_NamedObj(name), closed(1) {}
V_MessageChannel::~V_MessageChannel() = default;
unsigned int V_MessageChannel::Open() { return 0; }
unsigned int V_MessageChannel::Close() { return 0; }
unsigned int V_MessageChannel::Message(const char*) { return 0; }

V_ChannelOFile::V_ChannelOFile(V_Name name, const char* fileName)
    : V_MessageChannel(name), file(new V_ODataFile(fileName, 0x4000)) {
  closed = 0;  // open as soon as the data file object exists
}

V_ChannelOFile::~V_ChannelOFile() {
  delete file;
  closed = 1;
}

unsigned int V_ChannelOFile::Open() {
  if (!file) return 0;
  closed = 0;
  return 1;
}

unsigned int V_ChannelOFile::Close() {
  closed = 1;
  return 1;
}

unsigned int V_ChannelOFile::Message(const char* text) {
  if (closed) return 0;
  *file << text;
#ifndef VELTO_EARLY_BUILD
  file->Flush();  // on disk at once: the log is complete whenever the process ends
#endif
  return 1;
}

// --- manager -----------------------------------------------------------------

V_MessageChannel* V_MessageManager::DefChannel = nullptr;

V_MessageManager::V_MessageManager() {
  std::lock_guard<std::recursive_mutex> guard(ManagerLock());
  Channels();
  if (!DefChannel) DefChannel = new V_ChannelOFile(V_Name("DefaultChannel"), "DefCh.txt");
  Add(DefChannel);
  OpenChannel(V_Name("DefaultChannel"));
}

// Channels are neither closed nor deleted: every message was flushed.
V_MessageManager::~V_MessageManager() = default;

unsigned int V_MessageManager::Add(V_MessageChannel* c) {
  std::lock_guard<std::recursive_mutex> guard(ManagerLock());
  Channels().Add(c);
  return 1;
}

unsigned int V_MessageManager::OpenChannel(const V_Name& name) {
  std::lock_guard<std::recursive_mutex> guard(ManagerLock());
  V_MessageChannel* c = Channels().FindByName(name);
  return c ? c->Open() : 0;
}

unsigned int V_MessageManager::CloseChannel(const V_Name& name) {
  std::lock_guard<std::recursive_mutex> guard(ManagerLock());
  V_MessageChannel* c = Channels().FindByName(name);
  return c ? c->Close() : 0;
}

V_MessageChannel* V_MessageManager::DisconnectChannel(const V_Name& name) {
  std::lock_guard<std::recursive_mutex> guard(ManagerLock());
  const int i = Channels().IndexByName(name);
  if (i < 0) return nullptr;
  V_MessageChannel* c = Channels()[static_cast<unsigned>(i)];
  Channels().Remove(static_cast<unsigned>(i), 0);
  return c;
}

unsigned int V_MessageManager::Message(const char* text) {
  std::lock_guard<std::recursive_mutex> guard(ManagerLock());
  unsigned int accepted = 0;
  NamedPtrArray<V_MessageChannel>& channels = Channels();
  for (uint32_t i = 0; i < channels.nelements; ++i) {
    if (channels[i] && channels[i]->Message(text)) accepted = 1;
  }
  return accepted;
}

unsigned int V_MessageManager::Message(const char* text, const V_Name& name) {
  std::lock_guard<std::recursive_mutex> guard(ManagerLock());
  V_MessageChannel* c = Channels().FindByName(name);
  return c ? c->Message(text) : 0;
}

unsigned int V_MessageManager::Message(char c) {
  const char text[2] = {c, '\0'};
  return Message(text);
}

unsigned int V_MessageManager::Message(char c, const V_Name& name) {
  const char text[2] = {c, '\0'};
  return Message(text, name);
}

V_MessageManager& operator<<(V_MessageManager& m, const char* text) {
  m.Message(text);
  return m;
}

V_MessageManager& operator<<(V_MessageManager& m, char c) {
  m.Message(c);
  return m;
}

const char* vararg(const char* format, ...) {
  thread_local char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

V_MessageManager mout;
