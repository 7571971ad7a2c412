#include "TempFolder.h"

#include "pixmoor/device2d/core/DodExports.h"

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
        m_handle = dlopen(KV_GAME_DIR "/libpixmoor.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
    }
    void TearDown() override {
        if (m_handle)
            dlclose(m_handle);
    }
    template <typename Fn>
    Fn Bind(const char* name) {
        return reinterpret_cast<Fn>(dlsym(m_handle, name));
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

    auto init = Bind<int32_t (*)()>("dod_InitHardware");
    auto shutdown = Bind<int32_t (*)()>("dod_ShotDown");
    auto adapters = Bind<int32_t (*)(AdapterRecord**)>("dod_GetAdapterInfos");
    auto dllInfo = Bind<void (*)(char*)>("dod_GetDllInfo");
    auto enableBoxes = Bind<int32_t (*)(int32_t)>("dod_EnableMessageBoxes");
    auto messageBox = Bind<int32_t (*)(const char*)>("dod_MessageBox");
    auto createClipper = Bind<CClipRegion* (*)()>("dod_CreateClipper");
    auto setActive = Bind<CClipRegion* (*)(CClipRegion*)>("dod_SetActiveClipper");
    auto addRect = Bind<void (*)(int32_t, int32_t, int32_t, int32_t)>("dod_AddClipRect_4i");
    auto setMode = Bind<int32_t (*)(int32_t)>("dod_Set2dClippingMode");
    auto inRegion = Bind<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>("dod_IsRectInClippingRegion_4i");
    auto freeClipper = Bind<void (*)(CClipRegion*)>("dod_FreeClipper");

    ASSERT_EQ(init(), 1);
    AdapterRecord* list = nullptr;
    ASSERT_EQ(adapters(&list), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].modeCount, 6u);
    char info[16] = {};
    dllInfo(info);
    EXPECT_STREQ(info, "V3E Vizive");
    EXPECT_EQ(enableBoxes(0), 0);
    EXPECT_EQ(messageBox("not shown"), 0);

    CClipRegion* clipper = createClipper();
    ASSERT_NE(clipper, nullptr);
    setActive(clipper);
    addRect(0, 0, 10, 10);
    setMode(2);
    EXPECT_EQ(inRegion(5, 5, 6, 6), 1);
    EXPECT_EQ(inRegion(10, 0, 20, 10), 0);
    freeClipper(clipper);

    EXPECT_EQ(shutdown(), 0);
    AdapterRecord* after = reinterpret_cast<AdapterRecord*>(&after);
    EXPECT_EQ(adapters(&after), 0);
    EXPECT_EQ(after, nullptr);
}

} // namespace
