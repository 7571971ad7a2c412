/*
 * Plays a text script of timed keyboard, pointer and text input into the first live window and
 * records what that window showed. ParseInputScript turns the text into events, and SetInputScript
 * sorts them into one shared state; LoadInputScriptFromEnvironment does both for a headless run.
 * PlayScriptEvents then sends the due events, and ProbePresentedFrame takes the probes that are
 * next in line. Both move the same cursor, so no event is run twice and nothing overtakes an
 * earlier one. The state has no lock, so calls from different threads must not overlap.
 */
#include "platform/InputScript.h"

#include "platform/DisplayInternal.h"
#include "platform/Image.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kvplat {

namespace {

// Events before next are done and the rest are pending. SetInputScript resets everything here
// except shotFolder, which outlives a change of script.
struct ScriptState {
    std::vector<ScriptEvent> events;  // by frame
    size_t next = 0;                  // first event not yet played
    std::vector<ProbeRecord> probes;
    std::string shotFolder;
    // Frames presented while waits held the script, and the present the current hold began at.
    uint32_t heldFrames = 0;
    uint32_t heldSince = 0;
    bool holding = false;
};

ScriptState& Script() {
    static ScriptState state;
    return state;
}

// Probes read a presented frame and send no input, which is why ProbePresentedFrame may run them
// as well.
bool IsProbe(ScriptEvent::Kind kind) {
    return kind == ScriptEvent::Hash || kind == ScriptEvent::Pixel || kind == ScriptEvent::Shot;
}

bool ParseNumber(const std::string& word, int64_t* value) {
    if (word.empty())
        return false;
    char* end = nullptr;
    // Base 0 takes decimal, 0x hex and leading-zero octal: "0x1B" is 27 and "010" is 8. The whole
    // word must be a number, so "12a" fails, and the upper limit lets callers narrow the value to
    // 32 bits without loss.
    const long long parsed = std::strtoll(word.c_str(), &end, 0);
    if (*end != 0 || parsed < 0 || parsed > 0x7FFFFFFF)
        return false;
    *value = parsed;
    return true;
}

bool ParseButton(const std::string& word, uint32_t* code) {
    if (word == "left")
        *code = VK_LBUTTON;
    else if (word == "right")
        *code = VK_RBUTTON;
    else if (word == "middle")
        *code = VK_MBUTTON;
    else
        return false;
    return true;
}

// One line's event; false with the fault in *fault.
bool ParseLine(const std::string& line, ScriptEvent* event, std::string* fault) {
    std::istringstream in(line);
    std::string frameWord, verb;
    in >> frameWord >> verb;
    int64_t frame = 0;
    if (!ParseNumber(frameWord, &frame)) {
        *fault = "no frame number";
        return false;
    }
    event->frame = uint32_t(frame);
    std::vector<std::string> args;
    for (std::string word; in >> word;)
        args.push_back(word);
    int64_t a = 0, b = 0;
    // Wants exactly count arguments, all of them numbers, and leaves them in a and b. Surplus
    // words make the line fail too.
    const auto numbers = [&](size_t count) {
        return args.size() == count && (count < 1 || ParseNumber(args[0], &a)) &&
               (count < 2 || ParseNumber(args[1], &b));
    };
    bool ok = false;
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
        event->kind = verb == "key"       ? ScriptEvent::Key
                      : verb == "keydown" ? ScriptEvent::KeyDown
                                          : ScriptEvent::KeyUp;
        ok = numbers(1) && a > 0 && a < 256;
        event->code = uint32_t(a);
    } else if (verb == "text") {
        event->kind = ScriptEvent::Text;
        // The frame word has already parsed as a number, so the first "text" in the line is the
        // verb. In "30 text  hello world" the search goes on from offset 7, skips the blanks and
        // keeps "hello world" with its inner space.
        const size_t at = line.find("text") + 4;
        // With nothing after the verb the search gives npos; min turns that into an empty string,
        // which is then refused.
        event->text = line.substr(std::min(line.size(), line.find_first_not_of(" \t", at)));
        ok = !event->text.empty();
    } else if (verb == "move" || verb == "pixel") {
        event->kind = verb == "move" ? ScriptEvent::Move : ScriptEvent::Pixel;
        ok = numbers(2);
        event->x = int32_t(a);
        event->y = int32_t(b);
    } else if (verb == "down" || verb == "up") {
        event->kind = verb == "down" ? ScriptEvent::ButtonDown : ScriptEvent::ButtonUp;
        ok = args.size() == 1 && ParseButton(args[0], &event->code);
    } else if (verb == "quit" || verb == "hash") {
        event->kind = verb == "quit" ? ScriptEvent::Quit : ScriptEvent::Hash;
        ok = args.empty();
    } else if (verb == "wait") {
        event->kind = ScriptEvent::Wait;
        ok = args.size() == 1;
        if (ok)
            event->text = args[0];
    } else if (verb == "shot") {
        event->kind = ScriptEvent::Shot;
        // The name is one word, which RunProbe joins to the shot folder and gives the ending
        // ".png".
        ok = args.size() == 1 && args[0].find('/') == std::string::npos && args[0] != "..";
        if (ok)
            event->text = args[0];
    } else {
        *fault = "unknown event \"" + verb + "\"";
        return false;
    }
    if (!ok)
        *fault = "bad arguments of \"" + verb + "\"";
    return ok;
}

DisplayWindow* ScriptWindow() {
    std::vector<DisplayWindow*>& windows = LiveWindows();
    return windows.empty() ? nullptr : windows.front();
}

// The script's frame: the window's presents less those a wait held.
uint32_t ScriptFrame(const DisplayWindow* window) { return window->presentCount - Script().heldFrames; }

// At a due wait: true while its file is missing (the frames go on counting as held).
bool HeldByWait(const ScriptEvent& e, const DisplayWindow* window) {
    ScriptState& s = Script();
    std::error_code error;
    // An error while looking counts as a missing file, so the script goes on waiting.
    if (std::filesystem::exists(e.text, error)) {
        // Takes the held presents out of the script's count. If the hold began at present 100 and
        // the file turns up at 160, 60 is added and the script goes on from frame 100.
        if (s.holding)
            s.heldFrames += window->presentCount - s.heldSince;
        s.holding = false;
        return false;
    }
    // Only the first call of a hold notes the start; later calls must leave it alone or the held
    // frames would be lost.
    if (!s.holding) {
        s.holding = true;
        s.heldSince = window->presentCount;
    }
    // Real time, not the test clock: the other programs need it to get on.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

// A folder set by SetScriptShotFolder wins over the environment variable, and "shots" under the
// working directory is the last resort.
std::string ShotFolder() {
    ScriptState& s = Script();
    if (!s.shotFolder.empty())
        return s.shotFolder;
    const char* env = std::getenv("KORVALEN_SHOTS");
    return env && *env ? env : "shots";
}

void RunProbe(const ScriptEvent& event, const DisplayWindow* window) {
    PresentedFrame frame;
    ReadPresentedFrame(window, &frame);
    ProbeRecord record;
    record.frame = event.frame;
    record.kind = event.kind;
    record.x = event.x;
    record.y = event.y;
    switch (event.kind) {
    case ScriptEvent::Hash:
        record.value = FrameHash(frame);
        record.ok = true;
        std::printf("probe %" PRIu32 " hash %016" PRIx64 "\n", record.frame, record.value);
        break;
    case ScriptEvent::Pixel:
        // Only the upper bounds are tested, because ParseNumber lets no negative coordinate
        // through. Events built without the parser must keep to that.
        record.ok = event.x < frame.width && event.y < frame.height;
        record.value = record.ok ? frame.Pixel(event.x, event.y) : 0;
        std::printf("probe %" PRIu32 " pixel %d %d %08" PRIX64 "\n", record.frame, event.x, event.y,
                    record.value);
        break;
    default: {
        const std::string folder = ShotFolder();
        std::error_code error;
        // A failure here is not reported by itself; it shows when the picture cannot be written
        // and the probe prints "failed".
        std::filesystem::create_directories(folder, error);
        record.file = folder + "/" + event.text + ".png";
        record.ok = WriteFramePng(frame, record.file.c_str());
        std::printf("probe %" PRIu32 " shot %s %s\n", record.frame, record.file.c_str(),
                    record.ok ? "ok" : "failed");
        break;
    }
    }
    // Output to a pipe or file is buffered in blocks, so without this a program reading along
    // would get the probe lines late.
    std::fflush(stdout);
    Script().probes.push_back(std::move(record));
}

}  // namespace

// Gives all events or none: the first bad line empties the list and stops. Error may be null.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error) {
    events->clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The cut is made before the line is split, so the text of a "text" event cannot hold a
        // '#'.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        // Lines with Windows endings keep their '\r' after getline, and it would end up in a text
        // event.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ScriptEvent event;
        std::string fault;
        if (!ParseLine(line, &event, &fault)) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + fault;
            events->clear();
            return false;
        }
        events->push_back(std::move(event));
    }
    return true;
}

void SetInputScript(std::vector<ScriptEvent> events) {
    ScriptState& s = Script();
    // The sort must be stable: events of the same frame play in the order written, as a move
    // followed by a button press needs.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    s.events = std::move(events);
    s.next = 0;
    s.probes.clear();
    // Frames count from the window's own presents, not from this call. On a window with 50
    // presents, events up to frame 50 are due at once.
    s.heldFrames = s.heldSince = 0;
    s.holding = false;
}

void ClearInputScript() { SetInputScript({}); }

size_t PendingScriptEvents() { return Script().events.size() - Script().next; }

std::vector<ProbeRecord> GetScriptProbes() { return Script().probes; }

void SetScriptShotFolder(const std::string& folder) { Script().shotFolder = folder; }

bool LoadInputScriptFromEnvironment() {
    // Read once per run: later windows of the run play on in the same script.
    static bool read = false;
    const char* file = std::getenv("KORVALEN_SCRIPT");
    // These early returns leave read unset, so a later call can still load the script. Once a file
    // has been tried it is not tried again, even if it failed.
    if (read || !IsHeadless() || !file || !*file)
        return false;
    read = true;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptEvent> events;
    std::string error = "cannot be read";
    // If the file did not open, the parser is not called and error keeps its first text.
    if (!in || !ParseInputScript(text.str(), &events, &error)) {
        std::fprintf(stderr, "KORVALEN_SCRIPT \"%s\": %s\n", file, error.c_str());
        InjectQuit();
        return false;
    }
    // A run that plays one network game with other programs (KORVALEN_LAN) keeps real time:
    // the network thread's waits would drive the test clock far ahead of the frames.
    const char* lan = std::getenv("KORVALEN_LAN");
    if (!lan || !*lan)
        UseTestClock(true, 0);
    SetInputScript(std::move(events));
    return true;
}

void PlayScriptEvents() {
    ScriptState& s = Script();
    DisplayWindow* window = ScriptWindow();
    if (!window)
        return;
    // Frames that passed without a call are caught up on, since everything due up to now plays in
    // order. The script frame is worked out afresh each time because a finished wait sets it back.
    while (s.next < s.events.size() && s.events[s.next].frame <= ScriptFrame(window)) {
        // This refers into s.events, so nothing called from the loop may replace the script.
        const ScriptEvent& e = s.events[s.next];
        if (e.kind == ScriptEvent::Wait) {
            // Returning without moving next makes the following call test the same wait again, and
            // keeps back everything after it.
            if (HeldByWait(e, window))
                return;
            ++s.next;
            continue;
        }
        if (IsProbe(e.kind)) {
            // A probe whose frame went by unseen (no present) looks at the frame shown now.
            RunProbe(e, window);
            ++s.next;
            continue;
        }
        switch (e.kind) {
        // Press and release go out in the same call; use keydown and keyup to hold a key over
        // several frames.
        case ScriptEvent::Key:
            InjectKey(window, e.code, true);
            InjectKey(window, e.code, false);
            break;
        case ScriptEvent::KeyDown: InjectKey(window, e.code, true); break;
        case ScriptEvent::KeyUp: InjectKey(window, e.code, false); break;
        case ScriptEvent::Text: InjectText(window, e.text.c_str()); break;
        case ScriptEvent::Move: InjectPointer(window, e.x, e.y); break;
        case ScriptEvent::ButtonDown: InjectButton(window, e.code, true); break;
        case ScriptEvent::ButtonUp: InjectButton(window, e.code, false); break;
        case ScriptEvent::Quit: InjectQuit(); break;
        default: break;
        }
        ++s.next;
    }
}

void ProbePresentedFrame(const DisplayWindow* window) {
    ScriptState& s = Script();
    if (window != ScriptWindow())
        return;
    // Stops at the first event that is not a probe. With "10 key" before "10 hash", the hash is
    // not taken here until PlayScriptEvents has sent the key.
    while (s.next < s.events.size() && IsProbe(s.events[s.next].kind) &&
           s.events[s.next].frame <= ScriptFrame(window)) {
        RunProbe(s.events[s.next], window);
        ++s.next;
    }
}

// 64-bit FNV-1a over the pixels, lowest byte first, so the result does not depend on the machine's
// byte order. Width and height are not mixed in: the same pixels as 2 by 8 or 4 by 4 hash alike.
uint64_t FrameHash(const PresentedFrame& frame) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint32_t pixel : frame.pixels) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (pixel >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

bool WriteFramePng(const PresentedFrame& frame, const char* file) {
    if (frame.pixels.empty())
        return false;
    return VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height, kVexSavePng, file);
}

}  // namespace kvplat
