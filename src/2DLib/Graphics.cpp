/*
 * Reads the graphics settings, starts and stops the graphics library and sets the display mode.
 * ProbeGraphicsConfig fills a GraphicsConfig and makes a trial start that it undoes at once;
 * StartGraphics makes the lasting one, which SetDisplayMode needs for its dod_ calls. StopGraphics
 * works on g_GraphicsConfig, so a start it is to undo has to be made with that record. Two flags
 * carry state between the calls: one tells whether the next SetDisplayMode opens the screen or
 * switches it, the other whether the screen saver still has to be given back.
 */
#include "2DLib/Graphics.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsBinding.h"
#include "platform/DiskPath.h"
#include "platform/DisplayWindow.h"
#include "platform/PrivateProfile.h"
#include "platform/WindowMessages.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

GraphicsConfig g_GraphicsConfig;
CClipRegion* g_BackBufferClippers[BACK_BUFFER_COUNT] = {};
int32_t g_CurrentBackBuffer = 0;

namespace {

bool g_screenOpened = false;
bool g_screenSaverHeld = false;

bool QueryScreenSaver() { return kvplat::IsScreenSaverEnabled(); }
void SwitchScreenSaver(bool on) { kvplat::SetScreenSaverEnabled(on); }

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FolderFile(const char* folder, const char* name) {
    std::string base = folder && *folder ? folder : ".";
    return kvplat::ResolveDiskPath(name, base);
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '=' || c == '\r' || c == '\n'; }

// Keeps multiples of 11025 from 11025 to 44100 and turns the rates between them into 22050: 33075
// stays, 32000 becomes 22050, 8000 becomes 11025 and 48000 becomes 44100.
int32_t ClampSampleRate(int32_t rate) {
    if (rate <= 11024)
        return 11025;
    if (rate > 44100)
        return 44100;
    return rate % 11025 == 0 ? rate : 22050;
}

int32_t ClampSampleBits(int32_t bits) {
    if (bits < 8)
        return 8;
    return bits > 16 || bits % 8 != 0 ? 16 : bits;
}

// Gives back the screen saver a start held off, as it was found.
void ReleaseScreenSaver(const GraphicsConfig& config) {
    if (!g_screenSaverHeld)
        return;
    // A saved -1 means the earlier state is unknown; the setting is then left alone and only the
    // hold ends.
    if (config.savedScreenSaver != -1)
        SwitchScreenSaver(config.savedScreenSaver != 0);
    g_screenSaverHeld = false;
}

}  // namespace

bool FindConfigToken(const std::string& text, const char* key, std::string* value) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && IsSeparator(text[i]))
            ++i;
        const size_t start = i;
        while (i < n && !IsSeparator(text[i]))
            ++i;
        // Values are compared with the key as well, since the scan does not tell them from keys.
        if (i == start || strcasecmp(text.substr(start, i - start).c_str(), key) != 0)
            continue;
        // The value is the next token of the same line.
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '='))
            ++i;
        const size_t valueStart = i;
        while (i < n && !IsSeparator(text[i]))
            ++i;
        // Line ends are not skipped before the value, so "DLL =" at the end of a line fails here;
        // a later line with the same key is not tried, and *value keeps its old content.
        if (i == valueStart)
            return false;
        *value = text.substr(valueStart, i - valueStart);
        return true;
    }
    return false;
}

bool ParseConfigFlag(const std::string& value) {
    int number = 0;
    if (std::sscanf(value.c_str(), "%d", &number) == 1)
        return number != 0;
    for (const char* word : {"ja", "yes", "on", "true"})
        if (strcasecmp(value.c_str(), word) == 0)
            return true;
    return false;
}

bool ProbeGraphicsConfig(const char* folder, GraphicsConfig& config) {
    std::string value;
    const std::string glCfg = ReadWholeFile(FolderFile(folder, "gl.cfg"));
    config.dllName = FindConfigToken(glCfg, "DLL", &value) ? value : "pixmoor.dll";

    const std::string gameIniPath = FolderFile(folder, "game.ini");
    const std::string gameIni = ReadWholeFile(gameIniPath);
    const char* ini = gameIniPath.c_str();
    config.fullScreen = FindConfigToken(gameIni, "FullScreen", &value) && ParseConfigFlag(value);
    config.forceRedraw = FindConfigToken(gameIni, "ForceRedraw", &value) && ParseConfigFlag(value);
    config.useFlip = FindConfigToken(gameIni, "UseFlip", &value) && ParseConfigFlag(value);

    config.sampleRate = ClampSampleRate(kvplat::GetPrivateProfileInt("DOD", "SmpRate", 22050, ini));
    config.sampleBits = ClampSampleBits(kvplat::GetPrivateProfileInt("DOD", "SmpBits", 16, ini));
    config.channels = std::clamp(kvplat::GetPrivateProfileInt("DOD", "SmpChannels", 2, ini), 1, 2);
    char size[64] = {};
    kvplat::GetPrivateProfileString("DOD", "Size", "800 600", size, sizeof size, ini);
    int width = 0;
    int height = 0;
    // %i also takes hexadecimal and octal, so "0x320 600" gives 800 by 600. Unless both numbers
    // are read, the config keeps its former size.
    if (std::sscanf(size, "%i %i", &width, &height) == 2) {
        config.width = width;
        config.height = height;
    }
    config.colourDepth = kvplat::GetPrivateProfileInt("DOD", "ColDepth", 32, ini);

    config.savedScreenSaver = QueryScreenSaver() ? 1 : 0;
    config.savedPowerOff = -1;

    // The test start leaves the system as it found it.
    const bool ok = StartGraphics(config);
    // A failed StartGraphics has already unloaded the library, so only a success is undone here;
    // the screen saver is given back either way, since a failed start holds it off too.
    if (ok) {
        dod_CleanUp();
        UnloadGraphicsDll();
        config.started = false;
    }
    ReleaseScreenSaver(config);
    return ok;
}

bool StartGraphics(GraphicsConfig& config) {
    if (config.started) {
        dod_CleanUp();
        UnloadGraphicsDll();
        config.started = false;
    }
    bool ok = LoadGraphicsDll(config.dllName.empty() ? "pixmoor.dll" : config.dllName.c_str()) != nullptr;
    if (ok && dod_InitHardware() == 0) {
        dod_CleanUp();
        UnloadGraphicsDll();
        ok = false;
    }
    // On a repeated start the hold is already in place and the recorded state stays, since a query
    // now would find the screen saver as the first start switched it.
    if (!g_screenSaverHeld) {
        if (config.savedScreenSaver == -1)
            config.savedScreenSaver = QueryScreenSaver() ? 1 : 0;
        g_screenSaverHeld = true;
    }
    SwitchScreenSaver(false);
    if (ok)
        StartFrameClock();
    config.started = ok;
    return ok;
}

void StopGraphics() {
    GraphicsConfig& config = g_GraphicsConfig;
    // The clippers go first because dod_FreeRectClipper belongs to the library, which is unloaded
    // below; without a started library the pointers are only cleared.
    for (CClipRegion*& clipper : g_BackBufferClippers) {
        if (clipper && config.started)
            dod_FreeRectClipper(clipper);
        clipper = nullptr;
    }
    ReleaseScreenSaver(config);
    if (config.started) {
        dod_CleanUp();
        UnloadGraphicsDll();
        config.started = false;
    }
    g_screenOpened = false;
}

bool IsScreenOpened() { return g_screenOpened; }
bool IsScreenSaverHeldOff() { return g_screenSaverHeld && !QueryScreenSaver(); }

bool SetDisplayMode(kvplat::DisplayWindow* window, GraphicsConfig& config) {
    ScreenMode mode{uint32_t(config.width), uint32_t(config.height), uint32_t(config.colourDepth), 0};
    if (!g_screenOpened) {
        if (config.fullScreen)
            kvplat::SetWindowFullScreen(window, true);
        if (!dod_InitScreen(window, config.fullScreen ? 1 : 0,
                            config.adapter.empty() ? nullptr : config.adapter.c_str(), &mode))
            return false;
        // Set only after success, so after a failed first call the next one tries the opening
        // again.
        g_screenOpened = true;
        dod_SetScreenDimensions(0, 0, config.width, config.height, 1.0f, 1000.0f);
    } else {
        if (!dod_SwitchScreenMode(&mode))
            return false;
        // The client keeps the mode's size in full screen too: it is what a borderless or headless
        // window shows.
        kvplat::SetWindowFullScreen(window, config.fullScreen);
        kvplat::SetClientSize(window, config.width, config.height);
        dod_SetScreenDimensions(0, 0, config.width, config.height, 1.0f, 1000.0f);
        for (CClipRegion* clipper : g_BackBufferClippers) {
            if (!clipper)
                continue;
            // dod_ResetClipper takes no argument, so each clipper is made active before its reset;
            // back buffer 0 and its clipper are the current ones afterwards.
            dod_SetActiveClipper(clipper);
            dod_ResetClipper();
        }
        g_CurrentBackBuffer = 0;
        dod_SetActiveClipper(g_BackBufferClippers[0]);
    }
    SetClientAndScreenSize(config.width, config.height);
    // Needs the client size set just before, as the confinement becomes the whole client area.
    ResetMouseConfinement();
    return true;
}
