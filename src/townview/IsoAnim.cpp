/*
 * Turns tile categories into tile objects and keeps those objects in a table by 16-bit index.
 * CreateIsoAnim picks the kind, or returns null when a placement should share a loaded tile; the
 * registry then owns what is passed to Add. FinishLoading draws the line between loaded tiles and
 * the per-placement ones above it, so it has to run after the last loaded tile is added and before
 * the first placement. NextFreeIndex, Remove and ReleaseInstances all depend on that line.
 */
#include "townview/IsoAnim.h"

#include <algorithm>

#include "2DLib/StringTable.h"
#include "townview/LightningView.h"
#include "townview/ProductionTiles.h"
#include "townview/PublicTiles.h"
// --- t5-public ---
#include "townview/AnimatedTiles.h"
#include "townview/DwellingTile.h"
// --- end of t5-public ---
#include "townview/TileTextureCache.h"
// --- t5-walls ---
#include "townview/WallTiles.h"
// --- end of t5-walls ---

namespace {

// While this is null the built-in kinds are used.
IsoAnimMaker s_maker = nullptr;

// The building names of the categories, as the string table keeps them.
struct CategoryName {
    uint32_t category;
    const char* name;
};
// Categories have gaps (12 to 20, for instance), so entries are found by their category value and
// not by position.
constexpr CategoryName kCategoryNames[] = {
    {0, "Market hall"},
    {1, "Shipyard"},
    {2, "Tavern"},
    {3, "Town Hall"},
    {4, "Church"},
    {5, "Money lender"},
    {6, "Market"},
    {7, "Guild"},
    {8, "Weapon smith"},
    {9, "Bath house"},
    {10, "Town information"},
    {11, "Arsenal"},
    {21, "Harbourmaster"},
    {22, "Trade"},
    {42, "Half timberedhouse"},
    {44, "Trading office"},
    {45, "Competition"},
    {80, "Gabledhouse"},
    {81, "Merchantshouse"},
    {82, "Well"},
    {83, "Corn farm"},
    {84, "Hemp farm"},
    {85, "Sheep farm"},
    {86, "Cattle farm"},
    {87, "Fisherman's house"},
    {88, "Brewery"},
    {89, "Apiculture"},
    {90, "Weaving mill"},
    {91, "Workshop"},
    {92, "Vineyard"},
    {93, "Hunting lodge"},
    {94, "Salt maker"},
    {95, "Coalmine"},
    {96, "Iron smelting"},
    {97, "Pitch distillery"},
    {98, "Brickworks"},
    {99, "Pottery"},
    {100, "Sawmill"},
    {101, "Hospital"},
};

// Kinds whose every placement is an object of its own. Houses, workshops, walls, gates and
// towers join this list with their own kinds; until then they are made at loading as the
// default kind and share its loaded tiles like any other.
bool IsMadeForEveryPlacement(uint32_t category) {
    // --- t5-public ---
    // Houses and hospitals: construction, fire and a picture of their own per placement.
    if (category == 42 || category == 80 || category == 81 || category == 101)
        return true;
    // --- end of t5-public ---
    // --- t5-prod ---
    if (category >= kFirstProductionCategory && category <= kLastProductionCategory)
        return true;
    // --- end of t5-prod ---
    return category == 3;
}

// The production range is tested before the switch, so a case added below for a category in that
// range would never be reached. Categories without a case become CDefaultTile.
std::unique_ptr<CIsoAnim> MakeKind(uint32_t category, uint32_t key) {
    // --- t5-prod ---
    if (category >= kFirstProductionCategory && category <= kLastProductionCategory)
        return MakeProductionTile(category, key);
    // --- end of t5-prod ---
    switch (category) {
    case 0: return std::make_unique<CMarketHallTile>();
    case 3: return std::make_unique<CTownHallTile>();
    case 4: return std::make_unique<CStadtKirche>();
    case 5: return std::make_unique<CLenderTile>();
    case 6: return std::make_unique<CCelebrationTile>();
    case 7: return std::make_unique<CGuildTile>();
    case 8: return std::make_unique<CWeaponSmithTile>();
    case 10: return std::make_unique<CTownInfoTile>();
    case 22: return std::make_unique<CMarketPlaceTile>();
    case 44: return std::make_unique<CKontorTile>();
    case 45: return std::make_unique<CRivalKontorTile>();
    // --- t5-public ---
    case 1: return std::make_unique<CShipyardTile>();
    case 2: return std::make_unique<CTavernTile>();
    case 9: return std::make_unique<CBathHouseTile>();
    case 11: return std::make_unique<CArsenalTile>();
    case 18: return std::make_unique<CRiff>();
    case 21: return std::make_unique<CHarbourTile>();
    case 101: return std::make_unique<CHospitalTile>();
    // --- end of t5-public ---
    // --- t5-public ---
    case 42:
    case 80:
    case 81: return std::make_unique<CDwellingTile>();
    // --- end of t5-public ---
    default: return std::make_unique<CDefaultTile>();
    }
}

}  // namespace

// The order of the tests matters: an installed maker sees every request, and CreateWallKind comes
// before the null return so that walls also get an object per placement. Once it declines,
// category 0 with atLoading false gives null, while category 3 gives a fresh tile.
std::unique_ptr<CIsoAnim> CreateIsoAnim(uint32_t category, uint32_t key, bool atLoading) {
    if (s_maker)
        return s_maker(category, key, atLoading);
    // --- t5-walls ---
    // Towers, walls and gates: an object for every placement and every loaded file.
    if (std::unique_ptr<CIsoAnim> piece = CreateWallKind(category, key))
        return piece;
    // --- end of t5-walls ---
    if (!atLoading && !IsMadeForEveryPlacement(category))
        return nullptr;
    // The downcast below is unchecked and relies on MakeKind giving a CDwellingTile for 42, 80 and
    // 81; change the two together.
    std::unique_ptr<CIsoAnim> tile = MakeKind(category, key);
    // --- t5-public ---
    if (category == 42 || category == 80 || category == 81)
        static_cast<CDwellingTile*>(tile.get())->SelectGraphics(category, key);
    // --- end of t5-public ---
    return tile;
}

// Returns the maker replaced, so a caller can put it back later; null brings back the built-in
// kinds.
IsoAnimMaker SetIsoAnimMaker(IsoAnimMaker maker) {
    const IsoAnimMaker previous = s_maker;
    s_maker = maker;
    return previous;
}

const char* TileCategoryName(uint32_t category) {
    for (const CategoryName& entry : kCategoryNames)
        if (entry.category == category)
            return entry.name;
    return nullptr;
}

void RegisterBuildingTexts() {
    for (const CategoryName& entry : kCategoryNames)
        SetStringText(kFirstBuildingText + int32_t(entry.category), entry.name);
}

// The lists get their full number here and keep it through Clear, so FinishLoading only has to
// check a category against kTileCategoryCount.
CIsoAnimRegistry::CIsoAnimRegistry() : m_categories(kTileCategoryCount) {}

// Destroying the tiles alone would not call ReleaseGraphics, so the destructor goes through Clear.
CIsoAnimRegistry::~CIsoAnimRegistry() { Clear(); }

bool CIsoAnimRegistry::Add(std::unique_ptr<CIsoAnim> tile, uint16_t index) {
    if (!tile || index == 0)
        return false;
    // The spare entries save a resize on each following Add: index 30 in an empty table gives 50
    // entries, enough up to index 49.
    if (index >= m_tiles.size())
        m_tiles.resize(size_t(index) + 20);
    if (m_tiles[index])
        return false;
    m_tiles[index] = std::move(tile);
    if (index > m_highest)
        m_highest = index;
    return true;
}

void CIsoAnimRegistry::Remove(uint16_t index, bool force) {
    if (index >= m_tiles.size() || !m_tiles[index])
        return;
    // Loaded tiles are shared by every cell showing them; only a forced removal drops one.
    if (!force && index <= m_loaded)
        return;
    // The loaded count stays as it is even when a loaded tile is forced out. The highest index
    // moves down past empty entries: with tiles at 101 and 103, removing 103 leaves 101.
    m_tiles[index].reset();
    while (m_highest > 0 && !m_tiles[m_highest])
        --m_highest;
}

// Nothing is reserved, so two calls without an Add between them give the same index. With 100
// loaded and 120 entries, the first placement gets 101; when the table is full the answer is 120,
// and Add then grows it to 140.
uint16_t CIsoAnimRegistry::NextFreeIndex() const {
    const size_t capacity = m_tiles.size();
    for (size_t i = std::max<size_t>(m_loaded, 1); i < capacity; ++i)
        if (!m_tiles[i])
            return uint16_t(i);
    return capacity == 0 ? 1 : uint16_t(capacity);
}

void CIsoAnimRegistry::FinishLoading() {
    m_loaded = m_highest;
    // Emptied first, so that a repeated call rebuilds the lists instead of listing tiles twice.
    for (auto& list : m_categories)
        list.clear();
    for (size_t i = 1; i <= m_loaded && i < m_tiles.size(); ++i) {
        const CIsoAnim* tile = m_tiles[i].get();
        if (tile && tile->GetCategory() < kTileCategoryCount)
            m_categories[tile->GetCategory()].push_back(uint16_t(i));
    }
}

void CIsoAnimRegistry::ReleaseInstances() {
    // One more than the loaded count because entry 0 exists but stays empty: 100 loaded tiles need
    // entries 0 to 100. ReleaseGraphics is not called, as the loaded tiles of the same kind still
    // share those graphics.
    if (m_tiles.size() > size_t(m_loaded) + 1)
        m_tiles.resize(size_t(m_loaded) + 1);
    m_highest = m_loaded;
    // A loaded tile may have been removed by force, so the top loaded entry can be empty.
    while (m_highest > 0 && !m_tiles[m_highest])
        --m_highest;
}

void CIsoAnimRegistry::Clear() {
    TileTextureCache::FreeAll();
    // This runs once per tile, not per kind, so ReleaseGraphics must tolerate repeated calls for
    // graphics already freed.
    for (auto& tile : m_tiles)
        if (tile)
            tile->ReleaseGraphics();
    m_tiles.clear();
    m_tiles.shrink_to_fit();
    m_highest = m_loaded = 0;
    for (auto& list : m_categories)
        std::vector<uint16_t>().swap(list);
}

// The registry keeps ownership; the pointer dangles once the tile is removed or the table is
// released or cleared.
CIsoAnim* CIsoAnimRegistry::Get(uint32_t index) const {
    return index < m_tiles.size() ? m_tiles[index].get() : nullptr;
}

const std::vector<uint16_t>& CIsoAnimRegistry::GetCategoryList(uint32_t category) const {
    // Static, so the reference returned for an unknown category stays valid after the call.
    static const std::vector<uint16_t> kNone;
    return category < m_categories.size() ? m_categories[category] : kNone;
}
