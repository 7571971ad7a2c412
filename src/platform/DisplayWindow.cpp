/*
 * Keeps the list of open windows and, for each window, a copy in memory of its last frame that
 * presents, texture rebuilds and readers share. A present converts the changed parts of the
 * primary surface into that copy, records them, uploads them to a streaming texture when there is
 * a renderer, and draws the texture with its aspect kept. A window without a renderer stops after
 * the copy, so its pixels and present count are still kept. Size and cursor calls work in frame
 * coordinates: the display mode's size while the window holds exclusive full screen, the client
 * size otherwise.
 */
#include "platform/DisplayInternal.h"
#include "platform/InputScript.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace kvplat {

// The list does not own its windows: CreateDisplayWindow adds a finished one and
// DestroyDisplayWindow takes it out before deleting it. The local static is made on first use, so
// even code run during static initialisation may call this.
std::vector<DisplayWindow*>& LiveWindows() {
    static std::vector<DisplayWindow*> windows;
    return windows;
}

namespace {

// Draws the window's frame into the SDL window, scaled to its size with the aspect kept.
void RenderFrame(DisplayWindow* w) {
    // Memory windows have no renderer, so callers may ask for a redraw without checking first.
    if (!w->renderer)
        return;
    SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    // The clear paints the bars around the picture. It is also all that gets shown while there is
    // no texture or the output size cannot be read.
    SDL_RenderClear(w->renderer);
    int ow = 0, oh = 0;
    if (w->texture && SDL_GetRendererOutputSize(w->renderer, &ow, &oh) == 0) {
        const DisplayRect a = LetterboxArea(ow, oh, w->textureWidth, w->textureHeight);
        const SDL_Rect area{a.left, a.top, a.right - a.left, a.bottom - a.top};
        if (area.w > 0 && area.h > 0)
            SDL_RenderCopy(w->renderer, w->texture, nullptr, &area);
    }
    SDL_RenderPresent(w->renderer);
}

// A streaming texture of the frame's size; `made` tells whether it is new (its pixels are
// undefined until the whole frame is uploaded).
bool FitTexture(DisplayWindow* w, bool* made) {
    *made = false;
    if (!w->renderer || w->frameWidth <= 0 || w->frameHeight <= 0)
        return false;
    // A texture of the right size is kept because partial uploads rely on the pixels it already
    // holds. A texture cannot change its size, so a new frame size needs a new one.
    if (w->texture && w->textureWidth == w->frameWidth && w->textureHeight == w->frameHeight)
        return true;
    *made = true;
    if (w->texture)
        SDL_DestroyTexture(w->texture);
    w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   w->frameWidth, w->frameHeight);
    // After a failed creation the sizes go back to 0 along with the null texture, so the next call
    // tries again.
    w->textureWidth = w->texture ? w->frameWidth : 0;
    w->textureHeight = w->texture ? w->frameHeight : 0;
    return w->texture != nullptr;
}

// One row piece of a primary as the window shows it (opaque 0xAARRGGBB), from x on.
void FrameRow(const DisplaySurface* s, int32_t x, int32_t y, int32_t count, uint32_t* out) {
    // The caller must have clipped x, y and count to the surface; nothing is checked here.
    const uint8_t* row = s->pixels + size_t(y) * size_t(s->pitch);
    if (s->bitsPerPixel == 16) {
        for (int32_t i = 0; i < count; ++i) {
            uint16_t v;
            // Copying the two bytes out avoids any demand on the alignment of the surface's
            // memory.
            std::memcpy(&v, row + size_t(x + i) * 2, 2);
            const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            // The top bits of each channel are repeated in its low bits so that full strength
            // reaches 255: red 31 gives 248 | 7 = 255 and red 16 gives 128 | 4 = 132. A plain
            // shift would stop at 248.
            out[i] = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) |
                     ((b << 3) | (b >> 2));
        }
        return;
    }
    // Any other depth is taken as four bytes a pixel, already in the frame's channel order, so
    // only the top byte has to be forced to opaque.
    std::memcpy(out, row + size_t(x) * 4, size_t(count) * 4);
    for (int32_t i = 0; i < count; ++i)
        out[i] |= 0xFF000000u;
}

// The retained frame's rectangles into the texture.
void UploadRects(DisplayWindow* w, const std::vector<DisplayRect>& rects) {
    for (const DisplayRect& r : rects) {
        // SDL wants a width and height where DisplayRect has exclusive edges: left 10 and right 30
        // give a width of 20. The pixel pointer names the rectangle's first pixel, while the pitch
        // is a whole frame row in bytes. Rectangles must lie inside the frame, as PresentWindow's
        // clipping ensures.
        const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
        SDL_UpdateTexture(w->texture, &area,
                          &w->frame[size_t(r.top) * size_t(w->frameWidth) + size_t(r.left)],
                          w->frameWidth * 4);
    }
}

// Rectangles that do not meet give crossed edges, not zeros: columns 0 to 10 against 20 to 30
// yield left 20 and right 10. Test the result with IsEmpty before using its size.
DisplayRect Intersect(const DisplayRect& a, const DisplayRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const DisplayRect& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace

void RenderWindowFrame(DisplayWindow* window) {
    if (window)
        RenderFrame(window);
}

// The display mode counts only for the full screen window that also holds exclusive mode. Full
// screen alone, or a mode that cannot be read, still gives the client size.
void VisibleSize(const DisplayWindow* w, int32_t* width, int32_t* height) {
    uint32_t mw = 0, mh = 0, bpp = 0;
    if (w->fullScreen && ExclusiveWindow() == w && GetDisplayMode(&mw, &mh, &bpp)) {
        *width = int32_t(mw);
        *height = int32_t(mh);
    } else {
        *width = w->clientWidth;
        *height = w->clientHeight;
    }
}

// The window must not be null. Dirty rectangles are in the coordinates of the primary, which maps
// onto the frame from the top left corner without scaling.
void PresentWindow(DisplayWindow* w, const std::vector<DisplayRect>& dirty) {
    int32_t vw = 0, vh = 0;
    VisibleSize(w, &vw, &vh);
    std::vector<DisplayRect> areas = dirty;
    if (vw != w->frameWidth || vh != w->frameHeight) {
        // A new visible size starts from black and takes the whole primary.
        w->frameWidth = std::max(vw, 0);
        w->frameHeight = std::max(vh, 0);
        w->frame.assign(size_t(w->frameWidth) * size_t(w->frameHeight), 0xFF000000u);
        areas.assign(1, DisplayRect{0, 0, w->frameWidth, w->frameHeight});
    }
    const DisplaySurface* s = w->primary;
    w->lastDirty.clear();
    for (const DisplayRect& d : areas) {
        // Clipping to both the frame and the surface keeps FrameRow's reads and the writes below
        // in range. With a 640x480 primary in an 800x600 frame, a full rectangle shrinks to
        // 640x480 and the remainder keeps its black.
        DisplayRect r = Intersect(d, {0, 0, w->frameWidth, w->frameHeight});
        if (s)
            r = Intersect(r, {0, 0, s->width, s->height});
        if (IsEmpty(r))
            continue;
        // Without a primary, or without pixels in it, the frame stays as it was, but the rectangle
        // is still recorded and uploaded.
        if (s && s->pixels)
            for (int32_t y = r.top; y < r.bottom; ++y)
                FrameRow(s, r.left, y, r.right - r.left,
                         &w->frame[size_t(y) * size_t(w->frameWidth) + size_t(r.left)]);
        w->lastDirty.push_back(r);
    }
    // Counting and probing come before the renderer check so that they happen for memory windows
    // too.
    ++w->presentCount;
    ProbePresentedFrame(w);
    bool made = false;
    if (!w->renderer || !FitTexture(w, &made))
        return;
    // Only the changed rectangles go to a texture that holds the rest of the frame; a new one
    // (a first frame, a new size, a renderer that lost its textures) takes all of it.
    if (made)
        UploadRects(w, {DisplayRect{0, 0, w->frameWidth, w->frameHeight}});
    else
        UploadRects(w, w->lastDirty);
    RenderFrame(w);
}

// Rebuilds each texture from the frame kept in memory, so neither a primary surface nor its owner
// has to take part. The present count and the last dirty rectangles stay unchanged.
void ReloadWindowTextures() {
    for (DisplayWindow* w : LiveWindows()) {
        if (!w->renderer)
            continue;
        if (w->texture)
            SDL_DestroyTexture(w->texture);
        // With the pointer and sizes cleared, FitTexture has to create a texture instead of
        // keeping the old one. It makes none for a window that has no frame yet, which is then
        // drawn black.
        w->texture = nullptr;
        w->textureWidth = w->textureHeight = 0;
        bool made = false;
        if (FitTexture(w, &made))
            UploadRects(w, {DisplayRect{0, 0, w->frameWidth, w->frameHeight}});
        RenderFrame(w);
    }
}

DisplayWindow* CreateDisplayWindow(const char* title, int32_t clientWidth, int32_t clientHeight) {
    if (clientWidth <= 0 || clientHeight <= 0)
        return nullptr;
    auto w = std::make_unique<DisplayWindow>();
    w->title = title ? title : "";
    w->clientWidth = clientWidth;
    w->clientHeight = clientHeight;
    if (!IsHeadless()) {
        // SDL counts the starts of a subsystem. Each window with an SDL window holds one count,
        // given back on the failure paths below and in DestroyDisplayWindow.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return nullptr;
        // The drivers that draw nowhere mean there is no display to show a window on.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
        w->sdlWindow = SDL_CreateWindow(w->title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        clientWidth, clientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (w->sdlWindow) {
            w->renderer = SDL_CreateRenderer(w->sdlWindow, -1, SDL_RENDERER_ACCELERATED);
            // Software rendering is the fallback; when that fails as well, everything made so far
            // is undone and no window is returned.
            if (!w->renderer)
                w->renderer = SDL_CreateRenderer(w->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!w->renderer) {
            if (w->sdlWindow)
                SDL_DestroyWindow(w->sdlWindow);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
        // SDL reads this hint when a texture is created. The window has no texture before its
        // first frame, so setting it here is early enough.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        ApplyScreenSaver();
    }
    InstallQuitSignals();
    // The window joins the list only when it is complete; until then the unique_ptr frees it on
    // each early return. The release below hands ownership to the caller, to be ended with
    // DestroyDisplayWindow.
    LiveWindows().push_back(w.get());
    LoadInputScriptFromEnvironment();
    return w.release();
}

void DestroyDisplayWindow(DisplayWindow* window) {
    if (!window)
        return;
    auto& windows = LiveWindows();
    // The window leaves the list first, so IsLiveWindow already denies it during the steps that
    // follow.
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    DropWindowMessages(window);
    if (windows.empty())
        RestoreQuitSignals();
    // Surfaces and clippers can outlive the window, so their links to it are cut before its memory
    // goes.
    for (DisplaySurface* s : LivePrimaries())
        if (s->window == window)
            s->window = nullptr;
    for (DisplayClipper* c : LiveClippers())
        if (c->window == window)
            c->window = nullptr;
    // Exclusive mode is given up while the window and its SDL objects still exist.
    if (ExclusiveWindow() == window)
        SetCooperativeLevel(window, false);
    // CreateDisplayWindow never returns an SDL window without a renderer, so the renderer needs no
    // check of its own. The objects go in reverse order of creation.
    if (window->sdlWindow) {
        if (window->texture)
            SDL_DestroyTexture(window->texture);
        SDL_DestroyRenderer(window->renderer);
        SDL_DestroyWindow(window->sdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    delete window;
}

bool IsMemoryWindow(const DisplayWindow* window) { return window && !window->sdlWindow; }

// Only compares addresses and never reads through the pointer, so it can be asked about a window
// that was already destroyed.
bool IsLiveWindow(const DisplayWindow* window) {
    if (!window)
        return false;
    const auto& windows = LiveWindows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

WindowProc SetWindowProc(DisplayWindow* window, WindowProc proc) {
    if (!window)
        return nullptr;
    const WindowProc old = window->proc;
    window->proc = proc;
    return old;
}

// Calls the procedure directly instead of queueing, so the message has been handled when this
// returns.
intptr_t SendWindowMessage(DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!window || !window->proc)
        return 0;
    return window->proc(window, message, wParam, lParam);
}

uint32_t RegisterWindowMessage(const char* name) {
    static std::map<std::string, uint32_t> ids;
    const std::string key = name ? name : "";
    auto it = ids.find(key);
    if (it != ids.end())
        return it->second;
    // Ids follow the order of registration: the first name gets 0xC000, the second 0xC001. Entries
    // are never removed, so the map's size is always the next free offset. A null name shares the
    // id of the empty one.
    const uint32_t id = 0xC000u + uint32_t(ids.size());
    ids.emplace(key, id);
    return id;
}

bool GetClientSize(const DisplayWindow* window, int32_t* width, int32_t* height) {
    if (!window)
        return false;
    int32_t w = 0, h = 0;
    VisibleSize(window, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

void SetClientSize(DisplayWindow* window, int32_t width, int32_t height) {
    if (!window || width <= 0 || height <= 0)
        return;
    window->clientWidth = width;
    window->clientHeight = height;
    // In full screen only the stored size changes; the SDL window keeps covering the display.
    if (window->sdlWindow && !window->fullScreen)
        SDL_SetWindowSize(window->sdlWindow, width, height);
    // The size is packed as two 16-bit halves: 640x480 becomes 0x01E00280. The message goes out
    // even when the size is the same as before.
    SendWindowMessage(window, WM_SIZE, 0,
                      intptr_t((uint32_t(width) & 0xFFFF) | ((uint32_t(height) & 0xFFFF) << 16)));
}

void ShowDisplayWindow(DisplayWindow* window, bool show) {
    if (!window)
        return;
    window->shown = show;
    if (window->sdlWindow) {
        if (show) {
            SDL_ShowWindow(window->sdlWindow);
            // Draws the kept frame at once, so the window need not wait for the next present to
            // have a picture.
            RenderFrame(window);
        } else {
            SDL_HideWindow(window->sdlWindow);
        }
    }
}

bool IsWindowShown(const DisplayWindow* window) { return window && window->shown; }

bool IsWindowMinimised(const DisplayWindow* window) {
    return window && window->sdlWindow && (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

// A call that changes nothing returns early and leaves SDL alone. The desktop kind of full screen
// keeps the monitor's own resolution, which is why the frame is scaled to it.
void SetWindowFullScreen(DisplayWindow* window, bool fullScreen) {
    if (!window || window->fullScreen == fullScreen)
        return;
    window->fullScreen = fullScreen;
    if (window->sdlWindow)
        SDL_SetWindowFullscreen(window->sdlWindow, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool IsWindowFullScreen(const DisplayWindow* window) { return window && window->fullScreen; }

void InvalidateWindow(DisplayWindow* window) {
    if (!window)
        return;
    if (window->primary) {
        // The whole primary is marked dirty and sent through the usual present path. Without a
        // primary, the last texture is just drawn again.
        window->primary->dirty.push_back({0, 0, window->primary->width, window->primary->height});
        PresentSurface(window->primary);
    } else {
        RenderFrame(window);
    }
}

bool GetCursorClientPos(const DisplayWindow* window, int32_t* x, int32_t* y) {
    if (!window)
        return false;
    // The stored position is the answer for a memory window; with an SDL window it is replaced by
    // the converted pointer position.
    int32_t cx = window->cursorX, cy = window->cursorY;
    if (window->sdlWindow) {
        // Over the window SDL knows the point in the window itself; elsewhere only the desktop's
        // point less the window's position (which a desktop without a window manager may not
        // report truly).
        int px = 0, py = 0, ww = 0, wh = 0;
        if (SDL_GetMouseFocus() == window->sdlWindow) {
            SDL_GetMouseState(&px, &py);
        } else {
            int gx = 0, gy = 0, wx = 0, wy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            SDL_GetWindowPosition(window->sdlWindow, &wx, &wy);
            px = gx - wx;
            py = gy - wy;
        }
        SDL_GetWindowSize(window->sdlWindow, &ww, &wh);
        int32_t fw = 0, fh = 0;
        VisibleSize(window, &fw, &fh);
        // The pointer is in window units, but callers expect frame units, and the two differ
        // whenever the picture is scaled or has bars.
        WindowToFramePoint(ww, wh, fw, fh, px, py, &cx, &cy);
    }
    if (x)
        *x = cx;
    if (y)
        *y = cy;
    return true;
}

void SetCursorClientPos(DisplayWindow* window, int32_t x, int32_t y) {
    if (!window)
        return;
    // This stored point is what GetCursorClientPos returns for a memory window; for an SDL window
    // the real pointer is moved as well, after the reverse conversion from frame to window units.
    window->cursorX = x;
    window->cursorY = y;
    if (window->sdlWindow) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window->sdlWindow, &ww, &wh);
        int32_t fw = 0, fh = 0, wx = 0, wy = 0;
        VisibleSize(window, &fw, &fh);
        FrameToWindowPoint(ww, wh, fw, fh, x, y, &wx, &wy);
        SDL_WarpMouseInWindow(window->sdlWindow, wx, wy);
    }
}

void SetWindowFollowsSize(DisplayWindow* window, bool follow) {
    if (window)
        window->followsSize = follow;
}

// Replaces the kept frame and its size outright, without regard to the client size. A window with
// a primary is refused because its frame is filled from that surface.
bool PresentWindowPixels(DisplayWindow* w, const uint32_t* pixels, int32_t width, int32_t height) {
    if (!w || w->primary || !pixels || width <= 0 || height <= 0)
        return false;
    const size_t count = size_t(width) * size_t(height);
    w->frame.assign(pixels, pixels + count);
    for (uint32_t& p : w->frame)
        p |= 0xFF000000u;
    w->frameWidth = width;
    w->frameHeight = height;
    w->lastDirty.assign(1, DisplayRect{0, 0, width, height});
    ++w->presentCount;
    bool made = false;
    if (w->renderer && FitTexture(w, &made)) {
        // The single dirty rectangle covers the whole frame, so a new texture and a reused one are
        // filled alike and the made flag is not needed.
        UploadRects(w, w->lastDirty);
        RenderFrame(w);
    }
    return true;
}

void SetWindowPosition(DisplayWindow* window, int32_t x, int32_t y) {
    if (!window)
        return;
    window->posX = x;
    window->posY = y;
    if (window->sdlWindow)
        SDL_SetWindowPosition(window->sdlWindow, x, y);
}

bool GetWindowPosition(const DisplayWindow* window, int32_t* x, int32_t* y) {
    if (!window)
        return false;
    // The stored place serves memory windows; otherwise SDL's current position replaces it, which
    // also reflects moves made by the user.
    int px = window->posX, py = window->posY;
    if (window->sdlWindow)
        SDL_GetWindowPosition(window->sdlWindow, &px, &py);
    if (x)
        *x = px;
    if (y)
        *y = py;
    return true;
}

namespace {
bool g_cursorShown = true;
}

void ShowSystemCursor(bool show) {
    g_cursorShown = show;
    // The flag is recorded in any case, but SDL is called only when its video part is running.
    if (!IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool IsSystemCursorShown() { return g_cursorShown; }

// Copies the frame and the rectangle list, so later presents do not alter what the caller holds.
bool ReadPresentedFrame(const DisplayWindow* window, PresentedFrame* frame) {
    if (!window || !frame)
        return false;
    frame->width = window->frameWidth;
    frame->height = window->frameHeight;
    frame->pixels = window->frame;
    frame->presentCount = window->presentCount;
    frame->lastDirty = window->lastDirty;
    return true;
}

}  // namespace kvplat
