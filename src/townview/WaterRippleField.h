#pragma once
// The rippling water of the town view: a height field of one byte per screen pixel, advanced by a
// damped wave rule and drawn as a refraction and shading of the finished picture under it. It is
// worked in 8 x 8 blocks, and only the blocks on the active list are computed and drawn, so the
// cost follows the water that actually moves.
#include <cstdint>
#include <vector>

#include "pixmoor/device2d/core/DodTypes.h"
#include "townview/ViewFigurePorts.h"

class CClipRegion;

// 0 below 0, the value for 0..255, 255 above; indexed -255..511 (offset 255). Shared by every
// field; each construction fills it.
extern uint8_t RippleClampTable[767];
inline uint8_t RippleClamp(int32_t v) { return RippleClampTable[v + 255]; }

class CWaterRippleField : public IWaterRippleField {
public:
    static constexpr int32_t kMaxActive = 4000;
    static constexpr int32_t kMaxCleared = 4000;
    struct ActiveBlock {
        int16_t bx;
        int16_t by;
        int32_t bit;
    };
    struct ClearedBlock {
        int16_t bx;
        int16_t by;
    };

    CWaterRippleField();
    CWaterRippleField(const CWaterRippleField&) = delete;
    CWaterRippleField& operator=(const CWaterRippleField&) = delete;

    // New, still planes of that size (nothing when the size is unchanged); 0 x 0 switches the
    // ripples off.
    void Resize(int32_t width, int32_t height) override;
    // Still water: both lists empty, the current and the previous plane zeroed.
    void Clear();
    // Sets the current height at a screen point (moved onto the field's edge when outside) and
    // lists its block as active; heights are bytes (a larger value counts as 255).
    void Disturb(int32_t x, int32_t y, int32_t height) override;
    // The wave rule for one block into the previous plane; the sum of its 64 results (0: dead).
    int32_t UpdateBlock(int32_t bx, int32_t by);
    // One generation over the active blocks; the interval is not used.
    void Step(uint32_t interval) override;
    // The rectangles of the moving and just stilled blocks join the clipper's region.
    void MarkDirty(CClipRegion* clipper, int32_t dx, int32_t dy, const DodRect& clip);
    // The view's form: into the clipper of the back buffer drawn this frame, within its rectangle.
    void MarkDirty(const DodRect& viewRect) override;
    // The same rectangles, clipped and non-empty, in the order MarkDirty adds them.
    void CollectDirtyRects(int32_t dx, int32_t dy, const DodRect& clip, std::vector<DodRect>* out) const;
    // Refracts and shades a 32-bit picture of the field's size in place under the active blocks.
    void Draw(uint8_t* pixels, int32_t dx, int32_t dy, const DodRect& clip, int32_t pitch);
    // Keeps the ripples on the water while the view moves by (dx, dy) pixels.
    void Scroll(int32_t dx, int32_t dy);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool IsOff() const { return m_width <= 0 || m_height <= 0; }
    int32_t GetRemainderX() const { return m_rx; }
    int32_t GetRemainderY() const { return m_ry; }
    const std::vector<ActiveBlock>& GetActive() const { return m_active; }
    const std::vector<ClearedBlock>& GetCleared() const { return m_cleared; }
    // Cells of the current, previous and draw plane; x in -1..W, y in -1..H.
    uint8_t CurrentAt(int32_t x, int32_t y) const { return m_ring[Cell(m_cur, x, y)]; }
    uint8_t PreviousAt(int32_t x, int32_t y) const { return m_ring[Cell(m_prev, x, y)]; }
    uint8_t DrawAt(int32_t x, int32_t y) const { return m_ring[Cell(m_draw, x, y)]; }
    // Whether the block's activity bit is set.
    bool IsBitSet(int32_t bx, int32_t by) const;

private:
    // A plane is named by the ring offset of its cell (-1, -1); its data are (W + 2) x (H + 2)
    // bytes from there.
    size_t Cell(size_t plane, int32_t x, int32_t y) const {
        return plane + static_cast<size_t>((y + 1) * m_stride + x + 1);
    }
    int32_t BitIndex(int32_t bx, int32_t by) const { return (by + 1) * 8 * m_rowBytes + bx + 1; }
    bool TestBit(int32_t bit) const;
    void SetBit(int32_t bit);
    // Appends a block when the list has room.
    void AppendActive(int32_t bx, int32_t by);
    void ZeroPlane(size_t plane);
    void ZeroBorders(size_t plane);
    void ZeroScrolledIn(size_t plane, int32_t x8, int32_t y8);
    void BuildOffsetTables(int32_t pitch);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    size_t m_planeSize = 0;
    std::vector<uint8_t> m_ring;
    size_t m_cur = 0;
    size_t m_prev = 0;
    size_t m_spare = 0;
    size_t m_draw = 0;
    int32_t m_rx = 0;
    int32_t m_ry = 0;
    int32_t m_rowBytes = 0;
    std::vector<uint8_t> m_bits;
    std::vector<ActiveBlock> m_active;
    std::vector<ClearedBlock> m_cleared;
    std::vector<int32_t> m_offsetX;
    std::vector<int32_t> m_offsetY;
    int32_t m_tablePitch = 0;
};
