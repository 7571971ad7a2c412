#include "gamescreen/NavMap.h"

#include "2DLib/PackedTexture.h"

CNavMap* g_NavMap = nullptr;

CNavMap::CNavMap() : CDrawable("CNavMap") { Reset(); }

CNavMap::~CNavMap() = default;

std::string CNavMap::GetClassName() const { return "CNavMap"; }

bool CNavMap::LoadFromIni(const char* /*file*/, int32_t /*index*/) { return true; }

bool CNavMap::SaveToIni(const char* /*file*/, int32_t /*section*/) { return false; }

void CNavMap::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) { CDrawable::OnKey(key, repeat, flags); }

void CNavMap::AddDirtyToClip(Point3 origin) {
    if (m_drawCount == 0)
        CDrawable::AddDirtyToClip(origin);
}

bool CNavMap::Deactivate() {
    m_active = false;
    return true;
}

bool CNavMap::SetVisible(bool visible) { return CDrawable::SetVisible(visible); }

void CNavMap::InvalidateRect(const DodRect& /*rect*/) {}

void CNavMap::Tick() { CDrawable::Tick(); }

void CNavMap::GetCurrentTooltipText(std::string* text) const { *text = m_tooltipText; }

void CNavMap::Reset() {
    CDrawable::Reset();
    ClearGameState();
}

void CNavMap::ClearGameState() {}

void CNavMap::Recenter() {}

bool CNavMap::ReleaseTextures() { return true; }

void CNavMap::ScrollByCopy(int32_t /*dx*/, int32_t /*dy*/) {}

void CNavMap::InvalidateView() {}

void CNavMap::SetKontorMark(uint16_t /*trader*/, int /*town*/) {}

void CNavMap::ClearKontorMarks() {}

void CNavMap::ResizeRouteCache(uint16_t /*capacity*/) {}

void CNavMap::InvalidateShipRoute(uint16_t /*ship*/) {}

void CNavMap::SetWeatherRedraw() {}

bool CNavMap::IsShown() const { return IsVisible(); }

void CNavMap::SetShown(bool shown) {
    SetVisible(shown);
    SetEnabled(shown);
}

void CNavMap::CenterOn(int32_t /*x*/, int32_t /*y*/) {}

ChartPos CNavMap::GetTownPoint(int /*town*/) const { return {}; }

void CNavMap::AddFadingShip(uint16_t /*ship*/) {}

void CNavMap::PlaySoundEvent(int /*kind*/, uint16_t /*ship*/, int32_t /*x*/, int32_t /*y*/,
                             int32_t /*extra*/) {}

void CNavMap::AddBattleMarker(int /*id*/, int32_t /*x*/, int32_t /*y*/) {}

void CNavMap::RemoveBattleMarker(int /*id*/) {}

void CNavMap::ForceFullRedraw() { m_pictureIntact = false; }

DodRect CNavMap::ChartRect() const { return {GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()}; }

const std::vector<uint16_t>* CNavMap::SelectedShips() const { return nullptr; }

CPackedTexture* CNavMap::GetShipSheet(int type) const {
    return type >= 0 && type < 4 ? m_shipSheets[type] : nullptr;
}

bool CNavMap::GetSpriteRect(int /*type*/, int32_t /*frame*/, int32_t /*mapX*/, int32_t /*mapY*/,
                            DodRect* /*rect*/) const {
    return false;
}

CNavMap::TownIcons CNavMap::GetTownIcons(int /*town*/) const { return {}; }

void CNavMap::CountHarbourMarks(std::array<HarbourMark, kTownCount>* marks, bool /*forTooltips*/) const {
    marks->fill(HarbourMark{});
}

void CNavMap::InvalidateKept(const DodRect& /*rect*/) {}

void CNavMap::InvalidateScreenRect(const DodRect& /*rect*/) {}

const ChartPolyline* CNavMap::GetCachedRoute(uint16_t ship) const {
    return ship < m_routeCache.size() ? m_routeCache[ship].get() : nullptr;
}

bool CNavMap::ClampScroll(int32_t* /*x*/, int32_t* /*y*/) const { return false; }

void CNavMap::SetOverviewViewRect() {}

void BuildRouteDrawPolyline(const RoutePointList& route, ChartPolyline* out) { out->points = route.m_points; }
