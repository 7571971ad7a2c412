#pragma once
// The static kinds of the town view: public buildings, the market place, trading offices and
// every category without a kind of its own. Each loaded tile file is one object of its kind
// (object graphics), shared by every cell that shows it. The kinds differ in whether they draw
// through the fog mask, ask for their building sound, carry a key the town code finds them by,
// and, for the default kind and the trading office, show construction and fire.
#include <cstdint>

#include "townview/BuildingOverlay.h"
#include "townview/TileBase.h"

class CViewDrawTarget;

// What a public building adds to the plain tile.
enum PublicTileTraits : uint32_t {
    kTileFogMasked = 1,      // the fog pass draws its strip through the fog mask
    kTileBuildingSound = 2,  // asks for its building sound every frame it is ticked
};

// The values a parameter block holds, up to `wanted` of them into `values` (the others keep
// what they hold); values beyond are skipped, so the next field is read where it lies. The
// count the block gives.
uint32_t ReadParamValues(LetCursor& cursor, uint32_t* values, uint32_t wanted);

// The shown view's building sound for a ticked tile.
void RequestTileSound(int32_t x, int32_t y, uint32_t category);

// A public building without construction or fire: it always stands finished.
template <uint32_t Traits> class CPublicTile : public CObjectTile {
public:
    // The record lives and dies with the object.
    void ReleaseGraphics() override {}
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override {
        if constexpr ((Traits & kTileFogMasked) != 0)
            CTileBase::DrawMasked(x, y, strip);
    }
    // No construction site: these buildings are never built in the view.
    CMemoryTexture* GetSecondSprite(TileRect*) const override { return nullptr; }
    void Tick(int32_t x, int32_t y, uint32_t) override {
        if constexpr ((Traits & kTileBuildingSound) != 0)
            RequestTileSound(x, y, GetCategory());
    }
};

class CMarketHallTile final : public CPublicTile<kTileFogMasked> {};
class CTownHallTile final : public CPublicTile<kTileFogMasked> {};
class CLenderTile final : public CPublicTile<kTileFogMasked> {};
class CGuildTile final : public CPublicTile<kTileFogMasked> {};
class CWeaponSmithTile final : public CPublicTile<kTileFogMasked> {};
class CRivalKontorTile final : public CPublicTile<kTileFogMasked> {};
class CCelebrationTile final : public CPublicTile<kTileBuildingSound> {};
class CTownInfoTile final : public CPublicTile<kTileBuildingSound> {};
class CMarketPlaceTile final : public CPublicTile<kTileBuildingSound> {};

// The church: keyed by the town's region (low half) and the church's building stage (high half).
class CStadtKirche final : public CPublicTile<kTileFogMasked | kTileBuildingSound> {
public:
    // The count, then three values whatever it says: the texture flags and the two halves of
    // the key, each taken as 16 bits.
    void ReadParams(LetCursor& cursor, CTileGraphics& graphics) override;
    uint32_t GetKey() const { return m_key; }

private:
    uint32_t m_key = 0;
};

// Terrain, ground, water, rocks, the well and every category without a kind: drawn with its
// construction and fire, and the only kind that draws into the cached ground.
class CDefaultTile final : public CBuiltTile {
public:
    void ReleaseGraphics() override {}
    // The plain strip through the fog mask, without the overlay.
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override { CTileBase::DrawMasked(x, y, strip); }
    void DrawToTarget(CViewDrawTarget* target, int32_t x, int32_t y, uint32_t strip) override;
};

// A trading office: keyed by its owner's rank class; shows its construction and fire, in fog too.
class CKontorTile final : public CBuiltTile {
public:
    void ReleaseGraphics() override {}
    // The count, then two values whatever it says: the texture flags and the key.
    void ReadParams(LetCursor& cursor, CTileGraphics& graphics) override;
    uint32_t GetKey() const { return m_key; }

private:
    uint32_t m_key = 0;
};
