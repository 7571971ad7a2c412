#pragma once
// The dialog that moves sailors between two ships.
// Created and loaded by the game screen's set-up; its contents come later.
#include <cstdint>
#include <string>

#include "dialogs/SimpleParchment.h"

class CCrewTransferDialog : public CSimpleParchment {
public:
    CCrewTransferDialog();
    ~CCrewTransferDialog() override;
    std::string GetClassName() const override;
    // Closes the window and forgets what it showed.
    void Reset();
    // --- t6-ships ---
    // The crew transfer between two ships (the town view's right click on an own ship while
    // one ship is selected). Until the dialog is built it only keeps the pair it was given.
    void Open(uint16_t shipA, uint16_t shipB);
    uint16_t GetShipA() const { return m_shipA; }
    uint16_t GetShipB() const { return m_shipB; }

private:
    uint16_t m_shipA = 0xFFFF;
    uint16_t m_shipB = 0xFFFF;
    // --- end of t6-ships ---
};

// Made by the game screen's set-up, null between games.
extern CCrewTransferDialog* g_CrewTransferDialog;
