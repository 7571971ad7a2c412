// The name stage: our own lists of first names, family names, pirates' names and ship names
// (data/names, CP1252, one name a line) checked against what the game's name reader takes,
// and written as the four name files with the counts of scripts/Namen.ini.
#include <filesystem>
#include <set>

#include "CprWriter.h"
#include "DataStages.h"
#include "world/NameGenerator.h"

namespace {
// The reader keeps its slots behind each person list; a first-name byte has 7 bits for the list
// and its slots, a family-name byte 8.
constexpr size_t kSlotBytes = size_t{CNameGenerator::kSlots} * CNameGenerator::kSlotSize;
constexpr size_t kMostFirstNames = CNameGenerator::kMostFirstNames;
constexpr size_t kMostFamilyNames = CNameGenerator::kMostFamilyNames;
constexpr size_t kMostTextBytes = 0xFFFF;
constexpr size_t kLongestName = CNameGenerator::kSlotSize - 1;

struct NameSource {
    const char* source;  // below data/names
    std::vector<std::string> names;
};

// Letters of CP1252: ASCII ones and the accented ones above 127.
bool IsLetter(uint8_t b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        return true;
    if (b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E || b == 0x9F)
        return true;
    return b >= 0xC0 && b != 0xD7 && b != 0xF7;
}

// One name a line: letters, blanks and dots, starting with an ASCII letter (the reader skips
// any other first byte) and not ending in a blank; '#' lines are comments.
bool ReadList(const BuildContext& ctx, NameSource& list, SourceError& error) {
    const std::string shown = std::string("data/names/") + list.source;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(ctx.dataDir / "names" / list.source, bytes))
        return error.Set(shown, 0, "cannot read");
    std::set<std::string> seen;
    size_t start = 0;
    int line = 0;
    while (start < bytes.size()) {
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n')
            ++end;
        ++line;
        std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
        start = end + 1;
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        if (name.empty() || name[0] == '#')
            continue;
        const uint8_t first = static_cast<uint8_t>(name[0]);
        if (first >= 0x80 || !IsLetter(first))
            return error.Set(shown, line, "a name starts with an ASCII letter");
        for (char c : name)
            if (!IsLetter(static_cast<uint8_t>(c)) && c != ' ' && c != '.')
                return error.Set(shown, line, "a name holds only letters, blanks and dots");
        if (name.back() == ' ')
            return error.Set(shown, line, "a name does not end in a blank");
        if (name.size() > kLongestName)
            return error.Set(shown, line, "a name has at most 23 characters");
        if (!seen.insert(name).second)
            return error.Set(shown, line, "'" + name + "' is in the list twice");
        list.names.push_back(name);
    }
    if (list.names.empty())
        return error.Set(shown, 0, "the list is empty");
    return true;
}

std::vector<uint8_t> NameFile(const std::vector<std::string>& names) {
    std::vector<uint8_t> out;
    for (const std::string& n : names) {
        out.insert(out.end(), n.begin(), n.end());
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

// The reader's limits: a name file with the slots behind it stays within 16-bit offsets.
bool CheckSize(const std::string& shown, const std::vector<uint8_t>& file, size_t slots, SourceError& error) {
    if (file.size() + 1 + slots > kMostTextBytes)
        return error.Set(shown, 0, "the list is too long for the name reader's 16-bit offsets");
    return true;
}
}  // namespace

bool StageNames(BuildContext& ctx, SourceError& error) {
    std::error_code ec;
    if (!std::filesystem::exists(ctx.dataDir / "names", ec))
        return true;
    NameSource male{"male.txt", {}}, female{"female.txt", {}}, family{"family.txt", {}},
        pirates{"pirates.txt", {}}, ships{"ships.txt", {}};
    for (NameSource* list : {&male, &female, &family, &pirates, &ships})
        if (!ReadList(ctx, *list, error))
            return false;
    for (const NameSource* list : {&male, &female})
        if (list->names.size() > kMostFirstNames)
            return error.Set(std::string("data/names/") + list->source, 0,
                             "a first-name list holds at most 108 names");
    if (family.names.size() + pirates.names.size() > kMostFamilyNames)
        return error.Set("data/names/family.txt", 0, "family and pirate names together are at most 236");
    std::vector<std::string> both = family.names;
    both.insert(both.end(), pirates.names.begin(), pirates.names.end());
    const std::vector<uint8_t> files[4] = {NameFile(male.names), NameFile(female.names), NameFile(both),
                                           NameFile(ships.names)};
    const char* const outputs[4] = {"scripts/NamenMaenner.txt", "scripts/NamenFrauen.txt",
                                    "scripts/NamenFamilien.txt", "scripts/NamenSchiffe_eng.txt"};
    for (int f = 0; f < 4; ++f)
        if (!CheckSize(outputs[f], files[f], f < 3 ? kSlotBytes : 0, error))
            return false;
    const std::string ini = "[PERSONENNAMEN]\r\nMaennernamen=" + std::to_string(male.names.size()) +
                            "\r\nFrauennamen=" + std::to_string(female.names.size()) +
                            "\r\nFamiliennamen=" + std::to_string(family.names.size()) +
                            "\r\nPiratennamen=" + std::to_string(pirates.names.size()) +
                            "\r\nSchiffsnamen=" + std::to_string(ships.names.size()) + "\r\n";
    std::string why;
    for (int f = 0; f < 4; ++f)
        if (!ctx.outputs.Add(outputs[f], files[f], why))
            return error.Set("data/names", 0, why);
    if (!ctx.outputs.Add("scripts/Namen.ini", std::vector<uint8_t>(ini.begin(), ini.end()), why))
        return error.Set("data/names", 0, why);
    return true;
}
