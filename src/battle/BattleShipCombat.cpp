/*
 * Settles a battle ship's fighting, from the choice of a target to broadsides, hits and boardings.
 * EngageTarget finds at most one mark for each broadside and has FireBroadside launch a salvo at
 * it, or in fast mode applies the damage directly. ApplyHit turns damage into lost hull, weapons
 * and crew and marks the ship as sunk. The draws share the battle's generator, so adding, dropping
 * or reordering one changes everything drawn later. Gunfire and boarding also share m_lossCarry,
 * the fraction of a man still owed.
 */
#include <algorithm>
#include <climits>

#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/SeaBattleList.h"
#include "battle/TownAttackBattle.h"
#include "common/IndexChain.h"
#include "common/SessionLink.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/World.h"

namespace {
constexpr uint16_t kShipChangedCrew = 0x0002;
// Squared so that distances compare without a root; beyond 480 units an enemy is no mark for a
// beam shot.
constexpr int64_t kBeamReach2 = 480 * 480;

// Follows the side's chain from its head through m_nextSlot. Callers still test each slot for null
// and IsOut().
auto SideSlots(const CSeaBattle& b, int side) {
    return IndexChain(b.SideHead(side), CShipScene::kSlotCount, [&b](uint16_t s) { return b.m_nextSlot[s]; });
}

// Whether a bearing relative to the heading reaches, with its spread, into the beam sector
// 8 steps either side of centre (64 starboard, 192 port).
bool InBeam(uint8_t bearing, uint8_t centre, int64_t spread) {
    // The signed byte gives the shorter way round the circle. Bearing 75 lies 11 steps from 64: a
    // spread of 5 reaches it with 13, a spread of 1 does not with 9.
    const int32_t d = static_cast<int8_t>(static_cast<uint8_t>(bearing - centre));
    return std::abs(d) <= spread + 8;
}

// Morale level 0..4, moved by the sea-battle difficulty for a human trader's ship.
int32_t BattleMorale(const CShip& ship, bool human) {
    // The limits apply before the difficulty, so a human's ship can end anywhere from -2 to 6.
    int32_t m = std::clamp(ShipMorale(ship), 0, 4);
    if (human) {
        const uint8_t difficulty = CurrentSession().m_seaBattleDifficulty;
        if (difficulty == 0)
            m += 2;
        else if (difficulty == 2)
            m -= 2;
    }
    return m;
}

int64_t CaptainBonus(const CShip& ship, int64_t value) {
    if (const CCaptain* captain = BattleCaptain(ship))
        return (int64_t{CaptainFighting(*captain)} * 6 / 17 + 100) * value / 100;
    return value;
}

// A fire candidate of one broadside: a ship's slot or a defence position.
struct Candidate {
    // When this is set, exactly one of slot and battery is 0 or more. The aim is a point on the
    // plane, not an offset from the ship, and d2 is the squared distance to it.
    bool found = false;
    int slot = -1;     // participant slot
    int battery = -1;  // defence position
    int32_t aimX = 0;
    int32_t aimY = 0;
    int64_t d2 = 0;
};
}  // namespace

int32_t CBattleShip::GetThreatPerHull() const {
    const CShip& ship = Ship();
    // The shift keeps 16 fraction bits through the division: weapon strength 100 and hull 2000
    // give 3276. A hull below 1 counts as 1, so nothing is divided by zero.
    const int64_t weapon = int64_t{ship.m_weaponStrength} << 16;
    return SimClamp32(ship.m_hull < 1 ? weapon : weapon / ship.m_hull);
}

int32_t CBattleShip::GetFightingStrength() const {
    const CShip& ship = Ship();
    // Weapon strength 100 and hull 2048 give 200. A captain with skill 85 adds a tenth, 220, and
    // morale 4 another tenth, 242. Morale 1 and 2 change nothing, and lower morale costs a
    // twentieth.
    int64_t s = (int64_t{ship.m_weaponStrength} * ship.m_hull) >> 10;
    if (const CCaptain* captain = BattleCaptain(ship))
        s += CaptainFighting(*captain) * s / 850;
    const int32_t morale = ShipMorale(ship);
    if (morale < 1)
        s -= s / 20;
    else if (morale >= 3)
        s += (std::min(morale, 4) - 2) * s / 20;
    return SimClamp32(s);
}

void CBattleShip::ChooseTarget() {
    // While the decision delay runs, the present target stays as it is.
    if (!m_battle || m_decisionTimer != 0)
        return;
    CSeaBattle& b = *m_battle;
    const int enemySide = 1 - Side();
    const CTownAttackBattle* town =
        m_townAttack && Side() == 0 && b.IsTownAttack() ? static_cast<const CTownAttackBattle*>(&b) : nullptr;

    uint64_t sum = 0;
    for (uint16_t slot : SideSlots(b, enemySide)) {
        const CBattleShip* ship = b.GetShip(slot);
        if (ship && !ship->IsOut())
            sum += static_cast<uint64_t>(std::max(ship->GetThreatPerHull(), 0));
    }
    // A standing position weighs as much as a ship with weapon strength 200, since 13107200 is 200
    // * 65536; the weaker it is, the more it weighs.
    if (town)
        for (int32_t strength : town->m_batteryStrength)
            if (strength > 0)
                sum += static_cast<uint64_t>(13107200 / strength);

    // The draw from 1 to sum is used up ship by ship: with threats 300 and 100, 1 to 300 takes the
    // first and 301 to 400 the second. Both loops must skip and limit alike, or the shares shift.
    // If nobody is a threat, r is 0 and the first ship not yet out is taken.
    int64_t r = sum > 0 ? static_cast<int64_t>(b.NextRandom() % sum + 1) : 0;
    for (uint16_t slot : SideSlots(b, enemySide)) {
        const CBattleShip* ship = b.GetShip(slot);
        if (!ship || ship->IsOut())
            continue;
        r -= std::max(ship->GetThreatPerHull(), 0);
        if (r < 1) {
            m_target = static_cast<uint8_t>(slot);
            return;
        }
    }
    // Reached when no enemy ship is left or the draw fell into the share of the town's positions.
    // The first one standing then becomes the target.
    m_target = kNoTarget;
    if (town) {
        for (int j = 0; j < CTownAttackBattle::kBatteryCount; ++j) {
            if (town->m_batteryStrength[j] > 0) {
                m_target = static_cast<uint8_t>(kFirstDefenceTarget + j);
                break;
            }
        }
    }
}

void CBattleShip::EngageTarget(uint8_t force) {
    if (!m_battle || IsOut())
        return;
    const CShip& own = Ship();
    if (own.m_weaponStrength == 0 || (m_flags & BSF_BOARDING) || (m_reload[0] != 0 && m_reload[1] != 0))
        return;
    CSeaBattle& b = *m_battle;
    const int side = Side();
    const uint8_t heading = HeadingByte();
    const bool computer = IsComputerDriven();
    CTownAttackBattle* town =
        m_townAttack && side == 0 && b.IsTownAttack() ? static_cast<CTownAttackBattle*>(&b) : nullptr;

    // Friendly cover: no broadside through an own ship.
    int64_t limit[2] = {INT64_MAX, INT64_MAX};  // port, starboard
    // limit is the squared distance a mark must stay below on each side. Friends set it here, and
    // consider() then lowers it to the nearest mark so far.
    for (uint16_t slot : SideSlots(b, side)) {
        const CBattleShip* friendShip = b.GetShip(slot);
        if (!friendShip || friendShip == this || friendShip->IsOut())
            continue;
        int32_t rx, ry;
        LeadTarget(*friendShip, rx, ry);
        const int64_t d2 = int64_t{rx} * rx + int64_t{ry} * ry;
        const uint8_t bearing = static_cast<uint8_t>(battle::HeadingFromVector(rx, ry) - heading);
        // A near friend covers a wide arc: 10 steps at 200 units, and 55 below 37 units, which
        // with the 8 of InBeam blocks nearly the whole side. The 80 taken off means that a mark
        // must be clearly nearer than the friend.
        const int64_t spread =
            d2 < 1369 ? 55 : 2000 / std::max<uint32_t>(battle::IntSqrt(static_cast<uint64_t>(d2)), 1);
        if (InBeam(bearing, 64, spread))
            limit[1] = std::min(limit[1], d2 - 80);
        else if (InBeam(bearing, 192, spread))
            limit[0] = std::min(limit[0], d2 - 80);
    }

    Candidate cand[2];
    auto consider = [&](int slot, int battery, int32_t rx, int32_t ry) {
        const int64_t d2 = int64_t{rx} * rx + int64_t{ry} * ry;
        if (d2 > kBeamReach2)
            return;
        const uint8_t bearing = static_cast<uint8_t>(battle::HeadingFromVector(rx, ry) - heading);
        const int64_t spread =
            d2 < 100 ? 55 : 500 / std::max<uint32_t>(battle::IntSqrt(static_cast<uint64_t>(d2)), 1);
        // A mark belongs to one side only, and of two at the same distance the one seen first
        // stays.
        for (int br : {1, 0}) {
            if (InBeam(bearing, br == 1 ? 64 : 192, spread) && d2 < limit[br]) {
                cand[br] = Candidate{true, slot, battery, X() + rx, Y() + ry, d2};
                limit[br] = d2;
                return;
            }
        }
    };
    for (uint16_t slot : SideSlots(b, 1 - side)) {
        CBattleShip* enemy = b.GetShip(slot);
        if (!enemy || enemy->IsOut())
            continue;
        // Unless forced, a player's ship fires only at its target and the computer at any enemy,
        // but neither at a ship it wants to board.
        if (!force && !((slot == m_target || computer) && !WantsToBoard(*enemy, true)))
            continue;
        int32_t rx, ry;
        LeadTarget(*enemy, rx, ry);
        consider(slot, -1, rx, ry);
    }
    if (town) {
        for (int j = 0; j < CTownAttackBattle::kBatteryCount; ++j) {
            if (town->m_batteryStrength[j] <= 0)
                continue;
            if (!force && !computer && m_target != kFirstDefenceTarget + j)
                continue;
            consider(-1, j, town->m_batteryX[j] - X(), town->m_batteryY[j] - Y());
        }
    }

    if (b.m_fastMode) {
        // One fast step stands for sixteen: the broadside hits at once.
        for (int br : {0, 1}) {
            if (!cand[br].found || m_reload[br] != 0)
                continue;
            const int32_t range = static_cast<int32_t>(battle::IntSqrt(static_cast<uint64_t>(cand[br].d2)));
            const uint32_t damage = GetSalvoDamage(static_cast<uint8_t>(br), range);
            if (cand[br].battery >= 0) {
                // A battery mark comes only from the loop that needs town, so town cannot be null
                // here.
                town->DamageBattery(cand[br].battery, damage);
            } else if (CBattleShip* enemy = b.GetShip(static_cast<uint32_t>(cand[br].slot))) {
                enemy->ApplyHit(SimClamp32(damage), -1, 3);
            }
            // The reload also starts when the hit changed nothing, for instance on an enemy that
            // the other broadside has just sunk.
            m_reload[br] = kReload;
        }
        return;
    }
    for (int br : {0, 1})
        if (cand[br].found && m_reload[br] == 0)
            FireBroadside(static_cast<uint8_t>(br), cand[br].aimX, cand[br].aimY);

    // A mark on a side that is still reloading also ends the call, so a forced shot is not spent
    // elsewhere while a proper one is due.
    if (!force || cand[0].found || cand[1].found)
        return;
    // Forced: the nearest enemy on each side of the ship, wherever it lies.
    auto nearest = [&](int slot, int battery, int32_t x, int32_t y) {
        const int32_t rx = x - X();
        const int32_t ry = y - Y();
        const int64_t d2 = int64_t{rx} * rx + int64_t{ry} * ry;
        const int br = static_cast<uint8_t>(battle::HeadingFromVector(rx, ry) - heading) < 128 ? 1 : 0;
        // No mark was found before, so limit still holds just the friendly cover. Reach is not
        // tested, because FireBroadside shortens and turns the shot as needed.
        if (d2 < limit[br] && (!cand[br].found || d2 < cand[br].d2))
            cand[br] = Candidate{true, slot, battery, x, y, d2};
    };
    for (uint16_t slot : SideSlots(b, 1 - side)) {
        const CBattleShip* enemy = b.GetShip(slot);
        if (enemy && !enemy->IsOut())
            nearest(slot, -1, enemy->X(), enemy->Y());
    }
    if (town)
        for (int j = 0; j < CTownAttackBattle::kBatteryCount; ++j)
            if (town->m_batteryStrength[j] > 0)
                nearest(-1, j, town->m_batteryX[j], town->m_batteryY[j]);
    // Dropped before the two sides are compared, so a loaded side fires even if the enemy on the
    // other is nearer.
    for (int br : {0, 1})
        if (m_reload[br] != 0)
            cand[br].found = false;
    // A forced call fires a single broadside, the one with the nearer enemy, and starboard when
    // both are equally far.
    if (cand[0].found && cand[1].found) {
        if (cand[1].d2 <= cand[0].d2)
            cand[0].found = false;
        else
            cand[1].found = false;
    }
    for (int br : {0, 1})
        if (cand[br].found)
            FireBroadside(static_cast<uint8_t>(br), cand[br].aimX, cand[br].aimY);
}

void CBattleShip::FireBroadside(uint8_t broadside, int32_t aimX, int32_t aimY) {
    if (!m_battle || broadside > 1)
        return;
    CSeaBattle& b = *m_battle;
    const int32_t x = X();
    const int32_t y = Y();
    const uint8_t heading = HeadingByte();
    int64_t dx = aimX - x;
    int64_t dy = aimY - y;
    int64_t range = battle::IntSqrt(static_cast<uint64_t>(dx * dx + dy * dy));

    // The shot leaves within 8 steps of the beam.
    const uint8_t beam = static_cast<uint8_t>(broadside == 0 ? heading - 64 : heading + 64);
    const int32_t off = static_cast<int8_t>(static_cast<uint8_t>(
        battle::HeadingFromVector(static_cast<int32_t>(dx), static_cast<int32_t>(dy)) - beam));
    // The shot is turned to the edge of the sector but keeps its range, so it can land beside the
    // point it was meant for. The minus for dy is there because heading 0 points to smaller y.
    if (off > 8 || off < -8) {
        const uint8_t dir = static_cast<uint8_t>(off > 0 ? beam + 8 : beam - 8);
        dx = (range * battle::Sin(dir)) >> 16;
        dy = -((range * battle::Cos(dir)) >> 16);
    }
    // Farthest with the wind abeam, shortest into it.
    const uint8_t w = static_cast<uint8_t>(b.m_windDirection - heading);
    // k runs from -64 to 64. At w = 0 the range is limited to 394 units, at 64 and 192 to 480, and
    // at 128 to 566.
    const int64_t k = w < 128 ? w - 64 : 192 - w;
    const int64_t maximum = k * 4320 / 3200 + 480;
    if (range > maximum) {
        dx = dx * maximum / range;
        dy = dy * maximum / range;
        range = maximum;
    }
    aimX = static_cast<int32_t>(x + dx);
    aimY = static_cast<int32_t>(y + dy);

    if (aimX == x && aimY == y) {
        // A shot at the ship's own position flies nowhere: the broadside reloads as if fired.
        m_reload[broadside] = kReload;
        return;
    }
    const int index = b.FindFreeSalvo();
    // A salvo needs both a free place and a free contact box. This is tested before
    // GetSalvoDamage, so a shot that cannot leave uses up no random number.
    if (index >= CSeaBattle::kSalvoCount || b.m_freeBoxHead >= CShipScene::kBoxCount)
        return;  // no room for the salvo: the broadside stays ready
    uint8_t gunCount = 0;
    uint8_t heavyMask = 0;
    const uint32_t damage = GetSalvoDamage(broadside, static_cast<int32_t>(range), &gunCount, &heavyMask);
    if (gunCount == 0)
        return;  // no weapon on this side
    new CSalvo(static_cast<uint8_t>(index), aimX, aimY, x, y, SimClamp32(damage), gunCount, &b, heavyMask,
               CSalvo::kHeightShip);
    b.PlaySound(CSeaBattle::kSoundBroadside, x, y);
    m_reload[broadside] = kReload;
}

uint32_t CBattleShip::GetSalvoDamage(uint8_t broadside, int32_t range, uint8_t* gunCount,
                                     uint8_t* heavyMask) {
    const CShip& ship = Ship();
    int64_t sum = 0;
    uint8_t n = 0;
    uint32_t mask = 0;
    for (int group = 0; group < 6; ++group) {
        for (int k = 0; k < 2; ++k) {
            // Each group of four slots holds two for port and then two for starboard: group 1 has
            // 4 and 5 for port, 6 and 7 for starboard. A value at or past the end of the type
            // table is no gun and is not counted.
            const uint8_t kind = ship.m_weaponSlots[4 * group + 2 * (broadside & 1) + k];
            if (kind >= battle::kWeaponTypeCount)
                continue;
            const battle::WeaponType& wt = battle::kWeaponTypes[kind];
            const int64_t full = int64_t{wt.rangeWeight} * wt.damage;
            // Damage falls evenly to nothing at six times the weapon's reach: with reach 50 and
            // full damage 1000, a range of 150 leaves 500. The limit at 0 keeps guns out of reach
            // from reducing the sum.
            sum += std::max<int64_t>(full - int64_t{range} * full / (6 * wt.reach), 0);
            if (kind >= 4)
                mask |= 1u << n;
            ++n;
        }
    }
    if (broadside == 1) {
        // The starboard guns count from the other end.
        uint32_t reversed = 0;
        // With three guns, a heavy one at bit 0 moves to bit 2.
        for (int i = 0; i < n; ++i)
            if (mask & (1u << i))
                reversed |= 1u << (n - 1 - i);
        mask = reversed;
    }
    if (gunCount)
        *gunCount = n;
    if (heavyMask)
        *heavyMask = static_cast<uint8_t>(mask);
    // Leaves before the draw below, after both outputs have been set, so FireBroadside can tell
    // from the count that no gun fired.
    if (n == 0)
        return 0;
    int64_t total = (sum >> 6) * 2800 / 100;
    total = CaptainBonus(ship, total);
    const bool human = m_battle && m_battle->IsEntryHuman(m_entry);
    const int32_t m = BattleMorale(ship, human);
    // Each morale step below 1 or above 2 is worth a twentieth, with one already lost at 0: -2
    // costs 15 percent, 6 adds 20.
    if (m < 1)
        total += (m - 1) * total / 20;
    else if (m >= 3)
        total += (m - 2) * total / 20;
    // Spreads the damage evenly from 85 to 115 percent. The 15 used outside a battle gives exactly
    // 100.
    const uint32_t draw = m_battle ? m_battle->NextRandom() : 15;
    total = (int64_t{draw % 31 + 85} * total) / 100;
    // A broadside with at least one gun does at least 1 damage, however far the target.
    return static_cast<uint32_t>(std::clamp<int64_t>(total, 1, UINT32_MAX));
}

void CBattleShip::PostPirateVictory(uint8_t winnerEntry, const CShip& loser) const {
    if (!m_battle || winnerEntry >= CSeaBattle::kEntryCount)
        return;
    // An entry whose trader index is not below the trader count belongs to no trader, so there is
    // nobody to write to.
    const uint16_t trader = m_battle->m_entryTrader[winnerEntry];
    // The letter names the loser's captain, so callers must post it before the captain is taken
    // off the ship.
    const CCaptain* captain = BattleCaptain(loser);
    if (trader >= g_World.GetTraderCount() || !captain)
        return;
    PostPirateBattleLetter(*g_World.GetTrader(trader), captain->m_firstName, captain->m_familyName, 0);
}

uint8_t CBattleShip::ApplyHit(int32_t hullDamage, int32_t crewLoss, uint8_t weaponSide) {
    // A ship that sank or left takes no further hits (it would sink, and be reported, again).
    if (!m_battle || m_battle->m_ended || IsOut())
        return 0;
    CSeaBattle& b = *m_battle;
    CShip& ship = Ship();
    uint8_t result = 0;

    int64_t loss = crewLoss;
    if (crewLoss == -1) {
        loss = 0;
        if (hullDamage > 0) {
            // Men lost in proportion to the damage against the whole hull, the fraction carried.
            const int64_t r = b.NextRandom();
            // The loss counts in 1/65536 men. With a full hull of 1600, 49 men and damage 64, the
            // lower factor 2048 gives 65536, one man. The higher factor 3072 gives 98304, one man
            // and 32768 carried to the next hit.
            const int64_t divisor = std::max<int64_t>(ship.m_maxHull >> 4, 1);
            const int64_t carry =
                m_lossCarry + ((r & 1024) + 2048) * (int64_t{ship.m_crew} + 1) * hullDamage / divisor;
            loss = carry >> 16;
            m_lossCarry = static_cast<uint16_t>(carry & 0xFFFF);
        }
    }

    if (hullDamage > 0) {
        ship.m_changeFlags |= SHIP_CHANGED_HULL;
        if (ship.m_hull > hullDamage) {
            ship.m_hull -= hullDamage;
        } else {
            const uint16_t traders = g_World.GetTraderCount();
            // Posted when a ship of no trader is sunk in a fight between the first two entries and
            // the other entry has a trader. The crew loss further down can remove the captain, so
            // this comes earlier.
            if (m_entry < 2 && b.m_entryTrader[m_entry] >= traders && b.m_entryTrader[1 - m_entry] < traders)
                PostPirateVictory(static_cast<uint8_t>(1 - m_entry), ship);
            ship.m_hull = 0;
            // Assigned rather than added, so a sinking ship is no longer grappled, fleeing or
            // holding its broadside.
            m_flags = BSF_SUNK;
            b.m_lastEventKind = 1;
            b.m_lastEventSlot = m_slot;
            RemoveBoxes();
            result = 2;
        }
    }

    // The draw is made only for damage above 8400. Putting it first would use up a random number
    // on every hit.
    if (weaponSide != 0 && hullDamage > 8400 && b.NextRandom() % 100 < 3) {
        const uint8_t side = weaponSide == 3 ? static_cast<uint8_t>(b.NextRandom() % 2 + 1) : weaponSide;
        if (side == 1 || side == 2) {
            int found[kWeaponSlotCount];
            int n = 0;
            for (int pair = (3 - side) * 2; pair + 1 < kWeaponSlotCount; pair += 4)
                for (int s = pair; s <= pair + 1; ++s)
                    if (ship.m_weaponSlots[s] < battle::kWeaponTypeCount)
                        found[n++] = s;
            if (n > 0) {
                const int s = found[b.NextRandom() % static_cast<uint32_t>(n)];
                ship.m_weaponSlots[s] = kSlotEmpty;
                // A heavy gun fills two slots, and a second half left behind would belong to no
                // gun.
                if (s + 1 < kWeaponSlotCount && ship.m_weaponSlots[s + 1] == kSlotHeavySecondHalf)
                    ship.m_weaponSlots[s + 1] = kSlotEmpty;
                // Sinking outranks a lost weapon in the result, though the weapon is removed
                // either way.
                if (result != 2)
                    result = 1;
                ship.m_changeFlags |= SHIP_CHANGED_ARMAMENT;
                ship.UpdateLoad();
            }
        }
    }

    if (loss > 0) {
        ship.m_changeFlags |= kShipChangedCrew;
        // The captain counts as one man beyond the crew: a loss equal to the crew leaves him
        // aboard an empty ship, a larger one takes him too.
        if (loss > ship.m_crew) {
            ship.m_crew = 0;
            ship.m_captain = kNone16;
        } else {
            ship.m_crew = static_cast<uint16_t>(ship.m_crew - loss);
        }
    }
    return result;
}

bool CBattleShip::WantsToBoard(const CBattleShip& other, bool strict) const {
    // For a player's ship the order alone decides; neither the odds nor strict matter.
    if (!IsComputerDriven())
        return m_boardOrder != 0;
    const CShip& own = Ship();
    const CShip& them = other.Ship();
    // Each armed man counts twice, up to the size of the crew. A crew of 40 with 10 armed makes
    // 50, enough against 24 men but not against 25.
    const int64_t p =
        own.m_armedCrew > own.m_crew ? 2 * int64_t{own.m_crew} : int64_t{own.m_crew} + own.m_armedCrew;
    if (!(int64_t{them.m_crew} * 2 < p))
        return false;
    if (!strict)
        return true;
    const int64_t theirSpeed = CSeaBattleList::GetShipSpeed(static_cast<uint32_t>(other.m_shipIndex));
    const int64_t ownSpeed = CSeaBattleList::GetShipSpeed(static_cast<uint32_t>(m_shipIndex));
    // The other ship must be slower than 95 percent of the own speed and not yet grappled: against
    // 100, a speed of 94 passes and 95 does not.
    return theirSpeed * 20 < ownSpeed * 19 && !(other.m_flags & BSF_BOARDING);
}

void CBattleShip::FightBoarding() {
    if (!m_battle)
        return;
    CSeaBattle& b = *m_battle;
    CBattleShip* partner = ShipAt(m_target);
    if (!partner)
        return;
    // Stores the result of the call, so a 0 makes the next tick try the sound again.
    if (m_boardSoundPending == 0)
        m_boardSoundPending = static_cast<uint8_t>(b.PlaySound(CSeaBattle::kSoundBoarding, X(), Y()));
    // No blood flows until both ships are down to sail level 2. Update lowers the sails of a
    // grappled pair one level at a time.
    if (m_sailLevel >= 3 || partner->m_sailLevel >= 3)
        return;

    CShip& own = Ship();
    CShip& them = partner->Ship();
    // The captain fights as one more man, so a ship can hold out with him alone.
    auto fighters = [](const CShip& s) { return int64_t{s.m_crew} + (BattleCaptain(s) ? 1 : 0); };
    auto strength = [&b](const CShip& s, uint8_t entry, int64_t c) {
        // The armed men count twice here too, limited to the number of fighters.
        const int64_t men = s.m_armedCrew >= c ? 2 * c : c + s.m_armedCrew;
        const int64_t m = BattleMorale(s, b.IsEntryHuman(entry));
        // Morale 2 leaves the strength as it is and each level moves it by a twentieth; the 10
        // rounds to the nearest. At least 1 is returned because losses() divides by it.
        return std::max<int64_t>(CaptainBonus(s, ((m + 18) * men + 10) / 20), 1);
    };
    const int64_t cA = fighters(own);
    const int64_t cB = fighters(them);
    const int64_t a = strength(own, m_entry, cA);
    const int64_t bStrength = strength(them, partner->m_entry, cB);
    const int64_t fast = b.m_fastMode ? 16 : 1;

    // Losses in 1/65536 men, carried from tick to tick.
    auto losses = [&b, fast](int64_t attacker, int64_t defender, int64_t defenderMen, uint16_t& carry) {
        const int64_t r = b.NextRandom() % 26 + 92;
        // Even ships of strength 60 with 50 men and r = 100 give 100 * (100 + 330) * 40 / 1000 =
        // 1720, so a man falls about every 38 ticks. Fast mode counts sixteen ticks at once.
        const int64_t total =
            carry + (r * (attacker * 100 / defender + (defenderMen + attacker) * 3) * 40) / 1000 * fast;
        carry = static_cast<uint16_t>(total & 0xFFFF);
        return total >> 16;
    };
    // Both losses come from the strengths before the exchange, so neither ship gains by being
    // reckoned first. No more can fall than there are fighters.
    const int64_t killedThem = std::min(losses(a, bStrength, cB, partner->m_lossCarry), cB);
    const int64_t killedOwn = std::min(losses(bStrength, a, cA, m_lossCarry), cA);

    auto soldiersDie = [&b](CShip& s, int64_t killed, int64_t men) {
        // Each dead man is an armed one with a chance of armed to twice the men: 10 armed among 50
        // give 10 percent. The caller's killed never exceeds men, so the loop does not run with
        // men at 0.
        for (int64_t i = 0; i < killed; ++i)
            if (static_cast<int64_t>(b.NextRandom() % static_cast<uint64_t>(2 * men)) <
                    std::min<int64_t>(s.m_armedCrew, men) &&
                s.m_armedCrew > 0)
                --s.m_armedCrew;
    };
    auto overwhelmed = [&](CBattleShip& winner, CBattleShip& loser) {
        const uint16_t traders = g_World.GetTraderCount();
        // The letter goes out before CaptureShip because it reads the captain from the losing
        // ship.
        if (loser.m_entry < CSeaBattle::kEntryCount && b.m_entryTrader[loser.m_entry] >= traders)
            loser.PostPirateVictory(winner.m_entry, loser.Ship());
        winner.m_orderedSail = 0;
        loser.m_orderedSail = 0;
        loser.Ship().m_crew = 0;
        b.CaptureShip(winner.m_slot, loser.m_slot);
    };

    if (killedThem > 0) {
        soldiersDie(them, killedThem, cB);
        // Tested first, so if both crews would be wiped out in the same tick, the ship that runs
        // the fight wins. The return leaves the other losses unapplied, since the capture has
        // settled both ships.
        if (killedThem == cB) {
            overwhelmed(*this, *partner);
            return;
        }
    }
    if (killedOwn > 0) {
        soldiersDie(own, killedOwn, cA);
        if (killedOwn == cA) {
            overwhelmed(*partner, *this);
            return;
        }
    }
    if (killedThem > 0) {
        them.m_changeFlags |= kShipChangedCrew;
        // Fewer than all fighters fell here, so the crew can reach 0 only while the captain still
        // fights on.
        them.m_crew = static_cast<uint16_t>(std::max<int64_t>(them.m_crew - killedThem, 0));
    }
    if (killedOwn > 0) {
        own.m_changeFlags |= kShipChangedCrew;
        own.m_crew = static_cast<uint16_t>(std::max<int64_t>(own.m_crew - killedOwn, 0));
    }
}
