#pragma once
// The overview map of the sea at the right of the game screen, shown in place of the town map
// while the top bar shows the fleet. Created and loaded by the game screen's set-up; its
// picture and markers come later.
#include <cstdint>
#include <string>

#include "2DLib/Drawable.h"
#include "common/Views.h"

class CSeaMap : public CDrawable, public ISeaMapView {
public:
    CSeaMap();
    ~CSeaMap() override;
    std::string GetClassName() const override;
    // Keeps the file and section; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Forgets the loaded map.
    void Reset();
    int32_t LoadedSection() const { return m_section; }

    bool Exists() const override { return true; }
    bool IsShown() const override { return IsVisible(); }

private:
    int32_t m_section = -1;
};

// Made by the game screen's set-up, null between games.
extern CSeaMap* g_SeaMap;
