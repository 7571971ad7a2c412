#pragma once
// A town view showing town 0 on a grid of plain ground whose cells all lie on the town's lots,
// with small in-memory figure sets for the townsfolk kinds (8 directions of 8 frames, the
// phases the kinds play, speed 1000), the game clock at a known time and g_UiRandom seeded.
#include <gtest/gtest.h>

#include "../towngrid/TownViewFixture.h"
#include "battle/TownSiege.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "townview/creatures/Buerger.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/Townsfolk.h"
#include "world/Town.h"

class WalkersTest : public TownViewTest {
protected:
    static constexpr uint16_t kGround = 1;
    static constexpr uint32_t kStart = 1000000;

    void SetUp() override {
        TownViewTest::SetUp();
        g_TownView = m_view.get();
        FrameClock::Set(kStart);
        g_UiRandom.Seed(7);
        AddTile(kGround, 40, 1, 1, kTileH);
        for (TownCell& cell : m_view->m_grid.layers[kGroundLayer])
            cell.index = kGround;
        m_view->m_pixelWidth = int32_t(kColumns) * kTileW;
        m_view->m_pixelHeight = int32_t(kRows / 2) * (kTileH + 1);
        TownViewGridAccess::SetMapId(*m_view, 0);
        SaveTown(g_Towns[0]);
        m_oldSiege = g_TownSieges[0];
        CTown& town = g_Towns[0];
        for (int k = 0; k < kCitizenClassCount; ++k)
            town.m_citizens[k] = town.m_yesterdayCitizens[k] = 0;
        town.m_stateFlags = 0;
        town.m_lots.clear();
        town.m_guardStanding[0] = town.m_guardStanding[1] = town.m_guardStanding[2] =
            town.m_guardStanding[3] = 0;
        // Every grid cell on the town's lots (the lot map's rows are the grid's columns).
        town.m_lotMap.m_rows = int32_t(kColumns);
        town.m_lotMap.m_columns = int32_t(kRows);
        town.m_lotMap.m_cells.assign(size_t{kColumns} * kRows, 0x80);
        g_TownSieges[0] = CTownSiege(0);
        for (CreatureKindTable* table : Tables())
            AddSet(*table);
        // Spawn cells of class 1: the walkers are enabled.
        m_view->m_spawnCells[1] = {{2, 4}, {3, 8}};
    }
    void TearDown() override {
        m_view->RemoveAllCreatures();
        for (CreatureKindTable* table : Tables())
            table->Clear();
        CJongleur::Params().clear();
        RestoreTown(g_Towns[0]);
        g_TownSieges[0] = m_oldSiege;
        g_TownView = nullptr;
        TownViewTest::TearDown();
    }
    static std::vector<CreatureKindTable*> Tables() {
        return {&CBuergerArm::KindTable(),   &CBuergerWohlhabend::KindTable(),
                &CBuergerReich::KindTable(), &CKind::KindTable(),
                &CBettler::KindTable(),      &CMarktschreier::KindTable(),
                &CJongleur::KindTable(),     &CBeamter::KindTable()};
    }
    static CreatureAnimSet& AddSet(CreatureKindTable& table) {
        CreatureAnimSet& set = table.Append();
        set.setIndex = static_cast<uint16_t>(table.Count() - 1);
        set.speed = 1000;
        set.frameTime = 100;
        set.directionCount = 8;
        set.maxSlices = 1;
        set.directions.resize(8);
        for (CreatureDirection& d : set.directions)
            d.frames.assign(8, CreatureFrame{0, 0, 10, 20, -5, -20});
        for (uint32_t code : {2u, 5u, 6u, 7u})
            set.phases.push_back({0, 7, code});
        for (uint32_t code : {1u, 3u, 4u, 8u, 14u})
            set.phases.push_back({0, 3, code});
        return set;
    }
    // Three arrival and three through paths far outside the visible view.
    void AddStreamPaths() {
        for (int cls : {kNodeClassApproach, kNodeClassSide}) {
            m_view->m_nodePaths[cls].clear();
            for (int p = 0; p < 3; ++p)
                m_view->m_nodePaths[cls].push_back({{300 + 10 * p, 200}, {360 + 10 * p, 240}, {390, 250}});
        }
    }
    CCreature* Add(uint32_t type, int32_t x, int32_t y, uint32_t parameter, uint8_t direction = 0x60) {
        return m_view->AddCreature(x << 16, y << 16, type, parameter, direction, 0, nullptr);
    }
    // One frame of the figures after ms of the game clock.
    void Frame(uint32_t ms) {
        FrameClock::Advance(ms);
        m_view->UpdateCreatures();
    }

    // What the tests change of town 0.
    void SaveTown(const CTown& town) {
        std::copy(std::begin(town.m_citizens), std::end(town.m_citizens), m_citizens);
        std::copy(std::begin(town.m_yesterdayCitizens), std::end(town.m_yesterdayCitizens), m_yesterday);
        m_flags = town.m_stateFlags;
        m_lots = town.m_lots;
        m_lotMap = town.m_lotMap;
        std::copy(std::begin(town.m_guardStanding), std::end(town.m_guardStanding), m_guards);
    }
    void RestoreTown(CTown& town) const {
        std::copy(std::begin(m_citizens), std::end(m_citizens), town.m_citizens);
        std::copy(std::begin(m_yesterday), std::end(m_yesterday), town.m_yesterdayCitizens);
        town.m_stateFlags = m_flags;
        town.m_lots = m_lots;
        town.m_lotMap = m_lotMap;
        std::copy(std::begin(m_guards), std::end(m_guards), town.m_guardStanding);
    }
    int32_t m_citizens[kCitizenClassCount] = {};
    int32_t m_yesterday[kCitizenClassCount] = {};
    uint32_t m_flags = 0;
    std::vector<TownLot> m_lots;
    CTownLotMap m_lotMap;
    uint8_t m_guards[CTown::kGuardKinds] = {};
    CTownSiege m_oldSiege;
};
