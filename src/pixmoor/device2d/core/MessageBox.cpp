/*
 * Formats numbered messages and shows them through one function, which hands the text to the
 * active screen's handler if one is installed and otherwise to the platform's box.
 */
#include "pixmoor/device2d/core/MessageBox.h"

#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/MessageTable.h"
#include "platform/Dialog.h"

#include <cstdarg>
#include <cstdio>

int32_t g_MessageBoxSwitch = 1;

namespace {
ScreenMessageBoxFn g_screenHandler = nullptr;
}

void SetScreenMessageBoxHandler(ScreenMessageBoxFn handler) { g_screenHandler = handler; }

DOD_API int32_t dod_MessageBox(const char* text) {
    if (!g_MessageBoxSwitch)
        return 0;
    if (!text)
        text = "";
    if (g_screenHandler)
        return g_screenHandler(text, kMessageBoxCaption, kMessageBoxType);
    return kvplat::ShowMessageBox(kMessageBoxCaption, text, kMessageBoxType);
}

DOD_API int32_t dod_EnableMessageBoxes(int32_t flag) {
    g_MessageBoxSwitch = flag;
    return flag;
}

int ShowLibraryMessage(int messageIndex, ...) {
    char text[1024];
    va_list args;
    va_start(args, messageIndex);
    // The arguments must match the text's placeholders in type and order; output beyond 1023
    // characters is cut.
    std::vsnprintf(text, sizeof text, GetMessageText(messageIndex), args);
    va_end(args);
    return dod_MessageBox(text);
}
