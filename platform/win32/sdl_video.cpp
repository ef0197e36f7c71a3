// Bringing up SDL video once for every window of the process.
#include <SDL.h>

#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

namespace {
bool headless = false;
int state = 0;  // 0 not tried, 1 up, -1 failed
}  // namespace

void UseHeadlessVideo() { headless = true; }
bool IsHeadlessVideo() { return headless; }

bool EnsureSdlVideo() {
  if (state == 0) {
    // Ctrl+C must still end the program from a terminal; SDL would turn it into SDL_QUIT,
    // which the show ignores like any close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The show manages the screen saver itself: it is left to the system.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    state = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
  }
  return state == 1;
}

int GetSystemMetrics(int index) {
  if (!EnsureSdlVideo()) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  if (index == SM_CXSCREEN) return mode.w;
  if (index == SM_CYSCREEN) return mode.h;
  return 0;
}

int GetDesktopBitDepth() {
  SDL_DisplayMode mode;
  if (!EnsureSdlVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
  return SDL_BITSPERPIXEL(mode.format) <= 16 ? 16 : 32;
}

int ShowCursor(BOOL show) {
  // A display counter as on the platform: the pointer shows while it is >= 0.
  static int counter = 0;
  counter += show ? 1 : -1;
  if (EnsureSdlVideo()) SDL_ShowCursor(counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return counter;
}
