#pragma once
// Message boxes and small developer windows in place of the system's message-box call
// and modeless dialogs. Headless (or when no box can be shown) a box goes to stderr and
// to an in-memory sink that tests read.
#include <cstdint>
#include <functional>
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

// A box with buttons of the caller's: a caption, a text and its buttons (left to right);
// Enter chooses one, Escape another. On a display it is a system message box; headless (or
// when none can be shown) it is recorded in the sink and answered from the queue of scripted
// answers, or by its Escape button when none is queued.
struct ChoiceButton {
    int id = 0;
    std::string label;
};
struct ChoiceBox {
    std::string caption;
    std::string text;
    std::vector<ChoiceButton> buttons;
    int enterId = 0;
    int escapeId = 0;
    uint32_t kind = MB_KIND_INFO;
};
// The most buttons a box can have (the system's message box holds no more); a box with more is
// not shown and answers as Escape.
constexpr size_t kMaxChoiceButtons = 8;
// The result when the box was closed by its window's close button (button ids are >= 0).
constexpr int kChoiceClosed = -1;
// Shows the box and blocks until it is answered; the chosen button's id or kChoiceClosed.
int ShowChoiceBox(const ChoiceBox& box);
// Scripted answers for the boxes shown without a display, taken one per box in order: a
// button id or kChoiceClosed. An answer that is no button of its box counts as Escape.
void QueueChoiceAnswer(int id);
void ClearChoiceAnswers();
size_t PendingChoiceAnswers();

// Off: boxes are never put on the screen, even with a display; they go to stderr and the
// sink, and choice boxes take scripted answers (programs that run without a person).
void SetDialogBoxesShown(bool shown);

// One box as recorded by the sink; the button labels of a choice box.
struct DialogRecord {
    std::string caption;
    std::string text;
    uint32_t kind = 0;
    std::vector<std::string> buttons;
};
// Every box shown since the last clear, oldest first (recorded in every mode).
std::vector<DialogRecord> GetDialogSink();
void ClearDialogSink();
// Called with each box as it is recorded, before it shows (tests see what else holds then);
// an empty function removes it.
void SetDialogObserver(std::function<void(const DialogRecord&)> observer);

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
