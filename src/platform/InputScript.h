#pragma once
// Scripted runs of the headless window layer: input events tied to frame numbers, and probes
// of the presented frames (their hash, pixels at chosen points, a screenshot). Frame n is the
// window's n-th present: the events of frame n are queued by the first message peek after it
// (frame 0: before the first frame), the probes of frame n run as it is presented. The script
// drives the first live window.
//
// A headless program reads a script from the file named by KORVALEN_SCRIPT when it makes its
// first window; that also switches the test clock on, so the run is the same every time. One
// line per event, "#" starts a comment, numbers in decimal or 0x hex:
//     FRAME key VK          a key down and up (virtual-key code)
//     FRAME keydown VK / FRAME keyup VK
//     FRAME text WORDS...   typed text (UTF-8)
//     FRAME move X Y        the pointer to a frame pixel
//     FRAME down BUTTON / FRAME up BUTTON   left, right or middle
//     FRAME quit            as SIGINT would
//     FRAME wait FILE       holds the script until FILE exists (checked every few ms of real
//                           time while frames go on); the frames of later events count from
//                           the frame it ends at. Lets several programs of a test take turns.
//     FRAME hash            prints the frame's hash
//     FRAME pixel X Y       prints the pixel's 0xAARRGGBB value
//     FRAME shot NAME       writes the frame to SHOTS/NAME.png ($KORVALEN_SHOTS, else "shots")
// Probes print one line each to stdout: "probe FRAME hash HEX", "probe FRAME pixel X Y HEX",
// "probe FRAME shot PATH ok" (or "failed").
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DisplayWindow.h"

namespace kvplat {

struct ScriptEvent {
    enum Kind { Key, KeyDown, KeyUp, Text, Move, ButtonDown, ButtonUp, Quit, Hash, Pixel, Shot, Wait };
    uint32_t frame = 0;
    Kind kind = Key;
    uint32_t code = 0;  // virtual-key code of keys and buttons
    int32_t x = 0;
    int32_t y = 0;
    std::string text;  // Text: what is typed; Shot: the picture's name; Wait: the file
};

// What a probe saw.
struct ProbeRecord {
    uint32_t frame = 0;
    ScriptEvent::Kind kind = ScriptEvent::Hash;
    int32_t x = 0;
    int32_t y = 0;
    uint64_t value = 0;  // the hash or the pixel
    std::string file;    // the screenshot written
    bool ok = false;     // false: the point is outside the frame, or the picture was not written
};

// Parses a script; false with the line and its fault in *error.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error);
// Replaces the running script (events sorted by frame) and forgets the probes seen.
void SetInputScript(std::vector<ScriptEvent> events);
void ClearInputScript();
// Events of the script not yet played or probed.
size_t PendingScriptEvents();
// The probes run so far, in order.
std::vector<ProbeRecord> GetScriptProbes();
// Where shots are written (made when missing); default $KORVALEN_SHOTS, else "shots".
void SetScriptShotFolder(const std::string& folder);
// Headless with KORVALEN_SCRIPT set, once per run: reads and installs that file and
// turns the test clock on (not with KORVALEN_LAN set: see shell/LanTestSwitch.h). A file that cannot be read
// or parsed is reported to stderr and ends the run with a quit message. True when a script was installed.
bool LoadInputScriptFromEnvironment();

// FNV-1a over the presented pixels.
uint64_t FrameHash(const PresentedFrame& frame);
// Writes the frame as a 32-bit PNG file.
bool WriteFramePng(const PresentedFrame& frame, const char* file);

// The layer's hooks: queue the due events before a peek, and probe a presented frame.
void PlayScriptEvents();
void ProbePresentedFrame(const DisplayWindow* window);

}  // namespace kvplat
