// Switching the town view between maps: a town, a town's attack map, a sea battle's water.
#include <algorithm>

#include "2DLib/MenuBase.h"
#include "battle/SeaBattleList.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/InfoMenu.h"
#include "gamescreen/SideMenuShip.h"
#include "townview/HarbourTraffic.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "townview/TownStateBox.h"
#include "world/Town.h"
#include "world/World.h"

// About 0.647; the float operands matter, as 22 / 34 in integers would be 0.
float g_IsoAspect = 22.0f / 34.0f;

void CLightningView::SetHarbourTown(int map) {
    // The cast gives null for a missing view or one of another type, and the call then does
    // nothing. Callers pass 255 when no town's traffic is to be shown, as in a sea battle.
    if (auto* traffic = dynamic_cast<CHarbourTraffic*>(Views().harbourTraffic))
        traffic->SetTown(static_cast<uint16_t>(map));
}

bool CLightningView::IsAttackMapShown() const {
    return m_mapId >= kAttackMapFlag && m_mapId < kAttackMapFlag + kTownCount;
}

void CLightningView::ShowMap(int map, bool force, bool music) {
    if (map < 0 || map > 0xFF)
        return;
    CGameScreen* screen = TheGameScreen();
    // 1. Another player at this machine: everything is built again for that player.
    const uint32_t player = CurrentSession().m_currentPlayer;
    if (m_viewPlayer != uint8_t(player)) {
        // FreeMap has to run before FreeGrid: it cleans up by the old map id and returns at once
        // on kNoMap, which FreeGrid sets.
        FreeMap();
        FreeGrid();
        // Also without a grid: the next steps load the map, the same town included.
        m_mapId = kNoMap;
        m_viewPlayer = uint8_t(player);
        SetHarbourTown(255);
        if (m_ownBuildingsTint) {
            m_ownBuildingsTint = false;
            InvalidateView(true);
        }
    }
    // 2. and 3.
    ClearRipples();
    ResetDrawTarget();
    if (force)
        SetHarbourTown(255);
    // 4. The map shown already only centres on the town.
    if (map == m_mapId && !force) {
        ScrollTo(m_centreColumn - GetVisibleColumns() / 2, m_centreRow - GetVisibleRows() / 2);
        if (music && screen)
            screen->PlayTownMusic(map);
        return;
    }
    // 5. The new map.
    m_prevOriginColumn = m_originColumn;
    m_prevOriginRow = m_originRow;
    InvalidateView(true);
    m_scrollBlit = false;
    InvalidateDrawTarget();
    // Called while m_mapId is still the old map, because FreeMap chooses by it what to leave. The
    // new id must in turn be set before LoadMapFiles, which builds its file names from it.
    FreeMap();
    m_mapId = map;
    ++m_mapLoads;
    if (screen)
        screen->ShowTown(uint32_t(map));
    LoadMapFiles();
    // 6. The town's buildings.
    const int town = ShownTownIndex();
    if (map < kFirstNonTownMap && town >= 0) {
        m_regionGroup = g_Towns[town].GetRegionGroup();
        g_Towns[town].BuildTownViewObjects(uint16_t(player));
    }
    // 7. to 9.
    if (m_displayOptions[kOptionOffscreen])
        LoadShaderTexture();
    // RollFog counts months from 1, hence the + 1. Without the weather option, or on a map without
    // a town, no fog is rolled.
    if (m_weather && town >= 0 &&
        RollFog(g_World.m_month + 1, (g_Towns[town].m_stateFlags & TSF_PLAGUE) != 0))
        StartFog();
    RebuildMinimap();
    SetHarbourTown(map);
    // 10. to 13.
    RecomputeScrollOffsets();
    if (m_displayOptions[kOptionAmbientFigures]) {
        SpawnBirds();
        SpawnAnimals();
    }
    PopulateTown();
    SetSparklesIdle();
    // Loading has moved the origin, so the previous one is set to match and the jump does not
    // count as a scroll.
    m_prevOriginColumn = m_originColumn;
    m_prevOriginRow = m_originRow;
    if (music && screen)
        screen->PlayTownMusic(map);
}

bool CLightningView::RollFog(int month, bool plague) {
    // Months 3 to 9 have fog only with the plague; the others by chance, most in December.
    static constexpr int kChance[13] = {0, 25, 12, 0, 0, 0, 0, 0, 0, 0, 12, 25, 40};
    if (month < 1 || month > 12)
        return false;
    if (month >= 3 && month <= 9)
        return plague;
    // The table's entry 0 is never read, so the month is the index itself. A draw from 0 to 99
    // below the chance brings fog: in December 0 to 39 do. The plague makes no difference in these
    // months.
    return g_UiRandom.Next() % 100 < kChance[month];
}

void CLightningView::ShowTownAttackMap(int town) {
    // Only the low seven bits name the town, so an id that already carries the attack flag is
    // accepted and leads to the same map.
    if (town < 0 || (town & 0x7F) >= kTownCount)
        return;
    const int map = (town & 0x7F) | kAttackMapFlag;
    InvalidateView(true);
    ResetDrawTarget();
    // Going from one attack map to another skips FreeMap, so an open side menu and the state boxes
    // stay as they are.
    if (!IsAttackMapShown())
        FreeMap();
    m_mapId = map;
    ++m_mapLoads;
    ClearRipples();
    ResetDrawTarget();
    LoadMapFiles();
    if (m_displayOptions[kOptionOffscreen])
        LoadShaderTexture();
    m_regionGroup = g_Towns[map & 0x7F].GetRegionGroup();
    g_Towns[map & 0x7F].BuildTownViewObjects(uint16_t(CurrentSession().m_currentPlayer));
    RebuildMinimap();
    if (CGameScreen* screen = TheGameScreen())
        screen->ShowBattleView(uint32_t(map & 0x7F));
    SetHarbourTown(map);
    SetSparklesIdle();
    SelectBattleShips();
    StopFog();
    PrefetchEffectTextures();
}

// Both values go in as the smallest size wanted in pixels and come back as the size of the map
// made.
void CLightningView::CreateBattleMap(uint32_t* width, uint32_t* height) {
    const int32_t tileWidth = m_tileSize[0], rowPair = m_tileSize[1] + 1;
    if (!width || !height)
        return;
    // Keeps the divisions below from dividing by zero; the caller gets a map size of 0 by 0.
    if (tileWidth <= 0 || rowPair <= 0) {
        *width = *height = 0;
        return;
    }
    // 1. At least the view's size. The rows are rounded up to a whole row pair, so the map's
    // pixel height ((rows / 2) row pairs) is never below the height asked for.
    const uint32_t w = std::max(*width, uint32_t(std::max(GetWidth(), 0)));
    const uint32_t h = std::max(*height, uint32_t(std::max(GetHeight(), 0)));
    const uint32_t columns = (w + uint32_t(tileWidth) - 1) / uint32_t(tileWidth);
    // With a row pair of 32 pixels and a height of 650 this gives 1331 / 32 = 41 rows, made 42
    // below: 21 pairs are 672 pixels, where 41 rows would count as 20 pairs and only 640.
    uint32_t rows = (2 * h + uint32_t(rowPair) - 1) / uint32_t(rowPair);
    rows += rows & 1;
    // 2.
    if (!IsAttackMapShown())
        FreeMap();
    // Also sets the map id to kSeaBattleMap, by which LoadShaderTexture below picks a shader, and
    // the pixel size handed back to the caller.
    CreateWaterGrid(columns, rows);
    ScrollTo(0, 0);
    *width = uint32_t(m_pixelWidth);
    *height = uint32_t(m_pixelHeight);
    // 3.
    ClearRipples();
    ResetDrawTarget();
    if (m_displayOptions[kOptionOffscreen])
        LoadShaderTexture();
    // 4.
    ScrollTo(int32_t(columns / 2) - GetVisibleColumns() / 2, int32_t(rows / 2) - GetVisibleRows() / 2);
    RebuildMinimap();
    InvalidateView(true);
    // 5.
    SetHarbourTown(255);
    if (CGameScreen* screen = TheGameScreen())
        screen->ShowBattleView(0xFFFF);
    ReleaseChurchBell();
    // 6.
    RecomputeScrollOffsets();
    if (m_displayOptions[kOptionAmbientFigures])
        SpawnBirds();
    SetSparklesIdle();
    SelectBattleShips();
    StopFog();
    m_prevOriginColumn = m_originColumn;
    m_prevOriginRow = m_originRow;
    PrefetchEffectTextures();
}

void CLightningView::CreateBattleMap(int32_t width, int32_t height) {
    // Negative sizes become 0 and so end up as the view's own size; cast directly, -1 would ask
    // for over four billion pixels.
    uint32_t w = uint32_t(std::max(width, 0)), h = uint32_t(std::max(height, 0));
    CreateBattleMap(&w, &h);
}

void CLightningView::MakeGrid(uint32_t columns, uint32_t rows, uint32_t groundCategory) {
    m_grid.Allocate(columns, rows);
    m_pixelWidth = int32_t(columns) * m_tileSize[0];
    m_pixelHeight = int32_t(rows / 2) * (m_tileSize[1] + 1);
    for (TownCell& cell : m_grid.layers[0]) {
        cell.index = FindTile(groundCategory, 0, 1);
        cell.strip = 0;
    }
}

void CLightningView::CreateWaterGrid(uint32_t columns, uint32_t rows) {
    FreeGrid();
    // Set after FreeGrid, which resets the id to kNoMap when it frees a grid.
    m_mapId = kSeaBattleMap;
    if (CGameScreen* screen = TheGameScreen())
        screen->SwitchMusic(2);
    MakeGrid(columns, rows, kCategoryWater);
}

void CLightningView::CreateDefaultGrid(uint32_t columns, uint32_t rows) {
    // FreeGrid may reset the id, but LoadMapFiles still needs it afterwards to name the spawn and
    // node files.
    const int32_t map = m_mapId;
    FreeGrid();
    m_mapId = map;
    MakeGrid(columns, rows, kCategoryDefaultGround);
}

// Leaves the shown map without touching its grid or id, which are FreeGrid's task. It must be
// called before m_mapId changes.
void CLightningView::FreeMap() {
    if (m_mapId == kNoMap)
        return;
    StopFog();
    m_battleDrag = false;
    for (auto& box : m_stateBoxes)
        if (box)
            box->SetVisible(false);
    // The ship and letter menus stay across a change of map; any other side menu closes.
    CMenuBase* active = CMenuBase::GetActive();
    if (active && active != static_cast<CMenuBase*>(g_ShipMenu) &&
        active != static_cast<CMenuBase*>(&g_InfoMenu))
        CMenuBase::SwitchTo(nullptr, 0);
    // The id of the map being left decides whether a sea battle is left or a town's siege figures
    // are removed.
    if (m_mapId > kFirstNonTownMap)
        g_SeaBattleList.LeaveShownBattle();
    else if (m_mapId < kTownCount)
        Views().townSiege->RemoveFigures(m_mapId);
    DetachSpeechBubbles();
}

// Returns the id of the map shown until now. With an empty grid nothing is freed and the id stays
// set, so a caller that needs kNoMap must set it itself.
int32_t CLightningView::FreeGrid() {
    if (m_grid.Empty())
        return m_mapId;
    // Birds and animals are kept by creature id, so they go while those ids are still valid,
    // before RemoveAllCreatures.
    RemoveAmbientFigures();
    StopFog();
    m_tiles.ReleaseInstances();
    RemoveAllCreatures();
    FreeGridData();
    m_pixelWidth = m_pixelHeight = 0;
    m_attackColumn = m_attackRow = 0;
    const int32_t previous = m_mapId;
    m_mapId = kNoMap;
    ResetBuildingSounds();
    return previous;
}
