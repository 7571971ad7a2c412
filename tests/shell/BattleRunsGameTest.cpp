// Battles in the running game over the shipped data, shown by the town view: a sea battle
// between the player's ship and a pirate's, commanded from the battle's information, in which
// the ships move and fire and the shots splash and hit (seabattle.png for review); and the
// player's ship attacking a town, whose port towers fire and are answered (townattack.png).
#include "FrontEndFixture.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "battle/TownAttackBattle.h"
#include "common/CommandTypes.h"
#include "common/Random.h"
#include "files/ArchiveFile.h"
#include "fleet/Fleet.h"
#include "fleet/ShipStates.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/Image.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
#include "townview/ShownBattle.h"
#include "townview/creatures/Creature.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

constexpr uint32_t kShipFigure = 13, kCannonBall = 14, kEffect = 18;

class BattleRunsGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    void StartGame(int32_t width = 800, int32_t height = 600) {
        GraphicsConfig mode = g_GraphicsConfig;
        mode.colourDepth = 32;
        mode.width = width;
        mode.height = height;
        ASSERT_TRUE(SetDisplayMode(g_GraphicsConfig.window, mode));
        SinglePlayerChoice choice;
        choice.firstName = "Ada";
        choice.surname = "Brand";
        choice.homeTown = HomeTownWorldIndex(2);
        std::string why;
        ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
        ASSERT_NE(g_TownView, nullptr);
        m_player = uint16_t(g_GameSession.m_currentPlayer);
        MoveTo(g_ScreenWidth - 60, g_ScreenHeight / 2);
        Frames(2);
    }
    void Post(const GameCommand& cmd) { ASSERT_TRUE(g_GameSession.PostCommand(cmd)); }
    static void Shot(kvplat::DisplayWindow* window, const char* name) {
        kvplat::PresentedFrame frame;
        ASSERT_TRUE(kvplat::ReadPresentedFrame(window, &frame));
        const std::filesystem::path folder = KV_SHOTS_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height,
                                              kvplat::kVexSavePng, (folder / name).string().c_str()));
    }
    static bool AtSea(uint32_t ship) {
        const CShip* s = g_Fleet.GetLiveShip(ship);
        return s && (s->m_state == kShipStateAtSea || s->m_state == ShipState::kAtSeaToo ||
                     s->m_state == kShipStatePirate);
    }
    // Whether the data ships the town's attack map (its grid file, map id town | 0x80).
    static bool AttackMapShipped(int town) {
        CArchiveFile grid;
        const bool found = grid.Open(("iso/maps/" + std::to_string(town | 0x80) + ".grd").c_str()) != nullptr;
        grid.Close();
        return found;
    }
    // The view scrolled to the middle between the ship's figure and the first defence position.
    static void LookBetween(uint16_t ship, const CTownAttackBattle& attack) {
        CLightningView& view = *g_TownView;
        int32_t column = attack.m_mapOffsetColumn + attack.m_batteryRow[0];
        int32_t row = attack.m_mapOffsetRow + attack.m_batteryColumn[0];
        for (int side = 0; side < 2; ++side)
            for (uint16_t s : attack.SideSlots(side))
                if (const CBattleShip* b = attack.GetShip(s); b && b->m_shipIndex == ship)
                    if (const CCreature* figure = view.GetCreature(b->m_figure)) {
                        uint32_t c = 0, r = 0;
                        if (view.MapToCell(figure->MapX(), figure->MapY(), &c, &r)) {
                            column = (column + int32_t(c)) / 2;
                            row = (row + int32_t(r)) / 2;
                        }
                    }
        view.ScrollTo(column - view.GetVisibleColumns() / 2, (row - view.GetVisibleRows() / 2) & ~1);
    }
    // The battle slot a ship fights in, or -1.
    static int BattleOf(uint16_t ship) {
        for (uint32_t slot = 0; slot < CSeaBattleList::kSlotCount; ++slot)
            if (const CSeaBattle* battle = g_SeaBattleList.GetBattle(slot))
                for (int side = 0; side < 2; ++side)
                    for (uint16_t s : battle->SideSlots(side))
                        if (const CBattleShip* b = battle->GetShip(s); b && b->m_shipIndex == ship)
                            return int(slot);
        return -1;
    }

    uint16_t m_player = 0;
};

TEST_F(BattleRunsGameTest, ASeaBattleOfTwoConvoysShowsShipsThatMoveFireAndHit) {
    g_UiRandom.Seed(7);
    StartGame();
    if (HasFatalFailure())
        return;
    // The player's first ship sails for another town; a pirate falls upon it at sea, as the
    // developer window's pirate attack makes one.
    Frames(5);
    const uint16_t own = g_World.GetTrader(m_player)->m_firstShip;
    ASSERT_NE(g_Fleet.GetLiveShip(own), nullptr);
    const uint8_t from = g_Fleet.GetLiveShip(own)->m_currentTown;
    Post(GameCommand(CMD_SHIP_SAIL_TO, own, (from + 3) % kTownCount, 0, 0));
    ASSERT_TRUE(FramesUntil([&] { return AtSea(own); }, 3000)) << "the ship never put to sea";
    GameCommand pirate;
    pirate.type = CMD_PIRATE_ATTACK;
    pirate.p1 = own;
    pirate.p2 = 0x5000FFFFu;  // no mission, a pirate of strength 80
    std::vector<bool> before(g_Fleet.GetShipCapacity());
    for (uint32_t s = 0; s < before.size(); ++s)
        before[s] = g_Fleet.GetLiveShip(s) != nullptr;
    Post(pirate);
    Frames(1);
    // The pirate's ship is the one new at sea; the two meet at once.
    int slot = BattleOf(own);
    for (uint32_t s = 0; s < g_Fleet.GetShipCapacity() && slot < 0; ++s)
        if ((s >= before.size() || !before[s]) && g_Fleet.GetLiveShip(s) && AtSea(s)) {
            Post(GameCommand(CMD_START_SEA_BATTLE, own, s));
            Frames(1);
            slot = BattleOf(own);
        }
    ASSERT_GE(slot, 0) << "no battle began";
    CSeaBattle& battle = *g_SeaBattleList.GetBattle(uint32_t(slot));
    // The player takes command from the battle's information.
    battle.EnterView();
    Frames(2);
    ASSERT_EQ(g_SeaBattleList.m_shownBattle, slot);

    std::map<uint32_t, int32_t> firstX;
    int moved = 0, salvos = 0, cannonBalls = 0, effects = 0;
    int32_t hullBefore = 0, hullAfter = 0;
    auto hulls = [&] {
        int32_t sum = 0;
        for (int side = 0; side < 2; ++side)
            for (uint16_t s : battle.SideSlots(side))
                if (const CBattleShip* b = battle.GetShip(s))
                    sum += b->Ship().m_hull;
        return sum;
    };
    hullBefore = hulls();
    int frames = 0;
    bool shot = false;
    for (; frames < 1500; ++frames) {
        Frames(1);
        if (g_SeaBattleList.GetBattle(uint32_t(slot)) != &battle)
            break;  // the battle is over
        int used = 0;
        for (int i = 0; i < CSeaBattle::kSalvoCount; ++i)
            used += battle.m_salvos[i] != nullptr;
        salvos = std::max(salvos, used);
        const CCreatureRegistry& figures = g_TownView->GetCreatures();
        int balls = 0, fx = 0;
        for (uint32_t id = 1; id <= figures.GetHighestId(); ++id)
            if (const CCreature* f = figures.Get(id)) {
                if (f->GetTypeId() == kShipFigure) {
                    const auto [at, fresh] = firstX.emplace(id, f->MapX());
                    moved += !fresh && at->second != f->MapX() ? 1 : 0;
                    if (!fresh)
                        at->second = f->MapX();
                }
                balls += f->GetTypeId() == kCannonBall;
                fx += f->GetTypeId() == kEffect;
            }
        cannonBalls = std::max(cannonBalls, balls);
        effects = std::max(effects, fx);
        hullAfter = hulls();
        // The review picture: the first frame with a ball in flight and a splash or hit.
        if (!shot && balls > 0 && fx > 0) {
            Shot(Window(), "seabattle.png");
            shot = true;
        }
    }
    std::printf("[ battle   ] %d frames, ship figures %zu, moves %d, salvos %d, cannon balls %d, effects %d, "
                "hull %d -> %d\n",
                frames, firstX.size(), moved, salvos, cannonBalls, effects, hullBefore, hullAfter);
    if (!shot)
        Shot(Window(), "seabattle.png");
    EXPECT_GE(firstX.size(), 2u) << "the ships have no figures";
    EXPECT_GT(moved, 0) << "no ship moved";
    EXPECT_GT(salvos, 0) << "nobody fired";
    EXPECT_GT(cannonBalls, 0) << "no shot flew";
    EXPECT_GT(effects, 0) << "no splash or hit showed";
    EXPECT_LT(hullAfter, hullBefore) << "no shot hit";
}

TEST_F(BattleRunsGameTest, ATownAttackShowsThePortTowersFiringAndTheAttackersAnswering) {
    g_UiRandom.Seed(9);
    StartGame(1024, 768);
    if (HasFatalFailure())
        return;
    // The player's first ship puts to sea for the next town and is ordered to attack it.
    Frames(5);
    const uint16_t own = g_World.GetTrader(m_player)->m_firstShip;
    ASSERT_NE(g_Fleet.GetLiveShip(own), nullptr);
    const uint8_t town = uint8_t((g_Fleet.GetLiveShip(own)->m_currentTown + 1) % kTownCount);
    Post(GameCommand(CMD_SHIP_SAIL_TO, own, town, 0, 0));
    ASSERT_TRUE(FramesUntil([&] { return AtSea(own); }, 3000)) << "the ship never put to sea";
    Post(GameCommand(CMD_SET_ATTACK_MODE, own, 1));
    int slot = -1;
    ASSERT_TRUE(FramesUntil(
        [&] {
            slot = BattleOf(own);
            return slot >= 0;
        },
        60000))
        << "the ship never reached the town";
    auto* attack = dynamic_cast<CTownAttackBattle*>(g_SeaBattleList.GetBattle(uint32_t(slot)));
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->m_town, town);
    attack->EnterView();
    Frames(2);
    ASSERT_EQ(g_SeaBattleList.m_shownBattle, slot);

    int positions = 0, towerShots = 0, attackerSalvos = 0;
    for (int j = 0; j < CTownAttackBattle::kBatteryCount; ++j)
        positions += attack->m_batteryX[j] >= 0;
    // The player picks the ship in the ship menu and right-clicks the first standing defence
    // position: the ship is ordered at it.
    ASSERT_NE(g_ShipMenu, nullptr);
    ShipSelection pick;
    pick.ships = {own};
    pick.kind = VIEW_OWN_SHIP;
    g_ShipMenu->SetSelection(&pick);
    Frames(2);
    EXPECT_EQ(attack->Selection().size(), 1u);
    for (int j = 0; j < CTownAttackBattle::kBatteryCount; ++j)
        if (attack->m_batteryX[j] >= 0) {
            shown_battle::ClickBuilding(attack->m_mapOffsetColumn + attack->m_batteryRow[j],
                                        attack->m_mapOffsetRow + attack->m_batteryColumn[j]);
            break;
        }
    int32_t strengthBefore = 0, strengthAfter = 0;
    auto strength = [&] {
        int32_t sum = 0;
        for (int j = 0; j < CTownAttackBattle::kBatteryCount; ++j)
            sum += attack->m_batteryStrength[j];
        return sum;
    };
    strengthBefore = strength();
    uint8_t reload[CTownAttackBattle::kBatteryCount] = {};
    std::copy(std::begin(attack->m_batteryReload), std::end(attack->m_batteryReload), reload);
    bool shot = false;
    int frames = 0;
    for (; frames < 3000; ++frames) {
        Frames(1);
        if (g_SeaBattleList.GetBattle(uint32_t(slot)) != attack)
            break;  // the attack is over
        // A position that fired starts its reload again.
        for (int j = 0; j < CTownAttackBattle::kBatteryCount; ++j) {
            towerShots += attack->m_batteryReload[j] > reload[j];
            reload[j] = attack->m_batteryReload[j];
        }
        int used = 0;
        for (int i = 0; i < CSeaBattle::kSalvoCount; ++i)
            used += attack->m_salvos[i] != nullptr;
        attackerSalvos = std::max(attackerSalvos, used);
        strengthAfter = strength();
        // The review picture once both sides have fired, the view between the ship and the
        // tower.
        if (!shot && towerShots > 0 && used > 0) {
            LookBetween(own, *attack);
            Frames(2);
            Shot(Window(), "townattack.png");
            shot = true;
        }
    }
    if (!shot)
        Shot(Window(), "townattack.png");
    std::printf("[ attack   ] town %u, %d frames, defence positions %d, tower shots %d, salvos %d, "
                "strength %d -> %d\n",
                town, frames, positions, towerShots, attackerSalvos, strengthBefore, strengthAfter);
    EXPECT_GT(positions, 0) << "the town has no defence position";
    // The ships and the positions stand on the town's attack map; without it the data has no
    // waterfront to fight at.
    if (AttackMapShipped(town)) {
        EXPECT_GT(towerShots, 0) << "the port towers never fired";
        EXPECT_GT(attackerSalvos, 0) << "the attackers never answered";
        EXPECT_LT(strengthAfter, strengthBefore) << "the attackers never hit a position";
    } else {
        std::printf("[ waits    ] the data has no attack map of town %u\n", town);
    }
}

}  // namespace
