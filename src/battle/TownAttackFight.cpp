// The fighting of a battle at a town beyond a sea battle's: the defence positions reload, aim
// with a lead and fire, take hits and burn; the ships keep away from the shore line.
#include <algorithm>
#include <cstdlib>

#include "battle/AttackMapData.h"
#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/SeaBattleList.h"
#include "battle/TownAttackBattle.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

// A defence position's shot reaches 720 units.
constexpr int64_t kBatteryReach = 720;
// Distances are compared as squares, which saves a root for each comparison.
constexpr int64_t kBatteryReach2 = kBatteryReach * kBatteryReach;
// Shore segments farther than 800 units are passed over; the shore is felt within 200 units
// and pushes a ship off within 25.
constexpr int64_t kShoreSearch2 = 800 * 800;
constexpr int64_t kShoreFelt2 = 200 * 200;
constexpr int64_t kShorePush2 = 25 * 25;
constexpr uint32_t kSoundShore = 60080;
// One fast step stands for 16 normal ones.
constexpr int32_t kFastSteps = 16;
// The message about the fleeing guard stays up for this many steps.
constexpr uint16_t kFleeMessageSteps = 250;
constexpr const char* kFleeMessage =
    "\\c\\f3_Attack on town\n\n\\l\\f1_You fled with your outrigger and left the town to its fate.";

// The count is checked first, so GetTrader is not asked for a number such as kNoTrader, which
// stands for a side without a trader.
bool IsHuman(uint32_t trader) {
    return trader < g_World.GetTraderCount() && g_World.GetTrader(trader)->IsHuman();
}

}  // namespace

// --- the step ---------------------------------------------------------------------------------

void CTownAttackBattle::BeforeSteps(uint32_t steps) {
    if (m_renewMapOffsets) {
        // After loading: the positions, their boxes and the shore from the attack map again.
        attackmap::ReadAttackOffset(attackmap::ReadSettings(), m_town, m_mapOffsetColumn, m_mapOffsetRow);
        // Destroyed and empty positions are passed over, so they get neither a place nor a box.
        // The offsets just read must be in place before this loop.
        for (int j = 0; j < kBatteryCount; ++j)
            if (m_batteryStrength[j] > 0)
                PlaceBattery(j);
        SetupShore();
        m_renewMapOffsets = 0;
    }
    // This machine's message about the fleeing guard closes after its countdown.
    const uint8_t entry = LocalEntry();
    // The countdown stands still while any of these holds; it runs only in a live battle in which
    // the local player takes part and owes no decision.
    if (m_ended || m_messagePending || entry == kNoEntry || m_entryWait[entry] != 0 ||
        m_messageCountdown == 0)
        return;
    // The comparison comes before the subtraction, so the unsigned counter cannot wrap. With 16
    // steps a call, 250 falls to 10 after fifteen calls and the sixteenth closes the message.
    if (m_messageCountdown > steps) {
        m_messageCountdown = static_cast<uint16_t>(m_messageCountdown - steps);
        return;
    }
    m_messageCountdown = 0;
    if (Views().parchment->IsVisible())
        Views().parchment->CloseTop();
    g_SeaBattleList.m_parchmentBusy = 0;
    m_messageOpen = 0;
}

void CTownAttackBattle::AddSideExtras(int side, uint64_t& strength, uint32_t& maxWeapon, int64_t& sumX,
                                      int64_t& sumY, uint32_t& count) const {
    if (side != 1)
        return;
    for (int j = 0; j < kBatteryCount; ++j) {
        // A destroyed position has x = -1 and would distort the sums of the coordinates, so only
        // standing ones are added.
        if (m_batteryStrength[j] <= 0)
            continue;
        // At level 10 the weapon value is 200, and a position at full strength adds 196000 * 200 /
        // 1024 = 38281. The product is formed in 64 bits.
        const uint32_t weapon = uint32_t{m_batteryLevel[j]} * 20;
        strength += static_cast<uint64_t>(m_batteryStrength[j]) * weapon / 1024;
        maxWeapon = std::max(maxWeapon, weapon);
        sumX += m_batteryX[j];
        sumY += m_batteryY[j];
        ++count;
    }
}

void CTownAttackBattle::AfterShipsStep(bool out[2]) {
    for (int j = 0; j < kBatteryCount; ++j) {
        if (m_batteryStrength[j] <= 0)
            continue;
        // The guard of a human defender has just left the battle: every machine notes it, and
        // that player is told at once.
        const CBattleShip* last = GetShip(m_lastEventSlot);
        // This can hold only at the first standing position of a step, since out[1] is cleared
        // right after it. Setting the event kind to 1 keeps the message from coming again in later
        // steps.
        if (out[1] && m_lastEventKind == 0 && !m_entryComputer[1] && IsHuman(m_entryTrader[1]) && last &&
            last->m_entry == 1) {
            m_lastEventKind = 1;
            if (m_entryTrader[1] == LocalPlayer()) {
                // When one trader holds both entries no countdown is started, so BeforeSteps does
                // not close the message by itself.
                if (m_entryTrader[1] != m_entryTrader[0])
                    m_messageCountdown = kFleeMessageSteps;
                ShowBattleMessage(kFleeMessage);
            }
        }
        // A standing defence position keeps the battle going.
        out[1] = false;
        FireBattery(j);
    }
}

uint8_t CTownAttackBattle::DefenceHeld() const {
    // One ship of side A still in action is enough to answer 0. A side without ships counts as
    // beaten off.
    for (uint16_t slot : SideSlots(0))
        if (const CBattleShip* ship = GetShip(slot); ship && !ship->IsOut())
            return 0;
    return 1;
}

// --- the defence positions --------------------------------------------------------------------

void CTownAttackBattle::FireBattery(int j) {
    if (j < 0 || j >= kBatteryCount || m_batteryStrength[j] <= 0)
        return;
    uint8_t& reload = m_batteryReload[j];
    // The step that brings the reload to 0 still returns, so the next shot comes one step later at
    // the earliest. In fast mode 16 are taken off at a time, and the clamp keeps the unsigned byte
    // from wrapping: 150 reaches 6 after nine steps and 0 after the tenth.
    if (reload > 0) {
        if (!m_fastMode)
            --reload;
        else
            reload = reload <= kFastSteps ? 0 : static_cast<uint8_t>(reload - kFastSteps);
        return;
    }
    const int32_t bx = m_batteryX[j];
    const int32_t by = m_batteryY[j];

    // The nearest attacker in reach at its led point, unless a defending ship covers it.
    CBattleShip* target = nullptr;
    // Starting at the square of the reach makes one comparison serve both as range check and as
    // search for the nearest. A led point exactly 720 units away still counts.
    int64_t best = kBatteryReach2;
    int32_t aimX = 0, aimY = 0;
    for (uint16_t slot : SideSlots(0)) {
        CBattleShip* ship = GetShip(slot);
        if (!ship || ship->IsOut())
            continue;
        const int64_t dx = ship->X() - bx;
        const int64_t dy = ship->Y() - by;
        const int64_t d = battle::IntSqrt(static_cast<uint64_t>(dx * dx + dy * dy));
        // t is the shot's flight time, taken from the ship's present distance. At 664 units t is
        // 128, so a ship with vx = 32768, half a unit per step, is led by 64 units.
        const int64_t t = d * 256 / 1328;
        int64_t vx = ship->m_vx, vy = ship->m_vy;
        // In fast mode a velocity covers 16 normal steps, while t counts normal ones, so it is
        // scaled back first.
        if (m_fastMode) {
            vx /= kFastSteps;
            vy /= kFastSteps;
        }
        const int32_t lx = static_cast<int32_t>(ship->X() + ((vx * t) >> 16));
        const int32_t ly = static_cast<int32_t>(ship->Y() + ((vy * t) >> 16));
        const int64_t wx = lx - bx, wy = ly - by;
        const int64_t w = wx * wx + wy * wy;
        // The range is judged at the led point and not at the ship's present place, so a ship
        // sailing out of reach is passed over early.
        if (w > best)
            continue;
        const uint8_t aimDirection =
            battle::HeadingFromVector(static_cast<int32_t>(wx), static_cast<int32_t>(wy));
        const int64_t aimDistance = battle::IntSqrt(static_cast<uint64_t>(w));
        bool covered = false;
        for (uint16_t other : SideSlots(1)) {
            const CBattleShip* cover = GetShip(other);
            if (!cover)
                continue;
            const int64_t cx = cover->X() - bx, cy = cover->Y() - by;
            const int64_t c = battle::IntSqrt(static_cast<uint64_t>(cx * cx + cy * cy));
            const uint8_t coverDirection =
                battle::HeadingFromVector(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
            // The angle a defending ship covers narrows with its distance from the position: 100
            // heading units at 40 and 10 at 400. Below 32 units the value 128 covers every
            // direction and avoids a division by zero.
            const int64_t spread = c < 32 ? 128 : 4000 / c;
            // Headings run from 0 to 255 and wrap, and the signed byte gives the shorter way
            // round: 250 against 4 is a difference of 10, not 246.
            const int64_t difference = std::abs(static_cast<int8_t>(coverDirection - aimDirection));
            // A defending ship counts only if it is at most 80 units nearer than the aim point, or
            // farther away.
            if (difference <= spread && c >= aimDistance - 80) {
                covered = true;
                break;
            }
        }
        if (covered)
            continue;
        // The limit shrinks only for a target that is not covered, so a covered ship close by does
        // not hide an open one farther off.
        best = w;
        target = ship;
        aimX = lx;
        aimY = ly;
    }
    // The reload stays at 0 here, so the position looks for a target again in the next step.
    if (!target)
        return;

    // The damage falls with the distance; a human on either side meets the difficulty.
    const int64_t distance = battle::IntSqrt(static_cast<uint64_t>(best));
    // A level 10 position starts from 900 and loses in proportion to the distance: 450 remain at
    // 360 units and nothing at 720.
    int64_t damage = int64_t{m_batteryLevel[j]} * 90;
    damage -= damage * distance / kBatteryReach;
    const uint8_t difficulty = CurrentSession().m_seaBattleDifficulty;
    if (IsHuman(m_entryTrader[0])) {
        if (difficulty == 0)
            damage = damage * 11 / 10;
        else if (difficulty == 2)
            damage = damage * 19 / 20;
    }
    if (IsHuman(m_entryTrader[1])) {
        if (difficulty == 0)
            damage = damage * 19 / 20;
        else if (difficulty == 2)
            damage = damage * 11 / 10;
    }
    // The hull damage is 28 times the result, so 450 becomes 12600. The lower limit of 1 keeps a
    // shot at the very edge of the reach from doing nothing.
    const int32_t hull = static_cast<int32_t>(std::max<int64_t>(damage * 28, 1));

    // Fast mode makes no salvo: the hit is applied to the target at once and needs no free salvo
    // entry.
    if (m_fastMode) {
        reload = kBatteryReload;
        target->ApplyHit(hull, -1, 3);
        return;
    }
    // With every salvo entry in use the position holds its fire until one is free.
    const int index = FindFreeSalvo();
    if (index >= kSalvoCount)
        return;
    reload = kBatteryReload;
    // The shot starts 17 units towards the target on each axis. As 17 + 17 = 34 is the half size,
    // that point lies on the edge of the position's own diamond.
    const int32_t startX = bx + (aimX < bx ? -17 : 17);
    const int32_t startY = by + (aimY < by ? -17 : 17);
    // The pointer is not kept here. OnSceneEvent takes salvos from m_salvos and deletes the one
    // that hits.
    new CSalvo(static_cast<uint8_t>(index), aimX, aimY, startX, startY, hull, 1, this, 1,
               CSalvo::kHeightTower);
    // The salvo shows its shot leaving the gun itself.
    if (IsShown())
        PlaySound(kSoundBatteryFire, bx, by);
}

int32_t CTownAttackBattle::DamageBattery(int j, uint32_t damage) {
    if (j < 0 || j >= kBatteryCount || m_batteryStrength[j] <= 0)
        return 0;
    // Damage equal to the strength already destroys. Only smaller amounts reach the subtraction,
    // so the strength cannot become negative: 196000 less 12600 leaves 183400.
    if (damage < static_cast<uint32_t>(m_batteryStrength[j])) {
        m_batteryStrength[j] -= static_cast<int32_t>(damage);
        return m_batteryStrength[j];
    }
    // Destroyed: the tower's lot catches fire.
    CTown& t = g_Towns[m_town];
    // The battle keeps only the tower's cell and not its lot index, so the lot is looked up again
    // by type, row and column.
    for (uint16_t index : LotChain(t, t.m_wallList)) {
        const TownLot& lot = t.m_lots[index];
        if (lot.type != BT_PORT_TOWER || lot.row != m_batteryRow[j] || lot.column != m_batteryColumn[j])
            continue;
        // If no event can be scheduled the fire is left out, but the position is still destroyed
        // below.
        if (EventRecord* fire = g_EventQueue.Schedule(g_World.GetTick(), EREIGNIS_TURMFEUER)) {
            fire->SetU16(8, 0xFFFF);
            fire->SetU16(10, 0);
            fire->SetU16(12, lot.row);
            fire->SetU16(14, lot.column);
            fire->SetU8(16, m_town);
            fire->SetU8(17, 1);
        }
        break;
    }
    // The figures must be told before the x position is overwritten with -1.
    if (IsShown())
        Views().battleFigures->OnBatteryDestroyed(*this, m_batteryX[j], m_batteryY[j]);
    m_batteryX[j] = -1;
    m_batteryStrength[j] = 0;
    // Without its box the position gets no more contacts. The strength of 0 set above is what the
    // other methods test.
    RemoveContactBox(m_batteryBox[j]);
    m_batteryBox[j] = kNoBox;
    m_lastEventKind = 1;
    return 0;
}

bool CTownAttackBattle::SalvoHitsBattery(int j, const CSalvo& salvo) const {
    if (j < 0 || j >= kBatteryCount || m_batteryStrength[j] <= 0)
        return false;
    const int32_t scale = m_fastMode ? kFastSteps : 1;
    const battle::PlanePoint from = {salvo.m_posX >> 16, salvo.m_posY >> 16};
    // The end point is where the salvo will be after its next step, which in fast mode is 16 times
    // as far.
    const battle::PlanePoint to = {from.x + battle::WholeUnits(salvo.m_vx) * scale,
                                   from.y + battle::WholeUnits(salvo.m_vy) * scale};
    const int32_t x = m_batteryX[j], y = m_batteryY[j];
    const battle::PlanePoint diamond[4] = {{x - kBatteryHalfSize, y},
                                           {x, y - kBatteryHalfSize},
                                           {x + kBatteryHalfSize, y},
                                           {x, y + kBatteryHalfSize}};
    // Only the four edges are tested, so a step that lies wholly inside the diamond is no hit. The
    // index wraps with % 4 to join the last corner to the first.
    for (int k = 0; k < 4; ++k) {
        battle::PlanePoint at;
        if (battle::Intersect(from, to, diamond[k], diamond[(k + 1) % 4], at))
            return true;
    }
    return false;
}

// --- contacts ---------------------------------------------------------------------------------

void CTownAttackBattle::OnSceneEvent(uint16_t boxA, uint16_t boxB) {
    // Handling an earlier contact can have removed a box, as when a position is destroyed, so both
    // are checked before their kind and owner are read.
    if (!IsBoxInUse(boxA) || !IsBoxInUse(boxB))
        return;
    const uint8_t kindA = m_boxKind[boxA];
    const uint8_t kindB = m_boxKind[boxB];
    if (kindA == kBoxHull) {
        const CBattleShip* ship = GetShip(m_boxOwner[boxA]);
        if (!ship || (ship->m_flags & BSF_LEFT))
            return;
        // A hull touching a defence position has no effect. Contacts of a hull with anything other
        // than the shore or a position go to the sea battle's handling.
        if (kindB == kBoxShore)
            ShoreContact(m_boxOwner[boxA]);
        else if (kindB != kBoxBattery)
            CSeaBattle::OnSceneEvent(boxA, boxB);
        return;
    }
    if (kindA != kBoxBattery || kindB != kBoxSalvo)
        return;
    const int j = m_boxOwner[boxA];
    CSalvo* salvo = m_salvos[m_boxOwner[boxB]];
    if (!salvo || !SalvoHitsBattery(j, *salvo))
        return;
    // The place is copied first, because DamageBattery sets x to -1 when the position falls and
    // the hit must still be shown there.
    const int32_t x = m_batteryX[j], y = m_batteryY[j];
    const int32_t damage = salvo->m_damage;
    // A negative damage is raised to 0, since the cast would otherwise turn it into a huge
    // unsigned value and destroy the position.
    DamageBattery(j, static_cast<uint32_t>(std::max(damage, 0)));
    if (IsShown())
        Views().battleFigures->OnBatteryHit(*this, x, y, damage);
    delete salvo;  // detaches itself
}

bool CTownAttackBattle::FindNearestShore(uint8_t slot, int64_t& squareDistance, uint8_t& direction) const {
    const CBattleShip* ship = GetShip(slot);
    if (!ship)
        return false;
    const int64_t px = ship->X(), py = ship->Y();
    bool found = false;
    bool bestAtEnd = false;
    int64_t best = 0;
    uint8_t bestDirection = 0;
    // The loop starts at the second point, so a line of fewer than two points is never found.
    for (int i = 1; i < m_shorePointCount && i < kShorePointCount; ++i) {
        const int64_t ax = m_shoreX[i - 1], ay = m_shoreY[i - 1];
        const int64_t ex = m_shoreX[i] - ax, ey = m_shoreY[i] - ay;
        const int64_t length2 = ex * ex + ey * ey;
        // t / length2 is how far along the segment the ship's nearest point lies. For a segment
        // from (0, 0) to (100, 0) and a ship at (30, 40), t is 3000 and length2 10000, so the
        // point is (30, 0) and the square distance 1600. Outside 0 to length2 the nearer end is
        // taken; a segment of length zero counts as its first point.
        const int64_t t = (px - ax) * ex + (py - ay) * ey;
        int64_t qx = ax, qy = ay;
        bool atEnd = true;
        if (length2 > 0 && t >= length2) {
            qx = ax + ex;
            qy = ay + ey;
        } else if (length2 > 0 && t > 0) {
            qx = ax + ex * t / length2;
            qy = ay + ey * t / length2;
            atEnd = false;
        }
        const int64_t dx = px - qx, dy = py - qy;
        const int64_t d2 = dx * dx + dy * dy;
        if (d2 > kShoreSearch2)
            continue;
        const uint8_t dir = battle::HeadingFromVector(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
        if (!found) {
            found = true;
            best = d2;
            bestDirection = dir;
            bestAtEnd = atEnd;
            continue;
        }
        // The signed byte turns the short way round. At -128 the two directions are opposite and
        // neither way is shorter, so they are not blended.
        const int8_t difference = static_cast<int8_t>(dir - bestDirection);
        if (!atEnd && !bestAtEnd && difference != -128) {
            // Between two points inside their segments (a corner): the directions blend, the
            // nearer one weighing more.
            if (d2 + best > 0)
                bestDirection = static_cast<uint8_t>(bestDirection + difference * best / (d2 + best));
            best = std::min(best, d2);
            continue;
        }
        // At equal distance a point inside a segment replaces one at a segment's end, but not the
        // other way round.
        if (d2 < best || (d2 == best && bestAtEnd)) {
            best = d2;
            bestDirection = dir;
            bestAtEnd = atEnd;
        }
    }
    squareDistance = best;
    direction = bestDirection;
    return found;
}

void CTownAttackBattle::ShoreContact(uint8_t slot) {
    int64_t d2 = 0;
    uint8_t direction = 0;
    // On the line itself there is no direction away from it, so a square distance of 0 does
    // nothing. A true result also means the ship exists, so the pointer below needs no check.
    if (!FindNearestShore(slot, d2, direction) || d2 == 0 || d2 > kShoreFelt2)
        return;
    CBattleShip* ship = GetShip(slot);
    // A ship under human command without a target gets no danger marks while the battle runs, but
    // the push further down still applies to it.
    if (ship->m_target != CBattleShip::kNoTarget || ship->IsComputerDriven() || m_ended) {
        // The headings towards the shore become dangerous, the nearer the wider.
        const uint8_t toward = static_cast<uint8_t>(direction + 128);
        const int32_t d = static_cast<int32_t>(battle::IntSqrt(static_cast<uint64_t>(d2)));
        // w is the half width of the marked arc in heading units, 256 to the full circle. It is 64
        // at 100 units, 124 at 40 and at most 127. Beyond 100 units it comes from the table, whose
        // index falls from 63 to 32 at 200 units.
        const int32_t w = d <= 100 ? std::min(164 - d, 127) : battle::kArcTangent[100 * 64 / d];
        for (int32_t k = 0; k <= w; ++k) {
            // The danger falls from 192 straight at the shore to 96 at the edge of the arc: with w
            // = 64 it is 144 at k = 32. A higher danger already marked for a heading is kept.
            const uint8_t v = static_cast<uint8_t>(192 - 192 * k / (2 * std::max(w, 1)));
            for (const uint8_t h : {static_cast<uint8_t>(toward + k), static_cast<uint8_t>(toward - k)})
                ship->m_danger[h] = std::max(ship->m_danger[h], v);
        }
    }
    if (d2 > kShorePush2)
        return;
    // The push grows with the wind and is rounded up: strength 5 gives 3, and no wind gives no
    // push.
    int64_t push = (int64_t{m_windStrength} * 28700 + 65535) >> 16;
    if (m_fastMode)
        push *= kFastSteps;
    // The doublings add up: once within 20 units, twice within 15 and three times within 10. A
    // ship 12 units off is therefore pushed four times as hard.
    for (const int64_t close : {400, 225, 100})
        if (d2 <= close)
            push *= 2;
    ship->m_x = static_cast<int32_t>(ship->m_x + push * battle::Sin(direction));
    // The cosine is subtracted because y grows downwards while heading 0 points up. The direction
    // leads from the shore to the ship, so the push moves it away.
    ship->m_y = static_cast<int32_t>(ship->m_y - push * battle::Cos(direction));
    ship->m_speed -= ship->m_speed / 64;
    PlaySound(kSoundShore, ship->X(), ship->Y());
}
