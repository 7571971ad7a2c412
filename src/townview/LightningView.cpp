#include "townview/LightningView.h"

#include "2DLib/AnimButton.h"
#include "2DLib/SGLFont.h"
#include "gamescreen/GameScreen.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/TownNames.h"

CLightningView* g_TownView = nullptr;

CLightningView::CLightningView() : CDrawable("CLightningView") {}

CLightningView::~CLightningView() = default;

std::string CLightningView::GetClassName() const { return "CLightningView"; }

bool CLightningView::LoadFromIni(const char*, int32_t) { return true; }

bool CLightningView::SaveToIni(const char*, int32_t) { return false; }

void CLightningView::Draw(intptr_t target, Point3 origin) {
    DodRect rect{};
    if (!VisibleAreaAt(*this, origin, &rect))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kPlainTownViewColour);
    dod_FillSolidRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    const int town = ShownTown();
    if (town != 255) {
        dod_SetConstantColor(0xFF000000u);
        const CSGLFont& font = g_Fonts[kTownViewNameFont];
        font.DrawText(target, (rect.left + rect.right) / 2,
                      (rect.top + rect.bottom - font.GetCellHeight()) / 2, GetTownName(town), 3);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

void CLightningView::LoadData() {}

void CLightningView::Reset() {
    m_shownMap = 255;
    m_ownBuildingsTint = false;
}

void CLightningView::ScrollToOrigin() {}

int CLightningView::ShownTown() const {
    const int town = m_shownMap & ~kAttackMapFlag;
    return m_shownMap != 255 && town < kTownCount ? town : 255;
}

void CLightningView::SetShown(bool shown) {
    SetVisible(shown);
    SetEnabled(shown);
}

void CLightningView::ShowMap(int map, bool, bool) {
    m_shownMap = map;
    InvalidateView(true);
    // A town's map (or its attack map) puts the game screen into town mode for that town.
    if (map >= 0 && (map & 0x7F) < kTownCount)
        if (CGameScreen* screen = TheGameScreen())
            screen->ShowTown(uint32_t(map));
}

void CLightningView::InvalidateView(bool) { Invalidate(); }
