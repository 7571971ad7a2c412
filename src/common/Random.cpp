/*
 * Defines both generators at seed 1, whose first Next() gives 41.
 */
#include "common/Random.h"

CRandom g_SimRandom(1);
CRandom g_UiRandom(1);
