/*
 * Answers INI queries from one in-memory map keyed by file, section and key, all lower-cased.
 * GetString and GetInt both go through Lookup, which first has EnsureLoaded parse the file when
 * its name is not yet in the list of tried names. The map and that list belong together: an absent
 * file has a name in the list but no entries, so its lookups end in the default without touching
 * the disk again.
 */
#include "2DLib/IniCache.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "common/Paths.h"

CIniCache g_IniCache;

namespace {
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Strip(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The result counts the characters copied, not the full length: "abcdef" with size 4 stores "abc"
// and returns 3.
int CopyOut(const std::string& value, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    size_t n = value.size();
    if (n > static_cast<size_t>(size - 1))
        n = static_cast<size_t>(size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
}  // namespace

bool CIniCache::IsKnownFile(const std::string& lowerFile) const {
    for (const std::string& f : m_files)
        if (f == lowerFile)
            return true;
    return false;
}

// Entries are filed under the lower-cased name, while the path is resolved from the caller's own
// spelling, which matters on a case-sensitive disk.
void CIniCache::LoadFile(const std::string& lowerFile, const char* file) {
    // Disk first. (Files inside the mounted archive are looked up here too once the
    // archive layer exists.)
    std::ifstream in(ResolveGamePath(file ? file : ""), std::ios::binary);
    if (!in)
        return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Editors may lead with a UTF-8 byte-order mark and end lines with CR, LF or CR LF.
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::string section;
    std::string line;
    while (pos < text.size()) {
        const size_t cut = text.find_first_of("\r\n", pos);
        const size_t end = cut == std::string::npos ? text.size() : cut;
        line.assign(text, pos, end - pos);
        pos = end;
        // The two tests in this order take CR LF as one line end and also accept a lone CR or LF.
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
        size_t p = 0;
        while (p < line.size() && IsBlank(line[p]))
            ++p;
        if (p == line.size())
            continue;
        // Without a closing bracket the rest of the line is the section name.
        if (line[p] == '[') {
            size_t close = line.find(']', p + 1);
            std::string name =
                line.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
            section = Lower(Strip(name));
            continue;
        }
        size_t eq = line.find('=', p);
        size_t semi = line.find(';', p);
        // Only a semicolon before the equals sign drops the line; a later one stays in the value,
        // so "a=1;b" gives "1;b".
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq))
            continue;  // a comment or no entry
        std::string key = Lower(Strip(line.substr(p, eq - p)));
        std::string value = Strip(line.substr(eq + 1));
        // The first occurrence of a key in a section wins.
        m_entries.emplace(EntryKey(lowerFile, section, key), value);
    }
}

bool CIniCache::Lookup(const char* section, const char* key, char* buffer, int size, const char* file) {
    std::string lowerFile = Lower(file ? file : "");
    EnsureLoaded(lowerFile, file);
    auto it =
        m_entries.find(EntryKey(std::move(lowerFile), Lower(section ? section : ""), Lower(key ? key : "")));
    if (it == m_entries.end())
        return false;
    CopyOut(it->second, buffer, size);
    return true;
}

void CIniCache::PreloadFile(const char* file) { EnsureLoaded(Lower(file ? file : ""), file); }

void CIniCache::EnsureLoaded(const std::string& lowerFile, const char* file) {
    if (IsKnownFile(lowerFile))
        return;
    LoadFile(lowerFile, file);
    // Recorded even when the file could not be opened, which stops repeated disk attempts.
    m_files.push_back(lowerFile);
}

int CIniCache::GetString(const char* section, const char* key, const char* def, char* buffer, int size,
                         const char* file) {
    if (!buffer || size <= 0)
        return 0;
    if (Lookup(section, key, buffer, size, file))
        return static_cast<int>(std::strlen(buffer));
    return CopyOut(def ? def : "", buffer, size);
}

int32_t CIniCache::GetInt(const char* section, const char* key, int32_t def, const char* file) {
    char buffer[512];
    if (!Lookup(section, key, buffer, sizeof(buffer), file))
        return def;
    const char* p = buffer;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    char* end = nullptr;
    // Parsing stops at the first character that does not fit, so "12abc" gives 12.
    long long v = std::strtoll(p, &end, 0);
    if (end == p)
        return def;
    // Values outside 32 bits are clamped, not wrapped: 0xFFFFFFFF gives 2147483647, not -1.
    if (v > INT32_MAX)
        v = INT32_MAX;
    if (v < INT32_MIN)
        v = INT32_MIN;
    return static_cast<int32_t>(v);
}

// Both containers must be emptied together; with the names left in place, no file would be read
// again and each lookup would miss.
void CIniCache::Clear() {
    m_entries.clear();
    m_files.clear();
}
