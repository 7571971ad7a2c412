// The town view's effects, clouds and fog clouds: per row of data/art/effects.txt a strip texture
// of its frames and a figure file of one direction whose phase 2 plays them all.
#include "EffectFigures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "CprWriter.h"
#include "DataStages.h"
#include "IsoKit.h"

namespace {

// Only the name used in error messages. StageEffectFigures opens the file through ctx.dataDir, so
// a move of the table has to be made in both places.
constexpr const char* kEffectTable = "data/art/effects.txt";
constexpr double kPi = 3.14159265358979323846;
// One empty column stands between neighbouring frames of the strip and none after the last.
constexpr int kGap = 1;
constexpr int kSaveTga32Rle = 6;
constexpr uint32_t kPlayedPhase = 2;

// The whole string has to be a number. An empty string, a sign, a "0x" prefix, trailing characters
// such as "12x" or a value beyond 32 bits all fail. After a failure v may already hold the leading
// digits, so callers use it only on true.
bool ParseNumber(const std::string& s, uint32_t& v, int base = 10) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v, base);
    return ec == std::errc() && p == end;
}

// ReadEffectTable checks the STYLE column against this list. DrawEffectSet picks the drawing by
// the same words and draws a cloud for any it has no branch for, so a new style needs an entry
// here and a branch there.
const std::set<std::string> kStyles = {"splash", "dust",   "smoke", "fire", "flash",
                                       "spark",  "marker", "cloud", "fog"};

// Applies one key=value pair to the set. The range is part of each branch's condition, so
// speed=70000 matches no branch and ends in the same message as an unknown key. When a key is
// repeated in a row, the last value stays.
bool ParseKey(EffectSetSource& set, const std::string& key, const std::string& value, std::string& why) {
    uint32_t v = 0;
    const bool colour = key == "color" || key == "color2";
    // Colours are exactly six hex digits, so "FFF" is refused. Every other key is read as decimal,
    // and this comes before the key is looked up: an unknown key with a non-number reports a bad
    // value.
    if (!ParseNumber(value, v, colour ? 16 : 10) || (colour && value.size() != 6))
        return (why = "bad value '" + value + "' for " + key, false);
    if (key == "code" && v <= 255)
        set.code = v;
    else if (key == "variant" && v <= 255)
        set.variant = v;
    else if (key == "speed" && v <= 0xFFFF)
        set.speed = v;
    else if (key == "fps" && v >= 1 && v <= 60)
        set.fps = v;
    else if (key == "height" && v >= 4 && v <= 512)
        set.height = int(v);
    else if (key == "color")
        set.color = v;
    else if (key == "color2")
        set.color2 = v;
    else
        return (why = "unknown key or value out of range: " + key + "=" + value, false);
    return true;
}

// A fixed hash of small integers: the frames' scatter, the same on every machine.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c = 0) {
    // The arithmetic is unsigned and meant to wrap. The offsets on b and c keep their terms from
    // vanishing when they are 0. A change to any constant moves every droplet, puff and flame in
    // the built textures.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
// Gives 0 to 0.999 in steps of a thousandth. Callers pass the set number, the particle's index and
// a small c that picks a separate number for each property of the same particle.
double Unit(uint32_t a, uint32_t b, uint32_t c = 0) { return double(Hash(a, b, c) % 1000) / 1000.0; }

// Blends the three colour bytes one by one, from a at t = 0 to b at t = 1, and leaves the top byte
// 0 for Argb to fill. A channel going from 0x80 to 0xFF at t = 0.5 gives 191.5, rounded to 192.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double x = double((a >> shift) & 0xFF) * (1 - t) + double((b >> shift) & 0xFF) * t;
        out |= uint32_t(std::lround(x)) << shift;
    }
    return out;
}

uint32_t Argb(uint32_t rgb, double alpha) {
    return uint32_t(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)) << 24 | (rgb & 0xFFFFFF);
}

// A soft round puff: full alpha in the middle, falling to nothing at the edge.
void Puff(Canvas32& c, double cx, double cy, double r, uint32_t rgb, double alpha, double squash = 1.0) {
    // Radii under half a pixel draw nothing. The rays in DrawFlash and DrawSpark add 0.6 to their
    // radius, so they stay above this limit out to their ends.
    if (r < 0.5 || alpha <= 0)
        return;
    // The box is not clipped to the canvas, so Blend is also handed coordinates outside it for
    // puffs near an edge.
    for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
        for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x) {
            // Distances are taken from the pixel's centre and divided by the radius, so the rim
            // lies at d = 1. A squash below 1 flattens the puff. The box spans r in both
            // directions, so a squash above 1 would be cut off at top and bottom.
            const double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / (r * squash);
            const double d = dx * dx + dy * dy;
            // d is the squared distance, which avoids a square root. Halfway out d is 0.25, and
            // the alpha is 0.75 * 0.9125, about 0.68 of the full value.
            if (d < 1)
                c.Blend(x, y, Argb(rgb, alpha * (1 - d) * (1 - d * 0.35)));
        }
}

// A hard-edged disc with a lighter side up-left, for droplets and sparks.
void Drop(Canvas32& c, double cx, double cy, double r, uint32_t rgb, uint32_t light, double alpha) {
    for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
        for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r)
                c.Blend(x, y, Argb(dx + dy < -r * 0.3 ? light : rgb, alpha));
        }
}

// A flame tongue: a drop shape pointing up from its base, its tip swaying by `sway`.
void Flame(Canvas32& c, double bx, double by, double w, double h, double sway, uint32_t outer,
           uint32_t inner) {
    for (int y = int(by - h); y <= int(by); ++y) {
        const double v = (by - (y + 0.5)) / h;  // 0 at the base, 1 at the tip
        if (v < 0 || v > 1)
            continue;
        // Half the width at height v: about 0.35 w at the base, widest a little above it, then
        // narrowing. From v = 0.83 the sine's argument is held at pi and the width is practically
        // 0, so the tip is a line about one pixel wide, kept visible by the 0.5 minimum below.
        const double half = w * 0.5 * std::sin(kPi * std::min(1.0, 0.25 + v * 0.9)) * (1 - v * 0.75);
        // The square keeps the base in place and puts most of the sway into the tip.
        const double mid = bx + sway * v * v;
        for (int x = int(mid - half - 1); x <= int(mid + half + 1); ++x) {
            const double u = std::fabs(x + 0.5 - mid) / std::max(half, 0.5);
            if (u > 1)
                continue;
            // The larger of the distance from the middle line and the height picks the colour, so
            // the inner colour stays low in the core while edges and tip take the outer one. Alpha
            // falls from 0.95 at the base to 0.5 at the tip.
            c.Blend(x, y, Argb(Mix(inner, outer, std::max(u, v * 1.1)), 0.95 - 0.45 * v));
        }
    }
}

void DrawSplash(Canvas32& c, const EffectSetSource& s, int i, int n) {
    // Time runs from 0 in the first frame to 1 in the last, so five frames give 0, 0.25, 0.5, 0.75
    // and 1. A set of one frame shows the middle of the effect, which also avoids dividing by
    // zero.
    const double t = n > 1 ? double(i) / (n - 1) : 0.5;
    // The water line at 0.78 of the height matches the splash anchor in DrawEffectSet. Change both
    // together, or the splash floats above or sinks below its spot.
    const double W = c.Width(), H = c.Height(), base = H * 0.78, cx = W / 2;
    // The ring on the water widens and fades.
    const double ring = W * (0.12 + 0.36 * t);
    for (int a = 0; a < 48; ++a) {
        const double ang = 2 * kPi * a / 48;
        Puff(c, cx + ring * std::cos(ang), base + ring * 0.4 * std::sin(ang), 1.6, s.color,
             0.7 * (1 - 0.8 * t));
    }
    // The column of water rises and falls back.
    const double rise = std::sin(kPi * std::min(1.0, t * 1.3));
    // The column is highest at about t = 0.38, where t * 1.3 is 0.5, and is back at the water line
    // from about t = 0.77 on.
    const double top = base - (H * 0.7) * rise;
    for (double y = base; y > top; y -= 1.5) {
        const double v = (base - y) / std::max(1.0, base - top);
        Puff(c, cx, y, W * 0.09 * (1.2 - v * 0.6), Mix(s.color2, s.color, v), 0.8);
    }
    // Droplets fly out on arcs.
    for (int k = 0; k < 10; ++k) {
        // The frame number is left out of the hash, so a droplet keeps its direction and speed
        // through all frames and moves along one path instead of jumping.
        const double dir = (Unit(s.set, k) - 0.5) * 2, speed = 0.5 + Unit(s.set, k, 1);
        const double x = cx + dir * W * 0.42 * t * speed;
        // The arc 2t - 2.2t² peaks near t = 0.45 and drops below the water line after t = 0.91.
        // The test below leaves out droplets that are at or under the water, including all of them
        // at t = 0.
        const double y = base - H * 0.75 * speed * (t * 2 - t * t * 2.2) * 0.7;
        if (y < base)
            Drop(c, x, y, 1.3, s.color2, s.color, 0.9 - 0.5 * t);
    }
    Puff(c, cx, base, W * 0.16 * (1 - 0.5 * t), s.color, 0.6 * (1 - t), 0.4);
}

// Draws both styles: dust puffs all start at once, spread sideways and rise little, while smoke
// puffs start one after another and climb in a narrow column.
void DrawDust(Canvas32& c, const EffectSetSource& s, int i, int n, bool rising) {
    const double t = n > 1 ? double(i) / (n - 1) : 0.5;
    const double W = c.Width(), H = c.Height(), base = H - 3, cx = W / 2;
    const int puffs = rising ? 7 : 6;
    for (int k = 0; k < puffs; ++k) {
        // Smoke puffs start at t = 0, 0.09, 0.17 and so on up to 0.51. Age is stretched over the
        // time left, so each one reaches 1 in the last frame. The first starts at 0, which keeps
        // the first frame from being empty, something DrawEffectSet refuses.
        const double born = rising ? double(k) / puffs * 0.6 : 0.0;
        const double age = std::clamp((t - born) / (1 - born), 0.0, 1.0);
        if (t < born)
            continue;
        const double side = (Unit(s.set, k) - 0.5) * W * (rising ? 0.25 : 0.55);
        const double up = rising ? (H * 0.75) * age : H * 0.25 * age * (0.5 + Unit(s.set, k, 2));
        const double r = W * (0.14 + 0.2 * age) * (0.8 + 0.4 * Unit(s.set, k, 3));
        const double x = cx + side * (rising ? 1 + age : 0.4 + age);
        const double y = base - r * 0.7 - up;
        Puff(c, x, y, r, Mix(s.color2, s.color, 0.3 + 0.5 * Unit(s.set, k, 4) + 0.2 * age),
             0.85 * (1 - 0.8 * age * age));
    }
}

void DrawFire(Canvas32& c, const EffectSetSource& s, int i, int n) {
    const double W = c.Width(), H = c.Height(), base = H - 2, cx = W / 2;
    // Embers glow at the base; tongues flicker by frame.
    Puff(c, cx, base - 2, W * 0.4, s.color2, 0.6, 0.35);
    const int tongues = 5;
    for (int k = 0; k < tongues; ++k) {
        const double at = cx + (double(k) - (tongues - 1) / 2.0) * W * 0.15;
        // Here the frame number is part of the hash, so each tongue takes an unrelated height in
        // every frame, and that makes the flicker. The middle tongue reaches up to 0.95 of the
        // frame, the others 0.8 of that.
        const double h = H * (0.45 + 0.5 * Unit(s.set, k, uint32_t(i))) * (k == tongues / 2 ? 1.0 : 0.8);
        // The shifted set number draws from other hash values, so a tongue's sway does not follow
        // its height.
        const double sway = (Unit(s.set + 7, k, uint32_t(i)) - 0.5) * W * 0.3;
        Flame(c, at, base, W * 0.28, h, sway, s.color2, s.color);
    }
    (void)n;
}

void DrawFlash(Canvas32& c, const EffectSetSource& s, int i, int n) {
    const double t = n > 1 ? double(i) / (n - 1) : 0.5;
    const double W = c.Width(), H = c.Height(), cx = W / 2, cy = H / 2;
    // The burst grows from half to full size by t = 0.3, then shrinks to 0.37 of it. At a width of
    // 64 that is 14.4, 28.8 and finally about 10.7 pixels.
    const double size = W * 0.45 * (t < 0.3 ? 0.5 + t / 0.3 * 0.5 : 1 - (t - 0.3) * 0.9);
    // Rays, then the core.
    for (int k = 0; k < 8; ++k) {
        // Rays are 0.785 radians apart and shift by less than 0.4, so they look uneven but never
        // change places.
        const double ang = 2 * kPi * k / 8 + Unit(s.set, k) * 0.4;
        const double len = size * (0.7 + 0.5 * Unit(s.set, k, 1));
        for (double d = 0; d < len; d += 1)
            Puff(c, cx + d * std::cos(ang), cy + d * std::sin(ang), 1.8 * (1 - d / len) + 0.6, s.color2,
                 0.9 * (1 - t * 0.6));
    }
    Puff(c, cx, cy, size * 0.7, s.color2, 0.8 * (1 - t * 0.5));
    Puff(c, cx, cy, size * 0.45, s.color, 1.0 - t * 0.4);
    // A curl of smoke once the fire is out.
    if (t > 0.5)
        Puff(c, cx + W * 0.1, cy - H * 0.15 * t, W * 0.2 * t, 0x8C8882, 0.6 * (1 - t) + 0.1);
}

void DrawSpark(Canvas32& c, const EffectSetSource& s, int i, int n) {
    const double t = n > 1 ? double(i) / (n - 1) : 0.5;
    const double W = c.Width(), cx = W / 2, cy = c.Height() / 2.0;
    // The arms grow from nothing to the frame's edge and back. Both take their length from the
    // width, so in a frame lower than it is wide the upright arm runs past the edge.
    const double size = (W / 2 - 0.5) * std::sin(kPi * t);
    for (double d = -size; d <= size; d += 0.5) {
        const double fall = 1 - std::fabs(d) / std::max(size, 0.5);
        Puff(c, cx + d, cy, 0.6 + 0.8 * fall, s.color, fall);
        Puff(c, cx, cy + d, 0.6 + 0.8 * fall, s.color, fall);
    }
    // The fixed pixel in the radius leaves a dot in the first and last frames, where size is
    // practically 0.
    Puff(c, cx, cy, 1 + size * 0.35, s.color2, 0.9);
}

void DrawMarker(Canvas32& c, const EffectSetSource& s, int i, int n) {
    const double W = c.Width(), H = c.Height(), base = H - 2, cx = W / 2 - 2;
    FillRect(c, Rect{int(cx), int(H * 0.15), 2, int(base - H * 0.15) + 1}, 0xFF000000u | s.color2);
    Drop(c, cx + 1, H * 0.15, 1.6, 0xE0B030, 0xF8E8A0, 1);
    // The pennant waves: its free end moves with the frame.
    const double phase = 2 * kPi * i / std::max(n, 1);
    const double len = W * 0.72, top = H * 0.18, depth = H * 0.22;
    for (int x = 0; x < int(len); ++x) {
        const double u = x / len;
        // The phase moves by 1/n of a turn per frame, not 1/(n - 1), so the step from the last
        // frame to the first is like any other and the wave loops without a jolt. The factor u
        // holds the edge at the pole still.
        const double wave = std::sin(phase + u * 4) * 2.2 * u;
        const double half = depth * (1 - u) * 0.5 + 1;
        const double mid = top + depth * 0.5 + wave;
        for (int y = int(mid - half); y <= int(mid + half); ++y)
            c.Blend(int(cx) + 2 + x, y, Argb(Mix(s.color, 0x000000, (y > mid ? 0.2 : 0.0)), 1));
    }
    Puff(c, cx + 1, base, 4, 0x000000, 0.35, 0.4);
}

// Takes no frame number: every frame of a cloud or fog set is the same picture.
void DrawCloud(Canvas32& c, const EffectSetSource& s, bool fog) {
    const double W = c.Width(), H = c.Height();
    const int puffs = fog ? 14 : 11;
    for (int k = 0; k < puffs; ++k) {
        const double u = (k + 0.5) / puffs;
        const double r =
            H * (fog ? 0.28 : 0.3) * (0.7 + 0.5 * std::sin(kPi * u)) * (0.8 + 0.3 * Unit(s.set, k));
        const double x = W * 0.12 + (W * 0.76) * u + (Unit(s.set, k, 1) - 0.5) * W * 0.06;
        const double y = H * 0.55 - (Unit(s.set, k, 2) - 0.3) * H * 0.25;
        // Each puff is a body in color2 with a smaller one in color up-left of it. The pair is
        // drawn before the next puff, so later bodies partly cover earlier highlights and the
        // cloud looks lumpy.
        Puff(c, x, y, r, s.color2, fog ? 0.45 : 0.7, 0.75);
        Puff(c, x - r * 0.15, y - r * 0.2, r * 0.75, s.color, fog ? 0.45 : 0.8, 0.75);
    }
}

}  // namespace

// The caller's line is the loop counter itself, so an early return leaves it at the offending row.
// Rows read before the failure are already in sets, so use the result only on true.
bool ReadEffectTable(const std::string& text, std::vector<EffectSetSource>& sets, int& line,
                     std::string& why) {
    std::istringstream lines(text);
    std::string row;
    std::map<std::string, int> names;
    std::map<std::pair<uint32_t, uint16_t>, int> seen;
    for (line = 1; std::getline(lines, row); ++line) {
        // Cuts a comment anywhere in the row, so no name or value can contain '#'. Rows left empty
        // are skipped but still counted.
        if (const size_t hash = row.find('#'); hash != std::string::npos)
            row.resize(hash);
        std::istringstream words(row);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        EffectSetSource set;
        set.line = line;
        uint32_t index = 0, frames = 0, width = 0;
        // The count is tested first, so the fields w[0] to w[5] exist when they are read.
        if (w.size() < 6 || !ParseNumber(w[0], set.type) || !ParseNumber(w[1], index) ||
            !ParseNumber(w[4], frames) || !ParseNumber(w[5], width))
            return (why = "expected TYPE SET NAME STYLE FRAMES SIZE key=value...", false);
        if (set.type != kEffectFigureType && set.type != kCloudFigureType && set.type != kFogCloudFigureType)
            return (why = "type " + w[0] + " is not an effect, cloud or fog cloud (18, 20, 28)", false);
        if (index > 255 || frames < 1 || frames > 32 || width < 4 || width > 512)
            return (why = "set index, frame count or size out of range", false);
        set.set = uint16_t(index);
        set.name = w[2];
        set.style = w[3];
        set.frames = int(frames);
        // SIZE sets both sides; a height key later in the row replaces the height alone.
        set.width = set.height = int(width);
        if (!kStyles.count(set.style))
            return (why = "unknown style '" + set.style + "'", false);
        // The row number is stored with the type and set so that the gap check at the end can
        // point to it.
        if (!seen.emplace(std::make_pair(set.type, set.set), line).second)
            return (why = "type " + w[0] + " set " + w[1] + " given twice", false);
        // Names are unique across all three types, because each names a texture and a figure file
        // in the same folder.
        if (!names.emplace(set.name, line).second)
            return (why = "name '" + set.name + "' given twice", false);
        for (size_t i = 6; i < w.size(); ++i) {
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos)
                return (why = "expected key=value, not '" + w[i] + "'", false);
            if (!ParseKey(set, w[i].substr(0, eq), w[i].substr(eq + 1), why))
                return false;
        }
        sets.push_back(std::move(set));
    }
    // The kinds number their sets from 0 in the order the files load.
    for (uint32_t type : {kEffectFigureType, kCloudFigureType, kFogCloudFigureType}) {
        uint16_t next = 0;
        // Stops at the first number not given. Any set of that type above it follows a gap: with
        // 0, 1 and 3, next ends at 2 and the row of set 3 is reported. The map is sorted, so the
        // lowest such set is the one found.
        while (seen.count({type, next}))
            ++next;
        for (const auto& [key, at] : seen)
            if (key.first == type && key.second >= next) {
                line = at;
                return (why = "sets of type " + std::to_string(type) + " are not numbered without gaps",
                        false);
            }
    }
    return true;
}

bool DrawEffectSet(const EffectSetSource& s, EffectSetArt& art) {
    const int w = s.width, h = s.height;
    art.frames.clear();
    // Each frame takes its width plus the gap, less the gap after the last: three frames of 32
    // make 33 * 3 - 1 = 98 pixels.
    art.texture = Canvas32((w + kGap) * s.frames - kGap, h, 0);
    // Where the figure stands in its frame: fog clouds by their top-left (the view wraps them by
    // their width), clouds, flashes and sparks by their middle, splashes on the water line, the
    // rest on their feet.
    if (s.style == "fog")
        art.anchorX = art.anchorY = 0;
    else if (s.style == "cloud" || s.style == "flash" || s.style == "spark")
        art.anchorX = w / 2, art.anchorY = h / 2;
    else if (s.style == "splash")
        art.anchorX = w / 2, art.anchorY = h * 78 / 100;
    else
        art.anchorX = w / 2, art.anchorY = h - 2;
    // Each frame is drawn on a canvas of its own and then pasted, so a shape that runs over the
    // edge cannot spill into the neighbouring frame.
    for (int i = 0; i < s.frames; ++i) {
        Canvas32 frame(w, h, 0);
        if (s.style == "splash")
            DrawSplash(frame, s, i, s.frames);
        else if (s.style == "dust")
            DrawDust(frame, s, i, s.frames, false);
        else if (s.style == "smoke")
            DrawDust(frame, s, i, s.frames, true);
        else if (s.style == "fire")
            DrawFire(frame, s, i, s.frames);
        else if (s.style == "flash")
            DrawFlash(frame, s, i, s.frames);
        else if (s.style == "spark")
            DrawSpark(frame, s, i, s.frames);
        else if (s.style == "marker")
            DrawMarker(frame, s, i, s.frames);
        else
            DrawCloud(frame, s, s.style == "fog");
        // A pixel counts as drawn if its alpha is not 0, whatever its colour. On false, art holds
        // only the frames before this one.
        if (std::none_of(frame.Pixels().begin(), frame.Pixels().end(),
                         [](uint32_t p) { return (p >> 24) != 0; }))
            return false;
        const int x = i * (w + kGap);
        art.texture.Paste(frame, x, 0);
        art.frames.push_back({x, 0, w, h});
    }
    return true;
}

LcrFile EffectSetFile(const EffectSetSource& s, const EffectSetArt& art, const std::string& texture) {
    LcrFile f;
    f.setIndex = s.set;
    f.typeId = s.type;
    f.colourKey = 0;  // the textures carry alpha
    f.variant = s.variant;
    f.speed = s.speed;
    f.fps = s.fps;
    f.sliceFlag = true;
    // The effects' block holds their code; clouds and fog clouds read none.
    f.params = {s.code};
    // The first and last frame are both included, so 12 frames give 0 to 11. With no frames the
    // subtraction would wrap round, so art has to come from a DrawEffectSet that returned true.
    f.phases = {{0, uint32_t(art.frames.size()) - 1, kPlayedPhase}};
    std::vector<LcrFrame>& out = f.directions.emplace_back();
    for (const Rect& r : art.frames) {
        LcrFrame frame;
        // Anchors in the file are in texture coordinates, not relative to the frame. The third
        // frame of a centred 32-pixel set starts at 66, so its anchor is 66 + 16 = 82.
        frame.anchorX = r.x + art.anchorX;
        frame.anchorY = r.y + art.anchorY;
        const LetRect rect{uint32_t(r.x), uint32_t(r.y), uint32_t(r.w), uint32_t(r.h)};
        // The frame is stored whole, as one slice equal to its rectangle.
        frame.slices = {rect};
        frame.rect = rect;
        out.push_back(std::move(frame));
    }
    f.texture = texture;
    return f;
}

bool StageEffectFigures(BuildContext& ctx, std::vector<uint8_t>& list, SourceError& error) {
    const std::filesystem::path table = ctx.dataDir / "art" / "effects.txt";
    if (!std::filesystem::exists(table))
        return true;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(table, bytes))
        return error.Set(kEffectTable, 0, "cannot read");
    std::vector<EffectSetSource> sets;
    int line = 0;
    std::string why;
    if (!ReadEffectTable(std::string(bytes.begin(), bytes.end()), sets, line, why))
        return error.Set(kEffectTable, line, why);
    // The first error ends the stage. Outputs and list entries of the sets before it stay in
    // place.
    for (const EffectSetSource& s : sets) {
        EffectSetArt art;
        if (!DrawEffectSet(s, art))
            return error.Set(kEffectTable, s.line, "a frame comes out empty");
        // The same string is the output path and the texture reference inside the figure file, so
        // the two cannot drift apart.
        const std::string texture = std::string(kIsoCreaturePath) + "art/" + s.name + ".tga";
        // bytes now serves as the output buffer. The table was parsed from a copy of its text, so
        // nothing in sets depends on the old contents.
        if (!EncodeCanvas(art.texture, kSaveTga32Rle, bytes, why))
            return error.Set(texture, 0, why);
        if (!ctx.outputs.Add(texture, std::move(bytes), why))
            return error.Set(kEffectTable, s.line, why);
        const std::string file = s.name + "." + kIsoCreatureFormat;
        if (!ctx.outputs.Add(std::string(kIsoCreaturePath) + file,
                             WriteLcrFile(EffectSetFile(s, art, texture)), why))
            return error.Set(kEffectTable, s.line, why);
        // The list is a run of file names without their folder, each closed by a zero byte, in the
        // order of the table's rows.
        list.insert(list.end(), file.begin(), file.end());
        list.push_back(0);
    }
    return true;
}
