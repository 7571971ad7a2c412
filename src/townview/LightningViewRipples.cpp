// The town view's share of the water ripples and of the minimap: the ripple field follows the
// screen, is emptied with every change of map, moves with the scrolling and refracts the
// composed frame under the moving water before the objects are drawn; the minimap is drawn anew
// when the view shows a map and when the map changes.
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "townview/creatures/IsoShip.h"

namespace {
// The frame being composed, locked for the ripples.
constexpr intptr_t kComposedSurface = -4;
}  // namespace

void CLightningView::SizeRippleField() {
    if (m_displayOptions[kOptionRipples] && m_rippleField)
        m_rippleField->Resize(g_ScreenWidth, g_ScreenHeight);
}

void CLightningView::ClearRipples() { m_waterRipples.Clear(); }

void CLightningView::DrawShipsAndRipples() {
    dod_SetConstantColor(0xFFFFFFFFu);
    CIsoShip::DrawToWater();
    if (m_waterRipples.IsOff() || m_waterRipples.GetActive().empty())
        return;
    TextureLockRecord frame{};
    if (!dod_LockTexture(kComposedSurface, &frame, 3))
        return;
    // The field draws into a 32-bit frame of at least its own size only.
    if (frame.pixels && frame.width >= m_waterRipples.GetWidth() &&
        frame.height >= m_waterRipples.GetHeight()) {
        const DodRect view{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
        m_waterRipples.Draw(static_cast<uint8_t*>(frame.pixels), 0, 0, view, frame.pitch);
    }
    dod_UnlockTexture(kComposedSurface);
}

void CLightningView::ScrollRipples(int32_t sx, int32_t sy) {
    const DodRect view{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
    m_waterRipples.MarkDirty(view);
    m_waterRipples.Scroll(sx, sy);
}

void CLightningView::RebuildMinimap() {
    if (g_TownMap)
        g_TownMap->Rebuild();
    m_minimapRefresh = false;
}
