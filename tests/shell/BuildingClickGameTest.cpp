// A new game through the window layer: a click on a house of the home town shows the dwelling
// page; a house of the build menu previewed over the town is ordered by a click on an allowed
// cell (command 33 with its facing) and not on a refused one; the market place trades with the
// player's ship in port. Commands are read from the session's journal.
#include "GameScreenFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "buildings/BuildingInfoPage.h"
#include "buildings/DwellingPage.h"
#include "common/CommandTypes.h"
#include "fleet/Fleet.h"
#include "gamescreen/BuildMenu.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/SideMenuShip.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

constexpr uint32_t kAllowedTint = 0xB4FFFFFFu;

class BuildingClickGameTest : public GameScreenTest {
protected:
    // A left click at a screen point as the mouse makes it.
    void ClickAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Frames(1);
        LeftButton(true);
        Frames(1);
        LeftButton(false);
        Frames(1);
    }
    // A point of the view whose picked tile the test accepts, with no figure in front of it.
    bool FindTilePoint(const std::function<bool(uint32_t column, uint32_t row, const CIsoAnim&)>& accept,
                       Point3* point) {
        CLightningView& view = *g_TownView;
        for (int32_t y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 3)
            for (int32_t x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 3) {
                uint32_t column = 0, row = 0, fc = 0, fr = 0;
                uint16_t figure = 0;
                const int layer = view.PickCell(x, y, &column, &row);
                const TownCell* cell = view.CellAt(column, row, layer);
                const CIsoAnim* tile = cell ? view.TileOf(*cell) : nullptr;
                if (layer != kObjectLayer || !tile || !accept(column, row, *tile))
                    continue;
                if (view.PickObject(x, y, &fc, &fr, &figure) && fr >= row)
                    continue;
                *point = {x, y, 0};
                return true;
            }
        return false;
    }
    // A screen point whose cell under the build preview is the cell (column, row).
    bool PreviewPointOf(int32_t column, int32_t row, Point3* point) {
        CLightningView& view = *g_TownView;
        int32_t sx = 0, sy = 0;
        view.CellToScreen(column - view.m_originColumn, row - view.m_originRow, &sx, &sy);
        for (int32_t dy = -30; dy <= 30; ++dy)
            for (int32_t dx = -40; dx <= 40; ++dx) {
                const int32_t x = sx + dx, y = sy + dy;
                if (x < view.GetX() + 4 || y < view.GetY() + 4 || x >= view.GetX() + view.GetWidth() - 4 ||
                    y >= view.GetY() + view.GetHeight() - 4)
                    continue;
                uint32_t c = 0, r = 0;
                if (view.MapToCell(x + view.m_tileSize[0] - view.m_downVector[0] - view.GetX(),
                                   y + view.m_tileSize[1] - view.GetY() - view.m_downVector[1], &c, &r) &&
                    int32_t(c) + view.m_originColumn == column && int32_t(r) + view.m_originRow == row) {
                    *point = {x, y, 0};
                    return true;
                }
            }
        return false;
    }
    std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == type)
                out.push_back(e.command);
        return out;
    }
    void ClearJournal() { g_GameSession.SetCommandJournal(true); }
    // Waits for a side menu to finish sliding in.
    bool WaitForMenu(CMenuBase* menu) {
        for (int i = 0; i < 100; ++i) {
            if (CMenuBase::GetActive() == menu && menu->GetMenuState() == kMenuOpen)
                return true;
            Frames(1);
        }
        return false;
    }
    // FNV-1a over the presented frame inside a drawable's rectangle.
    uint64_t AreaHash(const CDrawable& area) {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = area.GetY(); y < area.GetY() + area.GetHeight() && y < frame.height; ++y)
            for (int32_t x = area.GetX(); x < area.GetX() + area.GetWidth() && x < frame.width; ++x) {
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        return hash;
    }
};

TEST_F(BuildingClickGameTest, HouseBuildPreviewAndMarketPlaceThroughTheWindowLayer) {
    StartGame();
    CLightningView& view = *g_TownView;
    ASSERT_EQ(view.GetMapId(), m_town);

    // A house: its page slides in.
    Point3 at{};
    ASSERT_TRUE(FindTilePoint(
        [](uint32_t, uint32_t, const CIsoAnim& tile) {
            const uint32_t c = tile.GetCategory();
            return (c == 42 || c == 80 || c == 81) && tile.GetOverlayState() <= 1;
        },
        &at));
    ClickAt(at.x, at.y);
    ASSERT_NE(g_DwellingPage, nullptr);
    ASSERT_TRUE(WaitForMenu(g_DwellingPage));
    Frames(2);
    const uint64_t pageHash = AreaHash(*g_DwellingPage);
    EXPECT_EQ(pageHash, 0xd44985c050830d18ull) << std::hex << pageHash;

    // A business of the build menu follows the pointer over the town.
    // The player can pay: money, and the materials in the office.
    g_World.GetTrader(m_player)->m_money = 10000000;
    CKontor* office = g_World.FindKontor(m_player, uint16_t(m_town), false);
    ASSERT_NE(office, nullptr);
    for (int good : kBuildMaterialGoods)
        office->m_goods.m_stock[good] = 1000000;
    ASSERT_NE(g_BuildMenu, nullptr);
    g_BuildMenu->Show(0);
    ASSERT_TRUE(WaitForMenu(g_BuildMenu));
    // A half-timbered house from the municipal tab.
    ClickOn(g_BuildMenu->GetTab(0));
    Frames(1);
    bool chosen = false;
    for (int32_t i = 0; i < kBuildChoiceCount && !chosen; ++i)
        if (g_BuildMenu->m_choiceCodes[i] == BT_HALF_TIMBERED_HOUSE) {
            ClickOn(g_BuildMenu->GetChoice(i));
            Frames(1);
            chosen = true;
        }
    ASSERT_TRUE(chosen);
    ASSERT_NE(view.GetPreviewTile(), 0) << "the house's costs are not met";

    // An allowed cell and a refused one in sight.
    const int32_t columns = view.GetVisibleColumns(), rows = view.GetVisibleRows();
    Point3 allowedAt{}, refusedAt{};
    int32_t allowedColumn = -1, allowedRow = -1;
    bool haveAllowed = false, haveRefused = false;
    for (int32_t r = view.m_originRow + 4; r < view.m_originRow + rows - 6 && !(haveAllowed && haveRefused);
         ++r)
        for (int32_t c = view.m_originColumn + 2; c < view.m_originColumn + columns - 2; ++c) {
            const bool allowed = g_BuildMenu->CanPlaceAt(m_town, c, r);
            Point3 p{};
            if ((allowed ? haveAllowed : haveRefused) || !PreviewPointOf(c, r, &p))
                continue;
            if (allowed) {
                allowedAt = p;
                allowedColumn = c;
                allowedRow = r;
                haveAllowed = true;
            } else {
                refusedAt = p;
                haveRefused = true;
            }
        }
    ASSERT_TRUE(haveAllowed && haveRefused);
    ClearJournal();
    ClickAt(refusedAt.x, refusedAt.y);
    EXPECT_NE(view.GetPreviewTint(), kAllowedTint);
    EXPECT_TRUE(Posted(CMD_BUILD_BY_CODE).empty());
    // The facing the lot allows the house in (east only where only the east facing fits).
    const CTown& town = g_Towns[m_town];
    const int fits = town.m_lotMap.IsCellFreeFor(BT_HALF_TIMBERED_HOUSE, allowedColumn, allowedRow, true);
    const uint32_t facing = fits == 2 || (fits == 3 && town.m_houseBalance > 0) ? 224 : 32;
    MoveTo(allowedAt.x, allowedAt.y);
    Frames(1);
    LeftButton(true);
    Frames(1);
    EXPECT_EQ(view.GetPreviewTint(), kAllowedTint);
    EXPECT_EQ(view.GetPreviewColumn(), allowedColumn);
    EXPECT_EQ(view.GetPreviewRow(), allowedRow);
    LeftButton(false);
    Frames(1);
    const GameCommand build(CMD_BUILD_BY_CODE,
                            m_player | uint32_t(m_town) << 8 | uint32_t(allowedColumn) << 16 |
                                uint32_t(allowedRow) << 24,
                            42 | facing << 8);
    EXPECT_EQ(Posted(CMD_BUILD_BY_CODE), std::vector<GameCommand>{build});
    CMenuBase::SwitchTo(nullptr, 0);
    Frames(10);

    // The market place, with the player's ship in port selected: the ship trades.
    uint16_t ship = kNone16;
    for (uint16_t i = 0; i < g_Fleet.m_ships.size() && ship == kNone16; ++i)
        if (g_Fleet.m_ships[i].IsLive() && g_Fleet.m_ships[i].m_owner == m_player &&
            g_Fleet.m_ships[i].m_currentTown == m_town && g_Fleet.m_ships[i].m_state < 4)
            ship = i;
    ASSERT_NE(ship, kNone16) << "no ship of the player in port";
    ShipSelection selection;
    selection.ships = {ship};
    g_ShipMenu->SetSelection(&selection);
    Frames(2);
    const int32_t trades = g_ShipMenu->m_tradeWindowOpens;
    // The towns place no market place of their own yet: one stands on open ground, in sight.
    const uint16_t market = view.FindTile(22, 0, 1);
    ASSERT_NE(market, 0);
    bool placed = false;
    for (int32_t r = 12; r < view.GridHeight() - 12 && !placed; ++r)
        for (int32_t c = 4; c < view.GridWidth() - 4 && !placed; ++c) {
            bool open = true;
            for (int32_t dr = -3; dr <= 1; ++dr)
                for (int32_t dc = -1; dc <= 1; ++dc) {
                    const TownCell* object = view.CellAt(uint32_t(c + dc), uint32_t(r + dr), kObjectLayer);
                    const TownCell* ground = view.CellAt(uint32_t(c + dc), uint32_t(r + dr), kGroundLayer);
                    const CIsoAnim* tile = ground ? view.TileOf(*ground) : nullptr;
                    open = open && object && object->index == 0 && tile && tile->GetCategory() == 40;
                }
            if (open) {
                view.SetCellTile(uint32_t(c), uint32_t(r), market);
                view.CenterOnCell(c, r);
                placed = true;
            }
        }
    ASSERT_TRUE(placed);
    view.InvalidateView(true);
    Frames(2);
    ASSERT_TRUE(FindTilePoint(
        [](uint32_t, uint32_t, const CIsoAnim& tile) { return tile.GetCategory() == 22; }, &at));
    ClickAt(at.x, at.y);
    EXPECT_EQ(g_ShipMenu->m_tradeWindowOpens, trades + 1);
    const uint16_t* selected = nullptr;
    ASSERT_EQ(g_ShipMenu->GetSelectedShips(&selected, nullptr, false), 1u);
    EXPECT_EQ(selected[0], ship);
}

}  // namespace
