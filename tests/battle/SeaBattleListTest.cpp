// The battle list: slots, the encounter memory, the time steps it posts and its save section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeaBattleWorld.h"
#include "battle/Salvo.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "session/SimulationState.h"

namespace {

// Works directly on the global battle list and reads back its slots, encounter countdowns, posted
// commands and saved bytes. PostTimeStep turns elapsed frame clock into a step command, which
// lands in the session's posted list and is counted there without being run. The save cases take a
// section from SaveSection and load it again, as it is, cut down to an older layout or with bytes
// changed at computed offsets. The list is shared state, so a round that needs a fresh one calls
// Clear first.
class SeaBattleListTest : public SeaBattleWorldTest {};

// The count is the highest used slot plus one, not the number of battles. With slots 0 to 2 made
// and slot 1 emptied, the next battle fills slot 1 and the count stays 3; with no gap left, the
// one after takes slot 3 and the count becomes 4.
TEST_F(SeaBattleListTest, ANewBattleTakesTheFirstFreeSlotAndTheCountKeepsTheHighest) {
    CSeaBattleList& list = g_SeaBattleList;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(list.CreateBattle(), i);
    list.m_battles[1].reset();
    EXPECT_EQ(list.CreateBattle(), 1);
    EXPECT_EQ(list.GetBattleCount(), 3);
    EXPECT_EQ(list.CreateBattle(), 3);
    EXPECT_EQ(list.GetBattleCount(), 4);
}

TEST_F(SeaBattleListTest, AnEncounterLastsAsManyTicksAsItsCountdown) {
    CSeaBattleList& list = g_SeaBattleList;
    // Three entries of one list: the gone first one's place is taken by the last, which is
    // looked at in its turn.
    list.SetEncounter(3, 8, 0);
    list.SetEncounter(3, 9, 1);
    list.SetEncounter(3, 10, 0);
    list.SetEncounter(250, 3, 2);
    list.Tick();
    // A countdown of 0 is still an entry. The tick that finds it at 0 removes it, and GetEncounter
    // then answers -1, so ship 9's countdown of 1 reads 0 after this tick and -1 after the next.
    EXPECT_EQ(list.GetEncounter(3, 8), -1);
    EXPECT_EQ(list.GetEncounter(3, 10), -1);
    EXPECT_EQ(list.GetEncounter(3, 9), 0);
    EXPECT_EQ(list.GetEncounter(250, 3), 1);
    list.Tick();
    EXPECT_EQ(list.GetEncounter(3, 9), -1);
    // Setting a pair again sets its countdown; lists grow in steps of 100.
    list.SetEncounter(250, 3, 7);
    EXPECT_EQ(list.GetEncounter(250, 3), 7);
    // The outer list is indexed by ship: index 250 needs at least 251 places, rounded up to 300.
    EXPECT_EQ(list.m_encounters.size(), 300u);
}

TEST_F(SeaBattleListTest, ConvoysThatMetRememberEachOtherBothWays) {
    const uint8_t t1 = Trader(false), t2 = Trader(false);
    const uint16_t a1 = Ship(t1), a2 = Ship(t1), b1 = Ship(t2);
    const uint16_t ca = Convoy({a1, a2}), cb = Convoy({b1});
    // Marking pairs the ships across the two convoys and stores each pair under both ships. Ships
    // of the same convoy are not paired, so a1 and a2 still give -1.
    g_SeaBattleList.MarkConvoysMet(ca, cb);
    for (uint16_t a : {a1, a2}) {
        EXPECT_EQ(g_SeaBattleList.GetEncounter(a, b1), 255);
        EXPECT_EQ(g_SeaBattleList.GetEncounter(b1, a), 255);
    }
    EXPECT_EQ(g_SeaBattleList.GetEncounter(a1, a2), -1);
}

// A step takes 40 ms. In slow, 4000 ms are cut to 100 and give 100 / 40 = 2 steps. Fast and normal
// scale the steps, so 100 ms give 270 and 54. The 100 ms cut does not hold in fast: 100000 ms
// would give 2500 * 135 = 337500 steps, which the limit cuts to 21600.
TEST_F(SeaBattleListTest, TimeStepsFollowTheGameClockAndTheSpeed) {
    struct Case {
        const char* what;
        uint32_t speed;
        bool hotSeat;
        int32_t role;
        uint32_t elapsed;
        uint32_t steps;  // posted; 0 none
    };
    const Case cases[] = {
        {"39 ms are not a step", kSpeedSlow, false, 0, 39, 0},
        {"slow: a frame counts at most 100 ms", kSpeedSlow, false, 0, 4000, 2},
        {"fast: scaled by the fast tick length", kSpeedFast, false, 0, 100, 2 * 3375 / 25},
        {"normal: scaled by the normal tick length", kSpeedNormal, false, 0, 100, 2 * 3375 / 125},
        {"normal in a hot-seat game: none", kSpeedNormal, true, 0, 100, 0},
        {"fast: at most 21600 a command", kSpeedFast, false, 0, 100000, 21600},
        {"a client posts none", kSpeedSlow, false, 1, 100, 0},
    };
    for (const Case& c : cases) {
        // The step posted in a round is not run, and an outstanding step blocks further ones.
        // Clearing the list and making a new battle lets the next round post again.
        g_SeaBattleList.Clear();
        ASSERT_EQ(g_SeaBattleList.CreateBattle(), 0);
        m_session.posted.clear();
        m_session.m_speedMode = c.speed;
        m_session.m_role = c.role;
        m_session.m_flags = kSessionSinglePlayer | (c.hotSeat ? kSessionHotSeat : 0);
        g_SeaBattleList.m_lastStepClock = 5000;
        FrameClock::Set(5000 + c.elapsed);
        g_SeaBattleList.PostTimeStep();
        const std::vector<GameCommand> steps = m_session.Posted(CMD_STEP_SEA_BATTLES);
        if (c.steps == 0) {
            EXPECT_TRUE(steps.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(steps.size(), 1u) << c.what;
        EXPECT_EQ(steps[0].p1, c.steps) << c.what;
        // No further step until the command has run.
        g_SeaBattleList.PostTimeStep();
        EXPECT_EQ(m_session.Posted(CMD_STEP_SEA_BATTLES).size(), 1u) << c.what;
    }
}

TEST_F(SeaBattleListTest, TimeShortOfAStepCarriesToTheNextFrame) {
    ASSERT_EQ(g_SeaBattleList.CreateBattle(), 0);
    m_session.m_speedMode = kSpeedSlow;
    g_SeaBattleList.m_lastStepClock = 5000;
    FrameClock::Set(5039);
    g_SeaBattleList.PostTimeStep();
    // With no step due, m_lastStepClock has to stay at 5000. Were it moved to 5039, the next frame
    // would count 1 ms instead of 40, and short frames would never add up to a step.
    EXPECT_TRUE(m_session.posted.empty());
    FrameClock::Set(5040);
    g_SeaBattleList.PostTimeStep();
    ASSERT_EQ(m_session.Posted(CMD_STEP_SEA_BATTLES).size(), 1u);
    EXPECT_EQ(m_session.posted[0].p1, 1u);
}

TEST_F(SeaBattleListTest, SavedBattlesLoadIntoTheFirstSlotsInTheirOrder) {
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(ComputerDuel(200 + 100 * i, 300), i);
    // The first ship of the first entry tells the two surviving battles apart after their slots
    // have changed.
    const uint32_t firstShip3 = BattleIn(3).m_entryFirstShip[0];
    const uint32_t firstShip7 = BattleIn(7).m_entryFirstShip[0];
    for (int i = 0; i < 8; ++i)
        if (i != 3 && i != 7)
            g_SeaBattleList.m_battles[i].reset();
    g_SeaBattleList.SetEncounter(4, 9, 100);
    const std::vector<uint8_t> image = SaveSection();
    ASSERT_EQ(image.size(), g_SeaBattleList.GetSaveSize());

    g_SeaBattleList.Clear();
    ByteReader in(image);
    std::string error;
    ASSERT_TRUE(g_SeaBattleList.Load(in, kSaveVersion, &error)) << error;
    EXPECT_EQ(in.Pos(), image.size());
    EXPECT_EQ(g_SeaBattleList.GetBattleCount(), 2);
    EXPECT_EQ(BattleIn(0).m_entryFirstShip[0], firstShip3);
    EXPECT_EQ(BattleIn(1).m_entryFirstShip[0], firstShip7);
    // The battle has to learn its new slot: it was saved from slot 7 and now lies in slot 1.
    EXPECT_EQ(BattleIn(1).m_slot, 1);
    EXPECT_EQ(g_SeaBattleList.GetEncounter(4, 9), 100);
    // Loaded again, the section is the same bytes.
    EXPECT_EQ(SaveSection(), image);
}

TEST_F(SeaBattleListTest, ADamagedSectionIsRefusedWholeAndChangesNothing) {
    ASSERT_EQ(ComputerDuel(), 0);
    CSeaBattle& b = BattleIn(0);
    const uint32_t n = b.m_entryCount;
    // The link bytes are indexed by slot, so writing the head's own number at its place makes the
    // list point back to itself. A loader that followed it unchecked would not come to an end.
    const uint8_t slotA = b.m_usedHead;
    g_SeaBattleList.SetEncounter(1, 0, 50);
    const std::vector<uint8_t> good = SaveSection();
    // The record starts after the battle count and the kind byte.
    constexpr size_t kRecord = 2;
    // The entries take 8 bytes apiece and come before these parts of the record, so the offsets
    // after them shift with the entry count.
    const size_t links = kRecord + 63 + 8 * n;
    const size_t rocks = kRecord + 573 + 8 * n;
    const size_t participant = kRecord + 1597 + 8 * n;
    // The motion data closes the participant's record and begins with its fleet ship. The bytes
    // 0x60, 0xEA, 0, 0 are 60000 in little-endian order.
    const size_t motion = participant + CBattleShip::kSaveSize - CShipMotion::kSaveSize;
    // The table's one list: ship, count, then one entry (other ship, countdown, 3 spare).
    const size_t encounters = good.size() - 16;

    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        bool cut = false;
    };
    const Case cases[] = {
        {"a battle more than the section holds", 0, {2}},
        {"a battle at a town", 1, {1}},
        {"one entry", kRecord, {1}},
        {"side counts above the slots", kRecord + 1, {200, 100}},
        {"a side list that runs into itself", links + slotA, {slotA}},
        {"a rock outside the map", rocks, {200, 0}},
        {"a participant on no fleet ship", motion, {0x60, 0xEA, 0, 0}},
        {"an encounter of a ship beyond the fleet", encounters, {0x60, 0xEA, 0, 0}},
        {"an encounter with a ship beyond the fleet", encounters + 8, {0x60, 0xEA, 0, 0}},
        {"a section cut short", 0, {}, true},
    };
    // The list is not cleared between rounds: the battle and the encounter made above have to
    // outlive every refused load, so Load must check the whole section before it replaces
    // anything.
    for (const Case& c : cases) {
        std::vector<uint8_t> image = good;
        if (c.cut)
            image.pop_back();
        for (size_t i = 0; i < c.bytes.size(); ++i)
            image[c.at + i] = c.bytes[i];
        ByteReader in(image);
        std::string error;
        EXPECT_FALSE(g_SeaBattleList.Load(in, kSaveVersion, &error)) << c.what;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the prefix.
        EXPECT_EQ(error.rfind("sea battles: ", 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(SaveSection(), good) << c.what;
    }
}

TEST_F(SeaBattleListTest, OlderSectionsHaveNoKindBytesAndNoEncounterTable) {
    ASSERT_EQ(ComputerDuel(), 0);
    g_SeaBattleList.SetEncounter(1, 0, 50);
    std::vector<uint8_t> image = SaveSection();
    const size_t record = BattleIn(0).GetSaveSize();
    // The section of version 50 as the current one would be: without the kind byte and the
    // encounter table, and with the record of version 50 (32 obstacles each, no pirate names).
    std::vector<uint8_t> old = {1};
    std::vector<uint8_t> rec(image.begin() + 2, image.begin() + 2 + static_cast<ptrdiff_t>(record));
    const size_t n8 = 8 * BattleIn(0).m_entryCount;
    std::vector<uint8_t> v50(rec.begin(), rec.begin() + 29);
    // The two bytes at 29 and 30 are left out. An obstacle takes 8 bytes, so 32 of them are 256:
    // the first half of the rocks at 573 and of the islands at 1085 is kept, and the participants
    // follow from 1597.
    v50.insert(v50.end(), rec.begin() + 31, rec.begin() + static_cast<ptrdiff_t>(573 + n8));
    v50.insert(v50.end(), rec.begin() + static_cast<ptrdiff_t>(573 + n8),
               rec.begin() + static_cast<ptrdiff_t>(573 + n8 + 256));
    v50.insert(v50.end(), rec.begin() + static_cast<ptrdiff_t>(1085 + n8),
               rec.begin() + static_cast<ptrdiff_t>(1085 + n8 + 256));
    v50.insert(v50.end(), rec.begin() + static_cast<ptrdiff_t>(1597 + n8), rec.end());
    old.insert(old.end(), v50.begin(), v50.end());
    const uint32_t seed = BattleIn(0).m_seed;

    g_SeaBattleList.Clear();
    ByteReader in(old);
    std::string error;
    ASSERT_TRUE(g_SeaBattleList.Load(in, 50, &error)) << error;
    // Reading to the exact end shows that the version number alone made the loader expect the
    // shorter layout.
    EXPECT_EQ(in.Pos(), old.size());
    EXPECT_EQ(BattleIn(0).m_seed, seed);
    EXPECT_EQ(g_SeaBattleList.GetEncounter(1, 0), -1);
}

}  // namespace
