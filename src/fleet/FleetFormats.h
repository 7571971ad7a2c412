#pragma once
// The fleet section's format numbers: every format at which a record of the fleet section
// changed its layout, by name, with what changed. The section is written at kFleetFormat and
// read by the format it was written at.
#include <cstdint>
#include <iterator>
#include <string>

#include "common/FieldLayout.h"

// The first layout: a 26-byte header without the pirates' ranges and without bands.
inline constexpr uint32_t kFleetFormatFirst = 0;
// Header: the acquisition and pursuit ranges and the band count (32 bytes).
inline constexpr uint32_t kFleetFormatRanges = 2;
// Convoy: the money is stored (48-byte records become 52).
inline constexpr uint32_t kFleetFormatConvoyMoney = 6;
// Convoy: the 44-byte record without the 8 unused bytes.
inline constexpr uint32_t kFleetFormatConvoy44 = 7;
// States: 5..19 moved up by one.
inline constexpr uint32_t kFleetFormatStates11 = 11;
// States: the order of today, but for the steps below.
inline constexpr uint32_t kFleetFormatStates15 = 15;
// States: 16 had 17 and 20 where 13 and 17 are now.
inline constexpr uint32_t kFleetFormatStates16 = 16;
// States: 8..19 moved up by two.
inline constexpr uint32_t kFleetFormatStates18 = 18;
// Ship: the average purchase prices and the cargo value.
inline constexpr uint32_t kFleetFormatShipPrices = 3;
// Captain: the word, the flag and the reserved player (20-byte records).
inline constexpr uint32_t kFleetFormatCaptain20 = 4;
// Ship: an owner byte after the next-of-owner link (before, an owner word in front of it), the
// heading and route marker in the head's front, the pursuit target and a change-flag word.
inline constexpr uint32_t kFleetFormatShipOwnerByte = 5;
// Ship: the body without the 4 unused bytes after the weapon slots.
inline constexpr uint32_t kFleetFormatShipBody8 = 8;
// Ship: the armed crew, the passenger loads and the passenger flag.
inline constexpr uint32_t kFleetFormatArmedCrew = 9;
// Ship: the two sea-chain links (with 4 unused bytes after them until format 18).
inline constexpr uint32_t kFleetFormatSeaLinks = 10;
// Header: the scan half-width (34 bytes).
inline constexpr uint32_t kFleetFormatScanWidth = 12;
// The sea chain is kept as saved; before, it is linked again from the sea and convoy lists.
inline constexpr uint32_t kFleetFormatSeaChain = 13;
// Weather: 12-byte slots with their ship; before, 128 bytes that are passed over.
inline constexpr uint32_t kFleetFormatWeather = 18;
// Ship: no unused bytes after the sea-chain links.
inline constexpr uint32_t kFleetFormatSeaLinksPacked = 18;
// Ship: the heading is its own; before, the pursuit target's first byte set it again.
inline constexpr uint32_t kFleetFormatOwnHeading = 19;
// Pirate band: the second word heads a list of waiting convoys (before, a list of ships).
inline constexpr uint32_t kFleetFormatBandConvoys = 14;
// Ship: the attack flag, the former owner and the ship-name index.
inline constexpr uint32_t kFleetFormatShipNames = 17;
// Ship: the passenger loads are kept.
inline constexpr uint32_t kFleetFormatPassengerLoads = 20;
// Pirate band: 104-byte records without the 2 bytes after the home position.
inline constexpr uint32_t kFleetFormatBand104 = 21;

// The format the fleet section is written at; every format up to it is read.
inline constexpr uint32_t kFleetFormat = kFleetFormatBand104;

// A ship or convoy state stored at an older format in today's numbering, each step on the
// result of the one before; a state without a place today becomes 255 (a free entry).
constexpr uint16_t RenumberOldState(uint16_t state, uint32_t format) {
    if (format < kFleetFormatStates11 && state >= 5 && state <= 19)
        state = static_cast<uint16_t>(state + 1);
    if (format < kFleetFormatStates15) {
        constexpr uint16_t kTable[] = {0, 1, 10, 4, 5, 6, 2, 12, 3, 13, 14, 15, 16, 17, 18, 11};
        state = state < std::size(kTable) ? kTable[state] : 255;
    }
    if (format == kFleetFormatStates16)
        state = state == 17 ? 13 : state == 20 ? 17 : state;
    if (format < kFleetFormatStates18 && state >= 8 && state <= 19)
        state = static_cast<uint16_t>(state + 2);
    return state;
}

// The same for a ship, where the first format knew no state from 11 on.
constexpr uint16_t RenumberOldShipState(uint16_t state, uint32_t format) {
    if (format == kFleetFormatFirst && state >= 11)
        state = 255;
    return RenumberOldState(state, format);
}

// Reads one fixed record of the fleet section into a fresh object and takes it over only when
// the whole record was read: a format outside oldest..kFleetFormat or a record cut short leaves
// the record as it was, marks the reader failed and names the fault ("what: ...") in error.
template <class T>
bool LoadFleetRecord(fields::Layout<T> layout, T& record, ByteReader& in, uint32_t format, const char* what,
                     std::string* error, uint32_t oldest = kFleetFormat) {
    const char* why = nullptr;
    std::string formatText;
    T loaded;
    if (format < oldest || format > kFleetFormat) {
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
