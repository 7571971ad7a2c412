/*
 * Draws isometric map tiles on palette canvases, and their shadows and fire frames in 32-bit
 * colour. DescribeTile turns a tile's category, name and key into a look and a variant, and
 * DrawTilePicture hands these to a painter. Painters of houses, towers and walls share one path:
 * Footprint gives the ground corners, Inset or SubBase a box on them, FitHeights or fixed values
 * the heights, DrawBox the picture. Later strokes cover earlier ones, so parts go from back to
 * front. A TileDrawing points to its tile, which must outlive it.
 */
#include "TileArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "FontStrips.h"
#include "common/Random.h"

using namespace tilepal;

// Entries not listed stay opaque black. Colours go in as runs of consecutive indices, and the
// painters reach them as a base plus an offset, so the order inside a run matters: kStreet + 3 is
// the joint colour 0x5A554E, and kRoof holds five pairs of light and shade.
void SetTilePalette(Canvas8& c) {
    auto& p = c.Palette();
    p.fill(0xFF000000u);
    const auto set = [&](int i, std::initializer_list<uint32_t> colours) {
        for (uint32_t rgb : colours)
            p[size_t(i++)] = 0xFF000000u | rgb;
    };
    set(kKey,
        {0xFF00FF, 0x2A2018, 0xEDE2C6, 0xBCAE92, 0xB8603E, 0x8A4630, 0xB8B6AC, 0x8C8A80, 0xA47A48, 0x785630,
         0x4E3422, 0x5C3C22, 0x2E3A4C, 0x8EA8C4, 0xF0E2A8, 0x201810, 0xA09682, 0x7E7462, 0xC09458, 0x8C7658});
    set(kStreet, {0x8E887C, 0x77716A, 0xA39D90, 0x5A554E});
    set(kSquare, {0xC4B89E, 0xAEA288, 0xD6CAB0, 0x8C816C});
    set(kWater, {0x2A5688, 0x326496, 0x3E72A6, 0x5A8CBE, 0x9CC0E0});
    set(kRock, {0x8A877E, 0x66635C, 0xAAA79C});
    set(kTrunk, {0x5E4228, 0xE8CC84, 0xB89C5E, 0xE0B8A8, 0xB08A7C, 0xC0383A, 0xF2F0E6, 0x3A5AB0, 0xD8B040,
                 0x646C74, 0xC8D0D8, 0x98A0AA, 0x5A5852});
    set(kFoliage, {0x2C5828, 0x3A6E32, 0x4C843E, 0x5E9A4A, 0x244820, 0x6CAC56});
    set(kRoof,
        {0xC85038, 0x9A3C2A, 0x8090B0, 0x60708E, 0xB07848, 0x8A5A34, 0x78A078, 0x5C805E, 0xD0AC60, 0xA48644});
    set(kGrass, {0x78B450, 0x84C05A, 0x6EA848, 0x96CC6A, 0x649C40, 0xDCC894, 0xC8B27C});
    set(kCopperRoof,
        {0x5AAA90, 0x44846E, 0xA45A3E, 0x7C4230, 0xA0A2AC, 0x7C7E88, 0xC09840, 0x967430, 0xD06A48});
}

namespace {

// ---- geometry ----

struct P {
    // Kept in doubles so that a chain of operations is rounded once, in Px, and corners shared by
    // two faces land on the same pixel.
    double x = 0, y = 0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double k) { return {a.x * k, a.y * k}; }
P Up(P a, double h) { return {a.x, a.y - h}; }
P Mid(P a, P b) { return (a + b) * 0.5; }
Point Px(P a) { return {int(std::lround(a.x)), int(std::lround(a.y))}; }

std::vector<Point> Poly(std::initializer_list<P> ps) {
    std::vector<Point> out;
    for (const P& p : ps)
        out.push_back(Px(p));
    return out;
}

void Face(Canvas8& c, std::initializer_list<P> ps, uint8_t fill) {
    const std::vector<Point> poly = Poly(ps);
    FillPolygon(c, poly, fill);
    OutlinePolygon(c, poly, kOutline);
}

// Widths of the 21 rows of one cell's diamond. Rows r and r + 11 of neighbouring cells add up
// to a full 34 pixels, so the cells of the view (row pairs of 22 pixels) tile without gaps.
constexpr std::array<int, 21> kDiamondRow = {2,  6,  10, 12, 16, 18, 22, 24, 28, 32, 34,
                                             32, 28, 24, 22, 18, 16, 12, 10, 6,  2};

// The row test comes first because ly indexes the table. Widths are split evenly about column 17:
// row 0 covers columns 16 and 17, row 10 the full 0 to 33.
bool InCell(int lx, int ly) {
    if (ly < 0 || ly >= 21)
        return false;
    const int half = kDiamondRow[size_t(ly)] / 2;
    return lx >= 17 - half && lx < 17 + half;
}

// The picture's corners of a footprint: bottom (front), left, right and top (back).
struct Footprint {
    int fw = 1, fh = 1, height = 21;
    P b, l, r, t, centre;
    // One cell step is 17 columns and 11 rows, and the front corner sits on the picture's bottom
    // edge. For 2 by 1 cells and a height of 60: b (34, 60), l (0, 38), r (51, 49), t (17, 27) and
    // centre (25.5, 43.5). Whatever the height has beyond 11 * (fw + fh) is room above the ground.
    Footprint(int w, int h, int pictureHeight) : fw(w), fh(h), height(pictureHeight) {
        b = {17.0 * fw, double(height)};
        l = {0.0, double(height - 11 * fw)};
        r = {17.0 * (fw + fh), double(height - 11 * fh)};
        t = {17.0 * fh, double(height - 11 * (fw + fh))};
        centre = Mid(l, r);
    }
    // The top-left of cell (a steps up-left, c steps up-right of the front cell).
    Point CellOrigin(int a, int c) const {
        // For 2 by 1 cells and a height of 60 the front cell starts at (17, 39) and cell (1, 0) at
        // (0, 28); a cell is 34 by 21, so the front one ends on row 59.
        return {17 * (fw - 1) - 17 * a + 17 * c, height - 21 - 11 * a - 11 * c};
    }
    // Calls f with the position on the canvas and the position inside the cell. Diamonds of
    // neighbouring cells do not overlap, so a pixel is visited once.
    template <typename F> void EachPixel(F f) const {
        for (int a = 0; a < fw; ++a)
            for (int c = 0; c < fh; ++c) {
                const Point o = CellOrigin(a, c);
                for (int y = 0; y < 21; ++y)
                    for (int x = 0; x < 34; ++x)
                        if (InCell(x, y))
                            f(o.x + x, o.y + y, x, y);
            }
    }
};

// A box standing on the footprint, shrunk towards its centre.
struct Base {
    P b, l, r, t, centre;
    P u, v;  // one cell along the front-left (fw) and the front-right (fh) edge
};
// s is the share that is kept: 0.8 moves each corner to four fifths of its way out from the
// centre. u and v are taken from the moved corners, so they measure a shrunk cell.
Base Inset(const Footprint& f, double s) {
    Base o;
    o.centre = f.centre;
    o.b = f.centre + (f.b - f.centre) * s;
    o.l = f.centre + (f.l - f.centre) * s;
    o.r = f.centre + (f.r - f.centre) * s;
    o.t = f.centre + (f.t - f.centre) * s;
    o.u = (o.b - o.l) * (1.0 / f.fw);
    o.v = (o.r - o.b) * (1.0 / f.fh);
    return o;
}
// A box on a part of the footprint: cells [a0, a1) x [c0, c1), shrunk by s.
Base SubBase(const Footprint& f, double a0, double a1, double c0, double c1, double s) {
    // a counts cells from the front corner towards the upper left and c towards the upper right; u
    // points down to the front, hence the minus. Fractions are allowed, as in the church's nave,
    // which starts at a = 0.6.
    const P front = f.b, u = (f.b - f.l) * (1.0 / f.fw), v = (f.r - f.b) * (1.0 / f.fh);
    Base o;
    o.b = front - u * a0 + v * c0;
    o.l = front - u * a1 + v * c0;
    o.r = front - u * a0 + v * c1;
    o.t = front - u * a1 + v * c1;
    o.centre = Mid(o.l, o.r);
    for (P* p : {&o.b, &o.l, &o.r, &o.t})
        *p = o.centre + (*p - o.centre) * s;
    o.u = (o.b - o.l) * (1.0 / std::max(a1 - a0, 0.01));
    o.v = (o.r - o.b) * (1.0 / std::max(c1 - c0, 0.01));
    return o;
}

enum class Roof { Hip, GableU, GableV, Flat };

// The wall and roof colours are palette indices whose darker twin must follow directly. The two
// heights are starting values that FitHeights replaces; painters that skip it set the ones they
// need.
struct BoxStyle {
    double wall = 20;               // wall height
    double roof = 14;               // ridge height above the walls
    uint8_t wallColour = kPlaster;  // light; shade at + 1
    uint8_t roofColour = kRoof;     // light; shade at + 1
    Roof roofKind = Roof::Hip;
    bool timber = false;
    int windowRows = 1;
    bool door = true;
};

// A point along a wall from a to b at fraction f, raised by h.
P Along(P a, P b, double f, double h) { return Up(a + (b - a) * f, h); }

void WallQuad(Canvas8& c, P a, P b, double f0, double f1, double h0, double h1, uint8_t colour) {
    const std::vector<Point> q =
        Poly({Along(a, b, f0, h0), Along(a, b, f1, h0), Along(a, b, f1, h1), Along(a, b, f0, h1)});
    FillPolygon(c, q, colour);
}

void DrawWallDetails(Canvas8& c, P a, P b, int cells, const BoxStyle& st, bool withDoor) {
    // Positions here are fractions of the wall. Its width across the screen, at least 1 to keep
    // the divisions valid, turns the window's 4 pixels into such a fraction.
    const double len = std::max(std::abs(b.x - a.x), 1.0);
    const double win = 4.0 / len;
    // A cell edge spans 17 columns, so one window per cell is normal. Boxes passed as a single
    // cell can be wider: a gate tower's edge of 1.6 cells is 27.2 columns and gets two.
    const int perCell = len / cells > 20 ? 2 : 1;
    const int count = cells * perCell;
    if (st.timber) {
        for (double h : {1.0, st.wall * 0.5, st.wall - 1.0})
            DrawLine(c, Px(Along(a, b, 0, h)), Px(Along(a, b, 1, h)), kTimber);
        // Posts stand at both ends and between the bays, hence <=. Every second bay also gets a
        // brace from half height up to the top of its right-hand post.
        for (int i = 0; i <= count; ++i) {
            const double f = double(i) / count;
            DrawLine(c, Px(Along(a, b, f, 1)), Px(Along(a, b, f, st.wall - 1)), kTimber);
            if (i < count && i % 2 == 0)
                DrawLine(c, Px(Along(a, b, f, st.wall * 0.5)), Px(Along(a, b, f + 1.0 / count, st.wall - 1)),
                         kTimber);
        }
    }
    const double rowGap = st.wall / (st.windowRows + 1);
    for (int row = 0; row < st.windowRows; ++row) {
        // Rows are spread evenly and are 6 high. A wall of 30 with two rows has a gap of 10, so
        // windows sit at 7 to 13 and 17 to 23. Rows closer than 3 to the ground or 2 to the top
        // are left out, so a wall of 14 with two rows gets none.
        const double h0 = rowGap * (row + 1) - 3, h1 = h0 + 6;
        if (h0 < 3 || h1 > st.wall - 2)
            continue;
        for (int i = 0; i < count; ++i) {
            const double f = (i + 0.5) / count;
            // The last bay of the lowest row stays free for the door, which is drawn there below.
            if (withDoor && row == 0 && i == count - 1)
                continue;
            WallQuad(c, a, b, f - win / 2, f + win / 2, h0, h1, row == 0 ? kWindow : kWindowLit);
        }
    }
    if (withDoor) {
        const double f = (count - 0.5) / count;
        WallQuad(c, a, b, f - win * 0.7, f + win * 0.7, 0.5, std::min(10.0, st.wall * 0.55), kDoor);
    }
}

// Walls, details and roof of one box.
void DrawBox(Canvas8& c, const Base& base, int cellsU, int cellsV, const BoxStyle& st) {
    // The second letter tells ground (b) from wall top (t). Just the two walls facing the viewer
    // are drawn, front-left light and front-right in shade, and the roof comes last because it
    // covers the wall tops. The door goes on the front-left wall; the other one passes false.
    const P lb = base.l, bb = base.b, rb = base.r, tb = base.t;
    const P lt = Up(lb, st.wall), bt = Up(bb, st.wall), rt = Up(rb, st.wall), tt = Up(tb, st.wall);
    Face(c, {lb, bb, bt, lt}, st.wallColour);
    Face(c, {bb, rb, rt, bt}, uint8_t(st.wallColour + 1));
    DrawWallDetails(c, lb, bb, cellsU, st, st.door);
    DrawWallDetails(c, bb, rb, cellsV, st, false);
    // Redraw the outlines over the details.
    OutlinePolygon(c, Poly({lb, bb, bt, lt}), kOutline);
    OutlinePolygon(c, Poly({bb, rb, rt, bt}), kOutline);

    const uint8_t light = st.roofColour, shade = uint8_t(st.roofColour + 1);
    const P top = Up(Mid(lt, rt), st.roof);
    switch (st.roofKind) {
    case Roof::Flat: Face(c, {lt, bt, rt, tt}, light); break;
    case Roof::GableU: {  // ridge along the front-left edge
        // The ridge joins the middles of the two end edges. The far slope and the gables come
        // before the near slope, which has to cover their edges.
        const P p1 = Up(Mid(lt, tt), st.roof), p2 = Up(Mid(bt, rt), st.roof);
        Face(c, {tt, rt, p2, p1}, shade);
        Face(c, {tt, lt, p1}, uint8_t(st.wallColour + 1));
        Face(c, {bt, rt, p2}, uint8_t(st.wallColour + 1));
        Face(c, {lt, bt, p2, p1}, light);
        break;
    }
    case Roof::GableV: {  // ridge along the front-right edge
        const P p1 = Up(Mid(lt, bt), st.roof), p2 = Up(Mid(tt, rt), st.roof);
        Face(c, {lt, tt, p2, p1}, light);
        Face(c, {rt, tt, p2}, uint8_t(st.wallColour + 1));
        Face(c, {lt, bt, p1}, st.wallColour);
        Face(c, {bt, rt, p2, p1}, shade);
        break;
    }
    case Roof::Hip: {
        const double du = std::hypot(base.u.x, base.u.y), dv = std::hypot(base.v.x, base.v.y);
        const double lenU = std::hypot(bb.x - lb.x, bb.y - lb.y), lenV = std::hypot(rb.x - bb.x, rb.y - bb.y);
        // The ridge runs along the longer side and reaches half the difference of the sides from
        // the middle. A 3 by 1 box gives half = 1 cell each way, a ridge of two cells; a square
        // box gives 0, so both ends meet in one point and the roof is a pyramid.
        if (lenU >= lenV) {
            const double half = du > 0 ? (lenU - lenV) / 2 / du : 0;
            const P p1 = top - base.u * half, p2 = top + base.u * half;
            Face(c, {rt, tt, p1, p2}, shade);
            Face(c, {tt, lt, p1}, light);
            Face(c, {bt, rt, p2}, shade);
            Face(c, {lt, bt, p2, p1}, light);
        } else {
            const double half = dv > 0 ? (lenV - lenU) / 2 / dv : 0;
            const P p1 = top - base.v * half, p2 = top + base.v * half;
            Face(c, {tt, lt, p1, p2}, light);
            Face(c, {rt, tt, p2}, shade);
            Face(c, {lt, bt, p1}, light);
            Face(c, {bt, rt, p2, p1}, shade);
        }
        break;
    }
    }
}

// Splits the height above the base between walls and roof so that the ridge reaches the top row.
void FitHeights(const Base& base, BoxStyle& st, double roofShare, double topY) {
    // The ground row under the roof's highest point, so that going up by wall plus roof ends at
    // topY. A gable's ridge slopes on the screen, so its far end counts, and a flat roof peaks at
    // the back corner.
    double ridgeGround = base.centre.y;
    if (st.roofKind == Roof::GableU)
        ridgeGround = Mid(base.l, base.t).y;
    else if (st.roofKind == Roof::GableV)
        ridgeGround = Mid(base.t, base.r).y;
    else if (st.roofKind == Roof::Flat)
        ridgeGround = base.t.y;
    const double total = std::max(ridgeGround - topY, 6.0);
    // With ridgeGround at 60, topY 1 and a share of 0.4, total is 59, the roof round(23.6) = 24
    // and the wall 35.
    st.roof = st.roofKind == Roof::Flat ? 0 : std::round(total * roofShare);
    st.wall = total - st.roof;
    // The wall's back corner starts higher on the screen than the ridge's ground, so a tall wall
    // could pass the top row there. If base.t.y is 35 and topY 1, the wall may be 33; what is cut
    // off goes to the roof, so the sum stays as it was.
    const double maxWall = base.t.y - topY - 1;
    if (st.roofKind != Roof::Flat && st.wall > maxWall) {
        st.wall = std::max(maxWall, 6.0);
        st.roof = total - st.wall;
    }
}

void DrawSign(Canvas8& c, P at, const std::string& text, const StripFont* font) {
    if (text.empty())
        return;
    const int w = text.size() > 1 ? 17 : 12, h = 13;
    const Rect board{int(std::lround(at.x)) - w / 2, int(std::lround(at.y)) - h, w, h};
    FillRect(c, board, kSignBoard);
    OutlineRect(c, board, kOutline);
    if (!font)
        return;
    // The text is drawn on a scratch canvas first because StripFont is given 32-bit colour here
    // and the tile has palette indices: pixels with an alpha of 96 or more count as ink and become
    // kSignText.
    Canvas32 letters(w, 16, 0);
    font->DrawText(letters, w / 2, 0, text, 0xFF000000u, 3);
    // The glyphs' tops lie a little below the cell's top; centre the ink in the board.
    int top = 16, bottom = -1;
    for (int y = 0; y < letters.Height(); ++y)
        for (int x = 0; x < letters.Width(); ++x)
            if ((letters.Get(x, y) >> 24) >= 96) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (bottom < top)
        return;
    // Ink in rows 4 to 12, nine rows, on a board at row 20 gives dy = 20 + 2 - 4 = 18, so the text
    // covers rows 22 to 30. The tests below keep it off the board's outline.
    const int dy = board.y + (h - (bottom - top + 1)) / 2 - top;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < w; ++x)
            if ((letters.Get(x, y) >> 24) >= 96 && x > 0 && x < w - 1 && y + dy > board.y &&
                y + dy < board.y + h - 1)
                c.Plot(board.x + x, y + dy, kSignText);
}

// Mixes three numbers into a repeatable value, so the patterns need no random state and come out
// the same each time. Unsigned arithmetic makes the overflow well defined.
uint32_t Hash(int a, int b, int c) {
    uint32_t h = uint32_t(a) * 73856093u ^ uint32_t(b) * 19349663u ^ uint32_t(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Iso coordinates of a cell pixel, 0..1 from the upper-left to the lower-right edge (a) and from
// the upper-right to the lower-left edge (b).
void IsoUV(int x, int y, double& a, double& b) {
    // Taken at the pixel's centre. Along the rim the result can fall just below 0: x 1 in row 9
    // gives a = -0.0035, so callers must not rely on the range being exact.
    const double dx = (x + 0.5 - 17) / 34, dy = (y + 0.5 - 10.5) / 21;
    a = dx + dy + 0.5;
    b = -dx + dy + 0.5;
}

void DrawGroundCell(Canvas8& c, const TileDrawing& d, int ox, int oy) {
    const int v = d.variant;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 34; ++x) {
            if (!InCell(x, y))
                continue;
            const uint32_t h = Hash(x + 7 * v, y, v);
            uint8_t colour = kKey;
            double a = 0, b = 0;
            IsoUV(x, y, a, b);
            switch (d.look) {
            case TileLook::Sand: colour = h % 5 == 0 ? uint8_t(kSand + 1) : kSand; break;
            case TileLook::Water: {
                colour = uint8_t(kWater + 1);
                // Waves repeat every seven rows. In variant 0 the rows 0, 7 and 14 carry light
                // dashes of five in every eleven columns, the rows 3, 10 and 17 shorter ones of
                // four in thirteen; the remaining pixels get scattered specks by hash.
                const int band = (y + 3 * v) % 7;
                if (band == 0 && (x + 5 * v) % 11 < 5)
                    colour = uint8_t(kWater + 3);
                else if (band == 3 && (x + 3 * v + 6) % 13 < 4)
                    colour = uint8_t(kWater + 2);
                else if (h % 41 == 0)
                    colour = uint8_t(kWater + 4);
                else if (h % 9 == 0)
                    colour = kWater;
                break;
            }
            case TileLook::Street:
            case TileLook::Square: {
                const int n = d.look == TileLook::Street ? 4 : 3;
                const double ja = a * n - std::floor(a * n), jb = b * n - std::floor(b * n);
                const uint8_t first = d.look == TileLook::Street ? kStreet : kSquare;
                const bool joint = ja < 0.09 || ja > 0.93 || jb < 0.09 || jb > 0.93;
                // int() rounds towards zero, so a value just below 0 would count as stone 0. With
                // 8 added it falls into stone 7, which matches the floor used for the joints
                // above.
                const int stone = int(Hash(int(a * n + 8), int(b * n + 8), v) % 3);
                colour = joint ? uint8_t(first + 3) : uint8_t(first + (stone == 2 ? 2 : stone));
                break;
            }
            case TileLook::Road: {
                // Field stones of uneven size set in packed earth, some of them missing.
                const int n = 3;
                const double sa = a * n, sb = b * n;
                const int ia = int(std::floor(sa)), ib = int(std::floor(sb));
                const uint32_t s = Hash(ia + 11, ib + 11, v + 5);
                // Each stone gets its own margin from 0.10 to 0.22 of its field, which makes the
                // sizes uneven. Stones whose hash divides by 9 are dropped below and show earth
                // instead.
                const double inset = 0.10 + 0.12 * double(s % 7) / 6.0;
                const double ja = sa - ia, jb = sb - ib;
                const bool joint =
                    ja < inset || ja > 1.0 - inset * 0.6 || jb < inset || jb > 1.0 - inset * 0.6;
                if (joint || s % 9 == 0)
                    colour = h % 7 == 0 ? uint8_t(kStreet + 3) : kEarth;
                else
                    colour = uint8_t(kStreet + (s >> 8) % 3);
                break;
            }
            default: {
                const uint32_t k = h % 23;
                colour = k == 0   ? uint8_t(kGrass + 2)
                         : k == 1 ? uint8_t(kGrass + 1)
                         : k == 2 ? uint8_t(kGrass + 3)
                         : k == 3 ? uint8_t(kGrass + 4)
                                  : kGrass;
                break;
            }
            }
            c.Plot(ox + x, oy + y, colour);
        }
}

void FillEllipse(Canvas8& c, P centre, double rx, double ry, uint8_t colour) {
    // The box is one pixel larger on each side because the casts cut off fractions; the test at
    // the pixel's centre decides. rx and ry must not be 0.
    for (int y = int(centre.y - ry) - 1; y <= int(centre.y + ry) + 1; ++y)
        for (int x = int(centre.x - rx) - 1; x <= int(centre.x + rx) + 1; ++x) {
            const double dx = (x + 0.5 - centre.x) / rx, dy = (y + 0.5 - centre.y) / ry;
            if (dx * dx + dy * dy <= 1.0)
                c.Plot(x, y, colour);
        }
}

// Paints the outline colour around every drawn pixel.
void OutlineInk(Canvas8& c) {
    // Reads from a copy, otherwise each new outline pixel would count as drawn and the outline
    // would creep on across the canvas. The outermost rows and columns are left out so that the
    // four neighbours exist.
    const Canvas8 before = c;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (before.Get(x, y) == kKey && x > 0 && y > 0 && x + 1 < c.Width() && y + 1 < c.Height() &&
                (before.Get(x - 1, y) != kKey || before.Get(x + 1, y) != kKey ||
                 before.Get(x, y - 1) != kKey || before.Get(x, y + 1) != kKey))
                c.Plot(x, y, kOutline);
}

void DrawTree(Canvas8& c, const TileDrawing& d) {
    const int W = c.Width(), H = c.Height();
    const double cx = W / 2.0;
    Canvas8 ink(W, H, kKey);
    FillRect(ink, Rect{int(cx) - 2, H - 20, 4, 12}, kTrunk);
    const double top = 3, bottom = H - 14;
    const int blobs = 3 + d.variant;
    // From the bottom up, so the smaller upper tufts cover the lower ones. With variant 0 there
    // are three, at f 0, 0.5 and 1, their radii shrinking from 12 by 9 to 7 by 6. At least two
    // tufts are needed, or f would divide by zero.
    for (int i = 0; i < blobs; ++i) {
        const double f = double(i) / (blobs - 1);
        const double y = bottom - (bottom - top - 10) * f;
        const double rx = 12 - 5 * f, ry = 9 - 3 * f;
        FillEllipse(ink, {cx, y}, rx, ry, uint8_t(kFoliage + 4));
        FillEllipse(ink, {cx - 1.5, y - 1.5}, rx - 2, ry - 2, uint8_t(kFoliage + (i % 2 ? 1 : 2)));
        FillEllipse(ink, {cx - 4, y - 3}, std::max(rx - 8, 2.0), std::max(ry - 6, 1.5),
                    uint8_t(kFoliage + 5));
    }
    OutlineInk(ink);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (ink.Get(x, y) != kKey)
                c.Plot(x, y, ink.Get(x, y));
}

void DrawRock(Canvas8& c, const TileDrawing& d) {
    const int W = c.Width(), H = c.Height();
    Canvas8 ink(W, H, kKey);
    const double cx = W / 2.0, base = H - 8;
    const double h = H - 12;
    // The whole body goes down in the darkest grey, which stays visible as the right side. The
    // light top and the middle-grey left side are laid over it and share corner points, so no gap
    // opens between the facets.
    FillPolygon(ink,
                Poly({{cx - 13, base},
                      {cx - 10, base - h * 0.6},
                      {cx - 3, base - h},
                      {cx + 6, base - h * 0.8},
                      {cx + 13, base - h * 0.3},
                      {cx + 11, base + 3},
                      {cx - 6, base + 4}}),
                uint8_t(kRock + 1));
    FillPolygon(ink,
                Poly({{cx - 10, base - h * 0.6},
                      {cx - 3, base - h},
                      {cx + 6, base - h * 0.8},
                      {cx + 1, base - h * 0.45}}),
                uint8_t(kRock + 2));
    FillPolygon(
        ink,
        Poly({{cx - 13, base}, {cx - 10, base - h * 0.6}, {cx + 1, base - h * 0.45}, {cx - 2, base + 2}}),
        kRock);
    if (d.variant > 0)
        DrawLine(ink, Px({cx + 1, base - h * 0.45}), Px({cx + 8, base + 1}), kOutline);
    OutlineInk(ink);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (ink.Get(x, y) != kKey)
                c.Plot(x, y, ink.Get(x, y));
}

// Fills the diamonds, then turns fill pixels whose left, right or lower neighbour has another
// colour into the edge colour. The test reads a copy, or the rim would creep inwards. It looks at
// the whole canvas, so paving has to come before anything is built on it.
void PaveFootprint(Canvas8& c, const Footprint& f, uint8_t colour, uint8_t edge) {
    f.EachPixel([&](int x, int y, int, int) { c.Plot(x, y, colour); });
    // The rim: footprint pixels with a neighbour outside it.
    const Canvas8 before = c;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (before.Get(x, y) == colour &&
                (before.Get(x - 1, y) != colour || before.Get(x + 1, y) != colour ||
                 before.Get(x, y + 1) != colour))
                c.Plot(x, y, edge);
}

// --- t6b-islands ---
// The outline of a sea-battle island or reef: the footprint's corners and edge middles pulled
// towards the centre by varying amounts, so no two look the same.
std::vector<Point> IslandShape(const Footprint& f, double inset, uint32_t seed) {
    // Twelve points: each corner and the two thirds of the edge after it. pull is the share taken
    // off the way out from the centre: with inset 0.04, a corner whose hash gives 50 has 0.04 +
    // 0.08 + 0.08 = 0.20 and lands at four fifths.
    const P corners[4] = {f.l, f.b, f.r, f.t};
    std::vector<P> ring;
    for (int i = 0; i < 4; ++i) {
        const P a = corners[i], b = corners[(i + 1) % 4];
        for (int k = 0; k < 3; ++k) {
            const P p = a + (b - a) * (k / 3.0);
            const double pull =
                inset + 0.16 * double(Hash(int(seed), i, k) % 100) / 100.0 + (k == 0 ? 0.08 : 0);
            ring.push_back(f.centre + (p - f.centre) * (1 - pull));
        }
    }
    std::vector<Point> out;
    for (const P& p : ring)
        out.push_back(Px(p));
    return out;
}

// An island: a sandy beach with foam along it, grass inland, a hill and a few trees on the
// larger ones.
void DrawIsland(Canvas8& c, const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const Footprint f(int(t.fw), int(t.fh), c.Height());
    // The id as seed ties the coast to the tile and repeats it each time; the layers below add 1
    // and 2 so that their edges do not run parallel.
    const uint32_t seed = t.id;
    const std::vector<Point> beach = IslandShape(f, 0.04, seed);
    OutlinePolygon(c, beach, uint8_t(kWater + 4));
    FillPolygon(c, beach, kSand);
    FillPolygon(c, IslandShape(f, 0.3, seed + 1), uint8_t(kSand + 1));
    FillPolygon(c, IslandShape(f, 0.34, seed + 2), kGrass);
    const int cells = int(t.fw * t.fh);
    for (int k = 0; k < cells * 3; ++k) {
        const P p = f.centre + (f.l - f.centre) * (0.5 * double(Hash(k, 1, int(seed)) % 100) / 100.0 - 0.25) +
                    (f.r - f.centre) * (0.5 * double(Hash(k, 2, int(seed)) % 100) / 100.0 - 0.25);
        c.Plot(int(p.x), int(p.y), uint8_t(kGrass + 1 + Hash(k, 3, int(seed)) % 3));
    }
    Canvas8 ink(c.Width(), c.Height(), kKey);
    // Islands under eight cells stay flat. The hill rises with the area: 12 cells put its top 18.6
    // rows above the centre.
    if (cells >= 8) {
        const P top = f.centre + P{-6, -9.0 - cells * 0.8};
        const P hill[] = {f.centre + P{-22, 2}, top, top + P{8, 2}, f.centre + P{24, 3}};
        FillPolygon(ink, Poly({hill[0], hill[1], hill[2], hill[3]}), uint8_t(kRock + 1));
        FillPolygon(ink, Poly({hill[0], hill[1], f.centre + P{-2, 3}}), kRock);
    }
    // Trees stand inland, back to front so the nearer hide the farther.
    const int trees = cells <= 1 ? 1 : std::min(2 + cells / 3, 9);
    std::vector<P> at;
    for (int k = 0; k < trees; ++k) {
        const double u = double(Hash(k, 5, int(seed)) % 100) / 100.0 - 0.5;
        const double v = double(Hash(k, 6, int(seed)) % 100) / 100.0 - 0.5;
        at.push_back(f.centre + (f.l - f.centre) * (u * 0.8) + (f.r - f.centre) * (v * 0.8));
    }
    std::sort(at.begin(), at.end(), [](const P& a, const P& b) { return a.y < b.y; });
    for (size_t k = 0; k < at.size(); ++k) {
        const P foot = at[k];
        FillRect(ink, Rect{int(foot.x) - 1, int(foot.y) - 9, 2, 9}, kTrunk);
        FillEllipse(ink, foot + P{0, -14}, 7, 6, uint8_t(kFoliage + 4));
        FillEllipse(ink, foot + P{-1, -15}, 5, 4, uint8_t(kFoliage + 1 + k % 2));
        FillEllipse(ink, foot + P{-3, -17}, 2, 1.5, uint8_t(kFoliage + 5));
    }
    OutlineInk(ink);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (ink.Get(x, y) != kKey)
                c.Plot(x, y, ink.Get(x, y));
}

// A reef: grey crags standing in foam.
void DrawSeaRock(Canvas8& c, const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const Footprint f(int(t.fw), int(t.fh), c.Height());
    const uint32_t seed = t.id;
    const std::vector<Point> foam = IslandShape(f, 0.3, seed);
    FillPolygon(c, foam, uint8_t(kWater + 2));
    OutlinePolygon(c, foam, uint8_t(kWater + 4));
    Canvas8 ink(c.Width(), c.Height(), kKey);
    const int cells = int(t.fw * t.fh);
    // A single cell has one crag of size 1; otherwise there are 3 plus a third of the cells, up to
    // 9, so 8 cells get 5. Their sizes then vary from 0.8 to about 1.7.
    const int crags = cells <= 1 ? 1 : std::min(3 + cells / 3, 9);
    std::vector<std::pair<P, double>> at;
    for (int k = 0; k < crags; ++k) {
        const double u = double(Hash(k, 7, int(seed)) % 100) / 100.0 - 0.5;
        const double v = double(Hash(k, 8, int(seed)) % 100) / 100.0 - 0.5;
        const double size = cells <= 1 ? 1.0 : 0.8 + 0.9 * double(Hash(k, 9, int(seed)) % 100) / 100.0;
        at.push_back({f.centre + (f.l - f.centre) * (u * 0.7) + (f.r - f.centre) * (v * 0.7), size});
    }
    std::sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.first.y < b.first.y; });
    for (const auto& [base, s] : at) {
        const double w = 11 * s, h = 22 * s;
        FillPolygon(ink,
                    Poly({base + P{-w, 0}, base + P{-w * 0.7, -h * 0.6}, base + P{-w * 0.2, -h},
                          base + P{w * 0.5, -h * 0.75}, base + P{w, -h * 0.2}, base + P{w * 0.8, 2}}),
                    uint8_t(kRock + 1));
        FillPolygon(ink,
                    Poly({base + P{-w * 0.7, -h * 0.6}, base + P{-w * 0.2, -h}, base + P{w * 0.5, -h * 0.75},
                          base + P{0, -h * 0.45}}),
                    uint8_t(kRock + 2));
        FillPolygon(
            ink,
            Poly({base + P{-w, 0}, base + P{-w * 0.7, -h * 0.6}, base + P{0, -h * 0.45}, base + P{-1, 2}}),
            kRock);
    }
    OutlineInk(ink);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (ink.Get(x, y) != kKey)
                c.Plot(x, y, ink.Get(x, y));
}
// --- end of t6b-islands ---

void DrawWell(Canvas8& c) {
    const Footprint f(1, 1, c.Height());
    // The sizes are fixed and counted from the middle of the single cell. The roof's peak is 34
    // rows above it, so a picture of 44 rows just holds the well. The shaft is stacked from the
    // ground up: dark base, wall with its right half in shade, rim, water in the opening.
    const P centre = Mid(f.l, f.r) + P{0, 1};
    FillEllipse(c, Up(centre, 0), 11, 6, kOutline);
    FillEllipse(c, Up(centre, 1), 10, 5.5, kStone);
    FillRect(c, Rect{int(centre.x) - 10, int(centre.y) - 6, 20, 6}, kStone);
    FillRect(c, Rect{int(centre.x), int(centre.y) - 6, 10, 6}, uint8_t(kStone + 1));
    FillEllipse(c, Up(centre, 7), 10, 5, uint8_t(kStone + 1));
    FillEllipse(c, Up(centre, 7), 7, 3.5, kWater);
    FillRect(c, Rect{int(centre.x) - 10, int(centre.y) - 24, 2, 18}, kWood);
    FillRect(c, Rect{int(centre.x) + 8, int(centre.y) - 24, 2, 18}, uint8_t(kWood + 1));
    Face(c,
         {Up(centre, 30) + P{-13, 4}, Up(centre, 34), Up(centre, 30) + P{13, 4}, Up(centre, 26) + P{13, 4},
          Up(centre, 26) + P{-13, 4}},
         kTileRoof);
    DrawLine(c, Px(Up(centre, 34)), Px(Up(centre, 25) + P{13, 4}), uint8_t(kTileRoof + 1));
}

struct BuildingLook {
    uint8_t wall;
    uint8_t roof;
    Roof roofKind;
    double inset;
    double roofShare;
    int windowRows;
};

// The region picks one of the five roof pairs: region 7 gives kRoof + 4. It must not be negative,
// or the index would leave kRoof's run. Buildings with a fixed roof colour look the same in all
// regions.
BuildingLook LookOf(uint32_t category, int region) {
    const uint8_t regionRoof = uint8_t(kRoof + 2 * (region % 5));
    switch (category) {
    case 0: return {kStone, kTileRoof, Roof::Hip, 0.84, 0.40, 2};           // market hall
    case 1: return {kWood, kTileRoof, Roof::GableU, 0.84, 0.45, 1};         // shipyard
    case 2: return {kPlaster, regionRoof, Roof::GableU, 0.82, 0.45, 2};     // tavern
    case 3: return {kOchre, kCopperRoof, Roof::Hip, 0.86, 0.38, 2};         // town hall
    case 5: return {kRose, kLeadRoof, Roof::Hip, 0.8, 0.42, 2};             // money lender
    case 7: return {kSlateWall, kTileRoof, Roof::Hip, 0.82, 0.40, 2};       // guild
    case 8: return {kBrick, kLeadRoof, Roof::GableV, 0.8, 0.45, 1};         // weapon smith
    case 9: return {kPlaster, kCopperRoof, Roof::Hip, 0.82, 0.42, 1};       // bath house
    case 10: return {kOchre, kLeadRoof, Roof::Hip, 0.78, 0.45, 2};          // town information
    case 11: return {kStone, kLeadRoof, Roof::GableU, 0.86, 0.38, 2};       // arsenal
    case 21: return {kWood, kCopperRoof, Roof::Hip, 0.78, 0.45, 2};         // harbourmaster
    case 44: return {kBrick, kTileRoof, Roof::GableU, 0.86, 0.40, 2};       // trading office
    case 45: return {kSlateWall, kOchreRoof, Roof::Hip, 0.80, 0.45, 1};     // the rivals' office
    case 101: return {kPlaster, kCopperRoof, Roof::GableU, 0.86, 0.40, 2};  // hospital
    case 42: return {kPlaster, regionRoof, Roof::GableU, 0.80, 0.48, 1};    // half-timbered
    case 80: return {kBrick, regionRoof, Roof::GableV, 0.80, 0.55, 1};      // gabled
    case 81:
        return {kStone, regionRoof, Roof::Hip, 0.84, 0.38, 2};  // merchant's
    // --- t5-prod: the production buildings ---
    case 83:
    case 84:
    case 85:
    case 86:
    case 92: return {kWood, kTileRoof, Roof::GableU, 0.88, 0.50, 1};  // farms
    case 87:
    case 93: return {kWood, kLeadRoof, Roof::GableU, 0.80, 0.50, 1};  // fisherman, hunter
    case 88:
    case 90:
    case 91: return {kPlaster, kTileRoof, Roof::GableU, 0.80, 0.45, 1};  // brewery, weaver, workshop
    case 89:
    case 94:
    case 99: return {kOchre, kTileRoof, Roof::Hip, 0.78, 0.45, 1};  // apiary, salt, pottery
    case 95: return {kStone, kLeadRoof, Roof::Hip, 0.60, 0.55, 0};  // large well
    case 96:
    case 97:
    case 98: return {kBrick, kLeadRoof, Roof::GableV, 0.80, 0.45, 1};  // furnaces and kilns
    case 100:
        return {kWood, kTileRoof, Roof::GableU, 0.80, 0.45, 1};  // sawmill
    // --- end of t5-prod ---
    default: return {kPlaster, regionRoof, Roof::Hip, 0.82, 0.42, 1};
    }
}

void DrawBuilding(Canvas8& c, const TileDrawing& d, const StripFont* font) {
    const TileInfo& t = *d.tile;
    const Footprint f(int(t.fw), int(t.fh), int(t.height));
    PaveFootprint(c, f, kFoundation, uint8_t(kFoundation + 1));
    BuildingLook look = LookOf(t.category, d.region);
    BoxStyle st;
    st.wallColour = look.wall;
    st.roofColour = look.roof;
    st.roofKind = look.roofKind;
    st.windowRows = look.windowRows;
    st.timber = t.category == 42;
    // For these three the roof kind from LookOf is replaced. 42 takes the ridge along the longer
    // side, 80 across it, and 81 a hip roof. With equal sides 42 gets GableV and 80 GableU.
    if (t.category == 42 || t.category == 80 || t.category == 81) {
        // Gables face the street: the long side runs along the house's depth.
        st.roofKind = t.category == 81 ? Roof::Hip : (t.fw > t.fh ? Roof::GableU : Roof::GableV);
        if (t.category == 80)
            st.roofKind = t.fw > t.fh ? Roof::GableV : Roof::GableU;
    }
    // The roof kind has to be settled before FitHeights, which measures to a different point for
    // each kind. topY 1 leaves row 0 free above the ridge.
    const Base base = Inset(f, look.inset);
    FitHeights(base, st, look.roofShare, 1);
    DrawBox(c, base, int(t.fw), int(t.fh), st);
    // The board's lower edge hangs at half the wall plus 9, or 2 below the wall's top if that is
    // less: 24 on a wall of 30, 14 on a wall of 16.
    if (!d.sign.empty())
        DrawSign(c, Along(base.l, base.b, 0.4, std::min(st.wall - 2.0, st.wall * 0.5 + 9)), d.sign, font);
}

void DrawChurch(Canvas8& c, const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const Footprint f(int(t.fw), int(t.fh), int(t.height));
    PaveFootprint(c, f, kFoundation, uint8_t(kFoundation + 1));
    // The nave over the back two rows, the tower on the front cell.
    const Base nave = SubBase(f, 0.6, double(t.fw), 0.0, double(t.fh), 0.84);
    BoxStyle st;
    st.wallColour = kStone;
    st.roofColour = uint8_t(kRoof + 2 * (d.region % 5));
    st.roofKind = Roof::GableU;
    st.wall = 30;
    st.roof = 22;
    st.windowRows = 1;
    st.door = false;
    DrawBox(c, nave, int(t.fw), int(t.fh), st);
    // Reaches 1.3 cells back into the nave, which starts at 0.6, and is drawn after it so that it
    // covers the overlap.
    const Base tower = SubBase(f, 0.0, 1.3, 0.0, 1.3, 0.8);
    BoxStyle ts;
    ts.wallColour = kStone;
    ts.roofColour = kCopperRoof;
    ts.roofKind = Roof::Hip;
    ts.windowRows = 3;
    FitHeights(tower, ts, 0.42, 1);
    DrawBox(c, tower, 1, 1, ts);
    // A gold cross on the spire.
    const P tip = Up(Mid(Up(tower.l, ts.wall), Up(tower.r, ts.wall)), ts.roof);
    DrawLine(c, Px(Up(tip, 1)), Px(Up(tip, 7)), kGold);
    DrawLine(c, Px(Up(tip, 5) + P{-2, 0}), Px(Up(tip, 5) + P{2, 0}), kGold);
}

void DrawPortTower(Canvas8& c, const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const Footprint f(int(t.fw), int(t.fh), int(t.height));
    PaveFootprint(c, f, kFoundation, uint8_t(kFoundation + 1));
    BoxStyle st;
    st.wallColour = d.region % 2 ? kBrick : kStone;
    st.roofColour = uint8_t(kRoof + 2 * (d.region % 5));
    st.roofKind = Roof::Hip;
    st.windowRows = 3;
    // DrawTileShadow uses the same 0.62 for a tower, so its shadow starts at the walls. The box is
    // passed as one cell, so DrawWallDetails places one or two windows a row by its width.
    const Base base = Inset(f, 0.62);
    FitHeights(base, st, 0.34, 1);
    DrawBox(c, base, 1, 1, st);
}

void DrawStalls(Canvas8& c, const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const Footprint f(int(t.fw), int(t.fh), int(t.height));
    PaveFootprint(c, f, kSquare, uint8_t(kSquare + 3));
    const uint8_t cloths[4] = {kClothRed, kClothBlue, kClothRed, kClothBlue};
    // Back cells first.
    const int order[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    // The table above names four fixed cells, so the tile is taken to be 2 by 2. The colour
    // follows the drawing order: the cells with k = 1 get red, those with k = 0 blue.
    for (int i = 0; i < 4; ++i) {
        const int a = order[i][0], k = order[i][1];
        const Base b = SubBase(f, a, a + 1.0, k, k + 1.0, 0.78);
        BoxStyle st;
        st.wallColour = kWood;
        st.roofColour = kClothWhite;
        st.roofKind = Roof::Flat;
        st.wall = 10;
        st.windowRows = 0;
        st.door = false;
        // The awning below repeats st.wall as a plain 10, so the two must change together. Its two
        // back sides are painted before the front ones.
        DrawBox(c, b, 1, 1, st);
        // A striped awning over the stall.
        const P lt = Up(b.l, 10), bt = Up(b.b, 10), rt = Up(b.r, 10), tt = Up(b.t, 10);
        const P apex = Up(Mid(lt, rt), 9);
        Face(c, {tt, rt, apex}, cloths[i]);
        Face(c, {lt, tt, apex}, kClothWhite);
        Face(c, {bt, rt, apex}, kClothWhite);
        Face(c, {lt, bt, apex}, cloths[i]);
    }
}

void DrawMarketCross(Canvas8& c, const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const Footprint f(int(t.fw), int(t.fh), int(t.height));
    PaveFootprint(c, f, kSquare, uint8_t(kSquare + 3));
    const Base plinth = Inset(f, 0.36);
    BoxStyle st;
    st.wallColour = kStone;
    st.roofColour = kStone;
    st.roofKind = Roof::Flat;
    st.wall = 5;
    st.windowRows = 0;
    st.door = false;
    DrawBox(c, plinth, 1, 1, st);
    const P foot = Up(plinth.centre, 5);
    FillRect(c, Rect{int(foot.x) - 2, int(foot.y) - 26, 4, 26}, kStone);
    FillRect(c, Rect{int(foot.x), int(foot.y) - 26, 2, 26}, uint8_t(kStone + 1));
    OutlineRect(c, Rect{int(foot.x) - 3, int(foot.y) - 27, 6, 28}, kOutline);
    FillCircle(c, Point{int(foot.x), int(foot.y) - 30}, 3, kGold);
}

// --- t5-walls ---
// A wall part stands on its 2 x 2 block of the wall line: a wall a cell thick from the block's
// middle to each edge its line leaves by. Arms: towards the front along the up-left axis (a = 0,
// the line's next cell down-right), towards the back (a = 2), and the same on the up-right axis
// (c). The corner codes 0, 64, 128 and 192 join two arms, 32 and 224 run straight through, the
// end codes 33, 97, 161 and 225 end in a pillar.
struct WallArms {
    bool aFront = false, aBack = false, cFront = false, cBack = false;
};
// An unknown code yields no arms at all, which DrawWallPart treats like an end piece and draws as
// a lone pillar.
WallArms ArmsOf(int code) {
    switch (code) {
    case 224: return {true, true, false, false};
    case 32: return {false, false, true, true};
    case 0: return {true, false, true, false};
    case 64: return {false, true, true, false};
    case 128: return {false, true, false, true};
    case 192: return {true, false, false, true};
    case 33: return {false, false, true, false};
    case 97: return {false, true, false, false};
    case 161: return {false, false, false, true};
    case 225: return {true, false, false, false};
    default: return {};
    }
}

BoxStyle WallStyle(int region, double wall) {
    BoxStyle st;
    st.wallColour = region % 2 ? kBrick : kStone;
    st.roofColour = kDarkStone;
    st.roofKind = Roof::Flat;
    st.wall = wall;
    st.roof = 0;
    st.windowRows = 0;
    st.door = false;
    return st;
}

// Battlements along the top of a wall box: small merlons on its front edges.
void DrawMerlons(Canvas8& c, const Base& b, double wall, uint8_t colour) {
    for (const auto& [from, to] : {std::pair{b.l, b.b}, std::pair{b.b, b.r}}) {
        const double len = std::hypot(to.x - from.x, to.y - from.y);
        // About one merlon for every 7 pixels of edge and at least one; each fills 0.2 to 0.6 of
        // its share. An edge one cell long measures about 20 and gets two.
        const int n = std::max(1, int(len / 7));
        for (int i = 0; i < n; ++i) {
            const double f0 = (i + 0.2) / n, f1 = (i + 0.6) / n;
            Face(c,
                 {Along(from, to, f0, wall), Along(from, to, f1, wall), Along(from, to, f1, wall + 3),
                  Along(from, to, f0, wall + 3)},
                 colour);
        }
    }
}

void DrawWallPart(Canvas8& c, const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const Footprint f(int(t.fw), int(t.fh), int(t.height));
    // The boxes below run past the middle of the block at 1, to 1.5 or from 0.5, so two arms share
    // the centre square and a corner has no gap.
    const WallArms arms = ArmsOf(d.variant);
    const BoxStyle st = WallStyle(d.region, 22);
    // Scale 1.0 keeps the full range, so an arm reaches the edge of the block and can meet the
    // next part there.
    auto box = [&](double a0, double a1, double c0, double c1, const BoxStyle& style) {
        const Base b = SubBase(f, a0, a1, c0, c1, 1.0);
        DrawBox(c, b, 1, 1, style);
        DrawMerlons(c, b, style.wall, uint8_t(style.wallColour + 1));
    };
    // Back to front: the arms towards the back, then the middle, then the arms to the front.
    if (arms.aBack)
        box(0.5, 2.0, 0.5, 1.5, st);
    if (arms.cBack)
        box(0.5, 1.5, 0.5, 2.0, st);
    // Fewer than two arms make an end piece. Its pillar is 1.4 cells wide and 6 rows higher than
    // the wall, and it is drawn before a front arm so that the arm runs in front of it.
    const bool end = int(arms.aFront) + int(arms.aBack) + int(arms.cFront) + int(arms.cBack) < 2;
    if (end)
        box(0.3, 1.7, 0.3, 1.7, WallStyle(d.region, 28));
    if (arms.aFront)
        box(0.0, 1.5, 0.5, 1.5, st);
    if (arms.cFront)
        box(0.5, 1.5, 0.0, 1.5, st);
}

// A gate's three pieces along its line: a tower at each end, the gatehouse over the street
// in the middle. Direction 32 runs the line along the up-right axis, 224 along the up-left.
void DrawGatePiece(Canvas8& c, const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const Footprint f(int(t.fw), int(t.fh), int(t.height));
    // DescribeTile packs both facts into the variant: 4 is the middle piece of a gate along the
    // up-left axis, since 4 % 3 is 1 and 4 is at least 3.
    const int piece = d.variant % 3;
    const bool alongA = d.variant >= 3;
    if (piece != 1) {
        BoxStyle st = WallStyle(d.region, 0);
        st.roofColour = uint8_t(kRoof + 2 * (d.region % 5));
        st.roofKind = Roof::Hip;
        st.windowRows = 2;
        const Base b = SubBase(f, 0.2, 1.8, 0.2, 1.8, 1.0);
        FitHeights(b, st, 0.3, 1);
        DrawBox(c, b, 1, 1, st);
        return;
    }
    BoxStyle st = WallStyle(d.region, 0);
    st.roofColour = uint8_t(kRoof + 2 * (d.region % 5));
    st.roofKind = alongA ? Roof::GableU : Roof::GableV;
    st.windowRows = 1;
    st.door = true;
    const Base b = alongA ? SubBase(f, 0.0, 2.0, 0.35, 1.65, 1.0) : SubBase(f, 0.35, 1.65, 0.0, 2.0, 1.0);
    FitHeights(b, st, 0.35, 1);
    DrawBox(c, b, alongA ? 2 : 1, alongA ? 1 : 2, st);
    // The arch the street passes through, on the face across the street.
    const P from = alongA ? b.b : b.l, to = alongA ? b.r : b.b;
    // The arch takes 0.7 of the wall and at most 18 rows, 14 on a wall of 20; its shoulders lie 4
    // lower. Drawn last, it covers what DrawWallDetails has put in its place.
    const double archTop = std::min(18.0, st.wall * 0.7);
    Face(c,
         {Along(from, to, 0.3, 0), Along(from, to, 0.7, 0), Along(from, to, 0.7, archTop - 4),
          Along(from, to, 0.5, archTop), Along(from, to, 0.3, archTop - 4)},
         kDoor);
}
// --- end of t5-walls ---

}  // namespace

TileDrawing DescribeTile(const TileInfo& tile, int region) {
    TileDrawing d;
    d.tile = &tile;
    d.region = region;
    const uint32_t cat = tile.category;
    // Reads the number after the last dash: a name ending in "-3" gives 3. A name without a dash,
    // or with no digits after it, gives 0.
    const auto variantFromName = [&] {
        const size_t dash = tile.name.rfind('-');
        return dash == std::string::npos ? 0 : std::atoi(tile.name.c_str() + dash + 1);
    };
    switch (cat) {
    case 40:
        d.look = TileLook::Ground;
        d.variant = variantFromName();
        break;
    case 16:
        d.look = TileLook::Sand;
        d.variant = variantFromName();
        break;
    case 14:
        d.look = TileLook::Water;
        d.variant = variantFromName();
        break;
    case 23:
        d.look = TileLook::Street;
        d.variant = variantFromName();
        break;
    case 25:
        d.look = TileLook::Square;
        d.variant = variantFromName();
        break;
    case 24:
        d.look = TileLook::Road;
        d.variant = variantFromName();
        break;
    case 50:
        d.look = TileLook::Tree;
        d.variant = variantFromName();
        break;
    case 51:
        d.look = TileLook::Rock;
        d.variant = variantFromName();
        break;
    case 82: d.look = TileLook::Well; break;
    case 4: d.look = TileLook::Church; break;
    case 41: d.look = TileLook::Tower; break;
    case 6: d.look = TileLook::Stalls; break;
    case 22: d.look = TileLook::Cross; break;
    // --- t5-walls ---
    case 46:
        d.look = TileLook::Wall;
        d.variant = int(tile.key & 0xFF);
        break;
    case 47:
        d.look = TileLook::Gate;
        // Piece 0 to 2 comes from the low half of the key, plus 3 when the high half is 224. A low
        // half of 2 with a high half of 224 gives 5, the third piece of a gate on the up-left
        // axis.
        d.variant = int(tile.key & 0xFFFF) % 3 + ((tile.key >> 16) == 224 ? 3 : 0);
        break;
    // --- end of t5-walls ---
    // --- t6b-islands ---
    case 18: d.look = TileLook::Island; break;
    case 19: d.look = TileLook::SeaRock; break;
    // --- end of t6b-islands ---
    default: d.look = TileLook::Building; break;
    }
    static const std::pair<uint32_t, const char*> kSigns[] = {
        {0, "M"}, {1, "S"},  {2, "T"},  {3, "TH"}, {5, "L"},  {7, "G"},  {8, "W"},
        {9, "B"}, {10, "i"}, {11, "A"}, {21, "H"}, {44, "O"}, {45, "C"}, {101, "+"}};
    for (const auto& [category, sign] : kSigns)
        if (category == cat)
            d.sign = sign;
    return d;
}

Canvas8 DrawTilePicture(const TileDrawing& d, const StripFont* font) {
    const TileInfo& t = *d.tile;
    // Each cell of either side adds 17 columns, so 2 by 1 cells need 51. The canvas starts as
    // kKey, and what no painter touches keeps that index.
    Canvas8 c(int(17 * (t.fw + t.fh)), t.height, kKey);
    SetTilePalette(c);
    switch (d.look) {
    case TileLook::Ground:
    case TileLook::Sand:
    case TileLook::Water:
    case TileLook::Street:
    case TileLook::Square:
    case TileLook::Road: {
        const Footprint f(int(t.fw), int(t.fh), t.height);
        for (int a = 0; a < int(t.fw); ++a)
            for (int k = 0; k < int(t.fh); ++k) {
                const Point o = f.CellOrigin(a, k);
                DrawGroundCell(c, d, o.x, o.y);
            }
        break;
    }
    case TileLook::Tree: DrawTree(c, d); break;
    case TileLook::Rock: DrawRock(c, d); break;
    case TileLook::Well: DrawWell(c); break;
    case TileLook::Church: DrawChurch(c, d); break;
    case TileLook::Tower: DrawPortTower(c, d); break;
    case TileLook::Stalls: DrawStalls(c, d); break;
    case TileLook::Cross: DrawMarketCross(c, d); break;
    case TileLook::Building: DrawBuilding(c, d, font); break;
    // --- t5-walls ---
    case TileLook::Wall: DrawWallPart(c, d); break;
    case TileLook::Gate:
        DrawGatePiece(c, d);
        break;
        // --- end of t5-walls ---
    // --- t6b-islands ---
    case TileLook::Island: DrawIsland(c, d); break;
    case TileLook::SeaRock:
        DrawSeaRock(c, d);
        break;
        // --- end of t6b-islands ---
    }
    return c;
}

Canvas8 DrawYardPicture(const TileDrawing& d, double a0, double a1, double c0, double c1, bool vines,
                        const StripFont* font) {
    const TileInfo& t = *d.tile;
    Canvas8 c(int(17 * (t.fw + t.fh)), t.height, kKey);
    SetTilePalette(c);
    const Footprint f(int(t.fw), int(t.fh), int(t.height));
    // The whole plot becomes grass; the building then takes just the cells a0 to a1 by c0 to c1
    // and the rest stays a yard.
    PaveFootprint(c, f, kGrass, uint8_t(kGrass + 1));
    if (vines)
        f.EachPixel([&](int x, int y, int lx, int ly) {
            // Stripes three pixels wide in every nine, slanted two columns per row. They use the
            // position inside the cell, so the pattern starts afresh in each cell.
            if ((lx + 2 * ly) % 9 < 3)
                c.Plot(x, y, uint8_t(kFoliage + 3));
        });
    const BuildingLook look = LookOf(t.category, d.region);
    BoxStyle st;
    st.wallColour = look.wall;
    st.roofColour = look.roof;
    st.roofKind = look.roofKind;
    st.windowRows = 1;
    const Base base = SubBase(f, a0, a1, c0, c1, 0.88);
    FitHeights(base, st, look.roofShare, 1);
    // Cell counts are whole, so 1.6 cells count as 1. The lower limit of 1 matters, because
    // DrawWallDetails divides by the count.
    DrawBox(c, base, std::max(int(a1 - a0), 1), std::max(int(c1 - c0), 1), st);
    if (!d.sign.empty())
        DrawSign(c, Along(base.l, base.b, 0.4, std::min(st.wall - 2.0, st.wall * 0.5 + 9)), d.sign, font);
    return c;
}

// The footprint's own height plus 30 rows for the scaffold, but never more than the tile: 2 by 2
// cells and a height of 90 give 44 + 30 = 74. DrawSitePicture and SiteFirePoints both use it,
// which keeps the points in step with the picture.
int SiteHeight(const TileInfo& tile) { return std::min(tile.height, int(11 * (tile.fw + tile.fh)) + 30); }

Canvas8 DrawSitePicture(const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const int h = SiteHeight(t);
    Canvas8 c(int(17 * (t.fw + t.fh)), h, kKey);
    SetTilePalette(c);
    const Footprint f(int(t.fw), int(t.fh), h);
    PaveFootprint(c, f, kEarth, uint8_t(kFoundation + 1));
    const Base base = Inset(f, 0.8);
    // Foundation walls, then scaffold poles at the corners with two rows of planks.
    Face(c, {base.l, base.b, Up(base.b, 3), Up(base.l, 3)}, kFoundation);
    Face(c, {base.b, base.r, Up(base.r, 3), Up(base.b, 3)}, uint8_t(kFoundation + 1));
    // Poles are 24 high, or shorter where the back one would leave the canvas. The planks below
    // follow them: with 24 they lie at 10.8 and 23.
    const double pole = std::min(24.0, base.t.y - 2);
    for (const P& p : {base.t, base.l, base.r, base.b}) {
        DrawLine(c, Px(p), Px(Up(p, pole)), kOutline);
        DrawLine(c, Px(p + P{1, 0}), Px(Up(p + P{1, 0}, pole)), kScaffold);
    }
    for (double h0 : {pole * 0.45, pole - 1}) {
        DrawLine(c, Px(Up(base.l, h0)), Px(Up(base.b, h0)), kScaffold);
        DrawLine(c, Px(Up(base.b, h0)), Px(Up(base.r, h0)), kScaffold);
        DrawLine(c, Px(Up(base.l, h0 + 1)), Px(Up(base.b, h0 + 1)), kOutline);
        DrawLine(c, Px(Up(base.b, h0 + 1)), Px(Up(base.r, h0 + 1)), kOutline);
    }
    return c;
}

std::vector<uint32_t> SiteFirePoints(const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const int h = SiteHeight(t);
    const Footprint f(int(t.fw), int(t.fh), h);
    const Base base = Inset(f, 0.8);
    std::vector<uint32_t> points;
    for (const P& p :
         {Mid(base.l, base.b), Mid(base.b, base.r), base.centre + P{0, 2}, Mid(base.l, base.t) + P{4, 3}}) {
        // Column in the high half, row in the low half: (40, 55) becomes 40 * 65536 + 55 =
        // 2621495. The clamp keeps both within 16 bits and above 0.
        const uint32_t x = uint32_t(std::clamp(int(std::lround(p.x)), 1, 0xFFFF));
        const uint32_t y = uint32_t(std::clamp(int(std::lround(p.y)), 1, 0xFFFF));
        points.push_back(x << 16 | y);
    }
    return points;
}

TileShadow DrawTileShadow(const TileDrawing& d) {
    const TileInfo& t = *d.tile;
    const Footprint f(int(t.fw), int(t.fh), t.height);
    // Light from the upper left: the shadow falls to the right and a little back.
    double h = t.height - 11.0 * (t.fw + t.fh) / 2;  // the height above the footprint's centre
    if (d.look == TileLook::Tree || d.look == TileLook::Rock || d.look == TileLook::Well)
        h = t.height - 10;
    // The shadow's reach grows with the height: a 2 by 2 building 90 high has h = 90 - 22 = 68 and
    // a shift of 37.4 to the right and 12.2 up.
    const P shift{h * 0.55, -h * 0.18};
    double inset = 0.8;
    if (d.look == TileLook::Tree)
        inset = 0.35;
    else if (d.look == TileLook::Rock || d.look == TileLook::Well)
        inset = 0.6;
    else if (d.look == TileLook::Tower)
        inset = 0.62;
    const Base b = Inset(f, inset);
    std::vector<P> pts = {b.l, b.b, b.r, b.t, b.l + shift, b.b + shift, b.r + shift, b.t + shift};
    // Convex hull (monotone chain) of the base and its shifted copy.
    std::sort(pts.begin(), pts.end(),
              [](const P& a, const P& c) { return a.x < c.x || (a.x == c.x && a.y < c.y); });
    const auto cross = [](P o, P a, P c) { return (a.x - o.x) * (c.y - o.y) - (a.y - o.y) * (c.x - o.x); };
    std::vector<P> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // Drops the last point while it makes no proper turn; <= 0 also removes repeats and points
        // on a straight line.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    // Walks back for the other chain. lower = k + 1 protects the first chain from being popped,
    // and the walk ends on the starting point again, which the resize below leaves off.
    for (size_t i = pts.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0)
            --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k - 1);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const P& p : hull) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    TileShadow s;
    // The hull is in the tile picture's coordinates, so dx and dy place the shadow's corner
    // against that picture and can be negative. Floor, ceil and the extra pixel make the canvas
    // hold every corner.
    s.dx = int(std::floor(minX));
    s.dy = int(std::floor(minY));
    s.picture = Canvas32(int(std::ceil(maxX)) - s.dx + 1, int(std::ceil(maxY)) - s.dy + 1, 0);
    std::vector<Point> poly;
    for (const P& p : hull)
        poly.push_back(Px(p - P{double(s.dx), double(s.dy)}));
    FillPolygon(s.picture, poly, 0x5A101820u);
    // Names everything the shape depends on, so tiles with equal keys have equal shadows.
    s.key = std::to_string(int(t.fw)) + "x" + std::to_string(int(t.fh)) + "x" + std::to_string(t.height) +
            "/" + std::to_string(int(d.look)) + "/" + std::to_string(int(inset * 100));
    return s;
}

Canvas32 DrawFireStrip(int set, int& frameWidth, int& frameHeight) {
    frameWidth = set == 1 ? 22 : 18;
    frameHeight = set == 1 ? 34 : 28;
    Canvas32 strip(frameWidth * kFireFrames, frameHeight, 0);
    // Seeded by the set, so a strip comes out the same each time. The numbers are drawn in frame
    // and layer order; an extra call would change the flames after it.
    CRandom random(uint32_t(set * 977));
    // Ignition sizes climb from above 0.35 and stay below 1. In the loop (i * 7) % 5 steps through
    // 0 to 4 out of order, so the sizes jump about between 0.85 and 1.
    for (int i = 0; i < kFireFrames; ++i) {
        // Ignition frames grow; the loop frames flicker at full size.
        const double size = i < kFireLoopFirst ? 0.35 + 0.65 * (i + 1) / (kFireLoopFirst + 1)
                                               : 0.85 + 0.15 * ((i * 7) % 5) / 4.0;
        const int x0 = i * frameWidth;
        const double cx = x0 + frameWidth / 2.0 + (random.Below(5) - 2) * 0.5;
        const double bottom = frameHeight - 1;
        const double tall = (frameHeight - 2) * size;
        const double wide = (frameWidth / 2.0 - 1) * size;
        const struct {
            double scale;
            uint32_t colour;
        } layers[] = {{1.0, 0xD0D83818u}, {0.72, 0xE8F07820u}, {0.42, 0xF0FFD848u}};
        for (const auto& layer : layers) {
            const double h = tall * layer.scale, w = wide * layer.scale;
            const double lean = (random.Below(7) - 3) * 0.6;
            for (int y = 0; y < frameHeight; ++y)
                for (int x = x0; x < x0 + frameWidth; ++x) {
                    // Height above the base, measured at the pixel's centre. The last row gives
                    // -0.5 and stays empty. The x loop keeps to this frame's columns, so a leaning
                    // flame is cut off there and cannot spill into the next frame.
                    const double up = bottom - (y + 0.5);
                    if (up < 0 || up > h)
                        continue;
                    const double f = up / h;  // 0 at the base, 1 at the tip
                    // Narrows to nothing at the tip along a square root, while the foot widens
                    // from 0.6 at f = 0 until the factor is 1 at f = 0.2. The lean below grows
                    // with f squared, so the tip sways and the base stays put.
                    const double half = w * std::sqrt(std::max(0.0, 1 - f)) * (f < 0.2 ? 0.6 + 2 * f : 1.0);
                    const double mid = cx + lean * f * f * 4;
                    if (std::abs(x + 0.5 - mid) <= half)
                        strip.Blend(x, y, layer.colour);
                }
        }
    }
    return strip;
}
