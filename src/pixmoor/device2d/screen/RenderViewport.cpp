#include "pixmoor/device2d/screen/RenderViewport.h"

#include "pixmoor/device2d/core/RenderState.h"

namespace {
CRenderViewport* g_activeViewport = nullptr;
}

CRenderViewport* GetActiveViewport() { return g_activeViewport; }

CRenderViewport::~CRenderViewport() {
    if (g_activeViewport == this)
        g_activeViewport = nullptr;
}

bool CRenderViewport::IsActive() const { return g_activeViewport == this; }

void CRenderViewport::Activate() {
    g_activeViewport = this;
    g_RenderState.scaling = m_Scaling;
    g_RenderState.scaleX = m_Scaling ? m_ScaleX : 0x10000;
    g_RenderState.scaleY = m_Scaling ? m_ScaleY : 0x10000;
}

void CRenderViewport::SetScreenSize(int32_t width, int32_t height) {
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    m_Rect = DodRect{0, 0, width, height};
    if (IsActive())
        Activate();
}

void CRenderViewport::SetScale(int32_t factorX, int32_t factorY) {
    m_ScaleX = factorX;
    m_ScaleY = factorY;
    m_Scaling = factorX != 0x10000 || factorY != 0x10000;
    if (IsActive())
        Activate();
}
