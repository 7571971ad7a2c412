/*
 * Draws the backgrounds of the building windows and cuts the frames around them into sheets of
 * pieces. A scene is found by name in one table, painted over its base colour and handed out as a
 * finished picture. The frames take another path: a whole ring is drawn first, its colour at each
 * pixel chosen by a moulding function from the depth into the bar, and rectangles of it are then
 * copied into a sheet. Cutting from a complete ring is what makes corners and edges meet without a
 * seam. The rectangles returned with a sheet give each piece's place, in a fixed order.
 */
#include "BuildingSceneArt.h"

#include <algorithm>

#include "BuildingScenes.h"

namespace scenes {

namespace {

using DrawFn = void (*)(scene::Scene&);
struct Named {
    const char* name;
    DrawFn draw;
    uint32_t base;  // what lies under the first layer
};
// A new scene needs just a row here: SceneNames lists the rows in this order and DrawBuildingScene
// searches them for an exact match of the name.
const Named kScenes[] = {
    {"tavern", &DrawTavernScene, colour::kPlaster},
    {"office", &DrawOfficeScene, colour::kPlaster},
    {"shipyard", &DrawShipyardScene, colour::kSky},
    {"church", &DrawChurchScene, colour::kStone},
    {"lender", &DrawLenderScene, colour::kPlaster},
    {"market-hall", &DrawMarketHallScene, colour::kBrick},
    {"guild-hall", &DrawGuildHallScene, colour::kPlaster},
    {"town-hall", &DrawTownHallScene, colour::kPlaster},
    {"bath-house", &DrawBathHouseScene, colour::kPlaster},
    {"smithy", &DrawSmithyScene, colour::kStone},
    {"back-room", &DrawBackRoomScene, colour::kPlaster},
};

constexpr uint32_t kInk = scene::kInk;
constexpr uint32_t kWoodDark = 0xFF3A2616;
constexpr uint32_t kWood = 0xFF6A4628;
constexpr uint32_t kWoodLight = 0xFF8A6038;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kBrassLight = 0xFFF0D490;
constexpr uint32_t kBrassDark = 0xFF8A6A28;

// The colour of a moulding d pixels in from its outer edge, of width w; lit mouldings (top and
// left) have their light bevel inside, the others a darker one.
uint32_t PanelMoulding(int d, int w, bool lit) {
    // The outer edge is tested first, so in a narrow bar the outer lines win over the inner ones.
    // For w = 12 the depths run: 0 ink, 1 and 2 dark wood, 3 and 4 brass, 5 to 8 plain wood, 9 and
    // 10 the inner bevel, 11 ink.
    if (d <= 0 || d >= w - 1)
        return kInk;
    if (d <= 2)
        return kWoodDark;
    if (d == 3)
        return kBrassLight;
    if (d == 4)
        return kBrass;
    if (d == w - 3)
        return lit ? kWoodLight : kWoodDark;
    if (d == w - 2)
        return lit ? kBrassLight : kBrassDark;
    return kWood;
}

// The slimmer, all-brass counterpart of PanelMoulding, with the same parameters so that DrawRing
// can take either. Here lit changes only the line next to the outer edge.
uint32_t DecoMoulding(int d, int w, bool lit) {
    if (d <= 0 || d >= w - 1)
        return kInk;
    if (d == 1)
        return lit ? kBrassLight : kBrass;
    if (d == w - 2)
        return kBrassDark;
    return d == 3 ? kBrassLight : kBrass;
}

// A whole frame of size w x h with the four widths, the moulding by the distance from the
// outer edge (corners mitred), and a stud every `step` pixels along the edges, counted from
// where the edge pieces start.
Canvas32 DrawRing(int w, int h, int left, int top, int right, int bottom,
                  uint32_t (*moulding)(int, int, bool), int stepAlong, int stepDown, uint32_t stud) {
    // Starts empty, and the loop skips the opening, so the middle of the ring stays at 0.
    Canvas32 c(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inX = x >= left && x < w - right, inY = y >= top && y < h - bottom;
            if (inX && inY)
                continue;
            // Each side's distance as a share of its width; the nearest side wins.
            struct Side {
                int d, width;
                bool lit;
            };
            const Side sides[4] = {
                {x, left, true}, {y, top, true}, {w - 1 - x, right, false}, {h - 1 - y, bottom, false}};
            // Compares d / width of two sides by cross-multiplying, which avoids rounding. With
            // left 20 and top 10, pixel (8, 3) gives 3 * 20 = 60 against 8 * 10 = 80, so the top
            // wins; on a tie the earlier side stays. A pixel outside the opening lies within at
            // least one side's width, so best is set when it is used below.
            const Side* best = nullptr;
            for (const Side& s : sides)
                if (s.d < s.width && (!best || s.d * best->width < best->d * s.width))
                    best = &s;
            c.Plot(x, y, moulding(best->d, best->width, best->lit));
        }
    const auto dot = [&](int cx, int cy) {
        c.Plot(cx, cy, stud);
        c.Plot(cx - 1, cy, kBrassDark);
        c.Plot(cx, cy + 1, kBrassDark);
        c.Plot(cx - 1, cy - 1, kBrassLight);
    };
    // A step of 0 means no studs, and the test also keeps the loop from running without advancing.
    // Starting half a step in puts one stud in the middle of each tile, so a single tile repeated
    // gives the same row.
    if (stepAlong > 0)
        for (int x = left + stepAlong / 2; x < w - right; x += stepAlong) {
            dot(x, top / 2);
            dot(x, h - (bottom + 1) / 2);
        }
    if (stepDown > 0)
        for (int y = top + stepDown / 2; y < h - bottom; y += stepDown) {
            dot(left / 2, y);
            dot(w - (right + 1) / 2, y);
        }
    // A larger stud on each corner.
    for (const auto& [cx, cy] : {std::pair{left / 2, top / 2},
                                 {w - (right + 1) / 2, top / 2},
                                 {w - (right + 1) / 2, h - (bottom + 1) / 2},
                                 {left / 2, h - (bottom + 1) / 2}}) {
        // The brass disc is one pixel smaller in radius than the dark one beneath it, which leaves
        // a dark rim.
        FillCircle(c, {cx, cy}, 3, kBrassDark);
        FillCircle(c, {cx, cy}, 2, kBrass);
        c.Plot(cx - 1, cy - 1, kBrassLight);
    }
    return c;
}

// Copies rectangles of a picture side by side into one sheet, their places in rects.
Canvas32 Cut(const Canvas32& from, const std::vector<Rect>& parts, std::vector<Rect>& rects, bool across) {
    // The sheet is as long as all parts together and as wide as the widest. Parts of 20 x 10 and
    // 40 x 10 laid across give a 60 x 10 sheet with places at x 0 and 20; a smaller part leaves
    // the rest of its strip at 0.
    int w = 0, h = 0;
    for (const Rect& r : parts) {
        w = across ? w + r.w : std::max(w, r.w);
        h = across ? std::max(h, r.h) : h + r.h;
    }
    Canvas32 sheet(w, h, 0);
    // Old entries are dropped so that index i in rects is always the place of parts[i].
    rects.clear();
    int at = 0;
    for (const Rect& r : parts) {
        const Rect placed{across ? at : 0, across ? 0 : at, r.w, r.h};
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                sheet.Plot(placed.x + x, placed.y + y, from.Get(r.x + x, r.y + y));
        rects.push_back(placed);
        at += across ? r.w : r.h;
    }
    return sheet;
}

}  // namespace

std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const Named& n : kScenes)
        names.push_back(n.name);
    return names;
}

// An unknown name returns false and leaves out untouched.
bool DrawBuildingScene(const std::string& name, Canvas32& out) {
    const auto it =
        std::find_if(std::begin(kScenes), std::end(kScenes), [&](const Named& n) { return name == n.name; });
    if (it == std::end(kScenes))
        return false;
    scene::Scene s(kSceneWidth, kSceneHeight, it->base);
    it->draw(s);
    out = s.Picture();
    return true;
}

Canvas32 DrawPanelFrame(std::vector<Rect>& rects) {
    const int w = kPanelWidth, h = kPanelHeight;
    const int tile = (w - kFrameLeft - kFrameRight) / kTopTiles,
              step = (h - kFrameTop - kFrameBottom) / kSideTiles;
    const Canvas32 ring = DrawRing(w, h, kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, &PanelMoulding,
                                   tile, step, kBrassLight);
    // First column of the right bar and first row of the bottom bar. The pieces below go into
    // rects as the corners clockwise from the top left, then one tile each of the top, bottom,
    // right and left; code that uses the sheet depends on that order.
    const int r = w - kFrameRight, b = h - kFrameBottom;
    return Cut(ring,
               {{0, 0, kFrameLeft, kFrameTop},
                {r, 0, kFrameRight, kFrameTop},
                {r, b, kFrameRight, kFrameBottom},
                {0, b, kFrameLeft, kFrameBottom},
                {kFrameLeft, 0, tile, kFrameTop},
                {kFrameLeft, b, tile, kFrameBottom},
                {r, kFrameTop, kFrameRight, step},
                {0, kFrameTop, kFrameLeft, step}},
               rects, true);
}

namespace {
// Both steps are 0, so the stud colour is not used and only the corner studs appear.
Canvas32 DecorationRing() {
    return DrawRing(kDecoWidth, kDecoHeight, kDecoBar, kDecoBar, kDecoBar, kDecoBar, &DecoMoulding, 0, 0, 0);
}
}  // namespace

// The top and bottom bars run the full width and so contain the corners; they are stacked in the
// sheet.
Canvas32 DrawDecorationBars(std::vector<Rect>& rects) {
    return Cut(DecorationRing(),
               {{0, 0, kDecoWidth, kDecoBar}, {0, kDecoHeight - kDecoBar, kDecoWidth, kDecoBar}}, rects,
               false);
}

// The sides leave out the corners that the bars already hold, hence the height less two bars. Both
// sheets are cut from identically drawn rings, so the four pieces join into one frame without
// overlap.
Canvas32 DrawDecorationSides(std::vector<Rect>& rects) {
    const int side = kDecoHeight - 2 * kDecoBar;
    return Cut(DecorationRing(),
               {{0, kDecoBar, kDecoBar, side}, {kDecoWidth - kDecoBar, kDecoBar, kDecoBar, side}}, rects,
               true);
}

}  // namespace scenes
