/*
 * Loads and saves a WorldObject as a run of chunks, each an id, a length and a payload, closed by
 * a bare end id. The reader copies one chunk at a time into memory and parses it, while
 * ObjectReadState carries the record, the presence flags and the node count between chunks. The
 * header has to precede the other known chunks, and the node count has to precede the node tree.
 * Addresses are not stored: images hold zero or non-zero flags, and polygon links are rebuilt as
 * offsets. The writer emits the same layouts field by field, so both halves must change together.
 */
#include "pixmoor/scene3d/ObjectFile.h"

#include "common/ByteIO.h"
#include "pixmoor/device2d/core/ResourceStream.h"
#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/MeshHandlers.h"
#include "pixmoor/scene3d/SceneBuffers.h"

#include <cctype>
#include <cstring>

namespace {

constexpr uint32_t kVersionShort = 0x10000u;
constexpr uint32_t kVersionLong = 0x10001u;
// The long image is the 324-byte short one plus a final 4-byte flag for extraBlock.
constexpr int32_t kImageBytes = 328;
constexpr int32_t kNodeImageBytes = 268;
// 64 MiB, applied both to a chunk's payload and to a single block taken from the allocation group.
constexpr int32_t kMaxChunkBytes = 1 << 26;
// Bounds the recursion over polygon trees and node trees. The test is depth > 256 with the root at
// 0, so a chain of 257 levels still passes.
constexpr int32_t kMaxDepth = 256;

bool IsMeshKind(uint8_t kind) { return kind >= 100 && kind <= 102; }

// ---- the record images ----

// The pointer fields of an image are presence flags.
struct Presence {
    // Filled from the header and kept for later chunks: a points, polygon, node tree or index list
    // payload whose flag is clear is skipped without failing the file.
    bool indexList, rootNode, nodeTable, pointBlock, secondPointBlock, polygons, extraBlock;
};

// Takes 184 bytes, shared by objects and nodes: 48 for the three rotations, 48 for each matrix, 16
// for the translation and 12 each for position and pivot. The matrices are stored row by row, so
// element 7 lands in row 1, column 3.
void ReadHead(ByteReader& r, RotationAngle* rotation, float (*local)[4], float (*world)[4],
              float* translation, float* position, float* pivot) {
    for (int i = 0; i < 3; ++i) {
        rotation[i].angle = r.F32();
        rotation[i].cachedAngle = r.F32();
        rotation[i].sine = r.F32();
        rotation[i].cosine = r.F32();
    }
    for (int i = 0; i < 12; ++i)
        local[i / 4][i % 4] = r.F32();
    for (int i = 0; i < 12; ++i)
        world[i / 4][i % 4] = r.F32();
    for (int i = 0; i < 4; ++i)
        translation[i] = r.F32();
    for (int i = 0; i < 3; ++i)
        position[i] = r.F32();
    for (int i = 0; i < 3; ++i)
        pivot[i] = r.F32();
}

// The image as the writer leaves it: links 0, angles 0 with their cache invalid, the world
// placement and position and pivot 0.
void WriteHead(ByteWriter& w, const RotationAngle* rotation, const float (*local)[4], const float (*world)[4],
               const float* translation) {
    for (int i = 0; i < 3; ++i) {
        w.F32(0.0f);
        // The cached angle differs from the angle 0 written just before it, which marks the cache
        // as stale. The cosine is carried over unchanged, while the local matrix below keeps the
        // actual orientation.
        w.F32(1234.0f);
        w.F32(0.0f);
        w.F32(rotation[i].cosine);
    }
    for (int i = 0; i < 12; ++i)
        w.F32(local[i / 4][i % 4]);
    // Only column 3 of each world row survives, that is elements 3, 7 and 11; the other nine are
    // written as 0. The fourth translation component is kept in the same way.
    for (int i = 0; i < 12; ++i)
        w.F32(i % 4 == 3 ? world[i / 4][3] : 0.0f);
    for (int i = 0; i < 3; ++i)
        w.F32(0.0f);
    w.F32(translation[3]);
    // Six floats: position and pivot.
    w.Zeros(24);
}

// Fills the plain fields and returns the pointer fields as flags, leaving the object's own
// pointers untouched until a chunk supplies the data. Skipped fields must still be consumed at
// their exact width, or each later field would shift. The counts are stored as read and may be
// negative, so the code that uses them has to check.
Presence ReadObjectImage(ByteReader& r, WorldObject* o, int32_t bytes) {
    Presence p{};
    o->kind = r.U8();
    r.Bytes(o->reserved0, 3);
    r.U32();  // deferredNext: never taken from a file
    o->userValue = r.I32();
    r.Skip(20);  // the five links: set by the caller that links the object
    ReadHead(r, o->rotation, o->localMatrix, o->worldMatrix, o->worldTranslation, o->position, o->pivot);
    o->flags = r.U32();
    o->reserved1 = r.U16();
    o->ownVisible = r.U8();
    o->subtreeVisible = r.U8();
    r.Skip(8);  // the two callbacks: a file never names code to run
    o->lodDistanceSq = r.F32();
    o->subtreeRadius = r.F32();
    o->ownRadius = r.F32();
    r.Bytes(o->reserved2, 8);
    o->overrideColour = r.U32();
    o->treeFarLimit = r.F32();
    o->treeCullRadius = r.F32();
    r.U32();  // shadowPlane: an address that a file cannot give
    r.Bytes(o->reserved3, 4);
    p.indexList = r.U32() != 0;
    r.Bytes(o->reserved4, 4);
    p.rootNode = r.U32() != 0;
    p.nodeTable = r.U32() != 0;
    o->maxDistanceSq = r.F32();
    r.U32();  // nextLevel
    o->pointCount = r.I32();
    p.pointBlock = r.U32() != 0;
    o->secondPointCount = r.I32();
    p.secondPointBlock = r.U32() != 0;
    r.Bytes(o->reserved5, 8);
    p.polygons = r.U32() != 0;
    // The short image ends before this word; reading it there would run past the image, so the
    // flag keeps its initial false.
    if (bytes == kImageBytes)
        p.extraBlock = r.U32() != 0;
    return p;
}

uint32_t Flag(const void* p) { return p ? 1u : 0u; }

// Mirrors ReadObjectImage byte for byte and produces the 328-byte form. Links, callbacks and the
// shadow plane go out as zeros of the same width the reader skips.
void WriteObjectImage(ByteWriter& w, const WorldObject* o) {
    w.U8(o->kind);
    w.Bytes(o->reserved0, 3);
    w.U32(0);
    w.I32(o->userValue);
    w.Zeros(20);
    WriteHead(w, o->rotation, o->localMatrix, o->worldMatrix, o->worldTranslation);
    w.U32(o->flags);
    w.U16(o->reserved1);
    w.U8(o->ownVisible);
    w.U8(o->subtreeVisible);
    w.Zeros(8);
    w.F32(o->lodDistanceSq);
    w.F32(o->subtreeRadius);
    w.F32(o->ownRadius);
    w.Bytes(o->reserved2, 8);
    w.U32(o->overrideColour);
    w.F32(o->treeFarLimit);
    w.F32(o->treeCullRadius);
    w.U32(0);
    w.Bytes(o->reserved3, 4);
    w.U32(Flag(o->indexList));
    w.Bytes(o->reserved4, 4);
    w.U32(Flag(o->rootNode));
    w.U32(Flag(o->nodeTable));
    w.F32(o->maxDistanceSq);
    w.U32(0);
    w.I32(o->pointCount);
    w.U32(Flag(o->pointBlock));
    w.I32(o->secondPointCount);
    w.U32(Flag(o->secondPointBlock));
    w.Bytes(o->reserved5, 8);
    w.U32(Flag(o->polygons));
    w.U32(Flag(o->extraBlock));
}

// ---- sizes ----

// The bytes of a polygon record: its kind's fixed part and its corners; 0 for unknown kinds.
int32_t RecordSize(const unsigned char* r, bool tree) {
    // The low three bits of byte 3 hold the corner count, and bit 1 of byte 1 says that 8 bytes of
    // uv per corner follow.
    const int32_t n = r[3] & 7, uv = (r[1] & 2) ? 8 * n : 0;
    switch (r[0]) {
    // Tree records use 4-byte corner indices plus one byte per corner padded to 4; the others use
    // 2 bytes per corner, padded to 4. A triangle without uv takes 12 + 4 + 8 = 24 bytes in a tree
    // and 8 + 8 = 16 in a list; uv adds 24 to either.
    case kPolygonList: return tree ? 4 * n + ((n + 3) & ~3) + 8 + uv : ((2 * n + 3) & ~3) + 8 + uv;
    case kPointGroup: return 8;
    case kPolygonSprite: return kSpriteRecordBytes;
    default: return 0;
    }
}

// Copies the bytes because records are packed at the next free byte, so an offset need not be
// aligned for a direct 32-bit load.
uint32_t U32At(const void* block, size_t at) {
    uint32_t v;
    std::memcpy(&v, static_cast<const unsigned char*>(block) + at, 4);
    return v;
}

// The size of a kind-100 group list: groups of a header and (last + 4) / 4 packs, ended by -2.
int64_t SkinnedListSize(const void* block, int64_t limit) {
    // The result counts the 16-byte end header too. A group with last = 5 holds (5 + 4) / 4 = 2
    // packs, so a list with just that group measures 16 + 2 packs + 16. Other negative values are
    // headers without packs, and -1 comes back when no end mark lies within the limit.
    int64_t at = 0;
    while (at + 16 <= limit) {
        const int32_t last = int32_t(U32At(block, size_t(at)));
        at += 16;
        if (last == kSkinnedBlockEnd)
            return at;
        if (last >= 0)
            at += int64_t(last + 4) / 4 * kSkinnedPackBytes;
    }
    return -1;
}

int64_t PointBlockSize(const WorldObject* o, const void* block, int32_t count) {
    const int64_t limit = GeometryBlockSize(block);
    switch (o->kind) {
    // Twelve bytes per point, with the count rounded up to a multiple of four: 5 points occupy 8 *
    // 12 = 96 bytes. The sum is done in 64 bits so that a large count cannot overflow.
    case 102: return int64_t((int64_t(count) + 3) & ~int64_t(3)) * 12;
    case 101: {
        // The block itself carries no count for this kind, so its size follows from the polygon
        // chain: one mesh block for each point group record. Links only run forward, so a link of
        // 0 or one pointing back ends the walk. Without polygons the result is 0 and no points are
        // written.
        int64_t groups = 0;
        for (uint32_t at = 0, guard = 0; o->polygons && guard < 1u << 20; ++guard) {
            const auto* r = static_cast<const unsigned char*>(o->polygons) + at;
            groups += r[0] == kPointGroup ? 1 : 0;
            const uint32_t next = U32At(r, 4);
            if (next <= at)
                break;
            at = next;
        }
        return groups * kMeshBlockBytes;
    }
    case 100: {
        const int64_t size = SkinnedListSize(o->pointBlock, GeometryBlockSize(o->pointBlock));
        return size < 0 ? 0 : size;
    }
    default: return limit;
    }
}

// ---- reading ----

}  // namespace

// Lives for one file, across successive ReadObjectChunk calls. The group and the object must be
// set before the first call; header turns true once the image has been read, and the chunk reader
// refuses to parse other known chunks before that.
struct ObjectReadState {
    AllocationGroup* group = nullptr;
    WorldObject* object = nullptr;
    Presence presence{};
    bool header = false;
    int32_t nodeCount = -1;  // entries of the node table, -1 without one
    int64_t streamLength = 0;
};

namespace {

// Returns null for a size of 0 as well as for one that is too large, so callers that accept an
// empty payload test for it before asking for memory. Blocks belong to the group and are not freed
// one by one here.
void* Block(ObjectReadState& s, int64_t bytes) {
    if (bytes <= 0 || bytes > kMaxChunkBytes)
        return nullptr;
    return AllocGroupBlock(s.group, int32_t(bytes));
}

// One node's work offset: a whole record inside the node work buffer and an entry inside the
// node table.
bool NodeOffsetFits(const ObjectReadState& s, int32_t offset) {
    // The offset doubles as a table index: three times the record size means entry 3. With no node
    // table the count is -1 and every offset is refused. The work buffer's size is read from the
    // global at load time, so that count must be set before loading.
    return offset >= 0 && offset % kNodeWorkRecordBytes == 0 &&
           int64_t(offset) + kNodeWorkRecordBytes <= int64_t(g_NodeWorkCount) * kNodeWorkBytesPerCount &&
           s.nodeCount >= 0 && offset / kNodeWorkRecordBytes < s.nodeCount;
}

// Leaves the node table out of the test because the point chunks that use it are written ahead of
// the node count, when no table exists yet.
bool NodeOffsetAllowed(int32_t offset) {
    return offset >= 0 && offset % kNodeWorkRecordBytes == 0 &&
           int64_t(offset) + kNodeWorkRecordBytes <= int64_t(g_NodeWorkCount) * kNodeWorkBytesPerCount;
}

// A chain of polygon records from the payload into the block at *write, each at the next free
// byte, linked by offsets. False on any record the checks refuse.
bool ReadRecords(ByteReader& r, unsigned char* block, int64_t size, uint32_t* write, bool tree,
                 const WorldObject* o, uint32_t* first) {
    *first = *write;
    // Each record in the payload is a size byte followed by that many bytes, with the link word
    // acting as a "more follows" flag. The link is patched only when the next record has been
    // accepted, so the last one keeps 0.
    uint32_t previous = 0;
    bool hasPrevious = false;
    int32_t groupLast = -1;
    for (int32_t guard = 0; guard < 1 << 20; ++guard) {
        const uint8_t s = r.U8();
        if (!r.Ok() || s < 8 || *write + int64_t(s) > size || !r.Bytes(block + *write, s))
            return false;
        unsigned char* rec = block + *write;
        // The stored size may exceed what the kind needs, and the surplus stays in the block; a
        // smaller one is refused because later code derives the record's extent from its kind.
        const int32_t fixed = RecordSize(rec, tree);
        const int32_t n = rec[3] & 7;
        if (fixed == 0 || s < fixed)
            return false;
        if (rec[0] == kPointGroup) {
            // Byte 2 is the group's highest point index, capped to what a mesh block can hold.
            // With a value of 4, the following polygons may use points 0 to 4. Since groupLast
            // starts at -1, a polygon before the first group is refused.
            groupLast = rec[2] < kMeshGroupPoints ? rec[2] : kMeshGroupPoints - 1;
        } else if (rec[0] == kPolygonList) {
            if (n < 3 || n > 7)
                return false;
            for (int32_t k = 0; k < n; ++k) {
                if (tree) {
                    // Tree polygons index the object's whole point array, so they are checked
                    // against pointCount; a negative count is taken as 0, which refuses every
                    // corner.
                    if (U32At(rec, size_t(8 + 4 * k)) >= uint32_t(o->pointCount < 0 ? 0 : o->pointCount))
                        return false;
                } else if (rec[8 + 2 * k] >= kMeshGroupPoints || rec[8 + 2 * k] > groupLast) {
                    return false;
                }
            }
        }
        if (hasPrevious)
            std::memcpy(block + previous + 4, write, 4);
        // The flag has to be read before the word is cleared, because the same four bytes become
        // the link.
        const bool more = U32At(rec, 4) != 0;
        std::memset(rec + 4, 0, 4);
        previous = *write;
        hasPrevious = true;
        *write += s;
        if (!more)
            return true;
    }
    return false;
}

// Places a node, then its polygon list, then the first and second subtrees, which is the order
// WriteTree emits. The root sits at offset 0 and everything it links to comes later, so a link of
// 0 can stand for "none". On failure the block is left partly built and the caller drops it.
bool ReadTreeNode(ByteReader& r, unsigned char* block, int64_t size, uint32_t* write, const WorldObject* o,
                  int32_t depth, uint32_t* at) {
    if (depth > kMaxDepth || *write + int64_t(kTreeNodeBytes) > size ||
        !r.Bytes(block + *write, kTreeNodeBytes))
        return false;
    *at = *write;
    unsigned char* node = block + *at;
    *write += kTreeNodeBytes;
    // These words are flags in the payload and offsets in the block, so they are saved before
    // being cleared.
    const bool first = U32At(node, 0) != 0, second = U32At(node, 4) != 0, list = U32At(node, 40) != 0;
    std::memset(node, 0, 8);
    std::memset(node + 40, 0, 4);
    uint32_t link = 0;
    if (list) {
        if (!ReadRecords(r, block, size, write, true, o, &link))
            return false;
        std::memcpy(block + *at + 40, &link, 4);
    }
    if (first) {
        if (!ReadTreeNode(r, block, size, write, o, depth + 1, &link))
            return false;
        std::memcpy(block + *at, &link, 4);
    }
    if (second) {
        if (!ReadTreeNode(r, block, size, write, o, depth + 1, &link))
            return false;
        std::memcpy(block + *at + 4, &link, 4);
    }
    return true;
}

// Reads one 268-byte node image, then the child's subtree, then the next sibling's. Siblings also
// add to the depth, so a long row of siblings meets the same limit as a deep tree. Null means that
// the whole tree is refused.
ObjectNode* ReadNode(ByteReader& r, ObjectReadState& s, ObjectNode* parent, int32_t depth) {
    if (depth > kMaxDepth)
        return nullptr;
    auto* node = static_cast<ObjectNode*>(Block(s, sizeof(ObjectNode)));
    if (!node)
        return nullptr;
    std::memset(node, 0, sizeof *node);
    node->kind = r.U8();
    r.Bytes(node->reserved0, 3);
    r.U32();
    node->workOffset = r.I32();
    r.U32();
    const bool sibling = r.U32() != 0;
    r.U32();
    const bool child = r.U32() != 0;
    r.U32();
    ReadHead(r, node->rotation, node->localMatrix, node->worldMatrix, node->worldTranslation, node->position,
             node->pivot);
    node->flags = r.U32();
    for (int i = 0; i < 12; ++i)
        node->extraMatrix[i / 4][i % 4] = r.F32();
    if (!r.Ok() || !NodeOffsetFits(s, node->workOffset))
        return nullptr;
    // Parent, child and sibling pointers are rebuilt from the nesting of the calls; the file holds
    // only whether a child or a next sibling follows.
    node->parent = parent;
    if (child && !(node->firstChild = ReadNode(r, s, node, depth + 1)))
        return nullptr;
    if (sibling) {
        if (!(node->nextSibling = ReadNode(r, s, parent, depth + 1)))
            return nullptr;
        node->nextSibling->prevSibling = node;
    }
    // NodeOffsetFits has already proved that the table exists and has this entry. The store
    // happens after the recursion, so if two nodes share an offset, the one whose call returns
    // last keeps the entry.
    s.object->nodeTable[node->workOffset / kNodeWorkRecordBytes] = node;
    return node;
}

// The runs of a kind-100 group list: indices within their packs, node offsets allowed, and
// the group and block ends inside the block.
bool SkinnedRunsFit(const unsigned char* block, int64_t size) {
    // Walks headers and packs like SkinnedListSize, but refuses unknown negative values. A group
    // end is a bare header, and node2 may be -1 where no second node applies. Packs that reach
    // exactly to the end of the block still fail, because no end mark follows them.
    int64_t at = 0;
    while (at + 16 <= size) {
        const int32_t last = int32_t(U32At(block, size_t(at)));
        const int32_t node1 = int32_t(U32At(block, size_t(at + 4))),
                      node2 = int32_t(U32At(block, size_t(at + 8)));
        at += 16;
        if (last == kSkinnedBlockEnd)
            return true;
        if (last == kSkinnedGroupEnd)
            continue;
        if (last < 0 || last >= kMeshGroupPoints || !NodeOffsetAllowed(node1) ||
            (node2 != -1 && !NodeOffsetAllowed(node2)))
            return false;
        at += int64_t(last + 4) / 4 * kSkinnedPackBytes;
        if (at > size)
            return false;
    }
    return false;
}

// Parses one payload into the record. True also covers payloads that are deliberately passed over,
// such as an empty one or one that does not suit the object's kind; false makes the caller abandon
// the file.
bool ReadPayload(ByteReader& r, ObjectReadState& s, uint32_t id, int64_t size) {
    WorldObject* o = s.object;
    switch (id) {
    case kChunkHeader: {
        char magic[3];
        if (s.streamLength <= 3 || !r.Bytes(magic, 3))
            return false;
        // The signature matches in either case. The cast matters because tolower is undefined for
        // negative char values other than EOF.
        for (int i = 0; i < 3; ++i)
            if (std::tolower(static_cast<unsigned char>(magic[i])) != "6do"[i])
                return false;
        const uint32_t version = r.U32();
        const int32_t bytes = version == kVersionShort ? 324 : version == kVersionLong ? kImageBytes : 0;
        if (!bytes || !r.Need(size_t(bytes)))
            return false;
        s.presence = ReadObjectImage(r, o, bytes);
        s.header = true;
        return r.Ok();
    }
    case kChunkPoints:
    case kChunkNormals: {
        const bool first = id == kChunkPoints;
        // The kind and the flags come from the header, which is why the chunk reader insists on
        // having it first.
        if (!(first ? s.presence.pointBlock : s.presence.secondPointBlock) || !IsMeshKind(o->kind) ||
            size == 0)
            return true;
        void* block = Block(s, size);
        if (!block || !r.Bytes(block, size_t(size)))
            return false;
        if (o->kind == 102) {
            const int32_t count = first ? o->pointCount : o->secondPointCount;
            if (count < 0 || ((int64_t(count) + 3) & ~int64_t(3)) * 12 > size)
                return false;
        } else if (o->kind == 100 && !SkinnedRunsFit(static_cast<const unsigned char*>(block), size)) {
            return false;
        }
        (first ? o->pointBlock : o->secondPointBlock) = block;
        return true;
    }
    case kChunkReserved: r.U32(); return r.Ok();
    case kChunkPolygonList:
    case kChunkPolygonTree: {
        const bool tree = id == kChunkPolygonTree;
        // Kind 102 keeps its polygons in a tree, kinds 100 and 101 in a list; the other form is
        // passed over.
        if (!s.presence.polygons || size == 0 || (tree ? o->kind != 102 : (o->kind != 100 && o->kind != 101)))
            return true;
        // The payload size is enough for the block: nodes and records keep their length, and the
        // size byte in front of each record is not stored.
        auto* block = static_cast<unsigned char*>(Block(s, size));
        if (!block)
            return false;
        std::memset(block, 0, size_t(size));
        uint32_t write = 0, first = 0;
        if (tree ? !ReadTreeNode(r, block, size, &write, o, 0, &first)
                 : !ReadRecords(r, block, size, &write, false, o, &first))
            return false;
        o->polygons = block;
        return true;
    }
    case kChunkNodeCount: {
        const uint32_t c = r.U32();
        if (!r.Ok())
            return false;
        // All ones means "no table", which differs from a count of 0: that gives a table holding
        // just the end mark.
        if (c == 0xFFFFFFFFu) {
            o->nodeTable = nullptr;
            s.nodeCount = -1;
            return true;
        }
        if (c > uint32_t(kMaxChunkBytes / 8))
            return false;
        // One slot more than the count, for the end mark. Entries start as null and stay so unless
        // a node of the tree claims them.
        auto** table = static_cast<ObjectNode**>(Block(s, int64_t(c + 1) * int64_t(sizeof(ObjectNode*))));
        if (!table)
            return false;
        for (uint32_t i = 0; i < c; ++i)
            table[i] = nullptr;
        table[c] = kNodeTableEnd;
        o->nodeTable = table;
        s.nodeCount = int32_t(c);
        return true;
    }
    case kChunkNodeTree:
        if (!s.presence.rootNode || size == 0)
            return true;
        o->rootNode = ReadNode(r, s, nullptr, 0);
        return o->rootNode != nullptr;
    case kChunkTextureIds: {
        if (!s.presence.indexList || size == 0)
            return true;
        if (size % 4 != 0)
            return false;
        auto* list = static_cast<uint32_t*>(Block(s, size));
        // Consumers walk the list up to its end mark, so the last word must be that mark; a list
        // of two ids is therefore 12 bytes.
        if (!list || !r.Bytes(list, size_t(size)) || list[size / 4 - 1] != kIndexListEnd)
            return false;
        o->indexList = list;
        return true;
    }
    case kChunkPalette: {
        // Any other size is ignored and does not fail the file.
        if (size != 1024)
            return true;
        auto* palette = static_cast<uint32_t*>(Block(s, size));
        if (!palette || !r.Bytes(palette, 1024))
            return false;
        o->extraBlock = palette;
        return true;
    }
    default: return true;
    }
}

bool ReadExactly(CResourceStream& stream, void* out, uint32_t count) {
    return stream.Read(out, count) == count;
}

}  // namespace

// Returns 1 to go on, 0 at the end mark and -1 on failure. The end id has no length after it, and
// meeting it before a header counts as a failure.
int32_t ReadObjectChunk(ObjectReadState& s, CResourceStream& stream) {
    uint32_t id = 0, length = 0;
    if (!ReadExactly(stream, &id, 4))
        return -1;
    if (id == kChunkEnd)
        return s.header ? 0 : -1;
    // The length counts its own four bytes, so an empty chunk has 4 and a chunk with one word has
    // 8. Testing for less than 4 first keeps the subtraction from wrapping.
    if (!ReadExactly(stream, &length, 4) || length < 4 || length - 4 > uint32_t(kMaxChunkBytes))
        return -1;
    const uint32_t payload = length - 4;
    // Unsigned subtraction turns ids below the header's into huge values, so one comparison
    // catches both sides of the ten known ids. Unknown chunks are stepped over, provided they end
    // within the stream.
    if (id - kChunkHeader > 9u) {
        const uint32_t end = stream.GetPosition() + payload;
        return end <= stream.GetLength() && stream.Seek(int32_t(end), 0) == int32_t(end) ? 1 : -1;
    }
    // Every chunk but the header reads fields of the record the header fills.
    if (id != kChunkHeader && !s.header)
        return -1;
    std::vector<uint8_t> bytes(payload);
    if (!ReadExactly(stream, bytes.data(), payload))
        return -1;
    ByteReader r(bytes);
    // The reader's state is tested once more, so a payload that ran short fails even if the parser
    // accepted it. Bytes left over are ignored.
    return ReadPayload(r, s, id, payload) && r.Ok() ? 1 : -1;
}

// The result is the group's own record, so it lives as long as that group. Anything but a clean
// end mark, including 4096 chunks without one, releases the group and gives null.
WorldObject* ReadObjectFile(CResourceStream& stream) {
    ObjectReadState s;
    s.group = NewAllocationGroup();
    if (!s.group)
        return nullptr;
    s.object = s.group->record;
    s.streamLength = stream.GetLength();
    int32_t result = 1;
    for (int32_t guard = 0; result == 1 && guard < 4096; ++guard)
        result = ReadObjectChunk(s, stream);
    // Every node the tree names must have found its place in the table.
    if (result == 0 && s.object->rootNode && !s.object->nodeTable)
        result = -1;
    if (result != 0) {
        FreeAllocationGroup(s.group);
        return nullptr;
    }
    return s.object;
}

WorldObject* ReadObjectFileFromDisk(const char* fileName) {
    CResourceStream stream;
    if (!fileName || !stream.Open(fileName, CResourceStream::modeRead))
        return nullptr;
    WorldObject* object = ReadObjectFile(stream);
    stream.Close();
    return object;
}

// ---- writing ----

namespace {

// Sends each record as its size, four head bytes, a "more follows" flag and the rest. Links that
// do not point forward end the chain, so the walk cannot circle. The size comes from the kind, so
// surplus bytes kept by the reader are not written back.
void WriteRecords(ByteWriter& w, const unsigned char* block, uint32_t first, bool tree) {
    const int64_t size = GeometryBlockSize(block);
    uint32_t at = first;
    for (int32_t guard = 0; int64_t(at) + 8 <= size && guard < 1 << 20; ++guard) {
        const unsigned char* r = block + at;
        const int32_t s = RecordSize(r, tree);
        const uint32_t next = U32At(r, 4);
        if (s == 0 || at + int64_t(s) > size)
            return;
        // A successor the walk could not write is not announced, so the file stays readable.
        const bool more = next > at && int64_t(next) + 8 <= size && RecordSize(block + next, tree) != 0 &&
                          int64_t(next) + RecordSize(block + next, tree) <= size;
        w.U8(uint8_t(s));
        w.Bytes(r, 4);
        w.U32(more ? 1u : 0u);
        w.Bytes(r + 8, size_t(s - 8));
        if (!more)
            return;
        at = next;
    }
}

// Emits nodes in the order ReadTreeNode expects: node, list, first subtree, second subtree. The
// offsets themselves are replaced by 1 or 0.
void WriteTree(ByteWriter& w, const unsigned char* block, uint32_t at, int32_t depth) {
    if (depth > kMaxDepth || int64_t(at) + kTreeNodeBytes > GeometryBlockSize(block))
        return;
    const unsigned char* n = block + at;
    const uint32_t first = U32At(n, 0), second = U32At(n, 4), list = U32At(n, 40);
    w.U32(first ? 1 : 0);
    w.U32(second ? 1 : 0);
    w.Bytes(n + 8, 32);
    w.U32(list ? 1 : 0);
    if (list)
        WriteRecords(w, block, list, true);
    if (first)
        WriteTree(w, block, first, depth + 1);
    if (second)
        WriteTree(w, block, second, depth + 1);
}

// The counterpart of ReadNode: the child's subtree goes out before the sibling's, and the fields
// holding parent and previous sibling are not sent, as the reader restores both.
void WriteNode(ByteWriter& w, const ObjectNode* n, int32_t depth) {
    if (depth > kMaxDepth)
        return;
    w.U8(n->kind);
    w.Bytes(n->reserved0, 3);
    w.U32(0);
    w.I32(n->workOffset);
    w.U32(0);
    w.U32(Flag(n->nextSibling));
    w.U32(0);
    w.U32(Flag(n->firstChild));
    w.U32(0);
    WriteHead(w, n->rotation, n->localMatrix, n->worldMatrix, n->worldTranslation);
    w.U32(n->flags);
    for (int i = 0; i < 12; ++i)
        w.F32(n->extraMatrix[i / 4][i % 4]);
    if (n->firstChild)
        WriteNode(w, n->firstChild, depth + 1);
    if (n->nextSibling)
        WriteNode(w, n->nextSibling, depth + 1);
}

}  // namespace

// Appends one chunk to out and returns 0 only for an unknown id. Data that the object lacks still
// yields a chunk, with length 4, which the reader passes over.
int32_t WriteObjectChunk(const WorldObject* o, uint32_t id, std::vector<uint8_t>& out) {
    if (id != kChunkEnd && id - kChunkHeader > 9u)
        return 0;
    ByteWriter w(out);
    w.U32(id);
    if (id == kChunkEnd)
        return 1;
    const size_t lengthAt = w.Pos();
    w.U32(0);
    switch (id) {
    case kChunkHeader:
        w.Bytes("6do", 3);
        w.U32(kVersionLong);
        WriteObjectImage(w, o);
        break;
    case kChunkPoints:
    case kChunkNormals: {
        const void* block = id == kChunkPoints ? o->pointBlock : o->secondPointBlock;
        if (block && IsMeshKind(o->kind)) {
            const int64_t size =
                PointBlockSize(o, block, id == kChunkPoints ? o->pointCount : o->secondPointCount);
            // A size of 0, or one larger than the block, leaves the payload empty.
            if (size > 0 && size <= GeometryBlockSize(block))
                w.Bytes(block, size_t(size));
        }
        break;
    }
    case kChunkReserved: w.U32(0xFFFFFFFFu); break;
    case kChunkPolygonList:
        if (o->polygons && (o->kind == 100 || o->kind == 101))
            WriteRecords(w, static_cast<const unsigned char*>(o->polygons), 0, false);
        break;
    case kChunkPolygonTree:
        if (o->polygons && o->kind == 102)
            WriteTree(w, static_cast<const unsigned char*>(o->polygons), 0, 0);
        break;
    case kChunkNodeCount: {
        uint32_t count = 0xFFFFFFFFu;
        // Null entries count as well, so the table keeps its length and the nodes their indices
        // when it is read back.
        if (o->nodeTable)
            for (count = 0; o->nodeTable[count] != kNodeTableEnd && count < 65536;)
                ++count;
        w.U32(count);
        break;
    }
    case kChunkNodeTree:
        if (o->rootNode)
            WriteNode(w, o->rootNode, 0);
        break;
    case kChunkTextureIds:
        if (o->indexList) {
            size_t i = 0;
            for (; o->indexList[i] != kIndexListEnd && i < 65536; ++i)
                w.U32(o->indexList[i]);
            w.U32(kIndexListEnd);
        }
        break;
    case kChunkPalette:
        if (o->extraBlock)
            w.Bytes(o->extraBlock, 1024);
        break;
    }
    // The length is known only now; measuring from the length field itself includes its four
    // bytes, as the reader expects.
    w.PatchU32(lengthAt, uint32_t(w.Pos() - lengthAt));
    return 1;
}

int32_t WriteObjectFile(const WorldObject* object, const char* fileName) {
    if (!object || !fileName)
        return 0;
    std::vector<uint8_t> bytes;
    // The order matters to the reader: header first, and the node count ahead of the node tree.
    // All chunks are built in memory before the file is opened, so a refused chunk leaves an
    // existing file untouched.
    for (uint32_t id :
         {kChunkHeader, kChunkPoints, kChunkNormals, kChunkReserved, kChunkPolygonList, kChunkPolygonTree,
          kChunkNodeCount, kChunkNodeTree, kChunkTextureIds, kChunkPalette, kChunkEnd})
        if (!WriteObjectChunk(object, id, bytes))
            return 0;
    CResourceStream stream;
    if (!stream.Open(fileName, CResourceStream::modeCreate | CResourceStream::modeWrite))
        return 0;
    const bool written = stream.Write(bytes.data(), uint32_t(bytes.size())) == bytes.size();
    stream.Close();
    return written ? 1 : 0;
}
