#pragma once
// The fleet section's format numbers: every format at which a record of the fleet section
// changed its layout, by name, with what changed. The section is written at kFleetFormat and
// read by the format it was written at.
#include <cstdint>
#include <string>

#include "common/FieldLayout.h"

// The first layout.
inline constexpr uint32_t kFleetFormatFirst = 0;
// Captain: the word, the flag and the reserved player (20-byte records).
inline constexpr uint32_t kFleetFormatCaptain20 = 4;
// Ship: the attack flag, the former owner and the ship-name index.
inline constexpr uint32_t kFleetFormatShipNames = 17;
// Ship: the passenger loads are kept.
inline constexpr uint32_t kFleetFormatPassengerLoads = 20;
// Pirate band: 104-byte records without the 2 bytes after the home position.
inline constexpr uint32_t kFleetFormatBand104 = 21;

// The format the fleet section is written at, and the only one read so far.
inline constexpr uint32_t kFleetFormat = kFleetFormatBand104;

// Reads one fixed record of the fleet section into a fresh object and takes it over only when
// the whole record was read: an unread format or a record cut short leaves the record as it
// was, marks the reader failed and names the fault ("what: ...") in error.
template <class T>
bool LoadFleetRecord(fields::Layout<T> layout, T& record, ByteReader& in, uint32_t format, const char* what,
                     std::string* error) {
    const char* why = nullptr;
    std::string formatText;
    T loaded;
    if (format != kFleetFormat) {
        formatText = "fleet format " + std::to_string(format) + " is not read";
        why = formatText.c_str();
    } else {
        fields::Read(layout, loaded, in, format);
        if (in.Failed())
            why = in.Why() ? in.Why() : "cut short";
    }
    if (why) {
        if (error)
            *error = std::string(what) + ": " + why;
        in.Fail();
        return false;
    }
    record = loaded;
    return true;
}
