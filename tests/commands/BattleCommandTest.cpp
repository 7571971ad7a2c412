// The fight commands on the fleet's and the towns' side: a siege, the plunder
// of a town and its shares, the capture of a ship, a sea battle by command, and who may give
// them.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "CommandFixture.h"
#include "battle/TownSiege.h"
#include "fleet/BattleCommands.h"
#include "fleet/ScriptedBattles.h"
#include "fleet/SeaBattleRecords.h"
#include "world/BuildingTypes.h"
#include "world/MessageList.h"
#include "world/ShipValue.h"

namespace {

// The records of the type in due order.
std::vector<EventRecord> Records(uint16_t type) {
    std::vector<EventRecord> out;
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
        if (g_EventQueue.m_records[i].m_type == type)
            out.push_back(g_EventQueue.m_records[i]);
    return out;
}

// The kinds of the trader's letters (trader below 0: the chronicle), newest first.
std::vector<uint8_t> LetterKinds(int trader) {
    std::vector<uint8_t> out;
    const uint16_t head =
        trader < 0 ? g_Letters.GetChronicleHead() : g_World.GetTrader(trader)->m_firstLetter;
    for (uint16_t i : g_Letters.Chain(head))
        out.push_back(g_Letters.GetLetter(i)->m_kind);
    return out;
}

class BattleCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Views().seaBattles = &m_battles;
    }
    // A pirate ship (in no band) with a captain.
    static uint16_t AddPirate(uint8_t cls = SHIP_CRAYER) {
        const uint16_t i = AddShip(kNone8, kTown, 60000, cls);
        Ship(i).m_state = kShipStatePirate;
        Ship(i).m_captain = g_Fleet.CreateCaptain(1);
        return i;
    }

    ScriptedBattles m_battles;
};

// A pirate beside a ship at sea: its captain takes the names of the command, and the mission's
// register learns the names and the captain's index; without a pirate (the ship lies in port)
// the register reads -2.
TEST_F(BattleCommandTest, APirateBesideAShipAnswersInTheMissionsRegister) {
    const uint16_t ship = AddShip(kPlayer, kTown);
    EventRecord* mission = g_EventQueue.Schedule(g_World.GetTick() + 1000, EREIGNIS_MISSION);
    ASSERT_NE(mission, nullptr);
    const uint16_t record = g_EventQueue.IndexOf(mission);
    ASSERT_TRUE(g_EventQueue.AllocateRegisters(record, 4));

    GameCommand inPort(CMD_PIRATE_ATTACK, Bytes(static_cast<uint8_t>(ship), 0, 5, 6),
                       Bytes(static_cast<uint8_t>(record), 0, 2, 1));
    EXPECT_FALSE(ExecuteCommand(inPort).IsDone());
    EXPECT_EQ((*g_EventQueue.GetRegisters(record))[2], 0xFFFFFFFEu);

    Ship(ship).m_state = kShipStateAtSea;
    Ship(ship).m_currentTown = kNone8;
    Ship(ship).m_x = 900 << 16;
    g_Fleet.PutOnSeaList(ship);
    GameCommand atSea(CMD_PIRATE_ATTACK, Bytes(static_cast<uint8_t>(ship), 0, 5, 6),
                      Bytes(static_cast<uint8_t>(record), 0, 3, 1));
    ASSERT_TRUE(ExecuteCommand(atSea).IsDone());
    const uint16_t pirate = g_Fleet.m_bands.at(0).m_firstShip;
    ASSERT_TRUE(g_Fleet.GetLiveShip(pirate));
    EXPECT_EQ(Ship(pirate).m_x, 900 << 16);
    const uint16_t captain = Ship(pirate).m_captain;
    ASSERT_NE(g_Fleet.GetCaptain(captain), nullptr);
    EXPECT_EQ(g_Fleet.m_captains[captain].m_firstName, 5);
    EXPECT_EQ(g_Fleet.m_captains[captain].m_familyName, 6);
    EXPECT_EQ((*g_EventQueue.GetRegisters(record))[3], (5u * 256 + 6) * 65536 + captain);
    // A register beyond the mission's count is left alone.
    GameCommand beyond(CMD_PIRATE_ATTACK, Bytes(static_cast<uint8_t>(ship), 0, 5, 6),
                       Bytes(static_cast<uint8_t>(record), 0, 4, 1));
    EXPECT_TRUE(ExecuteCommand(beyond).IsDone());
    EXPECT_EQ(g_EventQueue.GetRegisters(record)->size(), 4u);
}

// The parameters are bytes: 0x1234 is strength 0x34; a composition above 2 starts nothing.
TEST_F(BattleCommandTest, ASiegeStartsOnlyForATownAndAKnownComposition) {
    const std::vector<std::tuple<uint32_t, uint32_t, bool>> cases = {
        {7, 0, true}, {7, 2, true}, {7, 3, false}, {7, 0x103, false}, {19, 1, true}, {20, 1, false}};
    for (uint8_t t : {7, 19}) {
        CTown& town = g_Towns[t];
        town.m_population = 1000;
        town.AddLotAtHead(town.m_wallList, 60, 120, static_cast<uint8_t>(255 - town.GetWallStage()),
                          BT_TOWN_GATE_A, 0, 0);
    }
    for (const auto& [town, composition, starts] : cases) {
        InitTownSieges();
        GameCommand cmd(CMD_START_SIEGE, town, 0x1234, composition, 0x5678);
        EXPECT_EQ(ExecuteCommand(cmd).IsDone(), starts) << town << "," << composition;
        if (town < kTownCount) {
            EXPECT_EQ(g_TownSieges[town].IsRunning(), starts) << town << "," << composition;
        }
    }
    InitTownSieges();
}

// An office owner's share by company value: integer arithmetic in 64 bits, no share below 0
// (a negative company value would make the owner be paid) and none from a zero divisor.
TEST(PlunderShareTest, SharesByCompanyValue) {
    const std::vector<std::tuple<int32_t, int64_t, int32_t>> cases = {
        {0, 12345, 1200},           // (10 x sum + 5000) / 10000 x 100
        {100000, 10000, 6400},      // 35 + 19 + 10
        {-100000, 60000, 0},        // the divisor is 0: only (c mod 21) + 10 = -9 is left
        {-50000, 60000, 0},         // -70 - 20 + 10
        {-20, 60000, 0},            // 0 - 20 + 10
        {-21, 60000, 6000},         // 0 + 0 + 10
        {2000000000, 65000, 54600}  // 69 + 5 + 10; 70 x c needs 64 bits
    };
    for (const auto& [value, sum, share] : cases)
        EXPECT_EQ(PlunderShare(value, sum), share) << value;
}

// A plunder of more than 65,000 in a town of 37 poor citizens is taken as 55,000. The computer
// owner pays its share at once; the human owner is written to and owes the share as a loan
// from the citizens, due in 20 days; the chronicle tells of the plunder.
TEST_F(BattleCommandTest, APlunderSharedByTheTownsOfficeOwners) {
    g_Towns[kTown].m_citizens[CITIZENS_POOR] = 37;
    AddKontor(kPlayer, kTown);
    AddKontor(kRival, kTown);
    Trader(kRival).m_flags = 1;  // a computer trader
    Trader(kRival).m_companyValue = 0;
    Trader(kPlayer).m_companyValue = 0;
    const int32_t rivalMoney = Trader(kRival).m_money;
    const uint32_t now = g_World.GetTick();

    GameCommand cmd(CMD_PLUNDER_TOWN, 70000, Halves(11, 12), Halves(13, 14), kTown);
    ASSERT_TRUE(ExecuteCommand(cmd).IsDone());

    const int32_t share = 100 * ((10 * 55000 + 5000) / 10000);  // 5,500
    EXPECT_EQ(int32_t{Trader(kRival).m_money}, rivalMoney - share);
    EXPECT_EQ(LetterKinds(kPlayer), (std::vector<uint8_t>{55}));
    EXPECT_EQ(g_Letters.GetLetter(Trader(kPlayer).m_firstLetter)->GetPayloadU32(0),
              static_cast<uint32_t>(share));
    const std::vector<EventRecord> loans = Records(EREIGNIS_KREDITE);
    ASSERT_EQ(loans.size(), 1u);
    EXPECT_EQ(loans[0].m_due, now + 5120);
    EXPECT_EQ(loans[0].U16(kLoanAmountAt), share);
    EXPECT_EQ(loans[0].U16(kLoanToRepayAt), share);
    EXPECT_EQ(loans[0].U8(kLoanLenderAt), kLoanCitizens);
    EXPECT_EQ(loans[0].U8(kLoanBorrowerAt), kPlayer);
    EXPECT_EQ(loans[0].U32(kLoanTickAt) & 0xFF, kTown);
    auto plunderNews = [] {
        const std::vector<uint8_t> kinds = LetterKinds(-1);
        return std::count(kinds.begin(), kinds.end(), uint8_t{56});
    };
    EXPECT_EQ(plunderNews(), 1);
    EXPECT_EQ(g_Letters.GetLetter(g_Letters.GetChronicleHead())->GetPayloadU16(0), 13);

    // Without the chronicle's value no chronicle letter; a town of 20 or more is refused.
    GameCommand quiet(CMD_PLUNDER_TOWN, 100, Halves(11, 12), Halves(0, 14), kTown);
    ExecuteCommand(quiet);
    EXPECT_EQ(plunderNews(), 1);
    GameCommand nowhere(CMD_PLUNDER_TOWN, 100, 0, 0, 20);
    EXPECT_FALSE(ExecuteCommand(nowhere).IsDone());
}

// A crayer of the player in its battle convoy captures the leader of a rival's convoy (a cog):
// the convoy gets a new leader, the ship changes owner, list and convoy, and the crews are
// shared by the class factors 8 and 10.
TEST_F(BattleCommandTest, CapturingAConvoyLeaderGivesTheConvoyANewLeader) {
    const uint16_t captor = AddShip(kPlayer, kTown);
    const uint16_t own = AddConvoy(kPlayer, kTown, {captor});
    Convoy(own).m_destTown = 9;
    const uint16_t leader = AddShip(kRival, kTown, 60000, SHIP_COG);
    const uint16_t member = AddShip(kRival, kTown);
    const uint16_t rivals = AddConvoy(kRival, kTown, {leader, member});
    Ship(captor).m_crew = 30;
    Ship(leader).m_crew = 6;
    Trader(kRival).m_shipCount = 2;
    Trader(kRival).m_usableShips = 2;
    Trader(kRival).m_fightFame = 0;
    Trader(kPlayer).m_penalty = 0x7F00;

    GameCommand cmd(CMD_CAPTURE_SHIP, captor, leader);
    ASSERT_TRUE(ExecuteCommand(cmd).IsDone());

    EXPECT_EQ(Convoy(rivals).m_leader, member);
    EXPECT_EQ(Convoy(rivals).m_firstMember, member);
    const CShip& s = Ship(leader);
    EXPECT_EQ(s.m_owner, kPlayer);
    EXPECT_EQ(s.m_convoy, own);
    EXPECT_EQ(Convoy(own).m_firstMember, leader);
    EXPECT_EQ(s.m_nextInList, captor);
    EXPECT_EQ(s.m_state, kShipStateAttackingTown);
    EXPECT_EQ(s.m_destTown, 9);
    EXPECT_EQ(Trader(kPlayer).m_firstShip, leader);
    EXPECT_EQ(Trader(kRival).m_firstShip, member);
    EXPECT_EQ(Trader(kRival).m_shipCount, 1);
    EXPECT_EQ(Trader(kRival).m_usableShips, 1);
    EXPECT_EQ(Trader(kRival).m_fightFame, 0);
    EXPECT_EQ(Trader(kPlayer).m_penalty, 0x7FFF);
    EXPECT_EQ(Trader(kPlayer).m_fightFame, 1);
    EXPECT_EQ(s.m_crew, 36 * 10 / 18);
    EXPECT_EQ(Ship(captor).m_crew, 36 - 36 * 10 / 18);

    // Two ships of one owner, or a ship outside a battle convoy, change nothing.
    const uint64_t before = Digest();
    GameCommand same(CMD_CAPTURE_SHIP, captor, leader);
    EXPECT_FALSE(ExecuteCommand(same).IsDone());
    GameCommand outside(CMD_CAPTURE_SHIP, member, AddShip(kPlayer, kTown));
    const uint64_t withShip = Digest();
    EXPECT_NE(withShip, before);
    EXPECT_FALSE(ExecuteCommand(outside).IsDone());
    EXPECT_EQ(Digest(), withShip);
}

// A pirate captured by a trader: its sponsor (a trader below the trader count) is accused,
// the captor hears of the captain, who is released.
TEST_F(BattleCommandTest, ACapturedPirateBringsItsSponsorToCourt) {
    for (const auto& [sponsor, accused] :
         std::vector<std::pair<uint8_t, bool>>{{kRival, true}, {200, false}}) {
        SetUp();
        const uint16_t captor = AddShip(kPlayer, kTown);
        AddConvoy(kPlayer, kTown, {captor});
        const uint16_t pirate = AddPirate();
        AddConvoy(kNone8, kTown, {pirate});
        g_Fleet.m_bands.resize(1);
        g_Fleet.m_bands[0].m_firstShip = pirate;
        Ship(pirate).m_formerOwner = sponsor;
        Ship(pirate).m_nameIndex = 77;
        const uint16_t captain = Ship(pirate).m_captain;
        const uint32_t now = g_World.GetTick();

        GameCommand cmd(CMD_CAPTURE_SHIP, captor, pirate);
        ASSERT_TRUE(ExecuteCommand(cmd).IsDone());

        const std::vector<EventRecord> accusations = Records(EREIGNIS_ANKLAGE);
        ASSERT_EQ(accusations.size(), accused ? 1u : 0u) << int{sponsor};
        if (accused) {
            EXPECT_EQ(accusations[0].m_due, now + 768);
            EXPECT_EQ(accusations[0].U8(kAccusedAt), kRival);
            EXPECT_EQ(accusations[0].U8(kOtherPartyAt), kPlayer);
            EXPECT_EQ(accusations[0].U8(kChargeAt), 4);
            EXPECT_EQ(accusations[0].U16(kDeedShipNameAt), 77);
            EXPECT_EQ(Ship(pirate).m_formerOwner, kNone8);
        }
        EXPECT_EQ(g_Fleet.m_bands[0].m_firstShip, kNone16);
        EXPECT_EQ(Ship(pirate).m_owner, kPlayer);
        EXPECT_EQ(Ship(pirate).m_captain, kNone16);
        ASSERT_EQ(LetterKinds(kPlayer), (std::vector<uint8_t>{84}));
        const CMessage& letter = *g_Letters.GetLetter(Trader(kPlayer).m_firstLetter);
        EXPECT_EQ(letter.GetPayloadU16(2), captain);
        EXPECT_EQ(letter.GetPayloadU16(4), captor);
        TearDown();
    }
}

// A pirate captures a trader's ship: the sponsor of the pirate convoy's leader earns 65 % of
// the ship's worth when the leader has a captain; no sponsor, or an index that is no trader,
// pays nobody.
TEST_F(BattleCommandTest, APiratesSponsorEarnsAPartOfThePrize) {
    for (const auto& [sponsor, paid] :
         std::vector<std::pair<uint8_t, bool>>{{kRival, true}, {kNone8, false}, {200, false}}) {
        SetUp();
        const uint16_t pirate = AddPirate();
        AddConvoy(kNone8, kTown, {pirate});
        g_Fleet.m_bands.resize(1);
        g_Fleet.m_bands[0].m_firstShip = pirate;
        Ship(pirate).m_formerOwner = sponsor;
        const uint16_t prey = AddShip(kPlayer, kTown);
        AddConvoy(kPlayer, kTown, {prey});
        Ship(prey).m_cargo[GOOD_SALT] = 1000;
        const int64_t worth =
            EstimateShipValue(0, prey) + static_cast<int64_t>(1000 * g_GoodBasePrice[GOOD_SALT]);
        const int64_t money = int32_t{Trader(kRival).m_money};

        GameCommand cmd(CMD_CAPTURE_SHIP, pirate, prey);
        ASSERT_TRUE(ExecuteCommand(cmd).IsDone());

        const int64_t prize = std::min<int64_t>(worth * 65 / 100, 60000);
        EXPECT_EQ(int32_t{Trader(kRival).m_money}, money + (paid ? prize : 0)) << int{sponsor};
        EXPECT_EQ(LetterKinds(kRival), paid ? std::vector<uint8_t>{48} : std::vector<uint8_t>{});
        EXPECT_EQ(Trader(kRival).m_penalty, paid ? 65 : 0);
        EXPECT_EQ(Ship(prey).m_owner, kNone8);
        EXPECT_EQ(Ship(prey).m_state, kShipStatePirate);
        EXPECT_EQ(g_Fleet.m_bands[0].m_firstShip, prey);
        TearDown();
    }
}

TEST_F(BattleCommandTest, ASeaBattleByCommandNeedsAFreeSlot) {
    const uint16_t a = AddShip(kPlayer, kTown);
    const uint16_t b = AddShip(kRival, kTown);
    for (uint16_t s : {a, b}) {
        Ship(s).m_state = kShipStateAtSea;
        Ship(s).m_currentTown = kNone8;
        g_Fleet.PutOnSeaList(s);
    }
    m_battles.freeSlots = 0;
    const uint64_t before = Digest();
    GameCommand refused(CMD_START_SEA_BATTLE, a, b);
    EXPECT_FALSE(ExecuteCommand(refused).IsDone());
    EXPECT_EQ(Digest(), before);

    m_battles.freeSlots = 1;
    GameCommand cmd(CMD_START_SEA_BATTLE, a, b);
    EXPECT_TRUE(ExecuteCommand(cmd).IsDone());
    ASSERT_EQ(m_battles.battles.size(), 1u);
    EXPECT_EQ(m_battles.battles[0].shipA, a);
    EXPECT_EQ(m_battles.battles[0].shipB, b);
}

// The fight commands come only from the host.
TEST_F(BattleCommandTest, OnlyTheHostGivesTheFightCommands) {
    const uint16_t own = AddShip(kPlayer, kTown);
    for (uint32_t type :
         {CMD_PIRATE_ATTACK, CMD_START_SIEGE, CMD_PLUNDER_TOWN, CMD_CAPTURE_SHIP, CMD_START_SEA_BATTLE}) {
        GameCommand fromClient(type, own, own);
        StampCommand(fromClient, 2, kPlayer);
        EXPECT_FALSE(PeerMayRun(fromClient)) << type;
        GameCommand fromHost(type, own, own);
        StampCommand(fromHost, 0, kPlayer);
        EXPECT_TRUE(PeerMayRun(fromHost)) << type;
    }
}

}  // namespace
