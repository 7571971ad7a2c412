// The battle at a town: its set-up from the town's port towers and harbour guard, the defence
// positions' fire and damage, the fleeing guard, the outcomes decided at once, the plunder and
// the saved record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SeaBattleWorld.h"
#include "battle/Salvo.h"
#include "battle/TownAttackBattle.h"
#include "common/CommandTypes.h"
#include "fleet/EventQueue.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 3;
const ShipFit kArmed{.weapons = {{0, 0}, {2, 0}}};

class TownAttack : public SeaBattleWorldTest {
protected:
    void SetUp() override {
        SeaBattleWorldTest::SetUp();
        g_Towns[kTown].m_wallList = kNone16;
        g_Towns[kTown].m_harbourGuardShip = kNone16;
    }

    // Port towers at lot cells (10 + i, 20 + 2i); the wall list walks them last first.
    void PortTowers(int n) {
        CTown& t = g_Towns[kTown];
        for (int i = 0; i < n; ++i)
            ASSERT_NE(t.AddLotAtHead(t.m_wallList, 10 + i, 20 + 2 * i, 255, BT_PORT_TOWER, 0, 0), kNone16);
    }
    uint16_t Guard(uint8_t owner, const ShipFit& fit = kArmed) {
        const uint16_t s = Ship(owner, fit);
        g_Towns[kTown].m_harbourGuardShip = s;
        return s;
    }
    // The attacker's ship in a one-ship convoy, as the fleet hands it over.
    uint16_t Attacker(uint8_t owner, const ShipFit& fit = kArmed) {
        const uint16_t s = ShipAt(owner, 900, 900, fit);
        AttackingConvoy({s});
        return s;
    }
    uint16_t AttackingConvoy(std::initializer_list<uint16_t> ships) {
        const uint16_t c = Convoy(ships);
        g_Fleet.m_convoys[c].m_state = kShipStateAttackingTown;
        return c;
    }
    CTownAttackBattle& Attack(uint16_t ship) {
        m_slot = g_SeaBattleList.CreateTownAttackBattle();
        EXPECT_GE(m_slot, 0);
        g_SeaBattleList.StartTownAttack(m_slot, ship, kTown);
        return static_cast<CTownAttackBattle&>(BattleIn(m_slot));
    }
    // A participant standing still at a point of the plane.
    static void Park(CBattleShip& ship, int32_t x, int32_t y) {
        ship.m_x = x << 16;
        ship.m_y = y << 16;
        ship.m_vx = ship.m_vy = 0;
    }
    static int UsedSalvos(const CSeaBattle& b) {
        int n = 0;
        for (int i = 0; i < CSeaBattle::kSalvoCount; ++i)
            n += b.IsSalvoUsed(i) ? 1 : 0;
        return n;
    }

    int m_slot = -1;
};

TEST_F(TownAttack, ThreePortTowersFillThreePositionsAndTheFourthStaysEmpty) {
    PortTowers(3);
    const uint16_t a = Attacker(Trader(false));
    CTownAttackBattle& b = Attack(a);
    ASSERT_EQ(b.m_ended, 0);
    EXPECT_TRUE(g_Towns[kTown].m_stateFlags & TSF_PIRATES);
    EXPECT_EQ(b.m_entryTrader[1], CSeaBattle::kNoTrader);
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const int i = 2 - j;  // the last tower added heads the list
        EXPECT_EQ(b.m_batteryLevel[j], 10);
        EXPECT_EQ(b.m_batteryStrength[j], 196000);
        EXPECT_EQ(b.m_batteryRow[j], 10 + i);
        EXPECT_EQ(b.m_batteryColumn[j], 20 + 2 * i);
        EXPECT_EQ(b.m_batteryX[j], (10 + i) * 34 + 17);  // an even lot column: no half step
        EXPECT_EQ(b.m_batteryY[j], (20 + 2 * i) * 17 - 34);
        ASSERT_TRUE(b.IsBoxInUse(b.m_batteryBox[j]));
        EXPECT_EQ(b.m_boxKind[b.m_batteryBox[j]], CTownAttackBattle::kBoxBattery);
    }
    EXPECT_EQ(b.m_batteryLevel[3], 0);
    EXPECT_EQ(b.m_batteryX[3], -1);
    EXPECT_EQ(b.m_batteryStrength[3], 0);
    EXPECT_FALSE(b.IsBoxInUse(b.m_batteryBox[3]));

    // The empty position never fires, even at a ship right beside its place.
    Park(*b.GetShip(0), 0, 0);
    b.m_fastMode = 0;
    b.FireBattery(3);
    EXPECT_EQ(UsedSalvos(b), 0);
    EXPECT_EQ(b.m_batteryReload[3], 0);
}

TEST_F(TownAttack, TwoSalvosOfHalfTheStrengthDestroyATowerAndSetItsLotOnFire) {
    PortTowers(2);
    CTownAttackBattle& b = Attack(Attacker(Trader(false)));
    const uint16_t box = b.m_batteryBox[0];
    b.m_lastEventKind = 0;
    EXPECT_EQ(b.DamageBattery(0, 98000), 98000);
    EXPECT_EQ(b.m_lastEventKind, 0);
    EXPECT_EQ(b.DamageBattery(0, 98000), 0);
    EXPECT_EQ(b.m_batteryStrength[0], 0);
    EXPECT_EQ(b.m_batteryX[0], -1);
    EXPECT_FALSE(b.IsBoxInUse(box));
    EXPECT_EQ(b.m_lastEventKind, 1);
    int fires = 0;
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& r = *g_EventQueue.GetRecord(i);
        if (r.m_type != EREIGNIS_TURMFEUER)
            continue;
        ++fires;
        EXPECT_EQ(r.U16(8), 0xFFFF);
        EXPECT_EQ(r.U16(12), b.m_batteryRow[0]);
        EXPECT_EQ(r.U16(14), b.m_batteryColumn[0]);
        EXPECT_EQ(r.U8(16), kTown);
        EXPECT_EQ(r.U8(17), 1);
    }
    EXPECT_EQ(fires, 1);
    // A destroyed position takes no further damage and schedules nothing more.
    EXPECT_EQ(b.DamageBattery(0, 5), 0);
    EXPECT_EQ(b.m_batteryStrength[1], 196000);
}

TEST_F(TownAttack, ADefencePositionHitsByDistanceAndNotBeyond720Units) {
    PortTowers(1);
    CTownAttackBattle& b = Attack(Attacker(Trader(false), ShipFit{.hull = 20000, .maxHull = 20000}));
    ASSERT_EQ(b.m_fastMode, 1);
    CBattleShip& target = *b.GetShip(0);
    struct Case {
        int32_t dx, dy;
        int32_t hullAfter;
        uint8_t reloadAfter;
    };
    // 400 units: D = 900 - 900 x 400 / 720 = 400, hull damage 28 x 400, applied at once in fast
    // mode; 721 units (square distance above 518400) is out of reach.
    const Case cases[] = {{400, 0, 20000 - 11200, 150},
                          {0, -400, 20000 - 11200, 150},
                          {721, 0, 20000, 0},
                          {510, 510, 20000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx * 10000 + c.dy);
        target.Ship().m_hull = 20000;
        b.m_batteryReload[0] = 0;
        Park(target, b.m_batteryX[0] + c.dx, b.m_batteryY[0] + c.dy);
        b.FireBattery(0);
        EXPECT_EQ(target.Ship().m_hull, c.hullAfter);
        EXPECT_EQ(b.m_batteryReload[0], c.reloadAfter);
    }
}

TEST_F(TownAttack, AReloadOf150RunsOutAfterTenFastSteps) {
    PortTowers(1);
    CTownAttackBattle& b = Attack(Attacker(Trader(false)));
    Park(*b.GetShip(0), b.m_batteryX[0] + 2000, b.m_batteryY[0]);  // out of reach
    b.m_batteryReload[0] = 150;
    std::vector<int> seen;
    for (int step = 0; step < 10; ++step) {
        b.FireBattery(0);
        seen.push_back(b.m_batteryReload[0]);
    }
    EXPECT_EQ(seen, (std::vector<int>{134, 118, 102, 86, 70, 54, 38, 22, 6, 0}));
}

TEST_F(TownAttack, ANormalShotIsASalvoFromBesideThePosition) {
    PortTowers(1);
    CTownAttackBattle& b = Attack(Attacker(Trader(false)));
    b.m_fastMode = 0;
    Park(*b.GetShip(0), b.m_batteryX[0] - 300, b.m_batteryY[0] + 100);
    b.FireBattery(0);
    ASSERT_EQ(UsedSalvos(b), 1);
    const CSalvo& salvo = *b.m_salvos[0];
    EXPECT_EQ(salvo.m_aimX, b.m_batteryX[0] - 300);
    EXPECT_EQ(salvo.m_aimY, b.m_batteryY[0] + 100);
    EXPECT_EQ(salvo.m_projectileCount, 1);
    EXPECT_EQ(salvo.m_launchHeight, CSalvo::kHeightTower);
    EXPECT_EQ(b.m_batteryReload[0], 150);
    // With every salvo entry taken the position holds its fire and tries again next step.
    for (int i = 1; i < CSeaBattle::kSalvoCount; ++i)
        b.m_salvoUsed[i >> 5] |= uint32_t{1} << (i & 31);
    b.m_batteryReload[0] = 0;
    b.FireBattery(0);
    EXPECT_EQ(b.m_batteryReload[0], 0);
    for (uint32_t& word : b.m_salvoUsed)
        word = 0;
    b.m_salvoUsed[0] = 1;
}

TEST_F(TownAttack, TheGuardFleesWhileATowerStandsAndTheBattleGoesOn) {
    PortTowers(1);
    const uint8_t defender = Trader(true);
    m_session.m_currentPlayer = defender;
    Guard(defender);
    CTownAttackBattle& b = Attack(Attacker(Trader(false)));
    ASSERT_EQ(b.m_entryTrader[1], defender);
    ASSERT_EQ(b.m_sideShipCount[1], 1);
    b.SetPlayerDecision(defender, 0);  // the defender takes command
    ASSERT_EQ(b.m_entryComputer[1], 0);
    const uint8_t guardSlot = b.m_sideBHead;
    b.GetShip(guardSlot)->m_flags |= BSF_LEFT;
    b.m_lastEventKind = 0;
    b.m_lastEventSlot = guardSlot;
    g_SeaBattleList.m_shownBattle = static_cast<uint8_t>(m_slot);
    b.Step(1);
    EXPECT_EQ(b.m_lastEventKind, 1);
    EXPECT_NE(b.m_messageText.find("You fled with your outrigger and left the town to its fate."),
              std::string::npos);
    EXPECT_EQ(b.m_messageCountdown, 250);
    EXPECT_EQ(b.m_ended, 0);
}

TEST_F(TownAttack, OutcomesDecidedAtTheStart) {
    // A town with neither an armed guard nor a tower is plundered at once; an attacker without
    // a ship of its own to fight leaves the defence standing.
    g_World.m_tick = 100 * 256;
    g_Towns[kTown].m_citizens[CITIZENS_POOR] = 2000;
    g_Towns[kTown].m_citizens[CITIZENS_RICH] = 50;
    const uint8_t pirate = Trader(true);
    m_session.m_currentPlayer = pirate;
    Guard(Trader(false), ShipFit{});  // unarmed: it does not fight
    CTrader& attacker = *g_World.GetTrader(pirate);
    const int32_t money = attacker.m_money;
    const int32_t second = attacker.m_reserved;
    CTownAttackBattle& plundered = Attack(Attacker(pirate));
    EXPECT_EQ(plundered.m_ended, 1);
    EXPECT_EQ(plundered.m_lastEventKind, CTownAttackBattle::kEventNoFight);
    EXPECT_EQ(plundered.m_defenderHeld, 0);
    ASSERT_GT(plundered.m_plunder, 0);
    EXPECT_EQ(attacker.m_money - money, plundered.m_plunder);
    EXPECT_EQ(attacker.m_reserved - second, plundered.m_plunder);
    EXPECT_EQ(
        plundered.m_messageText,
        "\\c\\f3_Attack on town\n\n\\l\\f1_The town is not being defended and you can plunder the local "
        "bank without much ado. Your booty amounts to " +
            std::to_string(plundered.m_plunder) + "\\C.");
    EXPECT_FALSE(g_Towns[kTown].m_stateFlags & TSF_PIRATES);

    // The attacking ship is not among its convoy's ships of its owner.
    PortTowers(1);
    const uint16_t a = ShipAt(pirate, 900, 900);
    const uint16_t other = ShipAt(Trader(false), 900, 900);
    const uint16_t convoy = AttackingConvoy({other});
    Fleet(a).m_convoy = convoy;
    g_SeaBattleList.m_parchmentBusy = 0;
    CTownAttackBattle& held = Attack(a);
    EXPECT_EQ(held.m_ended, 1);
    EXPECT_EQ(held.m_defenderHeld, 1);
    EXPECT_EQ(held.m_lastEventKind, CTownAttackBattle::kEventNoFight);
    EXPECT_EQ(held.m_messageText, "\\c\\f3_Attack on town\n\n\\l\\f1_The captain refuses to attack a town "
                                  "without suitable armament.");
}

TEST_F(TownAttack, OnlyTheMachineThatDecidesPostsThePlunderCommand) {
    for (int role : {0, 1}) {
        SCOPED_TRACE(role);
        g_SeaBattleList.Clear();
        m_session.posted.clear();
        m_session.m_role = role;
        g_World.m_tick = (100 + 50 * role) * 256;
        g_Towns[kTown].m_citizens[CITIZENS_POOR] = 3000;
        ASSERT_NE(g_World.FindKontor(Trader(false), kTown, true), nullptr);
        const CTownAttackBattle& b = Attack(Attacker(Trader(false)));
        ASSERT_GT(b.m_plunder, 0);
        const std::vector<GameCommand> plunder = m_session.Posted(CMD_PLUNDER_TOWN);
        if (role != 0) {
            EXPECT_TRUE(plunder.empty());
            continue;
        }
        ASSERT_EQ(plunder.size(), 1u);
        const GameCommand& c = plunder[0];
        EXPECT_EQ(c.p2, static_cast<uint32_t>(b.m_plunder));
        EXPECT_EQ(c.p3, 0u);
        EXPECT_EQ(c.p4, kTown);
        // 60..100 percent of the amount, in hundreds.
        EXPECT_EQ(c.p1 % 100, 0u);
        EXPECT_GE(c.p1, (60 * c.p2 + 5000) / 10000 * 100);
        EXPECT_LE(c.p1, (100 * c.p2 + 5000) / 10000 * 100);
    }
}

TEST_F(TownAttack, ASavedBattleResumesWithItsPositionsAndDestroyedOnesStayGone) {
    PortTowers(2);
    CTownAttackBattle& b = Attack(Attacker(Trader(false)));
    b.DamageBattery(1, 196000);
    b.DamageBattery(0, 1000);
    b.m_batteryReload[0] = 77;
    const std::vector<uint8_t> bytes = SaveSection();
    EXPECT_EQ(b.GetSaveSize() - CTownAttackBattle::kPrefixSize, b.CSeaBattle::GetSaveSize());

    g_SeaBattleList.Clear();
    ByteReader in(bytes);
    std::string error;
    ASSERT_TRUE(g_SeaBattleList.Load(in, kSaveVersion, &error)) << error;
    auto& loaded = static_cast<CTownAttackBattle&>(BattleIn(0));
    ASSERT_TRUE(loaded.IsTownAttack());
    EXPECT_EQ(loaded.m_town, kTown);
    EXPECT_EQ(loaded.m_batteryStrength[0], 195000);
    EXPECT_EQ(loaded.m_batteryReload[0], 77);
    EXPECT_EQ(loaded.m_renewMapOffsets, 1);
    g_SeaBattleList.StepBattles(1);
    EXPECT_EQ(loaded.m_renewMapOffsets, 0);
    EXPECT_NE(loaded.m_batteryX[0], -1);
    EXPECT_TRUE(loaded.IsBoxInUse(loaded.m_batteryBox[0]));
    EXPECT_EQ(loaded.m_batteryStrength[1], 0);
    EXPECT_EQ(loaded.m_batteryX[1], -1);
    EXPECT_FALSE(loaded.IsBoxInUse(loaded.m_batteryBox[1]));
    EXPECT_EQ(SaveSection().size(), bytes.size());
}

TEST_F(TownAttack, ARecordWithABadTownOrStrengthIsRefused) {
    PortTowers(1);
    Attack(Attacker(Trader(false)));
    const std::vector<uint8_t> good = SaveSection();
    // The section: count, kind, then the record's town and first strength.
    ASSERT_EQ(good[1], 1);
    struct Case {
        size_t at;
        uint8_t value;
    };
    // Town 20; strength 0 of the first position negative; above 196000 (0x0002FDA0).
    const Case cases[] = {{2, 20}, {6, 0x80}, {5, 0x03}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        ByteReader in(bad);
        std::string error;
        EXPECT_FALSE(g_SeaBattleList.Load(in, kSaveVersion, &error)) << c.at;
        EXPECT_NE(error.find("town battle record"), std::string::npos) << error;
    }
    EXPECT_EQ(g_SeaBattleList.GetBattleCount(), 1);  // the list kept what it had
    std::vector<uint8_t> unknown = good;
    unknown[1] = 2;
    ByteReader in(unknown);
    EXPECT_FALSE(g_SeaBattleList.Load(in, kSaveVersion));
}

}  // namespace

namespace {

TEST_F(TownAttack, ABattleAtATownIsFoughtToItsEndAndHandsBothSidesBack) {
    PortTowers(1);
    const uint8_t owner = Trader(false);
    const uint16_t armed = ShipAt(owner, 900, 900, ShipFit{.crew = 60, .weapons = {{0, 0}, {1, 0}, {2, 0}}});
    const uint16_t unarmed = ShipAt(owner, 900, 900);
    const uint16_t convoyA = AttackingConvoy({armed, unarmed});
    const uint16_t guard = Guard(Trader(false));
    CTownAttackBattle& b = Attack(armed);
    ASSERT_EQ(b.m_ended, 0);
    // Only the attacker's armed ship fights; the guard sails out in a convoy of its own.
    EXPECT_EQ(b.m_sideShipCount[0], 1);
    EXPECT_EQ(b.m_sideShipCount[1], 1);
    EXPECT_EQ(g_Towns[kTown].m_harbourGuardShip, kNone16);
    EXPECT_EQ(Fleet(guard).m_convoy, b.m_convoy[1]);
    EXPECT_EQ(b.m_convoy[0], convoyA);

    const uint32_t before = g_SeaBattleList.m_totals.townsPlundered + g_SeaBattleList.m_totals.defencesHeld;
    for (int n = 0; n < 2000 && g_SeaBattleList.GetBattle(static_cast<uint32_t>(m_slot)); ++n)
        g_SeaBattleList.StepBattles(160);
    ASSERT_EQ(g_SeaBattleList.GetBattle(static_cast<uint32_t>(m_slot)), nullptr) << "the battle never ended";
    EXPECT_EQ(g_SeaBattleList.m_totals.townsPlundered + g_SeaBattleList.m_totals.defencesHeld, before + 1);
    EXPECT_FALSE(g_Towns[kTown].m_stateFlags & TSF_PIRATES);
    // Both convoys are back with the fleet: no ship is left in the battle state.
    for (uint16_t s : {armed, unarmed, guard}) {
        const CShip* ship = g_Fleet.GetLiveShip(s);
        EXPECT_TRUE(!ship || ship->m_state != kShipStateAttackingTown) << s;
    }
}

}  // namespace

namespace {

TEST_F(TownAttack, AnAttackOnNoTownEndsAtOnceAndTheAttackerSailsOn) {
    const uint16_t a = Attacker(Trader(false));
    const int slot = g_SeaBattleList.CreateTownAttackBattle();
    ASSERT_GE(slot, 0);
    g_SeaBattleList.StartTownAttack(slot, a, kTownCount);
    EXPECT_EQ(g_SeaBattleList.GetBattle(static_cast<uint32_t>(slot)), nullptr);
    EXPECT_NE(Fleet(a).m_state, kShipStateAttackingTown);
    for (const CTown& town : g_Towns)
        EXPECT_FALSE(town.m_stateFlags & TSF_PIRATES);
}

}  // namespace

namespace {

TEST_F(TownAttack, TheShoreWarnsNearbyShipsAndPushesOffThoseThatTouchIt) {
    PortTowers(1);
    CTownAttackBattle& b = Attack(Attacker(Trader(false)));
    // A straight shore along y = 1000 from x = 0 to x = 2000.
    b.m_shoreX[0] = 0;
    b.m_shoreY[0] = 1000;
    b.m_shoreX[1] = 2000;
    b.m_shoreY[1] = 1000;
    b.m_shorePointCount = 2;
    CBattleShip& ship = *b.GetShip(0);
    struct Case {
        int32_t y;    // the ship's distance below the shore
        bool found;   // a segment within 800 units
        bool danger;  // the headings towards the shore (up, 0) marked
        bool pushed;  // moved away (down) at once
    };
    const Case cases[] = {{20, true, true, true},
                          {150, true, true, false},
                          {300, true, false, false},
                          {900, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Park(ship, 1000, 1000 + c.y);
        ship.ClearDanger();
        int64_t d2 = 0;
        uint8_t direction = 0;
        EXPECT_EQ(b.FindNearestShore(0, d2, direction), c.found);
        if (c.found) {
            EXPECT_EQ(d2, int64_t{c.y} * c.y);
            EXPECT_EQ(direction, 128);  // from the shore down to the ship
        }
        b.ShoreContact(0);
        EXPECT_EQ(ship.m_danger[0] >= 192, c.danger);
        EXPECT_EQ(ship.Y() > 1000 + c.y, c.pushed);
        EXPECT_EQ(ship.X(), 1000);
    }
    // A line of one point has no segment to keep away from.
    b.m_shorePointCount = 1;
    Park(ship, 0, 1010);
    int64_t d2 = 0;
    uint8_t direction = 0;
    EXPECT_FALSE(b.FindNearestShore(0, d2, direction));
}

}  // namespace

namespace {

TEST_F(TownAttack, APirateAttackerNamesItsCaptain) {
    PortTowers(1);
    const uint16_t pirate = Attacker(kNone8);
    const uint16_t captain = Captain(pirate, 10, 10);
    g_Fleet.m_captains[captain].m_firstName = 5;
    g_Fleet.m_captains[captain].m_familyName = 7;
    const CTownAttackBattle& b = Attack(pirate);
    ASSERT_EQ(b.m_ended, 0);
    EXPECT_EQ(b.m_entryTrader[0], CSeaBattle::kNoTrader);
    EXPECT_EQ(b.m_sideStrengthFactor[0], 2);
    EXPECT_EQ(b.m_pirateFirstName, 5);
    EXPECT_EQ(b.m_pirateFamilyName, 7);
}

}  // namespace

namespace {

TEST_F(TownAttack, TheSidesLineUpAcrossTheWayFromTheAttackMapIntoTheTown) {
    PortTowers(1);
    Guard(Trader(false));
    CTownAttackBattle& b = Attack(Attacker(Trader(false)));
    ASSERT_EQ(b.m_sideShipCount[0], 1);
    ASSERT_EQ(b.m_sideShipCount[1], 1);
    // An attack map 100 rows down its town's map: the sides face each other along y, side A
    // 300 units above the centre, side B 300 below, each ship at most 64 units off the line.
    b.m_mapOffsetColumn = 0;
    b.m_mapOffsetRow = 100;
    CBattleShip& a = *b.GetShip(0);
    CBattleShip& d = *b.GetShip(b.m_sideBHead);
    const auto ordered = a.m_orderedHeading;
    b.ArrangeShips();
    EXPECT_EQ(a.Y(), 1870 - 300);
    EXPECT_EQ(d.Y(), 1870 + 300);
    EXPECT_LE(std::abs(a.X() - 2108), 64);
    EXPECT_LE(std::abs(d.X() - 2108), 64);
    EXPECT_EQ(a.m_orderedHeading, ordered);  // only the heading is set
}

}  // namespace
