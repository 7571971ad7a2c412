#pragma once
// The few drawing calls the ship menu's figures and pages share: a frame of a packed texture
// with a colour factor, its rectangle, a text in a colour, and a clip rectangle for a scope.
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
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

// Limits drawing to a rectangle for the scope (within the clip region or rectangle already in
// force) and puts the old clipping back afterwards.
class ScopedClip {
public:
    explicit ScopedClip(const DodRect& rect) {
        dod_GetClipRect_r(&m_oldRect);
        m_oldMode = dod_Get2dClippingMode();
        const bool region = m_oldMode == 2 || m_oldMode == 3;
        DodRect clip = rect;
        if (m_oldMode == 1 || m_oldMode == 3) {
            clip.left = std::max(clip.left, m_oldRect.left);
            clip.top = std::max(clip.top, m_oldRect.top);
            clip.right = std::min(clip.right, m_oldRect.right);
            clip.bottom = std::min(clip.bottom, m_oldRect.bottom);
        }
        dod_Set2dClippingMode(region ? 3 : 1);
        dod_SetClipRect_r(&clip);
    }
    ~ScopedClip() {
        dod_SetClipRect_r(&m_oldRect);
        dod_Set2dClippingMode(m_oldMode);
    }
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    DodRect m_oldRect{};
    int32_t m_oldMode = 0;
};

}  // namespace ship_menu_paint
