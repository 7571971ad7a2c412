#include "ProductionArt.h"

#include <cmath>

namespace {

using namespace tilepal;

// What a frame set shows.
enum class Look {
    Worker,
    Carrier,
    Sheep,
    Cow,
    Calf,
    Smoke,
    Steam,
    Fire,
    BigFire,
    Ripple,
    Bees,
    Wheel,
    Cloth,
    Logs,
    Saw,
    Field
};

// A crop of the fields: the colours of its stages.
enum class Crop { None, Corn, Hemp };

struct SetSpec {
    uint32_t type;
    Look look;
    int frames;
    uint32_t ms;
    double a, c;  // where its foot stands: cells up-left and up-right of the front corner
    int lift;     // pixels above the ground
    uint8_t colour = kClothRed;
    // Parameters 1..8: back, next set or idle step, start chance, idle time, group, next group,
    // repeat base and range.
    std::vector<uint32_t> more = {0, 200, 1, 300, 0, 0, 1, 0};
};

constexpr uint32_t kFarmDays = 1;

bool IsFarm(uint32_t category) {
    return category == 83 || category == 84 || category == 85 || category == 86 || category == 92;
}

// The ground point of a footprint position in the picture.
Point Ground(const TileInfo& t, double a, double c) {
    return {int(std::lround(17.0 * t.fw - 17.0 * a + 17.0 * c)),
            int(std::lround(t.height - 11.0 * a - 11.0 * c))};
}

// The fields lie on the front-left two rows of a farm's footprint.
constexpr int kFieldA = 2;

void Dot(Canvas8& c, int x, int y, uint8_t colour) {
    if (x >= 0 && y >= 0 && x < c.Width() && y < c.Height())
        c.Plot(x, y, colour);
}

Canvas8 DrawField(const TileInfo& t, Crop crop, int stage) {
    const int a = kFieldA, k = int(t.fh);
    Canvas8 c(17 * (a + k), 11 * (a + k) + 1, kKey);
    const double bx = 17.0 * a, by = c.Height() - 1;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const double dx = (x + 0.5 - bx) / 17.0, dy = (y + 0.5 - by) / 11.0;
            const double v = (dx - dy) / 2, u = (-dy - dx) / 2;
            if (u < 0.08 || u >= a - 0.08 || v < 0.08 || v >= k - 0.08)
                continue;
            const bool furrow = int(std::floor(u * 4)) % 2 == 0;
            uint8_t colour = furrow ? uint8_t(kFoundation + 1) : kEarth;
            const bool spot = (x * 7 + y * 13) % 5 == 0;
            if (crop == Crop::Corn) {
                switch (stage) {
                case 1: colour = spot ? uint8_t(kGrass + 1) : colour; break;
                case 2: colour = furrow ? uint8_t(kFoliage + 2) : uint8_t(kFoliage + 1); break;
                case 3: colour = furrow ? uint8_t(kOchre + 1) : kGold; break;
                case 4: colour = spot ? kOchre : uint8_t(kSand + 1); break;
                default: break;
                }
            } else if (crop == Crop::Hemp) {
                switch (stage) {
                case 1: colour = spot ? uint8_t(kFoliage + 4) : colour; break;
                case 2: colour = furrow ? uint8_t(kFoliage + 3) : uint8_t(kFoliage + 2); break;
                case 3: colour = spot ? kClothWhite : uint8_t(kFoliage); break;
                default: break;
                }
            }
            c.Plot(x, y, colour);
        }
    return c;
}

Canvas8 DrawWorker(int f, uint8_t colour, bool carrying) {
    Canvas8 c(11, 15, kKey);
    FillCircle(c, Point{5, 2}, 2, kOchre);
    FillRect(c, Rect{3, 5, 5, 5}, colour);
    OutlineRect(c, Rect{3, 5, 5, 5}, kOutline);
    const int step = f % 2;
    FillRect(c, Rect{3 + step, 10, 1, 5}, kWood);
    FillRect(c, Rect{6 - step, 10, 1, 5}, kWood);
    if (carrying) {
        FillRect(c, Rect{1, 3 + (f % 2), 9, 3}, kTrunk);
    } else {
        const double angle = -1.2 + 0.6 * (f % 4);
        DrawLine(c, Point{7, 6},
                 Point{7 + int(std::lround(3 * std::cos(angle))), 6 + int(std::lround(5 * std::sin(angle)))},
                 kMetal);
    }
    return c;
}

Canvas8 DrawAnimal(Look look, int f) {
    const bool cow = look == Look::Cow, calf = look == Look::Calf;
    const int w = cow ? 15 : calf ? 10 : 12, h = cow ? 10 : 8;
    Canvas8 c(w, h, kKey);
    const uint8_t body = look == Look::Sheep ? kClothWhite : kWood;
    FillRect(c, Rect{2, 1, w - 5, h - 4}, body);
    OutlineRect(c, Rect{2, 1, w - 5, h - 4}, kOutline);
    if (cow)
        FillRect(c, Rect{5, 2, 3, 2}, kClothWhite);
    // The head nods while it grazes.
    const int head = f % 4 == 1 ? 1 : f % 4 == 2 ? 2 : 0;
    FillRect(c, Rect{w - 4, 1 + head, 3, 3}, look == Look::Sheep ? kOutline : kTrunk);
    const int step = f % 2;
    for (int leg = 0; leg < 2; ++leg) {
        Dot(c, 3 + leg * (w - 8) + step, h - 3, kOutline);
        Dot(c, 3 + leg * (w - 8) + step, h - 2, kOutline);
        Dot(c, 3 + leg * (w - 8) + step, h - 1, kOutline);
    }
    return c;
}

Canvas8 DrawPuffs(int f, uint8_t light, uint8_t shade) {
    Canvas8 c(12, 18, kKey);
    for (int i = 0; i < 3; ++i) {
        const int rise = (f * 4 + i * 6) % 16;
        const int r = 1 + rise / 6;
        FillCircle(c, Point{5 + (rise / 5) % 2, 16 - rise}, r, i % 2 ? shade : light);
    }
    return c;
}

Canvas8 DrawFlames(int f, bool big) {
    const int w = big ? 12 : 8, h = big ? 14 : 9;
    Canvas8 c(w, h, kKey);
    for (int i = 0; i < w / 3; ++i) {
        const int tall = (big ? 7 : 4) + (f * 3 + i * 5) % (big ? 6 : 4);
        const int x = 1 + i * 3;
        FillPolygon(c, {Point{x, h}, Point{x + 1, h - tall}, Point{x + 3, h}}, kClothRed);
        FillPolygon(c, {Point{x + 1, h}, Point{x + 1, h - tall / 2}, Point{x + 2, h}}, kGold);
    }
    return c;
}

Canvas8 DrawRipple(int f) {
    Canvas8 c(16, 6, kKey);
    for (int x = 0; x < 16; ++x) {
        const int y = 2 + int(std::lround(1.5 * std::sin((x + f * 2) * 0.8)));
        Dot(c, x, y, uint8_t(kWater + 1 + (x + f) % 3));
        if ((x + f) % 5 == 0)
            Dot(c, x, y - 1, uint8_t(kWater + 4));
    }
    return c;
}

Canvas8 DrawBees(int f) {
    Canvas8 c(14, 12, kKey);
    for (int i = 0; i < 5; ++i) {
        const int x = (i * 5 + f * 3 + i * f) % 13, y = (i * 7 + f * 2) % 11;
        Dot(c, x, y, kGold);
        Dot(c, x + 1, y, kOutline);
    }
    return c;
}

Canvas8 DrawWheel(int f) {
    Canvas8 c(12, 12, kKey);
    OutlineCircle(c, Point{6, 6}, 5, kWood);
    for (int s = 0; s < 2; ++s) {
        const double angle = (f * 45.0 + s * 90.0) * 3.14159265 / 180.0;
        const int dx = int(std::lround(4 * std::cos(angle))), dy = int(std::lround(4 * std::sin(angle)));
        DrawLine(c, Point{6 - dx, 6 - dy}, Point{6 + dx, 6 + dy}, kTrunk);
    }
    return c;
}

Canvas8 DrawCloth(int f) {
    Canvas8 c(12, 12, kKey);
    for (int x = 0; x < 10; ++x) {
        const int sag = int(std::lround(1.5 * std::sin((x + f * 2) * 0.7)));
        FillRect(c, Rect{x + 1, 2 + sag, 1, 8}, x % 3 == 0 ? kClothWhite : kClothBlue);
    }
    DrawLine(c, Point{0, 1}, Point{11, 1}, kWood);
    return c;
}

Canvas8 DrawLogs(int f, int frames) {
    Canvas8 c(16, 10, kKey);
    const int count = 1 + f * 5 / std::max(frames, 1);
    for (int i = 0; i < count && i < 6; ++i) {
        const int row = i < 3 ? 0 : 1, col = i < 3 ? i : i - 3;
        const Rect log{1 + col * 4 + row * 2, 6 - row * 4, 6, 3};
        FillRect(c, log, kTrunk);
        OutlineRect(c, log, kOutline);
    }
    return c;
}

Canvas8 DrawSaw(int f) {
    Canvas8 c(8, 14, kKey);
    const int top = 1 + (f % 4 < 2 ? f % 4 : 4 - f % 4) * 2;
    FillRect(c, Rect{3, top, 2, 9}, kMetal);
    FillRect(c, Rect{0, 12, 8, 2}, kWood);
    return c;
}

Canvas8 DrawFrame(const TileInfo& t, const SetSpec& s, int f, Crop crop) {
    switch (s.look) {
    case Look::Worker: return DrawWorker(f, s.colour, false);
    case Look::Carrier: return DrawWorker(f, s.colour, true);
    case Look::Sheep:
    case Look::Cow:
    case Look::Calf: return DrawAnimal(s.look, f);
    case Look::Smoke: return DrawPuffs(f, kStone, uint8_t(kRock + 1));
    case Look::Steam: return DrawPuffs(f, kClothWhite, kStone);
    case Look::Fire: return DrawFlames(f, false);
    case Look::BigFire: return DrawFlames(f, true);
    case Look::Ripple: return DrawRipple(f);
    case Look::Bees: return DrawBees(f);
    case Look::Wheel: return DrawWheel(f);
    case Look::Cloth: return DrawCloth(f);
    case Look::Logs: return DrawLogs(f, s.frames);
    case Look::Saw: return DrawSaw(f);
    case Look::Field: return DrawField(t, crop, f);
    }
    return Canvas8(1, 1, kKey);
}

// A player's set: group g, the group after it, its start chance 1 and a short rest.
std::vector<uint32_t> Player(uint32_t group = 0, uint32_t nextGroup = 0) {
    return {0, 200, 1, 300, group, nextGroup, 1, 0};
}
// A loop player's set: the set that follows.
std::vector<uint32_t> Next(uint32_t next) { return {0, next, 0, 300, 0, 0, 1, 0}; }

const std::vector<SetSpec>& SpecsOf(uint32_t wanted) {
    static const std::vector<SetSpec> none;
    static const std::vector<std::pair<uint32_t, std::vector<SetSpec>>> kinds = {
        // Corn: the stages (fallow earth, sprouts, green, ripe, stubble), field work, harvest.
        {83,
         {{2, Look::Field, 5, 0, 0, 0, 0},
          {3, Look::Worker, 4, 200, 1.0, 1.5, 0, kClothBlue, Player()},
          {3, Look::Worker, 4, 200, 1.2, 3.0, 0, kClothBlue, Player()},
          {4, Look::Worker, 4, 180, 1.0, 2.0, 0, kClothRed, Player(0, 1)},
          {4, Look::Carrier, 4, 180, 1.0, 3.5, 0, kClothRed, Player(1, 0)}}},
        // Hemp: the stages and the field work beside them.
        {84,
         {{2, Look::Field, 4, 0, 0, 0, 0},
          {3, Look::Worker, 4, 200, 2.2, 0.6, 0, kClothBlue, Player()},
          {3, Look::Carrier, 4, 200, 2.2, 1.2, 0, kClothBlue, Player()}}},
        // Sheep: the flock (random), the shepherd (group), one more sheep (group).
        {85,
         {{2, Look::Sheep, 4, 220, 1.0, 1.2, 0},
          {2, Look::Sheep, 4, 260, 0.8, 3.0, 0},
          {3, Look::Worker, 4, 220, 1.3, 2.2, 0, kClothBlue, Player()},
          {4, Look::Sheep, 4, 240, 0.6, 4.0, 0, kClothRed, Player()}}},
        // Cattle: a cow (random over one set), the herdsman (group), cow and calf (random).
        {86,
         {{2, Look::Cow, 4, 240, 1.0, 1.2, 0},
          {3, Look::Worker, 4, 220, 1.4, 2.4, 0, kClothRed, Player()},
          {4, Look::Cow, 4, 260, 0.7, 3.4, 0},
          {5, Look::Calf, 4, 200, 0.5, 2.0, 0}}},
        // Fisherman: the net mender (loop A) and the water at the jetty (loop B).
        {87, {{2, Look::Worker, 4, 220, 0.25, 0.6, 0, kClothBlue}, {3, Look::Ripple, 4, 200, 0.1, 1.8, 0}}},
        // Brewery: smoke (loop A), the cooper (random over B).
        {88, {{2, Look::Smoke, 4, 200, 1.0, 0.9, 34}, {3, Look::Carrier, 4, 220, 0.2, 0.6, 0, kClothRed}}},
        // Apiculture: the beekeeper (group over A), the bees (loop B).
        {89,
         {{2, Look::Worker, 4, 220, 0.25, 0.5, 0, kClothWhite, Player()},
          {2, Look::Carrier, 4, 220, 0.25, 1.2, 0, kClothWhite, Player()},
          {3, Look::Bees, 4, 150, 0.3, 2.0, 4}}},
        // Weaving mill: the shuttle (loop A), the cloth drying (loop B).
        {90, {{2, Look::Wheel, 4, 180, 0.2, 0.5, 6}, {3, Look::Cloth, 4, 220, 0.2, 2.2, 2}}},
        // Workshop: two workers (group over A), the forge's smoke (loop B).
        {91,
         {{2, Look::Worker, 4, 200, 0.2, 0.6, 0, kClothRed, Player(0, 1)},
          {2, Look::Carrier, 4, 200, 0.2, 1.2, 0, kClothRed, Player(1, 0)},
          {3, Look::Smoke, 4, 200, 1.5, 0.9, 30}}},
        // Vineyard: the pickers (repeat over A), the press (loop B).
        {92,
         {{2, Look::Worker, 4, 200, 1.0, 1.5, 0, kClothBlue, Player()},
          {2, Look::Carrier, 4, 200, 1.2, 3.2, 0, kClothBlue, Player()},
          {3, Look::Wheel, 4, 220, 1.8, 2.2, 4}}},
        // Hunting lodge: the hunter and the skinner (group over A).
        {93,
         {{2, Look::Worker, 4, 220, 0.25, 0.6, 0, kClothRed, Player(0, 1)},
          {2, Look::Carrier, 4, 220, 0.25, 1.4, 0, kClothRed, Player(1, 0)}}},
        // Salt maker: steam (loop A), the boiler (random over B), the fire under the pan (loop C).
        {94,
         {{2, Look::Steam, 4, 200, 0.9, 0.6, 28},
          {3, Look::Worker, 4, 220, 0.2, 0.6, 0, kClothWhite},
          {4, Look::Fire, 4, 140, 0.2, 1.4, 0}}},
        // The large well's water (its variants in separate files).
        {95, {{2, Look::Ripple, 4, 200, 0.3, 0.3, 2}}},
        // Smelting works: the furnace (small, then big), six workers' animations that follow
        // each other, the smoke.
        {96,
         {{2, Look::Fire, 4, 140, 0.2, 1.6, 0},
          {2, Look::BigFire, 4, 120, 0.2, 1.6, 0},
          {3, Look::Worker, 3, 200, 0.2, 0.6, 0, kClothRed, Player(0, 1)},
          {3, Look::Carrier, 3, 200, 0.2, 0.6, 0, kClothRed, Player(1, 2)},
          {3, Look::Worker, 3, 200, 0.2, 0.8, 0, kClothBlue, Player(2, 3)},
          {3, Look::Carrier, 3, 200, 0.2, 0.8, 0, kClothBlue, Player(3, 4)},
          {3, Look::Worker, 3, 200, 0.2, 0.7, 0, kClothWhite, Player(4, 5)},
          {3, Look::Worker, 3, 200, 0.2, 0.7, 0, kClothRed, Player(5, 0)},
          {4, Look::Smoke, 4, 200, 1.0, 1.0, 34}}},
        // Pitch distillery: the fire (loop A), two workers (loop player over B), the smoke (C).
        {97,
         {{2, Look::Fire, 4, 140, 0.2, 1.6, 0},
          {3, Look::Worker, 4, 200, 0.2, 0.6, 0, kClothBlue, Next(1)},
          {3, Look::Carrier, 4, 200, 0.2, 0.6, 0, kClothBlue, Next(0)},
          {4, Look::Smoke, 4, 200, 1.0, 1.0, 34}}},
        // Brickworks: the kiln's fire and the carrier (loop player over A).
        {98,
         {{2, Look::Carrier, 4, 200, 0.25, 0.8, 0, kClothRed, Next(1)},
          {2, Look::BigFire, 4, 140, 0.25, 1.6, 0, kClothRed, Next(0)}}},
        // Pottery: the wheel (loop A), the potters (loop player over B).
        {99,
         {{2, Look::Wheel, 4, 160, 0.25, 1.6, 0},
          {3, Look::Worker, 4, 200, 0.25, 0.7, 0, kOchre, Next(1)},
          {3, Look::Carrier, 4, 200, 0.25, 0.7, 0, kOchre, Next(0)}}},
        // Sawmill: S0 the saw, S1 a log down the chute, S2 carrying logs in, S3 the pile
        // (its last frame the yard at rest), S4 sawing, S5 stacking.
        {100,
         {{2, Look::Saw, 4, 150, 0.3, 1.2, 0},
          {3, Look::Carrier, 4, 180, 0.3, 0.6, 0, kClothBlue},
          {4, Look::Carrier, 4, 200, 0.3, 2.0, 0, kClothRed},
          {7, Look::Logs, 4, 220, 0.3, 2.6, 0},
          {5, Look::Worker, 4, 180, 0.3, 1.6, 0, kClothRed},
          {6, Look::Carrier, 4, 200, 0.3, 2.3, 0, kClothRed}}},
    };
    for (const auto& [category, specs] : kinds)
        if (category == wanted)
            return specs;
    return none;
}

}  // namespace

bool IsProductionCategory(uint32_t category) { return category >= 83 && category <= 100; }

const char* ProductionSign(uint32_t category) {
    static const char* const kSigns[] = {"C", "H",  "Sh", "Ca", "F",  "Br", "Ap", "We", "Wo",
                                         "V", "Hu", "Sa", "",   "Sm", "P",  "Bk", "Po", "Sw"};
    return IsProductionCategory(category) ? kSigns[category - 83] : "";
}

std::vector<uint32_t> ProductionParams(const TileInfo& tile, uint32_t flags) {
    if (tile.category == 83 || tile.category == 84)
        return {flags, kFarmDays};
    if (tile.category == 95)
        return {flags, tile.key};
    return {flags};
}

Canvas8 DrawProductionPicture(const TileDrawing& d, const StripFont* font) {
    if (IsFarm(d.tile->category))
        return DrawYardPicture(d, kFieldA, d.tile->fw, 2, d.tile->fh, d.tile->category == 92, font);
    return DrawTilePicture(d, font);
}

std::vector<LetRecord> ProductionRecords(const TileInfo& tile, Point at, const FramePlacer& place) {
    std::vector<LetRecord> records;
    const Crop crop = tile.category == 83 ? Crop::Corn : tile.category == 84 ? Crop::Hemp : Crop::None;
    for (const SetSpec& want : SpecsOf(tile.category)) {
        LetRecord r;
        r.type = want.type;
        r.set.params = {want.ms};
        r.set.params.insert(r.set.params.end(), want.more.begin(), want.more.end());
        int w = 0, h = 0;
        for (int f = 0; f < want.frames; ++f) {
            Canvas8 picture = DrawFrame(tile, want, f, crop);
            w = picture.Width();
            h = picture.Height();
            const Point p = place(std::move(picture));
            r.set.frames.push_back({uint32_t(p.x), uint32_t(p.y), uint32_t(w), uint32_t(h)});
        }
        // The frames' place: the field's front corner on the footprint's, anything else with
        // its foot on the ground point.
        Point offset;
        if (want.look == Look::Field) {
            offset = {int(17 * tile.fw) - 17 * kFieldA, tile.height - h};
        } else {
            const Point foot = Ground(tile, want.a, want.c);
            offset = {foot.x - w / 2, foot.y - h - want.lift};
        }
        r.set.x = at.x + offset.x;
        r.set.y = at.y + offset.y;
        records.push_back(std::move(r));
    }
    return records;
}
