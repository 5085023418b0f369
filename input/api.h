// Export control of the input library libVctrlc_d: names marked
// VELTO_INPUT_API are exported; everything else is hidden.
#pragma once

#define VELTO_INPUT_API __attribute__((visibility("default")))
