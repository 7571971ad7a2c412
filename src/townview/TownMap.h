#pragma once
// The town map at the right of the game screen: the shown town from above. Created and loaded
// by the game screen's set-up; its picture comes later.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/Drawable.h"

class CTownMap : public CDrawable {
public:
    CTownMap();
    ~CTownMap() override;
    std::string GetClassName() const override;
    // Keeps the section; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Forgets the loaded map.
    void Reset();
    // Class-wide preparation; nothing to do.
    static void StaticInit() {}
    int32_t LoadedSection() const { return m_section; }
    // The cells where the building chosen in the build menu may go (one byte per grid cell,
    // row after row; 1 allowed), shown over the map while it is placed; null clears them.
    void SetSiteOverlay(const std::vector<uint8_t>* sites);
    const std::vector<uint8_t>& GetSiteOverlay() const { return m_sites; }

private:
    int32_t m_section = -1;
    std::vector<uint8_t> m_sites;
};

// Made by the game screen's set-up, null between games.
extern CTownMap* g_TownMap;
