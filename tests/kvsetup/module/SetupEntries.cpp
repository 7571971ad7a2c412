// The stand-in library's exports that the display-mode test calls, each writing one line of
// what it was given into a log the tests read, with handles of its own named in the log.
// kvfake_SetFaults makes the start, the font picture or the screen fail.
#include "pixmoor/device2d/core/DodExports.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Each exported call appends a line to one shared log and answers with a fixed value or handle, so
// a test can compare the whole sequence of calls as text. Nothing is loaded, drawn or freed. A
// test sets the fault bits first, runs the code that makes the calls, then reads the log. Pointers
// are logged by name or presence, which keeps the text the same from run to run.
std::string g_log;
unsigned g_faults = 0;
// Separate bits, so faults combine: 5 makes both the start and the screen fail.
enum : unsigned { kInitFails = 1, kNoFont = 2, kScreenFails = 4 };

// Only the addresses of these four bytes matter: they are distinct and non-null. The casts make
// opaque handles that must never be dereferenced.
char g_objects[4];
CMemoryTexture* const kBackground = reinterpret_cast<CMemoryTexture*>(&g_objects[0]);
CMemoryTexture* const kFontTexture = reinterpret_cast<CMemoryTexture*>(&g_objects[1]);
CGameFont* const kFont = reinterpret_cast<CGameFont*>(&g_objects[2]);
CVideoPrimarySurface* const kScreen = reinterpret_cast<CVideoPrimarySurface*>(&g_objects[3]);

// Compares addresses only, so a pointer from elsewhere is reported as "unknown" without being
// read.
std::string Name(const void* handle) {
    if (!handle)
        return "0";
    if (handle == kBackground)
        return "background";
    if (handle == kFontTexture)
        return "font picture";
    if (handle == kFont)
        return "font";
    if (handle == kScreen)
        return "screen";
    return "unknown";
}

void Log(const std::string& line) { g_log += line + "\n"; }

// Static storage keeps the pointer handed to the caller valid after the call; the caller must not
// free it.
AdapterRecord g_adapters[2];
}  // namespace

// The pointer refers to the live log, so copy the text before another logged call or
// kvfake_SetFaults changes it.
extern "C" __attribute__((visibility("default"))) const char* kvfake_Log() { return g_log.c_str(); }
// Also empties the log, so calling it midway loses the lines gathered so far; passing 0 gives a
// fresh run without faults.
extern "C" __attribute__((visibility("default"))) void kvfake_SetFaults(unsigned faults) {
    g_faults = faults;
    g_log.clear();
}

DOD_API int32_t dod_InitHardware_vid(int32_t, int32_t) {
    Log("InitHardware_vid");
    return (g_faults & kInitFails) ? 0 : 1;
}

DOD_API int32_t dod_ShotDown() {
    Log("ShotDown");
    return 0;
}

DOD_API int32_t dod_GetAdapterInfos(AdapterRecord** adapters) {
    Log("GetAdapterInfos");
    std::snprintf(g_adapters[0].text, sizeof g_adapters[0].text, "One - fake");
    std::snprintf(g_adapters[1].text, sizeof g_adapters[1].text, "Two - fake");
    if (adapters)
        *adapters = g_adapters;
    return 2;
}

DOD_API void* dod_SetArchive(void* container) {
    Log(container ? "SetArchive(container)" : "SetArchive(0)");
    return nullptr;
}

// The file name must not be null. The line is logged before the fault is checked, so a failed load
// still shows up.
DOD_API CMemoryTexture* dod_LoadMemoryTexture(const char* fileName, uint32_t flags) {
    Log("LoadMemoryTexture(" + std::string(fileName) + ", " + std::to_string(flags) + ")");
    // Tested ahead of the fault, so kNoFont leaves the background working; every other name counts
    // as the font picture.
    if (std::strstr(fileName, "background"))
        return kBackground;
    return (g_faults & kNoFont) ? nullptr : kFontTexture;
}

DOD_API CGameFont* dod_MemoryFont_CreateKerning(const char* characters, CMemoryTexture* texture,
                                                int32_t cellWidth, int32_t cellHeight, int32_t extraSpacing,
                                                int32_t spaceWidth) {
    // Logs the length in bytes instead of the characters. A null texture appears as "0" and still
    // yields a font.
    Log("MemoryFont_CreateKerning(" + std::to_string(std::strlen(characters)) + " characters, " +
        Name(texture) + ", " + std::to_string(cellWidth) + ", " + std::to_string(cellHeight) + ", " +
        std::to_string(extraSpacing) + ", " + std::to_string(spaceWidth) + ")");
    return kFont;
}

DOD_API int32_t dod_EnableMessageBoxes(int32_t flag) {
    Log("EnableMessageBoxes(" + std::to_string(flag) + ")");
    return flag;
}

DOD_API CVideoPrimarySurface* dod_InitScreen(void* window, int32_t fullScreen, const char* adapterString,
                                             ScreenMode* mode) {
    // The mode is read unchecked and must not be null. A null adapter gives a bare 0, while an
    // empty string gives a pair of quotes.
    Log(std::string("InitScreen(") + (window ? "window" : "0") + ", " + std::to_string(fullScreen) + ", " +
        (adapterString ? "\"" + std::string(adapterString) + "\"" : "0") + ", " +
        std::to_string(mode->width) + "x" + std::to_string(mode->height) + "x" +
        std::to_string(mode->bitsPerPixel) + " at " + std::to_string(mode->refreshRate) + ")");
    return (g_faults & kScreenFails) ? nullptr : kScreen;
}

DOD_API intptr_t dod_SetRenderSource(intptr_t handle) {
    Log("SetRenderSource(" + Name(reinterpret_cast<void*>(handle)) + ")");
    return 0;
}

DOD_API intptr_t dod_SetRenderDest(intptr_t handle) {
    // Logged as a plain number, unlike the render source, so even a known handle would appear as
    // its address.
    Log("SetRenderDest(" + std::to_string(handle) + ")");
    return 0;
}

DOD_API void dod_GetTextureInfo(CMemoryTexture* texture, TextureInfoRecord* info) {
    Log("GetTextureInfo(" + Name(texture) + ")");
    *info = TextureInfoRecord{64, 48, texture};
}

DOD_API uint32_t dod_SetConstantColor(uint32_t color) {
    char text[48];
    std::snprintf(text, sizeof text, "SetConstantColor(%08X)", color);
    Log(text);
    return 0;
}

DOD_API int32_t dod_StretchBitmapRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t sourceWidth,
                                      int32_t sourceHeight, int32_t destWidth, int32_t destHeight) {
    char text[128];
    // The longest line fits: 18 characters of prefix, eight numbers of up to 11, 14 for
    // separators, the bracket and the terminator make 122.
    std::snprintf(text, sizeof text, "StretchBitmapRect(%d, %d, %d, %d, %d, %d, %d, %d)", sx, sy, dx, dy,
                  sourceWidth, sourceHeight, destWidth, destHeight);
    Log(text);
    return 1;
}

DOD_API CGameFont* dod_SetFont(CGameFont* font) {
    Log("SetFont(" + Name(font) + ")");
    // Returns the font just passed in, not the one set before.
    return font;
}

DOD_API int32_t dod_DrawText(int32_t x, int32_t y, const char* text) {
    Log("DrawText(" + std::to_string(x) + ", " + std::to_string(y) + ", \"" + text + "\")");
    return 1;
}

DOD_API int32_t dod_OffscreenToFront() {
    Log("OffscreenToFront");
    return 0;
}

DOD_API int32_t dod_DestroyActiveScreen() {
    Log("DestroyActiveScreen");
    return 1;
}

// The handle stays usable afterwards, and freeing it twice simply logs two lines.
DOD_API void dod_FreeMemoryTexture(CMemoryTexture* texture) {
    Log("FreeMemoryTexture(" + Name(texture) + ")");
}

DOD_API void dod_FreeFont(CGameFont* font) { Log("FreeFont(" + Name(font) + ")"); }
