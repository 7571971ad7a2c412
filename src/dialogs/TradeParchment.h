#pragma once
// The trading window: goods between a ship or convoy, a town and a trading office.
// Created and loaded by the game screen's set-up; its contents come later.
#include <cstdint>
#include <string>

#include "dialogs/SimpleParchment.h"

class CTradeParchment : public CSimpleParchment {
public:
    CTradeParchment();
    ~CTradeParchment() override;
    std::string GetClassName() const override;
    // Closes the window and forgets what it showed.
    void Reset();
    // Opens the window in a mode (0..5) for a subject (ship, convoy or trader) and a town; the
    // request is kept until the window is built.
    bool Open(int32_t mode, uint16_t subject, uint8_t town);
    int32_t GetMode() const { return m_mode; }

private:
    int32_t m_mode = -1;
};

// Made by the game screen's set-up, null between games.
extern CTradeParchment* g_TradeParchment;
