#pragma once
// The animation panel of the game screen (films and animations of events). Created, loaded
// from "./scripts/animation.ini" and hidden by the set-up; its pictures come later.
#include <cstdint>
#include <string>

#include "2DLib/Drawable.h"

class CAnimationPanel : public CDrawable {
public:
    CAnimationPanel();
    ~CAnimationPanel() override;
    std::string GetClassName() const override;
    // Keeps the section; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    int32_t LoadedSection() const { return m_section; }

private:
    int32_t m_section = -1;
};

// Made by the game screen's set-up, null between games.
extern CAnimationPanel* g_AnimationPanel;
