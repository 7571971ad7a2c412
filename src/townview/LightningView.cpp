#include "townview/LightningView.h"

#include "2DLib/AnimButton.h"
#include "2DLib/SGLFont.h"
#include "gamescreen/GameScreen.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/TownStateBox.h"
#include "world/TownNames.h"

CLightningView* g_TownView = nullptr;

CLightningView::CLightningView() : CDrawable("CLightningView") { Reset(); }

CLightningView::~CLightningView() = default;

std::string CLightningView::GetClassName() const { return "CLightningView"; }

bool CLightningView::LoadFromIni(const char*, int32_t) { return true; }

bool CLightningView::SaveToIni(const char*, int32_t) { return false; }

void CLightningView::OnMouse(const Point3& point, int32_t code) { CDrawable::OnMouse(point, code); }

void CLightningView::OnKey(uint32_t, uint32_t, uint32_t) {}

bool CLightningView::SetSize(int32_t width, int32_t height, int32_t depth) {
    return CDrawable::SetSize(width, height, depth);
}

void CLightningView::SetSize3(const Point3& size) { SetSize(size.x, size.y, size.z); }

void CLightningView::Render(intptr_t target) { Draw(target, {}); }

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

void CLightningView::AddDirtyToClip(Point3 origin) { CDrawable::AddDirtyToClip(origin); }

bool CLightningView::SetVisible(bool visible) { return CDrawable::SetVisible(visible); }

void CLightningView::Tick() {}

void CLightningView::GetCurrentTooltipText(std::string* text) const {
    CDrawable::GetCurrentTooltipText(text);
}

int32_t CLightningView::GetCurrentTooltipId() const { return 40000; }

bool CLightningView::LoadData() { return true; }

void CLightningView::Reset() {
    m_mapId = kNoMap;
    m_viewPlayer = 255;
    m_ownBuildingsTint = false;
    m_displayOptions.fill(1);
}

void CLightningView::ShowTownAttackMap(int town) { ShowMap(town | kAttackMapFlag, true, false); }

void CLightningView::CreateBattleMap(uint32_t*, uint32_t*) {}

void CLightningView::CreateBattleMap(int32_t width, int32_t height) {
    uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    CreateBattleMap(&w, &h);
}

void CLightningView::CreateWaterGrid(uint32_t, uint32_t) {}

void CLightningView::CreateDefaultGrid(uint32_t, uint32_t) {}

void CLightningView::FreeMap() {}

int32_t CLightningView::FreeGrid() {
    const int32_t previous = m_mapId;
    m_mapId = kNoMap;
    return previous;
}

CCreature* CLightningView::AddCreature(int32_t, int32_t, uint32_t, uint32_t, uint8_t, uint16_t,
                                       CCreature* figure) {
    return figure;
}

void CLightningView::OnCreatureRemoved(CCreature*) {}

void CLightningView::ScrollToOrigin() {}

CTownStateBox* CLightningView::GetStateBox(int k) const { return m_stateBoxes[static_cast<size_t>(k)].get(); }

int CLightningView::ShownTown() const {
    const int town = m_mapId & ~kAttackMapFlag;
    return m_mapId >= 0 && m_mapId != kSeaBattleMap && town < kTownCount ? town : 255;
}

int CLightningView::ShownMapId() const { return m_mapId < 0 ? 255 : m_mapId; }

void CLightningView::SetShown(bool shown) {
    SetVisible(shown);
    SetEnabled(shown);
}

void CLightningView::ShowMap(int map, bool, bool) {
    m_mapId = map;
    InvalidateView(true);
    // A town's map (or its attack map) puts the game screen into town mode for that town.
    if (map >= 0 && (map & 0x7F) < kTownCount)
        if (CGameScreen* screen = TheGameScreen())
            screen->ShowTown(uint32_t(map));
}

void CLightningView::InvalidateView(bool) { Invalidate(); }

void CLightningView::SetTileOverlay(int, int, int, int, int) {}

bool CLightningView::FindObjectBaseCell(int32_t&, int32_t&) const { return false; }

void CLightningView::GetAttackMapOffset(int town, int32_t& column, int32_t& row) const {
    const auto& offset = m_attackOffsets[static_cast<size_t>(town & 0x7F) % m_attackOffsets.size()];
    column = offset[0];
    row = offset[1];
}

uint16_t CLightningView::GroundCategory(uint32_t) const { return 0; }

uint16_t CLightningView::ObjectCategory(uint32_t) const { return 0; }

void CLightningView::StartFog() { m_fogRunning = true; }
