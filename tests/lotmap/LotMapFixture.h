#pragma once
// A game folder of its own for the town-map tests, with the simulation reset: maps drawn as
// text are written with the tools' writer and read back through the real loaders. Messages of
// the simulation are collected instead of printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScratchGameFolder.h"
#include "TownMapWriter.h"
#include "common/MessageSink.h"
#include "common/Views.h"
#include "files/IniCache.h"
#include "session/SimulationState.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"

class LotMapTest : public ScratchGameFolderTest {
protected:
    void SetUp() override {
        EnterScratchFolder("kv_lotmap");
        ResetViews();
        ResetSimulation();
        g_PriceTable.SetSaleFactor(1);
    }
    void TearDown() override {
        ResetViews();
        ResetSimulation();
        LeaveScratchFolder();
    }

    void Write(const CTownLotMap& map, int layout) {
        std::string error;
        ASSERT_TRUE(WriteTownMap(map, layout, m_folder.string(), &error)) << error;
    }
    void WriteBytes(const std::vector<uint8_t>& bytes, int layout) {
        std::string error;
        ASSERT_TRUE(WriteTownMapFile(bytes, layout, m_folder.string(), &error)) << error;
    }
};

// The 20 towns' computer traders and one human trader living in kTown with the given money;
// that town's market holds the stock of each building material.
class TownTraderTest : public LotMapTest {
protected:
    void SetUpTraderAndMarket(int32_t money, int32_t stock) {
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        m_trader = g_World.AddTrader(kTown, 0, 0, 0);
        g_World.GetTrader(m_trader)->m_money = money;
        for (int g : kBuildMaterialGoods)
            g_Towns[kTown].m_goods.m_stock[g] = stock;
    }
    static constexpr int kTown = 6;
    uint16_t m_trader = 0;
};

// A map drawn from ground rows alone (no inside bits, points at 0/0).
inline CTownLotMap Drawn(std::vector<std::string> ground, std::vector<std::string> inside = {}) {
    TownMapDrawing d;
    d.ground = std::move(ground);
    d.inside = std::move(inside);
    for (TownPoint& p : d.points)
        p = TownPoint{0, 0};
    return DrawTownMap(d);
}
