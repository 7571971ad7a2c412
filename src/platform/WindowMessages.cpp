/*
 * Turns SDL events, injected events, quit signals and timers into a queue of messages in the
 * manner of the Windows API. Gather collects the raw events and Translate either queues messages
 * or, for focus, size and moves, sends them to the window at once. Loops then take messages with
 * PeekWindowMessage and hand them to DispatchWindowMessage. All of it shares one MessageState
 * without a lock, so it must stay on one thread; only the quit flag is atomic, as a signal handler
 * sets it. Handlers run during Gather may call back into these functions.
 */
#include "platform/WindowMessages.h"

#include "platform/InputScript.h"

#include "platform/DisplayInternal.h"
#include "platform/Time.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <deque>
#include <string>
#include <vector>

namespace kvplat {
namespace {

// What happened, from SDL or from a test, before it becomes messages.
struct RawEvent {
    enum Kind { Key, Text, Pointer, Button, Focus, Expose, Close, Move, Resize, Quit } kind = Quit;
    DisplayWindow* window = nullptr;
    uint32_t vk = 0;  // keys and buttons
    // For focus events: true when the focus was gained.
    bool down = false;
    bool repeat = false;
    bool extended = false;
    bool altGr = false;  // the key that types the third level: never a system Alt
    bool hasPos = false;
    int32_t x = 0;  // pointer and buttons: frame pixels; moves: the window's position
    int32_t y = 0;
    std::string text;  // UTF-8
};

// A repeating timer. The due time is a TimeGetTime reading that may wrap, so it is compared by
// signed difference and not by size.
struct WindowTimer {
    DisplayWindow* window = nullptr;
    uint32_t id = 0;
    uint32_t period = 0;
    uint32_t due = 0;
};

// The number lets later text find its key-down again, even after other messages were added or
// removed around it.
struct QueuedMessage {
    WindowMessage msg;
    uint64_t seq = 0;
};

// Never given to a message, because nextSeq starts at 1.
constexpr uint64_t kNoSeq = 0;

struct MessageState {
    std::deque<QueuedMessage> queue;
    // Waits here until the next Gather, so injecting never runs a window's handler.
    std::vector<RawEvent> injected;
    std::vector<WindowTimer> timers;
    uint64_t nextSeq = 1;
    // Kept apart from the queue so that WM_QUIT is delivered only once the queue is empty.
    bool quitPending = false;
    int32_t quitCode = 0;
    // By virtual-key code, as of the last event translated; it can be ahead of the messages the
    // game has taken.
    bool held[256] = {};
    uint32_t systemAlt = 0;  // the Alt keys held that make system keys (bit 0 left, bit 1 right)
    bool swallowReturn = false;
    uint64_t lastKeyDown = kNoSeq;  // the key-down that text typed now belongs to
    uint32_t buttons = 0;           // MK_ flags of the buttons held
    DisplayWindow* pointerWindow = nullptr;
    int32_t pointerX = -1;
    int32_t pointerY = -1;
    // The last key-down dispatched and its character, for KeyDownChar.
    uint32_t dispatchedVk = 0;
    uint8_t dispatchedChar = 0;
    bool screenSaverOn = true;
    // Until a choice has been made, ApplyScreenSaver leaves SDL's own setting alone.
    bool screenSaverSet = false;
};

MessageState& State() {
    static MessageState state;
    return state;
}

std::atomic<bool> g_signalQuit{false};
struct sigaction g_oldInt, g_oldTerm;
bool g_signalsInstalled = false;

// Does nothing but store the flag, since little else is allowed in a signal handler; Gather picks
// it up.
void OnQuitSignal(int) { g_signalQuit.store(true); }

intptr_t Lparam(uint32_t bits) { return static_cast<intptr_t>(bits); }
intptr_t PointLparam(int32_t x, int32_t y) {
    // Packs x into the low and y into the high 16 bits: (10, 20) gives 0x0014000A. A coordinate of
    // -1 becomes 0xFFFF, which the reader must sign-extend.
    return Lparam((uint32_t(x) & 0xFFFFu) | ((uint32_t(y) & 0xFFFFu) << 16));
}

// Stamps the message with the present time and returns its number, which TranslateKey keeps to
// attach text later.
uint64_t Queue(DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam, uint8_t text = 0) {
    MessageState& s = State();
    QueuedMessage q;
    q.msg.window = window;
    q.msg.message = message;
    q.msg.wParam = wParam;
    q.msg.lParam = lParam;
    q.msg.time = TimeGetTime();
    q.msg.text = text;
    q.seq = s.nextSeq++;
    s.queue.push_back(q);
    return q.seq;
}

// Relies on the move and button messages having consecutive codes.
bool IsMouseMessage(uint32_t message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK; }

uint32_t MouseFlags() {
    const MessageState& s = State();
    // Built from the state at the time of queueing, so callers update the buttons before asking.
    return s.buttons | (s.held[VK_SHIFT] ? MK_SHIFT : 0u) | (s.held[VK_CONTROL] ? MK_CONTROL : 0u);
}

// The character a key types on its own when no text arrives for it (as the system's
// translation gives for these keys).
uint8_t ControlChar(uint32_t vk) {
    switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: return 0;
    }
}

void MovePointer(DisplayWindow* window, int32_t x, int32_t y) {
    MessageState& s = State();
    // A repeated position makes no message.
    if (window == s.pointerWindow && x == s.pointerX && y == s.pointerY)
        return;
    // Must be worked out before pointerWindow is overwritten.
    const bool entered = window != s.pointerWindow;
    s.pointerWindow = window;
    s.pointerX = x;
    s.pointerY = y;
    if (IsMemoryWindow(window)) {
        window->cursorX = x;
        window->cursorY = y;
    }
    if (entered && window && window->followsSize)
        SendWindowMessage(window, WM_NCHITTEST, 0, PointLparam(x, y));
    // Moves not yet taken coalesce into one, as the system's queue does.
    if (!s.queue.empty() && s.queue.back().msg.message == WM_MOUSEMOVE &&
        s.queue.back().msg.window == window) {
        // Only the newest message is merged, so a move never slips ahead of or behind a click or
        // key queued between two moves.
        s.queue.back().msg.lParam = PointLparam(x, y);
        s.queue.back().msg.wParam = MouseFlags();
        return;
    }
    Queue(window, WM_MOUSEMOVE, MouseFlags(), PointLparam(x, y));
}

// Turns one key event into a key message, keeping the held keys and Alt state up to date. The
// order matters: Alt's bit is set before the test for a system key and cleared after it, so both
// the press and the release of Alt itself count as system keys.
void TranslateKey(const RawEvent& e) {
    MessageState& s = State();
    // Keeps the index inside the 256 entries of held; code 0 means a key without a mapping.
    const uint32_t vk = e.vk & 0xFFu;
    if (vk == 0)
        return;
    // A repeat counts only if the key is known to be down; otherwise it is treated as a first
    // press.
    const bool repeat = e.down && e.repeat && s.held[vk];
    // Left and right Alt have a bit each, so releasing one while the other is held leaves Alt in
    // force.
    const uint32_t altBit = e.extended ? 2u : 1u;
    if (vk == VK_MENU && !e.altGr) {
        if (e.down)
            s.systemAlt |= altBit;
    }
    // With Ctrl held, Alt makes no system keys, because Ctrl+Alt stands for AltGr on Windows.
    const bool alt = s.systemAlt != 0 && !s.held[VK_CONTROL];
    if (vk == VK_MENU && !e.altGr && !e.down)
        s.systemAlt &= ~altBit;
    // Set before the returns below, so a swallowed Return still has the right held state.
    s.held[vk] = e.down;
    // Any key event, even a release, ends the wait of an earlier key-down for its text.
    s.lastKeyDown = kNoSeq;

    // Alt+Enter switches between the window and full screen; the game never sees it.
    if (vk == VK_RETURN && e.down && alt) {
        // Auto-repeat must not toggle again, or holding the keys would make the window flicker
        // between both modes.
        if (!repeat && e.window)
            SetWindowFullScreen(e.window, !IsWindowFullScreen(e.window));
        // The matching release is swallowed as well, even if Alt was let go first; the game would
        // otherwise see a key-up without a key-down.
        s.swallowReturn = true;
        return;
    }
    if (vk == VK_RETURN && !e.down && s.swallowReturn) {
        s.swallowReturn = false;
        return;
    }

    const bool system = vk == VK_F10 || alt;
    // The bit layout of a Windows key message: the repeat count in the low 16 bits, bit 24 for
    // extended keys, bit 29 for Alt.
    uint32_t bits = 1u | (e.extended ? 1u << 24 : 0u) | (alt ? 1u << 29 : 0u);
    if (repeat)
        bits = (bits & ~0xFFFFu) | 2u | (1u << 30);  // an auto-repeat counts above 1
    // A release has the previous-state and transition bits set: a plain key-up carries 0xC0000001.
    if (!e.down)
        bits |= (1u << 30) | (1u << 31);
    const uint32_t message =
        e.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Keys such as Return and Escape get their character here, as no text event may follow; other
    // key-downs start with 0 and may be given one by TranslateText.
    const uint64_t seq = Queue(e.window, message, vk, Lparam(bits), e.down ? ControlChar(vk) : 0);
    if (e.down)
        s.lastKeyDown = seq;
}

// Gives typed text to the key-down that caused it, by writing the character into the message still
// waiting in the queue. What finds no such message becomes a VK_PACKET press and release of its
// own. If "ab" arrives after one key-down, "a" goes to that key and "b" to a packet pair.
void TranslateText(const RawEvent& e) {
    MessageState& s = State();
    uint8_t chars[64];
    // Takes at most 64 characters from one event; those CP1252 cannot express are left out.
    const uint32_t n = Utf8ToCp1252(e.text.c_str(), chars, sizeof(chars));
    for (uint32_t i = 0; i < n; ++i) {
        QueuedMessage* owner = nullptr;
        if (s.lastKeyDown != kNoSeq)
            for (QueuedMessage& q : s.queue)
                if (q.seq == s.lastKeyDown && q.msg.text == 0)
                    owner = &q;
        // Cleared after the first character, so one key-down owns one at most.
        s.lastKeyDown = kNoSeq;
        if (owner) {
            owner->msg.text = chars[i];
            continue;
        }
        // Text that no key-down of its own typed (an input method, a second character).
        Queue(e.window, WM_KEYDOWN, VK_PACKET, Lparam(1u), chars[i]);
        Queue(e.window, WM_KEYUP, VK_PACKET, Lparam(1u | (1u << 30) | (1u << 31)));
    }
}

void TranslateButton(const RawEvent& e) {
    MessageState& s = State();
    // The move goes first, so the game hears of the new position before the click made there.
    if (e.hasPos)
        MovePointer(e.window, e.x, e.y);
    uint32_t flag, downMsg;
    switch (e.vk) {
    case VK_LBUTTON: flag = MK_LBUTTON, downMsg = WM_LBUTTONDOWN; break;
    case VK_RBUTTON: flag = MK_RBUTTON, downMsg = WM_RBUTTONDOWN; break;
    case VK_MBUTTON: flag = MK_MBUTTON, downMsg = WM_MBUTTONDOWN; break;
    // Other buttons make no message, though the pointer has moved.
    default: return;
    }
    // Changed before MouseFlags is read below: a press reports its own button as held, a release
    // does not.
    if (e.down)
        s.buttons |= flag;
    else
        s.buttons &= ~flag;
    // A position known from another window says nothing about this one, so the corner is used. The
    // max below covers the -1 the position starts with.
    const int32_t x = s.pointerWindow == e.window ? s.pointerX : 0;
    const int32_t y = s.pointerWindow == e.window ? s.pointerY : 0;
    // Each button's up code directly follows its down code, hence the + 1.
    Queue(e.window, e.down ? downMsg : downMsg + 1, MouseFlags(),
          PointLparam(std::max(x, 0), std::max(y, 0)));
}

void Translate(const RawEvent& e) {
    MessageState& s = State();
    // A handler run for an earlier event of the same batch may have destroyed the window; those
    // events are in a local list that DropWindowMessages cannot reach.
    if (e.kind != RawEvent::Quit && !IsLiveWindow(e.window))
        return;
    switch (e.kind) {
    case RawEvent::Key: TranslateKey(e); break;
    case RawEvent::Text: TranslateText(e); break;
    case RawEvent::Pointer: MovePointer(e.window, e.x, e.y); break;
    case RawEvent::Button: TranslateButton(e); break;
    case RawEvent::Focus:
        // Sent at once, in the system's order, so no loop that drops messages loses them.
        if (e.down) {
            SendWindowMessage(e.window, WM_ACTIVATEAPP, 1, 0);
            SendWindowMessage(e.window, WM_ACTIVATE, WA_ACTIVE, 0);
        } else {
            SendWindowMessage(e.window, WM_ACTIVATE, WA_INACTIVE, 0);
            SendWindowMessage(e.window, WM_ACTIVATEAPP, 0, 0);
        }
        break;
    case RawEvent::Expose:
        // The picture is put back at once, without waiting for the game to handle WM_PAINT.
        RenderWindowFrame(e.window);
        // One waiting WM_PAINT per window is enough, however many exposes arrive.
        for (const QueuedMessage& q : s.queue)
            if (q.msg.message == WM_PAINT && q.msg.window == e.window)
                return;
        Queue(e.window, WM_PAINT, 0, 0);
        break;
    case RawEvent::Resize:
        // Only windows whose client area follows the real size take it over. Equal or non-positive
        // sizes send no WM_SIZE.
        if (e.window->followsSize && e.x > 0 && e.y > 0 &&
            (e.x != e.window->clientWidth || e.y != e.window->clientHeight)) {
            e.window->clientWidth = e.x;
            e.window->clientHeight = e.y;
            SendWindowMessage(e.window, WM_SIZE, 0, PointLparam(e.x, e.y));
        }
        // Drawn again for the other windows too, as the picture's place in the window depends on
        // the window's size.
        RenderWindowFrame(e.window);
        break;
    case RawEvent::Move: SendWindowMessage(e.window, WM_MOVE, 0, PointLparam(e.x, e.y)); break;
    // Only a request: the window stays until something handles the message.
    case RawEvent::Close: Queue(e.window, WM_CLOSE, 0, 0); break;
    case RawEvent::Quit: PostQuitMessage(0); break;
    }
}

DisplayWindow* FindSdlWindow(uint32_t id) {
    for (DisplayWindow* w : LiveWindows())
        if (w->sdlWindow && SDL_GetWindowID(w->sdlWindow) == id)
            return w;
    return nullptr;
}

// The virtual-key code of an SDL key: letters and punctuation as the layout places them
// (letters by their position where the layout has a non-Latin letter), digits and everything
// else by position.
uint32_t VirtualKeyOf(int32_t scanCode, int32_t keyCode, bool* extended, bool* altGr) {
    *extended = false;
    *altGr = false;
    const SDL_Keycode code = keyCode;
    // The layout's letter wins over the position: on a French keyboard the key at the Q position
    // types "a" and gives 'A'.
    if (code >= SDLK_a && code <= SDLK_z)
        return uint32_t('A' + (code - SDLK_a));
    const auto sc = SDL_Scancode(scanCode);
    // Codes from 0x80 up to SDL's scan-code flag 0x40000000 are characters outside ASCII. On a
    // Russian layout the key at the A position types U+0444 and still gives 'A'.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z && code >= 0x80 && code < 0x40000000)
        return uint32_t('A' + (sc - SDL_SCANCODE_A));
    // By position, so a French keyboard's top row gives digits although it types other signs
    // unshifted. SDL places 0 after 9, so it needs its own case.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return uint32_t('1' + (sc - SDL_SCANCODE_1));
    if (sc == SDL_SCANCODE_0)
        return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return VK_F1 + uint32_t(sc - SDL_SCANCODE_F1);
    // The keypad runs from 1 to 9 as well, with KP_0 handled further down.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + uint32_t(sc - SDL_SCANCODE_KP_1);
    switch (code) {  // punctuation as the layout places it
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
    default: break;
    }
    // Reached when the layout places none of the signs above on the key: a German "ö" at the
    // semicolon position becomes VK_OEM_1.
    switch (sc) {
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT: return VK_MENU;
    default: break;
    }
    *extended = true;
    // The flag set above holds for this whole group. It is what tells keypad Enter from Return and
    // right Ctrl from left, which share a code; a new plain key belongs in the switch before it.
    switch (sc) {
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_RALT:
        // Where this key types the third level of the layout, it is no Alt for system keys.
        *altGr = code == SDLK_MODE;
        return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    // TranslateKey ignores code 0, so unlisted keys make no message.
    default: return 0;
    }
}

// The pointer position of a window point, in frame pixels.
void SdlPointToFrame(DisplayWindow* w, int32_t wx, int32_t wy, int32_t* fx, int32_t* fy) {
    int ww = 0, wh = 0;
    // Asked anew for each point, as the window may have been resized since the last one.
    SDL_GetWindowSize(w->sdlWindow, &ww, &wh);
    int32_t cw = 0, ch = 0;
    VisibleSize(w, &cw, &ch);
    WindowToFramePoint(ww, wh, cw, ch, wx, wy, fx, fy);
}

void PollSdl(std::vector<RawEvent>* out) {
    bool any = false;
    for (DisplayWindow* w : LiveWindows())
        any = any || w->sdlWindow != nullptr;
    // Without an SDL window there is nothing to poll, and SDL may not even be set up.
    if (!any || IsHeadless())
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        RawEvent r;
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            r.kind = RawEvent::Key;
            r.window = FindSdlWindow(e.key.windowID);
            r.vk = VirtualKeyOf(e.key.keysym.scancode, e.key.keysym.sym, &r.extended, &r.altGr);
            r.down = e.type == SDL_KEYDOWN;
            r.repeat = e.key.repeat != 0;
            break;
        case SDL_TEXTINPUT:
            r.kind = RawEvent::Text;
            r.window = FindSdlWindow(e.text.windowID);
            r.text = e.text.text;
            break;
        case SDL_MOUSEMOTION:
            r.kind = RawEvent::Pointer;
            r.window = FindSdlWindow(e.motion.windowID);
            // Conversion needs a window; an event whose window is gone keeps position 0, 0.
            if (r.window)
                SdlPointToFrame(r.window, e.motion.x, e.motion.y, &r.x, &r.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            r.kind = RawEvent::Button;
            r.window = FindSdlWindow(e.button.windowID);
            // Buttons other than these three become 0, which TranslateButton drops after moving
            // the pointer.
            r.vk = e.button.button == SDL_BUTTON_LEFT     ? VK_LBUTTON
                   : e.button.button == SDL_BUTTON_RIGHT  ? VK_RBUTTON
                   : e.button.button == SDL_BUTTON_MIDDLE ? VK_MBUTTON
                                                          : 0u;
            r.down = e.type == SDL_MOUSEBUTTONDOWN;
            r.hasPos = r.window != nullptr;
            if (r.window)
                SdlPointToFrame(r.window, e.button.x, e.button.y, &r.x, &r.y);
            break;
        case SDL_WINDOWEVENT:
            r.window = FindSdlWindow(e.window.windowID);
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: r.kind = RawEvent::Focus, r.down = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: r.kind = RawEvent::Focus, r.down = false; break;
            case SDL_WINDOWEVENT_EXPOSED: r.kind = RawEvent::Expose; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                r.kind = RawEvent::Resize, r.x = e.window.data1, r.y = e.window.data2;
                break;
            case SDL_WINDOWEVENT_MOVED:
                r.kind = RawEvent::Move, r.x = e.window.data1, r.y = e.window.data2;
                break;
            case SDL_WINDOWEVENT_CLOSE: r.kind = RawEvent::Close; break;
            // Continues the polling loop, so no half-filled event is added.
            default: continue;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The textures' pixels are gone while presents send only what changed.
            ReloadWindowTextures();
            continue;
        default:
            // SDL_QUIT only follows the close of the last window, which is WM_CLOSE already;
            // the quit signals are the layer's own.
            continue;
        }
        out->push_back(std::move(r));
    }
}

// Takes what happened since the last call into the queue.
void Gather() {
    PlayScriptEvents();
    MessageState& s = State();
    // Exchanging resets the flag, so one signal causes one quit.
    if (g_signalQuit.exchange(false))
        s.quitPending = true;
    std::vector<RawEvent> events;
    // Taken out first: a handler run by Translate may inject more, which then waits for the next
    // call instead of growing the list being walked.
    events.swap(s.injected);
    // Added after the injected events, which are therefore translated first.
    PollSdl(&events);
    for (const RawEvent& e : events)
        Translate(e);
    // Timers that are due; one waiting message per timer, as the system's timers have it.
    const uint32_t now = TimeGetTime();
    for (WindowTimer& t : s.timers) {
        // The signed difference keeps the comparison right when the 32-bit clock wraps between now
        // and the due time.
        if (static_cast<int32_t>(now - t.due) < 0)
            continue;
        // Counted from now, so missed periods are not made up: a 100 ms timer due at 1000 and seen
        // at 1350 fires once and is next due at 1450.
        t.due = now + t.period;
        bool waiting = false;
        for (const QueuedMessage& q : s.queue)
            waiting =
                waiting || (q.msg.message == WM_TIMER && q.msg.window == t.window && q.msg.wParam == t.id);
        if (!waiting)
            Queue(t.window, WM_TIMER, t.id, 0);
    }
}

void InjectEvent(RawEvent e) { State().injected.push_back(std::move(e)); }

RawEvent MakeEvent(RawEvent::Kind kind, DisplayWindow* window) {
    RawEvent e;
    e.kind = kind;
    e.window = window;
    return e;
}

}  // namespace

// --- the queue ---

bool PeekWindowMessage(WindowMessage* message, uint32_t removeFlags) {
    MessageState& s = State();
    Gather();
    if (!s.queue.empty()) {
        // Without PM_REMOVE the message stays in front, and the next call returns it again.
        if (message)
            *message = s.queue.front().msg;
        if (removeFlags & PM_REMOVE)
            s.queue.pop_front();
        return true;
    }
    // Looked at only with an empty queue, so everything queued before the quit is still delivered.
    if (!s.quitPending)
        return false;
    if (message) {
        *message = WindowMessage{};
        message->message = WM_QUIT;
        message->wParam = uintptr_t(uint32_t(s.quitCode));
        message->time = TimeGetTime();
    }
    // A plain look leaves the quit pending for the call that removes it.
    if (removeFlags & PM_REMOVE)
        s.quitPending = false;
    return true;
}

intptr_t DispatchWindowMessage(const WindowMessage* message) {
    // The window may have been destroyed since the message was taken out of the queue.
    if (!message || !IsLiveWindow(message->window))
        return 0;
    MessageState& s = State();
    if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) {
        // Stored before sending, because the window's handler asks KeyDownChar while it handles
        // the key.
        s.dispatchedVk = uint32_t(message->wParam);
        s.dispatchedChar = message->text;
    }
    return SendWindowMessage(message->window, message->message, message->wParam, message->lParam);
}

void PostWindowMessage(DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // A quit goes to the flag and not into the queue, so it waits behind messages posted after it
    // as well. The window is ignored.
    if (message == WM_QUIT)
        PostQuitMessage(int32_t(wParam));
    else
        Queue(window, message, wParam, lParam);
}

void PostQuitMessage(int32_t exitCode) {
    State().quitPending = true;
    // With several calls before delivery, the last exit code counts.
    State().quitCode = exitCode;
}

bool IsQuitPending() {
    // Gathers first so that a new signal is noticed; nothing is taken out, so the quit is still
    // delivered later.
    Gather();
    const MessageState& s = State();
    return s.quitPending || std::any_of(s.queue.begin(), s.queue.end(),
                                        [](const QueuedMessage& m) { return m.msg.message == WM_QUIT; });
}

void FlushMouseMessages() {
    Gather();
    auto& q = State().queue;
    // Removes clicks as well as moves. The held buttons and pointer position stay as translated,
    // so a later message still reports them rightly.
    q.erase(std::remove_if(q.begin(), q.end(),
                           [](const QueuedMessage& m) { return IsMouseMessage(m.msg.message); }),
            q.end());
}

// Resets input, timers and quit state. The message numbers run on and the screen saver choice is
// kept. As no window has the pointer afterwards, clicks report 0, 0 until it moves again.
void ClearWindowMessages() {
    MessageState& s = State();
    s.queue.clear();
    s.injected.clear();
    s.timers.clear();
    s.quitPending = false;
    s.lastKeyDown = kNoSeq;
    std::fill(std::begin(s.held), std::end(s.held), false);
    s.systemAlt = 0;
    s.swallowReturn = false;
    s.buttons = 0;
    s.pointerWindow = nullptr;
    s.dispatchedVk = 0;
    s.dispatchedChar = 0;
    g_signalQuit.store(false);
}

// For a window that is going away: its messages, injected events and timers all hold its pointer
// and must not outlive it. A pending quit belongs to no window and stays.
void DropWindowMessages(DisplayWindow* window) {
    MessageState& s = State();
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                 [window](const QueuedMessage& m) { return m.msg.window == window; }),
                  s.queue.end());
    s.injected.erase(std::remove_if(s.injected.begin(), s.injected.end(),
                                    [window](const RawEvent& e) { return e.window == window; }),
                     s.injected.end());
    std::erase_if(s.timers, [window](const WindowTimer& t) { return t.window == window; });
    if (s.pointerWindow == window)
        s.pointerWindow = nullptr;
}

// Runs until nothing is waiting, even after a close or quit, and returns false if either was seen.
// WM_CLOSE is still dispatched, so the window's handler gets its say too.
bool PumpWindowMessages() {
    bool keepRunning = true;
    WindowMessage m;
    while (PeekWindowMessage(&m, PM_REMOVE)) {
        if (m.message == WM_QUIT || m.message == WM_CLOSE)
            keepRunning = false;
        DispatchWindowMessage(&m);
    }
    return keepRunning;
}

// --- timers ---

uint32_t SetWindowTimer(DisplayWindow* window, uint32_t id, uint32_t periodMs) {
    if (!IsLiveWindow(window) || id == 0 || periodMs == 0)
        return 0;
    MessageState& s = State();
    // Setting an id again replaces its timer and drops a tick of the old one still waiting; the
    // new period starts now.
    KillWindowTimer(window, id);
    s.timers.push_back({window, id, periodMs, TimeGetTime() + periodMs});
    return id;
}

bool KillWindowTimer(DisplayWindow* window, uint32_t id) {
    MessageState& s = State();
    const size_t before = s.timers.size();
    std::erase_if(s.timers, [&](const WindowTimer& t) { return t.window == window && t.id == id; });
    // Without this a tick queued earlier would reach the window after its timer was killed.
    std::erase_if(s.queue, [&](const QueuedMessage& q) {
        return q.msg.message == WM_TIMER && q.msg.window == window && q.msg.wParam == id;
    });
    // Tells whether a timer was removed; dropping a waiting message alone does not count.
    return s.timers.size() != before;
}

// --- keys and text ---

uint32_t DesktopKeyToVirtualKey(int32_t scanCode, int32_t keyCode, bool* extended, bool* thirdLevel) {
    // Locals are passed because VirtualKeyOf writes both flags unconditionally, while callers here
    // may pass null.
    bool e = false, t = false;
    const uint32_t vk = VirtualKeyOf(scanCode, keyCode, &e, &t);
    if (extended)
        *extended = e;
    if (thirdLevel)
        *thirdLevel = t;
    return vk;
}

uint8_t KeyDownChar(uint32_t virtualKey) {
    const MessageState& s = State();
    // Answers only for the key-down dispatched last; for other keys there is no character to give.
    return s.dispatchedVk == virtualKey ? s.dispatchedChar : 0;
}

// The second argument is ignored: the character was settled when the text arrived.
int KeyToChar(uint32_t virtualKey, uint32_t) { return KeyDownChar(virtualKey); }

// The state as of the last Gather; this call takes in no new events.
bool IsKeyHeld(uint32_t virtualKey) { return State().held[virtualKey & 0xFFu]; }

uint32_t Utf8ToCp1252(const char* utf8, uint8_t* out, uint32_t outSize) {
    // The code points of CP1252's 0x80..0x9F (0 where it has none).
    static const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (!utf8 || !out)
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(utf8);
    uint32_t n = 0;
    // Stops at the closing zero or when out is full. The output gets no closing zero; the returned
    // count is its length.
    while (*p && n < outSize) {
        uint32_t cp;
        int extra;
        if (*p < 0x80)
            cp = *p, extra = 0;
        else if ((*p & 0xE0) == 0xC0)
            cp = *p & 0x1Fu, extra = 1;
        else if ((*p & 0xF0) == 0xE0)
            cp = *p & 0x0Fu, extra = 2;
        else if ((*p & 0xF8) == 0xF0)
            cp = *p & 0x07u, extra = 3;
        else {
            ++p;  // a stray continuation byte or no UTF-8 at all
            continue;
        }
        ++p;
        bool whole = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The closing zero fails this test too, so a sequence cut off by the end never reads
            // past it. The byte that broke the sequence is not skipped but read again as a new
            // start.
            if ((*p & 0xC0) != 0x80) {
                whole = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3Fu);
        }
        if (!whole)
            continue;
        uint32_t byte = 0x100;  // none
        // These code points equal their CP1252 bytes; 0x80 to 0x9F do not and must be found in the
        // table.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
            byte = cp;
        else
            for (uint32_t i = 0; i < 32; ++i)
                if (kHigh[i] != 0 && kHigh[i] == cp)
                    byte = 0x80 + i;
        // Characters without a byte are left out, not replaced, so the result can be shorter than
        // the text.
        if (byte < 0x100 && byte != 0)
            out[n++] = uint8_t(byte);
    }
    return n;
}

// --- the pointer ---

DisplayRect LetterboxArea(int32_t windowWidth, int32_t windowHeight, int32_t frameWidth,
                          int32_t frameHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return {};
    int64_t w = windowWidth, h = windowHeight;
    // Compares the two aspect ratios by cross-multiplying in 64 bits, without rounding. For a
    // 640x480 frame in a 1920x1080 window, 921600 > 691200, so the width becomes 1440 and the area
    // runs from 240 to 1680.
    if (int64_t(windowWidth) * frameHeight > int64_t(windowHeight) * frameWidth)
        w = int64_t(windowHeight) * frameWidth / frameHeight;  // bars left and right
    else
        h = int64_t(windowWidth) * frameHeight / frameWidth;  // bars above and below
    const int32_t left = int32_t((windowWidth - w) / 2);
    const int32_t top = int32_t((windowHeight - h) / 2);
    return {left, top, left + int32_t(w), top + int32_t(h)};
}

void WindowToFramePoint(int32_t windowWidth, int32_t windowHeight, int32_t frameWidth, int32_t frameHeight,
                        int32_t wx, int32_t wy, int32_t* fx, int32_t* fy) {
    const DisplayRect a = LetterboxArea(windowWidth, windowHeight, frameWidth, frameHeight);
    int32_t x = 0, y = 0;
    // An empty area would divide by zero; the result is then 0, 0.
    if (a.right > a.left && a.bottom > a.top) {
        // Points in the bars are pulled to the nearest edge of the picture. With the area from 240
        // to 1680 and a 640-wide frame, window x 100 gives 0 and 960 gives 720 * 640 / 1440 = 320.
        const int64_t dx = std::clamp<int64_t>(int64_t(wx) - a.left, 0, a.right - a.left - 1);
        const int64_t dy = std::clamp<int64_t>(int64_t(wy) - a.top, 0, a.bottom - a.top - 1);
        x = int32_t(std::min<int64_t>(dx * frameWidth / (a.right - a.left), frameWidth - 1));
        y = int32_t(std::min<int64_t>(dy * frameHeight / (a.bottom - a.top), frameHeight - 1));
    }
    if (fx)
        *fx = x;
    if (fy)
        *fy = y;
}

void FrameToWindowPoint(int32_t windowWidth, int32_t windowHeight, int32_t frameWidth, int32_t frameHeight,
                        int32_t fx, int32_t fy, int32_t* wx, int32_t* wy) {
    const DisplayRect a = LetterboxArea(windowWidth, windowHeight, frameWidth, frameHeight);
    int32_t x = 0, y = 0;
    if (a.right > a.left && a.bottom > a.top) {
        const int64_t cx = std::clamp<int64_t>(fx, 0, frameWidth - 1);
        const int64_t cy = std::clamp<int64_t>(fy, 0, frameHeight - 1);
        // Aims at the middle of the frame pixel, so that converting back does not slip to its
        // neighbour when the picture is enlarged: x 320 gives 240 + 641 * 1440 / 1280 = 961, which
        // maps back to 320.
        x = a.left + int32_t((2 * cx + 1) * (a.right - a.left) / (2 * int64_t(frameWidth)));
        y = a.top + int32_t((2 * cy + 1) * (a.bottom - a.top) / (2 * int64_t(frameHeight)));
    }
    if (wx)
        *wx = x;
    if (wy)
        *wy = y;
}

// --- the screen saver ---

bool IsScreenSaverEnabled() {
    // SDL is asked only when its video part is running; otherwise the remembered choice is the
    // answer.
    if (!IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO))
        return SDL_IsScreenSaverEnabled() == SDL_TRUE;
    return State().screenSaverOn;
}

void SetScreenSaverEnabled(bool on) {
    // Remembered first, so a choice made before SDL's video starts can be carried out by a later
    // ApplyScreenSaver.
    State().screenSaverOn = on;
    State().screenSaverSet = true;
    ApplyScreenSaver();
}

void ApplyScreenSaver() {
    const MessageState& s = State();
    if (!s.screenSaverSet || IsHeadless() || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    if (s.screenSaverOn)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// --- quit signals ---

void InstallQuitSignals() {
    // A second install would save this layer's own handler as the old one, and RestoreQuitSignals
    // could no longer bring back the original.
    if (g_signalsInstalled)
        return;
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_oldInt);
    sigaction(SIGTERM, &action, &g_oldTerm);
    g_signalsInstalled = true;
}

void RestoreQuitSignals() {
    // Without a prior install the saved actions are unset and must not be put in force.
    if (!g_signalsInstalled)
        return;
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    g_signalsInstalled = false;
}

// --- synthetic events ---

void InjectKey(DisplayWindow* window, uint32_t virtualKey, bool down) {
    RawEvent e = MakeEvent(RawEvent::Key, window);
    e.vk = virtualKey;
    e.down = down;
    InjectEvent(std::move(e));
}

void InjectKeyRepeat(DisplayWindow* window, uint32_t virtualKey) {
    RawEvent e = MakeEvent(RawEvent::Key, window);
    e.vk = virtualKey;
    // Becomes a repeat only if the key is already held when translated, so inject a press first.
    e.down = e.repeat = true;
    InjectEvent(std::move(e));
}

void InjectText(DisplayWindow* window, const char* utf8) {
    RawEvent e = MakeEvent(RawEvent::Text, window);
    e.text = utf8 ? utf8 : "";
    InjectEvent(std::move(e));
}

void InjectPointer(DisplayWindow* window, int32_t x, int32_t y) {
    int32_t w = 0, h = 0;
    // Positions are limited to the client area as it is now, not as it will be when the event is
    // translated.
    GetClientSize(window, &w, &h);
    RawEvent e = MakeEvent(RawEvent::Pointer, window);
    e.x = std::clamp(x, 0, std::max(w - 1, 0));
    e.y = std::clamp(y, 0, std::max(h - 1, 0));
    InjectEvent(std::move(e));
}

void InjectButton(DisplayWindow* window, uint32_t button, bool down) {
    // No position is set, so the click lands where the pointer was last; inject the pointer move
    // before it.
    RawEvent e = MakeEvent(RawEvent::Button, window);
    e.vk = button;
    e.down = down;
    InjectEvent(std::move(e));
}

void InjectFocus(DisplayWindow* window, bool gained) {
    RawEvent e = MakeEvent(RawEvent::Focus, window);
    e.down = gained;
    InjectEvent(std::move(e));
}

void InjectExpose(DisplayWindow* window) { InjectEvent(MakeEvent(RawEvent::Expose, window)); }

void InjectResize(DisplayWindow* window, int32_t width, int32_t height) {
    RawEvent e = MakeEvent(RawEvent::Resize, window);
    e.x = width;
    e.y = height;
    InjectEvent(std::move(e));
}

void InjectClose(DisplayWindow* window) { InjectEvent(MakeEvent(RawEvent::Close, window)); }

// Ends up in PostQuitMessage with exit code 0, and needs no window.
void InjectQuit() { InjectEvent(MakeEvent(RawEvent::Quit, nullptr)); }

}  // namespace kvplat
