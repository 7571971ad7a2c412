// A new game through the window layer: the bath house (a bath, then a bribe), the town
// information building, a well and the market stalls (a celebration announced once), each
// opened by a click on its tile in the home town. Commands are read from the session's journal;
// each dialog's area of the presented frame is hashed.
#include "GameScreenFixture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "buildings/BathHouseDialog.h"
#include "buildings/BuildingPages.h"
#include "buildings/TownInfoDialog.h"
#include "common/CommandTypes.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

class TownDialogsGameTest : public GameScreenTest {
protected:
    void ClickAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Frames(1);
        LeftButton(true);
        Frames(1);
        LeftButton(false);
        Frames(1);
    }
    std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == type)
                out.push_back(e.command);
        return out;
    }
    // A point of the view on a tile of the category with no figure in front of it.
    static bool PointOnCategory(uint32_t category, Point3* at) {
        CLightningView& view = *g_TownView;
        for (int32_t y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 3)
            for (int32_t x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 3) {
                uint32_t column = 0, row = 0, fc = 0, fr = 0;
                uint16_t figure = 0;
                const int layer = view.PickCell(x, y, &column, &row);
                const TownCell* cell = view.CellAt(column, row, layer);
                const CIsoAnim* tile = cell ? view.TileOf(*cell) : nullptr;
                if (layer != kObjectLayer || !tile || tile->GetCategory() != category ||
                    (view.PickObject(x, y, &fc, &fr, &figure) && fr >= row))
                    continue;
                *at = {x, y, 0};
                return true;
            }
        return false;
    }
    // The building of the category in sight: the town's own when one is in view, else one put
    // on open ground and the view centred on it.
    bool BuildingInSight(uint32_t category, Point3* at) {
        CLightningView& view = *g_TownView;
        for (int32_t r = 12; r < view.GridHeight() - 12; ++r)
            for (int32_t c = 4; c < view.GridWidth() - 4; ++c) {
                const TownCell* object = view.CellAt(uint32_t(c), uint32_t(r), kObjectLayer);
                const CIsoAnim* tile = object ? view.TileOf(*object) : nullptr;
                if (tile && tile->GetCategory() == category) {
                    view.CenterOnCell(c, r);
                    view.InvalidateView(true);
                    Frames(2);
                    if (PointOnCategory(category, at))
                        return true;
                }
            }
        const uint16_t building = view.FindTile(category, 0, 1);
        if (building == 0)
            return false;
        for (int32_t r = 12; r < view.GridHeight() - 12; ++r)
            for (int32_t c = 4; c < view.GridWidth() - 4; ++c) {
                bool open = true;
                for (int32_t dr = -3; dr <= 1; ++dr)
                    for (int32_t dc = -1; dc <= 1; ++dc) {
                        const TownCell* object =
                            view.CellAt(uint32_t(c + dc), uint32_t(r + dr), kObjectLayer);
                        const TownCell* ground =
                            view.CellAt(uint32_t(c + dc), uint32_t(r + dr), kGroundLayer);
                        const CIsoAnim* tile = ground ? view.TileOf(*ground) : nullptr;
                        open = open && object && object->index == 0 && tile && tile->GetCategory() == 40;
                    }
                if (!open)
                    continue;
                view.SetCellTile(uint32_t(c), uint32_t(r), building);
                view.CenterOnCell(c, r);
                view.InvalidateView(true);
                Frames(2);
                return PointOnCategory(category, at);
            }
        return false;
    }
    // FNV-1a over the presented frame inside a drawable's rectangle; the frame is kept for review.
    uint64_t AreaHash(const CDrawable& area, const char* name) {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        const std::filesystem::path dir = std::filesystem::path(KV_SHOTS_DIR) / "windows";
        std::filesystem::create_directories(dir);
        kvplat::WriteFramePng(frame, (dir / (std::string("game-") + name + ".png")).string().c_str());
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = area.GetY(); y < area.GetY() + area.GetHeight() && y < frame.height; ++y)
            for (int32_t x = area.GetX(); x < area.GetX() + area.GetWidth() && x < frame.width; ++x) {
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        return hash;
    }
};

TEST_F(TownDialogsGameTest, BathHouseTownInformationWellAndCelebration) {
    StartGame();
    ASSERT_NE(g_BathHouseDialog, nullptr);
    Point3 at{};

    // The bath house: its page and the dialog; the bath is recorded when the dialog closes.
    ASSERT_TRUE(BuildingInSight(9, &at));
    ClickAt(at.x, at.y);
    ASSERT_TRUE(g_BathHousePage != nullptr);
    for (int i = 0; i < 100 && g_BathHousePage->GetMenuState() != kMenuOpen; ++i)
        Frames(1);
    ASSERT_EQ(g_BathHousePage->GetMenuState(), kMenuOpen);
    Frames(20);
    ASSERT_TRUE(g_BathHouseDialog->IsVisible());
    ClickOn(g_BathHousePage->GetButton(0));
    Frames(2);
    EXPECT_EQ(g_BathHouseDialog->GetMode(), CBathHouseDialog::MODE_BATH);
    const uint64_t bathHash = AreaHash(*g_BathHouseDialog, "bath");
    EXPECT_EQ(bathHash, 0x7301cab3be86391aull) << std::hex << bathHash;
    // A councillor: the one of seat 2, whether or not the page shows him now.
    g_BathHouseDialog->SelectPerson(3);
    Frames(2);
    EXPECT_EQ(Posted(CMD_VISIT_BATH_HOUSE).size(), 1u);
    ASSERT_TRUE(g_BathHouseDialog->AreBribeControlsShown());
    ClickOn(g_BathHouseDialog->PlusButton());
    Frames(2);
    ClickOn(g_BathHouseDialog->BribeButton());
    Frames(2);
    EXPECT_EQ(Posted(CMD_BRIBE_COUNCILLOR).size() + Posted(CMD_BRIBE_REFUSED).size(), 1u);
    EXPECT_EQ(g_BathHouseDialog->GetMode(), CBathHouseDialog::MODE_ANSWER);
    ClickOn(g_BathHouseDialog->CloseButton());
    Frames(20);
    EXPECT_FALSE(g_BathHouseDialog->IsVisible());

    // The town information.
    ASSERT_TRUE(BuildingInSight(10, &at));
    ClickAt(at.x, at.y);
    ASSERT_TRUE(g_TownInfoDialog->IsVisible());
    EXPECT_EQ(g_TownInfoDialog->ShownTownIndex(), m_town);
    EXPECT_EQ(g_TownInfoDialog->GetShownPopulation(), g_Towns[m_town].m_population);
    Frames(2);
    const uint64_t infoHash = AreaHash(*g_TownInfoDialog, "towninfo");
    EXPECT_EQ(infoHash, 0x81d6226e92141bfcull) << std::hex << infoHash;
    ClickOn(g_TownInfoDialog->CloseButton());
    Frames(2);
    EXPECT_FALSE(g_TownInfoDialog->IsVisible());

    // A well.
    ASSERT_TRUE(BuildingInSight(82, &at));
    ClickAt(at.x, at.y);
    ASSERT_TRUE(g_WellInfoDialog->IsVisible());
    Frames(2);
    const uint64_t wellHash = AreaHash(*g_WellInfoDialog, "well");
    EXPECT_EQ(wellHash, 0x603f84ba7414ee98ull) << std::hex << wellHash;
    ClickOn(g_WellInfoDialog->CloseButton());
    Frames(2);

    // The market stalls: the celebration, announced by a double click, posted once.
    g_World.GetTrader(m_player)->m_money = 100000;
    ASSERT_NE(g_World.FindKontor(m_player, uint16_t(m_town), false), nullptr);
    ASSERT_TRUE(BuildingInSight(6, &at));
    ClickAt(at.x, at.y);
    ASSERT_TRUE(g_CelebrationDialog->IsVisible());
    Frames(2);
    ASSERT_TRUE(g_CelebrationDialog->AnnounceButton().IsVisible());
    const uint64_t feastHash = AreaHash(*g_CelebrationDialog, "celebration");
    EXPECT_EQ(feastHash, 0x93a3320278e72a81ull) << std::hex << feastHash;
    ClickOn(g_CelebrationDialog->AnnounceButton());
    ClickOn(g_CelebrationDialog->AnnounceButton());
    Frames(2);
    EXPECT_EQ(Posted(CMD_HOLD_CELEBRATION).size(), 1u);
    ClickOn(g_CelebrationDialog->CloseButton());
    Frames(2);
    EXPECT_FALSE(g_CelebrationDialog->IsVisible());
}

}  // namespace
