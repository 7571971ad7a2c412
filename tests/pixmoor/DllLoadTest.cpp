/*
 * Opens the built shared library with dlopen and drives it only through symbols looked up by name.
 * The main test checks the export list, fills a DodBinding table and calls through it in order:
 * initialise, query, clip, shut down. The last test binds against a library that lacks the
 * exports.
 */
#include "TempFolder.h"

#include "pixmoor/DodBinding.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Loads the built library by file name, as the game and the setup tool do.
class DllLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves undefined functions at load, so an unresolved one fails here and not
        // at its first call.
        m_handle = dlopen(KV_GAME_DIR "/libpixmoor.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp failed, so the handle may still be null.
        if (m_handle)
            dlclose(m_handle);
    }
    void* m_handle = nullptr;
    TempWorkFolder m_folder;
};

TEST_F(DllLoadTest, EveryExportBindsByNameAndTheLibraryStartsAndShutsDown) {
    ASSERT_GT(g_DodExportCount, 0);
    std::set<std::string> names;
    for (int i = 0; i < g_DodExportCount; ++i) {
        EXPECT_NE(dlsym(m_handle, g_DodExportNames[i]), nullptr) << "missing export " << g_DodExportNames[i];
        EXPECT_EQ(std::strncmp(g_DodExportNames[i], "dod_", 4), 0);
        names.insert(g_DodExportNames[i]);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(g_DodExportCount)) << "a name is listed twice";
    // Internals stay hidden.
    EXPECT_EQ(dlsym(m_handle, "_Z14GetMessageTexti"), nullptr);
    EXPECT_EQ(dlsym(m_handle, "g_GlSettings"), nullptr);

    DodBinding dod;
    ASSERT_TRUE(BindDodExports(m_handle, dod));

    ASSERT_EQ(dod.dod_InitHardware(), 1);
    AdapterRecord* list = nullptr;
    ASSERT_EQ(dod.dod_GetAdapterInfos(&list), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].modeCount, 6u);
    char info[16] = {};
    dod.dod_GetDllInfo(info);
    EXPECT_STREQ(info, "V3E Vizive");
    EXPECT_EQ(dod.dod_EnableMessageBoxes(0), 0);
    EXPECT_EQ(dod.dod_MessageBox("not shown"), 0);

    CClipRegion* clipper = dod.dod_CreateClipper();
    ASSERT_NE(clipper, nullptr);
    dod.dod_SetActiveClipper(clipper);
    dod.dod_AddClipRect_4i(0, 0, 10, 10);
    dod.dod_Set2dClippingMode(2);
    EXPECT_EQ(dod.dod_IsRectInClippingRegion_4i(5, 5, 6, 6), 1);
    // The rectangle starts at x = 10, the exclusive right edge of 0..10, so it touches but does
    // not overlap.
    EXPECT_EQ(dod.dod_IsRectInClippingRegion_4i(10, 0, 20, 10), 0);
    dod.dod_FreeClipper(clipper);

    EXPECT_EQ(dod.dod_ShotDown(), 0);
    // Starts out non-null so that the null check below proves the call wrote to it.
    AdapterRecord* after = reinterpret_cast<AdapterRecord*>(&after);
    EXPECT_EQ(dod.dod_GetAdapterInfos(&after), 0);
    EXPECT_EQ(after, nullptr);
}

// A library without the exports binds nothing and names every missing export once.
TEST(DodBinding, AMissingExportIsReportedAndLeftUnbound) {
    void* other = dlopen("libc.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(other, nullptr) << dlerror();
    // Static because a lambda without captures cannot reach an automatic local; reset by
    // assignment because a static's initialisation happens only once per process.
    static int missingCount;
    missingCount = 0;
    DodBinding dod;
    EXPECT_FALSE(BindDodExports(other, dod, [](const char*) { ++missingCount; }));
    EXPECT_EQ(missingCount, g_DodExportCount);
    EXPECT_EQ(dod.dod_InitHardware, nullptr);
    dlclose(other);
}

}  // namespace
