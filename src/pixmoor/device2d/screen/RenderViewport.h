#pragma once
// The camera's projection parameters. At most one viewport is active; activating it or
// changing a parameter of the active one recomputes the projection state (Projection.h).
// Every render surface embeds a CRenderViewport and activates it when it becomes current.
#include <cstdint>

class CViewport {
public:
    CViewport();
    virtual ~CViewport();
    CViewport(const CViewport&) = delete;
    CViewport& operator=(const CViewport&) = delete;

    // Each setter stores its fields and applies them when this is the active viewport.
    void SetZoom(float zoomX, float zoomY);
    // The origin is always 0, 0 whatever left and top are; the centre moves to the middle.
    void SetViewport(int32_t left, int32_t top, int32_t width, int32_t height, float nearZ, float farZ);
    void SetCentre(int32_t x, int32_t y);
    void SetScreenSize(int32_t width, int32_t height);
    // 0: screen y grows downwards (-1), 1: upwards (+1); other modes change nothing.
    void SetYAxis(int32_t mode);
    void Activate();
    bool IsActive() const;
    static void ClearActiveViewport();
    // Computes the projection state from this viewport.
    virtual void Apply();

    float zoomX = 256.0f, zoomY = 256.0f, zoomZ = 1.0f;
    int32_t viewportLeft = 0, viewportTop = 0, viewportRight = 640, viewportBottom = 480;
    float nearZ = 0.1f, farZ = 100.0f;
    int32_t centreX = 320, centreY = 240;
    int32_t screenWidth = 640, screenHeight = 480;
    float yAxis = -1.0f;
};

class CRenderViewport : public CViewport {
public:
    ~CRenderViewport() override;
    void Apply() override;

    // The rectangle a present copies.
    int32_t Width() const { return viewportRight - viewportLeft; }
    int32_t Height() const { return viewportBottom - viewportTop; }
    // Sizes the viewport so that the blit scales over the current screen size become these
    // 16.16 factors (the viewport is the screen size divided by the factor).
    void SetScale(int32_t factorX, int32_t factorY);
};

extern CViewport* g_ActiveViewport;
