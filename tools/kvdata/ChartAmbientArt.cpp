/*
 * Draws looping animations, map marks and a date box as small 32-bit pictures, averages the 8-bit
 * chart down or up to another size, and writes the ini sections that play the animations. A
 * picture is returned as a texture id, file name, canvas and frame rectangles, and a frame number
 * means the same cell when it is drawn and when it is listed. The Family constants tie the ambient
 * sheet together: the drawing pass places frames by them and the ini pass refers to frames by
 * them. Nothing is kept between calls, and the ini writers stop at the first write that fails.
 */
#include "ChartAmbientArt.h"

#include <algorithm>
#include <cmath>

#include "ChartLayout.h"

namespace {

// The top byte is alpha, so this is fully transparent; sheets start with it and unused cells keep
// it.
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kCloud = 0xE0404654;
constexpr uint32_t kCloudLight = 0xE06A7080;
constexpr uint32_t kRain = 0xB0A0B4D0;
constexpr uint32_t kLightning = 0xFFFFF0A0;
constexpr uint32_t kMist = 0x70E8EEF2;
constexpr uint32_t kIce = 0xFFF4FAFF;
constexpr uint32_t kIceShade = 0xFFA8C8E0;
constexpr uint32_t kFoam = 0xD0FFFFFF;
constexpr uint32_t kWhale = 0xFF38404C;
constexpr uint32_t kFish = 0xFFC0D0D8;
constexpr uint32_t kBird = 0xFFF0F0F0;
constexpr uint32_t kWood = 0xFF6A4A2A;
constexpr uint32_t kSail = 0xFFEDE4CC;
constexpr uint32_t kStone = 0xFF9A9488;
constexpr uint32_t kBeam = 0xC0FFF2A0;

constexpr int kCell = 24;
constexpr int kSheetColumns = 8;

// Frames of a sheet in rows of `columns`, each w x h.
std::vector<Rect> Grid(int frames, int columns, int w, int h) {
    std::vector<Rect> rects;
    // With 8 columns of 24 x 24, frame 9 gives column 1, row 1, so (24, 24). The drawing loops
    // place frames by the same formula; if columns or sizes differ between the two, the rectangles
    // cut across frames.
    for (int f = 0; f < frames; ++f)
        rects.push_back({(f % columns) * w, (f / columns) * h, w, h});
    return rects;
}

// Angles are in whole turns, so frame f of an n-frame loop can pass f / n and the step from the
// last frame back to the first is as smooth as the others.
double Sin(double turns) { return std::sin(turns * 6.283185307179586); }
double Cos(double turns) { return std::cos(turns * 6.283185307179586); }

// A storm: a cloud turning, rain below and now and then a flash.
void DrawStormFrame(Canvas32& c, Rect r, int f) {
    // One full turn over the 48 frames. The rain and flash below repeat every 3, 4 and 12 frames,
    // which divide 48, so they join up at the loop's end as well.
    const double phase = f / 48.0;
    for (int k = 0; k < 5; ++k) {
        const double a = phase + k / 5.0;
        // Five puffs ride a flat ellipse. With a radius of at most 9 they span about x 5..43 and y
        // 1..27 of the 48 x 40 frame; the primitives know nothing of frames, so a wider orbit
        // would spill into the neighbouring one.
        const Point p{r.x + 24 + int(std::lround(10 * Cos(a))), r.y + 14 + int(std::lround(4 * Sin(a)))};
        FillCircle(c, p, 9 - k % 2, k % 2 ? kCloudLight : kCloud);
    }
    for (int k = 0; k < 6; ++k) {
        const int x = r.x + 8 + k * 6 + (f % 3);
        DrawLine(c, {x, r.y + 24 + (f + k) % 4}, {x - 3, r.y + 36}, kRain);
    }
    // Flashes on frames 5, 17, 29 and 41.
    if (f % 12 == 5)
        DrawLine(c, {r.x + 26, r.y + 18}, {r.x + 20, r.y + 34}, kLightning);
}

// A calm: thin mist drifting over flat water.
void DrawCalmFrame(Canvas32& c, Rect r, int f) {
    for (int band = 0; band < 3; ++band) {
        // The bands sway up to 6 pixels, a third of a turn apart. The limits just fit: band 0 can
        // start at x 0, and band 2 can start at 18 and end at 48, the frame's width.
        const int shift = int(std::lround(6 * Sin(f / 30.0 + band / 3.0)));
        FillRect(c, {r.x + 6 + shift + band * 3, r.y + 8 + band * 8, 30, 3}, kMist);
    }
}

// An iceberg rocking on the swell.
void DrawIcebergFrame(Canvas32& c, Rect r, int f) {
    const int lift = int(std::lround(2 * Sin(f / 15.0)));
    const int y = r.y + lift;
    FillPolygon(
        c, {{r.x + 4, y + 24}, {r.x + 12, y + 8}, {r.x + 18, y + 12}, {r.x + 22, y + 4}, {r.x + 28, y + 24}},
        kIce);
    // Reuses three corners of the ice polygon, so the shaded side stays on the berg as both move
    // with y.
    FillPolygon(c, {{r.x + 18, y + 12}, {r.x + 22, y + 4}, {r.x + 28, y + 24}, {r.x + 20, y + 24}},
                kIceShade);
    // Uses r.y rather than y: the waterline stays still while the ice rises and sinks by 2 pixels.
    DrawLine(c, {r.x + 2, r.y + 26}, {r.x + 30, r.y + 26}, kFoam);
}

// Draws one frame of the ambient sheet. `frame` is its place in the whole sheet, `part` its step
// within its own family, counted from 0, and `of` that family's frame count.
void DrawCell(Canvas32& c, int frame, int part, int of, int kind) {
    const Rect r{(frame % kSheetColumns) * kCell, (frame / kSheetColumns) * kCell, kCell, kCell};
    const int cx = r.x + kCell / 2;
    const int cy = r.y + kCell / 2;
    switch (kind) {
    case 0: {  // a whale's back and spout
        FillPolygon(c, {{r.x + 3, cy + 6}, {cx, cy + 1}, {r.x + 21, cy + 6}}, kWhale);
        // The spout grows and then falls: for 6 frames the heights are 2, 5, 8, 11, 8, 5.
        const int h = part < of / 2 ? 2 + 3 * part : 2 + 3 * (of - part);
        for (int k = 0; k < 3; ++k)
            DrawLine(c, {cx, cy + 1}, {cx - 3 + 3 * k, cy + 1 - h}, kFoam);
        break;
    }
    case 1: {  // a fish jumping out and back
        // Half a turn over the family, so the fish starts and ends at the water: heights 0, 6, 6,
        // 0 for 4 frames. Needs at least two frames, as one would divide by zero; the dolphin's t
        // below has the same need.
        const int h = int(std::lround(7 * Sin(part / double(2 * (of - 1)))));
        FillCircle(c, {cx - 3 + 2 * part, cy + 6 - h}, 2, kFish);
        DrawLine(c, {cx - 6, cy + 8}, {cx + 6, cy + 8}, kFoam);
        break;
    }
    case 2: {  // a gull beating its wings
        // y grows downward, so -3 lifts the wing tips and 2 lowers them.
        const int wing = part % 2 ? -3 : 2;
        DrawLine(c, {cx - 6, cy + wing}, {cx, cy}, kBird);
        DrawLine(c, {cx, cy}, {cx + 6, cy + wing}, kBird);
        break;
    }
    case 3: {  // a dolphin's arc
        const double t = part / double(of - 1);
        const int x = r.x + 3 + int(t * 16);
        const int y = cy + 6 - int(std::lround(8 * Sin(t / 2)));
        FillCircle(c, {x, y}, 2, kWhale);
        FillCircle(c, {x + 2, y + 1}, 1, kWhale);
        break;
    }
    case 4: {  // a wave crest breaking
        // The crest widens through 4, 7, 10 and 13 pixels; the second line of foam joins from part
        // 2.
        const int w = 4 + 3 * part;
        DrawLine(c, {cx - w / 2, cy + 4}, {cx + w / 2, cy + 4}, kFoam);
        if (part > 1)
            DrawLine(c, {cx - w / 4, cy + 3}, {cx + w / 4, cy + 3}, kFoam);
        break;
    }
    case 5: {  // a small sailing boat by heading (part = heading x 2 + bob)
        const int heading = part / 2;
        // Headings go clockwise in eighths of a turn: 0 points up and right (dx 5, dy -5), 7
        // points straight up (dx 0, dy -7).
        const double a = heading / 8.0 + 0.125;
        const int dx = int(std::lround(7 * Sin(a)));
        const int dy = int(std::lround(-7 * Cos(a)));
        const int bob = part % 2;
        DrawLine(c, {cx - dx, cy - dy + bob}, {cx + dx, cy + dy + bob}, kWood);
        DrawLine(c, {cx - dx + 1, cy - dy + bob}, {cx + dx + 1, cy + dy + bob}, kWood);
        FillPolygon(c, {{cx, cy - 7 + bob}, {cx + 5, cy + bob}, {cx, cy + bob}}, kSail);
        break;
    }
    case 6: {  // a lighthouse and its turning beam
        FillRect(c, {cx - 2, cy - 4, 5, 12}, kStone);
        FillCircle(c, {cx, cy - 6}, 2, kLightning);
        const int side = part % 2 ? 1 : -1;
        // Part 0 throws the beam left and part 1 right; parts 2 and 3 show the lamp alone. The
        // beam reaches 11 pixels, which stays inside the 24-pixel cell.
        if (part < 2)
            FillPolygon(c, {{cx, cy - 6}, {cx + side * 11, cy - 10}, {cx + side * 11, cy - 2}}, kBeam);
        break;
    }
    case 7: {  // a windmill's turning sails
        FillRect(c, {cx - 2, cy, 5, 10}, kStone);
        // An eighth of a turn per frame. Four frames make half a turn, which brings the four-armed
        // cross back onto itself, so the loop has no jump.
        const double a = part / 8.0;
        for (int k = 0; k < 4; ++k) {
            const double b = a + k / 4.0;
            DrawLine(c, {cx, cy}, {cx + int(std::lround(8 * Cos(b))), cy + int(std::lround(8 * Sin(b)))},
                     kSail);
        }
        break;
    }
    default:  // the weather block: a wisp of cloud
        FillCircle(c, {cx - 3 + part * 2, cy}, 5, kCloudLight);
        break;
    }
}

// The ambient sheet's families: first frame, frame count, drawing kind.
struct Family {
    int first;
    int count;
    // Selects the case in DrawCell; 8 has no case of its own and takes the default.
    int kind;
};
constexpr Family kWhaleFrames{0, 6, 0};
constexpr Family kFishFrames{6, 4, 1};
constexpr Family kGullFrames{10, 4, 2};
constexpr Family kDolphinFrames{14, 6, 3};
constexpr Family kWaveFrames{20, 4, 4};
constexpr Family kBoatFrames{24, 16, 5};
constexpr Family kLighthouseFrames{40, 4, 6};
constexpr Family kMillFrames{44, 4, 7};
constexpr Family kWeatherBlockFrames{48, 2, 8};
// Must equal the end of the last family, 48 + 2. The families follow one another without gaps, so
// lengthening one means moving the first frame of those after it and this total.
constexpr int kAmbientFrames = 50;

// One animation over frames of the ambient sheet, each set shown for `ms`.
AnimSection FamilyAnim(int index, int first, int count) {
    AnimSection anim;
    anim.index = index;
    // One set per frame, each with a single part that shows the whole cell at offset (0, 0).
    for (int f = first; f < first + count; ++f)
        anim.sets.push_back({AnimPart{kAmbientSheetId, f, 0, 0, kCell, kCell}});
    anim.timerFile = kChartIni;
    // The animation and its timer share one number, so a timer with the same index has to be
    // written too.
    anim.timerId = index;
    return anim;
}

// The times are running totals, not durations: 6 sets of 180 ms give 180, 360, 540, 720, 900,
// 1080.
TimerSection Times(int index, int sets, int ms) {
    TimerSection timer{index, {}};
    for (int s = 1; s <= sets; ++s)
        timer.timesMs.push_back(s * ms);
    return timer;
}

}  // namespace

std::vector<ChartPicture> DrawChartAmbientPictures() {
    std::vector<ChartPicture> pictures;
    Canvas32 storm(8 * 48, 6 * 40, kClear);
    for (int f = 0; f < 48; ++f)
        DrawStormFrame(storm, {(f % 8) * 48, (f / 8) * 40, 48, 40}, f);
    // The canvas is moved into the list, so drawing has to be finished by here.
    pictures.push_back({kStormFramesId, "art/chart/storm.tga", std::move(storm), Grid(48, 8, 48, 40)});
    // 30 frames in rows of 8 need 4 rows; the last two places stay clear.
    Canvas32 calm(8 * 48, 4 * 32, kClear);
    for (int f = 0; f < 30; ++f)
        DrawCalmFrame(calm, {(f % 8) * 48, (f / 8) * 32, 48, 32}, f);
    pictures.push_back({kCalmFramesId, "art/chart/calm.tga", std::move(calm), Grid(30, 8, 48, 32)});
    Canvas32 ice(8 * 32, 2 * 32, kClear);
    for (int f = 0; f < 15; ++f)
        DrawIcebergFrame(ice, {(f % 8) * 32, (f / 8) * 32, 32, 32}, f);
    pictures.push_back({kIcebergFramesId, "art/chart/iceberg.tga", std::move(ice), Grid(15, 8, 32, 32)});
    Canvas32 shadow(56, 20, kClear);
    // Radii 9, 6 and 3 with centres at x 25, 22 and 19: adding r to the centre lines up the left
    // edges near x 16.
    for (int r = 9; r > 0; r -= 3)
        FillCircle(shadow, {28 - 12 + r, 10}, r, 0x30000000);
    FillRect(shadow, {12, 6, 32, 8}, 0x50000000);
    pictures.push_back({kStormShadowId, "art/chart/stormshadow.tga", std::move(shadow), {{0, 0, 56, 20}}});

    // Rounds the row count up: (50 + 7) / 8 = 7 rows, so the sheet is 192 x 168 with six places
    // left clear.
    Canvas32 sheet(kSheetColumns * kCell, ((kAmbientFrames + kSheetColumns - 1) / kSheetColumns) * kCell,
                   kClear);
    // A family missing from this list would leave its frames transparent, though the rectangles
    // and ini sections would still refer to them.
    for (const Family& family : {kWhaleFrames, kFishFrames, kGullFrames, kDolphinFrames, kWaveFrames,
                                 kBoatFrames, kLighthouseFrames, kMillFrames, kWeatherBlockFrames})
        for (int k = 0; k < family.count; ++k)
            DrawCell(sheet, family.first + k, k, family.count, family.kind);
    pictures.push_back({kAmbientSheetId, "art/chart/ambient.tga", std::move(sheet),
                        Grid(kAmbientFrames, kSheetColumns, kCell, kCell)});
    return pictures;
}

std::vector<ChartPicture> DrawAccelMarks() {
    std::vector<ChartPicture> pictures;
    // Frame 0 a town, 1 the home town, 2 a town with the player's office; the 1280 list has the
    // same looks at frames 0, 3 and 6, larger.
    const uint32_t looks[3][2] = {
        {0xFF8A2A1A, 0xFFE8D0A0}, {0xFFE0B020, 0xFF402000}, {0xFF2050C0, 0xFFE0E8FF}};
    Canvas32 small(3 * 12, 12, kClear);
    for (int k = 0; k < 3; ++k) {
        // The larger disc goes first; the smaller one over it leaves a thin rim. In `looks`, entry
        // 1 is the rim and entry 0 the middle.
        FillCircle(small, {k * 12 + 6, 6}, 5, looks[k][1]);
        FillCircle(small, {k * 12 + 6, 6}, 4, looks[k][0]);
    }
    pictures.push_back({kAccelTownsId, "art/accel/towns.tga", std::move(small), Grid(3, 3, 12, 12)});
    Canvas32 large(7 * 16, 16, kClear);
    for (int f = 0; f < 7; ++f) {
        // Frames 0, 3 and 6 take looks 0, 1 and 2; the frames between them repeat the plain town.
        const int k = f % 3 == 0 ? f / 3 : 0;
        FillCircle(large, {f * 16 + 8, 8}, 7, looks[k][1]);
        FillCircle(large, {f * 16 + 8, 8}, 6, looks[k][0]);
    }
    pictures.push_back({kAccelTowns1280Id, "art/accel/towns1280.tga", std::move(large), Grid(7, 7, 16, 16)});
    Canvas32 box(240, 36, 0xFFE6D2A8);
    // The outline comes after the bevel and covers its outer pixel, leaving one pixel of light or
    // dark inside the dark border.
    Bevel(box, {0, 0, 240, 36}, 2, 0xFFF6E8C8, 0xFF8A6A3A);
    OutlineRect(box, {0, 0, 240, 36}, 0xFF3A2A10);
    pictures.push_back({kAccelBoxId, "art/accel/box.tga", std::move(box), {{0, 0, 240, 36}}});
    return pictures;
}

// Averages the block of source pixels that falls under each output pixel. The result is opaque,
// since palette alpha is ignored; a width or height of zero or less gives an empty picture.
Canvas32 ResampleChart(const Canvas8& chart, int width, int height) {
    Canvas32 out(width, height, 0xFF000000);
    const auto& palette = chart.Palette();
    const int sw = chart.Width();
    const int sh = chart.Height();
    for (int y = 0; y < height; ++y) {
        const int y0 = int(int64_t(y) * sh / height);
        // When shrinking, one span ends where the next begins: 5 source rows into 2 give 0..1 and
        // 2..4. When enlarging, both ends can round to the same row, and the minimum of one row
        // keeps n from being 0 in the division below. The 64-bit product avoids overflow.
        const int y1 = std::max(y0 + 1, int(int64_t(y + 1) * sh / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = int(int64_t(x) * sw / width);
            const int x1 = std::max(x0 + 1, int(int64_t(x + 1) * sw / width));
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    // Colours are averaged rather than indices, because the mean of two palette
                    // indices can be an unrelated colour.
                    const uint32_t c = palette[chart.Get(sx, sy)];
                    r += (c >> 16) & 0xFF;
                    g += (c >> 8) & 0xFF;
                    b += c & 0xFF;
                    ++n;
                }
            out.Plot(x, y, 0xFF000000u | (r / n) << 16 | (g / n) << 8 | (b / n));
        }
    }
    return out;
}

bool EmitChartAmbientSections(IniWriter& ini) {
    const auto id = [](int v) { return std::to_string(v); };
    // The && chain stops at the first failed write and keeps the order: the section has to be open
    // before its keys are written.
    bool ok = ini.Section("Wetter") && ini.Key("SturmID", id(kStormFramesId)) &&
              ini.Key("FlauteID", id(kCalmFramesId)) && ini.Key("EisbergID", id(kIcebergFramesId)) &&
              ini.Key("SturmschattenID", id(kStormShadowId));
    struct Row {
        int anim;
        Family frames;
        int offset;  // the first frame of the family this animation shows
        int count;
        int ms;
    };
    // Gulls and dolphins appear twice with different speeds, so two animations share the same
    // frames without moving in step. Numbers 8 to 15 are left for the boat headings below.
    const Row rows[] = {
        {1, kWhaleFrames, 0, 6, 180},   {2, kFishFrames, 0, 4, 120},
        {3, kGullFrames, 0, 4, 150},    {4, kGullFrames, 0, 4, 170},
        {5, kDolphinFrames, 0, 6, 130}, {6, kDolphinFrames, 0, 6, 150},
        {7, kWaveFrames, 0, 4, 200},    {16, kLighthouseFrames, 0, 4, 400},
        {17, kMillFrames, 0, 4, 250},   {19, kWeatherBlockFrames, 0, 2, 300},
    };
    for (const Row& row : rows) {
        // Once ok is false the remaining rows write nothing, so the writer's error stays that of
        // the first failure.
        ok = ok && EmitTimer(ini, Times(row.anim, row.count, row.ms)) &&
             EmitAnim(ini, FamilyAnim(row.anim, row.frames.first + row.offset, row.count));
    }
    // The drifting boat: one animation per heading, two frames each.
    for (int heading = 0; ok && heading < 8; ++heading) {
        // Heading 3 becomes animation 11 with sheet frames 30 and 31, the two bob positions. The
        // step of 2 must match how DrawCell splits part into heading and bob.
        const int anim = 8 + heading;
        ok = EmitTimer(ini, Times(anim, 2, 400)) &&
             EmitAnim(ini, FamilyAnim(anim, kBoatFrames.first + heading * 2, 2));
    }
    return ok;
}

// On success only `text` is set, on failure only `why`; the caller's other string is left as it
// was.
bool WriteAccelMapIni(std::string& text, std::string& why) {
    IniWriter ini;
    ini.Comment("The fast-forward map, written by kvdata: per screen width the size, the background (the");
    ini.Comment("sea chart scaled to the screen) and the font of the date and the money.");
    const auto id = [](int v) { return std::to_string(v); };
    bool ok = true;
    // For each screen, AnimBGID, the animation and its timer share the number i + 1, and the
    // background's texture id also serves as the id of its one-entry texture list.
    for (int i = 0; ok && i < 3; ++i) {
        // One section for the screen's size and the map's own keys (names are read without case).
        ok = ini.Section("Screen" + id(i)) &&
             ini.Key("Size", id(kAccelWidths[i]) + " " + id(kAccelHeights[i])) &&
             ini.Key("AnimBGID", id(i + 1)) && ini.Key("FontID", "1") &&
             ini.Key("TexList", id(kAccelBackgroundIds[i])) &&
             EmitTexList(ini, kAccelBackgroundIds[i], {kAccelBackgroundIds[i]});
        AnimSection anim;
        anim.index = i + 1;
        // A single still frame the size of the screen, so the background picture must be resampled
        // to exactly that size.
        anim.sets.push_back({AnimPart{kAccelBackgroundIds[i], 0, 0, 0, kAccelWidths[i], kAccelHeights[i]}});
        // Names the file this text is meant for, because the timers are written next to the
        // animations that use them.
        anim.timerFile = "./scripts/accelMap.ini";
        anim.timerId = i + 1;
        ok = ok && EmitTimer(ini, TimerSection{i + 1, {1000}}) && EmitAnim(ini, anim);
    }
    if (!ok) {
        why = ini.Error();
        return false;
    }
    text = ini.Text();
    return true;
}
