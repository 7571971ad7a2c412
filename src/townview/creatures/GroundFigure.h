#pragma once
// What the ground figures (town and forest animals, rats, fish) share: the turn counter's reload,
// the usable-phase rule, the parameter block of two values and the turn away from a blocked way.
#include <cstdint>
#include <vector>

#include "townview/creatures/CreatureAnimSet.h"

class LetCursor;

struct GroundTurnParams {
    uint32_t turnBase = 0;
    uint32_t turnRange = 0;
};

// The low byte of turnBase - (random mod turnRange); a range of 0 turns by the base alone.
uint8_t GroundReloadCounter(const GroundTurnParams& p);
// A phase the direction has frames for: the set has a phase of the code and its first frame
// lies below the direction's frame count.
bool GroundPhaseUsable(const CreatureAnimSet* set, uint8_t code, uint8_t direction);
// The block's count, then the values it holds (the first two kept, missing ones 0).
bool GroundReadParams(LetCursor& cursor, GroundTurnParams* out);

// The first off of 32, 64, 96, 128 with direction + off or direction - off free decides the
// turn: -32 when + off is blocked, +32 when only + off is free, a random side when both are.
// False (direction unchanged) when every way is blocked.
template <class Free> bool GroundTurnAway(const Free& isFree, uint8_t* direction, bool (*coin)()) {
    for (uint32_t off : {32u, 64u, 96u, 128u}) {
        const bool plus = isFree(uint8_t(*direction + off));
        const bool minus = isFree(uint8_t(*direction - off));
        if (!plus && !minus)
            continue;
        if (!plus)
            *direction = uint8_t(*direction - 32);
        else if (!minus)
            *direction = uint8_t(*direction + 32);
        else
            *direction = uint8_t(*direction + (coin() ? 32 : -32));
        return true;
    }
    return false;
}

// A kind's parameter table, one entry per loaded set, filled while its files load.
class GroundParamTable {
public:
    const GroundTurnParams* Get(uint32_t set) const { return set < m_rows.size() ? &m_rows[set] : nullptr; }
    void Clear() { m_rows.clear(); }
    // After a file loaded: the table follows the kind table's count, the new set takes reading.
    void Commit(uint32_t before, uint32_t after) {
        if (after > before) {
            m_rows.resize(after);
            m_rows.back() = reading;
        }
    }
    GroundTurnParams reading;

private:
    std::vector<GroundTurnParams> m_rows;
};
