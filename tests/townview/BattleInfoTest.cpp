// The battle information of the sea chart's markers (its texts for a participant and for an
// onlooker, its request, its bound, its answer), the battle shown again after a load, and the
// pirate names of ships in battles.
#include <gtest/gtest.h>

#include <cstdio>

#include "battle/SeaBattleWorld.h"
#include "common/CommandTypes.h"
#include "fleet/Ship.h"
#include "townview/FakeTownView.h"

namespace {

// Opens the information parchment of a battle with ShowBattleInfo and lets Tick collect the
// answer, checking texts, request, length bound and result. The tests build battles from traders,
// ships and convoys, while the fakes record what the battle list shows, draws and posts. The list
// is a global whose pending and busy flags must rise and fall together, or later clicks show
// nothing. The last two tests use the same battles to check which one is shown after a load and
// where a ship's pirate name comes from.
class BattleInfoTest : public SeaBattleWorldTest {
protected:
    // Several tests end with the parchment still open, and the list outlives them. A busy flag
    // left at 1 would make the next test's ShowBattleInfo show nothing.
    void TearDown() override {
        g_SeaBattleList.m_parchmentBusy = 0;
        g_SeaBattleList.m_infoPending = 0;
        SeaBattleWorldTest::TearDown();
    }

    // Ships stand at y 800, and the enemies are given x 1010, close to the default 1000. A name
    // longer than m_name is cut by snprintf.
    uint16_t Named(uint8_t owner, const char* name, int32_t x = 1000) {
        const uint16_t s = ShipAt(owner, x, 800, ShipFit{.weapons = {{0, 0}}});
        std::snprintf(Fleet(s).m_name, sizeof Fleet(s).m_name, "%s", name);
        return s;
    }

    FakeViews m_views;
};

// The doubled backslashes leave the control codes as literal text, while the newlines are real.
// Each section then brings its own blank line and heading.
constexpr const char* kHead = "\\f1_\n\\c\\f3_Sea battle\n\\l\\f1_";

TEST_F(BattleInfoTest, AParticipantReadsOwnShipsEscortAndTheEnemyLeadersShips) {
    // Four owners make the text sort by trader: Guard must go under the escort, and Stray, in the
    // enemy convoy but owned by another trader than Raven, must not appear.
    const uint8_t me = Trader(true), ally = Trader(false), foe = Trader(false), other = Trader(false);
    m_session.m_currentPlayer = me;
    const uint16_t a1 = Named(me, "Swallow"), a2 = Named(ally, "Guard"), a3 = Named(me, "Heron");
    Convoy({a1, a2, a3});
    const uint16_t b1 = Named(foe, "Raven", 1010), b2 = Named(other, "Stray", 1010),
                   b3 = Named(foe, "Crow", 1010);
    Convoy({b1, b2, b3});
    const int slot = StartBattle(a1, b1);
    ASSERT_GE(slot, 0);

    g_SeaBattleList.ShowBattleInfo(static_cast<uint32_t>(slot));
    ASSERT_EQ(m_views.parchment.texts.size(), 1u);
    // Own ships keep their convoy order although Guard sails between them, so Swallow is followed
    // directly by Heron.
    EXPECT_EQ(m_views.parchment.texts[0], std::string(kHead) + "\n\\f0_Own ships:\n\\f1_Swallow\nHeron\n"
                                                               "\n\\f0_Escort:\n\\f1_Guard\n"
                                                               "\n\\f0_Enemy ships:\n\\f1_Raven\nCrow\n");
    const ParchmentRequest& r = m_views.parchment.requests[0];
    EXPECT_FLOAT_EQ(r.aspect, 1.375f);
    EXPECT_EQ(r.width, 200);
    EXPECT_EQ(r.closable, 1);
    EXPECT_EQ(r.trader, 255);
    EXPECT_EQ(r.sealPicture, 255);
    EXPECT_EQ(r.framed, 0);
    EXPECT_EQ(r.buttonCount, 0);
    EXPECT_EQ(r.sealLetter1, 0);
    // Pending makes Tick wait for an answer, and busy keeps the parchment from being opened twice.
    EXPECT_EQ(g_SeaBattleList.m_infoPending, 1);
    EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 1);

    // While the parchment is in use a second click shows nothing.
    g_SeaBattleList.ShowBattleInfo(static_cast<uint32_t>(slot));
    EXPECT_EQ(m_views.parchment.texts.size(), 1u);
}

TEST_F(BattleInfoTest, AnOnlookerReadsTheConvoyLeaderItsOwnShipsThereAndTheEnemy) {
    const uint8_t me = Trader(true), lead = Trader(false), foe = Trader(false);
    m_session.m_currentPlayer = me;
    // The local player's Wren sails behind another trader's Falcon, so the text opens with the
    // convoy leader and has no escort section.
    const uint16_t a1 = Named(lead, "Falcon"), a2 = Named(me, "Wren");
    Convoy({a1, a2});
    const uint16_t b1 = Named(foe, "Shark", 1010);
    Convoy({b1});
    const int slot = StartBattle(a1, b1);
    ASSERT_GE(slot, 0);
    g_SeaBattleList.ShowBattleInfo(static_cast<uint32_t>(slot));
    ASSERT_EQ(m_views.parchment.texts.size(), 1u);
    EXPECT_EQ(m_views.parchment.texts[0], std::string(kHead) + "\n\\f0_Convoy leader:\n\\f1_Falcon\n"
                                                               "\n\\f0_Own ships:\n\\f1_Wren\n"
                                                               "\n\\f0_Enemy ships:\n\\f1_Shark\n");
}

TEST_F(BattleInfoTest, ALongListStopsAtTheLastWholeLineThatFits) {
    const uint8_t me = Trader(true), foe = Trader(false);
    m_session.m_currentPlayer = me;
    std::vector<uint16_t> mine;
    // A line such as "Longnamed ship 100 of the line" takes 31 characters with its newline, so 120
    // ships need 3720, well over the bound of 2049.
    for (int i = 0; i < 120; ++i)
        mine.push_back(Named(me, ("Longnamed ship " + std::to_string(100 + i) + " of the line").c_str()));
    const uint16_t b1 = Named(foe, "Shark", 1010);
    const uint16_t c = Convoy({mine[0]});
    // The convoy is created with one ship and the other 119 are chained on by hand. Each needs
    // both the link from its predecessor and the convoy index.
    for (size_t i = 1; i < mine.size(); ++i) {
        Fleet(mine[i - 1]).m_nextInList = mine[i];
        Fleet(mine[i]).m_convoy = c;
    }
    Convoy({b1});
    const int slot = StartBattle(mine[0], b1);
    ASSERT_GE(slot, 0);
    const std::string text =
        CSeaBattleList::BattleInfoText(*g_SeaBattleList.GetBattle(static_cast<uint32_t>(slot)));
    EXPECT_LE(text.size(), 2049u);
    // Stopping at a whole line wastes at most 30 characters here, so the text must come within 40
    // of the bound. A final newline shows that no name was cut in half.
    EXPECT_GT(text.size(), 2049u - 40);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("ship 100 of the line\n"), std::string::npos);
    // The own ships alone use up the bound, so the enemy section is dropped, heading included.
    EXPECT_EQ(text.find("Enemy ships"), std::string::npos);
}

TEST_F(BattleInfoTest, TheFirstAnswerEntersTheViewAndAVanishedBattleClosesTheInformation) {
    m_session.m_currentPlayer = Trader(true);
    const int slot = ComputerDuel();
    ASSERT_GE(slot, 0);
    struct Case {
        int button;
        // Only button 0 enters the view; -1 and 1 merely close the information.
        bool enters;
    } cases[] = {{0, true}, {-1, false}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        m_session.posted.clear();
        // The entering case leaves its slot shown, which would make the following cases look as if
        // they had entered too.
        g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
        g_SeaBattleList.ShowBattleInfo(static_cast<uint32_t>(slot));
        g_SeaBattleList.Tick();  // still open: nothing
        EXPECT_EQ(g_SeaBattleList.m_infoPending, 1);
        // The answer is only stored here; the next Tick reads it, clears both flags and, for
        // button 0, enters the view and posts one decision.
        m_views.parchment.CloseWith(c.button);
        g_SeaBattleList.Tick();
        EXPECT_EQ(g_SeaBattleList.m_infoPending, 0);
        EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 0);
        EXPECT_EQ(g_SeaBattleList.m_shownBattle == slot, c.enters);
        EXPECT_EQ(m_session.Posted(CMD_BATTLE_DECISION).size(), c.enters ? 1u : 0u);
    }

    g_SeaBattleList.ShowBattleInfo(static_cast<uint32_t>(slot));
    g_SeaBattleList.Clear();
    // Setting the flags by hand makes the information count as open although its battle has gone.
    // Tick must then close the parchment itself, without any answer.
    g_SeaBattleList.m_parchmentBusy = 1;
    g_SeaBattleList.m_infoPending = 1;
    g_SeaBattleList.Tick();
    EXPECT_EQ(m_views.parchment.closedTop, 1);
    EXPECT_EQ(g_SeaBattleList.m_infoPending, 0);
    EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 0);
}

TEST_F(BattleInfoTest, ALoadedGameShowsTheBattleInWhichTheLocalPlayerCommands) {
    const uint8_t me = Trader(true);
    m_session.m_currentPlayer = me;
    const int watched = ComputerDuel(1000, 800);
    const int commanded = ComputerDuel(2000, 800);
    const int handedOver = ComputerDuel(3000, 800);
    for (int slot : {watched, commanded, handedOver})
        ASSERT_GE(slot, 0);
    // Only this battle has the local player as entry trader with the computer flag at 0. The first
    // battle lacks him, and in the third the computer flag is 1.
    CSeaBattle& mine = BattleIn(commanded);
    mine.m_entryTrader[1] = me;
    mine.m_entryComputer[1] = 0;
    // Tiles are added index by index, island before rock, so island 0 must come out as the first
    // tile.
    mine.m_islands[0] = BattleObstacle{5, 6, 2, 2};
    BattleIn(handedOver).m_entryTrader[0] = me;
    BattleIn(handedOver).m_entryComputer[0] = 1;

    g_SeaBattleList.ShowPendingBattle(me);
    EXPECT_EQ(g_SeaBattleList.m_shownBattle, commanded);
    EXPECT_EQ(m_views.townView.battleMapWidth, 4216);
    EXPECT_TRUE(m_views.townView.shown);
    EXPECT_FALSE(m_views.navMap.shown);
    // The battle may hold other obstacles besides the one set above, so the expected count is
    // taken from its own tables.
    size_t obstacles = 0;
    for (int i = 0; i < CSeaBattle::kObstacleCount; ++i)
        obstacles += size_t{mine.m_islands[i].IsUsed()} + size_t{mine.m_rocks[i].IsUsed()};
    EXPECT_EQ(m_views.townView.tiles.size(), obstacles);
    EXPECT_EQ(m_views.townView.tiles[0], (FakeTile{false, 5, 6, 2, 2}));
    EXPECT_EQ(m_views.townView.FiguresOfKind(20).size(), 56u);
    // Showing a battle after a load posts no decision, unlike entering it from the information.
    // Leaving posts one, and a second leave adds none.
    EXPECT_TRUE(m_session.Posted(CMD_BATTLE_DECISION).empty());

    g_SeaBattleList.LeaveShownBattle();
    EXPECT_EQ(g_SeaBattleList.m_shownBattle, CSeaBattleList::kNoSlot);
    EXPECT_TRUE(m_views.navMap.shown);
    g_SeaBattleList.LeaveShownBattle();  // none shown: nothing
    EXPECT_EQ(m_session.Posted(CMD_BATTLE_DECISION).size(), 1u);
}

TEST_F(BattleInfoTest, AShipInABattleIsNamedByItsBattlesPirateAnyOtherInState18IsUnknown) {
    const int slot = ComputerDuel();
    ASSERT_GE(slot, 0);
    CSeaBattle& battle = BattleIn(slot);
    battle.m_pirateFirstName = 0;
    battle.m_pirateFamilyName = 0;
    std::string expected;
    battle.GetPirateName(expected);
    // If the battle's name equalled the fallback, the two results below could not be told apart.
    ASSERT_NE(expected, "Unknown pirate");

    const uint16_t fighting = static_cast<uint16_t>(battle.GetShip(0)->m_shipIndex);
    Fleet(fighting).m_state = kShipStateAttackingTown;
    const uint16_t loose = ShipAt(Trader(false), 500, 500);
    // Both ships get the same state, so only membership in a battle can make their names differ.
    Fleet(loose).m_state = kShipStateAttackingTown;
    std::string name;
    CSeaBattleList::GetPirateName(name, fighting);
    EXPECT_EQ(name, expected);
    // The string still holds the first name, so the fallback has to replace it.
    CSeaBattleList::GetPirateName(name, loose);
    EXPECT_EQ(name, "Unknown pirate");
}

}  // namespace
