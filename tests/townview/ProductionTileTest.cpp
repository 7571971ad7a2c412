// The production kinds loaded from fixture tile files through the real factory, ticked on a
// small grid whose cell belongs to a trader working (or not) the kind's business: the farms'
// field schedules, the sawmill's channels, the smelting furnace, the large well's variants,
// construction and fire, the animation option, and the parameter blocks the farms read.
#include <map>

#include "LightningViewFixture.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "session/SimulationState.h"
#include "textures/ImageFixtures.h"
#include "townview/LetWriter.h"
#include "townview/ProductionTiles.h"
#include "townview/ViewSounds.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace lvtest;

namespace {

constexpr int kTown = 6;
constexpr uint32_t kColumn = 3, kRow = 3;
// The tile's cell is drawn at (10, 50): its 34 x 40 picture covers (10, 10)..(44, 50).
constexpr int32_t kCellX = 10, kCellY = 50;
constexpr uint8_t kPictureIndex = 1;
constexpr uint8_t kSiteIndex = 2;
constexpr uint8_t kFirstFrameIndex = 10;  // frame k of record r: 10 + 8 r + k
constexpr uint32_t kFramesAcross = 8;

uint32_t PaletteColour(uint32_t i) {
    return ((i * 37) & 0xFF) << 16 | ((i * 91 + 40) & 0xFF) << 8 | ((i * 53) & 0xFF);
}

// Counts the building sounds asked for.
class CountingSounds : public IViewSoundOutput {
public:
    bool SamplesOn() const override { return true; }
    uint32_t GetSoundListSize(uint32_t) const override {
        ++requests;
        return 0;
    }
    kvplat::SndSample* PlaySample(uint32_t, bool, bool, int32_t, int32_t) override { return nullptr; }
    void SetSamplePan(kvplat::SndSample*, int32_t) override {}
    void SetSampleVolume(kvplat::SndSample*, int32_t) override {}
    void ReleaseSample(kvplat::SndSample*) override {}
    uint32_t SampleLengthMs(kvplat::SndSample*) override { return 0; }
    bool SampleFinished(kvplat::SndSample*) override { return true; }
    void EndSample(kvplat::SndSample*) override {}
    mutable int requests = 0;
};

// One typed record of a fixture: its type, frame count and parameters (0 frame time, ...).
struct Rec {
    uint32_t type;
    uint32_t frames;
    std::vector<uint32_t> params;
};

// A player's set that starts at once in group `group` and names `next` as the group after it.
std::vector<uint32_t> Group(uint32_t ms, uint32_t group, uint32_t next) {
    return {ms, 0, 0, 1, 0, group, next, 1, 0};
}

class ProductionTileTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SetIsoAnimMaker(nullptr);
        ResetSimulation();
        m_owner = static_cast<uint8_t>(g_World.AddTrader(0, 0, 0, 0));
        m_session.m_currentPlayer = m_owner;
        FrameClock::Set(1000);
        g_UiRandom.Seed(77);
        // The picture, a site picture and the frames, each record's frames on a row of their own.
        fixtures::Paletted texture{128, 128, {}, {}};
        for (uint32_t i = 0; i < 256; ++i)
            texture.palette.push_back(0xFF000000u | PaletteColour(i));
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                uint8_t index = 0;
                if (x < 34 && y < 40)
                    index = kPictureIndex;
                else if (x >= 34 && x < 68 && y < 40)
                    index = kSiteIndex;
                else if (y >= 40 && x < int(kFramesAcross * 8))
                    index = uint8_t(kFirstFrameIndex + (y - 40) / 8 * 8 + x / 8);
                texture.indices.push_back(index);
            }
        WriteFile("tiles/pics.bmp", fixtures::MakeBmpPaletted(texture, 8));
        m_oldSounds = &ViewSoundOutput();
        SetViewSoundOutput(&m_sounds);
    }
    void TearDown() override {
        g_TownView = nullptr;
        SetViewSoundOutput(nullptr);
        m_tiles.clear();
        if (m_target)
            dod_FreeMemoryTexture(m_target);
        ViewTest::TearDown();
        ResetSimulation();
        FrameClock::Set(0);
    }

    // A 1 x 1 tile file of the category with the records; record r draws its frames at
    // (2 + 8 (r % 4), 2 + 9 (r / 4)) of the picture.
    void Tile(uint16_t id, uint32_t category, const std::vector<Rec>& records,
              std::vector<uint32_t> params = {0}, bool site = false) {
        LetFile file;
        file.id = id;
        file.category = category;
        file.picture = {0, 0, 34, 40};
        file.params = std::move(params);
        file.strips = LetStripRects(file.picture, 1, 1);
        file.texture = "tiles/pics.bmp";
        if (site)
            file.records.push_back({kLetRecordSite, LetFrameSet{{}, 0, 0, {{34, 0, 34, 40}}, "", 0}});
        for (size_t r = 0; r < records.size(); ++r) {
            LetFrameSet set;
            set.params = records[r].params;
            set.x = int32_t(2 + 8 * (r % 4));
            set.y = int32_t(2 + 9 * (r / 4));
            for (uint32_t k = 0; k < records[r].frames; ++k)
                set.frames.push_back({8 * k, uint32_t(40 + 8 * r), 8, 8});
            file.records.push_back({records[r].type, set});
        }
        const std::string name = std::to_string(id) + ".let";
        WriteFile("tiles/" + name, WriteLetFile(file));
        m_list += name + '\0';
    }
    // Loads the files and shows the town on a small grid whose cell (3, 3) is the owner's.
    CLightningView& Load() {
        WriteFile("tiles/files.lst", std::vector<uint8_t>(m_list.begin(), m_list.end()));
        CLightningView& view = LoadedView();
        view.ShowMap(kTown, false, false);
        view.CreateDefaultGrid(8, 8);
        view.CellAt(kColumn, kRow, kFigureLayer)->overdraw = m_owner;
        view.SetDisplayOption(0, 1);
        SetTilePassCell(kColumn, kRow);
        g_TownView = &view;
        return view;
    }
    // A placed building of the category (an object of its own).
    template <class Kind> Kind& Place(uint32_t category, uint32_t key = 0) {
        m_tiles.push_back(CreateIsoAnim(category, key, false));
        Kind* kind = dynamic_cast<Kind*>(m_tiles.back().get());
        EXPECT_NE(kind, nullptr);
        return *kind;
    }
    void Works(uint32_t workforce, bool on = true) {
        uint32_t& mask = g_World.GetTrader(m_owner)->m_idleMasks[kTown];
        mask = on ? mask | 1u << workforce : mask & ~(1u << workforce);
    }
    void Tick(CIsoAnim& tile, uint32_t ms = 0) {
        FrameClock::Set(FrameClock::Now() + ms);
        SetTilePassCell(kColumn, kRow);
        tile.Tick(kCellX, kCellY, 0);
    }

    // What the tile shows at record r's first frame pixel: -1 nothing, 0 the picture, 1 the
    // site, else 10 + 8 r + frame.
    int Shown(CIsoAnim& tile, size_t r) {
        if (m_target)
            dod_FreeMemoryTexture(m_target);
        m_target = dod_CreateMemoryTexture(80, 80, 0);
        const intptr_t target = reinterpret_cast<intptr_t>(m_target);
        const intptr_t oldDest = dod_SetRenderDest(target);
        uint32_t oldColour = dod_SetConstantColor(0xFF000000u);
        dod_FillSolidRect(0, 0, 80, 80);
        dod_SetConstantColor(0xFFFFFFFFu);
        SetTilePassCell(kColumn, kRow);
        tile.Draw(kCellX, kCellY, 0);
        dod_SetConstantColor(oldColour);
        dod_SetRenderDest(oldDest);
        TextureLockRecord record{};
        EXPECT_TRUE(dod_LockTexture(target, &record, 3));
        const int32_t x = kCellX + int32_t(2 + 8 * (r % 4)) + 3,
                      y = kCellY - 40 + int32_t(2 + 9 * (r / 4)) + 3;
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(record.pixels) +
                                                                 y * record.pitch)[x] &
                               0xFFFFFFu;
        dod_UnlockTexture(target);
        if (pixel == 0)
            return -1;
        for (uint32_t i = 1; i < 256; ++i) {
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = int((pixel >> shift) & 0xFF), b = int((PaletteColour(i) >> shift) & 0xFF);
                near = near && a - b <= 4 && b - a <= 4;
            }
            if (near)
                return i == kPictureIndex ? 0 : i == kSiteIndex ? 1 : int(i);
        }
        return -2;
    }
    static int FrameOf(size_t r, uint32_t frame) { return int(kFirstFrameIndex + 8 * r + frame); }

    uint8_t m_owner = 0;
    CountingSounds m_sounds;
    IViewSoundOutput* m_oldSounds = nullptr;
    std::string m_list;
    std::vector<std::unique_ptr<CIsoAnim>> m_tiles;
    CMemoryTexture* m_target = nullptr;
};

constexpr uint32_t kDay = 256;

// The corn farm's field: fallow, sown at the first working tick (the reset player waits at
// index 0 of a two-set list A), growing one stage every D days, ripe at N - 2 for D days, at
// N - 1 once the harvest reaches B's last animation, and fallow again D days later.
TEST_F(ProductionTileTest, TheCornFarmSowsGrowsWaitsRipeIsHarvestedAndLiesFallowAgain) {
    // Four stages; A's sets are in a group the reset player never picks: it keeps waiting.
    Tile(1, 83,
         {{2, 4, {0}},
          {3, 2, Group(100, 1, 1)},
          {3, 2, Group(100, 1, 1)},
          {4, 2, Group(100, 0, 1)},
          {4, 2, Group(100, 1, 0)}},
         {0, 2});
    Load();
    Works(8);
    g_World.m_tick = 1000;
    CGrainFarmTile& farm = Place<CGrainFarmTile>(83);
    farm.m_stage = -1;
    Tick(farm);
    ASSERT_EQ(farm.m_stage, 0) << "sown at once";
    EXPECT_EQ(farm.m_nextStageTick, 1000u + 2 * kDay);
    EXPECT_EQ(Shown(farm, 0), FrameOf(0, 0)) << "the stage picture shows stage 0";

    struct Step {
        uint32_t tick;
        int stage;
    };
    // Stage 1 after two days; ripe (2) two days later, staying so for another two days.
    for (const Step& s : {Step{1000 + 2 * kDay - 1, 0}, Step{1000 + 2 * kDay, 1}, Step{1000 + 4 * kDay, 2},
                          Step{1000 + 6 * kDay - 1, 2}}) {
        g_World.m_tick = s.tick;
        Tick(farm, 10);
        EXPECT_EQ(farm.m_stage, s.stage) << "tick " << s.tick;
    }
    EXPECT_TRUE(farm.m_player.IsHidden()) << "no harvest before the stage tick";
    // The harvest: B's first animation, then its last, which brings the last stage.
    g_World.m_tick = 1000 + 6 * kDay;
    Tick(farm, 10);
    EXPECT_EQ(farm.m_stage, 2);
    EXPECT_EQ(farm.m_player.CurrentSet(), 0u);
    for (int i = 0; i < 10 && farm.m_stage == 2; ++i)
        Tick(farm, 100);
    ASSERT_EQ(farm.m_stage, 3);
    EXPECT_EQ(farm.m_player.CurrentSet(), 1u);
    const uint32_t harvested = g_World.m_tick;
    EXPECT_EQ(farm.m_nextStageTick, harvested + 2 * kDay);
    g_World.m_tick = harvested + 2 * kDay - 1;
    Tick(farm, 10);
    EXPECT_EQ(farm.m_stage, 3);
    g_World.m_tick = harvested + 2 * kDay;
    Tick(farm, 10);
    EXPECT_EQ(farm.m_stage, -1) << "fallow again";
}

TEST_F(ProductionTileTest, ACornFarmMadeBeforeItsFileIsFallowAndAfterwardsAtAnyStageWithinItsDays) {
    {
        CGrainFarmTile early;
        EXPECT_EQ(early.m_stage, -1);
    }
    Tile(1, 83, {{2, 4, {0}}, {3, 2, Group(100, 0, 0)}, {4, 2, Group(100, 0, 0)}}, {0, 3});
    Load();
    g_World.m_tick = 500;
    std::map<int, int> stages;
    for (int i = 0; i < 200; ++i) {
        CGrainFarmTile farm;
        ++stages[farm.m_stage];
        EXPECT_GE(farm.m_nextStageTick, 500u);
        EXPECT_LT(farm.m_nextStageTick, 500u + 3 * kDay);
        EXPECT_EQ((farm.m_nextStageTick - 500) % kDay, 0u);
    }
    EXPECT_EQ(stages.size(), 5u) << "fallow and the four stages";
    EXPECT_EQ(stages.begin()->first, -1);
    EXPECT_EQ(stages.rbegin()->first, 3);
}

// The hemp field shows stage 0 when the farm starts to work and then one stage more every D
// days, wrapping from the last to 0; stopping clears it.
TEST_F(ProductionTileTest, TheHempFarmCyclesItsStagesAndWraps) {
    Tile(1, 84, {{2, 3, {0}}, {3, 2, Group(100, 0, 0)}}, {0, 1});
    Load();
    Works(20);
    g_World.m_tick = 300;
    CBauernhofHanf& farm = Place<CBauernhofHanf>(84);
    Tick(farm);
    EXPECT_EQ(farm.m_stage, 0);
    const uint8_t want[] = {1, 2, 0, 1};
    for (uint8_t stage : want) {
        g_World.m_tick += kDay - 1;
        Tick(farm, 10);
        EXPECT_NE(farm.m_stage, stage) << "not before the day is over";
        g_World.m_tick += 1;
        Tick(farm, 10);
        EXPECT_EQ(farm.m_stage, stage);
    }
    Works(20, false);
    Tick(farm, 10);
    EXPECT_EQ(farm.m_stage, 0xFF);
}

// The sawmill's channels: A starts S1 only while B plays S5; B follows S2 and S5 with S4, S3
// with nothing, and S4 with S3 while A plays S1.
TEST_F(ProductionTileTest, TheSawmillStartsS1OnlyBesideS5AndFollowsS4WithS3WhileS1Plays) {
    // S0..S5 from the record types 2, 3, 4, 7, 5, 6.
    Tile(1, 100, {{2, 2, {50}}, {3, 2, {50}}, {4, 2, {50}}, {7, 2, {50}}, {5, 2, {50}}, {6, 2, {100000}}});
    Load();
    Works(10);
    CSawmillTile& mill = Place<CSawmillTile>(100);
    // B busy with S2: A starts S0 now and then and never S1.
    int starts = 0;
    for (int i = 0; i < 400; ++i) {
        mill.m_b.set = 2;
        mill.m_b.state.m_nextTime = FrameClock::Now() + 100000;
        mill.m_a.set = CSawmillTile::kIdle;
        mill.m_a.state.m_nextTime = 0;
        Tick(mill, 1);
        ASSERT_NE(mill.m_a.set, 1) << "S1 without S5";
        starts += mill.m_a.set == 0;
    }
    EXPECT_GT(starts, 0);
    // B playing S5 (a long set): now A starts S1 too.
    bool s1 = false;
    for (int i = 0; i < 400 && !s1; ++i) {
        mill.m_b.set = 5;
        mill.m_b.state.m_nextTime = FrameClock::Now() + 100000;
        mill.m_b.state.m_mode = 0;
        mill.m_a.set = CSawmillTile::kIdle;
        mill.m_a.state.m_nextTime = 0;
        Tick(mill, 1);
        s1 = mill.m_a.set == 1;
    }
    EXPECT_TRUE(s1);

    struct Follow {
        uint8_t ended;
        uint8_t aSet;
        uint8_t next;
    };
    for (const Follow& f : {Follow{2, CSawmillTile::kIdle, 4}, Follow{5, CSawmillTile::kIdle, 4},
                            Follow{3, CSawmillTile::kIdle, CSawmillTile::kIdle}, Follow{4, 1, 3}}) {
        // B on its set's last frame, due: the step ends it. A plays S1 or rests far off.
        mill.m_a.set = f.aSet;
        mill.m_a.state.m_frame = 0;
        mill.m_a.state.m_mode = 0;
        mill.m_a.state.m_nextTime = FrameClock::Now() + 100000;
        mill.m_b.set = f.ended;
        mill.m_b.state.m_frame = 1;
        mill.m_b.state.m_mode = 0;
        mill.m_b.state.m_nextTime = FrameClock::Now();
        Tick(mill, 1);
        EXPECT_EQ(mill.m_b.set, f.next) << "after S" << int(f.ended);
    }
    // S4 ending without S1 beside it: S3, S5 or S4 again.
    std::map<int, int> next;
    for (int i = 0; i < 300; ++i) {
        mill.m_a.set = CSawmillTile::kIdle;
        mill.m_a.state.m_nextTime = FrameClock::Now() + 100000;
        mill.m_b.set = 4;
        mill.m_b.state.m_frame = 1;
        mill.m_b.state.m_mode = 0;
        mill.m_b.state.m_nextTime = FrameClock::Now();
        Tick(mill, 1);
        ++next[mill.m_b.set];
    }
    EXPECT_EQ(next.size(), 3u);
    EXPECT_GT(next[4], next[3] + next[5]);
    // The yard at rest: S3's last frame while B is idle.
    mill.m_b.set = CSawmillTile::kIdle;
    mill.m_a.set = CSawmillTile::kIdle;
    EXPECT_EQ(Shown(mill, 3), FrameOf(3, 1));
}

// The workers' animation 5 at frame 0 switches the furnace to its second set on every such
// frame; with one furnace set there is nothing to switch to.
TEST_F(ProductionTileTest, TheSmeltingWorksSwitchesItsFurnaceAtAnimationFiveFrameZero) {
    for (const uint32_t furnaces : {2u, 1u}) {
        SCOPED_TRACE(testing::Message() << furnaces << " furnace sets");
        m_list.clear();
        std::vector<Rec> records;
        for (uint32_t i = 0; i < furnaces; ++i)
            records.push_back({2, 3, {100}});
        for (uint32_t i = 0; i < 6; ++i)
            records.push_back({3, 2, Group(100, i, i)});
        records.push_back({4, 2, {100}});
        Tile(1, 96, records);
        g_TownView = nullptr;
        m_view.reset();
        Load();
        Works(13);
        CSmeltingWorksTile& works = Place<CSmeltingWorksTile>(96);
        // The workers on animation 5, frame 0, not due to move.
        works.m_player.m_flags = 5;
        works.m_player.m_state = {FrameClock::Now() + 100000, 0, 0};
        works.m_furnace = {FrameClock::Now() + 100000, 2, 0};
        for (int frame = 0; frame < 2; ++frame) {
            Tick(works, 10);
            if (furnaces == 2) {
                EXPECT_EQ(works.m_furnaceIndex, 1);
                EXPECT_EQ(works.m_furnace.m_frame, 0);
                EXPECT_EQ(works.m_furnace.m_mode, kAnimStarted) << "restarted";
            } else {
                EXPECT_EQ(works.m_furnaceIndex, 0);
                EXPECT_EQ(works.m_furnace.m_frame, 2) << "the furnace keeps playing its one set";
            }
        }
        // On another animation the second set plays out, then the first loops again.
        if (furnaces == 2) {
            works.m_player.m_flags = 4;
            for (int i = 0; i < 6 && works.m_furnaceIndex == 1; ++i)
                Tick(works, 100);
            EXPECT_EQ(works.m_furnaceIndex, 0);
        }
        m_tiles.clear();
    }
}

// The large well's key chooses its variant, each with its own picture and set; FindTile finds
// each file by the key it was made for, and a file without one is the second variant.
TEST_F(ProductionTileTest, TheLargeWellsKeysChooseItsVariants) {
    Tile(1, 95, {{2, 2, {100}}}, {0, 96});
    Tile(2, 95, {{2, 2, {100}}}, {0, 160});
    CLightningView& view = Load();
    EXPECT_EQ(view.FindTile(95, 96, 1), 1);
    EXPECT_EQ(view.FindTile(95, 160, 1), 2);
    EXPECT_EQ(view.FindTile(95, 97, 1), 0);
    struct Case {
        uint32_t key;
        uint32_t variant;
        uint32_t back;
    };
    for (const Case& c : {Case{96, 0, 96}, Case{160, 1, 160}, Case{0, 1, 160}, Case{97, 1, 160}}) {
        CLargeWellTile& well = Place<CLargeWellTile>(95, c.key);
        EXPECT_EQ(well.GetVariant(), c.variant) << "key " << c.key;
        EXPECT_EQ(well.GetKey(), c.back) << "key " << c.key;
        EXPECT_EQ(&well.Data(), &CLargeWellTile::s_variants[c.variant]);
    }
    // No owner: it animates and asks for its sound in any case.
    CLargeWellTile& well = Place<CLargeWellTile>(95, 96);
    m_sounds.requests = 0;
    Tick(well);
    Tick(well, 10);
    Tick(well, 100);
    EXPECT_EQ(m_sounds.requests, 3);
    EXPECT_EQ(Shown(well, 0), FrameOf(0, 1));
}

// Unfinished or burning: the overlay alone, no frames, no sound, no step.
TEST_F(ProductionTileTest, ABuildingUnderConstructionOrBurningShowsOnlyItsOverlay) {
    Tile(1, 91, {{2, 2, Group(100, 0, 0)}, {3, 2, {100}}}, {0}, true);
    Load();
    Works(6);
    struct Case {
        uint16_t done, total;
        bool burning;
        int shown;  // the site above the built part; a burning building's own picture
    };
    for (const Case& c : {Case{3, 10, false, 1}, Case{10, 10, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.done << " of " << c.total << (c.burning ? " burning" : ""));
        CWorkshopTile& shop = Place<CWorkshopTile>(91);
        shop.SetOverlay(c.done, c.total, kCellX, kCellY, c.burning);
        m_sounds.requests = 0;
        for (int i = 0; i < 5; ++i)
            Tick(shop, 100);
        EXPECT_EQ(m_sounds.requests, 0);
        EXPECT_TRUE(shop.m_player.IsHidden());
        EXPECT_EQ(shop.m_b.m_mode, 0);
        EXPECT_EQ(Shown(shop, 1), c.shown) << "no frame over the overlay";
    }
}

// The option off hides the frames from the next tick on but the sound goes on; an owner who
// does not work has neither.
TEST_F(ProductionTileTest, TheOptionOffHidesTheFramesButKeepsTheSound) {
    Tile(1, 91, {{2, 2, Group(100, 0, 0)}, {3, 2, {100}}});
    CLightningView& view = Load();
    Works(6);
    CWorkshopTile& shop = Place<CWorkshopTile>(91);
    m_sounds.requests = 0;
    Tick(shop, 10);
    Tick(shop, 10);
    EXPECT_EQ(m_sounds.requests, 2);
    EXPECT_EQ(Shown(shop, 0), FrameOf(0, 0)) << "the worker";
    EXPECT_EQ(Shown(shop, 1), FrameOf(1, 0)) << "loop B";
    view.SetDisplayOption(0, 0);
    Tick(shop, 10);
    EXPECT_EQ(m_sounds.requests, 3);
    EXPECT_EQ(Shown(shop, 0), 0) << "only the building";
    EXPECT_EQ(Shown(shop, 1), 0);
    view.SetDisplayOption(0, 1);
    Works(6, false);
    Tick(shop, 10);
    EXPECT_EQ(m_sounds.requests, 3);
    EXPECT_EQ(Shown(shop, 0), 0);
}

// The farms' parameter block: what the file holds up to the two values, defaults for what it
// lacks, extra values passed over so that the strips and records after them still load.
TEST_F(ProductionTileTest, TheFarmsReadTheirParametersWhateverTheCountAndDaysBelowOneCountAsOne) {
    struct Case {
        std::vector<uint32_t> params;
        uint32_t flags;
        uint32_t days;
    };
    const Case cases[] = {
        {{}, 0, 1}, {{5}, 5, 1}, {{5, 3}, 5, 3}, {{5, 3, 77, 88}, 5, 3}, {{5, 0}, 5, 1},
    };
    for (const uint32_t category : {83u, 84u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "category " << category << ", " << c.params.size() << " values");
            m_list.clear();
            g_TownView = nullptr;
            m_view.reset();
            Tile(1, category, {{2, 3, {0}}, {3, 2, Group(100, 0, 0)}, {4, 2, Group(100, 0, 0)}}, c.params);
            CLightningView& view = Load();
            const auto* tile = dynamic_cast<const CProductionTile*>(view.GetTiles().Get(1));
            ASSERT_NE(tile, nullptr) << "the file loads";
            EXPECT_EQ(tile->Data().graphics.m_textureFlags, c.flags);
            EXPECT_EQ(tile->Data().daysPerStage, c.days);
            ASSERT_EQ(tile->Data().slots.size(), category == 83 ? 3u : 2u);
            EXPECT_EQ(tile->Data().slots[0].size(), 1u) << "the stage set read where it lies";
            EXPECT_EQ(tile->Data().slots[0][0]->GetFrameCount(), 3u);
            // Days 0 make no division by nothing: the stage tick lies within one day.
            g_World.m_tick = 100;
            if (category == 83) {
                CGrainFarmTile farm;
                EXPECT_LT(farm.m_nextStageTick, 100u + c.days * kDay);
            }
        }
    }
}

}  // namespace
