// The build preview with the build menu: its tint follows the menu's placement test as the
// pointer moves, the lots are highlighted in the view and on the minimap while it is shown, and
// the button going up orders the building by command 33, read from the session's journal.
#include <memory>

#include "BuildingClickFixture.h"
#include "common/CommandTypes.h"
#include "gamescreen/BuildMenu.h"
#include "session/GameSession.h"
#include "textures/ImageFixtures.h"
#include "townview/LetWriter.h"
#include "townview/TownMap.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"

using namespace lvtest;

namespace {

constexpr uint32_t kAllowed = 0xB4FFFFFFu;
constexpr uint32_t kRefused = 0xFF808080u;
constexpr int kBrewery = 5;
// Lot cells: every class and both house facings, only the east facing, nothing.
constexpr uint8_t kAnyLot = 0xFF;
constexpr uint8_t kEastHouseLot = 162;
// The grid columns from here on refuse every building.
constexpr int32_t kFirstRefusedColumn = 6;

class BuildPreviewTest : public ClickViewTest {
protected:
    void SetUp() override {
        ClickViewTest::SetUp();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        m_menu = std::make_unique<CBuildMenu>();
        m_map = std::make_unique<CTownMap>();
        g_BuildMenu = m_menu.get();
        g_TownMap = m_map.get();
        CBuildMenu::SetView(nullptr);
        // The half-timbered house in both facings, as real house tiles: the build menu finds
        // the one the lot allows and the command carries that tile's facing.
        fixtures::Paletted picture{34, 40, std::vector<uint8_t>(34 * 40, 1), {0xFF000000u, 0xFF808080u}};
        WriteFile("tiles/house.bmp", fixtures::MakeBmpPaletted(picture, 8));
        for (const auto& [id, facing] : {std::pair<uint16_t, uint32_t>{142, 32}, {143, 224}}) {
            LetFile house;
            house.id = id;
            house.category = 42;
            house.picture = {0, 0, 34, 40};
            house.params = {0, 0, facing, 2};
            house.strips = LetStripRects(house.picture, 1, 1);
            house.texture = "tiles/house.bmp";
            WriteFile("tiles/" + std::to_string(id) + ".let", WriteLetFile(house));
        }
        Load({{142, 42, 1, 1, true}, {143, 42, 1, 1, true}, {188, 88}, {195, 95}});
        g_TownView = &View();
        View().ScrollTo(0, 0);
        // The lot map's rows are the grid's columns.
        CTownLotMap& lots = g_Towns[kClickTown].m_lotMap;
        ASSERT_TRUE(lots.Resize(20, 40));
        for (int32_t lotRow = 0; lotRow < 20; ++lotRow)
            for (int32_t lotColumn = 0; lotColumn < 40; ++lotColumn)
                lots.Cell(lotRow, lotColumn) = lotRow < kFirstRefusedColumn ? kAnyLot : 0;
        lots.m_changed = 0;
    }
    void TearDown() override {
        View().SetBuildPreview(0);
        g_TownView = nullptr;
        g_BuildMenu = nullptr;
        g_TownMap = nullptr;
        g_GameSession.SetCommandJournal(false);
        ClickViewTest::TearDown();
    }
    // The pointer moves to a screen point; the button may go up there.
    void MoveTo(int32_t x, int32_t y, int32_t code = kMouseMove) { View().OnMouse({x, y, 0}, code); }
    std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    static GameCommand Build(uint16_t player, int32_t column, int32_t row, uint32_t category,
                             uint32_t variant) {
        return GameCommand(CMD_BUILD_BY_CODE,
                           player | uint32_t(kClickTown) << 8 | uint32_t(column) << 16 | uint32_t(row) << 24,
                           category | variant << 8);
    }

    std::unique_ptr<CBuildMenu> m_menu;
    std::unique_ptr<CTownMap> m_map;
};

TEST_F(BuildPreviewTest, TheTintFollowsThePlacementTestAndTheLotsShowWhileThePreviewIs) {
    CLightningView& view = View();
    m_menu->m_selectedCode = kBrewery;
    view.SetBuildPreview(188);
    EXPECT_TRUE(view.IsObjectShading());
    const std::vector<uint8_t> sites = m_menu->FindBuildSites(kClickTown);
    ASSERT_EQ(view.m_siteOverlay.size(), size_t(20) * 40);
    EXPECT_EQ(view.m_siteOverlay, sites);
    EXPECT_EQ(m_map->GetSiteOverlay(), view.m_siteOverlay);

    // Over the left of the view the brewery may stand, over the right not.
    for (int32_t x : {40, 300, 60, 320}) {
        MoveTo(x, 140);
        const int32_t column = view.GetPreviewColumn();
        EXPECT_EQ(column < kFirstRefusedColumn, x < 170) << x;
        EXPECT_EQ(view.GetPreviewTint(), column < kFirstRefusedColumn ? kAllowed : kRefused) << x;
    }
    // The lots changing while it is shown highlight anew.
    g_Towns[kClickTown].m_lotMap.Cell(0, 0) = 0;
    g_Towns[kClickTown].m_lotMap.m_changed = 1;
    view.RebuildSiteOverlay();
    EXPECT_EQ(view.m_siteOverlay, m_menu->FindBuildSites(kClickTown));

    // Ending it frees the lots in the view and on the minimap.
    view.SetBuildPreview(0);
    EXPECT_TRUE(view.m_siteOverlay.empty());
    EXPECT_TRUE(m_map->GetSiteOverlay().empty());
    EXPECT_FALSE(view.IsObjectShading());
    EXPECT_EQ(view.GetPreviewTile(), 0);
}

TEST_F(BuildPreviewTest, TheButtonGoingUpOrdersTheBuildingWithItsVariantOnlyWhereAllowed) {
    CLightningView& view = View();
    struct Case {
        int code;
        uint16_t tile;
        uint8_t lot;  // the lot cell under the pointer
        uint32_t category;
        uint32_t variant;
    };
    const Case cases[] = {
        {BT_HALF_TIMBERED_HOUSE, 142, kAnyLot, 42, 32},
        {BT_HALF_TIMBERED_HOUSE, 142, kEastHouseLot, 42, 224},
        {kBrewery, 188, kAnyLot, 88, 0},
        // A well's file without the key 96 is the second variant.
        {BT_LARGE_WELL, 195, kAnyLot, 95, 160},
    };
    for (const Case& c : cases) {
        m_menu->m_selectedCode = c.code;
        view.SetBuildPreview(c.tile);
        MoveTo(60, 140);
        const int32_t column = view.GetPreviewColumn(), row = view.GetPreviewRow();
        ASSERT_LT(column, kFirstRefusedColumn);
        g_Towns[kClickTown].m_lotMap.Cell(column, row) = c.lot;
        MoveTo(60, 140, kMouseLeftReleased);
        EXPECT_EQ(Posted(), std::vector<GameCommand>{Build(m_player, column, row, c.category, c.variant)})
            << "code " << c.code << " lot " << int(c.lot);
        g_Towns[kClickTown].m_lotMap.Cell(column, row) = kAnyLot;
        view.SetBuildPreview(0);
    }
    // Nothing on a refused cell, and nothing for the other button.
    m_menu->m_selectedCode = kBrewery;
    view.SetBuildPreview(188);
    MoveTo(320, 140);
    ASSERT_EQ(view.GetPreviewTint(), kRefused);
    MoveTo(320, 140, kMouseLeftReleased);
    MoveTo(60, 140, kMouseRightReleased);
    EXPECT_TRUE(Posted().empty());
}

}  // namespace
