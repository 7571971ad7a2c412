// The sprites of the sea chart. Shapes are drawn four times larger and averaged down, so that
// the small pictures keep smooth edges; every coordinate is an integer or an exact constant, so
// that two builds give the same bytes.
#include <algorithm>
#include <cmath>
#include <functional>

#include "ChartArt.h"
#include "ChartLayout.h"
#include "FontStrips.h"

namespace {
constexpr int kUp = 4;  // supersampling factor
constexpr uint32_t kInk = 0xFF2A2018;
constexpr uint32_t kParchment = 0xFFF0E6C8;
constexpr uint32_t kSailCloth = 0xFFF2ECDA;
constexpr uint32_t kSailEdge = 0xFF5C4C38;
constexpr uint32_t kDeck = 0xFFCDAA70;
constexpr uint32_t kMast = 0xFF3A2A1A;
// Hulls by ship type: snaikka oak, crayer green, cog dark brown, holk red.
constexpr uint32_t kHullColours[4] = {0xFFB27C3C, 0xFF4E7046, 0xFF6C4428, 0xFF82302A};
constexpr uint32_t kSailStripes[4] = {0, 0xFF3E6A9A, 0, 0xFFA83A30};

// sin(k x 22.5 degrees) for k = 0 .. 4, exact to the double.
constexpr double kSinSteps[5] = {0.0, 0.38268343236508978, 0.70710678118654757, 0.92387953251128674, 1.0};
double Sin16(int k) {
    k &= 15;
    if (k <= 4)
        return kSinSteps[k];
    if (k <= 8)
        return kSinSteps[8 - k];
    return -Sin16(k - 8);
}
double Cos16(int k) { return Sin16(k + 4); }

struct PointD {
    double x, y;
};

// A drawing surface in picture pixels over a supersampled canvas: points are given in pixels
// (fractions allowed) relative to an origin, turned by a whole number of 22.5-degree steps.
class Pen {
public:
    Pen(Canvas32& big, PointD origin, int turn = 0) : m_big(big), m_origin(origin), m_turn(turn) {}
    Point Map(PointD p) const {
        const double c = Cos16(m_turn), s = Sin16(m_turn);
        const double x = p.x * c - p.y * s + m_origin.x, y = p.x * s + p.y * c + m_origin.y;
        return {int(std::lround(x * kUp)), int(std::lround(y * kUp))};
    }
    void Polygon(const std::vector<PointD>& points, uint32_t colour) {
        std::vector<Point> mapped;
        for (const PointD& p : points)
            mapped.push_back(Map(p));
        FillPolygon(m_big, mapped, colour);
    }
    void Disc(PointD centre, double radius, uint32_t colour) {
        FillCircle(m_big, Map(centre), int(std::lround(radius * kUp)), colour);
    }
    void Ring(PointD centre, double radius, double width, uint32_t colour, uint32_t inside) {
        Disc(centre, radius, colour);
        Disc(centre, radius - width, inside);
    }
    // A line `width` pixels wide, as a quadrilateral.
    void Line(PointD a, PointD b, double width, uint32_t colour) {
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        if (len <= 0.0)
            return Disc(a, width / 2, colour);
        const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
        Polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
                colour);
    }
    void Box(double x, double y, double w, double h, uint32_t colour) {
        Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, colour);
    }
    // A rectangle with rounded corners of radius r.
    void RoundBox(double x, double y, double w, double h, double r, uint32_t colour) {
        Box(x + r, y, w - 2 * r, h, colour);
        Box(x, y + r, w, h - 2 * r, colour);
        for (const PointD c : {PointD{x + r, y + r}, PointD{x + w - r, y + r}, PointD{x + r, y + h - r},
                               PointD{x + w - r, y + h - r}})
            Disc(c, r, colour);
    }

private:
    Canvas32& m_big;
    PointD m_origin;
    int m_turn;
};

// A strip of `frames` frames of w x h, each drawn by draw(pen at the frame's top left, frame).
Canvas32 Strip(int w, int h, int frames, const std::function<void(Canvas32&, PointD, int)>& draw) {
    Canvas32 big(w * frames * kUp, h * kUp, 0);
    for (int f = 0; f < frames; ++f)
        draw(big, {double(f * w), 0.0}, f);
    return Downsample(big, kUp);
}

uint32_t Darker(uint32_t c, int by) { return MixArgb(c, 0xFF000000u, by); }
uint32_t Lighter(uint32_t c, int by) { return MixArgb(c, 0xFFFFFFFFu, by); }

// Half the hull's beam at t (0 bow .. 1 stern): a pointed bow, straight sides, a rounded stern.
double HullHalfWidth(double t, double beam) {
    if (t < 0.4)
        return beam / 2 * std::sqrt(t / 0.4);
    if (t > 0.82)
        return beam / 2 * (1.0 - (t - 0.82) * 1.6);
    return beam / 2;
}

std::vector<PointD> HullOutline(double length, double beam, double grow) {
    std::vector<PointD> left, right;
    for (int k = 0; k <= 16; ++k) {
        const double t = k / 16.0, y = -length / 2 + t * length;
        const double w = HullHalfWidth(t, beam) + grow;
        right.push_back({w, y});
        left.push_back({-w, y});
    }
    std::vector<PointD> out{{0.0, -length / 2 - grow}};
    out.insert(out.end(), right.begin() + 1, right.end());
    out.insert(out.end(), left.rbegin(), left.rend() - 1);
    return out;
}

struct ShipShape {
    double length, beam;
    int masts;
    bool forecastle, sterncastle;
};
constexpr ShipShape kShips[4] = {
    {30, 9, 1, false, false},
    {36, 12, 1, false, false},
    {42, 16, 1, false, true},
    {46, 17, 2, true, true},
};

// One ship seen from above, bow toward the top before it is turned.
void DrawShip(Pen& pen, int type) {
    const ShipShape& s = kShips[type];
    const double half = s.length / 2;
    const uint32_t hull = kHullColours[type];
    // The wake behind the stern.
    pen.Polygon({{-s.beam / 2 + 1, half - 2},
                 {s.beam / 2 - 1, half - 2},
                 {s.beam / 2 + 1, half + 4},
                 {0.0, half + 2},
                 {-s.beam / 2 - 1, half + 4}},
                0x70FFFFFFu);
    pen.Polygon(HullOutline(s.length, s.beam, 1.0), Darker(hull, 150));
    pen.Polygon(HullOutline(s.length, s.beam, 0.0), hull);
    pen.Polygon(HullOutline(s.length - 5, s.beam - 4, 0.0), kDeck);
    // Planks: two darker seams along the deck.
    pen.Line({-s.beam / 6, -half + 6}, {-s.beam / 6, half - 4}, 0.5, Darker(kDeck, 60));
    pen.Line({s.beam / 6, -half + 6}, {s.beam / 6, half - 4}, 0.5, Darker(kDeck, 60));
    if (s.sterncastle) {
        pen.Box(-s.beam / 2 + 1.5, half - 9, s.beam - 3, 7, Darker(hull, 70));
        pen.Box(-s.beam / 2 + 2.5, half - 8, s.beam - 5, 5, Lighter(hull, 40));
    }
    if (s.forecastle)
        pen.Polygon({{0.0, -half + 2}, {s.beam / 2 - 2, -half + 9}, {-s.beam / 2 + 2, -half + 9}},
                    Lighter(hull, 40));
    // Masts and their square sails, bellied toward the bow.
    const double mastAt[2][2] = {{-1.0, 0.0}, {-5.0, 8.0}};
    for (int m = 0; m < s.masts; ++m) {
        const double y = mastAt[s.masts - 1][m];
        // The small boats carry a sail wide for their beam.
        static const double kSpan[4] = {1.05, 0.9, 0.78, 0.78};
        const double span = s.beam * (m == 1 ? 0.62 : kSpan[type]);
        pen.Polygon({{-span, y + 1.5},
                     {-span * 0.7, y - 3.5},
                     {0.0, y - 6.0},
                     {span * 0.7, y - 3.5},
                     {span, y + 1.5},
                     {span * 0.6, y + 0.5},
                     {0.0, y + 0.2},
                     {-span * 0.6, y + 0.5}},
                    kSailEdge);
        pen.Polygon({{-span + 1, y + 0.8},
                     {-span * 0.7, y - 2.7},
                     {0.0, y - 5.0},
                     {span * 0.7, y - 2.7},
                     {span - 1, y + 0.8},
                     {0.0, y - 0.6}},
                    kSailCloth);
        if (kSailStripes[type])
            pen.Line({0.0, y - 4.6}, {0.0, y - 0.8}, 1.8, kSailStripes[type]);
        pen.Line({-span, y + 1.0}, {span, y + 1.0}, 1.0, kMast);
        pen.Disc({0.0, y + 1.0}, 1.2, kMast);
    }
}

// A small ship seen from the side, bow to the right (the harbour plaques).
void DrawShipSide(Pen& pen, PointD base, int type) {
    const double len = 10 + type * 2.5, mast = 9 + type;
    const uint32_t hull = kHullColours[type];
    pen.Polygon({{base.x - len / 2, base.y - 4},
                 {base.x + len / 2 + 2, base.y - 4},
                 {base.x + len / 2 - 1, base.y},
                 {base.x - len / 2 + 1, base.y}},
                hull);
    pen.Line({base.x, base.y - 4}, {base.x, base.y - 4 - mast}, 0.9, kMast);
    pen.Polygon({{base.x - 4 - type * 0.5, base.y - 3 - mast},
                 {base.x + 4 + type * 0.5, base.y - 3 - mast},
                 {base.x + 5 + type * 0.5, base.y - 6},
                 {base.x - 3 - type * 0.5, base.y - 6}},
                kSailCloth);
    if (type >= 2)
        pen.Box(base.x - len / 2, base.y - 7, 4, 3, Darker(hull, 40));
}
}  // namespace

Rect ShipFrameRect(int frame) {
    return {(frame % kShipFramesPerRow) * kShipFrameWidth, (frame / kShipFramesPerRow) * kShipFrameHeight,
            kShipFrameWidth, kShipFrameHeight};
}

Canvas32 DrawShipSheet(int type) {
    Canvas32 big(kShipSheetWidth * kUp, kShipSheetHeight * kUp, 0);
    for (int heading = 0; heading < kShipHeadings; ++heading) {
        const Rect r = ShipFrameRect(heading);
        // Heading 5 is north, and each step turns 22.5 degrees clockwise.
        Pen pen(big, {r.x + r.w / 2.0, r.y + r.h / 2.0}, heading - 5);
        DrawShip(pen, type);
    }
    return Downsample(big, kUp);
}

Canvas32 DrawTownButtons() {
    // Look 0 any town (parchment and a tower), 1 the home town (gold and a star), 2 an office
    // (blue and a house); state 0 normal, 1 hovered (lighter, with a glow), 2 pressed (sunk).
    struct Look {
        uint32_t face, ring, mark;
    };
    const Look looks[3] = {
        {0xFFEADFBE, kInk, kInk}, {0xFFE8C050, 0xFF8A2418, 0xFF8A2418}, {0xFF7AA0C8, 0xFF1E3A5C, 0xFFF4F0E4}};
    return Strip(kButtonSize, kButtonSize, kButtonFrames, [&](Canvas32& big, PointD at, int f) {
        const Look& look = looks[f / 3];
        const int state = f % 3;
        const double shift = state == 2 ? 1.0 : 0.0;
        Pen pen(big, {at.x + 13 + shift, at.y + 13 + shift});
        uint32_t face = look.face;
        if (state == 1) {
            pen.Disc({0, 0}, 12.8, 0xA0FFFFF0u);
            face = Lighter(face, 90);
        } else if (state == 2) {
            face = Darker(face, 50);
        }
        pen.Disc({1, 1.2}, 11, 0x60000000u);
        pen.Ring({0, 0}, 11, 2, look.ring, face);
        if (f / 3 == 0) {
            // A tower with battlements.
            pen.Box(-3.5, -2, 7, 8, look.mark);
            for (int k = 0; k < 3; ++k)
                pen.Box(-4.5 + k * 3.5, -5, 2, 3.5, look.mark);
            pen.Box(-1, 2, 2, 4, face);
        } else if (f / 3 == 1) {
            // A five-pointed star, its points and notches given outright.
            const double px[10] = {0.0, 1.65, 6.66, 2.67, 4.11, 0.0, -4.11, -2.67, -6.66, -1.65};
            const double py[10] = {-7.0, -2.27, -2.16, 0.87, 5.66, 2.8, 5.66, 0.87, -2.16, -2.27};
            std::vector<PointD> star;
            for (int k = 0; k < 10; ++k)
                star.push_back({px[k], py[k] + 0.5});
            pen.Polygon(star, look.mark);
        } else {
            // A gabled house.
            pen.Polygon({{-6, -0.5}, {0, -6.5}, {6, -0.5}}, look.mark);
            pen.Box(-4.5, -0.5, 9, 6.5, look.mark);
            pen.Box(-1.2, 2, 2.4, 4, look.face);
        }
    });
}

Canvas32 DrawNamePlate() {
    // White, so that the chart's colour tints it; a grey edge keeps it readable when white.
    return Strip(kPlateWidth, kPlateHeight, 1, [](Canvas32& big, PointD at, int) {
        Pen pen(big, at);
        pen.RoundBox(0, 0, kPlateWidth, kPlateHeight, 3, 0xFF8C8C8Cu);
        pen.RoundBox(1, 1, kPlateWidth - 2, kPlateHeight - 2, 2.2, 0xFFFFFFFFu);
    });
}

Canvas32 DrawDragPoint() {
    return Strip(kDragPointSize, kDragPointSize, 1, [](Canvas32& big, PointD at, int) {
        Pen pen(big, {at.x + 8.5, at.y + 8.5});
        pen.Ring({0, 0}, 8, 3, 0xFF202020u, 0);
        pen.Ring({0, 0}, 7, 1.2, 0xFFFFFFFFu, 0);
        pen.Line({-8, 0}, {8, 0}, 1.2, 0xFF202020u);
        pen.Line({0, -8}, {0, 8}, 1.2, 0xFF202020u);
        pen.Disc({0, 0}, 2, 0xFFFFFFFFu);
    });
}

Canvas32 DrawEventIcons() {
    return Strip(kIconSize, kIconSize, kEventIconFrames, [](Canvas32& big, PointD at, int f) {
        Pen pen(big, {at.x + 10, at.y + 10});
        const auto badge = [&](uint32_t face) {
            pen.Disc({0.6, 0.8}, 9.2, 0x60000000u);
            pen.Ring({0, 0}, 9.2, 1.4, kInk, face);
        };
        const auto hull = [&](double x, double y, double s, uint32_t c) {
            pen.Polygon({{x - 4 * s, y}, {x + 4 * s, y}, {x + 3 * s, y + 2 * s}, {x - 3 * s, y + 2 * s}}, c);
            pen.Line({x, y}, {x, y - 5 * s}, 0.9, c);
            pen.Polygon({{x - 2.5 * s, y - 4.5 * s},
                         {x + 2.5 * s, y - 4.5 * s},
                         {x + 2.2 * s, y - 1.2 * s},
                         {x - 2.2 * s, y - 1.2 * s}},
                        c);
        };
        switch (f) {
        case 0:  // a computer trader's convoy: white ships
        case 1:  // a fellow player's convoy: red ships
            badge(f == 0 ? 0xFF4A5460u : 0xFFF0E6D0u);
            for (int k = 0; k < 3; ++k)
                hull(-4.5 + k * 4.5, 3.5 - (k == 1 ? 2 : 0), 0.62, f == 0 ? 0xFFFFFFFFu : 0xFFD02020u);
            break;
        case 3:  // a computer trader's ship
        case 4:  // a fellow player's ship
            badge(f == 3 ? 0xFF4A5460u : 0xFFF0E6D0u);
            hull(0, 2.5, 1.0, f == 3 ? 0xFFFFFFFFu : 0xFFD02020u);
            break;
        case 5:  // weapons needed: crossed swords
            badge(0xFFE6C04Au);
            pen.Line({-5.5, 5.5}, {5, -5}, 1.6, 0xFF505860u);
            pen.Line({5.5, 5.5}, {-5, -5}, 1.6, 0xFF505860u);
            pen.Line({-5.5, 1.5}, {-1.5, 5.5}, 1.4, kInk);
            pen.Line({5.5, 1.5}, {1.5, 5.5}, 1.4, kInk);
            break;
        case 6:  // famine: an empty bowl under a wheat ear
            badge(0xFFD8A048u);
            pen.Line({0, 5}, {0, -6}, 1.0, 0xFF6A4A1Au);
            for (int k = 0; k < 4; ++k) {
                pen.Disc({-1.4, -4.5 + k * 2.2}, 1.1, 0xFF6A4A1Au);
                pen.Disc({1.4, -4.5 + k * 2.2}, 1.1, 0xFF6A4A1Au);
            }
            pen.Polygon({{-6, 2}, {6, 2}, {4, 6}, {-4, 6}}, kInk);
            break;
        case 8:  // siege: a tower under attack
            badge(0xFFC8C0B0u);
            pen.Box(-3.5, -3, 7, 9, 0xFF5A5048u);
            for (int k = 0; k < 3; ++k)
                pen.Box(-4.5 + k * 3.5, -6, 2, 3.5, 0xFF5A5048u);
            pen.Line({-7, 6}, {-1, -6}, 1.0, 0xFF8A2418u);
            pen.Line({7, -4}, {2, 1}, 1.0, 0xFF8A2418u);
            break;
        case 9:  // pirates: a black flag with a skull and bones
            badge(0xFF202020u);
            pen.Disc({0, -1.5}, 3.6, 0xFFF4F0E4u);
            pen.Disc({-1.3, -1.8}, 0.9, 0xFF202020u);
            pen.Disc({1.3, -1.8}, 0.9, 0xFF202020u);
            pen.Line({-5, 2.5}, {5, 6.5}, 1.3, 0xFFF4F0E4u);
            pen.Line({5, 2.5}, {-5, 6.5}, 1.3, 0xFFF4F0E4u);
            break;
        case 10:  // plague: the cross painted on plague houses
            badge(0xFFB8C870u);
            pen.Line({0, -6.5}, {0, 6.5}, 2.6, 0xFF202020u);
            pen.Line({-5, -2}, {5, -2}, 2.6, 0xFF202020u);
            break;
        case 11:  // fire: a flame
            badge(0xFF3A2A20u);
            pen.Polygon({{0, -7}, {4, -1}, {4.5, 3}, {2, 6}, {-2, 6}, {-4.5, 3}, {-3.5, -2}, {-1.5, 0}},
                        0xFFE85A1Au);
            pen.Polygon({{0.5, -2}, {2.5, 2}, {1.5, 5}, {-1.5, 5}, {-2, 2}}, 0xFFF8D040u);
            break;
        default:  // frames 2 and 7 are not used
            break;
        }
    });
}

Canvas32 DrawMissingGoodIcons(const FontSet* fonts) {
    // One colour per good, and its shape: a barrel for the goods counted in barrels, a sack
    // for the bulk goods, the weapon itself for the four weapons.
    static const uint32_t kGoodColours[kGoodsCount] = {
        0xFFD8B450, 0xFFB04040, 0xFF7090B0, 0xFFC89030, 0xFFE8E8E8, 0xFFE0A020, 0xFFB06020, 0xFF802050,
        0xFF5070C0, 0xFF8A6040, 0xFF606020, 0xFF9A7040, 0xFF606870, 0xFFA06838, 0xFFE0DCC8, 0xFF303030,
        0xFF804830, 0xFF90A050, 0xFFC07050, 0xFFB04830, 0xFFA0A8B0, 0xFF8A5A2A, 0xFF6A4A2A, 0xFF505050};
    Canvas32 c = Strip(kIconSize, kIconSize, kMissingGoodFrames, [](Canvas32& big, PointD at, int g) {
        Pen pen(big, {at.x + 10, at.y + 10});
        pen.Disc({0.6, 0.8}, 9.2, 0x60000000u);
        pen.Ring({0, 0}, 9.2, 1.6, 0xFFB02818u, 0xFFF4EBD2u);
        const uint32_t colour = kGoodColours[g];
        if (g >= kTradeGoodsCount) {
            switch (g - kTradeGoodsCount) {
            case 0:  // sword
                pen.Line({-4.5, 4.5}, {4.5, -4.5}, 1.6, colour);
                pen.Line({-4.5, 1.5}, {-1.5, 4.5}, 1.4, kInk);
                break;
            case 1:  // bow
                pen.Line({-3, -6}, {-3, 6}, 0.7, kInk);
                pen.Polygon({{-3, -6}, {1, -3}, {2.5, 0}, {1, 3}, {-3, 6}, {-0.5, 3}, {1, 0}, {-0.5, -3}},
                            colour);
                break;
            case 2:  // crossbow
                pen.Line({0, -6}, {0, 6}, 1.6, colour);
                pen.Line({-5.5, -2.5}, {0, -4.5}, 1.2, kInk);
                pen.Line({5.5, -2.5}, {0, -4.5}, 1.2, kInk);
                break;
            default:  // carbine
                pen.Line({-6, 2.5}, {5, -3.5}, 1.4, colour);
                pen.Polygon({{-6.5, 1}, {-3, -0.5}, {-2, 2}, {-5.5, 4.5}}, 0xFF6A4A2Au);
                break;
            }
            return;
        }
        if (g_GoodIsBarrel[g]) {
            pen.Polygon({{-4, -6}, {4, -6}, {5.5, -2}, {5.5, 2}, {4, 6}, {-4, 6}, {-5.5, 2}, {-5.5, -2}},
                        kInk);
            pen.Polygon({{-3.2, -5.2},
                         {3.2, -5.2},
                         {4.6, -2},
                         {4.6, 2},
                         {3.2, 5.2},
                         {-3.2, 5.2},
                         {-4.6, 2},
                         {-4.6, -2}},
                        colour);
            pen.Line({-5, -2.5}, {5, -2.5}, 0.8, kInk);
            pen.Line({-5, 2.5}, {5, 2.5}, 0.8, kInk);
        } else {
            pen.Polygon({{-2, -6.5},
                         {2, -6.5},
                         {1.5, -4.5},
                         {5, -1},
                         {5.5, 4},
                         {3, 6.5},
                         {-3, 6.5},
                         {-5.5, 4},
                         {-5, -1},
                         {-1.5, -4.5}},
                        kInk);
            pen.Polygon({{-1.2, -5.5},
                         {1.2, -5.5},
                         {0.8, -3.8},
                         {4.2, -0.6},
                         {4.6, 3.6},
                         {2.6, 5.6},
                         {-2.6, 5.6},
                         {-4.6, 3.6},
                         {-4.2, -0.6},
                         {-0.8, -3.8}},
                        colour);
        }
    });
    // The good's initial on its container, when the fonts are at hand.
    if (fonts && !fonts->fonts.empty()) {
        const StripFont& font = fonts->fonts[0];
        for (int g = 0; g < kTradeGoodsCount; ++g) {
            const char initial[2] = {char(std::toupper(static_cast<unsigned char>(g_GoodNames[g][0]))), 0};
            const uint32_t ink = (kGoodColours[g] & 0xFF) + ((kGoodColours[g] >> 8) & 0xFF) +
                                             ((kGoodColours[g] >> 16) & 0xFF) >
                                         360
                                     ? 0xFF201810u
                                     : 0xFFFFFFFFu;
            font.DrawText(c, g * kIconSize + 10, 10 - font.CellHeight() / 2 + 1, initial, ink, 3);
        }
    }
    return c;
}

Canvas32 DrawHarbourIcons() {
    // A plaque with room for the ship count on its left and the convoy count on its right, the
    // largest ship type in the middle.
    return Strip(kHarbourIconWidth, kHarbourIconHeight, 4, [](Canvas32& big, PointD at, int type) {
        Pen pen(big, at);
        pen.RoundBox(1, 2, 54, 23, 4, 0x60000000u);
        pen.RoundBox(0, 0, 54, 23, 4, kInk);
        pen.RoundBox(1.2, 1.2, 51.6, 20.6, 3, kParchment);
        pen.Line({9, 3}, {9, 20}, 0.6, 0x40000000u);
        pen.Line({45, 3}, {45, 20}, 0.6, 0x40000000u);
        DrawShipSide(pen, {27.5, 19}, type);
    });
}

Canvas32 DrawPins() {
    // Frames 0..6 coloured pins; frame 7 the round plate under a waypoint's number.
    static const uint32_t kPinColours[7] = {0xFFC02820, 0xFF2850C0, 0xFF30A040, 0xFFE8C030,
                                            0xFFF4F4F4, 0xFF202020, 0xFFE07020};
    return Strip(kPinSize, kPinSize, kPinFrames, [](Canvas32& big, PointD at, int f) {
        Pen pen(big, {at.x + 9, at.y + 9});
        if (f < 7) {
            pen.Disc({0.6, 0.8}, 6, 0x60000000u);
            pen.Ring({0, 0}, 6, 1.2, kInk, kPinColours[f]);
            pen.Disc({-1.8, -1.8}, 1.5, 0x90FFFFFFu);
        } else {
            pen.Disc({0.5, 0.7}, 8.6, 0x60000000u);
            pen.Ring({0, 0}, 8.6, 1.4, kInk, 0xFFF6EED6u);
        }
    });
}

Canvas32 DrawBattleMarker() {
    return Strip(kBattleMarkerSize, kBattleMarkerSize, 1, [](Canvas32& big, PointD at, int) {
        Pen pen(big, {at.x + 14, at.y + 14});
        pen.Disc({0.8, 1}, 13, 0x60000000u);
        pen.Ring({0, 0}, 13, 2, kInk, 0xFFC02A1Eu);
        for (int side = -1; side <= 1; side += 2) {
            pen.Line({-8.0 * side, 8}, {7.0 * side, -7}, 2.0, 0xFFE8E8ECu);
            pen.Line({-8.5 * side, 3.5}, {-3.5 * side, 8.5}, 1.8, kInk);
            pen.Disc({-9.0 * side, 9}, 1.5, kInk);
        }
    });
}

Canvas32 DrawSelectionMarker() {
    // A white arrow pointing down at the ship, its tip on the bottom row; the chart tints it.
    return Strip(kSelectionMarkerWidth, kSelectionMarkerHeight, 1, [](Canvas32& big, PointD at, int) {
        Pen pen(big, at);
        pen.Polygon({{0, 0}, {15, 0}, {7.5, 10}}, 0xFF707070u);
        pen.Polygon({{2, 1.2}, {13, 1.2}, {7.5, 8.3}}, 0xFFFFFFFFu);
    });
}

Canvas32 DrawWaypointFlag() {
    // A pennant on a pole, waving in four steps; the pole's foot is the frame's bottom left.
    static const double kWave[4][3] = {{0, 1.2, 0}, {0.8, 0, -0.8}, {0, -1.2, 0}, {-0.8, 0, 0.8}};
    return Strip(kFlagWidth, kFlagHeight, kFlagFrames, [](Canvas32& big, PointD at, int f) {
        Pen pen(big, at);
        pen.Line({1.5, 22}, {1.5, 0.5}, 1.6, 0xFF3A2A1Au);
        const double* w = kWave[f];
        pen.Polygon(
            {{2.3, 1}, {8, 1 + w[0]}, {15.5, 2.5 + w[1]}, {15.5, 7.5 + w[2]}, {8, 9 + w[0]}, {2.3, 9}},
            0xFFC02820u);
        pen.Polygon(
            {{2.3, 4.2}, {15.5, 4.2 + w[1] / 2 + w[2] / 2}, {15.5, 5.8 + w[1] / 2 + w[2] / 2}, {2.3, 5.8}},
            0xFFF4F0E4u);
    });
}
