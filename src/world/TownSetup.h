#pragma once
// The towns of a new world: which goods each town makes and how well, its workers and
// citizens, stocks that match its needs, the shipyards' start, the extra supply sources, the
// towns' export shares and the first buildings. The new-world command runs them in this
// order: SetupDefaultTowns or SetupSeededTowns, then (after the world clock is reset)
// PrimeTownEconomies, InitTownsForStartYear, PlaceInitialTownBuildings,
// BalanceGoodsAcrossTowns, and later FinishTownSetup. Nothing here draws random numbers: all
// variation comes from the seed.
#include <cstdint>

class CTown;

// Every town to its new-game defaults.
void ResetTownTables();
// ResetTownTables, then the town words and each town business's productivity word and
// production factor: from the fixed code table, or placed by the seed.
void SetupDefaultTowns(uint32_t startTick);
void SetupSeededTowns(uint32_t startTick, uint32_t seed);
// Workers, citizens, business productivity, stocks and thresholds; dayOfYear is the world's
// day of the year after its reset.
void PrimeTownEconomies(uint32_t dayOfYear);
// The shipyards' first work figure for the start year.
void InitTownsForStartYear(uint32_t year);
// The towns' extra supply records: the fixed list for seed 0, else placed by the seed.
void PlaceInitialTownBuildings(uint32_t seed);
// The share of each town's surplus that the other towns' shortage takes away.
void BalanceGoodsAcrossTowns();
// Materials, the port tower, the first houses and the first wall stage of every town.
void FinishTownSetup();

// Steps of the set-up that stand on their own.
// The workforce a new world shares out over the towns on a day of the year.
int32_t NewWorldWorkforce(uint32_t dayOfYear);
// A town's citizens from its businesses' workers: four per worker, split 1 : 3 : 6 into rich,
// wealthy and poor, a beggar for every 17; also each business's productivity from its
// productivity word.
void SettleTownCitizens(CTown& town);
// The seeded places of one type from four class words (the built-in ones, or others). True
// when every place was given; words that cannot be satisfied end after a whole cycle without
// a place given, and false is returned.
bool PlaceSeededType(int type, uint32_t seed, const uint16_t (&classWords)[4]);
