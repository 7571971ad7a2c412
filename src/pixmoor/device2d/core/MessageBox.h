#pragma once
// The library's error boxes: every report goes through dod_MessageBox, titled "DOD", unless
// the boxes were switched off with dod_EnableMessageBoxes.
#include <cstdint>

constexpr const char* kMessageBoxCaption = "DOD";
constexpr uint32_t kMessageBoxType = 0x1000 /*system modal*/ | 0x10 /*error icon*/;

// Non-zero while boxes are shown; 1 when the library is loaded.
extern int32_t g_MessageBoxSwitch;

// The active screen shows boxes itself so that they stay visible while it owns the display
// in full screen. The screen installs this while it is active; null shows the box directly.
using ScreenMessageBoxFn = int (*)(const char* text, const char* caption, uint32_t type);
void SetScreenMessageBoxHandler(ScreenMessageBoxFn handler);

// Formats a message-table text with printf arguments into a bounded buffer and shows it.
int ShowLibraryMessage(int messageIndex, ...);
