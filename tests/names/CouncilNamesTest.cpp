// The built-in council members of a new game: four distinct names where the lists allow, and
// a council drawn even from lists shorter than four names.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "NameFolder.h"
#include "session/SimulationState.h"
#include "world/Town.h"

namespace {

using CouncilNames = NameFolder;

std::vector<int> CouncilBytes(const TownCouncil& c) {
    std::vector<int> bytes;
    for (const auto* block : {c.m_firstNames, c.m_familyNames, c.m_rankLevels})
        bytes.insert(bytes.end(), block, block + 4);
    bytes.insert(bytes.end(), c.m_furtherNames, c.m_furtherNames + 8);
    return bytes;
}

TEST_F(CouncilNames, TwoSeedsGiveTheirCouncils) {
    WriteUsualSet();
    g_NameGenerator.LoadFromIni();
    ResetSimulation();
    struct Case {
        uint32_t a, b;
        std::vector<int> bytes;  // first names, family names, rank levels, further names
    };
    const Case cases[] = {
        {0, 0, {0, 1, 2, 4, 7, 8, 9, 11, 7, 7, 7, 7, 7, 7, 8, 10, 13, 14, 15, 16}},
        {77, 300, {77, 57, 38, 20, 3, 63, 44, 26, 9, 5, 1, 13, 73, 53, 34, 16, 79, 59, 40, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        CTown& town = g_Towns[0];
        town.m_council.m_seats[1] = 21;
        town.m_council.m_terms = 9;
        town.InitCouncil(c.a, c.b);
        EXPECT_EQ(CouncilBytes(town.m_council), c.bytes);
        EXPECT_EQ(town.m_council.m_seats[1], 255);
        EXPECT_EQ(town.m_council.m_terms, 0);
        EXPECT_EQ(std::set<int>(town.m_council.m_rankBytes, town.m_council.m_rankBytes + 4),
                  std::set<int>{5});
        EXPECT_EQ(std::set<int>(town.m_council.m_firstNames, town.m_council.m_firstNames + 4).size(), 4u);
    }
}

// With fewer than four names in a list the search would never end; after a full round the
// name is taken anyway.
TEST_F(CouncilNames, ShortListsStillGiveACouncil) {
    WriteCounts(2, 2, 3, 0, 10);
    Write("scripts/NamenMaenner.txt", Lines("M", 2));
    Write("scripts/NamenFrauen.txt", Lines("F", 2));
    Write("scripts/NamenFamilien.txt", Lines("K", 3));
    Write("scripts/NamenSchiffe_eng.txt", Lines("S", 10));
    g_NameGenerator.LoadFromIni();
    ResetSimulation();
    TownCouncil& c = g_Towns[3].m_council;
    g_Towns[3].InitCouncil(5, 1);
    EXPECT_EQ(std::set<int>(c.m_firstNames, c.m_firstNames + 4), (std::set<int>{0, 1}));
    EXPECT_EQ(std::set<int>(c.m_familyNames, c.m_familyNames + 4), (std::set<int>{0, 1, 2}));
    for (uint8_t name : c.m_furtherNames)
        EXPECT_LT(name, 3);
}

}  // namespace
