// The debug window live: its window beside the game's on the window layer, its frames drawn
// by the graphics library with the game's fonts, its menu strip, and its refresh on the clock.
#include "drawables/DrawFixture.h"

#include "2DLib/GraphicsArchives.h"
#include "2DLib/SGLFont.h"
#include "debug/live/DebugWindowHost.h"
#include "files/IniCache.h"
#include "kvdriver/DemoWorld.h"
#include "pixmoor/device2d/clip/Clipping.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"

#include <filesystem>

const char* GraphicsLibraryPath() { return KV_GAME_DIR "/libpixmoor.so"; }

namespace {

uint64_t FrameHash(const kvplat::PresentedFrame& frame) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : frame.pixels)
        h = (h ^ p) * 1099511628211ull;
    return h;
}

// What a paint must leave as it found it.
struct LibraryState {
    intptr_t source, dest;
    uint32_t colour;
    int32_t clipMode;
    int32_t clip[4];
    uint32_t blend;
    bool operator==(const LibraryState&) const = default;
};

LibraryState ReadState() {
    LibraryState s{};
    s.source = dod_SetRenderSource(-1);
    dod_SetRenderSource(s.source);
    s.dest = dod_SetRenderDest(-1);
    dod_SetRenderDest(s.dest);
    s.colour = dod_GetConstantColor();
    s.clipMode = dod_Get2dClippingMode();
    dod_GetClipRect_4i(&s.clip[0], &s.clip[1], &s.clip[2], &s.clip[3]);
    s.blend = dod_SetBlendMode(0);
    dod_SetBlendMode(s.blend);
    return s;
}

class LiveDebugWindow : public DrawTest {
protected:
    void SetUp() override {
        m_oldDir = std::filesystem::current_path();
        std::filesystem::current_path(KV_GAME_DIR);
        DrawTest::SetUp();
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_TRUE(LoadGlobalFonts(kFontsIniFile));
        SetUpDemoWorld(1, 1300);
        kvplat::UseTestClock(true, 5000);
    }
    void TearDown() override {
        CloseDebugWindow();
        kvplat::UseTestClock(false);
        ResetSimulation();
        FreeGlobalFonts();
        UnmountArchives();
        g_IniCache.Clear();
        DrawTest::TearDown();
        kvplat::ClearWindowMessages();
        std::filesystem::current_path(m_oldDir);
    }
    // Dispatches every waiting message; returns how many frames the debug window showed.
    uint32_t Pump() {
        kvplat::WindowMessage m;
        while (kvplat::PeekWindowMessage(&m, kvplat::PM_REMOVE))
            kvplat::DispatchWindowMessage(&m);
        return Presented().presentCount;
    }
    kvplat::PresentedFrame Presented() {
        kvplat::PresentedFrame frame;
        kvplat::ReadPresentedFrame(GetDebugWindowHost()->GetWindow(), &frame);
        return frame;
    }

    std::filesystem::path m_oldDir;
};

TEST_F(LiveDebugWindow, APaintBetweenGameFramesLeavesTheGameAlone) {
    Clear(0xFF204060);
    const uint64_t before = FrameHash(Present());
    dod_SetConstantColor(0xFF123456);
    dod_SetClipRect(10, 20, 300, 400);
    dod_Set2dClippingMode(1);
    dod_SetRenderDest(-1);
    SetLibraryFont(g_Fonts[2].GetHandle());
    SetLibraryTextMode(3);
    const LibraryState state = ReadState();

    CDebugWnd* window = OpenDebugWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Pump(), 1u);
    EXPECT_EQ(ReadState(), state);
    EXPECT_EQ(SetLibraryFont(g_Fonts[2].GetHandle()), g_Fonts[2].GetHandle());
    EXPECT_EQ(SetLibraryTextMode(3), 3);
    Clear(0xFF204060);
    EXPECT_EQ(FrameHash(Present()), before);

    // The window shows text: dark pixels on the window colour, below the strip too.
    const kvplat::PresentedFrame frame = Presented();
    ASSERT_EQ(frame.width, CDebugWindowHost::kStartWidth);
    int dark = 0;
    for (int32_t y = GetDebugWindowHost()->StripHeight(); y < 200; ++y)
        for (int32_t x = 0; x < 400; ++x)
            dark += (frame.Pixel(x, y) & 0xFFFFFF) < 0x404040;
    EXPECT_GT(dark, 50);
    EXPECT_EQ(frame.Pixel(frame.width - 1, frame.height - 1), 0xFFFFFFFFu) << "the system window colour";
}

TEST_F(LiveDebugWindow, ThePageIsRedrawnOnceASecondWhileAGameRuns) {
    CDebugWnd* window = OpenDebugWindow();
    ASSERT_NE(window, nullptr);
    uint32_t shown = Pump();
    for (int second = 0; second < 3; ++second) {
        kvplat::AdvanceTestClock(1000);
        EXPECT_EQ(Pump(), ++shown) << second;
    }
    kvplat::AdvanceTestClock(999);
    EXPECT_EQ(Pump(), shown);
    window->m_page = 16;
    kvplat::AdvanceTestClock(1001);
    EXPECT_EQ(Pump(), shown) << "the lot map is not refreshed";
    window->m_page = 0;
    g_GameSession.m_flags &= ~kSessionGameRunning;
    kvplat::AdvanceTestClock(1000);
    EXPECT_EQ(Pump(), shown) << "no game in progress";
}

TEST_F(LiveDebugWindow, TheMenuStripOpensAPopupAndItsItemsSwitchPages) {
    CDebugWnd* window = OpenDebugWindow();
    ASSERT_NE(window, nullptr);
    CDebugWindowHost& host = *GetDebugWindowHost();
    Pump();
    const CDebugWindowHost::Box view = host.CaptionBox(2);
    ASSERT_LT(view.left, view.right);
    host.Click(view.left + 2, 5);
    Pump();
    EXPECT_EQ(host.OpenPopup(), 2);
    // "Piraten" is the 17th item of "Ansicht".
    ASSERT_STREQ(g_DebugMenu[2].items[16].caption, "Piraten");
    const CDebugWindowHost::Box item = host.ItemBox(2, 16);
    host.Click(item.left + 5, item.top + 2);
    Pump();
    EXPECT_EQ(host.OpenPopup(), -1);
    EXPECT_EQ(window->m_page, 19);
    // A disabled item (the toolbar of "&Datei") does nothing.
    host.Click(host.CaptionBox(0).left + 2, 5);
    const CDebugWindowHost::Box toolbar = host.ItemBox(0, 0);
    host.Click(toolbar.left + 5, toolbar.top + 2);
    EXPECT_EQ(window->m_page, 19);
    // Keys reach the window through its own procedure; a held key's repeats do not.
    kvplat::InjectKey(host.GetWindow(), kvplat::VK_LEFT, true);
    kvplat::InjectKeyRepeat(host.GetWindow(), kvplat::VK_LEFT);
    Pump();
    EXPECT_EQ(window->m_mapX0, 6);
}

// A dialog opened from the menu is drawn as a panel over the page; while it is open the strip
// does nothing, clicks reach its controls and Escape closes it.
TEST_F(LiveDebugWindow, ADialogTakesTheClicksAndKeysWhileItIsOpen) {
    CDebugWnd* window = OpenDebugWindow();
    ASSERT_NE(window, nullptr);
    CDebugWindowHost& host = *GetDebugWindowHost();
    Pump();
    // "Zeitablauf" is the first item of "Einstellungen".
    host.Click(host.CaptionBox(3).left + 2, 5);
    const CDebugWindowHost::Box speed = host.ItemBox(3, 0);
    host.Click(speed.left + 5, speed.top + 2);
    Pump();
    CDebugDialog* dialog = window->GetActiveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetResource(), 142u);
    // The panel's face colour inside it, below the strip.
    const DebugRect panel = dialog->PanelRect();
    const int32_t strip = host.StripHeight();
    EXPECT_EQ(Presented().Pixel(panel.right - 4, strip + panel.bottom - 4) & 0xFFFFFF,
              CDebugDialog::kFaceColour);
    // The strip is dead while the dialog is open.
    host.Click(host.CaptionBox(2).left + 2, 5);
    EXPECT_EQ(host.OpenPopup(), -1);
    // A click on the check box's marker checks it.
    const DebugRect client = dialog->ClientRect();
    const DebugRect box = dialog->GetDlgItem(1149)->GetRect();
    host.Click(client.left + box.left + 3, strip + client.top + box.top + 5);
    EXPECT_EQ(dialog->Item<CDebugCheckBox>(1149)->GetCheck(), 1);
    kvplat::InjectKey(host.GetWindow(), kvplat::VK_ESCAPE, true);
    Pump();
    EXPECT_EQ(window->GetActiveDialog(), nullptr);
    EXPECT_TRUE(window->IsCommandEnabled(ID_PAGE_OVERVIEW));
}

}  // namespace
