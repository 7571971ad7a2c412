// The scenes of the trading buildings: the tavern room and its back room, the trading office,
// the lender's counting table, the market hall and the shipyard slip.
#include <cmath>

#include "BuildingScenes.h"

using namespace scene;
using namespace scenes::colour;

namespace scenes {

namespace {

// Timber framing on a plaster wall: posts, a rail and braces.
void TimberFrame(Scene& s, Rect wall, int posts, double railY) {
    // posts counts the gaps, not the uprights: the loop runs to i == posts and so draws one more.
    // With posts 4 on a wall from x 60 to 365 they stand at 60, 136.25, 212.5, 288.75 and 365. It
    // must be at least 1, since it is also the divisor. The outermost posts are centred on the
    // wall's edges, so half of each lies beyond them.
    s.Layer(wall, [&](Sketch& k) {
        const double x0 = wall.x, x1 = wall.x + wall.w, y0 = wall.y, y1 = wall.y + wall.h;
        for (int i = 0; i <= posts; ++i) {
            const double x = x0 + (x1 - x0) * i / posts;
            k.Box(x - 5, y0, 10, y1 - y0, kTimber);
        }
        k.Box(x0, railY - 5, x1 - x0, 10, kTimber);
        k.Box(x0, y0, x1 - x0, 8, kTimber);
        // Every second bay gets a brace, starting with the first, so 3 or 4 bays both give braces
        // in bays 0 and 2. The index i + 1 never passes posts, which keeps the brace's upper end
        // on a real post.
        for (int i = 0; i < posts; i += 2) {
            const double xa = x0 + (x1 - x0) * i / posts, xb = x0 + (x1 - x0) * (i + 1) / posts;
            k.Line(xa + 4, railY - 4, xb - 4, y0 + 10, 7, kTimber);
        }
    });
}

// y is the top of the iron cap, not the middle of the lamp. The layer reaches 40 below it, which
// leaves room for the base plate that ends at y + 35, and 16 to either side, a little more than
// the cap's 13.
void Lantern(Scene& s, double x, double chainTop, double y) {
    s.Layer({int(x) - 16, int(chainTop), 32, int(y - chainTop) + 40}, [&](Sketch& k) {
        k.Line(x, chainTop, x, y, 2, kIron);
        k.Poly({{x - 10, y}, {x + 10, y}, {x + 13, y + 8}, {x - 13, y + 8}}, kIron);
        k.Box(x - 10, y + 8, 20, 22, 0xFFF8D880);
        k.Box(x - 1.5, y + 8, 3, 22, kIron);
        k.Box(x - 13, y + 30, 26, 5, kIron);
    });
    // The light is centred on the pane, which runs from y + 8 to y + 30. It is added after the
    // layer, so the lamp is already in place beneath it.
    s.Glow(x, y + 19, 60, 0xFFD080, 0x60);
}

}  // namespace

// The room is painted from back to front, so the order of the blocks decides what hides what.
// Shapes inside a layer use the coordinates of the whole scene, not offsets from the layer's
// rectangle, so moving an object means changing both.
void DrawTavernScene(Scene& s) {
    DrawRoom(s, {{60, 50, 305, 270}, kPlaster, kPlasterShade, kFloor, 0xFF6A4A2C, 9, 3});
    // The rectangle repeats the wall given to DrawRoom, and the two have to change together or the
    // framing leaves the plaster.
    TimberFrame(s, {60, 50, 305, 270}, 4, 150);
    // The fireplace at the left.
    s.Layer({70, 150, 100, 170}, [](Sketch& k) {
        // The stonework ends at 160 + 160 = 320, the bottom of the wall, so that the hearth meets
        // the floor. The mantel that follows overhangs it by 6 on each side.
        k.Box(72, 160, 96, 160, kStone);
        k.Box(66, 150, 108, 12, kStoneShade);
        k.Arch(90, 215, 60, 105, false, 0xFF2A1C14);
        // The stone joints are drawn in two short runs, x 72 to 90 and 150 to 168, because the
        // dark opening takes up the 60 between them. A single line across would cut through the
        // fire.
        for (double y = 172; y < 320; y += 16)
            k.Line(72, y, 90, y, 1, kStoneShade);
        for (double y = 172; y < 320; y += 16)
            k.Line(150, y, 168, y, 1, kStoneShade);
        // The log comes before the flames so that they rise in front of it.
        k.Box(92, 300, 56, 8, kTimber);
        Flame(k, 110, 262, 22, 40);
        Flame(k, 128, 272, 18, 30);
    });
    // These objects stand on the mantel, whose top edge is at y 150. The bottle's body ends at 122
    // + 26 = 148, and 128 + 20 gives the same for the tankards.
    s.Layer({70, 118, 100, 34}, [](Sketch& k) {
        Tankard(k, 82, 128, 20);
        Tankard(k, 140, 128, 20);
        k.Box(106, 122, 10, 26, kGreen);
        k.Box(109, 116, 4, 7, kGreen);
    });
    // Shelf with bottles and the barrel rack behind the bar.
    s.Layer({196, 96, 166, 140}, [](Sketch& k) {
        Shelf(k, 200, 130, 160, kTimber);
        const uint32_t bottles[] = {kGreen, 0xFF7A3A28, kGreen, 0xFF3A4A6A, 0xFF7A3A28};
        // The bottles rest on the shelf at y 130, as 106 + 24 shows. Five at a pitch of 22 end at
        // 302 + 12 = 314, just short of the tankard at 330; a sixth would need another colour in
        // the array and would run into it.
        for (int i = 0; i < 5; ++i) {
            const double x = 214 + i * 22;
            k.Box(x, 106, 12, 24, bottles[i]);
            k.Box(x + 3, 99, 6, 8, bottles[i]);
        }
        Tankard(k, 330, 110, 20);
        // The rack's bar is drawn before the barrels: centred at y 178 with a size of 19, they
        // reach 197 and so overlap its top edge at 196.
        k.Box(206, 196, 150, 8, kTimber);
        BarrelEnd(k, 232, 178, 19, kWoodLight);
        BarrelEnd(k, 280, 178, 19, kWoodLight);
        BarrelEnd(k, 328, 178, 19, kWoodLight);
        k.Box(228, 194, 8, 10, kBrass);
    });
    // The landlord behind the bar.
    s.Layer({240, 180, 76, 70}, [](Sketch& k) {
        // The landlord has to come before the counter. The counter's slab starts at y 238 and
        // covers everything lower, so only the upper body and the top of the apron remain in view.
        Person(k, 278, 184, 120, 0xFF7A4A2A, 0xFF5A3A22);
        k.Box(262, 222, 32, 30, 0xFFF0E8D8);
    });
    s.Layer({184, 214, 192, 112}, [](Sketch& k) {
        k.Box(192, 246, 176, 76, kWood);
        // The slab is 188 wide against 176 for the front, an overhang of 6 at each end. The
        // tankards below use 222 + 16 = 238 to stand exactly on it.
        k.Box(186, 238, 188, 10, kWoodLight);
        // This gives four panels, at x 214, 252, 290 and 328. The last ends at 352, inside the
        // front's right edge at 368.
        for (double x = 214; x < 360; x += 38)
            k.Box(x, 256, 24, 56, Tone(kWood, -25));
        Tankard(k, 214, 222, 16);
        Tankard(k, 300, 222, 16);
    });
    Lantern(s, 212, 0, 64);
    // A table with stools in front.
    s.Layer({96, 350, 240, 140}, [](Sketch& k) {
        // The stools go first so that the table top and its legs overlap them.
        Stool(k, 100, 420, 44, 46, kWoodLight);
        Stool(k, 286, 420, 44, 46, kWoodLight);
        Table(k, 140, 400, 150, 70, kWood);
        Tankard(k, 168, 376, 20);
        Tankard(k, 238, 380, 18);
        Candle(k, 214, 374, 20);
    });
    // The glow shares the candle's x of 214 and sits 6 above its y, near the flame. If the candle
    // moves, this call has to follow, as nothing links the two.
    s.Glow(214, 368, 56, 0xFFD080, 0x58);
}

// This room takes the tavern's plaster and floor colours and shifts them with Tone, so a change to
// the shared palette reaches both rooms.
void DrawBackRoomScene(Scene& s) {
    const uint32_t dim = Tone(kPlaster, -70);
    DrawRoom(s, {{80, 60, 265, 250}, dim, Tone(kPlasterShade, -80), Tone(kFloor, -60), 0xFF3E2C1C, 7, 2});
    TimberFrame(s, {80, 60, 265, 250}, 3, 140);
    // A small window with the moon, and a door.
    s.Layer({110, 90, 90, 90}, [](Sketch& k) {
        k.Box(112, 92, 86, 76, kTimber);
        k.Box(120, 100, 70, 60, 0xFF24304E);
        // The moon spans x 160 to 180 and y 108 to 128, which places it wholly in the upper right
        // pane. It follows the night sky and precedes the bars, so that it appears to be outside.
        k.Disc(170, 118, 10, 0xFFF0E8C0);
        k.Box(153, 100, 4, 60, kTimber);
        k.Box(120, 128, 70, 4, kTimber);
        k.Box(106, 166, 98, 7, kTimber);
    });
    s.Layer({250, 150, 80, 162}, [](Sketch& k) {
        k.Arch(256, 154, 68, 156, false, kTimber);
        // The leaf is inset by 6 at the sides and starts 8 lower, which leaves the first arch
        // showing as a frame. Both end at y 310, the bottom of this wall.
        k.Arch(262, 162, 56, 148, false, 0xFF6A4A2C);
        for (double x = 276; x < 316; x += 14)
            k.Line(x, 170, x, 308, 1.5, kTimber);
        k.Disc(306, 236, 3.5, kBrass);
    });
    // Barrels stacked in the corner.
    s.Layer({84, 230, 110, 96}, [](Sketch& k) {
        Barrel(k, 88, 262, 48, 60, kWood);
        Barrel(k, 138, 262, 48, 60, Tone(kWood, -20));
        // The third barrel ends at 232 + 36 = 268, 6 below the tops of the two at 262. Drawing it
        // last makes it sit on them without a gap.
        Barrel(k, 112, 232, 48, 36, kWoodLight);
    });
    // The gamblers' table: candle, cards and dice.
    s.Layer({110, 340, 210, 140}, [](Sketch& k) {
        Stool(k, 112, 414, 40, 44, kWood);
        Stool(k, 276, 414, 40, 44, kWood);
        Table(k, 146, 396, 136, 66, kWood);
        Candle(k, 212, 366, 22);
        k.Box(168, 384, 14, 10, kLinen);
        k.Box(186, 386, 14, 10, kLinen);
        k.Box(172, 386, 5, 5, kRed);
        k.Box(236, 384, 9, 9, 0xFFF0F0E8);
        k.Box(250, 386, 9, 9, 0xFFF0F0E8);
        // Each die is a square of 9, so its pip lies 4.5 from the corner: 236 + 4.5 = 240.5 and
        // 384 + 4.5 = 388.5. Moving a die means moving its pip by the same amount.
        k.Disc(240.5, 388.5, 1.4, kIron);
        k.Disc(254.5, 390.5, 1.4, kIron);
    });
    // The value 110 is nearly twice the 56 used for the tavern's candle, because this candle has
    // to light the room without help from a lantern or a fire.
    s.Glow(212, 362, 110, 0xFFC060, 0x70);
}

void DrawOfficeScene(Scene& s) {
    DrawRoom(s, {{55, 45, 315, 275}, kPlaster, kPlasterShade, kFloor, 0xFF6A4A2C, 8, 2});
    // Panelling below the rail.
    s.Layer({55, 220, 315, 100}, [](Sketch& k) {
        k.Box(55, 222, 315, 98, kWood);
        k.Box(55, 218, 315, 8, kTimber);
        // Six panels fit, from x 65 to 315, each 38 wide with a gap of 12. Furniture drawn later
        // covers parts of them, so the panelling has to stay ahead of the sacks, the crate and the
        // desk.
        for (double x = 65; x < 360; x += 50)
            k.Box(x, 236, 38, 70, Tone(kWood, 18));
    });
    // A window onto the harbour.
    s.Layer({80, 70, 124, 130}, [](Sketch& k) {
        k.Box(82, 72, 120, 122, kTimber);
        k.Box(90, 80, 104, 106, kSky);
        // The water covers the lower part of the sky box, and both end at y 186, so no strip of
        // sky shows beneath it.
        k.Box(90, 150, 104, 36, kWater);
        // Each ship is built around its mast at x. The hull comes last and spans y 146 to 156,
        // hiding the mast's foot at 150 and straddling the waterline. At 112 and 160 the hulls
        // reach from 92 to 182, within the glass at 90 to 194; the glazing bars follow and pass in
        // front.
        for (double x : {112.0, 160.0}) {
            k.Line(x, 90, x, 150, 2.5, kTimber);
            k.Poly({{x - 14, 100}, {x + 14, 100}, {x + 12, 126}, {x - 12, 126}}, kLinen);
            k.Poly({{x - 20, 146}, {x + 22, 146}, {x + 16, 156}, {x - 16, 156}}, 0xFF6C4428);
        }
        k.Box(140, 80, 4, 106, kTimber);
        k.Box(90, 130, 104, 4, kTimber);
        k.Box(76, 192, 132, 7, kTimber);
    });
    // A chart on the wall.
    s.Layer({228, 72, 118, 80}, [](Sketch& k) {
        k.Box(230, 74, 114, 76, 0xFFEEDDB0);
        k.Poly({{238, 90}, {262, 84}, {280, 100}, {270, 124}, {246, 130}, {236, 112}}, 0xFFB8C890);
        k.Poly({{292, 88}, {332, 96}, {336, 132}, {304, 140}, {296, 116}}, 0xFFB8C890);
        // The route ends at two points that lie inside the two land shapes. The discs are drawn
        // after the line to cover its ends.
        k.Line(262, 112, 300, 110, 1.2, kRed);
        k.Disc(262, 112, 2.5, kRed);
        k.Disc(300, 110, 2.5, kRed);
    });
    // Shelves with bales and crates at the right.
    s.Layer({250, 160, 112, 80}, [](Sketch& k) {
        Shelf(k, 252, 200, 108, kTimber);
        // Everything here stands on the shelf at y 200: the crate by 170 + 30, the roll by 186 +
        // 14 and the cloth by 174 + 26. Resizing one means adjusting its y to keep the sum.
        Crate(k, 258, 170, 30, 30, kWoodLight);
        k.Ellipse(306, 186, 14, 14, 0xFFB08A58);
        k.Ellipse(306, 186, 5, 5, Tone(0xFFB08A58, -50));
        k.Box(326, 174, 28, 26, 0xFF7A90B0);
        k.Line(340, 174, 340, 200, 2, 0xFF56688A);
    });
    // Sacks and a crate on the floor.
    s.Layer({60, 264, 80, 60}, [](Sketch& k) {
        // Both sacks end at y 322 although their heights differ. The second starts at x 96, before
        // the first ends at 104, and so overlaps it.
        Sack(k, 64, 270, 40, 52, 0xFFD8C08A);
        Sack(k, 96, 280, 38, 42, 0xFFC8AC78);
    });
    s.Layer({300, 270, 64, 52}, [](Sketch& k) { Crate(k, 304, 274, 56, 46, kWoodLight); });
    // The counting desk with ledger, inkpot, quill and scales.
    s.Layer({90, 300, 250, 170}, [](Sketch& k) {
        k.Box(110, 372, 210, 92, kWood);
        for (double x = 124; x < 310; x += 64)
            k.Box(x, 386, 52, 64, Tone(kWood, 18));
        // The desk top is wider at the front edge (94 to 336) than at the back (100 to 330), which
        // suggests depth. It reaches down to 374, over the top edge of the front at 372, so no
        // seam shows.
        k.Poly({{100, 352}, {330, 352}, {336, 374}, {94, 374}}, kWoodLight);
        k.Poly({{150, 344}, {196, 340}, {200, 362}, {148, 364}}, kLinen);
        k.Poly({{200, 340}, {246, 344}, {248, 364}, {200, 362}}, kLinen);
        // Three ruled lines per page, at y 348, 352 and 356. Each is 1 higher at the end next to
        // the spine, following the pages, whose upper edges climb from 344 to 340 there.
        for (double y = 348; y < 360; y += 4) {
            k.Line(156, y, 192, y - 1, 1, 0xFF8A7A60);
            k.Line(206, y - 1, 242, y, 1, 0xFF8A7A60);
        }
        k.Box(126, 340, 14, 14, 0xFF2A2A34);
        k.Line(134, 342, 152, 314, 2, kLinen);
        Scales(k, 290, 304, 50);
        CoinStack(k, 262, 360, 4);
    });
}

void DrawLenderScene(Scene& s) {
    DrawRoom(s, {{60, 50, 305, 270}, 0xFFE0CCA4, 0xFFC4AC82, Tone(kFloor, -15), 0xFF5A3E26, 8, 2});
    // The tapestry.
    s.Layer({160, 66, 110, 150}, [](Sketch& k) {
        k.Box(158, 66, 114, 6, kTimber);
        k.Box(164, 72, 102, 140, 0xFF8A2A24);
        k.Box(172, 80, 86, 124, 0xFFA83A30);
        // The diamonds are centred at y 110, 146 and 182 and are 28 tall, so they leave gaps of 8
        // and stay within the inner field of 80 to 204.
        for (int i = 0; i < 3; ++i)
            k.Poly(
                {{215, 96.0 + i * 36}, {229, 110.0 + i * 36}, {215, 124.0 + i * 36}, {201, 110.0 + i * 36}},
                kGold);
        for (double x = 168; x < 266; x += 8)
            k.Box(x, 210, 4, 8, kGold);
    });
    // A barred window at the left.
    s.Layer({76, 76, 70, 120}, [](Sketch& k) {
        Window(k, 86, 88, 50, 92, false, kStoneShade, kGlass);
        // The bars come after the window so that they cross the glass: four of them, at x 96 to
        // 126.
        for (double x = 96; x < 136; x += 10)
            k.Line(x, 100, x, 180, 2, kIron);
    });
    // An iron-bound chest, open, full of coin, at the right.
    s.Layer({278, 220, 86, 100}, [](Sketch& k) {
        k.Poly({{286, 232}, {356, 232}, {352, 262}, {290, 262}}, Tone(kWood, -20));
        k.Box(282, 262, 78, 54, kWood);
        k.Box(282, 262, 78, 6, kIron);
        k.Box(282, 308, 78, 6, kIron);
        k.Box(296, 262, 6, 54, kIron);
        k.Box(340, 262, 6, 54, kIron);
        // The coins are drawn after the chest's front so that they bulge over its rim at y 262.
        // The odd ones lie 3 higher and in the plainer gold, which keeps seven equal ellipses from
        // looking like a row.
        for (int i = 0; i < 7; ++i)
            k.Ellipse(290 + i * 10.0, 262 - (i % 2) * 3, 7, 4, i % 2 ? kGold : Tone(kGold, 30));
        k.Box(316, 276, 10, 12, kBrass);
    });
    // The counting table with its green cloth.
    s.Layer({80, 300, 270, 180}, [](Sketch& k) {
        k.Box(100, 380, 10, 90, kTimber);
        k.Box(320, 380, 10, 90, kTimber);
        // The legs start at y 380, behind the cloth, and are covered down to 400 by this top and
        // the hanging edge after it. Both cloth shapes span x 82 to 348 where they meet at y 384,
        // so the fold line is continuous.
        k.Poly({{92, 350}, {338, 350}, {348, 384}, {82, 384}}, 0xFF3E6A44);
        k.Box(82, 384, 266, 16, 0xFF345A3A);
        for (double x = 88; x < 344; x += 12)
            k.Box(x, 398, 6, 6, kGold);
        CoinStack(k, 130, 366, 5);
        CoinStack(k, 152, 370, 3);
        CoinStack(k, 174, 364, 6);
        Scales(k, 300, 312, 52);
        k.Poly({{200, 356}, {250, 356}, {252, 374}, {198, 374}}, kLinen);
        k.Line(225, 356, 225, 374, 1, 0xFF8A7A60);
        Candle(k, 114, 330, 24);
    });
    s.Glow(114, 322, 56, 0xFFD080, 0x58);
}

void DrawMarketHallScene(Scene& s) {
    DrawRoom(s, {{40, 60, 345, 260}, kBrick, Tone(kBrick, -30), kStone, 0xFF5C3E26, 0, 0});
    // Three open arches onto the street, with the houses across it.
    s.Layer({40, 60, 345, 260}, [](Sketch& k) {
        for (int i = 0; i < 3; ++i) {
            // The arches start at x 62, 170 and 278. A stone surround is 102 wide at a pitch of
            // 108, so a pier of 6 remains between neighbours. Surround and opening both end at y
            // 320, the foot of the wall.
            const double x = 62 + i * 108;
            k.Arch(x - 8, 92, 102, 228, false, 0xFFD0C4A8);
            k.Arch(x, 100, 86, 220, false, kSky);
            k.Box(x, 200, 86, 120, 0xFFE8D8B0);
            k.Poly({{x, 200}, {x + 30, 160}, {x + 60, 200}}, 0xFFC85038);
            // The right-hand roof is cut off by an upright edge at x + 86, the side of the
            // opening, so that it does not spill onto the pier.
            k.Poly({{x + 48, 200}, {x + 70, 168}, {x + 86, 190}, {x + 86, 200}}, 0xFF8090B0);
            k.Box(x + 14, 216, 10, 14, 0xFF2E3A4C);
            k.Box(x + 58, 216, 10, 14, 0xFF2E3A4C);
            k.Box(x, 290, 86, 30, 0xFFB8AE98);
        }
        for (double y = 72; y < 320; y += 12)
            k.Line(40, y, 385, y, 1, Tone(kBrick, -40));
    });
    // Roof trusses.
    s.Layer({0, 0, 425, 70}, [](Sketch& k) {
        k.Box(0, 38, 425, 12, kTimber);
        for (double x = 40; x < 420; x += 115)
            k.Line(x, 50, x + 50, 0, 8, kTimber);
    });
    // The hanging scale from the truss.
    s.Layer({190, 46, 50, 120}, [](Sketch& k) {
        // The chain hangs from y 50, the underside of the beam (38 + 12), and runs 2 past the y
        // given to the scales so that the two join.
        k.Line(214, 50, 214, 110, 2, kIron);
        Scales(k, 214, 108, 44);
    });
    // Stalls: barrels at the left, cloth in the middle, grain and apples at the right.
    s.Layer({40, 250, 110, 100}, [](Sketch& k) {
        Barrel(k, 44, 280, 48, 64, kWood);
        Barrel(k, 96, 286, 44, 58, kWoodLight);
        Barrel(k, 70, 252, 42, 34, Tone(kWood, 15));
    });
    s.Layer({140, 270, 150, 130}, [](Sketch& k) {
        Table(k, 146, 330, 138, 60, kWood);
        const uint32_t cloths[] = {kRed, kBlue, 0xFFD8B040, kGreen, 0xFF8A4A8A};
        for (int i = 0; i < 5; ++i) {
            const double x = 154 + i * 25;
            k.Box(x, 292, 22, 34, cloths[i]);
            // The ellipse has half the bolt's width, 11 of 22, and sits on its upper edge, making
            // the flat box look like a standing roll.
            k.Ellipse(x + 11, 292, 11, 4, Tone(cloths[i], 40));
        }
    });
    s.Layer({290, 260, 100, 130}, [](Sketch& k) {
        Sack(k, 296, 290, 44, 60, 0xFFD8C08A);
        Sack(k, 336, 300, 42, 50, 0xFFC8AC78);
        Crate(k, 310, 340, 60, 40, kWoodLight);
        // The apples form two rows of three through integer division: i = 4 gives column 1, row 1,
        // so x 336 and y 328. As a row holds an odd number, the colours alternate upwards as well
        // as sideways.
        for (int i = 0; i < 6; ++i)
            k.Disc(320 + (i % 3) * 16.0, 334 - (i / 3) * 6.0, 6, i % 2 ? 0xFFC03A2A : 0xFFB0C040);
        k.Ellipse(318, 290, 12, 5, 0xFFF0E2A8);
    });
    // Two buyers in front.
    s.Layer({110, 380, 200, 120}, [](Sketch& k) {
        Person(k, 140, 384, 110, kBlue, 0xFF3A2A1A);
        Person(k, 280, 392, 104, 0xFF8A3A2A, 0);
        Sack(k, 300, 440, 26, 34, 0xFFD8C08A);
    });
}

// This scene is outdoors, so it paints its own backdrop instead of calling DrawRoom. The order
// runs from sky, water and shore to the far town, then the hull, the crane and the foreground.
void DrawShipyardScene(Scene& s) {
    const double W = s.Width(), H = s.Height();
    s.Wash({0, 0, s.Width(), s.Height()}, [&](Sketch& k) {
        // The sky's weight towards kSky goes from 0 to 240 of 256 over 13 bands. They end at y
        // 260, and the water from 248 covers the lower part of the last one.
        for (int band = 0; band < 13; ++band)
            k.Box(0, band * 20, W, 20, MixArgb(0xFF8CB4DC, kSky, band * 20));
        k.Box(0, 248, W, 80, kWater);
        for (double y = 262; y < 320; y += 14)
            for (double x = 10 + std::fmod(y, 28.0); x < W; x += 56)
                k.Line(x, y, x + 18, y, 1.5, 0xFF9CC0E0);
        k.Poly({{0, 330}, {W, 290}, {W, H}, {0, H}}, 0xFFD8C090);
        // The slipway's timbers running into the water.
        for (int i = 0; i < 8; ++i) {
            const double y = 318 + i * 24;
            // Each timber rises 40 from left to right, the same slope as the shore's edge from 330
            // to 290, so they run parallel to it.
            k.Line(0, y + 30, W, y - 10, 3, 0xFFB8A070);
        }
    });
    // The town across the water.
    s.Layer(
        {0, 180, 425, 72},
        [](Sketch& k) {
            const uint32_t far = 0xFF8A98AE;
            k.Box(0, 226, 425, 24, far);
            double x = 0;
            // The row ends by distance, not by count. Widths alternate between 26 and 33 and
            // heights vary from 18 to 33, by arithmetic on i, so the skyline is the same on each
            // draw. Fourteen houses reach x 413, and the fifteenth runs past the edge at 425.
            for (int i = 0; x < 425; ++i) {
                const double w = 26 + (i * 7) % 14, h = 18 + (i * 11) % 16;
                const uint32_t wall = i % 2 ? far : Tone(far, 24);
                k.Box(x, 226 - h, w, h, wall);
                k.Poly({{x - 1, 226 - h}, {x + w / 2, 226 - h - 14}, {x + w + 1, 226 - h}},
                       Tone(0xFF9A6A5A, i % 3 * 16));
                k.Box(x + w / 2 - 3, 230 - h, 6, 6, 0xFF5A6478);
                x += w;
            }
            k.Box(300, 186, 12, 40, far);
            k.Poly({{296, 188}, {306, 160}, {316, 188}}, far);
        },
        false);
    // The hull on the stocks: the lower strakes planked, the ribs standing above them up to
    // the sheer line, stem and stern post at the ends.
    s.Layer({60, 110, 330, 230}, [](Sketch& k) {
        for (double x = 118; x < 340; x += 44)
            k.Box(x, 296, 14, 38, kTimber);
        // y grows downwards, so adding the sine makes the sheer dip amidships: 172 at x 80, 188.4
        // at 220 and 160.8 at 360. The last term lifts the right end 11.2 above the left.
        const auto sheer = [](double x) {
            return 172 + 22 * std::sin((x - 80) / 280 * 3.14159) - 0.04 * (x - 80);
        };
        // The cube keeps the bottom flat in the middle and curves it up at the ends: 296 at x 220,
        // 288.5 at 150 and 236 at 80. Without abs the left half would yield a negative cube and
        // drop instead of rising.
        const auto bottom = [](double x) {
            const double t = (x - 80) / 280;
            return 296 - 60 * std::pow(std::abs(2 * t - 1), 3);
        };
        Pts hull;
        for (double x = 80; x <= 360; x += 10)
            hull.push_back({x, bottom(x)});
        // The top edge is walked from right to left so that the outline closes as a ring; running
        // left to right again would make the polygon cross itself.
        for (double x = 360; x >= 80; x -= 10)
            hull.push_back({x, sheer(x) + 62});
        k.Poly(hull, kWood);
        for (int j = 1; j < 4; ++j) {
            Pts strake;
            for (double x = 84; x <= 356; x += 8) {
                const double t = j / 4.0;
                // t moves the seam from the bottom (0) to the upper edge of the planking (1). At x
                // 220 these are 296 and 250.4, so the middle seam lies at 273.2. The seams follow
                // any change to either curve.
                strake.push_back({x, bottom(x) + (sheer(x) + 62 - bottom(x)) * t});
            }
            for (size_t i = 1; i < strake.size(); ++i)
                k.Line(strake[i - 1].first, strake[i - 1].second, strake[i].first, strake[i].second, 1.4,
                       Tone(kWood, -45));
        }
        for (int i = 0; i < 12; ++i) {
            const double x = 96 + i * 23;
            // A rib starts 2 below the planking's upper edge so that its foot overlaps the wood.
            // Its head leans away from the middle at x 220, by about 5 for the outermost ribs.
            k.Line(x, sheer(x) + 64, x + (x - 220) * 0.04, sheer(x), 5, kWoodLight);
        }
        Pts rail;
        for (double x = 80; x <= 360; x += 10)
            rail.push_back({x, sheer(x)});
        // The rail follows the same sheer function as the rib heads and is drawn after them, so it
        // caps them without a gap.
        for (size_t i = 1; i < rail.size(); ++i)
            k.Line(rail[i - 1].first, rail[i - 1].second, rail[i].first, rail[i].second, 4, kTimber);
        k.Poly({{70, 300}, {362, 300}, {366, 310}, {66, 310}}, kTimber);
        k.Line(356, 240, 376, 140, 8, kTimber);
        k.Line(82, 260, 74, 150, 8, kTimber);
        k.Line(340, 300, 366, 200, 7, kTimber);
        k.Line(96, 300, 80, 220, 7, kTimber);
    });
    // The treadwheel crane at the left.
    s.Layer({0, 40, 130, 300}, [](Sketch& k) {
        k.Line(20, 330, 60, 60, 9, kTimber);
        k.Line(100, 330, 60, 60, 9, kTimber);
        k.Line(60, 64, 128, 96, 7, kTimber);
        k.Line(124, 96, 124, 200, 1.5, kIron);
        k.Box(118, 200, 12, 10, kIron);
        k.Disc(60, 260, 38, kWood);
        k.Disc(60, 260, 30, 0x00000000);
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159 / 4;
            // The spokes are 32 long, so they end inside the wheel's outer radius of 38. The hub
            // is drawn afterwards to hide where they meet.
            k.Line(60, 260, 60 + 32 * std::cos(a), 260 + 32 * std::sin(a), 3, kWoodLight);
        }
        k.Disc(60, 260, 5, kIron);
    });
    // Timber and a sawhorse in front, and a shipwright.
    s.Layer({220, 380, 190, 110}, [](Sketch& k) {
        // Each layer of timber is 14 higher, starts 6 further right and is 12 shorter, so the pile
        // narrows evenly on both sides. The fourth runs from x 254 to 378. The end discs below
        // repeat the 6 and 14 steps and have to match.
        for (int i = 0; i < 4; ++i)
            k.Box(236 + i * 6.0, 450 - i * 14.0, 160 - i * 12.0, 14, i % 2 ? kWoodLight : kWood);
        for (int i = 0; i < 4; ++i)
            k.Disc(236 + i * 6.0, 457 - i * 14.0, 7, Tone(kWoodLight, 30));
    });
    s.Layer({40, 320, 170, 170}, [](Sketch& k) {
        k.Line(60, 480, 80, 430, 4, kTimber);
        k.Line(100, 480, 80, 430, 4, kTimber);
        k.Line(150, 480, 170, 430, 4, kTimber);
        k.Line(190, 480, 170, 430, 4, kTimber);
        // The beam covers y 424 to 436 and hides the joints at y 430, where each pair of legs
        // meets.
        k.Box(50, 424, 150, 12, kWoodLight);
        k.Disc(50, 430, 6, Tone(kWoodLight, 30));
        Person(k, 130, 330, 100, 0xFF5A6A8A, 0xFF8A6038);
    });
}

}  // namespace scenes
