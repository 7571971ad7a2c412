/*
 * Draws, loads and selects the pictures of houses that share one static table of graphics records.
 * A tile holds only an index into the table and the matching graphics pointer; SelectGraphics sets
 * both from a category and key, LoadFile from the file's own header, and both end in Select.
 * Drawing and ticking ask the overlay first and fall back to the plain picture or sound. Because
 * records are shared, a change to one shows on every tile that has it selected.
 */
#include "townview/DwellingTile.h"

#include "2DLib/GraphicsArchives.h"
#include "common/SessionLink.h"
#include "files/ArchiveFileImage.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/AnimState.h"
#include "townview/LightningView.h"
#include "townview/PublicTiles.h"
#include "townview/SpriteFrameSet.h"

CTileGraphics CDwellingTile::s_records[kDwellingRecordCount];

namespace {

constexpr uint32_t kRecordsPerRegion = 18;
constexpr uint32_t kRecordsPerFacing = 9;
constexpr uint32_t kVariants = 3;
// The offsets of a tile file's category and parameter block.
constexpr size_t kCategoryOffset = 4;
constexpr size_t kParamsOffset = 36;
// The shared fire sets load with the tile's texture as default and these load flags.
constexpr int32_t kFireLoadMode = 0x3000000;

// House type 0..2 of a category; 255 for none.
uint32_t HouseType(uint32_t category) {
    switch (category) {
    case 42: return 0;
    case 80: return 1;
    case 81: return 2;
    default: return 255;
    }
}

}  // namespace

void DrawTintedOverlayStrip(const CBuildingOverlay& overlay, const CTileGraphics& graphics, int32_t x,
                            int32_t y, uint32_t strip) {
    const TileRect* r = graphics.GetStrip(strip);
    if (!r)
        return;
    // The constant colour is global drawing state, so it is put back after the strip; otherwise
    // the tint would carry over to whatever is drawn next.
    const uint32_t saved = dod_GetConstantColor();
    if (IsForeignOwnedTintCell())
        dod_SetConstantColor(kForeignBuildingTint);
    if (!overlay.Draw(graphics, *r, graphics.StripScreenX(strip, x), y))
        CTileBase::DrawStrip(graphics, x, y, strip);
    dod_SetConstantColor(saved);
}

bool IsForeignOwnedTintCell() {
    if (!g_TownView || !g_TownView->IsOwnBuildingsTinted())
        return false;
    // The cell comes from the running tile pass, so the answer holds only while that pass is at
    // the tile being drawn. The owner is compared from the figure layer's overdraw field.
    uint32_t column = 0;
    uint32_t row = 0;
    GetTilePassCell(&column, &row);
    const TownCell* cell = g_TownView->CellAt(column, row, kFigureLayer);
    return cell && cell->overdraw != CurrentSession().m_currentPlayer;
}

CDwellingTile::CDwellingTile() : CTileBase(&s_records[0]) {}

// Category 80 is type 1, so region 1, facing 224 and variant 2 give 18 + 9 + 3 + 2 = 32. An
// unknown category counts as type 0, so the result stays below 90 for any input.
uint32_t CDwellingTile::RecordIndex(uint32_t category, uint32_t region, uint32_t facing, uint32_t variant) {
    uint32_t type = HouseType(category);
    if (type >= kVariants)
        type = 0;
    if (region >= kDwellingRegions)
        region = kDwellingFallbackRegion;
    if (variant >= kVariants)
        variant = 0;
    const uint32_t f = facing == kFacingEast ? 1 : 0;
    return region * kRecordsPerRegion + f * kRecordsPerFacing + type * kVariants + variant;
}

// The index and the graphics pointer must change together: variant, facing and region are worked
// out from the index, while drawing uses the pointer.
void CDwellingTile::Select(uint32_t index) {
    m_index = static_cast<uint8_t>(index % kDwellingRecordCount);
    SetGraphics(&s_records[m_index]);
}

// Key 0x00E00001 means variant 1 and facing 0xE0 = 224; for category 42 in region 2 that is record
// 36 + 9 + 0 + 1 = 46. A negative region group falls back to region 2.
void CDwellingTile::SelectGraphics(uint32_t category, uint32_t key) {
    const uint32_t variant = key & 0xFF;
    const uint32_t facing = (key >> 16) & 0xFF;
    const int group = g_TownView ? g_TownView->GetRegionGroup() : int(kDwellingFallbackRegion);
    const uint32_t region = group >= 0 ? uint32_t(group) : kDwellingFallbackRegion;
    const uint32_t index = RecordIndex(category, region, facing, variant);
    Select(HasGraphics(index) ? index : RecordIndex(category, kDwellingFallbackRegion, facing, variant));
}

uint32_t CDwellingTile::GetVariant() const {
    return HouseType(GetCategory()) < kVariants ? m_index % kVariants : 255;
}

uint32_t CDwellingTile::GetFacing() const {
    return m_index % kRecordsPerRegion >= kRecordsPerFacing ? kFacingEast : kFacingWest;
}

uint32_t CDwellingTile::IndexOfFile(const uint8_t* data, size_t size) {
    LetCursor cursor(data, size);
    cursor.Skip(kCategoryOffset);
    const uint32_t category = cursor.ReadU32();
    // The category read has already moved the cursor 4 bytes, so 28 remain to the parameter block.
    cursor.Skip(kParamsOffset - kCategoryOffset - 4);
    // Texture flags, size variant, facing, region; a file with fewer values belongs to region
    // 2, and values it lacks keep variant 0 and facing 32.
    const uint32_t n = cursor.ReadU32();
    uint32_t values[4] = {0, 0, kFacingWest, kDwellingFallbackRegion};
    for (uint32_t i = 0; i < n && i < 4 && !cursor.Failed(); ++i)
        values[i] = cursor.ReadU32();
    return RecordIndex(category, values[3], values[2], values[1]);
}

bool CDwellingTile::LoadFile(const char* name) {
    if (!name)
        return false;
    CArchiveFileImage image;
    if (!image.Create(GetArchiveContainer(), name))
        return false;
    // The record has to be selected before reading, since ReadTileData fills whatever m_graphics
    // points to. The tile stays on that record afterwards.
    Select(IndexOfFile(image.Data(), image.Size()));
    return ReadTileData(image.Data(), image.Size(), *m_graphics);
}

void CDwellingTile::ReadRecord(LetCursor& cursor, CTileGraphics& graphics) {
    const uint32_t type = cursor.ReadU32();
    if (cursor.Failed() || ReadBaseRecord(type, cursor, graphics))
        return;
    if (type == kDwellingRecordMarker)
        return;
    // Types 3 and 4 fill fire sets 0 and 1. The sets are global, so a later file with such a
    // record replaces the set for all tiles.
    if (type == kDwellingRecordFire1 || type == kDwellingRecordFire2) {
        auto set = std::make_unique<CSpriteFrameSet>();
        set->Load(cursor, graphics.m_texture, kFireLoadMode);
        g_FireFrameSets[type - kDwellingRecordFire1] = std::move(set);
        return;
    }
    // An unknown record is stepped over so that the cursor stands at the next one.
    SkipLetRecord(cursor);
}

// Clears the table for all houses, not just this tile's record; the shared fire sets are not
// touched.
void CDwellingTile::ReleaseGraphics() {
    for (CTileGraphics& record : s_records)
        record.Clear();
}

void CDwellingTile::Draw(int32_t x, int32_t y, uint32_t strip) {
    DrawTintedOverlayStrip(*this, *m_graphics, x, y, strip);
}

void CDwellingTile::DrawMasked(int32_t x, int32_t y, uint32_t strip) {
    if (!m_graphics->m_fogMask)
        return;
    const uint32_t saved = dod_GetConstantColor();
    if (IsForeignOwnedTintCell())
        dod_SetConstantColor(kForeignBuildingTint);
    DrawStripMasked(*m_graphics, x, y, strip);
    dod_SetConstantColor(saved);
}

void CDwellingTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    // The overlay's tick returns false only when there is neither a site nor a fire, so a gabled
    // house makes its sound only once finished and not burning.
    if (!CBuildingOverlay::Tick(x, y, strip, *m_graphics) && GetCategory() == kGabledHouseCategory)
        RequestTileSound(x, y, kGabledHouseCategory);
}

void CDwellingTile::SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) {
    // Variants of one house lie next to each other with the smallest first: index 32 has variant
    // 2, and its smallest size is 30.
    const uint32_t variant = m_index % kVariants;
    const uint32_t smallest = m_index - variant;
    // 1. A burning house without a site of its own borrows its smallest size's, moved to
    // stand on this picture's foot.
    if (burning && !m_graphics->m_site && variant != 0) {
        const CTileGraphics& small = s_records[smallest];
        if (const CSpriteFrameSet* site = small.m_site.get()) {
            auto copy = std::make_unique<CSpriteFrameSet>();
            copy->m_frames = site->m_frames;
            copy->m_params = site->m_params;
            copy->m_texture = site->m_texture;
            copy->m_x = site->m_x;
            // Pictures are aligned at the foot: with heights of 120 and 80 the borrowed site moves
            // down by 40. The copy stays in the shared record, so this happens once per record.
            copy->m_y = site->m_y + int32_t(m_graphics->m_picture.h) - int32_t(small.m_picture.h);
            m_graphics->m_site = std::move(copy);
        }
    }
    // 2. Burnt down to the last stage, it shows its smallest size.
    if (burning && done <= kDwellingShrinkProgress && variant != 0) {
        // The larger picture's area must be marked dirty before the switch; afterwards SetState
        // gets the smaller graphics and would leave the rest of the old picture on screen.
        InvalidateWhole(x, y);
        Select(smallest);
    }
    SetState(done, total, x, y, burning, *this, *m_graphics);
}

uint32_t CDwellingTile::GetBuiltHeight() const { return CBuildingOverlay::GetBuiltHeight(*m_graphics); }
