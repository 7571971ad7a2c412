// The home town of a new game filled with its townsfolk from the shipped figure files, for ten
// seconds of game clock with the UI generator seeded: wanderers of the four classes, children,
// the crier beside the stalls, the juggler on the square and the official on his path all move;
// no walker stands on a blocking cell; arriving citizens keep to the arrival paths; the frame at
// the end is the one the test knows. The street scene is written to the shots folder.
#include "GameScreenFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "gamescreen/GameScreen.h"
#include "platform/Image.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/IsoAnim.h"
#include "townview/LightningView.h"
#include "townview/creatures/Buerger.h"
#include "townview/creatures/Creature.h"

using namespace kvtest;

namespace {

constexpr uint32_t kPoor = 0, kWealthy = 1, kRich = 2, kChild = 3, kBeggar = 4, kCrier = 5, kJuggler = 6,
                   kOfficial = 7;

// What a figure showed at one moment.
struct Seen {
    uint32_t type = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t frame = 0;
    uint8_t direction = 0;
};

class TownsfolkGameTest : public GameScreenTest {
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

    // Every townsfolk figure of the view by id.
    std::map<uint16_t, Seen> Look() const {
        std::map<uint16_t, Seen> seen;
        const CCreatureRegistry& figures = g_TownView->GetCreatures();
        for (uint32_t id = 1; id <= figures.GetHighestId(); ++id)
            if (const CCreature* f = figures.Get(id); f && f->GetTypeId() <= kOfficial)
                seen[uint16_t(id)] = {f->GetTypeId(), f->MapX(), f->MapY(), f->m_frame, f->m_direction};
        return seen;
    }

    // A cell a walker may not stand on: a building, tree or rock in the object layer (streets'
    // gates and bridges excepted), or water.
    bool IsBlocking(int32_t x, int32_t y) const {
        const CLightningView& view = *g_TownView;
        uint32_t column = 0, row = 0;
        if (!view.MapToCell(x, y, &column, &row))
            return false;
        if (const TownCell* object = view.CellAt(column, row, kObjectLayer))
            if (const CIsoAnim* tile = view.TileOf(*object)) {
                const uint32_t c = tile->GetCategory();
                if (c != 20 && c != 47 && c != 48 && c != 49)
                    return true;
            }
        if (const TownCell* ground = view.CellAt(column, row, kGroundLayer))
            if (const CIsoAnim* tile = view.TileOf(*ground))
                return tile->GetCategory() == 14;
        return false;
    }

    // The distance of a point from the polyline of a path, in pixels.
    static double DistanceToPath(const NodePath& path, int32_t x, int32_t y) {
        double best = 1e9;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const double ax = path[i].x, ay = path[i].y, bx = path[i + 1].x, by = path[i + 1].y;
            const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const double ex = ax + t * dx - x, ey = ay + t * dy - y;
            best = std::min(best, std::sqrt(ex * ex + ey * ey));
        }
        return best;
    }
};

TEST_F(TownsfolkGameTest, TheHomeTownsFolkMoveForTenSecondsOffTheBuildingsAndArrivalsKeepToTheirPaths) {
    StartGame();
    CLightningView& view = *g_TownView;
    ASSERT_EQ(view.GetMapId(), m_town);
    // The town shown afresh with the UI generator seeded, and the official due at once.
    g_UiRandom.Seed(20240);
    view.ShowMap(uint16_t(m_town), true, false);
    view.SetOfficialTimer(FrameClock::Now() + 1);
    Frames(2);

    const std::map<uint16_t, Seen> first = Look();
    std::map<uint32_t, int> shown;
    for (const auto& [id, s] : first)
        ++shown[s.type];
    for (uint32_t type : {kPoor, kWealthy, kRich, kChild, kBeggar, kCrier, kJuggler, kOfficial})
        EXPECT_GT(shown[type], 0) << "no figure of type " << type << " in the town";

    // Ten seconds, looked at every half second.
    std::map<uint16_t, Seen> last = first;
    std::set<uint16_t> moved;     // position changed while it lived
    std::set<uint16_t> animated;  // frame or direction changed
    int arrivals = 0;
    const std::vector<NodePath>& arrivalPaths = view.m_nodePaths[1];
    ASSERT_EQ(arrivalPaths.size(), 3u);
    for (int step = 0; step < 20; ++step) {
        Frames(25);
        const std::map<uint16_t, Seen> now = Look();
        for (const auto& [id, s] : now) {
            const auto before = last.find(id);
            if (before != last.end() && before->second.type == s.type) {
                if (before->second.x != s.x || before->second.y != s.y)
                    moved.insert(id);
                if (before->second.frame != s.frame || before->second.direction != s.direction)
                    animated.insert(id);
            }
            if (s.type != kCrier && s.type != kJuggler) {
                EXPECT_FALSE(IsBlocking(s.x, s.y)) << "type " << s.type << " id " << id << " at " << s.x
                                                   << ", " << s.y << " after " << (step + 1) * 500 << " ms";
            }
            // A citizen on its arrival path keeps to that path's line.
            const auto* citizen = dynamic_cast<const CBuerger*>(view.GetCreatures().Get(id));
            if (citizen && citizen->m_walkMode == 1) {
                ++arrivals;
                ASSERT_LT(citizen->m_pathIndex, arrivalPaths.size());
                EXPECT_LT(DistanceToPath(arrivalPaths[citizen->m_pathIndex], s.x, s.y), 24.0)
                    << "id " << id << " on arrival path " << int(citizen->m_pathIndex);
            }
        }
        last = now;
    }
    EXPECT_GT(arrivals, 0) << "nobody came in along the arrival paths";
    std::map<uint32_t, int> movers, players;
    for (uint16_t id : moved)
        ++movers[last.count(id) ? last[id].type : first.count(id) ? first.at(id).type : 99];
    for (uint16_t id : animated)
        ++players[last.count(id) ? last[id].type : 99];
    for (uint32_t type : {kPoor, kWealthy, kRich, kChild, kBeggar, kOfficial})
        EXPECT_GT(movers[type], 0) << "no figure of type " << type << " moved";
    // The crier and the juggler stand at their places and play.
    EXPECT_GT(players[kCrier], 0);
    EXPECT_GT(players[kJuggler], 0);
    EXPECT_EQ(movers[kCrier], 0);
    EXPECT_EQ(movers[kJuggler], 0);

    // The street scene at the market: the crier in the middle of the view, drawn whole.
    const CCreature* crier = nullptr;
    for (const auto& [id, s] : last)
        if (s.type == kCrier)
            crier = view.GetCreatures().Get(id);
    ASSERT_NE(crier, nullptr);
    uint32_t column = 0, row = 0;
    ASSERT_TRUE(view.MapToCell(crier->MapX(), crier->MapY(), &column, &row));
    view.ScrollTo(int32_t(column) - view.GetVisibleColumns() / 2,
                  (int32_t(row) - view.GetVisibleRows() / 2) & ~1);
    view.InvalidateView(true);
    Frames(1);
    const kvplat::PresentedFrame frame = Frame();
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    const char* env = std::getenv("KORVALEN_SHOTS");
    const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height, kvplat::kVexSavePng,
                                          (folder / "townsfolk.png").string().c_str()));
    EXPECT_EQ(ViewHash(frame), 18252580004438426536ull);
}

}  // namespace
