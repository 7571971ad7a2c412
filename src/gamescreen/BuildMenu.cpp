#include "gamescreen/BuildMenu.h"

CBuildMenu* g_BuildMenu = nullptr;

CBuildMenu::CBuildMenu() : CMenuBase("CBuildMenu") {}

CBuildMenu::~CBuildMenu() = default;

std::string CBuildMenu::GetClassName() const { return "CBuildMenu"; }

bool CBuildMenu::LoadFromIni(const char* file, int32_t section) {
    m_loaded = CMenuBase::LoadFromIni(file, section);
    return m_loaded;
}

void CBuildMenu::ReleaseControls() { m_loaded = false; }
