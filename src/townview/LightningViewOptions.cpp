// The town view's display options, the own-buildings display and the removal of the fog clouds.
#include "2DLib/GameWindow.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningView.h"
#include "townview/ViewDrawTarget.h"

std::array<uint8_t, 6> CLightningView::DetailLevelOptions(int level) {
    switch (level) {
    case 0: return {0, 0, 0, 1, 0, 0};  // only the water sparkles
    case 1: return {1, 1, 1, 1, 0, 1};  // all but the ripples
    default: return {1, 1, 1, 1, 1, 1};
    }
}

void CLightningView::ApplyDisplayOptions(const uint8_t options[6]) {
    SetDisplayOptions(options[0], options[1], options[2], options[3], options[4], options[5]);
}

void CLightningView::SetDisplayOptions(uint8_t o0, uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4,
                                       uint8_t o5) {
    // 1.
    m_displayOptions[kOptionBuildingAnims] = o0;
    m_displayOptions[kOptionShadows] = o1;
    // 2. The offscreen target with the map's shader behind the ground, and the fog weather.
    if (o2) {
        if (!m_shaderTexture) {
            CreateDrawTarget(true);
            InitDrawTarget(GetWidth(), GetHeight(), GetX(), GetY());
            LoadShaderTexture();
            InvalidateView(true);
        }
        m_weather = true;
    } else {
        if (m_shaderTexture) {
            dod_FreeMemoryTexture(m_shaderTexture);
            m_shaderTexture = nullptr;
        }
        CreateDrawTarget(false);
        InitDrawTarget(GetWidth(), GetHeight(), GetX(), GetY());
        InvalidateView(true);
        m_weather = false;
        RemoveFogClouds();
    }
    // 3.
    m_displayOptions[kOptionOffscreen] = o2;
    if (!o3)
        ResetSparkles();
    m_displayOptions[kOptionSparkles] = o3;
    // 4. The ripple field covers the screen while the ripples are on.
    if (m_rippleField)
        m_rippleField->Resize(o4 ? g_ScreenWidth : 0, o4 ? g_ScreenHeight : 0);
    InitDrawTarget(GetWidth(), GetHeight(), GetX(), GetY());
    m_displayOptions[kOptionRipples] = o4;
    // 5. The ambient figures come and go with their option.
    if (o5 && !m_displayOptions[kOptionAmbientFigures]) {
        m_displayOptions[kOptionAmbientFigures] = 1;
        SpawnBirds();
        SpawnAnimals();
    } else if (!o5 && m_displayOptions[kOptionAmbientFigures]) {
        m_displayOptions[kOptionAmbientFigures] = 0;
        RemoveAmbientFigures();
    }
}

void CLightningView::ToggleOwnBuildingsView() {
    m_prevOriginColumn = m_originColumn;
    m_prevOriginRow = m_originRow;
    m_scrollBlit = false;
    InvalidateWholeView();
    InvalidateDrawTarget();
    m_ownBuildingsTint = !m_ownBuildingsTint;
}

void CLightningView::RemoveFogClouds() {
    if (!m_fogCloudsOn)
        return;
    for (uint16_t& id : m_fogClouds) {
        if (id != 0)
            if (CCreature* figure = GetCreature(id))
                OnCreatureRemoved(figure);
        id = 0;
    }
    m_fogCloudsOn = false;
}

void CLightningView::ResetEffectsState() {
    // The registry was cleared: every id kept here is stale.
    m_overlayFigures.fill(nullptr);
    m_overlayCount = 0;
    m_shipFigures.clear();
    m_birds.fill(0);
    m_forestAnimals.fill(0);
    m_townAnimals.fill(0);
    m_fogClouds.fill(0);
    m_fogCloudsOn = false;
    m_fishCount = 0;
    m_glitterA = m_glitterB = 0;
    m_nextGlitter = 0;
    m_lastRippleStep = 0;
    m_bubbleTrack.fill(BubbleTrack{});
    m_dragStartX = m_dragStartY = 0;
    m_bellStrokes = 0;
    m_bellSample = nullptr;
    m_lastHourStruck = m_lastHalfHourRung = 255;
    m_fogPalettes.clear();
}
