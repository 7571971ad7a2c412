/*
 * Turns the display layer's adapters into records with a text and a mode table, and picks the one
 * adapter the library opens. The two jobs are separate: EnumerateAdapters fills g_AdapterList,
 * while CreateDirectDraw asks for a fresh list and keeps just an index into it. An open device is
 * that index plus a flag, so a second open changes nothing until ReleaseDirectDraw resets both.
 */
#include "pixmoor/device2d/core/Adapters.h"

#include "platform/DisplaySurface.h"

#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/MessageBox.h"

#include <cstdio>
#include <cstring>
#include <string>

AdapterRecord* g_AdapterList = nullptr;
uint32_t g_AdapterCount = 0;
char g_AdapterString[kAdapterStringMax + 1] = {};
int32_t g_AdapterSelected = 0;

namespace {
bool g_deviceOpen = false;
int g_deviceAdapter = -1;

constexpr uint8_t kFirstRateCapacity = 8;
constexpr uint8_t kMaxRates = 255;  // the rate count is an 8-bit number

// Drops rates beyond 255, because one more would wrap the 8-bit count to 0 and lose the whole
// list.
void AppendRate(DisplayModeEntry& entry, uint32_t rate) {
    const unsigned n = entry.refreshRateCount;
    if (n >= kMaxRates)
        return;
    // The array starts with room for 8 and grows by 4 whenever n + 1 is a multiple of 4.
    if ((n + 1) % 4 == 0) {
        // n = 3 gives 8, n = 7 gives 12 and n = 11 gives 16, so slot n exists before it is
        // written.
        const unsigned capacity = (n + 5) / 4 * 4;
        auto* grown = new uint32_t[capacity]();
        std::memcpy(grown, entry.refreshRates, n * sizeof(uint32_t));
        delete[] entry.refreshRates;
        entry.refreshRates = grown;
    }
    entry.refreshRates[n] = rate;
    entry.refreshRateCount = static_cast<uint8_t>(n + 1);
}

// Counts first to get an upper bound for the array, then merges modes that differ just in rate.
// 800x600x16 at 60 and at 75 Hz counts as two but fills one entry with two rates, so modeCount can
// be below the allocated size.
void FillModes(AdapterRecord& record, const kvplat::DisplayAdapterInfo& adapter) {
    uint32_t counted = 0;
    for (const kvplat::DisplayModeInfo& m : adapter.modes)
        if (m.bitsPerPixel > 8)
            ++counted;
    if (counted == 0)
        return;
    record.modes = new DisplayModeEntry[counted]();
    uint32_t filled = 0;
    for (const kvplat::DisplayModeInfo& m : adapter.modes) {
        if (m.bitsPerPixel <= 8)
            continue;
        DisplayModeEntry* entry = nullptr;
        for (uint32_t i = 0; i < filled; ++i) {
            DisplayModeEntry& e = record.modes[i];
            if (e.width == m.width && e.height == m.height && e.bitsPerPixel == m.bitsPerPixel)
                entry = &e;
        }
        if (entry) {
            AppendRate(*entry, m.refreshRate);
            continue;
        }
        DisplayModeEntry& e = record.modes[filled++];
        e.width = m.width;
        e.height = m.height;
        e.bitsPerPixel = m.bitsPerPixel;
        e.refreshRates = new uint32_t[kFirstRateCapacity]();
        e.refreshRates[0] = m.refreshRate;
        e.refreshRateCount = 1;
    }
    record.modeCount = filled;
}

void FormatAdapterText(char* out, size_t size, const kvplat::DisplayAdapterInfo& a) {
    std::memset(out, 0, size);
    std::snprintf(out, size, "%s - %s", a.description.c_str(), a.driver.c_str());
}
}  // namespace

uint32_t BuildAdapterRecords(const std::vector<kvplat::DisplayAdapterInfo>& adapters, AdapterRecord** out) {
    *out = nullptr;
    if (adapters.empty())
        return 0;
    const uint32_t count = static_cast<uint32_t>(adapters.size());
    // The zeroing matters: an unavailable adapter keeps null modes and a modeCount of 0, which
    // FreeAdapterRecords handles without a special case.
    auto* records = new AdapterRecord[count]();
    for (uint32_t i = 0; i < count; ++i) {
        FormatAdapterText(records[i].text, sizeof records[i].text, adapters[i]);
        if (adapters[i].available)
            FillModes(records[i], adapters[i]);
    }
    *out = records;
    return count;
}

void FreeAdapterRecords(AdapterRecord* records, uint32_t count) {
    if (!records)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        // The rate arrays are reachable through the mode array alone, so they go first.
        for (uint32_t m = 0; m < records[i].modeCount; ++m)
            delete[] records[i].modes[m].refreshRates;
        delete[] records[i].modes;
    }
    delete[] records;
}

void EnumerateAdapters() {
    FreeAdapterRecords(g_AdapterList, g_AdapterCount);
    g_AdapterCount = BuildAdapterRecords(kvplat::EnumerateDisplayAdapters(), &g_AdapterList);
}

int FreeAdapterList() {
    // Comes before the release, while the display device may still be open.
    FlushPrimitiveBatch();
    FreeAdapterRecords(g_AdapterList, g_AdapterCount);
    g_AdapterList = nullptr;
    g_AdapterCount = 0;
    ReleaseDirectDraw();
    return 1;
}

int CreateDirectDraw(const char* adapterString) {
    // An open device stays as it is, even when another adapter is named.
    if (g_deviceOpen)
        return 1;
    g_AdapterString[0] = 0;
    if (adapterString) {
        // 1022 characters fit with their terminator; 1023 are refused.
        if (std::strlen(adapterString) > kAdapterStringMax) {
            ShowLibraryMessage(6);
            return 0;
        }
        std::snprintf(g_AdapterString, sizeof g_AdapterString, "%s", adapterString);
    }
    // A configured driver of two or more characters overrides the caller's string.
    if (std::strlen(g_GlSettings.Driver) > 1)
        std::snprintf(g_AdapterString, sizeof g_AdapterString, "%s", g_GlSettings.Driver);

    const std::vector<kvplat::DisplayAdapterInfo> adapters = kvplat::EnumerateDisplayAdapters();
    int chosen = -1;
    // The whole text must match exactly. With no match, or with this setting off, the default
    // adapter is taken instead of failing.
    if (g_GlSettings.EnumerateDevices) {
        char text[kAdapterTextSize];
        for (size_t i = 0; i < adapters.size(); ++i) {
            FormatAdapterText(text, sizeof text, adapters[i]);
            if (std::strcmp(text, g_AdapterString) == 0) {
                g_AdapterSelected = adapters[i].isDefault ? 0 : 1;
                chosen = static_cast<int>(i);
                break;
            }
        }
    }
    if (chosen < 0) {
        for (size_t i = 0; i < adapters.size(); ++i)
            if (adapters[i].isDefault) {
                chosen = static_cast<int>(i);
                break;
            }
    }
    if (chosen < 0) {
        ShowLibraryMessage(7);
        return 0;
    }
    g_deviceAdapter = chosen;
    g_deviceOpen = true;
    kvplat::SetDisplayAdapterInUse(chosen);
    return 1;
}

void ReleaseDirectDraw() {
    // The display mode is restored just for an open device; the resets below can be repeated.
    if (g_deviceOpen)
        kvplat::RestoreDisplayMode();
    g_deviceOpen = false;
    g_deviceAdapter = -1;
    kvplat::SetDisplayAdapterInUse(-1);
}

bool IsDirectDrawCreated() { return g_deviceOpen; }
int GetDirectDrawAdapter() { return g_deviceAdapter; }
