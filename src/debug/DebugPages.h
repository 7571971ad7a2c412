#pragma once
// The debug window's pages: one painter per page, and the checks and units they share. Every
// index read from a record is checked against its store before it indexes anything; every
// chain is walked bounded by its pool.
#include <cstdint>
#include <string>

#include "common/Goods.h"
#include "common/Indexes.h"
#include "debug/DebugCanvas.h"

namespace debugpages {

// The caption of the trade-pair table page (9) in the menu; other texts name the table by it.
inline constexpr const char* kTradePairsCaption = "Handelspaare";

// A formatted text (cut at 511 bytes).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool ValidTown(uint32_t town);
bool ValidTrader(uint32_t trader);
bool ValidShip(uint32_t ship);
bool ValidConvoy(uint32_t convoy);
bool ValidGood(uint32_t good);
// The local player's trader index (none: not below the trader count).
uint32_t LocalPlayer();
// Units of the display unit (200 barrels, 2000 loads), its letter and its factor.
int32_t Unit(int good);
char UnitLetter(int good);
double UnitFactor(int good);
const char* MonthName(uint32_t month);
// Type name of a ship class (lower case).
const char* ShipTypeName(int shipClass);
const char* TraderFamilyName(uint32_t trader);
const char* TraderFirstName(uint32_t trader);
// "%u. %s %u:: %i": day, month, year and the tick of the day.
void DateLine(CDebugCanvas& dc, int32_t x, int32_t y);
// The town's population change of today's slot of the seven-day ring.
int32_t PopulationChange(int town);
// The four citizen-class rows (labels, count, "LQ", "Vers") from y in steps; returns the y
// below the last row.
int32_t CitizenRows(CDebugCanvas& dc, int town, int32_t xLabel, int32_t xCount, int32_t xLq, int32_t xSupply,
                    int32_t y, int32_t step);
// The shortage good decoded from a town state word (page 22); the buffer gets the text.
const char* DecodeShortage(uint32_t word, uint32_t currentWord, char* out, size_t size);
// The lot map's character of a cell byte (page 16).
char LotMapChar(uint8_t cell);
// The weight a trade-pair entry gets from the trade-weight table (page 9), per good.
extern const uint8_t kTradeWeights[kGoodsCount];
extern const char* const kEventNames[42];
// Whether a trade-pair amount is large enough to make the page title: 1000 units of a barrel
// good or 6000 of a bulk good, either way.
bool CountsForTitle(int good, int32_t amount);

// Town pages (the town is checked by each).
void PaintTownGoods(CDebugCanvas& dc, uint16_t town);                       // 0
void PaintTownBuildings(CDebugCanvas& dc, uint16_t town);                   // 1
void PaintTraderBuildings(CDebugCanvas& dc, uint16_t town);                 // 2
void PaintKontorGoods(CDebugCanvas& dc, uint16_t town);                     // 3
void PaintOverview(CDebugCanvas& dc, uint16_t town);                        // 7
void PaintTownUnits(CDebugCanvas& dc, uint16_t town);                       // 8
void PaintSupplyForecast(CDebugCanvas& dc, uint16_t town);                  // 10
void PaintBusinessTable(CDebugCanvas& dc, uint16_t town, bool details);     // 11, 12
void PaintThresholdChart(CDebugCanvas& dc, uint16_t town);                  // 13
void PaintRawFigures(CDebugCanvas& dc, uint16_t town);                      // 14
void PaintLotMap(CDebugCanvas& dc, uint16_t town, int32_t x0, int32_t y0);  // 16
void PaintShortages(CDebugCanvas& dc, uint16_t town);                       // 22
// World, fleet and event pages.
void PaintWorldPeople(CDebugCanvas& dc);                   // 4
void PaintWorldTrade(CDebugCanvas& dc);                    // 5
void PaintWorldBalance(CDebugCanvas& dc, uint16_t& town);  // 6 (resets an invalid town to 0)
void PaintTradePairs(CDebugCanvas& dc, uint16_t town);     // 9
void PaintShipWatch(CDebugCanvas& dc, uint16_t ship);      // 15
void PaintGoodsGrid(CDebugCanvas& dc);                     // 17
void PaintEvents(CDebugCanvas& dc);                        // 18
void PaintPirates(CDebugCanvas& dc);                       // 19
void PaintStanding(CDebugCanvas& dc);                      // 20
void PaintConvoys(CDebugCanvas& dc);                       // 21

}  // namespace debugpages
