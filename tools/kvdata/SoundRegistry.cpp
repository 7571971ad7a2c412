/*
 * Reads the text of a sound registry into a SoundRegistry and rejects it if its parts don't fit
 * together. ParseSoundRegistry goes through the lines in order, the first word of each choosing
 * what it adds; a sample joins the list opened last, so the order of lines matters. Only when all
 * lines are read do CheckLists and then CheckRegionGroups compare the parts, so a name may stand
 * above the list it refers to. The first error ends the work, with out holding what was read until
 * then.
 */
#include "SoundRegistry.h"

#include "AudioSynth.h"

#include <cstdlib>
#include <set>

namespace {

// Takes a whole decimal number from 0 to 0x7FFFFFFF and leaves value alone otherwise.
bool ParseId(const std::string& text, int32_t& value) {
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The empty text needs its own test, as strtoll then stops at the end as if all were read. The
    // text 12a fails because reading stops at the a. A number too long for strtoll comes back as
    // its largest value and fails the range test.
    if (text.empty() || end != text.c_str() + text.size() || v < 0 || v > 0x7FFFFFFF)
        return false;
    value = int32_t(v);
    return true;
}

// Changes only A to Z, whatever the locale; bytes of other letters pass through and must match
// exactly.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Ignores case in both names and returns the first match, so of two equal keys the upper one
// counts. The pointer leads into r.keys and is null without a match.
const SoundIniKey* FindKey(const SoundRegistry& r, const std::string& section, const std::string& key) {
    for (const SoundIniKey& k : r.keys)
        if (Lower(k.section) == Lower(section) && Lower(k.key) == Lower(key))
            return &k;
    return nullptr;
}

// The value of a sound.ini key of the registry, as a number (-1 when absent or not a number).
int32_t KeyNumber(const SoundRegistry& r, const std::string& section, const std::string& key) {
    const SoundIniKey* k = FindKey(r, section, key);
    int32_t v = 0;
    // The -1 can't be mistaken for a given value, as ParseId refuses negative numbers.
    return k && ParseId(k->value, v) ? v : -1;
}

bool CheckLists(const std::string& source, const SoundRegistry& r, SourceError& error) {
    std::map<int32_t, const SoundList*> lists;
    // Maps each sample id to its line. It spans all lists, so an id may not occur again even in
    // another list.
    std::map<int32_t, int> samples;
    for (const SoundList& list : r.lists) {
        if (!lists.emplace(list.id, &list).second)
            return error.Set(source, list.line, "list " + std::to_string(list.id) + " is given twice");
        if (list.samples.empty())
            return error.Set(source, list.line, "list " + std::to_string(list.id) + " has no samples");
        for (size_t i = 0; i < list.samples.size(); ++i) {
            const SoundSample& s = list.samples[i];
            const auto [at, added] = samples.emplace(s.id, s.line);
            if (!added)
                return error.Set(source, s.line,
                                 "sample " + std::to_string(s.id) + " is given twice (first on line " +
                                     std::to_string(at->second) + ")");
            // A 'seq' list with id 500 must hold 500, 501, 502 and so on, without gaps and in this
            // order. The sum is taken in 64 bits, as an id near the upper limit would overflow an
            // int32_t.
            if (list.consecutive && int64_t(s.id) != int64_t(list.id) + int64_t(i))
                return error.Set(source, s.line,
                                 "list " + std::to_string(list.id) +
                                     " plays list id + index, so its sample " + std::to_string(i) +
                                     " must be " + std::to_string(int64_t(list.id) + int64_t(i)));
        }
    }
    for (const auto& [name, value] : r.names) {
        // These two hold a start and a step for the building lists, not the id of a list; they are
        // checked below.
        if (name == "SoundsProGebaeude" || name == "GebaeudeSoundListBase")
            continue;
        if (!lists.count(value))
            return error.Set(source, 0,
                             name + " names list " + std::to_string(value) + ", which is not given");
    }
    const auto base = r.names.find("GebaeudeSoundListBase");
    const auto step = r.names.find("SoundsProGebaeude");
    if ((base == r.names.end()) != (step == r.names.end()))
        return error.Set(source, 0, "GebaeudeSoundListBase and SoundsProGebaeude are named together");
    if (base != r.names.end()) {
        // Also keeps the remainder below from dividing by zero.
        if (step->second < 1)
            return error.Set(source, 0, "SoundsProGebaeude must be at least 1");
        // The range is half open, one step for each category. With a base of 1000 and a step of 4,
        // category 2 has list 1008; a list 1006 inside the range is refused, as 6 is no multiple
        // of 4. Categories without a list are accepted.
        const int64_t first = base->second, end = first + int64_t(step->second) * kBuildingCategories;
        for (const auto& [id, list] : lists) {
            if (id < first || id >= end)
                continue;
            // Being 'seq' and no longer than the step keeps a list's samples out of the next
            // category's ids: 1008 can reach 1011 at most, and 1012 starts category 3.
            if ((id - first) % step->second != 0 || !list->consecutive ||
                int64_t(list->samples.size()) > step->second)
                return error.Set(source, list->line,
                                 "building list " + std::to_string(id) +
                                     " must lie on GebaeudeSoundListBase + c x SoundsProGebaeude, be 'seq' "
                                     "and hold at most SoundsProGebaeude samples");
        }
    }
    return true;
}

bool CheckRegionGroups(const std::string& source, const SoundRegistry& r, SourceError& error) {
    const int32_t titles = KeyNumber(r, "Region", "Titel");
    // Without a usable number under Titel the region keys are not checked at all.
    if (titles < 0)
        return true;
    int64_t sum = 0;
    for (int g = 0; g < 7; ++g) {
        const int32_t size = KeyNumber(r, "Region", "Region" + std::to_string(g));
        // A missing group reads as -1 and is refused here too, so Region0 to Region6 must all be
        // given, if only as 0.
        if (size < 0 || size > 255)
            return error.Set(source, 0, "Region needs Region" + std::to_string(g) + " as a count of 0..255");
        sum += size;
    }
    // The groups have to share out the titles exactly: sizes 3, 2, 2, 2, 1, 1 and 1 need a Titel
    // of 12, and then Titel0 to Titel11 must exist.
    if (sum != titles)
        return error.Set(source, 0,
                         "the region groups hold " + std::to_string(sum) + " titles, but Region Titel is " +
                             std::to_string(titles));
    for (int32_t i = 0; i < titles; ++i)
        if (!FindKey(r, "Region", "Titel" + std::to_string(i)))
            return error.Set(source, 0, "Region has no Titel" + std::to_string(i));
    return true;
}

}  // namespace

bool ParseSoundRegistry(const std::string& source, const std::string& text, SoundRegistry& out,
                        SourceError& error) {
    // Drops whatever the caller's registry held, so nothing from an earlier text mixes in.
    out = {};
    for (const WordLine& line : SplitWordLines(text)) {
        const int number = line.number;
        const std::vector<std::string>& t = line.words;
        int32_t id = 0;
        // The first word is read without a test, which relies on SplitWordLines giving no line
        // without words.
        if (t[0] == "name") {
            if (t.size() != 3 || !ParseId(t[2], id))
                return error.Set(source, number, "'name' takes a key and a number");
            if (!out.names.emplace(t[1], id).second)
                return error.Set(source, number, "'" + t[1] + "' is named twice");
        } else if (t[0] == "list") {
            if (t.size() != 3 || !ParseId(t[1], id) || (t[2] != "seq" && t[2] != "set"))
                return error.Set(source, number, "'list' takes an id and 'seq' or 'set'");
            out.lists.push_back({id, t[2] == "seq", {}, number});
        } else if (t[0] == "sample") {
            // Stays at 100 when the line has no fourth word.
            int32_t loudness = 100;
            if ((t.size() != 3 && t.size() != 4) || !ParseId(t[1], id) ||
                (t.size() == 4 && !ParseId(t[3], loudness)))
                return error.Set(source, number, "'sample' takes an id, a recipe and a loudness");
            // Needed before back(), which must not be called on an empty vector.
            if (out.lists.empty())
                return error.Set(source, number, "a sample belongs to the list above it, and there is none");
            out.lists.back().samples.push_back({id, t[2], loudness, number});
        } else if (t[0] == "fixed") {
            if (t.size() != 2)
                return error.Set(source, number, "'fixed' takes a recipe");
            out.fixed.push_back(t[1]);
        } else if (t[0] == "ini") {
            if (t.size() < 4)
                return error.Set(source, number, "'ini' takes a section, a key and a value");
            // The value may consist of several words; they are joined again with a single blank
            // between them.
            std::string value = t[3];
            for (size_t i = 4; i < t.size(); ++i)
                value += " " + t[i];
            out.keys.push_back({t[1], t[2], value, number});
        } else {
            return error.Set(source, number, "unknown word '" + t[0] + "'");
        }
    }
    // The region groups are checked only once the lists are in order, so error keeps the first
    // problem found.
    return CheckLists(source, out, error) && CheckRegionGroups(source, out, error);
}
