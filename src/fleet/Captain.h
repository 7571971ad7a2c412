#pragma once
// A ship's captain (20 bytes): in the captain pool, serving on a ship, in a tavern list or
// serving as an office administrator.
#include <cstdint>
#include <string>

#include "common/FieldLayout.h"
#include "common/Indexes.h"

class ByteReader;
class ByteWriter;

struct CCaptain {
    static constexpr uint32_t kSaveSize = 20;

    // A new captain's names, age, tavern byte and skills; returns the wage. The pool index
    // and the no-tavern flag enter the draw.
    int32_t InitRandom(uint16_t index, bool noTavern);

    // Offered to the players by the tavern he waits in (the others serve computer ships).
    bool IsOfferedInTavern() const { return m_tavern > 32; }

    // The saved image: 20 bytes field by field, the flag read back as 0 or 1.
    static fields::Layout<CCaptain> SaveLayout();
    uint32_t GetSaveSize() const { return kSaveSize; }
    void Save(ByteWriter& out) const;
    // Reads a record of the fleet section's format; on failure the captain is unchanged and
    // error names the fault.
    bool Load(ByteReader& in, uint32_t format, std::string* error = nullptr);

    uint16_t m_link = kNone16;  // free list or tavern list; 0xFFFF while serving on a ship
    uint8_t m_firstName = 0;
    uint8_t m_familyName = 0;
    uint32_t m_birthTick = 0;
    int32_t m_wage = 0;
    uint8_t m_tavern = 0;
    uint8_t m_skills[3] = {};  // summing to at most 600
    uint16_t m_word = 0;
    uint8_t m_flag = 0;
    uint8_t m_reservedFor = kNone8;  // player the captain is reserved for
};
