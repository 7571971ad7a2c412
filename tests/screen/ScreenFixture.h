#pragma once
// The screen tests run the library started as the game starts it, in a fresh working folder
// (so no gl.cfg unless a test writes one), with a memory window of the display layer whose
// presented frames the tests read.
#include "../pixmoor/TempFolder.h"

#include "pixmoor/device2d/clip/Clipping.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/device2d/screen/VideoPrimarySurface.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "platform/Dialog.h"
#include "platform/DisplaySurface.h"
#include "platform/DisplayWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlSettings();
        kvplat::ClearDialogSink();
        dod_EnableMessageBoxes(1);
    }
    void TearDown() override {
        if (m_clipper) {
            dod_SetActiveClipper(nullptr);
            dod_FreeClipper(m_clipper);
        }
        // Screens are the caller's: every one the test made goes before the shutdown.
        for (CVideoPrimarySurface* screen : m_screens) {
            if (IsLiveScreen(screen) && dod_SwitchActiveScreen(screen))
                dod_DestroyActiveScreen();
        }
        dod_ShotDown();
        for (kvplat::DisplayWindow* w : m_windows)
            kvplat::DestroyDisplayWindow(w);
        ResetGlSettings();
    }

    // Starts the library (after the test wrote its gl.cfg, if any).
    void Start() { ASSERT_EQ(dod_InitHardware(), 1); }

    kvplat::DisplayWindow* NewWindow(int32_t width = 320, int32_t height = 240) {
        kvplat::DisplayWindow* w = kvplat::CreateDisplayWindow("screen test", width, height);
        m_windows.push_back(w);
        return w;
    }

    // A screen on a new window; the test fails when it cannot be made.
    CVideoPrimarySurface* Open(uint32_t width, uint32_t height, uint32_t bits, int32_t fullScreen,
                               int32_t clientWidth = 320, int32_t clientHeight = 240) {
        m_window = NewWindow(clientWidth, clientHeight);
        ScreenMode mode{width, height, bits, 0};
        CVideoPrimarySurface* screen = Keep(dod_InitScreen(m_window, fullScreen, nullptr, &mode));
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    CVideoPrimarySurface* Keep(CVideoPrimarySurface* screen) {
        if (screen)
            m_screens.push_back(screen);
        return screen;
    }

    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const kvplat::DialogRecord& r : kvplat::GetDialogSink())
            texts.push_back(r.text);
        return texts;
    }

    // Fills a rectangle of the current render destination with an opaque colour.
    static void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
        const uint32_t saved = dod_SetConstantColor(colour);
        const int32_t mode = dod_Set2dClippingMode(CLIP_NONE);
        dod_FillSolidRect(x, y, w, h);
        dod_Set2dClippingMode(mode);
        dod_SetConstantColor(saved);
    }

    // The rectangles of the frame that changed: the active clipper's rectangles.
    void Dirty(std::initializer_list<DodRect> rects) {
        if (!m_clipper)
            m_clipper = dod_CreateClipper();
        dod_SetActiveClipper(m_clipper);
        dod_ResetClipper();
        for (const DodRect& r : rects)
            dod_AddClipRect_r(&r);
    }

    static uint32_t OffscreenPixel(int32_t x, int32_t y) {
        const CMemoryTexture* t = g_OffscreenBuffer;
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(t->m_Pixels) +
                                                 size_t(y) * t->m_Pitch)[x];
    }

    // A pixel of the back buffer as 0xAARRGGBB (16-bit pixels widened).
    static uint32_t BackBufferPixel(int32_t x, int32_t y) {
        kvplat::SurfaceDesc d;
        EXPECT_EQ(kvplat::LockSurface(g_SurfaceSet.renderTarget, &d), kvplat::DISP_OK);
        const uint8_t* p = static_cast<const uint8_t*>(d.pixels) + size_t(y) * size_t(d.pitch);
        uint32_t v = 0;
        if (d.bitsPerPixel == 16) {
            uint16_t s;
            std::memcpy(&s, p + size_t(x) * 2, 2);
            const uint32_t r = (s >> 11) & 31, g = (s >> 5) & 63, b = s & 31;
            v = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) |
                ((b << 3) | (b >> 2));
        } else {
            std::memcpy(&v, p + size_t(x) * 4, 4);
        }
        kvplat::UnlockSurface(g_SurfaceSet.renderTarget);
        return v;
    }

    kvplat::PresentedFrame Frame() const {
        kvplat::PresentedFrame f;
        kvplat::ReadPresentedFrame(m_window, &f);
        return f;
    }

    // Starts the library, opens a full-screen 800x600 screen of `bits` bits cleared to black,
    // runs `draw` with the screen itself as render destination, and returns what was shown.
    template <class Draw> kvplat::PresentedFrame DrawStraightOntoScreen(uint32_t bits, Draw&& draw) {
        Start();
        EXPECT_NE(Open(800, 600, bits, 1), nullptr);
        Fill(0, 0, 800, 600, 0xFF000000);
        dod_OffscreenToFront();
        const intptr_t dest = dod_SetRenderDest(-2);
        draw();
        dod_SetRenderDest(dest);
        return Frame();
    }

    // One frame as the game draws it: into the offscreen buffer, the active clipper's
    // rectangles onto the render surface, then shown.
    static void PresentLikeTheGame() {
        const intptr_t source = dod_SetRenderSource(-1);
        const intptr_t dest = dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderSource(source);
        dod_SetRenderDest(dest);
        dod_SwapBuffer(2);
    }

    TempWorkFolder m_folder;
    kvplat::DisplayWindow* m_window = nullptr;
    CClipRegion* m_clipper = nullptr;
    std::vector<CVideoPrimarySurface*> m_screens;
    std::vector<kvplat::DisplayWindow*> m_windows;
};
