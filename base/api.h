// Export control of the base library: names marked VELTO_BASE_API are
// exported from every build of the base library (Vkitc, Vkitc_d, Vkit);
// everything else is hidden.
#pragma once

#define VELTO_BASE_API __attribute__((visibility("default")))
