// What happens in a sea battle when two things touch: ships against ships, islands and rocks,
// the danger zones around obstacles and other ships, and salvos against hulls. All integer
// geometry on the battle plane, so every machine of a network game decides alike.
#include <algorithm>
#include <cstdlib>

#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/SeaBattle.h"
#include "fleet/Fleet.h"

namespace {

using Point = battle::PlanePoint;
using battle::Intersect;
using battle::WholeUnits;

// Hull outline by ship type, in ship coordinates (x to the right, y towards the stern) for a
// ship heading up: front-left, bow, front-right, stern-right, stern-left.
constexpr Point kHullOutline[4][5] = {
    {{-19, -31}, {0, -55}, {19, -31}, {19, 47}, {-19, 47}},
    {{-21, -36}, {0, -66}, {21, -36}, {19, 55}, {-19, 55}},
    {{-25, -14}, {0, -54}, {25, -14}, {19, 67}, {-19, 67}},
    {{-22, -25}, {0, -67}, {22, -25}, {19, 81}, {-19, 81}},
};
// Direction of each edge's inward normal relative to the heading: front-left, front-right,
// right side, stern, left side.
constexpr int32_t kEdgeAngle[4][5] = {
    {103, -103, -64, 0, 64},
    {105, -105, -63, 0, 63},
    {107, -107, -61, 0, 61},
    {110, -110, -63, 0, 63},
};
// Half-width and length of each type, for the speed a collision costs.
constexpr int64_t kHalfWidth[4] = {38, 42, 50, 44};
// Each length is the bow-to-stern extent of the outline table: type 0 runs from y -55 to 47, which
// gives 102. A change to an outline has to be carried over here, or collisions charge speed by the
// old shape.
constexpr int64_t kLength[4] = {102, 121, 121, 148};

constexpr uint32_t kSoundCollision = 60060;
constexpr uint32_t kSoundIsland = 60070;
constexpr uint32_t kSoundRock = 60080;

using Outline = Point[5];

using battle::Cross;

// The hull outline of a participant on the plane.
void HullOutline(const CBattleShip& ship, Outline& out) {
    // Turns each corner clockwise by the heading and moves it to the ship's position. Sine and
    // cosine are 16.16 fractions, hence 64-bit products and the shift by 16. The type indexes a
    // table of four rows, so it must be 0 to 3. At heading 64, a quarter turn, the bow of type 0
    // at (0, -55) lands 55 units to the right of the centre.
    const int type = ship.Ship().Class();
    const uint8_t h = ship.HeadingByte();
    const int64_t s = battle::Sin(h);
    const int64_t c = battle::Cos(h);
    for (int k = 0; k < 5; ++k) {
        const int64_t px = kHullOutline[type][k].x;
        const int64_t py = kHullOutline[type][k].y;
        out[k].x = static_cast<int32_t>(ship.X() + ((px * c) >> 16) - ((py * s) >> 16));
        out[k].y = static_cast<int32_t>(ship.Y() + ((py * c) >> 16) + ((px * s) >> 16));
    }
}

// Wraps the index, so edge k can be written as Corner(k) to Corner(k + 1) and edge 4 closes the
// outline back at the front-left corner.
Point Corner(const Outline& hull, int k) { return hull[k % 5]; }

// The diamond of an obstacle inside its contact box: left, top, right and bottom corners.
void Diamond(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h, Point (&out)[4]) {
    // The corners divide the box sides in the ratio of the two cell sizes. A box from (0, 0) to
    // (200, 100) with w 3 and h 1 gives (8, 25), (50, 8), (192, 75) and (150, 92). The floor of 1
    // keeps a record without size from dividing by zero.
    const int32_t sum = std::max(w + h, 1);
    out[0] = {l + 8, t + (b - t) * h / sum};
    out[1] = {l + (r - l) * h / sum, t + 8};
    out[2] = {r - 8, t + (b - t) * w / sum};
    out[3] = {l + (r - l) * w / sum, b - 8};
}

// Whether a point lies inside a convex polygon whose corners run clockwise on the plane
// (y down), or on its border.
bool InsideConvex(const Point* corners, int count, Point p) {
    // For an inner point the cross products with all edges share one sign. A zero product counts
    // for neither sign, which is what makes the border belong to the inside.
    bool anyPositive = false, anyNegative = false;
    for (int k = 0; k < count; ++k) {
        const Point a = corners[k];
        const Point b = corners[(k + 1) % count];
        const int64_t c = Cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y);
        anyPositive |= c > 0;
        anyNegative |= c < 0;
    }
    return !(anyPositive && anyNegative);
}

}  // namespace

// Both references are written even when the answer is false, so callers must test the result
// before using either pointer.
bool CSeaBattle::ContactShips(uint8_t slotA, uint8_t slotB, CBattleShip*& a, CBattleShip*& b) const {
    a = GetShip(slotA);
    b = GetShip(slotB);
    return a && b && a != b;
}

// Sorts a contact by the kind of the second box; the first must be the hull of a ship that has not
// left. Other pairings are dropped.
void CSeaBattle::OnSceneEvent(uint16_t boxA, uint16_t boxB) {
    // A contact may have removed a box reported later in the same sweep (a ship sank, a salvo hit).
    if (!IsBoxInUse(boxA) || !IsBoxInUse(boxB) || m_boxKind[boxA] != kBoxHull)
        return;
    const uint8_t p = m_boxOwner[boxA];
    CBattleShip* ship = GetShip(p);
    if (!ship || (ship->m_flags & BSF_LEFT))
        return;
    // What this index means depends on the box kind: a ship slot for hull and range boxes, a salvo
    // entry for salvos, an obstacle record for islands, rocks and their zones.
    const uint8_t owner = m_boxOwner[boxB];
    // A ship under a player's command without a target ignores what lies around it.
    const bool ignoresZones =
        ship->m_target == CBattleShip::kNoTarget && !ship->IsComputerDriven() && !m_ended;
    switch (m_boxKind[boxB]) {
    case kBoxHull: {
        CBattleShip* other = GetShip(owner);
        if (!other || other == ship)
            return;
        const bool enemies = ship->Side() != other->Side();
        // One boarding ship is enough to treat the pair as a plain bump. CollideEnemies would set
        // flags and targets anew, and so could pull a ship out of the boarding it is already in.
        const bool boarding = ((ship->m_flags | other->m_flags) & BSF_BOARDING) != 0;
        if (enemies && !boarding) {
            // Only the order with the lower slot first is acted on, so a pair reported both ways
            // round is still resolved once.
            if (p < owner)
                CollideEnemies(p, owner);
        } else {
            CollideShips(p, owner);
        }
        return;
    }
    case kBoxSalvo: {
        CSalvo* salvo = m_salvos[owner];
        if (!salvo)
            return;
        const uint8_t side = SalvoCrossesHull(owner, p);
        if (side != 0)
            salvo->HitShip(p, side);
        return;
    }
    case kBoxIsland: {
        uint8_t g = 0;
        if (!HullTouchesObstacle(boxB, p, g))
            return;
        ship->ApplyHit(ship->m_speed >> 10, 0, 0);
        const int k = m_fastMode ? 10 : 12;
        // With the sine's 16 bits, the shifts by 4 and 12 move the ship by exactly its speed value
        // along g, away from the island; the shift by 10 in fast mode makes it four times that.
        const int64_t push = int64_t{ship->m_speed} >> 4;
        ship->m_x = static_cast<int32_t>(ship->m_x + ((push * battle::Sin(g)) >> k));
        ship->m_y = static_cast<int32_t>(ship->m_y - ((push * battle::Cos(g)) >> k));
        // The heading measured from the course straight into the island, which is 0. From 1 to 63
        // the ship already points to the right of that and is turned further right; from 193 up it
        // is turned left. With g 0 and heading 140, d is 12 and the heading grows towards 192,
        // along the shore. Exactly head-on, or pointing away, it is not turned.
        const uint8_t d = static_cast<uint8_t>(ship->HeadingByte() - g + 128);
        const int turn = m_fastMode ? 8 : 2;
        if (d >= 1 && d <= 63)
            ship->m_heading = static_cast<uint16_t>(ship->m_heading + (turn << 8));
        else if (d >= 193)
            ship->m_heading = static_cast<uint16_t>(ship->m_heading - (turn << 8));
        // The speed is cut only after the push, which is therefore worked out from the speed
        // before this loss.
        ObstacleBump(*ship, kSoundIsland);
        return;
    }
    case kBoxRock: {
        uint8_t g = 0;
        // A rock neither pushes nor turns the ship, so the direction found is not used; it costs
        // speed for as long as contacts are reported.
        if (HullTouchesObstacle(boxB, p, g))
            ObstacleBump(*ship, kSoundRock);
        return;
    }
    case kBoxRange: {
        CBattleShip* other = GetShip(owner);
        if (!other || other == ship || ignoresZones)
            return;
        const bool enemies = ship->Side() != other->Side();
        // A ship that wants to board must be able to steer at its target, so that enemy's
        // surroundings are not marked as danger.
        if (enemies && ship->WantsToBoard(*other, false))
            return;
        // Enemies are given a wider berth than friends, 180 against 40. Intensity 0 does not mean
        // harmless: it lets MarkDanger choose by box kind, here 128, while a friend counts 32.
        if (IsInObstacleCircle(boxB, p))
            MarkDanger(boxB, p, enemies ? 180 : 40, 360, enemies ? 0 : 32);
        return;
    }
    case kBoxIslandZone:
    case kBoxRockZone:
        if (!ignoresZones && IsInObstacleCircle(boxB, p))
            MarkDanger(boxB, p, 40, 200, 0);
        return;
    default: return;
    }
}

void CSeaBattle::ObstacleBump(CBattleShip& ship, uint32_t sound) {
    // One contact costs a 64th of the speed, or a 16th in fast mode. The shift drops fractions, so
    // a positive speed below 64 (16 in fast mode) loses nothing.
    ship.m_speed -= ship.m_speed >> (m_fastMode ? 4 : 6);
    PlaySound(sound, ship.X(), ship.Y());
}

// Resolves one bump between two ships, friends or enemies, and returns true when it moved them. It
// refuses slotA >= slotB, so callers must pass the lower slot first.
bool CSeaBattle::CollideShips(uint8_t slotA, uint8_t slotB) {
    CBattleShip *a, *b;
    if (slotA >= slotB || !ContactShips(slotA, slotB, a, b))
        return false;
    const int64_t dx = a->X() - b->X();
    const int64_t dy = a->Y() - b->Y();
    const int64_t d2 = dx * dx + dy * dy;
    if (d2 < 100) {
        const int64_t c = battle::IntSqrt(static_cast<uint64_t>(d2));
        // With centres c apart, each ship moves about 11 - c outwards, so they end near 22 - c.
        // For an offset of (3, 4), c is 5, each moves by (3, 4) and the distance becomes 15 after
        // rounding. Identical centres give no direction and would divide by zero, so they go on to
        // the hull test.
        if (c != 0) {
            // Centres almost on top of each other: push both apart along their line to 17 units.
            const int64_t e = (11 - c) * dx / c;
            const int64_t f = (11 - c) * dy / c;
            a->m_x = static_cast<int32_t>(a->m_x + static_cast<int32_t>(e << 16));
            a->m_y = static_cast<int32_t>(a->m_y + static_cast<int32_t>(f << 16));
            b->m_x = static_cast<int32_t>(b->m_x - static_cast<int32_t>(e << 16));
            b->m_y = static_cast<int32_t>(b->m_y - static_cast<int32_t>(f << 16));
            return true;
        }
    }
    int32_t cx, cy;
    if (!FindHullContact(slotA, slotB, cx, cy))
        return false;
    // These starting values stand when the line from the other ship's centre meets no edge: the
    // common contact point and edge 0.
    int32_t ax = cx, ay = cy, bx = cx, by = cy;
    uint8_t edgeA = 0, edgeB = 0;
    // Both impact points are found before either ship reacts, because ReactToImpact moves its ship
    // and would shift the geometry for the second one.
    FindImpactEdge(slotA, b->X(), b->Y(), cx, cy, ax, ay, edgeA);
    FindImpactEdge(slotB, a->X(), a->Y(), cx, cy, bx, by, edgeB);
    PlaySound(kSoundCollision, cx, cy);
    const int32_t turnA = ReactToImpact(*a, ax, ay, edgeA);
    const int32_t turnB = ReactToImpact(*b, bx, by, edgeB);
    // The turn is a 16.16 sine and the heading a 16-bit circle. A full sine of 65536 shifted by 6
    // is 1024, or 4 of 256 heading steps; fast mode gives 16. The cast wraps past a full circle.
    const int shift = m_fastMode ? 4 : 6;
    a->m_heading = static_cast<uint16_t>(a->m_heading + (turnA >> shift));
    b->m_heading = static_cast<uint16_t>(b->m_heading + (turnB >> shift));
    return true;
}

// Works in the ship's own frame, with right and forward measured from its centre. The position,
// and for a hit ahead of the centre the speed, are changed here; the turn is only returned, for
// the caller to scale and apply.
int32_t CSeaBattle::ReactToImpact(CBattleShip& ship, int32_t ix, int32_t iy, uint8_t edge) {
    const int type = ship.Ship().Class();
    const uint8_t h = ship.HeadingByte();
    const int64_t dx = ix - ship.X();
    const int64_t dy = iy - ship.Y();
    const int32_t right = static_cast<int32_t>((dx * battle::Cos(h) + dy * battle::Sin(h)) >> 16);
    const int32_t forward = static_cast<int32_t>((dx * battle::Sin(h) - dy * battle::Cos(h)) >> 16);
    const int32_t edgeAngle = kEdgeAngle[type][edge % 5];
    // The direction from the impact point back to the centre, relative to the edge's normal.
    const uint8_t theta = static_cast<uint8_t>(battle::HeadingFromVector(-right, forward) - edgeAngle);
    // A positive cosine means the centre lies on the inner side of the struck edge. The push
    // follows the inward normal and is strongest when the blow points at the centre: 2 units, or 8
    // in fast mode.
    const int64_t cosTheta = battle::Cos(theta);
    if (cosTheta > 0) {
        const uint8_t e = static_cast<uint8_t>(h + edgeAngle);
        const int64_t divisor = m_fastMode ? (1 << 11) : (1 << 13);
        ship.m_x = static_cast<int32_t>(ship.m_x + (cosTheta / 2) * (battle::Sin(e) / 2) / divisor);
        ship.m_y = static_cast<int32_t>(ship.m_y - (cosTheta / 2) * (battle::Cos(e) / 2) / divisor);
    }
    int32_t turn = battle::Sin(theta);
    // A blow on the front-left edge may only turn the ship right, one on the front-right edge only
    // left, so the bow never swings into what it hit.
    if ((edge == 0 && turn < 0) || (edge == 1 && turn > 0))
        turn = 0;
    if (forward > 0) {
        // Struck ahead of the centre: the ship loses speed and its last move is undone.
        const int64_t w = kHalfWidth[type];
        // The loss grows with the distance ahead of the centre. A type 0 ship struck at the bow
        // tip, forward 55 and right 0, loses 38 * 55 / (38 * 102 * 8), about a fifteenth of its
        // speed; in fast mode four times as much.
        const int64_t divisor = w * kLength[type] * (m_fastMode ? 2 : 8);
        ship.m_speed = static_cast<int32_t>(ship.m_speed + (w - right) * ship.m_speed * -forward / divisor);
        ship.m_x = static_cast<int32_t>(static_cast<uint32_t>(ship.m_x) - static_cast<uint32_t>(ship.m_vx));
        ship.m_y = static_cast<int32_t>(static_cast<uint32_t>(ship.m_y) - static_cast<uint32_t>(ship.m_vy));
    }
    return turn;
}

// Boarding starts from a collision when either ship wants it, and then binds both: each gets the
// flag and the other as target. Only the higher slot has its boarding sound marked pending. Both
// pointers are valid here because CollideShips returned true.
bool CSeaBattle::CollideEnemies(uint8_t slotA, uint8_t slotB) {
    if (!CollideShips(slotA, slotB))
        return false;
    CBattleShip* a = GetShip(slotA);
    CBattleShip* b = GetShip(slotB);
    if (a->WantsToBoard(*b, false) || b->WantsToBoard(*a, false)) {
        a->m_flags |= BSF_BOARDING;
        b->m_flags |= BSF_BOARDING;
        a->m_target = slotB;
        b->m_target = slotA;
        a->m_boardSoundPending = 0;
        b->m_boardSoundPending = 1;
    }
    return true;
}

// Averages all crossings of the two outlines: crossings at (100, 40) and (104, 60) give (102, 50).
// A hull lying wholly inside the other crosses nothing and counts as no contact; x and y then stay
// unwritten.
bool CSeaBattle::FindHullContact(uint8_t slotA, uint8_t slotB, int32_t& x, int32_t& y) const {
    CBattleShip *a, *b;
    if (!ContactShips(slotA, slotB, a, b))
        return false;
    Outline ha, hb;
    HullOutline(*a, ha);
    HullOutline(*b, hb);
    int64_t sumX = 0, sumY = 0;
    int count = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            Point at;
            if (Intersect(Corner(ha, i), Corner(ha, i + 1), Corner(hb, j), Corner(hb, j + 1), at)) {
                sumX += at.x;
                sumY += at.y;
                ++count;
            }
        }
    if (count == 0)
        return false;
    x = static_cast<int32_t>(sumX / count);
    y = static_cast<int32_t>(sumY / count);
    return true;
}

// Of the edges crossed by the line, the one nearest its start is taken; on a tie the lower index
// stays. Without a crossing, edge is not written, so the caller must set it beforehand. The index
// matches the order of kEdgeAngle.
void CSeaBattle::FindImpactEdge(uint8_t slot, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                                int32_t& x, int32_t& y, uint8_t& edge) const {
    x = toX;
    y = toY;
    const CBattleShip* ship = GetShip(slot);
    if (!ship)
        return;
    Outline hull;
    HullOutline(*ship, hull);
    int64_t best = -1;
    for (int k = 0; k < 5; ++k) {
        Point at;
        if (!Intersect({fromX, fromY}, {toX, toY}, Corner(hull, k), Corner(hull, k + 1), at))
            continue;
        const int64_t dx = at.x - fromX, dy = at.y - fromY;
        const int64_t d2 = dx * dx + dy * dy;
        if (best < 0 || d2 < best) {
            best = d2;
            x = at.x;
            y = at.y;
            edge = static_cast<uint8_t>(k);
        }
    }
}

uint8_t CSeaBattle::SalvoCrossesHull(uint8_t salvoIndex, uint8_t slot) const {
    const CSalvo* salvo = m_salvos[salvoIndex];
    const CBattleShip* ship = GetShip(slot);
    if (!salvo || !ship)
        return 0;
    // The tested path is the salvo's movement over one step, or over 16 in fast mode, so a fast
    // salvo cannot jump across a hull between two tests.
    const int32_t scale = m_fastMode ? 16 : 1;
    const Point from = {salvo->m_posX >> 16, salvo->m_posY >> 16};
    const Point to = {from.x + WholeUnits(salvo->m_vx) * scale, from.y + WholeUnits(salvo->m_vy) * scale};
    Outline hull;
    HullOutline(*ship, hull);
    // Left side, front-left, front-right, right side, stern.
    static constexpr int kOrder[5] = {4, 0, 1, 2, 3};
    static constexpr uint8_t kSide[5] = {1, 1, 2, 2, 3};
    uint8_t result = 0;
    for (int i = 0; i < 5; ++i) {
        Point at;
        const int k = kOrder[i];
        // The values are combined as bits: a path entering on the left and leaving on the right
        // gives 1 | 2 = 3, the same as the stern alone. 0 means no edge was crossed.
        if (Intersect(from, to, Corner(hull, k), Corner(hull, k + 1), at))
            result |= kSide[i];
    }
    return result;
}

const BattleObstacle* CSeaBattle::ObstacleOfBox(uint16_t box) const {
    if (!IsBoxInUse(box))
        return nullptr;
    const uint8_t owner = m_boxOwner[box];
    // Box owners can also be ship slots or salvo entries, which run up to 255, so the index is
    // checked against the obstacle tables first.
    if (owner >= kObstacleCount)
        return nullptr;
    switch (m_boxKind[box]) {
    case kBoxIsland:
    case kBoxIslandZone: return &m_islands[owner];
    case kBoxRock:
    case kBoxRockZone: return &m_rocks[owner];
    default: return nullptr;
    }
}

// On true, direction is the heading that leads away from the obstacle; on false it is left as it
// was.
bool CSeaBattle::HullTouchesObstacle(uint16_t box, uint8_t slot, uint8_t& direction) const {
    const CBattleShip* ship = GetShip(slot);
    const BattleObstacle* obstacle = ObstacleOfBox(box);
    if (!ship || !obstacle)
        return false;
    const int32_t l = m_xEdge[2 * box], r = m_xEdge[2 * box + 1];
    const int32_t t = m_yEdge[2 * box], b = m_yEdge[2 * box + 1];
    Point diamond[4];
    Diamond(l, t, r, b, obstacle->width, obstacle->height, diamond);
    const Point centre = {ship->X(), ship->Y()};
    if (InsideConvex(diamond, 4, centre)) {
        // The centre already lies inside: bounce away from the diamond's centre.
        direction = battle::HeadingFromVector(centre.x - (l + r) / 2, centre.y - (t + b) / 2);
        return true;
    }
    Outline hull;
    HullOutline(*ship, hull);
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 4; ++j) {
            Point at;
            if (Intersect(Corner(hull, k), Corner(hull, k + 1), diamond[j], diamond[(j + 1) % 4], at)) {
                // Diamond edges run from left to top, top to right, and so on, so their outward
                // headings are 224, 32, 96 and 160. The first crossing found decides.
                direction = static_cast<uint8_t>(j * 64 - 32);
                return true;
            }
        }
    return false;
}

// The circle takes its radius from half the box's width alone, and a ship exactly on the rim is
// outside.
bool CSeaBattle::IsInObstacleCircle(uint16_t box, uint8_t slot) const {
    const CBattleShip* ship = GetShip(slot);
    if (!ship || !IsBoxInUse(box))
        return false;
    const int64_t l = m_xEdge[2 * box], r = m_xEdge[2 * box + 1];
    const int64_t t = m_yEdge[2 * box], b = m_yEdge[2 * box + 1];
    const int64_t radius = (r - l) / 2;
    const int64_t dx = ship->X() - (l + r) / 2;
    const int64_t dy = ship->Y() - (t + b) / 2;
    return dx * dx + dy * dy < radius * radius;
}

// Raises the ship's danger values for the headings that lead towards the box.
void CSeaBattle::MarkDanger(uint16_t box, uint8_t slot, int32_t margin, int32_t reach, uint8_t strength) {
    int32_t intensity = strength;
    CBattleShip* ship = GetShip(slot);
    if (!ship || !IsBoxInUse(box))
        return;
    const int32_t l = m_xEdge[2 * box], r = m_xEdge[2 * box + 1];
    const int32_t t = m_yEdge[2 * box], b = m_yEdge[2 * box + 1];
    const int32_t dx = (l + r) / 2 - ship->X();
    const int32_t dy = (t + b) / 2 - ship->Y();
    const int64_t d = battle::IntSqrt(static_cast<uint64_t>(int64_t{dx} * dx + int64_t{dy} * dy));
    // With the ship on the box's centre there is no direction to mark.
    if (d == 0)
        return;
    const uint8_t toward = battle::HeadingFromVector(dx, dy);
    // The keep-away radius of what lies inside the box, and the headings it covers seen from here.
    const int64_t radius = std::max<int64_t>(margin + (r - l) / 2 - reach, 0);
    int32_t spread;
    if (radius < d) {
        // Half the angle under which the keep-away circle is seen, from the tangent length s.
        // Radius 140 at distance 280 gives 30 degrees, about 21 heading steps to each side.
        const int64_t s = battle::IntSqrt(static_cast<uint64_t>(d * d - radius * radius));
        spread = radius == 0
                     ? 0
                     : battle::HeadingFromVector(static_cast<int32_t>(radius), -static_cast<int32_t>(s));
    } else {
        // Inside the circle at least a quarter turn to each side is marked, and more the deeper
        // the ship is: radius 140 at distance 100 gives 104. At 128 the whole compass is covered.
        spread = static_cast<int32_t>(std::min<int64_t>(radius - d + 64, 128));
    }
    if (intensity == 0) {
        switch (m_boxKind[box]) {
        case kBoxIslandZone: intensity = 64; break;
        case kBoxRockZone: intensity = 32; break;
        case kBoxRange: intensity = 128; break;
        default: break;
        }
    }
    for (int32_t i = 0; i <= spread; ++i) {
        // The danger falls evenly to 0 at the edge of the spread: 128 with spread 32 leaves 96 at
        // i 8. The byte casts wrap headings past 255, and the maximum keeps the strongest danger
        // instead of adding them up.
        const int32_t value = spread == 0 ? intensity : intensity - intensity * i / spread;
        for (uint8_t h : {static_cast<uint8_t>(toward + i), static_cast<uint8_t>(toward - i)})
            ship->m_danger[h] = static_cast<uint8_t>(std::max<int32_t>(ship->m_danger[h], value));
    }
}
