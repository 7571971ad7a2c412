#pragma once
// The base of every tile of the town view and the table of loaded tiles. A tile file becomes one
// CIsoAnim; its kind (chosen by the file's category) decides how it draws and animates. Tiles
// that only show a picture are shared by every cell showing them; tiles with state of their own
// get a fresh object per placement, kept above the loaded indexes.
#include <cstdint>
#include <memory>
#include <vector>

class CMemoryTexture;
class CViewDrawTarget;

// A rectangle in a tile texture, as the tile files store it.
struct TileRect {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t w = 0;
    uint32_t h = 0;
};

// Tile categories with rules outside their kind.
constexpr uint32_t kTileCategoryCount = 104;
constexpr uint32_t kCategoryWater = 14;
constexpr uint32_t kCategoryNeverPicked = 20;
constexpr uint32_t kCategoryDefaultGround = 40;
constexpr uint32_t kCategoryPortTower = 41;
constexpr uint32_t kCategoryWall = 46;
constexpr uint32_t kCategoryWallGate = 47;

// The abstract tile. Its operations in their slot order; it keeps no data of its own.
class CIsoAnim {
public:
    virtual ~CIsoAnim() = default;
    // Frees the graphics all tiles of the kind share.
    virtual void ReleaseGraphics() = 0;
    // One strip at a screen position (the cell's); a strip numbered fw or more is drawn one
    // strip width further right.
    virtual void Draw(int32_t x, int32_t y, uint32_t strip) = 0;
    // One strip through the picture's fog mask.
    virtual void DrawMasked(int32_t /*x*/, int32_t /*y*/, uint32_t /*strip*/) {}
    // One strip into the view's draw target (the default ground kind only).
    virtual void DrawToTarget(CViewDrawTarget* /*target*/, int32_t /*x*/, int32_t /*y*/, uint32_t /*strip*/) {
    }
    // The whole picture in a constant colour, its front cell at (x, y).
    virtual void DrawWhole(int32_t x, int32_t y, uint32_t colour) = 0;
    virtual void InvalidateWhole(int32_t x, int32_t y) = 0;
    virtual bool HasShadow() const { return false; }
    virtual void DrawShadow(int32_t x, int32_t y, uint32_t strip) = 0;
    virtual void InvalidateShadow(int32_t x, int32_t y, uint32_t strip) = 0;
    virtual void InvalidateStrip(uint32_t strip, int32_t x, int32_t y) = 0;
    virtual bool LoadFile(const char* name) = 0;
    virtual uint32_t GetFootprintWidth() const = 0;
    virtual uint32_t GetFootprintHeight() const = 0;
    virtual uint32_t GetCategory() const = 0;
    // fw + fh - 1 strip rectangles.
    virtual const TileRect* GetStripRects() const = 0;
    virtual uint16_t GetTileId() const = 0;
    virtual CMemoryTexture* GetTexture() const = 0;
    // The construction-site picture's texture (null without one); with a rectangle given, its
    // frame 0 rectangle and offset are copied into it.
    virtual CMemoryTexture* GetSecondSprite(TileRect* rect) const = 0;
    // 0 finished and not burning; 1 under construction or burning; 2 both.
    virtual int32_t GetOverlayState() const = 0;
    virtual void Tick(int32_t x, int32_t y, uint32_t strip) = 0;
    virtual uint32_t GetPictureWidth() const = 0;
    virtual uint32_t GetPictureHeight() const = 0;
    virtual void SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) = 0;
    virtual uint32_t GetBuiltHeight() const = 0;

    // The number of strips a footprint is cut into.
    uint32_t GetStripCount() const { return GetFootprintWidth() + GetFootprintHeight() - 1; }
};

// The loaded tiles by their 16-bit id (0 is never used) and the per-map instances above them.
class CIsoAnimRegistry {
public:
    CIsoAnimRegistry();
    ~CIsoAnimRegistry();
    CIsoAnimRegistry(const CIsoAnimRegistry&) = delete;
    CIsoAnimRegistry& operator=(const CIsoAnimRegistry&) = delete;

    // Stores the tile (the registry owns it); grows the table to index + 20 entries when needed.
    // Index 0 is refused (the tile is deleted) and so is an index that holds a tile already.
    bool Add(std::unique_ptr<CIsoAnim> tile, uint16_t index);
    // Deletes the tile at the index, unless force is false and the index is a loaded one.
    void Remove(uint16_t index, bool force);
    // The first empty index from the loaded count up; else the capacity (1 for an empty table).
    uint16_t NextFreeIndex() const;
    // The loaded count becomes the highest index; builds the per-category index lists.
    void FinishLoading();
    // Deletes every tile above the loaded count and shrinks the table to the loaded tiles.
    void ReleaseInstances();
    // Releases every tile's shared graphics and deletes all tiles, counts and lists.
    void Clear();

    // The tile at an index; null for an index with no tile (also one beyond the table).
    CIsoAnim* Get(uint32_t index) const;
    uint16_t GetHighestIndex() const { return m_highest; }
    uint16_t GetLoadedCount() const { return m_loaded; }
    uint32_t GetCapacity() const { return static_cast<uint32_t>(m_tiles.size()); }
    // The loaded tiles of a category in index order (empty for a category beyond the table).
    const std::vector<uint16_t>& GetCategoryList(uint32_t category) const;

private:
    std::vector<std::unique_ptr<CIsoAnim>> m_tiles;
    uint16_t m_highest = 0;
    uint16_t m_loaded = 0;
    std::vector<std::vector<uint16_t>> m_categories;
};

// The tile factory: a new tile of the category's kind, or null when the kind shares the tiles
// made at loading (atLoading false). Kinds with state of their own per placement are made in
// any case. A maker installed with SetIsoAnimMaker takes every request instead (test kinds).
std::unique_ptr<CIsoAnim> CreateIsoAnim(uint32_t category, uint32_t key, bool atLoading);
using IsoAnimMaker = std::unique_ptr<CIsoAnim> (*)(uint32_t category, uint32_t key, bool atLoading);
IsoAnimMaker SetIsoAnimMaker(IsoAnimMaker maker);

// The building name of a category (the text 30000 + category of the string table), null for a
// category without one.
const char* TileCategoryName(uint32_t category);
// Puts the building names into the string table.
void RegisterBuildingTexts();
