// The town view's ambience (bells, fog, fish, glitter, birds, animals) and the effect, cloud and
// fog-cloud figures, with the test clock's local time, a seeded UI random generator and a
// recording sound output.
#include "ViewEffectsFixture.h"
#include "platform/Time.h"
#include "townview/creatures/Clouds.h"
#include "townview/creatures/CreatureRegistry.h"
#include "townview/creatures/SingleAnim.h"
#include "world/Town.h"

using namespace lvtest;

namespace {

// Drives the view's bells, spawners and moving figures by hand: a test loads a small view, sets a
// clock, calls the update method itself and reads back sound ids, counters or figures. The local
// time set through the platform rules the bells, while FrameClock rules movement and fading, so
// the two are set separately. The tables of effect, cloud and fog-cloud sets are static and
// outlive a test. Tests append their own sets and expect them at fixed positions, which relies on
// the unloading in TearDown.
constexpr uint32_t kBells = 8000;

class AmbienceTest : public EffectsViewTest {
protected:
    void SetUp() override {
        EffectsViewTest::SetUp();
        kvplat::UseTestClock(true, 1000);
    }
    void TearDown() override {
        kvplat::UseTestClock(false);
        // The temporary figures serve only to reach UnloadKind of their kind. Sets left in a table
        // would shift the set numbers the next test counts on.
        CSingleAnim().UnloadKind();
        CWolke().UnloadKind();
        CNebelWolke().UnloadKind();
        CWolke::OverrideDetailLevel(-1);
        EffectsViewTest::TearDown();
    }
    CLightningView& Bells() {
        std::vector<std::string> lines = IsoIniLines();
        // The list is given by its first id: hour strokes play kBells and the half hour plays
        // kBells + 1.
        lines.push_back("ChurchSoundList=" + std::to_string(kBells));
        CLightningView& view = Load({{1, 14}});
        WriteIni(lines);
        view.LoadFromIni("./scripts/iso.ini", 0);
        return view;
    }
    // Frames of the view's bells at a local time until nothing more plays; the sounds played.
    std::vector<uint32_t> Ring(uint8_t hour, uint8_t minute, int frames = 20) {
        kvplat::SetTestLocalTime(hour, minute);
        // The log keeps the sounds of earlier calls, so only those from this index on are
        // returned. The loop below still finishes all of them, or a stroke left playing by an
        // earlier call would hold up the new ones. With one stroke a frame, the default 20 frames
        // are enough for the 12 strokes of noon.
        const size_t first = m_sound.played.size();
        for (int k = 0; k < frames; ++k) {
            View().UpdateChurchBells();
            // Every stroke played so far finishes before the next frame.
            for (size_t i = 0; i < m_sound.played.size(); ++i)
                m_sound.finished[i] = true;
        }
        std::vector<uint32_t> ids;
        for (size_t i = first; i < m_sound.played.size(); ++i)
            ids.push_back(m_sound.played[i].id);
        return ids;
    }
    // The figure registry's next elapsed time.
    void Elapse(uint32_t ms) {
        // The first update only gives the registry a known reference time; the second then leaves
        // exactly ms as the elapsed time, whatever the clock showed before. Figures already in the
        // registry go through both updates, including the first jump of at least 1000 ms.
        const uint32_t now = FrameClock::Now() + 1000;
        FrameClock::Set(now);
        View().GetCreatures().Update();
        FrameClock::Set(now + ms);
        View().GetCreatures().Update();
    }
    // A water grid: ground tile 1 (category 14) everywhere, tile 2 (category 0) where asked.
    void WaterGrid(uint32_t columns, uint32_t rows) {
        View().CreateDefaultGrid(columns, rows);
        for (TownCell& cell : View().m_grid.layers[kGroundLayer])
            cell.index = 1;
    }
};

TEST_F(AmbienceTest, TheBellsStrikeTheHoursOfTheLocalClockOneStrokeAfterTheOther) {
    Bells();
    struct Case {
        uint8_t hour, minute;
        size_t strokes;
    };
    // Hours after noon strike hour - 12, so 13 gives 1 and 23 gives 11, while midnight strikes
    // nothing. Neighbouring rows need different hours, because an hour already struck stays
    // silent.
    const Case cases[] = {{13, 0, 1}, {0, 0, 0}, {12, 0, 12}, {23, 0, 11}};
    for (const Case& c : cases) {
        const std::vector<uint32_t> ids = Ring(c.hour, c.minute);
        EXPECT_EQ(ids, std::vector<uint32_t>(c.strokes, kBells)) << int(c.hour);
    }
    // The same hour again strikes nothing.
    EXPECT_TRUE(Ring(23, 0).empty());
    // Strokes wait for the one playing.
    kvplat::SetTestLocalTime(3, 0);
    // Three o'clock queues three strokes. The first call plays one, the second finds it unfinished
    // and plays nothing, so two are left. Ring then finishes the first stroke after its first
    // frame and returns only the two that follow.
    View().UpdateChurchBells();
    View().UpdateChurchBells();
    EXPECT_EQ(View().GetPendingStrokes(), 2);
    EXPECT_EQ(Ring(3, 0), std::vector<uint32_t>(2, kBells));
    // The half hour rings once.
    EXPECT_EQ(Ring(12, 30), std::vector<uint32_t>{kBells + 1});
    EXPECT_TRUE(Ring(12, 30).empty());
}

TEST_F(AmbienceTest, OnABattleMapTheHourIsMarkedButNoBellSounds) {
    CLightningView& view = Bells();
    view.CreateBattleMap(600, 400);
    EXPECT_TRUE(Ring(14, 0).empty());
    // Both marks move on in silence, and the half hour is marked by its hour, 14.
    EXPECT_EQ(view.GetLastHourStruck(), 14);
    EXPECT_TRUE(Ring(14, 30).empty());
    EXPECT_EQ(view.GetLastHalfHourRung(), 14);
}

TEST_F(AmbienceTest, APlagueFogFollowsThePlagueFlag) {
    CLightningView& view = Load({{1, 14}});
    CTown& town = g_Towns[kClickTown];
    // A light fog; the plague starts: a dark fog replaces it.
    town.m_stateFlags = 0;
    view.StartFog();
    EXPECT_GT(view.GetFogTint() & 0xFF, 70u);
    town.m_stateFlags = 0x8;
    // The fog is not started again here: UpdateFog itself has to notice the changed flag.
    view.UpdateFog();
    const uint32_t dark = view.GetFogTint();
    // The tint packs 8-bit channels. All three must be at most 70 for a dark fog, whereas the
    // light fog above is told apart by its lowest byte alone.
    EXPECT_LE(dark & 0xFF, 70u);
    EXPECT_LE((dark >> 8) & 0xFF, 70u);
    EXPECT_LE((dark >> 16) & 0xFF, 70u);
    EXPECT_TRUE(view.IsFogRunning());
}

TEST_F(AmbienceTest, TheFishLimitFollowsTheTownsFishingTrade) {
    CLightningView& view = Load({{1, 14}});
    struct Case {
        uint16_t trade;
        uint32_t limit;
    };
    // The limit steps up only above 500 and above 1000 workers, so the rows sit on both sides of
    // each step.
    for (const Case& c : {Case{0, 5}, Case{500, 5}, Case{501, 10}, Case{1000, 10}, Case{1001, 15}}) {
        g_Towns[kClickTown].m_businesses[4].m_workers = c.trade;
        EXPECT_EQ(view.FishLimit(), c.limit) << c.trade;
    }
    view.CreateBattleMap(600, 400);
    // The town still has the 1001 workers of the last row, which would give 15; the battle map's
    // limit ignores them.
    EXPECT_EQ(view.FishLimit(), 40u);
}

TEST_F(AmbienceTest, GlitterFallsOnlyInOpenWaterInsideTheGrid) {
    CLightningView& view = Load({{1, 14}, {2, 0}});
    // Glitter needs a set to show: entry i of Codes names the code of set i, so code 80 leads to
    // the single set made here.
    CSingleAnim::KindTable().Append().directions.resize(1);
    CSingleAnim::KindTable().Get(0)->directions[0].frames.resize(1);
    CSingleAnim::Codes() = {80};
    auto attempts = [&](int n) {
        int made = 0;
        for (int k = 0; k < n; ++k) {
            // A new figure shows as a change of the highest id, so the count needs no access to
            // the figures themselves.
            const uint16_t before = view.GetCreatures().GetHighestId();
            FrameClock::Set(FrameClock::Now() + 50);
            view.SpawnGlitter();
            made += view.GetCreatures().GetHighestId() != before;
        }
        return made;
    };
    // Open water everywhere on a grid holding the whole sweep: glitter comes.
    WaterGrid(130, 220);
    EXPECT_GT(attempts(200), 0);
    // A grid too small for any candidate's rectangle: none.
    WaterGrid(8, 8);
    EXPECT_EQ(attempts(200), 0);
    // Land on every third column: every rectangle meets it.
    WaterGrid(130, 220);
    // Columns 0, 3, 6 and so on up to 129 become land, so a rectangle at least three columns wide
    // cannot avoid them.
    for (uint32_t r = 0; r < 220; ++r)
        for (uint32_t c = 0; c < 130; c += 3)
            view.CellAt(c, r, kGroundLayer)->index = 2;
    EXPECT_EQ(attempts(200), 0);
}

TEST_F(AmbienceTest, BirdsAreSortedByFlightHeightAndNoAnimalsWithoutTheThirdSpawnList) {
    CLightningView& view = Load({{1, 14}});
    view.SpawnBirds();
    int32_t last = INT32_MIN;
    int birds = 0;
    for (uint16_t id : view.GetBirds()) {
        ASSERT_NE(view.GetCreature(id), nullptr);
        // The cast is unchecked and relies on the birds being registered as kind 15.
        const int32_t h = static_cast<StandInKind<15>*>(view.GetCreature(id))->GetFlightHeight();
        EXPECT_LE(last, h);
        last = h;
        ++birds;
    }
    EXPECT_EQ(birds, CLightningView::kBirdCount);
    // Spawn lists 0 and 1 but not 2: neither town nor forest animals.
    view.m_spawnCells[0] = {{2, 4}};
    view.m_spawnCells[1] = {{3, 6}};
    view.m_spawnCells[2].clear();
    view.SpawnAnimals();
    // Id 0 means that no figure was made for the slot.
    for (uint16_t id : view.GetTownAnimals())
        EXPECT_EQ(id, 0);
    for (uint16_t id : view.GetForestAnimals())
        EXPECT_EQ(id, 0);
}

// ---- the effect figures ----

// A set of one direction with frames of 10 x 10 and a looping phase 2 over them.
CreatureAnimSet& EffectSet(uint8_t code, uint32_t variant = 0, uint32_t frames = 3) {
    CreatureAnimSet& set = CSingleAnim::KindTable().Append();
    set.typeId = 18;
    set.variant = variant;
    set.frameTime = 100;
    set.directionCount = 1;
    set.directions.resize(1);
    set.directions[0].frames.assign(frames, CreatureFrame{0, 0, 10, 10, -5, -10});
    // The phase names its first and last frame, both included: 0 to 2 for three frames. The count
    // must be at least 1, since frames - 1 is unsigned and would wrap.
    set.phases = {{0, frames - 1, 2}};
    set.maxSlices = 1;
    // Set and code are appended together so that their positions stay equal; the set number a test
    // expects is the order of its EffectSet calls.
    CSingleAnim::Codes().push_back(code);
    return set;
}

TEST_F(AmbienceTest, AnEffectPlaysTheSetOfItsCodeAndSetZeroForAnUnknownCode) {
    CLightningView& view = Load({{1, 14}});
    EffectSet(32);
    EffectSet(80, 1);
    EffectSet(80, 2);
    view.SetDisplayOption(kOptionAmbientFigures, 0);
    auto setOf = [&](uint32_t parameter) {
        auto* effect = static_cast<CSingleAnim*>(
            view.AddCreature(200 << 16, 200 << 16, 18, parameter, 0x20, 0, nullptr));
        // A figure that was not created gives -1, which keeps it apart from set 0, the answer for
        // an unknown code.
        return effect ? int(effect->GetSetNumber()) : -1;
    };
    // The low byte is the code and the next byte the variant: 80 | 2 << 8 is 0x250, code 80 in
    // variant 2. Without a variant, code 80 gives set 1.
    EXPECT_EQ(setOf(80 | 2 << 8), 2);
    EXPECT_EQ(setOf(80 | 1 << 8), 1);
    EXPECT_EQ(setOf(80), 1);
    EXPECT_EQ(setOf(99), 0);
}

TEST_F(AmbienceTest, FadingKeepsFullAlphaWhenRisingAndEndsAnEffectFadingToNothing) {
    CLightningView& view = Load({{1, 14}});
    EffectSet(0x80 | 1, 0, 1);
    auto* rising =
        static_cast<CSingleAnim*>(view.AddCreature(100 << 16, 100 << 16, 18, 0x81, 0x20, 0, nullptr));
    auto* falling =
        static_cast<CSingleAnim*>(view.AddCreature(150 << 16, 100 << 16, 18, 0x81, 0x20, 0, nullptr));
    ASSERT_TRUE(rising && falling);
    // This comes before the fade rates are set, or the long first step inside Elapse would already
    // fade the figures.
    Elapse(1);
    rising->SetFadeRate(100);
    // Rates are in alpha per second: -510 over 100 ms takes away 51, so 255 falls to 204, 153,
    // 102, 51 and reaches 0 on the fifth step.
    falling->SetFadeRate(-510);
    CCreatureRegistry& registry = view.GetCreatures();
    uint32_t now = FrameClock::Now();
    std::vector<int> alphas;
    for (int k = 0; k < 4; ++k) {
        now += 100;
        FrameClock::Set(now);
        registry.Update();
        EXPECT_EQ(rising->GetAlpha(), 255);
        alphas.push_back(falling->GetAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{204, 153, 102, 51}));
    // The id is taken while the figure still exists; the next update removes it, and the pointer
    // must not be used afterwards.
    const uint16_t id = falling->m_id;
    now += 100;
    FrameClock::Set(now);
    registry.Update();
    EXPECT_EQ(view.GetCreature(id), nullptr);
}

TEST_F(AmbienceTest, CloudsWrapAtTheBattleMapsSizeAndChooseTheirSetByDetailLevel) {
    Load({{1, 14}});
    // Sets 0, 2 and 4 share variant 1, the one detail level 0 asks for, so the choice below can
    // only end on set 2 or 4.
    for (uint32_t variant : {1u, 2u, 1u, 3u, 1u}) {
        CreatureAnimSet& set = CWolke::KindTable().Append();
        set.variant = variant;
        set.directions.resize(1);
        set.directions[0].frames.assign(1, CreatureFrame{0, 0, 40, 20, 0, 0});
    }
    CWolke::OverrideDetailLevel(0);
    for (uint32_t seed = 1; seed < 30; ++seed) {
        g_UiRandom.Seed(seed);
        CWolke cloud;
        cloud.Place(100, 100, 0, 1, 0);
        const CreatureAnimSet* set = cloud.GetSet();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->variant, 1u);
        EXPECT_NE(set, CWolke::KindTable().Get(0)) << seed;  // the second always replaces the first
    }
    // No wind and no time: at 4416 it stays, at 4417 it comes in at 1.
    for (int32_t x : {4416, 4417}) {
        CWolke cloud;
        cloud.Place(x, 100, 0, 1, 0);
        // Without a velocity, only the wrap can change the position.
        cloud.m_velX = cloud.m_velY = 0;
        Elapse(1);
        cloud.Tick();
        EXPECT_EQ(cloud.MapX(), x == 4416 ? 4416 : 1);
    }
}

TEST_F(AmbienceTest, AFogCloudLeavingOnTheRightEntersWithItsRightEdgeAtTheLeft) {
    CLightningView& view = Load({{1, 14}});
    CreatureAnimSet& set = CNebelWolke::KindTable().Append();
    set.speed = 5000;  // half a pixel a millisecond
    set.directions.resize(1);
    set.directions[0].frames.assign(1, CreatureFrame{0, 0, 64, 32, 0, 0});
    CNebelWolke cloud;
    // Half a pixel a millisecond over 10 ms moves the cloud 5 pixels, from 3 before the right edge
    // to 2 past it. It comes back at minus its frame width of 64, just outside the left edge.
    cloud.Place(view.m_pixelWidth - 3, 40, 0x20, 1, 0);
    Elapse(10);
    cloud.Tick();
    EXPECT_EQ(cloud.MapX(), -64);
    // The low 16 bits hold the fraction of a pixel, which the wrap clears.
    EXPECT_EQ(cloud.m_x & 0xFFFF, 0);
}

}  // namespace
