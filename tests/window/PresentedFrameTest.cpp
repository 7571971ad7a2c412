// What a memory window's frame takes from its primary at a present: the dirty rectangles
// only, or everything when the window's frame is new or invalidated.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "platform/DisplaySurface.h"
#include "platform/DisplayWindow.h"

using namespace kvplat;

namespace {

// Writes one colour into every pixel of a surface behind the window's back: a present shows
// only the parts it is told about.
void Paint(DisplaySurface* surface, uint32_t argb) {
    SurfaceDesc d;
    ASSERT_EQ(LockSurface(surface, &d), DISP_OK);
    for (int32_t y = 0; y < d.height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(d.pixels) + size_t(y) * size_t(d.pitch);
        for (int32_t x = 0; x < d.width; ++x) {
            if (d.bitsPerPixel == 16) {
                const uint16_t v =
                    uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x1F));
                std::memcpy(row + size_t(x) * 2, &v, 2);
            } else {
                std::memcpy(row + size_t(x) * 4, &argb, 4);
            }
        }
    }
    UnlockSurface(surface);
}

// Colours a 16-bit primary keeps exactly.
constexpr uint32_t kOld = 0xFFFF0000u;
constexpr uint32_t kNew = 0xFF0000FFu;

class PresentedFrame : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        m_window = CreateDisplayWindow("present", 64, 48);
        ASSERT_NE(m_window, nullptr);
        ASSERT_EQ(CreatePrimarySurface(m_window, 0, GetParam(), &m_primary), DISP_OK);
    }
    void TearDown() override {
        ReleaseSurface(m_primary);
        DestroyDisplayWindow(m_window);
    }
    kvplat::PresentedFrame Frame() const {
        kvplat::PresentedFrame f;
        ReadPresentedFrame(m_window, &f);
        return f;
    }
    // The first frame in the old colour, then the primary turned to the new one unannounced.
    void ShowOldThenRepaint() {
        Paint(m_primary, kOld);
        AddDirtyRect(m_primary, {0, 0, 1, 1});
        PresentSurface(m_primary);
        Paint(m_primary, kNew);
    }
    // True when every pixel of the frame has the colour.
    bool AllOf(uint32_t argb) const {
        const kvplat::PresentedFrame f = Frame();
        for (uint32_t p : f.pixels)
            if (p != argb)
                return false;
        return !f.pixels.empty();
    }

    DisplayWindow* m_window = nullptr;
    DisplaySurface* m_primary = nullptr;
};

TEST_P(PresentedFrame, ASmallDirtyRectangleIsAllThatChanges) {
    ShowOldThenRepaint();
    ASSERT_TRUE(AllOf(kOld)) << "the first frame takes the whole primary, whatever was dirty";
    AddDirtyRect(m_primary, {10, 5, 20, 9});
    PresentSurface(m_primary);
    const kvplat::PresentedFrame f = Frame();
    ASSERT_EQ(f.lastDirty.size(), 1u);
    EXPECT_TRUE((f.lastDirty[0] == DisplayRect{10, 5, 20, 9}));
    struct Probe {
        int32_t x, y;
        uint32_t colour;
    };
    const Probe probes[] = {{10, 5, kNew}, {19, 8, kNew}, {9, 5, kOld}, {20, 8, kOld},
                            {10, 4, kOld}, {19, 9, kOld}, {0, 0, kOld}, {63, 47, kOld}};
    for (const Probe& p : probes)
        EXPECT_EQ(f.Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    // A rectangle reaching past the frame is cut to it.
    AddDirtyRect(m_primary, {60, 40, 200, 300});
    PresentSurface(m_primary);
    ASSERT_EQ(Frame().lastDirty.size(), 1u);
    EXPECT_TRUE((Frame().lastDirty[0] == DisplayRect{60, 40, 64, 48}));
    EXPECT_EQ(Frame().Pixel(63, 47), kNew);
    EXPECT_EQ(Frame().Pixel(59, 47), kOld);
}

TEST_P(PresentedFrame, WhatInvalidatesTheWindowBringsTheWholeFrame) {
    struct Case {
        const char* name;
        std::function<void(DisplayWindow*, DisplaySurface*)> change;
        int32_t width, height;  // of the frame afterwards
    };
    const Case cases[] = {
        {"invalidated", [](DisplayWindow* w, DisplaySurface*) { InvalidateWindow(w); }, 64, 48},
        {"resized",
         [](DisplayWindow* w, DisplaySurface* p) {
             SetClientSize(w, 80, 50);
             AddDirtyRect(p, {0, 0, 1, 1});
             PresentSurface(p);
         },
         80, 50},
        {"full screen in another mode",
         [](DisplayWindow* w, DisplaySurface* p) {
             SetCooperativeLevel(w, true);
             SetDisplayMode(96, 72, 32);
             SetWindowFullScreen(w, true);
             AddDirtyRect(p, {0, 0, 1, 1});
             PresentSurface(p);
         },
         96, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ShowOldThenRepaint();
        c.change(m_window, m_primary);
        const kvplat::PresentedFrame f = Frame();
        ASSERT_EQ(f.width, c.width);
        ASSERT_EQ(f.height, c.height);
        EXPECT_TRUE(AllOf(kNew));
        ASSERT_EQ(f.lastDirty.size(), 1u);
        EXPECT_TRUE((f.lastDirty[0] == DisplayRect{0, 0, c.width, c.height}));
        SetCooperativeLevel(m_window, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PresentedFrame, ::testing::Values(32u, 16u));

}  // namespace
