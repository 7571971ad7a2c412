#pragma once
// The dwelling houses (half-timbered 42, gabled 80, merchant's 81): one kind whose objects carry
// no graphics of their own. Each picks one of 90 class-wide records by region, facing, house
// type and size variant; a region without a picture for the house shows region 2's.
#include <cstdint>

#include "townview/BuildingOverlay.h"
#include "townview/TileBase.h"

constexpr uint32_t kDwellingRecordCount = 90;
constexpr uint32_t kDwellingRegions = 5;
constexpr uint32_t kDwellingFallbackRegion = 2;
constexpr uint32_t kFacingWest = 32;
constexpr uint32_t kFacingEast = 224;
// The building sound of the gabled house.
constexpr uint32_t kGabledHouseCategory = 80;
// Record types of the dwelling files beyond the base's: an empty marker and the two shared
// fire frame sets.
constexpr uint32_t kDwellingRecordMarker = 2;
constexpr uint32_t kDwellingRecordFire1 = 3;
constexpr uint32_t kDwellingRecordFire2 = 4;
// A burning house whose progress falls to this shows its smallest size.
constexpr uint16_t kDwellingShrinkProgress = 44;

class CDwellingTile final : public CTileBase, public CBuildingOverlay {
public:
    CDwellingTile();

    // The record index of a house: region x 18 + facing x 9 + type x 3 + variant. A region,
    // facing or variant outside its range selects region 2, facing 32 or variant 0.
    static uint32_t RecordIndex(uint32_t category, uint32_t region, uint32_t facing, uint32_t variant);
    static CTileGraphics& Record(uint32_t index) { return s_records[index % kDwellingRecordCount]; }
    // Whether a record holds a picture (its strips).
    static bool HasGraphics(uint32_t index) { return !Record(index).m_strips.empty(); }

    // Type from the category, variant from the key's low byte, facing 224 when bits 16..23 are
    // 224; the view's region group when it has this house, else region 2.
    void SelectGraphics(uint32_t category, uint32_t key);
    // 0..2; 255 for a category that is no house.
    uint32_t GetVariant() const;
    // 32 or 224.
    uint32_t GetFacing() const;
    uint32_t GetRegion() const { return m_index / 18; }
    uint32_t GetRecordIndex() const { return m_index; }

    void ReleaseGraphics() override;
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override;
    bool LoadFile(const char* name) override;
    int32_t GetOverlayState() const override { return GetState(); }
    void Tick(int32_t x, int32_t y, uint32_t strip) override;
    void SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) override;
    uint32_t GetBuiltHeight() const override;

    // The record index a tile file's category and parameter block select.
    static uint32_t IndexOfFile(const uint8_t* data, size_t size);

protected:
    void ReadRecord(LetCursor& cursor, CTileGraphics& graphics) override;

private:
    void Select(uint32_t index);

    static CTileGraphics s_records[kDwellingRecordCount];
    uint8_t m_index = 0;
};

// Whether the owner of the cell the running pass is at is someone other than the local player
// while the own-buildings display is on: such cells are drawn greyed (0xA0A5A5A5).
bool IsForeignOwnedTintCell();
constexpr uint32_t kForeignBuildingTint = 0xA0A5A5A5u;
// A strip of a house or hospital: its overlay (site or fire) while one shows, else its picture;
// greyed on such a cell.
void DrawTintedOverlayStrip(const CBuildingOverlay& overlay, const CTileGraphics& graphics, int32_t x,
                            int32_t y, uint32_t strip);
