#pragma once
// The debug window's tests paint into the recording canvas over the driver's demo world with
// its player, changing records by hand where a case needs a state the game rarely reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/DebugCanvas.h"
#include "debug/DebugPages.h"
#include "debug/DebugWnd.h"
#include "fleet/Fleet.h"
#include "kvdriver/DemoWorld.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/World.h"

// A host that counts what the window asks of it.
class CountingHost : public IDebugWindowHost {
public:
    bool CreateFrameWindow(const char* caption, uint32_t menu) override {
        title = caption;
        menuResource = menu;
        return true;
    }
    void MoveToCornerAndShow() override { ++shows; }
    uint32_t SetTimer(uint32_t id, uint32_t period) override {
        timerPeriod = period;
        return id;
    }
    void KillTimer(uint32_t id) override { killed.push_back(id); }
    void Invalidate() override { ++invalidations; }
    void ShowCursor(bool show) override { cursorShows += show ? 1 : 0; }
    void DestroyWindow() override { ++destroyed; }

    std::string title;
    uint32_t menuResource = 0;
    int shows = 0;
    uint32_t timerPeriod = 0;
    std::vector<uint32_t> killed;
    int invalidations = 0;
    int cursorShows = 0;
    int destroyed = 0;
};

class DebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpDemoWorld(1, 1300);
        DemoPlayer player;
        m_player = AddDemoPlayer(player, 1);
        ASSERT_LT(m_player, g_World.GetTraderCount());
    }
    void TearDown() override { ResetSimulation(); }

    CTrader& Player() { return *g_World.GetTrader(m_player); }
    // The listing of a page as the window paints it.
    CRecordingCanvas Paint(CDebugWnd& window) {
        CRecordingCanvas canvas;
        window.OnPaint(canvas);
        return canvas;
    }
    // The texts on a row of the canvas, at one x.
    static std::string TextAt(const CRecordingCanvas& c, int32_t x, int32_t y) {
        const DebugCanvasItem* item = c.TextAt(x, y);
        return item ? item->text : std::string("<none>");
    }
    // A town where the player has no trading office.
    uint16_t TownWithoutOffice() {
        for (uint16_t t = 0; t < kTownCount; ++t)
            if (!g_World.FindKontor(m_player, t, false))
                return t;
        return kTownCount;
    }

    uint16_t m_player = 0xFFFF;
};

// The demo world with the session's command journal on: what a test's window posts.
class DebugJournalTest : public DebugTest {
protected:
    void SetUp() override {
        DebugTest::SetUp();
        g_GameSession.SetCommandJournal(true);
    }
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        DebugTest::TearDown();
    }
};
