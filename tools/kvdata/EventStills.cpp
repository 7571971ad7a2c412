// The event parchment's pictures and its section [Video] of animation.ini: 27 still pictures
// (a titled parchment with an emblem, one per announcement kind, from data/art/event-stills.txt),
// the frame's eight pieces and the text background. Paper, ink, brass and wood as in the game
// screen's kit; emblems are flat shapes outlined in ink on a brass medallion.
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "AnimationStage.h"
#include "DataStages.h"
#include "FontStrips.h"
#include "Recipes.h"
#include "platform/Image.h"

using namespace animation;

namespace {
// The first path is joined to ctx.dataDir for reading, the second appears only in error messages;
// when the file moves, both have to change.
constexpr const char* kSource = "art/event-stills.txt";
constexpr const char* kShown = "data/art/event-stills.txt";

// Colours are 0xAARRGGBB, and FF in the top byte makes them opaque.
constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kWoodDark = 0xFF3A2616;
constexpr uint32_t kWood = 0xFF5C3C22;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kBrassLight = 0xFFF0D490;
constexpr uint32_t kBrassDark = 0xFF6A5020;
constexpr uint32_t kPaperLight = 0xFFEADBB6;
constexpr uint32_t kPaperDark = 0xFFDCC69A;
constexpr uint32_t kSeal = 0xFFA82820;
constexpr uint32_t kSea = 0xFF3A6A8A;
constexpr uint32_t kLeaf = 0xFF4A7A3A;
constexpr uint32_t kFire = 0xFFE07020;
constexpr uint32_t kSteel = 0xFFB8BCC4;

// The frame's pieces: four corners, the top and bottom tiles (16 of them and a 6-pixel rest
// span the parchment's 429 pixels between the corners), the right and left tiles (27 and a rest
// span its 432).
constexpr int kCorner = 15;
constexpr int kEdgeLong = 25;
constexpr int kEdgeHigh = 15;
// The text background lies under heading, text and buttons, from the bars below the picture
// to the frame's bottom.
constexpr int kTextBackWidth = kStillWidth + 6;
constexpr int kTextBackHeight = 195;

// After ReadStills succeeds there is exactly one of these for each kind, in the order of kind.
struct StillSource {
    int kind = 0;
    std::string emblem;
    std::string title;
    int line = 0;
};

// Returns true with present false when the file does not exist, so the caller has to look at
// present before using out. Otherwise out holds one entry per kind, sorted, or the call fails with
// the offending line in error.
bool ReadStills(const BuildContext& ctx, std::vector<StillSource>& out, bool& present, SourceError& error) {
    std::ifstream in(ctx.dataDir / kSource, std::ios::binary);
    present = bool(in);
    if (!present)
        return true;
    std::string line;
    std::vector<bool> seen(kEventKinds, false);
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        // The stream is binary, so a line ending in CR LF keeps its CR, which would otherwise
        // become the last character of the title.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Without a '#', find gives npos and substr keeps the whole line. A '#' starts a comment
        // anywhere in the line, so a title cannot contain one.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        StillSource s;
        std::string kind;
        // Blank lines and lines holding only a comment end here, but they still count in lineNo.
        if (!(words >> kind))
            continue;
        // The title is the rest of the line with its inner spaces: "3 crown A new king" gives the
        // emblem "crown" and the title "A new king".
        if (!(words >> s.emblem) || !std::getline(words >> std::ws, s.title) || s.title.empty())
            return error.Set(kShown, lineNo, "expected: kind emblem title");
        char* end = nullptr;
        // The end pointer exposes trailing characters: "7x" stops at 'x' and is refused. A number
        // too large for long is clamped by strtol and then fails the range test.
        const long k = std::strtol(kind.c_str(), &end, 10);
        if (*end || k < 0 || k >= kEventKinds)
            return error.Set(kShown, lineNo, "the kind must be 0.." + std::to_string(kEventKinds - 1));
        if (seen[size_t(k)])
            return error.Set(kShown, lineNo, "kind " + kind + " given twice");
        seen[size_t(k)] = true;
        s.kind = int(k);
        s.line = lineNo;
        out.push_back(std::move(s));
    }
    for (int k = 0; k < kEventKinds; ++k)
        if (!seen[size_t(k)])
            return error.Set(kShown, 0, "kind " + std::to_string(k) + " has no still picture");
    // Kinds are unique by now, so the unstable sort still gives a single order, and the pictures
    // are stored by rising kind however the source is arranged.
    std::sort(out.begin(), out.end(),
              [](const StillSource& a, const StillSource& b) { return a.kind < b.kind; });
    return true;
}

// Emblem coordinates: units of a 100 x 100 box centred on the medallion.
struct Pen {
    // The canvas is borrowed and must outlive the pen.
    Canvas32& c;
    Point centre;
    int scale;  // pixels per 10 units
    // Multiplying before dividing keeps the precision: at scale 12, x = 31 gives 372 / 10 = 37
    // pixels. Division truncates towards zero, so x and -x land equally far from the centre and
    // symmetric shapes stay symmetric.
    Point P(int x, int y) const { return {centre.x + x * scale / 10, centre.y + y * scale / 10}; }
    int R(int r) const { return r * scale / 10; }
    // The outline comes after the fill, so that the ink is not painted over at the edge.
    void Poly(const std::vector<Point>& units, uint32_t fill) {
        std::vector<Point> px;
        for (const Point& u : units)
            px.push_back(P(u.x, u.y));
        FillPolygon(c, px, fill);
        OutlinePolygon(c, px, kInk);
    }
    void Disc(int x, int y, int r, uint32_t fill) {
        FillCircle(c, P(x, y), R(r), fill);
        OutlineCircle(c, P(x, y), R(r), kInk);
    }
    // Three circles one pixel apart, ink, colour, ink: at scale 12 a radius of 20 units gives 24,
    // 23 and 22 pixels. The inside is not filled, so whatever was drawn before shows through.
    void Ring(int x, int y, int r, uint32_t colour) {
        for (int d = 0; d < 3; ++d)
            OutlineCircle(c, P(x, y), R(r) - d, d == 1 ? colour : kInk);
    }
    void Line(int x0, int y0, int x1, int y1, uint32_t colour = kInk) {
        DrawLine(c, P(x0, y0), P(x1, y1), colour);
    }
    // x and y are the top left corner, not the centre: a bar centred on the medallion starts at
    // minus half its width.
    void Bar(int x, int y, int w, int h, uint32_t fill) {
        Poly({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, fill);
    }
};

// Places a ship at (dx, dy) with size in tenths, so 10 is the size as written. The results are
// still pen units and pass through P, hence they are rounded twice: at size 6 the hull corner 22
// becomes 13 units, then 15 pixels at scale 12.
void ShipShape(Pen& p, int dx, int dy, int size) {
    const auto u = [&](int x, int y) { return Point{dx + x * size / 10, dy + y * size / 10}; };
    p.Poly({u(-30, 10), u(30, 10), u(22, 22), u(-22, 22)}, kWood);
    p.Line(u(0, 10).x, u(0, 10).y, u(0, -32).x, u(0, -32).y);
    p.Poly({u(2, -30), u(24, 4), u(2, 4)}, kPaperLight);
    p.Poly({u(-2, -24), u(-20, 4), u(-2, 4)}, kPaperLight);
}

// Each branch paints from back to front, so the order of its calls decides what covers what. y
// grows downwards. A name that matches no branch draws nothing and the medallion stays empty.
void DrawEmblem(Pen& p, const std::string& name) {
    if (name == "rank") {
        // Each chevron is 10 units thick and they stand 16 apart, which leaves 6 units of paper
        // between them. Only the top one is red.
        for (int i = 0; i < 3; ++i)
            p.Poly({{-30, -14 + i * 16},
                    {0, -30 + i * 16},
                    {30, -14 + i * 16},
                    {30, -4 + i * 16},
                    {0, -20 + i * 16},
                    {-30, -4 + i * 16}},
                   i == 0 ? kSeal : kBrassDark);
    } else if (name == "council") {
        p.Poly({{-34, -12}, {0, -32}, {34, -12}}, kPaperLight);
        // The columns start at -28, -12, 4 and 20 and are 8 wide, so the row runs from -28 to 28,
        // centred under the gable.
        for (int i = 0; i < 4; ++i)
            p.Bar(-28 + i * 16, -10, 8, 30, kPaperLight);
        p.Bar(-36, 20, 72, 8, kBrassDark);
    } else if (name == "crown") {
        p.Poly({{-32, 18}, {-36, -18}, {-18, 0}, {0, -28}, {18, 0}, {36, -18}, {32, 18}}, kBrassLight);
        // The jewels sit 2 units above the three tall points: -30 over the tip at -28, and -20
        // over those at -18.
        for (int x : {-36, 0, 36})
            p.Disc(x, x == 0 ? -30 : -20, 4, kSeal);
        p.Bar(-32, 18, 64, 8, kBrassDark);
    } else if (name == "chain") {
        for (int i = 0; i < 9; ++i) {
            // The angle runs from 0.15 to 0.85 of a half turn. As y grows downwards the arc sags:
            // the end links lie at (30, -18) and (-30, -18), the middle one at (0, -4), above the
            // medal.
            const double a = 3.14159265 * (0.15 + 0.7 * i / 8.0);
            p.Ring(int(std::lround(34 * std::cos(a))), int(std::lround(-10 + 26 * std::sin(a) - 20)), 5,
                   kBrass);
        }
        p.Disc(0, 24, 12, kBrassLight);
        p.Disc(0, 24, 5, kSeal);
    } else if (name == "fleet") {
        ShipShape(p, -22, 6, 6);
        ShipShape(p, 22, 6, 6);
        // The larger ship comes last because it overlaps the inner ends of the two beside it.
        ShipShape(p, 0, -8, 8);
    } else if (name == "globe") {
        p.Disc(0, 0, 32, kSea);
        p.Poly({{-18, -20}, {-4, -24}, {2, -8}, {-10, 6}, {-20, -4}}, kLeaf);
        p.Poly({{8, 4}, {22, -2}, {24, 14}, {12, 24}}, kLeaf);
        p.Line(-32, 0, 32, 0, 0xFF1A3A4A);
        p.Line(0, -32, 0, 32, 0xFF1A3A4A);
        // Drawn last, at the globe's own radius, so that the rim covers the ends of the two lines.
        p.Ring(0, 0, 32, kBrass);
    } else if (name == "compass") {
        p.Disc(0, 0, 30, kPaperLight);
        p.Poly({{0, -36}, {7, -7}, {36, 0}, {7, 7}, {0, 36}, {-7, 7}, {-36, 0}, {-7, -7}}, kBrassLight);
        // Colours just the right half of the upward point, over the star already drawn.
        p.Poly({{0, -36}, {7, -7}, {0, 0}}, kSeal);
        p.Disc(0, 0, 4, kInk);
    } else if (name == "feast") {
        p.Poly({{-20, -26},
                {20, -26},
                {14, 0},
                {4, 6},
                {4, 20},
                {16, 26},
                {-16, 26},
                {-4, 20},
                {-4, 6},
                {-14, 0}},
               kBrassLight);
        // The fill stays one to two units inside the sloping sides of the cup; a change to the
        // cup's outline needs the same change here.
        p.Poly({{-17, -18}, {17, -18}, {13, -4}, {-13, -4}}, kSeal);
    } else if (name == "ship") {
        p.Poly({{-40, 30}, {40, 30}, {40, 36}, {-40, 36}}, kSea);
        // At size 12 the hull's underside lies at 4 + 22 * 12 / 10 = 30, exactly the top of the
        // strip of sea.
        ShipShape(p, 0, 4, 12);
    } else if (name == "rings") {
        // The centres are 24 units apart and the radii 20, so the rings cross, and both stay
        // visible there because rings are not filled.
        p.Ring(-12, 4, 20, kBrassLight);
        p.Ring(12, 4, 20, kBrassLight);
        p.Disc(-12, -18, 4, kSeal);
    } else if (name == "laurel") {
        for (int i = 0; i < 12; ++i) {
            // Twelve leaves run from 0.62 to 2.38 half turns. The gap left open is centred on 0.5,
            // which is the bottom since y grows downwards, and the ribbon fills it.
            const double a = 3.14159265 * (0.62 + 1.76 * i / 11.0);
            p.Disc(int(std::lround(28 * std::cos(a))), int(std::lround(28 * std::sin(a))), 6, kLeaf);
        }
        p.Poly({{-8, 30}, {8, 30}, {14, 40}, {0, 34}, {-14, 40}}, kSeal);
    } else if (name == "hourglass") {
        p.Bar(-24, -32, 48, 6, kWood);
        p.Bar(-24, 26, 48, 6, kWood);
        p.Poly({{-18, -26}, {18, -26}, {2, 0}, {18, 26}, {-18, 26}, {-2, 0}}, kPaperLight);
        p.Poly({{-12, 26}, {12, 26}, {0, 12}}, kBrass);
    } else if (name == "sheaf") {
        // The stalks stand 3 units apart at the foot and 9 at the ears, which makes the fan; the
        // band goes over them last.
        for (int i = -3; i <= 3; ++i) {
            p.Line(i * 3, 30, i * 9, -20, kBrassDark);
            p.Disc(i * 9, -24, 4, kBrass);
        }
        p.Bar(-14, 4, 28, 6, kSeal);
    } else if (name == "skull") {
        p.Disc(0, -6, 26, kPaperLight);
        p.Bar(-14, 14, 28, 14, kPaperLight);
        p.Disc(-10, -6, 7, kInk);
        p.Disc(10, -6, 7, kInk);
        p.Poly({{0, 4}, {4, 12}, {-4, 12}}, kInk);
    } else if (name == "flame") {
        p.Poly(
            {{0, -36}, {14, -10}, {24, -20}, {28, 8}, {16, 30}, {-16, 30}, {-28, 8}, {-18, -14}, {-10, -2}},
            kFire);
        p.Poly({{0, -10}, {10, 10}, {8, 26}, {-8, 26}, {-10, 10}}, kBrassLight);
    } else if (name == "sword") {
        p.Poly({{-4, -38}, {0, -44}, {4, -38}, {4, 16}, {-4, 16}}, kSteel);
        p.Bar(-20, 16, 40, 6, kBrass);
        p.Bar(-3, 22, 6, 14, kWood);
        p.Disc(0, 38, 4, kBrass);
    } else if (name == "tower") {
        // Wall and battlements are one polygon, so no ink line separates them.
        p.Poly({{-20, 34},
                {-20, -20},
                {-24, -20},
                {-24, -34},
                {-14, -34},
                {-14, -26},
                {-5, -26},
                {-5, -34},
                {5, -34},
                {5, -26},
                {14, -26},
                {14, -34},
                {24, -34},
                {24, -20},
                {20, -20},
                {20, 34}},
               0xFFA89878);
        p.Poly({{-8, 34}, {-8, 16}, {0, 8}, {8, 16}, {8, 34}}, kWoodDark);
        p.Bar(-4, -12, 8, 12, kInk);
    } else if (name == "scroll") {
        p.Bar(-28, -24, 56, 48, kPaperLight);
        p.Disc(-28, -24, 6, kPaperDark);
        p.Disc(28, 24, 6, kPaperDark);
        for (int i = 0; i < 4; ++i)
            p.Line(-18, -12 + i * 9, 18, -12 + i * 9);
        // The seal lies over the end of the last line of writing, so it has to follow the loop.
        p.Disc(14, 16, 6, kSeal);
    } else if (name == "anchor") {
        p.Ring(0, -28, 7, kSteel);
        p.Bar(-3, -21, 6, 50, kSteel);
        p.Bar(-18, -14, 36, 5, kSteel);
        p.Poly({{-30, 10},
                {-22, 14},
                {-14, 26},
                {0, 34},
                {14, 26},
                {22, 14},
                {30, 10},
                {24, 30},
                {0, 40},
                {-24, 30}},
               kSteel);
    } else if (name == "tents") {
        p.Poly({{-38, 26}, {-20, -14}, {-2, 26}}, 0xFFC8A878);
        p.Poly({{0, 26}, {20, -26}, {40, 26}}, 0xFFB89060);
        p.Poly({{14, 26}, {20, 8}, {26, 26}}, kWoodDark);
        // The two strokes cross at (20, -26), the peak of the right tent.
        p.Line(16, -34, 24, -18);
        p.Line(24, -34, 16, -18);
    } else if (name == "broken") {
        // The facing edges of the halves follow the same zigzag 8 to 12 units apart; move matching
        // corners together or the break no longer fits.
        p.Poly({{-28, -30}, {-2, -30}, {-8, -10}, {2, 4}, {-6, 38}, {-28, 16}}, kSeal);
        p.Poly({{6, -30}, {32, -30}, {32, 16}, {6, 38}, {12, 4}, {2, -10}}, kSeal);
    }
}

// Paints from the paper upwards: rules, medallion, emblem, ribbon, title. The paper's grain is
// seeded by the title, so the same title repeats the same grain and a new title changes it.
Canvas32 DrawStill(const StillSource& s, const FontSet* fonts) {
    Canvas32 c(kStillWidth, kStillHeight, 0xFF000000);
    const uint32_t seed = SeedFromName("event/" + s.title);
    ValueNoise(c, {0, 0, kStillWidth, kStillHeight}, seed, 18, kPaperDark, kPaperLight);
    // A brown double rule inside the edge; the parchment's black bars lie over the outer rows.
    OutlineRect(c, {6, 6, kStillWidth - 12, kStillHeight - 15}, 0xFF6A4A28);
    // Both rules leave 3 pixels more at the bottom than on the other sides: 9 against 6 for the
    // outer one, 12 against 9 for the inner one.
    OutlineRect(c, {9, 9, kStillWidth - 18, kStillHeight - 21}, 0xFF9A7A48);
    // The medallion and its emblem.
    const Point centre{kStillWidth / 2, 120};
    // The shadow has the medallion's radius and is drawn first, so only a crescent at the lower
    // right remains uncovered.
    FillCircle(c, {centre.x + 3, centre.y + 4}, 62, 0x50000000);
    // Shrinking discs leave rings: a dark rim of 3 pixels, a brass band of 5 and a paper face of
    // radius 54. Any other order would hide the smaller ones.
    FillCircle(c, centre, 62, kBrassDark);
    FillCircle(c, centre, 59, kBrass);
    FillCircle(c, centre, 54, kPaperLight);
    OutlineCircle(c, centre, 54, kBrassDark);
    OutlineCircle(c, centre, 62, kInk);
    // Scale 12 turns the 100-unit box into 120 pixels, just inside the medallion's 124. The paper
    // face ends 45 units from the centre; what reaches further lies on the brass.
    Pen pen{c, centre, 12};
    DrawEmblem(pen, s.emblem);
    // The title on a ribbon across the top.
    const std::vector<Point> ribbon = {{40, 18}, {360, 18}, {350, 32}, {360, 46}, {40, 46}, {50, 32}};
    // These points are pixels, not pen units. The corners at x 50 and 350 notch the ends.
    FillPolygon(c, ribbon, kSeal);
    OutlinePolygon(c, ribbon, kInk);
    // Font 3 needs at least four loaded fonts; without them the ribbon stays blank and the still
    // is made all the same. The text's cell is centred on row 32, the ribbon's middle: a cell 20
    // high starts at row 22.
    if (fonts && fonts->fonts.size() > 3)
        fonts->fonts[3].DrawText(c, kStillWidth / 2, 32 - fonts->fonts[3].CellHeight() / 2, s.title,
                                 kPaperLight, 3);
    return c;
}

// Pieces 0..3 corners (top left, top right, bottom right, bottom left), 4 top, 5 bottom, 6 right,
// 7 left; side by side in one picture.
std::vector<Rect> FrameRects() {
    // The order is a contract: DrawFrame picks its decoration by index, and the same list is
    // stored with the texture. The pieces start at x = 0, 15, 30, 45, 60, 85, 110 and 125, so the
    // picture is 140 pixels wide.
    std::vector<Rect> r;
    int x = 0;
    for (int i = 0; i < 4; ++i, x += kCorner)
        r.push_back({x, 0, kCorner, kCorner});
    for (int i = 0; i < 2; ++i, x += kEdgeLong)
        r.push_back({x, 0, kEdgeLong, kEdgeHigh});
    for (int i = 0; i < 2; ++i, x += kEdgeHigh)
        r.push_back({x, 0, kEdgeHigh, kEdgeHigh});
    return r;
}

Canvas32 DrawFrame() {
    const std::vector<Rect> rects = FrameRects();
    Canvas32 c(rects.back().x + rects.back().w, kCorner, 0);
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        // Adding the index gives each piece its own grain.
        ValueNoise(c, r, SeedFromName("event/frame") + uint32_t(i), 5, kWoodDark, kWood);
        // The brass line runs along the inner side: below for the top, above for the bottom ...
        const bool horizontal = i == 4 || i == 5;
        const bool vertical = i == 6 || i == 7;
        if (horizontal) {
            // The brass line leaves three rows on the inner side in both cases: row 11 of 15 for
            // the top piece, row 3 for the bottom one. The dark line below lies one row in from
            // the outer side.
            const int y = i == 4 ? r.h - 4 : 3;
            DrawLine(c, {r.x, r.y + y}, {r.x + r.w - 1, r.y + y}, kBrass);
            DrawLine(c, {r.x, r.y + (i == 4 ? 1 : r.h - 2)}, {r.x + r.w - 1, r.y + (i == 4 ? 1 : r.h - 2)},
                     kBrassDark);
        } else if (vertical) {
            // The same distances turned sideways: column 11 for the left piece, column 3 for the
            // right one.
            const int x = i == 7 ? r.w - 4 : 3;
            DrawLine(c, {r.x + x, r.y}, {r.x + x, r.y + r.h - 1}, kBrass);
            DrawLine(c, {r.x + (i == 7 ? 1 : r.w - 2), r.y}, {r.x + (i == 7 ? 1 : r.w - 2), r.y + r.h - 1},
                     kBrassDark);
        } else {
            // ... and a brass boss on each corner.
            FillCircle(c, {r.x + 7, r.y + 7}, 4, kBrass);
            OutlineCircle(c, {r.x + 7, r.y + 7}, 4, kInk);
            // The highlight sits one pixel up and left of the boss's centre.
            FillCircle(c, {r.x + 6, r.y + 6}, 1, kBrassLight);
        }
    }
    return c;
}

Canvas32 DrawTextBack() {
    Canvas32 c(kTextBackWidth, kTextBackHeight, 0);
    ValueNoise(c, {0, 0, kTextBackWidth, kTextBackHeight}, SeedFromName("event/text"), 16, kPaperDark,
               kPaperLight);
    return c;
}

Canvas32 DrawBackground() {
    Canvas32 c(32, 32, 0);
    ValueNoise(c, {0, 0, 32, 32}, SeedFromName("event/background"), 16, kPaperDark, kPaperLight);
    return c;
}

// Encodes the canvas twice, as the game's file and as a PNG for review, then registers the texture
// under id. Review picture, texture entry and listed id are added only after the output was
// accepted, so a failure leaves those three unchanged.
bool StorePicture(BuildContext& ctx, int id, const std::string& file, const Canvas32& c,
                  std::vector<Rect> rects, std::vector<int>& listed, SourceError& error) {
    std::vector<uint8_t> tga, png;
    std::string why;
    // The tests stop at the first failure, so why holds that step's reason. Adding the output
    // comes last because it gives away the encoded bytes.
    if (!EncodeCanvas(c, 4, tga, why) || !EncodeCanvas(c, kvplat::kVexSavePng, png, why) ||
        !ctx.outputs.Add(file, std::move(tga), why))
        return error.Set(kShown, 0, why);
    // "art/event/still07.tga" becomes "event-still07.png". The name keeps only the stem, so two
    // files with equal stems would share one entry.
    std::string review = "event-" + std::filesystem::path(file).stem().string() + ".png";
    ctx.review[review] = std::move(png);
    ctx.generatedTextures.push_back({id, file, std::move(rects), true});
    listed.push_back(id);
    return true;
}
}  // namespace

// Reads and checks the whole list, stores every picture, and only then writes the section, so the
// section never names a picture that failed to store.
bool EmitVideoSection(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error) {
    std::vector<StillSource> stills;
    bool present = false;
    if (!ReadStills(ctx, stills, present, error))
        return false;
    // Without the source file there are no pictures and no section, and that counts as success.
    if (!present)
        return true;
    // A picture used in one piece has a single rectangle covering it; the frame passes its eight
    // instead.
    const auto whole = [](const Canvas32& c) { return std::vector<Rect>{{0, 0, c.Width(), c.Height()}}; };
    const Canvas32 background = DrawBackground(), frame = DrawFrame(), text = DrawTextBack();
    if (!StorePicture(ctx, kVideoBackgroundId, "art/event/background.tga", background, whole(background),
                      listed, error) ||
        !StorePicture(ctx, kVideoFrameId, "art/event/frame.tga", frame, FrameRects(), listed, error) ||
        !StorePicture(ctx, kVideoTextBackId, "art/event/text.tga", text, whole(text), listed, error))
        return false;
    for (const StillSource& s : stills) {
        const Canvas32 still = DrawStill(s, ctx.fonts.get());
        char file[48];
        std::snprintf(file, sizeof file, "art/event/still%02d.tga", s.kind);
        // The id has to follow the same formula as the Schluss keys below, or a kind would show
        // another picture.
        if (!StorePicture(ctx, kFirstStillId + s.kind, file, still, whole(still), listed, error))
            return false;
    }
    const auto id = [](int v) { return std::to_string(v); };
    // Once a call fails, the && chain skips the remaining keys, and ini.Error() is reported at the
    // end.
    bool ok = ini.Section("Video");
    ini.Comment("The event parchment: no films (Name0..26 empty), so every announcement shows its still");
    ini.Comment(
        "picture Schluss<kind>; RahmenID holds the frame's eight pieces, PergamentID lies under the text.");
    ok = ok && ini.Key("Anims", id(kEventKinds)) && ini.Key("BGID", id(kVideoBackgroundId)) &&
         ini.Key("RahmenID", id(kVideoFrameId)) && ini.Key("PergamentID", id(kVideoTextBackId));
    // Every id written here has a stored picture, because ReadStills refuses a list with a missing
    // kind.
    for (int k = 0; k < kEventKinds && ok; ++k)
        ok = ini.Key("Name" + id(k), "") && ini.Key("Schluss" + id(k), id(kFirstStillId + k));
    if (!ok)
        return error.Set(kIniOutput, 0, ini.Error());
    return true;
}
