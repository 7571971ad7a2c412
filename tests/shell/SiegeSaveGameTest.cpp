// The siege save the game folder ships: loaded through the load screen it shows the besieged
// home town, whose view fills with the army, its machines and the town's gate figures over
// twenty seconds of game clock; the same twenty seconds with the siege shown nowhere end on the
// same world digest, since the siege's counts never depend on its figures.
#include "FrontEndFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "battle/TownSiege.h"
#include "common/Random.h"
#include "common/Views.h"
#include "gamescreen/GameScreen.h"
#include "platform/Image.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "shell/LoadGameScreen.h"
#include "townview/LightningView.h"
#include "townview/TownSiegeView.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/Projectiles.h"
#include "townview/creatures/Soldat.h"
#include "townview/creatures/Soldiers.h"
#include "world/LabourRequestList.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

constexpr int kHomeTown = 0;
// Twenty seconds of game clock in frames of 20 ms.
constexpr int kFrames = 1000;
// The figure kinds of a siege: the four soldiers, the trebuchet, the ram, the gate.
constexpr uint32_t kSwordsman = 8, kMusketeer = 11, kTrebuchet = 21, kRam = 22, kShot = 23, kGate = 25;
// The height a defender's shot leaves the wall at.
constexpr uint8_t kWallHeight = 62;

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

    // The controller's counts: both sides' units (16.16), the gate's and the ram's strength.
    static std::vector<uint32_t> Counts(const CTownSiege& siege) {
        std::vector<uint32_t> counts(std::begin(siege.m_attackerUnits), std::end(siege.m_attackerUnits));
        counts.insert(counts.end(), std::begin(siege.m_defenderUnits), std::end(siege.m_defenderUnits));
        counts.push_back(siege.m_gateStrength);
        counts.push_back(siege.m_ramStrength);
        return counts;
    }

    // Whether the town's data lays road under the attacked gate: the attackers keep off it near
    // the gate, which leaves the ram its way and the camp its place for the trebuchets.
    static bool RoadAtTheGate() {
        const SiegeCell gate = g_TownSieges[kHomeTown].m_gateCell;
        constexpr uint16_t kRoad = 24;
        return g_TownView->GroundCategory(uint32_t(gate.y) * uint32_t(g_TownView->GridWidth()) + gate.x) ==
               kRoad;
    }

    // The view scrolled so that the attacked gate stands in its middle.
    static void LookAtTheGate() {
        CLightningView& view = *g_TownView;
        const SiegeCell gate = g_TownSieges[kHomeTown].m_gateCell;
        view.ScrollTo(int32_t(gate.x) - view.GetVisibleColumns() / 2,
                      (int32_t(gate.y) - view.GetVisibleRows() / 2) & ~1);
    }

    // Figures of the army's side or its machines in the view; the town's wall guard stands in
    // any town view, besieged or not.
    static bool ArmyShown() {
        const CCreatureRegistry& figures = g_TownView->GetCreatures();
        for (uint32_t id = 1; id <= figures.GetHighestId(); ++id) {
            const CCreature* f = figures.Get(id);
            if (!f)
                continue;
            const uint32_t type = f->GetTypeId();
            const auto* soldier = dynamic_cast<const CSoldat*>(f);
            if (type == kTrebuchet || type == kRam || type == kGate || (soldier && !soldier->IsDefender()))
                return true;
        }
        return false;
    }

    // What the view showed of the siege at any time of the run.
    struct SiegeSeen {
        std::set<uint32_t> kinds;
        int markers = 0, defenders = 0, stones = 0, ramAtGate = 0, gateFigures = 0;
        // Shooters of the town on the wall now and at most at once, their shots from the wall, the
        // army's swordsmen before the shut gate at once (they strike only through an open one).
        int nowShooters = 0, wallShooters = 0, wallShots = 0, swordsAtGate = 0;
        std::set<uint32_t> stoneIds, wallShotIds;
        void Look(const CTownSiegeView& shown, const CTownSiege& siege) {
            const std::set<uint32_t> now = SiegeKindsShown();
            kinds.insert(now.begin(), now.end());
            int m = 0, d = 0, g = 0;
            for (int slot = 0; slot < CTownSiegeView::kMarkerSlots; ++slot)
                m += shown.Marker(slot) != 0;
            for (int kind = 0; kind < CTownSiegeView::kDefenderKinds; ++kind)
                d += shown.DefenderFigures(kind);
            for (int slot = 0; slot < CTownSiegeView::kGateFigureSlots; ++slot)
                g += shown.GateFigure(slot) != 0 && g_TownView->GetCreature(shown.GateFigure(slot));
            markers = std::max(markers, m);
            defenders = std::max(defenders, d);
            gateFigures = std::max(gateFigures, g);
            // A stone in flight, and a shot loosed from the wall's height, each counted once.
            const CCreatureRegistry& figures = g_TownView->GetCreatures();
            int shooters = 0, swords = 0;
            for (uint32_t id = 1; id <= figures.GetHighestId(); ++id) {
                const CCreature* f = figures.Get(id);
                if (const auto* shot = dynamic_cast<const CSchuss*>(f)) {
                    if (shot->m_shotKind == kShotStone && stoneIds.insert(id).second)
                        ++stones;
                    if (shot->m_shotKind != kShotStone && shot->m_startHeight == kWallHeight &&
                        wallShotIds.insert(id).second)
                        ++wallShots;
                }
                const auto* soldier = dynamic_cast<const CSoldat*>(f);
                if (!soldier)
                    continue;
                const uint32_t type = f->GetTypeId();
                if (type > kSwordsman && type <= kMusketeer && soldier->IsDefender() && soldier->IsOnWall())
                    ++shooters;
                uint32_t column = 0, row = 0;
                if (type == kSwordsman && !soldier->IsDefender() &&
                    g_TownView->MapToCell(f->MapX(), f->MapY(), &column, &row) &&
                    std::abs(int(column) - siege.m_gateCell.x) <= 8 &&
                    std::abs(int(row) - siege.m_gateCell.y) <= 16)
                    ++swords;
            }
            nowShooters = shooters;
            wallShooters = std::max(wallShooters, shooters);
            swordsAtGate = std::max(swordsAtGate, swords);
            // The ram within a few cells of the cell in front of the gate.
            if (const CCreature* ram = g_TownView->GetCreature(shown.RamFigure())) {
                uint32_t column = 0, row = 0;
                if (g_TownView->MapToCell(ram->MapX(), ram->MapY(), &column, &row) &&
                    std::abs(int(column) - siege.m_gateCell.x) <= 2 &&
                    std::abs(int(row) - siege.m_gateCell.y) <= 4)
                    ++ramAtGate;
            }
        }
    };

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
    // The town's guard has taken on shooters by the size of its wall before the army came.
    EXPECT_GT(siege.DefenderUnits(CTownSiege::kArchers) + siege.DefenderUnits(CTownSiege::kCrossbowmen) +
                  siege.DefenderUnits(CTownSiege::kMusketeers),
              0);
    EXPECT_GT(siege.DefenderUnits(CTownSiege::kSwordsmen), 0);
}

TEST_F(SiegeSave, TheBesiegedTownShowsArmyMachinesAndGateAndTheFiguresChangeNoCount) {
    g_UiRandom.Seed(21);
    LoadThroughScreen("SIEGE");
    if (HasFatalFailure())
        return;
    ASSERT_EQ(g_TownView->GetMapId(), kHomeTown);
    const CTownSiege& siege = g_TownSieges[kHomeTown];
    const CTownSiegeView& shown = g_TownSiegeViews[kHomeTown];
    LookAtTheGate();
    // Twenty seconds looked at frame by frame; the digest is taken in the frame that reached
    // the last tick.
    SiegeSeen seen;
    bool pictured = false;
    uint32_t shownTick = g_World.GetTick();
    uint64_t shownDigest = HashSimulation();
    std::vector<uint32_t> shownCounts = Counts(siege);
    for (int frame = 0; frame < kFrames; ++frame) {
        Frames(1);
        if (g_World.GetTick() != shownTick) {
            shownTick = g_World.GetTick();
            shownDigest = HashSimulation();
            shownCounts = Counts(siege);
        }
        seen.Look(shown, siege);
        // The picture once the trebuchet has thrown and the ram stands at the gate while the
        // wall still holds all its shooters.
        if (!pictured && seen.stones >= 2 && seen.ramAtGate > 0 && seen.nowShooters > 0 &&
            seen.nowShooters == seen.wallShooters) {
            Shot(Window(), "siege.png");
            pictured = true;
        }
    }
    EXPECT_TRUE(Views().townSiege->IsShown(kHomeTown));
    EXPECT_EQ(siege.GetPhase(), SiegePhase::Battle);
    if (!pictured)
        Shot(Window(), "siege.png");
    std::printf("[ siege    ] kinds shown:");
    for (uint32_t type : seen.kinds)
        std::printf(" %u", type);
    std::printf(
        "; markers %d, defenders %d, stones %d, ram at the gate %d, gate figures %d, wall shooters %d, "
        "wall shots %d, swordsmen at the gate %d\n",
        seen.markers, seen.defenders, seen.stones, seen.ramAtGate, seen.gateFigures, seen.wallShooters,
        seen.wallShots, seen.swordsAtGate);

    // The army camps outside the wall under its markers. Each kind of figure shows; a kind
    // whose figure files the data does not yet ship cannot be placed: it is named, not counted.
    if (shown.CampCount() > 0) {
        EXPECT_GT(seen.markers, 0) << "no camp marker";
    } else {
        std::printf("[ waits    ] the town's files name no camp sites\n");
    }
    const bool soldierFiles = KindHasFiles(kSwordsman) || KindHasFiles(kSwordsman + 1) ||
                              KindHasFiles(kSwordsman + 2) || KindHasFiles(kMusketeer);
    // The town's shooting guard stands on the wall and shoots at the army; the army's
    // swordsmen stand massed at the gate the ram batters.
    if (soldierFiles) {
        EXPECT_TRUE(std::any_of(seen.kinds.begin(), seen.kinds.end(), [](uint32_t t) {
            return t <= kMusketeer;
        })) << "no soldier in the view";
        EXPECT_GT(seen.defenders, 0) << "no defender appeared";
        EXPECT_GT(seen.wallShooters, 0) << "no shooter of the town on the wall";
        EXPECT_GT(seen.wallShots, 0) << "no shot from the wall";
        EXPECT_GT(seen.swordsAtGate, 0) << "no swordsman at the gate";
    } else {
        std::printf("[ waits    ] the soldiers have no figure files in this data\n");
    }
    const bool road = RoadAtTheGate();
    for (uint32_t type : {kTrebuchet, kRam, kGate}) {
        if (type == kTrebuchet && !road) {
            std::printf("[ waits    ] no road under the attacked gate: the army stands where the trebuchet "
                        "would join\n");
        } else if (KindHasFiles(type)) {
            EXPECT_TRUE(seen.kinds.count(type)) << "no figure of type " << type << " in the view";
        } else {
            std::printf("[ waits    ] type %u has no figure files in this data\n", type);
        }
    }
    // The trebuchet throws at the listed towers or the defenders, and with neither at the
    // gate; the ram batters the gate.
    if (!KindHasFiles(kTrebuchet) || !KindHasFiles(kShot)) {
        std::printf("[ waits    ] the trebuchet or its stones have no figure files in this data\n");
    } else if (!road) {
        std::printf("[ waits    ] no road under the attacked gate: no trebuchet joins to throw\n");
    } else {
        EXPECT_GT(seen.stones, 0) << "the trebuchet threw no stone";
    }
    if (road) {
        EXPECT_GT(seen.ramAtGate, 0) << "the ram did not reach the gate";
    }
    if (KindHasFiles(kGate)) {
        EXPECT_GT(seen.gateFigures, 0) << "no gate figure";
    }
    TheGameScreen()->Teardown();

    // The same twenty seconds with no view side of the siege: the controller finds its town
    // shown nowhere and mirrors nothing.
    ITownSiegeView nowhere;
    ITownSiegeView* const seam = Views().townSiege;
    Views().townSiege = &nowhere;
    g_UiRandom.Seed(977);
    LoadThroughScreen("SIEGE");
    if (!HasFatalFailure()) {
        LookAtTheGate();
        for (int frame = 0; frame < 2 * kFrames && g_World.GetTick() < shownTick; ++frame)
            Frames(1);
        EXPECT_FALSE(ArmyShown());
        EXPECT_EQ(g_World.GetTick(), shownTick);
        EXPECT_EQ(Counts(siege), shownCounts);
        EXPECT_EQ(HashSimulation(), shownDigest);
    }
    if (CGameScreen* game = TheGameScreen())
        game->Teardown();
    Views().townSiege = seam;
}

// The ram rolls down the street between its paths and batters the attacked gate while the gate
// holds. The attackers keep off the road near the gate, so that the ram has its way: a town
// whose data lays no road there is named, not run.
TEST_F(SiegeSave, TheRamReachesTheAttackedGate) {
    g_UiRandom.Seed(21);
    LoadThroughScreen("SIEGE");
    if (HasFatalFailure())
        return;
    const CTownSiege& siege = g_TownSieges[kHomeTown];
    if (!RoadAtTheGate())
        GTEST_SKIP() << "the town's data lays no road under the attacked gate";
    SiegeSeen seen;
    for (int frame = 0; frame < kFrames; ++frame) {
        Frames(1);
        seen.Look(g_TownSiegeViews[kHomeTown], siege);
    }
    ASSERT_EQ(siege.m_gateOpen, 0);
    EXPECT_GT(seen.ramAtGate, 0) << "the ram did not reach the gate";
}

}  // namespace
