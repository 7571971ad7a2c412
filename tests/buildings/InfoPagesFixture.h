#pragma once
// The business and dwelling pages on a small headless game: the local player with an office in
// a town whose lot map is all inside the wall, a town view that shows that town, the message
// parchment, and the pages ticked frame by frame on the test clock. Commands are read from the
// session's journal.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "2DLib/DialogParchment.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/MenuBase.h"
#include "buildings/BuildingInfoPage.h"
#include "buildings/DwellingPage.h"
#include "common/GameCommand.h"
#include "common/Views.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

class ShownTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return town; }
    int town = 0;
};

class InfoPagesTest : public WidgetTest {
protected:
    static constexpr uint8_t kTown = 4;
    static constexpr uint8_t kInside = 0x80;

    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        m_player = g_World.AddTrader(0, 1, 0, 0);
        m_rival = g_World.AddTrader(3, 1, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        CTown& town = Town();
        town.m_index = kTown;
        town.m_stateFlags = 0;
        ASSERT_TRUE(town.m_lotMap.Resize(40, 40));
        std::fill(town.m_lotMap.m_cells.begin(), town.m_lotMap.m_cells.end(), kInside);
        m_office = g_World.FindKontor(m_player, kTown, true);
        ASSERT_NE(m_office, nullptr);
        m_view.town = kTown;
        Views().townView = &m_view;
        CMenuBase::SetScrollMS(0);

        m_parchment = std::make_unique<CDialogParchment>();
        g_DialogParchment = m_parchment.get();
        m_dwelling = std::make_unique<CDwellingPage>();
        g_DwellingPage = m_dwelling.get();
        m_info = std::make_unique<CBuildingInfoPage>();
        g_BuildingInfoPage = m_info.get();
        for (CMenuBase* page :
             {static_cast<CMenuBase*>(m_dwelling.get()), static_cast<CMenuBase*>(m_info.get())}) {
            page->SetSize(216, 338, 0);
            page->LoadFromIni("./scripts/sidemenu.ini", 0);
        }
    }
    void TearDown() override {
        if (m_parchment->IsOpen())
            m_parchment->Close();
        m_info->ReleaseControls();
        m_dwelling->ReleaseControls();
        m_info.reset();
        m_dwelling.reset();
        g_DialogParchment = nullptr;
        m_parchment.reset();
        ResetViews();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    static CTown& Town() { return g_Towns[kTown]; }
    static std::unique_ptr<BuildingCellRecord> Cell(int32_t column, int32_t row) {
        auto cell = std::make_unique<BuildingCellRecord>();
        cell->column = column;
        cell->row = row;
        return cell;
    }
    // A lot on a list; the lot's first coordinate is the grid column.
    static uint16_t Lot(uint16_t& list, int32_t column, int32_t row, uint8_t owner, int type,
                        uint8_t remaining = 0) {
        return Town().AddLotAtHead(list, column, row, owner, type, 32, remaining);
    }
    // One frame: the clock moves on, then the page's tick.
    static void Frame(CMenuBase& page, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            StepFrameClock();
            page.Tick();
        }
    }
    // Finishes the slides until the page is open: the page the area showed closes first.
    static void Settle(CMenuBase& page) {
        for (int i = 0; i < 6 && page.GetMenuState() != kMenuOpen; ++i) {
            if (CMenuBase* active = CMenuBase::GetActive(); active && active != &page)
                Frame(*active);
            Frame(page);
        }
    }
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    static void Press(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
    }
    static void Release(CViperButton& button) { button.OnMouse({}, kMouseLeftReleased); }
    static void Click(CViperButton& button) {
        Press(button);
        Release(button);
    }

    ShownTownView m_view;
    std::unique_ptr<CDialogParchment> m_parchment;
    std::unique_ptr<CDwellingPage> m_dwelling;
    std::unique_ptr<CBuildingInfoPage> m_info;
    CKontor* m_office = nullptr;
    uint16_t m_player = 0;
    uint16_t m_rival = 0;
};
