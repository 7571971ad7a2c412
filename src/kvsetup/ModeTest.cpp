/*
 * Opens one display mode full screen, draws a picture in it and waits for the time limit, a key or
 * a quit. ModeTestContext holds what a test needs (archives, library, textures, font) and lends
 * the background and font to a CModeTestWindow, which owns only the window and the screen. The
 * screen pointer is the global g_testScreen, so only one test window can be in use at a time. The
 * window has to be gone before the context is destroyed, since closing the screen still calls into
 * the library.
 */
#include "kvsetup/ModeTest.h"

#include "2DLib/GraphicsBinding.h"
#include "platform/Dialog.h"
#include "platform/KeyState.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <cstdio>

CVideoPrimarySurface* g_testScreen = nullptr;

const char kModeTestCharacterSet[] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
    "\xB0\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE1\xE9\xED\xF3\xFA\xE0\xE8\xEC\xF2\xF9\xE2\xEA\xEE\xF4\xFB";
// 95 characters from blank to "~" plus 23 Latin-1 ones make 118; the subtraction drops the
// terminating null.
static_assert(sizeof kModeTestCharacterSet - 1 == 118);

namespace {
constexpr const char* kContainerName = "dod2d";
constexpr const char* kLibraryName = "pixmoor.dll";
constexpr const char* kBackgroundPicture = "images\\background\\ladescreen.jpg";
constexpr const char* kFontPicture = "fonts\\quillon72.vex";

// Takes the window events in without handing them to anyone; true once a quit was asked.
bool DrainWindowMessages() {
    bool quit = false;
    kvplat::WindowMessage message;
    // The whole queue is emptied even after a quit was seen, and the flag keeps it when other
    // events follow.
    while (kvplat::PeekWindowMessage(&message, kvplat::PM_REMOVE))
        quit |= message.message == kvplat::WM_QUIT;
    return quit;
}
}  // namespace

// Must come before OnCreate, which takes the size from m_mode. The background and font are only
// borrowed: the context frees them.
void CModeTestWindow::SetTestParams(int32_t width, int32_t height, int32_t bits, CMemoryTexture* background,
                                    CGameFont* font) {
    m_mode = ScreenMode{};
    m_mode.width = uint32_t(width);
    m_mode.height = uint32_t(height);
    m_mode.bitsPerPixel = uint32_t(bits);
    m_background = background;
    m_font = font;
}

bool CModeTestWindow::OnCreate(const char* title, const std::string& adapter) {
    m_window = kvplat::CreateDisplayWindow(title, int32_t(m_mode.width), int32_t(m_mode.height));
    if (!m_window)
        return false;
    // The library gets the address of a copy, so m_mode keeps the requested size that OnPaint
    // scales and prints.
    ScreenMode mode = m_mode;
    g_testScreen = dod_InitScreen(m_window, 1, adapter.empty() ? nullptr : adapter.c_str(), &mode);
    if (!g_testScreen) {
        OnDestroy();
        return false;
    }
    return true;
}

void CModeTestWindow::OnPaint() {
    // Without a background nothing is drawn, not even the mode text; without a font the picture is
    // shown alone.
    if (!g_testScreen || !m_background)
        return;
    dod_SetRenderSource(reinterpret_cast<intptr_t>(m_background));
    dod_SetRenderDest(-1);
    TextureInfoRecord info{};
    dod_GetTextureInfo(m_background, &info);
    dod_SetConstantColor(0xFFFFFFFFu);
    dod_StretchBitmapRect(0, 0, 0, 0, info.width, info.height, int32_t(m_mode.width), int32_t(m_mode.height));
    if (m_font) {
        char text[64];
        std::snprintf(text, sizeof text, "%d x %d x %d", int(m_mode.width), int(m_mode.height),
                      int(m_mode.bitsPerPixel));
        dod_SetFont(m_font);
        dod_DrawText(0, 0, text);
    }
    dod_OffscreenToFront();
}

// The screen goes before the window it was opened in. Both pointers are cleared, so the
// destructor's call after an explicit one does nothing.
void CModeTestWindow::OnDestroy() {
    if (g_testScreen)
        dod_DestroyActiveScreen();
    g_testScreen = nullptr;
    if (m_window)
        kvplat::DestroyDisplayWindow(m_window);
    m_window = nullptr;
}

ModeTestContext::ModeTestContext(const std::string& adapter) : m_adapter(adapter) {
    m_container = kvplat::ArcCreateContainerEx(kContainerName, 0);
    if (m_container) {
        int mounted = 0;
        // Archives are numbered from 0 without gaps: if 0 and 1 can be appended and 2 cannot, the
        // loop ends with mounted at 2 and a later number is never tried.
        for (;; ++mounted) {
            char name[64];
            std::snprintf(name, sizeof name, "kvarch%d_eng_demo.cpr", mounted);
            if (!kvplat::ArcAppendArchive(m_container, name))
                break;
        }
        if (mounted == 0) {
            kvplat::ArcReleaseContainer(m_container);
            m_container = nullptr;
        }
    }
    m_library = LoadGraphicsDll(kLibraryName, DodSetupEntryTable, kDodSetupEntryCount);
    if (!m_library)
        return;
    // A null m_library is the one sign of failure that RunTestWindow and the destructor look at,
    // so a library that loads but does not start is unloaded and cleared here.
    if (!dod_InitHardware_vid(0, 0)) {
        UnloadGraphicsDll();
        m_library = nullptr;
        return;
    }
    dod_SetArchive(m_container);
    m_background = dod_LoadMemoryTexture(kBackgroundPicture, 0);
    m_fontTexture = dod_LoadMemoryTexture(kFontPicture, 3);
    if (m_fontTexture)
        m_font = dod_MemoryFont_CreateKerning(kModeTestCharacterSet, m_fontTexture, 80, 75, 0, 20);
}

ModeTestContext::~ModeTestContext() {
    // The textures and the font are freed through the library's own functions, so this has to
    // happen before the unload. The container was handed to the library and is released after it.
    if (m_library) {
        if (m_fontTexture)
            dod_FreeMemoryTexture(m_fontTexture);
        if (m_font)
            dod_FreeFont(m_font);
        if (m_background)
            dod_FreeMemoryTexture(m_background);
        UnloadGraphicsDll();
    }
    if (m_container)
        kvplat::ArcReleaseContainer(m_container);
}

int32_t ModeTestContext::RunTestWindow(int32_t width, int32_t height, int32_t bits) {
    if (!m_library) {
        // Without the library nothing can be shown: the mode counts as not available.
        kvplat::ShowMessageBox("KVSetup", "The graphics library could not be loaded or started.",
                               kvplat::MB_KIND_ERROR);
        return 2;
    }
    dod_EnableMessageBoxes(0);
    CModeTestWindow window;
    window.SetTestParams(width, height, bits, m_background, m_font);
    if (!window.OnCreate("ResTest", m_adapter))
        return 2;
    window.OnPaint();
    // The picture is drawn once; the window's events are taken in but not handled, so it is
    // not redrawn.
    const uint32_t start = kvplat::TimeGetTime();
    for (;;) {
        if (DrainWindowMessages()) {
            m_quitAsked = true;
            break;
        }
        if (kvplat::IsAsyncKeyDown(kvplat::VK_ESCAPE) || kvplat::IsAsyncKeyDown(kvplat::VK_LBUTTON))
            break;
        // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100
        // it gives 0x200, which is 512 ms.
        if (uint32_t(kvplat::TimeGetTime() - start) >= kModeTestShowTime)
            break;
        kvplat::Sleep(kModeTestPollInterval);
    }
    // A show ended by a quit also returns 1; the caller has to look at m_quitAsked to tell the two
    // apart.
    window.OnDestroy();
    return 1;
}
