#pragma once
// The driver's debug window lives in a module of its own, libkvdebugwindow.so in the game
// folder: the window's platform side (SDL, the graphics library, the fonts) is loaded only
// when --debug-window asks for it, so the driver's headless runs load none of it. The window's
// logic and pages stay in the driver and read its world; the module calls them through the
// window's virtual handlers, the driver the module through this table.
#include <cstdint>

class CDebugWnd;
class IDebugWindowHost;

struct KvDebugWindowModule {
    // Starts the graphics library, mounts the game folder's archives and loads the fonts, and
    // gives a host for the window; null (reported) when no window can be shown.
    IDebugWindowHost* (*open)(CDebugWnd* window);
    // Dispatches the waiting messages; false once the window was closed or a quit was asked.
    bool (*pump)();
    // Frees the host (after the window is gone) and stops the graphics library.
    void (*close)();
};

// The module's one export.
extern "C" const KvDebugWindowModule* kvdebug_GetModule();
constexpr const char* kDebugWindowModuleFile = "libkvdebugwindow.so";
constexpr const char* kDebugWindowModuleEntry = "kvdebug_GetModule";
