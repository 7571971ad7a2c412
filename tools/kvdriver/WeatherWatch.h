#pragma once
// The driver's weather lines: once a day the watch notes the weather areas raised since the day
// before, the harbours that froze and the ships lying within an area's reach; at the start of a
// month it prints one line with the month's sums, the areas on the chart and the winter levels
// of a few towns.
#include <cstdint>

#include "fleet/Fleet.h"

class WeatherWatch {
public:
    WeatherWatch();
    // After each game day.
    void Day();
    // "weather <month> <year>  storms S  icebergs I  harbours frozen H  ship days in areas D
    //  areas now A  winter levels t0 L t9 L t12 L t15 L"; the sums start again.
    void PrintMonth();

private:
    struct SlotSeen {
        uint16_t ship = 0xFFFF;
        uint16_t duration = 0;
        int16_t x = 0, y = 0;
    };
    SlotSeen m_slots[CFleet::kWeatherSlotCount];
    bool m_iced[20] = {};
    uint32_t m_storms = 0, m_icebergs = 0, m_frozen = 0, m_shipDays = 0;
};
