// The key injection of key_inject.h, through SDL's event queue.
#include "platform/display/key_inject.h"

#include "platform/display/display.h"

#include <SDL2/SDL.h>

namespace display {

bool InjectKey(int scancode, bool down) {
  // Only the screen mode has an SDL queue; headless windows never deliver events.
  if (CurrentMode() != Mode::Screen) return false;
  SDL_Window* focus = SDL_GetKeyboardFocus();
  if (!focus) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = SDL_GetTicks();
  // Addressed by SDL id, so Poll maps it back to the focused window's WindowId.
  e.key.windowID = SDL_GetWindowID(focus);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  // The layout's key for the place, so Poll's letter check gives the same virtual key a real press
  // would.
  e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  // 1 means queued; a filtered (0) or failed (negative) push gives false.
  return SDL_PushEvent(&e) == 1;
}

}  // namespace display
