// Letters that carry decisions and missions: the commands of answers, location letters and their
// cells, ship requests and a mission's captain.
#include <gtest/gtest.h>

#include <array>

#include "LetterFixture.h"
#include "common/CommandTypes.h"
#include "common/Random.h"
#include "fleet/Fleet.h"
#include "fleet/MissionPoints.h"
#include "fleet/Ship.h"

namespace {

using AnswerTest = LetterTest;

// A letter of the player's list with the payload bytes given.
using Payload = std::array<uint8_t, 8>;
// The payload is copied in after the letter is already linked into the trader's list. Offsets used
// with GetPayloadU16 and SetPayloadU16 count bytes from the start of these eight, low byte first.
uint16_t AddWithPayload(int trader, uint8_t kind, uint8_t subKind, const Payload& payload) {
    CMessage* letter = nullptr;
    const uint16_t index = g_Letters.AddLetter(trader, kind, letter);
    letter->m_subKind = subKind;
    std::copy(payload.begin(), payload.end(), letter->m_payload);
    return index;
}

struct AnswerCase {
    const char* what;
    uint8_t kind;
    uint32_t answer;
    bool posts;
    GameCommand expected;  // with the UI generator seeded 77
};

TEST_F(AnswerTest, EachKindPostsItsCommand) {
    g_World.SetDate(100, 1300);  // tick (1300 x 365 + 100) x 256
    const uint32_t now = g_World.GetTick();
    // The generator's values for seed 77, in the order they are drawn.
    CRandom r(77);
    // A braced list is evaluated from left to right, so d[0] is the first value drawn. The
    // generator is seeded anew for each case, so every answer starts again at d[0].
    const uint32_t d[4] = {static_cast<uint32_t>(r.Next()), static_cast<uint32_t>(r.Next()),
                           static_cast<uint32_t>(r.Next()), static_cast<uint32_t>(r.Next())};
    // Payload +8..+15 of every letter below; the deadline +14 = 0x0070 lies after day 100.
    const Payload payload = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x70, 0x00};
    // The first four payload bytes read as one number, low byte first; the next two give 0x6655.
    const uint32_t offer = 0x44332211;
    // In the marriage case the last parameter packs the sub-kind 9, payload bytes 0 and 2, and a 1
    // for a deadline not yet passed; 20 is the answering trader. In the advertising case the date
    // lies 14 to 21 days ahead, at 256 ticks a day. There the byte 0x44 = 68 gives 68 / 8 = 8 and
    // 68 & 3 = 0, and 0x33 & 3 gives 3.
    const AnswerCase cases[] = {
        {"seller's memo, accepted",
         30,
         0,
         true,
         {CMD_ANSWER_PLAYER_OFFER, offer, 0x6655, 0x0070, 0xFFFFFFFFu}},
        {"seller's memo, any other answer", 30, 1, false, {}},
        {"offer", 31, 2, true, {CMD_ANSWER_PLAYER_OFFER, offer, 0x6655, 0x0070, 2}},
        {"marriage broker",
         33,
         1,
         true,
         {CMD_SEND_SUITOR, 0x6655 | 0u << 16, d[0] | d[1] << 16, d[2] | (d[3] % 20) << 16 | 20u << 24,
          9u | 0x11u << 8 | 0x33u << 16 | 1u << 24}},
        {"advertising",
         34,
         0,
         true,
         {CMD_SCHEDULE_WEDDING, now + (14 + d[0] % 8) * 256,
          (5110 + d[1] % 8192) | (d[2] & 0xFF) << 16 | 0x70u << 24,
          0x55u | 0x66u << 8 | ((0x44u / 8) % 20) << 16 | (0x33u & 3) << 24,
          (0x44u & 3) | (d[3] & 3) << 8 | 20u << 16}},
        {"mission letter", 62, 3, true, {CMD_SET_MISSION_VALUE, 0x0102, 7, 3, 0}},
        {"the last mission kind takes no answer", 64, 3, false, {}},
        {"a plain letter", 3, 0, false, {}},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_Letters.Clear();
        m_events.posted.clear();
        const uint16_t index = AddWithPayload(kPlayer, c.kind, 9, payload);
        if (IsBlockLetter(c.kind)) {
            // Block letters answer from this detail block instead of the payload: bytes 8 and 9
            // give 0x0102, byte 10 gives 7. The title length of 6 counts the closing zero.
            uint8_t detail[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x01, 7, 2, 255, 0, 0, 0};
            g_Letters.m_records[index].SetBlocks(detail, "Title", 6);
        }
        g_UiRandom.Seed(77);
        const uint32_t simBefore = g_SimRandom.State();
        g_Letters.AnswerLetter(index, c.answer);
        ASSERT_EQ(m_events.posted.size(), c.posts ? 1u : 0u);
        if (c.posts) {
            EXPECT_EQ(m_events.posted[0], c.expected);
        }
        EXPECT_EQ(g_SimRandom.State(), simBefore) << "the simulation's generator keeps its sequence";
    }
    // The count is one past the last index, so nothing may be posted. The list is empty beforehand
    // because the last case cleared it and posted nothing.
    g_Letters.AnswerLetter(g_Letters.GetCount(), 0);
    EXPECT_TRUE(m_events.posted.empty());
}

// A late answer is still posted; lateness shows only in the top byte of p4. On day 200 a deadline
// of 199 gives 0, a deadline of 200 gives 1.
TEST_F(AnswerTest, APassedMarriageDeadlineIsCarried) {
    g_World.SetDate(200, 1300);
    const uint16_t index = AddWithPayload(kPlayer, 33, 4, {0, 0, 0, 0, 0, 0, 199, 0});
    g_Letters.AnswerLetter(index, 1);
    ASSERT_EQ(m_events.posted.size(), 1u);
    EXPECT_EQ(m_events.posted[0].p4 >> 24, 0u);
    // The deadline day itself still counts.
    g_Letters.m_records[index].SetPayloadU16(6, 200);
    g_Letters.AnswerLetter(index, 1);
    EXPECT_EQ(m_events.posted[1].p4 >> 24, 1u);

    // A wedding clears the answers of the proposals.
    AddWithPayload(kPlayer, 34, 4, {0, 0, 0, 0, 0, 0, 0, 0x5A});
    // The walk starts at the newest letter, the kind 34 one just added, and must go on to the
    // older kind 33 one. The first loses its byte 7, the second its word at offset 6.
    g_Letters.ClearProposalAnswers(g_World.GetTrader(kPlayer)->m_firstLetter);
    EXPECT_EQ(g_Letters.m_records[index].GetPayloadU16(6), 0);
    EXPECT_EQ(g_Letters.m_records[ListOf(kPlayer)[0]].m_payload[7], 0);
}

// --- location letters ---

struct CellCase {
    const char* what;
    uint8_t kind;
    // Bits 0 to 8 stand for nine cells, and a set bit is a cell already revealed. The result names
    // a cell by its bit: 0x1FE lacks only bit 0, so the cell is 1; 0x0FF lacks bit 8, so it is
    // 0x100.
    uint16_t mask;
    bool found;
    uint16_t cell;  // 0xFFFF: any one hidden cell, drawn
};

// A single remaining cell is returned without touching the generator, while several call for a
// draw. A closed kind 69 letter is still found but yields cell 0: in 0xFEFF bit 8 is clear, yet
// the closing bits 0xFE00 rule it out.
TEST_F(LetterTest, PickHiddenCellFindsACellToReveal) {
    const CellCase cases[] = {
        {"one cell left: no draw", 70, 0x1FE, true, 1},
        {"the last cell", 70, 0x0FF, true, 0x100},
        {"nothing revealed: a draw", 69, 0, true, 0xFFFF},
        {"a closed kind 69 letter", 69, 0xFEFF, true, 0},
        {"a closed kind 70 letter is passed over", 70, 511, false, 0},
        {"not a location letter", 68, 0, false, 0},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_Letters.Clear();
        const uint16_t index = AddWithPayload(kPlayer, c.kind, 0, {});
        g_Letters.m_records[index].SetPayloadU16(2, c.mask);
        AddWithPayload(kPlayer, 3, 0, {});  // a newer letter of another kind comes first
        g_UiRandom.Seed(5);
        const uint32_t simBefore = g_SimRandom.State();
        // The starting values differ from the results expected when nothing is found, so the call
        // has to write both outputs.
        uint16_t letter = 0, cell = 0xABCD;
        g_Letters.PickHiddenCell(kPlayer, letter, cell);
        EXPECT_EQ(letter, c.found ? index : kNone16);
        if (c.cell == 0xFFFF) {
            EXPECT_NE(g_UiRandom.State(), 5u);
            // A number with a single bit set shares no bit with the number below it: 0x40 & 0x3F
            // is 0, but 0x60 & 0x5F is 0x40. The bound 0x200 keeps the bit within the nine cells.
            EXPECT_TRUE(cell != 0 && cell < 0x200 && (cell & (cell - 1)) == 0) << cell;
        } else {
            EXPECT_EQ(cell, c.cell);
            EXPECT_EQ(g_UiRandom.State(), 5u) << "no draw";
        }
        EXPECT_EQ(g_SimRandom.State(), simBefore);
    }
    uint16_t letter = 0, cell = 0;
    // The trader count is one past the last trader, so there is no list to search.
    g_Letters.PickHiddenCell(g_World.GetTraderCount(), letter, cell);
    EXPECT_EQ(letter, kNone16);
}

TEST_F(LetterTest, RenewingChargesOnlyForALetterRenewed) {
    g_World.SetDate(10, 1300);
    const uint16_t location = AddWithPayload(kPlayer, 69, 0, {0, 0, 0x10, 0, 0, 0, 0, 0});
    const uint16_t other = AddWithPayload(kPlayer, 3, 0, {});
    const uint16_t elsewhere = AddWithPayload(kOther, 69, 0, {});
    CTrader& player = *g_World.GetTrader(kPlayer);
    const int32_t money = player.m_money;

    g_Letters.RenewMissionLetter(kPlayer, g_Letters.GetCount(), 500, 1);  // missing
    g_Letters.RenewMissionLetter(kPlayer, other, 500, 1);                 // another kind
    g_Letters.RenewMissionLetter(kPlayer, elsewhere, 500, 1);             // another trader's
    EXPECT_EQ(static_cast<int32_t>(player.m_money), money);
    EXPECT_EQ(g_Letters.m_records[elsewhere].m_kind, 69);

    // Read first, so that the unread flag checked below can only come from the renewal.
    g_Letters.MarkRead(kPlayer, location);
    g_World.SetDate(20, 1300);
    g_Letters.RenewMissionLetter(kPlayer, location, 500, 0x3);
    EXPECT_EQ(static_cast<int32_t>(player.m_money), money - 500);
    const CMessage& renewed = g_Letters.m_records[location];
    EXPECT_EQ(renewed.m_kind, 70);
    // The new cells are added to those already revealed: 0x10 | 0x3 = 0x13.
    EXPECT_EQ(renewed.GetPayloadU16(2), 0x13);
    // SetDate counts days from 0, so day 20 of the year is 21 January.
    EXPECT_EQ(renewed.m_day, 21);
    EXPECT_EQ(renewed.m_month & kLetterUnread, kLetterUnread);
    // The renewed letter keeps its index but moves to the front; before, the later added one stood
    // ahead of it.
    EXPECT_EQ(ListOf(kPlayer), (std::vector<uint16_t>{location, other}));
    EXPECT_TRUE(m_messages.empty());
}

// Letters are matched by the coordinates in their payload. A kind 69 letter for the point is
// freed, while a kind 70 one stays in the list and is marked closed; a letter for another point is
// left alone.
TEST_F(LetterTest, ReachingAMissionPointClearsItsLetters) {
    const MissionPoint at = MissionPoints[3];
    // Builds a payload with the cell mask 0x21 at offset 2, x at offset 4 and y at offset 6, low
    // bytes first.
    const auto point = [](const MissionPoint& p) {
        return Payload{0,
                       0,
                       0x21,
                       0,
                       static_cast<uint8_t>(p.x),
                       static_cast<uint8_t>(p.x >> 8),
                       static_cast<uint8_t>(p.y),
                       static_cast<uint8_t>(p.y >> 8)};
    };
    const uint16_t gone = AddWithPayload(kPlayer, 69, 0, point(at));
    const uint16_t closed = AddWithPayload(kPlayer, 70, 0, point(at));
    const uint16_t away = AddWithPayload(kPlayer, 69, 0, point(MissionPoints[4]));
    g_Letters.RemoveMissionTargetLetters(kPlayer, 3);
    EXPECT_EQ(ListOf(kPlayer), (std::vector<uint16_t>{away, closed}));
    EXPECT_EQ(g_Letters.GetFreeHead(), gone);
    EXPECT_EQ(g_Letters.m_records[gone].m_kind, kLetterFree);
    // Closing sets the bits above the nine cells and keeps the revealed ones: 0x0021 | 0xFE00 =
    // 0xFE21.
    EXPECT_EQ(g_Letters.m_records[closed].GetPayloadU16(2), 0xFE21);
    EXPECT_TRUE(g_Letters.HasMissionLetter(g_World.GetTrader(kPlayer)->m_firstLetter));

    // A point number one past the table must remove nothing.
    g_Letters.RemoveMissionTargetLetters(kPlayer, kMissionPointCount);
    EXPECT_EQ(ListOf(kPlayer).size(), 2u);
    g_Letters.Validate();
    EXPECT_TRUE(m_messages.empty());
}

// A request is found by trader, sub-kind and the word at offset 0. Its value is the word at offset
// 4 read as signed, so 0xFFFE comes back as -2, and -1 reports that no letter matched. Taking it
// also frees the letter, so a second try gives -1.
TEST_F(LetterTest, TakingAShipRequestGivesItsValue) {
    const uint16_t other = AddWithPayload(kPlayer, 68, 5, {0x34, 0x12, 0, 0, 0x07, 0, 0, 0});
    const uint16_t wanted = AddWithPayload(kPlayer, 68, 6, {0x34, 0x12, 0, 0, 0xFE, 0xFF, 0, 0});
    EXPECT_EQ(g_Letters.TakeLetter(kPlayer, 6, 0x1235), -1);
    EXPECT_EQ(g_Letters.TakeLetter(kOther, 6, 0x1234), -1);
    EXPECT_EQ(g_Letters.TakeLetter(kPlayer, 6, 0x1234), -2);
    EXPECT_EQ(ListOf(kPlayer), std::vector<uint16_t>{other});
    EXPECT_EQ(g_Letters.GetFreeHead(), wanted);
    EXPECT_EQ(g_Letters.TakeLetter(kPlayer, 6, 0x1234), -1);
}

TEST_F(LetterTest, AMissionCaptainIsCheckedByNameLetterAndShip) {
    uint16_t index = 0;
    // Three entries are taken to reach index 2, which makes the index part of the id below differ
    // from 0.
    for (int i = 0; i < 3; ++i)
        index = g_Fleet.TakeCaptainEntry();
    ASSERT_EQ(index, 2);
    CCaptain& captain = *g_Fleet.GetCaptain(2);
    captain.m_familyName = 0x21;
    captain.m_firstName = 0x43;
    // The id holds the captain's index in the low 16 bits, the family name 0x21 above it and the
    // first name 0x43 in the top byte. Both names must still match the captain at that index,
    // otherwise the result is 1.
    const int32_t id = static_cast<int32_t>(0x43210002u);
    // An id of -1 gives 0 before any captain is involved.
    EXPECT_EQ(g_Letters.CheckShipLetter(kPlayer, -1), 0);
    EXPECT_EQ(g_Letters.CheckShipLetter(kPlayer, static_cast<int32_t>(0x43220002u)), 1);  // another name
    EXPECT_EQ(g_Letters.CheckShipLetter(kPlayer, static_cast<int32_t>(0x4321FFF0u)), 1);  // no such captain
    EXPECT_EQ(g_Letters.CheckShipLetter(kPlayer, id), 1);  // neither letter nor pirate ship

    const uint16_t ship = g_Fleet.TakeShipEntry();
    g_Fleet.m_ships[ship].Init(0);
    g_Fleet.m_ships[ship].m_captain = 2;
    g_Fleet.m_ships[ship].m_state = kShipStatePirate;
    // A pirate ship under this captain is enough for 0, even without a letter.
    EXPECT_EQ(g_Letters.CheckShipLetter(kPlayer, id), 0);

    // The payload repeats the id: the two names, then index 2 as a word. The letter takes
    // precedence over the ship, so its owner now gets 2, while the other trader, who has no such
    // letter, still gets the ship's 0.
    AddWithPayload(kPlayer, 84, 0, {0x21, 0x43, 0x02, 0x00});
    EXPECT_EQ(g_Letters.CheckShipLetter(kPlayer, id), 2);
    EXPECT_EQ(g_Letters.CheckShipLetter(kOther, id), 0);
}

}  // namespace
