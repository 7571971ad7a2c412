/*
 * Reads the two turning parameters of a creature set, draws a turn counter from them, and tells
 * whether a phase can be shown in a given direction.
 */
#include "townview/creatures/GroundFigure.h"

#include "common/Random.h"
#include "townview/LetWriter.h"

uint8_t GroundReloadCounter(const GroundTurnParams& p) {
    const uint32_t turn = p.turnRange != 0 ? uint32_t(g_UiRandom.Next()) % p.turnRange : 0;
    // Base 20, range 8, random 13 gives 15; base 3 gives 254.
    return uint8_t(p.turnBase - turn);
}

bool GroundPhaseUsable(const CreatureAnimSet* set, uint8_t code, uint8_t direction) {
    if (!set)
        return false;
    for (const LcrPhase& phase : set->phases)
        if (phase.code == code)
            return phase.first < set->FrameCount(direction);
    return false;
}

bool GroundReadParams(LetCursor& cursor, GroundTurnParams* out) {
    const uint32_t m = cursor.ReadU32();
    uint32_t values[2] = {};
    // Surplus values are still read, leaving the cursor behind the block.
    for (uint32_t i = 0; i < m && !cursor.Failed(); ++i) {
        const uint32_t v = cursor.ReadU32();
        if (i < 2)
            values[i] = v;
    }
    *out = {values[0], values[1]};
    return !cursor.Failed();
}
