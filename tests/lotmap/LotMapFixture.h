#pragma once
// A game folder of its own for the town-map tests, with the simulation reset: maps drawn as
// text are written with the tools' writer and read back through the real loaders. Messages of
// the simulation are collected instead of printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TownMapWriter.h"
#include "common/MessageSink.h"
#include "common/Views.h"
#include "files/IniCache.h"
#include "session/SimulationState.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"

class LotMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("kv_lotmap_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        g_IniCache.Clear();
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
        ResetViews();
        ResetSimulation();
        g_PriceTable.SetSaleFactor(1);
    }
    void TearDown() override {
        ResetViews();
        ResetSimulation();
        SetMessageReceiver(m_oldReceiver);
        std::filesystem::current_path(m_oldCwd);
        g_IniCache.Clear();
        std::filesystem::remove_all(m_folder);
    }

    void Write(const CTownLotMap& map, int layout) {
        std::string error;
        ASSERT_TRUE(WriteTownMap(map, layout, m_folder.string(), &error)) << error;
    }
    void WriteBytes(const std::vector<uint8_t>& bytes, int layout) {
        std::string error;
        ASSERT_TRUE(WriteTownMapFile(bytes, layout, m_folder.string(), &error)) << error;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_oldCwd;
    MessageReceiver m_oldReceiver;
    std::vector<std::string> m_messages;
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
