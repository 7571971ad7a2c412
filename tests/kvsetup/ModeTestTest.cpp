/*
 * Runs the mode test of the setup tool twice over: against a fake library that logs each call it
 * gets, and against the game's own library on the headless display. A ModeTestContext loads the
 * library and its pictures when it is made, RunTestWindow opens a screen and gives 1 for a mode
 * that was shown and 2 for one that is not available, and the context's end releases everything.
 * The fixtures put the chosen library into a temporary working folder first, because the code
 * under test loads it from there. Clock, keys, display switches and recorded boxes are shared by
 * the whole process, so they are reset around each test.
 */
#include "pixmoor/TempFolder.h"

#include "2DLib/GraphicsBinding.h"
#include "CprWriter.h"
#include "kvsetup/LibrarySetupBackend.h"
#include "kvsetup/ModeTest.h"
#include "platform/Archive.h"
#include "platform/Dialog.h"
#include "platform/Display.h"
#include "platform/Image.h"
#include "platform/KeyState.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The game folder of one test: the working folder, with "libpixmoor.so" standing for the
// library given, and the test clock running (the four-second show takes no time).
class ModeTestFixture : public ::testing::Test {
protected:
    // The clock starts at 1000, and the quit test counts on that number. Boxes, switches and keys
    // are reset here as well as in TearDown, because tests elsewhere in the same process may have
    // left some behind.
    void SetUp() override {
        kvplat::ClearDialogSink();
        kvplat::ClearHeadlessDisplaySwitches();
        kvplat::ReleaseHeadlessKeys();
        kvplat::UseTestClock(true, 1000);
    }
    void TearDown() override {
        // Still null in a test that never got as far as a successful UseLibrary; dlclose must not
        // be given a null handle.
        if (m_held)
            dlclose(m_held);
        kvplat::UseTestClock(false);
        kvplat::ClearHeadlessDisplaySwitches();
        kvplat::ReleaseHeadlessKeys();
        kvplat::ClearWindowMessages();
    }
    // Puts the library into the game folder and keeps a reference of the test's own, so that
    // what a stand-in logged stays readable after the tool unloaded it.
    void UseLibrary(const char* path) {
        // A relative link name is enough, since m_folder is constructed before SetUp runs. The
        // link has to exist before any ModeTestContext or LibrarySetupBackend looks for the
        // library.
        std::filesystem::create_symlink(path, "libpixmoor.so");
        // The slash makes the loader take the name as a path instead of searching the library
        // folders. When the tool opens the same file later, the loader hands out the image already
        // in memory, so faults set through m_held also hold for the tool's calls.
        m_held = dlopen("./libpixmoor.so", RTLD_NOW | RTLD_LOCAL);
        // A fatal failure leaves only this helper. When it is called from the SetUp of a derived
        // fixture, gtest then skips the test body.
        ASSERT_NE(m_held, nullptr) << dlerror();
    }
    // F is the whole function pointer type, not the signature. Nothing checks it against the
    // export, so each call site has to spell it exactly as the library declares it.
    template <class F> F Fake(const char* name) const { return reinterpret_cast<F>(dlsym(m_held, name)); }
    std::string FakeLog() const { return Fake<const char* (*)()>("kvfake_Log")(); }
    void SetFaults(unsigned faults) const { Fake<void (*)(unsigned)>("kvfake_SetFaults")(faults); }

    // The index becomes part of the file name: 1 gives "kvarch1_eng_demo.cpr". The stream is a
    // temporary that closes at the end of its statement, so the archive is complete on disk before
    // a context is made.
    static void WriteArchive(int index, const std::vector<CprInput>& files) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildCprArchive(files, false, bytes, error)) << error;
        std::ofstream("kvarch" + std::to_string(index) + "_eng_demo.cpr", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Outlives SetUp, the test body and TearDown, because gtest destroys the fixture object after
    // TearDown. The library is therefore closed before its folder goes.
    TempWorkFolder m_folder;
    void* m_held = nullptr;
};

// A small one-coloured picture as JPEG bytes.
std::vector<uint8_t> Picture() {
    // 128 pixels of four bytes each, which gives the pitch of 64 bytes per row set below.
    std::vector<uint32_t> pixels(16 * 8, 0xFF2060A0u);
    kvplat::VexImage image;
    kvplat::VexInit(&image);
    image.src.pixels = pixels.data();
    image.src.width = 16;
    image.src.height = 8;
    image.src.bytesPerPixel = 4;
    image.src.pixelFormat = kvplat::kPixFmtARGB32;
    image.src.pitch = 16 * 4;
    std::vector<uint8_t> out;
    // EXPECT instead of ASSERT: gtest's fatal checks can only be used in functions that return
    // void.
    EXPECT_TRUE(kvplat::VexSaveBitmapToMemory(&image, 190, out)) << kvplat::VexGetLastError();
    // The pixels belong to the vector. The pointer is taken out before VexFree, so that the image
    // has nothing left that it does not own.
    image.src.pixels = nullptr;
    kvplat::VexFree(&image);
    return out;
}

// ---- the order of the calls, through a stand-in library ----

class ModeTestCalls : public ModeTestFixture {
protected:
    // The base part runs first, so the shared state is already reset when the library is loaded.
    void SetUp() override {
        ModeTestFixture::SetUp();
        UseLibrary(KV_FAKE_SETUP);
    }
};

TEST_F(ModeTestCalls, OneTestLoadsShowsOnceAndReleasesInItsOrder) {
    SetFaults(0);
    int32_t result = 0;
    {
        // The context ends with this block and the log is read after it; otherwise the lines that
        // free the pictures and shut the library down would be missing.
        ModeTestContext context("Two - fake");
        result = context.RunTestWindow(800, 600, 16);
    }
    EXPECT_EQ(result, 1);
    // The comparison covers the whole log, so an extra, lost or moved call fails the test. The
    // release order is fixed too: font picture, font, background, then the shutdown. The last two
    // numbers of StretchBitmapRect follow the mode, 800 and 600 here, and the drawn text has
    // spaces that the stored mode names lack.
    EXPECT_EQ(FakeLog(), "InitHardware_vid\n"
                         "SetArchive(0)\n"
                         "LoadMemoryTexture(images\\background\\ladescreen.jpg, 0)\n"
                         "LoadMemoryTexture(fonts\\quillon72.vex, 3)\n"
                         "MemoryFont_CreateKerning(118 characters, font picture, 80, 75, 0, 20)\n"
                         "EnableMessageBoxes(0)\n"
                         "InitScreen(window, 1, \"Two - fake\", 800x600x16 at 0)\n"
                         "SetRenderSource(background)\n"
                         "SetRenderDest(-1)\n"
                         "GetTextureInfo(background)\n"
                         "SetConstantColor(FFFFFFFF)\n"
                         "StretchBitmapRect(0, 0, 0, 0, 64, 48, 800, 600)\n"
                         "SetFont(font)\n"
                         "DrawText(0, 0, \"800 x 600 x 16\")\n"
                         "OffscreenToFront\n"
                         "DestroyActiveScreen\n"
                         "FreeMemoryTexture(font picture)\n"
                         "FreeFont(font)\n"
                         "FreeMemoryTexture(background)\n"
                         "ShotDown\n");
    // The test keeps its own reference to the library, so this looks at the tool's module pointer
    // and not at whether the library is still in memory.
    EXPECT_EQ(GetGraphicsModule(), nullptr);
    EXPECT_EQ(g_testScreen, nullptr);
    EXPECT_TRUE(kvplat::GetDialogSink().empty());
}

TEST_F(ModeTestCalls, FailuresEndTheTestWithoutTouchingWhatIsNotThere) {
    // Bits understood by kvfake_SetFaults; they have to match the fake library. The adapter list
    // test passes kInitFails as a plain 1.
    enum : unsigned { kInitFails = 1, kNoFont = 2, kScreenFails = 4 };
    struct Case {
        const char* name;
        unsigned faults;
        const char* adapter;
        int32_t result;
        std::string log;
        size_t boxes;
    };
    // The calls shared by both cases in which the library starts. The font picture is asked for
    // even when the fault makes it fail.
    const std::string loads = "InitHardware_vid\n"
                              "SetArchive(0)\n"
                              "LoadMemoryTexture(images\\background\\ladescreen.jpg, 0)\n"
                              "LoadMemoryTexture(fonts\\quillon72.vex, 3)\n";
    // Each log shows which later calls a failure removes. Without a font picture, the kerning,
    // SetFont, DrawText and both font releases disappear, yet the mode counts as shown (1).
    // Without a screen, the drawing and DestroyActiveScreen disappear, but what was loaded is
    // still freed and the result is 2. An empty adapter name reaches InitScreen as 0.
    const std::vector<Case> cases = {
        {"a library that does not start: no export but the shutdown, one box", kInitFails, "", 2,
         "InitHardware_vid\nShotDown\n", 1},
        {"no font picture: the mode text is not drawn", kNoFont, "", 1,
         loads + "EnableMessageBoxes(0)\n"
                 "InitScreen(window, 1, 0, 1024x768x32 at 0)\n"
                 "SetRenderSource(background)\nSetRenderDest(-1)\nGetTextureInfo(background)\n"
                 "SetConstantColor(FFFFFFFF)\nStretchBitmapRect(0, 0, 0, 0, 64, 48, 1024, 768)\n"
                 "OffscreenToFront\nDestroyActiveScreen\nFreeMemoryTexture(background)\nShotDown\n",
         0},
        {"a screen that does not open: nothing drawn, nothing asked", kScreenFails, "", 2,
         loads + "MemoryFont_CreateKerning(118 characters, font picture, 80, 75, 0, 20)\n"
                 "EnableMessageBoxes(0)\n"
                 "InitScreen(window, 1, 0, 1024x768x32 at 0)\n"
                 "FreeMemoryTexture(font picture)\nFreeFont(font)\nFreeMemoryTexture(background)\nShotDown\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink collects boxes across cases, and the count below is exact.
        kvplat::ClearDialogSink();
        SetFaults(c.faults);
        int32_t result = 0;
        {
            ModeTestContext context(c.adapter);
            result = context.RunTestWindow(1024, 768, 32);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(FakeLog(), c.log);
        EXPECT_EQ(kvplat::GetDialogSink().size(), c.boxes);
    }
}

// The list needs no screen or pictures: the library is started, asked and shut down within one
// call, and the expected log has nothing else.
TEST_F(ModeTestCalls, TheAdapterListIsTakenFromTheLibraryWhichIsUnloadedAgain) {
    SetFaults(0);
    LibrarySetupBackend backend;
    EXPECT_EQ(backend.ListAdapters(), (std::vector<std::string>{"One - fake", "Two - fake"}));
    EXPECT_EQ(FakeLog(), "InitHardware_vid\nGetAdapterInfos\nShotDown\n");
    EXPECT_EQ(GetGraphicsModule(), nullptr);
    SetFaults(1);  // the start fails: no list
    EXPECT_TRUE(backend.ListAdapters().empty());
}

// Uses the base fixture because it needs another library. Two exports are missing; each gets its
// own box and a third tells of the failed load. The boxes are counted after RunTestWindow, so the
// number 3 also shows that the run adds none.
TEST_F(ModeTestFixture, ALibraryLackingNamesIsReportedOnceAndTheModeIsNotAvailable) {
    UseLibrary(KV_FAKE_LACKING);
    Fake<void (*)()>("kvfake_Reset")();
    int32_t result = 0;
    {
        ModeTestContext context("");
        EXPECT_EQ(context.m_library, nullptr);
        result = context.RunTestWindow(800, 600, 16);
    }
    EXPECT_EQ(result, 2);
    const auto boxes = kvplat::GetDialogSink();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Missing Dll Entry: dod_3dPoly_UV");
    EXPECT_EQ(boxes[1].text, "Missing Dll Entry: dod_SetZoomFactor");
    EXPECT_NE(boxes[2].text.find("graphics library could not be loaded"), std::string::npos) << boxes[2].text;
    // No export may be called once names are missing, not even the shutdown. That differs from a
    // library that loads but fails to start, where ShotDown is still called.
    auto calls = Fake<int (*)(const char*)>("kvfake_CallCount");
    for (const char* name :
         {"dod_InitHardware_vid", "dod_EnableMessageBoxes", "dod_InitScreen", "dod_ShotDown"})
        EXPECT_EQ(calls(name), 0) << name << " was called";
}

// ---- the real library on the headless display ----

class ModeTestReal : public ModeTestFixture {
protected:
    void SetUp() override {
        ModeTestFixture::SetUp();
        UseLibrary(KV_GAME_DIR "/libpixmoor.so");
    }
};

// Archives 0, 1 and 3 exist, so mounting stops at the missing 2 and the count is 2, not 3. The
// font is absent from the mounted ones, which leaves m_font null without failing the mode.
TEST_F(ModeTestReal, ArchivesAreMountedUpToTheFirstGap) {
    WriteArchive(0, {{"scripts/a.ini", {'a'}}});
    WriteArchive(1, {{"images/background/ladescreen.jpg", Picture()}});
    WriteArchive(3, {{"scripts/b.ini", {'b'}}});
    ModeTestContext context("");
    ASSERT_NE(context.m_container, nullptr);
    EXPECT_EQ(kvplat::ArcArchiveCount(context.m_container), 2);
    EXPECT_NE(context.m_background, nullptr) << "the picture is read from the second archive";
    EXPECT_EQ(context.m_font, nullptr) << "no font picture, no font";
    EXPECT_EQ(context.RunTestWindow(800, 600, 32), 1);
}

// The game folder's own archives hold both files: the background picture and the font
// picture, from which the kerning font is made.
TEST_F(ModeTestReal, TheGameFoldersArchivesGiveThePictureAndTheFont) {
    for (const char* archive : {"kvarch0_eng_demo.cpr", "kvarch1_eng_demo.cpr"})
        std::filesystem::create_symlink(std::string(KV_GAME_DIR "/") + archive, archive);
    ModeTestContext context("");
    ASSERT_NE(context.m_container, nullptr);
    EXPECT_EQ(kvplat::ArcArchiveCount(context.m_container), 2);
    EXPECT_NE(context.m_background, nullptr);
    ASSERT_NE(context.m_fontTexture, nullptr);
    EXPECT_NE(context.m_font, nullptr);
    EXPECT_EQ(context.RunTestWindow(1024, 768, 32), 1);
}

// The gap is at 0 here, so archive 1 is not reached although it exists and holds the same picture.
TEST_F(ModeTestReal, WithoutArchiveZeroNoneIsMountedAndThePicturesComeFromTheFolder) {
    WriteArchive(1, {{"images/background/ladescreen.jpg", Picture()}});
    std::filesystem::create_directories("images/background");
    const std::vector<uint8_t> picture = Picture();
    std::ofstream("images/background/ladescreen.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
    ModeTestContext context("");
    EXPECT_EQ(context.m_container, nullptr);
    EXPECT_NE(context.m_background, nullptr);
    EXPECT_EQ(context.RunTestWindow(800, 600, 16), 1);
}

TEST_F(ModeTestReal, TheChosenAdapterIsTheOneOpenedAndARefusedModeIsNotAvailable) {
    kvplat::SetHeadlessSecondAdapter(true);
    // Refuses one size at 16 bits on adapter 0 only. The cases below differ from it in the adapter
    // or in the depth, one at a time.
    kvplat::RefuseHeadlessMode(0, 1280, 1024, 16);
    LibrarySetupBackend backend;
    const std::vector<std::string> adapters = backend.ListAdapters();
    ASSERT_EQ(adapters,
              (std::vector<std::string>{"Memory display - headless", "Memory display 2 - headless"}));

    struct Case {
        std::string adapter;
        int32_t bits;
        int32_t result;
    };
    const std::vector<Case> cases = {
        {"", 16, 2},           // the default device is the first
        {adapters[0], 16, 2},  // refused there
        {adapters[1], 16, 1},  // the second sets it
        {adapters[0], 32, 1},  // only the one mode is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter + " " + std::to_string(c.bits));
        kvplat::ClearDialogSink();
        EXPECT_EQ(backend.RunModeTest(c.adapter, 1280, 1024, c.bits), c.result);
        EXPECT_TRUE(kvplat::GetDialogSink().empty()) << "a refused mode shows no box";
        // These checks run after each mode, refused or shown: neither the module, the screen
        // pointer nor an open archive may be left for the next one.
        EXPECT_EQ(GetGraphicsModule(), nullptr);
        EXPECT_EQ(g_testScreen, nullptr);
        EXPECT_EQ(kvplat::ArcOpenFileCount(), 0);
    }
}

TEST_F(ModeTestReal, TheShowLastsFourSecondsUnlessEscapeOrTheLeftButtonIsDown) {
    struct Case {
        const char* name;
        uint32_t heldKey;
        uint32_t start;
        uint32_t shown;
    };
    const std::vector<Case> cases = {
        {"nothing held", 0, 1000, kModeTestShowTime},
        {"the clock wraps during the show", 0, 0xFFFFF000u, kModeTestShowTime},
        {"Escape", kvplat::VK_ESCAPE, 1000, 0},
        {"the left button", kvplat::VK_LBUTTON, 1000, 0},
    };
    // One context serves all the cases, so a screen must be able to open again after the previous
    // show has ended.
    ModeTestContext context("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvplat::ReleaseHeadlessKeys();
        // 0 stands for no key at all; it is not passed on as a key code.
        if (c.heldKey)
            kvplat::HoldHeadlessKey(c.heldKey, true);
        kvplat::UseTestClock(true, c.start);
        // A show cut short still gives 1: the result tells whether the mode could be opened, not
        // how long it was seen.
        EXPECT_EQ(context.RunTestWindow(800, 600, 16), 1);
        EXPECT_EQ(uint32_t(kvplat::TimeGetTime() - c.start), c.shown);
    }
}

}  // namespace

namespace {

TEST_F(ModeTestReal, AQuitDuringTheShowEndsItAndIsPassedOn) {
    ModeTestContext context("");
    // The quit is already waiting when the show begins, so the clock stays at the 1000 set in
    // SetUp. The mode was opened, hence the result 1, and m_quitAsked keeps the request for the
    // caller.
    kvplat::InjectQuit();
    EXPECT_EQ(context.RunTestWindow(800, 600, 16), 1);
    EXPECT_EQ(kvplat::TimeGetTime(), 1000u) << "the show ended at once";
    EXPECT_TRUE(context.m_quitAsked);
}

}  // namespace
