// The sea chart's sounds on the null device: panning and loudness by the distance from the
// view's centre, at most four sounds of a kind, and the silence a sighting asks of the others.
#include <memory>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "common/FrameClock.h"
#include "common/GameSettings.h"
#include "common/Random.h"
#include "files/IniCache.h"
#include "gamescreen/NavMap.h"
#include "shell/SoundManager.h"

extern CSoundManager* g_SoundManager;

namespace kvtest {
namespace {

class ChartSoundTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        g_IniCache.Clear();
        g_UiRandom.Seed(3);
        g_GameSettings = GameSettings{};
        g_GameSettings.m_soundVolume = 100;
        // Lists 2000 (sightings) and 4000 (ships in view), one sound each.
        std::string ini;
        for (uint32_t list : {2000u, 4000u}) {
            ini += "[SoundList" + std::to_string(list) + "]\nCount=1\nFiles=x\nIDs=" + std::to_string(list) +
                   "\n";
            ini += "[SAMPLE" + std::to_string(list) + "]\nSampleFile=s" + std::to_string(list) + ".wav\n";
            WriteGameFile("s" + std::to_string(list) + ".wav", LevelWav(1000, 300));
        }
        WriteGameFile("scripts/chart.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
        m_manager = std::make_unique<CSoundManager>();
        ASSERT_TRUE(m_manager->Init());
        m_manager->LoadSoundList("scripts/chart.ini", 2000);
        m_manager->LoadSoundList("scripts/chart.ini", 4000);
        g_SoundManager = m_manager.get();

        m_chart.SetSize(600, 400, 1);
        m_chart.SetPosition(0, 0, 10);
        m_chart.CenterOn(1200, 900);
        SetDistances(300, 400);
    }
    void TearDown() override {
        m_chart.ClearSoundState();
        g_SoundManager = nullptr;
        m_manager.reset();
        g_GameSettings = GameSettings{};
        SoundTest::TearDown();
        g_IniCache.Clear();
    }
    void SetDistances(int32_t pan, int32_t volume) {
        const std::string ini =
            "[Navmap0]\nPanDist=" + std::to_string(pan) + "\nVolDist=" + std::to_string(volume) + "\n";
        WriteGameFile("scripts/nav.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
        g_IniCache.Clear();
        m_chart.LoadFromIni("./scripts/nav.ini", 0);
    }

    std::unique_ptr<CSoundManager> m_manager;
    CNavMap m_chart;
};

TEST_F(ChartSoundTest, PanAndVolumeByDistanceFromTheViewsCentre) {
    // The chart has no picture here, so its view stays at the scroll it had.
    const int32_t cx = m_chart.GetScrollX() + 300;
    const int32_t cy = m_chart.GetScrollY() + 200;
    const struct {
        int32_t dx, dy;
        int32_t pan, volume;
    } cases[] = {
        {0, 0, 64, 127}, {-300, 0, 0, 56},  {300, 0, 127, 56},
        {-900, 0, 0, 0}, {150, 0, 96, 110}, {0, 400, 64, 0},
    };
    for (const auto& c : cases) {
        int32_t pan = -1, volume = -1;
        m_chart.GetSoundPanVolume(cx + c.dx, cy + c.dy, &pan, &volume);
        EXPECT_EQ(pan, c.pan) << c.dx << "," << c.dy;
        EXPECT_EQ(volume, c.volume) << c.dx << "," << c.dy;
    }
    // Distances of 0 mean no panning and no attenuation.
    SetDistances(0, -5);
    int32_t pan = -1, volume = -1;
    m_chart.GetSoundPanVolume(cx + 1000, cy + 1000, &pan, &volume);
    EXPECT_EQ(pan, 64);
    EXPECT_EQ(volume, 127);
}

TEST_F(ChartSoundTest, AFifthShipSoundIsDroppedUntilOneEnds) {
    const int32_t cx = m_chart.GetScrollX() + 300;
    const int32_t cy = m_chart.GetScrollY() + 200;
    for (int i = 0; i < 5; ++i)
        m_chart.PlaySoundEvent(4, static_cast<uint16_t>(i), cx, cy, 0);
    EXPECT_EQ(m_chart.CountSounds(4), 4);
    // Every end time lies within 300 + 2000 + 4000 ms.
    FrameClock::Advance(6400);
    m_chart.PlaySoundEvent(4, 9, cx, cy, 0);
    EXPECT_EQ(m_chart.CountSounds(4), 1);
    // Far away the volume is 0 and nothing plays.
    m_chart.PlaySoundEvent(4, 10, cx + 5000, cy, 0);
    EXPECT_EQ(m_chart.CountSounds(4), 1);
}

TEST_F(ChartSoundTest, ASightingSilencesTheOtherSoundsUntilItEnds) {
    const int32_t cx = m_chart.GetScrollX() + 300;
    const int32_t cy = m_chart.GetScrollY() + 200;
    m_chart.PlaySoundEvent(2, 1, cx, cy, 0);
    EXPECT_TRUE(m_chart.IsSoundBusy());
    m_chart.PlaySoundEvent(4, 2, cx, cy, 0);
    EXPECT_EQ(m_chart.CountSounds(4), 0);
    for (int i = 0; i < 6; ++i)
        m_chart.PlaySoundEvent(2, static_cast<uint16_t>(10 + i), cx, cy, 0);
    EXPECT_EQ(m_chart.CountPendingSightings(), 4);
    // Still playing: still silent.
    m_chart.UpdateSoundPanning();
    EXPECT_TRUE(m_chart.IsSoundBusy());
    // Once the sample has played out the silence ends and the first waiting sighting starts,
    // silencing the rest in turn.
    Play(400);
    m_chart.UpdateSoundPanning();
    EXPECT_TRUE(m_chart.IsSoundBusy());
    EXPECT_EQ(m_chart.CountPendingSightings(), 3);
    EXPECT_EQ(m_chart.CountSounds(2), 2);
}

}  // namespace
}  // namespace kvtest
