/*
 * Checks bookkeeping that needs neither real textures nor a screen: the texture id table, the
 * arithmetic of mip levels, some fixed message texts and the state record filled by dod_GetState.
 * The id table and the settings are globals, so the table tests clear the slots before they start,
 * while the state tests install a screen mode and an adapter of their own and undo both
 * afterwards.
 */
#include "pixmoor/device2d/core/Adapters.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/MessageTable.h"
#include "pixmoor/device2d/core/StateQuery.h"
#include "pixmoor/device2d/texture/MipMaps.h"
#include "pixmoor/device2d/texture/TextureIds.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Only the slot's address matters to the table; these stand for textures.
CHardwareTexture* Fake(uintptr_t n) { return reinterpret_cast<CHardwareTexture*>(n * 64); }

TEST(TextureIdTable, FillFreeAndReuseEverySlot) {
    ClearTextureIdTable();
    // Slot id holds Fake(id + 1), so no slot gets a null pointer, which would count as empty.
    for (int32_t id = 0; id < kTextureIdCount; ++id)
        SetTextureIdSlot(id, Fake(id + 1));
    EXPECT_EQ(CountUsedTextureIds(), kTextureIdCount);
    EXPECT_EQ(GetTextureIdSlot(0), Fake(1));
    EXPECT_EQ(GetTextureIdSlot(2047), Fake(2048));

    // Clearing by owner leaves a slot alone that another texture took over.
    ClearTextureIdSlotOf(5, Fake(99));
    EXPECT_EQ(GetTextureIdSlot(5), Fake(6));
    // Slot 5 was given Fake(6), so this time the owner matches and the slot is emptied.
    ClearTextureIdSlotOf(5, Fake(6));
    EXPECT_EQ(GetTextureIdSlot(5), nullptr);
    SetTextureIdSlot(5, Fake(5000));
    EXPECT_EQ(GetTextureIdSlot(5), Fake(5000));

    ClearTextureIdTable();
    EXPECT_EQ(CountUsedTextureIds(), 0);
}

TEST(TextureIdTable, IdsOutsideTheTableAreRefused) {
    ClearTextureIdTable();
    // Ids are signed, so a test against the upper bound alone would let -1 and INT32_MIN through.
    for (int32_t id : {-1, 2048, 5000, INT32_MIN}) {
        EXPECT_FALSE(IsValidTextureId(id));
        // Setting and clearing report nothing for a bad id; the reads and the final count of 0
        // show that no slot was touched.
        SetTextureIdSlot(id, Fake(1));
        EXPECT_EQ(GetTextureIdSlot(id), nullptr);
        ClearTextureIdSlotOf(id, Fake(1));
    }
    EXPECT_EQ(CountUsedTextureIds(), 0);
}

TEST(MipMaps, CountFollowsFlagAndMaximum) {
    struct Case {
        // The larger side is halved, rounding down, until it reaches 1: 300 x 2 gives 300, 150,
        // 75, 37, 18, 9, 4, 2, 1, so nine levels. The maximum then caps the count, but the result
        // stays at least 1, even for a maximum of 0 or an empty size.
        uint32_t w, h, flags;
        uint8_t max, count;
    } cases[] = {
        {256, 64, 0x8, 255, 9}, {256, 64, 0x8, 4, 4},  {256, 64, 0, 255, 1},
        {64, 256, 0x8, 255, 9}, {300, 2, 0x8, 255, 9}, {1, 1, 0x8, 255, 1},
        {0, 0, 0x8, 255, 1},    {256, 64, 0x8, 0, 1},  {65535, 3, 0x8, 255, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeMipCount(c.w, c.h, c.flags, c.max), c.count)
            << c.w << "x" << c.h << " max " << int(c.max);
}

// Each level adds its rounded row length times its height. For 5 x 4 at one byte, the 5-byte row
// takes 8 bytes, so the levels add 32, 8 and 4, which makes 44.
TEST(MipMaps, ChainSizeStopsWhereTheSmallerSideReachesOne) {
    // 4x2 at 4 bytes: levels 4x2 and 2x1.
    EXPECT_EQ(ComputeMipChainSize(4, 2, 4), 2 * 16 + 1 * 8);
    // 8-bit rows round up to 4 bytes: 5x4 -> 2x2 -> 1x1 (three levels of the smaller side).
    EXPECT_EQ(ComputeMipChainSize(5, 4, 1), 4 * 8 + 2 * 4 + 1 * 4);
    // 256x64 at 4 bytes: seven levels, the last 4 x 1.
    int64_t expected = 0;
    // The smaller side, 64, reaches 1 after seven levels, whereas ComputeMipCount follows the
    // larger side and gives nine for the same size.
    for (int j = 0; j < 7; ++j)
        expected += (64 >> j) * (4 * (256 >> j));
    EXPECT_EQ(ComputeMipChainSize(256, 64, 4), expected);
    // A zero side makes the chain 0 bytes, although ComputeMipCount still answers one level for an
    // empty size.
    EXPECT_EQ(ComputeMipChainSize(0, 16, 4), 0);
    EXPECT_EQ(ComputeMipChainSize(16, 0, 4), 0);
}

TEST(MessageTable, AdapterMessageKeepsTheTableStyle) {
    EXPECT_STREQ(GetMessageText(7), "DirectDraw device could not be enumerated");
    // These texts contain %s and %d places, so their order and kinds have to agree with the
    // arguments they are formatted with.
    EXPECT_STREQ(GetMessageText(2), "dod_LoadTextureImage\nInvalid TextureID\nImage %s ID %d");
    EXPECT_STREQ(GetMessageText(3), "dod_LoadTextureFromMem\nInvalid TextureID\n ID %d");
    EXPECT_STREQ(GetMessageText(4), "dod_LoadTexture\nInvalid TextureID\nName %s ID %d");
}

class StateQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlSettings();
        // Answers in place of a real screen, so the expected mode is fixed at 1024 x 768 with 16
        // bits.
        SetActiveScreenModeQuery([](ScreenMode* mode) { *mode = ScreenMode{1024, 768, 16, 60}; });
        g_AdapterSelected = 1;
        std::snprintf(g_AdapterString, sizeof g_AdapterString, "%s", "Panel - vesa");
    }
    void TearDown() override {
        // The query is global and would otherwise go on answering in later tests.
        SetActiveScreenModeQuery(nullptr);
        g_AdapterSelected = 0;
        g_AdapterString[0] = 0;
        ResetGlSettings();
    }
};

TEST_F(StateQueryTest, SmallRecord) {
    DodStateSmall state;
    // The filler makes an unwritten field visible: the reserved field reads 0 below only because
    // dod_GetState wrote it.
    std::memset(&state, 0xCD, sizeof state);
    // The caller states the record's size before the call, and that selects how much is filled. It
    // is set after the memset, which would overwrite it.
    state.size = kStateRecordSmall;
    dod_GetState(&state);
    EXPECT_STREQ(state.renderer, "D3D");
    EXPECT_EQ(state.width, 1024u);
    EXPECT_EQ(state.height, 768u);
    EXPECT_EQ(state.bitsPerPixel, 16u);
    EXPECT_EQ(state.adapterSelected, 1u);
    EXPECT_EQ(state.reserved, 0u);
}

TEST_F(StateQueryTest, LargeRecordAddsAdapterSettingsAndTextureLimits) {
    g_GlSettings.FullscreenRedraw = 1;
    g_GlSettings.ForceSquareTextures = 1;
    DodStateLarge state;
    std::memset(&state, 0xCD, sizeof state);
    // The large record begins with the medium one, so its size field is reached through medium.
    state.medium.size = kStateRecordLarge;
    dod_GetState(&state);
    EXPECT_STREQ(state.medium.renderer, "D3D");
    EXPECT_STREQ(state.medium.adapterText, "Panel - vesa");
    EXPECT_EQ(state.medium.width, 1024u);
    EXPECT_EQ(state.medium.fullscreenRedraw, 1u);
    EXPECT_EQ(state.minTextureWidth, 2u);
    EXPECT_EQ(state.minTextureHeight, 2u);
    EXPECT_EQ(state.maxTextureWidth, 256u);
    EXPECT_EQ(state.maxTextureHeight, 256u);
    EXPECT_EQ(state.forceSquareTextures, 1u);
}

TEST_F(StateQueryTest, UnknownSizesAndNullFillNothing) {
    dod_GetState(nullptr);
    // A size has to match a known record exactly; for any of these the whole record, filler
    // included, must stay as it was.
    for (uint32_t size : {0u, 32u, 29u, 57u}) {
        DodStateLarge state;
        std::memset(&state, 0xCD, sizeof state);
        state.medium.size = size;
        DodStateLarge before = state;
        dod_GetState(&state);
        EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0) << size;
    }
    // Without a screen the mode reads as zeros.
    SetActiveScreenModeQuery(nullptr);
    DodStateMedium state{};
    state.size = kStateRecordMedium;
    dod_GetState(&state);
    EXPECT_EQ(state.width, 0u);
    // The adapter text comes from g_AdapterString and not from the screen query, so it is still
    // filled in.
    EXPECT_STREQ(state.adapterText, "Panel - vesa");
}

}  // namespace
