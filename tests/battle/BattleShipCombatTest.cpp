// Target choice, broadsides, salvo damage, hits and boarding fights of battle ships, and a small
// engagement of two sides run to its end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BattleFixture.h"
#include "battle/BattleMath.h"
#include "battle/Salvo.h"
#include "world/MessageList.h"

namespace {
// The battle generator's next draw from a seed, from a battle of its own.
uint32_t DrawFrom(uint32_t seed) {
    CSeaBattle probe;
    probe.m_seed = seed;
    return probe.NextRandom();
}

int UsedSalvos(const CSeaBattle& b) {
    int n = 0;
    for (int i = 0; i < CSeaBattle::kSalvoCount; ++i)
        n += b.IsSalvoUsed(i) ? 1 : 0;
    return n;
}
}  // namespace

class BattleShipCombat : public BattleTest {
protected:
    // Two computer-driven ships: slot 0 armed on the starboard side at (2000, 2000) heading up,
    // the enemy in slot 1 at the given point. The wind carries a shot 565 units.
    CSeaBattle& Duel(int32_t enemyX, int32_t enemyY, ShipFit own = ShipFit{.weapons = {{2, 0}, {3, 0}}}) {
        CSeaBattle& b = Battle({Ship(Trader(false), own)}, {Ship(kNone8)});
        b.PlaceShip(0, 2000, 2000, 0);
        b.PlaceShip(1, enemyX, enemyY, 0);
        b.m_windDirection = 127;
        // Two computer sides start in fast mode, so the flag is cleared here for salvos to be
        // built as objects; cases that want fast mode set it again afterwards. The fixed seed
        // makes the draws the same in each run.
        b.m_fastMode = 0;
        b.m_seed = 77;
        return b;
    }

    // Slots 0 and 1 grappled to each other, with the given sail levels.
    static void Grapple(CBattleShip& a, CBattleShip& d, uint8_t aSail, uint8_t dSail) {
        a.m_flags = d.m_flags = BSF_BOARDING;
        a.m_target = 1;
        d.m_target = 0;
        a.m_sailLevel = aSail;
        d.m_sailLevel = dSail;
    }
};

// The reach of an unforced broadside includes 480 and ends before 481, in both modes. Firing shows
// as a full reload on starboard, index 1. In fast mode the hit lowers the enemy's hull at once and
// no salvo object appears; otherwise one salvo is launched.
TEST_F(BattleShipCombat, BeamCandidateReachesExactly480) {
    struct Case {
        int32_t distance;
        bool fast;
        bool fires;
    } cases[] = {{480, false, true}, {481, false, false}, {480, true, true}, {481, true, false}};
    for (const Case& c : cases) {
        CSeaBattle& b = Duel(2000 + c.distance, 2000);
        b.m_fastMode = c.fast;
        const int32_t hull = Fleet(static_cast<uint16_t>(At(1).m_shipIndex)).m_hull;
        At(0).EngageTarget(0);
        EXPECT_EQ(At(0).m_reload[1] == CBattleShip::kReload, c.fires)
            << c.distance << (c.fast ? " fast" : "");
        EXPECT_EQ(At(0).m_reload[0], 0);
        if (c.fast) {
            EXPECT_EQ(Fleet(static_cast<uint16_t>(At(1).m_shipIndex)).m_hull < hull, c.fires);
            EXPECT_EQ(UsedSalvos(b), 0);
        } else {
            EXPECT_EQ(UsedSalvos(b), c.fires ? 1 : 0);
        }
        ResetSimulation();
    }
}

// A forced engagement fires at enemies outside the beam sectors: the nearest on each side,
// and of two only the nearer (starboard on a tie).
TEST_F(BattleShipCombat, ForcedEngagementFiresTheNearerBroadside) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> enemies;
        bool port, starboard;
    } cases[] = {
        {"astern to starboard", {{2100, 2300}}, false, true},
        {"astern to port", {{1900, 2300}}, true, false},
        {"port nearer", {{2100, 2300}, {1900, 2200}}, true, false},
        {"a tie", {{2100, 2300}, {1900, 2300}}, false, true},
    };
    // Seen from (2000, 2000), the point (2100, 2300) has a squared distance of 10000 + 90000 =
    // 100000 and (1900, 2200) one of 10000 + 40000 = 50000, so port is nearer. In the tie both are
    // 100000.
    for (const Case& c : cases) {
        std::vector<uint16_t> enemies;
        for (size_t i = 0; i < c.enemies.size(); ++i)
            enemies.push_back(Ship(kNone8));
        m_battle = std::make_unique<CSeaBattle>();
        const std::vector<uint16_t> own = {Ship(Trader(false), ShipFit{.weapons = {{0, 0}, {2, 0}}})};
        ASSERT_TRUE(m_battle->FormSides(own, enemies));
        m_battle->PlaceShip(0, 2000, 2000, 0);
        for (size_t i = 0; i < c.enemies.size(); ++i)
            m_battle->PlaceShip(static_cast<uint8_t>(1 + i), c.enemies[i].first, c.enemies[i].second, 0);
        m_battle->m_windDirection = 127;
        m_battle->m_fastMode = 0;
        At(0).EngageTarget(0);
        EXPECT_EQ(UsedSalvos(*m_battle), 0) << c.what;
        At(0).EngageTarget(1);
        EXPECT_EQ(At(0).m_reload[0] != 0, c.port) << c.what;
        EXPECT_EQ(At(0).m_reload[1] != 0, c.starboard) << c.what;
        EXPECT_EQ(UsedSalvos(*m_battle), 1) << c.what;
        ResetSimulation();
    }
}

// Both other ships are within 480 units, so the enemy at 400 would be fired at if the friend at
// 200 were not on the same beam. The friend is owned by pirates: the side in the battle makes it a
// friend, not the owner.
TEST_F(BattleShipCombat, FriendlyShipOnTheBeamHoldsTheBroadside) {
    CSeaBattle& b = Battle({Ship(Trader(false), ShipFit{.weapons = {{2, 0}}}), Ship(kNone8)}, {Ship(kNone8)});
    b.PlaceShip(0, 2000, 2000, 0);
    b.PlaceShip(1, 2200, 2000, 0);  // a friend between the ship and the enemy
    b.PlaceShip(2, 2400, 2000, 0);
    b.m_windDirection = 127;
    b.m_fastMode = 0;
    At(0).EngageTarget(0);
    EXPECT_EQ(UsedSalvos(b), 0);
    EXPECT_EQ(At(0).m_reload[1], 0);
}

// A salvo's damage at range zero is the weapon's full value times a random 85 to 115 percent: a
// draw modulo 31 plus 85. At six times its reach a lone gun still does exactly 1. A side without
// guns returns 0 and resets the gun count.
TEST_F(BattleShipCombat, SalvoDamageAtRangeZeroAndAtSixReaches) {
    for (uint8_t type = 0; type < battle::kWeaponTypeCount; ++type) {
        CSeaBattle& b = Duel(3000, 3000, ShipFit{.weapons = {{0, type}}});
        const battle::WeaponType& w = battle::kWeaponTypes[type];
        const int64_t full = (int64_t{w.rangeWeight} * w.damage >> 6) * 2800 / 100;
        uint8_t guns = 0, mask = 0;
        const uint32_t draw = DrawFrom(b.m_seed);
        EXPECT_EQ(At(0).GetSalvoDamage(0, 0, &guns, &mask), (draw % 31 + 85) * full / 100) << int(type);
        EXPECT_EQ(guns, 1);
        EXPECT_EQ(mask, type >= 4 ? 1 : 0);
        EXPECT_EQ(At(0).GetSalvoDamage(0, 6 * w.reach), 1u) << int(type);
        EXPECT_EQ(At(0).GetSalvoDamage(1, 0, &guns), 0u);  // nothing on the other side
        EXPECT_EQ(guns, 0);
        ResetSimulation();
    }
}

// Guns are numbered by rising slot: port has 0, 4, 8 and starboard 2, 6, 10, with a heavy type 4
// in the first of each three. Port maps the first gun to bit 0, giving 001. Starboard counts from
// the far end, so its first gun lands on bit 2, giving 100.
TEST_F(BattleShipCombat, HeavyMaskCountsStarboardGunsFromTheOtherEnd) {
    Duel(3000, 3000, ShipFit{.weapons = {{0, 4}, {4, 0}, {8, 0}, {2, 4}, {6, 0}, {10, 0}}});
    uint8_t guns = 0, mask = 0;
    At(0).GetSalvoDamage(0, 100, &guns, &mask);
    EXPECT_EQ(guns, 3);
    EXPECT_EQ(mask, 0b001);
    At(0).GetSalvoDamage(1, 100, &guns, &mask);
    EXPECT_EQ(guns, 3);
    EXPECT_EQ(mask, 0b100);
}

// ApplyHit returns 2 for a ship that sinks and 0 for one that stays afloat with its weapons. The
// hull is held at 0 rather than going negative, so 600 against 500 behaves like 500. Sinking also
// records the event and releases the hull's contact box.
TEST_F(BattleShipCombat, HullDamageAndSinking) {
    struct Case {
        int32_t damage;
        uint8_t result;
        int32_t hullAfter;
    } cases[] = {{500, 2, 0}, {600, 2, 0}, {499, 0, 1}, {0, 0, 500}};
    for (const Case& c : cases) {
        CSeaBattle& b = Duel(3000, 3000, ShipFit{.hull = 500});
        CBattleShip& s = At(0);
        EXPECT_EQ(s.ApplyHit(c.damage, 0, 0), c.result) << c.damage;
        EXPECT_EQ(Fleet(static_cast<uint16_t>(s.m_shipIndex)).m_hull, c.hullAfter);
        const bool sunk = c.result == 2;
        EXPECT_EQ(s.m_flags, sunk ? BSF_SUNK : 0);
        EXPECT_EQ(b.m_lastEventKind, sunk ? 1 : CSeaBattle::kNoEvent);
        EXPECT_EQ(b.m_hullBox[0] == CShipScene::kNoBox, sunk);
        ResetSimulation();
    }
    CSeaBattle& b = Duel(3000, 3000, ShipFit{.hull = 500});
    b.m_ended = 1;
    EXPECT_EQ(At(0).ApplyHit(1000, 5, 3), 0);
    EXPECT_EQ(Fleet(static_cast<uint16_t>(At(0).m_shipIndex)).m_hull, 500);
}

// The captain is lost when the loss is greater than the crew, not when it equals it: 10 of 10
// leaves an empty crew with its captain, 11 of 10 takes him as well. The crew stops at 0, and bit
// 0x0002 of the change flags is set in all three cases.
TEST_F(BattleShipCombat, CrewLossesAndTheCaptain) {
    struct Case {
        int32_t loss;
        uint16_t crewAfter;
        bool captainKept;
    } cases[] = {{3, 7, true}, {10, 0, true}, {11, 0, false}};
    for (const Case& c : cases) {
        Duel(3000, 3000, ShipFit{.crew = 10});
        const uint16_t ship = static_cast<uint16_t>(At(0).m_shipIndex);
        const uint16_t captain = Captain(ship, 0, 0);
        EXPECT_EQ(At(0).ApplyHit(0, c.loss, 0), 0);
        EXPECT_EQ(Fleet(ship).m_crew, c.crewAfter) << c.loss;
        EXPECT_EQ(Fleet(ship).m_captain, c.captainKept ? captain : kNone16) << c.loss;
        EXPECT_TRUE(Fleet(ship).m_changeFlags & 0x0002);
        ResetSimulation();
    }
}

// The crew loss of a hit is figured in 64 bits: (2048 or 3072) x 1001 x 5000 passes 32 bits.
TEST_F(BattleShipCombat, CrewLossFromDamageDoesNotOverflow) {
    struct Case {
        uint16_t crew;
        int32_t maxHull;
        int32_t damage;
    } cases[] = {{1000, 160000, 5000}, {20, 10, 1}};  // a maximum hull below 16 divides by 1
    for (const Case& c : cases) {
        CSeaBattle& b = Duel(3000, 3000, ShipFit{.hull = c.maxHull, .maxHull = c.maxHull, .crew = c.crew});
        const uint32_t r = DrawFrom(b.m_seed);
        const int64_t divisor = std::max(c.maxHull >> 4, 1);
        // The loss is kept in 1/65536 of a man: whole men are the upper bits and the rest goes to
        // m_lossCarry. With the draw's bit 1024 set, the first case gives 3072 x 1001 x 5000 /
        // 10000 = 1537536, that is 23 men and a carry of 30208. The second gives 3072 x 21 =
        // 64512, below one man, so the crew stays at 20.
        const int64_t carry = ((r & 1024) + 2048) * int64_t{c.crew + 1} * c.damage / divisor;
        // A crew loss of -1 asks ApplyHit to work the loss out from the damage; 0 or more is taken
        // as the loss itself.
        At(0).ApplyHit(c.damage, -1, 0);
        EXPECT_EQ(Fleet(static_cast<uint16_t>(At(0).m_shipIndex)).m_crew, c.crew - (carry >> 16))
            << c.maxHull;
        EXPECT_EQ(At(0).m_lossCarry, carry & 0xFFFF) << c.maxHull;
        ResetSimulation();
    }
}

TEST_F(BattleShipCombat, WeaponHitsKeepToTheirSide) {
    struct Case {
        uint8_t side;
        std::vector<int> hittable;  // armed slots the hit may empty
        std::vector<int> safe;      // armed slots it never empties
    } cases[] = {
        {1, {4, 5, 20}, {0, 1, 2, 3}},
        {2, {2, 3, 22}, {0, 1, 4, 5}},
    };
    for (const Case& c : cases) {
        // The hull is large enough that 3000 hits of 9000, together 27 million, cannot sink the
        // ship and end the run before the weapons are gone.
        ShipFit fit{.hull = 1000000000, .maxHull = 1000000000};
        for (int s : c.hittable)
            fit.weapons.push_back({s, 0});
        for (int s : c.safe)
            fit.weapons.push_back({s, 0});
        Duel(3000, 3000, fit);
        CShip& ship = Fleet(static_cast<uint16_t>(At(0).m_shipIndex));
        int destroyed = 0;
        // A hit destroys a weapon by chance and then returns 1, so hits are repeated until the
        // hittable slots are empty or the limit is reached. The expectations after it also check
        // that slots 0 and 1 are spared from either side.
        for (int i = 0; i < 3000 && destroyed < static_cast<int>(c.hittable.size()); ++i)
            if (At(0).ApplyHit(9000, 0, c.side) == 1)
                ++destroyed;
        EXPECT_EQ(destroyed, static_cast<int>(c.hittable.size())) << int(c.side);
        for (int s : c.safe)
            EXPECT_EQ(ship.m_weaponSlots[s], 0) << "slot " << s;
        for (int s : c.hittable)
            EXPECT_EQ(ship.m_weaponSlots[s], kSlotEmpty) << "slot " << s;
        EXPECT_EQ(At(0).ApplyHit(8400, 0, c.side), 0);  // no weapon loss at 8400 and below
        ResetSimulation();
    }
}

// A grappled pair fights while both sail levels are at most 2; a level of 3 on either ship is
// enough to stop it. The carries are zeroed first, so a non-zero carry afterwards on either ship
// is the sign that a round was fought.
TEST_F(BattleShipCombat, GrappledShipsUnderSailDoNotFight) {
    struct Case {
        uint8_t ownSail, partnerSail;
        bool fight;
    } cases[] = {{2, 2, true}, {3, 0, false}, {0, 3, false}, {4, 4, false}, {0, 0, true}};
    for (const Case& c : cases) {
        Duel(2050, 2000, ShipFit{.crew = 30, .soldiers = 10});
        CBattleShip& a = At(0);
        CBattleShip& d = At(1);
        Grapple(a, d, c.ownSail, c.partnerSail);
        a.m_lossCarry = d.m_lossCarry = 0;
        a.FightBoarding();
        EXPECT_EQ(a.m_lossCarry != 0 || d.m_lossCarry != 0, c.fight)
            << int(c.ownSail) << ", " << int(c.partnerSail);
        ResetSimulation();
    }
}

TEST_F(BattleShipCombat, OnlyTheLowerSlotOfAPairFights) {
    Duel(2050, 2000, ShipFit{.crew = 30});
    CBattleShip& a = At(0);
    CBattleShip& d = At(1);
    Grapple(a, d, 0, 0);
    d.Update(0);
    EXPECT_EQ(a.m_lossCarry, 0);
    EXPECT_EQ(d.m_lossCarry, 0);
    a.Update(0);
    EXPECT_NE(d.m_lossCarry, 0);
    EXPECT_TRUE(a.m_flags & BSF_BOARDING);
}

TEST_F(BattleShipCombat, AnOverwhelmedPirateCrewGoesToTheChronicle) {
    // A trader's strong crew against a pirate of one man and a captain.
    const uint8_t trader = Trader(false);
    g_World.GetTrader(trader)->m_homeTown = 7;
    g_World.GetTrader(trader)->m_firstNameIndex = 11;
    CSeaBattle& b =
        Battle({Ship(trader, ShipFit{.crew = 200, .soldiers = 200})}, {Ship(kNone8, ShipFit{.crew = 1})});
    b.PlaceShip(0, 2000, 2000, 0);
    b.PlaceShip(1, 2050, 2000, 0);
    const uint16_t captain = Captain(static_cast<uint16_t>(At(1).m_shipIndex), 0, 0);
    g_Fleet.m_captains[captain].m_firstName = 21;
    g_Fleet.m_captains[captain].m_familyName = 22;
    CBattleShip& a = At(0);
    CBattleShip& d = At(1);
    Grapple(a, d, 0, 0);
    const uint32_t before = g_Letters.CountLetters(CMessageList::kToChronicle);
    // Losses build up as fractions over several rounds, so the number of rounds is not fixed. The
    // loop stops as soon as the pirate's crew is gone, and the limit of 100 keeps a fight that has
    // no effect from running on.
    for (int i = 0; i < 100 && Fleet(static_cast<uint16_t>(d.m_shipIndex)).m_crew != 0; ++i)
        a.FightBoarding();
    EXPECT_EQ(Fleet(static_cast<uint16_t>(d.m_shipIndex)).m_crew, 0);
    EXPECT_EQ(a.m_orderedSail, 0);
    EXPECT_EQ(d.m_orderedSail, 0);
    // One letter is written for the beaten crew. The names and town are four different numbers, so
    // a mixed-up field would show: the home town 7 goes to m_subKind, the trader's first name 11
    // to byte 3, the captain's names 21 and 22 to bytes 5 and 6.
    ASSERT_EQ(g_Letters.CountLetters(CMessageList::kToChronicle), before + 1);
    const CMessage& letter = *g_Letters.GetLetter(g_Letters.GetChronicleHead());
    EXPECT_EQ(letter.m_kind, 42);
    EXPECT_EQ(letter.m_subKind, 7);
    EXPECT_EQ(letter.m_payload[3], 11);
    EXPECT_EQ(letter.m_payload[5], 21);
    EXPECT_EQ(letter.m_payload[6], 22);
}

// A letter needs both a pirate and a captain: a pirate without one and a trader's ship with one
// give none. The second hit on the sunk ship returns 0 and must not add another letter, hence the
// count is taken after both.
TEST_F(BattleShipCombat, SunkPiratesWithACaptainGoToTheChronicle) {
    struct Case {
        const char* what;
        uint8_t sunkSlot;
        bool captain;
        uint32_t letters;
    } cases[] = {
        {"pirate with a captain", 1, true, 1},
        {"pirate without a captain", 1, false, 0},
        {"the trader's ship", 0, true, 0},
    };
    for (const Case& c : cases) {
        Battle({Ship(Trader(false))}, {Ship(kNone8)});
        if (c.captain)
            Captain(static_cast<uint16_t>(At(c.sunkSlot).m_shipIndex), 0, 0);
        const uint32_t before = g_Letters.CountLetters(CMessageList::kToChronicle);
        EXPECT_EQ(At(c.sunkSlot).ApplyHit(5000, 0, 0), 2) << c.what;
        EXPECT_EQ(At(c.sunkSlot).ApplyHit(5000, 0, 0), 0) << c.what;  // sunk once
        EXPECT_EQ(g_Letters.CountLetters(CMessageList::kToChronicle), before + c.letters) << c.what;
        ResetSimulation();
    }
}

TEST_F(BattleShipCombat, UnarmedShipNeverFiresAndFleesWhenShortOfCrew) {
    // The unarmed ship defends (an untouched attacker would hold on).
    CSeaBattle& b = Battle({Ship(Trader(false), ShipFit{.crew = 40})}, {Ship(kNone8, ShipFit{.crew = 5})});
    b.PlaceShip(0, 1800, 2000, 64);
    b.PlaceShip(1, 2200, 2000, 192);
    b.m_windDirection = 0;
    b.m_fastMode = 0;
    for (int i = 0; i < 200; ++i) {
        b.StepShips();
        ASSERT_EQ(UsedSalvos(b), 0);
        ASSERT_EQ(At(1).m_reload[0] + At(1).m_reload[1], 0);
    }
    EXPECT_TRUE(At(1).m_flags & (BSF_FLEEING | BSF_LEFT));
}

// Firing needs a free salvo entry and a free contact box. If either is missing the reload stays at
// 0, so the missed shot costs the ship no reload time. Aiming at the ship's own position also
// launches nothing, but there the reload does start.
TEST_F(BattleShipCombat, NoBroadsideWithoutRoomForTheSalvo) {
    struct Case {
        const char* what;
        bool fillSalvos, fillBoxes, aimAtSelf;
        int reloadAfter;
    } cases[] = {
        {"salvo table full", true, false, false, 0},
        {"box pool used up", false, true, false, 0},
        {"aimed at its own position", false, false, true, CBattleShip::kReload},
    };
    for (const Case& c : cases) {
        CSeaBattle& b = Duel(2400, 2000);
        if (c.fillSalvos)
            for (int i = 0; i < CSeaBattle::kSalvoCount; ++i)
                new CSalvo(static_cast<uint8_t>(i), 100, 100, 50, 50, 10, 1, &b, 0, CSalvo::kHeightShip);
        if (c.fillBoxes)
            while (b.AddContactBox(3, 0, 0, 0, 1, 1) != CShipScene::kNoBox) {
            }
        const int before = UsedSalvos(b);
        if (c.aimAtSelf)
            At(0).FireBroadside(1, 2000, 2000);
        else
            At(0).EngageTarget(0);
        EXPECT_EQ(UsedSalvos(b), before) << c.what;
        EXPECT_EQ(At(0).m_reload[1], c.reloadAfter) << c.what;
        ResetSimulation();
    }
}

// The salvo flies from (0, 0) towards (330, 0) and starts 30 units along its path, which leaves a
// range of 300. Positions have 16 fraction bits, so 30 is stored as 30 << 16. Its box reaches 5
// units to either side, from 25 to 35, and heading 64 points along positive x.
TEST_F(BattleShipCombat, SalvoConstructionAndRecord) {
    CSeaBattle& b = Duel(3000, 3000);
    auto* salvo = new CSalvo(5, 330, 0, 0, 0, 1000, 3, &b, 0b101, CSalvo::kHeightShip);
    EXPECT_TRUE(b.IsSalvoUsed(5));
    EXPECT_EQ(b.m_salvos[5], salvo);
    EXPECT_EQ(salvo->m_damage, 1500);
    EXPECT_EQ(salvo->m_posX, 30 << 16);
    EXPECT_EQ(salvo->m_range, 300);
    EXPECT_EQ(salvo->m_vx, 340000);
    EXPECT_EQ(salvo->m_vy, 0);
    EXPECT_EQ(salvo->m_heading, 64);
    const uint16_t box = salvo->m_box;
    EXPECT_EQ(b.m_xEdge[2 * box], 25);
    EXPECT_EQ(b.m_xEdge[2 * box + 1], 35);
    EXPECT_EQ(b.m_boxKind[box], CSeaBattle::kBoxSalvo);
    EXPECT_EQ(b.m_boxOwner[box], 5);

    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    salvo->Save(out);
    ASSERT_EQ(bytes.size(), 29u + 2 * 3);
    EXPECT_EQ(salvo->GetSaveSize(), bytes.size());

    auto* copy = new CSalvo(9, 1, 0, 0, 0, 0, 12, &b, 0, CSalvo::kHeightShip);
    ByteReader in(bytes);
    ASSERT_TRUE(copy->Load(in));
    std::vector<uint8_t> again;
    ByteWriter out2(again);
    copy->Save(out2);
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(copy->m_heading, 64);

    delete salvo;
    EXPECT_FALSE(b.IsSalvoUsed(5));
    EXPECT_EQ(b.m_salvos[5], nullptr);
    EXPECT_FALSE(b.IsBoxInUse(box));

    // A fast battle's salvo box is 80 units around it.
    b.m_fastMode = 1;
    auto* fast = new CSalvo(6, 330, 0, 0, 0, 1000, 1, &b, 0, CSalvo::kHeightShip);
    EXPECT_EQ(b.m_xEdge[2 * fast->m_box], -50);
}

// A record has 29 fixed bytes and 2 for each projectile, with the count in byte 24. Thirteen
// projectiles get a record of the full 55 bytes, so the count itself must be refused; a count of 2
// needs 33 bytes and finds 30. A refused Load must leave the salvo as it was, which the second
// Save compares.
TEST_F(BattleShipCombat, MalformedSalvoRecordsAreRefused) {
    struct Case {
        const char* what;
        uint8_t count;
        size_t keep;  // bytes of the record kept
    } cases[] = {{"no projectiles", 0, 29}, {"13 projectiles", 13, 29 + 26}, {"cut short", 2, 30}};
    for (const Case& c : cases) {
        CSeaBattle& b = Duel(3000, 3000);
        auto* salvo = new CSalvo(0, 330, 0, 0, 0, 1000, 2, &b, 0, CSalvo::kHeightShip);
        std::vector<uint8_t> before;
        ByteWriter out(before);
        salvo->Save(out);
        std::vector<uint8_t> bytes = before;
        bytes[24] = c.count;
        bytes.resize(c.keep, 0);
        ByteReader in(bytes);
        EXPECT_FALSE(salvo->Load(in)) << c.what;
        std::vector<uint8_t> after;
        ByteWriter out2(after);
        salvo->Save(out2);
        EXPECT_EQ(after, before) << c.what;
        ResetSimulation();
    }
}

// Two test sides of three armed ships each, computer-driven, in fast mode.
class SmallEngagement : public BattleTest {
protected:
    struct ShipState {
        uint8_t flags, target, sail;
        int32_t x, y, speed;
        uint16_t heading;
        int32_t hull;
        uint16_t crew;
        bool operator==(const ShipState&) const = default;
    };
    struct Result {
        std::vector<ShipState> ships;
        int endedAt = -1;
    };

    Result Run(uint32_t seed, int steps) {
        ResetSimulation();
        const uint8_t trader = Trader(false);
        const ShipFit armed{.hull = 3000,
                            .maxHull = 3000,
                            .crew = 25,
                            .weapons = {{0, 2}, {1, 0}, {4, 5}, {2, 2}, {3, 0}, {6, 5}}};
        CSeaBattle& b = Battle({Ship(trader, armed), Ship(trader, armed), Ship(trader, armed)},
                               {Ship(kNone8, armed), Ship(kNone8, armed), Ship(kNone8, armed)});
        EXPECT_EQ(b.m_fastMode, 1);
        for (uint8_t i = 0; i < 3; ++i) {
            // The sides stand in two columns 1200 units apart and head towards each other: heading
            // 64 is along positive x, 192 against it. The rows are at 1600, 1850 and 2100.
            b.PlaceShip(i, 1500, 1600 + 250 * i, 64);
            b.PlaceShip(static_cast<uint8_t>(3 + i), 2700, 1600 + 250 * i, 192);
        }
        b.m_seed = seed;
        b.m_windDirection = 32;
        b.m_windStrength = 6;
        Result r;
        for (int step = 0; step < steps; ++step) {
            // Stepping goes on after the end; the first step that reports it is the one recorded,
            // and -1 remains if the battle did not end.
            if (b.StepShips() && r.endedAt < 0)
                r.endedAt = step;
        }
        for (uint8_t i = 0; i < 6; ++i) {
            const CBattleShip& s = At(i);
            const CShip& f = Fleet(static_cast<uint16_t>(s.m_shipIndex));
            r.ships.push_back({s.m_flags, s.m_target, s.m_sailLevel, s.m_x, s.m_y, s.m_speed, s.m_heading,
                               f.m_hull, f.m_crew});
        }
        return r;
    }
};

TEST_F(SmallEngagement, SameSeedSameBattleToItsEnd) {
    const Result first = Run(4242, 2000);
    const Result second = Run(4242, 2000);
    EXPECT_EQ(first.ships, second.ships);
    EXPECT_EQ(first.endedAt, second.endedAt);
    // One side had no ship left in action.
    ASSERT_GE(first.endedAt, 0);
    int inAction[2] = {};
    for (int i = 0; i < 6; ++i)
        inAction[i / 3] += (first.ships[static_cast<size_t>(i)].flags & (BSF_LEFT | BSF_SUNK)) ? 0 : 1;
    EXPECT_TRUE(inAction[0] == 0 || inAction[1] == 0);

    const Result other = Run(977, 2000);
    EXPECT_NE(first.ships, other.ships);
}

class BattleShipTargets : public BattleTest {};

// A ship chooses when m_decisionTimer has run out; a fresh one is still waiting. Armed enemies are
// weighted by threat and the target drawn from the sum, so the armed slot 2 must win for all
// twenty seeds. If the sum is 0, the first enemy in action, slot 1, is taken.
TEST_F(BattleShipTargets, UnarmedEnemiesAreChosenOnlyWhenNothingElseThreatens) {
    const ShipFit armed{.weapons = {{0, 4}}};
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        CSeaBattle& b = Battle({Ship(Trader(false))}, {Ship(kNone8), Ship(kNone8, armed), Ship(kNone8)});
        b.m_seed = seed;
        At(0).m_decisionTimer = 0;
        At(0).ChooseTarget();
        EXPECT_EQ(At(0).m_target, 2) << seed;
        ResetSimulation();
    }
    Battle({Ship(Trader(false))}, {Ship(kNone8), Ship(kNone8)});
    At(0).ChooseTarget();
    EXPECT_EQ(At(0).m_target, CBattleShip::kNoTarget);  // still waiting to decide
    At(0).m_decisionTimer = 0;
    At(0).ChooseTarget();
    EXPECT_EQ(At(0).m_target, 1);  // no weight at all: the first in action
}

// 92 enemies of the highest threat weigh more than 32 bits hold; a 32-bit sum would wrap and
// every draw would land on the first of them.
TEST_F(BattleShipTargets, ThreatWeightsAreSummedIn64Bits) {
    ShipFit heavy{.hull = 1, .maxHull = 1000};
    for (int slot = 0; slot < kWeaponSlotCount; ++slot)
        heavy.weapons.push_back({slot, 4});
    std::vector<uint16_t> enemies;
    for (int i = 0; i < 92; ++i)
        enemies.push_back(Ship(kNone8, heavy));
    m_battle = std::make_unique<CSeaBattle>();
    const std::vector<uint16_t> own = {Ship(Trader(false))};
    ASSERT_TRUE(m_battle->FormSides(own, enemies));
    // 720 << 16 is 47185920, and 92 of them make 4341104640, just past 2^32 = 4294967296; 91 would
    // still fit. Wrapped to 32 bits the sum would be 46137344, less than the first enemy's weight
    // alone.
    ASSERT_EQ(At(1).GetThreatPerHull(), 720 << 16);
    int beyondFirst = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        m_battle->m_seed = seed;
        At(0).m_decisionTimer = 0;
        At(0).ChooseTarget();
        beyondFirst += At(0).m_target > 1 ? 1 : 0;
    }
    EXPECT_GT(beyondFirst, 10);
}

TEST_F(BattleShipTargets, TownAttackerTurnsToTheDefencePositions) {
    CSeaBattle& b = Battle({Ship(Trader(false))}, {Ship(kNone8)}, true);
    auto& town = static_cast<CTownAttackBattle&>(b);
    town.m_batteryStrength[2] = 196000;
    town.m_batteryStrength[3] = 196000;
    // With the last enemy ship sunk, the defence positions are what remains to attack. Their
    // target number is 253 while batteries 2 and 3 have strength; at strength 0 no target is left.
    At(1).m_flags = BSF_SUNK;
    At(0).m_decisionTimer = 0;
    At(0).ChooseTarget();
    EXPECT_EQ(At(0).m_target, 253);
    town.m_batteryStrength[2] = town.m_batteryStrength[3] = 0;
    At(0).ChooseTarget();
    EXPECT_EQ(At(0).m_target, CBattleShip::kNoTarget);
}
