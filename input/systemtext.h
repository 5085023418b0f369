// Internal to the input library: the system's text for a failure code.
#pragma once

#include "platform/win32/win32.h"

// Writes the system's text for code to mout, cut to 128 characters; nothing
// when the system has none.
void WriteSystemText(DWORD code);
