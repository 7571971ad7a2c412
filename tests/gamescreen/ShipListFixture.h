#pragma once
// A small headless game for the ship list: the local player (trader 0) and two rivals, ships
// made in a town or at sea and linked into their owner's chain, the ship side menu that owns
// the selection, and the list on the widgets' screen as its game screen, loaded from a small
// layout file of known sizes: tiles of 32, a five-column table of 20-pixel rows under a
// 24-pixel head at (28, 40), the close button 30 pixels above the bottom, row templates of
// 20 x 16. Commands are read from the session's command journal.
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/ParchmentBase.h"
#include "common/CommandTypes.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "gamescreen/ShipList.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Trader.h"
#include "world/World.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class ShipListTest : public WidgetTest {
protected:
    static constexpr const char* kFile = "./scripts/listfix.ini";
    static constexpr uint8_t kPlayer = 0;
    static constexpr int32_t kTile = 32;

    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_role = 0;
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        g_GameSession.m_currentPlayer = kPlayer;
        g_GameSession.SetCommandJournal(true);
        LinkSession(&g_GameSession, &g_GameSession);
        for (uint8_t t = 0; t < 3; ++t)
            ASSERT_EQ(g_World.AddTrader(t, t, 0, 0), t);
        g_FrameTime = 10000;
        m_menu = std::make_unique<CSideMenu_Ship>();
        g_ShipMenu = m_menu.get();
        m_oldGameScreen = g_GameScreen;
        g_GameScreen = &m_screen;
        WriteLayout("./scripts/listfix.ini");
        // Every dialog's construction resets the dialogs' shared settings.
        m_list = std::make_unique<CShipList>();
        CDialogBG::SetTileSize(kTile);
        m_list->LoadFromIni(kFile, 0);
    }
    void TearDown() override {
        m_list->Reset();
        while (CParchmentBase::IsAnyOpen())
            CParchmentBase::CloseTop();
        m_list.reset();
        CDialogBG::ResetSharedSettings();
        GetParchmentViews().townView = nullptr;
        g_GameScreen = m_oldGameScreen;
        g_ShipMenu = nullptr;
        m_menu.reset();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    // The layout file: ChartFile names the file itself unless chartFile says otherwise.
    void WriteLayout(const std::string& chartFile, int32_t rowHeight = 18, int32_t rowSpacing = 2,
                     int32_t deleteWidth = 20) {
        std::string text =
            "[ShipList0]\nChartID = 1\nDeleteBtnID = 30\nGotoBtnID = 31\nScrollbarID = 1\nChangeBtnID = 32\n"
            "ChangeBtn2ID = 33\nButtonsXOffset = 2\nChart2DPos = 28 40 0\nTitleYPos = 12\n"
            "CloseBtn2DPos = -34 -30 0\nChangeBtn2DPos = -84 -31 0\nChartFile = " +
            chartFile +
            "\n[Chart1]\nColumns = 5\nColumnSize = 118 54 112 48 52\nColumnSpacing = 6 6 8 8 0\nRows = 1\n"
            "FontID = 0\nRowHeight = " +
            std::to_string(rowHeight) + "\nRowSpacing = " + std::to_string(rowSpacing) +
            "\nHeadFontID = 0\nHeadHeight = 24\nPos = 0 0\n"
            "[KVSCROLLBAR1]\nUpButtonID = 1\nDownButtonID = 2\nScrollButtonID = 3\nFiles = "
            "./scripts/listfix.ini\n"
            "[Button1]\nMotion = -1\nSize = 16 16\n[Button2]\nMotion = -1\nSize = 16 16\n"
            "[Button3]\nMotion = -1\nSize = 16 24\n";
        for (int32_t n = 30; n <= 33; ++n)
            text += "[Button" + std::to_string(n) + "]\nMotion = -1\nSize = " +
                    (n == 30   ? std::to_string(deleteWidth) + " 16"
                     : n == 31 ? "20 16"
                               : "40 22") +
                    "\n";
        WriteFile("scripts/listfix.ini", text);
        g_IniCache.Clear();
    }

    // A ship of the owner in the town (255: at sea) with a name, first in its owner's chain.
    uint16_t Ship(uint8_t owner, const char* name, uint8_t town = 0, uint16_t state = 0) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, town < kTownCount ? town : 0, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = owner;
        ship->m_state = town < kTownCount ? state : kShipStateAtSea;
        if (town >= kTownCount)
            ship->m_currentTown = kNone8;
        ship->m_changeFlags = 0;
        std::snprintf(ship->m_name, sizeof ship->m_name, "%s", name);
        if (owner < g_World.GetTraderCount()) {
            CTrader* trader = g_World.GetTrader(owner);
            ship->m_nextOfOwner = trader->m_firstShip;
            trader->m_firstShip = index;
        }
        return index;
    }

    static ShipListQuery TraderQuery(uint16_t trader = kPlayer) {
        ShipListQuery q;
        q.mode = kShipListTraderShips;
        q.traderOrCount = trader;
        return q;
    }
    static ShipListQuery GivenQuery(std::vector<uint16_t> ships, uint32_t keepTargeted, uint32_t passOn) {
        ShipListQuery q;
        q.mode = kShipListGivenShips;
        q.traderOrCount = static_cast<uint16_t>(ships.size());
        q.ships = std::move(ships);
        q.ownTrader = kPlayer;
        q.keepTargeted = keepTargeted;
        q.passOn = passOn;
        return q;
    }
    static ShipListQuery TownQuery(uint8_t town, uint32_t others) {
        ShipListQuery q;
        q.mode = kShipListTownShips;
        q.town = town;
        q.traderOrCount = kPlayer;
        q.includeOthers = others;
        return q;
    }

    void Select(std::vector<uint16_t> ships, uint8_t kind = 0) {
        ShipSelection selection{std::move(ships), kind};
        m_menu->SetSelection(&selection);
    }
    std::vector<uint16_t> Selection() const {
        const uint16_t* ships = nullptr;
        const uint32_t count = m_menu->GetSelectedShips(&ships, nullptr, true);
        return count ? std::vector<uint16_t>(ships, ships + count) : std::vector<uint16_t>{};
    }
    // The commands posted since the last call.
    std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    // The mouse over a row of a table (0 own, 1 other), then a frame of the list.
    void Hover(int32_t table, int32_t row) {
        Point3 at{};
        m_list->GetTable(table).GetPosition(&at);
        g_MouseX = at.x + 4;
        g_MouseY = at.y + 24 + row * 20 + 4;
        m_list->Tick();
    }
    void Click(int32_t table, int32_t row, bool ctrl = false) {
        Hover(table, row);
        if (ctrl)
            KeyStateTable[kvplat::VK_CONTROL] = 1;
        m_list->OnMouse({g_MouseX, g_MouseY, 0}, kMouseLeftReleased);
    }

    std::unique_ptr<CSideMenu_Ship> m_menu;
    std::unique_ptr<CShipList> m_list;
    CScreen* m_oldGameScreen = nullptr;
};
