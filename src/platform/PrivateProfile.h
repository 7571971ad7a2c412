#pragma once
// Private-profile files: the game's own INI files on disk ("./game.ini", ".\KV.CFG"), read and
// written key by key as the system's profile functions do. The name resolves inside the game
// folder (either separator, parts matched without regard to case). Section and key names are
// compared without regard to case and the first match wins.
#include <cstdint>

namespace kvplat {

// Copies the key's value (surrounding blanks and one pair of enclosing quotes removed), or the
// default, into the buffer, cut to size - 1 characters; returns the number of characters
// copied. A null key lists the section's keys, a null section every section name, each name
// ended by a zero and the list by a second zero (cut lists return size - 2).
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                 uint32_t size, const char* file);
// The value read as a decimal number (leading sign and digits); the default when the key is
// missing or empty, 0 when the value does not begin with a number.
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t def, const char* file);
// Writes the key: an existing key gets the new value in its own line, a new key goes to the end
// of its section, a new section to the end of the file, which is made when missing. A null value
// removes the key, a null key the whole section; all three null flush the file (true: nothing is
// held back). False when the file cannot be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

}  // namespace kvplat
