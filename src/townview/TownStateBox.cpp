#include "townview/TownStateBox.h"

CTownStateBox::CTownStateBox(const CPackedTexture* signs) : CDrawable("CTownStateBox"), m_signs(signs) {}

CTownStateBox::~CTownStateBox() = default;

std::string CTownStateBox::GetClassName() const { return "CTownStateBox"; }

bool CTownStateBox::LoadFromIni(const char*, int32_t) { return true; }

bool CTownStateBox::SaveToIni(const char*, int32_t) { return false; }

void CTownStateBox::Draw(intptr_t, Point3) {}

void CTownStateBox::GetCurrentTooltipText(std::string* text) const {
    if (text)
        *text = TextOf(m_state);
}

void CTownStateBox::Reset() { m_state = -1; }

bool CTownStateBox::SetState(int32_t state) {
    m_state = state;
    return true;
}

int32_t CTownStateBox::FrameOf(int32_t) { return -1; }

const char* CTownStateBox::TextOf(int32_t) { return ""; }

bool CTownStateBox::HasFrame() const { return false; }
