#pragma once
// The scripted input of uidemo's headless runs: events injected into the window layer before
// given frames, so that a run on the test clock is the same every time.
#include "platform/DisplayWindow.h"
#include "platform/WindowMessages.h"

#include <cstddef>
#include <cstdint>

// One event of a script and the frame it is injected before.
struct ScriptFrame {
    int32_t frame;
    // Key: a key going down, typing its text, and up again.
    enum Kind { Pointer, ButtonDown, ButtonUp, KeyDown, KeyUp, Key } kind;
    int32_t x, y;                // the pointer; the key's code in x
    const char* text = nullptr;  // what a Key types (UTF-8); none when null
};

// Injects the script's events of the frame.
template <size_t N>
void PlayScriptFrame(kvplat::DisplayWindow* window, const ScriptFrame (&script)[N], int32_t frame) {
    for (const ScriptFrame& s : script) {
        if (s.frame != frame)
            continue;
        switch (s.kind) {
        case ScriptFrame::Pointer: kvplat::InjectPointer(window, s.x, s.y); break;
        case ScriptFrame::ButtonDown: kvplat::InjectButton(window, kvplat::VK_LBUTTON, true); break;
        case ScriptFrame::ButtonUp: kvplat::InjectButton(window, kvplat::VK_LBUTTON, false); break;
        case ScriptFrame::KeyDown: kvplat::InjectKey(window, uint32_t(s.x), true); break;
        case ScriptFrame::KeyUp: kvplat::InjectKey(window, uint32_t(s.x), false); break;
        case ScriptFrame::Key:
            kvplat::InjectKey(window, uint32_t(s.x), true);
            if (s.text)
                kvplat::InjectText(window, s.text);
            kvplat::InjectKey(window, uint32_t(s.x), false);
            break;
        }
    }
}
