#pragma once
// The few drawing calls the ship menu's figures and pages share: a frame of a packed texture
// with a colour factor, its rectangle, and a text in a colour.
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <cstdint>

namespace ship_menu_paint {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Text modes of the library's text output.
constexpr int32_t kLeftAligned = 1;
constexpr int32_t kRightAligned = 2;
constexpr int32_t kCentred = 3;

// The frame's rectangle in the image; all 0 when the texture or frame is missing.
inline TexRect FrameRect(const CPackedTexture* texture, int32_t frame) {
    TexRect rect{};
    if (!texture || !texture->GetImage() || !texture->GetRect(frame, &rect))
        return {};
    return rect;
}

// Draws width x height of the frame from its top-left corner; nothing for a missing frame.
inline void DrawFramePart(intptr_t target, const CPackedTexture* texture, int32_t frame, int32_t sourceY,
                          int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    if (!texture || !texture->GetFrame(frame, &image, &rect) || width <= 0 || height <= 0)
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    const uint32_t oldColour = dod_SetConstantColor(colour);
    dod_DrawBitmapRect(rect.x, rect.y + sourceY, x, y, width, height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

// Draws the whole frame at (x, y); its width, 0 when nothing was drawn.
inline int32_t DrawFrame(intptr_t target, const CPackedTexture* texture, int32_t frame, int32_t x, int32_t y,
                         uint32_t colour = kWhite) {
    const TexRect rect = FrameRect(texture, frame);
    DrawFramePart(target, texture, frame, 0, x, y, rect.width, rect.height, colour);
    return rect.width;
}

inline void DrawTextIn(intptr_t target, const CSGLFont& font, int32_t x, int32_t y, const char* text,
                       int32_t mode, uint32_t colour) {
    const uint32_t old = dod_SetConstantColor(colour);
    font.DrawText(target, x, y, text, mode);
    dod_SetConstantColor(old);
}

}  // namespace ship_menu_paint
