// The "Einstellungen" items that change the world: the commands they post (byte for byte, and
// run by the next frame step), the records they write, their enable rules in networked
// sessions, "Mauer fertigstellen", and a client's pirate attack dropped by the LAN host.
#include "DebugFixture.h"

#include <array>
#include <cstring>
#include <functional>

#include "TownMapWriter.h"
#include "common/CommandTypes.h"
#include "common/MessageSink.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "debug/DebugWorldCommands.h"
#include "platform/Net.h"
#include "platform/NetMemory.h"
#include "session/CommandTable.h"
#include "session/LanTestMessages.h"
#include "world/BuildingTypes.h"
#include "world/MessageList.h"
#include "world/WorldChains.h"

namespace {

using namespace debugcommands;
using Bytes = std::array<uint8_t, 20>;

// Lays the five command words out low byte first, so byte n of the result is byte n % 4 of word n
// / 4. Bytes 4 to 7 are therefore p1, and byte 10 is bits 16 to 23 of p2. The expected records
// below are written against these offsets.
Bytes BytesOf(const GameCommand& cmd) {
    Bytes out{};
    const uint32_t words[5] = {cmd.type, cmd.p1, cmd.p2, cmd.p3, cmd.p4};
    for (int i = 0; i < 20; ++i)
        out[size_t(i)] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return out;
}

// Writes v at byte offset at, low byte first, to match BytesOf. The offset may be at most 16, or
// the write would run past the 20 bytes.
void PutU32(Bytes& b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[size_t(at + i)] = static_cast<uint8_t>(v >> (8 * i));
}

class WorldCommands : public DebugJournalTest {
protected:
    // The observer goes first: the tests' observers hold references to local variables and must
    // not be called once those are gone.
    void TearDown() override {
        SetCommandObserver({});
        DebugJournalTest::TearDown();
    }
    // Reads the session's command journal in order, so comparing the result checks the number, the
    // order and the bytes of the posted commands together.
    std::vector<Bytes> Posted() const {
        std::vector<Bytes> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(BytesOf(e.command));
        return out;
    }
    // The first town whose public list holds a house or the warehouse, and that lot.
    static bool TownWithHouse(uint16_t& town, const TownLot*& lot) {
        // The returned pointer leads into g_Towns, so it has to be fetched again whenever the
        // world is rebuilt.
        for (uint16_t t = 0; t < kTownCount; ++t)
            for (uint16_t l : LotChain(g_Towns[t], g_Towns[t].m_publicList))
                if (g_Towns[t].m_lots[l].type >= BT_MERCHANTS_HOUSE &&
                    g_Towns[t].m_lots[l].type <= BT_WAREHOUSE) {
                    town = t;
                    lot = &g_Towns[t].m_lots[l];
                    return true;
                }
        return false;
    }
    // The UI generator's second draw, masked to 0 to 31. It is worked out before the treasure map
    // command runs and compared with the letter's payload afterwards.
    uint16_t m_treasureWord = 0;
    // The head of the town's captain list before the command, which the new captain must link to.
    uint16_t m_captainHead = 0xFFFF;
    // The captain capacity before the command; it must be unchanged when the town number is out of
    // range.
    uint16_t m_captains = 0;

    // A valid ship of the fleet.
    static uint16_t SomeShip() {
        // Takes the first live ship by index. Without one the result is 0xFFFF, which the callers
        // must check before using it as an index.
        for (uint16_t s = 0; s < g_Fleet.GetShipCapacity(); ++s)
            if (g_Fleet.m_ships[s].IsLive())
                return s;
        return 0xFFFF;
    }
};

TEST_F(WorldCommands, PostedCommandsFollowTheRecordLayoutsAndRunInTheNextStep) {
    uint16_t houseTown = 0;
    const TownLot* houseLot = nullptr;
    ASSERT_TRUE(TownWithHouse(houseTown, houseLot));
    const uint16_t ship = SomeShip();
    ASSERT_NE(ship, 0xFFFF);
    // Read once, before the loop rebuilds the world for each case. The expected deadlines hold
    // because every SetUp starts at this same tick.
    const uint32_t tick = g_World.m_tick;

    struct Case {
        const char* name;
        // Written to m_day before the command. It decides what ID_FIRE posts: day 3 gives a fire,
        // day 2 a plague.
        uint8_t day;
        uint16_t town;
        uint16_t ship;
        uint32_t id;
        // Runs after the world is rebuilt and before the expected record is computed, so that
        // record already reflects the changed state.
        std::function<void()> prepare;
        // The expected record, or none.
        std::function<std::vector<Bytes>()> expected;
    };
    // The lambdas refer to houseTown and houseLot by reference and see the lookup made in each
    // pass. The town column is a copy taken here, so each lookup has to find the same town again.
    const Case cases[] = {
        {"fire on the 3rd", 3, houseTown, 0xFFFF, ID_FIRE, [] {},
         [&] {
             Bytes b{};
             b[0] = CMD_START_FIRE;
             PutU32(b, 4, tick + 10);
             b[10] = 20;
             // Together these three bytes form p3: row in the lowest byte, then column, then town;
             // its top byte stays zero.
             b[12] = houseLot->row;
             b[13] = houseLot->column;
             b[14] = static_cast<uint8_t>(houseTown);
             return std::vector<Bytes>{b};
         }},
        {"plague on the 2nd", 2, houseTown, 0xFFFF, ID_FIRE, [] {},
         [&] {
             // The four characters come from the UI's generator.
             CRandom ui = g_UiRandom;
             Bytes b{};
             b[0] = CMD_START_PLAGUE;
             // The draws come from a copy, so the command later gets the same four numbers. Adding
             // 0 to 31 to '1' gives characters from '1' to 'P'.
             for (int i = 0; i < 4; ++i)
                 b[size_t(4 + i)] = static_cast<uint8_t>('1' + (ui.Next() & 31));
             PutU32(b, 8, tick + 7680);
             // Whole-number division: 1999 inhabitants give 49, 2000 give 50. The share is stored
             // as 16 bits, low byte first.
             const uint16_t share = static_cast<uint16_t>(g_Towns[houseTown].m_population / 40);
             b[14] = static_cast<uint8_t>(share);
             b[15] = static_cast<uint8_t>(share >> 8);
             // Also 16 bits wide: when m_dayOfYear is 255 the sum is 256, stored as 0 here and 1
             // in the next byte.
             b[16] = static_cast<uint8_t>(g_World.m_dayOfYear + 1);
             b[17] = static_cast<uint8_t>((g_World.m_dayOfYear + 1) >> 8);
             b[18] = static_cast<uint8_t>(houseTown);
             return std::vector<Bytes>{b};
         }},
        {"no house on an odd day", 5, houseTown, 0xFFFF, ID_FIRE,
         [&] { g_Towns[houseTown].m_publicList = 0xFFFF; }, [] { return std::vector<Bytes>{}; }},
        {"fire for town 20", 3, kTownCount, 0xFFFF, ID_FIRE, [] {}, [] { return std::vector<Bytes>{}; }},
        {"pirate attack on a ship", 1, 0, ship, ID_PIRATE_ATTACK, [] {},
         [&] {
             Bytes b{};
             b[0] = CMD_PIRATE_ATTACK;
             b[4] = static_cast<uint8_t>(ship);
             b[5] = static_cast<uint8_t>(ship >> 8);
             b[6] = 45;
             b[7] = 80;
             // The low half of p2 is 0xFFFF. Byte 10 stays zero, and the 1 below goes into the
             // word's top byte.
             b[8] = b[9] = 0xFF;
             b[11] = 1;
             return std::vector<Bytes>{b};
         }},
        {"pirate attack without a ship", 1, 0, 0xFFFF, ID_PIRATE_ATTACK, [] {},
         [] { return std::vector<Bytes>{}; }},
        {"siege of town 23", 1, 23, 0xFFFF, ID_SIEGE, [] {},
         [] {
             Bytes b{};
             b[0] = CMD_START_SIEGE;
             // Town 23 arrives in the record as 3, twenty less. Unlike ID_FIRE, which posts
             // nothing for town 20, the siege item still posts for a town number past the end.
             b[4] = 3;
             b[8] = 1;
             b[16] = 127;
             return std::vector<Bytes>{b};
         }},
    };
    for (const Case& c : cases) {
        // Gives each case a fresh world and journal, so Posted() holds that case's commands alone.
        // The test framework also calls SetUp before the body and TearDown after it, so both must
        // bear being repeated.
        SetUp();
        // The world is made anew: the lot is looked up again.
        ASSERT_TRUE(TownWithHouse(houseTown, houseLot));
        g_World.m_day = c.day;
        c.prepare();
        // Must come before OnCommand: the plague case copies the UI generator, which the command
        // itself then advances.
        const std::vector<Bytes> expected = c.expected();
        const uint32_t simState = g_SimRandom.State();
        CDebugWnd window;
        window.m_town = c.town;
        window.m_ship = c.ship;
        // The result is true even in the cases that post nothing, so it says that the item was
        // recognised, not that a command went out.
        ASSERT_TRUE(window.OnCommand(c.id)) << c.name;
        EXPECT_EQ(Posted(), expected) << c.name;
        EXPECT_EQ(g_SimRandom.State(), simState) << c.name << ": the simulation's generator is not drawn";
        // The next frame step hands them to the executor.
        std::vector<Bytes> executed;
        // The step may run other commands as well, so only those of the expected type are
        // collected. When nothing is expected, the type looked for is 0xFF.
        SetCommandObserver([&](const GameCommand& cmd) {
            if (CommandTypeOf(cmd) == (expected.empty() ? 0xFFu : expected[0][0]))
                executed.push_back(BytesOf(cmd));
        });
        g_GameSession.RunCommands();
        // Taken off before executed and expected go out of scope, as the observer refers to both.
        SetCommandObserver({});
        EXPECT_EQ(executed, expected) << c.name;
        TearDown();
    }
}

// Kept outside the test so that the two satisfaction helpers and the cases work on the same town.
constexpr uint16_t kTown = 4;
void SetSatisfactions(std::array<int16_t, 4> values) {
    std::copy_n(values.begin(), 4, g_Towns[kTown].m_satisfaction);
}
std::array<int16_t, 4> Satisfactions() {
    std::array<int16_t, 4> out{};
    std::copy_n(g_Towns[kTown].m_satisfaction, 4, out.begin());
    return out;
}

// These items change the world inside OnCommand itself, so each check can run straight after it
// without a frame step, and the journal must stay empty.
TEST_F(WorldCommands, DirectItemsWriteTheirRecordsAndAreOfferedOnlyOutsideNetworkedSessions) {
    // Being constexpr, it can be used in the lambdas below without being captured.
    constexpr uint16_t town = kTown;
    struct Case {
        const char* name;
        uint32_t id;
        uint16_t town;
        std::function<void()> prepare;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"social traders", ID_SOCIAL_TRADERS, town, [] {},
         [] {
             for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
                 EXPECT_EQ(g_World.GetTrader(t)->m_boldness, 0) << t;
         }},
        {"profit traders", ID_PROFIT_TRADERS, town, [] {},
         [] {
             for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
                 EXPECT_EQ(g_World.GetTrader(t)->m_boldness, 255) << t;
         }},
        {"mayor", ID_MAYOR, town, [] {},
         [this] {
             // The office is taken in the player's home town, whichever town the window shows.
             EXPECT_EQ(g_Towns[Player().m_homeTown].m_council.m_mayor, m_player);
             EXPECT_EQ(Player().m_reputation, 1000);
         }},
        {"traveller, unreserved", ID_TRAVELLER, town, [] { g_Towns[0].m_tavern = TownTavern{}; },
         [] {
             // The traveller appears in town 0 although the window is set to town 4.
             const TownTavern& t = g_Towns[0].m_tavern;
             EXPECT_EQ(t.traveller, 255);
             EXPECT_EQ(t.travellerDestination, 9);
             EXPECT_EQ(t.travellerSpare, 0);
             EXPECT_EQ(t.travellerFare, 20);
             EXPECT_EQ(t.travellerDeadline, g_World.m_tick + 3072);
         }},
        {"traveller, reserved", ID_TRAVELLER, town,
         [] {
             g_Towns[0].m_tavern = TownTavern{};
             // Any value other than the default marks the place as taken; the fare still being 0
             // afterwards shows that the command left the record alone.
             g_Towns[0].m_tavern.traveller = 21;
         },
         [] {
             EXPECT_EQ(g_Towns[0].m_tavern.traveller, 21);
             EXPECT_EQ(g_Towns[0].m_tavern.travellerFare, 0);
         }},
        {"captain", ID_CAPTAIN, town,
         [this] {
             m_captainHead = g_Towns[town].m_tavern.captainListHead;
             m_captains = g_Fleet.GetCaptainCapacity();
         },
         [this] {
             const CCaptain* head = g_Fleet.GetCaptain(g_Towns[town].m_tavern.captainListHead);
             ASSERT_NE(head, nullptr);
             EXPECT_EQ(head->m_link, m_captainHead) << "the new captain leads the list";
         }},
        {"captain for town 20", ID_CAPTAIN, kTownCount, [this] { m_captains = g_Fleet.GetCaptainCapacity(); },
         [this] { EXPECT_EQ(g_Fleet.GetCaptainCapacity(), m_captains) << "no captain made"; }},
        {"good life", ID_GOOD_LIFE, town,
         [] {
             // Good life sets a floor of 60: 59 and -30 rise to it, 60 stays, and 75 is kept
             // rather than lowered.
             SetSatisfactions({59, -30, 60, 75});
         },
         [] {
             EXPECT_EQ(Satisfactions(), (std::array<int16_t, 4>{60, 60, 60, 75}));
         }},
        {"bad life", ID_BAD_LIFE, town,
         [] {
             // Bad life is the mirror image, a ceiling of -20: -19 and 40 drop to it, while -30 is
             // already below and stays.
             SetSatisfactions({-30, -19, -20, 40});
         },
         [] {
             EXPECT_EQ(Satisfactions(), (std::array<int16_t, 4>{-30, -20, -20, -20}));
         }},
        {"new weapons", ID_NEW_WEAPONS, town,
         [] {
             // The pieces lie on both sides of 40, which acts as a minimum: 0, 39 and 7 are raised
             // to it, 41 and 100 are kept.
             const uint16_t pieces[6] = {0, 39, 40, 41, 100, 7};
             std::copy_n(pieces, 6, g_Towns[town].m_goods.m_shipWeapons);
         },
         [] {
             const uint16_t* w = g_Towns[town].m_goods.m_shipWeapons;
             EXPECT_EQ(std::vector<uint16_t>(w, w + 6), (std::vector<uint16_t>{40, 40, 40, 41, 100, 40}));
         }},
        {"treasure map", ID_TREASURE_MAP, town,
         [] {
             // A UI generator whose first draw gives 105: above 99, so position 5.
             uint32_t seed = 1;
             // Tries seeds until the low seven bits of the first draw are 105; 105 less 100 gives
             // the position 5.
             while ((CRandom(seed).Next() & 127) != 105)
                 ++seed;
             g_UiRandom.Seed(seed);
         },
         [this] {
             uint16_t found = 0xFFFF;
             // Follows the player's letters from the first one. The limit of 1000 ends the walk
             // should the chain loop, and with several location letters the last one is taken.
             for (uint16_t l = Player().m_firstLetter, n = 0; l != 0xFFFF && n < 1000; ++n) {
                 const CMessage* letter = g_Letters.GetLetter(l);
                 ASSERT_NE(letter, nullptr);
                 if (letter->m_kind == kLetterLocation)
                     found = l;
                 l = letter->m_next;
             }
             ASSERT_NE(found, 0xFFFF);
             const CMessage& letter = *g_Letters.GetLetter(found);
             EXPECT_EQ(letter.m_subKind, kTown);
             EXPECT_EQ(letter.GetPayloadU16(0), 0);
             // This and the next figure belong to position 5, so they depend on the seed chosen in
             // prepare.
             EXPECT_EQ(letter.GetPayloadU16(4), 147);
             EXPECT_EQ(letter.GetPayloadU16(6), 1683);
             EXPECT_EQ(letter.GetPayloadU16(2), m_treasureWord);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.prepare();
        // The treasure map's second draw from the UI's generator.
        CRandom ui = g_UiRandom;
        // Skips the first draw, which picks the position. Working on a copy leaves the real
        // generator untouched for the command.
        ui.Next();
        m_treasureWord = static_cast<uint16_t>(ui.Next() & 31);
        CDebugWnd window;
        window.m_town = c.town;
        // The flag is set just for the question and cleared again before OnCommand, which is to
        // run as in a single-player game.
        g_GameSession.m_flags |= kSessionNetwork;
        EXPECT_FALSE(window.IsCommandEnabled(c.id)) << c.name << " in a networked session";
        g_GameSession.m_flags &= ~kSessionNetwork;
        ASSERT_TRUE(window.OnCommand(c.id)) << c.name;
        c.check();
        EXPECT_TRUE(Posted().empty()) << c.name << " posts nothing";
        TearDown();
    }
    // The posted items stay offered in a networked session.
    CDebugWnd window;
    g_GameSession.m_flags |= kSessionNetwork;
    for (uint32_t id : {ID_FIRE, ID_PIRATE_ATTACK, ID_SIEGE})
        EXPECT_TRUE(window.IsCommandEnabled(id)) << id;
    EXPECT_FALSE(window.IsCommandEnabled(ID_FINISH_WALL));
    g_GameSession.m_flags &= ~kSessionNetwork;
    window.m_town = kTownCount;
    EXPECT_FALSE(window.IsCommandEnabled(ID_FINISH_WALL)) << "no town";
}

TEST_F(WorldCommands, FinishingTheWallOrdersAStageThenBuildsUntilThePendingLotStaysTheSame) {
    struct Executed {
        uint32_t type, p1, p2, p3;
        int pendingType;  // the pending lot's type when the command ran
    };
    std::vector<Executed> executed;
    // Takes the town by value, so the observer stays valid after this call returns; setting it
    // again replaces the town being watched.
    auto observe = [&](uint16_t town) {
        SetCommandObserver([&executed, town](const GameCommand& c) {
            const CTown& t = g_Towns[town];
            // A list head at or beyond the lot capacity means that no lot is pending. The test
            // keeps the index inside m_lots and records -1 instead.
            const int type =
                t.m_pendingWallList < t.GetLotCapacity() ? t.m_lots[t.m_pendingWallList].type : -1;
            executed.push_back({CommandTypeOf(c), c.p1, c.p2, c.p3, type});
        });
    };
    // The demo towns' walls are complete (stage answer 2) with nothing pending: nothing runs.
    CDebugWnd window;
    window.m_town = 4;
    ASSERT_EQ(g_Towns[4].GetWallStage(), 2);
    ASSERT_GE(g_Towns[4].m_pendingWallList, g_Towns[4].GetLotCapacity());
    observe(4);
    ASSERT_TRUE(window.OnCommand(ID_FINISH_WALL));
    // The observer would have been called during OnCommand: this item runs its commands at once
    // rather than leaving them for the next frame step.
    EXPECT_TRUE(executed.empty());

    // A town at stage 0: a wall line of two parts, a gate and a part from entry point 1.
    const uint16_t town = 6;
    CTown& t = g_Towns[town];
    TownMapDrawing d;
    d.ground.assign(9, std::string(24, '.'));
    d.ground[2][2] = 'L';
    d.ground[3][4] = 'L';
    d.ground[4][6] = 'Z';
    d.ground[7][12] = 'L';
    // Clears every point first, so that the drawing contributes no positions besides the entry
    // points set below.
    for (TownPoint& p : d.points)
        p = TownPoint{0, 0};
    t.m_lotMap = DrawTownMap(d);
    // Entry point 1 lies on the first wall part drawn above, at 2, 2.
    t.m_lotMap.m_entryPoints[1] = TownPoint{2, 2};
    t.m_lotMap.m_entryPoints[2] = TownPoint{2, 2};
    ASSERT_EQ(t.GetWallStage(), 0);
    window.m_town = town;
    observe(town);
    auto checkBuildOrders = [&](size_t from) {
        for (size_t i = from; i < executed.size(); ++i) {
            const Executed& e = executed[i];
            EXPECT_EQ(e.type, uint32_t(CMD_PLACE_BUILDING_ORDERS)) << i;
            EXPECT_EQ(e.p1, town) << i;
            EXPECT_EQ(e.p2, town) << i;
            // p3 tells the kinds of lot apart: 0 when a wall part is pending, 1 for the gate.
            EXPECT_EQ(e.p3, e.pendingType != BT_TOWN_WALL ? 1u : 0u) << i;
        }
    };
    // A besieged town builds nothing: the stage is ordered, the first build order leaves the
    // pending lot as it was, and the loop ends.
    t.m_stateFlags |= TSF_SIEGE;
    ASSERT_TRUE(window.OnCommand(ID_FINISH_WALL));
    // One stage order and one build order. The siege keeps the second from changing the pending
    // lot, which is the loop's sign to stop.
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[0].type, uint32_t(CMD_BUILD_WALL_STAGE));
    EXPECT_EQ(executed[0].p1, 1u);
    EXPECT_EQ(executed[0].p2, town);
    checkBuildOrders(1);
    ASSERT_LT(t.m_pendingWallList, t.GetLotCapacity());
    EXPECT_EQ(t.m_goods.m_stock[GOOD_TILES] & 0xFFFF, 0xFFFF) << "the stocks are topped up before each order";

    // Without the siege the pending stage (no new order) is built lot by lot to its end.
    t.m_stateFlags &= ~TSF_SIEGE;
    // Emptied so that index 0 is the first build order; the stage ordered during the siege is
    // still pending and is not ordered again.
    executed.clear();
    ASSERT_TRUE(window.OnCommand(ID_FINISH_WALL));
    EXPECT_EQ(executed.size(), 4u) << "two parts, a gate and a part";
    checkBuildOrders(0);
    EXPECT_GE(t.m_pendingWallList, t.GetLotCapacity());
    EXPECT_TRUE(Posted().empty());
}

// A client's pirate attack goes to its host like any command of the client, and the host's relay
// drops it: pirate attacks are the host's to decide.
TEST_F(WorldCommands, AClientsPirateAttackIsDroppedByTheHost) {
    const uint16_t ship = SomeShip();
    ASSERT_NE(ship, 0xFFFF);
    // What the debug window of a client posts.
    CDebugWnd window;
    window.m_ship = ship;
    // The item is used under the networked flag as on a client, and the flag is cleared before the
    // host session is set up.
    g_GameSession.m_flags |= kSessionNetwork;
    ASSERT_TRUE(window.OnCommand(ID_PIRATE_ATTACK));
    g_GameSession.m_flags &= ~kSessionNetwork;
    ASSERT_EQ(g_GameSession.GetCommandJournal().size(), 1u);
    const GameCommand attack = g_GameSession.GetCommandJournal()[0].command;

    // Empties the in-memory network, so that no message from earlier use reaches this host.
    kvplat::NetMemReset();
    kvplat::NetSettings settings;
    settings.transport = kvplat::NetTransport::Memory;
    kvplat::NetSetSettings(settings);
    std::vector<std::string> messages;
    // The receiver refers to the local messages list, so the previous one has to be put back
    // before this test returns.
    const MessageReceiver previous = SetMessageReceiver([&](const std::string& m) { messages.push_back(m); });
    {
        CGameSession host;
        // Set before hosting starts: the test drives the network itself through NetworkPass, so
        // each message is handled at a known point.
        host.m_networkThreadOff = true;
        ASSERT_EQ(host.StartHost(8, true, "harbour"), 1u);
        const std::vector<uint8_t> join = JoinData();
        const kvplat::NetMemPeer peer =
            kvplat::NetMemRequestJoin(join.data(), static_cast<uint32_t>(join.size()));
        host.NetworkPass();
        auto send = [&](std::vector<GameCommand> cmds) {
            const std::vector<uint8_t> m = ClientMessage(std::move(cmds));
            ASSERT_TRUE(kvplat::NetMemSend(peer, m.data(), static_cast<uint32_t>(m.size())));
        };
        send({GameCommand(CMD_BROADCAST_LOBBY)});
        host.NetworkPass();
        std::vector<uint8_t> m;
        // Drains what the join and the lobby command produced, so that the count below covers the
        // relay of the next message alone.
        while (kvplat::NetMemReceive(peer, &m)) {
        }
        // The attack and a command a client may send: only the second is relayed.
        send({attack, GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, 1, 0xFFFFFFFF)});
        host.NetworkPass();
        std::vector<uint32_t> relayed;
        while (kvplat::NetMemReceive(peer, &m)) {
            ByteReader r(m);
            // After 14 bytes comes the record count. A count with its top bit set is not read as a
            // list. Each record takes 20 bytes: the type word, whose low byte is kept, and 16
            // bytes of parameters.
            r.Skip(14);
            const uint16_t count = r.U16();
            for (uint32_t i = 0; i < count && !(count & 0x8000) && r.Ok(); ++i) {
                relayed.push_back(r.U32() & 0xFF);
                r.Skip(16);
            }
        }
        EXPECT_EQ(relayed, std::vector<uint32_t>{CMD_SET_SPEED});
        host.CloseNetwork();
    }
    SetMessageReceiver(previous);
    kvplat::NetMemReset();
    // The attack posted by the window is still waiting in the global session; this step runs it.
    g_GameSession.RunCommands();
}

}  // namespace
