// The town stage: every town's plan generated from data/towns/towns.txt and the tile catalogue
// data/art/tiles.txt, then written as the town's ground iso/towns/stadtplatzNN.tow (which a new
// game loads for town NN) and as the town view's map files of map id NN (grid, spawn, node and
// shader picture, in the folder and with the extensions scripts/iso.ini names). The files are
// read back and checked before they are taken.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Canvas.h"
#include "CprWriter.h"
#include "DataStages.h"
#include "IsoKit.h"
#include "TownAttackMap.h"
#include "TownMapWriter.h"
#include "TownPlan.h"
#include "TownRoads.h"
#include "TownSiegePaths.h"
#include "TownTowerReach.h"
#include "TownWalls.h"
#include "platform/Image.h"

namespace {

// The planned ground decides first; only a cell left as plain Ground falls through to its lot
// code, so a street or water cell keeps its colour whatever code its lot carries.
uint32_t CellColour(const CTownLotMap& lots, const TownPlan& plan, int row, int column) {
    const uint8_t lot = lots.Cell(row, column);
    switch (plan.ground[static_cast<size_t>(row) * kPlanLotColumns + column]) {
    case PlanGround::Water: return 0xFF3A6EA8;
    case PlanGround::Sand: return 0xFFD8C88E;
    case PlanGround::Street: return 0xFF8C8C8C;
    case PlanGround::Square: return 0xFFB8B0A0;
    case PlanGround::Road: return 0xFF8A7A60;
    case PlanGround::Ground: break;
    }
    // 160 is 0xA0 and so carries both bits tested next; it has to be picked out first or it would
    // take the plain green of an 0x80 lot.
    if (lot == 160)
        return 0xFFE8E070;  // sites the plan keeps
    // The 0x20 bit selects the greens, 0x80 the lighter pair of them. With 0x80 the low two bits
    // choose the shade, without it the low five: 0xA1 gives 9CCB6E, 0x21 gives 6E9E4A, and 0x20
    // gives the same 5E8A40 as a lot without the bit.
    if (lot & 0x20)
        return (lot & 0x80) ? ((lot & 3) ? 0xFF9CCB6E : 0xFF86B060)
                            : ((lot & 0x1F) ? 0xFF6E9E4A : 0xFF5E8A40);
    return 0xFF5E8A40;
}

// Categories without a case of their own share the default red, so a new tile category still shows
// up in the picture.
uint32_t ObjectColour(uint32_t category) {
    switch (category) {
    case 50: return 0xFF2E5A22;
    case 51: return 0xFF7A7468;
    case 1: return 0xFF7A4A26;
    case 6: return 0xFFE0A040;
    default: return 0xFFA84434;
    }
}

// The plan as coloured cells laid out as the view lays out its grid: 8 x 2 pixels a cell, odd
// rows half a cell to the right, so the picture has the view's proportions.
Canvas32 DrawPlan(const TownPlan& plan, const PlanGrid& grid, const TileCatalogue& tiles) {
    // The half cell added to the canvas width takes the shift of the odd rows; without it their
    // last cell would be cut in half.
    constexpr int kW = 8, kH = 2;
    Canvas32 c(static_cast<int>(grid.columns) * kW + kW / 2, static_cast<int>(grid.rows) * kH + 2,
               0xFF000000);
    // Takes grid coordinates, column first. Column 5, row 3 gives x = 5 * 8 + 4 = 44 and y = 6.
    const auto cellRect = [&](uint32_t column, uint32_t row) {
        return Rect{static_cast<int>(column) * kW + ((row & 1) ? kW / 2 : 0), static_cast<int>(row) * kH, kW,
                    kH};
    };
    for (uint32_t row = 0; row < grid.rows; ++row)
        for (uint32_t column = 0; column < grid.columns; ++column) {
            // Grid (column, row) is lot (row = column, column = row).
            uint32_t colour = CellColour(plan.lots, plan, static_cast<int>(column), static_cast<int>(row));
            // Layer 1 holds the objects. An index the catalogue does not know leaves the ground
            // colour, and the church's lots are tinted only where no object stands; the 0x3F mask
            // there lets 0x0B and 0x8B both count as code 11.
            const uint16_t object = grid.layers[1][static_cast<size_t>(row) * grid.columns + column].index;
            if (const TileInfo* t = tiles.ById(object))
                colour = ObjectColour(t->category);
            else if ((plan.lots.Cell(static_cast<int>(column), static_cast<int>(row)) & 0x3F) == 11)
                colour = 0xFFD0D0F0;  // the church's lots
            FillRect(c, cellRect(column, row), colour);
        }
    const uint32_t pointColour[4] = {0xFFFFFFFF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFF2020};
    for (int i = 0; i < 4; ++i) {
        // These points are lot coordinates, so row and column change places on the way to the
        // grid, as in the cell loop above. The mark is 12 x 8 pixels round an 8 x 2 cell, and is
        // drawn after all cells so that none paints over it.
        const TownPoint p = plan.lots.m_points[i];
        const Rect r = cellRect(p.row, p.column);
        FillRect(c, Rect{r.x - 2, r.y - 3, kW + 4, kH + 6}, pointColour[i]);
    }
    // The walkers' arrival (yellow) and through (orange) paths.
    const auto toPixel = [&](GridCell map) {
        // Path points are kept in map coordinates and must go through MapToGridCell before they
        // can be placed; the line then runs between the middles of the cells.
        GridCell cell;
        MapToGridCell(map, cell);
        const Rect r = cellRect(static_cast<uint32_t>(cell.column), static_cast<uint32_t>(cell.row));
        return Point{r.x + kW / 2, r.y + kH / 2};
    };
    // Counting from the second point means that a path of one point or none draws nothing. Class 4
    // is drawn too, in light blue.
    for (int cls : {1, 2, 4})
        for (const auto& path : plan.nodes[cls])
            for (size_t i = 1; i < path.size(); ++i)
                DrawLine(c, toPixel(path[i - 1]), toPixel(path[i]),
                         cls == 1   ? 0xFFFFE000u
                         : cls == 2 ? 0xFFFF8000u
                                    : 0xFF80E0FFu);
    // --- t8p ---
    // The siege's entry paths (red) and camp sites (white).
    for (const auto& path : plan.nodes[kEntryPathClass])
        for (size_t i = 1; i < path.size(); ++i)
            DrawLine(c, toPixel(path[i - 1]), toPixel(path[i]), 0xFFFF2020u);
    // Camp sites are used as grid cells directly, without the conversion the path points need;
    // passing them through toPixel would move them.
    for (const GridCell& site : plan.spawn[kCampSiteClass]) {
        const Rect r = cellRect(static_cast<uint32_t>(site.column), static_cast<uint32_t>(site.row));
        OutlineRect(c, Rect{r.x - 2, r.y - 2, kW + 4, kH + 4}, 0xFFFFFFFFu);
    }
    // --- end of t8p ---
    return c;
}

// A soft light and shade over the whole map, different for every town.
Canvas32 DrawShader(uint32_t seed) {
    // The noise depends on the seed alone, so a town gets the same shading in every build.
    Canvas32 c(128, 128, 0xFFC0C0C0);
    ValueNoise(c, Rect{0, 0, 128, 128}, seed, 32, 0xFFA8A8A8, 0xFFF0F0F0);
    return c;
}

}  // namespace

// Takes each town through plan, encoding, reading back, checks and output, and stops at the first
// fault with the town named in the error. Outputs are added town by town, so those of earlier
// towns are already in ctx.outputs when a later one fails; a caller must go by the return value.
bool StageTowns(BuildContext& ctx, SourceError& error) {
    namespace fs = std::filesystem;
    const fs::path table = ctx.dataDir / "towns" / "towns.txt";
    std::error_code ec;
    // A data folder without the table is no error: the stage then adds nothing and succeeds.
    if (!fs::exists(table, ec))
        return true;
    TileCatalogue tiles;
    if (!LoadTileCatalogue(ctx, tiles, error))
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(table, bytes))
        return error.Set("data/towns/towns.txt", 0, "cannot read");
    std::vector<TownSource> towns;
    int line = 0;
    std::string why;
    if (!ReadTownSources(std::string(bytes.begin(), bytes.end()), towns, line, why))
        return error.Set("data/towns/towns.txt", line, why);
    // The minima start at the largest value and the maxima at the smallest, so the first town
    // replaces them. They feed only the notes at the end.
    uint32_t leastRoom = UINT32_MAX, queueSize = 0;
    int32_t nearestHarbour = INT32_MAX, farthestHarbour = INT32_MIN;  // t8p
    int stages = 0;
    int32_t farthestTower = 0;
    for (const TownSource& source : towns) {
        const std::string shown = "data/towns/towns.txt: town " + std::to_string(source.index);
        TownPlan plan;
        if (!MakeTownPlan(source, tiles, plan, why))
            return error.Set(shown, 0, why);
        // The grid is encoded here and then decoded into read; from there on the checks, the
        // attack map and the review pictures use read, so that anything lost in the encoding shows
        // up in them.
        const PlanGrid grid = MakePlanGrid(plan, tiles);
        std::vector<uint8_t> gridFile = EncodeGridFile(grid);
        std::vector<uint8_t> spawnFile = EncodeSpawnFile(plan);
        std::vector<uint8_t> nodeFile = EncodeNodeFile(plan);
        // What the game will read, checked as read back.
        PlanGrid read;
        std::array<std::vector<GridCell>, 5> spawn;
        std::array<std::vector<std::vector<GridCell>>, 6> nodes;
        if (!DecodeGridFile(gridFile, read) || !DecodeSpawnFile(spawnFile, spawn) ||
            !DecodeNodeFile(nodeFile, nodes))
            return error.Set(shown, 0, "a map file does not read back");
        if (!CheckTownFiles(plan.lots, read, spawn, nodes, tiles, why))
            return error.Set(shown, 0, why);
        // CheckTownWalls sets room and queueSize itself. The room is folded into the least over
        // all towns, while queueSize is simply overwritten by each town.
        uint32_t room = 0;
        if (!CheckTownWalls(plan.lots, why, room, queueSize))
            return error.Set(shown, 0, why);
        if (!CheckTownRoads(source.index, plan.lots, read, nodes, tiles, why))
            return error.Set(shown, 0, why);
        leastRoom = std::min(leastRoom, room);
        // --- t8p ---
        // The siege's path data in the town's own files, and the town's attack map.
        if (!CheckSiegePaths(source.index, plan.lots, read, spawn, nodes, tiles, why))
            return error.Set(shown, 0, why);
        // The attack map is built from the town's grid as read back, so it has to come after the
        // checks of that grid.
        AttackMap attack;
        if (!MakeAttackMap(source, plan, read, tiles, attack, why))
            return error.Set(shown, 0, why);
        std::vector<uint8_t> attackGrid = EncodeAttackGridFile(attack);
        std::vector<uint8_t> attackNodes = EncodeAttackNodeFile(attack);
        {
            // The attack files get the same treatment as the town's own. The offsets dx and dy
            // come out of the decoded grid file, not from the AttackMap, and both checks below use
            // them to place the town's lots on the attack map.
            PlanGrid attackRead;
            int32_t dx = 0, dy = 0;
            std::array<std::vector<std::vector<GridCell>>, 6> shore;
            if (!DecodeAttackGridFile(attackGrid, attackRead, dx, dy) || !DecodeNodeFile(attackNodes, shore))
                return error.Set(shown, 0, "an attack-map file does not read back");
            if (!CheckAttackMap(source.index, plan.lots, read, attackRead, dx, dy, shore, tiles, why))
                return error.Set(shown, 0, why);
            int32_t reach = 0;
            if (!CheckTowerReach(source.index, plan.lots, attackRead, dx, dy, tiles, reach, why))
                return error.Set(shown, 0, why);
            // Keeps the worst town, the one whose tower stands farthest from the water.
            farthestTower = std::max(farthestTower, reach);
        }
        // The attack map shares the town's folder and extensions; the extra bit in its number is
        // what keeps its files apart from the town's own.
        const std::string attackBase =
            std::string(kIsoTownPath) + "/" + std::to_string(source.index | kAttackMapBit) + ".";
        std::vector<uint8_t> attackShader;
        // Turning over some bits of the seed gives the attack map another shading than its town
        // while still depending on the town alone.
        if (!EncodeCanvas(DrawShader(source.seed ^ 0x5A5A5A5Au), 3, attackShader, why))
            return error.Set(shown, 0, why);
        // The buffers are moved away here, so any check that decodes them must stand above this
        // point. The chain stops at the first output refused, with the reason in why.
        if (!ctx.outputs.Add(attackBase + kIsoTownFormat, std::move(attackGrid), why) ||
            !ctx.outputs.Add(attackBase + kIsoNodesFormat, std::move(attackNodes), why) ||
            !ctx.outputs.Add(attackBase + kIsoShaderFormat, std::move(attackShader), why))
            return error.Set(shown, 0, why);
        nearestHarbour = std::min(nearestHarbour, attack.harbourDistance);
        farthestHarbour = std::max(farthestHarbour, attack.harbourDistance);
        if (ctx.drawReview) {
            // The picture is only for looking at: if it cannot be encoded it is left out and the
            // stage goes on.
            std::vector<GridCell> harbour;
            AttackMapMustHold(plan.lots, read, tiles, &harbour);
            std::vector<uint8_t> png;
            char name[40];
            std::snprintf(name, sizeof name, "plans/attack-%.2d.png", source.index);
            if (EncodeCanvas(DrawAttackMap(attack, tiles, harbour), kvplat::kVexSavePng, png, why))
                ctx.review[name] = std::move(png);
        }
        // --- end of t8p ---
        for (int stage = 0; stage < 4; ++stage)
            stages += plan.lots.HasEntryPoint(stage) ? 1 : 0;

        // This name pads the town number to two digits, the view's files do not: town 3 gives
        // stadtplatz03.tow but a base ending in 3 and a dot.
        char tow[48];
        std::snprintf(tow, sizeof tow, "iso/towns/stadtplatz%.2d.tow", source.index);
        const std::string base = std::string(kIsoTownPath) + "/" + std::to_string(source.index) + ".";
        std::vector<uint8_t> shader;
        if (!EncodeCanvas(DrawShader(source.seed), 3, shader, why))
            return error.Set(shown, 0, why);
        // The town's files are added only after the attack map has passed too, so a town with a
        // faulty attack map adds none of its own.
        if (!ctx.outputs.Add(tow, EncodeTownMap(plan.lots), why) ||
            !ctx.outputs.Add(base + kIsoTownFormat, std::move(gridFile), why) ||
            !ctx.outputs.Add(base + kIsoSpawnFormat, std::move(spawnFile), why) ||
            !ctx.outputs.Add(base + kIsoNodesFormat, std::move(nodeFile), why) ||
            !ctx.outputs.Add(base + kIsoShaderFormat, std::move(shader), why))
            return error.Set(shown, 0, why);
        if (ctx.drawReview) {
            std::vector<uint8_t> png;
            char name[40];
            std::snprintf(name, sizeof name, "plans/town-%.2d.png", source.index);
            if (EncodeCanvas(DrawPlan(plan, read, tiles), kvplat::kVexSavePng, png, why))
                ctx.review[name] = std::move(png);
        }
    }
    // --- t8p ---
    ctx.notes.push_back("towns: 20 attack maps of " + std::to_string(kAttackMapColumns) + " x " +
                        std::to_string(kAttackMapRows) +
                        " cells with their shore paths checked, the harbours " +
                        std::to_string(nearestHarbour) + ".." + std::to_string(farthestHarbour) +
                        " units inland of the battle's centre");
    // --- end of t8p ---
    ctx.notes.push_back("towns: every first port tower stands within " + std::to_string(farthestTower) +
                        " plane units of its attack map's water (reach " + std::to_string(kTowerReach) + ")");
    ctx.notes.push_back("towns: 20 town plans of " + std::to_string(kPlanGridColumns) + " x " +
                        std::to_string(kPlanGridRows) + " cells checked");
    // stages counts the entry points of all towns, up to four each; every one counted was traced,
    // because CheckTownWalls runs over the same four stages.
    ctx.notes.push_back("towns: " + std::to_string(stages) +
                        " wall stages traced closed; the inside fill's ring queue kept at least " +
                        std::to_string(leastRoom) + " of its " + std::to_string(queueSize) + " places free");
    return true;
}
