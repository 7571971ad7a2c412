// Object files written from objects built here, read back, damaged, and drawn.
#include "../pixmoor/TempFolder.h"
#include "MeshFixture.h"
#include "PolygonTestSupport.h"

#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/MeshHandlers.h"
#include "pixmoor/scene3d/ObjectFile.h"
#include "pixmoor/scene3d/ObjectMemory.h"
#include "pixmoor/scene3d/SceneBuffers.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using D3DCallName = std::string;

// Reads the whole file; one that cannot be opened gives an empty vector. The round-trip tests
// compare files byte for byte through it.
Bytes FileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Replaces any file of that name. The temporary stream closes at the end of the statement, so a
// load on the next line sees all the bytes.
void PutFile(const char* name, const Bytes& b) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// Copied with memcpy because chunks are not aligned: the header chunk ends at byte 343, so the
// words after it lie at odd offsets. The caller must keep at + 4 within the vector.
uint32_t U32(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void SetU32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The chunks of a file: id and where its payload starts and ends.
struct Chunk {
    uint32_t id;
    // Offsets from the start of the file, with end one past the last payload byte. The end marker
    // has no length word, so there both are equal.
    size_t payload, end;
};
// The length word counts itself but not the id, so an empty chunk has length 4 and the next chunk
// starts 4 + length further on. The header at 0 with length 339 has its payload from 8 to 343. The
// walk ends at the end marker and expects a well-formed file, as it reads lengths unchecked.
std::vector<Chunk> Chunks(const Bytes& b) {
    std::vector<Chunk> chunks;
    for (size_t at = 0; at + 4 <= b.size();) {
        const uint32_t id = U32(b, at);
        if (id == kChunkEnd) {
            chunks.push_back({id, at + 4, at + 4});
            break;
        }
        const uint32_t length = U32(b, at + 4);
        chunks.push_back({id, at + 8, at + 4 + length});
        at += 4 + length;
    }
    return chunks;
}
// Returns the first chunk with this id, or null. The pointer leads into the vector passed in, so
// it must not outlive it.
const Chunk* Find(const std::vector<Chunk>& chunks, uint32_t id) {
    for (const Chunk& c : chunks)
        if (c.id == id)
            return &c;
    return nullptr;
}

class ObjectFile : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Tests that free all their groups expect g_GeometryMemory to come back to this value,
        // which is how blocks left behind by a failed load show up.
        m_baseline = g_GeometryMemory;
        AllocMeshVertexBuffer();
    }
    void TearDown() override {
        FreeSceneBuffers();
        SceneTest::TearDown();
    }
    // The record belongs to its allocation group: blocks added for the object go into that group,
    // and the test frees everything at once through FindAllocationGroup.
    static WorldObject* Record() {
        AllocationGroup* group = NewAllocationGroup();
        ResetObjectTransform(group->record);
        return group->record;
    }
    // Kind 101: one point group of three points and one textured triangle in the colour of
    // palette entry 7, with a texture list {tex}.
    static WorldObject* PlainObject(uint32_t colour, uint32_t tex) {
        WorldObject* o = Record();
        GiveTriangleMesh(o, colour, 1.0e6f, true);
        o->subtreeRadius = o->ownRadius = 5.0f;
        // Two words: the texture id that the triangle's slot 0 leads to, then the end mark, which
        // is needed because the list carries no count.
        auto* ids = static_cast<uint32_t*>(AllocGroupBlock(FindAllocationGroup(o), 8));
        ids[0] = tex;
        ids[1] = kIndexListEnd;
        o->indexList = ids;
        return o;
    }
    int32_t m_baseline = 0;
    TempWorkFolder m_folder;
};

// Fixes the chunk order and shows that chunks without data are still written, with a length of 4.
TEST_F(ObjectFile, AnEmptyObjectGivesTheChunkLengths) {
    WorldObject* o = Record();
    ASSERT_EQ(WriteObjectFile(o, "empty.obj"), 1);
    const Bytes b = FileBytes("empty.obj");
    const auto chunks = Chunks(b);
    const std::vector<uint32_t> ids = {kChunkHeader,      kChunkPoints,      kChunkNormals,   kChunkReserved,
                                       kChunkPolygonList, kChunkPolygonTree, kChunkNodeCount, kChunkNodeTree,
                                       kChunkTextureIds,  kChunkPalette,     kChunkEnd};
    ASSERT_EQ(chunks.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(chunks[i].id, ids[i]);
        // Adds back the length word, which Chunks leaves out of the payload, to get the value as
        // stored.
        const size_t length = chunks[i].end - chunks[i].payload + 4;
        // The header's 339 is 4 for the length, 3 for the magic, 4 for the version and 328 for the
        // object image. The two chunks of length 8 carry one word each.
        const size_t expected = ids[i] == kChunkHeader                                  ? 339
                                : ids[i] == kChunkReserved || ids[i] == kChunkNodeCount ? 8
                                                                                        : 4;
        if (ids[i] != kChunkEnd) {
            EXPECT_EQ(length, expected) << std::hex << ids[i];
        }
    }
    // An object without a node table stores -1, which differs from a table that is present but
    // empty, stored as 0.
    EXPECT_EQ(U32(b, Find(chunks, kChunkNodeCount)->payload), 0xFFFFFFFFu);
    EXPECT_EQ(b.size(), chunks.back().end) << "the file ends with the end marker";
    FreeAllocationGroup(FindAllocationGroup(o));
}

TEST_F(ObjectFile, WriteReadWriteGivesTheSameBytesAndLoadFreesClean) {
    WorldObject* o = PlainObject(0xFF00FF00u, 9);
    // Values other than zero, so that losing them on the way would show.
    o->userValue = 5;
    o->flags = 0x40000;
    ASSERT_EQ(WriteObjectFile(o, "a.obj"), 1);
    // Freed before the load, so what is read back can come only from the file.
    FreeAllocationGroup(FindAllocationGroup(o));
    EXPECT_EQ(g_GeometryMemory, m_baseline);
    WorldObject* loaded = ReadObjectFileFromDisk("a.obj");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->flags, 0x40000u);
    EXPECT_EQ(loaded->indexList[0], 9u);
    EXPECT_EQ(loaded->extraBlock[7], 0xFF00FF00u);
    const auto* list = static_cast<const unsigned char*>(loaded->polygons);
    EXPECT_EQ(U32(Bytes(list, list + 8), 4), 8u) << "links are offsets in the block";
    ASSERT_EQ(WriteObjectFile(loaded, "b.obj"), 1);
    // The two objects live at different addresses, so equal bytes also show that no raw pointer
    // reaches the file.
    EXPECT_EQ(FileBytes("a.obj"), FileBytes("b.obj"));
    FreeAllocationGroup(FindAllocationGroup(loaded));
    EXPECT_EQ(g_GeometryMemory, m_baseline);
}

TEST_F(ObjectFile, HeaderVariantsAndUnknownChunks) {
    WorldObject* o = PlainObject(0xFF00FF00u, 9);
    ASSERT_EQ(WriteObjectFile(o, "a.obj"), 1);
    FreeAllocationGroup(FindAllocationGroup(o));
    const Bytes good = FileBytes("a.obj");

    Bytes upper = good;
    // The payload starts at 8 with three magic bytes; the second and third are changed to
    // capitals.
    upper[8 + 1] = 'D';
    upper[8 + 2] = 'O';
    PutFile("upper.obj", upper);
    WorldObject* a = ReadObjectFileFromDisk("upper.obj");
    ASSERT_NE(a, nullptr) << "the magic in other letter case";
    FreeAllocationGroup(FindAllocationGroup(a));

    // Version 0x10000: a 324-byte image; no palette chunk payload, so no palette.
    Bytes shortImage(good.begin(), good.begin() + 8 + 3);
    const uint32_t version = 0x10000;
    shortImage.insert(shortImage.end(), reinterpret_cast<const uint8_t*>(&version),
                      reinterpret_cast<const uint8_t*>(&version) + 4);
    // The image starts at 15, after id, length, magic and version. Only its first 324 of 328 bytes
    // are kept.
    shortImage.insert(shortImage.end(), good.begin() + 15, good.begin() + 15 + 324);
    // The length must match the shorter image: 4 + 3 + 4 + 324 = 335.
    SetU32(shortImage, 4, 4 + 3 + 4 + 324);
    const auto chunks = Chunks(good);
    const Chunk* palette = Find(chunks, kChunkPalette);
    // Copies the chunks from the end of the header up to the palette chunk's id, which lies 8
    // bytes before its payload.
    shortImage.insert(shortImage.end(), good.begin() + long(chunks[0].end),
                      good.begin() + long(palette->payload) - 8);
    const uint32_t emptyPalette[2] = {kChunkPalette, 4};
    shortImage.insert(shortImage.end(), reinterpret_cast<const uint8_t*>(emptyPalette),
                      reinterpret_cast<const uint8_t*>(emptyPalette) + 8);
    // The last four bytes are the end marker, without which the file would count as cut off.
    shortImage.insert(shortImage.end(), good.end() - 4, good.end());
    PutFile("short.obj", shortImage);
    WorldObject* b = ReadObjectFileFromDisk("short.obj");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->extraBlock, nullptr);
    FreeAllocationGroup(FindAllocationGroup(b));

    // An unknown chunk between known ones is passed over.
    Bytes extra = good;
    // Length 12 covers its own word and two words of payload, 16 bytes with the id. A reader that
    // took the length wrongly would lose the chunks behind it.
    const uint32_t unknown[4] = {0x80000020u, 12, 1, 2};
    extra.insert(extra.begin() + long(chunks[1].payload) - 8, reinterpret_cast<const uint8_t*>(unknown),
                 reinterpret_cast<const uint8_t*>(unknown) + 16);
    PutFile("extra.obj", extra);
    WorldObject* c = ReadObjectFileFromDisk("extra.obj");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->indexList[0], 9u);
    FreeAllocationGroup(FindAllocationGroup(c));
    EXPECT_EQ(g_GeometryMemory, m_baseline);
}

// Two objects with different geometry layouts go through the same write, read and write again; the
// tree is then damaged to check that the reader refuses it.
TEST_F(ObjectFile, TreesAndSkinnedGroupListsRoundTrip) {
    // Kind 102: three points, a root node with one tree triangle and a first subtree.
    WorldObject* f = Record();
    AllocationGroup* fg = FindAllocationGroup(f);
    f->kind = 102;
    f->pointCount = 3;
    // Points are stored in packs of four, so three points still take 4 x 3 floats = 48 bytes.
    auto* fPoints = static_cast<float*>(AllocGroupBlock(fg, 48));
    for (int i = 0; i < 12; ++i)
        fPoints[i] = float(i);
    f->pointBlock = fPoints;
    // The block holds the root's 44 bytes, its triangle's 24 and the subtree's 44, which gives
    // 112.
    auto* tree = static_cast<unsigned char*>(AllocGroupBlock(fg, 112));
    std::memset(tree, 0, 112);
    // Links are offsets from the start of the block: the first subtree at 44 + 24 = 68, no second
    // one, and the root's polygons at 44.
    const uint32_t rootLinks[2] = {68, 0}, rootList = 44;
    std::memcpy(tree, rootLinks, 8);
    const float plane[8] = {0, 0, 1, -5, 0, 0, 5, 2};
    std::memcpy(tree + 8, plane, sizeof plane);
    std::memcpy(tree + 40, &rootList, 4);
    // Tree corners are 32-bit point indices 0, 1 and 2 after an 8-byte head, unlike the byte pairs
    // of a list polygon; the palette indices 7 follow them.
    const unsigned char triangle[24] = {
        kPolygonList, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 7, 7, 7, 0};
    std::memcpy(tree + 44, triangle, sizeof triangle);
    // The subtree's links stay zero from the memset, so it is a leaf with no polygons.
    std::memcpy(tree + 68 + 8, plane, sizeof plane);
    f->polygons = tree;

    // Kind 100: groups with last indices 0 and 4, an empty group, the end; normals alike.
    WorldObject* d = Record();
    AllocationGroup* dg = FindAllocationGroup(d);
    d->kind = 100;
    // Each group is a 16-byte head and packs of 64 bytes for up to four points. Last index 0 needs
    // one pack and last index 4 means five points, so two packs; the empty group and the end are
    // bare heads. The sum is 256.
    const int32_t listBytes = 16 + 64 + 16 + 128 + 16 + 16;
    for (void** block : {&d->pointBlock, &d->secondPointBlock}) {
        auto* b = static_cast<unsigned char*>(AllocGroupBlock(dg, listBytes));
        std::memset(b, 0, listBytes);
        const int32_t heads[4][4] = {{0, 0, -1, 0}, {4, 80, -1, 0}, {-1, 0, 0, 0}, {-2, 0, 0, 0}};
        std::memcpy(b, heads[0], 16);
        std::memcpy(b + 80, heads[1], 16);
        std::memcpy(b + 224, heads[2], 16);
        std::memcpy(b + 240, heads[3], 16);
        // Byte 100 lies in the second group's first pack, which starts at 96. It differs between
        // points and normals, so mixing up the two blocks would show.
        b[100] = block == &d->pointBlock ? 1 : 2;
        *block = b;
    }
    auto* table = static_cast<ObjectNode**>(AllocGroupBlock(dg, sizeof(ObjectNode*)));
    table[0] = kNodeTableEnd;
    d->nodeTable = table;

    for (WorldObject* o : {f, d}) {
        SCOPED_TRACE(int(o->kind));
        ASSERT_EQ(WriteObjectFile(o, "a.obj"), 1);
        WorldObject* loaded = ReadObjectFileFromDisk("a.obj");
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(WriteObjectFile(loaded, "b.obj"), 1);
        EXPECT_EQ(FileBytes("a.obj"), FileBytes("b.obj"));
        if (o->kind == 100) {
            // No size is kept beside the list, so this checks that the groups are walked past the
            // empty one to the end.
            EXPECT_EQ(GeometryBlockSize(loaded->pointBlock), listBytes);
            EXPECT_NE(loaded->pointBlock, loaded->secondPointBlock);
            EXPECT_EQ(static_cast<const unsigned char*>(loaded->pointBlock)[100], 1);
            EXPECT_EQ(static_cast<const unsigned char*>(loaded->secondPointBlock)[100], 2);
            EXPECT_EQ(loaded->nodeTable[0], kNodeTableEnd) << "node count 0";
        } else {
            const auto* t = static_cast<const unsigned char*>(loaded->polygons);
            EXPECT_EQ(U32(Bytes(t, t + 44), 0), 68u);
            EXPECT_EQ(U32(Bytes(t, t + 44), 40), 44u);
        }
        FreeAllocationGroup(FindAllocationGroup(loaded));
    }
    // A tree corner past the level's points is refused.
    tree[44 + 8 + 8] = 3;
    ASSERT_EQ(WriteObjectFile(f, "c.obj"), 1);
    EXPECT_EQ(ReadObjectFileFromDisk("c.obj"), nullptr);
    FreeAllocationGroup(fg);
    FreeAllocationGroup(dg);
    EXPECT_EQ(g_GeometryMemory, m_baseline);
}

// Damaged files fail whole: nothing stays allocated or registered.
TEST_F(ObjectFile, DamagedFilesFailCleanly) {
    WorldObject* o = PlainObject(0xFF00FF00u, 9);
    ASSERT_EQ(WriteObjectFile(o, "a.obj"), 1);
    FreeAllocationGroup(FindAllocationGroup(o));
    const Bytes good = FileBytes("a.obj");
    const auto chunks = Chunks(good);
    const int32_t registered = g_GlobalDODObjectList.GetCount();
    // Tries every shorter length, from an empty file to one lacking only the last byte of the end
    // marker, so a cut falls inside each chunk once.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        PutFile("cut.obj", Bytes(good.begin(), good.begin() + long(cut)));
        EXPECT_EQ(dod_LoadObject("cut.obj", 0, 10.0), nullptr) << cut;
    }
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // The triangle's size byte follows the group's 1 + 8 bytes; its record bytes follow that.
    const size_t polygons = Find(chunks, kChunkPolygonList)->payload;
    // Skips the group's size byte and 8 record bytes, then the triangle's own size byte, to reach
    // the triangle's first byte.
    const size_t triangle = polygons + 9 + 1;
    // In the triangle, byte 0 is the kind, byte 3 the corner count and byte 8 the first corner's
    // point, where a group of three points allows 0 to 2. A size of 0 would keep the reader from
    // moving on.
    const Case cases[] = {
        {"a record size running past its chunk", polygons + 9, 200},
        {"a record size below its kind's", polygons + 9, 12},
        {"a record of size 0", polygons, 0},
        {"a corner outside its group", triangle + 8, 3},
        {"two corners", triangle + 3, 2},
        {"an unknown kind", triangle, 44},
    };
    for (const Case& c : cases) {
        // Each case starts from the good file and changes one byte, so a refusal has a single
        // cause.
        Bytes bad = good;
        bad[c.at] = c.value;
        PutFile("bad.obj", bad);
        EXPECT_EQ(dod_LoadObject("bad.obj", 0, 10.0), nullptr) << c.what;
    }
    // Checked once after all the failures, so a single object left registered by one of them would
    // show here.
    EXPECT_EQ(g_GlobalDODObjectList.GetCount(), registered);
    EXPECT_EQ(g_GeometryMemory, m_baseline);
}

TEST_F(ObjectFile, NodeOffsetsAreChecked) {
    WorldObject* o = Record();
    AllocationGroup* group = FindAllocationGroup(o);
    o->kind = 100;
    auto** table = static_cast<ObjectNode**>(AllocGroupBlock(group, 3 * sizeof(ObjectNode*)));
    auto* root = static_cast<ObjectNode*>(AllocGroupBlock(group, sizeof(ObjectNode)));
    auto* child = static_cast<ObjectNode*>(AllocGroupBlock(group, sizeof(ObjectNode)));
    std::memset(root, 0, sizeof *root);
    std::memset(child, 0, sizeof *child);
    root->firstChild = child;
    child->parent = root;
    // The root keeps work offset 0 from the memset and the child takes 80, so the two nodes have
    // work places of their own.
    child->workOffset = 80;
    table[0] = root;
    table[1] = child;
    table[2] = kNodeTableEnd;
    o->rootNode = root;
    o->nodeTable = table;
    ASSERT_EQ(WriteObjectFile(o, "nodes.obj"), 1);
    FreeAllocationGroup(group);
    const Bytes good = FileBytes("nodes.obj");
    WorldObject* loaded = ReadObjectFileFromDisk("nodes.obj");
    ASSERT_NE(loaded, nullptr);
    // The table and the tree must lead to the same node objects, not to two copies, and the parent
    // link must be rebuilt as well.
    EXPECT_EQ(loaded->nodeTable[1], loaded->rootNode->firstChild);
    EXPECT_EQ(loaded->rootNode->firstChild->parent, loaded->rootNode);
    FreeAllocationGroup(FindAllocationGroup(loaded));

    // Steps over the root's 268 bytes to the child's work offset, 8 bytes into its entry. The
    // temporary vector lives until the end of this statement, so the pointer from Find is still
    // good here.
    const size_t childOffset = Find(Chunks(good), kChunkNodeTree)->payload + 268 + 8;
    // With the nodes at 0 and 80, 81 falls between the steps, 160 is where a third node would
    // begin, and the last value grows with the size of the node work area.
    for (uint32_t offset : {81u, 160u, uint32_t(g_NodeWorkCount * 320)}) {
        Bytes bad = good;
        SetU32(bad, childOffset, offset);
        PutFile("bad.obj", bad);
        EXPECT_EQ(ReadObjectFileFromDisk("bad.obj"), nullptr) << offset;
    }
    EXPECT_EQ(g_GeometryMemory, m_baseline);
}

TEST_F(ObjectFile, CallbacksAreClearedAndSpritesRoundTrip) {
    WorldObject* o = PlainObject(0xFF00FF00u, 9);
    ASSERT_EQ(WriteObjectFile(o, "a.obj"), 1);
    Bytes b = FileBytes("a.obj");
    SetU32(b, 15 + 224, 0x12345678u);  // the first callback of the image
    SetU32(b, 15 + 264, 0x12345678u);  // the shadow plane
    PutFile("cb.obj", b);
    WorldObject* loaded = ReadObjectFileFromDisk("cb.obj");
    ASSERT_NE(loaded, nullptr);
    // A stored address means nothing once loaded, so both must come back null instead of the
    // planted value; following it would crash.
    EXPECT_EQ(loaded->preDrawCallback, nullptr);
    EXPECT_EQ(loaded->shadowPlane, nullptr);
    FreeAllocationGroup(FindAllocationGroup(loaded));

    // A sprite after the triangle.
    auto* list =
        static_cast<unsigned char*>(AllocGroupBlock(FindAllocationGroup(o), 48 + kSpriteRecordBytes));
    std::memcpy(list, o->polygons, 48);
    // The triangle's record starts at 8 and its link to the next record is at byte 4 of it, so
    // this chains the sprite at offset 48. Without it the list would end at the triangle.
    list[12] = 48;
    unsigned char* sprite = list + 48;
    std::memset(sprite, 0, kSpriteRecordBytes);
    sprite[0] = kPolygonSprite;
    const float centre[5] = {0, 0, 3, 1, 2};
    std::memcpy(sprite + 8, centre, sizeof centre);
    // The old list stays in the object's group and is freed with it.
    o->polygons = list;
    ASSERT_EQ(WriteObjectFile(o, "s.obj"), 1);
    WorldObject* s = ReadObjectFileFromDisk("s.obj");
    ASSERT_NE(s, nullptr);
    const auto* read = static_cast<const unsigned char*>(s->polygons);
    EXPECT_EQ(read[48], kPolygonSprite);
    // The sprite's centre and size start 8 bytes into its record, at 48 + 8 = 56.
    EXPECT_EQ(std::memcmp(read + 56, centre, sizeof centre), 0);
    FreeAllocationGroup(FindAllocationGroup(s));
    FreeAllocationGroup(FindAllocationGroup(o));
}

// Two objects written, loaded and drawn: the sorted textured triangle, then the deferred one.
TEST_F(ObjectFile, ALoadedWorldIsDrawnInTheWorkedOrder) {
    kvplat::RecordingDevice& device = UseDevice();
    WorldObject* a = PlainObject(0xFF0000AAu, 31);
    a->flags = 0x40000;
    WorldObject* b = PlainObject(0xFF0000BBu, 32);
    b->flags = 0x800;
    ASSERT_EQ(WriteObjectFile(a, "sorted.obj"), 1);
    ASSERT_EQ(WriteObjectFile(b, "deferred.obj"), 1);
    FreeAllocationGroup(FindAllocationGroup(a));
    FreeAllocationGroup(FindAllocationGroup(b));
    // The table has to exist before the scene is drawn, since one object is flagged for sorting;
    // it is released again at the end.
    ASSERT_EQ(dod_InitSorttable(4, 4096), 1);
    WorldObject* world = dod_CreateWorld();
    WorldObject* sorted = dod_LoadObject("sorted.obj", 0, 1000.0);
    WorldObject* deferred = dod_LoadObject("deferred.obj", 0, 1000.0);
    ASSERT_NE(sorted, nullptr);
    ASSERT_NE(deferred, nullptr);
    // The deferred object is added first, so its coming last below is due to its flag and not to
    // the order of the children.
    ASSERT_EQ(dod_AddChildObject(deferred, world, 0, 0, 10, 0, 5.0f), deferred);
    ASSERT_EQ(dod_AddChildObject(sorted, world, 0, 0, 12, 0, 5.0f), sorted);
    EXPECT_EQ(dod_DrawScene(nullptr), 1);
    // 64 bits hold both the signed texture ids and colours such as 0xFF0000AA without a change of
    // sign.
    std::vector<std::pair<D3DCallName, int64_t>> seen;
    for (const kvplat::D3DRecord& r : device.Log()) {
        // Other device calls are left out, so the comparison covers only texture binds and draws.
        // Word 4 of the first vertex is its colour, which tells the two triangles apart.
        if (r.call == kvplat::D3DCall::BindTexture)
            seen.push_back({"bind", r.value});
        else if (r.call == kvplat::D3DCall::Strip)
            seen.push_back({"strip", r.vertices[0][4]});
        else if (r.call == kvplat::D3DCall::Fan)
            seen.push_back({"fan", r.vertices[0][4]});
    }
    // Each bind has to come right before its own triangle, and both triangles arrive as strips,
    // not fans.
    const std::vector<std::pair<D3DCallName, int64_t>> expected = {
        {"bind", 31}, {"strip", 0xFF0000AA}, {"bind", 32}, {"strip", 0xFF0000BB}};
    EXPECT_EQ(seen, expected);
    dod_CleanupSorttable();
}

}  // namespace
