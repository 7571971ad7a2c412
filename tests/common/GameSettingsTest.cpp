// The game settings record: 40 bytes with fields at fixed offsets, and its defaults.
#include <gtest/gtest.h>

#include <vector>

#include "common/ByteIO.h"
#include "common/GameSettings.h"
#include "common/SaveVersions.h"

namespace {

std::vector<uint8_t> Bytes(const GameSettings& s) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    fields::Write(GameSettings::SaveLayout(), s, w, kSaveVersion);
    return out;
}

TEST(GameSettingsRecord, DefaultsAtTheirOffsets) {
    const std::vector<uint8_t> bytes = Bytes(GameSettings());
    ASSERT_EQ(bytes.size(), GameSettings::kSaveSize);
    std::vector<uint8_t> expected(40, 0);
    expected[0] = 1345 & 0xFF;  // start year
    expected[1] = 1345 >> 8;
    expected[10] = 1;   // ships per new trader
    expected[11] = 12;  // competitor parameter
    expected[12] = 1;   // reserved, always 1
    expected[23] = 1;   // needs of the citizens
    EXPECT_EQ(bytes, expected);
}

// Each field written at its offset and read back from there: a distinct value per byte shows
// a field moved, widened or left out.
TEST(GameSettingsRecord, EveryFieldAtItsOffsetAndBack) {
    std::vector<uint8_t> image(40);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(0x80 + i);
    GameSettings s;
    ByteReader r(image);
    fields::Read(GameSettings::SaveLayout(), s, r, kSaveVersion);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.Pos(), 40u);
    EXPECT_EQ(s.m_startYear, static_cast<int32_t>(0x83828180u));
    EXPECT_EQ(s.m_speedOption, static_cast<int32_t>(0x87868584u));
    EXPECT_EQ(s.m_shipsPerTrader, 0x8A);
    EXPECT_EQ(s.m_gameType, 0x8D);
    EXPECT_EQ(s.m_tradeDifficulty, 0x90);
    EXPECT_EQ(s.m_townProduction, 0x99);
    EXPECT_EQ(s.m_saveDay, 0x9A);
    EXPECT_EQ(s.m_saveMonth, 0x9B);
    EXPECT_EQ(s.m_saveYear, 0x9D9C);
    EXPECT_EQ(s.m_saveHomeTown, 0x9E);
    EXPECT_EQ(s.m_resolutionOption, 0x9F);
    EXPECT_EQ(s.m_filmsOn, 0xA6);
    EXPECT_EQ(s.m_reserved39, 0xA7);
    EXPECT_EQ(Bytes(s), image);
}

}  // namespace
