// The checks, units and rows the debug window's pages share.
#include <cstdarg>
#include <cstdio>

#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "debug/DebugPages.h"
#include "fleet/Fleet.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"

namespace debugpages {

std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The checks take unsigned indexes, so a negative value converted to one becomes huge and fails as
// well. They test the bound only, not what the slot holds.
bool ValidTown(uint32_t town) { return town < kTownCount; }
bool ValidTrader(uint32_t trader) { return trader < g_World.GetTraderCount(); }
bool ValidShip(uint32_t ship) { return ship < g_Fleet.GetShipCapacity(); }
bool ValidConvoy(uint32_t convoy) { return convoy < g_Fleet.GetConvoyCapacity(); }
bool ValidGood(uint32_t good) { return good < kGoodsCount; }
uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// The good indexes the table unchecked, here and in the next two; callers test it with ValidGood
// first.
int32_t Unit(int good) { return g_GoodIsBarrel[good] ? kUnitsPerBarrel : kUnitsPerLoad; }
char UnitLetter(int good) { return g_GoodIsBarrel[good] ? 'F' : 'L'; }
// The reciprocals of the unit sizes: 1000 units of a barrel good show as 5, 3000 of a load good as
// 1.5. They must change together with Unit.
double UnitFactor(int good) { return g_GoodIsBarrel[good] ? 0.005 : 0.0005; }

const char* MonthName(uint32_t month) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months count from 0, so 11 is Dec and 12 gives an empty text.
    return month < 12 ? kMonths[month] : "";
}

// The mask keeps the class within 0 to 3; a 5 is named as class 1.
const char* ShipTypeName(int shipClass) { return CNameGenerator::GetShipClassName(shipClass & 3); }

const char* TraderFamilyName(uint32_t trader) {
    // Tested on the full 32 bits before the cast below, which would turn 65536 into trader 0.
    if (!ValidTrader(trader))
        return "";
    const char* name = g_World.GetTrader(static_cast<uint16_t>(trader))->m_familyName;
    return name ? name : "";
}

const char* TraderFirstName(uint32_t trader) {
    if (!ValidTrader(trader))
        return "";
    const char* name = g_World.GetTrader(static_cast<uint16_t>(trader))->m_firstName;
    return name ? name : "";
}

void DateLine(CDebugCanvas& dc, int32_t x, int32_t y) {
    dc.Text(x, y, "%u. %s %u:: %i", g_World.m_day, MonthName(g_World.m_month), g_World.m_year,
            static_cast<int32_t>(TickInDay(g_World.GetTick())));
}

int32_t PopulationChange(int town) {
    const uint32_t slot = TickToDay(g_World.GetTick()) % 7;
    // The cast makes the slot signed, so a stored 0xFFFE reads as -2, a loss. The town is not
    // checked here.
    return static_cast<int16_t>(g_Towns[town].m_immigrationRing[slot]);
}

int32_t CitizenRows(CDebugCanvas& dc, int town, int32_t xLabel, int32_t xCount, int32_t xLq, int32_t xSupply,
                    int32_t y, int32_t step) {
    static const char* const kLabels[kCitizenClassCount] = {"reich", "normal", "arm", "Bettler"};
    const CTown& t = g_Towns[town];
    for (int c = 0; c < kCitizenClassCount; ++c, y += step) {
        dc.Text(xLabel, y, "%s", kLabels[c]);
        dc.Text(xCount, y, "%u", static_cast<uint32_t>(t.m_citizens[c]));
        // The stored satisfaction is halved for display: 45 shows as 22.5.
        dc.Text(xLq, y, "LQ %.1f", t.m_satisfaction[c] / 2.0);
        dc.Text(xSupply, y, "Vers %i", t.m_satisfactionTarget[c]);
    }
    // The loop has already stepped past the last row: four rows from 100 in steps of 12 return
    // 148, where a caller can go on drawing.
    return y;
}

}  // namespace debugpages
