/*
 * Holds four file-wide byte counters and, when wanted, a window object that displays them. The
 * static setters go through SetCounter, which stores the value, lifts the peak and redraws if
 * g_MemoryWatch is set. As the counters live outside the object, they keep counting before the
 * window is created and after it is destroyed.
 */
#include "pixmoor/device2d/core/MemoryWatch.h"

#include "pixmoor/device2d/core/GlConfig.h"
#include "platform/Dialog.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

CMemoryWatchDialog* g_MemoryWatch = nullptr;

namespace {
MemoryCounter g_system, g_cache, g_video, g_geometry;

void SetCounter(MemoryCounter& counter, int64_t bytes) {
    // The argument is the new total, not a change: 500, then 300 leaves current at 300 and highest
    // at 500.
    counter.current = bytes;
    if (bytes > counter.highest)
        counter.highest = bytes;
    if (g_MemoryWatch)
        g_MemoryWatch->Refresh();
}

// The window's size and place: 298 x 89 dialog units at the top-left corner.
constexpr int kWindowWidth = 447;
// Both sizes are the dialog units times 1.5: 447 exactly, and 133.5 rounded up to 134.
constexpr int kWindowHeight = 134;
}  // namespace

CMemoryWatchDialog::~CMemoryWatchDialog() { kvplat::DestroyTextWindow(m_Window); }

void CMemoryWatchDialog::SetSystemMemory(int64_t bytes) { SetCounter(g_system, bytes); }
void CMemoryWatchDialog::SetCacheMemory(int64_t bytes) { SetCounter(g_cache, bytes); }
void CMemoryWatchDialog::SetVideoMemory(int64_t bytes) { SetCounter(g_video, bytes); }
void CMemoryWatchDialog::SetGeometryMemory(int64_t bytes) { SetCounter(g_geometry, bytes); }

MemoryCounter CMemoryWatchDialog::GetSystemMemory() { return g_system; }
MemoryCounter CMemoryWatchDialog::GetCacheMemory() { return g_cache; }
MemoryCounter CMemoryWatchDialog::GetVideoMemory() { return g_video; }
MemoryCounter CMemoryWatchDialog::GetGeometryMemory() { return g_geometry; }

void CMemoryWatchDialog::ResetCounters() { g_system = g_cache = g_video = g_geometry = MemoryCounter{}; }

std::string CMemoryWatchDialog::FormatCounter(const MemoryCounter& counter) {
    char text[64];
    // Two 20-character numbers, the 5-character separator and the terminator take 46 bytes at
    // most, within the 64.
    std::snprintf(text, sizeof text, "%" PRId64 "  /  %" PRId64, counter.current, counter.highest);
    return text;
}

bool CMemoryWatchDialog::Create() {
    if (!m_Window)
        m_Window = kvplat::CreateTextWindow("DOD-MemoryWatch", 0, 0, kWindowWidth, kWindowHeight);
    if (m_Window)
        Refresh();
    return m_Window != nullptr;
}

void CMemoryWatchDialog::Refresh() {
    if (!kvplat::IsTextWindowAlive(m_Window))
        return;
    std::vector<std::string> lines = {
        "Sysmem:     " + FormatCounter(g_system),
        "Cache:      " + FormatCounter(g_cache),
        "Video/AGP:  " + FormatCounter(g_video),
        "Geometry:   " + FormatCounter(g_geometry),
    };
    kvplat::SetTextWindowLines(m_Window, lines);
}

void CreateMemoryWatchDialog() {
    // The settings must be loaded by now, as the default of ShowMemWatch is 0.
    if (!g_GlSettings.ShowMemWatch || g_MemoryWatch)
        return;
    auto* watch = new CMemoryWatchDialog;
    if (!watch->Create()) {
        delete watch;
        return;
    }
    // Published only once the window exists, so a failed start leaves the pointer null.
    g_MemoryWatch = watch;
}

void DestroyMemoryWatchDialog() {
    delete g_MemoryWatch;
    g_MemoryWatch = nullptr;
}
