#pragma once
// The render surface of a screen (render handle -3): a video surface on the library's back
// buffer. Frames are copied onto it from the offscreen buffer and presented from it; it
// carries the viewport, sets the default render state on its first use, and writes
// screenshots. Its 2D drawing slots turn calls into quads, lines and clears for the draw
// hooks of the primitive pipeline, which draw nothing without a 3D device; callers draw
// into the offscreen buffer instead.
#include "pixmoor/device2d/screen/RenderViewport.h"
#include "pixmoor/device2d/screen/VideoSurface.h"

class CVideoPrimarySurface;

// Cleared by every MakeCurrent; the device would raise it when it had to be reset.
extern int32_t g_DeviceResetWord;

class CVideoOffscreenTexture : public CVideoSurface {
public:
    CVideoOffscreenTexture() = default;
    ~CVideoOffscreenTexture() override;

    // SaveToDisk.
    int32_t SaveImage(int32_t format, const char* fileName) override;
    // A hardware-texture render source becomes one quad (clipped per clip rectangle); 1,
    // or 0 without a render source.
    int32_t DrawBitmapRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t sw, int32_t sh, int32_t dw,
                           int32_t dh) override;
    // Nothing: this surface is not drawn on in software.
    void DrawBitmapRectAlphaMap(intptr_t alphaMap, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                                int32_t width, int32_t height, int32_t clipWidth,
                                int32_t clipHeight) override;
    void CopyAllFromRenderSource(int32_t) override {}
    void DrawLineInClip(int32_t, int32_t, int32_t, int32_t) override {}
    void FillRectInClip(int32_t, int32_t, int32_t, int32_t) override {}
    // Pieces cut to the clip rectangles, handed to the hooks.
    void DrawLine(float x1, float y1, float x2, float y2) override;
    void FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Clear(uint32_t flags, uint32_t color, float z) override;
    // Transformed, cut at the near and far planes and projected, then to the line hook.
    int32_t Draw3dLine(const PrimitiveCorners& ends) override;
    // The corners in strip order into the polygon path: 3D ones transformed, 2D ones scaled
    // to screen pixels.
    int32_t Draw3dPolygon(const PrimitiveCorners& corners) override;
    int32_t Draw2dPolygon(const PrimitiveCorners& corners) override;

    // Describes the back buffer, activates the viewport and, on first use, sets the
    // default render state. 0 when there is no back buffer.
    virtual int32_t MakeCurrent();
    virtual void Leave() {}
    // Told after the screen restored its surfaces.
    virtual void OnRestore() {}
    virtual int32_t GetDeviceResetWord() { return g_DeviceResetWord; }
    // Remembers the alpha-test type (0, 1 or 2); there is no device to set it on.
    virtual void SetAlphaTestType(int32_t type);

    // Writes the client area's size of the back buffer as an image file. 0 after a save;
    // -1 when there is no surface, it cannot be locked or described, or the file cannot be
    // written.
    int32_t SaveToDisk(int32_t format, const char* fileName);
    // Answered by the 3D device; without one a scene is never begun (0), so EndScene is
    // never called.
    int32_t BeginScene();
    void EndScene();
    // Nothing is fogged here; the device, when there is one, is told the colour.
    void SetFogColour(uint32_t colour);
    void SetOwner(CVideoPrimarySurface* owner) { m_Owner = owner; }

    CVideoPrimarySurface* m_Owner = nullptr;
    CRenderViewport m_Viewport;
    // The depth range of 2D drawing: the constant depth is kept inside it. The high end is
    // also the viewport's constant depth, which the first activation sets.
    float m_DepthLow = 0.0f;
    float m_DepthHigh = 1.0f;
    uint8_t m_FirstUse = 1;
    int32_t m_SceneNesting = 0;
    int32_t m_LastAlphaTest = 0;
};

// The placeholder screen's render surface.
class CNullRenderSurface : public CVideoOffscreenTexture {
public:
    void Leave() override {}
    void OnRestore() override {}
    int32_t GetDeviceResetWord() override { return 0; }
};
