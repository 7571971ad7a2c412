#pragma once
// The reader of the game's INI files. The first lookup of a file reads the whole file
// into memory, from disk when it is there and otherwise from the mounted data archive; every
// later lookup is a search in memory. A file is read at most once (found or not) until the
// cache is cleared or switched off. With the cache off, every lookup reads the file again.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class CIniCache {
public:
    CIniCache() = default;

    // Copies the value of the key into the buffer (cut to size - 1 characters), or the
    // default when the key is missing; returns the length of the buffer's text.
    int GetString(const char* section, const char* key, const char* def, char* buffer, int size,
                  const char* file);
    // The value parsed as a decimal, 0x hexadecimal or leading-0 octal number, with an optional
    // sign. A number that fits 32 bits unsigned keeps its bit pattern (0xFFAAAAAA reads as
    // that colour); the default when the key is missing, the value does not begin with a
    // number or the number needs more than 32 bits.
    int32_t GetInt(const char* section, const char* key, int32_t def, const char* file);
    // Finds the value of a key; on success copies it into the buffer (cut to size - 1
    // characters) and returns true, otherwise leaves the buffer alone.
    bool Lookup(const char* section, const char* key, char* buffer, int size, const char* file);
    // Reads one file into the cache now, unless it was read or tried before.
    void PreloadFile(const char* file);
    // Forgets every file and entry; the next lookup reads the files again.
    void Clear();
    // Switches the cache on or off and returns the old setting; switching off forgets every
    // file and entry.
    bool EnableCache(bool on);
    // Writes the key into the file on disk. The cached entries stay as they are, so the new
    // value is seen once the cache is cleared.
    void WriteString(const char* section, const char* key, const char* value, const char* file);
    // The object id of a section of a file already read: the kind (the first entry of
    // ObjectKindTable, in table order, that the section name begins with; 18 when none) in the
    // high 16 bits, the file's position in the list of files read in the low 16. 0 when the
    // file has not been read.
    uint32_t ResolveObjectId(const char* file, const char* section) const;

private:
    // Section and key names are compared without regard to case; the file part is the
    // name as the caller gives it, lower-cased.
    using EntryKey = std::tuple<std::string, std::string, std::string>;

    // Reads the file unless it was read or tried before.
    void EnsureLoaded(const std::string& lowerFile, const char* file);
    void LoadFile(const std::string& lowerFile, const char* file);
    bool IsKnownFile(const std::string& lowerFile) const;
    // The lookup with the cache off: the file on disk, then the archive's copy.
    bool LookupUncached(const char* section, const char* key, char* buffer, int size, const char* file);

    std::map<EntryKey, std::string> m_entries;
    std::vector<std::string> m_files;
    bool m_cachingOn = true;
};

// The one reader of the whole program.
extern CIniCache g_IniCache;

// The kinds of INI sections of the 2D layer, in id order.
constexpr int kObjectKindCount = 18;
extern const char* const ObjectKindTable[kObjectKindCount];

// Lower-cases a text in place (a null text is left alone).
void LowerCase(char* text);

// Splits a text into tokens in place. A text starts a scan; null continues the last scan,
// which is one for the whole program (scans must not be interleaved); null when nothing is
// left. Leading delimiters are skipped; a token ends at the next delimiter, which becomes a
// zero. With quotes, a token that starts with '"' runs to the next '"' without the two, and
// any token also ends at a '"'. With no delimiters, a token not starting with '"' is empty.
char* NextListToken(char* text, const char* delimiters, bool quotes);
