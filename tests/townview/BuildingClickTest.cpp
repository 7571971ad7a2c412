// A click on a building: which page, dialog or trading call each category makes, with Ctrl and
// the tile's overlay state, on town and attack maps; the market place's trading and its
// messages.
#include "2DLib/GameWindow.h"
#include "BuildingClickFixture.h"
#include "platform/WindowMessages.h"
#include "world/Kontor.h"

using namespace lvtest;

namespace {

constexpr int32_t kLeft = -2;
constexpr int32_t kRight = -3;
const std::string kSingleShip =
    "message \f1_\n\nIn order to trade, you must select a single ship or convoy in this town.";
const std::string kNeedOffice =
    "message \f1_\n\nIn order to trade, you must at least have a trading office, a "
    "selected ship or a selected convoy in the town.";

class BuildingClickTest : public ClickViewTest {
protected:
    void TearDown() override {
        KeyStateTable[kvplat::VK_CONTROL] = 0;
        ClickViewTest::TearDown();
    }
    // One tile of each category the table clicks, at id 100 + category.
    CLightningView& LoadCategories() {
        std::vector<LoadedTile> tiles;
        for (uint32_t c :
             {0u, 1u, 4u, 6u, 8u, 10u, 11u, 21u, 22u, 23u, 41u, 42u, 44u, 45u, 82u, 91u, 95u, 101u})
            tiles.push_back({uint16_t(100 + c), c});
        return Load(tiles);
    }
    // Streets lie on the ground layer, the rest on the object layer; the layer it went to.
    int Put(uint32_t column, uint32_t row, uint32_t category) {
        View().SetCellTile(column, row, uint16_t(100 + category));
        return category == 23 ? kGroundLayer : kObjectLayer;
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> calls = std::move(m_targets.calls);
        m_targets.calls.clear();
        return calls;
    }
};

TEST_F(BuildingClickTest, EachCategoryOpensItsTargetByButtonCtrlAndOverlayState) {
    CLightningView& view = LoadCategories();
    view.CellAt(4, 9, kFigureLayer)->overdraw = 2;  // the well's owner byte
    struct Case {
        uint32_t category;
        int32_t event;
        uint8_t ctrl;  // key-state byte of Ctrl: bit 1 held, bit 0 pressed since the last read
        int32_t overlay;
        std::vector<std::string> calls;
    };
    const std::string cell = " 4,9";
    const Case cases[] = {
        {0, kLeft, 0, 0, {"page " + std::to_string(int(BuildingPageKind::MarketHall))}},
        {1, kLeft, 2, 0, {"page " + std::to_string(int(BuildingPageKind::Shipyard))}},
        {4, kLeft, 0, 0, {"page " + std::to_string(int(BuildingPageKind::Church))}},
        {44, kLeft, 0, 0, {"page " + std::to_string(int(BuildingPageKind::Kontor))}},
        {6, kLeft, 0, 0, {"celebration" + cell}},
        {8, kLeft, 0, 0, {"window " + std::to_string(int(BuildingWindowKind::kWeaponSmith))}},
        {11, kLeft, 0, 0, {"window " + std::to_string(int(BuildingWindowKind::kArsenal))}},
        {45, kLeft, 0, 0, {"window " + std::to_string(int(BuildingWindowKind::kRivalOffice))}},
        {10, kLeft, 0, 0, {"town info 6"}},
        {21, kLeft, 0, 0, {"ship list 6 " + std::to_string(m_player)}},
        {82, kLeft, 0, 0, {"well 2"}},
        {101, kLeft, 0, 0, {"hospital" + cell}},
        // Houses and businesses only while neither built nor burning.
        {42, kLeft, 0, 1, {"dwelling" + cell}},
        {42, kLeft, 0, 2, {}},
        {91, kLeft, 0, 0, {"business" + cell}},
        {91, kLeft, 0, 3, {}},
        // The large well has no page: it counts as any other tile.
        {95, kLeft, 0, 0, {"clear"}},
        // A street keeps the selection with Ctrl held, not with Ctrl only tapped.
        {23, kLeft, 2, 0, {}},
        {23, kLeft, 3, 0, {}},
        {23, kLeft, 1, 0, {"clear"}},
        {23, kLeft, 0, 0, {"clear"}},
        // Right clicks do nothing but on the market place.
        {0, kRight, 0, 0, {}},
        {23, kRight, 0, 0, {}},
        {22, kRight, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const int layer = Put(4, 9, c.category);
        Tile(uint16_t(100 + c.category)).m_overlayState = c.overlay;
        KeyStateTable[kvplat::VK_CONTROL] = c.ctrl;
        view.OnBuildingClick(4, 9, layer, c.event);
        EXPECT_EQ(Calls(), c.calls) << "category " << c.category << " event " << c.event << " ctrl "
                                    << int(c.ctrl) << " overlay " << c.overlay;
        // A left click reads Ctrl and consumes it: held stays, pressed goes.
        EXPECT_EQ(KeyStateTable[kvplat::VK_CONTROL], c.event == kLeft ? c.ctrl & 2 : c.ctrl);
    }
}

TEST_F(BuildingClickTest, TheRecordNamesTheFrontCellOfTheClickedFootprint) {
    CLightningView& view = Load({{191, 91, 2, 2}});
    view.SetCellTile(6, 21, 191);
    // A cell up-left of the front cell belongs to the same footprint.
    uint32_t column = 6, row = 21;
    ASSERT_TRUE(view.StepCell(&column, &row, 0xE0));
    ASSERT_NE(view.CellAt(column, row, kObjectLayer)->index, 0);
    view.OnBuildingClick(column, row, kObjectLayer, kLeft);
    EXPECT_EQ(Calls(), std::vector<std::string>{"business 6,21"});
}

TEST_F(BuildingClickTest, OnAnAttackMapOnlyTheSelectionAndThePortTowersTargetsAnswer) {
    CLightningView& view = LoadCategories();
    view.ShowTownAttackMap(kClickTown);
    view.CreateDefaultGrid(20, 40);
    ASSERT_GE(view.GetMapId(), kFirstNonTownMap);
    Put(5, 12, 41);
    Put(7, 12, 0);

    view.OnBuildingClick(5, 12, kObjectLayer, kLeft);
    EXPECT_EQ(Calls(), std::vector<std::string>{"clear"});
    KeyStateTable[kvplat::VK_CONTROL] = 2;
    view.OnBuildingClick(7, 12, kObjectLayer, kLeft);  // no page opens here, and Ctrl keeps
    EXPECT_TRUE(Calls().empty());
    view.OnBuildingClick(7, 12, kObjectLayer, kRight);
    EXPECT_TRUE(Calls().empty());

    view.OnBuildingClick(5, 12, kObjectLayer, kRight);
    // The marker itself is the tower kind's (WallTilesTest).
    EXPECT_EQ(Calls(), std::vector<std::string>{"attack 5,12"});
}

TEST_F(BuildingClickTest, TheMarketPlacesRightClickTradesOnlyWithTheOneOwnShipInTown) {
    CLightningView& view = LoadCategories();
    Put(4, 9, 22);
    const uint16_t inTown = Ship(m_player, kClickTown);
    const uint16_t elsewhere = Ship(m_player, 2);
    const uint16_t rivals = Ship(m_rival, kClickTown);
    struct Case {
        std::vector<uint16_t> selection;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {{}, {}},
        {{inTown}, {"ship trade " + std::to_string(inTown)}},
        {{elsewhere}, {kSingleShip}},
        {{rivals}, {}},
        {{inTown, elsewhere}, {kSingleShip}},
    };
    for (const Case& c : cases) {
        m_targets.selection = c.selection;
        view.OnBuildingClick(4, 9, kObjectLayer, kRight);
        EXPECT_EQ(Calls(), c.calls) << c.selection.size() << " ships";
    }
}

TEST_F(BuildingClickTest, TownTradeTakesTheShipTheOfficeOrSaysWhatIsMissing) {
    CLightningView& view = LoadCategories();
    const uint16_t ready = Ship(m_player, kClickTown);
    const uint16_t busy = Ship(m_player, kClickTown, 4);
    const uint16_t other = Ship(m_player, kClickTown);
    const std::string officeTrade = "trade 2 " + std::to_string(m_player) + " 6";
    struct Case {
        bool office;
        std::vector<uint16_t> selection;
        std::vector<std::string> calls;
    };
    // Without an office first; the office is founded at the first case that has one.
    const Case cases[] = {
        {false, {ready}, {"ship trade " + std::to_string(ready)}},
        {false, {}, {kNeedOffice}},
        {false, {busy}, {kNeedOffice}},
        {false, {ready, other}, {kSingleShip}},
        {true, {ready}, {"ship trade " + std::to_string(ready)}},
        {true, {}, {officeTrade}},
        {true, {busy}, {"clear", officeTrade}},
        {true, {ready, other}, {"clear", officeTrade}},
    };
    for (const Case& c : cases) {
        if (c.office) {
            ASSERT_NE(g_World.FindKontor(m_player, kClickTown, true), nullptr);
        }
        m_targets.selection = c.selection;
        view.OpenTownTrade();
        EXPECT_EQ(Calls(), c.calls) << "office " << c.office << ", " << c.selection.size() << " ships";
    }
}

}  // namespace
