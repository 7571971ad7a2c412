#pragma once
// The control event every 10 days and the computer traders' standing events: their steps,
// callable one by one so the steps can be run and checked on their own.
#include <cstdint>
#include <vector>

// Payload of the control record, by offset within the record. The lender cursor and the
// band counters change only on the machine that draws for the world, so they differ between
// the machines of a network game and the digest leaves them out.
constexpr int kControlCycleAt = 8;
constexpr int kControlLenderCursorAt = 12;
constexpr int kControlCaptainCounterAt = 16;
constexpr int kControlBandCountersAt = 20;

// The build-skip byte of a trader's decision record: only the drawing machine's pass reaches
// it, so it too stays out of the digest.
constexpr int kTraderPassBuildSkipAt = 14;

// Payload of the business planner's record.
constexpr int kPlannerRunsAt = 8;
constexpr int kPlannerIntervalAt = 12;
constexpr int kPlannerYearAt = 16;

// A captain older than this (50 years of ticks) may leave.
constexpr uint32_t kCaptainRetireAge = 4672000;

class CEventQueue;

// The control run of the record at the index (the dispatcher then moves it 10 days on).
void ControlEventPart(CEventQueue& queue, uint16_t index);

// The captain pass of the control record at the index: retirements and training.
void RunCaptainPass(uint16_t controlIndex, uint32_t now);
// The idle bands' counters move on; a band whose counter is full is raised again. Returns the
// new counter word.
uint32_t RunPirateBandCounters(uint32_t counters);
// Moves duplicate tavern guests out and places the guests that sit nowhere.
void PlaceTavernGuests();
// The towns a traveller from the town may want to go to: far ones, blockaded ones more often.
std::vector<uint8_t> TravellerDestinations(uint8_t from);
void PlaceTraveller(uint32_t now);
void PlagueChance(uint32_t now);
void FireChance(uint32_t now);
// Returns the cursor moved on.
uint32_t RunLenderCheck(uint32_t cursor);
// The year's ship auctions are planned in their first days.
void PlanYearAuctions();

// --- the computer traders' planners ---
// The richest computer trader by cash per office, or 0xFFFF.
uint16_t FindNewKontorTrader();
// A town's score for a new office; -1 when the town is not considered or badly staffed.
int32_t ScoreNewKontorTown(uint8_t town);
// The computer trader with the fewest ships, or 0xFFFF.
uint16_t FindShipOrderCandidate();
// The ship type the candidate orders (lowered when the home shipyard cannot build it).
int ChooseShipOrderType(uint16_t candidate);

// The business planner's view of the league: need per business kind 0..20 and train oil's.
struct LeagueNeeds {
    int32_t kinds[21] = {};
    int32_t trainOil = 0;
};
// From the league totals of the goods 0..19 (demand, production, stock) in the month.
LeagueNeeds ComputeLeagueNeeds(const int64_t demand[20], const int64_t production[20],
                               const int64_t stock[20], int month);
// The planner's runs per year and interval for a league population.
void PlannerRate(int64_t population, uint32_t& runs, uint32_t& interval);
