// Hooks for tests of code that runs on the modeller stand-in: the frame rate
// the host reports, how often the custom controls were initialised, and how
// many objects are alive (to see that converted objects are freed).
#pragma once

#include "platform/maxsdk/maxsdk.h"

namespace maxsdk::test {

// GetTicksPerFrame gives ticks from now on; 160 is the stand-in's default.
VELTO_MAXSDK_API void SetTicksPerFrame(int ticks);
VELTO_MAXSDK_API int InitCustomControlsCalls();
VELTO_MAXSDK_API HINSTANCE LastCustomControlsModule();
// Objects (of any class) constructed and not yet destroyed.
VELTO_MAXSDK_API int LiveObjects();

}  // namespace maxsdk::test
