#pragma once
// The sea battles of a driver run: a line on each day that battles began or ended, and the
// run's totals (battles begun and ended, ships sunk and captured); the same for the battles at
// towns (begun, ended with the town plundered or the defence held).
#include <cstdint>

#include "battle/SeaBattleList.h"

// Prints the day's line when the totals moved since before, which then takes the totals.
void PrintSeaBattleDay(uint32_t day, CSeaBattleList::Totals& before);
void PrintSeaBattleRun(const CSeaBattleList::Totals& atStart);
