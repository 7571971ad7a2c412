#include "platform/KeyState.h"

#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <SDL.h>

#include <atomic>

namespace kvplat {
namespace {
std::atomic<bool> g_heldForTests[256];

// Keys read from the system's keyboard state: it is cleared when our window goes, where the
// messages of a destroyed window (its key-ups among them) are no longer seen.
SDL_Scancode SdlScancode(uint32_t virtualKey) {
    switch (virtualKey) {
    case VK_ESCAPE: return SDL_SCANCODE_ESCAPE;
    case VK_RETURN: return SDL_SCANCODE_RETURN;
    case VK_SPACE: return SDL_SCANCODE_SPACE;
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

Uint32 SdlButtonMask(uint32_t virtualKey) {
    switch (virtualKey) {
    case VK_LBUTTON: return SDL_BUTTON_LMASK;
    case VK_RBUTTON: return SDL_BUTTON_RMASK;
    case VK_MBUTTON: return SDL_BUTTON_MMASK;
    default: return 0;
    }
}
}  // namespace

bool IsAsyncKeyDown(uint32_t virtualKey) {
    virtualKey &= 0xFFu;
    if (IsHeadless())
        return g_heldForTests[virtualKey] || IsKeyHeld(virtualKey);
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    if (const Uint32 mask = SdlButtonMask(virtualKey))
        return (SDL_GetGlobalMouseState(nullptr, nullptr) & mask) != 0;
    if (const SDL_Scancode code = SdlScancode(virtualKey); code != SDL_SCANCODE_UNKNOWN) {
        SDL_PumpEvents();
        return SDL_GetKeyboardState(nullptr)[code] != 0;
    }
    return IsKeyHeld(virtualKey);
}

void HoldHeadlessKey(uint32_t virtualKey, bool down) { g_heldForTests[virtualKey & 0xFFu] = down; }

void ReleaseHeadlessKeys() {
    for (std::atomic<bool>& held : g_heldForTests)
        held = false;
}

}  // namespace kvplat
