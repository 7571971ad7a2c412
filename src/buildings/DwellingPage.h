#pragma once
// The page of a dwelling house: who lives in it and what it brings in.
#include <string>

#include "buildings/BuildingPages.h"

class CDwellingPage : public CBuildingPage {
public:
    CDwellingPage();
    std::string GetClassName() const override;
};

// Made by the game screen's set-up, null between games.
extern CDwellingPage* g_DwellingPage;
