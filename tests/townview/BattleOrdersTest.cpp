// The local player's orders in a shown battle: the slot masks and byte layouts of the order
// commands, the selection taken from the side menu, the keys, the full outgoing queue, and
// what entering and leaving the view show and remove.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "battle/BattleFixture.h"
#include "battle/BattleSession.h"
#include "battle/Salvo.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "common/Random.h"
#include "townview/FakeTownView.h"

namespace {

// Turns a selection and key presses into order commands and compares them byte by byte, then
// checks what the battle draws in the view. The side menu fake holds the chosen ships, HandleInput
// copies them into the battle's selection, and keys or order methods post commands that the
// session records. An order goes out as one command for each group of 64 slots that holds a
// selected ship able to take it. A selection must therefore be taken by HandleInput before an
// order can have an effect.
constexpr uint32_t kSpace = 0x20, kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kNumpad0 = 0x60;

// The 20-byte record of a command as it travels.
std::array<uint8_t, 20> Bytes(const GameCommand& cmd) {
    std::array<uint8_t, 20> out{};
    // Copying the raw bytes pins the positions of the fields, which reading them by member name
    // would not.
    std::memcpy(out.data(), &cmd, out.size());
    return out;
}
uint32_t Word(const std::array<uint8_t, 20>& b, int at) {
    // Assembles the value from its lowest byte upwards, so the offset needs no alignment: bytes 8,
    // 0, 0, 0 give 8.
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// A session whose outgoing queue fills with every post.
struct QueueSession : RecordingSession {
    uint32_t queued = 0;
    uint32_t FreeCommandSlots() override {
        // The comparison keeps the unsigned subtraction from wrapping to a huge number of free
        // places when a test sets queued above the limit.
        return queued < kOutgoingBlockPlaces ? kOutgoingBlockPlaces - queued : 0;
    }
    void PostFromSimulation(const GameCommand& cmd) override {
        // The command is recorded as well as counted. Nothing drains the queue, so queued grows
        // until Select or a test sets it.
        RecordingSession::PostFromSimulation(cmd);
        ++queued;
    }
};

class BattleOrdersTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        m_me = Trader(true);
        m_other = Trader(false);
        // Orders reach only ships of the current player, so m_me has to be set before a test gives
        // any.
        m_session.m_currentPlayer = m_me;
    }
    void TearDown() override {
        // A failed ASSERT can end a test before LeaveView, which would leave a slot shown in the
        // global list.
        g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
        BattleTest::TearDown();
    }

    // My ships on side A (count of them), one ship of the other trader on side B.
    CSeaBattle& MyBattle(int mine, bool town = false) {
        // Side A fills slots 0 to mine - 1, so the other trader's ship has slot number mine: with
        // 201 ships of my own it is At(201).
        std::vector<uint16_t> a;
        for (int i = 0; i < mine; ++i)
            a.push_back(Ship(m_me));
        const uint16_t b = Ship(m_other);
        m_battle = town ? std::make_unique<CTownAttackBattle>() : std::make_unique<CSeaBattle>();
        // An ASSERT cannot stand here because the function returns a value.
        EXPECT_TRUE(m_battle->FormSides(a, std::vector<uint16_t>{b}));
        return *m_battle;
    }
    // The side menu selects the fleet ships of these slots; the battle takes it at its frame.
    void Select(std::initializer_list<int> slots) {
        std::vector<uint16_t> ships;
        // The menu works with fleet ship indexes, not battle slots, so each slot is translated
        // first.
        for (int s : slots)
            ships.push_back(static_cast<uint16_t>(At(static_cast<uint8_t>(s)).m_shipIndex));
        m_views.sideMenu.Select(ships);
        m_battle->HandleInput();
        // Whatever that frame posted is discarded so that tests count only their own orders. The
        // queue is emptied too, so a test that wants it full must set queued after Select.
        m_session.posted.clear();
        m_session.queued = 0;
    }
    std::vector<GameCommand> Posted(uint32_t type) const { return m_session.Posted(type); }

    QueueSession m_session;
    FakeViews m_views;
    uint8_t m_me = 0;
    uint8_t m_other = 0;
};

TEST_F(BattleOrdersTest, SlotsThreeAndTwoHundredGoInGroupsZeroAndThreeInEveryOrdersLayout) {
    CSeaBattle& battle = MyBattle(201);
    battle.m_slot = 7;
    const uint32_t target = m_views.townView.AddCreature(0, 0, 13, 0, 0, 0);
    // An attack names its target by view figure, so the ship needs one. The command then carries
    // its slot, 201, instead of the figure.
    At(201).m_figure = target;  // the other trader's ship
    Select({3, 200});

    struct Case {
        const char* name;
        uint32_t type;
        // The lambdas capture nothing and so convert to this plain function pointer; battle, views
        // and target are passed in.
        void (*give)(CSeaBattle&, FakeViews&, uint32_t);
        uint8_t value;  // +5, or the group byte's neighbour for 118
    };
    const Case cases[] = {
        {"fire at will", CMD_BATTLE_ORDER,
         [](CSeaBattle& b, FakeViews& v, uint32_t) {
             v.keyboard.Press(kSpace);
             b.HandleInput();
         },
         1},
        {"attack", CMD_BATTLE_SET, [](CSeaBattle& b, FakeViews&, uint32_t t) { b.OrderAttackOnShip(t); },
         201},
        {"board", CMD_BATTLE_SET_A, [](CSeaBattle& b, FakeViews&, uint32_t) { b.OrderBoarding(1); }, 1},
        {"sail", CMD_BATTLE_SET_B, [](CSeaBattle& b, FakeViews&, uint32_t) { b.OrderSailLevel(2); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_session.posted.clear();
        c.give(battle, m_views, target);
        const auto posted = Posted(c.type);
        // Slots 3 and 200 lie in groups 0 and 3. Groups 1 and 2 hold no selected ship and post
        // nothing.
        ASSERT_EQ(posted.size(), 2u);
        const auto g0 = Bytes(posted[0]), g3 = Bytes(posted[1]);
        EXPECT_EQ(g0[4], 7);
        EXPECT_EQ(g0[5], c.value);
        EXPECT_EQ(g0[6], 0);
        EXPECT_EQ(Word(g0, 8), 0u);
        // The mask has its high word at +8 and its low word at +12. Slot 3 is bit 3 of group 0.
        EXPECT_EQ(Word(g0, 12), 1u << 3);
        EXPECT_EQ(g3[6], 3);
        EXPECT_EQ(Word(g3, 8), 0u);
        // Slot 200 is 3 * 64 + 8, hence group 3 and bit 8.
        EXPECT_EQ(Word(g3, 12), 1u << 8);
    }

    // The move order: +5 group, +6 x, +8 y, +12 high, +16 low.
    m_session.posted.clear();
    battle.OrderShipsToPoint(3000, 1700, 1);
    const auto moves = Posted(CMD_BATTLE_MOVE_TO);
    ASSERT_EQ(moves.size(), 2u);
    const auto m0 = Bytes(moves[0]), m3 = Bytes(moves[1]);
    EXPECT_EQ(m0[4], 7);
    EXPECT_EQ(m0[5], 0);
    // Coordinates travel low byte first: 3000 is 184 + 11 * 256, and 1700 is 164 + 6 * 256.
    EXPECT_EQ(m0[6] | m0[7] << 8, 3000);
    EXPECT_EQ(m0[8] | m0[9] << 8, 1700);
    EXPECT_EQ(Word(m0, 16), 1u << 3);
    EXPECT_EQ(m3[5], 3);
    EXPECT_EQ(Word(m3, 12), 0u);
    EXPECT_EQ(Word(m3, 16), 1u << 8);
}

TEST_F(BattleOrdersTest, ShipsOfAnotherTraderAloneOrderNothing) {
    CSeaBattle& battle = MyBattle(2);
    // The foreign ship can be selected, but the orders skip it, which leaves no group to send.
    Select({2});  // the other trader's ship
    m_views.keyboard.Press(kSpace);
    m_views.keyboard.Press(kEnd);
    m_views.keyboard.Press(kPageUp);
    battle.HandleInput();
    battle.OrderShipsToPoint(100, 100, 1);
    battle.OrderAttackOnShip(At(0).m_figure);
    EXPECT_TRUE(m_session.posted.empty());
}

TEST_F(BattleOrdersTest, PageKeysStepFromTheHighestOrLowestSailOfTheSelection) {
    struct Case {
        uint32_t key;
        uint8_t a, b, ordered;
    } cases[] = {{kPageUp, 2, 4, 4}, {kPageUp, 1, 2, 3}, {kPageDown, 0, 3, 0}, {kPageDown, 2, 4, 1}};
    CSeaBattle& battle = MyBattle(2);
    Select({0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " levels " << int(c.a) << "," << int(c.b));
        m_session.posted.clear();
        // Posted orders are only recorded and never carried out here, so each case sets the levels
        // itself.
        At(0).m_orderedSail = c.a;
        At(1).m_orderedSail = c.b;
        m_views.keyboard.Press(c.key);
        battle.HandleInput();
        const auto posted = Posted(CMD_BATTLE_SET_B);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(Bytes(posted[0])[5], c.ordered);
        // Bits 0 and 1 together make 3: both ships get the same level in a single command.
        EXPECT_EQ(Word(Bytes(posted[0]), 12), 3u);
        // The menu shows the new level at once, without waiting for the command to be carried out.
        EXPECT_EQ(m_views.sideMenu.displayedSail, c.ordered);
    }
    EXPECT_EQ(m_views.sideMenu.knotsRedrawn, 4);
}

TEST_F(BattleOrdersTest, EndBoardsUnlessEverySelectedShipIsAlreadyOrderedTo) {
    CSeaBattle& battle = MyBattle(2);
    Select({0, 1});
    struct Case {
        uint8_t a, b, ordered;
    } cases[] = {{1, 1, 0}, {1, 0, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        m_session.posted.clear();
        At(0).m_boardOrder = c.a;
        At(1).m_boardOrder = c.b;
        m_views.keyboard.Press(kEnd);
        battle.HandleInput();
        const auto posted = Posted(CMD_BATTLE_SET_A);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(Bytes(posted[0])[5], c.ordered) << int(c.a) << "," << int(c.b);
    }
}

TEST_F(BattleOrdersTest, KeysWaitWhileNothingIsSelectedAndBothFireKeysAreTakenTogether) {
    CSeaBattle& battle = MyBattle(2);
    m_views.keyboard.Press(kSpace);
    battle.HandleInput();
    EXPECT_TRUE(m_session.posted.empty());
    EXPECT_EQ(m_views.keyboard.pressed.count(kSpace), 1u);  // left for whoever reads it

    Select({0});
    m_views.keyboard.Press(kSpace);
    m_views.keyboard.Press(kNumpad0);
    battle.HandleInput();
    // Two fire keys in one frame give one order, and both are consumed. A key left over would give
    // a second order in the next frame.
    EXPECT_EQ(Posted(CMD_BATTLE_ORDER).size(), 1u);
    EXPECT_TRUE(m_views.keyboard.pressed.empty());
}

TEST_F(BattleOrdersTest, SelectionTakesSideAThenSideBInListOrderAndFollowsEveryNewList) {
    CSeaBattle& battle = MyBattle(3);
    std::vector<uint16_t> ships = {static_cast<uint16_t>(At(3).m_shipIndex),
                                   static_cast<uint16_t>(At(2).m_shipIndex),
                                   static_cast<uint16_t>(At(0).m_shipIndex), 999};
    m_views.sideMenu.Select(ships);
    battle.HandleInput();
    EXPECT_EQ(battle.m_selection[0], &At(0));
    EXPECT_EQ(battle.m_selection[1], &At(2));
    EXPECT_EQ(battle.m_selection[2], &At(3));
    EXPECT_EQ(battle.m_selection[3], nullptr);

    m_views.sideMenu.ClearSelection();
    battle.HandleInput();
    // An empty list must clear the old selection, or later orders would still go to those ships.
    EXPECT_EQ(battle.m_selection[0], nullptr);
}

TEST_F(BattleOrdersTest, AttackOrderNeedsAParticipantsFigureAndSkipsBoardingShips) {
    CSeaBattle& battle = MyBattle(2);
    At(2).m_figure = m_views.townView.AddCreature(0, 0, 13, 0, 0, 0);
    // This figure exists in the view, but no ship of the battle carries it, so it is no valid
    // target; neither is figure 0.
    const uint32_t stray = m_views.townView.AddCreature(0, 0, 18, 0, 0, 0);
    Select({0, 1});
    battle.OrderAttackOnShip(stray);
    battle.OrderAttackOnShip(0);
    EXPECT_TRUE(m_session.posted.empty());

    At(1).m_flags |= BSF_BOARDING;
    battle.OrderAttackOnShip(At(2).m_figure);
    const auto posted = Posted(CMD_BATTLE_SET);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(Bytes(posted[0])[5], 2);
    // Slot 1 is boarding and drops out of the mask, while slot 0 still gets the order against slot
    // 2.
    EXPECT_EQ(Word(Bytes(posted[0]), 12), 1u << 0);
}

TEST_F(BattleOrdersTest, AFullOutgoingQueueDropsTheOrderGroupByGroup) {
    // Seventy ships are needed to reach a second group: slot 69 is 64 + 5, so it belongs to group
    // 1.
    CSeaBattle& battle = MyBattle(70);
    Select({0, 69});
    // This must follow Select, which sets the counter back to 0.
    m_session.queued = 26;
    battle.OrderBoarding(1);
    battle.OrderShipsToPoint(500, 500, 1);
    EXPECT_TRUE(m_session.posted.empty());

    m_session.queued = 25;  // room for one: group 0 goes, group 1 is dropped
    battle.OrderSailLevel(1);
    const auto posted = Posted(CMD_BATTLE_SET_B);
    ASSERT_EQ(posted.size(), 1u);
    // Groups are sent in rising order, each with its own check for room. Ships of one selection
    // can therefore end up with different orders when the queue fills in between.
    EXPECT_EQ(Bytes(posted[0])[6], 0);
}

TEST_F(BattleOrdersTest, CourseArrowsShowOneFrameAfterPointingAndStayWhileTheOrderRepeats) {
    CSeaBattle& battle = MyBattle(2);
    At(0).m_figure = m_views.townView.AddCreature(0, 0, 13, 0, 0, 0);
    At(1).m_figure = m_views.townView.AddCreature(0, 0, 13, 0, 0, 0);
    // A known start position makes the arrow predictable. For the view, x stays as it is and y
    // shrinks in the ratio 17 to 11, so 680 becomes 440 and the target's 1700 becomes 1100.
    battle.PlaceShip(0, 340, 680, 0);
    Select({0, 1});
    // With 0 as the last argument the player is only pointing: no command goes out, and the arrows
    // are drawn by the next HandleInput.
    battle.OrderShipsToPoint(1000, 1700, 0);
    EXPECT_TRUE(m_session.posted.empty());
    battle.HandleInput();
    ASSERT_EQ(m_views.townView.courseArrows.size(), 2u);
    EXPECT_EQ(m_views.townView.courseArrows[0],
              (FakeCourseArrow{At(0).m_figure, 340, 440, 1000, 1100, true}));
    battle.HandleInput();
    // The fake keeps a running record, so an unchanged count means that this frame drew no arrows.
    EXPECT_EQ(m_views.townView.courseArrows.size(), 2u);

    battle.OrderShipsToPoint(1000, 1700, 1);
    battle.HandleInput();
    battle.HandleInput();
    // A real order draws its arrows in both frames: 2 from before plus 2 ships times 2 frames make
    // 6.
    EXPECT_EQ(m_views.townView.courseArrows.size(), 6u);
    EXPECT_FALSE(m_views.townView.courseArrows.back().temporary);

    // A ship figure the view dropped is forgotten.
    m_views.townView.DropFigure(At(1).m_figure);
    // The battle must notice that the figure has gone and set its number to 0, or it would go on
    // using one the view no longer knows.
    battle.HandleInput();
    EXPECT_EQ(At(1).m_figure, 0u);
}

TEST_F(BattleOrdersTest, EnteringShowsMapCloudsAndTilesLeavingRemovesShipsAndEverySalvosProjectiles) {
    CSeaBattle& battle = MyBattle(1);
    battle.m_slot = 4;
    battle.m_islands[1] = BattleObstacle{10, 20, 2, 2};
    battle.m_rocks[0] = BattleObstacle{30, 40, 4, 4};
    battle.m_rocks[1] = BattleObstacle{50, 60, 6, 4};
    battle.EnterView();
    EXPECT_EQ(g_SeaBattleList.m_shownBattle, 4);
    ASSERT_EQ(Posted(CMD_BATTLE_DECISION).size(), 1u);
    // The same command reports both directions, with p3 at 0 for entering and 1 for leaving.
    EXPECT_EQ(Posted(CMD_BATTLE_DECISION)[0].p3, 0u);
    EXPECT_EQ(m_views.townView.battleMapWidth, 4216);
    EXPECT_EQ(m_views.townView.battleMapHeight, 2420);
    EXPECT_TRUE(m_views.townView.shown);
    EXPECT_FALSE(m_views.navMap.shown);
    EXPECT_EQ(m_views.gameScreen.tooltipsHidden, 1);
    EXPECT_EQ(m_views.townView.FiguresOfKind(20).size(), 56u);
    // Each index gives its island first and then its rock, and unused entries are skipped. Island
    // 0 is unused, so rock 0 leads, followed by island 1 and rock 1.
    const std::vector<FakeTile> tiles = {{true, 30, 40, 4, 4}, {false, 10, 20, 2, 2}, {true, 50, 60, 6, 4}};
    EXPECT_EQ(m_views.townView.tiles, tiles);

    At(0).m_figure = m_views.townView.AddCreature(0, 0, 13, 0, 0, 0);
    At(1).m_figure = m_views.townView.AddCreature(0, 0, 13, 0, 0, 0);
    // The first and last salvo index are used, so a removal loop that stops one short would leave
    // figures behind.
    for (int index : {0, 255}) {
        // The salvo enters itself in the battle's table under its index, which is how the next
        // lines reach it without keeping the pointer.
        new CSalvo(static_cast<uint8_t>(index), 2000, 1000, 1000, 1000, 100, 2, &battle, 0,
                   CSalvo::kHeightShip);
        for (int p = 0; p < 2; ++p)
            battle.m_salvos[index]->m_figures[p] = m_views.townView.AddCreature(0, 0, 14, 0, 0, 0);
    }
    battle.LeaveView();
    EXPECT_EQ(g_SeaBattleList.m_shownBattle, CSeaBattleList::kNoSlot);
    EXPECT_EQ(Posted(CMD_BATTLE_DECISION).back().p3, 1u);
    EXPECT_TRUE(m_views.townView.FiguresOfKind(13).empty());
    EXPECT_TRUE(m_views.townView.FiguresOfKind(14).empty());
    // The salvo itself outlives the view; only its figure numbers are set to 0, so the battle can
    // go on unseen.
    EXPECT_EQ(battle.m_salvos[255]->m_figures[1], 0u);
    EXPECT_EQ(At(0).m_figure, 0u);
    EXPECT_TRUE(m_views.navMap.shown);
    EXPECT_FALSE(m_views.townView.shown);
}

TEST_F(BattleOrdersTest, CloudsComeFromTheViewsGeneratorAndDriftWithTheWind) {
    CSeaBattle& battle = MyBattle(1);
    battle.m_windDirection = 64;  // wind to the right: x drift only
    battle.m_windStrength = 10;
    g_UiRandom.Seed(12345);
    // The same seed gives the same sequence, so this copy can predict the numbers CreateClouds
    // takes from the shared generator.
    CRandom replay(12345);
    battle.CreateClouds();
    for (uint32_t i : {0u, 9u, 55u}) {
        const FakeFigure& cloud = m_views.townView.figures.at(battle.m_clouds[i]);
        // Each check works on a fresh copy. A cloud uses two numbers, so cloud 9 starts after the
        // first 18.
        CRandom r(replay);
        for (uint32_t skip = 0; skip < 2 * i; ++skip)
            r.Next();
        // The order matters: the first number of each pair belongs to y and the second to x.
        const int ry = r.Next(), rx = r.Next();
        EXPECT_EQ(cloud.kind, 20);
        // Positions carry 16 fraction bits, and the clouds fill a grid of 8 columns and 7 rows.
        // Cloud 9 is in column 1 and row 1, so its x lies between 690 and 965 and its y between
        // 702 and 982.
        EXPECT_EQ(cloud.x >> 16, rx % 276 + static_cast<int>(i % 8) * 552 + 138) << i;
        EXPECT_EQ(cloud.y >> 16, ry % 281 + static_cast<int>(i / 8) * 562 + 140) << i;
        // Wind strength 10 gives 10 * 72 = 720 in the low word, and the high word for y stays 0.
        EXPECT_EQ(cloud.parameter, 10u * 65536 * 72 >> 16);
    }
    // Wind from below (heading 0): the clouds rise, the y drift in the high word negated.
    battle.m_windDirection = 0;
    // The product divided by 34 is 30532065, whose high word is 465. Masking off the low word
    // before negating keeps the x half at 0, giving 0xFE2F0000, or -465 in the high word.
    EXPECT_EQ(battle.CloudDrift(), 0u - (uint32_t{10 * 65536 * 1584 / 34} & 0xFFFF0000u));

    // Clouds that still exist stay; one the view dropped is made again.
    const uint32_t kept = battle.m_clouds[1];
    m_views.townView.DropFigure(battle.m_clouds[2]);
    battle.CreateClouds();
    EXPECT_EQ(battle.m_clouds[1], kept);
    // Still 56 clouds: the missing one was replaced and none was made twice.
    EXPECT_EQ(m_views.townView.FiguresOfKind(20).size(), 56u);

    battle.DrawEffects();
    // Every cloud is drawn twice, in two full passes over all 56, so cloud 7 appears at entries 7
    // and 63.
    ASSERT_EQ(m_views.townView.draws.size(), 112u);
    EXPECT_EQ(m_views.townView.draws[0], (FakeDraw{true, battle.m_clouds[0], 50u << 24}));
    // The first pass fades with the index: 7 * 25 >> 4 is 10, so cloud 7 gets 40 in the top byte
    // where cloud 0 has 50.
    EXPECT_EQ(m_views.townView.draws[7], (FakeDraw{true, battle.m_clouds[7], (50u - (7 * 25 >> 4)) << 24}));
    EXPECT_EQ(m_views.townView.draws[56 + 7],
              (FakeDraw{false, battle.m_clouds[7], (128u - 28) << 24 | 0xFFFFFF}));
}

}  // namespace
