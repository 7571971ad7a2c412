#pragma once
// The list of a player's ships, opened by the ship-list button and F6. Created and loaded by
// the game screen's set-up; its rows come later, so opening only records the request.
#include <cstdint>
#include <string>

#include "common/Views.h"
#include "dialogs/SimpleParchment.h"

class CShipList : public CSimpleParchment, public IShipListView {
public:
    CShipList();
    ~CShipList() override;
    std::string GetClassName() const override;
    // Closes the list and forgets its rows.
    void Reset();
    // Opens the list in a mode (0: the player's ships) for a trader.
    void Open(int32_t mode, uint16_t trader);
    int32_t GetMode() const { return m_mode; }
    uint16_t GetTrader() const { return m_trader; }

private:
    int32_t m_mode = -1;
    uint16_t m_trader = 0xFFFF;
};

// Made by the game screen's set-up, null between games.
extern CShipList* g_ShipList;
