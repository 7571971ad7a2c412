#pragma once
// A pirate band (104 bytes): its ships (through the ships' next-of-owner link), its waiting
// convoys and its home position.
#include <cstdint>
#include <string>

#include "common/FieldLayout.h"
#include "common/Indexes.h"

class CFleet;

// Capacity a pirate ship gives up for each level it rises, by class (snaikka .. holk).
inline constexpr int32_t kPirateCapacityPerLevel[4] = {6000, 10000, 16000, 20000};

struct CPirateBand {
    static constexpr uint32_t kSaveSize = 104;

    uint16_t m_firstShip = kNone16;
    uint16_t m_firstWaitingConvoy = kNone16;
    int16_t m_homeX = -1;  // one of the sixteen band positions; (0xFFFF, 0xFFFF) new
    int16_t m_homeY = -1;
    int32_t m_spare[24] = {};

    // This band's index in the fleet's band array.
    uint16_t GetIndex() const;
    // Gives the band up: its ships at sea are cut loose with their hulls at 0 (they sink), its
    // waiting convoys are freed with their ships.
    void Release(CFleet& fleet);
    // A new cog for the band, waiting at home for repair in a one-ship convoy; the band's home
    // becomes the band position (seed AND 15). Returns the ship, none when no entry was had.
    uint16_t CreateShip(uint32_t positionSeed);
    // Takes the ship out of the band's ship list; false when the band does not hold it.
    bool RemoveShip(uint16_t ship);
    // The index of the band's home among the band positions, 16 when it is none of them.
    int GetPositionIndex() const;
    // The band's periodic work on its waiting convoys (every 256 ticks): on the host a
    // convoy whose repair time has passed is sent out with a posted command.
    void Tick();
    // A waiting convoy sails out from home, armed to the strength; scrap 1 sends it with its
    // hulls at 0. False, with nothing changed, when the convoy is not waiting in this band.
    bool TakeConvoy(uint16_t convoy, int32_t strength, uint32_t scrap);
    // A convoy arrives home and waits there for repair.
    void ReturnConvoy(uint16_t convoy);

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
