#pragma once
// The store of everything that sails: ships, convoys, captains, pirate bands, weather.
// Until the fleet's pools are built, the ship and captain records below hold only the fields
// and calls that the world's bookkeeping already reads; their names are the fleet's own.
#include <cstdint>
#include <vector>

#include "common/Goods.h"
#include "common/Indexes.h"

// Change flags the model sets for the user interface (cleared after a redraw).
enum ShipChangeFlags : uint16_t {
    SHIP_CHANGED_CARGO = 0x0004,  // cargo, weapons or passengers: the cargo view is rebuilt
};

// A ship entry is free at state 255; every state of 20 or more counts as free.
constexpr uint16_t kFirstFreeShipState = 20;

// Unit a ship's cargo of a good is kept in: 10 for the hand weapons, else a barrel or a load.
inline int32_t ShipCargoUnit(int good) { return good >= kTradeGoodsCount ? kUnitsPerWeapon : GoodUnitSize(good); }
// Cuts an amount down, toward zero, to a multiple of the unit.
inline int32_t RoundToUnit(int32_t amount, int32_t unit) { return amount / unit * unit; }

class CShip {
public:
    bool IsLive() const { return m_state < kFirstFreeShipState; }
    // Recomputes the derived load figures; returns the free capacity (built with the cargo code).
    int32_t UpdateLoad() { return 0; }
    // Daily wages of the crew (built with the crew code).
    int32_t GetWages() const { return 0; }

    uint8_t m_owner = kNone8;            // trader index; 255 pirate or none
    uint16_t m_nextOfOwner = kNone16;    // owner list
    int32_t m_capacity = 0;              // goods units
    int32_t m_maxHull = 0;
    int32_t m_hull = 0;
    uint8_t m_currentTown = kNone8;      // 255 at sea
    uint16_t m_changeFlags = 0;
    uint16_t m_crew = 0;
    int32_t m_cargo[kGoodsCount] = {};   // goods units (hand weapons: 10 a piece)
    uint16_t m_state = 255;
    uint16_t m_flags = 0;
    char m_name[32] = {};
};

// A captain; also serves as an office administrator.
struct CCaptain {
    int32_t m_wage = 0;
};

class CFleet {
public:
    // Per-tick state machine of every ship and convoy.
    void Tick(uint32_t tick);
    // A day of a town's shipyard workers: the work points go to the first ship under
    // construction and to every ship and convoy under repair there.
    void AdvanceShipConstruction(uint8_t town, int32_t work);
    void AdvanceShipRepairs(uint8_t town, int32_t work);
    // Ship indexes are valid below the ship capacity.
    uint16_t GetShipCapacity() const { return static_cast<uint16_t>(m_ships.size()); }
    uint16_t GetCaptainCapacity() const { return static_cast<uint16_t>(m_captains.size()); }
    // Null when the index is not below the pool's capacity.
    CShip* GetShip(uint32_t index) { return index < m_ships.size() ? &m_ships[index] : nullptr; }
    CCaptain* GetCaptain(uint32_t index) { return index < m_captains.size() ? &m_captains[index] : nullptr; }
    // Owner byte of a ship, 255 when the index is not a ship.
    uint8_t GetShipOwner(uint32_t ship) const { return ship < m_ships.size() ? m_ships[ship].m_owner : kNone8; }

    std::vector<CCaptain> m_captains;
    std::vector<CShip> m_ships;
};

extern CFleet g_Fleet;
