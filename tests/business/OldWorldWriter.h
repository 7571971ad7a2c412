#pragma once
// Writes the world section and the town records of a world-state image of an older version,
// field by field from that version's record layouts, for load tests. It shares nothing with
// the game's own field tables but where a function below says so: the layouts and their
// version gates are written out here again.
#include <cstdint>

class ByteWriter;
class CTown;
class CWorld;

namespace old_world {

// One town's record. A lot's building type is written in the numbering of the version.
void WriteTown(const CTown& town, uint32_t version, ByteWriter& out);

// The world section; the nodes of its offer chain are written by the game's own code.
void WriteWorld(const CWorld& world, uint32_t version, ByteWriter& out);

}  // namespace old_world
