// The module of the driver's debug window (see DebugWindowModule.h).
#include "DebugWindowModule.h"

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <string>

#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/SGLFont.h"
#include "debug/live/DebugWindowHost.h"
#include "platform/WindowMessages.h"

namespace {

// At most one host exists at a time; Open refuses while it is set and Close clears it.
std::unique_ptr<CDebugWindowHost> g_host;
bool g_fontsLoaded = false;

// The folder this module was loaded from: the game folder, where the graphics library lies.
std::string ModuleFolder() {
    // Asks the loader which file holds this module's own exported function, so the folder is found
    // whatever the working directory is. If the lookup fails, or the path has no slash, the
    // current folder is used.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&kvdebug_GetModule), &info) || !info.dli_fname)
        return ".";
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

IDebugWindowHost* Open(CDebugWnd* window) {
    // A second window, or none at all, is turned down before any global graphics state is touched.
    if (g_host || !window)
        return nullptr;
    g_GraphicsConfig = GraphicsConfig{};
    g_GraphicsConfig.dllName = ModuleFolder() + "/libpixmoor.so";
    if (!StartGraphics(g_GraphicsConfig)) {
        std::fprintf(stderr, "kvdriver: the graphics library %s does not start\n",
                     g_GraphicsConfig.dllName.c_str());
        // Nothing has been mounted and no host made yet, so there is nothing to undo here.
        return nullptr;
    }
    MountArchives("kvarch%d_eng_demo.cpr");
    // Missing fonts are reported but do not stop the window from opening.
    g_fontsLoaded = LoadGlobalFonts(kFontsIniFile);
    if (!g_fontsLoaded)
        std::fprintf(stderr,
                     "kvdriver: the game folder's fonts do not load; the debug window shows no text\n");
    g_host = std::make_unique<CDebugWindowHost>();
    g_host->Attach(window);
    return g_host.get();
}

// Empties the whole queue even after a close or quit message, so that message and those behind it
// are still dispatched.
bool Pump() {
    bool open = true;
    kvplat::WindowMessage m;
    while (kvplat::PeekWindowMessage(&m, kvplat::PM_REMOVE)) {
        if (m.message == kvplat::WM_QUIT || m.message == kvplat::WM_CLOSE)
            open = false;
        kvplat::DispatchWindowMessage(&m);
    }
    return open;
}

// Takes down in the reverse order of Open: the host goes first, while the fonts, archives and
// graphics library are still there.
void Close() {
    g_host.reset();
    FreeGlobalFonts();
    UnmountArchives();
    StopGraphics();
}

// The entries are positional and must follow the field order of KvDebugWindowModule.
const KvDebugWindowModule kModule = {&Open, &Pump, &Close};

}  // namespace

extern "C" __attribute__((visibility("default"))) const KvDebugWindowModule* kvdebug_GetModule() {
    return &kModule;
}
