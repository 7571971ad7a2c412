/*
 * Gives walking figures their direction, turning and speed, and tests whether the way ahead is
 * free. MoverDirectionOf makes a direction byte from a distance, and MoverVelocity turns such a
 * byte into a step per millisecond. CWalkChecker::Probe sets one or two points around the figure,
 * ProbePoint finds the cells ahead of each, and IsCellFree judges a cell by its ground, object and
 * figures. RenumberChain stands apart and works on linked soldiers through a lookup function.
 */
#include "townview/Walking.h"

#include <cstdlib>

#include "common/IsoGeometry.h"
#include "townview/LightningView.h"
#include "townview/TownViewPorts.h"

uint8_t MoverDirectionOf(int32_t dx, int32_t dy) {
    // Widened to 64 bits so that the absolute value of the smallest int32 and the products below
    // fit.
    const int64_t ax = std::llabs(int64_t{dx});
    const int64_t ay = std::llabs(int64_t{dy});
    // Flat means a slope below 4/15: (100, 20) gives 300 < 400 and goes right, while (100, -50)
    // gives 750 and falls through to up-right. The next test ends the diagonals at a slope of
    // 11/7. A distance of (0, 0) comes out as down-right.
    if (ay * 15 < ax * 4)
        return dx < 0 ? iso::kLeft : iso::kRight;
    if (ax * 11 >= ay * 7) {
        if (dx < 0)
            return dy < 0 ? iso::kUpLeft : iso::kDownLeft;
        return dy < 0 ? iso::kUpRight : iso::kDownRight;
    }
    return dy < 0 ? iso::kUp : iso::kDown;
}

void TurnToward(uint8_t* direction, uint8_t target, uint8_t count) {
    if (count == 0)
        return;
    const uint8_t notch = static_cast<uint8_t>(256 / count);
    // The differences wrap at 256, which compares the two ways round the circle. From 224 toward 0
    // with count 8 the way up is 32 and the way down 224, so 224 + 32 wraps to 0. Exactly opposite
    // directions tie and turn downward.
    if (static_cast<uint8_t>(target - *direction) < static_cast<uint8_t>(*direction - target))
        *direction = static_cast<uint8_t>(*direction + notch);
    else
        *direction = static_cast<uint8_t>(*direction - notch);
}

bool MoverVelocity(uint32_t speed, uint8_t direction, int32_t* vx, int32_t* vy) {
    // The products are formed in 64 bits, since speed times these factors can pass 32 bits. Speed
    // 625 gives 4096 across, 2896 and 1874 on a diagonal and 2650 up or down, each in 1/65536
    // pixel.
    const int64_t s = speed;
    // Across S / 10000 pixels a millisecond; up and down and the diagonals in the tiles'
    // proportion of 22 to 34.
    const auto across = static_cast<int32_t>(s * 4096 / 625);
    const auto diagonalX = static_cast<int32_t>(s * 2896 / 625);
    const auto diagonalY = static_cast<int32_t>(s * 31859 / 10625);
    const auto upDown = static_cast<int32_t>(s * 45056 / 10625);
    switch (direction) {
    case iso::kUp: *vx = 0, *vy = -upDown; return true;
    case iso::kUpRight: *vx = diagonalX, *vy = -diagonalY; return true;
    case iso::kRight: *vx = across, *vy = 0; return true;
    case iso::kDownRight: *vx = diagonalX, *vy = diagonalY; return true;
    case iso::kDown: *vx = 0, *vy = upDown; return true;
    case iso::kDownLeft: *vx = -diagonalX, *vy = diagonalY; return true;
    case iso::kLeft: *vx = -across, *vy = 0; return true;
    case iso::kUpLeft: *vx = -diagonalX, *vy = -diagonalY; return true;
    default: return false;
    }
}

uint8_t RenumberChain(uint32_t soldier, uint8_t number,
                      const std::function<SiegeFigureFields*(uint32_t)>& fields, size_t maxSteps) {
    SiegeFigureFields* s = soldier ? fields(soldier) : nullptr;
    for (size_t steps = 0; s && steps < maxSteps; ++steps) {
        // A soldier that already has its number ends the walk, as the rest of the chain is taken
        // to be in order.
        if (s->order == number)
            return number;
        s->order = number;
        SiegeFigureFields* t = s->follower ? fields(s->follower) : nullptr;
        // A gap in the numbers is left alone. Orders 5, 3, 3, 9 renumbered from 3 become 3, 4, 5,
        // 9: the last soldier's 9 is above 5, so the walk stops there and returns 5.
        if (!t || t->order > number)
            return number;
        ++number;
        if (t->order == number)
            return number;
        s = t;
    }
    return number;
}

// ---- the walk checker ----

void CWalkChecker::Init(uint8_t width, bool streets, bool pass20, bool pass47) {
    // Bit 7 is dropped, so the half width lies in 0..127; 0 makes Probe use a single point.
    m_halfWidth = width & 0x7F;
    m_streets = streets;
    m_pass20 = pass20;
    m_pass47 = pass47;
}

bool CWalkChecker::IsCellFree(const CLightningView& view, uint32_t column, uint32_t row, uint16_t ownId,
                              bool strict) const {
    // Must come first: the object layer's cell is dereferenced below without a null test, which
    // relies on the cell being inside the grid.
    if (!view.m_grid.Contains(column, row))
        return true;
    const TownCell* groundCell = view.CellAt(column, row, kGroundLayer);
    const CIsoAnim* ground = groundCell ? view.TileOf(*groundCell) : nullptr;
    const uint32_t groundCategory = ground ? ground->GetCategory() : 0;
    // Without strict, water is the sole ground that passes inside the grid, and neither objects
    // nor figures are looked at.
    if (!strict)
        return groundCategory == kCategoryWater;
    // An object blocks the cell unless its category is let through here. A case that breaks out
    // has not freed the cell yet: the figures and the ground below still have their say.
    if (const CIsoAnim* object = view.TileOf(*view.CellAt(column, row, kObjectLayer))) {
        switch (object->GetCategory()) {
        case kCategoryNeverPicked:
            if (!m_pass20)
                return false;
            break;
        case kCategoryWallGate:
            // A gate needs both flags and ground of category 24 beneath it.
            if (!m_pass47 || !m_streets || groundCategory != 24)
                return false;
            break;
        case 48:
        case 49: break;
        default: return false;
        }
    }
    // The figure's own id is left out, or it would block itself on a cell it already holds.
    if (view.HoldsOtherFigure(column, row, ownId))
        return false;
    switch (groundCategory) {
    case 16:
    case 23:
    case 24:
    case 25: return m_streets != 0;
    case kCategoryDefaultGround: return true;
    default: return false;
    }
}

namespace {

// The probe points of a figure of half width w by the sector of its direction: the offset of
// the point to the left of the walking direction, then the move across to the right one.
struct ProbeOffsets {
    int32_t leftX, leftY, acrossX, acrossY;
};

ProbeOffsets OffsetsFor(uint8_t sector, int32_t w) {
    // Vertical offsets are scaled by 11/17, the tiles' 22 to 34. For sector 1 and w = 20 the left
    // point lies at (-17, -11), and the move of (34, 22) leads to the right one at (17, 11).
    // Products come before the division to keep small widths from rounding to 0 early.
    switch (sector) {
    case 0: return {-w, 0, 2 * w, 0};
    case 1: return {-17 * w / 20, -11 * w / 20, 17 * w / 10, 11 * w / 10};
    case 2: return {0, -11 * w / 17, 0, 22 * w / 17};
    case 3: return {17 * w / 20, -11 * w / 20, -17 * w / 10, 11 * w / 10};
    case 4: return {w, 0, -2 * w, 0};
    case 5: return {17 * w / 20, 11 * w / 20, -17 * w / 10, -11 * w / 10};
    case 6: return {0, 11 * w / 17, 0, -22 * w / 17};
    default: return {-17 * w / 20, 11 * w / 20, 17 * w / 10, -11 * w / 10};
    }
}

// The eighth of the compass a direction lies in: 0 up (0xF0..0x0F), 1 up-right, ... 7 up-left.
uint8_t SectorOf(uint8_t direction) {
    // Adding half a sector centres each eighth on its direction, and the byte wrap joins both
    // sides of up: 0xF8 becomes 0x08 and gives 0, 0x2F becomes 0x3F and gives 1.
    return static_cast<uint8_t>(static_cast<uint8_t>(direction + 0x10) >> 5);
}

}  // namespace

bool CWalkChecker::ProbePoint(const CLightningView& view, int32_t x, int32_t y, uint8_t direction,
                              bool strict, uint16_t ownId) const {
    uint32_t column = 0;
    uint32_t row = 0;
    view.MapToCell(x, y, &column, &row);
    const uint8_t sector = SectorOf(direction);
    if (sector & 1) {
        // A diagonal: the neighbour on that diagonal.
        const uint8_t diagonal = static_cast<uint8_t>(sector << 5);
        view.StepCell(&column, &row, diagonal);
        return IsCellFree(view, column, row, ownId, strict);
    }
    // Straight: the diagonal neighbour on the point's side of the cell centre, then the cell
    // straight ahead.
    int32_t cx = 0;
    int32_t cy = 0;
    view.CellToMap(column, row, &cx, &cy);
    uint8_t first = 0;
    uint8_t second = 0;
    // The side of the centre the point lies on decides which diagonal neighbour the figure would
    // brush past; a point level with the centre takes the second choice of each line.
    switch (sector) {
    case 2: first = y < cy ? iso::kUpRight : iso::kDownRight; break;
    case 4: first = x > cx ? iso::kDownRight : iso::kDownLeft; break;
    case 6: first = y > cy ? iso::kDownLeft : iso::kUpLeft; break;
    default: first = x < cx ? iso::kUpLeft : iso::kUpRight; break;
    }
    // The second step is the mirror of the first, so that the two add up to one straight move:
    // up-right then down-right ends on the cell to the right. Both cells must be free.
    switch (sector) {
    case 2: second = first == iso::kUpRight ? iso::kDownRight : iso::kUpRight; break;
    case 4: second = first == iso::kDownRight ? iso::kDownLeft : iso::kDownRight; break;
    case 6: second = first == iso::kDownLeft ? iso::kUpLeft : iso::kDownLeft; break;
    default: second = first == iso::kUpLeft ? iso::kUpRight : iso::kUpLeft; break;
    }
    view.StepCell(&column, &row, first);
    if (!IsCellFree(view, column, row, ownId, strict))
        return false;
    view.StepCell(&column, &row, second);
    return IsCellFree(view, column, row, ownId, strict);
}

bool CWalkChecker::Probe(const CLightningView& view, int32_t x, int32_t y, uint8_t direction, bool strict,
                         uint16_t ownId) const {
    const int32_t w = m_halfWidth;
    if (w == 0)
        return ProbePoint(view, x, y, direction, strict, ownId);
    const ProbeOffsets o = OffsetsFor(SectorOf(direction), w);
    // The point moves to the figure's left side first; the across offsets are relative to that
    // point and not to the figure's centre.
    x += o.leftX;
    y += o.leftY;
    if (!ProbePoint(view, x, y, direction, strict, ownId))
        return false;
    return ProbePoint(view, x + o.acrossX, y + o.acrossY, direction, strict, ownId);
}
