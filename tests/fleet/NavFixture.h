#pragma once
// A game folder of its own for the router's tests: navigation sets are written into it with
// the tools' writer and read back through the router's real Load. Messages of the simulation
// are collected instead of printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NavDataWriter.h"
#include "ScratchGameFolder.h"
#include "common/MessageSink.h"
#include "files/IniCache.h"
#include "fleet/SeaRouter.h"

class NavFolder : public ScratchGameFolderTest {
protected:
    void SetUp() override { EnterScratchFolder("kv_nav"); }
    void TearDown() override { LeaveScratchFolder(); }

    // Writes the set (its table computed unless given) and loads it into the router.
    RouterLoadResult WriteAndLoad(NavDataSet set, CSeaRouter& router) {
        std::string error;
        if (set.matrix.empty()) {
            EXPECT_TRUE(ComputeNavMatrix(set, &error)) << error;
        }
        if (set.fixedRoutes.empty()) {
            EXPECT_TRUE(ComputeFixedRoutes(set, &error)) << error;
        }
        EXPECT_TRUE(WriteNavData(set, m_folder.string(), &error)) << error;
        g_IniCache.Clear();
        return router.Load();
    }

    // Replaces one written file's bytes.
    void Overwrite(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(m_folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// 100 x 60 cells, clear of every barrier; a land wall at column 50 (rows 0..54) leaves a
// passage below it. Nav points on both sides and at both ends of the passage.
inline NavDataSet WalledSea() {
    NavDataSet set = MakeNavGrid(100, 60, {{50, 0, 50, 54}});
    set.navPoints = {{20, 30}, {45, 57}, {55, 57}, {80, 30}};
    return set;
}

// Map pixel of a cell's centre.
inline RoutePoint Px(int32_t cx, int32_t cy) { return CSeaRouter::CellToMap({cx, cy}); }
