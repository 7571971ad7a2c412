/*
 * Keeps the display mode, the surfaces and the clippers in memory and moves pixels between them. A
 * typical full-screen path takes exclusive use, sets a mode, creates the primary with a back
 * buffer, draws into that buffer and flips. A flip is a blit into the primary, which notes the
 * changed rectangle, followed by a present, which hands the noted rectangles to the window. Mode
 * and desktop settings live in one shared state without a lock, and the order matters because a
 * primary takes its size from the mode in force when it is created. Surfaces and clippers are
 * reference counted, and the live lists hold plain pointers that own nothing.
 */
#include "platform/Display.h"
#include "platform/DisplayInternal.h"
#include "platform/Time.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace kvplat {

std::vector<DisplaySurface*>& LivePrimaries() {
    static std::vector<DisplaySurface*> primaries;
    return primaries;
}

std::vector<DisplayClipper*>& LiveClippers() {
    static std::vector<DisplayClipper*> clippers;
    return clippers;
}

namespace {

// Limit for a mode's side. NewSurface allows twice this, 8192, since a desktop or client area may
// be larger than any mode.
constexpr uint32_t kMaxModeSide = 4096;
constexpr DisplaySettings kMemoryDesktop{1280, 1024, 32, 60};

// The desktop and current settings are records for callers; the mode fields decide the size of an
// exclusive window's primary. They count only while modeSet is true.
struct DisplayState {
    bool desktopKnown = false;
    DisplaySettings desktop;
    DisplaySettings current;
    DisplayWindow* exclusive = nullptr;
    bool modeSet = false;
    uint32_t modeWidth = 0;
    uint32_t modeHeight = 0;
    uint32_t modeBits = 0;
};

DisplayState& State() {
    static DisplayState state;
    return state;
}

// Runs its body once. The memory desktop is filled in first, so a failed SDL call still leaves
// usable values, and that result is kept rather than asked for again.
void LearnDesktop() {
    DisplayState& st = State();
    if (st.desktopKnown)
        return;
    st.desktop = kMemoryDesktop;
    if (!IsHeadless() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            st.desktop.width = uint32_t(mode.w);
            st.desktop.height = uint32_t(mode.h);
            const uint32_t bits = SDL_BITSPERPIXEL(mode.format);
            // Reduces the desktop to the two depths surfaces support: 24 colour bits become 32,
            // and 15 become 16.
            st.desktop.bitsPerPixel = bits > 16 ? 32 : 16;
            st.desktop.refreshRate = uint32_t(mode.refresh_rate);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    st.current = st.desktop;
    st.desktopKnown = true;
}

bool ValidDepth(uint32_t bits) { return bits == 16 || bits == 32; }

// A surface of 16 or 32 bits with a 32-byte aligned pixel block cleared to black.
DisplaySurface* NewSurface(int32_t width, int32_t height, uint32_t bits) {
    // The size limit also keeps the arithmetic below in range: 8192 pixels of 4 bytes give a pitch
    // of 32768, well within int32_t.
    if (width <= 0 || height <= 0 || uint32_t(width) > kMaxModeSide * 2 ||
        uint32_t(height) > kMaxModeSide * 2 || !ValidDepth(bits))
        return nullptr;
    auto s = std::make_unique<DisplaySurface>();
    s->width = width;
    s->height = height;
    s->bitsPerPixel = bits;
    // Rounds each row up to a multiple of 4 bytes. A 16-bit row of 801 pixels needs 1602 bytes and
    // gets 1604, so step between rows by pitch, never by width times pixel size.
    s->pitch = (width * int32_t(bits / 8) + 3) & ~3;
    const size_t bytes = size_t(s->pitch) * size_t(height);
    // The 32 spare bytes leave room to move the start up to an aligned address. A failed
    // allocation gives null here instead of an exception, which callers report as
    // DISP_OUTOFMEMORY.
    s->block.reset(new (std::nothrow) uint8_t[bytes + 32]);
    if (!s->block)
        return nullptr;
    // An address 16 past a boundary moves forward 16 bytes; the outer mask turns the 32 of an
    // already aligned address into 0. Free the memory through block, since pixels may point inside
    // it.
    s->pixels = s->block.get() + ((32 - (reinterpret_cast<uintptr_t>(s->block.get()) & 31)) & 31);
    std::memset(s->pixels, 0, bytes);
    return s.release();
}

// Leaves pixels null and pitch 0, because it starts from an empty description. LockSurface fills
// those two in afterwards.
void Describe(const DisplaySurface* s, SurfaceDesc* d) {
    *d = SurfaceDesc{};
    d->width = s->width;
    d->height = s->height;
    d->bitsPerPixel = s->bitsPerPixel;
    d->formatFlags = DISP_PF_RGB;
    if (s->bitsPerPixel == 16) {
        d->redMask = 0xF800;
        d->greenMask = 0x07E0;
        d->blueMask = 0x001F;
    } else {
        d->redMask = 0x00FF0000;
        d->greenMask = 0x0000FF00;
        d->blueMask = 0x000000FF;
    }
}

// Gives a pixel as 32-bit ARGB. Copying the high bits of a 565 channel into its low bits spreads
// it over the full range: red 31 becomes 248 | 7 = 255, and 0 stays 0. A 32-bit pixel passes
// unchanged, including its top byte.
uint32_t Read(const uint8_t* p, uint32_t bits) {
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) |
               ((b << 3) | (b >> 2));
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Cuts each channel to its high bits without rounding: 0x00FF8040 becomes 0xFC08. A 16-bit pixel
// widened by Read comes back here as the same value.
void Write(uint8_t* p, uint32_t bits, uint32_t argb) {
    if (bits == 16) {
        const uint16_t v = uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
        std::memcpy(p, &v, 2);
    } else {
        std::memcpy(p, &argb, 4);
    }
}

// Right and bottom are exclusive, so a rectangle may end exactly at the width or height. Empty and
// inverted rectangles fail, which lets the blit rely on sizes of at least 1.
bool Inside(const DisplayRect& r, const DisplaySurface* s) {
    return r.left >= 0 && r.top >= 0 && r.right <= s->width && r.bottom <= s->height && r.left < r.right &&
           r.top < r.bottom;
}

}  // namespace

DisplayWindow* ExclusiveWindow() { return State().exclusive; }

// ---- desktop settings ----

bool GetDesktopSettings(DisplaySettings* settings) {
    LearnDesktop();
    if (settings)
        *settings = State().desktop;
    return true;
}

bool EnumDisplaySettingsAt(uint32_t index, DisplaySettings* settings) {
    LearnDesktop();
    // Entry 0 is the desktop and must be handled before index - 1, which would wrap for an
    // unsigned 0. With six standard modes, indexes 1 to 6 succeed and 7 ends the list.
    if (index == 0) {
        if (settings)
            *settings = State().desktop;
        return true;
    }
    const std::vector<DisplayModeInfo>& modes = StandardDisplayModes();
    if (index - 1 >= modes.size())
        return false;
    if (settings) {
        const DisplayModeInfo& m = modes[index - 1];
        *settings = {m.width, m.height, m.bitsPerPixel, State().desktop.refreshRate};
    }
    return true;
}

bool ChangeDisplaySettings(const DisplaySettings& settings) {
    // Learning the desktop must come first: done later, it would overwrite the recorded settings
    // with the desktop's.
    LearnDesktop();
    State().current = settings;
    return true;
}

DisplaySettings GetCurrentDisplaySettings() {
    LearnDesktop();
    return State().current;
}

// ---- cooperative level and display mode ----

int32_t SetCooperativeLevel(DisplayWindow* window, bool exclusive) {
    if (!window)
        return DISP_INVALIDPARAMS;
    DisplayState& st = State();
    // Taking exclusive use just records the window; the size follows from SetDisplayMode. Giving
    // it up does something only for the window that holds it, so another window's request for
    // normal use leaves the full-screen one alone.
    if (exclusive) {
        st.exclusive = window;
    } else if (st.exclusive == window) {
        RestoreDisplayMode();
        // Cleared before the window changes, so ExclusiveWindow already gives null while
        // SetWindowFullScreen runs.
        st.exclusive = nullptr;
        SetWindowFullScreen(window, false);
    }
    return DISP_OK;
}

// Checks everything before storing anything, so a refused mode leaves the previous one in force.
// Existing surfaces keep their size; a primary has to be created after this call to get the new
// one.
int32_t SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    DisplayState& st = State();
    if (!st.exclusive)
        return DISP_NOEXCLUSIVEMODE;
    if (width == 0 || height == 0 || width > kMaxModeSide || height > kMaxModeSide ||
        !ValidDepth(bitsPerPixel) || IsHeadlessModeRefused(width, height, bitsPerPixel))
        return DISP_INVALIDMODE;
    st.modeSet = true;
    st.modeWidth = width;
    st.modeHeight = height;
    st.modeBits = bitsPerPixel;
    return DISP_OK;
}

void RestoreDisplayMode() {
    DisplayState& st = State();
    st.modeSet = false;
    st.modeWidth = st.modeHeight = st.modeBits = 0;
}

// Each output may be null. When no mode is set, the outputs are left untouched.
bool GetDisplayMode(uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel) {
    const DisplayState& st = State();
    if (!st.modeSet)
        return false;
    if (width)
        *width = st.modeWidth;
    if (height)
        *height = st.modeHeight;
    if (bitsPerPixel)
        *bitsPerPixel = st.modeBits;
    return true;
}

// ---- surfaces ----

int32_t CreatePrimarySurface(DisplayWindow* window, int32_t backBuffers, uint32_t bitsPerPixel,
                             DisplaySurface** surface) {
    // Checked ahead of the other arguments so that the output can be set to null first; later
    // failures then leave the caller with null, not an old pointer.
    if (!surface)
        return DISP_INVALIDPARAMS;
    *surface = nullptr;
    if (!window || backBuffers < 0)
        return DISP_INVALIDPARAMS;
    if (backBuffers > 1)
        return DISP_OUTOFMEMORY;  // one back buffer is all this display gives
    LearnDesktop();
    const DisplayState& st = State();
    int32_t width, height;
    // An unsupported depth falls back to 32 instead of failing. A display mode in force overrides
    // either choice.
    uint32_t bits = ValidDepth(bitsPerPixel) ? bitsPerPixel : 32;
    // Both conditions are needed: an exclusive window with no mode set still gets a desktop-sized
    // primary. In that branch a 1400x900 client area on a 1280x1024 desktop gives 1400x1024, so
    // the client area fits inside.
    if (st.exclusive == window && st.modeSet) {
        width = int32_t(st.modeWidth);
        height = int32_t(st.modeHeight);
        bits = st.modeBits;
    } else {
        // A window's primary is the desktop; the client area is its top-left part.
        width = std::max(int32_t(st.desktop.width), window->clientWidth);
        height = std::max(int32_t(st.desktop.height), window->clientHeight);
    }
    DisplaySurface* primary = NewSurface(width, height, bits);
    if (!primary)
        return DISP_OUTOFMEMORY;
    primary->primary = true;
    primary->window = window;
    if (backBuffers == 1) {
        primary->attached = NewSurface(width, height, bits);
        if (!primary->attached) {
            // A plain delete is enough here, because neither the window nor the live list knows
            // this surface yet.
            delete primary;
            return DISP_OUTOFMEMORY;
        }
    }
    window->primary = primary;
    LivePrimaries().push_back(primary);
    *surface = primary;
    return DISP_OK;
}

int32_t GetAttachedBackBuffer(DisplaySurface* primary, DisplaySurface** backBuffer) {
    if (!backBuffer)
        return DISP_INVALIDPARAMS;
    *backBuffer = nullptr;
    if (!primary || !primary->attached)
        return DISP_GENERIC;
    // The caller gets its own reference and must release it. The primary keeps another, so the
    // back buffer lives until both are gone.
    ++primary->attached->refs;
    *backBuffer = primary->attached;
    return DISP_OK;
}

int32_t CreateOffscreenSurface(int32_t width, int32_t height, uint32_t bitsPerPixel,
                               DisplaySurface** surface) {
    if (!surface)
        return DISP_INVALIDPARAMS;
    *surface = NewSurface(width, height, bitsPerPixel);
    // A bad size or depth and a failed allocation both end as DISP_OUTOFMEMORY, since NewSurface
    // answers null for each.
    return *surface ? DISP_OK : DISP_OUTOFMEMORY;
}

// Drops one reference and frees the surface with the last. A primary is first taken out of the
// live list and its windows, so no pointer there outlives it, and then gives up its references to
// back buffer and clipper. The nested call goes no deeper, as a back buffer is not itself a
// primary.
void ReleaseSurface(DisplaySurface* surface) {
    if (!surface || --surface->refs > 0)
        return;
    if (surface->primary) {
        auto& list = LivePrimaries();
        list.erase(std::remove(list.begin(), list.end(), surface), list.end());
        for (DisplayWindow* w : LiveWindows())
            if (w->primary == surface)
                w->primary = nullptr;  // the window keeps showing its last frame
        ReleaseSurface(surface->attached);
        ReleaseClipper(surface->clipper);
    }
    delete surface;
}

int32_t GetSurfaceDesc(const DisplaySurface* surface, SurfaceDesc* desc) {
    if (!surface || !desc)
        return DISP_INVALIDPARAMS;
    Describe(surface, desc);
    return DISP_OK;
}

int32_t LockSurface(DisplaySurface* surface, SurfaceDesc* desc) {
    if (!surface)
        return DISP_INVALIDPARAMS;
    // Locks are merely counted: they may nest, and they do not stop blits. Pixels written through
    // the pointer are not noted as changed, so a primary needs AddDirtyRect before the next
    // present.
    ++surface->lockCount;
    if (desc) {
        Describe(surface, desc);
        desc->pixels = surface->pixels;
        desc->pitch = surface->pitch;
    }
    return DISP_OK;
}

int32_t UnlockSurface(DisplaySurface* surface) {
    if (!surface)
        return DISP_INVALIDPARAMS;
    // An unlock without a matching lock is reported and leaves the count at 0.
    if (surface->lockCount <= 0)
        return DISP_NOTLOCKED;
    --surface->lockCount;
    return DISP_OK;
}

int32_t RestoreSurface(DisplaySurface* surface) { return surface ? DISP_OK : DISP_INVALIDPARAMS; }

bool IsSurfaceLost(const DisplaySurface*) { return false; }

bool IsPrimarySurface(const DisplaySurface* surface) { return surface && surface->primary; }

DisplayWindow* GetPrimaryWindow(const DisplaySurface* primary) {
    return primary && primary->primary ? primary->window : nullptr;
}

// Validates both rectangles, trims them to the client area, copies row by row and, for a primary,
// notes the changed area. Errors are returned before any pixel is written. Nothing appears on the
// window until PresentSurface.
int32_t BltSurface(DisplaySurface* destination, const DisplayRect& destRect, DisplaySurface* source,
                   const DisplayRect& sourceRect) {
    if (!destination || !source)
        return DISP_INVALIDPARAMS;
    if (!Inside(destRect, destination) || !Inside(sourceRect, source))
        return DISP_INVALIDRECT;
    if (destRect.right - destRect.left != sourceRect.right - sourceRect.left ||
        destRect.bottom - destRect.top != sourceRect.bottom - sourceRect.top)
        return DISP_NOTIMPL;  // no stretching
    DisplayRect d = destRect, s = sourceRect;
    // Trimming needs a clipper that has a window; without one, the blit may cover the whole
    // primary, as in full screen.
    if (destination->primary && destination->clipper && destination->clipper->window) {
        // Only the window's client area of a windowed primary is drawn.
        const DisplayWindow* w = destination->clipper->window;
        const DisplayRect client{0, 0, w->clientWidth, w->clientHeight};
        const int32_t cutLeft = std::max(0, client.left - d.left), cutTop = std::max(0, client.top - d.top);
        d.left += cutLeft;
        s.left += cutLeft;
        d.top += cutTop;
        s.top += cutTop;
        // The source's right and bottom need no trimming, since the copy uses its left and top
        // with the destination's size. With an 800 wide client area, columns 700 to 900 shrink to
        // 700 to 800, giving w = 100.
        d.right = std::min(d.right, client.right);
        d.bottom = std::min(d.bottom, client.bottom);
        // A blit wholly outside the client area counts as success, with nothing copied and nothing
        // marked dirty.
        if (d.left >= d.right || d.top >= d.bottom)
            return DISP_OK;
    }
    const int32_t w = d.right - d.left, h = d.bottom - d.top;
    const uint32_t sb = source->bitsPerPixel, db = destination->bitsPerPixel;
    // A copy within one surface reads everything before writing.
    std::vector<uint32_t> copy;
    // Without the buffer, moving an area down by one row would read rows it had just overwritten.
    // w and h are at least 1 here, so a non-empty copy also tells the loop below that source and
    // destination are the same surface.
    if (source == destination) {
        copy.resize(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                copy[size_t(y) * size_t(w) + size_t(x)] =
                    Read(source->pixels + size_t(s.top + y) * size_t(source->pitch) +
                             size_t(s.left + x) * (sb / 8),
                         sb);
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* sr =
            source->pixels + size_t(s.top + y) * size_t(source->pitch) + size_t(s.left) * (sb / 8);
        uint8_t* dr =
            destination->pixels + size_t(d.top + y) * size_t(destination->pitch) + size_t(d.left) * (db / 8);
        // Equal depths copy whole rows of bytes. Copies within one surface must stay out of this
        // branch, because memcpy does not allow overlapping memory.
        if (copy.empty() && sb == db) {
            std::memcpy(dr, sr, size_t(w) * (sb / 8));
            continue;
        }
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v =
                copy.empty() ? Read(sr + size_t(x) * (sb / 8), sb) : copy[size_t(y) * size_t(w) + size_t(x)];
            // Differing depths meet in ARGB: a 16-bit 0xF800 is read as 0xFFFF0000 and stored like
            // that in a 32-bit destination.
            Write(dr + size_t(x) * (db / 8), db, v);
        }
    }
    // Notes the trimmed rectangle, not the one asked for, so the present covers just the pixels
    // that changed.
    if (destination->primary)
        destination->dirty.push_back(d);
    return DISP_OK;
}

// Copies the whole back buffer forward and presents at once. Both surfaces were created with the
// same size and depth, so the blit takes the row copy, and an attached clipper still applies.
// Rectangles noted earlier are shown along with it.
int32_t FlipSurface(DisplaySurface* primary) {
    if (!primary || !primary->primary || !primary->attached)
        return DISP_NOTFLIPPABLE;
    const DisplayRect all{0, 0, primary->width, primary->height};
    const int32_t result = BltSurface(primary, all, primary->attached, all);
    if (result == DISP_OK)
        PresentSurface(primary);
    return result;
}

void PresentSurface(DisplaySurface* primary) {
    if (!primary || !primary->primary)
        return;
    std::vector<DisplayRect> dirty;
    // Taking the list empties the primary's own, even when no window shows it, so old rectangles
    // do not pile up for a later present.
    dirty.swap(primary->dirty);
    // A window shows one primary at a time. An older one, replaced by a later CreatePrimarySurface
    // for the same window, no longer reaches the screen.
    if (primary->window && primary->window->primary == primary)
        PresentWindow(primary->window, dirty);
}

void AddDirtyRect(DisplaySurface* primary, const DisplayRect& rect) {
    if (primary && primary->primary && rect.left < rect.right && rect.top < rect.bottom)
        primary->dirty.push_back(rect);
}

// ---- clippers ----

int32_t CreateClipper(DisplayClipper** clipper) {
    // The new clipper carries one reference for the caller and no window, and it trims nothing
    // until SetClipperWindow gives it one.
    if (!clipper)
        return DISP_INVALIDPARAMS;
    *clipper = new DisplayClipper;
    LiveClippers().push_back(*clipper);
    return DISP_OK;
}

int32_t SetClipperWindow(DisplayClipper* clipper, DisplayWindow* window) {
    if (!clipper)
        return DISP_INVALIDPARAMS;
    clipper->window = window;
    return DISP_OK;
}

int32_t AttachClipper(DisplaySurface* primary, DisplayClipper* clipper) {
    if (!primary || !primary->primary)
        return DISP_INVALIDPARAMS;
    // Counting the new reference before releasing the old one matters when the same clipper is
    // attached again: if the primary held the last reference, the opposite order would free it and
    // then store it. Passing null detaches the current clipper.
    if (clipper)
        ++clipper->refs;
    ReleaseClipper(primary->clipper);
    primary->clipper = clipper;
    return DISP_OK;
}

// Accepts null, which lets AttachClipper and ReleaseSurface call it for a primary that has no
// clipper. The last reference takes the clipper off the live list before freeing it.
void ReleaseClipper(DisplayClipper* clipper) {
    if (!clipper || --clipper->refs > 0)
        return;
    auto& list = LiveClippers();
    list.erase(std::remove(list.begin(), list.end(), clipper), list.end());
    delete clipper;
}

}  // namespace kvplat
