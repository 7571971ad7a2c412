/*
 * Turns the payload of a letter into a new memory texture: the cell mask sits at offset 2, the
 * chart point at offsets 4 and 6. One frame cell fixes the size of the whole picture,
 * PlaceLocationCutOut turns the point into a chart position, and CopyChart fills in the pixels
 * before the device draws frames and marker over them. Hidden cells are zeroed last, so nothing
 * drawn earlier survives in them. A failure before the drawing starts gives null and leaves no
 * picture behind.
 */
#include "gamescreen/LocationPicture.h"

#include "2DLib/PackedTexture.h"
#include "2DLib/TextureRegistry.h"
#include "gamescreen/NavMap.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/MessageList.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kLockRead = 1;
constexpr uint32_t kLockWrite = 2;
// 32-bit with its alpha blended: the hidden cells are see-through.
constexpr uint32_t kPictureFlags = 0x3;

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

int32_t Clamp255(int32_t value) { return std::clamp(value, 0, 255); }

// Copies the chart's pixels of the cut-out through the sepia palette; the parts of the cut-out
// outside the chart picture stay clear.
bool CopyChart(CMemoryTexture* picture, int32_t width, int32_t height, const LocationCutOut& cut,
               CMemoryTexture* chart, const TexRect& whole) {
    TextureLockRecord source{};
    if (!dod_LockTexture(Handle(chart), &source, kLockRead))
        return false;
    // Only an 8-bit picture has the palette the sepia is made from.
    if (!source.palette || !source.pixels || source.pitch < source.width) {
        dod_UnlockTexture(Handle(chart));
        return false;
    }
    // One table entry per palette index, so a pixel costs a single lookup and an 8-bit index
    // cannot leave the table.
    uint32_t sepia[256];
    for (int i = 0; i < 256; ++i)
        sepia[i] = SepiaColour(source.palette[i]);
    TextureLockRecord target{};
    if (!dod_LockTexture(Handle(picture), &target, kLockWrite) || !target.pixels) {
        dod_UnlockTexture(Handle(chart));
        return false;
    }
    // The chart's rectangle inside its image, bounded by the image.
    const int32_t chartRight = std::min(whole.x + whole.width, source.width);
    const int32_t chartBottom = std::min(whole.y + whole.height, source.height);
    for (int32_t row = 0; row < height; ++row) {
        const int32_t sy = whole.y + cut.top + row;
        // Rows off the chart are skipped, not moved. The lower bound also covers a chart rectangle
        // that starts at a negative position, which would read before the pixels.
        if (sy < std::max(whole.y, 0) || sy >= chartBottom)
            continue;
        const uint8_t* from = static_cast<const uint8_t*>(source.pixels) + int64_t{sy} * source.pitch;
        auto* to =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.pixels) + int64_t{row} * target.pitch);
        for (int32_t column = 0; column < width; ++column) {
            const int32_t sx = whole.x + cut.left + column;
            if (sx >= std::max(whole.x, 0) && sx < chartRight)
                to[column] = sepia[from[sx]];
        }
    }
    dod_UnlockTexture(Handle(picture));
    dod_UnlockTexture(Handle(chart));
    return true;
}

// Clears the cells whose bit is not in the mask.
void ClearHiddenCells(CMemoryTexture* picture, uint16_t mask, int32_t cellWidth, int32_t cellHeight) {
    TextureLockRecord target{};
    if (!dod_LockTexture(Handle(picture), &target, kLockWrite) || !target.pixels)
        return;
    for (int32_t cell = 0; cell < 9; ++cell) {
        // Bit 0 is the top left cell and the bits run row by row: cell 5 lies at column 2, row 1.
        if (mask & (1u << cell))
            continue;
        const int32_t x = (cell % 3) * cellWidth;
        const int32_t y = (cell / 3) * cellHeight;
        // Four zero bytes per pixel clear the alpha along with the colour.
        for (int32_t row = y; row < y + cellHeight; ++row)
            std::memset(static_cast<uint8_t*>(target.pixels) + int64_t{row} * target.pitch + int64_t{x} * 4,
                        0, size_t(cellWidth) * 4);
    }
    dod_UnlockTexture(Handle(picture));
}

}  // namespace

// Keeps cut.left + markerX equal to x, and the same for y, through each shift. One edge per axis
// is corrected, which is enough while the cut-out is no larger than the allowed area.
LocationCutOut PlaceLocationCutOut(int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight) {
    const int32_t width = 3 * cellWidth;
    const int32_t height = 3 * cellHeight;
    LocationCutOut cut{x - width / 2, y - height / 2, width / 2, height / 2};
    if (cut.left < kLocationAreaLeft) {
        cut.markerX = x - kLocationAreaLeft;
        cut.left = kLocationAreaLeft;
    } else if (cut.left + width > kLocationAreaRight) {
        // With width 300 and x 2300 the cut-out would end at 2450. It is moved to left 2032 and
        // the marker to 268, which is still chart column 2300.
        cut.markerX = width + x - kLocationAreaRight;
        cut.left = kLocationAreaRight - width;
    }
    if (cut.top < kLocationAreaTop) {
        cut.markerY = y - kLocationAreaTop;
        cut.top = kLocationAreaTop;
    } else if (cut.top + height > kLocationAreaBottom) {
        // The marker moves down by as much as the cut-out moves up: height 300 at y 1700
        // overshoots by 115, so the marker goes from 150 to 265.
        cut.markerY += cut.top + height - kLocationAreaBottom;
        cut.top = kLocationAreaBottom - height;
    }
    return cut;
}

uint32_t SepiaColour(uint32_t colour) {
    const int32_t b0 = int32_t(colour & 0xFF);
    const int32_t b1 = int32_t((colour >> 8) & 0xFF);
    const int32_t b2 = int32_t((colour >> 16) & 0xFF);
    // Works from the mean of the three channels alone. A mean of 100 gives u 50 and v 150, then n0
    // 11, n1 86 and n2 161, so 0xFF646464 becomes 0xFFA1560B.
    const int32_t g = (b0 + b1 + b2) / 3;
    const int32_t u = g / 2;
    const int32_t v = g + u;
    // u is at most 127, so this channel can fall below zero but cannot pass 255; the other two
    // need both limits.
    const int32_t n0 = std::max(0, u - (128 - u) / 2);
    const int32_t n1 = Clamp255(g < 128 ? g - (128 - g) / 2 : g + (u & 63));
    const int32_t n2 = Clamp255(v < 128 ? v - (128 - v) / 2 : v + ((v / 2) & 63));
    return (colour & 0xFF000000u) | uint32_t(n2) << 16 | uint32_t(n1) << 8 | uint32_t(n0);
}

CMemoryTexture* BuildLocationPicture(const CMessage& letter) {
    CMemoryTexture* chart = nullptr;
    TexRect whole{};
    CPackedTexture* packed = g_NavMap ? g_NavMap->GetChartPicture() : nullptr;
    if (!packed || !packed->GetFrame(0, &chart, &whole))
        return nullptr;
    return BuildLocationPicture(letter, chart, whole);
}

CMemoryTexture* BuildLocationPicture(const CMessage& letter, CMemoryTexture* chart,
                                     const TexRect& chartRect) {
    if (!chart)
        return nullptr;
    CMemoryTexture* frame = nullptr;
    TexRect cell{};
    if (!g_TextureRegistry.GetSubTexture(kLocationFrameTexture, 0, &frame, &cell) || cell.width <= 0 ||
        cell.height <= 0)
        return nullptr;
    const uint16_t mask = letter.GetPayloadU16(2);
    const LocationCutOut cut =
        PlaceLocationCutOut(letter.GetPayloadU16(4), letter.GetPayloadU16(6), cell.width, cell.height);
    const int32_t width = 3 * cell.width;
    const int32_t height = 3 * cell.height;
    // From here on this function owns the picture and has to free it on failure.
    CMemoryTexture* picture = dod_CreateMemoryTexture(width, height, kPictureFlags);
    if (!picture)
        return nullptr;
    if (!CopyChart(picture, width, height, cut, chart, chartRect)) {
        dod_FreeMemoryTexture(picture);
        return nullptr;
    }

    // The device state is shared with other drawing, so each old value is kept and put back in
    // reverse order below.
    const int32_t oldMode = dod_Set2dClippingMode(0);
    const intptr_t oldDest = dod_SetRenderDest(Handle(picture));
    const intptr_t oldSource = dod_SetRenderSource(Handle(frame));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    for (int32_t index = 0; index < 9; ++index)
        if (mask & (1u << index))
            dod_DrawBitmapRect(cell.x, cell.y, (index % 3) * cell.width, (index / 3) * cell.height,
                               cell.width, cell.height);
    CMemoryTexture* marker = nullptr;
    TexRect mark{};
    // A missing marker is no failure; the picture is then returned without it.
    if (g_TextureRegistry.GetSubTexture(kLocationMarkerTexture, kLocationMarkerFrame, &marker, &mark) &&
        marker) {
        dod_SetRenderSource(Handle(marker));
        dod_DrawBitmapRect(mark.x, mark.y, cut.markerX - mark.width / 2, cut.markerY - mark.height / 2,
                           mark.width, mark.height);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
    dod_Set2dClippingMode(oldMode);
    // Has to follow the marker, which is centred on the point and can spill over into a
    // neighbouring hidden cell.
    ClearHiddenCells(picture, mask, cell.width, cell.height);
    return picture;
}
