// The siege save the game folder ships: loaded through the load screen it shows the besieged
// home town, whose view fills with the army, its machines and the town's gate figures over
// twenty seconds of game clock; the same twenty seconds with the siege shown nowhere end on the
// same world digest, since the siege's counts never depend on its figures.
#include "FrontEndFixture.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "battle/TownSiege.h"
#include "common/Random.h"
#include "common/Views.h"
#include "gamescreen/GameScreen.h"
#include "platform/Image.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "shell/LoadGameScreen.h"
#include "townview/LightningView.h"
#include "townview/creatures/Creature.h"
#include "world/LabourRequestList.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

constexpr int kHomeTown = 0;
// Twenty seconds of game clock in frames of 20 ms.
constexpr int kFrames = 1000;
// The figure kinds of a siege: the four soldiers, the trebuchet, the ram, the gate.
constexpr uint32_t kSwordsman = 8, kMusketeer = 11, kTrebuchet = 21, kRam = 22, kGate = 25;

class SiegeSave : public FrontEndTest {
protected:
    void TearDown() override {
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    CLoadGameScreen& Screen() { return *g_LoadGameScreen; }

    // The save's row pressed on the load screen and its Load button clicked, as the player
    // does it; the game screen of the save's player afterwards.
    void LoadThroughScreen(const char* name) {
        g_ScreenList.Remove(&Menu());
        Screen().Show();
        Screen().Prepare(0, 0, 0);
        Step();
        const std::vector<std::string>& names = Screen().GetNames();
        const auto row = std::find(names.begin(), names.end(), name);
        ASSERT_NE(row, names.end()) << name;
        const auto index = int32_t(row - names.begin());
        Screen().OnMouse({500, Screen().RowTop(index) + 1, 0}, kMouseLeftReleased);
        ASSERT_EQ(Screen().GetSelectedRow(), index);
        Step();
        ASSERT_TRUE(Screen().GetLoadButton().IsEnabled());
        ASSERT_EQ(ClickOn(Screen().GetLoadButton()), -3);
        ASSERT_NE(TheGameScreen(), nullptr);
        ASSERT_NE(g_TownView, nullptr);
        // A save holds neither the simulation's generator nor the feast schedule: both runs
        // go on from the same ones.
        g_SimRandom.Seed(0x2F1D);
        g_World.DrawFeastTown();
        g_LabourRequests.Clear();
    }

    // The siege's figure kinds in the view now.
    static std::set<uint32_t> SiegeKindsShown() {
        std::set<uint32_t> kinds;
        const CCreatureRegistry& figures = g_TownView->GetCreatures();
        for (uint32_t id = 1; id <= figures.GetHighestId(); ++id)
            if (const CCreature* f = figures.Get(id)) {
                const uint32_t type = f->GetTypeId();
                if ((type >= kSwordsman && type <= kMusketeer) || type == kTrebuchet || type == kRam ||
                    type == kGate)
                    kinds.insert(type);
            }
        return kinds;
    }

    // Whether the kind's figure files are loaded (a prototype owns them).
    static bool KindHasFiles(uint32_t type) {
        const CCreatureRegistry& figures = g_TownView->GetCreatures();
        for (size_t i = 0; i < figures.GetPrototypeCount(); ++i)
            if (figures.GetPrototype(i) && figures.GetPrototype(i)->GetTypeId() == type)
                return true;
        return false;
    }

    static void Shot(kvplat::DisplayWindow* window, const char* name) {
        kvplat::PresentedFrame frame;
        ASSERT_TRUE(kvplat::ReadPresentedFrame(window, &frame));
        const std::filesystem::path folder = KV_SHOTS_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height,
                                              kvplat::kVexSavePng, (folder / name).string().c_str()));
    }
};

TEST_F(SiegeSave, TheLoadScreenListsItBesideTheDemoAndItLoadsInTheBattleAtTheHomeTown) {
    LoadThroughScreen("SIEGE");
    if (HasFatalFailure())
        return;
    const uint32_t player = g_GameSession.m_currentPlayer;
    ASSERT_LT(player, g_World.GetTraderCount());
    EXPECT_EQ(g_World.GetTrader(uint16_t(player))->m_homeTown, kHomeTown);
    EXPECT_EQ(g_TownView->GetMapId(), kHomeTown);
    const CTownSiege& siege = g_TownSieges[kHomeTown];
    EXPECT_EQ(siege.GetPhase(), SiegePhase::Battle);
    EXPECT_GT(siege.AttackerUnits(CTownSiege::kSwordsmen), 0);
    EXPECT_EQ(siege.m_gateOpen, 0);
    EXPECT_GT(siege.m_ramStrength, 0u);
    EXPECT_LT(siege.m_gateStrength, CTownSiege::kFullStrength);
}

TEST_F(SiegeSave, TheBesiegedTownShowsArmyMachinesAndGateAndTheFiguresChangeNoCount) {
    g_UiRandom.Seed(21);
    LoadThroughScreen("SIEGE");
    if (HasFatalFailure())
        return;
    ASSERT_EQ(g_TownView->GetMapId(), kHomeTown);
    // The digest is taken in the frame that reached the last tick of the twenty seconds.
    std::set<uint32_t> seen;
    uint32_t shownTick = g_World.GetTick();
    uint64_t shownDigest = HashSimulation();
    for (int frame = 0; frame < kFrames; ++frame) {
        Frames(1);
        if (g_World.GetTick() != shownTick) {
            shownTick = g_World.GetTick();
            shownDigest = HashSimulation();
        }
        const std::set<uint32_t> now = SiegeKindsShown();
        seen.insert(now.begin(), now.end());
    }
    EXPECT_TRUE(Views().townSiege->IsShown(kHomeTown));
    EXPECT_EQ(g_TownSieges[kHomeTown].GetPhase(), SiegePhase::Battle);
    Shot(Window(), "siege-save.png");

    // Each kind of the siege shows at least one figure. A kind whose figure files the data does
    // not yet ship cannot be placed: it is named, not counted.
    const bool anySoldier = std::any_of(seen.begin(), seen.end(), [](uint32_t t) { return t <= kMusketeer; });
    const bool soldierFiles = KindHasFiles(kSwordsman) || KindHasFiles(kSwordsman + 1) ||
                              KindHasFiles(kSwordsman + 2) || KindHasFiles(kMusketeer);
    if (soldierFiles) {
        EXPECT_TRUE(anySoldier) << "no soldier in the view";
    }
    for (uint32_t type : {kTrebuchet, kRam, kGate}) {
        if (KindHasFiles(type)) {
            EXPECT_TRUE(seen.count(type)) << "no figure of type " << type << " in the view";
        } else {
            std::printf("[ waits    ] type %u has no figure files in this data\n", type);
        }
    }
    if (!soldierFiles)
        std::printf("[ waits    ] the soldiers have no figure files in this data\n");
    for (uint32_t type : seen)
        std::printf("[ shown    ] figures of type %u\n", type);
    TheGameScreen()->Teardown();

    // The same twenty seconds with no view side of the siege: the controller finds its town
    // shown nowhere and mirrors nothing.
    ITownSiegeView nowhere;
    ITownSiegeView* const seam = Views().townSiege;
    Views().townSiege = &nowhere;
    g_UiRandom.Seed(977);
    LoadThroughScreen("SIEGE");
    if (!HasFatalFailure()) {
        for (int frame = 0; frame < 2 * kFrames && g_World.GetTick() < shownTick; ++frame)
            Frames(1);
        EXPECT_TRUE(SiegeKindsShown().empty());
        EXPECT_EQ(g_World.GetTick(), shownTick);
        EXPECT_EQ(HashSimulation(), shownDigest);
    }
    if (CGameScreen* game = TheGameScreen())
        game->Teardown();
    Views().townSiege = seam;
}

}  // namespace
