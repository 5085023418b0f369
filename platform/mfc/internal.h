// Internal to the framework stand-in: what its files share.
#pragma once

#include <string>
#include <vector>

namespace display {
struct Font;
}

namespace mfc::internal {
// The framework's user-interface font; null when no font file was found.
display::Font* UiFont();

// Keeps an event for mfc::test::TakeEvents.
void Record(const std::string& event);

// The recent-file list in the settings file at path: at most count entries
// in their order (a missing or damaged file gives what could be read).
std::vector<std::string> ReadRecentFiles(const std::string& path, int count);
// Writes the list (making the file's folders); false when it cannot.
bool WriteRecentFiles(const std::string& path, const std::vector<std::string>& files);
}  // namespace mfc::internal
