/*
 * Holds the projection parameters of a view and keeps the shared projection state in step with
 * them. Each setter stores its values and runs Apply only on the viewport in g_ActiveViewport, so
 * an inactive one can be prepared without effect until Activate. Destructors clear that pointer
 * when it names the dying object.
 */
#include "pixmoor/device2d/screen/RenderViewport.h"

CViewport* g_ActiveViewport = nullptr;

CViewport::CViewport() {
    SetZoom(256.0f, 256.0f);
    SetViewport(0, 0, 640, 480, 0.1f, 100.0f);
    SetScreenSize(640, 480);
    SetCentre(320, 240);
    SetYAxis(0);
}

CViewport::~CViewport() {
    if (g_ActiveViewport == this)
        g_ActiveViewport = nullptr;
}

CRenderViewport::~CRenderViewport() {
    if (g_ActiveViewport == this)
        g_ActiveViewport = nullptr;
}

void CRenderViewport::Apply() { CViewport::Apply(); }

bool CViewport::IsActive() const { return g_ActiveViewport == this; }

void CViewport::ClearActiveViewport() { g_ActiveViewport = nullptr; }

void CViewport::Activate() {
    g_ActiveViewport = this;
    Apply();
}

void CViewport::SetZoom(float x, float y) {
    zoomX = x;
    zoomY = y;
    zoomZ = 1.0f;
    if (IsActive())
        Apply();
}

void CViewport::SetViewport(int32_t, int32_t, int32_t width, int32_t height, float nearDistance,
                            float farDistance) {
    viewportLeft = 0;
    viewportTop = 0;
    viewportRight = width;
    viewportBottom = height;
    nearZ = nearDistance;
    farZ = farDistance;
    if (IsActive())
        Apply();
    // The centre is set last and applied again, so the active projection ends with the new middle,
    // such as 320, 240 for 640 by 480.
    SetCentre(width / 2, height / 2);
}

void CViewport::SetCentre(int32_t x, int32_t y) {
    centreX = x;
    centreY = y;
    if (IsActive())
        Apply();
}

void CViewport::SetScreenSize(int32_t width, int32_t height) {
    screenWidth = width;
    screenHeight = height;
    if (IsActive())
        Apply();
}

void CViewport::SetYAxis(int32_t mode) {
    if (mode == 0)
        yAxis = -1.0f;
    else if (mode == 1)
        yAxis = 1.0f;
    if (IsActive())
        Apply();
}

void CRenderViewport::SetScale(int32_t factorX, int32_t factorY) {
    const auto size = [](int32_t screen, int32_t factor) {
        // A factor of 131072 (2.0) turns a screen width of 640 into 320. The product is 64-bit
        // because it overflows 32 bits from a width of 32768; a zero or negative factor keeps the
        // screen size.
        return factor > 0 ? int32_t((int64_t(screen) * 65536) / factor) : screen;
    };
    SetViewport(0, 0, size(screenWidth, factorX), size(screenHeight, factorY), nearZ, farZ);
}
