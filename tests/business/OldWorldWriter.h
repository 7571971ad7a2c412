#pragma once
// Writes the world section of a world-state image of an older version, field by field from
// that version's record layouts, for load tests. It shares nothing with the game's own field
// tables: the fixed part, the businesses, the traders, the town information and the
// destinations are written out here again by their versions. The offices are written by the
// game's office table at the version.
#include <cstdint>

class ByteWriter;
class CTown;
class CWorld;

namespace old_world {

// One town's record; the goods block, the tavern, the lot part, the shipyard and the council
// are written by the game's tables at the version.
void WriteTown(const CTown& town, uint32_t version, ByteWriter& out);

void WriteWorld(const CWorld& world, uint32_t version, ByteWriter& out);

}  // namespace old_world
