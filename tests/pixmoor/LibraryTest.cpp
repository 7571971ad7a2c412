/*
 * Checks start-up, shutdown and display selection of the library, expecting a headless run unless
 * a test sets the environment itself. LibraryTest moves into an empty folder, so that gl.cfg
 * exists only where a test writes it, starts the hardware layer and compares the start-up log, the
 * shared draw state and the adapter list with fixed expectations. This state is process-wide,
 * which is why the fixtures reset it on both sides of a test. The later tests call the processor
 * checks, the adapter record builder and the display device directly, without a full start-up.
 */
#include "TempFolder.h"

#include "pixmoor/Library.h"
#include "pixmoor/device2d/clip/Clipping.h"
#include "pixmoor/device2d/core/Adapters.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/MemoryWatch.h"
#include "pixmoor/device2d/core/StartupLog.h"
#include "pixmoor/scene3d/SceneFrame.h"
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include "SkipOutsideCi.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Compared as a whole vector with the log, so a step that is added, dropped or moved must be
// changed here too. LoadGlConfig stands before InitCpuFeatures because the feature bits depend on
// the settings read.
const std::vector<std::string> kStartupSteps = {
    "ResetSceneBuffers",  "CreateDefaultClipper",  "BuildReciprocalTable",    "InitTextureManager",
    "LoadGlConfig",       "AllocMeshVertexBuffer", "ReadCpuFeatures",         "InitCpuFeatures",
    "InitBlitters",       "SetupPlainBlitters",    "SetupStretchBlitters",    "SetupFilteredBlitters",
    "SetupSpareBlitters", "SetupRectFillers",      "BuildSoaOffsetTable",     "SelectSseRoutines",
    "PipelineStartHook",  "ResetPipelineState",    "CreateMemoryWatchDialog", "EnumerateAdapters",
};
// Expected both after a normal run and after a start-up that failed, so shutdown does not depend
// on how far start-up came.
const std::vector<std::string> kShutdownSteps = {
    "DestroyActiveScreen",      "ReleaseAllTextures", "FreeAdapterList",
    "DestroyMemoryWatchDialog", "FreeSceneBuffers",   "DeleteDefaultClipper",
};

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlSettings();
        kvplat::ClearDialogSink();
    }
    void TearDown() override {
        // Runs even when an ASSERT has left the test body early, so a started library does not
        // reach the next test. The temporary folder still exists at this point, as members are
        // destroyed after TearDown.
        dod_ShotDown();
        ResetGlSettings();
    }
    TempWorkFolder m_folder;
};

TEST_F(LibraryTest, StartUpAndShutdownRunInOrder) {
    ASSERT_EQ(dod_InitHardware(), 1);
    EXPECT_EQ(GetStartupLog(), kStartupSteps);
    EXPECT_TRUE(IsLibraryStarted());
    ASSERT_NE(CurrentDrawState().clip.defaultClipper, nullptr);
    EXPECT_EQ(CurrentDrawState().clip.activeClipper, CurrentDrawState().clip.defaultClipper);
    EXPECT_EQ(CurrentDrawState().clip.mode, 0);
    EXPECT_NE(MeshVertexBuffer, nullptr);
    // The table holds 0x10000 / n in whole numbers, with 0 stored for n = 0, where no quotient
    // exists. For 3 that is 65536 / 3 = 21845, for 2047 it is 32.
    EXPECT_EQ(GetReciprocal(0), 0u);
    EXPECT_EQ(GetReciprocal(3), 0x10000u / 3);
    EXPECT_EQ(GetReciprocal(2047), 0x10000u / 2047);

    ClearStartupLog();
    EXPECT_EQ(dod_ShotDown(), 0);
    EXPECT_EQ(GetStartupLog(), kShutdownSteps);
    EXPECT_FALSE(IsLibraryStarted());
    EXPECT_EQ(CurrentDrawState().clip.defaultClipper, nullptr);
    EXPECT_EQ(CurrentDrawState().clip.activeClipper, nullptr);
    EXPECT_EQ(g_AdapterList, nullptr);
    EXPECT_EQ(MeshVertexBuffer, nullptr);
}

TEST_F(LibraryTest, RepeatedStartUpAndShutdown) {
    ASSERT_EQ(dod_InitHardware_vid(3, 4), 1);
    AdapterRecord* first = nullptr;
    ASSERT_EQ(dod_GetAdapterInfos(&first), 1);
    CDefaultClipper* clipper = CurrentDrawState().clip.defaultClipper;
    // A second start-up in the same run answers like the first and builds nothing twice.
    ClearStartupLog();
    EXPECT_EQ(dod_InitHardware(), 1);
    // An empty log shows that no step ran again; the equal clipper and adapter pointers show that
    // the first objects are still in use.
    EXPECT_TRUE(GetStartupLog().empty());
    EXPECT_EQ(CurrentDrawState().clip.defaultClipper, clipper);
    AdapterRecord* again = nullptr;
    EXPECT_EQ(dod_GetAdapterInfos(&again), 1);
    EXPECT_EQ(again, first);
    // After a shutdown the library starts again from the beginning.
    EXPECT_EQ(dod_ShotDown(), 0);
    EXPECT_EQ(dod_ShotDown(), 0) << "a second shutdown is harmless";
    ASSERT_EQ(dod_InitHardware(), 1);
    EXPECT_EQ(GetStartupLog(), kStartupSteps);
    // The output pointer may be null; the count is still returned.
    EXPECT_EQ(dod_GetAdapterInfos(nullptr), 1);
}

TEST_F(LibraryTest, HeadlessAdapterHasTheSixModes) {
    ASSERT_EQ(dod_InitHardware(), 1);
    AdapterRecord* adapters = nullptr;
    ASSERT_EQ(dod_GetAdapterInfos(&adapters), 1);
    ASSERT_NE(adapters, nullptr);
    EXPECT_STREQ(adapters[0].text, "Memory display - headless");
    EXPECT_EQ(adapters[0].text[kAdapterTextSize - 1], 0);
    ASSERT_EQ(adapters[0].modeCount, 6u);
    struct Mode {
        uint32_t w, h, bpp;
    };
    // Checked by index, so the order counts: the three 16-bit modes first, then the same sizes in
    // 32 bits.
    const Mode expected[] = {{800, 600, 16}, {1024, 768, 16}, {1280, 1024, 16},
                             {800, 600, 32}, {1024, 768, 32}, {1280, 1024, 32}};
    for (int i = 0; i < 6; ++i) {
        const DisplayModeEntry& e = adapters[0].modes[i];
        EXPECT_EQ(e.width, expected[i].w);
        EXPECT_EQ(e.height, expected[i].h);
        EXPECT_EQ(e.bitsPerPixel, expected[i].bpp);
        ASSERT_EQ(e.refreshRateCount, 1);
        EXPECT_EQ(e.refreshRates[0], 60u);
    }
}

TEST_F(LibraryTest, SmallSystemExports) {
    char info[32];
    // The filler shows which bytes the call leaves alone. The text has 10 characters, its zero
    // goes to index 10, and index 11 must still hold 0x7F.
    std::memset(info, 0x7F, sizeof info);
    dod_GetDllInfo(info);
    EXPECT_STREQ(info, "V3E Vizive");
    EXPECT_EQ(info[11], 0x7F) << "exactly the text and its terminating zero";
    dod_GetDllInfo(nullptr);

    int a = 0, b = 0;
    // A call returns the pointer set before it. The last one sets null again, so no address of a
    // local variable stays behind.
    EXPECT_EQ(dod_SetArchive(&a), nullptr);
    EXPECT_EQ(dod_SetArchive(&b), &a);
    EXPECT_EQ(dod_SetArchive(nullptr), &b);
    EXPECT_EQ(dod_CleanUp(), 0);
}

TEST_F(LibraryTest, StartUpReadsGlCfgOfTheWorkingFolder) {
    m_folder.Write("gl.cfg",
                   "BEGIN D3D\nNoMMX = TRUE\nCompressedTextureFormat = DXT3\nShowMemWatch = TRUE\nEND\n");
    ASSERT_EQ(dod_InitHardware(), 1);
    EXPECT_EQ(g_GlSettings.NoMMX, 1);
    EXPECT_EQ(g_CpuFeatures & kCpuMMX, 0u);
    EXPECT_EQ(g_GlSettings.CompressedTextureFormat, MakeFourCC('D', 'X', 'T', '3'));
    EXPECT_EQ(g_GlSettings.CompressedTextureFormatGiven, 0) << "cleared right after reading";
    EXPECT_EQ(g_MemoryWatch, nullptr) << "headless: no memory watch window";
}

TEST_F(LibraryTest, FailsWithoutAnyAdapterAndStillShutsDown) {
    // A display driver that does not exist: the display cannot be opened, nothing is listed.
    const char* headless = std::getenv("KORVALEN_HEADLESS");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string saved = headless ? headless : "";
    setenv("KORVALEN_HEADLESS", "0", 1);
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    const int32_t result = dod_InitHardware();
    // A non-null start value, so that the null check below proves that the call wrote to the
    // pointer.
    AdapterRecord* adapters = reinterpret_cast<AdapterRecord*>(&adapters);
    const int32_t count = dod_GetAdapterInfos(&adapters);
    ClearStartupLog();
    EXPECT_EQ(dod_ShotDown(), 0);
    unsetenv("SDL_VIDEODRIVER");
    if (headless)
        setenv("KORVALEN_HEADLESS", saved.c_str(), 1);
    else
        unsetenv("KORVALEN_HEADLESS");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(adapters, nullptr);
    EXPECT_EQ(GetStartupLog(), kShutdownSteps);
}

TEST_F(LibraryTest, DummyDisplayListsItsModesAndTheStandardOnes) {
    const char* headless = std::getenv("KORVALEN_HEADLESS");
    const std::string saved = headless ? headless : "";
    setenv("KORVALEN_HEADLESS", "0", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::vector<kvplat::DisplayAdapterInfo> list = kvplat::EnumerateDisplayAdapters();
    unsetenv("SDL_VIDEODRIVER");
    if (headless)
        setenv("KORVALEN_HEADLESS", saved.c_str(), 1);
    else
        unsetenv("KORVALEN_HEADLESS");
    // The environment is already restored here, so leaving early does not carry the driver choice
    // into later tests.
    if (list.empty())
        KV_SKIP_OUTSIDE_CI("this SDL has no dummy display driver");
    EXPECT_TRUE(list[0].isDefault);
    EXPECT_EQ(list[0].driver, "dummy");
    bool has800x600x16 = false;
    for (const auto& m : list[0].modes)
        has800x600x16 |= m.width == 800 && m.height == 600 && m.bitsPerPixel == 16;
    EXPECT_TRUE(has800x600x16);
}

TEST(CpuFeatures, SwitchesClearExactlyTheirBits) {
    // The processor's own bits are the baseline, so the test also holds where a bit is absent: row
    // {1, 0} expects raw with only the MMX bit removed.
    const uint32_t raw = ReadCpuFeatures();
    struct Case {
        int noMmx, noIsse;
        uint32_t cleared;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, kCpuMMX}, {0, 1, kCpuSSE}, {1, 1, kCpuMMX | kCpuSSE}};
    for (const Case& c : cases) {
        ResetGlSettings();
        g_GlSettings.NoMMX = c.noMmx;
        g_GlSettings.NoISSE = c.noIsse;
        InitCpuFeatures();
        EXPECT_EQ(g_CpuFeatures, raw & ~c.cleared);
    }
    ResetGlSettings();
#if defined(__x86_64__)
    EXPECT_NE(raw & kCpuMMX, 0u) << "every x86-64 processor has MMX";
    EXPECT_NE(raw & kCpuSSE, 0u);
#endif
}

TEST(CpuFeatures, BlittersDropSseWithoutFxsr) {
    // Set by hand to be independent of the real processor. SSE without FXSR is dropped and MMX
    // stays; with FXSR set, nothing changes.
    g_CpuFeatures = kCpuMMX | kCpuSSE;
    InitBlitters();
    EXPECT_EQ(g_CpuFeatures, kCpuMMX);
    g_CpuFeatures = kCpuMMX | kCpuSSE | kCpuFXSR;
    InitBlitters();
    EXPECT_EQ(g_CpuFeatures, kCpuMMX | kCpuSSE | kCpuFXSR);
}

TEST(AdapterRecords, ModesAreGroupedWithTheirRefreshRates) {
    kvplat::DisplayAdapterInfo a;
    a.description = "Card";
    a.driver = "drv";
    a.isDefault = true;
    // Modes with equal size and depth merge into one entry, in order of first appearance. Dropping
    // the 8-bit mode leaves 640x480x16 with rates 60 and 75, 800x600x32, 640x480x32 and, added
    // below, 1024x768x16: four entries, the last at index 3.
    a.modes = {
        {640, 480, 8, 60}, {640, 480, 16, 60}, {640, 480, 16, 75}, {800, 600, 32, 60}, {640, 480, 32, 60}};
    for (uint32_t hz = 50; hz < 70; ++hz)  // twenty rates on one mode
        a.modes.push_back({1024, 768, 16, hz});
    kvplat::DisplayAdapterInfo broken;
    broken.description = "Broken";
    broken.driver = "none";
    // An unavailable adapter keeps its record and text, but its modes are not listed although one
    // is given.
    broken.available = false;
    broken.modes = {{640, 480, 16, 60}};

    AdapterRecord* records = nullptr;
    ASSERT_EQ(BuildAdapterRecords({a, broken}, &records), 2u);
    EXPECT_STREQ(records[0].text, "Card - drv");
    ASSERT_EQ(records[0].modeCount, 4u) << "8-bit modes never appear";
    const DisplayModeEntry& twoRates = records[0].modes[0];
    EXPECT_EQ(twoRates.width, 640u);
    EXPECT_EQ(twoRates.bitsPerPixel, 16u);
    ASSERT_EQ(twoRates.refreshRateCount, 2);
    EXPECT_EQ(twoRates.refreshRates[0], 60u);
    EXPECT_EQ(twoRates.refreshRates[1], 75u);
    const DisplayModeEntry& many = records[0].modes[3];
    EXPECT_EQ(many.width, 1024u);
    ASSERT_EQ(many.refreshRateCount, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(many.refreshRates[i], 50u + i);
    EXPECT_STREQ(records[1].text, "Broken - none");
    EXPECT_EQ(records[1].modeCount, 0u);
    EXPECT_EQ(records[1].modes, nullptr);
    FreeAdapterRecords(records, 2);

    // The pointer still holds the freed address here, so the null check shows that an empty list
    // overwrites it.
    EXPECT_EQ(BuildAdapterRecords({}, &records), 0u);
    EXPECT_EQ(records, nullptr);
}

TEST(AdapterRecords, LongNamesAreCutToTheRecord) {
    kvplat::DisplayAdapterInfo a;
    a.description = std::string(5000, 'n');
    a.driver = "drv";
    AdapterRecord* records = nullptr;
    ASSERT_EQ(BuildAdapterRecords({a}, &records), 1u);
    EXPECT_EQ(std::strlen(records[0].text), kAdapterTextSize - 1);
    FreeAdapterRecords(records, 1);
}

// An open device answers further create calls without taking over their string, so it is released
// before and after a test; otherwise the length and name checks would not be reached.
class DisplayDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlSettings();
        ReleaseDirectDraw();
        kvplat::ClearDialogSink();
    }
    void TearDown() override {
        ReleaseDirectDraw();
        ResetGlSettings();
    }
};

TEST_F(DisplayDeviceTest, AdapterStringLengthLimit) {
    // The limit lies between 1022 and 1023 characters. The rejected call shows one dialog and
    // opens nothing; the accepted one adds no dialog, so the count stays at 1.
    EXPECT_EQ(CreateDirectDraw(std::string(1023, 'a').c_str()), 0);
    auto boxes = kvplat::GetDialogSink();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "pszAdapterString is invalid");
    EXPECT_FALSE(IsDirectDrawCreated());
    EXPECT_EQ(CreateDirectDraw(std::string(1022, 'a').c_str()), 1);
    EXPECT_EQ(std::strlen(g_AdapterString), 1022u);
    EXPECT_EQ(kvplat::GetDialogSink().size(), 1u);
}

TEST_F(DisplayDeviceTest, DriverSettingOverridesTheCallersString) {
    // One character is ignored.
    std::strcpy(g_GlSettings.Driver, "x");
    ASSERT_EQ(CreateDirectDraw("Memory display - headless"), 1);
    EXPECT_STREQ(g_AdapterString, "Memory display - headless");
    EXPECT_EQ(GetDirectDrawAdapter(), 0);
    // Without this release the open device would keep the first string and the new Driver setting
    // would have no effect.
    ReleaseDirectDraw();
    std::strcpy(g_GlSettings.Driver, "Other card - other");
    ASSERT_EQ(CreateDirectDraw("Memory display - headless"), 1);
    EXPECT_STREQ(g_AdapterString, "Other card - other");
    EXPECT_EQ(GetDirectDrawAdapter(), 0) << "no adapter of that name: the default device";
    EXPECT_EQ(g_AdapterSelected, 0);
    // Once open, the device stays.
    EXPECT_EQ(CreateDirectDraw(nullptr), 1);
    EXPECT_STREQ(g_AdapterString, "Other card - other");
}

}  // namespace
