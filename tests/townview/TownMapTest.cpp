// The town minimap over a real town view: its texture layout and colours, the lots by owner, the
// site overlay, a click that scrolls the view and the ship markers' pulse.
#include <memory>
#include <vector>

#include "BuildingClickFixture.h"
#include "common/FrameClock.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/TownMap.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"
#include "world/World.h"

using namespace lvtest;

namespace {

// Drives a CTownMap over a view of 100 by 80 cells and reads the results back as pixels, origins,
// frame edges and pulse levels. The pixel tests write tiles into the view's grid or lots into the
// town, or hand over a site list, and then compare the locked texture with expected colours. Those
// checks rest on one rule: cell (c, r) covers pixel 2c + (r & 1) and the one after it in texture
// row r. The fixture publishes the map and the view through globals and clears them after each
// test. The last test needs neither and checks static functions alone.
constexpr uint16_t kWater = 1, kIsland = 2, kDwelling = 3, kBrewery = 4, kGround = 5;
// These three colours are what CategoryColour answers for categories 42, 14 and 18, with which the
// dwelling, water and island tiles are loaded.
constexpr uint32_t kDefaultColour = 0xFF5A832Du;
constexpr uint32_t kWaterColour = 0xFF226192u;
constexpr uint32_t kIslandColour = 0xFF417D32u;

class TownMapTest : public ClickViewTest {
protected:
    void SetUp() override {
        ClickViewTest::SetUp();
        m_map = std::make_unique<CTownMap>();
        g_TownMap = m_map.get();
        CLightningView& view =
            Load({{kWater, 14}, {kIsland, 18}, {kDwelling, 42}, {kBrewery, 88, 2, 1}, {kGround, 40}});
        g_TownView = &view;
        view.CreateDefaultGrid(100, 80);
        m_map->SetPosition(600, 100, 0);
        // The drawable is larger than the 201 x 80 texture, which leaves 19 pixels on the left and
        // 20 above for the centring check.
        m_map->SetSize(240, 120, 0);
    }
    void TearDown() override {
        // The globals are cleared before the map is destroyed and before the base fixture is torn
        // down, so neither is left pointing at a dead object.
        g_TownMap = nullptr;
        g_TownView = nullptr;
        m_map.reset();
        ClickViewTest::TearDown();
    }
    void SetCell(int layer, uint32_t column, uint32_t row, uint16_t tile) {
        View().m_grid.At(layer, column, row)->index = tile;
    }
    // The texture's pixels, row after row.
    std::vector<uint32_t> Pixels(CMemoryTexture* texture) {
        // A null texture or a failed lock gives an empty vector, so a test checks the size first
        // or lets At throw.
        std::vector<uint32_t> out;
        TextureLockRecord lock{};
        if (!texture || !dod_LockTexture(reinterpret_cast<intptr_t>(texture), &lock, 1))
            return out;
        // The pitch is in bytes, so each row's start is found on a byte pointer before the cast to
        // 32-bit pixels.
        for (int32_t y = 0; y < lock.height; ++y)
            for (int32_t x = 0; x < lock.width; ++x)
                out.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lock.pixels) +
                                                                y * lock.pitch)[x]);
        dod_UnlockTexture(reinterpret_cast<intptr_t>(texture));
        return out;
    }
    // The overlay texture is read with the map texture's width too, so both must share one layout.
    // A pixel index past the end throws instead of reading beyond the vector.
    uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) const {
        return pixels.at(size_t(y) * size_t(m_map->GetTextureWidth()) + size_t(x));
    }
    // Returns the first building type with this category, or -1 if there is none, which a caller
    // must rule out before using it as a lot's type.
    static int TypeOfCategory(uint32_t category) {
        for (int t = 0; t < BT_COUNT; ++t)
            if (g_BuildingTypes[t].category == category)
                return t;
        return -1;
    }

    std::unique_ptr<CTownMap> m_map;
};

TEST_F(TownMapTest, TheTextureHasTwoPixelsPerCellAndRepeatsTheRowEnds) {
    SetCell(kGroundLayer, 0, 1, kWater);
    SetCell(kGroundLayer, 99, 0, kIsland);
    SetCell(kGroundLayer, 1, 1, kIsland);
    m_map->Rebuild();
    // A hundred cells of two pixels, plus one pixel for the shift of the odd rows, make 201.
    ASSERT_EQ(m_map->GetTextureWidth(), 201);
    ASSERT_EQ(m_map->GetTextureHeight(), 80);
    const std::vector<uint32_t> px = Pixels(m_map->GetMapTexture());
    ASSERT_EQ(px.size(), 201u * 80u);
    // Row 1 (odd): pixel 0 repeats cell 0, which covers pixels 1 and 2; cell 1 follows.
    EXPECT_EQ(At(px, 0, 1), kWaterColour);
    EXPECT_EQ(At(px, 1, 1), kWaterColour);
    EXPECT_EQ(At(px, 2, 1), kWaterColour);
    EXPECT_EQ(At(px, 3, 1), kIslandColour);
    // Row 0 (even): cell 99 covers pixels 198 and 199, pixel 200 repeats it.
    EXPECT_EQ(At(px, 198, 0), kIslandColour);
    EXPECT_EQ(At(px, 200, 0), kIslandColour);
    // Pixel 197 is the second pixel of cell 98, so the island must not spread to its left
    // neighbour.
    EXPECT_EQ(At(px, 197, 0), kDefaultColour);
    // The texture is centred in the drawable.
    EXPECT_EQ(m_map->GetOriginX(), 600 + (240 - 201) / 2);
    EXPECT_EQ(m_map->GetOriginY(), 100 + (120 - 80) / 2);
}

TEST_F(TownMapTest, LotsTakeTheirOwnersColourOnlyOnTownMaps) {
    CLightningView& view = View();
    CTown& town = g_Towns[kClickTown];
    CKontor* office = g_World.FindKontor(m_player, kClickTown, true);
    ASSERT_NE(office, nullptr);
    // Lot (row 5, column 10) is grid cell (5, 10); the brewery's 2 x 1 footprint runs up-left.
    const int brewery = TypeOfCategory(88);
    ASSERT_GE(brewery, 0);
    // AddLotAtHead answers 0xFFFF on failure. This lot goes into the office's list under the
    // player; the next goes into the town's own list with owner 255.
    ASSERT_NE(town.AddLotAtHead(office->m_firstProductionLot, 5, 10, uint8_t(m_player), brewery, 0, 0),
              0xFFFF);
    ASSERT_NE(town.AddLotAtHead(town.m_productionList, 30, 40, 255, brewery, 0, 0), 0xFFFF);
    SetCell(kObjectLayer, 5, 10, kBrewery);
    SetCell(kObjectLayer, 30, 40, kBrewery);
    SetCell(kObjectLayer, 7, 12, kDwelling);  // no lot names it
    m_map->Rebuild();
    std::vector<uint32_t> px = Pixels(m_map->GetMapTexture());
    EXPECT_EQ(At(px, 10, 10), 0xFF0A0099u) << "the local player's lot";
    EXPECT_EQ(At(px, 11, 10), 0xFF0A0099u);
    uint32_t c = 5, r = 10;
    // SetCell wrote the brewery to its base cell alone, so the colour one step up-left has to come
    // from the lot's footprint. The r & 1 below keeps the pixel right if the step lands on an odd
    // row.
    ASSERT_TRUE(view.StepCell(&c, &r, 224));
    EXPECT_EQ(At(px, int32_t(2 * c + (r & 1)), int32_t(r)), 0xFF0A0099u) << "the footprint's second cell";
    EXPECT_EQ(At(px, 60, 40), 0xFF39342Du) << "the town's lot";
    EXPECT_EQ(At(px, 14, 12), kDefaultColour) << "a dwelling without a lot";

    // The sea battle's map shows no lots, whatever the towns hold.
    uint32_t w = 0, h = 0;
    view.CreateBattleMap(&w, &h);
    ASSERT_EQ(view.GetMapId(), kSeaBattleMap);
    // The tile is set again on the new map, while the town's lot at (5, 10) is still in its list.
    // The default colour therefore shows that the lot was passed over, not that it was missing.
    SetCell(kObjectLayer, 5, 10, kBrewery);
    m_map->Rebuild();
    px = Pixels(m_map->GetMapTexture());
    EXPECT_EQ(At(px, 10, 10), kDefaultColour);
}

TEST_F(TownMapTest, SiteOverlayMarksAllowedCellsAndTreatsLargerValuesAsAllowed) {
    m_map->Rebuild();
    std::vector<uint8_t> sites(100 * 80, 0);
    sites[3 * 100 + 4] = 1;  // row 3 (odd): pixels 9 and 10
    sites[4 * 100 + 4] = 2;  // row 4: pixels 8 and 9
    m_map->SetSiteOverlay(&sites);
    const std::vector<uint32_t> px = Pixels(m_map->GetOverlayTexture());
    ASSERT_FALSE(px.empty());
    const uint32_t site = View().GetSiteColor();
    EXPECT_EQ(At(px, 9, 3), site);
    EXPECT_EQ(At(px, 10, 3), site);
    // Pixel 8 belongs to cell 3 in this odd row, while in row 4 it is the first pixel of cell 4.
    EXPECT_EQ(At(px, 8, 3), 0u);
    EXPECT_EQ(At(px, 8, 4), site);
    EXPECT_EQ(At(px, 0, 3), 0u) << "odd rows start one pixel in";
    m_map->SetSiteOverlay(nullptr);
    // A null list removes the overlay texture altogether instead of blanking it.
    EXPECT_EQ(m_map->GetOverlayTexture(), nullptr);
}

TEST_F(TownMapTest, AClickCentresTheViewOnTheCellAndADragFollows) {
    CLightningView& view = View();
    m_map->Rebuild();
    view.ScrollTo(20, 30);
    ASSERT_EQ(view.m_originColumn, 20);
    const int32_t ox = m_map->GetOriginX(), oy = m_map->GetOriginY();
    // Centring on cell (0, 0) would put the origin half a view above and left of the map, so it
    // has to be held at 0.
    m_map->OnMouse(Point3{ox, oy, 0}, 1);
    EXPECT_EQ(view.m_originColumn, 0);
    EXPECT_EQ(view.m_originRow, 0);
    EXPECT_TRUE(m_map->IsDragged());
    // Pressed over cell (40, 50): the view's origin goes half its size up-left of it.
    m_map->OnMouse(Point3{ox + 80, oy + 50, 0}, 1);
    EXPECT_EQ(view.m_originColumn, 40 - view.GetVisibleColumns() / 2);
    // The origin row is kept even: were 15 rows visible, 50 - 7 = 43 would become 42.
    EXPECT_EQ(view.m_originRow, (50 - view.GetVisibleRows() / 2) & ~1);
    m_map->OnMouse(Point3{ox + 80, oy + 50, 0}, -2);
    EXPECT_FALSE(m_map->IsDragged());
    // The frame follows on the next tick.
    m_map->Tick();
    // With an even origin row the frame's left edge needs no extra pixel for odd rows.
    EXPECT_EQ(m_map->GetViewFrame().left, ox + 2 * view.m_originColumn);
    EXPECT_EQ(m_map->GetViewFrame().top, oy + view.m_originRow);
    EXPECT_EQ(m_map->GetViewFrame().right, m_map->GetViewFrame().left + 2 * view.GetVisibleColumns());
}

TEST_F(TownMapTest, ThePulseTurnsAtExactly255And0) {
    FrameClock::Set(1000);
    std::vector<int> levels;
    for (int i = 0; i < 40; ++i) {
        FrameClock::Advance(35);
        m_map->Tick();
        levels.push_back(m_map->GetPulseLevel());
    }
    // Each 35 ms advance moves the level by 30, cut off at the ends: 240 + 30 stops at 255 and 15
    // - 30 stops at 0. The direction turns on that same step, so neither end value is repeated.
    const std::vector<int> up = {30,  60,  90,  120, 150, 180, 210, 240, 255, 225,
                                 195, 165, 135, 105, 75,  45,  15,  0,   30};
    ASSERT_GE(levels.size(), up.size());
    EXPECT_EQ(std::vector<int>(levels.begin(), levels.begin() + long(up.size())), up);
    // A clock far behind is set to the clock: one step now, one on the next millisecond, then
    // the 35 ms rhythm again.
    FrameClock::Advance(100000);
    // A full pulse takes 18 steps, so after 40 the level is 120 and rising, far enough from both
    // ends for the next two steps to show. Without the reset, 100000 ms would leave over 2800
    // steps to catch up.
    uint8_t last = m_map->GetPulseLevel();
    m_map->Tick();
    EXPECT_NE(m_map->GetPulseLevel(), last);
    last = m_map->GetPulseLevel();
    FrameClock::Advance(1);
    m_map->Tick();
    EXPECT_NE(m_map->GetPulseLevel(), last);
    last = m_map->GetPulseLevel();
    FrameClock::Advance(1);
    m_map->Tick();
    EXPECT_EQ(m_map->GetPulseLevel(), last);
    // The samples dip from 93 at index 0 to 86 at 92 before they rise to 172, so the ramp cannot
    // be replaced by a straight line between its ends.
    EXPECT_EQ(CTownMap::ShadeRamp()[0], 93);
    EXPECT_EQ(CTownMap::ShadeRamp()[92], 86);
    EXPECT_EQ(CTownMap::ShadeRamp()[120], 120);
    EXPECT_EQ(CTownMap::ShadeRamp()[153], 164);
    EXPECT_EQ(CTownMap::ShadeRamp()[255], 172);
}

TEST(TownMapColours, ByCategoryAndOwner) {
    const std::pair<uint32_t, uint32_t> table[] = {
        {0, 0xFF004841u},  {11, 0xFF004841u}, {41, 0xFF004841u}, {47, 0xFF004841u}, {82, 0xFF004841u},
        {14, 0xFF226192u}, {15, 0xFFAB9F8Cu}, {25, 0xFFAB9F8Cu}, {18, 0xFF417D32u}, {19, 0xFF785528u},
        {20, 0xFF1C5D19u}, {44, 0xFF0A0099u}, {45, 0xFF930012u}, {12, 0xFF5A832Du}, {42, 0xFF5A832Du},
        {17, 0xFF5A832Du}, {83, 0xFF5A832Du}};
    for (const auto& [category, colour] : table)
        EXPECT_EQ(CTownMap::CategoryColour(category), colour) << category;
    EXPECT_EQ(CTownMap::LotColour(1), 0xFFFFFFFFu);
    // This differs from category 45's 0xFF930012 in the lowest byte, so the two cannot share one
    // constant.
    EXPECT_EQ(CTownMap::LotColour(2), 0xFF93000Au);
    // Category 42 counts as an owned lot although CategoryColour gives it the default colour; that
    // is why a dwelling without a lot stays in that colour on the map. The upper end is inclusive
    // at 101, and 82 is left out although it lies between 42 and 101.
    EXPECT_TRUE(CTownMap::IsOwnedLotCategory(42));
    EXPECT_TRUE(CTownMap::IsOwnedLotCategory(101));
    EXPECT_FALSE(CTownMap::IsOwnedLotCategory(82));
    EXPECT_FALSE(CTownMap::IsOwnedLotCategory(102));
}

}  // namespace
