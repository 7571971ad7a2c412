// The scenes of the town's public buildings: the church, the guild hall, the town hall, the
// bath house and the weapon smith.
#include <cmath>

#include "BuildingScenes.h"

using namespace scene;
using namespace scenes::colour;

namespace scenes {

namespace {

// x and y are the top left of the back post and h is the full height; the width stays about 36
// whatever h is. The seat lies at 45 percent of h: with y = 350 and h = 100 it is at 395, and the
// front leg runs from there to 450. The back is at the left for each chair.
void Chair(Sketch& k, double x, double y, double h, uint32_t wood, uint32_t cushion) {
    k.Box(x, y, 6, h, wood);
    k.Box(x + 30, y + h * 0.45, 5, h * 0.55, wood);
    k.Box(x + 2, y + h * 0.45, 34, 6, Tone(wood, 20));
    k.Box(x + 4, y + 6, 4, h * 0.4, cushion);
    k.Box(x + 6, y + h * 0.45 - 4, 28, 5, cushion);
}

// A shield with a simple sign: a cog's hull and sail.
void GuildShield(Sketch& k, double cx, double y, double w, uint32_t field) {
    // All measures scale with w, and the tip lies 1.15 w below y. At w = 58 and y = 70 that is
    // about 137, which clears the mantel at 150 in the guild hall.
    k.Poly({{cx - w / 2, y},
            {cx + w / 2, y},
            {cx + w / 2, y + w * 0.6},
            {cx, y + w * 1.15},
            {cx - w / 2, y + w * 0.6}},
           field);
    k.Poly({{cx - w * 0.3, y + w * 0.62},
            {cx + w * 0.3, y + w * 0.62},
            {cx + w * 0.2, y + w * 0.78},
            {cx - w * 0.2, y + w * 0.78}},
           kGold);
    // The mast ends at 0.62 w, just where the hull begins. The sail is drawn after it and hides
    // its middle.
    k.Box(cx - 1.5, y + w * 0.18, 3, w * 0.44, kGold);
    k.Poly({{cx - w * 0.2, y + w * 0.2},
            {cx + w * 0.2, y + w * 0.2},
            {cx + w * 0.17, y + w * 0.5},
            {cx - w * 0.17, y + w * 0.5}},
           kLinen);
}

// Two puffs, the second smaller, fainter and up to the right: for r = 30 at (130, 320) it sits at
// (154, 299) with radius 21.
void Steam(Scene& s, double x, double y, double r) {
    s.Glow(x, y, r, 0xFFFFFF, 0xC0);
    s.Glow(x + r * 0.8, y - r * 0.7, r * 0.7, 0xFFFFFF, 0x90);
}

}  // namespace

// Scenes are built from back to front, so a later layer covers an earlier one and the order of the
// blocks matters. Shapes use the scene's own coordinates, not ones relative to their layer's
// rectangle.
void DrawChurchScene(Scene& s) {
    DrawRoom(s, {{95, 30, 235, 300}, 0xFFD8D0BE, kStone, 0xFFBCB4A2, 0xFF8A8272, 0, 0});
    // Vault ribs over the nave.
    s.Layer({0, 0, 425, 40}, [](Sketch& k) {
        // Five ribs fan out from the back wall's top edge to the picture's: 235 / 4 = 58.75 apart
        // at the wall and 425 / 4 = 106.25 at the top. The middle one is upright at 212.5 and the
        // last runs from 330 to 425.
        for (int i = 0; i < 5; ++i)
            k.Line(95 + i * 58.75, 30, i * 106.25, 0, 5, kStoneShade);
    });
    // Three pointed windows with coloured glass.
    s.Layer({110, 44, 206, 200}, [](Sketch& k) {
        // The three arrays go together by window index; the middle window is wider and starts
        // higher, but all end at y = 228.
        const double xs[] = {120, 186, 268};
        const double ws[] = {38, 54, 38};
        const double ys[] = {80, 52, 80};
        const uint32_t panes[] = {kBlue, kRed, 0xFFD8B040, kGreen};
        for (int w = 0; w < 3; ++w) {
            const double x = xs[w], width = ws[w], y = ys[w], h = 228 - y;
            k.Arch(x - 5, y - 5, width + 10, h + 5, true, kStoneShade);
            k.Arch(x, y, width, h, true, kBlue);
            for (int row = 0; row < 6; ++row)
                for (int col = 0; col < 2; ++col) {
                    // Panes start 0.8 of the width below the top, leaving the arch to the round
                    // pane. For a side window that is 80 + 30.4 = 110.4, with rows (148 - 30.4) /
                    // 6 = 19.6 high. The colour index moves by one per row and column, so touching
                    // panes differ.
                    const double py = y + width * 0.8 + row * (h - width * 0.8) / 6;
                    k.Box(x + col * width / 2 + 2, py + 2, width / 2 - 4, (h - width * 0.8) / 6 - 4,
                          panes[(row + col + w) % 4]);
                }
            k.Disc(x + width / 2, y + width * 0.45, width * 0.22, 0xFFD8B040);
            k.Box(x + width / 2 - 1.5, y, 3, h, kIron);
        }
    });
    // Light falling from the windows.
    s.Wash({90, 60, 250, 300}, [](Sketch& k) {
        // Alpha 0x28 tints by about 16 percent. It comes before the altar, which therefore keeps
        // its own colours.
        k.Poly({{186, 120}, {240, 120}, {290, 350}, {150, 350}}, 0x28FFF4D0);
    });
    // The altar with its cloth, candles and cross.
    s.Layer({150, 200, 130, 132}, [](Sketch& k) {
        // The parts are stacked by their edges: the cloth's top at 258 is where the cross ends
        // (206 + 52) and where the candles stand (236 + 22). Move one and the others have to
        // follow.
        k.Box(164, 270, 102, 60, kStone);
        k.Box(156, 262, 118, 12, Tone(kStone, 20));
        k.Box(176, 258, 78, 46, kLinen);
        k.Box(176, 296, 78, 6, kGold);
        k.Box(211, 206, 8, 52, kGold);
        k.Box(198, 220, 34, 7, kGold);
        Candle(k, 184, 236, 22);
        Candle(k, 246, 236, 22);
    });
    // Pillars at both sides.
    s.Layer({0, 0, 80, 510}, [](Sketch& k) {
        k.Box(22, 0, 40, 510, kStone);
        k.Box(22, 0, 10, 510, Tone(kStone, 25));
        k.Box(16, 470, 52, 40, kStoneShade);
    });
    // The left pillar's shapes moved right by 341; the light strip stays on the left edge, so both
    // are lit from the same side.
    s.Layer({345, 0, 80, 510}, [](Sketch& k) {
        k.Box(363, 0, 40, 510, kStone);
        k.Box(363, 0, 10, 510, Tone(kStone, 25));
        k.Box(357, 470, 52, 40, kStoneShade);
    });
    // Pews either side of the aisle.
    s.Layer({70, 340, 290, 170}, [](Sketch& k) {
        for (int row = 0; row < 4; ++row) {
            // Nearer rows move outwards by 10 on each side, which gives the depth: the aisle is 54
            // wide in row 0 (186 to 240) and 114 in row 3 (156 to 270).
            const double y = 352 + row * 40, grow = row * 10;
            k.Box(86 - grow, y, 100, 12, kWood);
            k.Box(86 - grow, y + 12, 100, 16, Tone(kWood, -25));
            k.Box(240 + grow, y, 100, 12, kWood);
            k.Box(240 + grow, y + 12, 100, 16, Tone(kWood, -25));
        }
    });
}

void DrawGuildHallScene(Scene& s) {
    DrawRoom(s, {{60, 40, 305, 280}, kPlaster, kPlasterShade, Tone(kFloor, -10), 0xFF5A3E26, 9, 3});
    s.Layer({60, 220, 305, 100}, [](Sketch& k) {
        // The panelling ends at 222 + 98 = 320, the bottom of the back wall, so it meets the
        // floor. The fireplace drawn later hides its middle.
        k.Box(60, 222, 305, 98, kWood);
        k.Box(60, 216, 305, 8, kTimber);
        for (double x = 70; x < 355; x += 48)
            k.Box(x, 236, 36, 72, Tone(kWood, 18));
    });
    // Banners of the guild's trades.
    s.Layer({70, 56, 290, 140}, [](Sketch& k) {
        // Both pairs mirror about x = 212: 80 with 344 on the outside, 140 with 284 on the inside.
        Banner(k, 80, 64, 44, 110, kRed, kGold);
        Banner(k, 300, 64, 44, 110, kBlue, kGold);
        Banner(k, 140, 64, 34, 80, kGreen, kLinen);
        Banner(k, 250, 64, 34, 80, 0xFF8A4A8A, kLinen);
    });
    // The great fireplace with the guild's shield above it.
    s.Layer({160, 56, 106, 266}, [](Sketch& k) {
        GuildShield(k, 213, 70, 58, kBlue);
        k.Box(164, 150, 98, 14, kStoneShade);
        k.Box(170, 164, 86, 156, kStone);
        // The dark opening ends at 320 like the stone round it, and has to come before the flames,
        // which would vanish behind it.
        k.Arch(186, 226, 54, 94, false, 0xFF2A1C14);
        Flame(k, 204, 280, 20, 34);
        Flame(k, 222, 286, 16, 26);
    });
    // The chandelier.
    s.Layer({150, 0, 130, 110}, [](Sketch& k) {
        k.Line(214, 0, 214, 70, 2, kIron);
        k.Ellipse(214, 84, 52, 9, kIron);
        k.Ellipse(214, 84, 44, 5, 0x00000000);
        // The candles sit 18 and 44 to either side of the chain at x = 214.
        for (double x : {170.0, 196.0, 232.0, 258.0})
            Candle(k, x, 66, 16);
    });
    // The long table with chairs.
    s.Layer({50, 340, 330, 150}, [](Sketch& k) {
        Chair(k, 70, 350, 100, kTimber, kRed);
        Chair(k, 320, 350, 100, kTimber, kRed);
        // The table fills the space between the chairs, which end at 106 and begin at 320. The
        // things on it end between 394 and 398, just above the table's y of 400, so they move with
        // it.
        Table(k, 108, 400, 212, 76, kWood);
        k.Poly({{140, 388}, {180, 388}, {182, 398}, {138, 398}}, kLinen);
        Tankard(k, 220, 376, 18);
        Candle(k, 272, 374, 22);
        k.Box(186, 384, 18, 10, 0xFF3A2A1A);
    });
}

void DrawTownHallScene(Scene& s) {
    DrawRoom(s, {{50, 36, 325, 284}, 0xFFE8DCC0, kPlasterShade, Tone(kFloor, -10), 0xFF5A3E26, 10, 3});
    s.Layer({50, 230, 325, 90}, [](Sketch& k) {
        k.Box(50, 232, 325, 88, 0xFF6A4428);
        k.Box(50, 226, 325, 8, kTimber);
        // Eight panels, from x = 58 to 338; the last ends at 368, inside the wall's edge at 375.
        for (double x = 58; x < 366; x += 40)
            k.Box(x, 244, 30, 64, 0xFF7A5432);
    });
    // Three tall windows with leaded glass.
    s.Layer({60, 50, 310, 170}, [](Sketch& k) {
        for (double x : {76.0, 312.0})
            Window(k, x, 64, 40, 140, false, kStoneShade, kGlass);
        // The middle window ends at 116 to leave room for the banner's rail at 128, while the side
        // ones run down to 204.
        Window(k, 190, 56, 48, 60, false, kStoneShade, kGlass);
    });
    // The town's banner and its arms over the mayor's chair.
    s.Layer({150, 120, 130, 110}, [](Sketch& k) {
        k.Box(150, 128, 130, 6, kTimber);
        k.Poly({{156, 134}, {274, 134}, {274, 200}, {156, 200}}, kRed);
        // The town's sign: a gate tower in gold.
        k.Box(196, 152, 38, 40, kGold);
        // Four battlements, 6 wide with gaps of 4, from 196 to 232 on a tower that ends at 234.
        for (double x = 196; x < 234; x += 10)
            k.Box(x, 146, 6, 8, kGold);
        // Gate and window use the banner's red, so they look like holes in the gold tower; another
        // banner colour means changing these too.
        k.Arch(207, 168, 16, 24, false, kRed);
        k.Box(212, 156, 6, 7, kRed);
        // The lower edge: points at 200 alternate with points at 214, which leaves three tips at x
        // = 176, 215 and 254. The middle one goes behind the chair, which is drawn later.
        k.Poly({{156, 200}, {176, 214}, {196, 200}, {215, 214}, {234, 200}, {254, 214}, {274, 200}}, kRed);
    });
    // The dais with the mayor's high chair.
    s.Layer({140, 200, 150, 130}, [](Sketch& k) {
        k.Box(144, 300, 142, 20, kWood);
        k.Box(150, 292, 130, 10, kWoodLight);
        k.Box(190, 210, 50, 86, kTimber);
        k.Arch(196, 216, 38, 44, false, kRed);
        k.Box(186, 256, 58, 12, kWoodLight);
        k.Box(188, 268, 8, 26, kTimber);
        k.Box(234, 268, 8, 26, kTimber);
        k.Disc(190, 210, 5, kGold);
        k.Disc(240, 210, 5, kGold);
    });
    // The council table: green cloth, papers, the seal and an inkwell; chairs at the ends.
    s.Layer({40, 330, 350, 160}, [](Sketch& k) {
        Chair(k, 52, 356, 96, kTimber, kGreen);
        Chair(k, 338, 356, 96, kTimber, kGreen);
        // The legs come before the cloth so that its hanging edge, 410 to 424, covers their tops.
        k.Box(100, 410, 10, 66, kTimber);
        k.Box(316, 410, 10, 66, kTimber);
        // The top is 234 wide at the back and 254 at the front, which makes it look seen from
        // above. Its front corners reach 2 pixels over the chairs.
        k.Poly({{96, 380}, {330, 380}, {340, 410}, {86, 410}}, 0xFF3E6A44);
        k.Box(86, 410, 254, 14, 0xFF345A3A);
        k.Poly({{130, 386}, {170, 384}, {174, 402}, {128, 404}}, kLinen);
        k.Poly({{180, 388}, {214, 386}, {216, 404}, {178, 404}}, kLinen);
        k.Disc(204, 398, 6, kRed);
        k.Box(262, 386, 14, 12, 0xFF2A2A34);
        k.Line(270, 388, 286, 364, 2, kLinen);
        k.Poly({{236, 390}, {252, 388}, {254, 400}, {234, 402}}, kGold);
    });
}

void DrawBathHouseScene(Scene& s) {
    const uint32_t tile = 0xFFD8E0DC;
    DrawRoom(s, {{60, 50, 305, 260}, tile, 0xFFB8C4C0, 0xFF9AA6A8, 0xFF6A4A2C, 0, 3});
    // Tiles on the back wall.
    s.Layer(
        {60, 50, 305, 260},
        [&](Sketch& k) {
            for (double y = 70; y < 310; y += 20)
                k.Line(60, y, 365, y, 1, Tone(tile, -40));
            for (double y = 50; y < 310; y += 20)
                for (double x = 60 + (int(y / 20) % 2) * 10; x < 365; x += 20)
                    k.Line(x, y, x, y + 20, 1, Tone(tile, -40));
            // Drawn after the joints so that the band runs unbroken.
            k.Box(60, 140, 305, 10, 0xFF5A8AA0);
        },
        false);
    // The stove with hot stones at the left.
    s.Layer({70, 150, 96, 162}, [](Sketch& k) {
        k.Box(78, 190, 82, 120, kBrick);
        for (double y = 200; y < 310; y += 12)
            k.Line(78, y, 160, y, 1, Tone(kBrick, -40));
        k.Box(72, 180, 94, 12, kStoneShade);
        k.Arch(98, 250, 42, 60, false, 0xFF2A1C14);
        Flame(k, 119, 276, 18, 30);
        // Stones stand 15 apart with radius 9, so they overlap; the odd ones are raised by 4 and
        // darker to tell them apart.
        for (int i = 0; i < 5; ++i)
            k.Disc(90 + i * 15.0, 176 - (i % 2) * 4, 9, i % 2 ? 0xFF7A746A : 0xFF8A847A);
        k.Box(110, 152, 18, 20, 0x00000000);
    });
    // Towels on a rail and a bench along the wall.
    s.Layer({190, 90, 170, 140}, [](Sketch& k) {
        k.Box(196, 100, 156, 5, kWood);
        const uint32_t cloths[] = {kLinen, 0xFFE8D0C0, kLinen, 0xFFC8D8E8};
        for (int i = 0; i < 4; ++i) {
            const double x = 204 + i * 36;
            // Towels start at 103, inside the rail's 100 to 105, so they seem to hang over it.
            // They are 28 wide in steps of 36, the last ending at 340 before the rail's end at
            // 352.
            k.Box(x, 103, 28, 66, cloths[i]);
            k.Box(x, 150, 28, 5, i % 2 ? kBlue : kRed);
        }
        k.Box(190, 208, 170, 10, kWoodLight);
        k.Box(198, 218, 8, 12, kWood);
        k.Box(344, 218, 8, 12, kWood);
    });
    s.Layer({280, 170, 80, 80}, [](Sketch& k) {
        k.Poly({{300, 240}, {336, 240}, {332, 212}, {304, 212}}, kWood);
        k.Ellipse(318, 212, 14, 4, kWater);
        k.Line(304, 212, 318, 192, 2, kIron);
        k.Line(332, 212, 318, 192, 2, kIron);
    });
    // Two wooden tubs, one with a bather.
    const auto tub = [&](double cx, double top, double rx, bool bather) {
        // The area follows from the tub: 70 above the rim holds the bather's hair, which reaches
        // 41 up, and the 90 below hold the tub's 74. For the first tub it is {66, 290, 148, 160}.
        s.Layer({int(cx - rx) - 4, int(top) - 70, int(rx * 2) + 8, 160}, [&](Sketch& k) {
            if (bather) {
                // The head above the rim; the shoulders follow in the water.
                k.Disc(cx, top - 24, 15, 0xFFE8C8A0);
                k.Poly({{cx - 15, top - 24},
                        {cx - 12, top - 36},
                        {cx, top - 41},
                        {cx + 12, top - 36},
                        {cx + 15, top - 24},
                        {cx + 9, top - 30},
                        {cx - 9, top - 30}},
                       0xFF6A4428);
                k.Disc(cx - 5, top - 22, 1.6, 0xFF2A2018);
                k.Disc(cx + 5, top - 22, 1.6, 0xFF2A2018);
            }
            k.Poly({{cx - rx, top}, {cx + rx, top}, {cx + rx * 0.88, top + 74}, {cx - rx * 0.88, top + 74}},
                   kWood);
            // Staves divide the rim and the narrower bottom in the same ratio, so they lean with
            // the sides: for cx = 140 and rx = 70 the first runs from x = 93.3 to 98.9. The 1.76
            // is twice the 0.88 of the outline, and these must change together.
            for (int i = 1; i < 6; ++i) {
                const double t = i / 6.0;
                k.Line(cx - rx + 2 * rx * t, top, cx - rx * 0.88 + 1.76 * rx * t, top + 74, 1.2,
                       Tone(kWood, -40));
            }
            k.Box(cx - rx, top + 16, rx * 2, 6, kIron);
            k.Box(cx - rx * 0.93, top + 54, rx * 1.86, 6, kIron);
            k.Ellipse(cx, top, rx, 12, Tone(kWood, 25));
            k.Ellipse(cx, top + 2, rx - 8, 8, kWater);
            if (bather) {
                // The shoulders come after the water, which would hide them, and a lighter streak
                // over them makes the bather sit in it.
                k.Ellipse(cx, top - 1, 26, 7, 0xFFE8C8A0);
                k.Ellipse(cx, top + 5, 34, 3, Tone(kWater, 40));
            }
        });
    };
    tub(140, 360, 70, true);
    tub(312, 380, 58, false);
    // Steam comes last so that it drifts over tubs and stove; the third cloud belongs to the hot
    // stones at the left.
    Steam(s, 130, 320, 30);
    Steam(s, 300, 340, 26);
    Steam(s, 120, 160, 24);
}

void DrawSmithyScene(Scene& s) {
    DrawRoom(s, {{60, 50, 305, 270}, 0xFFB8AE9C, 0xFF9C9282, 0xFF8A8070, 0xFF4A3626, 0, 2});
    // Stone courses of the walls.
    s.Layer(
        {60, 50, 305, 270},
        [](Sketch& k) {
            for (double y = 74; y < 320; y += 24)
                k.Line(60, y, 365, y, 1, 0xFF8A8070);
            // Courses are 24 high and stones 44 wide, with every other course moved by 22: 50 / 24
            // = 2 gives none, 74 / 24 = 3 gives the shift.
            for (double y = 50; y < 320; y += 24)
                for (double x = 60 + (int(y / 24) % 2) * 22; x < 365; x += 44)
                    k.Line(x, y, x, y + 24, 1, 0xFF8A8070);
        },
        false);
    // The forge with its hood and bellows.
    s.Glow(132, 220, 120, 0xFF9040, 0x80);
    s.Layer({66, 40, 150, 282}, [](Sketch& k) {
        k.Poly({{108, 40}, {150, 40}, {150, 120}, {190, 176}, {70, 176}, {108, 120}}, 0xFF6A6460);
        k.Box(72, 176, 116, 10, kIron);
        k.Box(78, 230, 108, 90, kBrick);
        for (double y = 242; y < 320; y += 12)
            k.Line(78, y, 186, y, 1, Tone(kBrick, -40));
        k.Box(70, 222, 124, 12, kStoneShade);
        k.Ellipse(132, 222, 44, 8, 0xFF3A2A20);
        // Coals go over the dark bed, 13 apart with radius 6, the odd ones 3 higher and redder.
        for (int i = 0; i < 6; ++i)
            k.Disc(100 + i * 13.0, 220 - (i % 2) * 3, 6, i % 2 ? 0xFFF06A30 : 0xFFFFB040);
        Flame(k, 132, 190, 26, 30);
        // The bellows are 20 high at the hearth's side and 44 at the far end, so they taper
        // towards the fire.
        k.Poly({{188, 262}, {214, 248}, {216, 292}, {190, 282}}, 0xFF6A4428);
        k.Line(214, 270, 206, 240, 3, kTimber);
    });
    // The rack of weapons on the back wall.
    s.Layer({226, 70, 136, 160}, [](Sketch& k) {
        k.Box(230, 76, 128, 8, kTimber);
        k.Box(230, 176, 128, 8, kTimber);
        for (int i = 0; i < 4; ++i) {
            const double x = 246 + i * 22;
            // Blades point upwards. Guard and grip are drawn after the blade to cover its lower
            // end, and with guards 18 wide in steps of 22, 4 pixels stay free between swords.
            k.Box(x - 2, 88, 4, 80, 0xFFC8CCD4);
            k.Box(x - 9, 148, 18, 4, kBrass);
            k.Box(x - 2, 152, 4, 18, kTimber);
            k.Poly({{x - 2, 88}, {x + 2, 88}, {x, 80}}, 0xFFC8CCD4);
        }
        k.Poly({{330, 92}, {352, 92}, {352, 128}, {341, 148}, {330, 128}}, kRed);
        k.Box(339, 92, 4, 54, kGold);
        k.Box(236, 190, 100, 4, kTimber);
        k.Line(248, 208, 320, 208, 3, kTimber);
        k.Poly({{284, 194}, {290, 194}, {290, 226}, {284, 226}}, kTimber);
        k.Line(252, 200, 252, 216, 2, kIron);
        k.Line(316, 200, 316, 216, 2, kIron);
    });
    // Anvil on its block with hammer and a glowing bar; the quench tub.
    s.Layer({120, 330, 200, 150}, [](Sketch& k) {
        k.Box(176, 410, 64, 66, 0xFF6A4428);
        // The block's top must come before the anvil, whose foot ends at 408 and so stands inside
        // this ellipse.
        k.Ellipse(208, 410, 32, 7, 0xFF8A6038);
        k.Poly({{160, 372},
                {252, 372},
                {266, 362},
                {252, 384},
                {232, 384},
                {228, 408},
                {188, 408},
                {184, 384},
                {160, 384}},
               0xFF3E3E44);
        k.Box(160, 370, 92, 4, 0xFF6A6A72);
        k.Line(186, 366, 240, 360, 4, 0xFFFF8A30);
        k.Line(150, 352, 196, 368, 4, kTimber);
        // The hammer's head covers the end of its handle at (196, 368).
        k.Box(192, 360, 16, 12, kIron);
    });
    s.Layer({290, 380, 100, 100}, [](Sketch& k) {
        Barrel(k, 300, 404, 70, 70, kWood);
        // Centred on the barrel at 300 + 35 and drawn after it, so that the water shows at the
        // rim.
        k.Ellipse(335, 404, 34, 7, 0xFF2E4E6A);
    });
    s.Layer({30, 360, 90, 120}, [](Sketch& k) {
        k.Disc(72, 400, 34, kStoneShade);
        k.Disc(72, 400, 8, kIron);
        // Both legs start inside the stone, mirrored about its centre at x = 72, and are drawn
        // over it.
        k.Line(40, 470, 60, 420, 5, kTimber);
        k.Line(104, 470, 84, 420, 5, kTimber);
    });
}

}  // namespace scenes
