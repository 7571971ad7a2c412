/*
 * Builds the animation poses and action lists of each kind of figure, and reads the text table
 * that describes the figure sets. Small generators turn sine waves and blends into lists of poses,
 * which the per-kind functions pair with phase codes; soldier types are handed on to the soldier
 * functions. The table reader takes one set per row, first the type, index, name and speed, then
 * key=value settings that change its look or parameters. It stops at the first error, leaving the
 * row's number and a reason to the caller, and checks the numbering of the sets once all rows are
 * in.
 */
#include "FigureKinds.h"
// --- t8f ---
#include "SoldierPoses.h"
// --- end of t8f ---

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

FigurePose Stand() { return {}; }

// A step cycle of n frames: legs swing by `swing` degrees, arms against them.
std::vector<FigurePose> Cycle(int n, double swing, double knee, double arms, double elbow, double lean,
                              double bounce, FigurePose base = Stand()) {
    std::vector<FigurePose> frames;
    for (int i = 0; i < n; ++i) {
        // Divides by n, not n - 1: frame n would repeat frame 0, and leaving it out lets the cycle
        // loop without a doubled pose.
        const double a = 2 * kPi * i / n, s = std::sin(a), c = std::cos(a);
        FigurePose p = base;
        // A knee bends only while its leg swings forward and is straight on the way back. With n =
        // 8, frame 0 has the left leg passing under the body at full knee and the right one
        // straight; at frame 2 the legs are furthest apart and both knees are straight.
        p.legL = {swing * s, knee * std::max(0.0, c)};
        p.legR = {-swing * s, knee * std::max(0.0, -c)};
        p.armL.pitch = -arms * s;
        p.armR.pitch = arms * s;
        p.armL.elbow = p.armR.elbow = elbow;
        // Replaces the lean of the base pose instead of adding to it, so a caller with a leaning
        // base must pass the lean again. The base's head angles and arm spread are kept.
        p.lean = lean;
        // The hips are lowest when the legs are apart (|s| = 1), and the bounce is highest when
        // they pass each other (|c| = 1).
        p.hipDrop = 0.35 * std::fabs(s);
        p.lift = bounce * std::fabs(c);
        frames.push_back(p);
    }
    return frames;
}

// n frames from a to b, both ends included.
std::vector<FigurePose> Blend(const FigurePose& a, const FigurePose& b, int n) {
    std::vector<FigurePose> frames;
    // Six frames give t = 0, 0.2, 0.4, 0.6, 0.8 and 1. A single frame shows b, which also avoids
    // dividing by zero.
    for (int i = 0; i < n; ++i)
        frames.push_back(BlendPose(a, b, n == 1 ? 1.0 : double(i) / (n - 1)));
    return frames;
}

// Stops and looks left and right, ending as it began.
std::vector<FigurePose> LookAround(FigurePose base = Stand()) {
    std::vector<FigurePose> frames;
    // The doubled 55 and -55 hold the gaze for an extra frame on each side.
    for (double yaw : {0.0, 30.0, 55.0, 55.0, 20.0, -30.0, -55.0, -55.0, -20.0, 0.0}) {
        FigurePose p = base;
        p.headYaw = yaw;
        frames.push_back(p);
    }
    return frames;
}

// Raises the right hand and waves.
std::vector<FigurePose> Wave(FigurePose base = Stand()) {
    std::vector<FigurePose> frames;
    // Both tables need one entry per pass of the loop below. In frames 2 to 5 the pitch stays at
    // 150 and only the spread changes (20, 38, 12, 38), which makes the wave.
    const double pitch[] = {40, 100, 150, 150, 150, 150, 100, 40};
    const double spread[] = {10, 15, 20, 38, 12, 38, 15, 10};
    for (int i = 0; i < 8; ++i) {
        FigurePose p = base;
        p.armR = {pitch[i], spread[i], 25};
        frames.push_back(p);
    }
    return frames;
}

// Stands with the hands together in front, swaying a little.
std::vector<FigurePose> Idle(FigurePose base = Stand()) {
    std::vector<FigurePose> frames;
    for (int i = 0; i < 8; ++i) {
        FigurePose p = base;
        // Spread is positive to the side, so a negative one brings the arm in across the body.
        p.armL = {30, -12, 70};
        p.armR = {30, -12, 70};
        // The head turns once each way but nods twice per loop: frame 2 has yaw 12 and nod 6,
        // frame 6 has yaw -12 and again nod 6.
        p.headYaw = 12 * std::sin(2 * kPi * i / 8);
        p.headNod = 6 * std::fabs(std::sin(2 * kPi * i / 8));
        frames.push_back(p);
    }
    return frames;
}

std::vector<FigurePose> Run() { return Cycle(8, 40, 75, 40, 85, 12, 0.6); }

// Hops on the spot with the arms up.
std::vector<FigurePose> Hop(int n, double height) {
    std::vector<FigurePose> frames;
    for (int i = 0; i < n; ++i) {
        // Half a sine wave, so the first and last frames stand on the ground; n must be at least 2
        // because of the division. With n = 7 frame 3 reaches the full height, while with n = 8
        // frames 3 and 4 come to about 97% of it.
        const double s = std::sin(kPi * i / (n - 1));
        FigurePose p;
        p.lift = height * s;
        p.legL = p.legR = {10 * s, 30 * s};
        p.armL = {150 * s, 25, 20};
        p.armR = {150 * s, 25, 20};
        frames.push_back(p);
    }
    return frames;
}

FigurePose Sitting() {
    FigurePose p;
    p.sitting = true;
    p.hipDrop = 6.6;
    p.legL = {82, 15};
    p.legR = {82, 15};
    p.lean = 12;
    p.armL = {20, 10, 30};
    p.armR = {45, 0, 35};
    return p;
}

FigurePose Hunched() {
    FigurePose p;
    p.lean = 16;
    // A negative nod lifts the head, against the forward bend of the body.
    p.headNod = -10;
    return p;
}

// The scroll held rolled up in front, and held open.
FigurePose ScrollRolled() {
    FigurePose p;
    p.armL = {55, -18, 35};
    p.armR = {55, -18, 35};
    // Zero is a scroll that is present but rolled up; the default of -1 would mean none.
    p.scroll = 0;
    return p;
}
FigurePose ScrollOpen() {
    FigurePose p = ScrollRolled();
    p.armL = {70, -8, 35};
    p.armR = {70, -8, 35};
    p.scroll = 1;
    return p;
}

// Reads the open scroll aloud.
std::vector<FigurePose> Read(int n) {
    std::vector<FigurePose> frames;
    for (int i = 0; i < n; ++i) {
        FigurePose p = ScrollOpen();
        // The nod runs from 0 to 16, never above level. The yaw is shifted by one radian so that
        // the two movements don't peak together.
        p.headNod = 8 + 8 * std::sin(2 * kPi * i / n);
        p.headYaw = 10 * std::sin(2 * kPi * i / n + 1);
        frames.push_back(p);
    }
    return frames;
}

std::vector<FigurePhaseArt> CitizenPhases() {
    return {{2, Cycle(8, 24, 35, 20, 15, 0, 0)}, {3, LookAround()}, {4, Wave()}, {5, Idle()}, {6, Run()}};
}

std::vector<FigurePhaseArt> ChildPhases() {
    return {
        {2, Cycle(8, 26, 40, 26, 20, 0, 0.2)}, {3, Hop(7, 3.5)}, {4, Wave()}, {5, Hop(8, 1.5)}, {6, Run()}};
}

std::vector<FigurePhaseArt> BeggarPhases() {
    const FigurePose sit = Sitting();
    std::vector<FigurePose> beg, bow;
    for (int i = 0; i < 8; ++i) {
        FigurePose p = sit;
        // Zero at both ends, so the begging starts and ends in the plain sitting pose. The bow
        // below does the same, and phase 14 ends in that pose, so these phases join without a
        // jump.
        const double s = std::sin(kPi * i / 7);
        p.armR = {45 + 40 * s, 0, 35 - 20 * s};
        p.headNod = -8 * s;
        beg.push_back(p);
    }
    for (int i = 0; i < 6; ++i) {
        FigurePose p = sit;
        p.headNod = 30 * std::sin(kPi * i / 5);
        p.lean = 12 + 10 * std::sin(kPi * i / 5);
        bow.push_back(p);
    }
    const FigurePose hunch = Hunched();
    // The lean of 16 repeats the one in the hunched base, which the cycle would otherwise
    // overwrite.
    return {{2, Cycle(8, 16, 25, 10, 30, 16, 0, hunch)},
            {3, LookAround(hunch)},
            {4, Wave(hunch)},
            {5, Idle(hunch)},
            {6, Cycle(8, 30, 60, 30, 70, 18, 0.4, hunch)},
            {7, beg},
            {8, bow},
            {14, Blend(hunch, sit, 6)}};
}

std::vector<FigurePhaseArt> CrierPhases() {
    // The bell rung high, swinging to and fro.
    std::vector<FigurePose> ring, call;
    for (int i = 0; i < 8; ++i) {
        FigurePose p;
        // One sine drives arm and bell together: the arm goes between 90 and 120 degrees while the
        // bell swings 45 to either side.
        const double s = std::sin(2 * kPi * i / 8);
        p.armR = {105 + 15 * s, 12, 20};
        p.bell = 45 * s;
        p.headNod = -6;
        ring.push_back(p);
    }
    // Calls out with a hand at the mouth.
    for (int i = 0; i < 8; ++i) {
        FigurePose p;
        const double s = std::sin(kPi * i / 7);
        p.armL = {75 * s, -20 * s, 120 * s};
        p.headNod = -14 * s;
        call.push_back(p);
    }
    return {{3, call}, {4, Read(8)}, {5, ring}, {14, Blend(ScrollRolled(), ScrollOpen(), 6)}};
}

std::vector<FigurePhaseArt> JugglerPhases() {
    std::vector<FigurePose> juggle;
    for (int i = 0; i < 8; ++i) {
        FigurePose p;
        const double s = std::sin(2 * kPi * i / 8);
        // The arms move in opposition: frame 2 has the left at 68 and the right at 32. The balls'
        // phase stops at 7/8, since 1 would repeat the start.
        p.armL = {50 + 18 * s, 15, 45};
        p.armR = {50 - 18 * s, 15, 45};
        p.balls = i / 8.0;
        p.headNod = -12;
        juggle.push_back(p);
    }
    return {{5, juggle}};
}

std::vector<FigurePhaseArt> OfficialPhases() {
    // Unrolling the scroll is phase 3 here, whereas the crier has the same blend as phase 14.
    return {{2, Cycle(8, 20, 30, 14, 12, 0, 0)}, {3, Blend(ScrollRolled(), ScrollOpen(), 6)}, {4, Read(8)}};
}

bool ParseNumber(const std::string& s, double& v) {
    std::istringstream in(s);
    in >> v;
    // Reaching the end of the text is required, so "3x" is refused and not read as 3.
    return !in.fail() && in.eof();
}
bool ParseUnsigned(const std::string& s, uint32_t& v, int base = 10) {
    const char* end = s.data() + s.size();
    // Takes digits only: a sign, a space, a 0x prefix or a value beyond 32 bits fails. After a
    // failure v may already hold the leading part, as 12 from "12x", so callers must not use it.
    auto [p, ec] = std::from_chars(s.data(), end, v, base);
    return ec == std::errc() && p == end && !s.empty();
}

// Applies one setting to the set, or fills why and returns false. The set's type must already be
// filled in, because side and aim depend on it. A repeated key overwrites the earlier value,
// except params, which appends.
bool ParseKey(FigureSetSource& set, const std::string& key, const std::string& value, std::string& why) {
    FigureLook& l = set.look;
    static const std::map<std::string, uint32_t FigureLook::*> colours = {
        {"robe", &FigureLook::robe},     {"robe2", &FigureLook::robe2},     {"trim", &FigureLook::trim},
        {"legs", &FigureLook::legs},     {"shoes", &FigureLook::shoes},     {"skin", &FigureLook::skin},
        {"hair", &FigureLook::hair},     {"hatc", &FigureLook::hat},        {"hatc2", &FigureLook::hat2},
        {"collar", &FigureLook::collar}, {"patches", &FigureLook::patches}, {"metal", &FigureLook::metal},
        {"wood", &FigureLook::wood}};
    static const std::map<std::string, double FigureLook::*> numbers = {{"hem", &FigureLook::robeBottom},
                                                                        {"width", &FigureLook::robeWidth},
                                                                        {"scale", &FigureLook::scale},
                                                                        {"head", &FigureLook::headSize}};
    static const std::map<std::string, FigureHat> hats = {
        {"none", FigureHat::None},           {"hood", FigureHat::Hood},     {"cap", FigureHat::Cap},
        {"beret", FigureHat::Beret},         {"tall", FigureHat::TallHat},  {"brimmed", FigureHat::Brimmed},
        {"feathered", FigureHat::Feathered}, {"jester", FigureHat::Jester}, {"helmet", FigureHat::Helmet}};
    // Scroll and Staff have no word here, so a table that names them gets the unknown prop error.
    static const std::map<std::string, FigureProp> props = {
        {"none", FigureProp::None},         {"bell", FigureProp::Bell},    {"balls", FigureProp::Balls},
        {"bowl", FigureProp::Bowl},         {"sword", FigureProp::Sword},  {"bow", FigureProp::Bow},
        {"crossbow", FigureProp::Crossbow}, {"musket", FigureProp::Musket}};
    if (const auto c = colours.find(key); c != colours.end()) {
        uint32_t rgb = 0;
        if (value.size() != 6 || !ParseUnsigned(value, rgb, 16))
            return (why = key + " takes a colour RRGGBB", false);
        // The full alpha keeps black apart from 0, which means "none" for the optional colours:
        // 000000 is stored as 0xFF000000 and still draws a belt or collar.
        l.*(c->second) = 0xFF000000u | rgb;
    } else if (const auto n = numbers.find(key); n != numbers.end()) {
        double v = 0;
        if (!ParseNumber(value, v) || v < 0 || v > 20)
            return (why = key + " takes a number 0..20", false);
        l.*(n->second) = v;
    } else if (key == "hat") {
        const auto h = hats.find(value);
        if (h == hats.end())
            return (why = "unknown hat '" + value + "'", false);
        l.hatKind = h->second;
    } else if (key == "prop") {
        const auto p = props.find(value);
        if (p == props.end())
            return (why = "unknown prop '" + value + "'", false);
        l.prop = p->second;
    } else if (key == "side" || key == "aim") {
        // --- t8f ---
        uint32_t v = 0;
        if (!IsSoldierFigure(set.type) || !ParseUnsigned(value, v) || v > 255)
            return (why = key + " takes 0..255 and belongs to the soldiers (8..11)", false);
        (key == "side" ? set.side : set.aim) = v;
        // --- end of t8f ---
    } else if (key == "fps") {
        if (!ParseUnsigned(value, set.fps) || set.fps == 0 || set.fps > 50)
            return (why = "fps takes 1..50", false);
    } else if (key == "params") {
        // Comma-separated values of the kind's parameter block.
        std::istringstream in(value);
        std::string item;
        // "3,7" adds 3 and 7. An empty item as in "3,,7" is an error, but a trailing comma or an
        // empty value passes, as getline then yields no further item.
        while (std::getline(in, item, ',')) {
            uint32_t v = 0;
            if (!ParseUnsigned(item, v))
                return (why = "params takes numbers separated by commas", false);
            set.params.push_back(v);
        }
    } else {
        return (why = "unknown key '" + key + "'", false);
    }
    return true;
}

}  // namespace

// The three citizen kinds share their movements. Types not named here go to the soldier function.
std::vector<FigurePhaseArt> FigurePhases(uint32_t type) {
    switch (type) {
    case kFigurePoor:
    case kFigureWealthy:
    case kFigureRich: return CitizenPhases();
    case kFigureChild: return ChildPhases();
    case kFigureBeggar: return BeggarPhases();
    case kFigureCrier: return CrierPhases();
    case kFigureJuggler: return JugglerPhases();
    case kFigureOfficial: return OfficialPhases();
    default: return SoldierPhases(type);  // t8f
    }
}

// This list is kept apart from the phase codes: the citizens have phases 3 and 4, yet neither
// number stands here, so a new phase doesn't add an action by itself.
std::vector<uint8_t> FigureActions(uint32_t type) {
    switch (type) {
    case kFigurePoor:
    case kFigureWealthy:
    case kFigureRich: return {2, 5, 6, 131, 132};
    case kFigureChild: return {2, 5, 6, 131, 132};
    case kFigureBeggar: return {2, 7, 131, 136, 142, 238};
    case kFigureCrier: return {5, 131, 132, 142, 238};
    case kFigureJuggler: return {5};
    case kFigureOfficial: return {2, 4, 131, 227};
    default: return SoldierActions(type);  // t8f
    }
}

// Appends to sets without clearing it, so after a failure the rows read before the error are still
// in there. Uniqueness is checked within this text only.
bool ReadFigureTable(const std::string& text, std::vector<FigureSetSource>& sets, int& line,
                     std::string& why) {
    std::istringstream lines(text);
    std::string row;
    std::map<std::string, int> names;
    std::map<std::pair<uint32_t, uint16_t>, int> seen;
    for (line = 1; std::getline(lines, row); ++line) {
        // The comment is cut before the row is split, so a value can't contain a hash sign;
        // colours are written without one.
        if (const size_t hash = row.find('#'); hash != std::string::npos)
            row.resize(hash);
        std::istringstream words(row);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        FigureSetSource set;
        set.line = line;
        uint32_t setIndex = 0;
        if (w.size() < 4 || !ParseUnsigned(w[0], set.type) || !ParseUnsigned(w[1], setIndex) ||
            !ParseUnsigned(w[3], set.speed))
            return (why = "expected TYPE SET NAME SPEED key=value...", false);
        if (set.type >= kFigureTypeCount && !IsSoldierFigure(set.type))
            return (why = "type " + w[0] + " is not a townsfolk (0..7) or soldier type (8..11)", false);
        // Checked before the index is narrowed to 16 bits, where 65536 would turn into 0.
        if (setIndex > 255)
            return (why = "set index above 255", false);
        set.set = uint16_t(setIndex);
        set.name = w[2];
        if (!seen.emplace(std::make_pair(set.type, set.set), line).second)
            return (why = "type " + w[0] + " set " + w[1] + " given twice", false);
        // Names must differ across all types, not just within one.
        if (!names.emplace(set.name, line).second)
            return (why = "name '" + set.name + "' given twice", false);
        for (size_t i = 4; i < w.size(); ++i) {
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos)
                return (why = "expected key=value, not '" + w[i] + "'", false);
            if (!ParseKey(set, w[i].substr(0, eq), w[i].substr(eq + 1), why))
                return false;
        }
        // --- t8f ---
        if (IsSoldierFigure(set.type)) {
            // Runs after all keys are read, so side= and aim= may come in either order. The block
            // built from them replaces params, which is why a params= of its own is refused.
            if (!set.params.empty())
                return (why = "a soldier's params come from side= and aim=", false);
            set.look.large = true;
            set.params = SoldierParamBlock(set.type, set.side, set.aim);
        }
        // --- end of t8f ---
        sets.push_back(std::move(set));
    }
    // Sets of a type are numbered from 0 without gaps: the kinds pick them by index.
    for (uint32_t type = 0; type <= kFigureMusketeer; ++type) {
        // Finds the first free index of the type; a set at or above it lies behind a gap. With
        // sets 0, 1 and 3, next stops at 2 and set 3 is reported. The rows themselves may come in
        // any order.
        uint16_t next = 0;
        while (seen.count({type, next}))
            ++next;
        for (const auto& [key, at] : seen)
            if (key.first == type && key.second >= next) {
                // Points the caller at the row of the lowest set behind the gap, since the map is
                // sorted by type and index.
                line = at;
                return (why = "sets of type " + std::to_string(type) + " are not numbered 0.." +
                              std::to_string(next - 1) + " without gaps",
                        false);
            }
    }
    return true;
}
