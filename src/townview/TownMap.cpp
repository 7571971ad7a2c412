#include "townview/TownMap.h"

CTownMap* g_TownMap = nullptr;

CTownMap::CTownMap() : CDrawable("CTownMap") {}

CTownMap::~CTownMap() = default;

std::string CTownMap::GetClassName() const { return "CTownMap"; }

bool CTownMap::LoadFromIni(const char*, int32_t section) {
    m_section = section;
    return true;
}

bool CTownMap::SaveToIni(const char*, int32_t) { return false; }

void CTownMap::Reset() {
    m_section = -1;
    m_sites.clear();
}

void CTownMap::SetSiteOverlay(const std::vector<uint8_t>* sites) {
    if (sites)
        m_sites = *sites;
    else
        m_sites.clear();
}
