#pragma once
// The dialog that forms a convoy from the selected ships.
// Created and loaded by the game screen's set-up; its contents come later.
#include <cstdint>
#include <string>

#include "dialogs/SimpleParchment.h"

class CCreateConvoyDialog : public CSimpleParchment {
public:
    CCreateConvoyDialog();
    ~CCreateConvoyDialog() override;
    std::string GetClassName() const override;
    // Closes the window and forgets what it showed.
    void Reset();
    void Open();
};

// Made by the game screen's set-up, null between games.
extern CCreateConvoyDialog* g_CreateConvoyDialog;
