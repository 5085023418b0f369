// Internal to the framework stand-in: what its files share.
#pragma once

#include <string>

namespace mfc::internal {
// Keeps an event for mfc::test::TakeEvents.
void Record(const std::string& event);
}  // namespace mfc::internal
