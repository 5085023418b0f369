// A program's resources (menus, accelerator tables, tool bars, strings),
// registered by the program as its resource script would give them, and
// what the frames read of them.
#include "platform/mfc/mfc.h"

#include <map>
#include <mutex>

namespace {

struct Resources {
  std::mutex lock;
  std::map<UINT, std::vector<MenuItem>> menus;
  std::map<UINT, std::vector<Accelerator>> accelerators;
  std::map<UINT, std::vector<UINT>> toolBars;
  std::map<UINT, std::string> strings;
};

// Function-local static, built on first use; all four registration tables share its one mutex.
Resources& Registry() {
  static Resources resources;
  return resources;
}

// Registering an id again replaces its earlier value.
template <class Map, class Value>
void Put(Map& map, UINT id, Value value) {
  std::lock_guard<std::mutex> hold(Registry().lock);
  map[id] = std::move(value);
}

// Returns a pointer into the map, or null when the id was never registered; std::map keeps that
// pointer valid while other ids are added.
template <class Map>
const typename Map::mapped_type* Get(Map& map, UINT id) {
  std::lock_guard<std::mutex> hold(Registry().lock);
  auto found = map.find(id);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

void mfc::RegisterMenu(UINT id, std::vector<MenuItem> popups) {
  Put(Registry().menus, id, std::move(popups));
}
void mfc::RegisterAccelerators(UINT id, std::vector<Accelerator> keys) {
  Put(Registry().accelerators, id, std::move(keys));
}
void mfc::RegisterToolBar(UINT id, std::vector<UINT> buttons) {
  Put(Registry().toolBars, id, std::move(buttons));
}
void mfc::RegisterString(UINT id, std::string text) { Put(Registry().strings, id, std::move(text)); }

const std::vector<MenuItem>* mfc::FindMenu(UINT id) { return Get(Registry().menus, id); }
const std::vector<Accelerator>* mfc::FindAccelerators(UINT id) {
  return Get(Registry().accelerators, id);
}
const std::vector<UINT>* mfc::FindToolBar(UINT id) { return Get(Registry().toolBars, id); }

// Copies the text out; an unregistered id gives an empty string.
std::string mfc::LoadString(UINT id) {
  const std::string* text = Get(Registry().strings, id);
  return text ? *text : std::string();
}

// Everything after the first line feed: for "Open\nOpen a file" the tip is "Open a file"; text
// with no feed gives an empty tip.
std::string mfc::ToolTipOf(UINT command) {
  const std::string text = LoadString(command);
  const size_t feed = text.find('\n');
  return feed == std::string::npos ? std::string() : text.substr(feed + 1);
}

// The text up to the first line feed, or all of it when there is none, since find's npos makes
// substr take the rest.
std::string mfc::PromptOf(UINT command) {
  const std::string text = LoadString(command);
  return text.substr(0, text.find('\n'));
}
