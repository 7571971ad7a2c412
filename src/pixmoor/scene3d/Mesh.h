#pragma once
// The library's compact mesh format. A mesh file is loaded whole into one image: a header
// word, then blocks {kind u32, size u32, size bytes padded to a multiple of 4} up to the end
// marker 0xFFFFFFFF. Most blocks point the draw state at an array; a bounding-box block decides
// visibility and clipping, and a draw block renders what is set.
#include "pixmoor/device2d/core/SceneRecords.h"

#include <cstdint>

constexpr uint32_t kMeshEndMarker = 0xFFFFFFFFu;
constexpr uint32_t kMeshStateTag = 72;
constexpr int32_t kMeshMaxVertices = 256;

// Block kinds.
enum MeshBlockKind : uint32_t {
    kMeshPositions36 = 1,
    kMeshPositions = 2,
    kMeshTexCoords = 3,
    kMeshNormals = 4,
    kMeshColours = 5,
    kMeshIndices = 6,
    kMeshGroups = 7,
    kMeshTextures = 8,
    kMeshBox = 9,
    kMeshDraw = 10,
    kMeshPaletteColours = 11,
    kMeshPalette = 12,
    kMeshNormalIndices = 13,
    kMeshByteNormals = 14,
    kMeshConstantColour = 15,
    kMeshNoTexCoords = 16,
    kMeshShortPositions = 17,
    kMeshShortTexCoords = 18,
    kMeshByteTexCoords = 19,
    kMeshEnvByteNormals = 20,
    kMeshEnvNormalIndices = 21,
    kMeshEnvFloatNormals = 22,
    kMeshCone = 23,
};

struct MeshBlock {
    uint32_t kind;
    uint32_t size;
    const uint8_t* data;
};

// The image of a loaded mesh and its length.
const uint8_t* MeshImageBytes(const QuorlMesh* mesh);
uint32_t MeshImageLength(const QuorlMesh* mesh);

// Calls visit(block) for each block in order until the end marker or until visit returns
// false. False when a block does not lie inside the image or the end marker is missing.
template <typename Visit> bool WalkMeshBlocks(const uint8_t* image, uint32_t length, Visit visit) {
    uint64_t at = 4;
    for (;;) {
        if (at + 4 > length)
            return false;
        uint32_t kind, size;
        __builtin_memcpy(&kind, image + at, 4);
        if (kind == kMeshEndMarker)
            return true;
        if (at + 8 > length)
            return false;
        __builtin_memcpy(&size, image + at + 4, 4);
        const uint64_t next = at + 8 + ((uint64_t(size) + 3) & ~uint64_t(3));
        if (at + 8 + size > length)
            return false;
        if (!visit(MeshBlock{kind, size, image + at + 8}))
            return true;
        at = next;
    }
}

// The image of the file read whole (through the archive container, or from the disk when it
// is null), with its block chain checked; null when it cannot be opened or read, or its chain
// is broken.
QuorlMesh* LoadQuorlMeshFile(const char* name, void* container);
void FreeQuorlMeshImage(QuorlMesh* mesh);

// What the blocks set for the next draw block.
struct MeshDrawState {
    uint32_t sizeTag = kMeshStateTag;
    uint8_t positionFormat = 0;  // 1 (36-byte records), 2 (x, y, z), 3 (scaled i16)
    uint8_t normalFormat = 0;    // 1 float, 2 table index, 3 signed bytes
    uint8_t texCoordMode = 0;    // 0 none, 1 float, 2 u16, 3 bytes, 4..6 environment
    uint8_t colourMode = 0;      // 1 per vertex, 2 palette index, 3 one colour
    uint8_t hasIndices = 0;
    uint8_t hasGroups = 0;
    uint32_t positionBytes = 0;
    const uint8_t* positions = nullptr;
    uint32_t indexBytes = 0;
    const uint8_t* indices = nullptr;
    uint32_t groupBytes = 0;
    const uint8_t* groups = nullptr;
    const uint8_t* normals = nullptr;
    const uint8_t* texCoords = nullptr;
    const uint8_t* colours = nullptr;
    const uint32_t* textures = nullptr;
    const uint32_t* palette = nullptr;
    // The lengths the draw checks the arrays against.
    uint32_t normalBytes = 0;
    uint32_t texCoordBytes = 0;
    uint32_t colourBytes = 0;
    uint32_t textureCount = 0;
};

// 0xFFFFFFFF culled; otherwise the union of the corner codes of the last box. Any bit of
// kNeedsClipping sends drawing through the clipping path.
constexpr uint32_t kGeometryCulled = 0xFFFFFFFFu;
constexpr uint32_t kNeedsClipping = 0x3C3;
extern uint32_t GeometryClipFlags;

// The 256-entry palette of the last palette block.
extern uint32_t MeshPalette[256];

// Applies one block to the state (a draw block draws). textures: the caller's texture list,
// which replaces the mesh's own.
void ApplyMeshBlock(MeshDrawState& state, const MeshBlock& block, const uint32_t* textures);
// 0 drawn, -3 an incomplete or invalid state (or no batch for the direct path), -4 culled.
int32_t DrawMeshBatch(MeshDrawState& state);
// The union of the codes of the box's eight corners (origin plus 0 or each extent, through the
// current transform), or kGeometryCulled; shared by mesh boxes and vertex sets.
uint32_t ClassifyBoundingBox(const float* origin, const float* extent);
