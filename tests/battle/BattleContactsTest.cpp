// Contacts in a sea battle: ships pushed apart and bumping, boarding begun by touch, islands,
// danger zones, and salvos in flight, hitting and landing.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/BattleMath.h"
#include "battle/Salvo.h"
#include "common/SaveVersions.h"

namespace {
// An island of 4 x 4 cells at column 30, row 60: box (969, 901)..(1105, 1037), centre
// (1037, 969); its diamond's right corner lies at (1097, 969).
constexpr int32_t kIslandCentreX = 1037;
constexpr int32_t kIslandCentreY = 969;
}  // namespace

class BattleContacts : public BattleTest {
protected:
    // Two crayers, slot 0 of a trader (human or computer) and slot 1 of the pirates, both
    // heading up; a normal (not fast) battle.
    CSeaBattle& Pair(bool human, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        CSeaBattle& b = Battle({Ship(Trader(human))}, {Ship(kNone8)});
        b.m_fastMode = 0;
        b.PlaceShip(0, ax, ay, 0);
        b.PlaceShip(1, bx, by, 0);
        return b;
    }

    // The island above as record 0 with its two contact boxes.
    static void AddIsland(CSeaBattle& b) {
        b.m_islands[0] = {30, 60, 4, 4};
        b.AddContactBox(CSeaBattle::kBoxIsland, 0, 969, 901, 1105, 1037);
        b.AddContactBox(CSeaBattle::kBoxIslandZone, 0, 769, 701, 1305, 1237);
    }

    // A salvo of the battle from start to aim with the damage, in the first free entry.
    static CSalvo* Fire(CSeaBattle& b, int32_t sx, int32_t sy, int32_t ax, int32_t ay,
                        int32_t damage = 1000) {
        const int index = b.FindFreeSalvo();
        return new CSalvo(static_cast<uint8_t>(index), ax, ay, sx, sy, damage, 4, &b, 0, CSalvo::kHeightShip);
    }

    static bool AnyDanger(const CBattleShip& s) {
        for (uint8_t d : s.m_danger)
            if (d != 0)
                return true;
        return false;
    }
};

TEST_F(BattleContacts, CentresCloserThanTenArePushedTo17Apart) {
    struct Case {
        int32_t dx, dy;
    } cases[] = {{5, 0}, {0, -5}, {3, 4}};
    for (const Case& c : cases) {
        CSeaBattle& b = Pair(false, 2000, 2000, 2000 + c.dx, 2000 + c.dy);
        EXPECT_FALSE(b.CollideShips(1, 0));  // only the lower slot first acts
        EXPECT_EQ(At(1).X(), 2000 + c.dx);
        ASSERT_TRUE(b.CollideShips(0, 1));
        // Each moves (11 - 5) units along the line, away from the other.
        EXPECT_EQ(At(0).X(), 2000 - 6 * c.dx / 5) << c.dx << "," << c.dy;
        EXPECT_EQ(At(0).Y(), 2000 - 6 * c.dy / 5);
        EXPECT_EQ(At(1).X(), 2000 + c.dx + 6 * c.dx / 5);
        EXPECT_EQ(At(1).Y(), 2000 + c.dy + 6 * c.dy / 5);
    }
}

TEST_F(BattleContacts, OverlappingHullsPushShipsApartAtTheirSides) {
    // Side by side, the hulls overlapping by a few units: each moves away from the other.
    CSeaBattle& b = Pair(false, 2000, 2000, 2036, 2000);
    int32_t cx = 0, cy = 0;
    ASSERT_TRUE(b.FindHullContact(0, 1, cx, cy));
    EXPECT_GT(cx, 2000);
    EXPECT_LT(cx, 2036);
    const int32_t ax = At(0).m_x, bx = At(1).m_x;
    ASSERT_TRUE(b.CollideShips(0, 1));
    EXPECT_LT(At(0).m_x, ax);
    EXPECT_GT(At(1).m_x, bx);
    // Far apart nothing touches.
    CSeaBattle& far = Pair(false, 2000, 2000, 2200, 2000);
    EXPECT_FALSE(far.FindHullContact(0, 1, cx, cy));
    EXPECT_FALSE(far.CollideShips(0, 1));
}

TEST_F(BattleContacts, TouchingEnemiesBeginToBoardOnlyWhenOneWantsTo) {
    for (uint8_t order : {0, 1}) {
        CSeaBattle& b = Battle({Ship(Trader(true))}, {Ship(Trader(true))});
        b.m_fastMode = 0;
        b.PlaceShip(0, 2000, 2000, 0);
        b.PlaceShip(1, 2036, 2000, 0);
        At(0).m_boardOrder = order;
        b.UpdateContacts();
        const uint8_t flag = order ? BSF_BOARDING : 0;
        EXPECT_EQ(At(0).m_flags & BSF_BOARDING, flag);
        EXPECT_EQ(At(1).m_flags & BSF_BOARDING, flag);
        if (order) {
            EXPECT_EQ(At(0).m_target, 1);
            EXPECT_EQ(At(1).m_target, 0);
            EXPECT_EQ(At(0).m_boardSoundPending, 0);
            EXPECT_EQ(At(1).m_boardSoundPending, 1);
        }
    }
}

TEST_F(BattleContacts, SalvoStepAcrossAHullGivesTheWeaponSide) {
    // A crayer at (1000, 1000) heading up; each salvo starts 30 units out of its start and its
    // next step (6 units) crosses the named part of the outline.
    struct Case {
        const char* what;
        int32_t sx, sy, ax, ay;
        uint8_t side;
    } cases[] = {
        {"stern", 1000, 1090, 1000, 900, 3},
        {"right side", 1055, 1000, 900, 1000, 2},
        {"left side", 945, 1000, 1100, 1000, 1},
        {"both bow edges", 1033, 936, 900, 936, 3},
        {"clear of the hull", 1200, 1000, 1300, 1000, 0},
    };
    for (const Case& c : cases) {
        CSeaBattle& b = Pair(false, 1000, 1000, 3000, 3000);
        CSalvo* s = Fire(b, c.sx, c.sy, c.ax, c.ay);
        EXPECT_EQ(b.SalvoCrossesHull(s->m_index, 0), c.side) << c.what;
    }
}

TEST_F(BattleContacts, SalvoHitsOneShipOnceWithHalfAgainItsDamage) {
    CSeaBattle& b = Pair(false, 1000, 1000, 1000, 600);
    Fleet(At(0).m_shipIndex).m_hull = Fleet(At(0).m_shipIndex).m_maxHull = 10000;
    Fleet(At(1).m_shipIndex).m_hull = Fleet(At(1).m_shipIndex).m_maxHull = 10000;
    // Fired up through ship 0 towards ship 1 behind it.
    CSalvo* s = Fire(b, 1000, 1300, 1000, 600, 1000);
    EXPECT_EQ(s->m_damage, 1500);
    const uint8_t index = s->m_index;
    for (int step = 0; step < 200 && b.m_salvos[index]; ++step) {
        b.m_salvos[index]->Step();
        b.UpdateContacts();
    }
    EXPECT_EQ(b.m_salvos[index], nullptr);
    EXPECT_FALSE(b.IsSalvoUsed(index));
    EXPECT_EQ(Fleet(At(0).m_shipIndex).m_hull, 8500);
    EXPECT_EQ(Fleet(At(1).m_shipIndex).m_hull, 10000);
}

TEST_F(BattleContacts, SalvoAimed330AwayFliesItsRangeAndLandsHarmlessly) {
    // Range 300 at about 5.2 units a step: 58 steps of flight, 4 in fast mode; it lands on the
    // step after. A ship beyond the aim point (out of reach of the last fast step) is not touched.
    struct Case {
        uint8_t fast;
        int flights;
    } cases[] = {{0, 58}, {1, 4}};
    for (const Case& c : cases) {
        CSeaBattle& b = Pair(false, 1520, 1000, 3000, 3000);
        b.m_fastMode = c.fast;
        const int32_t hull = Fleet(At(0).m_shipIndex).m_hull;
        CSalvo* s = Fire(b, 1000, 1000, 1330, 1000);
        EXPECT_EQ(s->m_range, 300);
        EXPECT_EQ(s->m_posX >> 16, 1030);
        const uint8_t index = s->m_index;
        const uint16_t box = s->m_box;
        int steps = 0;
        while (b.m_salvos[index] && steps < 100) {
            b.m_salvos[index]->Step();
            b.UpdateContacts();
            ++steps;
        }
        EXPECT_EQ(steps, c.flights + 1) << int(c.fast);
        EXPECT_FALSE(b.IsSalvoUsed(index));
        EXPECT_FALSE(b.IsBoxInUse(box));
        EXPECT_EQ(Fleet(At(0).m_shipIndex).m_hull, hull);
    }
}

TEST_F(BattleContacts, ShipUnderCommandWithoutTargetBouncesOffAnIslandUnwarned) {
    // A ship touching the island's right corner with its left side, inside the island's zone.
    struct Case {
        bool human;
        bool warned;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        CSeaBattle& b = Pair(c.human, kIslandCentreX + 75, kIslandCentreY, 3500, 3000);
        AddIsland(b);
        CBattleShip& s = At(0);
        s.m_speed = 100000;
        const int32_t hull = s.Ship().m_hull;
        const int32_t x = s.m_x, y = s.m_y;
        b.UpdateContacts();
        EXPECT_EQ(AnyDanger(s), c.warned) << c.human;
        // Bounced off towards the up-right side it struck, slowed and scraped.
        EXPECT_GT(s.m_x, x);
        EXPECT_LT(s.m_y, y);
        EXPECT_EQ(s.m_speed, 100000 - (100000 >> 6));
        EXPECT_EQ(s.Ship().m_hull, hull - (100000 >> 10));
        if (c.warned) {
            EXPECT_GT(s.m_danger[192], 0);  // towards the island's centre
        }
    }
}

TEST_F(BattleContacts, ShipWithItsCentreInsideAnIslandMovesAwayFromItsCentre) {
    struct Case {
        int32_t dx, dy;
    } cases[] = {{20, 0}, {-20, 0}, {0, 30}};
    for (const Case& c : cases) {
        CSeaBattle& b = Pair(false, kIslandCentreX + c.dx, kIslandCentreY + c.dy, 3500, 3000);
        AddIsland(b);
        CBattleShip& s = At(0);
        s.m_speed = 100000;
        const int32_t x = s.m_x, y = s.m_y;
        b.UpdateContacts();
        EXPECT_EQ((s.m_x > x) - (s.m_x < x), (c.dx > 0) - (c.dx < 0)) << c.dx << "," << c.dy;
        EXPECT_EQ((s.m_y > y) - (s.m_y < y), (c.dy > 0) - (c.dy < 0)) << c.dx << "," << c.dy;
    }
}

TEST_F(BattleContacts, ShipsInRangeMarkDangerTowardsEachOther) {
    // Two computer ships of one side 300 units apart: each keeps away from the other, most
    // strongly straight towards it. An enemy is avoided more widely.
    for (bool enemies : {false, true}) {
        const uint8_t owner = Trader(false);
        CSeaBattle& b = enemies ? Battle({Ship(owner)}, {Ship(kNone8)})
                                : Battle({Ship(owner), Ship(owner)}, {Ship(kNone8)});
        b.m_fastMode = 0;
        b.PlaceShip(0, 2000, 2000, 0);
        b.PlaceShip(1, 2300, 2000, 0);
        if (!enemies)
            b.PlaceShip(2, 500, 500, 0);
        At(0).m_target = 1;
        b.UpdateContacts();
        const CBattleShip& s = At(0);
        EXPECT_EQ(s.m_danger[64], enemies ? 128 : 32) << enemies;
        EXPECT_GT(s.m_danger[64], s.m_danger[80]);
        EXPECT_EQ(s.m_danger[192], 0);
        // The spread: margin + hull half-size against the distance.
        const int32_t radius = (enemies ? 180 : 40) + 66;
        const int32_t spread = battle::HeadingFromVector(
            radius, -static_cast<int32_t>(battle::IntSqrt(300 * 300 - radius * radius)));
        EXPECT_GT(s.m_danger[64 + spread - 1], 0);
        EXPECT_EQ(s.m_danger[64 + spread + 1], 0);
    }
}

TEST_F(BattleContacts, SalvoLoadsIntoItsEntryOrLeavesItFree) {
    CSeaBattle& b = Pair(false, 1000, 1000, 3000, 3000);
    CSalvo* s = Fire(b, 500, 500, 900, 800, 1234);
    s->Step();
    std::vector<uint8_t> image;
    ByteWriter out(image);
    s->Save(out);
    ASSERT_EQ(image.size(), s->GetSaveSize());

    CSeaBattle other;
    other.m_fastMode = 0;
    ByteReader in(image);
    CSalvo* loaded = CSalvo::LoadNew(in, other, 7, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(other.m_salvos[7], loaded);
    EXPECT_TRUE(other.IsSalvoUsed(7));
    EXPECT_TRUE(other.IsBoxInUse(loaded->m_box));
    EXPECT_EQ(loaded->m_heading, s->m_heading);
    std::vector<uint8_t> again;
    ByteWriter out2(again);
    loaded->Save(out2);
    EXPECT_EQ(again, image);

    // A record cut short, or with 13 projectiles, leaves the entry and the box pool free.
    std::vector<uint8_t> cut(image.begin(), image.end() - 1);
    std::vector<uint8_t> thirteen = image;
    thirteen[24] = 13;
    for (const std::vector<uint8_t>* bad : {&cut, &thirteen}) {
        CSeaBattle fresh;
        ByteReader badIn(*bad);
        std::string error;
        EXPECT_EQ(CSalvo::LoadNew(badIn, fresh, 3, &error), nullptr);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fresh.IsSalvoUsed(3));
        EXPECT_EQ(fresh.m_salvos[3], nullptr);
        EXPECT_EQ(fresh.FindFreeSalvo(), 0);
        EXPECT_EQ(fresh.m_freeBoxHead, 0);
    }
}

TEST_F(BattleContacts, BattleWithSalvosInFlightLoadsToTheSameRecord) {
    CSeaBattle& b = Pair(false, 1000, 1000, 1400, 1000);
    Fire(b, 1000, 1000, 1400, 1000, 700);
    Fire(b, 1400, 1000, 1000, 1000, 900);
    CSalvo* third = Fire(b, 1000, 1000, 1000, 1500, 300);
    third->Step();
    delete b.m_salvos[1];  // a gap in the used set
    std::vector<uint8_t> image;
    ByteWriter out(image);
    b.Save(out);
    ASSERT_EQ(image.size(), b.GetSaveSize());

    CSeaBattle loaded(5);
    ByteReader in(image);
    std::string error;
    ASSERT_TRUE(loaded.Load(in, kSaveVersion, &error)) << error;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded.m_salvos[i] != nullptr, i != 1) << i;
    EXPECT_FALSE(loaded.IsSalvoUsed(1));
    std::vector<uint8_t> again;
    ByteWriter out2(again);
    loaded.Save(out2);
    EXPECT_EQ(again, image);
}
