#include "shell/OptionsScreen.h"

COptionsScreen* g_OptionsScreen = nullptr;

COptionsScreen::COptionsScreen() : CScreen("COptionsScreen") {}

COptionsScreen::~COptionsScreen() = default;

std::string COptionsScreen::GetClassName() const { return "COptionsScreen"; }

int32_t COptionsScreen::GetOption(const char* key) const {
    const auto found = m_values.find(key);
    return found == m_values.end() ? 0 : found->second;
}

void COptionsScreen::SetOption(const char* key, int32_t value) { m_values[key] = value; }
