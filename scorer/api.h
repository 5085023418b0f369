// Export control of the widget library: names marked VELTO_SCORER_API are
// exported from both builds (Vhudxc_d, Vhudxc); everything else is hidden.
#pragma once

#define VELTO_SCORER_API __attribute__((visibility("default")))
