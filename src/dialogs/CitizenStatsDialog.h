#pragma once
// The statistics of the citizens of the shown town.
// Created and loaded by the game screen's set-up; its contents come later.
#include <cstdint>
#include <string>

#include "dialogs/SimpleParchment.h"

class CCitizenStatsDialog : public CSimpleParchment {
public:
    CCitizenStatsDialog();
    ~CCitizenStatsDialog() override;
    std::string GetClassName() const override;
    // Closes the window and forgets what it showed.
    void Reset();
    void Open();
};

// Made by the game screen's set-up, null between games.
extern CCitizenStatsDialog* g_CitizenStatsDialog;
