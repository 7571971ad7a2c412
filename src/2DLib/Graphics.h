#pragma once
// Start-up of the 2D layer: the graphics settings of "gl.cfg" and "game.ini" in one record,
// the start and stop of the graphics library (bound by name), the display mode and the
// back buffers' clippers.
#include <cstdint>
#include <string>

class CClipRegion;
namespace kvplat {
struct DisplayWindow;
}

struct GraphicsConfig {
    std::string dllName;  // "gl.cfg" key "DLL"; "pixmoor.dll" when missing
    std::string adapter;  // adapter description for the screen; set by the shell
    int32_t width = 0;    // display mode ("Size")
    int32_t height = 0;
    int32_t colourDepth = 0;        // "ColDepth"
    bool started = false;           // library loaded and its hardware initialised
    bool fullScreen = false;        // "FullScreen"
    bool forceRedraw = false;       // "ForceRedraw": the frame loop redraws everything
    bool useFlip = false;           // "UseFlip"
    int32_t savedScreenSaver = -1;  // whether the screen saver was on at start; -1 unknown
    int32_t savedPowerOff = -1;     // no separate power-off setting exists here: stays -1
    bool hideCursorPending = true;
    int32_t sampleRate = 44100;  // "SmpRate"
    int32_t sampleBits = 16;     // "SmpBits"
    int32_t channels = 2;        // "SmpChannels"
    kvplat::DisplayWindow* window = nullptr;
};

extern GraphicsConfig g_GraphicsConfig;

constexpr int BACK_BUFFER_COUNT = 1;
// One clipper per back buffer (made by the shell with dod_GetRectClipper, freed by
// StopGraphics) and the back buffer drawn this frame.
extern CClipRegion* g_BackBufferClippers[BACK_BUFFER_COUNT];
extern int32_t g_CurrentBackBuffer;

// Reads "gl.cfg" and "game.ini" of the folder into the config, then test-starts the library
// and stops it again. The result of the test start.
bool ProbeGraphicsConfig(const char* folder, GraphicsConfig& config);
// Loads and binds the library named in the config and initialises its hardware; the screen
// saver is held off from here until StopGraphics. A start of a started library stops it first.
bool StartGraphics(GraphicsConfig& config);
// Frees the back buffers' clippers, gives the screen saver back and unloads the library.
void StopGraphics();
// Opens the library's screen on the window in the config's mode (first call) or switches to
// the mode (later calls); the logical screen and the mouse confinement follow the mode.
bool SetDisplayMode(kvplat::DisplayWindow* window, GraphicsConfig& config);
// True once the screen was opened (until StopGraphics).
bool IsScreenOpened();

// The scans of the settings files (exposed for their tests): the value after the first token
// equal to the key (letter case ignored) in a text split at blanks, tabs, "=" and line ends;
// false when the key or its value is missing.
bool FindConfigToken(const std::string& text, const char* key, std::string* value);
// A flag value: a number is true when not 0; else "ja", "yes", "on" or "true" in any case.
bool ParseConfigFlag(const std::string& value);
// True while a start holds the screen saver off (from StartGraphics, success or not, until
// StopGraphics gives it back).
bool IsScreenSaverHeldOff();
