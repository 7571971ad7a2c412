#pragma once
// Records shared by the window and surface halves of the display layer (not for callers).
#include "platform/DisplaySurface.h"
#include "platform/DisplayWindow.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace kvplat {

struct DisplayWindow {
    std::string title;
    int32_t clientWidth = 0;  // of the framed window
    int32_t clientHeight = 0;
    bool shown = false;
    bool fullScreen = false;
    WindowProc proc = nullptr;
    DisplaySurface* primary = nullptr;  // the primary whose pixels this window shows
    // What the window shows: 32-bit pixels of the visible size.
    std::vector<uint32_t> frame;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    uint32_t presentCount = 0;
    std::vector<DisplayRect> lastDirty;
    int32_t cursorX = 0;  // the memory window's cursor
    int32_t cursorY = 0;
    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    bool followsSize = false;  // the client size follows the desktop window's size
    int32_t posX = 0;          // the memory window's place
    int32_t posY = 0;
};

struct DisplayClipper {
    int32_t refs = 1;
    DisplayWindow* window = nullptr;
};

struct DisplaySurface {
    int32_t refs = 1;
    bool primary = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    uint32_t bitsPerPixel = 32;
    std::unique_ptr<uint8_t[]> block;  // pixels start at the first 32-byte boundary in it
    uint8_t* pixels = nullptr;
    int32_t lockCount = 0;
    DisplayWindow* window = nullptr;     // primary: the window it belongs to
    DisplaySurface* attached = nullptr;  // primary: its back buffer (one reference held)
    DisplayClipper* clipper = nullptr;   // primary: its clipper (one reference held)
    std::vector<DisplayRect> dirty;      // primary: blitted since the last present
};

// The size the window shows: the display mode's in full screen, else the client size.
void VisibleSize(const DisplayWindow* window, int32_t* width, int32_t* height);
// Brings the window's frame up to date from its primary (the dirty rectangles, or everything
// when the visible size changed) and shows it.
void PresentWindow(DisplayWindow* window, const std::vector<DisplayRect>& dirty);
// Every live window and primary, for the links between them.
std::vector<DisplayWindow*>& LiveWindows();
std::vector<DisplaySurface*>& LivePrimaries();
std::vector<DisplayClipper*>& LiveClippers();
// The window that has the display exclusively (full screen), null when none.
DisplayWindow* ExclusiveWindow();
// Shows the window's frame again, letterboxed into the window's present size.
void RenderWindowFrame(DisplayWindow* window);
// Makes every window's texture anew from its retained frame and shows it: the renderer lost
// its textures.
void ReloadWindowTextures();
// The part of a window of the given size that shows a frame of the given size: scaled with
// its aspect kept and centred. Empty when either has no area.
DisplayRect LetterboxArea(int32_t windowWidth, int32_t windowHeight, int32_t frameWidth, int32_t frameHeight);
// The message queue's part in a window's life: its messages go when it goes; the quit signals
// are caught while windows exist; the screen-saver choice is applied once SDL's video runs.
void DropWindowMessages(DisplayWindow* window);
void InstallQuitSignals();
void RestoreQuitSignals();
void ApplyScreenSaver();

}  // namespace kvplat
