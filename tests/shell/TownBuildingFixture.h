// A game screen fixture for the town's buildings: clicks at a point, the commands posted of a
// type, a building of a category brought into sight (the town's own, else one put on open
// ground) and a hash of the presented frame over a window's area.
#pragma once
// Needs KV_SHOTS_DIR, which the build defines for the test files that name it.

#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "GameScreenFixture.h"
#include "common/CommandTypes.h"
#include "session/GameSession.h"
#include "townview/IsoAnim.h"
#include "townview/LightningView.h"

namespace kvtest {

class TownBuildingGameTest : public GameScreenTest {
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

}  // namespace kvtest
