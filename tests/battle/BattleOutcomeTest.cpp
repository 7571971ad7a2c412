// The end of a sea battle: the follow-up choice, the reports sent as letters, the pirate
// chronicle, captures by boarding and the end countdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "common/Views.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "world/MessageList.h"

namespace {
// The battle generator's next draw from a seed.
uint32_t DrawFrom(uint32_t seed) {
    CSeaBattle probe;
    probe.m_seed = seed;
    return probe.NextRandom();
}

// A seed whose next draw gives r = draw mod total + 1.
uint32_t SeedFor(uint32_t total, uint32_t r) {
    // The draw modulo total plus 1 lies between 1 and total, so r must lie in that range: with r =
    // 0 or r > total the loop has no way to stop. For total 400 and r 101 it looks for a draw
    // whose remainder by 400 is 100.
    for (uint32_t seed = 0;; ++seed)
        if (DrawFrom(seed) % total + 1 == r)
            return seed;
}

class RecordingVideoParchment : public IVideoParchmentView {
public:
    bool Exists() const override { return true; }
    void Announce(int kind, uint16_t id1, uint16_t, const char*, const char*) override {
        announced.push_back({kind, id1});
    }
    std::vector<std::pair<int, uint16_t>> announced;
};
}  // namespace

class BattleOutcome : public BattleTest {
protected:
    // The game session answers the local player and runs the capture command at once.
    void SetUp() override {
        BattleTest::SetUp();
        LinkSession(&g_GameSession, &g_GameSession);
    }

    // Read when the fixture object is built, which is before SetUp and the test body, so it holds
    // the player from before the test's own assignments. GoogleTest builds a new fixture for each
    // test.
    uint32_t m_savedPlayer = g_GameSession.m_currentPlayer;

    // The test bodies hand out pointers and references to their own locals: a view recorder, and
    // the vector captured by the command observer. Those locals are gone by now, so the links must
    // be cut before anything uses them again. This also covers a body left early by a failed
    // ASSERT.
    void TearDown() override {
        ResetViews();
        SetCommandObserver(nullptr);
        g_GameSession.m_currentPlayer = m_savedPlayer;
        BattleTest::TearDown();
    }

    // A live convoy of the ships (the first leads), owned by the first ship's owner.
    uint16_t Convoy(std::initializer_list<uint16_t> ships) {
        const uint16_t index = g_Fleet.TakeConvoyEntry();
        CConvoy& c = g_Fleet.m_convoys[index];
        c.m_state = 1;
        c.m_owner = Fleet(*ships.begin()).m_owner;
        c.m_firstMember = c.m_leader = *ships.begin();
        uint16_t prev = kNone16;
        for (uint16_t s : ships) {
            Fleet(s).m_convoy = index;
            // Each ship is first marked as the end of the chain and linked from its predecessor
            // afterwards, so the last one stays terminated. For ships 7, 8, 9 the chain becomes 7
            // to 8 to 9 to kNone16, whatever links they had before.
            Fleet(s).m_nextInList = kNone16;
            if (prev != kNone16)
                Fleet(prev).m_nextInList = s;
            prev = s;
        }
        return index;
    }

    // The texts of the trader's letters of a kind, oldest first.
    static std::vector<std::string> Letters(uint8_t trader, uint8_t kind) {
        std::vector<std::string> out;
        for (uint16_t i : g_Letters.Chain(g_World.GetTrader(trader)->m_firstLetter)) {
            const CMessage& m = *g_Letters.GetLetter(i);
            if (m.m_kind == kind)
                out.emplace_back(reinterpret_cast<const char*>(m.Text()), m.TextLength());
        }
        return out;
    }

    static uint32_t ChronicleLetters(uint8_t kind) {
        uint32_t n = 0;
        for (uint16_t i : g_Letters.Chain(g_Letters.GetChronicleHead()))
            n += g_Letters.GetLetter(i)->m_kind == kind ? 1 : 0;
        return n;
    }
};

// Finish weighs the unarmed ships of convoy B by capacity. The total is 100 + 300 = 400, so r from
// 1 to 100 falls on the first and 101 to 400 on the second; the escort's 500 must not enter the
// sum. Nothing is chosen when the defender held (a = 1) or when m_noFollowUp is set.
TEST_F(BattleOutcome, FollowUpTakesUnarmedDefenderShipsByCapacity) {
    // Convoy B: the defender's armed escort (never chosen), then unarmed ships of capacities
    // 100 and 300: r = 100 picks the first, r = 101 the second.
    struct Case {
        uint8_t a;
        uint8_t noFollowUp;
        uint32_t r;
        int expected;  // index into convoy B's ships, -1 none
    } cases[] = {{0, 0, 100, 1}, {0, 0, 101, 2},  {0, 0, 400, 2},
                 {0, 0, 1, 1},   {1, 0, 100, -1}, {0, 1, 100, -1}};
    for (const Case& c : cases) {
        const uint8_t attacker = Trader(false);
        const uint8_t defender = Trader(false);
        const uint16_t a = Ship(attacker);
        const uint16_t escort = Ship(defender, ShipFit{.weapons = {{0, 0}}});
        const uint16_t small = Ship(defender);
        const uint16_t large = Ship(defender);
        Fleet(escort).m_weaponStrength = 9;
        Fleet(escort).m_capacity = 500;
        Fleet(small).m_capacity = 100;
        Fleet(large).m_capacity = 300;
        // Of convoy B only the escort fights. The two unarmed ships belong to the convoy but have
        // no slot in the battle, so the choice has to come from the convoy's member chain.
        CSeaBattle& b = Battle({a}, {escort});
        b.m_convoy[0] = Convoy({a});
        b.m_convoy[1] = Convoy({escort, small, large});
        b.m_noFollowUp = c.noFollowUp;
        b.m_seed = SeedFor(400, c.r);
        b.Finish(c.a);
        const uint16_t ships[3] = {escort, small, large};
        EXPECT_EQ(b.m_followUpShip, c.expected < 0 ? 0xFFFF : ships[c.expected])
            << int(c.a) << " " << int(c.noFollowUp) << " " << c.r;
        EXPECT_EQ(b.m_defenderHeld, c.a);
        EXPECT_EQ(b.m_ended, 1);
        ResetSimulation();
    }
}

// More than half of side B's ships must have fled for the report to speak of an escape. FFS has 2
// of 3, which is enough; FFSS has 2 of 4, exactly half, and counts as a defeat for the defender
// and a success for the attacker.
TEST_F(BattleOutcome, ReportsCountFleeingShipsAsSurvivorsAndHalfAsDefeat) {
    // Side B's ships: L in action, F fled, S sunk. a = 0 throughout.
    struct Case {
        const char* flags;  // one letter per side-B ship
        const char* attackerLine;
        const char* defenderLine;
    } cases[] = {
        {"FFS", "Your enemy escaped!", "You were defeated by the attacker, but managed to escape!"},
        {"FFSS", "Your attack was successful!", "You lost the sea battle!"},
        {"SSS", "Your attack was successful!", "You lost the sea battle!"},
    };
    for (const Case& c : cases) {
        // Human players who left their ships to the computer: only humans keep letters.
        const uint8_t attacker = Trader(true);
        const uint8_t defender = Trader(true);
        std::vector<uint16_t> sideB;
        for (const char* f = c.flags; *f; ++f)
            sideB.push_back(Ship(defender));
        const uint16_t a = Ship(attacker);
        m_battle = std::make_unique<CSeaBattle>();
        ASSERT_TRUE(m_battle->FormSides(std::vector<uint16_t>{a}, sideB));
        for (size_t i = 0; i < sideB.size(); ++i)
            At(static_cast<uint8_t>(1 + i)).m_flags = c.flags[i] == 'F' ? BSF_LEFT : BSF_SUNK;
        m_battle->m_entryComputer[0] = m_battle->m_entryComputer[1] = 1;
        m_battle->Finish(0);
        const std::vector<std::string> forA = Letters(attacker, kLetterNavalBattle);
        const std::vector<std::string> forB = Letters(defender, kLetterNavalBattle);
        ASSERT_EQ(forA.size(), 1u);
        ASSERT_EQ(forB.size(), 1u);
        EXPECT_EQ(forA[0].find(std::string("\\l\\f1_") + c.attackerLine + "\n"), 0u) << c.flags << forA[0];
        EXPECT_EQ(forB[0].find(std::string("\\l\\f1_") + c.defenderLine + "\n"), 0u) << c.flags << forB[0];
        ResetSimulation();
    }
}

// Hull percentages are cut off, not rounded: 37 of 120 is 30.8 and prints as 30%, 50 of 200 prints
// as 25%. Moving m_entry to the other side is enough to make a ship count as captured. It then
// appears in the captor's list of captured ships and, marked, in the list of its old side.
TEST_F(BattleOutcome, ShipLinesGiveHullPercentAndCapturedShipsInBothLists) {
    const uint8_t attacker = Trader(true);
    const uint8_t defender = Trader(true);
    const uint16_t a = Ship(attacker, ShipFit{.cls = 2, .hull = 37, .maxHull = 120});
    const uint16_t b1 = Ship(defender, ShipFit{.cls = 0, .hull = 50, .maxHull = 200});
    const uint16_t b2 = Ship(defender, ShipFit{.cls = 3, .hull = 0, .maxHull = 300});
    // A maximum hull of 0 gives no percentage to work out. This ship is left out of both letters,
    // as the full texts compared below show.
    const uint16_t ghost = Ship(defender, ShipFit{.hull = 0, .maxHull = 0});
    std::strcpy(Fleet(a).m_name, "Gull");
    std::strcpy(Fleet(b1).m_name, "Wren");
    std::strcpy(Fleet(b2).m_name, "Heron");
    CSeaBattle& b = Battle({a}, {b1, b2, ghost});
    // The snaikka was captured by the cog, the holk sank.
    At(1).m_entry = 0;
    At(2).m_flags = BSF_SUNK;
    b.m_entryComputer[0] = b.m_entryComputer[1] = 1;
    b.Finish(0);
    const std::vector<std::string> forA = Letters(attacker, kLetterNavalBattle);
    ASSERT_EQ(forA.size(), 1u);
    EXPECT_EQ(forA[0], "\\l\\f1_Your attack was successful!\n"
                       "\n\\f0_Own ships:\n\\f1_cog Gull: 30%\n"
                       "\n\\f0_Captured ships:\n\\f1_snaikka Wren: 25%\n"
                       "\n\\f0_Enemy ships:\n\\f1_snaikka Wren: 25%, captured\nholk Heron: sunk\n");
    const std::vector<std::string> forB = Letters(defender, kLetterNavalBattle);
    ASSERT_EQ(forB.size(), 1u);
    EXPECT_EQ(forB[0], "\\l\\f1_You lost the sea battle!\n"
                       "\n\\f0_Own ships:\n\\f1_snaikka Wren: 25%, captured\nholk Heron: sunk\n"
                       "\n\\f0_Enemy ships:\n\\f1_cog Gull: 30%\n");
}

// Finish starts a countdown in m_entryWait[0] of 250, or 1 in fast mode; End acts when it has
// reached 0. Calling Finish again while the battle is ended must not restart the countdown or
// change the winner.
TEST_F(BattleOutcome, EndCountdownAndRepeatedFinish) {
    for (uint8_t fast : {0, 1}) {
        CSeaBattle& b = Battle({Ship(Trader(false))}, {Ship(kNone8)});
        b.m_fastMode = fast;
        b.m_entryWait[0] = 0xFFFE;
        b.Finish(0);
        EXPECT_EQ(b.m_entryWait[0], fast ? 1 : 250);
        // A second call during the countdown changes nothing.
        b.m_entryWait[0] = 7;
        b.m_defenderHeld = 9;
        b.Finish(1);
        EXPECT_EQ(b.m_entryWait[0], 7);
        EXPECT_EQ(b.m_defenderHeld, 9);
    }
}

TEST_F(BattleOutcome, PiratesThatWinGoToTheChronicleAndAreAnnouncedToOthers) {
    // Pirates (side A) against a trader who loses a ship; the pirates' leader floats and has a
    // captain. Announced on every machine but the victim's.
    for (bool victimIsLocal : {false, true}) {
        RecordingVideoParchment film;
        Views().videoParchment = &film;
        const uint8_t victim = Trader(false);
        const uint16_t pirate = Ship(kNone8);
        Captain(pirate, 10, 10);
        const uint16_t lost = Ship(victim);
        const uint16_t kept = Ship(victim);
        CSeaBattle& b = Battle({pirate}, {lost, kept});
        b.m_convoy[0] = Convoy({pirate});
        b.m_convoy[1] = Convoy({lost, kept});
        // Two different numbers, so that swapped names would show: 3 must arrive in payload byte 5
        // and 4 in byte 6. The announcement carries the 4 as its first id.
        b.m_pirateFirstName = 3;
        b.m_pirateFamilyName = 4;
        // One ship is sunk and one has fled. A fled ship is no loss, hence the count of 1 in
        // payload byte 7.
        At(1).m_flags = BSF_SUNK;
        At(2).m_flags = BSF_LEFT;
        g_GameSession.m_currentPlayer = victimIsLocal ? victim : kNoPlayer;
        const uint32_t before = ChronicleLetters(42);
        b.Finish(0);
        EXPECT_EQ(ChronicleLetters(42), before + 1);
        const CMessage* letter = g_Letters.GetLetter(g_Letters.GetChronicleHead());
        ASSERT_NE(letter, nullptr);
        EXPECT_EQ(letter->m_payload[5], 3);
        EXPECT_EQ(letter->m_payload[6], 4);
        EXPECT_EQ(letter->m_payload[7], 1);  // one ship lost
        EXPECT_EQ(film.announced.size(), victimIsLocal ? 0u : 1u);
        if (!victimIsLocal) {
            EXPECT_EQ(film.announced[0], (std::pair<int, uint16_t>{20, 4}));
        }
        ResetViews();
        ResetSimulation();
    }
}

// Each case breaks one condition for the pirates' letter. In the first a ship is lost but the
// trader wins; in the second the pirates win but the victim's ship got away.
TEST_F(BattleOutcome, NoChronicleWhenTheTraderWinsOrLosesNothing) {
    struct Case {
        uint8_t a;
        char victimShip;  // S sunk, F fled
    } cases[] = {{1, 'S'}, {0, 'F'}};
    for (const Case& c : cases) {
        const uint8_t victim = Trader(false);
        const uint16_t pirate = Ship(kNone8);
        Captain(pirate, 10, 10);
        const uint16_t own = Ship(victim);
        CSeaBattle& b = Battle({pirate}, {own});
        b.m_convoy[0] = Convoy({pirate});
        b.m_convoy[1] = Convoy({own});
        // The flags are set directly rather than through ApplyHit, which writes a chronicle letter
        // of its own when a pirate ship with a captain is sunk.
        At(1).m_flags = c.victimShip == 'S' ? BSF_SUNK : BSF_LEFT;
        if (c.a == 1)
            At(0).m_flags = BSF_SUNK;
        const uint32_t before = ChronicleLetters(42);
        b.Finish(c.a);
        EXPECT_EQ(ChronicleLetters(42), before) << int(c.a);
        ResetSimulation();
    }
}

// CaptureShip unlinks the ship from its side's doubly linked slot list and puts it directly behind
// the captor. Slots 0 and 1 are side A, 2 to 4 side B. Moving slot 3 gives 0, 3, 1 and 2, 4, so
// the neighbours in both lists need new links.
TEST_F(BattleOutcome, CapturedShipChangesSidesAfterItsCaptor) {
    const uint8_t attacker = Trader(false);
    const uint16_t a0 = Ship(attacker);
    const uint16_t a1 = Ship(attacker);
    const uint16_t b0 = Ship(kNone8);
    const uint16_t b1 = Ship(kNone8);
    const uint16_t b2 = Ship(kNone8);
    Captain(b1, 1, 1);
    CSeaBattle& b = Battle({a0, a1}, {b0, b1, b2});
    b.m_convoy[1] = Convoy({b0, b1, b2});
    // The captured ship is made the entry's first ship on purpose: the capture must then move this
    // field on to b2, the next in the convoy chain, so it does not point at a ship that has
    // changed sides.
    b.m_entryFirstShip[1] = b1;
    std::vector<GameCommand> executed;
    SetCommandObserver([&executed](const GameCommand& cmd) { executed.push_back(cmd); });
    At(0).m_flags = BSF_BOARDING;
    At(3).m_flags = BSF_BOARDING;
    At(0).m_target = 3;
    At(3).m_target = 0;
    // Slot 0 (side A's head) captures slot 3 (the middle of side B).
    b.CaptureShip(0, 3);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0], GameCommand(CMD_CAPTURE_SHIP, a0, b1));
    EXPECT_EQ(b.m_lastEventKind, 2);
    EXPECT_EQ(b.m_lastEventSlot, 3);
    EXPECT_EQ(At(3).m_entry, 0);
    EXPECT_EQ(At(3).m_startEntry, 1);
    for (uint8_t s : {0, 3}) {
        EXPECT_EQ(At(s).m_flags & BSF_BOARDING, 0);
        EXPECT_EQ(At(s).m_target, CBattleShip::kNoTarget);
        EXPECT_EQ(At(s).m_targetX, CShipMotion::kNoPoint);
    }
    // Side A: 0, 3, 1; side B: 2, 4.
    auto list = [&b](int side) {
        std::vector<int> out;
        // The size limit ends the walk if a wrong link forms a ring, so a broken list fails the
        // comparison instead of hanging.
        for (uint8_t s = b.SideHead(side); s != CShipScene::kNoSlot && out.size() < 10; s = b.m_nextSlot[s])
            out.push_back(s);
        return out;
    };
    EXPECT_EQ(list(0), (std::vector<int>{0, 3, 1}));
    EXPECT_EQ(list(1), (std::vector<int>{2, 4}));
    EXPECT_EQ(b.m_prevSlot[3], 0);
    EXPECT_EQ(b.m_prevSlot[1], 3);
    EXPECT_EQ(b.m_prevSlot[4], 2);
    EXPECT_EQ(b.m_sideShipCount[0], 3);
    EXPECT_EQ(b.m_sideShipCount[1], 2);
    EXPECT_EQ(Fleet(b1).m_captain, kNone16);
    EXPECT_EQ(b.m_entryFirstShip[1], b2);

    // The head of side B captured by side A's last ship.
    b.CaptureShip(1, 2);
    EXPECT_EQ(list(0), (std::vector<int>{0, 3, 1, 2}));
    EXPECT_EQ(list(1), (std::vector<int>{4}));
    EXPECT_EQ(b.m_prevSlot[4], CShipScene::kNoSlot);
}

namespace {
class RecordingParchment : public IParchmentView {
public:
    void Show(const ParchmentRequest& request) override {
        shown.emplace_back(request.text ? request.text : "");
    }
    std::vector<std::string> shown;
};
}  // namespace

class BattleHeadline : public BattleOutcome {
protected:
    void SetUp() override {
        BattleOutcome::SetUp();
        Views().parchment = &m_parchment;
        // The busy flag belongs to the global battle list and holds messages back while set. It is
        // cleared before and after the test so that one test's open parchment does not silence the
        // next.
        g_SeaBattleList.m_parchmentBusy = 0;
    }
    void TearDown() override {
        g_SeaBattleList.m_parchmentBusy = 0;
        BattleOutcome::TearDown();
    }
    RecordingParchment m_parchment;
};

// Finish words the headline from the local player's side, the last event's kind and the ship it
// happened to. The kinds used here are 0 for fled, 1 for sunk, 2 for captured and 255 for none;
// the last two give no headline.
TEST_F(BattleHeadline, CommandingPlayerReadsTheHeadlineOfItsSide) {
    // The local human commands one side against the pirates or a computer trader.
    struct Case {
        const char* what;
        uint8_t localSide;
        bool enemyTrader;
        uint8_t a;
        uint8_t event;      // last event kind
        uint8_t eventSlot;  // 0 side A's ship, 1 side B's
        const char* text;   // null: no headline
    } cases[] = {
        {"pirate sunk", 0, false, 0, 1, 1,
         "\\c\\f3_Sea battle\n\n\\l\\f1_You have beaten the unknown pirate."},
        // The enemy trader is a Lord Mayoress (the name lists are not loaded here).
        {"trader sunk", 0, true, 0, 1, 1,
         "\\c\\f3_Sea battle\n\n\\l\\f1_You have beaten the Lord Mayoress  ."},
        {"trader fled", 0, true, 0, 0, 1,
         "\\c\\f3_Naval battle\n\n\\l\\f1_The crayer of the Lord Mayoress   has fled."},
        {"attacker sunk", 1, true, 1, 1, 0,
         "\\c\\f3_Sea battle\n\n\\l\\f1_You have beaten the unknown pirate."},
        {"pirate fled", 0, false, 0, 0, 1,
         "\\c\\f3_Sea battle\n\n\\l\\f1_The unknown pirate has fled with his crayer like a cowardly dog."},
        {"own ship sunk", 0, false, 1, 1, 0,
         "\\c\\f3_Naval battle\n\n\\l\\f1_The unknown pirate has beaten you."},
        {"own ship fled", 0, false, 1, 0, 0,
         "\\c\\f3_Sea battle\n\n\\l\\f1_Using the wind conditions in the best possible way, you brought "
         "yourself "
         "to safety."},
        {"capture told already", 0, false, 0, 2, 1, nullptr},
        {"no ship event", 0, false, 0, 255, 255, nullptr},
    };
    for (const Case& c : cases) {
        const uint8_t local = Trader(true);
        const uint8_t enemy = c.enemyTrader ? Trader(false) : kNone8;
        if (c.enemyTrader) {
            CTrader& t = *g_World.GetTrader(enemy);
            t.m_male = 0;
            // Social rank is kept per town, and the one in the home town decides the title; the
            // remainder keeps the index inside the array. Rank 6 with m_male = 0 gives Lord
            // Mayoress.
            t.m_socialRank[t.m_homeTown % kTownCount] = 6;
        }
        const uint16_t own = Ship(local);
        const uint16_t other = Ship(enemy);
        CSeaBattle& b = c.localSide == 0 ? Battle({own}, {other}) : Battle({other}, {own});
        g_GameSession.m_currentPlayer = local;
        b.m_lastEventKind = c.event;
        b.m_lastEventSlot = c.eventSlot;
        m_parchment.shown.clear();
        b.Finish(c.a);
        if (c.text) {
            ASSERT_EQ(m_parchment.shown.size(), 1u) << c.what;
            EXPECT_EQ(m_parchment.shown[0], c.text) << c.what;
            EXPECT_EQ(b.m_messageOpen, 1);
            EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 1);
        } else {
            EXPECT_TRUE(m_parchment.shown.empty()) << c.what;
        }
        g_SeaBattleList.m_parchmentBusy = 0;
        ResetSimulation();
    }
}

TEST_F(BattleHeadline, CaptureIsToldToTheLocalPlayerOnceAndWaitsForAFreeParchment) {
    for (bool busy : {false, true}) {
        const uint8_t local = Trader(true);
        const uint16_t own = Ship(local, ShipFit{.cls = 2});
        const uint16_t pirate = Ship(kNone8, ShipFit{.cls = 0});
        std::strcpy(Fleet(own).m_name, "Gull");
        std::strcpy(Fleet(pirate).m_name, "Wren");
        CSeaBattle& b = Battle({own}, {pirate});
        g_GameSession.m_currentPlayer = local;
        g_SeaBattleList.m_parchmentBusy = busy ? 1 : 0;
        m_parchment.shown.clear();
        b.CaptureShip(0, 1);
        const char* told = "\\c\\f3_Boarding battle\n\n\\l\\f1_The crew of the \"Gull\" has captured the "
                           "snaikka \"Wren\" of the "
                           "unknown pirate.";
        // The text is composed at the moment of capture in both cases. A busy parchment delays the
        // showing alone and sets m_messagePending.
        EXPECT_EQ(b.m_messageText, told);
        EXPECT_EQ(m_parchment.shown.size(), busy ? 0u : 1u);
        EXPECT_EQ(b.m_messagePending, busy ? 1 : 0);
        // The end brings no second message.
        b.Finish(0);
        // The last event is a capture, for which Finish writes no headline, so the text still
        // waiting in the busy case is not replaced.
        EXPECT_EQ(b.m_messageText, told);
        EXPECT_EQ(m_parchment.shown.size(), busy ? 0u : 1u);
        g_SeaBattleList.m_parchmentBusy = 0;
        ResetSimulation();
    }
}

class BattleEnd : public BattleOutcome {
protected:
    // Attacker a0 in convoy A against the defender's unarmed b0 and b1 in convoy B; the battle
    // has ended and its countdown run out, with b1 chosen for a follow-up battle.
    CSeaBattle& Ended() {
        const uint8_t attacker = Trader(false);
        const uint8_t defender = Trader(false);
        m_a0 = Ship(attacker, ShipFit{.weapons = {{0, 0}}});
        m_b0 = Ship(defender);
        m_b1 = Ship(defender);
        CSeaBattle& b = Battle({m_a0}, {m_b0});
        b.m_convoy[0] = Convoy({m_a0});
        b.m_convoy[1] = Convoy({m_b0, m_b1});
        b.m_ended = 1;
        b.m_entryWait[0] = 0;
        b.m_defenderHeld = 0;
        b.m_followUpShip = m_b1;
        return b;
    }
    uint16_t m_a0 = 0, m_b0 = 0, m_b1 = 0;
};

// The follow-up is created in the first free slot of the list, here slot 0. An encounter value of
// -1 means the ships are not recorded as having met, which shows that the convoys were not handed
// back.
TEST_F(BattleEnd, FollowUpBattleTakesAFreeSlotAndKeepsTheConvoys) {
    CSeaBattle& b = Ended();
    b.End();
    EXPECT_NE(g_SeaBattleList.GetBattle(0), nullptr);
    // No hand-back: the convoys have not met yet as far as the list knows.
    EXPECT_EQ(g_SeaBattleList.GetEncounter(m_a0, m_b0), -1);
}

TEST_F(BattleEnd, WithoutAFreeSlotTheConvoysGoBackAsWithoutAFollowUp) {
    for (int i = 0; i < CSeaBattleList::kSlotCount; ++i)
        ASSERT_EQ(g_SeaBattleList.CreateBattle(), i);
    CSeaBattle& b = Ended();
    b.End();
    EXPECT_EQ(g_SeaBattleList.GetEncounter(m_a0, m_b0), CSeaBattleList::kMetCountdown);
    EXPECT_EQ(g_SeaBattleList.GetEncounter(m_b1, m_a0), CSeaBattleList::kMetCountdown);
    g_SeaBattleList.Clear();
}

// End needs both m_ended and a countdown of exactly 0. A running 3, a battle not ended, and 0xFFFE
// each hold it back. Without a follow-up ship the hand-back is the one visible effect, read from
// the encounter table.
TEST_F(BattleEnd, OnlyAnEndedBattleWhoseCountdownRanOutHandsOn) {
    struct Case {
        uint8_t ended;
        uint16_t countdown;
        bool handsBack;
    } cases[] = {{1, 0, true}, {1, 3, false}, {0, 0, false}, {1, 0xFFFE, false}};
    for (const Case& c : cases) {
        CSeaBattle& b = Ended();
        b.m_ended = c.ended;
        b.m_entryWait[0] = c.countdown;
        b.m_followUpShip = 0xFFFF;
        b.End();
        EXPECT_EQ(g_SeaBattleList.GetEncounter(m_a0, m_b0) != -1, c.handsBack)
            << int(c.ended) << " " << c.countdown;
        EXPECT_EQ(g_SeaBattleList.GetBattle(0), nullptr);
        ResetSimulation();
    }
}
