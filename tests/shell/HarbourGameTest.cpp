// The harbour of a new game's home town: the player's ships lie at their berths (the figures at
// the berth ends of the town's node class 0), birds and animals are out, and the frame at a fixed
// clock is the one the test knows. The harbour and the animals are written to the shots folder
// (harbour.png, animals.png and animals-town.png). With a second ship of the player in port, one
// sent away sails out along its berth path and a click on the other's figure selects it
// (harbour-two.png).
#include "GameScreenFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "2DLib/Graphics.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "fleet/Fleet.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/Image.h"
#include "session/GameSession.h"
#include "session/PlayerCommands.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/HarbourTraffic.h"
#include "townview/LightningView.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/IsoShip.h"
#include "world/Town.h"
#include "world/World.h"

using namespace kvtest;

namespace {

class HarbourGameTest : public GameScreenTest {
protected:
    kvplat::PresentedFrame Frame() {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        return frame;
    }
    uint64_t ViewHash(const kvplat::PresentedFrame& frame) const {
        const CLightningView& view = *g_TownView;
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = view.GetY(); y < view.GetY() + view.GetHeight() && y < frame.height; ++y)
            for (int32_t x = view.GetX(); x < view.GetX() + view.GetWidth() && x < frame.width; ++x) {
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        return hash;
    }
    void Shot(const char* name) {
        const kvplat::PresentedFrame frame = Frame();
        const char* env = std::getenv("KORVALEN_SHOTS");
        const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height,
                                              kvplat::kVexSavePng, (folder / name).string().c_str()));
    }
    const CIsoShip* FigureOf(uint16_t ship) const {
        for (uint16_t id : g_TownView->GetShipFigures())
            if (const auto* f = dynamic_cast<const CIsoShip*>(g_TownView->GetCreature(id));
                f && f->GetShipIndex() == ship)
                return f;
        return nullptr;
    }
    // The view scrolled so that the map point lies in its middle.
    void CentreOn(int32_t x, int32_t y) {
        uint32_t column = 0, row = 0;
        ASSERT_TRUE(g_TownView->MapToCell(x, y, &column, &row));
        g_TownView->ScrollTo(int32_t(column) - g_TownView->GetVisibleColumns() / 2,
                             (int32_t(row) - g_TownView->GetVisibleRows() / 2) & ~1);
        g_TownView->InvalidateView(true);
    }
    // The player's ships lying in the home town.
    std::vector<uint16_t> ShipsInPort() const {
        std::vector<uint16_t> ships;
        const uint16_t player = uint16_t(g_GameSession.m_currentPlayer);
        for (uint16_t i = 0; i < g_Fleet.m_ships.size(); ++i) {
            const CShip& ship = g_Fleet.m_ships[i];
            if (ship.IsLive() && ship.m_owner == player && ship.m_currentTown == m_town &&
                ship.m_state < kShipStateInPortLimit)
                ships.push_back(i);
        }
        return ships;
    }
    // The distance of a map point from the polyline, in map pixels.
    static double DistanceToPath(const NodePath& path, int32_t x, int32_t y) {
        double best = 1e9;
        for (size_t i = 1; i < path.size(); ++i) {
            const double ax = path[i - 1].x, ay = path[i - 1].y, bx = path[i].x, by = path[i].y;
            const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
            const double t = len > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
        }
        return best;
    }
};

TEST_F(HarbourGameTest, ThePlayersShipsLieAtTheirBerthsAmongTheTownsAnimals) {
    StartGame();
    if (HasFatalFailure())
        return;
    auto* traffic = dynamic_cast<CHarbourTraffic*>(Views().harbourTraffic);
    ASSERT_NE(traffic, nullptr);
    ASSERT_GE(traffic->BerthCount(), 2);
    const std::vector<NodePath>& berths = g_TownView->m_nodePaths[kNodeClassBerths];
    ASSERT_EQ(int(berths.size()), traffic->BerthCount());
    const uint16_t player = uint16_t(g_GameSession.m_currentPlayer);
    Frames(50);
    int atBerth = 0;
    for (uint16_t i = 0; i < g_Fleet.m_ships.size(); ++i) {
        const CShip& ship = g_Fleet.m_ships[i];
        if (!ship.IsLive() || ship.m_owner != player || ship.m_currentTown != m_town)
            continue;
        SCOPED_TRACE(i);
        const uint8_t slot = traffic->FindSlot(i);
        ASSERT_LT(slot, berths.size());
        const CIsoShip* figure = FigureOf(i);
        ASSERT_NE(figure, nullptr);
        // At the berth end of its path, give or take the bobbing.
        const MapPoint end = berths[slot].back();
        EXPECT_LE(std::abs(figure->MapX() - end.x), 3) << figure->MapX() << " vs " << end.x;
        EXPECT_LE(std::abs(figure->MapY() - end.y), 3) << figure->MapY() << " vs " << end.y;
        ++atBerth;
    }
    EXPECT_GE(atBerth, 1);
    // The ambient figures are out.
    int birds = 0, animals = 0;
    const CCreatureRegistry& figures = g_TownView->GetCreatures();
    for (uint32_t id = 1; id <= figures.GetHighestId(); ++id)
        if (const CCreature* f = figures.Get(id)) {
            birds += f->GetTypeId() == 15;
            animals += f->GetTypeId() == 16 || f->GetTypeId() == 17;
        }
    EXPECT_GT(birds, 0);
    EXPECT_GT(animals, 0);
    // The first ship's berth in the middle of the view.
    const MapPoint end = berths[0].back();
    uint32_t column = 0, row = 0;
    ASSERT_TRUE(g_TownView->MapToCell(end.x, end.y, &column, &row));
    g_TownView->ScrollTo(int32_t(column) - g_TownView->GetVisibleColumns() / 2,
                         (int32_t(row) - g_TownView->GetVisibleRows() / 2) & ~1);
    g_TownView->InvalidateView(true);
    Frames(10);
    Shot("harbour.png");
    EXPECT_EQ(ViewHash(Frame()), 8115418456537596454ull);

    // The animals' review picture: the view on the first forest animal, then a town animal.
    for (uint32_t type : {16u, 17u})
        for (uint32_t id = 1; id <= figures.GetHighestId(); ++id)
            if (const CCreature* f = figures.Get(id); f && f->GetTypeId() == type) {
                ASSERT_TRUE(g_TownView->MapToCell(f->MapX(), f->MapY(), &column, &row));
                g_TownView->ScrollTo(int32_t(column) - g_TownView->GetVisibleColumns() / 2,
                                     (int32_t(row) - g_TownView->GetVisibleRows() / 2) & ~1);
                g_TownView->InvalidateView(true);
                Frames(5);
                Shot(type == 16 ? "animals.png" : "animals-town.png");
                break;
            }
}

TEST_F(HarbourGameTest, TwoShipsInPortOneSailsOutTheOtherIsSelectedByAClick) {
    StartGame();
    if (HasFatalFailure())
        return;
    auto* traffic = dynamic_cast<CHarbourTraffic*>(Views().harbourTraffic);
    ASSERT_NE(traffic, nullptr);
    const std::vector<NodePath>& berths = g_TownView->m_nodePaths[kNodeClassBerths];
    ASSERT_GE(berths.size(), 2u);
    // A second ship for the player, lying in the home town as a new ship does.
    const uint16_t player = uint16_t(g_GameSession.m_currentPlayer);
    if (ShipsInPort().size() < 2) {
        uint16_t index = kNone16;
        ASSERT_NE(g_Fleet.CreateShip(index, uint8_t(m_town), NEW_SHIP_IN_PORT), nullptr);
        g_Towns[m_town].SetNewShipSpecs(index, 0);
        g_Fleet.m_ships[index].InitWeaponSlots();
        HandNewShipToTrader(index, player, uint8_t(m_town));
        g_Fleet.m_ships[index].m_crew = 8;
        Views().harbourTraffic->OnShipInPort(index);
    }
    Frames(20);
    const std::vector<uint16_t> ships = ShipsInPort();
    ASSERT_EQ(ships.size(), 2u);
    for (uint16_t ship : ships) {
        SCOPED_TRACE(ship);
        const uint8_t slot = traffic->FindSlot(ship);
        ASSERT_LT(slot, berths.size());
        const CIsoShip* figure = FigureOf(ship);
        ASSERT_NE(figure, nullptr);
        const MapPoint end = berths[slot].back();
        EXPECT_LE(std::abs(figure->MapX() - end.x), 3) << figure->MapX() << " vs " << end.x;
        EXPECT_LE(std::abs(figure->MapY() - end.y), 3) << figure->MapY() << " vs " << end.y;
    }
    EXPECT_NE(traffic->FindSlot(ships[0]), traffic->FindSlot(ships[1]));
    const uint16_t leaving = ships[0];
    const uint16_t staying = ships[1];

    // The staying ship's figure in the middle of the view; the other one selected.
    const CIsoShip* stay = FigureOf(staying);
    ASSERT_NE(stay, nullptr);
    CentreOn(stay->MapX(), stay->MapY());
    ShipSelection other;
    other.ships = {leaving};
    g_ShipMenu->SetSelection(&other);
    Frames(10);
    Shot("harbour-two.png");
    EXPECT_EQ(ViewHash(Frame()), 9015106780065704416ull);
    // A click on the figure's middle, as the mouse makes it.
    DodRect rect{};
    stay->GetFrameRect(&rect);
    const int32_t cx = g_TownView->GetX() + (rect.left + rect.right) / 2 - g_TownView->m_scrollX;
    const int32_t cy = g_TownView->GetY() + (rect.top + rect.bottom) / 2 - g_TownView->m_scrollY;
    MoveTo(cx, cy);
    Frames(1);
    LeftButton(true);
    Frames(1);
    LeftButton(false);
    Frames(2);
    const uint16_t* selected = nullptr;
    uint8_t kind = 0;
    ASSERT_EQ(g_ShipMenu->GetSelectedShips(&selected, &kind, false), 1u);
    EXPECT_EQ(selected[0], staying);
    MoveTo(g_ScreenWidth - 60, g_ScreenHeight / 2);

    // The other ship sent away: its figure leaves the berth along the path towards the sea.
    const uint8_t slot = traffic->FindSlot(leaving);
    ASSERT_LT(slot, berths.size());
    const NodePath& path = berths[slot];
    const int target = m_town == 0 ? 1 : 0;
    ASSERT_TRUE(g_GameSession.PostCommand(GameCommand(CMD_SHIP_SAIL_TO, leaving, uint32_t(target), 0, 0)));
    double lastFromBerth = 0;
    for (int quarter = 1; quarter <= 3; ++quarter) {
        SCOPED_TRACE(quarter);
        ASSERT_TRUE(FramesUntil(
            [&] {
                return traffic->FindSlot(leaving) == slot &&
                       traffic->m_progress[slot] >= quarter * CHarbourTraffic::kFullProgress / 4;
            },
            20000));
        const CIsoShip* figure = FigureOf(leaving);
        ASSERT_NE(figure, nullptr);
        EXPECT_LE(DistanceToPath(path, figure->MapX(), figure->MapY()), 16.0);
        const double fromBerth = std::hypot(figure->MapX() - path.back().x, figure->MapY() - path.back().y);
        EXPECT_GT(fromBerth, lastFromBerth);
        lastFromBerth = fromBerth;
        if (quarter == 2)
            Shot("harbour-leaving.png");
    }
}

}  // namespace
