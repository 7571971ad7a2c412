#pragma once
// The object file: tagged chunks opened by the magic "6do" that carry an object record image
// and the blocks hanging from it. The reader checks every size, index and offset it is given
// and fails the whole load on the first fault: nothing then stays allocated or registered.
#include "pixmoor/scene3d/ObjectMemory.h"

#include <cstdint>
#include <vector>

class CResourceStream;

constexpr uint32_t kChunkHeader = 0x80000001u;
constexpr uint32_t kChunkPoints = 0x80000002u;
constexpr uint32_t kChunkNormals = 0x80000003u;
constexpr uint32_t kChunkReserved = 0x80000004u;
constexpr uint32_t kChunkPolygonList = 0x80000005u;
constexpr uint32_t kChunkPolygonTree = 0x80000006u;
constexpr uint32_t kChunkNodeTree = 0x80000007u;
constexpr uint32_t kChunkNodeCount = 0x80000008u;
constexpr uint32_t kChunkTextureIds = 0x80000009u;
constexpr uint32_t kChunkPalette = 0x8000000Au;
constexpr uint32_t kChunkEnd = 0x81111111u;

// A tree node of a kind-102 polygon tree: subtree and polygon-list links are byte offsets in
// the tree's block (0: none; the root is at 0).
constexpr int32_t kTreeNodeBytes = 44;

// The new object's record (the first block of its group), or null.
WorldObject* ReadObjectFile(CResourceStream& stream);
// Reads one chunk into the group: 1 go on, 0 end marker, -1 a fault that fails the load.
struct ObjectReadState;
int32_t ReadObjectChunk(ObjectReadState& state, CResourceStream& stream);
// 1 after the file was written, 0 when it could not be.
int32_t WriteObjectFile(const WorldObject* object, const char* fileName);
// Appends one chunk; 0 for an unknown id.
int32_t WriteObjectChunk(const WorldObject* object, uint32_t id, std::vector<uint8_t>& out);
// Reads a file of the game folder (never the archive container).
WorldObject* ReadObjectFileFromDisk(const char* fileName);
