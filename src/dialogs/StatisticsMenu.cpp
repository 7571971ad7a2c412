#include "dialogs/StatisticsMenu.h"

CStatisticsMenu g_StatisticsMenu;

CStatisticsMenu::CStatisticsMenu() : CMenuBase("CStatisticsMenu") {}

CStatisticsMenu::~CStatisticsMenu() = default;

std::string CStatisticsMenu::GetClassName() const { return "CStatisticsMenu"; }

bool CStatisticsMenu::LoadFromIni(const char* file, int32_t section) {
    m_loaded = CMenuBase::LoadFromIni(file, section);
    return m_loaded;
}

void CStatisticsMenu::Reset() {
    CMenuBase::Reset();
    m_loaded = false;
}

void CStatisticsMenu::Open() {
    ++m_openCount;
    SwitchTo(this, 0);
}

void CStatisticsMenu::Close() {
    if (GetActive() == this)
        CloseActive();
}
