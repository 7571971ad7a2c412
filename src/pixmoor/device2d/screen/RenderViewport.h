#pragma once
// The viewport embedded in every render surface: the rectangle a present copies, the
// constant z of 2D drawing, and the 2D scale state it sets when it becomes the active one
// (whether the caller's logical coordinates are scaled to surface pixels, and the 16.16
// factors that do it).
#include "pixmoor/device2d/core/DodTypes.h"

#include <cstdint>

class CRenderViewport {
public:
    CRenderViewport() = default;
    ~CRenderViewport();
    CRenderViewport(const CRenderViewport&) = delete;
    CRenderViewport& operator=(const CRenderViewport&) = delete;

    // Makes this the active viewport and copies its scale state into the render state.
    void Activate();
    // The screen size; the rectangle becomes (0, 0, width, height). Applied at once when
    // this is the active viewport.
    void SetScreenSize(int32_t width, int32_t height);
    // Logical coordinates scaled by the 16.16 factors (0x10000 each: no scaling).
    void SetScale(int32_t factorX, int32_t factorY);
    bool IsActive() const;

    int32_t Width() const { return m_Rect.right - m_Rect.left; }
    int32_t Height() const { return m_Rect.bottom - m_Rect.top; }

    DodRect m_Rect{};
    float m_ConstantZ = 0.0f;
    int32_t m_ScreenWidth = 0;
    int32_t m_ScreenHeight = 0;
    int32_t m_Scaling = 0;
    int32_t m_ScaleX = 0x10000;
    int32_t m_ScaleY = 0x10000;
};

// The active viewport; null when none is.
CRenderViewport* GetActiveViewport();
