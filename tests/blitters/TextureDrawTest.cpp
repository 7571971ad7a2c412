// The drawing operations of memory textures: render source, clip state and render state in,
// pixels out; and the start-up choice of blitter versions.
#include "BlitFixture.h"

#include "pixmoor/Library.h"
#include "pixmoor/device2d/clip/Clipping.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/MemoryTextureDraw.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "pixmoor/scene3d/SceneFrame.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// Draws through memory textures and reads the pixels back, checking how the render source, its
// flags, the clip state, the constant colour and the blend mode together decide the result. This
// state sits in the shared CurrentDrawState and in global settings, so the fixture sets it before
// each test and resets it afterwards. A test fills textures under a lock, makes one the render
// source, calls a drawing method on another and compares pixels. The last part covers key spans,
// which a keyed texture keeps after a draw and must give up when its pixels, palette or key
// change. Their memory is followed through the texture cache's counters.
constexpr uint32_t kBlend1 = 0x01000000;

class TextureDraw : public BlitterTest {
protected:
    // Starts each test with the accelerated SSE bank, no render source, a white constant colour
    // and blend mode 0. Expected values in the tests rely on this unless they choose another bank
    // or state.
    void SetUp() override {
        UseBank(Bank::SSE);
        CreateDefaultClipper();
        CurrentDrawState().renderSource = nullptr;
        CurrentDrawState().constantColor = 0xFFFFFFFF;
        CurrentDrawState().blendMode = 0;
    }
    // A test's local textures are already destroyed when this runs, so the render source may
    // dangle and is cleared first. The active clipper is likewise unset before the clippers in the
    // list are freed, so that none stays active after its release.
    void TearDown() override {
        CurrentDrawState().renderSource = nullptr;
        dod_SetActiveClipper(nullptr);
        for (CClipRegion* c : m_clippers)
            dod_FreeClipper(c);
        DeleteDefaultClipper();
        CurrentDrawState().clip = ClipState{};
        CurrentDrawState().constantColor = 0xFFFFFFFF;
        CurrentDrawState().blendMode = 0;
        BlitterTest::TearDown();
    }
    // A 32-bit blank texture whose pixels come from f(x, y).
    template <class F> std::unique_ptr<CBlankTexture> Make32(int w, int h, uint32_t flags, F f) {
        // The pixels are written between Lock and Unlock, as a write lock is how the texture
        // learns of the change. For keyed flags the caller must have set g_GlobalColorKey before
        // this point.
        auto t = std::make_unique<CBlankTexture>();
        EXPECT_EQ(t->Create(w, h, flags), 1);
        TextureLockRecord rec{};
        EXPECT_EQ(t->Lock(&rec, LOCK_WRITE), 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Put(t.get(), x, y, f(x, y));
        t->Unlock();
        return t;
    }

public:
    // Public because KeyedSprite, a free function, calls it through a fixture reference; Make32
    // itself is protected.
    template <class F> std::unique_ptr<CBlankTexture> MakeKeyed(int w, int h, F f) {
        return Make32(w, h, kBlend1 | 0x7, f);
    }

protected:
    std::unique_ptr<CBlankTexture> Filled(int w, int h, uint32_t v) {
        return Make32(w, h, 0, [v](int, int) { return v; });
    }
    static void Put(CMemoryTexture* t, int x, int y, uint32_t v) {
        // The pitch counts bytes, so the row offset is added to a byte pointer and x is scaled by
        // 4. Copying with memcpy avoids any demand on alignment or pointer type.
        std::memcpy(static_cast<uint8_t*>(t->m_Pixels) + size_t(y) * t->m_Pitch + 4 * size_t(x), &v, 4);
    }
    static uint32_t At(const CMemoryTexture* t, int x, int y) {
        uint32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(t->m_Pixels) + size_t(y) * t->m_Pitch + 4 * size_t(x), 4);
        return v;
    }
    // The fixture keeps the clipper in its list and frees it in TearDown, so a test must not free
    // it and may stop early on a failed assertion.
    CClipRegion* Clipper() {
        m_clippers.push_back(dod_CreateClipper());
        return m_clippers.back();
    }
    std::vector<CClipRegion*> m_clippers;
};

// Puts y in green and x in blue under alpha 255. Coordinates below 256 each give their own value,
// and none equals the zero of an untouched destination.
uint32_t Code(int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); }

TEST_F(TextureDraw, BlitUsesTheSourceFlagsAndConstantColour) {
    // The second pixel has full colour but alpha 0, so a plain copy would turn it white while a
    // blend leaves the destination as it was.
    auto src = Make32(2, 1, kBlend1 | 0x3, [](int x, int) { return x == 0 ? 0xB4C86432u : 0x00FFFFFFu; });
    auto dst = Filled(2, 1, 0x401E96FA);
    CurrentDrawState().renderSource = src.get();
    EXPECT_EQ(dst->DrawBitmapRect(0, 0, 0, 0, 2, 1, 2, 1), 1);
    // Mode 4, accelerated: the alpha blend of the golden table; alpha 0 leaves d.
    EXPECT_EQ(Hex(At(dst.get(), 0, 0)), Hex(0x9094726D));
    EXPECT_EQ(Hex(At(dst.get(), 1, 0)), Hex(0x401E96FA));

    // Under a tint the same texture blends by mode 2.
    auto dst2 = Filled(2, 1, 0x401E96FA);
    // The source and its flags are unchanged; only the constant colour differs from the first
    // draw. A fresh destination is used so that the first result does not enter the blend.
    CurrentDrawState().constantColor = 0x80FF8040;
    dst2->DrawBitmapRect(0, 0, 0, 0, 2, 1, 2, 1);
    EXPECT_EQ(Hex(At(dst2.get(), 0, 0)), Hex(0x495972A6));
}

TEST_F(TextureDraw, KeyedTextureKeepsTheKeyPixelsOut) {
    // The key has to be in place while the texture is made and filled. It is back at 0 before the
    // draw, so the texture must have kept its own record of it.
    g_GlobalColorKey = 0x123456;
    auto src = Make32(3, 1, kBlend1 | 0x7, [](int x, int) { return x == 1 ? 0xFF123456u : 0xFF00FF00u; });
    g_GlobalColorKey = 0;
    auto dst = Filled(3, 1, 0xFF000000);
    CurrentDrawState().renderSource = src.get();
    dst->DrawBitmapRect(0, 0, 0, 0, 3, 1, 3, 1);
    EXPECT_EQ(At(dst.get(), 0, 0), 0xFF00FF00u);
    EXPECT_EQ(At(dst.get(), 1, 0), 0xFF000000u);
    EXPECT_EQ(At(dst.get(), 2, 0), 0xFF00FF00u);
}

TEST_F(TextureDraw, ResultsWithoutSourceOrVisibleArea) {
    auto dst = Filled(4, 4, 0);
    EXPECT_EQ(dst->DrawBitmapRect(0, 0, 0, 0, 2, 2, 2, 2), 0) << "no render source";
    dod_Set2dClippingMode(CLIP_RECT);
    // The rectangle lies wholly outside the 4 x 4 destination. There is still no render source, so
    // the result 1 shows that the visible area is tested before the source.
    dod_SetClipRect_4i(10, 10, 20, 20);
    EXPECT_EQ(dst->DrawBitmapRect(0, 0, 0, 0, 2, 2, 2, 2), 1) << "nothing visible comes first";
    // With clipping left on, the following calls would end early with 1 and never reach the
    // failures they are meant to show.
    dod_Set2dClippingMode(CLIP_NONE);

    auto src = Filled(2, 2, 0xFFFFFFFF);
    CurrentDrawState().renderSource = src.get();
    // The source is valid and clipping is off here, which leaves the destination's format as the
    // reason for the 0.
    CBlankTexture eight;
    eight.Create(4, 4, TEXF_PALETTIZED);
    EXPECT_EQ(eight.DrawBitmapRect(0, 0, 0, 0, 2, 2, 2, 2), 0) << "8-bit destination";
    CMemoryTexture empty;  // no pixels: its lock fails
    CurrentDrawState().renderSource = &empty;
    EXPECT_EQ(dst->DrawBitmapRect(0, 0, 0, 0, 2, 2, 2, 2), 0) << "source lock fails";
}

// Clip rectangle mode: the rectangle cut to the texture; clipper mode: each of its rectangles.
TEST_F(TextureDraw, ClipModesCutTheBlit) {
    auto src = Make32(8, 8, 0, Code);
    CurrentDrawState().renderSource = src.get();

    auto dst = Filled(8, 8, 0);
    dod_Set2dClippingMode(CLIP_RECT);
    // Cut to the 8 x 8 texture this leaves columns 0 to 2 and rows 2 to 7.
    dod_SetClipRect_4i(-5, 2, 3, 50);
    dst->DrawBitmapRect(0, 0, 0, 0, 8, 8, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(dst.get(), x, y), x < 3 && y >= 2 ? Code(x, y) : 0u) << x << "," << y;

    auto dst2 = Filled(8, 8, 0);
    CClipRegion* c = Clipper();
    // dod_AddClipRect_4i names no clipper and adds to the active one, so this call must come
    // before the rectangles are added.
    dod_SetActiveClipper(c);
    dod_AddClipRect_4i(0, 0, 2, 2);
    dod_AddClipRect_4i(5, 5, 7, 8);
    dod_Set2dClippingMode(CLIP_CLIPPER);
    dst2->DrawBitmapRect(0, 0, 0, 0, 8, 8, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = (x < 2 && y < 2) || (x >= 5 && x < 7 && y >= 5);
            EXPECT_EQ(At(dst2.get(), x, y), in ? Code(x, y) : 0u) << x << "," << y;
        }
}

// A source rectangle reaching outside the render source draws only what it covers.
TEST_F(TextureDraw, SourceRectangleOutsideTheRenderSourceIsCut) {
    auto src = Make32(4, 4, 0, Code);
    CurrentDrawState().renderSource = src.get();
    auto dst = Filled(8, 8, 0);
    // The source rectangle starts at -2,-1 and is drawn at 1:1, so destination pixel x,y takes
    // source pixel x - 2, y - 1. The source's columns 0 to 3 land on 2 to 5 and its rows 0 to 3 on
    // 1 to 4; the remainder has no source and stays 0.
    EXPECT_EQ(dst->DrawBitmapRect(-2, -1, 0, 0, 8, 8, 8, 8), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 2 && x < 6 && y >= 1 && y < 5;
            EXPECT_EQ(At(dst.get(), x, y), in ? Code(x - 2, y - 1) : 0u) << x << "," << y;
        }
}

TEST_F(TextureDraw, FilteringFlagFiltersEnlargements) {
    auto src = Make32(2, 1, 0x10, [](int x, int) { return x == 0 ? 0xFF000000u : 0xFFFFFFFFu; });
    CurrentDrawState().renderSource = src.get();
    auto dst = Filled(4, 1, 0);
    // Two columns onto four sample at 0.25, 0.75 and 1.25. Between black and white that gives 63
    // (0x3F) and 191 (0xBF), and from column 1 on the edge pixel repeats as 255. Nearest sampling
    // would give only black and white.
    dst->DrawBitmapRect(0, 0, 0, 0, 2, 1, 4, 1);
    EXPECT_EQ(Hex(At(dst.get(), 0, 0)), Hex(0xFF3F3F3F));
    EXPECT_EQ(Hex(At(dst.get(), 1, 0)), Hex(0xFFBFBFBF));
    EXPECT_EQ(Hex(At(dst.get(), 2, 0)), Hex(0xFFFFFFFF));
}

TEST_F(TextureDraw, AlphaMapBlit) {
    CBlankTexture src, map;
    src.Create(2, 1, TEXF_PALETTIZED);  // grey ramp palette: index k is 0xFF000000 + k * 0x010101
    map.Create(2, 1, TEXF_PALETTIZED);
    TextureLockRecord rs{}, rm{};
    ASSERT_NE(src.Lock(&rs, LOCK_WRITE), 0);
    ASSERT_NE(map.Lock(&rm, LOCK_WRITE), 0);
    static_cast<uint8_t*>(rs.pixels)[0] = 200;
    static_cast<uint8_t*>(rs.pixels)[1] = 200;
    static_cast<uint8_t*>(rm.pixels)[0] = 255;
    static_cast<uint8_t*>(rm.pixels)[1] = 0;
    src.Unlock();
    map.Unlock();
    CurrentDrawState().renderSource = &src;
    // The expected 199 is the plain arithmetic, so the SSE bank chosen in SetUp is replaced.
    UseBank(Bank::Plain);
    auto dst = Filled(2, 1, 0xFF000000);
    // The map travels as an integer holding its address, so it must outlive the call, and the
    // compiler cannot check its type.
    dst->DrawBitmapRectAlphaMap(reinterpret_cast<intptr_t>(&map), 0, 0, 0, 0, 2, 1, 2, 1);
    EXPECT_EQ(Hex(At(dst.get(), 0, 0)), Hex(0xFFC7C7C7));  // 255 * 200 >> 8 = 199
    EXPECT_EQ(Hex(At(dst.get(), 1, 0)), Hex(0xFF000000));  // map byte 0 keeps d

    // A map of another size draws nothing.
    CBlankTexture wide;
    wide.Create(3, 1, TEXF_PALETTIZED);
    auto dst2 = Filled(2, 1, 0xFF000000);
    dst2->DrawBitmapRectAlphaMap(reinterpret_cast<intptr_t>(&wide), 0, 0, 0, 0, 2, 1, 2, 1);
    EXPECT_EQ(At(dst2.get(), 0, 0), 0xFF000000u);
}

TEST_F(TextureDraw, CopyFromRenderSourceConvertsAndClips) {
    CBlankTexture src;
    src.Create(4, 2, TEXF_PALETTIZED);
    TextureLockRecord rs{};
    ASSERT_NE(src.Lock(&rs, LOCK_WRITE), 0);
    for (int i = 0; i < 4; ++i) {
        static_cast<uint8_t*>(rs.pixels)[i] = uint8_t(10 + i);
        // Row 1 begins rs.pitch bytes after row 0, which need not equal the width of 4.
        static_cast<uint8_t*>(rs.pixels)[rs.pitch + i] = uint8_t(20 + i);
    }
    src.Unlock();
    CurrentDrawState().renderSource = &src;

    auto dst = Filled(4, 3, 0);
    // The first pair is the source position, the second the destination position, then the size.
    // Success is 0 here, unlike DrawBitmapRect, which returns 1. Destination (0,1) takes source
    // (1,0), index 11, and (1,2) takes source (2,1), index 22 = 0x16.
    EXPECT_EQ(dst->CopyFromRenderSource(1, 0, 0, 1, 2, 2, 0), 0);
    EXPECT_EQ(Hex(At(dst.get(), 0, 1)), Hex(0xFF0B0B0B));  // the palette entry of index 11
    EXPECT_EQ(Hex(At(dst.get(), 1, 2)), Hex(0xFF161616));
    EXPECT_EQ(At(dst.get(), 2, 1), 0u);
    EXPECT_EQ(At(dst.get(), 0, 0), 0u);

    // A negative source position is cut like a negative destination position.
    auto dst2 = Filled(4, 3, 0);
    // Destination x,y takes source x - 1, y - 1, so row 0 and column 0 stay empty. Pixel (1,1)
    // gets index 10 and (3,2) gets index 22.
    dst2->CopyFromRenderSource(-1, -1, 0, 0, 4, 3, 0);
    EXPECT_EQ(At(dst2.get(), 0, 0), 0u);
    EXPECT_EQ(Hex(At(dst2.get(), 1, 1)), Hex(0xFF0A0A0A));
    EXPECT_EQ(Hex(At(dst2.get(), 3, 2)), Hex(0xFF161616));
    // A negative destination position moves the source instead.
    auto dst3 = Filled(4, 3, 0);
    // The first two source columns fall off the left side, so destination column 0 shows index 12
    // (0x0C). The copy ends at -2 + 4 = 2, which leaves column 2 untouched.
    dst3->CopyFromRenderSource(0, 0, -2, 0, 4, 1, 0);
    EXPECT_EQ(Hex(At(dst3.get(), 0, 0)), Hex(0xFF0C0C0C));
    EXPECT_EQ(At(dst3.get(), 2, 0), 0u);
}

TEST_F(TextureDraw, CopyAllDrawsUntintedAndRestoresTheColour) {
    // A blend-1 texture would be tinted (mode 3) under the caller's colour.
    auto src = Make32(2, 2, kBlend1, [](int, int) { return 0xFF808080u; });
    CurrentDrawState().renderSource = src.get();
    auto dst = Filled(3, 3, 0);
    CurrentDrawState().constantColor = 0xFF102030;
    dst->CopyAllFromRenderSource(0);
    EXPECT_EQ(At(dst.get(), 1, 1), 0xFF808080u);
    // The source is only 2 x 2, so the third row and column of the destination keep their zeros.
    EXPECT_EQ(At(dst.get(), 2, 2), 0u);
    EXPECT_EQ(CurrentDrawState().constantColor, 0xFF102030u);
}

TEST_F(TextureDraw, LinesRoundTheirEndsAndFollowTheClip) {
    auto dst = Filled(6, 6, 0);
    CurrentDrawState().constantColor = 0xFFFFFFFF;
    dst->DrawLine(0.4f, 1.6f, 4.5f, 1.5f);  // (0, 2) - (4, 2): halves go to the even neighbour
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(At(dst.get(), x, 2), x <= 4 ? 0xFFFFFFFFu : 0u) << x;

    auto dst2 = Filled(6, 6, 0);
    dod_Set2dClippingMode(CLIP_RECT);
    dod_SetClipRect_4i(2, 0, 4, 6);
    // Both end points lie outside the clip rectangle; only columns 2 and 3 survive, as its right
    // edge 4 is exclusive.
    dst2->DrawLine(0, 3, 5, 3);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(At(dst2.get(), x, 3), x >= 2 && x < 4 ? 0xFFFFFFFFu : 0u) << x;
}

TEST_F(TextureDraw, FillsUseTheBlendModeAndClearIgnoresIt) {
    auto dst = Filled(4, 4, 0x401E96FA);
    CurrentDrawState().blendMode = 2;
    CurrentDrawState().constantColor = 0x80FF8040;
    dod_Set2dClippingMode(CLIP_RECT);
    dod_SetClipRect_4i(0, 0, 2, 4);
    dst->FillSolidRect(0, 0, 4, 1);
    // From 0x401E96FA: red 30 * 255 >> 8 = 29, green 150 * 128 >> 8 = 75, blue 250 * 64 >> 8 = 62
    // and alpha 64 * 128 >> 8 = 32.
    EXPECT_EQ(Hex(At(dst.get(), 1, 0)), Hex(0x201D4B3E));  // accelerated multiply of all channels
    EXPECT_EQ(Hex(At(dst.get(), 2, 0)), Hex(0x401E96FA));  // outside the clip rectangle

    // The clip rectangle and blend mode 2 are still set, but the whole texture must take the
    // colour unchanged. The checks after the loop make sure that the caller's blend mode, clip
    // mode and colour are left as they were.
    dst->Clear(1, 0xFF112233, 1.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(dst.get(), x, y), 0xFF112233u) << x << "," << y;
    EXPECT_EQ(CurrentDrawState().blendMode, 2);
    EXPECT_EQ(dod_Get2dClippingMode(), CLIP_RECT);
    EXPECT_EQ(CurrentDrawState().constantColor, 0x80FF8040u);
    dst->Clear(0, 0xFF000000, 1.0f);  // without flag 0x1 nothing is filled
    EXPECT_EQ(At(dst.get(), 0, 0), 0xFF112233u);
}

TEST_F(TextureDraw, EightBitDestinationsTakeNoLinesOrFills) {
    CBlankTexture eight;
    eight.Create(8, 2, TEXF_PALETTIZED);
    eight.FillSolidRect(0, 0, 8, 2);
    eight.DrawLine(0, 0, 7, 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(eight.m_Pixels)[i], 0) << i;
}

// The start-up runs the bank set-ups from the library's CPU feature word, after gl.cfg.
TEST_F(TextureDraw, StartUpChoosesTheBanksFromTheFeatureWord) {
    // The feature word is global and outlives the test, so it is put back at the end.
    const uint32_t saved = g_CpuFeatures;
    g_CpuFeatures = kCpuMMX | kCpuFXSR | kCpuSSE;
    InitBlitters();
    EXPECT_EQ(GetPlainBlitVersion(2), kBlitSSE);
    EXPECT_EQ(GetPlainBlitVersion(14), kBlitMMX);

    g_CpuFeatures = kCpuMMX | kCpuSSE;  // SSE without FXSR is dropped
    InitBlitters();
    // InitBlitters writes the reduced set back to g_CpuFeatures, so the word no longer holds the
    // value assigned above.
    EXPECT_EQ(g_CpuFeatures, kCpuMMX);
    EXPECT_EQ(GetPlainBlitVersion(2), kBlitMMX);

    ResetGlSettings();
    // The order matters: the setting is read by InitCpuFeatures, which works out the feature word,
    // and InitBlitters then chooses from that word.
    g_GlSettings.NoMMX = 1;
    InitCpuFeatures();
    InitBlitters();
    EXPECT_EQ(g_CpuFeatures & kCpuMMX, 0u);
    // Without MMX the SSE versions must not be chosen either, so each mode falls back to the plain
    // one.
    for (int m = 0; m < kBlitModeCount; ++m)
        EXPECT_EQ(GetPlainBlitVersion(m), kBlitPlain) << m;
    EXPECT_EQ(GetRectFillVersion(kFillAlpha), kBlitPlain);
    ResetGlSettings();
    // Restores only the word; the banks stay as last chosen, and the next SetUp selects its own
    // with UseBank.
    g_CpuFeatures = saved;
}

// ---- key spans of static keyed textures ----

constexpr uint32_t kSpanKey = 0x123456;
// The same flags as MakeKeyed uses, for tests that create or reload a texture directly.
constexpr uint32_t kKeyed = kBlend1 | 0x7;

// A static keyed 8 x 2 source: key pixels at x 0, 1 and 6, opaque code pixels elsewhere.
std::unique_ptr<CBlankTexture> KeyedSprite(TextureDraw& f, uint32_t key = kSpanKey) {
    // The global key is needed only while the texture is built. Setting it back to 0 keeps it from
    // reaching other textures made later in the test.
    g_GlobalColorKey = key;
    auto t =
        f.MakeKeyed(8, 2, [key](int x, int y) { return x < 2 || x == 6 ? 0xFF000000u | key : Code(x, y); });
    g_GlobalColorKey = 0;
    return t;
}

// The sprite drawn onto a fresh (zeroed) picture; its top row.
std::vector<uint32_t> DrawnRow(CMemoryTexture* src) {
    CBlankTexture dst;
    dst.Create(8, 2, 0);
    CurrentDrawState().renderSource = src;
    dst.DrawBitmapRect(0, 0, 0, 0, 8, 2, 8, 2);
    // The caller may destroy src after this, so the shared state must not go on pointing at it.
    CurrentDrawState().renderSource = nullptr;
    std::vector<uint32_t> row;
    for (int x = 0; x < 8; ++x) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(dst.m_Pixels) + 4 * size_t(x), 4);
        row.push_back(v);
    }
    return row;
}

TEST_F(TextureDraw, KeyedSpritesKeepSpansUntilTheirPicturesChange) {
    using Change = std::function<void(CBlankTexture&)>;
    struct Case {
        const char* what;
        Change change;
        int32_t x;          // a pixel the change makes visible or hides
        uint32_t expected;  // what it draws as afterwards
    };
    // Returns a closure that holds x and pixel by value, since the parameters are gone by the time
    // the change runs. A failed ASSERT inside it leaves only the closure, not the test.
    auto WriteUnderLock = [](int32_t x, uint32_t pixel) -> Change {
        return [=](CBlankTexture& t) {
            TextureLockRecord rec{};
            ASSERT_EQ(t.Lock(&rec, LOCK_WRITE), 1);
            Put(&t, x, 0, pixel);
            t.Unlock();
        };
    };
    // Each change goes through another route, and x names a pixel of row 0 that shows it. The
    // "another key" case sets the member directly, with no lock or setter, so the next draw itself
    // has to notice that the key is no longer the one its spans were made for.
    const Case cases[] = {
        {"written under a lock", WriteUnderLock(1, 0xFFABCDEF), 1, 0xFFABCDEF},
        // A drawn pixel changes colour and stays drawn: the spans' copy of it is dropped too.
        {"recoloured under a lock", WriteUnderLock(2, 0xFF13579B), 2, 0xFF13579B},
        {"written under a nested write lock",
         [](CBlankTexture& t) {
             TextureLockRecord rec{}, inner{};
             // The outer lock is only for reading. The write is announced by the inner one alone,
             // so the texture must remember it until both are released.
             ASSERT_EQ(t.Lock(&rec, LOCK_READ), 1);
             ASSERT_EQ(t.Lock(&inner, LOCK_WRITE), 1);
             Put(&t, 0, 0, 0xFF445566);
             t.Unlock();
             t.Unlock();
         },
         0, 0xFF445566},
        {"another key", [](CBlankTexture& t) { t.m_ColorKey = 0x654321; }, 1,
         kSpanKey},  // the old key pixels (alpha 0) are plain pixels now
        {"reloaded with other pixels",
         [](CBlankTexture& t) {
             // The vector owns the pixels that img points at, so it has to live until
             // SetImageStatic returns.
             std::vector<uint32_t> px(16, 0xFF0A0B0C);
             kvplat::VexImage img;
             kvplat::VexInit(&img);
             img.src = {px.data(), nullptr, 8, 2, 4, kvplat::kPixFmtARGB32, 32};
             ASSERT_EQ(t.SetImageStatic(&img, kKeyed | TEXF_KEEP_COLORKEY), 1);
         },
         6, 0xFF0A0B0C},
        {"drawn into",
         [](CBlankTexture& t) {
             CurrentDrawState().constantColor = 0xFF778899;
             t.FillSolidRect(0, 0, 2, 1);
             // White has to be back before the next DrawnRow, because a constant colour also tints
             // texture draws.
             CurrentDrawState().constantColor = 0xFFFFFFFF;
         },
         0, 0xFF778899},
    };
    for (const Case& c : cases) {
        auto sprite = KeyedSprite(*this);
        const std::vector<uint32_t> before = DrawnRow(sprite.get());
        // Without kept spans the case would prove nothing, as there would be no stale data for the
        // second draw to use.
        ASSERT_GT(sprite->KeyRunBytes(), 0u) << c.what << ": the first draw keeps spans";
        EXPECT_EQ(Hex(before[1]), Hex(0u)) << c.what;
        EXPECT_EQ(Hex(before[2]), Hex(Code(2, 0))) << c.what;
        c.change(*sprite);
        // A draw that reused the spans from before the change would show the old pixel here.
        const std::vector<uint32_t> after = DrawnRow(sprite.get());
        EXPECT_EQ(Hex(after[size_t(c.x)]), Hex(c.expected)) << c.what;
        // Drawn again with the same picture: still the new pixels.
        EXPECT_EQ(DrawnRow(sprite.get()), after) << c.what;
    }
}

TEST_F(TextureDraw, PaletteChangeRedrawsThroughTheNewKeyedEntries) {
    g_GlobalColorKey = kSpanKey;
    CBlankTexture t;
    ASSERT_EQ(t.Create(8, 2, kKeyed | TEXF_PALETTIZED), 1);
    g_GlobalColorKey = 0;
    std::vector<uint32_t> pal(256, 0xFF202020u);
    // Entry 3 equals the key, so pixels with index 3 are left out although their bytes hold no
    // colour. The left half of the picture uses index 3 and the right half index 5.
    pal[3] = kSpanKey;
    ASSERT_EQ(t.SetPalette(pal.data()), 1);
    TextureLockRecord rec{};
    ASSERT_EQ(t.Lock(&rec, LOCK_WRITE), 1);
    for (int i = 0; i < 16; ++i)
        static_cast<uint8_t*>(t.m_Pixels)[(i / 8) * t.m_Pitch + uint32_t(i % 8)] = i % 8 < 4 ? 3 : 5;
    t.Unlock();
    std::vector<uint32_t> row = DrawnRow(&t);
    ASSERT_GT(t.KeyRunBytes(), 0u);
    EXPECT_EQ(Hex(row[0]), Hex(0u));
    EXPECT_EQ(Hex(row[4]), Hex(0xFF202020u));

    // Entry 3 is no longer the key, entry 5 is.
    pal[3] = 0xFF0000FFu;
    pal[5] = kSpanKey;
    // The index bytes stay as they were, so the palette change alone must make the kept spans
    // invalid. The two halves then swap roles: the left is drawn and the right is keyed out.
    ASSERT_EQ(t.SetPalette(pal.data()), 1);
    row = DrawnRow(&t);
    EXPECT_EQ(Hex(row[0]), Hex(0xFF0000FFu));
    EXPECT_EQ(Hex(row[4]), Hex(0u));
}

TEST_F(TextureDraw, KeySpansAreCountedAndBounded) {
    // The cache is global and may already hold memory from elsewhere, so the checks compare with
    // these starting values.
    const int64_t system = g_TextureCache.GetSystemMemory(), spans = g_TextureCache.GetKeyRunMemory();
    {
        auto sprite = KeyedSprite(*this);
        // The destination inside DrawnRow is gone when it returns, so only the sprite adds to the
        // counters.
        DrawnRow(sprite.get());
        const int64_t bytes = int64_t(sprite->KeyRunBytes());
        ASSERT_GT(bytes, 0);
        EXPECT_EQ(g_TextureCache.GetKeyRunMemory(), spans + bytes);
        // Span bytes count twice over: in their own counter and in the system total, on top of the
        // pixel bytes.
        EXPECT_EQ(g_TextureCache.GetSystemMemory(), system + int64_t(sprite->PixelBytes()) + bytes);

        // Too many short runs: no spans kept, and the blit still keys.
        g_GlobalColorKey = kSpanKey;
        // Key and opaque pixels alternate, so each row of 64 breaks into 32 runs of a single
        // pixel.
        auto checker =
            MakeKeyed(64, 4, [](int x, int y) { return (x + y) % 2 ? 0xFF000000u | kSpanKey : Code(x, y); });
        g_GlobalColorKey = 0;
        const std::vector<uint32_t> row = DrawnRow(checker.get());
        EXPECT_EQ(checker->KeyRunBytes(), 0u);
        EXPECT_EQ(Hex(row[0]), Hex(Code(0, 0)));
        EXPECT_EQ(Hex(row[1]), Hex(0u));
    }
    // Leaving the block destroyed both textures, and that must give back the span bytes as well as
    // the pixel bytes.
    EXPECT_EQ(g_TextureCache.GetKeyRunMemory(), spans);
    EXPECT_EQ(g_TextureCache.GetSystemMemory(), system);
}

}  // namespace
