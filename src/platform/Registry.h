#pragma once
// The registry in place of the system's: the keys under the local machine's root live in one
// key/value file of the user's config folder, $XDG_CONFIG_HOME/korvalen/registry.ini
// (~/.config/korvalen/registry.ini when the variable is unset or not an absolute path), so no
// administrator rights are needed. The setup tool writes its display-mode results there and
// the game reads them.
//
// The file has one section per key, "[" the key path "]", followed by its values, one a line:
//     [SOFTWARE\Tessaril\Korvalen 2]
//     "800x600x16"="OK"
// Names and values are quoted; inside the quotes a backslash escapes: \\ \" \n \r \t and \xHH
// (two hex digits). The writer escapes every byte below 0x20, 0x7F, the quote and the
// backslash, and writes the other bytes as they are, so any byte string reads back exactly.
// Key paths and value names match without regard to ASCII letter case, as the system's do.
//
// The file is outside input: a line that is neither a comment (";" or "#"), a section nor a
// well-formed value is ignored, and so is a value name given twice in one key (neither copy
// is trusted). A rewrite keeps every key, value, comment and unread line of the file as it was
// and replaces the file atomically (a temporary file in the same folder, then a rename).
#include <cstdint>
#include <string>

namespace kvplat {

// Results, with the numbers of the system's error codes.
enum RegResult : int32_t {
    REG_OK = 0,
    REG_FAILED = 1,       // the file could not be read or written; RegGetLastError says why
    REG_NOT_FOUND = 2,    // no such value (or it is not trusted)
    REG_INVALID = 87,     // a null or malformed argument
    REG_MORE_DATA = 234,  // the value does not fit the caller's buffer
};

// The only value type stored: a byte string, read back with a terminating zero.
enum : uint32_t { REG_TYPE_SZ = 1 };

struct RegKey;

// Opens the key with that path below the local machine's root, or makes a handle for it when
// it does not exist yet (nothing is written until a value is set). Fails when no config
// folder can be named or the file exists but cannot be read.
int32_t RegCreateKey(const char* path, RegKey** key);
// Opens an existing key for reading only: nothing is made or written. REG_NOT_FOUND when the
// file or the key does not exist, REG_FAILED when the file cannot be read.
int32_t RegOpenKey(const char* path, RegKey** key);
void RegCloseKey(RegKey* key);

// Sets a value to the bytes given (zero bytes included) and rewrites the file. On failure the
// file on disk is as it was.
int32_t RegSetStringValue(RegKey* key, const char* name, const std::string& bytes);

// Reads a value into data: its bytes and a terminating zero. *size holds the buffer's size on
// entry and the value's size (bytes + 1) on return. A value that does not fit gives
// REG_MORE_DATA and leaves the buffer unchanged; a null buffer only asks for the size.
// type may be null.
int32_t RegQueryValue(RegKey* key, const char* name, uint32_t* type, void* data, uint32_t* size);

// The file the keys live in; empty when no config folder can be named.
std::string RegistryFilePath();

// Why the last failing call of this thread failed.
const char* RegGetLastError();

}  // namespace kvplat
