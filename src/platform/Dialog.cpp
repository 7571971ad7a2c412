/*
 * Shows message and choice boxes through SDL, keeps a record of each, and draws a small text
 * window with a built-in pixel font. Both kinds of box are recorded first, then tried on the
 * screen, and fall back to stderr; a choice box without a screen also takes its answer from the
 * scripted queue. The record list, the queue and the observer share one mutex. The text window is
 * separate from all this: it keeps its lines, repaints them whole on each change, and holds SDL's
 * video subsystem from creation to destruction.
 */
#include "platform/Dialog.h"

#include "platform/Time.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>

namespace kvplat {
namespace {
// Guards g_sink, g_answers and g_observer; g_boxesShown is atomic and is read without it.
std::mutex g_sinkMutex;
std::vector<DialogRecord> g_sink;
std::deque<int> g_answers;
std::atomic<bool> g_boxesShown{true};
std::function<void(const DialogRecord&)> g_observer;

void Record(const char* caption, const char* text, uint32_t kind, std::vector<std::string> buttons = {}) {
    DialogRecord record{caption ? caption : "", text ? text : "", kind, std::move(buttons)};
    std::function<void(const DialogRecord&)> observer;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        g_sink.push_back(record);
        // Copied under the lock and called after it is released. An observer may itself read the
        // sink or queue an answer, which takes the same non-recursive mutex and would deadlock if
        // it were still held.
        observer = g_observer;
    }
    if (observer)
        observer(record);
}

bool MayShowOnScreen() { return g_boxesShown && !IsHeadless(); }

uint32_t SdlBoxFlags(uint32_t kind) {
    // The mask drops modifier bits such as MB_KIND_SYSTEMMODAL: 0x1030 becomes 0x30 and gets the
    // warning icon. MB_KIND_ERROR and unknown kinds take the default.
    switch (kind & 0xF0) {
    case MB_KIND_WARNING: return SDL_MESSAGEBOX_WARNING;
    case MB_KIND_INFO: return SDL_MESSAGEBOX_INFORMATION;
    default: return SDL_MESSAGEBOX_ERROR;
    }
}
}  // namespace

int ShowMessageBox(const char* caption, const char* text, uint32_t kind) {
    // Null is replaced here as well as in Record, because SDL and fprintf below use the same
    // pointers.
    if (!caption)
        caption = "";
    if (!text)
        text = "";
    Record(caption, text, kind);
    // When SDL fails to show the box, control falls through to stderr, and the result is still 1.
    if (MayShowOnScreen() && SDL_ShowSimpleMessageBox(SdlBoxFlags(kind), caption, text, nullptr) == 0)
        return 1;
    // No display to show it on: the text still reaches the user's terminal.
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return 1;
}

int ShowChoiceBox(const ChoiceBox& box) {
    std::vector<std::string> labels;
    for (const ChoiceButton& b : box.buttons)
        labels.push_back(b.label);
    // Recorded before anything is decided, so a box refused for too many buttons is in the sink
    // too. An observer called from here can still queue the answer that this box will take.
    Record(box.caption.c_str(), box.text.c_str(), box.kind, labels);
    if (box.buttons.size() > kMaxChoiceButtons) {
        std::fprintf(stderr, "[%s] a box of %zu buttons cannot be shown\n", box.caption.c_str(),
                     box.buttons.size());
        // Leaves before the queue is looked at, so a scripted answer stays there for the next box.
        return box.escapeId;
    }
    auto isButton = [&](int id) {
        for (const ChoiceButton& b : box.buttons)
            if (b.id == id)
                return true;
        return false;
    };
    if (MayShowOnScreen()) {
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (const ChoiceButton& b : box.buttons) {
            // One button gets both flags when enterId and escapeId are the same.
            Uint32 flags = 0;
            if (b.id == box.enterId)
                flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (b.id == box.escapeId)
                flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            // The label pointer refers to the caller's box, which outlives the blocking call
            // below.
            buttons.push_back({flags, b.id, b.label.c_str()});
        }
        SDL_MessageBoxData data{};
        data.flags = SdlBoxFlags(box.kind) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        data.title = box.caption.c_str();
        data.message = box.text.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        // Preset so that the result counts as closed unless SDL reports a button.
        int chosen = kChoiceClosed;
        // An SDL failure does not end the call: it goes on to the terminal text and the scripted
        // answer, as without a display.
        if (SDL_ShowMessageBox(&data, &chosen) == 0)
            return isButton(chosen) ? chosen : kChoiceClosed;
        std::fprintf(stderr, "The box cannot be shown: %s\n", SDL_GetError());
    }
    // No display: the text goes to the terminal, the answer comes from the script.
    std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
    int answer = box.escapeId;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        // The answer is taken off the queue even if it turns out not to fit this box.
        if (!g_answers.empty()) {
            answer = g_answers.front();
            g_answers.pop_front();
        }
    }
    // With buttons 1 and 2 and escapeId 2, a queued 7 becomes 2, while a queued kChoiceClosed is
    // returned as it is.
    if (answer != kChoiceClosed && !isButton(answer))
        answer = box.escapeId;
    return answer;
}

void QueueChoiceAnswer(int id) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_answers.push_back(id);
}

void ClearChoiceAnswers() {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_answers.clear();
}

size_t PendingChoiceAnswers() {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    return g_answers.size();
}

void SetDialogBoxesShown(bool shown) { g_boxesShown = shown; }

// Returns a copy made under the lock, so the caller can go through it while further boxes are
// recorded.
std::vector<DialogRecord> GetDialogSink() {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    return g_sink;
}

void ClearDialogSink() {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink.clear();
}

void SetDialogObserver(std::function<void(const DialogRecord&)> observer) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_observer = std::move(observer);
}

// ---- text window ----

namespace {
// A 3x5 pixel font of the characters the developer windows print; rows top to bottom,
// bit 2 is the left column. Lower-case letters are drawn as capitals.
struct Glyph {
    char ch;
    uint8_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {':', {0, 2, 0, 2, 0}}, {'/', {1, 1, 2, 4, 4}}, {'-', {0, 0, 7, 0, 0}}, {'.', {0, 0, 0, 0, 2}},
};
constexpr int kScale = 2;
// Three glyph columns and one blank, 8 pixels at scale 2.
constexpr int kAdvance = 4 * kScale;
// Five glyph rows and three blank ones, 16 pixels at scale 2.
constexpr int kLineHeight = 8 * kScale;

// Returns null for a character without a glyph, the space among them; Redraw then leaves its cell
// blank.
const Glyph* FindGlyph(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.ch == c)
            return &g;
    return nullptr;
}
}  // namespace

struct TextWindow {
    SDL_Window* window = nullptr;
    std::vector<std::string> lines;
};

namespace {
// Repaints everything from the stored lines. The surface is fetched on each call because SDL
// invalidates it when the window is resized.
void Redraw(TextWindow* tw) {
    SDL_Surface* surface = SDL_GetWindowSurface(tw->window);
    if (!surface)
        return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 212, 208, 200));
    const Uint32 ink = SDL_MapRGB(surface->format, 0, 0, 0);
    int y = 8;
    for (const std::string& line : tw->lines) {
        int x = 10;
        for (char c : line) {
            if (const Glyph* g = FindGlyph(c)) {
                // The mask 4 >> col runs 4, 2, 1 from left to right, so a row value of 5 inks the
                // outer two columns. Each font pixel becomes a square of kScale by kScale.
                for (int row = 0; row < 5; ++row)
                    for (int col = 0; col < 3; ++col)
                        if (g->rows[row] & (4 >> col)) {
                            SDL_Rect px{x + col * kScale, y + row * kScale, kScale, kScale};
                            // Text that runs past the window's edge needs no check here, since
                            // SDL_FillRect clips to the surface.
                            SDL_FillRect(surface, &px, ink);
                        }
            }
            // Advances for characters without a glyph too, so that columns stay aligned.
            x += kAdvance;
        }
        y += kLineHeight;
    }
    SDL_UpdateWindowSurface(tw->window);
}
}  // namespace

TextWindow* CreateTextWindow(const char* caption, int x, int y, int width, int height) {
    if (IsHeadless())
        return nullptr;
    // SDL counts these initialisations. Each window holds one, given back just below if creation
    // fails and otherwise in DestroyTextWindow.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    SDL_Window* w = SDL_CreateWindow(caption ? caption : "", x, y, width, height,
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!w) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto* tw = new TextWindow;
    tw->window = w;
    // There are no lines yet, so this paints only the background.
    Redraw(tw);
    return tw;
}

void SetTextWindowLines(TextWindow* window, const std::vector<std::string>& lines) {
    if (!window || !window->window)
        return;
    window->lines = lines;
    // Lets SDL handle pending window events; without regular pumping the desktop may treat the
    // window as not responding. SDL requires this on the thread that initialised video.
    SDL_PumpEvents();
    Redraw(window);
}

bool IsTextWindowAlive(const TextWindow* window) {
    return window && window->window && SDL_GetWindowID(window->window) != 0;
}

void DestroyTextWindow(TextWindow* window) {
    if (!window)
        return;
    if (window->window) {
        // The window goes before the subsystem, because the last quit shuts video down.
        SDL_DestroyWindow(window->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    delete window;
}

}  // namespace kvplat
