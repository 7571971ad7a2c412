/*
 * Resets the slice link table for a set and reports whole-pixel positions.
 */
#include "townview/creatures/Creature.h"

void CMultiCreature::AllocSliceLinks(const CreatureAnimSet& set) { m_sliceLinks.assign(set.maxSlices, {}); }

void CCreature::GetPosition(int32_t out[2]) const {
    out[0] = MapX();
    out[1] = MapY();
}
