#pragma once
// The developers' memory watch: four byte counters (system memory, texture cache,
// video/AGP, geometry), each with its highest value, and an optional small window that
// shows them ("ShowMemWatch" in gl.cfg).
#include <cstdint>
#include <string>

namespace kvplat {
struct TextWindow;
}

struct MemoryCounter {
    int64_t current = 0;
    int64_t highest = 0;
};

class CMemoryWatchDialog {
public:
    CMemoryWatchDialog() = default;
    ~CMemoryWatchDialog();
    CMemoryWatchDialog(const CMemoryWatchDialog&) = delete;
    CMemoryWatchDialog& operator=(const CMemoryWatchDialog&) = delete;

    // Each sets the counter's current value, raises its highest value when exceeded and
    // refreshes the window when there is one. They work with or without a window.
    static void SetSystemMemory(int64_t bytes);
    static void SetCacheMemory(int64_t bytes);
    static void SetVideoMemory(int64_t bytes);
    static void SetGeometryMemory(int64_t bytes);

    static MemoryCounter GetSystemMemory();
    static MemoryCounter GetCacheMemory();
    static MemoryCounter GetVideoMemory();
    static MemoryCounter GetGeometryMemory();
    // Clears all four counters (library start-up of a fresh load).
    static void ResetCounters();

    // "%d  /  %d": current, then highest.
    static std::string FormatCounter(const MemoryCounter& counter);

    // Opens the window; false when it cannot be created.
    bool Create();
    // Writes the four fields when the window is alive.
    void Refresh();
    bool HasWindow() const { return m_Window != nullptr; }

private:
    kvplat::TextWindow* m_Window = nullptr;
};

// The watch object, null when none.
extern CMemoryWatchDialog* g_MemoryWatch;

// Creates the watch when gl.cfg "ShowMemWatch" is on and none exists.
void CreateMemoryWatchDialog();
// Destroys the window and deletes the object.
void DestroyMemoryWatchDialog();
