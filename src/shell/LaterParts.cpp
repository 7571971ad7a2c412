/*
 * Empty bodies let callers make these calls with no effect.
 */
#include "shell/LaterParts.h"

void ApplyTownViewDisplayOptions(const uint8_t[6]) {}

void ReleaseSeaRouter() {}
