/*
 * Answers INI lookups from a map keyed by file, section and key. A lookup first makes sure that
 * its file was read: the text is split into entries, which go into the map. GetString and GetInt
 * both build on Lookup, which goes round the map while the cache is off. The token splitter at the
 * end is separate and keeps its own scan position. Neither the map nor that position is locked, so
 * calls must not overlap between threads.
 */
#include "files/IniCache.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "common/Paths.h"
#include "files/ArchiveFile.h"
#include "platform/Archive.h"
#include "platform/PrivateProfile.h"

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

// One character is kept back for the closing zero: "abcdef" with size 4 leaves "abc" and returns
// 3.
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

namespace {
// The text of a file of the data container, named without a leading ".\\" or "./". False
// without a container or without the file.
bool ReadArchiveText(const std::string& name, std::string* text) {
    if (!g_GameArchiveContainer)
        return false;
    const bool dotted = name.size() >= 2 && name[0] == '.' && (name[1] == '\\' || name[1] == '/');
    const uint8_t* base = nullptr;
    uint32_t length = 0;
    kvplat::ArcMemImage* image =
        kvplat::ArcCreateMemMapped(g_GameArchiveContainer, name.c_str() + (dotted ? 2 : 0), &base, &length);
    if (!image)
        return false;
    // The bytes are copied before the image is given back, because base points into it.
    text->assign(reinterpret_cast<const char*>(base), length);
    kvplat::ArcReleaseMemMapped(g_GameArchiveContainer, image);
    return true;
}

// The text of a file: from disk under the name as given, else from the data container.
bool ReadIniText(const char* file, std::string* text) {
    const std::string name = file ? file : "";
    // Binary mode leaves the line ends to the parser. A file that opens but is empty still counts
    // as found, so the container is not asked.
    std::ifstream in(ResolveGamePath(name), std::ios::binary);
    if (in) {
        text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    return ReadArchiveText(name, text);
}

// Hands every entry of an INI text to the sink as (section, key, value), section and key
// lower-cased and stripped, in file order.
template <typename Sink> void ParseIniText(const std::string& text, Sink&& sink) {
    // Editors may lead with a UTF-8 byte-order mark and end lines with CR, LF or CR LF.
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Entries before the first header belong to the section with the empty name.
    std::string section;
    std::string line;
    while (pos < text.size()) {
        const size_t cut = text.find_first_of("\r\n", pos);
        const size_t end = cut == std::string::npos ? text.size() : cut;
        line.assign(text, pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
        size_t p = 0;
        while (p < line.size() && IsBlank(line[p]))
            ++p;
        if (p == line.size())
            continue;
        if (line[p] == '[') {
            // A header without "]" takes the rest of the line: "[abc" opens section "abc". Text
            // after the "]" is ignored.
            size_t close = line.find(']', p + 1);
            std::string name =
                line.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
            section = Lower(Strip(name));
            continue;
        }
        // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c". A ";" drops the
        // line when it stands before the "="; behind it, it stays in the value: "a=1 ;x" gives "1
        // ;x".
        size_t eq = line.find('=', p);
        size_t semi = line.find(';', p);
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq))
            continue;  // a comment or no entry
        // A sink that answers false ends the parse, which lets a search for one key stop early.
        if (!sink(section, Lower(Strip(line.substr(p, eq - p))), Strip(line.substr(eq + 1))))
            return;
    }
}
}  // namespace

void CIniCache::LoadFile(const std::string& lowerFile, const char* file) {
    std::string text;
    if (!ReadIniText(file, &text))
        return;
    ParseIniText(text, [&](const std::string& section, std::string key, std::string value) {
        // The first occurrence of a key in a section wins.
        m_entries.emplace(EntryKey(lowerFile, section, std::move(key)), std::move(value));
        return true;
    });
}

bool CIniCache::LookupUncached(const char* section, const char* key, char* buffer, int size,
                               const char* file) {
    if (!buffer || size <= 0)
        return false;
    // A length of 0 does not tell a missing key from an empty value, so both go on to the
    // archive's copy.
    if (section && key &&
        kvplat::GetPrivateProfileString(section, key, "", buffer, static_cast<uint32_t>(size), file) > 0)
        return true;
    // Not on disk (or empty there): the archive's copy, read as the cache reads it.
    std::string text;
    if (!ReadArchiveText(file ? file : "", &text))
        return false;
    const std::string wantSection = Lower(Strip(section ? section : ""));
    const std::string wantKey = Lower(Strip(key ? key : ""));
    bool found = false;
    ParseIniText(text, [&](const std::string& s, const std::string& k, const std::string& value) {
        // Returning true asks for the next entry. Stopping at the first match picks the same entry
        // as the cache, which keeps the first occurrence.
        if (s != wantSection || k != wantKey)
            return true;
        CopyOut(value, buffer, size);
        found = true;
        return false;
    });
    return found;
}

bool CIniCache::Lookup(const char* section, const char* key, char* buffer, int size, const char* file) {
    if (!m_cachingOn)
        return LookupUncached(section, key, buffer, size, file);
    // The file name is compared as text, not as a path: "a.ini" and ".\a.ini" are two files to the
    // cache, each read on its own.
    std::string lowerFile = Lower(file ? file : "");
    EnsureLoaded(lowerFile, file);
    auto it =
        m_entries.find(EntryKey(std::move(lowerFile), Lower(section ? section : ""), Lower(key ? key : "")));
    if (it == m_entries.end())
        return false;
    CopyOut(it->second, buffer, size);
    return true;
}

void CIniCache::PreloadFile(const char* file) {
    if (m_cachingOn)
        EnsureLoaded(Lower(file ? file : ""), file);
}

void CIniCache::EnsureLoaded(const std::string& lowerFile, const char* file) {
    if (IsKnownFile(lowerFile))
        return;
    LoadFile(lowerFile, file);
    // Recorded even when nothing was read, so a missing file is not searched for again. The
    // position in this list goes into the object ids, so new files have to go at the end.
    m_files.push_back(lowerFile);
}

int CIniCache::GetString(const char* section, const char* key, const char* def, char* buffer, int size,
                         const char* file) {
    if (!buffer || size <= 0)
        return 0;
    // Measured in the buffer, so a value that was cut reports its cut length.
    if (Lookup(section, key, buffer, size, file))
        return static_cast<int>(std::strlen(buffer));
    return CopyOut(def ? def : "", buffer, size);
}

int32_t CIniCache::GetInt(const char* section, const char* key, int32_t def, const char* file) {
    char buffer[512];
    if (!Lookup(section, key, buffer, sizeof(buffer), file))
        return def;
    // As "%i" reads it: blanks, a sign, then 0x hexadecimal, leading-0 octal or decimal.
    const char* p = buffer;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // The sign is taken off before the base is chosen, so "-0x10" reads as -16.
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int base = 10;
    // The prefix counts when a hexadecimal digit follows. "0xg" falls to the octal branch, reads
    // the 0, stops at the "x" and gives 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    uint64_t v = 0;
    const char* digits = p;
    for (;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        // A digit too large for the base ends the number without an error: "12ab" gives 12, and
        // "089" gives 0 because 8 is no octal digit.
        if (d >= base)
            break;
        // Before each step v fits 32 bits, so 16 times v plus 15 cannot overflow the 64 bits, and
        // the check below sees the true value.
        v = v * uint64_t(base) + uint64_t(d);
        if (v > UINT32_MAX)
            return def;  // wider than 32 bits
    }
    // No digit was read, as in "abc", "-" or an empty value.
    if (p == digits)
        return def;
    // Negative numbers must fit the signed range; positive ones keep their 32-bit pattern.
    if (negative)
        return v > uint64_t(INT32_MAX) + 1 ? def : static_cast<int32_t>(0u - static_cast<uint32_t>(v));
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

void CIniCache::Clear() {
    m_entries.clear();
    m_files.clear();
}

bool CIniCache::EnableCache(bool on) {
    const bool old = m_cachingOn;
    // A caller can switch the cache off for a while and put the returned setting back. Files read
    // before are then read again, and their positions in the list, and so their object ids, can
    // differ.
    m_cachingOn = on;
    if (!on)
        Clear();
    return old;
}

void CIniCache::WriteString(const char* section, const char* key, const char* value, const char* file) {
    kvplat::WritePrivateProfileString(section, key, value, file);
}

// The order is part of the ids: ResolveObjectId takes the first entry that the section name begins
// with. "texcol1" begins with "tex" and gets 2, and "listbox1" gets 12, the earlier of its two
// places.
const char* const ObjectKindTable[kObjectKindCount] = {
    "anim",  "motion2d", "tex",      "texlist", "font",   "screen", "screenlist", "statusbar", "texcol",
    "timer", "button",   "combobox", "listbox", "slider", "state",  "textbox",    "listbox",   "slider"};

uint32_t CIniCache::ResolveObjectId(const char* file, const char* section) const {
    const std::string lowerFile = Lower(file ? file : "");
    uint32_t index = 0;
    while (index < m_files.size() && m_files[index] != lowerFile)
        ++index;
    if (index == m_files.size())
        return 0;
    const std::string name = Lower(section ? section : "");
    uint32_t kind = 0;
    while (kind < kObjectKindCount &&
           name.compare(0, std::strlen(ObjectKindTable[kind]), ObjectKindTable[kind]) != 0)
        ++kind;
    // "button_ok" in the fourth file read has kind 10 and index 3, which gives 0xA0003.
    return kind << 16 | (index & 0xFFFFu);
}

void LowerCase(char* text) {
    for (; text && *text; ++text)
        *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

namespace {
// Points into the caller's text, which has to stay alive and writable until the scan is over. Null
// means that nothing is left.
char* g_listTokenNext = nullptr;
}

char* NextListToken(char* text, const char* delimiters, bool quotes) {
    if (text)
        g_listTokenNext = text;
    char* p = g_listTokenNext;
    if (!p)
        return nullptr;
    const char* delims = delimiters ? delimiters : "";
    // strchr also finds the closing zero of the delimiters. Without the test for 0, the skip loop
    // below would run past the end of the text.
    auto isDelimiter = [&](char c) { return c != 0 && std::strchr(delims, c) != nullptr; };
    while (isDelimiter(*p) && !(quotes && *p == '"'))
        ++p;
    char* token = p;
    char* end;
    if (quotes && *p == '"') {
        token = ++p;
        // Without a closing quote this is null; the token then runs to the end of the text and the
        // scan is over.
        end = std::strchr(p, '"');
    } else if (!*delims && *p) {
        end = p;  // no delimiters: an empty token
    } else {
        end = p;
        while (*end && !isDelimiter(*end) && !(quotes && *end == '"'))
            ++end;
        if (!*end)
            end = nullptr;
    }
    // With ",", the text "a,,b" gives "a" and "b", since the second comma is skipped as a leading
    // one. "a," gives "a", then one empty token, then null, because the scan goes on behind the
    // overwritten comma.
    if (!end || !*end) {
        g_listTokenNext = nullptr;
    } else {
        *end = 0;
        g_listTokenNext = end + 1;
    }
    return token;
}
