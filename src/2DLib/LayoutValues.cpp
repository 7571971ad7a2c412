/*
 * Turns INI text into the file names, section names, words and number pairs that layout loaders
 * need. The string readers go through g_IniCache and return copies, so callers hold no pointer
 * into the cache.
 */
#include "2DLib/LayoutValues.h"

#include "2DLib/Point3.h"

#include "2DLib/Timer2D.h"
#include "files/IniCache.h"

#include <cctype>
#include <cstdio>
#include <cstring>

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The casts matter because tolower is undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int32_t PickLayoutWord(const char* value, std::initializer_list<LayoutWord> words, int32_t fallback) {
    // Must come before the comparison, which would build a string_view from the null pointer.
    if (value == nullptr)
        return fallback;
    for (const LayoutWord& w : words)
        if (EqualsNoCase(value, w.word))
            return w.value;
    return fallback;
}

std::string LayoutFileOrDefault(const char* file) {
    // "a.ini" is just long enough to count as a name; "a.in" gives the default.
    return file != nullptr && std::strlen(file) >= 5 ? file : kDefaultLayoutFile;
}

LayoutSection OpenLayoutSection(const char* file, const char* prefix, int32_t index) {
    LayoutSection at{LayoutFileOrDefault(file), index == -1 ? 0 : index, {}};
    // Prefix "ITEM" with index 3 gives "ITEM3"; names are cut to 31 characters.
    std::snprintf(at.name, sizeof at.name, "%s%d", prefix, at.index);
    return at;
}

std::string ReadLayoutString(const char* section, const char* key, const char* fallback, const char* file) {
    char value[1024];
    g_IniCache.GetString(section, key, fallback, value, sizeof value, file);
    return value;
}

std::string ReadLayoutFileKey(const char* section, const char* key, const char* file,
                              const char* delimiters) {
    std::string value = ReadLayoutString(section, key, kDefaultLayoutFile, file);
    if (value.find('"') == std::string::npos)
        return value;
    const char* token = NextListToken(value.data(), delimiters, true);
    // Copied into its own string because the local buffer ends with this call.
    return token ? std::string(token) : std::string();
}

Point3 ReadLayoutPair(const char* section, const char* key, const char* fallback, const char* file,
                      bool anyBase, const Point3& unparsed) {
    Point3 pair{unparsed.x, unparsed.y, 0};
    const std::string value = ReadLayoutString(section, key, fallback, file);
    // "010 0x10" reads as 8 and 16 in any base, but as 10 and 0 in decimal. Scanning stops at the
    // first failure, so "a 5" changes neither number.
    if (anyBase)
        std::sscanf(value.c_str(), "%i %i", &pair.x, &pair.y);
    else
        std::sscanf(value.c_str(), "%d %d", &pair.x, &pair.y);
    return pair;
}
