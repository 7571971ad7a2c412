#pragma once
// A small headless game for the ship side menu: the graphics library started headless, the
// local player and a rival trader, ships made in port or at sea, convoys, and the menu as the
// fleet's view of the ship side menu. The menu is ticked by hand on a clock the test sets.
#include "2DLib/FrameClockStep.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "gamescreen/SideMenuShip.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/World.h"

#include <memory>
#include <vector>

class ShipMenuTest : public WidgetTest {
protected:
    static constexpr int32_t kSlideMs = 200;
    static constexpr int32_t kMenuWidth = 200;
    static constexpr int32_t kMenuHeight = 300;

    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        g_World.m_tick = 256 * 400;
        m_player = g_World.AddTrader(0, 0, 0, 0);
        m_rival = g_World.AddTrader(3, 0, 0, 0);
        LinkSession(&g_GameSession, &g_GameSession);
        g_GameSession.m_currentPlayer = m_player;
        g_FrameTime = 10000;
        NewMenu();
    }
    void TearDown() override {
        ResetViews();
        g_ShipMenu = nullptr;
        m_menu.reset();
        CMenuBase::FreeSharedResources();
        CMenuBase::SetScrollMS(0);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    // A fresh menu, closed, with no side menu in the area.
    CSideMenu_Ship& NewMenu() {
        ResetViews();
        m_menu.reset();
        // The slide picture belongs to the menus' shared part; a new menu starts without one.
        CMenuBase::FreeSharedResources();
        CMenuBase::SetScrollMS(kSlideMs);
        m_menu = std::make_unique<CSideMenu_Ship>();
        m_menu->SetSize(kMenuWidth, kMenuHeight, 0);
        g_ShipMenu = m_menu.get();
        Views().shipSideMenu = m_menu.get();
        return *m_menu;
    }

    // A ship of the owner lying in the town (255: at sea, state 13).
    uint16_t Ship(uint8_t owner, uint8_t town, uint16_t state = 0) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, town < kTownCount ? town : 0, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = owner;
        ship->m_state = town < kTownCount ? state : kShipStateAtSea;
        if (town >= kTownCount)
            ship->m_currentTown = kNone8;
        return index;
    }
    // A convoy of the ships in chain order, led by the first.
    uint16_t Convoy(const std::vector<uint16_t>& ships, uint16_t flags = CONVOY_PRIVATE) {
        const uint16_t c = g_Fleet.TakeConvoyEntry();
        CConvoy& convoy = g_Fleet.m_convoys[c];
        convoy.m_state = g_Fleet.m_ships[ships[0]].m_state;
        convoy.m_owner = g_Fleet.m_ships[ships[0]].m_owner;
        convoy.m_flags = flags;
        convoy.m_leader = ships[0];
        convoy.m_firstMember = ships[0];
        convoy.m_changeFlags = CONVOY_CHANGED_ALL;
        for (size_t k = 0; k < ships.size(); ++k) {
            g_Fleet.m_ships[ships[k]].m_convoy = c;
            g_Fleet.m_ships[ships[k]].m_nextInList = k + 1 < ships.size() ? ships[k + 1] : kNone16;
        }
        return c;
    }

    void Select(std::vector<uint16_t> ships, uint8_t kind = 0) {
        ShipSelection selection{std::move(ships), kind};
        m_menu->SetSelection(&selection);
    }
    std::vector<uint16_t> Selection(bool wholeConvoy = true) const {
        const uint16_t* ships = nullptr;
        const uint32_t count = m_menu->GetSelectedShips(&ships, nullptr, wholeConvoy);
        return count ? std::vector<uint16_t>(ships, ships + count) : std::vector<uint16_t>{};
    }
    // Frames of the menu, the clock moving on by ms each.
    void Frames(int32_t count, int32_t ms = 20) {
        for (int32_t i = 0; i < count; ++i) {
            g_FrameTime += static_cast<uint32_t>(ms);
            m_menu->Tick();
        }
    }
    // Selects and lets the menu slide in fully.
    void Open(std::vector<uint16_t> ships, uint8_t kind = 0) {
        Select(std::move(ships), kind);
        Frames(2, kSlideMs + 1);
        ASSERT_EQ(m_menu->GetMenuState(), kMenuOpen);
    }

    std::unique_ptr<CSideMenu_Ship> m_menu;
    uint16_t m_player = 0;
    uint16_t m_rival = 0;
};
