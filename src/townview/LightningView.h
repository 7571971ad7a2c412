#pragma once
// The town view: the main area of the game screen while a town, a town's attack map or a sea
// battle is shown. It owns the map's grid, the loaded tiles, the draw target and the five town
// state boxes, reads its settings from "./scripts/iso.ini" and switches between maps. Until the
// tiles are drawn it paints its area in one plain colour with the shown town's name.
//
// It is the town view of the simulation's seam and of the battle views' ports, and the view
// the parchments redraw when they close.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/Drawable.h"
#include "2DLib/ParchmentBase.h"
#include "townview/IsoAnim.h"
#include "townview/TownViewPorts.h"
// --- t6-effects ---
#include "townview/ViewFigurePorts.h"
// --- end of t6-effects ---
// --- t7-ripples ---
#include "townview/WaterRippleField.h"
// --- end of t7-ripples ---

class CCreature;
class CClipRegion;
class CMemoryTexture;
class CPackedTexture;
class CTownStateBox;
class CViewDrawTarget;
namespace kvplat {
struct SndSample;
}

// The plain colour of the view's area (0xAARRGGBB) and the font of the town's name.
constexpr uint32_t kPlainTownViewColour = 0xFF4A6E3Au;
constexpr int32_t kTownViewNameFont = 5;

// Map ids: -1 none, 0..19 a town, town | 0x80 its attack map, 255 a sea battle.
constexpr int32_t kNoMap = -1;
constexpr int32_t kSeaBattleMap = 255;
// Ids below this are town maps; the rest attack and battle maps.
constexpr int32_t kFirstNonTownMap = 20;
constexpr int kTownStateBoxCount = 5;
constexpr int kSpawnClassCount = 5;
constexpr int kNodeClassCount = 6;
// The display options, in the order SetDisplayOptions takes them.
enum TownViewOption {
    kOptionBuildingAnims,
    kOptionShadows,
    kOptionOffscreen,
    kOptionSparkles,
    kOptionRipples,
    kOptionAmbientFigures
};
// Tooltip texts of the tile categories start here.
constexpr int32_t kFirstBuildingText = 30000;

// Height over width of a row pair ((tile height + 1) / tile width), which the figures use.
extern float g_IsoAspect;

// --- t1-grid ---
// The grid, its cells and the per-map lists; the draw targets.
#include <functional>

#include "pixmoor/device2d/core/TextureRecords.h"
#include "townview/TownGrid.h"
#include "townview/ViewDrawTarget.h"
// --- end of t1-grid ---

// --- t4-base ---
#include "townview/creatures/CreatureRegistry.h"
struct CreatureSliceLink;
// --- end of t4-base ---

// --- t4-walk ---
#include "townview/WalkerPool.h"
// --- end of t4-walk ---

// --- t2-draw ---
// The speech bubbles' texts.
#include "2DLib/TextLayout.h"
// --- end of t2-draw ---

class CLightningView : public CDrawable, public ILightningViewPort, public ITownViewRedraw {
public:
    // --- t1-view ---
    CLightningView();
    ~CLightningView() override;

    // CDrawable, in slot order.
    std::string GetClassName() const override;
    // Section "LIGHTNINGVIEW<index>": ten required strings, then the numbers, then the sound
    // lists; false at the first missing string.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    bool SetSize(int32_t width, int32_t height, int32_t depth) override;
    void SetSize3(const Point3& size) override;
    void Render(intptr_t target) override;
    void Draw(intptr_t target, Point3 origin) override;
    void AddDirtyToClip(Point3 origin) override;
    bool SetVisible(bool visible) override;
    void Tick() override;
    void GetCurrentTooltipText(std::string* text) const override;
    int32_t GetCurrentTooltipId() const override;

    // One-time loading from the game screen's set-up; the result of LoadFromIni.
    bool LoadData();
    // Back to the state after construction.
    void Reset();
    void ShowTownAttackMap(int town) override;
    // A water map of at least that pixel size for a sea battle; writes the map's size back.
    void CreateBattleMap(uint32_t* width, uint32_t* height);
    void CreateWaterGrid(uint32_t columns, uint32_t rows);
    void CreateDefaultGrid(uint32_t columns, uint32_t rows);
    // Leaves the current map without freeing the grid.
    void FreeMap();
    // Frees the grid and everything on it; the previous map id.
    int32_t FreeGrid();
    // Registers and places a figure (made from its type when none is given); null when none.
    CCreature* AddCreature(int32_t x, int32_t y, uint32_t type, uint32_t kind, uint8_t direction, uint16_t id,
                           CCreature* figure);
    // The removal listener of the figure registry.
    void OnCreatureRemoved(CCreature* figure);

    // Scrolls the view to its origin again after a change of size.
    void ScrollToOrigin();
    void RemoveFogClouds();
    void ClearRipples();
    // The game clock the view's own time counts from (after the options screen).
    void SetTimeBase(uint32_t gameClockMs) { m_timeBase = gameClockMs; }
    uint32_t GetTimeBase() const { return m_timeBase; }
    // Switches the tint of the player's own buildings (the game screen's own-buildings button).
    void ToggleOwnBuildingsTint() { m_ownBuildingsTint = !m_ownBuildingsTint; }
    bool IsOwnBuildingsTinted() const { return m_ownBuildingsTint; }
    // Whether a building to be placed follows the mouse.
    bool HasPlacementPreview() const { return m_previewTile != 0; }

    // Read access for the game screen, the minimap and tests.
    int32_t GetMapId() const { return m_mapId; }
    uint8_t GetViewPlayer() const { return m_viewPlayer; }
    int GetRegionGroup() const { return m_regionGroup; }
    int GetWinterLevel() const { return m_winterLevel; }
    CIsoAnimRegistry& GetTiles() { return m_tiles; }
    const CIsoAnimRegistry& GetTiles() const { return m_tiles; }
    CTownStateBox* GetStateBox(int k) const;
    uint8_t GetDisplayOption(int k) const { return m_displayOptions[static_cast<size_t>(k)]; }
    void SetDisplayOption(int k, uint8_t value) { m_displayOptions[static_cast<size_t>(k)] = value; }
    bool IsFogRunning() const { return m_fogRunning; }
    const std::string& GetIniString(int k) const { return m_paths[static_cast<size_t>(k)]; }
    int32_t GetSeaBattleShaderCnt() const { return m_seaBattleShaderCnt; }
    int32_t GetMaxCreatureStripHeight() const { return m_maxCreatureStripHeight; }
    int32_t GetShadowClipCorrect() const { return m_shadowClipCorrect; }
    uint32_t GetSiteColor() const { return static_cast<uint32_t>(m_siteColor); }
    // The data files of a folder: those its "files.lst" names (names that cannot be opened
    // are skipped by the loaders), else every file with the extension, in sorted order.
    static std::vector<std::string> ListDataFiles(const std::string& folder, const std::string& extension);
    // The fog chance of a town map by the world's month (1..12), drawn from the UI's random
    // numbers; true when fog is to start.
    static bool RollFog(int month, bool plague);
    // How often a map was loaded (ShowMap, ShowTownAttackMap) since construction.
    uint32_t GetMapLoadCount() const { return m_mapLoads; }
    // The last mouse point the view was given.
    Point3 GetMousePoint() const { return m_mouse; }

    // The centre cell of the shown map (its grid file's), set by LoadMapFiles.
    int32_t m_centreColumn = 0;
    int32_t m_centreRow = 0;

    // --- the seam and the ports ---
    bool Exists() const override { return true; }
    // The town of the shown map (its attack map too), 255 for none.
    int ShownTown() const override;
    bool IsShown() const override { return IsVisible(); }
    void SetShown(bool shown) override;
    // Shows a town's map (0..19); the only entry for towns.
    void ShowMap(int map, bool force, bool music) override;
    void Redraw() override { InvalidateView(true); }
    int ShownMapId() const override;
    void InvalidateView(bool redraw) override;
    void SetTileOverlay(int row, int column, int done, int total, int burning) override;
    void CreateBattleMap(int32_t width, int32_t height) override;
    bool FindObjectBaseCell(int32_t& column, int32_t& row) const override;
    void GetAttackMapOffset(int town, int32_t& column, int32_t& row) const override;
    uint16_t GroundCategory(uint32_t cell) const override;
    uint16_t ObjectCategory(uint32_t cell) const override;
    uint32_t ViewClock() const override { return m_viewClock; }
    bool IsWalkableStep(int32_t x, int32_t y, uint8_t direction) const override;
    uint16_t GroundCategoryAt(int32_t x, int32_t y) const override;

    // A loaded tile of the category: a random one for water, key % count for categories 23
    // and 25, else the first at or above minIndex; 0 for none.
    uint16_t FindTile(uint32_t category, uint32_t key, uint16_t minIndex);

    // --- operations of later parts of the view: empty until they are built ---
    void PlaceTile(int row, int column, int category, uint32_t key, uint8_t flags) override;
    void SetBuildPreview(uint16_t tile);
    void PostBuildCommand();
    void SetWinterLevel(int level) override;
    void SetGhostTiles(const std::vector<GhostTile>& tiles) override;
    void StartFog();
    void StopFog();
    void UpdateFog();
    void UpdateChurchBells();
    void ReleaseChurchBell();
    void RebuildSiteOverlay();
    void UpdatePreviewTint();
    void UpdateRectSelection();
    void ToggleOwnBuildingsView();
    void CenterOnNextOwnShip();
    void ScrollBlit();
    void OrderBattleShipsToMouse();
    void StepRipples();
    void SpawnOfficial();
    void UpdateWalkers();
    void UpdateGlitterAndFish();
    void TickVisibleTiles();
    void StepPortTowerMarkers();
    void StartBuildingSounds();
    void UpdateCreatures();
    void UpdateSpeechBubbles();
    void AnimateHarbourOrBattle();
    void UpdateSparkles();
    void OpenTownTrade();
    void SpawnBirds();
    void SpawnAnimals();
    void PopulateTown();
    void SetSparklesIdle();
    void SelectBattleShips();
    void PrefetchEffectTextures();
    void RemoveAmbientFigures();
    void RemoveAllCreatures();
    void ResetBuildingSounds();
    void RecomputeBuildingSoundChannels();
    void DetachSpeechBubbles();
    void OnFigureClick(uint16_t figure);
    void StartRectSelection(const Point3& point);
    bool EndRectSelection(const Point3& point);
    void MarkOwner(uint32_t column, uint32_t row, uint16_t tile, uint8_t owner);
    // --- end of t1-view ---

    // --- t2-kinds ---
    // A ghost tile as the view keeps it: its grid cell and the loaded tile it shows (0: none).
    struct PlacedGhost {
        int32_t column = 0;
        int32_t row = 0;
        uint16_t tile = 0;
        bool operator==(const PlacedGhost&) const = default;
    };
    const std::vector<PlacedGhost>& GetGhostTiles() const { return m_ghostTiles; }
    // PlaceTile with its result: false for a cell outside the grid, and for a shared category
    // without a loaded tile matching the key.
    bool PlaceLotTile(int row, int column, int category, uint32_t key, uint8_t owner);
    // The three pieces of a gate from a lot cell along the direction; the last one's result.
    bool PlaceWallGate(int row, int column, uint32_t direction);
    // The building sound of a tile ticked this frame at a screen position.
    void RequestBuildingSound(int32_t x, int32_t y, uint32_t category);
    // --- end of t2-kinds ---

    // --- t5-walls ---
    // One piece of a gate preview: its grid cell and the loaded tile it shows (0: none). On
    // input the first record holds the gate's cell and, in the tile field, its direction.
    struct WallPieceRecord {
        int32_t x = 0;
        int32_t y = 0;
        uint16_t tileId = 0;
    };
    // The three pieces of a gate, two cells apart along its direction, with their tiles.
    void FillWallGatePieces(WallPieceRecord (&entry)[3]);
    // FindTile's rule for towers, walls and gates: the key in the shown region group.
    uint16_t FindWallTile(uint32_t category, uint32_t key, uint16_t minIndex) const;
    // --- end of t5-walls ---

    // --- t2-draw ---
    // A tile strip or figure slice drawn after the visible rows: its screen position, where y
    // is the depth key (the screen y of the cell row it stands on), the cell, the tile and
    // strip (tile 0: none) and the figure and slice (figure 0: none).
    struct DepthStrip {
        int32_t x;
        int32_t y;
        const TownCell* cell;
        uint16_t tile;
        uint16_t figure;
        uint8_t strip;
        uint8_t slice;
    };
    // A speech bubble over a figure (the figure clicks fill them): its text, its map rectangle
    // and whether it is shown.
    struct SpeechBubble {
        bool inUse = false;
        CTextLayout text;
        int32_t x = 0;
        int32_t y = 0;
        int32_t w = 0;
        int32_t h = 0;
        uint16_t figure = 0;
    };
    static constexpr int kSpeechBubbleCount = 4;

    // The passes of a frame, in the order Draw runs them.
    void DrawGroundPass();
    void DrawSiteOverlay();
    void DrawShadowPass();
    void DrawObjectPass();
    void DrawSortedStrips();
    void DrawFogPass();
    // The view's rectangle joins the frame's dirty region.
    void InvalidateWholeView();
    // Adds the outline of a rectangle (inclusive corners) to the dirty region.
    static void InvalidateRectOutline(const DodRect& rect);

    // The depth strip list as the last pass left it.
    const DepthStrip* GetDepthStrips() const { return m_depthStrips.data(); }
    size_t GetDepthStripCount() const { return m_depthCount; }
    size_t GetDepthStripCapacity() const { return m_depthStrips.size(); }
    // The layer and cell the running pass is at (null between passes).
    int GetCurrentLayer() const { return m_currentLayer; }
    const TownCell* GetCurrentCell() const { return m_currentCell; }
    bool IsScrollBlitAllowed() const { return m_scrollBlit; }

    // A figure's slice and its shadow. The figures are not on the map yet: until they are, a
    // stand-in (the tests') draws them, and without one nothing is drawn.
    void DrawFigureSlice(uint16_t figure, uint8_t slice);
    void DrawFigureShadow(uint16_t figure, uint8_t slice);
    using FigureStandIn = std::function<void(uint16_t figure, uint8_t slice, bool shadow)>;
    void SetFigureStandIn(FigureStandIn standIn) { m_figureStandIn = std::move(standIn); }

    std::array<SpeechBubble, kSpeechBubbleCount> m_speechBubbles;
    // One byte per cell, set on the cells allowed for the selected building; empty for none.
    std::vector<uint8_t> m_siteOverlay;
    // The fog weather's texture (none without fog).
    CMemoryTexture* m_fogTexture = nullptr;
    // The rectangle selection: its state (above 1 while dragged) and the dragged rectangle in
    // map pixels, with the one drawn the frame before.
    int32_t m_rectSelectState = 0;
    DodRect m_selectRect{};
    DodRect m_prevSelectRect{};
    // --- end of t2-draw ---

    // --- t1-grid ---
    friend class TownViewGridAccess;  // tests set the INI values directly
    // Map files (grid, spawn, nodes) of the current map id; also centres the view.
    bool LoadMapFiles();
    // One class of a node file of another map; count 0 and no paths when missing.
    void LoadNodePaths(uint8_t town, uint32_t nodeClass, uint32_t* count, std::vector<NodePath>* paths) const;
    std::vector<NodePath> LoadNodePaths(int map, int nodeClass) const override;
    std::vector<uint32_t> LoadSpawnCells(int town, int spawnClass) const override;
    void LoadShaderTexture();
    bool SetCellTile(uint32_t column, uint32_t row, uint16_t tile);
    void WriteFootprint(uint32_t column, uint32_t row, uint16_t tile, int layer);
    void ClearFootprint(uint32_t column, uint32_t row, uint16_t tile, int layer, uint16_t replacement);
    void RecountOverdraw(const TileRect& strip, uint32_t column, uint32_t row, int layer);
    bool FillArea(uint32_t column, uint32_t row, uint32_t w, uint32_t h, int layer, uint16_t fill,
                  uint16_t fillCut);
    // Moves a cell to its tile's front cell; the footprint width, 0 on an empty cell.
    uint32_t FindObjectBaseCell(uint32_t* column, uint32_t* row, int layer) const;

    bool StepCell(uint32_t* column, uint32_t* row, uint8_t direction) const;
    void CellToMap(uint32_t column, uint32_t row, int32_t* x, int32_t* y) const;
    bool MapToCell(int32_t x, int32_t y, uint32_t* column, uint32_t* row) const;
    void CellToScreen(int32_t column, int32_t row, int32_t* x, int32_t* y) const;
    bool ScrollTo(int32_t column, int32_t row);
    void ScrollStep(uint8_t direction);
    void CenterOnCell(int32_t column, int32_t row);
    // The arrow-key and screen-edge scrolling of the tick.
    void ScrollByKeysAndEdge();
    // The pixel scroll offsets from the origin.
    void RecomputeScrollOffsets();
    int PickCell(int32_t x, int32_t y, uint32_t* column, uint32_t* row) const;
    bool PickObject(int32_t x, int32_t y, uint32_t* column, uint32_t* row, uint16_t* id) const;
    bool IsOpaquePixel(CMemoryTexture* texture, int32_t x, int32_t y) const;
    bool IsCellWalkable(uint32_t column, uint32_t row, uint16_t id) const;
    bool IsCellWalkable(uint32_t cell, uint32_t ignore) const override;
    bool ChooseWalkDirection(uint32_t* column, uint32_t* row, uint8_t* direction, uint16_t* id) const;
    int32_t GetVisibleColumns() const;
    int32_t GetVisibleRows() const;
    int32_t GridWidth() const override { return static_cast<int32_t>(m_grid.columns); }
    int32_t GridHeight() const override { return static_cast<int32_t>(m_grid.rows); }
    iso::Grid CellGrid() const override;
    // The cell of a layer, null outside the grid or without layers.
    TownCell* CellAt(uint32_t column, uint32_t row, int layer);
    const TownCell* CellAt(uint32_t column, uint32_t row, int layer) const;
    // The tile a cell names, null for an empty cell or an id with no tile.
    CIsoAnim* TileOf(const TownCell& cell) const;
    // Frees the layers, the spawn lists and the node paths.
    void FreeGridData();
    // The strip a cell draws of its tile: kNoStrip for none, also for a strip the tile lacks.
    static uint8_t DrawnStrip(const TownCell& cell, const CIsoAnim* tile);
    // The figure under a screen point, with the figures' own frame and pixel test.
    using FigureHitTest = std::function<bool(uint16_t figure, uint8_t slice, int32_t x, int32_t y)>;
    bool PickObjectWith(int32_t x, int32_t y, uint32_t* column, uint32_t* row, uint16_t* id,
                        const FigureHitTest& hitTest) const;
    // "%s/%u.%s" of TownPath, a map id and the extension of one of the INI strings.
    std::string MapFileName(int32_t mapId, int extensionKey, char separator = '/') const;
    // Calls f (column, row, i, j) for the cells of a w x h footprint inside the grid, walked
    // from its front cell; whether the last step stayed inside the grid.
    template <class F>
    bool ForEachFootprintCell(uint32_t column, uint32_t row, uint32_t w, uint32_t h, F&& f) const;
    void InvalidateTilePicture(CIsoAnim* tile, uint32_t column, uint32_t row);
    static std::vector<IsoRect> StripRectsOf(const CIsoAnim* tile);
    // Whether the point hits the object-layer tile strip drawn from the cell.
    bool HitsTileAt(uint32_t column, uint32_t row, int32_t x, int32_t y) const;

    // The draw target: made by LoadData, re-initialised by SetSize.
    void CreateDrawTarget(bool offscreen);
    void DeleteDrawTarget();
    void InitDrawTarget(int32_t width, int32_t height, int32_t x, int32_t y);
    void ResetDrawTarget();
    void InvalidateDrawTarget();
    // The mouse map, locked for reading from LoadData to Reset.
    void LockMouseMap();
    void UnlockMouseMap();
    // --- end of t1-grid ---

private:
    // --- t1-view ---
    // The ten strings of the INI section.
    enum IniString {
        kTilePath,
        kTileFormat,
        kShaderFormat,
        kCreaturePath,
        kCreatureFormat,
        kSpawnFormat,
        kNodesFormat,
        kTownFormat,
        kTownPath,
        kSampleTile
    };
    void LoadTiles();
    void LoadFigures();
    void LoadAttackMapOffsets();
    void LoadSoundLists() const;
    void CreateStateBoxes();
    void PlaceStateBoxes();
    void RemoveStateBoxes();
    uint16_t CategoryAt(uint32_t cell, int layer) const;
    bool IsAttackMapShown() const;
    // Three empty layers, every ground cell a loaded tile of the category.
    void MakeGrid(uint32_t columns, uint32_t rows, uint32_t groundCategory);
    // The click dispatch of a button going up inside the view.
    void DispatchClick(const Point3& point, int32_t event);
    // The harbour traffic follows the shown map (255 none).
    static void SetHarbourTown(int map);
    void UpdateStateBoxes();
    void UpdateBuildingSoundFlag();
    void ChooseFog();
    // The town of the shown map, or -1 when none (a sea battle).
    int ShownTownIndex() const;

    int32_t m_mapId = kNoMap;
    uint8_t m_viewPlayer = 255;
    int m_regionGroup = 0;
    std::array<std::array<int32_t, 2>, 20> m_attackOffsets{};
    std::array<std::string, 10> m_paths;
    // Numbers of the INI section.
    int32_t m_seaBattleShaderCnt = 0;
    int32_t m_shadowClipCorrect = 0;
    int32_t m_fogTexBase = 0;
    int32_t m_fogTexCnt = 0;
    int32_t m_maxCreatureStripHeight = 0;
    int32_t m_waterSparkleTexId = 0;
    int32_t m_siteColor = 0;
    int32_t m_gebaeudeSoundListBase = 0;
    int32_t m_soundsProGebaeude = 0;
    int32_t m_gebaeudeMinDist = 0;
    int32_t m_panDist = 0;
    int32_t m_volDist = 0;
    int32_t m_gebaeudeTypLockTime = 0;
    int32_t m_gebaeudeKanalLockTime = 0;
    int32_t m_buildingCollapseList = 0;
    int32_t m_shipSelSoundId = 0;
    int32_t m_shipInOutSoundList = 0;
    int32_t m_churchSoundList = 0;

    CIsoAnimRegistry m_tiles;
    CMemoryTexture* m_sampleTile = nullptr;
    const CPackedTexture* m_waterSparkleTexture = nullptr;
    CClipRegion* m_rectClipper = nullptr;
    std::array<std::unique_ptr<CTownStateBox>, kTownStateBoxCount> m_stateBoxes;
    bool m_stateBoxesAdded = false;
    Point3 m_mouse{};
    bool m_drawing = false;
    uint32_t m_mapLoads = 0;

    // Building, shadows, offscreen target (and weather), sparkles, ripples, ambient figures.
    std::array<uint8_t, 6> m_displayOptions{};
    bool m_weather = false;
    bool m_ownBuildingsTint = false;
    bool m_fogRunning = false;
    uint32_t m_fogTint = 0xFFFFFFFFu;
    uint32_t m_rippleInterval = 40;
    uint32_t m_previewTint = 0xB4FFFFFFu;
    uint16_t m_previewTile = 0;
    int m_winterLevel = 0;
    bool m_reducedSoundChannels = false;
    bool m_battleDrag = false;
    bool m_rectSelecting = false;
    uint32_t m_timeBase = 0;
    uint32_t m_viewClock = 0;
    uint32_t m_lastTickClock = 0;
    // --- end of t1-view ---

    // --- t2-kinds ---
    // The ghost tiles of wall sites, drawn over the object layer.
    std::vector<PlacedGhost> m_ghostTiles;
    // The build preview's cell relative to the origin.
    int32_t m_previewColumn = 0;
    int32_t m_previewRow = 0;
    // --- end of t2-kinds ---

    // --- t2-draw ---
    // A row of cells as the passes walk it: the grid row, the screen y of its cells, and the
    // grid column and screen x of its first cell.
    struct RowWalk {
        int32_t row = 0;
        int32_t y = 0;
        int32_t column = 0;
        int32_t x = 0;
    };
    // Row r of the visible grid (0 the origin row, negative above it).
    RowWalk VisibleRow(int32_t r) const;
    // The drawing's lists and overlays back to none (the view's reset).
    void ResetDrawState();
    // The running pass is at a cell of the current layer (also for the tiles' owner test).
    void EnterCell(const TownCell* cell);
    // Whether the tile size and down vector let the passes walk rows and cells (settings read).
    bool HasRowGeometry() const { return m_tileSize[0] > 0 && m_downVector[1] > 0; }
    // Calls f (column, x) for the cells of a row inside the grid, left to right, while x lies
    // left of the limit.
    template <class F> void ForEachRowCell(const RowWalk& row, int32_t right, F&& f) const;
    // One row of a layer's tile strips (ground into the draw target, objects on the screen,
    // through the fog masks); figures on the object layer.
    enum class StripMode { kGround, kObject, kMasked };
    void DrawRowStrips(const RowWalk& row, StripMode mode, uint32_t shade);
    // The tall strips standing 2, 4, ... rows below the cells of a row, by their overdraw.
    void CollectTallStrips(const RowWalk& row, int layer);
    // The object layer's visible rows, then the rows just below the view with their tall strips
    // collected; the index of the first row not walked.
    int32_t DrawViewRows(StripMode mode, uint32_t shade);
    void DrawCollectedStrips(StripMode mode);
    // Inserts after the last entry whose depth key is not larger.
    void InsertDepthStrip(const DepthStrip& entry);
    void MergeFigureStrip(int32_t x, int32_t y, const TownCell* cell, uint16_t figure, uint8_t slice);
    void DrawFigureChain(const TownCell* figureCell, uint32_t shade);
    void DrawGhostTiles();
    void DrawSpeechBubbles(intptr_t target);
    void DrawRectSelection();
    void DrawBuildPreview();
    void TickCell(int32_t column, int32_t row, int32_t x, int32_t y, bool anyStrip);
    // The scroll blit's repair of what does not move with the map.
    void InvalidateFixedOverlays(int32_t sx, int32_t sy);
    // Drawing of the figures and effects that come with their parts; nothing yet.
    void DrawSparkles();
    void DrawShipsAndRipples();
    void DrawOverlayFigures();
    void DrawBirdShadows();
    void DrawShipLabelsBirdsAndOverlays();
    void DrawMarkersAndBattleEffects();
    void DrawFogCloud(int32_t band, int32_t cloud);
    void ScrollRipples(int32_t sx, int32_t sy);

    std::vector<DepthStrip> m_depthStrips;
    size_t m_depthCount = 0;
    int m_currentLayer = kGroundLayer;
    const TownCell* m_currentCell = nullptr;
    FigureStandIn m_figureStandIn;
    // The build preview's last drawn place, for the next frame's invalidation.
    bool m_previewDrawn = false;
    int32_t m_previewDrawnX = 0;
    int32_t m_previewDrawnY = 0;
    // --- end of t2-draw ---

public:
    // --- t1-grid ---
    TownGrid m_grid;
    int32_t m_pixelWidth = 0;
    int32_t m_pixelHeight = 0;
    // The shown attack map's offset inside its town's map.
    int32_t m_attackColumn = 0;
    int32_t m_attackRow = 0;
    // The tile size (TileSize) and down vector (DownVector), three values each.
    std::array<int32_t, 3> m_tileSize{};
    std::array<int32_t, 3> m_downVector{};
    int32_t m_scrollDelay = 0;
    int32_t m_detectBitmap = 0;
    int32_t m_originColumn = 0;
    int32_t m_originRow = 0;
    int32_t m_prevOriginColumn = 0;
    int32_t m_prevOriginRow = 0;
    int32_t m_scrollX = 0;
    int32_t m_scrollY = 0;
    uint32_t m_nextScrollTime = 0;
    bool m_scrollBlit = true;
    SpawnLists m_spawnCells;
    NodeClassLists m_nodePaths;
    // One free byte per path of node class 4 (the fishing boat's).
    std::vector<uint8_t> m_fishingPathFree;
    CMemoryTexture* m_mouseMap = nullptr;
    bool m_mouseMapLocked = false;
    TextureLockRecord m_mouseMapPixels{};
    bool m_mouseMapRegistered = false;  // registered by the view, released with the unlock
    CMemoryTexture* m_shaderTexture = nullptr;
    CViewDrawTarget* m_drawTarget = nullptr;
    bool m_minimapRefresh = false;
    // --- end of t1-grid ---

    // --- t4-base ---
    // The figures on the view, by id; the cells' painter lists of the figure layer.
    CCreatureRegistry& GetCreatures() { return m_creatures; }
    const CCreatureRegistry& GetCreatures() const { return m_creatures; }
    // The figure of an id, null when the registry holds none.
    CCreature* GetCreature(uint32_t id) const;
    // (figure, slice) into the list of a figure-layer cell, behind every entry of equal or
    // lower depth; out of it again (nothing when it is not there). Cells outside the grid are
    // passed over; entries naming a figure the registry no longer holds are forgotten.
    void LinkCreatureSlice(uint32_t column, uint32_t row, uint16_t id, uint8_t slice);
    void UnlinkCreatureSlice(uint32_t column, uint32_t row, uint16_t id, uint8_t slice);
    // --- end of t4-base ---

    // --- t5-prod ---
    // A fishing boat sent out from a fisherman's house at a map position; none while the view
    // has no fishing boats.
    CCreature* SpawnFishingBoat(int32_t mapX, int32_t mapY);
    // --- end of t5-prod ---

    // --- t4-walk ---
    // Whether a figure other than ownId stands in the cell's figure list.
    bool HoldsOtherFigure(uint32_t column, uint32_t row, uint16_t ownId) const;
    // The shown town's lot-map byte of a grid cell (0 off the lot map or on no town map).
    uint8_t LotMapByte(uint32_t column, uint32_t row) const;
    // Whether a map point lies more than margin pixels outside the visible view.
    bool IsOutsideView(int32_t x, int32_t y, int32_t margin) const;
    // The shown town's siege: whether it is active, and the path index its walkers leave by.
    bool IsShownSiegeActive() const;
    int ShownSiegeExitPath() const;
    // The bottom point of a cell (16.16), where new walkers stand.
    void CellBottomPoint(uint32_t column, uint32_t row, int32_t* x, int32_t* y) const;

    // The walker pools (beggars, poor, wealthy, rich) and the children.
    const WalkerPool& GetWalkerPool(int k) const { return m_walkerPools[static_cast<size_t>(k)]; }
    const std::vector<uint16_t>& GetChildren() const { return m_children; }
    uint32_t GetOfficialTimer() const { return m_officialTimer; }
    void SetOfficialTimer(uint32_t clock) { m_officialTimer = clock; }
    uint32_t GetNextStreamTick() const { return m_nextStreamTick; }
    // The map has spawn points of class 1.
    bool AreWalkersEnabled() const { return !m_spawnCells[1].empty(); }

    bool PickSpawnCell(uint32_t* column, uint32_t* row, bool onLotCells, bool offScreen) const;
    uint32_t GetChildrenTarget() const;
    void SyncWallDefenders(bool removeExtra);
    void SpawnFixedWalkers();
    void ActivatePendingWalkers() override;
    void RemoveWalkers() override;
    void RemoveFromWalkerPool(int pool, uint16_t index);
    void RemoveChild(uint16_t index);
    void FreeWalkerPools();
    // An arriving citizen reached the town's lots: it joins the active part of its pool.
    void OnWalkerArrived(CCreature& figure);
    // A removed figure leaves its pool or the children's list.
    void ForgetWalker(uint16_t id, uint32_t type);
    // The stream run-ahead of PopulateTown; the passes it took (tests).
    uint32_t RunStreamsAhead();
    // --- end of t4-walk ---

    // --- t3-click ---
    // A click on the tile of a cell in a layer (event -2 left, -3 right): the building's side
    // page, page, dialog or window, or the trading; see LightningViewClicks.cpp.
    void OnBuildingClick(uint32_t column, uint32_t row, int layer, int32_t event);

    // The build preview: the tile, its grid cell and tint, and whether the objects are shaded.
    uint16_t GetPreviewTile() const { return m_previewTile; }
    uint32_t GetPreviewTint() const { return m_previewTint; }
    int32_t GetPreviewColumn() const { return m_previewColumn; }
    int32_t GetPreviewRow() const { return m_previewRow; }
    bool IsObjectShading() const { return m_objectShading; }

    // Sounds. A slot: its map position, the squared distance of a pending ambience request,
    // the playing sample (null while only pending), the clock at which it may be freed, the
    // sound (ambience: the category; one-shot and special: the sound id; harbour: the index)
    // and whether it is in use.
    struct SoundSlot {
        int32_t x = 0;
        int32_t y = 0;
        uint64_t nearest = 0;
        kvplat::SndSample* sample = nullptr;
        uint32_t endTime = 0;
        uint16_t sound = 0;
        uint8_t active = 0;
    };
    static constexpr int kAmbienceChannels = 4;
    static constexpr int kFirstOneShotSlot = 4;
    static constexpr int kFirstHarbourSlot = 14;
    static constexpr int kSoundSlotCount = 17;
    static constexpr int kSpecialSlotCount = 4;
    // Sound ids that play as special sounds (full volume, centre, one copy at a time).
    static constexpr uint16_t kFirstSpecialSound = 60060;
    static constexpr uint16_t kLastSpecialSound = 60999;

    // Pan 0..127 and volume 0..127 of a map point by its distance to the view's centre.
    void GetPanVolume(int32_t x, int32_t y, uint8_t* pan, uint8_t* volume) const;
    // A one-shot sound at a map point; false only when every one-shot slot is busy (true also
    // when nothing plays: silent or no sample).
    bool PlaySoundAt(int32_t x, int32_t y, uint16_t id);
    // The seam's form: 1 for true, 0 for false.
    uint32_t PlaySoundAt(uint32_t sound, int32_t x, int32_t y) override;
    bool PlaySpecialSound(uint16_t id);
    void StopSpecialSound(uint16_t id);
    // A ship entering or leaving the harbour: list ShipInOutSoundList + index.
    void PlayHarbourSound(int32_t x, int32_t y, int index) override;
    // A building collapses at a map point: a random collapse sound once, and the fire sounds
    // at that point end.
    void PlayCollapseSound(int32_t x, int32_t y);
    // Frees finished slots and re-pans the playing ones after a scroll.
    void UpdateViewSounds();
    // Lock times, slots and special slots back to zero.
    void ResetSoundState();
    const SoundSlot& GetSoundSlot(int k) const { return m_soundSlots[static_cast<size_t>(k)]; }
    const SoundSlot& GetSpecialSlot(int k) const { return m_specialSlots[static_cast<size_t>(k)]; }
    uint32_t GetSoundLockTime(uint32_t category) const {
        return category < m_soundLocks.size() ? m_soundLocks[category] : 0;
    }
    bool HasReducedSoundChannels() const { return m_reducedSoundChannels; }
    // --- end of t3-click ---

    // --- t6-effects ---
    // Effects, display options, map decoration, figure clicks, speech bubbles, the ship
    // selection and the ambience (fog, bells, scenery figures). See LightningViewEffects.cpp,
    // LightningViewOptions.cpp, LightningViewSpeech.cpp, LightningViewShips.cpp and
    // LightningViewAmbience.cpp.

    // A building torn down at a lot cell of the town (the attack-map offset is added here).
    void DemolishBuilding(int row, int column) override;
    // Islands (category 18, with their companion ground tiles) and rocks (19) of a sea-battle
    // map, at a grid cell with a footprint of width x height.
    void PlaceIslandTile(int column, int row, int width, int height) override;
    void PlaceRockTile(int column, int row, int width, int height) override;
    // A sea battle's move order for the selected ships to a point of the view.
    void MoveShipsToViewPoint(int32_t x, int32_t y);
    // A disturbance of the ripple field at a map point; nothing with the ripples off.
    void MakeRipple(int32_t x, int32_t y) override;
    // The six display options (building animations, shadows, offscreen background and fog
    // weather, sparkles, ripples and fog clouds, ambient figures).
    void SetDisplayOptions(uint8_t o0, uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4, uint8_t o5);
    void ApplyDisplayOptions(const uint8_t options[6]);
    // The options of a detail level (0 low, 1 medium, 2 high; others as high).
    static std::array<uint8_t, 6> DetailLevelOptions(int level);

    // The water ripple field the view drives (null: none). The view does not own it.
    void SetRippleField(IWaterRippleField* field) { m_rippleField = field; }
    IWaterRippleField* GetRippleField() const { return m_rippleField; }
    // The ripple step's interval in milliseconds (the ships' wakes).
    uint32_t GetRippleInterval() const { return m_rippleInterval; }

    // The twenty water sparkles.
    struct Sparkle {
        int32_t x = 0;
        int32_t y = 0;
        uint32_t next = 0;
        uint8_t frame = 255;
    };
    static constexpr int kSparkleCount = 20;
    void ResetSparkles();
    void InvalidateSparkle(int index);
    const Sparkle& GetSparkle(int index) const { return m_sparkles[size_t(index)]; }

    // The overlay list: figures not linked into the grid cells (fish, effects with bit 0x40),
    // drawn whole after the ground and the water and before the buildings. At most 254 (a count
    // of 255 switches the list off); a figure that finds it full is not entered, so not drawn.
    bool AddOverlayFigure(CCreature* figure);
    void RemoveOverlayFigure(CCreature* figure);
    size_t GetOverlayFigureCount() const { return m_overlayCount == 255 ? 0 : m_overlayCount; }
    // The same list under the name the figure kinds use for it.
    bool AddUnlinkedFigure(CCreature* figure) { return AddOverlayFigure(figure); }
    void RemoveUnlinkedFigure(CCreature* figure) { RemoveOverlayFigure(figure); }

    // A random map point outside the view widened by the margins; false when the map offers
    // none (the figure is then not placed).
    bool RandomPointAwayFromView(int32_t marginX, int32_t marginY, int32_t* x, int32_t* y);

    // The ship figures of the view (figure ids, in the order they were added). The ship kind
    // adds itself when placed and leaves when removed.
    void AddShipFigure(uint16_t id);
    void RemoveShipFigure(uint16_t id);
    const std::vector<uint16_t>& GetShipFigures() const { return m_shipFigures; }
    // The ship side of a figure (null for other kinds).
    static IShipFigure* AsShip(CCreature* figure);

    // A figure was clicked: event -2 left, -3 right.
    void OnCreatureClick(uint16_t id, int32_t event);
    // The remarks of a citizen of class 0 poor, 1 wealthy, 2 rich, and of a defender.
    void CitizenSpeech(uint8_t speakerClass, uint16_t id);
    void SoldierSpeech(uint16_t id);
    // A bubble over a figure; false when the figure already has one (or does not exist).
    bool ShowSpeechBubble(const std::string& text, uint16_t id);
    void PlaceSpeechBubble(int bubble, const int32_t position[2]);
    void InvalidateSpeechBubble(int bubble);
    // The drag of a ship-selection rectangle: its end point from a screen point, then the
    // selection of the own ships the rectangle meets.
    void UpdateDragRect(int32_t x, int32_t y);
    void SelectShipsInRect();
    // A drag farther than this from its start (x or y) is a rectangle.
    static constexpr int32_t kDragThreshold = 4;

    // The scenery figures: birds (lowest first), forest and town animals, and the fish count.
    static constexpr int kBirdCount = 20;
    static constexpr int kForestAnimalCount = 20;
    static constexpr int kTownAnimalCount = 10;
    const std::array<uint16_t, kBirdCount>& GetBirds() const { return m_birds; }
    const std::array<uint16_t, kForestAnimalCount>& GetForestAnimals() const { return m_forestAnimals; }
    const std::array<uint16_t, kTownAnimalCount>& GetTownAnimals() const { return m_townAnimals; }
    uint32_t GetFishCount() const { return m_fishCount; }
    // The fish limit of the shown map (the town's fishing trade).
    uint32_t FishLimit() const;
    // One fish attempt and one glitter attempt of the frame.
    void SpawnFish();
    void SpawnGlitter();
    // A removed bird, animal or fish leaves its slot or count; a bird or animal is replaced
    // while the ambient figures are on.
    void ForgetAmbientFigure(uint16_t id, uint32_t type);

    // Fog: its tint and the 100 fog clouds (20 bands of 5).
    uint32_t GetFogTint() const { return m_fogTint; }
    static constexpr int kFogBands = 20;
    static constexpr int kFogCloudsPerBand = 5;
    uint16_t GetFogCloud(int band, int k) const { return m_fogClouds[size_t(band * kFogCloudsPerBand + k)]; }

    // The church bells: strokes still to come, and the hour and half hour last marked.
    int GetPendingStrokes() const { return m_bellStrokes; }
    uint8_t GetLastHourStruck() const { return m_lastHourStruck; }
    uint8_t GetLastHalfHourRung() const { return m_lastHalfHourRung; }
    // --- end of t6-effects ---

    // --- t7-ripples ---
    // The view's own ripple field (installed as its ripple field at construction).
    CWaterRippleField& GetWaterRipples() { return m_waterRipples; }
    const CWaterRippleField& GetWaterRipples() const { return m_waterRipples; }
    // The field follows the screen's size while the ripples option is on.
    void SizeRippleField();
    // The minimap is drawn anew from the shown map (its changed flag is answered).
    void RebuildMinimap();
    // --- end of t7-ripples ---

    // --- t8-soldiers ---
    // The siege fields of a soldier, machine, shot or gate figure (LightningViewSoldiers.cpp).
    SiegeFigureFields* SiegeFigure(uint32_t figure) override;
    // A siege figure leaving the view leaves its siege's lists.
    void ForgetSiegeFigure(CCreature* figure);
    // --- end of t8-soldiers ---

    // --- t7-ships ---
    // The figures of the battles and the harbour traffic (LightningViewShipFigures.cpp). A ship
    // (kind 13) is made with the ship's index as id and its class and sail level in the
    // parameter; the handle is the figure's registry id.
    uint32_t AddCreature(int32_t x, int32_t y, int kind, uint32_t parameter, uint32_t flags,
                         uint32_t id) override;
    bool HasFigure(uint32_t figure) const override;
    void RemoveFigure(uint32_t figure) override;
    bool SetShipPosition(uint32_t figure, int32_t x, int32_t y, uint8_t heading, uint8_t sailLevel) override;
    bool SetCourseArrow(uint32_t figure, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                        bool temporary) override;
    int32_t ShipFigureHeading(uint32_t figure) const override;
    // The ship figure of a handle, null for none or another kind.
    class CIsoShip* ShipFigure(uint32_t figure) const;
    // --- end of t7-ships ---

private:
    // --- t4-base (private) ---
    // The view's figure registry: its removal listener is OnCreatureRemoved.
    class ViewCreatureRegistry : public CCreatureRegistry {
    public:
        explicit ViewCreatureRegistry(CLightningView* view) : m_view(view) {}
        void OnRemove(CCreature* figure) override { m_view->OnCreatureRemoved(figure); }

    private:
        CLightningView* m_view;
    };
    // The registry cleared (kinds unloaded, figure textures freed): the view's reset.
    void ClearCreatures();
    // The figure behind (id, slice) in a cell list, with the slice's link entry; null (and the
    // entry not set) when the registry no longer holds it or it lacks the slice.
    CCreature* LinkedEntry(uint16_t id, uint8_t slice, CreatureSliceLink** link) const;
    ViewCreatureRegistry m_creatures{this};
    // --- end of t4-base (private) ---

    // --- t4-walk (private) ---
    // A new walker of a type at a cell's bottom point; null when none was made.
    CCreature* SpawnWalkerAt(uint32_t column, uint32_t row, uint32_t type, uint8_t direction, uint32_t kind);
    // A new walker on a cell from PickSpawnCell; null when no cell qualifies.
    CCreature* SpawnWalker(uint32_t type, bool offScreen, uint8_t direction, uint32_t kind);
    // The first figure of a list more than 50 pixels off screen, or -1.
    int FirstOffScreen(const std::vector<uint16_t>& ids, size_t count) const;
    // The town shown (0..19) or -1.
    int WalkerTown() const;
    std::array<WalkerPool, kWalkerPoolCount> m_walkerPools;
    std::vector<uint16_t> m_children;
    uint32_t m_officialTimer = 0;
    uint32_t m_nextStreamTick = 0;
    // --- end of t4-walk (private) ---

    // --- t3-click (private) ---
    // The cell the pointer is over while a building is placed, and the tint for it.
    void MovePreviewTo(const Point3& point);
    uint32_t PreviewTintAt(int32_t column, int32_t row) const;
    // The lot overlay from the build menu's sites, handed to the minimap too.
    void ReplaceSiteOverlay();
    void ClearSiteOverlay();
    // The variant byte of command 33 for the preview tile.
    uint8_t PreviewVariant(const CIsoAnim& tile);
    void OnTownLeftClick(uint32_t column, uint32_t row, uint32_t category, const CIsoAnim& tile,
                         bool ctrlHeld);
    void OnMarketRightClick();
    // The ambience channel a building request may take (-1 none).
    int ChooseAmbienceChannel(uint64_t distance, uint32_t category) const;
    // A slot whose sample has finished and whose end time is past is freed.
    void FreeFinishedSlot(SoundSlot& slot, uint32_t now);
    // The view origin in map pixels.
    int32_t ViewOriginX() const { return m_scrollX; }
    int32_t ViewOriginY() const { return m_scrollY; }

    bool m_objectShading = false;
    // The town's lots-changed flag was answered (some site masks leave it set).
    bool m_lotChangeSeen = false;
    std::array<SoundSlot, kSoundSlotCount> m_soundSlots{};
    std::array<SoundSlot, kSpecialSlotCount> m_specialSlots{};
    std::array<uint32_t, kTileCategoryCount> m_soundLocks{};
    int32_t m_soundOriginX = 0;
    int32_t m_soundOriginY = 0;
    // --- end of t3-click (private) ---
    // --- t6-effects (private) ---
    // The bubble's start time and its figure's position when last placed.
    struct BubbleTrack {
        uint32_t start = 0;
        int32_t lastX = 0;
        int32_t lastY = 0;
    };
    // Index and text of a citizen's remark (empty: none); the bubble's text.
    std::string CitizenRemark(uint8_t speakerClass) const;
    std::string SoldierRemark() const;
    // Whether the local player's ship figure may be selected (not leaving, sinking, sunk ...).
    static bool IsSelectableShip(uint16_t ship);
    void PlayShipSelSound();
    // The effects' lists, slots, counters and bells back to none (the view's reset).
    void ResetEffectsState();
    // A texture of the generated texture sections by id, registered by the view when no screen
    // list holds it (the fog pictures, the sparkle); null for 0 or none.
    static CPackedTexture* ViewTexture(int32_t id);
    void OnShipClick(uint16_t id, int32_t event);
    void DropFogTexture();
    void ClearFogClouds();
    void DustOnFootprint(uint32_t column, uint32_t row, uint32_t w, uint32_t h);
    void PlaceDecorationTile(uint32_t category, int column, int row, int width, int height);

    IWaterRippleField* m_rippleField = nullptr;
    std::array<Sparkle, kSparkleCount> m_sparkles{};
    std::array<CCreature*, 255> m_overlayFigures{};
    uint8_t m_overlayCount = 0;
    std::vector<uint16_t> m_shipFigures;
    std::array<BubbleTrack, kSpeechBubbleCount> m_bubbleTrack{};
    int32_t m_dragStartX = 0;
    int32_t m_dragStartY = 0;
    std::array<uint16_t, kBirdCount> m_birds{};
    std::array<uint16_t, kForestAnimalCount> m_forestAnimals{};
    std::array<uint16_t, kTownAnimalCount> m_townAnimals{};
    uint32_t m_fishCount = 0;
    uint8_t m_glitterA = 0;
    uint8_t m_glitterB = 0;
    uint32_t m_nextGlitter = 0;
    uint32_t m_lastRippleStep = 0;
    std::array<uint16_t, kFogBands * kFogCloudsPerBand> m_fogClouds{};
    bool m_fogCloudsOn = false;
    int8_t m_bellStrokes = 0;
    kvplat::SndSample* m_bellSample = nullptr;
    // The fog textures' own palettes, kept the first time each is rewritten.
    struct FogPalette {
        CMemoryTexture* texture = nullptr;
        std::array<uint32_t, 256> entries{};
    };
    std::vector<FogPalette> m_fogPalettes;
    uint8_t m_lastHourStruck = 255;
    uint8_t m_lastHalfHourRung = 255;
    // --- end of t6-effects (private) ---
    // --- t7-ripples (private) ---
    CWaterRippleField m_waterRipples;
    // --- end of t7-ripples (private) ---
};

// Made by the game screen's set-up, null between games.
extern CLightningView* g_TownView;
