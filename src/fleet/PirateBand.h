#pragma once
// A pirate band (104 bytes): its ships (through the ships' next-of-owner link), its waiting
// convoys and its home position.
#include <cstdint>
#include <string>

#include "common/FieldLayout.h"
#include "common/Indexes.h"

struct CPirateBand {
    static constexpr uint32_t kSaveSize = 104;

    uint16_t m_firstShip = kNone16;
    uint16_t m_firstWaitingConvoy = kNone16;
    int16_t m_homeX = -1;  // one of the sixteen band positions; (0xFFFF, 0xFFFF) new
    int16_t m_homeY = -1;
    int32_t m_spare[24] = {};

    // The band's periodic work on its ships and waiting convoys (every 256 ticks).
    void Tick();

    // The saved record: 104 bytes, field by field. Load leaves the band unchanged on failure,
    // names the fault in error and marks the reader failed.
    static fields::Layout<CPirateBand> SaveLayout();
    uint32_t GetSaveSize() const { return kSaveSize; }
    void Save(ByteWriter& out) const;
    bool Load(ByteReader& in, uint32_t format, std::string* error = nullptr);
};

// One of the 16 weather areas at sea, represented by a ship entry while active.
struct WeatherSlot {
    uint16_t m_ship = kNone16;
    uint16_t m_duration = 0;
    int16_t m_x = 0;
    int16_t m_y = 0;
    uint16_t m_kind = 255;  // 255 in a never-used slot
    uint16_t m_fade = 0;    // 255 when a human player's ship has just sighted it

    void Reset() { *this = WeatherSlot(); }

    // The saved slot: 12 bytes in the field order above.
    static constexpr uint32_t kSaveSize = 12;
    static fields::Layout<WeatherSlot> SaveLayout();
};
