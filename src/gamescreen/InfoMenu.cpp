#include "gamescreen/InfoMenu.h"

CInfoMenu g_InfoMenu;

CInfoMenu::CInfoMenu() : CMenuBase("CInfoMenu") {}

CInfoMenu::~CInfoMenu() = default;

std::string CInfoMenu::GetClassName() const { return "CInfoMenu"; }

bool CInfoMenu::LoadFromIni(const char* file, int32_t section) {
    m_loaded = CMenuBase::LoadFromIni(file, section);
    return m_loaded;
}

void CInfoMenu::Release() {
    m_letterSettings.Unload();
    CMenuBase::Reset();
    m_loaded = false;
}

void CInfoMenu::ShowLettersPage() {
    ++m_lettersPageOpens;
    SwitchTo(this, 0);
}

void CInfoMenu::ShowChronicleOfDay() {
    ++m_chronicleOpens;
    SwitchTo(this, 0);
}
