#include "townview/LightningView.h"

#include <cstdio>
#include <cstring>

#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/StringTable.h"
#include "2DLib/TextureRegistry.h"
#include "common/MessageSink.h"
#include "common/Random.h"
#include "files/ArchiveFile.h"
#include "files/ArchiveFileFind.h"
#include "files/IniCache.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "shell/SoundManager.h"
#include "townview/SiegeDistanceField.h"
#include "townview/TownAxes.h"
#include "townview/TownMap.h"
#include "townview/TownStateBox.h"
#include "world/Town.h"
#include "world/TownNames.h"

CLightningView* g_TownView = nullptr;

namespace {

// The keys of the ten required strings, in the order they are read.
constexpr const char* kIniStringKeys[10] = {"TilePath",       "TileFormat",  "ShaderFormat", "CreaturePath",
                                            "CreatureFormat", "SpawnFormat", "NodesFormat",  "TownFormat",
                                            "TownPath",       "SampleTile"};
// The states of the five boxes, right to left.
constexpr int32_t kStateBoxStates[kTownStateBoxCount] = {kTownStateFamine, kTownStateFire, kTownStatePlague,
                                                         kTownStateSiege, kTownStatePirates};
constexpr const char* kSoundFile = "./scripts/sound.ini";
constexpr const char* kIsoFile = "./scripts/iso.ini";

// The whole of a file of the data container; false when it cannot be opened.
bool ReadArchiveFile(const std::string& name, std::vector<uint8_t>* bytes) {
    CArchiveFile file;
    if (!file.Open(name.c_str()))
        return false;
    bytes->resize(file.GetLength());
    const uint32_t read = bytes->empty() ? 0 : file.Read(bytes->data(), static_cast<uint32_t>(bytes->size()));
    bytes->resize(read);
    file.Close();
    return true;
}

uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

}  // namespace

CLightningView::CLightningView() : CDrawable("CLightningView") {
    SetRippleField(&m_waterRipples);
    Reset();
}

CLightningView::~CLightningView() { Reset(); }

std::string CLightningView::GetClassName() const { return "CLightningView"; }

bool CLightningView::LoadFromIni(const char* file, int32_t section) {
    char name[32];
    std::snprintf(name, sizeof name, "LIGHTNINGVIEW%d", section);
    for (size_t k = 0; k < m_paths.size(); ++k) {
        char value[260] = {};
        if (!g_IniCache.Lookup(name, kIniStringKeys[k], value, sizeof value, file))
            return false;
        m_paths[k] = value;
    }
    const auto number = [&](const char* key) { return g_IniCache.GetInt(name, key, 0, file); };
    m_seaBattleShaderCnt = number("SeaBattleShaderCnt");
    m_shadowClipCorrect = number("ShadowClipCorrect");
    m_fogTexBase = number("FogTexBase");
    m_fogTexCnt = number("FogTexCnt");
    m_maxCreatureStripHeight = number("MaxCreatureStripHeight");
    int32_t triple[3] = {0, 0, 0};
    if (ReadIntTriple(triple, name, "DownVector", file))
        m_downVector = {triple[0], triple[1], triple[2]};
    triple[0] = triple[1] = triple[2] = 0;
    if (ReadIntTriple(triple, name, "TileSize", file))
        m_tileSize = {triple[0], triple[1], triple[2]};
    m_waterSparkleTexId = number("WaterSparkleTexID");
    // --- t6-effects ---
    m_waterSparkleTexture = ViewTexture(m_waterSparkleTexId);
    // --- end of t6-effects ---
    m_scrollDelay = number("ScrollDelay");
    m_siteColor = number("SiteColor");
    m_detectBitmap = number("DetectBitmap");
    m_gebaeudeSoundListBase = number("GebaeudeSoundListBase");
    m_soundsProGebaeude = number("SoundsProGebaeude");
    m_gebaeudeMinDist = number("GebaeudeMinDist");
    m_panDist = number("PanDist");
    m_volDist = number("VolDist");
    m_gebaeudeTypLockTime = number("GebaeudeTypLockTime");
    m_gebaeudeKanalLockTime = number("GebaeudeKanalLockTime");
    m_buildingCollapseList = number("BuildingCollapseList");
    m_shipSelSoundId = number("ShipSelSoundID");
    m_shipInOutSoundList = number("ShipInOutSoundList");
    m_churchSoundList = number("ChurchSoundList");
    // The sample tile is loaded at once, its magenta transparent.
    const std::string& sample = m_paths[kSampleTile];
    if (!sample.empty()) {
        const uint32_t oldKey = dod_SetColorKey(0xFFFF00FFu);
        m_sampleTile = dod_LoadMemoryTexture(sample.c_str(), 7);
        dod_SetColorKey(oldKey);
    }
    LoadSoundLists();
    return true;
}

void CLightningView::LoadSoundLists() const {
    if (!g_SoundManager)
        return;
    const auto load = [](int64_t list) {
        if (list >= 0 && list <= 0xFFFFFFFF)
            g_SoundManager->LoadSoundList(kSoundFile, static_cast<uint32_t>(list));
    };
    load(m_shipInOutSoundList);
    load(m_churchSoundList);
    for (int64_t i = 0; i < int64_t(kTileCategoryCount); ++i)
        load(int64_t(m_gebaeudeSoundListBase) + i * m_soundsProGebaeude);
    load(m_buildingCollapseList);
    for (int64_t list = 60000; list <= 60090; list += 10)
        load(list);
    for (int64_t list = 61000; list <= 61100; list += 10)
        load(list);
}

bool CLightningView::SaveToIni(const char*, int32_t) { return false; }

void CLightningView::OnKey(uint32_t, uint32_t, uint32_t) {}

bool CLightningView::SetSize(int32_t width, int32_t height, int32_t depth) {
    // --- t6-effects ---
    if (m_displayOptions[kOptionRipples] && m_rippleField)
        m_rippleField->Resize(g_ScreenWidth, g_ScreenHeight);
    // --- end of t6-effects ---
    PlaceStateBoxes();
    const bool result = CDrawable::SetSize(width, height, depth);
    InitDrawTarget(GetWidth(), GetHeight(), GetX(), GetY());
    return result;
}

void CLightningView::SetSize3(const Point3& size) { SetSize(size.x, size.y, size.z); }

void CLightningView::Render(intptr_t target) { Draw(target, {}); }

void CLightningView::AddDirtyToClip(Point3 origin) {
    // The view's own drawing keeps its dirty area until it is done.
    if (!m_drawing)
        CDrawable::AddDirtyToClip(origin);
}

bool CLightningView::SetVisible(bool visible) {
    CGameScreen* screen = TheGameScreen();
    if (visible && !IsVisible()) {
        if (screen)
            screen->SwitchMusic(0);
        InvalidateView(true);
        ResetDrawTarget();
    }
    if (g_TownMap)
        g_TownMap->SetVisible(visible);
    if (visible) {
        if (screen && m_mapId >= 0) {
            if (m_mapId < kFirstNonTownMap)
                screen->ShowTown(static_cast<uint32_t>(m_mapId));
            else if (m_mapId == kSeaBattleMap)
                screen->ShowBattleView(0xFFFF);
            else
                screen->ShowBattleView(static_cast<uint32_t>(m_mapId & 0x7F));
        }
    } else {
        FreeMap();
        ReleaseChurchBell();
    }
    CParchmentBase::CloseTop();
    return CDrawable::SetVisible(visible);
}

void CLightningView::Reset() {
    FreeGrid();
    CDrawable::Reset();
    m_tiles.Clear();
    ClearCreatures();
    for (std::string& path : m_paths)
        path.clear();
    if (m_rectClipper) {
        dod_FreeRectClipper(m_rectClipper);
        m_rectClipper = nullptr;
    }
    if (m_sampleTile) {
        dod_FreeMemoryTexture(m_sampleTile);
        m_sampleTile = nullptr;
    }
    m_previewTile = 0;
    m_objectShading = false;
    ResetSoundState();
    m_ghostTiles.clear();
    if (m_shaderTexture) {
        dod_FreeMemoryTexture(m_shaderTexture);
        m_shaderTexture = nullptr;
    }
    StopFog();
    FreeGridData();
    UnlockMouseMap();
    RemoveStateBoxes();
    DeleteDrawTarget();
    ResetDrawState();
    m_waterSparkleTexture = nullptr;
    m_winterLevel = 0;
    m_originColumn = m_originRow = m_prevOriginColumn = m_prevOriginRow = 0;
    m_scrollX = m_scrollY = 0;
    m_nextScrollTime = 0;
    for (auto& offset : m_attackOffsets)
        offset = {0, 0};
    m_seaBattleShaderCnt = m_shadowClipCorrect = m_fogTexBase = m_fogTexCnt = m_maxCreatureStripHeight = 0;
    m_waterSparkleTexId = m_siteColor = m_gebaeudeSoundListBase = m_soundsProGebaeude = 0;
    m_gebaeudeMinDist = m_panDist = m_volDist = m_gebaeudeTypLockTime = m_gebaeudeKanalLockTime = 0;
    m_buildingCollapseList = m_shipSelSoundId = m_shipInOutSoundList = m_churchSoundList = 0;
    m_tileSize = {0, 0, 0};
    m_downVector = {0, 0, 0};
    m_scrollDelay = m_detectBitmap = 0;
    m_mapId = kNoMap;
    m_viewPlayer = 255;
    m_fogTint = 0xFFFFFFFFu;
    m_rippleInterval = 40;
    m_previewTint = 0xB4FFFFFFu;
    m_displayOptions.fill(1);
    m_weather = true;
    m_scrollBlit = true;
    m_ownBuildingsTint = false;
    m_battleDrag = false;
    m_rectSelecting = false;
    m_viewClock = 0;
    m_lastTickClock = 0;
    m_centreColumn = m_centreRow = 0;
    SetSparklesIdle();
    // --- t6-effects ---
    ResetEffectsState();
    // --- end of t6-effects ---
    ClearRipples();
}

bool CLightningView::LoadData() {
    // 1. The settings; loading goes on with what was read.
    const bool result = LoadFromIni(kIsoFile, 0);
    // 2. The state boxes.
    CreateStateBoxes();
    // 3. The mouse map stays locked; a rectangle clipper for the drawing.
    LockMouseMap();
    if (!m_rectClipper)
        m_rectClipper = dod_GetRectClipper();
    // 4. and 5. Tiles (with their building names) and figures.
    RegisterBuildingTexts();
    LoadTiles();
    LoadFigures();
    // 6. The figures' iso aspect.
    if (m_tileSize[0] != 0)
        g_IsoAspect = float(m_tileSize[1] + 1) / float(m_tileSize[0]);
    // 7. The ripple field follows the screen (with the ripples).
    SizeRippleField();
    // 8. The draw target.
    CreateDrawTarget(m_displayOptions[kOptionOffscreen] != 0);
    InitDrawTarget(GetWidth(), GetHeight(), GetX(), GetY());
    // 9. The speech bubbles come with the figure clicks.
    // 10. The towns' attack-map offsets.
    LoadAttackMapOffsets();
    return result;
}

std::vector<std::string> CLightningView::ListDataFiles(const std::string& folder,
                                                       const std::string& extension) {
    std::vector<std::string> names;
    std::vector<uint8_t> list;
    if (ReadArchiveFile(folder + "files.lst", &list)) {
        // NUL-terminated names one after the other; the last may lack its NUL.
        size_t at = 0;
        while (at < list.size()) {
            size_t end = at;
            while (end < list.size() && list[end] != 0)
                ++end;
            if (end > at)
                names.push_back(folder + std::string(list.begin() + long(at), list.begin() + long(end)));
            at = end + 1;
        }
        return names;
    }
    CArchiveFileFind find;
    if (find.FindFile((folder + "*." + extension).c_str()))
        while (true) {
            const bool more = find.FindNextFile();
            names.push_back(find.GetFilePath());
            if (!more)
                break;
        }
    return names;
}

void CLightningView::LoadTiles() {
    for (const std::string& name : ListDataFiles(m_paths[kTilePath], m_paths[kTileFormat])) {
        std::vector<uint8_t> bytes;
        // A file that cannot be opened or is too short for its header is skipped.
        if (!ReadArchiveFile(name, &bytes) || bytes.size() < 8)
            continue;
        const uint16_t id = uint16_t(bytes[2] | bytes[3] << 8);
        const uint32_t category = ReadU32(bytes, 4);
        std::unique_ptr<CIsoAnim> tile = CreateIsoAnim(category, 0, true);
        if (!tile)
            continue;
        if (m_tiles.Get(id) != nullptr) {
            // The first file of an id stays.
            ReportMessage("Tile file " + name + " repeats tile id " + std::to_string(id) +
                          "; it is not loaded");
            continue;
        }
        CIsoAnim* stored = tile.get();
        if (!m_tiles.Add(std::move(tile), id))
            continue;
        if (!stored->LoadFile(name.c_str()))
            m_tiles.Remove(id, true);
    }
    m_tiles.FinishLoading();
}

void CLightningView::LoadAttackMapOffsets() {
    for (int town = 0; town < kTownCount; ++town) {
        m_attackOffsets[size_t(town)] = {0, 0};
        char name[300];
        std::snprintf(name, sizeof name, "%s/%u.%s", m_paths[kTownPath].c_str(),
                      unsigned(town | kAttackMapFlag), m_paths[kTownFormat].c_str());
        std::vector<uint8_t> bytes;
        if (!ReadArchiveFile(name, &bytes) || bytes.size() < 10)
            continue;
        const uint64_t cells = uint64_t(ReadU32(bytes, 2)) * ReadU32(bytes, 6);
        // The pair after the centre is read only when the file holds it whole.
        const uint64_t at = 18 + 8 * cells;
        if (cells > (uint64_t(1) << 40) || at + 8 > bytes.size())
            continue;
        m_attackOffsets[size_t(town)] = {int32_t(ReadU32(bytes, size_t(at))),
                                         int32_t(ReadU32(bytes, size_t(at + 4)))};
    }
}

// ---- the state boxes ----

void CLightningView::CreateStateBoxes() {
    const CPackedTexture* signs = g_NavMap ? g_NavMap->GetStateSigns() : nullptr;
    CGameScreen* screen = TheGameScreen();
    for (int k = 0; k < kTownStateBoxCount; ++k) {
        if (!m_stateBoxes[size_t(k)])
            m_stateBoxes[size_t(k)] = std::make_unique<CTownStateBox>(signs);
        CTownStateBox& box = *m_stateBoxes[size_t(k)];
        box.SetSigns(signs);
        box.SetTownState(kStateBoxStates[k]);
        box.SetVisible(false);
        if (screen && !m_stateBoxesAdded)
            screen->AddChildAt(&box, {});
    }
    m_stateBoxesAdded = screen != nullptr;
    PlaceStateBoxes();
}

void CLightningView::PlaceStateBoxes() {
    if (!m_stateBoxes[0])
        return;
    for (int k = 0; k < kTownStateBoxCount; ++k)
        m_stateBoxes[size_t(k)]->SetPosition(g_ScreenWidth - 52 - 39 * k, 30, 0);
}

void CLightningView::RemoveStateBoxes() {
    CGameScreen* screen = TheGameScreen();
    for (auto& box : m_stateBoxes) {
        if (box && m_stateBoxesAdded && screen)
            screen->RemoveChild(box.get());
        box.reset();
    }
    m_stateBoxesAdded = false;
}

void CLightningView::UpdateStateBoxes() {
    const int town = ShownTownIndex();
    if (town < 0)
        return;
    const uint32_t flags = g_Towns[town].m_stateFlags;
    for (auto& box : m_stateBoxes)
        if (box) {
            const bool show = (flags & uint32_t(box->GetTownState())) != 0;
            if (show != box->IsVisible())
                box->SetVisible(show);
        }
}

CTownStateBox* CLightningView::GetStateBox(int k) const { return m_stateBoxes[static_cast<size_t>(k)].get(); }

// ---- the seam ----

int CLightningView::ShownTownIndex() const {
    if (m_mapId < 0 || m_mapId == kSeaBattleMap)
        return -1;
    const int town = m_mapId & 0x7F;
    return town < kTownCount ? town : -1;
}

int CLightningView::ShownTown() const {
    const int town = ShownTownIndex();
    return town < 0 ? 255 : town;
}

int CLightningView::ShownMapId() const { return m_mapId < 0 ? 255 : m_mapId; }

void CLightningView::SetShown(bool shown) {
    SetVisible(shown);
    SetEnabled(shown);
}

void CLightningView::ScrollToOrigin() { ScrollTo(m_originColumn, m_originRow); }

void CLightningView::GetAttackMapOffset(int town, int32_t& column, int32_t& row) const {
    const auto& offset = m_attackOffsets[static_cast<size_t>(town & 0x7F) % m_attackOffsets.size()];
    column = offset[0];
    row = offset[1];
}

uint16_t CLightningView::GroundCategory(uint32_t cell) const { return CategoryAt(cell, 0); }

uint16_t CLightningView::ObjectCategory(uint32_t cell) const { return CategoryAt(cell, 1); }

uint16_t CLightningView::CategoryAt(uint32_t cell, int layer) const {
    if (m_grid.columns == 0)
        return 0;
    const TownCell* at = CellAt(cell % m_grid.columns, cell / m_grid.columns, layer);
    // (CellAt answers null beyond the last row.)
    const CIsoAnim* tile = at ? TileOf(*at) : nullptr;
    return tile ? static_cast<uint16_t>(tile->GetCategory()) : 0;
}

bool CLightningView::IsWalkableStep(int32_t x, int32_t y, uint8_t direction) const {
    // A diagonal up step along a wall is two cell steps, as the wall's tiles lie.
    int cx = x, cy = y;
    bool inside = StepSiegeCell(cx, cy, direction, GridWidth(), GridHeight());
    if (direction == iso::kUpRight || direction == iso::kUpLeft)
        inside = StepSiegeCell(cx, cy, direction, GridWidth(), GridHeight());
    if (!inside)
        return false;
    const uint16_t object = CategoryAt(uint32_t(cy) * m_grid.columns + uint32_t(cx), kObjectLayer);
    return object == kCategoryPortTower || object == kCategoryWall || object == kCategoryWallGate;
}

uint16_t CLightningView::GroundCategoryAt(int32_t x, int32_t y) const {
    uint32_t column = 0, row = 0;
    if (m_grid.Empty() || x < 0 || y < 0 || x >= m_pixelWidth || y >= m_pixelHeight)
        return 0;
    MapToCell(x, y, &column, &row);
    return CategoryAt(row * m_grid.columns + column, kGroundLayer);
}

bool CLightningView::FindObjectBaseCell(int32_t& column, int32_t& row) const {
    if (column < 0 || row < 0)
        return false;
    uint32_t c = uint32_t(column), r = uint32_t(row);
    if (FindObjectBaseCell(&c, &r, 1) == 0)
        return false;
    column = int32_t(c);
    row = int32_t(r);
    return true;
}

void CLightningView::SetTileOverlay(int row, int column, int done, int total, int burning) {
    const GridCellPos at = LotToGrid(row, column, m_attackColumn, m_attackRow);
    if (at.column < 0 || at.row < 0 || !m_grid.Contains(uint32_t(at.column), uint32_t(at.row)))
        return;
    const TownCell* cell = CellAt(uint32_t(at.column), uint32_t(at.row), kObjectLayer);
    CIsoAnim* tile = cell ? TileOf(*cell) : nullptr;
    if (!tile)
        return;
    // Wall gates take the cell itself, every other tile the cell's place on the screen.
    if (tile->GetCategory() == kCategoryWallGate) {
        tile->SetOverlay(uint16_t(done), uint16_t(total), at.column, at.row, burning != 0);
        return;
    }
    int32_t x = 0, y = 0;
    CellToScreen(at.column - m_originColumn, at.row - m_originRow, &x, &y);
    tile->SetOverlay(uint16_t(done), uint16_t(total), x, y, burning != 0);
}

void CLightningView::GetCurrentTooltipText(std::string* text) const {
    if (!text)
        return;
    const int32_t id = GetCurrentTooltipId();
    text->clear();
    if (id != kNoTooltip)
        FindStringText(id, text);
}

int32_t CLightningView::GetCurrentTooltipId() const {
    uint32_t column = 0, row = 0;
    const int layer = PickCell(m_mouse.x, m_mouse.y, &column, &row);
    const TownCell* cell = CellAt(column, row, layer);
    const CIsoAnim* tile = cell ? TileOf(*cell) : nullptr;
    if (!tile || tile->GetOverlayState() >= 2)
        return kNoTooltip;
    return kFirstBuildingText + int32_t(tile->GetCategory());
}
