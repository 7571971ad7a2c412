#include "gamescreen/SeaMap.h"

CSeaMap* g_SeaMap = nullptr;

CSeaMap::CSeaMap() : CDrawable("CSeaMap") {}

CSeaMap::~CSeaMap() = default;

std::string CSeaMap::GetClassName() const { return "CSeaMap"; }

bool CSeaMap::LoadFromIni(const char*, int32_t section) {
    m_section = section;
    return true;
}

bool CSeaMap::SaveToIni(const char*, int32_t) { return false; }

void CSeaMap::Reset() { m_section = -1; }
