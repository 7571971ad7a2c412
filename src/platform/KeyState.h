#pragma once
// Whether a key or mouse button is down at this moment, in place of the system's asynchronous
// key state: for programs that wait without handling their window's messages.
#include <cstdint>

namespace kvplat {

// True while the key (a virtual-key code; VK_LBUTTON, VK_RBUTTON and VK_MBUTTON for the mouse
// buttons) is down. With a display the mouse buttons are read from the system at once, Escape,
// Return and Space from the keyboard state of our windows, other keys as the message layer last
// saw them (so the messages must have been peeked); headless the keys the message layer saw and
// those held by HoldHeadlessKey count.
bool IsAsyncKeyDown(uint32_t virtualKey);

// Headless: holds a key or mouse button down (or lets it go) for the tests.
void HoldHeadlessKey(uint32_t virtualKey, bool down);
void ReleaseHeadlessKeys();

}  // namespace kvplat
