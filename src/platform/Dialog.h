#pragma once
// Message boxes and small developer windows in place of the system's message-box call
// and modeless dialogs. Headless (or when no box can be shown) a box goes to stderr and
// to an in-memory sink that tests read.
#include <cstdint>
#include <string>
#include <vector>

namespace kvplat {

// Box kinds the callers ask for (only the icon differs on screen).
enum : uint32_t {
    MB_KIND_ERROR = 0x10,
    MB_KIND_WARNING = 0x30,
    MB_KIND_INFO = 0x40,
    MB_KIND_SYSTEMMODAL = 0x1000,
};

// Shows a modal box with one OK button; blocks until it is closed. Returns 1 (OK) once the
// box was shown or written to the sink.
int ShowMessageBox(const char* caption, const char* text, uint32_t kind);

// One box as recorded by the sink.
struct DialogRecord {
    std::string caption;
    std::string text;
    uint32_t kind = 0;
};
// Every box shown since the last clear, oldest first (recorded in every mode).
std::vector<DialogRecord> GetDialogSink();
void ClearDialogSink();

// A small always-on-top window that shows a few lines of text (developer counters).
// Returns null when no display exists or headless.
struct TextWindow;
TextWindow* CreateTextWindow(const char* caption, int x, int y, int width, int height);
// Replaces the lines and redraws; null window does nothing.
void SetTextWindowLines(TextWindow* window, const std::vector<std::string>& lines);
// True while the window exists on screen.
bool IsTextWindowAlive(const TextWindow* window);
void DestroyTextWindow(TextWindow* window);

}  // namespace kvplat
