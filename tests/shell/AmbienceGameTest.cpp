// The home town of a new game with the town's answers and weather: the market crier clicked
// through the window layer shows his remark in a bubble laid out in the game's fonts (crier.png,
// its frame pinned by a hash), and a light fog over the town is written to the shots folder
// (fog.png) for review; every effect the spawners place, drawn by the view over the town in one
// sheet (effects.png).
#include "FrontEndFixture.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "2DLib/Graphics.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "gamescreen/GameScreen.h"
#include "platform/Image.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/IsoAnim.h"
#include "townview/LightningView.h"
#include "townview/TownGrid.h"
#include "townview/creatures/Clouds.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/SingleAnim.h"
#include "world/Town.h"

using namespace kvtest;

namespace {

class AmbienceGameTest : public FrontEndTest {
protected:
    void TearDown() override {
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
        std::string why;
        ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
        ASSERT_NE(g_TownView, nullptr);
        MoveTo(g_ScreenWidth - 60, g_ScreenHeight / 2);
        Frames(2);
    }
    void Shot(const char* name) {
        kvplat::PresentedFrame frame;
        ASSERT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        const char* env = std::getenv("KORVALEN_SHOTS");
        const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height,
                                              kvplat::kVexSavePng, (folder / name).string().c_str()));
    }
    void ClickAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Frames(1);
        LeftButton(true);
        Frames(1);
        LeftButton(false);
        Frames(1);
    }
    // A screen point the view picks as the figure, and where the click reaches it.
    bool PointOnFigure(uint16_t id, Point3* point) const {
        CLightningView& view = *g_TownView;
        for (int32_t y = view.GetY() + 4; y < view.GetY() + view.GetHeight() - 4; ++y)
            for (int32_t x = view.GetX() + 4; x < view.GetX() + view.GetWidth() - 4; ++x) {
                uint32_t column = 0, row = 0, fc = 0, fr = 0;
                uint16_t figure = 0;
                const int layer = view.PickCell(x, y, &column, &row);
                (void)layer;
                if (view.PickObject(x, y, &fc, &fr, &figure) && figure == id && fr >= row) {
                    *point = {x, y, 0};
                    return true;
                }
            }
        return false;
    }
    // FNV-1a over the presented frame inside the town view.
    uint64_t ViewHash() {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        const CLightningView& view = *g_TownView;
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = view.GetY(); y < view.GetY() + view.GetHeight() && y < frame.height; ++y)
            for (int32_t x = view.GetX(); x < view.GetX() + view.GetWidth() && x < frame.width; ++x) {
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        return hash;
    }
    static std::string BubbleText(const CTextLayout& layout) {
        std::string text;
        for (int32_t i = 0; i < layout.GetLineCount(); ++i)
            for (const TextRun& run : layout.GetLine(i).textRuns)
                text += (text.empty() || run.text.empty() ? "" : " ") + run.text;
        return text;
    }
    static uint16_t CountBubbles() {
        uint16_t n = 0;
        for (const auto& bubble : g_TownView->m_speechBubbles)
            n = uint16_t(n + (bubble.inUse ? 1 : 0));
        return n;
    }
    const CCreature* Crier() const {
        const CCreatureRegistry& figures = g_TownView->GetCreatures();
        for (uint32_t id = 1; id <= figures.GetHighestId(); ++id)
            if (const CCreature* figure = figures.Get(id); figure && figure->GetTypeId() == 5)
                return figure;
        return nullptr;
    }
};

TEST_F(AmbienceGameTest, TheCrierAnswersAndALightFogCoversTheTown) {
    g_UiRandom.Seed(11);
    StartGame();
    CLightningView& view = *g_TownView;
    Frames(10);
    // The crier, in the middle of the view, clicked a little above his feet.
    const CCreature* crier = Crier();
    ASSERT_NE(crier, nullptr);
    uint32_t column = 0, row = 0;
    ASSERT_TRUE(view.MapToCell(crier->MapX(), crier->MapY(), &column, &row));
    view.ScrollTo(int32_t(column) - view.GetVisibleColumns() / 2,
                  (int32_t(row) - view.GetVisibleRows() / 2) & ~1);
    Frames(2);
    // The crier clicked through the window layer, on a pixel of his picture: his remark in the
    // game's fonts, in a bubble over him as wide as its text. The town lacks nothing, so he says so.
    g_Towns[view.ShownTown()].m_stateFlags |= 0x1Fu << 18;
    Point3 on{};
    ASSERT_TRUE(PointOnFigure(crier->m_id, &on));
    ClickAt(on.x, on.y);
    std::string said;
    for (const auto& bubble : view.m_speechBubbles)
        if (bubble.inUse && bubble.figure == crier->m_id && bubble.w > 4 && bubble.h > 4)
            said = BubbleText(bubble.text);
    EXPECT_EQ(said, "We have enough goods");
    // The street scene with his bubble, as it was looked at (crier.png).
    Shot("crier.png");
    const uint64_t shown = ViewHash();
    EXPECT_EQ(shown, 6042544766173701572ull) << shown;
    const uint16_t before = CountBubbles();
    view.OnCreatureClick(crier->m_id, -2);
    EXPECT_EQ(CountBubbles(), before) << "a second click while his bubble shows changes nothing";

    // A light fog: its picture found, its tint light, the town still seen through it.
    g_Towns[view.ShownTown()].m_stateFlags &= ~0x8u;
    view.SetDisplayOptions(1, 1, 1, 1, 1, 1);
    view.StartFog();
    view.InvalidateView(true);
    Frames(5);
    EXPECT_TRUE(view.IsFogRunning());
    EXPECT_NE(view.m_fogTexture, nullptr);
    EXPECT_GT(view.GetFogTint() & 0xFF, 70u);
    Shot("fog.png");
}

// The kind parameters the spawners place effects with (the effect code in the low byte, the
// variant in the second for codes 80, 128 and 176, the lift in the high 16 bits).
struct PlacedEffect {
    uint32_t parameter;
    const char* what;
};
const PlacedEffect kPlacedEffects[] = {
    {0, "splash"},
    {2, "small splash"},
    {3, "sinking rings"},
    {0x80020, "dust of a siege machine"},
    {(6u << 16) + 0x20, "impact"},
    {17, "weapon destroyed"},
    {33, "ship's gun smoke"},
    {0x80022, "musket smoke"},
    {0xB0023, "fire of a machine"},
    {(10u << 16) + 36, "smoke and collapse dust"},
    {0x300025, "muzzle flash"},
    {48, "sinking ship"},
    {0x150, "glitter 1"},
    {0x250, "glitter 2"},
    {0x350, "glitter 3"},
    {81, "sinking burst"},
    {0x180, "camp marker 1"},
    {0x280, "camp marker 2"},
    {0x380, "camp marker 3"},
    {0x480, "camp marker 4"},
    {0xC01B0, "ship fire 1"},
    {0xC02B0, "ship fire 2"},
    {0xC03B0, "ship fire 3"},
    {0xC04B0, "ship fire 4"},
    {192, "sinking blast"},
    {193, "burning catapult"},
    {194, "burning ram"},
};

TEST_F(AmbienceGameTest, EveryEffectTheSpawnersPlaceHasItsSetAndShowsInOneSheet) {
    g_UiRandom.Seed(5);
    StartGame();
    CLightningView& view = *g_TownView;
    Frames(4);
    // Each code (and variant) finds a set of its own: none falls back to set 0 but the splash.
    for (const PlacedEffect& e : kPlacedEffects) {
        const uint8_t code = uint8_t(e.parameter);
        const bool variant = code == 80 || code == 128 || code == 176;
        bool found = false;
        for (uint32_t i = 0; i < CSingleAnim::KindTable().Count(); ++i)
            found = found ||
                    (CSingleAnim::CodeOf(i) == code &&
                     (!variant || CSingleAnim::KindTable().Get(i)->variant == ((e.parameter >> 8) & 0xFF)));
        EXPECT_TRUE(found) << e.what << " (code " << int(code) << ")";
    }
    // The clouds in their three variants, the fog clouds with a speed.
    std::set<uint32_t> cloudVariants;
    for (uint32_t i = 0; i < CWolke::KindTable().Count(); ++i)
        cloudVariants.insert(CWolke::KindTable().Get(i)->variant);
    EXPECT_EQ(cloudVariants, (std::set<uint32_t>{1, 2, 3}));
    ASSERT_GT(CNebelWolke::KindTable().Count(), 0u);
    for (uint32_t i = 0; i < CNebelWolke::KindTable().Count(); ++i)
        EXPECT_GT(CNebelWolke::KindTable().Get(i)->speed, 0u);

    // The sheet: five to a row over the harbour's water on the town's left, each placed where
    // the view shows it.
    view.ScrollTo(0, 40);
    Frames(2);
    constexpr int kColumns = 5, kDx = 108, kDy = 86;
    const int32_t left = view.m_scrollX + 60, top = view.m_scrollY + 70;
    std::vector<uint16_t> placed;
    for (size_t i = 0; i < std::size(kPlacedEffects); ++i) {
        const int32_t x = left + int32_t(i % kColumns) * kDx, y = top + int32_t(i / kColumns) * kDy;
        CCreature* figure = view.AddCreature(int32_t(uint32_t(x) << 16), int32_t(uint32_t(y) << 16), 18,
                                             kPlacedEffects[i].parameter, 0x20, 0, nullptr);
        ASSERT_NE(figure, nullptr) << kPlacedEffects[i].what;
        placed.push_back(figure->m_id);
    }
    view.InvalidateView(true);
    Frames(5);
    // Mid-play: the one-shot effects are still there.
    for (uint16_t id : placed)
        EXPECT_NE(view.GetCreature(id), nullptr) << "effect " << id << " ended early";
    Shot("effects.png");
}

// A sea-battle map decorated as the battle lays it out: each island and rock footprint finds its
// tiles, an island brings its sand into the ground layer, a footprint no tile has is filled
// cell by cell over water; the map is written to the shots folder (seabattle-islands.png).
TEST_F(AmbienceGameTest, ASeaBattleMapShowsItsIslandsAndRocks) {
    g_UiRandom.Seed(3);
    StartGame();
    CLightningView& view = *g_TownView;
    uint32_t width = 4416, height = 3940;
    view.CreateBattleMap(&width, &height);
    Frames(2);
    const int oc = view.m_originColumn, orow = view.m_originRow;
    struct Placed {
        bool rock;
        int column, row, w, h;
    };
    // The battle's footprints (islands 2x2, 3x2, 4x4, 6x4, 6x5; rocks 4x4, 6x4) and one none has.
    const Placed placed[] = {
        {false, oc + 3, orow + 12, 2, 2},  {false, oc + 9, orow + 12, 3, 2}, {true, oc + 14, orow + 14, 4, 4},
        {false, oc + 4, orow + 28, 4, 4},  {true, oc + 12, orow + 30, 6, 4}, {false, oc + 5, orow + 44, 6, 4},
        {false, oc + 13, orow + 46, 6, 5}, {false, oc + 1, orow + 40, 2, 3},
    };
    for (const Placed& p : placed) {
        if (p.rock)
            view.PlaceRockTile(p.column, p.row, p.w, p.h);
        else
            view.PlaceIslandTile(p.column, p.row, p.w, p.h);
    }
    const auto category = [&](int layer, int column, int row) -> uint32_t {
        const TownCell* cell = view.m_grid.At(layer, uint32_t(column), uint32_t(row));
        const CIsoAnim* tile = cell && cell->index ? view.GetTiles().Get(cell->index) : nullptr;
        return tile ? tile->GetCategory() : 0xFFFF;
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(std::to_string(p.w) + " x " + std::to_string(p.h) + (p.rock ? " rock" : " island"));
        EXPECT_EQ(category(kObjectLayer, p.column, p.row), p.rock ? 19u : 18u);
        const bool fitting = !(p.w == 2 && p.h == 3);
        // An island's sand lies under it; rocks and the filled area stand in the water.
        EXPECT_EQ(category(kGroundLayer, p.column, p.row), !p.rock && fitting ? 16u : 14u);
        if (fitting) {
            const TownCell* front = view.m_grid.At(kObjectLayer, uint32_t(p.column), uint32_t(p.row));
            const CIsoAnim* tile = view.GetTiles().Get(front->index);
            EXPECT_EQ(tile->GetFootprintWidth(), uint32_t(p.w));
            EXPECT_EQ(tile->GetFootprintHeight(), uint32_t(p.h));
        }
    }
    Frames(3);
    Shot("seabattle-islands.png");
}

}  // namespace
