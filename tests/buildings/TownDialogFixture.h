/*
 * Rebuilds the global session and simulation before each test and resets the simulation again
 * afterwards, so that a test starts from a known state. A derived test builds its dialog, presses
 * buttons with Click and reads what was posted through Posted or PostedOfType. Both restart the
 * journal, so a call yields just the commands since the one before. The button and layout files
 * are written first and then go through the normal loaders.
 */
#pragma once
// A small headless game for the dialogs of the town's buildings: the local player a trader
// with a home town, the town view showing that town, the template buttons of buttons.ini and
// a layout file with the boxes the dialogs load. Commands are read from the session's journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2DLib/FrameClockStep.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ViperButton.h"
#include "common/GameCommand.h"
#include "common/Views.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

class DialogTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return town; }
    int town = 0;
};

class TownDialogTest : public WidgetTest {
protected:
    static constexpr uint8_t kTown = 5;
    static constexpr int32_t kTile = 32;

    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        // Constructing in place gives the session its initial values while the global keeps its
        // address.
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        m_player = g_World.AddTrader(kTown, 0, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        m_view.town = kTown;
        // The view slot holds a plain pointer into this fixture, so TearDown resets the views
        // before the fixture goes.
        Views().townView = &m_view;
        std::string buttons;
        // The same template numbers recur in the load loop below and in TearDown; a new one has to
        // be added in all three places.
        for (int n : {0, 4, 5})
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        WriteFile("scripts/buttons.ini", buttons);
        for (int n : {0, 4, 5})
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        WriteFile("scripts/BuildingParchment.ini",
                  "[TextBox2]\nSize = 60 16\nFont = 0\n[TextBox4]\nSize = 72 16\nFont = 0\n"
                  "[Badparchment]\nBestaet2DPos = 150 400 0\n[GegnerKontorparchment]\nHausID = 0\n");
        WriteFile("scripts/parchment.ini", "[SIDEMENU_STATISTIK]\nParchmentID = 5\n[Parchment5]\nFont = 0\n"
                                           "ScrollID = 1\n");
    }
    void TearDown() override {
        ResetViews();
        for (int n : {0, 4, 5})
            g_SharedButtons[n].Reset();
        CDialogBG::ResetSharedSettings();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    // Every dialog's construction clears the dialogs' shared settings: set after it.
    static void UseTiles() { CDialogBG::SetTileSize(kTile); }

    CTown& Town() { return g_Towns[kTown]; }
    // Looks the trader up by number on each call, so no pointer into the world is kept across
    // changes.
    CTrader& Player() { return *g_World.GetTrader(m_player); }

    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    // Takes the whole journal and drops the commands of other types. Asking for a second type
    // right afterwards therefore finds nothing; use Posted when several types matter.
    static std::vector<GameCommand> PostedOfType(uint32_t type) {
        std::vector<GameCommand> out;
        for (const GameCommand& c : Posted())
            if (c.type == type)
                out.push_back(c);
        return out;
    }
    static void Click(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
    }

    DialogTownView m_view;
    uint16_t m_player = 0;
};
