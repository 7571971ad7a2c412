// The town view's sounds on a recording sound output: pan and volume by distance, the one-shot,
// special and harbour slots, the four ambience channels with their lock times and the reduced
// channels of a burning town.
#include "BuildingClickFixture.h"
#include "common/FrameClock.h"
#include "world/Town.h"

using namespace lvtest;

namespace {

constexpr uint32_t kBase = 20000;
constexpr uint32_t kStep = 10;
constexpr uint32_t kHarbourList = 9000;
// The view is 340 x 231 at (0, 40): its middle on screen.
constexpr int32_t kMidX = 170;
constexpr int32_t kMidY = 40 + 115;

std::vector<std::string> SoundLines(int panDist, int volDist, int minDist, int typLock, int kanalLock) {
    std::vector<std::string> lines = IsoIniLines();
    for (const std::string& line :
         {"GebaeudeSoundListBase=" + std::to_string(kBase), "SoundsProGebaeude=" + std::to_string(kStep),
          "GebaeudeMinDist=" + std::to_string(minDist), "PanDist=" + std::to_string(panDist),
          "VolDist=" + std::to_string(volDist), "GebaeudeTypLockTime=" + std::to_string(typLock),
          "GebaeudeKanalLockTime=" + std::to_string(kanalLock),
          "ShipInOutSoundList=" + std::to_string(kHarbourList)})
        lines.push_back(line);
    return lines;
}

class ViewSoundsTest : public ClickViewTest {
protected:
    void SetUp() override {
        ClickViewTest::SetUp();
        FrameClock::Set(10000);
        for (uint32_t c : {0u, 88u, 91u, 92u, 93u})
            m_sound.lists[kBase + c * kStep] = 2;
        m_sound.lists[kHarbourList] = 1;
    }
    CLightningView& Sounds(int panDist = 400, int volDist = 600, int minDist = 450, int typLock = 6000,
                           int kanalLock = 1500) {
        WriteIni(SoundLines(panDist, volDist, minDist, typLock, kanalLock));
        CLightningView& view = View();
        view.SetPosition(0, 40, 0);
        view.SetSize(340, 231, 0);
        view.LoadData();
        view.ShowMap(kClickTown, false, false);
        view.CreateDefaultGrid(20, 40);
        return view;
    }
    // The view's middle on the map.
    Point3 Mid() { return {View().m_scrollX + 170, View().m_scrollY + 115, 0}; }
    int SlotsWith(uint16_t sound, int first, int end) {
        int n = 0;
        for (int k = first; k < end; ++k)
            n += View().GetSoundSlot(k).active && View().GetSoundSlot(k).sound == sound;
        return n;
    }
    // Every sample played so far has finished.
    void FinishAll() {
        for (size_t i = 0; i < m_sound.played.size(); ++i)
            m_sound.finished[i] = true;
    }
};

TEST_F(ViewSoundsTest, PanAndVolumeFollowTheDistanceToTheMiddle) {
    CLightningView& view = Sounds();
    const Point3 mid = Mid();
    struct Case {
        int32_t dx, dy;
        uint8_t pan, volume;
    };
    const Case cases[] = {
        {0, 0, 64, 127},  {-200, 0, 32, 113}, {400, 0, 127, 71},  {-800, 0, 0, 0},
        {0, 300, 64, 96}, {0, 600, 64, 0},    {360, 480, 121, 0},  // 600 away: silent
        {0, 599, 64, 1},
    };
    for (const Case& c : cases) {
        uint8_t pan = 0, volume = 0;
        view.GetPanVolume(mid.x + c.dx, mid.y + c.dy, &pan, &volume);
        EXPECT_EQ(int(pan), int(c.pan)) << c.dx << "," << c.dy;
        EXPECT_EQ(int(volume), int(c.volume)) << c.dx << "," << c.dy;
    }
    // Far beyond the map the squares still fit.
    uint8_t pan = 0, volume = 0;
    view.GetPanVolume(INT32_MAX, INT32_MAX, &pan, &volume);
    EXPECT_EQ(int(pan), 127);
    EXPECT_EQ(int(volume), 0);

    // At the middle a one-shot plays at pan 64 and full volume; at VolDist it is not played,
    // yet counts as played.
    EXPECT_TRUE(view.PlaySoundAt(mid.x, mid.y, uint16_t(5000)));
    ASSERT_EQ(m_sound.played.size(), 1u);
    EXPECT_EQ(m_sound.played[0].volume, 127);
    EXPECT_EQ(m_sound.played[0].pan, 64);
    EXPECT_TRUE(view.PlaySoundAt(mid.x + 600, mid.y, uint16_t(5000)));
    EXPECT_EQ(m_sound.played.size(), 1u);
}

TEST_F(ViewSoundsTest, TenOneShotsFillTheirSlotsUntilTheyFinish) {
    CLightningView& view = Sounds();
    const Point3 mid = Mid();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(view.PlaySoundAt(mid.x, mid.y, uint16_t(5000 + i)));
    EXPECT_FALSE(view.PlaySoundAt(mid.x, mid.y, uint16_t(5010)));
    EXPECT_EQ(m_sound.played.size(), 10u);
    // Finished but not yet past the end time: still busy. Past it: freed and released.
    FinishAll();
    view.UpdateViewSounds();
    EXPECT_FALSE(view.PlaySoundAt(mid.x, mid.y, uint16_t(5010)));
    FrameClock::Advance(1001);
    view.UpdateViewSounds();
    EXPECT_EQ(m_sound.released.size(), 10u);
    EXPECT_TRUE(view.PlaySoundAt(mid.x, mid.y, uint16_t(5010)));
    // Without a sample nothing is taken, and it still counts as played.
    m_sound.giveSamples = false;
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(view.PlaySoundAt(mid.x, mid.y, uint16_t(5011)));
    EXPECT_EQ(SlotsWith(5011, CLightningView::kFirstOneShotSlot, CLightningView::kFirstHarbourSlot), 0);
}

TEST_F(ViewSoundsTest, ASpecialSoundPlaysFullInTheMiddleAndNeverTwice) {
    CLightningView& view = Sounds();
    const Point3 mid = Mid();
    EXPECT_TRUE(view.PlaySoundAt(mid.x + 5000, mid.y + 5000, uint16_t(60060)));
    ASSERT_EQ(m_sound.played.size(), 1u);
    EXPECT_EQ(m_sound.played[0].id, 60060u);
    EXPECT_EQ(m_sound.played[0].volume, 127);
    EXPECT_EQ(m_sound.played[0].pan, 64);
    EXPECT_FALSE(view.PlaySoundAt(mid.x, mid.y, uint16_t(60060)));
    EXPECT_FALSE(view.PlaySpecialSound(60060));
    EXPECT_EQ(m_sound.played.size(), 1u);
    // Four at once at most.
    EXPECT_TRUE(view.PlaySpecialSound(60061));
    EXPECT_TRUE(view.PlaySpecialSound(60062));
    EXPECT_TRUE(view.PlaySpecialSound(60063));
    EXPECT_FALSE(view.PlaySpecialSound(60064));
    // Stopping ends and releases it; then it may play again.
    view.StopSpecialSound(60060);
    EXPECT_EQ(m_sound.ended, std::vector<size_t>{0});
    EXPECT_EQ(m_sound.released, std::vector<size_t>{0});
    EXPECT_TRUE(view.PlaySpecialSound(60060));
    EXPECT_EQ(m_sound.played.size(), 5u);
}

TEST_F(ViewSoundsTest, AmbienceChannelsLockTimesAndTheFiresReservedChannel) {
    CLightningView& view = Sounds();
    // A workshop in the middle plays, and its category waits for its lock time.
    view.RequestBuildingSound(kMidX, kMidY, 91);
    view.StartBuildingSounds();
    ASSERT_EQ(m_sound.played.size(), 1u);
    EXPECT_TRUE(m_sound.played[0].id == kBase + 910 || m_sound.played[0].id == kBase + 911);
    EXPECT_TRUE(m_sound.played[0].a && m_sound.played[0].b);
    const uint32_t lock = view.GetSoundLockTime(91);
    EXPECT_GE(lock, 10000u + 1000 + 3000);
    EXPECT_LT(lock, 10000u + 1000 + 9000);
    view.RequestBuildingSound(kMidX + 10, kMidY, 91);
    view.StartBuildingSounds();
    EXPECT_EQ(m_sound.played.size(), 1u);
    EXPECT_EQ(SlotsWith(91, 0, CLightningView::kAmbienceChannels), 1);

    // Of two other categories in one frame only the nearer one waits for a channel.
    view.RequestBuildingSound(kMidX + 200, kMidY, 88);
    view.RequestBuildingSound(kMidX + 50, kMidY, 92);
    view.RequestBuildingSound(kMidX + 100, kMidY, 93);
    EXPECT_EQ(SlotsWith(92, 0, CLightningView::kAmbienceChannels), 1);
    EXPECT_EQ(SlotsWith(88, 0, CLightningView::kAmbienceChannels) + SlotsWith(93, 0, 4), 0);
    view.StartBuildingSounds();
    // Beyond GebaeudeMinDist nothing is asked.
    view.RequestBuildingSound(kMidX + 451, kMidY, 88);
    EXPECT_EQ(SlotsWith(88, 0, CLightningView::kAmbienceChannels), 0);

    // A burning town: the other categories keep to three channels, two fires play at once.
    CTown& town = g_Towns[kClickTown];
    town.m_lots.resize(4);
    town.m_fireList = 0;
    view.RecomputeBuildingSoundChannels();
    EXPECT_TRUE(view.HasReducedSoundChannels());
    view.RequestBuildingSound(kMidX, kMidY + 20, 93);
    view.StartBuildingSounds();
    EXPECT_EQ(SlotsWith(93, 0, CLightningView::kAmbienceChannels), 1);
    view.RequestBuildingSound(kMidX, kMidY + 30, 88);
    view.StartBuildingSounds();
    EXPECT_EQ(SlotsWith(88, 0, CLightningView::kAmbienceChannels), 0);  // the fourth stays for fires
    view.RequestBuildingSound(kMidX - 30, kMidY, 0);
    view.StartBuildingSounds();
    EXPECT_EQ(SlotsWith(0, 0, CLightningView::kAmbienceChannels), 1);
    // Once the workshops end, a second fire takes a channel beside the first.
    FinishAll();
    FrameClock::Advance(10000);
    view.RecomputeBuildingSoundChannels();
    view.RequestBuildingSound(kMidX - 30, kMidY, 0);
    view.RequestBuildingSound(kMidX + 30, kMidY, 0);
    view.StartBuildingSounds();
    EXPECT_EQ(SlotsWith(0, 0, CLightningView::kAmbienceChannels), 2);
    // Fires have no lock time.
    EXPECT_EQ(view.GetSoundLockTime(0), 0u);
}

TEST_F(ViewSoundsTest, ZeroDistancesPlayNothingAndZeroLockTimesAddNoRandomPart) {
    {
        CLightningView& view = Sounds(0, 0, 0, 0, 0);
        const Point3 mid = Mid();
        uint8_t pan = 0, volume = 1;
        view.GetPanVolume(mid.x, mid.y, &pan, &volume);
        EXPECT_EQ(int(volume), 0);
        EXPECT_TRUE(view.PlaySoundAt(mid.x, mid.y, uint16_t(5000)));
        view.RequestBuildingSound(kMidX, kMidY, 91);
        view.StartBuildingSounds();
        EXPECT_TRUE(m_sound.played.empty());
    }
    m_view.reset();
    CLightningView& view = Sounds(400, 600, 450, 0, 0);
    view.RequestBuildingSound(kMidX, kMidY, 91);
    view.StartBuildingSounds();
    ASSERT_EQ(m_sound.played.size(), 1u);
    EXPECT_EQ(view.GetSoundSlot(0).endTime, 10000u + 1000);
    EXPECT_EQ(view.GetSoundLockTime(91), 10000u + 1000);
}

TEST_F(ViewSoundsTest, HarbourSoundsTakeTheLastFreeSlotOncePerFrameAndScrollingRepans) {
    CLightningView& view = Sounds();
    view.SetVisible(true);
    const Point3 mid = Mid();
    view.PlayHarbourSound(mid.x, mid.y, 0);
    view.PlayHarbourSound(mid.x + 40, mid.y, 0);
    ASSERT_EQ(m_sound.played.size(), 1u);
    EXPECT_EQ(m_sound.played[0].id, kHarbourList);
    EXPECT_TRUE(view.GetSoundSlot(CLightningView::kSoundSlotCount - 1).active);
    // The next frame the same ship's sound may play again, in the slot before.
    FrameClock::Advance(20);
    view.PlayHarbourSound(mid.x, mid.y, 0);
    EXPECT_EQ(m_sound.played.size(), 2u);
    EXPECT_TRUE(view.GetSoundSlot(CLightningView::kSoundSlotCount - 2).active);
    // Hidden, the view plays none.
    view.SetVisible(false);
    FrameClock::Advance(20);
    view.PlayHarbourSound(mid.x, mid.y, 0);
    EXPECT_EQ(m_sound.played.size(), 2u);

    // A scroll pans the playing sounds from their places again.
    view.UpdateViewSounds();
    m_sound.pans.clear();
    ASSERT_TRUE(view.ScrollTo(view.m_originColumn + 4, view.m_originRow));
    view.UpdateViewSounds();
    ASSERT_EQ(m_sound.pans.size(), 2u);
    uint8_t pan = 0, volume = 0;
    view.GetPanVolume(mid.x, mid.y, &pan, &volume);
    EXPECT_LT(pan, 64);
    EXPECT_EQ(m_sound.pans[0], pan);
    EXPECT_EQ(m_sound.volumes[0], volume);
}

}  // namespace
