/*
 * Answers which display adapters and modes exist, from fixed data when headless and from SDL
 * otherwise. A real enumeration opens SDL's video subsystem for the length of the call and copies
 * what it needs into plain records. The adapter index in use is shared state that the refusal
 * check compares with its list, so a refusal takes effect once that adapter has been set as the
 * one in use. A mutex guards the headless switches, and the index is atomic.
 */
#include "platform/Display.h"

#include "platform/Time.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

namespace kvplat {
namespace {
constexpr uint32_t kHeadlessRefresh = 60;

std::atomic<int> g_adapterInUse{-1};

struct RefusedMode {
    int adapter;
    uint32_t width, height, bits;
};
// Guards g_secondAdapter and g_refusedModes below; take it for each access to them.
std::mutex g_switchMutex;
bool g_secondAdapter = false;
std::vector<RefusedMode> g_refusedModes;

// Keeps the first of equal modes and the order of arrival. The refresh rate is part of the
// comparison, so 1024x768x32 at 60 and at 75 stay two entries.
void AddUnique(std::vector<DisplayModeInfo>& modes, const DisplayModeInfo& m) {
    for (const DisplayModeInfo& have : modes)
        if (have.width == m.width && have.height == m.height && have.bitsPerPixel == m.bitsPerPixel &&
            have.refreshRate == m.refreshRate)
            return;
    modes.push_back(m);
}
}  // namespace

const std::vector<DisplayModeInfo>& StandardDisplayModes() {
    static const std::vector<DisplayModeInfo> modes = {
        {800, 600, 16, kHeadlessRefresh},   {1024, 768, 16, kHeadlessRefresh},
        {1280, 1024, 16, kHeadlessRefresh}, {800, 600, 32, kHeadlessRefresh},
        {1024, 768, 32, kHeadlessRefresh},  {1280, 1024, 32, kHeadlessRefresh},
    };
    return modes;
}

std::vector<DisplayAdapterInfo> EnumerateDisplayAdapters() {
    std::vector<DisplayAdapterInfo> adapters;
    if (IsHeadless()) {
        DisplayAdapterInfo a;
        a.description = "Memory display";
        a.driver = "headless";
        a.isDefault = true;
        a.modes = StandardDisplayModes();
        adapters.push_back(a);
        std::lock_guard<std::mutex> lock(g_switchMutex);
        if (g_secondAdapter) {
            a.description = "Memory display 2";
            a.isDefault = false;
            adapters.push_back(a);
        }
        return adapters;
    }
    // SDL counts subsystem starts, so the matching quit at the end leaves video running if another
    // part of the program had already started it. A failed start needs no quit.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return adapters;
    const char* driver = SDL_GetCurrentVideoDriver();
    const int displays = SDL_GetNumVideoDisplays();
    for (int d = 0; d < displays; ++d) {
        DisplayAdapterInfo a;
        const char* name = SDL_GetDisplayName(d);
        a.description = name ? name : "Display";
        a.driver = driver ? driver : "";
        a.isDefault = d == 0;
        SDL_DisplayMode desktop{};
        const int count = SDL_GetNumDisplayModes(d);
        // A display whose modes cannot be read still takes its place in the list, so an index into
        // the result remains SDL's display number.
        if (count < 0 || SDL_GetDesktopDisplayMode(d, &desktop) != 0) {
            a.available = false;
            adapters.push_back(a);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(d, i, &m) != 0)
                continue;
            // Counts storage bytes, not colour bits: a format with 24 colour bits held in 4 bytes
            // is listed as 32, matching the depths of the standard modes.
            const uint32_t bpp = SDL_BYTESPERPIXEL(m.format) * 8u;
            AddUnique(a.modes, {static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), bpp,
                                static_cast<uint32_t>(m.refresh_rate)});
        }
        // The standard modes are drawn into a scaled window, so they exist on every display.
        for (DisplayModeInfo m : StandardDisplayModes()) {
            // Taking the desktop's rate lets AddUnique drop a standard mode the driver has already
            // listed at that rate. On a 75 Hz desktop, a driver's 1024x768x32 at 75 is not listed
            // twice.
            m.refreshRate = static_cast<uint32_t>(desktop.refresh_rate);
            AddUnique(a.modes, m);
        }
        adapters.push_back(a);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return adapters;
}

void SetDisplayAdapterInUse(int index) { g_adapterInUse = index; }
int GetDisplayAdapterInUse() { return g_adapterInUse; }

void SetHeadlessSecondAdapter(bool listed) {
    std::lock_guard<std::mutex> lock(g_switchMutex);
    g_secondAdapter = listed;
}

void RefuseHeadlessMode(int adapter, uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    std::lock_guard<std::mutex> lock(g_switchMutex);
    g_refusedModes.push_back({adapter, width, height, bitsPerPixel});
}

void ClearHeadlessDisplaySwitches() {
    std::lock_guard<std::mutex> lock(g_switchMutex);
    g_secondAdapter = false;
    g_refusedModes.clear();
}

// A refusal recorded for adapter 1 has no effect while adapter 0 is in use. On a real display the
// answer is false whatever has been recorded.
bool IsHeadlessModeRefused(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    if (!IsHeadless())
        return false;
    std::lock_guard<std::mutex> lock(g_switchMutex);
    for (const RefusedMode& m : g_refusedModes)
        if (m.adapter == g_adapterInUse && m.width == width && m.height == height && m.bits == bitsPerPixel)
            return true;
    return false;
}

}  // namespace kvplat
