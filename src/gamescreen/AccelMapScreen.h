#pragma once
// The fast-forward map: while game time runs fast, a full-screen picture of the trading region
// with the towns, the local player's ships at sea, the date and the money takes the game screen's
// place on the screen stack and runs the game session itself. A key or a click ends it (not in a
// hot-seat game, where it is the waiting picture between turns), and so does the end of the
// fast speed. The game screen loads it for the logical screen width (index 0, 1 or 2 of
// "./scripts/accelMap.ini") and releases it when the width changes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/Animation2D.h"
#include "2DLib/Screen.h"
#include "common/Indexes.h"

struct AccelMapPoint {
    int16_t x;
    int16_t y;
};
// The towns' points on the map, in sea chart map units (2400 x 1800).
extern const std::array<AccelMapPoint, kTownCount> AccelMapTownPoints;

class CAccelMapScreen : public CScreen {
public:
    // A ship of the local player at sea: its type, screen point and heading frame.
    struct ShipMarker {
        int32_t kind = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t frame = 0;
    };

    CAccelMapScreen();
    ~CAccelMapScreen() override;
    // "AnimBGID" (the background animation's section) and "FontID" of "Screen<section>".
    bool LoadFromIni(const char* file, int32_t section) override;
    // Frees what the last load gave.
    void Release();
    // Readies the map before its modal run: no stop request, no markers, the scale of the size.
    void Prepare();
    // -1 keeps running; -3 once stopped (the normal speed posted).
    int32_t Update() override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;

    // The index of the last load, -1 when released.
    int32_t LoadedIndex() const { return m_loadedIndex; }
    // Loads since construction (tests follow the reloads of a layout with it).
    int32_t LoadCount() const { return m_loadCount; }
    const std::vector<ShipMarker>& GetMarkers() const { return m_markers; }
    const std::string& GetDateText() const { return m_dateText; }
    const std::string& GetMoneyText() const { return m_moneyText; }
    bool IsStopRequested() const { return m_stop; }

    // "%i" grouped in threes from the right with '.', the sign not counted.
    static std::string GroupedMoney(int32_t money);

private:
    void InvalidateMarkers();
    // The date and money box at the top right.
    void InvalidateTextBox();

    int32_t m_loadedIndex = -1;
    int32_t m_loadCount = 0;
    C2DAnimation m_background;
    bool m_backgroundAdded = false;
    std::string m_dateText;
    std::string m_moneyText;
    bool m_dayShown = false;
    uint32_t m_lastDay = 0;
    bool m_moneyShown = false;
    int32_t m_lastMoney = 0;
    bool m_stop = false;
    // Kept from frame to frame; only its contents change.
    std::vector<ShipMarker> m_markers;
    int32_t m_fontId = 0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
};

// Made by the game screen's set-up, null between games.
extern CAccelMapScreen* g_AccelMapScreen;
