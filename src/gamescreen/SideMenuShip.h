#pragma once
// The ship side menu: the side menu that shows what the player has selected at sea or in port,
// and the owner of the interface's current ship selection. The chart, the ship list, the town
// view and the event notices replace the selection through SetSelection; every window reads it
// through GetSelectedShips. The selection holds fleet ship indexes that may go stale (a ship
// sinks, is sold or changes owner): every reader checks each index with SelectedShipRecord.
#include "2DLib/MenuBase.h"
#include "townview/TownViewPorts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CShip;

// Selection flags (ShipSelection::kind).
constexpr uint8_t SEL_GROUP = 1;   // picked as a group: shown as a list even with one ship
constexpr uint8_t SEL_BATTLE = 2;  // picked while a sea battle is shown: an own ship opens on deck
constexpr uint8_t SEL_SINGLE = 4;  // one ship picked on the chart or named by a notice
constexpr uint8_t SEL_CONVOY = 8;  // the convoy of the first ship; that ship is the current member

// A new selection. SetSelection takes the ships over (the list is left empty); no ships clear
// the selection.
struct ShipSelection {
    std::vector<uint16_t> ships;
    uint8_t kind = 0;
};

class CSideMenu_Ship : public CMenuBase, public ISideMenuShipPort {
public:
    CSideMenu_Ship();
    ~CSideMenu_Ship() override;
    CSideMenu_Ship(const CSideMenu_Ship&) = delete;
    CSideMenu_Ship& operator=(const CSideMenu_Ship&) = delete;

    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t section) override;
    // Frees the selection and the menu's controls, and resets the menu part (closed, hidden).
    void Reset();

    // Replaces the selection with the caller's ships; null or no ships clear it. Every new
    // selection gets a new list object and a new generation number.
    virtual void SetSelection(ShipSelection* selection);
    // The current selection: *ships points at the menu's list (valid until the next change) and
    // the count is returned; 0 and null when nothing is selected. A convoy selection gives only
    // its current member unless the whole convoy is asked for.
    uint32_t GetSelectedShips(const uint16_t** ships, uint8_t* kind, bool wholeConvoy) const;
    // The flags another window passes when it selects this one ship.
    uint8_t GetSelectionKind(uint16_t ship) const;
    // Changes with every new selection (cleared included); readers compare it to notice a change.
    uint32_t GetSelectionGeneration() const { return m_generation; }
    uint8_t GetKind() const { return m_kind; }
    // Opens the trading window for the shown ship; the trading pages come with the menu's pages,
    // until then the call is only counted.
    void OpenTradeWindow() { ++m_tradeWindowOpens; }
    int32_t m_tradeWindowOpens = 0;

    // ---- the view seam ----
    // The whole selection (convoys whole); a new list object per change, null when none.
    const std::vector<uint16_t>* GetSelectedShips() const override;
    void SetDisplayedSailLevel(uint8_t level) override;
    void InvalidateKnots() override;

private:
    std::unique_ptr<std::vector<uint16_t>> m_ships;
    uint8_t m_kind = 0;
    // Position of the current member in a convoy selection.
    uint32_t m_currentMember = 0;
    uint32_t m_generation = 0;
    uint8_t m_displayedSail = 0;
};

// The one ship menu of the game screen; created by the set-up, deleted by the teardown.
extern CSideMenu_Ship* g_ShipMenu;

// Removes the first occurrence of value from ships; false (nothing changed) when it is absent.
bool RemoveIndexFromArray(std::vector<uint16_t>& ships, uint16_t value);

// The ship record of a selected index when it still is a live ship of the pool, else null.
CShip* SelectedShipRecord(uint16_t ship);
