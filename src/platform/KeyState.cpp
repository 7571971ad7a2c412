#include "platform/KeyState.h"

#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <SDL.h>

#include <atomic>

namespace kvplat {
namespace {
std::atomic<bool> g_heldForTests[256];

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
    if (const Uint32 mask = SdlButtonMask(virtualKey))
        return SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetGlobalMouseState(nullptr, nullptr) & mask) != 0;
    return IsKeyHeld(virtualKey);
}

void HoldHeadlessKey(uint32_t virtualKey, bool down) { g_heldForTests[virtualKey & 0xFFu] = down; }

void ReleaseHeadlessKeys() {
    for (std::atomic<bool>& held : g_heldForTests)
        held = false;
}

}  // namespace kvplat
