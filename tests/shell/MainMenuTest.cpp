// The main menu: the region map's hit test (on the generated map and on a synthetic pattern
// painted into it), press and release, the highlight fade, the title picture, Escape, the
// pending entry after a game, and the whole front end's main road under a script.
#include "FrontEndFixture.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "shell/LaterScreens.h"
#include "shell/MainMenuScreen.h"
#include "shell/OptionsScreen.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

using namespace kvtest;

namespace {

// A point inside entry n's highlight (and its region), clear of the label.
Point3 EntryPoint(int32_t n) { return {kMenuHighlightPos[n].x + 5, kMenuHighlightPos[n].y + 14, 0}; }

bool SoundCached(uint32_t id) {
    const uint32_t* ids = g_SoundManager->GetCacheIds();
    return std::find(ids, ids + kSoundCacheSize, id) != ids + kSoundCacheSize;
}

class MainMenu : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        m_window.SetIntroPlayed(true);
        Menu().Prepare();
        ASSERT_TRUE(Menu().IsRegionMapLocked());
    }
    // Paints a pattern into the locked region map: 255 everywhere, entry 4 and entry 5 in two
    // blocks, and a 9 in a third; all inside the strip.
    void PaintSyntheticMap() {
        CPackedTexture* map = g_TextureRegistry.Find(kRegionMapTexture);
        ASSERT_NE(map, nullptr);
        TextureLockRecord record{};
        const intptr_t handle = reinterpret_cast<intptr_t>(map->GetImage());
        ASSERT_TRUE(dod_LockTexture(handle, &record, 3));
        auto* pixels = static_cast<uint8_t*>(record.pixels);
        for (int32_t y = 0; y < record.height; ++y)
            for (int32_t x = 0; x < record.width; ++x)
                pixels[y * record.pitch + x] = x < 40 || x >= 100 || y < 200 || y >= 290 ? 255
                                               : y < 230                                 ? 4
                                               : y < 260                                 ? 5
                                                                                         : 9;
        dod_UnlockTexture(handle);
    }
};

TEST_F(MainMenu, RegionMapReadsEntriesAndNothingOutsideItsPicture) {
    for (int32_t n = 0; n < kMenuEntryCount; ++n)
        EXPECT_EQ(Menu().RegionAt(EntryPoint(n).x, EntryPoint(n).y), n);
    const std::pair<int32_t, int32_t> outside[] = {{-1, 300}, {10, 600}, {10, 700}, {800, 300}, {600, 300}};
    for (const auto& [x, y] : outside)
        EXPECT_EQ(Menu().RegionAt(x, y), kNoMenuEntry) << x << ", " << y;
    // A point of the strip below a map smaller than the screen lights nothing.
    Menu().OnMouse({10, 700, 0}, kMouseMove);
    EXPECT_EQ(Menu().GetCurrentEntry(), kNoMenuEntry);
}

TEST_F(MainMenu, PressOnOneEntryAndReleaseOnAnotherStartsNothing) {
    PaintSyntheticMap();
    Menu().OnMouse({50, 210, 0}, kMouseLeftHeld);
    EXPECT_EQ(Menu().GetCurrentEntry(), 4);
    EXPECT_TRUE(Menu().IsPressed());
    EXPECT_TRUE(SoundCached(kMenuClickSound));
    Menu().OnMouse({50, 240, 0}, kMouseLeftReleased);
    EXPECT_EQ(Menu().GetCurrentEntry(), 5);
    EXPECT_FALSE(Menu().IsActivated());
    EXPECT_FALSE(Menu().IsPressed());
    EXPECT_EQ(Menu().Update(), -1);

    // The same entry pressed and released is run.
    Menu().OnMouse({50, 240, 0}, kMouseLeftHeld);
    Menu().OnMouse({52, 242, 0}, kMouseLeftReleased);
    EXPECT_TRUE(Menu().IsActivated());
}

TEST_F(MainMenu, ValuesOfEightAndMoreLightNothingAndCannotBePressed) {
    PaintSyntheticMap();
    Menu().OnMouse({50, 270, 0}, kMouseMove);
    EXPECT_GE(Menu().GetCurrentEntry(), kMenuEntryCount);
    Menu().OnMouse({50, 270, 0}, kMouseLeftHeld);
    EXPECT_FALSE(Menu().IsPressed());
    Menu().OnMouse({50, 270, 0}, kMouseLeftReleased);
    EXPECT_FALSE(Menu().IsActivated());
}

TEST_F(MainMenu, RightPressUnlightsAndLeavingTheStripStartsTheFade) {
    const Point3 p = EntryPoint(3);
    Menu().OnMouse(p, kMouseMove);
    EXPECT_EQ(Menu().GetCurrentEntry(), 3);
    Menu().OnMouse(p, kMouseRightHeld);
    EXPECT_EQ(Menu().GetCurrentEntry(), kNoMenuEntry);

    Menu().OnMouse(p, kMouseMove);
    g_FrameTime = 5000;
    Menu().OnMouse({600, 300, 0}, kMouseMove);
    EXPECT_EQ(Menu().GetCurrentEntry(), kNoMenuEntry);
    EXPECT_EQ(Menu().GetFadeDeadline(3), 5500u);
    // Moving from entry 2 straight to entry 3 lights 3 and fades 2.
    Menu().OnMouse(EntryPoint(2), kMouseMove);
    Menu().OnMouse(EntryPoint(3), kMouseMove);
    EXPECT_EQ(Menu().GetCurrentEntry(), 3);
    EXPECT_EQ(Menu().GetFadeDeadline(2), 5500u);
}

TEST_F(MainMenu, AFadingHighlightIsDrawnAtItsAlpha) {
    // A point of entry 5's plank left of its label: lit, unlit, and half way. The pointer (and
    // the cursor drawn at it) stays right of the point.
    const int32_t x = kMenuHighlightPos[5].x + 5, y = kMenuHighlightPos[5].y + 18;
    Step();
    MoveTo(x + 60, y);
    Step();
    ASSERT_EQ(Menu().GetCurrentEntry(), 5);
    const uint32_t lit = Pixel(x, y);
    MoveTo(600, 300);
    Step();
    const uint32_t deadline = Menu().GetFadeDeadline(5);
    ASSERT_GT(deadline, g_FrameTime);
    // Frames until about half the fade is left.
    while (int32_t(deadline - g_FrameTime) > 260)
        Step();
    const int32_t left = int32_t(deadline - g_FrameTime);
    const uint32_t half = Pixel(x, y);
    while (int32_t(deadline - g_FrameTime) > 0)
        Step();
    Step();
    const uint32_t unlit = Pixel(x, y);
    ASSERT_FALSE(Near(lit, unlit, 20)) << std::hex << lit << " " << unlit;
    const int32_t alpha = (left * 255 / 500) & 0xFF;
    uint32_t expected = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const int32_t a = int32_t((lit >> shift) & 0xFF), b = int32_t((unlit >> shift) & 0xFF);
        expected |= uint32_t(b + (a - b) * alpha / 255) << shift;
    }
    EXPECT_TRUE(Near(half, expected, 14)) << std::hex << half << " expected " << expected << " from " << lit
                                          << " and " << unlit << " at " << std::dec << left << " ms left";
}

// ---- the title picture ----

struct TitleCase {
    const char* name;
    std::function<void(CMainMenuScreen&)> input;
    bool passes;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TitlePicture : public FrontEndTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitlePicture, StaysUntilAReleaseOrAKey) {
    ASSERT_FALSE(m_window.IsIntroPlayed());
    Menu().Prepare();
    EXPECT_EQ(Menu().Update(), -1);
    GetParam().input(Menu());
    EXPECT_EQ(Menu().Update(), -1);
    EXPECT_EQ(m_window.IsIntroPlayed(), GetParam().passes);
    // On the title nothing is lit or pressed.
    EXPECT_EQ(Menu().IsPressed(), false);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TitlePicture,
    ::testing::Values(TitleCase{"Key", [](CMainMenuScreen& m) { m.OnKey('A', 0, 0); }, true},
                      TitleCase{"LeftRelease",
                                [](CMainMenuScreen& m) {
                                    m.OnMouse({600, 500, 0}, kMouseLeftReleased);
                                },
                                true},
                      TitleCase{"RightRelease",
                                [](CMainMenuScreen& m) {
                                    m.OnMouse({600, 500, 0}, kMouseRightReleased);
                                },
                                true},
                      TitleCase{"PressOnAnEntry",
                                [](CMainMenuScreen& m) { m.OnMouse(EntryPoint(2), kMouseLeftHeld); }, false},
                      TitleCase{"Move", [](CMainMenuScreen& m) { m.OnMouse(EntryPoint(2), kMouseMove); },
                                false}),
    [](const ::testing::TestParamInfo<TitleCase>& param) { return std::string(param.param.name); });

// ---- entries and their screens ----

// Clicks an entry as the mouse would.
void Click(CMainMenuScreen& menu, int32_t entry) {
    menu.OnMouse(EntryPoint(entry), kMouseMove);
    menu.OnMouse(EntryPoint(entry), kMouseLeftHeld);
    menu.OnMouse(EntryPoint(entry), kMouseLeftReleased);
}

// Stands for the new-game screen: records whether Escape was still set when it ran.
class EscapeWitness : public CNewGameScreen {
public:
    int32_t Update() override {
        escapeSeen = escapeSeen || KeyStateTable[kvplat::VK_ESCAPE] != 0;
        ++runs;
        return -2;
    }
    bool escapeSeen = false;
    int runs = 0;
};

TEST_F(MainMenu, EscapeDoesNothingAndIsNotSeenByTheNextScreen) {
    delete g_NewGameScreen;
    auto* witness = new EscapeWitness;
    g_NewGameScreen = witness;
    witness->LoadFromIni("./scripts/options.ini", 0);
    Press(kvplat::VK_ESCAPE);
    EXPECT_EQ(Menu().Update(), -1);
    EXPECT_EQ(KeyStateTable[kvplat::VK_ESCAPE], 0);

    Click(Menu(), 2);
    Press(kvplat::VK_ESCAPE);
    EXPECT_EQ(Menu().Update(), -1);
    EXPECT_EQ(witness->runs, 1);
    EXPECT_FALSE(witness->escapeSeen);
    // Back on the menu, the stack holds the menu alone.
    EXPECT_EQ(g_ScreenList.GetTopScreen(), &Menu());
    EXPECT_EQ(g_ScreenList.GetScreenCount(), 1);
}

// Stands for the campaign screen: sets up a game on its first run, goes back on the next.
class CampaignWitness : public CCampaignScreen {
public:
    void Prepare(bool reentered) override { prepared.push_back(reentered); }
    int32_t Update() override { return prepared.size() == 1 ? -3 : -2; }
    std::vector<bool> prepared;
};

TEST_F(MainMenu, AfterACampaignGameTheMenuReentersTheCampaignScreen) {
    delete g_CampaignScreen;
    auto* witness = new CampaignWitness;
    g_CampaignScreen = witness;
    witness->LoadFromIni("./scripts/options.ini", 0);

    Click(Menu(), 1);
    EXPECT_EQ(Menu().Update(), -3);
    EXPECT_EQ(Menu().GetPendingEntry(), 1);
    // The session loop runs the game, then the menu again: its first frame opens the entry.
    Menu().ReleaseRegionMap();
    Menu().Prepare();
    EXPECT_EQ(Menu().Update(), -1);
    EXPECT_EQ(witness->prepared, (std::vector<bool>{false, true}));
    EXPECT_EQ(Menu().GetPendingEntry(), -1);
    EXPECT_EQ(Menu().Update(), -1);
    EXPECT_EQ(witness->prepared.size(), 2u);
}

TEST_F(MainMenu, TheQuitEntryShowsTheFarewellUntilTheNextKey) {
    Click(Menu(), 7);
    EXPECT_EQ(Menu().Update(), -1);
    EXPECT_TRUE(Menu().IsFarewell());
    EXPECT_EQ(Menu().Update(), -1);
    // Moves and presses on the farewell picture change nothing; a release ends it.
    Menu().OnMouse(EntryPoint(2), kMouseLeftHeld);
    EXPECT_EQ(Menu().Update(), -1);
    Menu().OnMouse(EntryPoint(2), kMouseLeftReleased);
    EXPECT_EQ(Menu().Update(), -5);
}

// ---- the main road under the script ----

std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ShellTest, MainRoadLightsEveryEntryAndRunsTheFrontEndToTheFarewell) {
    UseScript(ReadFile(KV_MAIN_ROAD_SCRIPT));
    CMainWindow window;
    CGameApp app(&window);
    app.SetCommandLine("/norescheck /nointro");
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(kvplat::GetDialogSink().empty());
    EXPECT_EQ(kvplat::PendingScriptEvents(), 0u);

    std::vector<uint64_t> highlights;
    int shots = 0;
    for (const kvplat::ProbeRecord& probe : kvplat::GetScriptProbes()) {
        EXPECT_TRUE(probe.ok) << "frame " << probe.frame;
        if (probe.kind == kvplat::ScriptEvent::Pixel)
            highlights.push_back(probe.value);
        shots += probe.kind == kvplat::ScriptEvent::Shot;
    }
    EXPECT_EQ(shots, 6);
    // Each entry's plank lit: the lit plank is a lighter blue than the menu's dark ones.
    ASSERT_EQ(highlights.size(), size_t(kMenuEntryCount));
    for (size_t n = 0; n < highlights.size(); ++n)
        EXPECT_GE(highlights[n] & 0xFF, 0x58u) << "entry " << n << ": " << std::hex << highlights[n];
    EXPECT_NE(ReadText("KV.CFG").find("TOOLTIPS=0"), std::string::npos) << ReadText("KV.CFG");
}

}  // namespace

namespace {

TEST_F(FrontEndTest, MenuMusicComesFromTheSoundFileAndItsLackIsReported) {
    EXPECT_FALSE(Menu().GetMenuMusic().empty());
    EXPECT_TRUE(kvplat::GetDialogSink().empty());

    // Without the key the menu says so and loads all the same.
    std::string sound = ReadText("scripts/sound.ini");
    const size_t key = sound.find("Titel0");
    ASSERT_NE(key, std::string::npos);
    sound.replace(key, 6, "Titel9");
    WriteText("scripts/sound.ini", sound);
    g_IniCache.Clear();
    CMainMenuScreen menu;
    EXPECT_TRUE(menu.LoadFromIni("./scripts/options.ini", 0));
    EXPECT_TRUE(menu.GetMenuMusic().empty());
    const std::vector<kvplat::DialogRecord> boxes = kvplat::GetDialogSink();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Musik fehlt");
}

}  // namespace
