#pragma once
// Writes the world section and the town records of a world-state image of an older version,
// field by field from that version's record layouts, for load tests. It shares nothing with
// the game's own field tables or writers: the layouts and their version gates are written
// out here again.
#include <cstdint>

class ByteWriter;
class CTown;
class CWorld;

namespace old_world {

// One town's record. A lot's building type is written in the numbering of the version.
void WriteTown(const CTown& town, uint32_t version, ByteWriter& out);

// The world section.
void WriteWorld(const CWorld& world, uint32_t version, ByteWriter& out);

}  // namespace old_world
