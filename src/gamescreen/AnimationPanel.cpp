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

void CAnimationPanel::OpenCentered() {
    m_opened = true;
    m_hole = DodRect{};
    m_textAreaTop = 0;
}

void CAnimationPanel::ShowAnimation(int32_t) { m_opened = true; }

void CAnimationPanel::Close() { m_opened = false; }

void CAnimationPanel::Hide() {}
