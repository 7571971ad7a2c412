// The town plans' two sources: the tile catalogue and the towns' table.
#include <algorithm>
#include <set>
#include <sstream>

#include "TownPlan.h"

namespace {
// Splits a line into words; '#' starts a comment.
std::vector<std::string> Words(const std::string& line) {
    // Everything from the first '#' is cut off, even in the middle of a word, so "a#b" yields "a".
    // Without a '#', find returns npos and substr keeps the whole line. A blank or comment-only
    // line yields no words, which both readers skip.
    std::vector<std::string> words;
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Takes plain decimal digits only, so a sign, a space or a hex prefix fails. Both bounds are
// inclusive, and value is written only on success.
bool ToNumber(const std::string& s, long long low, long long high, long long& value) {
    // Twelve digits at most keep v far below the limit of long long, so the loop cannot overflow
    // before the range test. Leading zeros count toward the twelve.
    if (s.empty() || s.size() > 12)
        return false;
    size_t at = 0;
    long long v = 0;
    for (; at < s.size(); ++at) {
        if (s[at] < '0' || s[at] > '9')
            return false;
        v = v * 10 + (s[at] - '0');
    }
    if (v < low || v > high)
        return false;
    value = v;
    return true;
}
}  // namespace

// Replaces the whole catalogue. On failure, line holds the number of the offending line and
// m_tiles only the tiles before it, still in file order, so lookups are meant for after a true
// result.
bool TileCatalogue::Read(const std::string& text, int& line, std::string& why) {
    m_tiles.clear();
    std::set<uint16_t> ids;
    std::set<std::string> names;
    std::istringstream in(text);
    line = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++line;
        const std::vector<std::string> w = Words(raw);
        if (w.empty())
            continue;
        long long id = 0, category = 0, key = 0, fw = 0, fh = 0, height = 0;
        // Exactly seven words are required, so a name cannot contain spaces. The range tests also
        // make the narrowing casts below lossless.
        if (w.size() != 7 || !ToNumber(w[0], 1, 0xFFFF, id) || !ToNumber(w[1], 0, 103, category) ||
            !ToNumber(w[2], 0, 0xFFFFFFFFll, key) || !ToNumber(w[3], 1, 8, fw) || !ToNumber(w[4], 1, 8, fh) ||
            !ToNumber(w[5], 1, 1024, height)) {
            why = "a tile is ID CATEGORY(0..103) KEY FW(1..8) FH(1..8) HEIGHT(1..1024) NAME";
            return false;
        }
        // Ids start at 1, which leaves 0 free to mean an empty cell in the plan's grid layers.
        if (!ids.insert(static_cast<uint16_t>(id)).second) {
            why = "tile id " + w[0] + " is given twice";
            return false;
        }
        if (!names.insert(w[6]).second) {
            why = "tile name " + w[6] + " is given twice";
            return false;
        }
        TileInfo t;
        t.id = static_cast<uint16_t>(id);
        t.category = static_cast<uint32_t>(category);
        t.key = static_cast<uint32_t>(key);
        t.fw = static_cast<uint32_t>(fw);
        t.fh = static_cast<uint32_t>(fh);
        t.height = static_cast<int32_t>(height);
        t.name = w[6];
        m_tiles.push_back(t);
    }
    // ById searches by halves and depends on this order. OfCategory inherits it too, so its
    // results come in ascending id whatever the order of the text.
    std::sort(m_tiles.begin(), m_tiles.end(),
              [](const TileInfo& a, const TileInfo& b) { return a.id < b.id; });
    line = 0;
    return true;
}

// The pointer refers into m_tiles, so another Read makes it invalid. An unknown id gives null, and
// callers have to test for it.
const TileInfo* TileCatalogue::ById(uint16_t id) const {
    const auto it = std::lower_bound(m_tiles.begin(), m_tiles.end(), id,
                                     [](const TileInfo& t, uint16_t v) { return t.id < v; });
    return it != m_tiles.end() && it->id == id ? &*it : nullptr;
}

const TileInfo* TileCatalogue::ByName(const std::string& name) const {
    for (const TileInfo& t : m_tiles)
        if (t.name == name)
            return &t;
    return nullptr;
}

// The result is empty when no tile has the category. Its pointers live only as long as the current
// contents of m_tiles.
std::vector<const TileInfo*> TileCatalogue::OfCategory(uint32_t category) const {
    std::vector<const TileInfo*> out;
    for (const TileInfo& t : m_tiles)
        if (t.category == category)
            out.push_back(&t);
    return out;
}

bool IsWalkableGroundCategory(uint32_t category) {
    return category == 16 || category == 23 || category == 24 || category == 25 || category == 40;
}

bool IsBlockingObjectCategory(uint32_t category) { return category != 48 && category != 49; }

// Lines may come in any order, because each town is stored at its own index. Success means that
// all 20 towns were given exactly once and each has water.
bool ReadTownSources(const std::string& text, std::vector<TownSource>& towns, int& line, std::string& why) {
    towns.assign(20, TownSource{});
    bool seen[20] = {};
    std::istringstream in(text);
    line = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++line;
        const std::vector<std::string> w = Words(raw);
        if (w.empty())
            continue;
        long long index = 0, river = 0, layout = 0, seed = 0, size = 0;
        if (w.size() != 7 || w[0] != "town" || !ToNumber(w[1], 0, 19, index) ||
            !ToNumber(w[3], 0, 1, river) || !ToNumber(w[4], 0, 3, layout) ||
            !ToNumber(w[5], 0, 0xFFFFFFFFll, seed) || !ToNumber(w[6], 1, 3, size)) {
            why = "a town is: town INDEX(0..19) EDGES RIVER(0/1) TEMPLATE(0..3) SEED SIZE(1..3)";
            return false;
        }
        if (seen[index]) {
            why = "town " + w[1] + " is given twice";
            return false;
        }
        seen[index] = true;
        TownSource& t = towns[static_cast<size_t>(index)];
        t.index = static_cast<int>(index);
        // Each letter sets the flag at its position in "NESW", so "NW" sets water[0] and water[3].
        // Order and repeated letters make no difference, while lower case is rejected.
        if (w[2] != "-") {
            for (char c : w[2]) {
                const size_t edge = std::string("NESW").find(c);
                if (edge == std::string::npos) {
                    why = "water edges are N, E, S and W, or '-'";
                    return false;
                }
                t.water[edge] = true;
            }
        }
        t.river = river != 0;
        t.layout = static_cast<int>(layout);
        t.seed = static_cast<uint32_t>(seed);
        t.size = static_cast<int>(size);
        if (!t.river && !t.water[0] && !t.water[1] && !t.water[2] && !t.water[3]) {
            why = "town " + w[1] + " has neither a coast nor a river: its harbour needs water";
            return false;
        }
    }
    // A missing town belongs to no single line, so line goes back to 0 before this last check. The
    // lowest missing index is the one reported.
    line = 0;
    for (int i = 0; i < 20; ++i)
        if (!seen[i]) {
            why = "town " + std::to_string(i) + " is missing";
            return false;
        }
    return true;
}
