#pragma once
// The display layer in place of the system's display-driver interface. So far it lists the
// display adapters and the display modes each offers; headless it lists one memory
// adapter with the game's six modes.
#include <cstdint>
#include <string>
#include <vector>

namespace kvplat {

// One mode as the driver offers it: the same size and depth may come once per refresh rate.
struct DisplayModeInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t refreshRate = 0;  // Hz, 0 when unknown
};

struct DisplayAdapterInfo {
    std::string description;  // e.g. the monitor's name
    std::string driver;       // the video driver's name
    bool isDefault = false;   // the default display device
    bool available = true;    // false: the adapter was found but its modes cannot be read
    std::vector<DisplayModeInfo> modes;
};

// The six modes every adapter offers (800x600, 1024x768, 1280x1024 at 16 and 32 bits): the
// frame is drawn into a 32-bit buffer and scaled to the window, so each works everywhere.
const std::vector<DisplayModeInfo>& StandardDisplayModes();

// All adapters in enumeration order; empty when the display cannot be opened.
std::vector<DisplayAdapterInfo> EnumerateDisplayAdapters();

// The adapter (index into EnumerateDisplayAdapters) whose display modes are being set; -1
// while no display device is open. The graphics library sets it as it opens its device.
void SetDisplayAdapterInUse(int index);
int GetDisplayAdapterInUse();

// Test switches of the headless display: a second adapter ("Memory display 2" of the driver
// "headless", not the default) with the same six modes, and modes an adapter refuses to set.
void SetHeadlessSecondAdapter(bool listed);
void RefuseHeadlessMode(int adapter, uint32_t width, uint32_t height, uint32_t bitsPerPixel);
void ClearHeadlessDisplaySwitches();
// True when the headless display refuses that mode on the adapter in use.
bool IsHeadlessModeRefused(uint32_t width, uint32_t height, uint32_t bitsPerPixel);

}  // namespace kvplat
