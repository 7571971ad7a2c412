#pragma once
// The reader of the game's INI files. The first lookup of a file reads the whole file
// into memory; every later lookup is a search in memory. A file is read at most once
// (found or not) until the cache is cleared.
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
    // The value parsed as a decimal, 0x hexadecimal or leading-0 octal number; the default
    // when the key is missing or the value does not begin with a number.
    int32_t GetInt(const char* section, const char* key, int32_t def, const char* file);
    // Finds the value of a key; on success copies it into the buffer (cut to size - 1
    // characters) and returns true, otherwise leaves the buffer alone.
    bool Lookup(const char* section, const char* key, char* buffer, int size, const char* file);
    // Reads one file into the cache now, unless it was read or tried before.
    void PreloadFile(const char* file);
    // Forgets every file and entry; the next lookup reads the files again.
    void Clear();

private:
    // Section and key names are compared without regard to case; the file part is the
    // name as the caller gives it, lower-cased.
    using EntryKey = std::tuple<std::string, std::string, std::string>;

    // Reads the file unless it was read or tried before.
    void EnsureLoaded(const std::string& lowerFile, const char* file);
    void LoadFile(const std::string& lowerFile, const char* file);
    bool IsKnownFile(const std::string& lowerFile) const;

    std::map<EntryKey, std::string> m_entries;
    std::vector<std::string> m_files;
};

// The one reader of the whole program.
extern CIniCache g_IniCache;
