/*
 * Moves one battle ship by a tick and steers it. Step brings the speed towards what wind, sail
 * level and ship allow, turns it into a velocity and adds that to the position. If a target point
 * is set, it then picks a wanted heading, lets SearchHeading bend it away from danger, adjusts the
 * sail level and passes the heading to TurnToward. They share m_danger, which must be filled
 * before Step and is wiped after the turn.
 */
#include "battle/ShipMotion.h"

#include <algorithm>
#include <cstring>

#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/SeaBattleList.h"
#include "fleet/Fleet.h"

using battle::Cos;
using battle::FoldAngle;
using battle::Sin;

namespace {
using M = CShipMotion;
using fields::Member;
using fields::Wire;

// x and y are saved as their fraction word and then their integer word, the heading as its
// fraction byte and then the heading byte: the little-endian images of the 16.16 and 8.8 values.
constexpr fields::Field<M> kLayout[] = {
    Member<&M::m_shipIndex>(Wire::I32),
    Member<&M::m_x>(Wire::I32),
    Member<&M::m_y>(Wire::I32),
    Member<&M::m_heading>(Wire::U16),
    Member<&M::m_vx>(Wire::I32),
    Member<&M::m_vy>(Wire::I32),
    Member<&M::m_speed>(Wire::I32),
    Member<&M::m_orderedHeading>(Wire::I16).Refuse(-1, 255,
                                                   "battle ship record: an ordered heading outside -1..255"),
    Member<&M::m_sailLevel>(Wire::U8).Refuse(0, 4, "battle ship record: a sail level above 4"),
};

constexpr int32_t kNearDistance2 = 44944;  // 212 units squared
constexpr int32_t kEdgeLow = 101;
constexpr int32_t kEdgeHighX = 4115;
constexpr int32_t kEdgeHighY = 3639;

// The difference wraps as a byte, so the closed sector is the 65 headings from 96 to 160 past
// windDirection. With windDirection at 200, heading 72 gives off = 128 and is refused, while
// heading 39 gives 95 and is allowed.
bool TooCloseToWind(uint8_t heading, uint8_t windDirection) {
    const uint8_t off = static_cast<uint8_t>(heading - windDirection);
    return off > 95 && off < 161;
}

// One step of the sail level towards a level.
void SailTowards(uint8_t& sail, uint8_t level) {
    if (sail < level)
        ++sail;
    else if (sail > level)
        --sail;
}
}  // namespace

// The widths add up to 4+4+4+2+4+4+4+2+1 = 29, which is kSaveSize, so the two must change
// together. The target point and the danger map are not in the record.
fields::Layout<CShipMotion> CShipMotion::SaveLayout() { return kLayout; }

CShip& CShipMotion::Ship() const { return g_Fleet.m_ships[static_cast<uint32_t>(m_shipIndex)]; }

void CShipMotion::Place(int32_t x, int32_t y, uint8_t heading) {
    m_x = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
    m_y = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
    // Only the heading byte is replaced; the fraction byte keeps its value.
    m_heading = static_cast<uint16_t>((m_heading & 0xFF) | (heading << 8));
    m_sailLevel = kFullSail;
    m_orderedHeading = kNoHeading;
}

void CShipMotion::ClearDanger() { std::memset(m_danger, 0, sizeof m_danger); }

uint8_t CShipMotion::SearchHeading(uint8_t want, uint8_t defaultChoice, bool windRule,
                                   uint8_t windDirection) {
    uint8_t choice = defaultChoice;
    int32_t best = 255;
    for (int j = 1; j < 128;) {
        if (m_danger[static_cast<uint8_t>(want + j)] == 0 || m_danger[static_cast<uint8_t>(want - j)] == 0)
            break;
        ++j;
        const uint8_t plus = static_cast<uint8_t>(want + j);
        const uint8_t minus = static_cast<uint8_t>(want - j);
        if (windRule) {
            // The raised value is written into the map itself, so a clear heading in the closed
            // sector does not end the search, and TurnToward later counts it too. A danger of 20
            // becomes 32, one of 50 stays.
            for (uint8_t h : {plus, minus})
                if (TooCloseToWind(h, windDirection) && m_danger[h] < 32)
                    m_danger[h] = 32;
        }
        // The strict comparison keeps the earlier find on a tie: nearer to want first, then the
        // plus side.
        if (m_danger[plus] < best) {
            best = m_danger[plus];
            choice = plus;
        }
        if (m_danger[minus] < best) {
            best = m_danger[minus];
            choice = minus;
        }
    }
    return choice;
}

void CShipMotion::Step(uint8_t windDirection, uint8_t windStrength, bool steer) {
    CShip& ship = Ship();
    const bool fast = IsFast();

    // Wanted speed: fastest before the wind, nothing straight into it.
    const int64_t angle = FoldAngle(static_cast<uint8_t>(windDirection - HeadingByte()));
    const int64_t v = CSeaBattleList::GetShipSpeed(static_cast<uint32_t>(m_shipIndex));
    const int64_t full = v * 820;
    // At angle 64 a quarter of full is lost. With v = 10, sail level 4 and wind strength 5, full
    // is 8200, the loss is (512 * 4096) >> 10 = 2048 and wanted is 6152; sail level 2 halves that.
    const int64_t wanted =
        ((((full - (((full >> 4) * angle * angle) >> 10)) * m_sailLevel) >> 2) * windStrength) / 5;
    const int64_t accel = fast ? 6032 : 377;
    const int64_t speed = m_speed < wanted ? std::min<int64_t>(m_speed + accel, wanted)
                                           : std::max<int64_t>(m_speed - accel, wanted);
    m_speed = static_cast<int32_t>(speed);

    const int32_t shown = static_cast<int32_t>(((speed / 820) * 64) / 115);
    if (shown != ship.m_speedFigure) {
        ship.m_speedFigure = shown;
        ship.m_changeFlags |= SHIP_CHANGED_MOVEMENT;
    }

    const int64_t s = int64_t{m_speed} >> 8;
    int64_t vx = (s * Sin(HeadingByte())) >> 8;
    int64_t vy = (-(s * Cos(HeadingByte()))) >> 8;
    // Acceleration (6032 = 16 * 377) and turning rate grow by the same 16 in fast mode; the speed
    // that m_speed settles at does not.
    if (fast) {
        vx *= 16;
        vy *= 16;
    }
    m_vx = static_cast<int32_t>(vx);
    m_vy = static_cast<int32_t>(vy);
    m_x = static_cast<int32_t>(static_cast<uint32_t>(m_x) + static_cast<uint32_t>(m_vx));
    m_y = static_cast<int32_t>(static_cast<uint32_t>(m_y) + static_cast<uint32_t>(m_vy));

    if (!HasTargetPoint())
        return;
    const int32_t dx = m_targetX - X();
    const int32_t dy = m_targetY - Y();
    uint8_t want = battle::HeadingFromVector(dx, dy);
    const int64_t dist2 = int64_t{dx} * dx + int64_t{dy} * dy;
    const bool nearEdge =
        m_targetX < kEdgeLow || m_targetY < kEdgeLow || m_targetX > kEdgeHighX || m_targetY > kEdgeHighY;

    // A point near the edge is treated as far even at close range, so the ship adds sail instead
    // of slowing down for it.
    if (steer && (dist2 >= kNearDistance2 || nearEdge)) {
        if (m_sailLevel < kFullSail)
            ++m_sailLevel;
        if (TooCloseToWind(want, windDirection)) {
            // Tack: sail as close to the wind as the ship can on the side it lies on.
            want = static_cast<uint8_t>(static_cast<uint8_t>(HeadingByte() - windDirection) < 128
                                            ? windDirection + 95
                                            : windDirection + 161);
        }
    }

    if (m_danger[want] != 0) {
        // The fallback lies a sixteenth of the way from want back to the present heading: at
        // heading 100 with want 20, off is 80 and the default is 25.
        const int8_t off = static_cast<int8_t>(static_cast<uint8_t>(HeadingByte() - want));
        want = SearchHeading(want, static_cast<uint8_t>(want + (off >> 4)), steer, windDirection);
    }

    if (steer && dist2 < kNearDistance2 && !nearEdge) {
        // Close to the point: the sail follows how far off the bow and how far it lies.
        if (dist2 < 36) {
            if (m_sailLevel > 0)
                --m_sailLevel;
        } else {
            const int32_t off = FoldAngle(static_cast<uint8_t>(want - HeadingByte()));
            if (off > 64) {
                if (m_sailLevel > 0)
                    --m_sailLevel;
            } else {
                const uint64_t sine = static_cast<uint64_t>(Sin(static_cast<uint8_t>(off)) >> 8);
                if (sine == 0) {
                    if (m_sailLevel < kFullSail)
                        ++m_sailLevel;
                } else {
                    // Distance squared over sine squared: it shrinks as the point gets nearer or
                    // further off the bow, which calls for less sail. With dist2 = 10000 and sine
                    // = 128 it is 40000, so the sail moves one step towards level 3.
                    const uint64_t q = ((static_cast<uint64_t>(dist2) * 256) / sine * 256) / sine;
                    if (q >= 44944)
                        SailTowards(m_sailLevel, 4);
                    else if (q >= 32942)
                        SailTowards(m_sailLevel, 3);
                    else if (q >= 19881)
                        SailTowards(m_sailLevel, 2);
                    else if (q >= 7140)
                        SailTowards(m_sailLevel, 1);
                    else if (m_sailLevel > 0)
                        --m_sailLevel;
                }
            }
        }
    }

    // The turn weighs both ways round by the danger map, so the map may be cleared only
    // afterwards.
    TurnToward(want);
    ClearDanger();
}

void CShipMotion::TurnToward(uint8_t heading) {
    const CShip& ship = Ship();
    const int64_t v = CSeaBattleList::GetShipSpeed(static_cast<uint32_t>(m_shipIndex));
    // The rate is in 1/256 of a heading step. Class 5 starts at 192, doubles to 384 at full speed
    // and becomes 153 after the 400/1000 scale.
    int64_t rate = 256 - (int64_t{ship.Class()} * 64) / 5;
    rate = static_cast<uint16_t>(rate + (rate * m_speed) / (v * 820));
    rate = rate * 400 / 1000;
    if (const CCaptain* captain = BattleCaptain(ship))
        rate = rate * (CaptainNavigation(*captain) + 850) / 850;
    if (ship.m_maxHull > 0 && int64_t{ship.m_hull} * 100 < int64_t{ship.m_maxHull} * 60) {
        const int64_t percent = int64_t{ship.m_hull} * 100 / ship.m_maxHull;
        // The two formulas nearly meet: 30 percent gives a factor of 0.85, 31 gives 171/200, and
        // at 59 only 1/200 is lost.
        rate = percent < 31 ? rate * 17 / 20 : rate * (percent + 140) / 200;
    }
    if (IsFast())
        rate *= 16;

    const uint16_t goal = static_cast<uint16_t>(heading * 256 + 128);
    // As a signed 16-bit value the difference is the shorter way with its sign: from the middle of
    // heading 250 to heading 5 it is +11 * 256, not -245 * 256.
    const int16_t diff = static_cast<int16_t>(static_cast<uint16_t>(goal - m_heading));
    if ((diff < 0 ? -int32_t{diff} : int32_t{diff}) <= rate) {
        m_heading = goal;
        return;
    }
    // Both ways round, by the danger of the headings each passes.
    const uint8_t from = HeadingByte();
    int64_t costUp = 0, costDown = 0;
    bool dangerUp = false, dangerDown = false;
    for (uint8_t h = from;; ++h) {
        dangerUp |= m_danger[h] != 0;
        // A clear heading still costs 8, so length counts: from 250 to 5 a clear way up passes 12
        // headings and costs 96, a clear way down 246 and 1968. The byte wraps past 255, and both
        // ends count in both ways.
        costUp += std::max<int32_t>(m_danger[h], 8);
        if (h == heading)
            break;
    }
    for (uint8_t h = from;; --h) {
        dangerDown |= m_danger[h] != 0;
        costDown += std::max<int32_t>(m_danger[h], 8);
        if (h == heading)
            break;
    }
    const bool shorterUp = diff > 0;
    bool up = shorterUp;
    const bool shorterDanger = shorterUp ? dangerUp : dangerDown;
    const bool longerDanger = shorterUp ? dangerDown : dangerUp;
    // The longer way wins only if the shorter one holds danger and the longer is either free of it
    // or cheaper; at equal cost the shorter stays.
    if (shorterDanger) {
        if (!longerDanger)
            up = !shorterUp;
        else if ((shorterUp ? costDown : costUp) < (shorterUp ? costUp : costDown))
            up = !shorterUp;
    }
    m_heading = static_cast<uint16_t>(up ? m_heading + rate : m_heading - rate);
}
