#pragma once
// The clouds of the town view: CWolke (type 20), a cloud drifting with the wind over the
// sea-battle map with its shadow on the water, and CNebelWolke (type 28), a fog cloud drifting
// from left to right and entering again at the left. Neither has an animator: they draw the
// first frame of their set, whole, and are not linked into the grid cells.
#include <cstdint>

#include "townview/creatures/CreatureKind.h"

// The sea-battle map's size, over which the clouds wrap whatever map is shown.
constexpr int32_t kCloudWrapWidth = 4416;
constexpr int32_t kCloudWrapHeight = 3940;

class CWolke : public TCreatureKind<CWolke, 20> {
public:
    // The options' detail level the clouds read (0 low, 1 medium, 2 high): the options screen's
    // when there is one, else high. A value of 0..2 set here takes precedence (-1 clears it).
    static int DetailLevel();
    static void OverrideDetailLevel(int level);

    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    void DrawSlice(uint8_t slice) override;
    void DrawShadow(uint8_t slice) override;
    void OnRemove() override { InvalidateAll(); }
    void Invalidate() override { InvalidateAll(); }
    bool IsPickable() const override { return false; }
    bool IsOffScreen() const override { return false; }

    int32_t m_windX = 0;
    int32_t m_windY = 0;
    int32_t m_velX = 0;  // pixels per 10000 ms
    int32_t m_velY = 0;

private:
    DodRect FrameRect() const;
    void InvalidateAll() const;
};

class CNebelWolke : public TCreatureKind<CNebelWolke, 28> {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    void DrawSlice(uint8_t slice) override;
    void DrawShadow(uint8_t) override {}
    void OnRemove() override;
    void Invalidate() override;
    bool IsPickable() const override { return false; }
    bool IsOffScreen() const override { return false; }

private:
    uint32_t KindTextureFlags() const override { return 0x5000000; }
};
