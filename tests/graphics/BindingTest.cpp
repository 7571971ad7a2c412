#include "2DLib/DodEntries.h"
#include "2DLib/GraphicsBinding.h"
#include "FakeLibrary.h"
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace {

// Every bound name is an export of the library's list.
constexpr std::string_view kExportNames[] = {
#define EXPORT_NAME(name) #name,
    DOD_EXPORT_LIST(EXPORT_NAME)
#undef EXPORT_NAME
};
// Usable in a static_assert because it is constexpr; string_view compares the characters, not the
// addresses of the literals.
constexpr bool IsExport(std::string_view name) {
    for (std::string_view e : kExportNames)
        if (e == name)
            return true;
    return false;
}
#define CHECK_EXPORTED(name) static_assert(IsExport(#name), #name " is bound but not exported");
// The list macro takes two macros, and the same check is passed for both, so entries of either
// kind are checked. A name that is not exported stops the build.
DOD_ENTRY_LIST(CHECK_EXPORTED, CHECK_EXPORTED)
#undef CHECK_EXPORTED

std::vector<std::string> BoxTexts() {
    // Keeps the order of the records, because the order of the reports is part of what is tested.
    std::vector<std::string> texts;
    for (const kvplat::DialogRecord& r : kvplat::GetDialogSink())
        texts.push_back(r.text);
    return texts;
}

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override { kvplat::ClearDialogSink(); }
    void TearDown() override {
        UnloadGraphicsDll();
        kvplat::ClearDialogSink();
    }
};

TEST_F(BindingTest, ALibraryLackingTwoNamesGivesTwoReportsInTableOrderAndNoBinding) {
    // One missing name is enough to refuse the library, yet the search goes through the table to
    // its end, so both names are reported.
    EXPECT_EQ(LoadGraphicsDll(KV_FAKE_LACKING), nullptr);
    // The map hides dod_SetZoomFactor first and dod_3dPoly_UV second; the table has them the
    // other way round.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Missing Dll Entry: dod_3dPoly_UV",
                                                    "Missing Dll Entry: dod_SetZoomFactor"}));
    EXPECT_EQ(GetGraphicsModule(), nullptr);
    EXPECT_EQ(GetLastBoundGraphicsModule(), nullptr);
    // Nothing of the refused library stays reachable.
    EXPECT_FALSE(IsEntryBound("dod_InitHardware"));
}

TEST_F(BindingTest, ALibraryWithEveryNameAndMoreBindsAndTheWrappersPassArgumentsThrough) {
    void* module = LoadGraphicsDll(KV_FAKE_COMPLETE);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(kvplat::GetDialogSink().empty());
    EXPECT_EQ(GetLastBoundGraphicsModule(), module);
    for (int i = 0; i < kDodEntryCount; ++i)
        EXPECT_TRUE(IsEntryBound(DodEntryTable[i].name)) << DodEntryTable[i].name;

    // Integers, floats and pointers in registers reach the library unchanged, and its result
    // comes back.
    FakeLibrary fake(KV_FAKE_COMPLETE);
    // 803 is 800 - (-3) and 598 is 600 - 2, so the result 1401 depends on all four integers,
    // including the sign of the first.
    EXPECT_EQ(dod_SetScreenDimensions(-3, 2, 800, 600, 0.5f, 1000.0f), 803 + 598);
    int32_t ints[4];
    float floats[2];
    fake.Dimensions(ints, floats);
    EXPECT_EQ(ints[0], -3);
    EXPECT_EQ(ints[1], 2);
    EXPECT_EQ(ints[2], 800);
    EXPECT_EQ(ints[3], 600);
    // 0.5 and 1000 have exact float values, so plain equality is enough to show that the registers
    // were passed on unchanged.
    EXPECT_EQ(floats[0], 0.5f);
    EXPECT_EQ(floats[1], 1000.0f);
    int marker = 0;
    // Each call answers the archive it replaces. This one sets a known start, and the last one
    // also removes the address of the local marker from the library.
    dod_SetArchive(nullptr);
    EXPECT_EQ(dod_SetArchive(&marker), nullptr);
    EXPECT_EQ(dod_SetArchive(nullptr), &marker);
}

TEST_F(BindingTest, UnloadingTwiceShutsTheLibraryDownOnce) {
    FakeLibrary fake(KV_FAKE_COMPLETE);
    // Clears the counters before the load, so that shutdowns by earlier users of the same loaded
    // library do not count.
    fake.Reset();
    ASSERT_NE(LoadGraphicsDll(KV_FAKE_COMPLETE), nullptr);
    UnloadGraphicsDll();
    UnloadGraphicsDll();
    EXPECT_EQ(fake.Calls("dod_ShotDown"), 1);
    EXPECT_EQ(GetGraphicsModule(), nullptr);
    EXPECT_FALSE(IsEntryBound("dod_ShotDown"));
}

TEST_F(BindingTest, AFileThatCannotBeLoadedGivesNullWithoutABox) {
    // A missing entry raises a box, but a file that does not open is told by the null result
    // alone.
    for (const char* name : {"/nonexistent/folder/libpixmoor.so", "nothing-here.so", ""})
        EXPECT_EQ(LoadGraphicsDll(name), nullptr) << name;
    EXPECT_TRUE(kvplat::GetDialogSink().empty());
}

TEST_F(BindingTest, AFailedLoadLeavesTheLibraryBoundBeforeItForTheUnload) {
    FakeLibrary fake(KV_FAKE_COMPLETE);
    fake.Reset();
    void* module = LoadGraphicsDll(KV_FAKE_COMPLETE);
    ASSERT_NE(module, nullptr);
    // The failed load must neither replace nor shut down the module already bound; the single
    // shutdown counted below comes from the unload.
    EXPECT_EQ(LoadGraphicsDll("/nonexistent/libpixmoor.so"), nullptr);
    EXPECT_EQ(GetGraphicsModule(), module);
    UnloadGraphicsDll();
    EXPECT_EQ(fake.Calls("dod_ShotDown"), 1);
    EXPECT_EQ(GetGraphicsModule(), nullptr);
}

TEST_F(BindingTest, BindingAModuleLoadedByTheCallerKeepsItsOwnReference) {
    // dlopen counts references, so the binding must take one of its own. If it gave back the
    // caller's instead, the library could be gone before the dlsym below.
    void* own = dlopen(KV_FAKE_COMPLETE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(BindGraphicsModule(own), own);
    UnloadGraphicsDll();
    // The caller's reference still holds the library.
    EXPECT_NE(dlsym(own, "dod_ShotDown"), nullptr);
    dlclose(own);
}

TEST(BindingTables, TheSetupToolBindsEveryNameButTheTextureFlagsChange) {
    ASSERT_EQ(kDodEntryCount, 181);
    ASSERT_EQ(kDodSetupEntryCount, 180);
    std::set<std::string> game;
    for (int i = 0; i < kDodEntryCount; ++i)
        game.insert(DodEntryTable[i].name);
    // A set drops duplicates, so 181 names left from 181 entries proves that no name occurs twice.
    EXPECT_EQ(game.size(), 181u) << "a name is listed twice";
    std::set<std::string> setup;
    for (int i = 0; i < kDodSetupEntryCount; ++i)
        setup.insert(DodSetupEntryTable[i].name);
    game.erase("dod_ChangeTextureFlags");
    // Sets compare without regard to table order. As the setup table has 180 entries, equality
    // with the 180 remaining names also rules out a duplicate there.
    EXPECT_EQ(setup, game);
}

TEST(BindingTables, BothListsResolveInTheBuiltLibrary) {
    const std::string path = KV_GAME_DIR "/libpixmoor.so";
    // This test runs without the fixture, so it clears the sink and unloads by itself.
    kvplat::ClearDialogSink();
    EXPECT_NE(LoadGraphicsDll(path.c_str(), DodSetupEntryTable, kDodSetupEntryCount), nullptr);
    UnloadGraphicsDll();
    EXPECT_NE(LoadGraphicsDll(path.c_str()), nullptr);
    UnloadGraphicsDll();
    EXPECT_TRUE(kvplat::GetDialogSink().empty());
}

TEST(BindingNames, ALibraryNameWithoutAFolderIsAFileOfTheGameFolder) {
    struct Case {
        const char* given;
        const char* opened;
    };
    // The default name is mapped to the .so file in any letter case, other names without a slash
    // get "./" in front, and names with a slash stay as they are. The prefix matters because
    // dlopen looks for a name without a slash in the system's library folders.
    const Case cases[] = {
        {"pixmoor.dll", "./libpixmoor.so"}, {"PixMoor.DLL", "./libpixmoor.so"},
        {"other.so", "./other.so"},         {"/opt/lib/other.so", "/opt/lib/other.so"},
        {"sub/other.so", "sub/other.so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveGraphicsDllPath(c.given), c.opened) << c.given;
}

}  // namespace
