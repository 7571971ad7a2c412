// Bearings, movement, steering, the flight rules and the saved record of battle ships.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BattleFixture.h"
#include "battle/BattleMath.h"
#include "battle/SeaBattleList.h"
#include "common/SaveVersions.h"

// Pins the exact numbers of battle movement: headings of 256 steps, positions with 16 fractional
// bits, wind-driven speed, border rules, flight decisions and the byte layout of a saved ship. The
// ship tests build a small battle from fleet ships, overwrite the fields that matter, run a step,
// an update or a save and load, and compare the outcome. Most are tables of cases, and a loop that
// builds a battle per case ends with a simulation reset, so that no state leaks into the next.
// Expected values are integer results, so a change of rounding or of evaluation order shows up
// here.
TEST(BattleMath, HeadingFromVector) {
    // Headings run clockwise from up, with y growing downwards. (10, -20) lies 26.6 degrees from
    // up, and 26.6 x 256 / 360 = 18.9 rounds to 19. The zero vector has no bearing but must still
    // give 192. The components 70000 and 100000 do not fit 16 bits and their squares do not fit
    // 32, so narrower arithmetic would fail these rows.
    struct Case {
        int32_t dx, dy;
        uint8_t heading;
    } cases[] = {
        {0, -10, 0},    {10, -10, 32},  {10, 0, 64},           {10, 10, 96},     {0, 10, 128},
        {-10, 10, 160}, {-10, 0, 192},  {-10, -10, 224},       {0, 0, 192},      {10, -20, 19},
        {20, -10, 45},  {-20, 10, 173}, {100000, -100000, 32}, {-70000, 0, 192}, {70000, 1, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(battle::HeadingFromVector(c.dx, c.dy), c.heading) << c.dx << ", " << c.dy;
}

// The root is rounded down: 480 x 480 = 230400, so 230399 must give 479. The largest input guards
// against a floating-point shortcut, since a double rounds it up to 2^64, whose root no longer
// fits 32 bits.
TEST(BattleMath, IntegerSquareRootIsExact) {
    struct Case {
        uint64_t v;
        uint32_t root;
    } cases[] = {{0, 0},
                 {1, 1},
                 {3, 1},
                 {4, 2},
                 {99, 9},
                 {100, 10},
                 {0xFFFFFFFF, 65535},
                 {0x100000000, 65536},
                 {UINT64_MAX, 0xFFFFFFFF},
                 {230400, 480},
                 {230399, 479}};
    for (const Case& c : cases)
        EXPECT_EQ(battle::IntSqrt(c.v), c.root) << c.v;
}

TEST(BattleMath, SineTableKeepsItsSymmetry) {
    EXPECT_EQ(battle::Sin(0), 0);
    // 65536 stands for 1.0, and 64 steps are a quarter circle.
    EXPECT_EQ(battle::Sin(64), 65536);
    EXPECT_EQ(battle::Sin(128), 0);
    EXPECT_EQ(battle::Sin(192), -65536);
    EXPECT_EQ(battle::Cos(0), 65536);
    // The cast wraps 256 to 0, so h = 0 compares Sin(0) with its own negative, and 1 pairs with
    // 255, 2 with 254. A table rounded differently on its two halves would fail here.
    for (int h = 0; h < 256; ++h)
        EXPECT_EQ(battle::Sin(static_cast<uint8_t>(h)), -battle::Sin(static_cast<uint8_t>(256 - h))) << h;
}

TEST(SeaBattleRandom, SequenceFromASeed) {
    CSeaBattle battle;
    battle.m_seed = 0;
    // 2718281827 is odd: its low bit rotates to the top.
    EXPECT_EQ(battle.NextRandom(), 3506624561u);
    battle.m_seed = 1;
    // 2718281827 - 1153374643 = 1564907184, even: a plain halving.
    EXPECT_EQ(battle.NextRandom(), 782453592u);
    // These draws carry on from the previous result, because the number returned is also the new
    // seed. Adding or dropping a draw therefore changes every value after it.
    EXPECT_EQ(battle.NextRandom(), 3194631405u);
    EXPECT_EQ(battle.NextRandom(), 1457669334u);
    EXPECT_EQ(battle.m_seed, 1457669334u);
}

class BattleShipMotion : public BattleTest {};

// Load and damage both lower the speed, and a captain's navigation raises it. Where capacity or
// maximum hull is zero no ratio can be formed, and the answer is 1 rather than 0.
TEST_F(BattleShipMotion, ShipSpeedByClassLoadHullAndCaptain) {
    struct Case {
        const char* what;
        int cls;
        int32_t hull, maxHull, load, capacity;
        uint8_t navigation;  // 0: no captain
        uint32_t speed;
    } cases[] = {
        {"snaikka", 0, 100, 100, 0, 1000, 0, 158},
        {"crayer", 1, 100, 100, 0, 1000, 0, 173},
        {"cog", 2, 100, 100, 0, 1000, 0, 130},
        {"holk", 3, 100, 100, 0, 1000, 0, 144},
        {"half loaded", 0, 100, 100, 500, 1000, 0, 146},
        {"half hull", 0, 50, 100, 0, 1000, 0, 125},
        {"hull factor held at 166", 0, 10, 100, 0, 1000, 0, 102},
        {"best navigator", 0, 100, 100, 0, 1000, 255, 173},
        {"no capacity", 0, 100, 100, 0, 0, 0, 1},
        {"no maximum hull", 0, 100, 0, 0, 1000, 0, 1},
    };
    for (const Case& c : cases) {
        const uint16_t ship = Ship(kNone8, ShipFit{.cls = c.cls, .hull = c.hull, .maxHull = c.maxHull});
        Fleet(ship).m_cargoLoad = c.load;
        Fleet(ship).m_capacity = c.capacity;
        if (c.navigation != 0)
            Captain(ship, c.navigation, 0);
        EXPECT_EQ(CSeaBattleList::GetShipSpeed(ship), c.speed) << c.what;
    }
    // An index without a fleet ship gets the same fallback of 1.
    EXPECT_EQ(CSeaBattleList::GetShipSpeed(60000), 1u);
}

TEST_F(BattleShipMotion, ShipLeavesOnlyBeyondTheBorder) {
    // The rows sit in pairs on either side of each limit: x from 10 to 4206 and y from 10 to 3730
    // still belong to the battle, and one unit further the ship is gone.
    struct Case {
        int32_t x, y;
        bool leaves;
    } cases[] = {{9, 1000, true}, {10, 1000, false}, {4207, 1000, true}, {4206, 1000, false},
                 {1000, 9, true}, {1000, 10, false}, {1000, 3731, true}, {1000, 3730, false}};
    for (const Case& c : cases) {
        CSeaBattle& b = Battle({Ship(kNone8)}, {Ship(Trader(false))});
        b.PlaceShip(0, c.x, c.y, 64);
        // The opponent stands well inside the map, so only the ship under test can trigger a
        // departure.
        b.PlaceShip(1, 2000, 2000, 0);
        At(0).Update(0);
        EXPECT_EQ((At(0).m_flags & BSF_LEFT) != 0, c.leaves) << c.x << ", " << c.y;
        EXPECT_EQ(b.m_lastEventKind, c.leaves ? 0 : CSeaBattle::kNoEvent);
        // A ship that stays must keep both its hull box and its range box in use.
        EXPECT_EQ(b.IsBoxInUse(b.m_hullBox[0]) && b.IsBoxInUse(b.m_rangeBox[0]), !c.leaves);
        ResetSimulation();
    }
}

// The wind value is the heading it blows towards: 128 against a ship heading 0 is a headwind, and
// 0 is a wind from astern.
TEST_F(BattleShipMotion, SpeedFollowsTheWind) {
    const uint16_t ship = Ship(kNone8);  // a crayer: battle speed 173
    CSeaBattle& b = Battle({ship}, {Ship(Trader(false))});
    b.m_fastMode = 0;
    b.PlaceShip(0, 2000, 2000, 0);
    CBattleShip& s = At(0);

    // Straight into the wind: no way is made.
    for (int i = 0; i < 50; ++i)
        s.Step(128, 5, false);
    EXPECT_EQ(s.m_x, 2000 << 16);
    EXPECT_EQ(s.m_y, 2000 << 16);
    EXPECT_EQ(Fleet(ship).m_speedFigure, 0);

    // The wind from astern at full sail and strength 5: 377 more a tick up to 173 x 820.
    s.m_speed = 0;
    s.Step(0, 5, false);
    EXPECT_EQ(s.m_speed, 377);
    for (int i = 1; i < 10; ++i)
        s.Step(0, 5, false);
    // Acceleration is linear below the limit: ten steps of 377 make 3770.
    EXPECT_EQ(s.m_speed, 3770);
    // The limit is 173 x 820 = 141860. At 377 a tick it is reached on the 377th tick, so 400 steps
    // also prove that the speed stops there.
    for (int i = 10; i < 400; ++i)
        s.Step(0, 5, false);
    EXPECT_EQ(s.m_speed, 173 * 820);
    // Integer division: 11072 / 115 gives 96.
    EXPECT_EQ(Fleet(ship).m_speedFigure, 173 * 64 / 115);
    EXPECT_LT(s.Y(), 2000);
}

// Each border marks a half circle of headings as dangerous. Only the left border is graded in
// these rows: at x = 300 the danger is 400 - 300 = 100, and at x = 50 the 350 is cut to 255 to fit
// a byte.
TEST_F(BattleShipMotion, EdgeDangersNearTheBorder) {
    struct Case {
        int32_t x, y;
        int32_t rx, ry;  // the target, from the ship
        bool boarding;
        // Expected danger of four probe headings 0 (up), 64 (right), 128 (down), 192 (left).
        uint8_t up, right, down, left;
    } cases[] = {
        {1000, 300, 0, 0, false, 255, 0, 0, 255},   // top: 192..63
        {300, 2000, 0, 0, false, 0, 0, 100, 100},   // left: 128..255, graded 400 - x
        {50, 2000, 0, 0, false, 0, 0, 255, 255},    // graded, at most 255
        {3900, 2000, 0, 0, false, 255, 255, 0, 0},  // right: 0..127
        {1000, 3400, 0, 0, false, 0, 255, 255, 0},  // bottom: 64..191
        {300, 2000, 50, 0, true, 0, 0, 100, 100},   // boarding a ship to the right: still kept off
        {300, 2000, -50, 0, true, 0, 0, 0, 0},      // boarding a ship to the left: may go there
        {2000, 2000, 0, 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Battle({Ship(kNone8)}, {Ship(Trader(false))});
        m_battle->PlaceShip(0, c.x, c.y, 0);
        CBattleShip& s = At(0);
        s.ClearDanger();
        s.MarkEdgeDangers(c.rx, c.ry, c.boarding);
        EXPECT_EQ(s.m_danger[0], c.up) << c.x << ", " << c.y;
        EXPECT_EQ(s.m_danger[64], c.right) << c.x << ", " << c.y;
        EXPECT_EQ(s.m_danger[128], c.down) << c.x << ", " << c.y;
        EXPECT_EQ(s.m_danger[192], c.left) << c.x << ", " << c.y;
        // Checks the exact ends of the top sector, which wraps through 0: 192 to 63 are marked,
        // while 64 and 191 just outside stay clear.
        if (c.y == 300) {
            EXPECT_EQ(s.m_danger[63], 255);
            EXPECT_EQ(s.m_danger[64], 0);
            EXPECT_EQ(s.m_danger[191], 0);
        }
        ResetSimulation();
    }
}

TEST_F(BattleShipMotion, PlayerShipFollowsItsOrderedHeading) {
    CSeaBattle& b = Battle({Ship(Trader(true))}, {Ship(kNone8)});
    ASSERT_EQ(b.m_entryComputer[0], 0);
    b.PlaceShip(0, 2000, 2000, 0);
    b.PlaceShip(1, 3000, 3000, 0);
    CBattleShip& s = At(0);
    s.m_orderedHeading = 64;
    s.Update(64);
    // The order is turned into a target point measured from the ship's present position, here
    // (2000 + 64, 2000).
    EXPECT_EQ(s.m_targetX, 2064);  // 64 units ahead along the order
    EXPECT_EQ(s.m_targetY, 2000);
    int ticks = 1;
    // The cap of 1000 ticks keeps a ship that never reaches its heading from hanging the test; the
    // assertion after the loop then reports it.
    while (s.HeadingByte() != 64 && ticks < 1000) {
        s.Update(64);
        ++ticks;
    }
    ASSERT_EQ(s.HeadingByte(), 64);
    // The full 16-bit heading is kept, not just its upper byte, so even a drift of a fraction of a
    // step would be noticed.
    const uint16_t heading = s.m_heading;
    s.Update(64);
    EXPECT_FALSE(s.HasTargetPoint());
    EXPECT_EQ(s.m_heading, heading);
}

// The flight rules of a computer-driven ship, one case per rule.
TEST_F(BattleShipMotion, FlightRules) {
    // P is the ship's own side and Q the enemy. Strength alone decides at 20 of 100, but 40 of 100
    // needs too few boarders as well: 10 against a crew of 10 flees, 20 does not. An undamaged
    // ship of side 0 holds on despite 20 of 100 until its side is already fleeing, while side 1
    // has no such exemption.
    struct Case {
        const char* what;
        int side;
        bool town;
        uint32_t sP, sQ;
        uint16_t bP, cQ;
        int32_t hull, hullAtStart;
        bool sideAFleeing;
        int32_t weapons;
        uint16_t crew;
        int32_t offCentre;  // own side's centre from the ship, in x
        bool flees;
    } cases[] = {
        {"half as strong and outmanned", 0, false, 40, 100, 10, 10, 900, 1000, false, 10, 20, 0, true},
        {"half as strong, enough boarders", 0, false, 40, 100, 20, 10, 900, 1000, false, 10, 20, 0, false},
        {"a quarter as strong", 0, false, 20, 100, 20, 10, 900, 1000, false, 10, 20, 0, true},
        {"a third of the boarders", 0, false, 100, 100, 3, 10, 900, 1000, false, 10, 20, 0, true},
        {"hull below the threshold", 0, false, 100, 100, 20, 10, 249, 1000, false, 10, 20, 0, true},
        {"hull at the threshold", 0, false, 100, 100, 20, 10, 250, 1000, false, 10, 20, 0, false},
        {"unarmed and short of crew", 0, false, 100, 100, 20, 10, 900, 1000, false, 0, 19, 0, true},
        {"unarmed with crew enough", 0, false, 100, 100, 20, 10, 900, 1000, false, 0, 20, 0, false},
        {"untouched attacker holds on", 0, false, 20, 100, 20, 10, 1000, 1000, false, 10, 20, 0, false},
        {"untouched attacker follows the flight", 0, false, 20, 100, 20, 10, 1000, 1000, true, 10, 20, 0,
         true},
        {"untouched defender flees", 1, false, 20, 100, 20, 10, 1000, 1000, false, 10, 20, 0, true},
        {"town attacker at 60 of 100", 0, true, 60, 100, 20, 10, 900, 1000, false, 10, 20, 0, true},
        {"sea attacker at 60 of 100", 0, false, 60, 100, 20, 10, 900, 1000, false, 10, 20, 0, false},
        {"weak defender away from its side", 1, true, 100, 100, 20, 10, 900, 1000, false, 10, 20, 300, true},
        {"weak defender by its side", 1, true, 100, 100, 20, 10, 900, 1000, false, 10, 20, 200, false},
    };
    for (const Case& c : cases) {
        const uint16_t a = Ship(Trader(false));
        const uint16_t d = Ship(kNone8);
        CSeaBattle& b = Battle({a}, {d}, c.town);
        b.PlaceShip(0, 1500, 1500, 0);
        b.PlaceShip(1, 2500, 2500, 0);
        // With one ship on each side, the side number is also the slot and the entry number, so p
        // indexes all three.
        const int p = c.side, q = 1 - c.side;
        CBattleShip& s = At(static_cast<uint8_t>(p));
        CShip& fleet = Fleet(p == 0 ? a : d);
        fleet.m_hull = c.hull;
        fleet.m_weaponStrength = c.weapons;
        fleet.m_crew = c.crew;
        s.m_hullAtStart = c.hullAtStart;
        // The timer is set to zero so that the decision falls in the single update below.
        s.m_decisionTimer = 0;
        b.m_entryComputer[p] = 1;
        b.m_sideStrength[p] = c.sP;
        b.m_sideStrength[q] = c.sQ;
        b.m_sideMaxBoarding[p] = c.bP;
        b.m_sideMaxCrew[q] = c.cQ;
        b.m_sideMaxWeapon[q] = 1;  // threshold 250 for a maximum hull of 1000
        b.m_sideStrengthFactor[p] = 1;
        b.m_sideAFleeing = c.sideAFleeing;
        // Moving the side's centre rather than the ship sets the distance: 300 units away makes
        // the town defender flee, 200 does not.
        b.m_sideCentreX[p] = static_cast<uint32_t>(s.X() + c.offCentre);
        b.m_sideCentreY[p] = static_cast<uint32_t>(s.Y());
        s.Update(0);
        EXPECT_EQ((s.m_flags & BSF_FLEEING) != 0, c.flees) << c.what;
        // One fleeing ship of side A sets the flag for the whole side, which is what lets its
        // undamaged ships follow.
        if (c.flees && p == 0) {
            EXPECT_TRUE(b.m_sideAFleeing) << c.what;
        }
        ResetSimulation();
    }
}

class BattleShipRecord : public BattleTest {
protected:
    // A ship in slot 0 with every saved field set to a value of its own.
    CBattleShip& Filled() {
        CSeaBattle& b = Battle({Ship(kNone8), Ship(kNone8)}, {Ship(Trader(false))});
        CBattleShip& s = At(0);
        // Slot 2 is the defender: side A's two ships take slots 0 and 1, which makes 2 the highest
        // valid participant.
        s.m_target = 2;
        s.m_flags = 0x11;
        s.m_reload[0] = 3;
        s.m_reload[1] = 4;
        s.m_spare = 5;
        // Multi-byte fields get different bytes, so swapped byte order or swapped fields cannot go
        // unnoticed.
        s.m_lossCarry = 0x1234;
        s.m_entry = 1;
        s.m_boardOrder = 1;
        s.m_crewAtStart = 0x0102;
        s.m_startEntry = 0;
        s.m_hullAtStart = 0x01020304;
        // The upper 16 bits are whole map units: 0x0064 is 100, and 0x00C8 in the next field is
        // 200. The lower bits must survive saving too.
        s.m_x = 0x00640010;
        s.m_y = 0x00C80020;
        s.m_heading = 0x4080;
        s.m_vx = -2;
        s.m_vy = 3;
        s.m_speed = 0x1000;
        s.m_orderedHeading = 64;
        s.m_sailLevel = 3;
        (void)b;
        return s;
    }
    // The closing 29 bytes, common to the record versions tested, low byte first: ship index, x
    // and y in four bytes each, heading in two, both velocities and the speed in four each,
    // ordered heading in two, sail level in one. The velocity -2 appears as FE FF FF FF.
    static std::vector<uint8_t> Motion(uint8_t shipIndex) {
        return {shipIndex, 0,    0,    0, 0x10, 0, 0x64, 0, 0x20, 0, 0xC8, 0,  0x80, 0x40, 0xFE,
                0xFF,      0xFF, 0xFF, 3, 0,    0, 0,    0, 0x10, 0, 0,    64, 0,    3};
    }
};

TEST_F(BattleShipRecord, CurrentRecordByteForByte) {
    CBattleShip& s = Filled();
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    s.Save(out);
    std::vector<uint8_t> expected = {2, 0x11, 3,    4, 5,    0x34, 0x12, 1,
                                     1, 0x02, 0x01, 0, 0x04, 0x03, 0x02, 0x01};
    const std::vector<uint8_t> motion = Motion(static_cast<uint8_t>(s.m_shipIndex));
    expected.insert(expected.end(), motion.begin(), motion.end());
    EXPECT_EQ(bytes, expected);
    // 16 leading bytes plus 29 of motion.
    EXPECT_EQ(CBattleShip::GetSaveSize(kSaveVersion), 45u);

    // Read back into another ship of the battle.
    CBattleShip& other = At(1);
    ByteReader in(bytes);
    ASSERT_TRUE(other.Load(in, kSaveVersion));
    EXPECT_EQ(in.Pos(), 45u);
    std::vector<uint8_t> again;
    ByteWriter out2(again);
    other.Save(out2);
    EXPECT_EQ(again, bytes);
    // Neither value has a place of its own in the record: after loading, the decision timer is
    // zero and the ordered sail equals the saved sail level.
    EXPECT_EQ(other.m_decisionTimer, 0);
    EXPECT_EQ(other.m_orderedSail, 3);
}

// Version 35 ends its leading part after the crew at start, giving 11 + 29 = 40 bytes. Version 33
// stops after the entry, giving 8 + 29 = 37. Fields a version lacks must keep what the constructor
// gave them.
TEST_F(BattleShipRecord, OlderRecordsByVersion) {
    struct Case {
        uint32_t version;
        std::vector<uint8_t> head;
        uint8_t boardOrder;
        uint16_t crewAtStart;
    } cases[] = {
        {35, {2, 0x11, 3, 4, 5, 0x34, 0x12, 1, 1, 0x07, 0x00}, 1, 7},
        {33, {2, 0x11, 3, 4, 5, 0x34, 0x12, 1}, 0, 20},  // constructed: the fleet ship's crew
    };
    for (const Case& c : cases) {
        Battle({Ship(kNone8), Ship(kNone8)}, {Ship(Trader(false))});
        CBattleShip& s = At(1);
        // Taken before loading, as neither version stores it and Load must leave it alone.
        const int32_t hullAtStart = s.m_hullAtStart;
        std::vector<uint8_t> bytes = c.head;
        const std::vector<uint8_t> motion = Motion(0);
        bytes.insert(bytes.end(), motion.begin(), motion.end());
        EXPECT_EQ(bytes.size(), CBattleShip::GetSaveSize(c.version));
        ByteReader in(bytes);
        ASSERT_TRUE(s.Load(in, c.version)) << c.version;
        EXPECT_EQ(in.Pos(), bytes.size());
        EXPECT_EQ(s.m_target, 2);
        EXPECT_EQ(s.m_lossCarry, 0x1234);
        EXPECT_EQ(s.m_entry, 1);
        EXPECT_EQ(s.m_boardOrder, c.boardOrder);
        EXPECT_EQ(s.m_crewAtStart, c.crewAtStart);
        EXPECT_EQ(s.m_startEntry, 0);  // constructed with side A's entry
        EXPECT_EQ(s.m_hullAtStart, hullAtStart);
        EXPECT_EQ(s.m_shipIndex, 0);
        EXPECT_EQ(s.X(), 100);
        EXPECT_EQ(s.Y(), 200);
        EXPECT_EQ(s.HeadingByte(), 0x40);
        EXPECT_EQ(s.m_vx, -2);
        EXPECT_EQ(s.m_sailLevel, 3);
        ResetSimulation();
    }
}

// Load must check the whole record before changing the ship, since a refusal halfway would
// otherwise leave a mixture of old and new fields.
TEST_F(BattleShipRecord, MalformedRecordsAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        // Offsets follow the 45-byte layout: 0 target, 1 flags, 7 entry, 11 start entry, 16 ship
        // index, 42 ordered heading, 44 sail level. The bytes 50 C3 read as ship 50000, and 0, 1
        // as heading 256, one past the last.
        int offset;  // in the current record; -1 cuts it short
        std::vector<uint8_t> value;
        bool town;
    } cases[] = {
        {"not a fleet ship", 16, {0x50, 0xC3, 0, 0}, false},
        {"sail level 5", 44, {5}, false},
        {"unknown flags", 1, {0x20}, false},
        {"entry the battle lacks", 7, {2}, false},
        {"start entry the battle lacks", 11, {9}, false},
        {"target beyond the participants", 0, {3}, false},
        {"defence target of a sea battle", 0, {251}, false},
        {"ordered heading 256", 42, {0, 1}, false},
        {"cut short", -1, {}, false},
    };
    for (const Case& c : cases) {
        CBattleShip& s = Filled();
        std::vector<uint8_t> bytes;
        ByteWriter out(bytes);
        s.Save(out);
        // Thirty bytes end right after the heading, so many fields read well before the data runs
        // out, and still none may reach the ship.
        if (c.offset < 0)
            bytes.resize(30);
        else
            std::memcpy(bytes.data() + c.offset, c.value.data(), c.value.size());
        CBattleShip& other = At(1);
        std::vector<uint8_t> before;
        ByteWriter keep(before);
        other.Save(keep);
        ByteReader in(bytes);
        std::string error;
        EXPECT_FALSE(other.Load(in, kSaveVersion, &error)) << c.what;
        // The reader must be marked as failed even when all bytes were present and only a value
        // was wrong.
        EXPECT_TRUE(in.Failed()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        std::vector<uint8_t> after;
        ByteWriter check(after);
        other.Save(check);
        EXPECT_EQ(after, before) << c.what;
        ResetSimulation();
    }
}

TEST_F(BattleShipRecord, DefenceTargetIsKeptByATownShip) {
    Battle({Ship(kNone8), Ship(kNone8)}, {Ship(Trader(false))}, true);
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    // 253 lies far beyond the three participants and is accepted only because this battle is
    // fought at a town; the sea battle above refuses 251.
    At(0).m_target = 253;
    At(0).Save(out);
    ByteReader in(bytes);
    ASSERT_TRUE(At(1).Load(in, kSaveVersion));
    EXPECT_EQ(At(1).m_target, 253);
}

// Turning from heading 0 towards 100: the shorter way up unless its dangers make the longer
// way down the cheaper one (a danger below 9 counts as 8 for every heading passed).
TEST_F(BattleShipMotion, TurnTakesTheCheaperWayRound) {
    // Up passes about 100 headings, down about 156. With one 10 on each way the sums are roughly
    // 802 and 1250, so the ship turns up. With 21 headings at 255 the way up costs about 5987 and
    // it turns down. A single 10 on the shorter way is also enough when the longer way is clear.
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint8_t>> dangers;  // (first heading, count) at the value
        uint8_t value;
        bool up;
    } cases[] = {
        {"no danger", {}, 0, true},
        {"danger only on the shorter way", {{50, 1}}, 10, false},
        {"a little on both", {{50, 1}, {200, 1}}, 10, true},
        {"much on the shorter way", {{40, 21}, {200, 1}}, 255, false},
    };
    for (const Case& c : cases) {
        Battle({Ship(kNone8)}, {Ship(Trader(false))});
        CBattleShip& s = At(0);
        m_battle->m_fastMode = 0;
        s.Place(2000, 2000, 0);
        s.ClearDanger();
        // Heading 200 lies on the longer way and gets 10 whatever the case's value, so the last
        // case can set 255 on one way against 10 on the other.
        for (auto [first, count] : c.dangers)
            for (int i = 0; i < count; ++i)
                s.m_danger[first + i] = first == 200 ? 10 : c.value;
        const uint16_t before = s.m_heading;
        s.TurnToward(100);
        // A crayer at rest turns (256 - 12) x 400 / 1000 = 97 / 256 of a heading step a tick.
        EXPECT_EQ(s.m_heading, static_cast<uint16_t>(c.up ? before + 97 : before - 97)) << c.what;
        ResetSimulation();
    }
}
