#include "PublicAnimArt.h"

#include <algorithm>
#include <cmath>

#include "IsoKit.h"
#include "TileArt.h"

namespace {

using namespace tilepal;

constexpr uint32_t kColourKey = 0xFFFF00FFu;
constexpr int kGap = 1;

// Record types the kinds read.
constexpr uint32_t kRecordOwnSet = 1;  // the bath house's list, the harbour's set
constexpr uint32_t kRecordA = 2;
constexpr uint32_t kRecordB = 3;
constexpr uint32_t kRecordC = 4;

// One frame set: its record type, its parameters (0 frame ms, 1 back, 2 idle step or next set,
// 3 start chance, 4 rest after, 5 group, 6 next group), its place on the picture and frames.
struct AnimSet {
    uint32_t type;
    std::vector<uint32_t> params;
    int dx, dy;
    std::vector<Canvas8> frames;
};

void Disc(Canvas8& c, double cx, double cy, double r, uint8_t colour) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r)
                c.Plot(x, y, colour);
        }
}

void Box(Canvas8& c, int x, int y, int w, int h, uint8_t colour) { FillRect(c, Rect{x, y, w, h}, colour); }

// A flag on its pole; the cloth's rows wave by the frame.
std::vector<Canvas8> Flag(uint8_t cloth, int frames) {
    std::vector<Canvas8> out;
    for (int f = 0; f < frames; ++f) {
        Canvas8 c(11, 13, kKey);
        Box(c, 1, 0, 1, 13, kOutline);
        for (int x = 0; x < 8; ++x) {
            const int wave = int(std::lround(1.2 * std::sin((x + f * 2) * 0.9)));
            Box(c, 2 + x, 2 + wave, 1, 4, cloth);
            c.Plot(2 + x, 1 + wave + 5, kOutline);
        }
        out.push_back(std::move(c));
    }
    return out;
}

// Puffs rising and growing, one set of them per frame.
std::vector<Canvas8> Puffs(uint8_t light, uint8_t shade, int w, int h, int frames) {
    std::vector<Canvas8> out;
    for (int f = 0; f < frames; ++f) {
        Canvas8 c(w, h, kKey);
        for (int k = 0; k < 3; ++k) {
            const double t = std::fmod((f + k * double(frames) / 3) / frames, 1.0);
            const double cy = h - 3 - t * (h - 6);
            const double cx = w / 2.0 + std::sin(t * 5 + k) * (w / 5.0);
            const double r = 1.5 + t * (w / 4.0);
            Disc(c, cx, cy, r, shade);
            Disc(c, cx - 0.6, cy - 0.6, r - 0.8, light);
        }
        out.push_back(std::move(c));
    }
    return out;
}

// A worker seen from the front: coat, head and, by the frame, the tool in the raised arm.
Canvas8 Figure(uint8_t coat, int armRaise, uint8_t tool, int toolLength) {
    Canvas8 c(12, 16, kKey);
    Box(c, 4, 6, 4, 6, coat);       // body
    Box(c, 4, 12, 1, 4, kOutline);  // legs
    Box(c, 7, 12, 1, 4, kOutline);
    Disc(c, 6, 3.5, 2.2, kRose);    // head
    Box(c, 4, 1, 4, 1, kTrunk);     // hair
    const int hand = 8 - armRaise;  // the arm from the shoulder to the hand
    DrawLine(c, Point{8, 7}, Point{10, hand}, coat);
    if (toolLength > 0)
        DrawLine(c, Point{10, hand}, Point{10 - (armRaise > 2 ? 0 : 1), hand - toolLength}, tool);
    return c;
}

std::vector<Canvas8> Hammering() {
    return {Figure(kClothBlue, 0, kMetal, 3), Figure(kClothBlue, 3, kMetal, 3),
            Figure(kClothBlue, 6, kMetal, 3)};
}

std::vector<Canvas8> Sawing() {
    std::vector<Canvas8> out;
    for (int f = 0; f < 3; ++f) {
        Canvas8 c = Figure(kOchre, 0, kMetal, 0);
        Box(c, 0, 10, 12, 2, kWood);                             // the plank on the trestle
        DrawLine(c, Point{6 + f, 9}, Point{11, 6 + f}, kMetal);  // the saw
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Canvas8> Carrying() {
    std::vector<Canvas8> out;
    for (int f = 0; f < 4; ++f) {
        Canvas8 c(16, 16, kKey);
        const int x = f;
        Box(c, 4 + x, 6, 4, 6, kClothRed);
        Box(c, 4 + x + (f % 2), 12, 1, 4, kOutline);
        Box(c, 7 + x - (f % 2), 12, 1, 4, kOutline);
        Disc(c, 6 + x, 3.5, 2.2, kRose);
        Box(c, x, 5, 12, 2, kWood);  // the beam on the shoulder
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Canvas8> Guard() {
    std::vector<Canvas8> out;
    for (int f = 0; f < 3; ++f) {
        Canvas8 c(12, 18, kKey);
        Box(c, 4, 7, 4, 6, kClothRed);
        Box(c, 4, 13, 1, 5, kOutline);
        Box(c, 7, 13, 1, 5, kOutline);
        Disc(c, 6, 4.5, 2.2, kRose);
        Box(c, 4, 1, 4, 2, kMetal);  // the helmet
        // The pike: upright, tilted, presented.
        const Point foot{9, 16};
        const Point top = f == 0 ? Point{9, 0} : f == 1 ? Point{11, 1} : Point{11, 4};
        DrawLine(c, foot, top, kTrunk);
        c.Plot(top.x, top.y, kMetal);
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Canvas8> Brazier() {
    std::vector<Canvas8> out;
    for (int f = 0; f < 4; ++f) {
        Canvas8 c(8, 11, kKey);
        Box(c, 1, 7, 6, 2, kDarkStone);
        Box(c, 3, 9, 2, 2, kOutline);
        const int h = 3 + (f % 2) + (f == 2 ? 1 : 0);
        for (int y = 0; y < h; ++y) {
            const int half = std::max(0, 2 - y / 2);
            Box(c, 4 - half + (f == 3 ? 1 : 0) * (y % 2), 6 - y, 1 + 2 * half, 1, y < 2 ? kClothRed : kGold);
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Canvas8> Lantern() {
    std::vector<Canvas8> out;
    for (int f = 0; f < 4; ++f) {
        Canvas8 c(7, 10, kKey);
        Box(c, 3, 0, 1, 2, kOutline);
        Box(c, 1, 2, 5, 1, kOutline);
        Box(c, 1, 3, 5, 5, kOutline);
        Box(c, 2, 4, 3, 3, f == 0 ? kOchre : f == 1 ? kGold : f == 2 ? kSignBoard : kGold);
        if (f >= 2)
            c.Plot(3, 5, kClothWhite);
        Box(c, 1, 8, 5, 1, kOutline);
        out.push_back(std::move(c));
    }
    return out;
}

// The moving parts of a category on a picture w x h.
std::vector<AnimSet> SetsOf(uint32_t category, int w, int h) {
    switch (category) {
    case 1:  // shipyard: two workers (group 0), a carrier, the yard's flag
        return {{kRecordA, {110, 1, 200, 1, 400, 0, 0}, int(w * 0.30), h - 30, Hammering()},
                {kRecordA, {130, 0, 200, 1, 300, 0, 0}, int(w * 0.30), h - 30, Sawing()},
                {kRecordB, {160, 1, 300, 1, 600, 0, 0}, int(w * 0.58), h - 26, Carrying()},
                {kRecordC, {150}, w / 2 - 2, 0, Flag(kClothBlue, 4)}};
    case 2:  // tavern: chimney smoke
        return {{kRecordA, {170}, int(w * 0.28), 0, Puffs(kStone, kStone + 1, 12, 20, 6)}};
    case 9:  // bath house: steam in two rhythms, each leading to the other
        return {{kRecordOwnSet, {140, 0, 1}, int(w * 0.52), 2, Puffs(kClothWhite, kStone, 14, 20, 6)},
                {kRecordOwnSet, {200, 0, 0}, int(w * 0.52), 2, Puffs(kClothWhite, kStone, 14, 20, 6)}};
    case 11:  // arsenal: the brazier burns while the guard stands; he presents his pike
        return {{kRecordA, {120}, int(w * 0.42) + 12, h - 24, Brazier()},
                {kRecordB, {140, 1, 400, 1, 1500}, int(w * 0.42), h - 30, Guard()}};
    case 21:  // harbour master: the lantern by the door flickers
        return {{kRecordOwnSet, {220, 1}, w / 2 - 3, h - 44, Lantern()}};
    default: return {};
    }
}

}  // namespace

const char* PublicAnimAtlas::Name() { return "iso/art/public-anims.bmp"; }

void PublicAnimAtlas::AddRecords(const TileInfo& tile, Point pictureAt, std::vector<LetRecord>& records) {
    const int w = int(17 * (tile.fw + tile.fh));
    for (AnimSet& set : SetsOf(tile.category, w, tile.height)) {
        LetRecord r;
        r.type = set.type;
        r.set.params = set.params;
        r.set.x = pictureAt.x + set.dx;
        r.set.y = pictureAt.y + set.dy;
        r.set.texture = Name();
        r.set.colourKey = kColourKey;
        for (Canvas8& frame : set.frames) {
            r.set.frames.push_back({uint32_t(m_width), 0, uint32_t(frame.Width()), uint32_t(frame.Height())});
            m_height = std::max(m_height, frame.Height());
            const int x = m_width;
            m_width += frame.Width() + kGap;
            m_frames.push_back({std::move(frame), x});
        }
        records.push_back(std::move(r));
    }
}

Canvas8 PublicAnimAtlas::Compose() const {
    Canvas8 atlas(std::max(m_width, 1), std::max(m_height, 1), kKey);
    for (const Placed& p : m_frames)
        for (int y = 0; y < p.frame.Height(); ++y)
            for (int x = 0; x < p.frame.Width(); ++x)
                atlas.Plot(p.x + x, y, p.frame.Get(x, y));
    SetTilePalette(atlas);
    return atlas;
}
