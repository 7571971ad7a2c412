#pragma once
// The page of a production building: its level and its demolition.
#include <string>

#include "buildings/BuildingPages.h"

class CBuildingInfoPage : public CBuildingPage {
public:
    CBuildingInfoPage();
    std::string GetClassName() const override;
    // Whether its number entry holds the keyboard (Return then belongs to it).
    bool NumberEntryHasKeyboard() const { return m_numberEntryActive; }

private:
    bool m_numberEntryActive = false;
};

// Made by the game screen's set-up, null between games.
extern CBuildingInfoPage* g_BuildingInfoPage;

// Whether the building information page's number entry holds the keyboard.
bool BuildingNumberEntryHasFocus();
