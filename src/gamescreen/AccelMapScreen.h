#pragma once
// The fast-forward map: the screen shown while the game runs fast. The game screen loads it for
// the logical screen width (index 0, 1 or 2 of "./scripts/accelMap.ini") and releases it when
// the width changes. Until its map is built, running it ends at once.
#include <cstdint>
#include <string>

#include "2DLib/Screen.h"

class CAccelMapScreen : public CScreen {
public:
    CAccelMapScreen();
    ~CAccelMapScreen() override;
    std::string GetClassName() const override;
    // Keeps the index loaded; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Frees what the last load gave.
    void Release();
    // Readies the map before its modal run.
    void Prepare();
    // Leaves at once (0).
    int32_t Update() override;

    // The index of the last load, -1 when released.
    int32_t LoadedIndex() const { return m_loadedIndex; }
    // Loads since construction (tests follow the reloads of a layout with it).
    int32_t LoadCount() const { return m_loadCount; }

private:
    int32_t m_loadedIndex = -1;
    int32_t m_loadCount = 0;
};

// Made by the game screen's set-up, null between games.
extern CAccelMapScreen* g_AccelMapScreen;
