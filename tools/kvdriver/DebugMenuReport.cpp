/*
 * Walks the fourth popup of the debug menu and asks a temporary, hostless window whether each
 * captioned command is enabled now.
 */
#include "DebugMenuReport.h"

#include <cstdio>

#include "debug/DebugWnd.h"

void PrintDebugMenu() {
    const CDebugWnd window;
    const DebugMenuPopup& settings = g_DebugMenu[3];
    for (int i = 0; i < settings.count; ++i) {
        const DebugMenuItem& item = settings.items[i];
        if (item.caption)
            std::printf("debug menu %u %s %s\n", item.id, window.IsCommandEnabled(item.id) ? "on" : "off",
                        item.caption);
    }
    std::fflush(stdout);
}
