#pragma once
// The sailing tests on two kinds of water: without navigation data, where ships sail straight
// to their points, and on the chart fixture's navigation set, where routes run round its
// islands and barriers by the nav points and the towns are joined by fixed routes.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "ShipCommandFixture.h"
#include "fleet/SeaRouter.h"
#include "kvdriver/DemoWorld.h"

enum class Waters { Open, Chart };

class RoutedShipTest : public ShipCommandTest, public ::testing::WithParamInterface<Waters> {
public:
    static std::string Name(const ::testing::TestParamInfo<Waters>& info) {
        return info.param == Waters::Chart ? "Chart" : "Open";
    }

protected:
    void SetUp() override {
        ShipCommandTest::SetUp();
        g_SeaRouter.FreeArrays();
        if (Charted()) {
            ASSERT_TRUE(EnsureDemoNavigation());
            ASSERT_TRUE(g_SeaRouter.IsLoaded());
        }
    }
    void TearDown() override {
        g_SeaRouter.FreeArrays();
        ShipCommandTest::TearDown();
    }

    static bool Charted() { return GetParam() == Waters::Chart; }

    // Whether the chart point lies on open water (always, without navigation data, and off the
    // chart, where expeditions sail).
    static bool OnWater(int32_t x, int32_t y) {
        const bool onChart = x >= 0 && x <= 2400 && y >= 0 && y <= 1800;
        return !g_SeaRouter.IsLoaded() || !onChart || g_SeaRouter.IsOpenCell(CSeaRouter::MapToCell(x, y));
    }
    static bool OnWater(const CShip& s) { return OnWater(s.m_x >> 16, s.m_y >> 16); }
    // The first point of the route, sampled every pixel along its legs, that lies on land; none
    // when the whole route runs over open water.
    static std::string FirstLandOn(const RoutePointList* route) {
        if (!route)
            return "no route";
        const std::vector<RoutePoint>& p = route->m_points;
        for (size_t k = 1; k < p.size(); ++k) {
            const int32_t dx = p[k].x - p[k - 1].x, dy = p[k].y - p[k - 1].y;
            const int32_t steps = std::max({std::abs(dx), std::abs(dy), 1});
            for (int32_t i = 0; i <= steps; ++i) {
                const int32_t x = p[k - 1].x + dx * i / steps, y = p[k - 1].y + dy * i / steps;
                if (!OnWater(x, y))
                    return "land at " + std::to_string(x) + "," + std::to_string(y) + " on leg " +
                           std::to_string(k);
            }
        }
        return {};
    }
    // Ticks the fleet until done() holds or the ticks run out; true when it held. Every ship
    // named stays on open water all the way.
    template <class Done>
    static bool SailUntil(Done done, std::initializer_list<uint16_t> watched, int most = 20000) {
        for (int t = 0; t < most; ++t) {
            if (done())
                return true;
            Tick();
            for (uint16_t i : watched)
                if (!OnWater(Ship(i))) {
                    ADD_FAILURE() << "ship " << i << " on land at " << (Ship(i).m_x >> 16) << ","
                                  << (Ship(i).m_y >> 16) << " after " << t << " ticks";
                    return false;
                }
        }
        return done();
    }
    // The route comes within a few pixels of the point (the router cuts corners by up to 10).
    static bool PassesNear(const RoutePointList* route, RoutePoint point, int32_t within = 10) {
        if (!route)
            return false;
        for (const RoutePoint& p : route->m_points)
            if (std::abs(p.x - point.x) <= within && std::abs(p.y - point.y) <= within)
                return true;
        return false;
    }
};
