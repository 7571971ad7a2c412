/*
 * Runs a battle ship through each tick and keeps its saved record. Update takes the first case
 * that fits: already out, leaving the plane, grappled, sailing by the player's orders, fleeing,
 * without a target, or closing on a town defence or a ship. A case sets or clears the target point
 * and steps the body, and the free-sailing cases finish in EndTick, which refreshes the boxes,
 * clears the danger marks and fires. Target, flags and timers carry over from tick to tick. Save
 * and Load share one field table, and Load rebuilds what that table leaves out.
 */
#include "battle/BattleShip.h"

#include <algorithm>

#include "battle/BattleMath.h"
#include "battle/TownAttackBattle.h"
#include "common/SaveVersions.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/World.h"

using battle::Cos;
using battle::Sin;

namespace {
using B = CBattleShip;
using fields::Member;
using fields::Wire;

void WriteMotion(const B& ship, ByteWriter& out, uint32_t v) {
    fields::Write<CShipMotion>(CShipMotion::SaveLayout(), ship, out, v);
}
void ReadMotion(B& ship, ByteReader& in, uint32_t v) {
    fields::Read<CShipMotion>(CShipMotion::SaveLayout(), ship, in, v);
}
// Must equal the bytes the two hooks above move, or the computed record size no longer matches the
// data.
uint32_t MotionSize(const B*, uint32_t) { return CShipMotion::kSaveSize; }
constexpr fields::Hooks<B> kMotionHooks = {&WriteMotion, &ReadMotion, &MotionSize};

// The rows stand in the byte order of the record, so moving one makes existing saves unreadable. A
// row with Since is absent from older records. The plain rows take 8 bytes with both reloads,
// board order and starting crew add 3, starting entry and hull add 5, and the motion record fills
// the remaining 29 of the 45.
constexpr fields::Field<B> kLayout[] = {
    Member<&B::m_target>(Wire::U8),
    Member<&B::m_flags>(Wire::U8),
    Member<&B::m_reload>(Wire::U8),
    Member<&B::m_spare>(Wire::U8),
    Member<&B::m_lossCarry>(Wire::U16),
    Member<&B::m_entry>(Wire::U8),
    Member<&B::m_boardOrder>(Wire::U8).Since(kSaveVersionBoardOrder),
    Member<&B::m_crewAtStart>(Wire::U16).Since(kSaveVersionBoardOrder),
    Member<&B::m_startEntry>(Wire::U8).Since(kSaveVersionBattleStart),
    Member<&B::m_hullAtStart>(Wire::I32).Since(kSaveVersionBattleStart),
    fields::Custom<B>(kMotionHooks),
};

// The comparisons with these bounds are strict: a ship at 10 is still in the battle, at 9 it has
// left.
constexpr int32_t kLeaveLow = 10;
constexpr int32_t kLeaveHighX = 4206;
constexpr int32_t kLeaveHighY = 3730;
constexpr int32_t kEdgeZone = 400;
}  // namespace

// An index at or past the pool's capacity means no captain, so the range test has to come before
// the lookup.
const CCaptain* BattleCaptain(const CShip& ship) {
    return ship.m_captain < g_Fleet.GetCaptainCapacity() ? g_Fleet.GetCaptain(ship.m_captain) : nullptr;
}
int32_t CaptainNavigation(const CCaptain& captain) { return captain.m_skills[0]; }
int32_t CaptainFighting(const CCaptain& captain) { return captain.m_skills[2]; }
// The unsigned cast keeps sign bits out of the shift and int8_t brings the sign back: 0x0380 gives
// 3, 0xFF00 gives -1.
int32_t ShipMorale(const CShip& ship) {
    return static_cast<int8_t>(static_cast<uint16_t>(ship.m_readiness) >> 8);
}

fields::Layout<CBattleShip> CBattleShip::SaveLayout() { return kLayout; }

CBattleShip::CBattleShip(uint32_t shipIndex, CShipScene* scene, uint8_t slot, uint8_t entry)
    : m_scene(scene), m_slot(slot), m_entry(entry), m_startEntry(entry),
      m_battle(scene ? scene->AsSeaBattle() : nullptr) {
    m_shipIndex = static_cast<int32_t>(shipIndex);
    // A pointer rather than a copy, so a change of the battle's mode is seen at once; it is null
    // outside a battle.
    m_fastMode = m_battle ? &m_battle->m_fastMode : nullptr;
    const CShip& ship = Ship();
    // Kept for comparison with later values: ShouldFlee takes a hull equal to m_hullAtStart as
    // undamaged.
    m_crewAtStart = ship.m_crew;
    m_hullAtStart = ship.m_hull;
    m_closeRange = battle::IsCloseRangeArmament(ship) ? 1 : 0;
}

// Figures are removed only while the town view exists, and a figure number of 0 means there is
// none. A ship that holds the parchment has to give it back here.
CBattleShip::~CBattleShip() {
    if (Views().townView->Exists()) {
        if (m_figure != 0)
            Views().townView->RemoveFigure(m_figure);
        if (m_fireFigure != 0)
            Views().townView->RemoveFigure(m_fireFigure);
    }
    if (m_holdsParchment)
        Views().seaBattles->ReleaseParchment();
}

void CBattleShip::UpdateFigure() { Views().battleFigures->UpdateShipFigure(*this); }

bool CBattleShip::IsComputerDriven() const {
    return !m_battle || m_battle->m_entryComputer[m_entry % 255] != 0;
}
int CBattleShip::Side() const { return m_battle ? (m_battle->m_entrySide[m_entry % 255] & 1) : 0; }

CBattleShip* CBattleShip::ShipAt(uint8_t slot) const { return m_scene ? m_scene->GetShip(slot) : nullptr; }

void CBattleShip::RaiseSail() {
    if (m_sailLevel < kFullSail)
        ++m_sailLevel;
}
void CBattleShip::LowerSail() {
    if (m_sailLevel > 0)
        --m_sailLevel;
}

// Step may change the sail level by itself. The change stands only if the timer had run out, and
// it starts a new wait of 75; otherwise the old level is put back.
void CBattleShip::StepWithSailRule(uint8_t windDirection, bool steer) {
    const uint8_t before = m_sailLevel;
    Step(windDirection, m_battle ? m_battle->m_windStrength : 5, steer);
    if (m_sailLevel == before)
        return;
    if (m_sailTimer == 0)
        m_sailTimer = kSailTimerReset;
    else
        m_sailLevel = before;
}

void CBattleShip::UpdateBoxes() {
    if (!m_battle)
        return;
    int16_t l, t, r, b;
    // A ship that is out gets a box without size, at a different place for each slot so that
    // parked ships do not meet: slot 3 stands at (-300, -100).
    if (IsOut()) {
        l = r = static_cast<int16_t>(-100 * m_slot);
        t = b = -100;
    } else {
        const int32_t s = battle::kHullHalfSize[Ship().Class()];
        l = static_cast<int16_t>(X() - s);
        t = static_cast<int16_t>(Y() - s);
        r = static_cast<int16_t>(X() + s);
        b = static_cast<int16_t>(Y() + s);
    }
    m_battle->SetContactBox(m_battle->m_hullBox[m_slot], l, t, r, b);
    // The range box reaches 360 beyond the hull box on every side, so a half size of 20 gives a
    // box 760 wide.
    const int16_t grow = IsOut() ? 0 : 360;
    m_battle->SetContactBox(m_battle->m_rangeBox[m_slot], static_cast<int16_t>(l - grow),
                            static_cast<int16_t>(t - grow), static_cast<int16_t>(r + grow),
                            static_cast<int16_t>(b + grow));
}

void CBattleShip::RemoveBoxes() {
    if (!m_battle || m_slot >= CShipScene::kSlotCount)
        return;
    m_battle->RemoveContactBox(m_battle->m_hullBox[m_slot]);
    m_battle->RemoveContactBox(m_battle->m_rangeBox[m_slot]);
    // The numbers are cleared so that this slot no longer refers to boxes it has given back.
    m_battle->m_hullBox[m_slot] = CShipScene::kNoBox;
    m_battle->m_rangeBox[m_slot] = CShipScene::kNoBox;
}

// Runs after Step, so the boxes and the guns use the new position. The marks are dropped here or
// they would steer the next tick too. A player's ship without a target does not open fire.
void CBattleShip::EndTick() {
    UpdateBoxes();
    ClearDanger();
    if (m_target != kNoTarget || IsComputerDriven())
        EngageTarget(0);
}

void CBattleShip::LeadTarget(const CBattleShip& other, int32_t& rx, int32_t& ry) const {
    const int32_t baseX = other.X() - X();
    const int32_t baseY = other.Y() - Y();
    int64_t vx = other.m_vx;
    int64_t vy = other.m_vy;
    // A fast step stands for sixteen, so the velocity is brought back to that of a single tick.
    if (IsFast()) {
        vx >>= 4;
        vy >>= 4;
    }
    rx = baseX;
    ry = baseY;
    for (int pass = 0; pass < 2; ++pass) {
        // Flight time at 1328 / 256 units per tick: 415 units take 80 ticks, in which a velocity
        // of 65536 moves the aim by 80 units. The second pass repeats this with the distance to
        // the point the first one found.
        const int64_t t =
            int64_t{battle::IntSqrt(static_cast<uint64_t>(int64_t{rx} * rx + int64_t{ry} * ry))} * 256 / 1328;
        rx = static_cast<int32_t>(baseX + ((vx * t) >> 16));
        ry = static_cast<int32_t>(baseY + ((vy * t) >> 16));
    }
}

void CBattleShip::SetMoveTarget(int32_t x, int32_t y) {
    m_targetX = static_cast<int16_t>(x);
    m_targetY = static_cast<int16_t>(y);
    // Without a target, Update steers by this heading and not by the point, so the ship sails on
    // past (x, y) on the same course.
    m_orderedHeading = battle::HeadingFromVector(x - X(), y - Y());
}

// Needs a battle, which Update has checked. It weighs the totals of the own side p, scaled by f,
// against the enemy side q, and the first rule that holds decides.
bool CBattleShip::ShouldFlee() const {
    const CSeaBattle& b = *m_battle;
    const CShip& ship = Ship();
    const int p = Side();
    const int q = 1 - p;
    const int64_t sP = b.m_sideStrength[p];
    const int64_t sQ = b.m_sideStrength[q];
    const int64_t f = b.m_sideStrengthFactor[p];
    const int64_t bP = b.m_sideMaxBoarding[p];
    const int64_t cQ = b.m_sideMaxCrew[q];

    if (m_townAttack && p == 1) {
        // A defender gives way when it is weaker than either side and away from its own.
        const int64_t own = GetFightingStrength();
        const int32_t offX = X() - static_cast<int32_t>(b.m_sideCentreX[p]);
        const int32_t offY = Y() - static_cast<int32_t>(b.m_sideCentreY[p]);
        return own < b.m_sideStrength[0] && own < b.m_sideStrength[1] &&
               (offX > 200 || offX < -200 || offY > 200 || offY < -200);
    }
    // An undamaged ship of side A stands its ground until one of its side has fled, which Update
    // records in m_sideAFleeing.
    if (p == 0 && ship.m_hull == m_hullAtStart && !b.m_sideAFleeing)
        return false;

    const int64_t weapon = b.m_sideMaxWeapon[q];
    const int64_t maxHull = ship.m_maxHull;
    // The hull below which the ship flees: 140 per point of the enemy's strongest weapon, at most
    // two thirds and at least a quarter of the full hull. For a full hull of 3000, weapon 10 gives
    // 1400, weapon 20 is cut to 2000 and weapon 2 is raised to 750.
    int64_t t = 140 * weapon;
    if (2 * maxHull < 420 * weapon)
        t = 2 * maxHull / 3;
    if (4 * t < maxHull)
        t = maxHull / 4;

    // Attackers of a town give up sooner: less than two thirds of the enemy's strength is enough
    // alone, while at sea it takes less than a quarter.
    if (m_townAttack) {
        if (sP * f < sQ && bP * f < 2 * cQ)
            return true;
        if (sP * f * 3 / 2 < sQ)
            return true;
    } else {
        if (sP * f * 2 < sQ && bP * f < 2 * cQ)
            return true;
        if (sP * f * 4 < sQ)
            return true;
    }
    if (bP * f * 3 < cQ)
        return true;
    if (ship.m_hull < t)
        return true;
    return ship.m_weaponStrength == 0 && ship.m_crew < 2 * cQ;
}

void CBattleShip::Flee(uint8_t windDirection) {
    const CSeaBattle& b = *m_battle;
    const int32_t x = X();
    const int32_t y = Y();
    int64_t dx, dy;
    if (m_townAttack && Side() == 1) {
        dx = static_cast<int32_t>(b.m_sideCentreX[1]) - x;
        dy = static_cast<int32_t>(b.m_sideCentreY[1]) - y;
    } else if (x < kEdgeZone || x > battle::kPlaneWidth - kEdgeZone || y < kEdgeZone ||
               y > battle::kPlaneHeight - kEdgeZone) {
        // Near a border the ship runs outward from the centre of the plane, wherever the enemy is,
        // and so gets off the plane.
        dx = x - battle::kPlaneCentreX;
        dy = y - battle::kPlaneCentreY;
    } else {
        const int q = 1 - Side();
        dx = x - static_cast<int32_t>(b.m_sideCentreX[q]);
        dy = y - static_cast<int32_t>(b.m_sideCentreY[q]);
    }
    // The direction stretched to the border of the plane.
    int64_t tx, ty;
    // The line is cut at the left or right border first, and at the top or bottom if that point
    // lies beyond them. From (1000, 500) along (-100, -100), x = 0 gives y = -500, so the point
    // becomes (500, 0).
    if (dx != 0) {
        tx = dx > 0 ? battle::kPlaneWidth : 0;
        ty = y + dy * (tx - x) / dx;
        if (ty < 0 || ty > battle::kPlaneHeight) {
            const int64_t by = ty < 0 ? 0 : battle::kPlaneHeight;
            tx = x + dx * (by - y) / dy;
            ty = by;
        }
    } else {
        tx = x;
        ty = dy > 0 ? battle::kPlaneHeight : 0;
    }
    m_targetX = static_cast<int16_t>(tx);
    m_targetY = static_cast<int16_t>(ty);
    StepWithSailRule(windDirection, true);
}

void CBattleShip::Update(uint8_t windDirection) {
    if (IsOut())
        return;
    CSeaBattle* b = m_battle;
    if (!b)
        return;  // ships outside a battle move with their own scene
    const uint8_t windStrength = b->m_windStrength;
    if (m_sailTimer != 0)
        --m_sailTimer;

    // Leaving the plane.
    if (X() < kLeaveLow || Y() < kLeaveLow || X() > kLeaveHighX || Y() > kLeaveHighY) {
        // From now on IsOut() stops Update at its top, so the figure and the boxes have to go in
        // this same tick.
        m_flags |= BSF_LEFT;
        b->m_lastEventKind = 0;
        b->m_lastEventSlot = m_slot;
        if (m_figure != 0)
            Views().townView->RemoveFigure(m_figure);
        m_figure = 0;
        RemoveBoxes();
        return;
    }

    const bool fast = IsFast();
    // Fast mode takes 16 off per call and stops at 0, so a reload of 150 is over after 10 calls
    // instead of 150.
    auto countDown = [fast](uint8_t& c) {
        if (c != 0)
            --c;
        if (fast)
            c = c > 15 ? static_cast<uint8_t>(c - 15) : 0;
    };
    countDown(m_reload[0]);
    countDown(m_reload[1]);
    countDown(m_decisionTimer);

    // Grappled: the lower slot of the pair fights, both keep the partner off the bow.
    if (m_flags & BSF_BOARDING) {
        CBattleShip* partner = ShipAt(m_target);
        if (partner && !partner->IsOut()) {
            // FightBoarding settles the losses of both ships, so a second call from the partner
            // would kill men twice per tick.
            if (m_slot < partner->m_slot)
                FightBoarding();
            // The fight may just have ended in a capture, so the grapple is tested again before
            // the ship is held in it.
            if ((m_flags & BSF_BOARDING) && !partner->IsOut()) {
                if (m_sailTimer == 0 && m_sailLevel > 0) {
                    --m_sailLevel;
                    m_sailTimer = kSailTimerReset;
                }
                const uint8_t fromPartner = battle::HeadingFromVector(X() - partner->X(), Y() - partner->Y());
                // The heading measured from the direction that leads away from the partner. Turns
                // of 2 steps bring it towards 72 or 184, where the partner lies 56 steps off the
                // bow to starboard or port: 40 rises to 72, 100 falls to it.
                const uint8_t d = static_cast<uint8_t>(HeadingByte() - fromPartner);
                if ((d >= 1 && d <= 71) || (d >= 129 && d <= 183))
                    m_heading = static_cast<uint16_t>(m_heading + 2 * 256);
                else if ((d >= 73 && d <= 127) || d >= 185)
                    m_heading = static_cast<uint16_t>(m_heading - 2 * 256);
                m_speed -= m_speed / 16;
                ClearTargetPoint();
                Step(windDirection, windStrength, false);
                UpdateBoxes();
                ClearDanger();
                return;
            }
        } else {
            // With the partner gone the ship is free again and goes on below in the same tick.
            m_target = kNoTarget;
            m_flags &= static_cast<uint8_t>(~BSF_BOARDING);
        }
    }

    const bool computer = IsComputerDriven();

    // A ship under the player's command without a target follows the ordered heading.
    if (!b->m_ended && !computer && m_target == kNoTarget) {
        if (m_orderedHeading != kNoHeading && m_orderedHeading != HeadingByte()) {
            const uint8_t h = static_cast<uint8_t>(m_orderedHeading);
            // The point lies 64 units ahead and is set anew each tick, so it serves as a direction
            // and is never reached.
            m_targetX = static_cast<int16_t>(X() + (Sin(h) >> 10));
            m_targetY = static_cast<int16_t>(Y() - (Cos(h) >> 10));
        } else {
            ClearTargetPoint();
        }
        if (m_sailTimer == 0 && m_sailLevel != m_orderedSail) {
            m_sailLevel =
                static_cast<uint8_t>(m_sailLevel < m_orderedSail ? m_sailLevel + 1 : m_sailLevel - 1);
            m_sailTimer = kSailTimerReset;
        }
        Step(windDirection, windStrength, false);
        EndTick();
        return;
    }

    // Flight.
    if (m_decisionTimer == 0 && computer && ShouldFlee()) {
        // Decided anew each tick, so a ship stops fleeing as soon as the rules no longer hold.
        m_flags |= BSF_FLEEING;
        if (Side() == 0)
            b->m_sideAFleeing = 1;
    } else {
        m_flags &= static_cast<uint8_t>(~BSF_FLEEING);
    }
    if (m_flags & BSF_FLEEING) {
        Flee(windDirection);
        EndTick();
        return;
    }

    if (m_target == kNoTarget) {
        // A target chosen here is first steered for in the next tick.
        ClearTargetPoint();
        if (computer)
            ChooseTarget();
        StepWithSailRule(windDirection, computer);
        EndTick();
        return;
    }

    // A defence position of a town as target.
    if (m_townAttack && m_target >= kFirstDefenceTarget) {
        const CTownAttackBattle* town =
            b->IsTownAttack() ? static_cast<const CTownAttackBattle*>(b) : nullptr;
        // Target 251 is position 0, 252 is position 1, and 255 stays free for no target.
        const int battery = m_target - kFirstDefenceTarget;
        if (!town || town->m_batteryStrength[battery] == 0) {
            DropTarget(windDirection, computer);
            return;
        }
        Approach(windDirection, nullptr, town->m_batteryX[battery], town->m_batteryY[battery], false, false);
        EndTick();
        return;
    }

    CBattleShip* target = ShipAt(m_target);
    bool drop = !target || target->IsOut();
    if (!drop && computer) {
        // The target may have come over to this side since it was chosen.
        if (target->Side() == Side()) {
            drop = true;
        } else if (target->m_flags & BSF_BOARDING) {
            const CBattleShip* partner = ShipAt(target->m_target);
            // An enemy with more than twice the crew of the ship it is grappled with is let go: 20
            // men against 50 drop it, 25 do not.
            drop = partner && uint32_t{partner->Ship().m_crew} * 2 < target->Ship().m_crew;
        }
    }
    if (drop) {
        DropTarget(windDirection, computer);
        return;
    }
    Approach(windDirection, target, target->X(), target->Y(), true, true);
    EndTick();
}

void CBattleShip::DropTarget(uint8_t windDirection, bool computer) {
    ClearTargetPoint();
    m_target = kNoTarget;
    if (!computer) {
        // The present sail and heading become the orders, or the ship would turn back to an older
        // one.
        m_orderedSail = m_sailLevel;
        m_orderedHeading = HeadingByte();
    } else {
        ChooseTarget();
    }
    StepWithSailRule(windDirection, computer || m_battle->m_ended);
    EndTick();
}

void CBattleShip::MarkEdgeDangers(int32_t rx, int32_t ry, bool boarding) {
    const int32_t x = X();
    const int32_t y = Y();
    // Marks half the circle, wrapping through uint8_t: from 192 it runs over west and north to 63,
    // just short of east.
    auto mark = [this](int first, uint8_t value) {
        for (int i = 0; i < 128; ++i)
            m_danger[static_cast<uint8_t>(first + i)] = value;
    };
    if (x < kEdgeZone && (!boarding || rx > 0))
        mark(128, static_cast<uint8_t>(std::min(kEdgeZone - x, 255)));
    if (y < kEdgeZone && (!boarding || ry > 0))
        mark(192, 255);
    if (x > battle::kPlaneWidth - kEdgeZone && (!boarding || rx < 0))
        mark(0, 255);
    if (y > battle::kPlaneHeight - kEdgeZone && (!boarding || ry < 0))
        mark(64, 255);
}

void CBattleShip::Approach(uint8_t windDirection, CBattleShip* target, int32_t pointX, int32_t pointY,
                           bool lead, bool canBoard) {
    m_targetX = static_cast<int16_t>(pointX);
    m_targetY = static_cast<int16_t>(pointY);
    int32_t rx = pointX - X();
    int32_t ry = pointY - Y();
    // Only the distances below use the led position; the point steered for stays the target's real
    // one.
    if (lead && target)
        LeadTarget(*target, rx, ry);
    const int64_t d2 = int64_t{rx} * rx + int64_t{ry} * ry;
    const bool enemy = !target || target->Side() != Side();
    const bool board = canBoard && target && WantsToBoard(*target, true);

    if (enemy)
        MarkEdgeDangers(rx, ry, board);

    // Two ranges keep the ship from wavering: with the longer guns it turns its side at less than
    // 420 and goes back to closing in only from 480 on.
    const int64_t approach = m_closeRange ? 300 : 420;
    const int64_t broadside = m_closeRange ? 360 : 480;
    if (d2 < approach * approach) {
        if (!enemy) {
            // Keep station by a friend.
            if (m_sailTimer == 0 && m_sailLevel > 0) {
                // With the timer running again, StepWithSailRule below undoes any sail change of
                // Step, so the shorter sail holds.
                --m_sailLevel;
                m_sailTimer = kSailTimerReset;
            }
            ClearTargetPoint();
        } else {
            m_flags |= BSF_BROADSIDE;
        }
    }
    if (d2 < broadside * broadside && (m_flags & BSF_BROADSIDE) && !board) {
        // Turn the nearer beam to the target.
        ClearTargetPoint();
        // A heading at right angles to the target, reversed if the other beam needs the smaller
        // turn. A target due north gives 192; a ship heading 64 gets 64 instead, one heading 160
        // keeps 192.
        uint8_t h0 = battle::HeadingFromVector(ry, -rx);
        if (static_cast<uint8_t>(HeadingByte() - h0 + 64) > 128)
            h0 = static_cast<uint8_t>(h0 + 128);
        if (m_danger[h0] > 128 && m_danger[static_cast<uint8_t>(h0 + 128)] < m_danger[h0])
            h0 = static_cast<uint8_t>(h0 + 128);
        uint8_t result = h0;
        if (m_danger[h0] != 0) {
            // The signed byte is the shorter turn to h0, and the search is also given the heading
            // half way there: from 100 to 140 that is 120.
            const int8_t off = static_cast<int8_t>(static_cast<uint8_t>(h0 - HeadingByte()));
            result =
                SearchHeading(h0, static_cast<uint8_t>(HeadingByte() + (off >> 1)), false, windDirection);
        }
        if (std::abs(int32_t{result} - int32_t{HeadingByte()}) > 1)
            TurnToward(result);
        if (m_sailTimer == 0) {
            RaiseSail();
            m_sailTimer = kSailTimerReset;
        }
        // No steering here, because TurnToward has already set the course.
        Step(windDirection, m_battle->m_windStrength, false);
    } else {
        m_flags &= static_cast<uint8_t>(~BSF_BROADSIDE);
        StepWithSailRule(windDirection, true);
    }
}

// --- the saved record ---

uint32_t CBattleShip::GetSaveSize(uint32_t version) { return fields::SizeOf<CBattleShip>(kLayout, version); }

void CBattleShip::Save(ByteWriter& out) const {
    fields::Write<CBattleShip>(kLayout, *this, out, kSaveVersion);
}

const char* CBattleShip::CheckLoaded() const {
    // Comes first because Load uses Ship() once the record is accepted.
    if (!g_Fleet.GetLiveShip(static_cast<uint32_t>(m_shipIndex)))
        return "battle ship record: the ship is not a ship of the fleet";
    if (m_flags & ~BSF_ALL)
        return "battle ship record: unknown flags";
    if (m_entry >= CSeaBattle::kEntryCount || m_startEntry >= CSeaBattle::kEntryCount ||
        (m_battle && m_battle->m_entryCount != 0 &&
         (m_entry >= m_battle->m_entryCount || m_startEntry >= m_battle->m_entryCount)))
        return "battle ship record: an entry the battle does not have";
    if (m_target != kNoTarget) {
        const bool defence = m_townAttack && m_target >= kFirstDefenceTarget;
        // Without any counted participants the range of a target cannot be judged, and it is let
        // through.
        const int participants = m_battle ? m_battle->m_sideShipCount[0] + m_battle->m_sideShipCount[1] : 0;
        if (!defence && participants != 0 && m_target >= participants)
            return "battle ship record: a target that is not a participant";
    }
    return nullptr;
}

bool CBattleShip::Load(ByteReader& in, uint32_t version, std::string* error) {
    // The record is read over the ship; a refused one is put back from a copy of the same fields.
    std::vector<uint8_t> kept;
    ByteWriter keep(kept);
    // Written in the version of the incoming record, so that the copy covers exactly the fields
    // the read can overwrite.
    fields::Write<CBattleShip>(kLayout, *this, keep, version);

    fields::Read<CBattleShip>(kLayout, *this, in, version);
    const char* why = in.Ok() ? CheckLoaded() : (in.Why() ? in.Why() : "battle ship record: cut short");
    if (why) {
        ByteReader restore(kept);
        fields::Read<CBattleShip>(kLayout, *this, restore, version);
        in.Fail(why);
        if (error)
            *error = why;
        return false;
    }
    // These values are not in the field table. A loaded ship may decide at once, and its present
    // sail counts as ordered.
    m_decisionTimer = 0;
    m_orderedSail = m_sailLevel;
    m_closeRange = battle::IsCloseRangeArmament(Ship()) ? 1 : 0;
    return true;
}
