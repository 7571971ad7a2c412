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
};

// Made by the game screen's set-up, null between games.
extern CCrewTransferDialog* g_CrewTransferDialog;
