// The home town of a new game with a business of every production kind, built by the player's
// build commands (and the town's large well by the town's), finished at once and working: in
// the view every production building's own frames change within five seconds of game clock,
// the view's frame at a fixed clock is the one the test knows, and a click on one opens the
// building information page, whose "+" posts the business's new level. The buildings at work
// are written to the shots folder as one contact sheet.
#include "FrontEndFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "buildings/BuildingInfoPage.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameCommand.h"
#include "common/Random.h"
#include "gamescreen/GameScreen.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/Image.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/AnimState.h"
#include "townview/LightningView.h"
#include "townview/ProductionTiles.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

constexpr uint8_t kTownOwner = 255;
// The sheet: one box per kind, six across.
constexpr int32_t kBoxW = 180, kBoxH = 150, kAcross = 6;

struct Placed {
    uint32_t category = 0;
    uint32_t column = 0, row = 0;
    CIsoAnim* tile = nullptr;
};

class ProductionGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        if (m_canvas)
            dod_FreeMemoryTexture(m_canvas);
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    void StartGame() {
        GraphicsConfig mode = g_GraphicsConfig;
        mode.colourDepth = 32;
        ASSERT_TRUE(SetDisplayMode(g_GraphicsConfig.window, mode));
        SinglePlayerChoice choice;
        choice.firstName = "Ada";
        choice.surname = "Brand";
        choice.homeTown = HomeTownWorldIndex(2);
        m_town = choice.homeTown;
        std::string why;
        ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
        ASSERT_NE(g_TownView, nullptr);
        m_player = uint8_t(g_GameSession.m_currentPlayer);
        MoveTo(g_ScreenWidth - 60, g_ScreenHeight / 2);
        Frames(2);
    }
    uint64_t ViewHash() {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        if (const char* dump = std::getenv("KORVALEN_HASH_FRAME"); dump && *dump)
            kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height, kvplat::kVexSavePng,
                                      dump);
        const CLightningView& view = *g_TownView;
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = view.GetY(); y < view.GetY() + view.GetHeight() && y < frame.height; ++y)
            for (int32_t x = view.GetX(); x < view.GetX() + view.GetWidth() && x < frame.width; ++x) {
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        return hash;
    }

    // A building of the type by the build command at the first lot cell that takes it.
    bool Build(int type, uint8_t owner, int orientation) {
        const CTownLotMap& lots = g_Towns[m_town].m_lotMap;
        for (int row = 2; row < lots.m_rows - 2; ++row)
            for (int column = 2; column < lots.m_columns - 2; ++column) {
                if (!lots.IsSiteFreeFor(row, column, type, orientation))
                    continue;
                GameCommand cmd;
                cmd.type = CMD_BUILD_BUILDING;
                cmd.p1 = owner | uint32_t(m_town) << 8 | uint32_t(row) << 16 | uint32_t(column) << 24;
                cmd.p2 = uint32_t(type) | uint32_t(orientation) << 8;
                if (ExecuteCommand(cmd).IsDone()) {
                    g_Towns[m_town].FinishAllConstructions();
                    return true;
                }
            }
        return false;
    }

    // The production buildings on the view's grid, one per category.
    std::map<uint32_t, Placed> FindProduction() const {
        std::map<uint32_t, Placed> found;
        const CLightningView& view = *g_TownView;
        for (uint32_t row = 0; row < uint32_t(view.GridHeight()); ++row)
            for (uint32_t column = 0; column < uint32_t(view.GridWidth()); ++column) {
                const TownCell* cell = view.CellAt(column, row, kObjectLayer);
                CIsoAnim* tile = cell ? view.TileOf(*cell) : nullptr;
                if (!tile || cell->strip != 0 || !dynamic_cast<CProductionTile*>(tile))
                    continue;
                const uint32_t category = tile->GetCategory();
                if (!found.count(category))
                    found[category] = {category, column, row, tile};
            }
        return found;
    }

    // The tile's own drawing (all strips, no figures in front) into a scratch surface, hashed.
    uint64_t TileHash(const Placed& p) {
        if (!m_canvas)
            m_canvas = dod_CreateMemoryTexture(kBoxW * 2, kBoxH * 2, 1);
        const intptr_t canvas = reinterpret_cast<intptr_t>(m_canvas);
        const intptr_t oldDest = dod_SetRenderDest(canvas);
        CClipRegion* oldClipper = dod_SetActiveClipper(nullptr);
        const int32_t oldMode = dod_Set2dClippingMode(1);
        dod_SetClipRect_4i(0, 0, kBoxW * 2, kBoxH * 2);
        const uint32_t oldColour = dod_SetConstantColor(0xFF000000u);
        dod_FillSolidRect(0, 0, kBoxW * 2, kBoxH * 2);
        dod_SetConstantColor(0xFFFFFFFFu);
        SetTilePassCell(p.column, p.row);
        // Each strip where it lies in the picture, the picture's top-left at (20, 20).
        const CTileGraphics& g = static_cast<const CProductionTile*>(p.tile)->Data().graphics;
        for (uint32_t strip = 0; strip < g.GetStripCount(); ++strip) {
            const TileRect& r = *g.GetStrip(strip);
            const int32_t left = 20 + int32_t(r.x) - int32_t(g.m_picture.x);
            const int32_t bottom = 20 + int32_t(r.y + r.h) - int32_t(g.m_picture.y);
            p.tile->Draw(left - (g.StripScreenX(strip, 0)), bottom, strip);
        }
        dod_SetConstantColor(oldColour);
        dod_Set2dClippingMode(oldMode);
        dod_SetActiveClipper(oldClipper);
        dod_SetRenderDest(oldDest);
        TextureLockRecord record{};
        uint64_t hash = 1469598103934665603ull;
        if (!dod_LockTexture(canvas, &record, 1))
            return 0;
        for (int32_t y = 0; y < kBoxH * 2; ++y)
            for (int32_t x = 0; x < kBoxW * 2; ++x) {
                uint32_t v = 0;
                std::memcpy(&v,
                            static_cast<const uint8_t*>(record.pixels) + size_t(y) * size_t(record.pitch) +
                                size_t(x) * 4,
                            4);
                hash ^= v & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        dod_UnlockTexture(canvas);
        return hash;
    }

    // The player's businesses in the town work: the bits a day's update leaves when each has
    // workers (they arrive only over weeks of game time), or none.
    void Working(bool on) { g_World.GetTrader(m_player)->m_idleMasks[m_town] = on ? 0x1FFFFFu : 0u; }

    int m_town = 0;
    uint8_t m_player = 0;
    CMemoryTexture* m_canvas = nullptr;
};

TEST_F(ProductionGameTest, EveryProductionBuildingOfTheHomeTownWorksAndItsFramesChange) {
    StartGame();
    CLightningView& view = *g_TownView;
    // The player can pay: money, and the materials in the office; so can the town.
    g_World.GetTrader(m_player)->m_money = 100000000;
    CKontor* office = g_World.FindKontor(m_player, uint16_t(m_town), false);
    ASSERT_NE(office, nullptr);
    for (int good : kBuildMaterialGoods) {
        office->m_goods.m_stock[good] = 10000000;
        g_Towns[m_town].m_goods.m_stock[good] = 10000000;
    }
    // Every production type but the weapons smith, and the town's large well.
    std::set<uint32_t> wanted;
    for (int type = 3; type <= BT_LAST_PRODUCTION; ++type) {
        const uint32_t category = g_BuildingTypes[type].category;
        if (category < kFirstProductionCategory || category > kLastProductionCategory)
            continue;
        wanted.insert(category);
        EXPECT_TRUE(Build(type, m_player, 0)) << "no site for type " << type;
    }
    wanted.insert(kLargeWellCategory);
    {
        int row = 0, column = 0, orientation = 0;
        const bool site = g_Towns[m_town].m_lotMap.FindLargeWellSite(row, column, orientation);
        EXPECT_TRUE(Build(BT_LARGE_WELL, kTownOwner, site ? orientation : int(kLargeWellKeyA)));
    }
    ASSERT_EQ(wanted.size(), 18u);
    g_UiRandom.Seed(5150);
    view.ShowMap(m_town, true, false);
    Frames(2);

    const std::map<uint32_t, Placed> found = FindProduction();
    for (uint32_t category : wanted)
        EXPECT_TRUE(found.count(category)) << "category " << category << " is not on the map";

    // Each building in sight: its own frames change within five seconds of game clock.
    std::vector<uint32_t> sheet(size_t(kBoxW) * kAcross * kBoxH * 3, 0xFF202020u);
    int box = 0;
    for (const auto& [category, p] : found) {
        SCOPED_TRACE(testing::Message() << "category " << category);
        view.CenterOnCell(int32_t(p.column), int32_t(p.row) & ~1);
        view.InvalidateView(true);
        // The business idle for a moment, then at work.
        Working(false);
        Frames(2);
        Working(true);
        Frames(2);
        std::set<uint64_t> seen;
        seen.insert(TileHash(p));
        for (int i = 0; i < 20 && seen.size() < 2; ++i) {
            Working(true);
            Frames(12);
            seen.insert(TileHash(p));
        }
        EXPECT_GE(seen.size(), 2u) << "the frames stand still";
        // The building as the view shows it, around its front cell.
        kvplat::PresentedFrame frame;
        ASSERT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        // The picture reaches fw - 1 cells left of its front cell and stands on its bottom row.
        int32_t sx = 0, sy = 0;
        view.CellToScreen(int32_t(p.column) - view.m_originColumn, int32_t(p.row) - view.m_originRow, &sx,
                          &sy);
        const int32_t pictureLeft = sx - 17 * (int32_t(p.tile->GetFootprintWidth()) - 1);
        const int32_t left = pictureLeft + int32_t(p.tile->GetPictureWidth()) / 2 - kBoxW / 2;
        const int32_t top = sy + 21 + 8 - kBoxH;
        const int32_t bx = (box % kAcross) * kBoxW, by = (box / kAcross) * kBoxH;
        for (int32_t y = 0; y < kBoxH; ++y)
            for (int32_t x = 0; x < kBoxW; ++x) {
                const int32_t fx = left + x, fy = top + y;
                if (fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height)
                    sheet[size_t(by + y) * kBoxW * kAcross + size_t(bx + x)] =
                        0xFF000000u | frame.Pixel(fx, fy);
            }
        ++box;
    }
    const char* env = std::getenv("KORVALEN_SHOTS");
    const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(kvplat::VexSaveArgbPixels(sheet.data(), kBoxW * kAcross, kBoxH * 3, kvplat::kVexSavePng,
                                          (folder / "production.png").string().c_str()));

    // The view at a fixed clock over the sawmill, shown afresh with the generator seeded.
    ASSERT_TRUE(found.count(100));
    g_UiRandom.Seed(2718);
    Working(true);
    view.ShowMap(m_town, true, false);
    view.CenterOnCell(int32_t(found.at(100).column), int32_t(found.at(100).row) & ~1);
    view.InvalidateView(true);
    Frames(50);
    {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height,
                                              kvplat::kVexSavePng,
                                              (folder / "production-view.png").string().c_str()));
    }
    const uint64_t hash = ViewHash();
    EXPECT_EQ(hash, 6744981671707425996ull) << hash;

    // The player's businesses set to level 60 by command, so that "+" has room; then a click on a
    // production building in sight opens the building information page.
    for (int type = 3; type <= BT_LAST_PRODUCTION; ++type)
        ASSERT_TRUE(
            g_GameSession.PostCommand(GameCommand(CMD_SET_BUSINESS_LEVEL, m_player, m_town, type, 60)));
    Frames(3);
    Point3 at{};
    bool inSight = false;
    for (int32_t y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20 && !inSight; y += 3)
        for (int32_t x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20 && !inSight; x += 3) {
            uint32_t column = 0, row = 0, fc = 0, fr = 0;
            uint16_t figure = 0;
            const int layer = view.PickCell(x, y, &column, &row);
            const TownCell* cell = view.CellAt(column, row, layer);
            const CIsoAnim* tile = cell ? view.TileOf(*cell) : nullptr;
            if (layer != kObjectLayer || !tile || tile->GetCategory() == kLargeWellCategory ||
                !dynamic_cast<const CProductionTile*>(tile) ||
                (view.PickObject(x, y, &fc, &fr, &figure) && fr >= row))
                continue;
            at = {x, y, 0};
            inSight = true;
        }
    ASSERT_TRUE(inSight);
    MoveTo(at.x, at.y);
    Frames(1);
    LeftButton(true);
    Frames(1);
    LeftButton(false);
    bool opened = false;
    for (int i = 0; i < 100 && !opened; ++i) {
        Frames(1);
        opened = g_BuildingInfoPage && CMenuBase::GetActive() == g_BuildingInfoPage;
    }
    ASSERT_TRUE(opened);

    // The player's business: "+" posts its new level for the owner, town and building type.
    CBuildingInfoPage& page = *g_BuildingInfoPage;
    for (int i = 0; i < 100 && page.GetMenuState() != kMenuOpen; ++i)
        Frames(1);
    ASSERT_EQ(page.GetMenuState(), kMenuOpen);
    const BuildingInfoRecord info = page.GetInfo();
    ASSERT_EQ(info.owner, m_player);
    const int32_t level = page.GetLevelBox().GetNumber();
    ASSERT_EQ(level, 60);
    CViperButton& plus = page.GetPlusButton();
    Point3 plusAt{};
    plus.GetPosition(&plusAt);
    g_GameSession.SetCommandJournal(true);
    MoveTo(plusAt.x + plus.GetWidth() / 2, plusAt.y + plus.GetHeight() / 2);
    Frames(1);
    LeftButton(true);
    Frames(1);
    LeftButton(false);
    Frames(2);
    std::vector<GameCommand> levels;
    for (const JournalEntry& e : g_GameSession.GetCommandJournal())
        if (CommandTypeOf(e.command) == CMD_SET_BUSINESS_LEVEL)
            levels.push_back(e.command);
    g_GameSession.SetCommandJournal(false);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].p1, uint32_t(m_player));
    EXPECT_EQ(levels[0].p2, uint32_t(m_town));
    EXPECT_EQ(levels[0].p3, uint32_t(info.type));
    EXPECT_EQ(levels[0].p4, uint32_t(level + 1));
}

}  // namespace
