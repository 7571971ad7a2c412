// Battles in the running game over the shipped data, shown by the town view: a sea battle
// between the player's convoy and a pirate's, commanded from the battle's information, in
// which the ships move and fire and the shots splash and hit (seabattle.png for review).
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
#include "common/CommandTypes.h"
#include "common/Random.h"
#include "fleet/Fleet.h"
#include "fleet/ShipStates.h"
#include "gamescreen/GameScreen.h"
#include "platform/Image.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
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
    void StartGame() {
        GraphicsConfig mode = g_GraphicsConfig;
        mode.colourDepth = 32;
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
    std::printf("[ battle   ] %d frames, ship figures %zu, moves %d, salvos %d, cannon balls %d, effects %d, hull %d -> %d\n",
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

}  // namespace
