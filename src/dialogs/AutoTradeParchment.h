#pragma once
// The automatic trade dialog: the goods orders of one stop of a trade route.
// Created and loaded by the game screen's set-up; its contents come later.
#include <cstdint>
#include <string>

#include "dialogs/SimpleParchment.h"

class CAutoTradeParchment : public CSimpleParchment {
public:
    CAutoTradeParchment();
    ~CAutoTradeParchment() override;
    std::string GetClassName() const override;
    // Closes the window and forgets what it showed.
    void Reset();
    // Opens the orders of a route stop of a ship (or its convoy).
    void Open(uint32_t stop, uint16_t ship, bool convoy);

    // What the last Open was given.
    uint32_t GetStop() const { return m_stop; }
    uint16_t GetShip() const { return m_ship; }
    bool IsConvoy() const { return m_convoy; }

private:
    uint32_t m_stop = 0;
    uint16_t m_ship = 0xFFFF;
    bool m_convoy = false;
};

// Made by the game screen's set-up, null between games.
extern CAutoTradeParchment* g_AutoTradeParchment;
