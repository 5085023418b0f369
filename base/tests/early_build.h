// Which build of the base library the test program runs against, for the
// expectations that differ between the early build Vkit and the later ones.
#pragma once

#ifdef VELTO_EARLY_BUILD
inline constexpr bool kEarlyBuild = true;
#else
inline constexpr bool kEarlyBuild = false;
#endif
