#pragma once
// The weather tests' world: the fleet tests' traders on the chart fixture's navigation set,
// ships at sea placed where a test wants them, and weather areas made through command 100.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvoyFixture.h"
#include "NavDataWriter.h"
#include "common/CommandTypes.h"
#include "fleet/RoutePointList.h"
#include "fleet/SeaRouter.h"
#include "session/CommandTable.h"

class WeatherWorld : public ConvoyWorld {
protected:
    void SetUp() override {
        ConvoyWorld::SetUp();
        std::string error;
        ASSERT_TRUE(LoadNavSetIntoRouter(MakeChartFixture(), g_SeaRouter, &error)) << error;
    }
    void TearDown() override {
        g_SeaRouter.FreeArrays();
        ConvoyWorld::TearDown();
    }

    // A ship of the owner at sea on the pixel (x, y), in the sea list and the sea chain, with
    // a hull of 640 and the step per tick given (16.16).
    static uint16_t AtSea(uint8_t owner, int32_t x, int32_t y, int32_t stepX = 0, int32_t stepY = 0) {
        const uint16_t i = InPort(owner, 0);
        g_Fleet.RemoveFromPortList(i);
        CShip& s = g_Fleet.m_ships[i];
        s.m_state = kShipStateAtSea;
        s.m_maxHull = s.m_hull = 640;
        s.m_x = x << 16;
        s.m_y = y << 16;
        s.m_stepX = stepX;
        s.m_stepY = stepY;
        g_Fleet.PutOnSeaList(i);
        return i;
    }
    // A convoy of two ships of the owner at sea on the pixel (x, y), hull 640 each, led by the
    // first, whose step is given; the leader joins the sea chain (a ship of the sea list must
    // be there to anchor it).
    static std::vector<uint16_t> ConvoyAtSea(uint8_t owner, int32_t x, int32_t y, int32_t stepX = 0,
                                             int32_t stepY = 0) {
        const std::vector<uint16_t> ships{InPort(owner, 0), InPort(owner, 0)};
        const uint16_t c = Wrap(ships);
        for (uint16_t i : ships) {
            CShip& s = g_Fleet.m_ships[i];
            s.m_state = kShipStateAtSea;
            s.m_currentTown = kNone8;
            s.m_maxHull = s.m_hull = 640;
            s.m_x = x << 16;
            s.m_y = y << 16;
        }
        g_Fleet.m_ships[ships[0]].m_stepX = stepX;
        g_Fleet.m_ships[ships[0]].m_stepY = stepY;
        g_Fleet.m_convoys[c].m_state = 13;
        g_Fleet.LinkIntoSeaChain(ships[0], kNone16);
        return ships;
    }
    // Command 100 as the executor runs it.
    static CommandResult AddWeather(uint32_t kind, uint32_t duration, int32_t x, int32_t y) {
        GameCommand cmd(CMD_ADD_WEATHER, kind, duration, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        return ExecuteCommand(cmd);
    }
    static void Pass() { g_Fleet.WeatherPass(); }
};
