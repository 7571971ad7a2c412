#pragma once
// The animation panel of the game screen (films and animations of events). Created, loaded
// from "./scripts/animation.ini" and hidden by the set-up; its pictures come later.
#include <cstdint>
#include <string>

#include "2DLib/Drawable.h"
#include "pixmoor/device2d/core/DodTypes.h"

class CAnimationPanel : public CDrawable {
public:
    CAnimationPanel();
    ~CAnimationPanel() override;
    std::string GetClassName() const override;
    // Keeps the section; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    int32_t LoadedSection() const { return m_section; }

    // Centres the panel on the town view and marks it opened, with no hole and no text area;
    // shows nothing yet.
    void OpenCentered();
    // Shows entry n of the table.
    void ShowAnimation(int32_t n);
    // Marks the panel closed: it stays on screen as a frame with the tan fill.
    void Close();
    void Hide();
    // The animation hooks of the building pages and windows: the panel shows still scenes.
    void StartAnimation(int32_t /*entry*/, int32_t /*flag*/) {}
    void StopAnimation(int32_t /*entry*/) {}
    void ResetAnimation(int32_t /*entry*/) {}
    void ChainAnimation(int32_t /*entry*/, int32_t /*next*/) {}
    bool IsOpened() const { return m_opened; }

    // Written directly by the building windows: the part of the picture left undrawn, the
    // offset of the tan text area below the panel's top (the curtain line; 0 none) and the
    // opened flag.
    DodRect m_hole{};
    uint16_t m_textAreaTop = 0;
    bool m_opened = false;

private:
    int32_t m_section = -1;
};

// Made by the game screen's set-up, null between games.
extern CAnimationPanel* g_AnimationPanel;
