#pragma once
// TEMPORARY: kinds stubs until the tile base lands.
#include "townview/IsoAnim.h"

class CDefaultTile : public CIsoAnim {
public:
    void ReleaseGraphics() override {}
    void Draw(int32_t, int32_t, uint32_t) override {}
    void DrawWhole(int32_t, int32_t, uint32_t) override {}
    void InvalidateWhole(int32_t, int32_t) override {}
    void DrawShadow(int32_t, int32_t, uint32_t) override {}
    void InvalidateShadow(int32_t, int32_t, uint32_t) override {}
    void InvalidateStrip(uint32_t, int32_t, int32_t) override {}
    bool LoadFile(const char*) override { return false; }
    uint32_t GetFootprintWidth() const override { return 0; }
    uint32_t GetFootprintHeight() const override { return 0; }
    uint32_t GetCategory() const override { return 0; }
    const TileRect* GetStripRects() const override { return nullptr; }
    uint16_t GetTileId() const override { return 0; }
    CMemoryTexture* GetTexture() const override { return nullptr; }
    CMemoryTexture* GetSecondSprite(TileRect*) const override { return nullptr; }
    int32_t GetOverlayState() const override { return 0; }
    void Tick(int32_t, int32_t, uint32_t) override {}
    uint32_t GetPictureWidth() const override { return 0; }
    uint32_t GetPictureHeight() const override { return 0; }
    void SetOverlay(uint16_t, uint16_t, int32_t, int32_t, bool) override {}
    uint32_t GetBuiltHeight() const override { return 0; }
    uint32_t GetKey() const { return 0; }
};
using CMarketHallTile = CDefaultTile;
using CTownHallTile = CDefaultTile;
using CStadtKirche = CDefaultTile;
using CLenderTile = CDefaultTile;
using CCelebrationTile = CDefaultTile;
using CGuildTile = CDefaultTile;
using CWeaponSmithTile = CDefaultTile;
using CTownInfoTile = CDefaultTile;
using CMarketPlaceTile = CDefaultTile;
using CKontorTile = CDefaultTile;
using CRivalKontorTile = CDefaultTile;
