#include "gamescreen/AnimationPanel.h"

CAnimationPanel* g_AnimationPanel = nullptr;

CAnimationPanel::CAnimationPanel() : CDrawable("CAnimationPanel") {}

CAnimationPanel::~CAnimationPanel() = default;

std::string CAnimationPanel::GetClassName() const { return "CAnimationPanel"; }

bool CAnimationPanel::LoadFromIni(const char*, int32_t section) {
    m_section = section;
    return true;
}

bool CAnimationPanel::SaveToIni(const char*, int32_t) { return false; }
