// Rotations, world placement down the tree, node trees, skinned points and the point buffer,
// and the agreement of the plain and vector transform forms.
#include "SceneFixture.h"

#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/ObjectMemory.h"
#include "pixmoor/scene3d/SceneBuffers.h"
#include "pixmoor/scene3d/SceneFrame.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace {

// Gives each test the mesh vertex buffer and the scene buffers that the transform routines write
// to. Tests may call the plain and the vector table directly, whichever one TransformRoutines
// holds.
class Hierarchy : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_NE(AllocMeshVertexBuffer(), nullptr);
        ASSERT_TRUE(SizeSceneBuffers());
        // The tests use the vector table without going through the processor check, so its
        // projection constants are loaded here for each of them.
        LoadSseProjectionConstants();
    }
    void TearDown() override {
        // The table is global; putting the plain forms back keeps a selection from reaching later
        // tests.
        TransformRoutines = kPlainTransformRoutines;
        FreeSceneBuffers();
        SceneTest::TearDown();
    }
    // Sets the angles only and leaves cachedAngle as it was. That difference is what makes the
    // next recalculation rebuild the matrix.
    static void SetAngles(WorldObject* o, float x, float y, float z) {
        o->rotation[0].angle = x;
        o->rotation[1].angle = y;
        o->rotation[2].angle = z;
    }
    // A point of a 128-point section in the structure-of-arrays layout.
    static void PutPoint(float* section, int32_t i, float x, float y, float z) {
        section[SoaOffsetTable[i] / 4] = x;
        section[SoaOffsetTable[i] / 4 + 4] = y;
        section[SoaOffsetTable[i] / 4 + 8] = z;
    }
    // Reads component c of vertex i from any mesh block, as all of them share the section layout;
    // a component is 16 bytes after the one before. In block 4 components 1 and 2 are colour words
    // rather than coordinates.
    static float Block(int32_t block, int32_t i, int32_t c) {
        return MeshBlock(block)[(SoaOffsetTable[i] + 16 * c) / 4];
    }
};

TEST_F(Hierarchy, OrderZeroGivesTheRotationRows) {
    WorldObject* world = dod_CreateWorld();
    WorldObject* o = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    SetAngles(o, 0.3f, 0.7f, 1.1f);
    dod_RecalcHirarchy();
    // The rows match a turn about x, then y, then z applied to column vectors. Row 2 starts with
    // -sin 0.7 = -0.6442, and row 0 with cos 0.7 x cos 1.1 = 0.7648 x 0.4536 = 0.3469. The
    // tolerance is half of the last printed digit.
    const float rows[3][3] = {
        {0.3469f, -0.7650f, 0.5425f}, {0.6816f, 0.6030f, 0.4144f}, {-0.6442f, 0.2260f, 0.7307f}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(o->localMatrix[i][j], rows[i][j], 0.00005f) << i << j;
    // The cache remembers the angle that the matrix was built from.
    EXPECT_EQ(o->rotation[2].cachedAngle, 1.1f);
}

TEST_F(Hierarchy, ACallerMatrixAndOrderSixAreKept) {
    WorldObject* world = dod_CreateWorld();
    WorldObject* given = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    WorldObject* six = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    // This flag marks the local matrix as supplied by the caller, so the angles set below must not
    // replace it.
    given->flags |= 0x8000;
    // A value that stands out in an otherwise untouched matrix, to be found again in the local and
    // the world matrix.
    given->localMatrix[0][1] = 0.5f;
    SetAngles(given, 1, 2, 3);
    // The low three bits choose the rotation order. Orders 0 to 5 have a routine; 6 has none, so
    // the matrix stays the identity it was created with, despite the angles.
    six->flags = (six->flags & ~7u) | 6;
    SetAngles(six, 1, 2, 3);
    dod_RecalcHirarchy();
    EXPECT_EQ(given->localMatrix[0][1], 0.5f);
    EXPECT_EQ(given->worldMatrix[0][1], 0.5f);
    EXPECT_EQ(given->rotation[0].cachedAngle, 1234.0f) << "the angle cache is not updated";
    EXPECT_EQ(six->localMatrix[0][0], 1.0f);
    EXPECT_EQ(six->localMatrix[0][1], 0.0f);
}

TEST_F(Hierarchy, TheWorldPositionIsTheCamera) {
    WorldObject* world = dod_CreateWorld();
    world->position[0] = 3;
    world->position[1] = -2;
    world->position[2] = 7;
    WorldObject* child = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    // One unit to the right of its parent, so its x is 1 - 3 = -2 once the world position has been
    // taken off.
    WorldObject* grandchild = dod_AddNullObject(child, 1, 0, 0, 1, 1.0f);
    dod_RecalcHirarchy();
    EXPECT_EQ(child->worldTranslation[0], -3.0f);
    EXPECT_EQ(child->worldTranslation[1], 2.0f);
    EXPECT_EQ(child->worldTranslation[2], -7.0f);
    EXPECT_EQ(grandchild->worldTranslation[0], -2.0f) << "list 1 is placed as well";
}

TEST_F(Hierarchy, NodeTreesWriteTheirWorkRecordsAndTheExtraMatrix) {
    WorldObject* world = dod_CreateWorld();
    WorldObject* o = dod_AddNullObject(world, 0, 0, 10, 0, 1.0f);
    // The object needs its own world placement before the node tree is transformed relative to it.
    dod_RecalcHirarchy();
    ObjectNode nodes[2] = {};
    for (ObjectNode& n : nodes) {
        // The angles are 0 and the cached ones are not, so the nodes count as changed. Rebuilt or
        // kept, the local matrix is the identity.
        n.rotation[0].cachedAngle = n.rotation[1].cachedAngle = n.rotation[2].cachedAngle = 1234.0f;
        n.localMatrix[0][0] = n.localMatrix[1][1] = n.localMatrix[2][2] = 1.0f;
    }
    nodes[0].firstChild = &nodes[1];
    // Offsets into the work buffer are in bytes, and a NodeWork record takes 80: twelve matrix
    // floats, four for the translation and four for the pivot.
    nodes[0].workOffset = 80;
    nodes[0].position[0] = 1;
    nodes[0].pivot[1] = 0.5f;
    nodes[1].workOffset = 160;
    nodes[1].position[1] = 2;
    // With this flag the work record gets the node's matrix multiplied by extraMatrix, while
    // worldMatrix stays without it: 3 against 1 in the middle of the diagonal.
    nodes[1].flags = 0x400;
    nodes[1].extraMatrix[0][0] = 2.0f;
    nodes[1].extraMatrix[1][1] = 3.0f;
    nodes[1].extraMatrix[2][2] = 4.0f;
    TransformNodeTree(&nodes[0], o);
    const auto* w0 = reinterpret_cast<const NodeWork*>(NodeWorkBuffer + 80);
    const auto* w1 = reinterpret_cast<const NodeWork*>(NodeWorkBuffer + 160);
    EXPECT_EQ(w0->translation[0], 1.0f);
    EXPECT_EQ(w0->translation[2], 10.0f);
    EXPECT_EQ(w0->pivot[1], 0.5f);
    // The parent's pivot of 0.5 is stored in its record but not taken off the child's position,
    // which would have given 1.5.
    EXPECT_EQ(w1->translation[1], 2.0f) << "no pivot term";
    EXPECT_EQ(w1->matrix[1][1], 3.0f) << "the extra matrix acts first";
    EXPECT_EQ(nodes[1].worldMatrix[1][1], 1.0f) << "the node keeps its own matrix";
}

TEST_F(Hierarchy, NodeOffsetsOutsideTheWorkBufferWriteNothing) {
    WorldObject* world = dod_CreateWorld();
    WorldObject* o = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    std::vector<unsigned char> before(NodeWorkBuffer, NodeWorkBuffer + NodeWorkBytes());
    // In turn: just past the end, a start inside whose 80 bytes would run over the end, a start
    // between two records, and one before the buffer.
    for (int32_t offset : {NodeWorkBytes(), NodeWorkBytes() - 40, 81, -80}) {
        ObjectNode n{};
        n.workOffset = offset;
        n.position[0] = 5;
        TransformNodeTree(&n, o);
        // A rejected offset skips only the work record; the node's own world placement is still
        // computed.
        EXPECT_EQ(n.worldTranslation[0], 5.0f) << "the node itself still moves";
    }
    EXPECT_EQ(std::memcmp(before.data(), NodeWorkBuffer, before.size()), 0);
    // A skinned run naming such a node is refused and leaves the vertex buffer alone.
    alignas(16) unsigned char run[16 + 64] = {};
    // The header holds the index of the last point and the byte offsets of the two nodes. This is
    // a run of one point whose first node lies just past the buffer.
    const SkinnedRunHeader h{0, NodeWorkBytes(), -1, 0};
    std::memcpy(run, &h, sizeof h);
    for (const auto& table : {kPlainTransformRoutines, kSseTransformRoutines})
        EXPECT_FALSE(table.skinned(reinterpret_cast<const SkinnedRunHeader*>(run), 0));
}

TEST_F(Hierarchy, TwoNodeWeightsBlendThePlacements) {
    auto* work = reinterpret_cast<NodeWork*>(NodeWorkBuffer);
    // Both nodes are unturned and have no pivot, so only their translations, (0, 0, 10) and (4, 0,
    // 20), tell them apart.
    work[0] = NodeWork{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, {0, 0, 10, 0}, {0, 0, 0, 0}};
    work[1] = NodeWork{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, {4, 0, 20, 0}, {0, 0, 0, 0}};
    alignas(16) unsigned char run[16 + 64] = {};
    const SkinnedRunHeader h{1, 0, 80, 0};
    std::memcpy(run, &h, sizeof h);
    // One pack holds four points as four x, four y, four z and four weights. The points here are
    // (1, 0, 0) with weight 0.25 and (2, 0, 0) with weight 1. A weight belongs to the first node,
    // and the second node gets the remainder.
    float pack[16] = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.25f, 1.0f, 0, 0};
    std::memcpy(run + 16, pack, sizeof pack);
    for (const auto& table : {kPlainTransformRoutines, kSseTransformRoutines}) {
        // The second argument is the vertex that receives the first point, so the results are at 3
        // and 4.
        ASSERT_TRUE(table.skinned(reinterpret_cast<const SkinnedRunHeader*>(run), 3));
        // The first node puts x at 1 and the second at 1 + 4 = 5, which blend to 4. The depths 10
        // and 20 blend to 17.5.
        EXPECT_FLOAT_EQ(Block(2, 3, 0), 0.25f * 1 + 0.75f * 5);
        EXPECT_FLOAT_EQ(Block(2, 3, 2), 0.25f * 10 + 0.75f * 20);
        EXPECT_FLOAT_EQ(Block(2, 4, 0), 2.0f) << "weight 1: the first node alone";
        EXPECT_FLOAT_EQ(Block(2, 4, 2), 10.0f);
    }
}

// One run of two points through a node turned a quarter about z (pivot and translation set)
// and, at weight 0.25 for the first point, an unturned one: each skinned slot into its block.
TEST_F(Hierarchy, SkinnedSlotsWriteTheirOwnBlocks) {
    auto* work = reinterpret_cast<NodeWork*>(NodeWorkBuffer);
    // This matrix takes (x, y) to (-y, x). The point (1, 0, 0) less the pivot (1, 2, 3) is (0, -2,
    // -3), turned (2, 0, -3), and with the translation (7, 6, 4). The second node takes the same
    // point to (6, 5, 5).
    work[0] = NodeWork{{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}, {5, 6, 7, 0}, {1, 2, 3, 0}};
    work[1] = NodeWork{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, {9, 9, 9, 0}, {4, 4, 4, 0}};
    alignas(16) unsigned char run[16 + 64] = {};
    const SkinnedRunHeader h{1, 0, 80, 0};
    std::memcpy(run, &h, sizeof h);
    const float pack[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0.25f, 1.0f, 0, 0};
    std::memcpy(run + 16, pack, sizeof pack);
    const auto* r = reinterpret_cast<const SkinnedRunHeader*>(run);
    struct Case {
        const char* what;
        // A pointer to member, so that one case can pick the same slot from either table.
        SkinnedTransform TransformRoutineTable::*slot;
        int32_t block;
        float first[3], second[3];
    };
    // Points: n1 (p - pivot) turned + translation, blended with n2; normals turn alone.
    const Case cases[] = {
        {"points",
         &TransformRoutineTable::skinned,
         2,
         {0.25f * 7 + 0.75f * 6, 0.25f * 6 + 0.75f * 5, 0.25f * 4 + 0.75f * 5},
         {7, 5, 5}},
        {"normals", &TransformRoutineTable::skinnedNormals, 3, {0.75f, 0.25f, 0}, {0, 0, 1}},
        {"shadow",
         &TransformRoutineTable::skinnedShadow,
         5,
         {0.25f * 7 + 0.75f * 6, 0.25f * 6 + 0.75f * 5, 0.25f * 4 + 0.75f * 5},
         {7, 5, 5}},
    };
    for (const auto& table : {kPlainTransformRoutines, kSseTransformRoutines}) {
        for (const Case& c : cases) {
            // Marks every word as 0xFFFFFFFF. Read as a float that is not a number and never
            // equals itself, which is why untouched words are compared as bits.
            std::memset(MeshVertexBuffer, 0xFF, kMeshVertexBufferBytes);
            ASSERT_TRUE((table.*c.slot)(r, 3)) << c.what;
            for (int k = 0; k < 3; ++k) {
                EXPECT_FLOAT_EQ(Block(c.block, 3, k), c.first[k]) << c.what << k;
                EXPECT_FLOAT_EQ(Block(c.block, 4, k), c.second[k]) << c.what << k;
            }
            for (int32_t b = 1; b <= 6; ++b) {
                // Points also write their screen values to block 1, and normals also touch block
                // 4; the shadow slot writes block 5 alone. The remaining blocks must keep the
                // marker.
                const bool written = b == c.block || (c.block == 2 && b == 1) || (c.block == 3 && b == 4);
                if (!written) {
                    EXPECT_EQ(std::bit_cast<uint32_t>(Block(b, 3, 0)), 0xFFFFFFFFu)
                        << c.what << " block " << b;
                }
            }
            if (c.block == 3) {
                EXPECT_EQ(std::bit_cast<uint32_t>(Block(4, 3, 1)), 0u) << "the colour key is cleared";
                EXPECT_EQ(std::bit_cast<uint32_t>(Block(4, 3, 2)), 0xFFFFFFFFu) << "the lit colour stays";
                // The run fills vertices 3 and 4, so 5 is the first one it must leave alone.
                EXPECT_EQ(std::bit_cast<uint32_t>(Block(4, 5, 1)), 0xFFFFFFFFu) << "past the run";
            }
        }
    }
}

// Block 5 points moved along the light onto the plane y = -2: p - (n.p + d) / (n.L) L.
TEST_F(Hierarchy, ShadowProjectionMovesPointsOntoThePlane) {
    const float plane[4] = {0, 1, 0, 2};
    // The last point already lies on the plane, so it must not move whatever the light is.
    const float in[5][3] = {{1, -1, 10}, {1, 1, 10}, {-1, 0, 10}, {0, 8, 10}, {3, -2, 20}};
    struct Case {
        const char* what;
        float light[3];
        float out[5][3];
    };
    // For (1, 1, 10) and the light (0, 1, 1), n.p + d is 3 and n.L is 1, so three times the light
    // is taken off, giving (1, -2, 7). With the second light n.L is 0.0005, and the same point
    // would be thrown 6000 units away; it stays where it is instead.
    const Case cases[] = {
        {"down and towards the camera",
         {0, 1, 1},
         {{1, -2, 9}, {1, -2, 7}, {-1, -2, 8}, {0, -2, 0}, {3, -2, 20}}},
        {"almost parallel to the plane: the points stay",
         {1, 0.0005f, 0},
         {{1, -1, 10}, {1, 1, 10}, {-1, 0, 10}, {0, 8, 10}, {3, -2, 20}}},
    };
    for (const auto* table : {&kPlainTransformRoutines, &kSseTransformRoutines}) {
        for (const Case& c : cases) {
            std::memset(MeshVertexBuffer, 0xFF, kMeshVertexBufferBytes);
            for (int i = 0; i < 5; ++i)
                PutPoint(MeshBlock(5), i, in[i][0], in[i][1], in[i][2]);
            // The last argument is the index of the last point, not the count.
            table->shadowProjection(plane, c.light, 4);
            for (int i = 0; i < 5; ++i) {
                for (int k = 0; k < 3; ++k)
                    EXPECT_FLOAT_EQ(Block(2, i, k), c.out[i][k]) << c.what << " " << i << k;
                // Screen values are defined only from the near distance on. The point that lands
                // at depth 0 is left out here, and only the plain form is held to leaving its
                // screen vertex untouched.
                if (c.out[i][2] >= g_NearZ) {
                    EXPECT_NEAR(Block(1, i, 0), g_ProjCentreX + g_ProjScaleX * c.out[i][0] / c.out[i][2],
                                1e-3f);
                    EXPECT_NEAR(Block(1, i, 2), 1.0f / c.out[i][2], 1e-6f);
                } else if (table == &kPlainTransformRoutines) {
                    EXPECT_EQ(std::bit_cast<uint32_t>(Block(1, i, 0)), 0xFFFFFFFFu) << "nearer than near";
                }
            }
            EXPECT_EQ(std::bit_cast<uint32_t>(Block(2, 5, 0)), 0xFFFFFFFFu) << "past the last point";
        }
    }
}

// The vector forms against the plain ones on seeded groups: single-precision rounding and the
// refined reciprocal apart.
TEST_F(Hierarchy, VectorAndPlainFormsAgree) {
    // A fixed seed gives the same input on each run, so a failure can be repeated.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f), angle(-3.0f, 3.0f);
    alignas(16) float section[kMeshBlockBytes / 4];
    for (int seed = 0; seed < 8; ++seed) {
        for (float& f : section)
            f = coordinate(random);
        // The rotation routine is called directly and takes sine and cosine from here, so they are
        // filled in along with the angle.
        RotationAngle r[3];
        float m[3][4];
        for (RotationAngle& a : r) {
            a.angle = angle(random);
            a.sine = std::sin(a.angle);
            a.cosine = std::cos(a.angle);
        }
        // Eight seeds go through the six rotation orders and start again with the first two.
        kPlainTransformRoutines.rotation[seed % 6](r, m);
        // Every point ends in front of the camera, so both forms write its screen values.
        const float t[3] = {coordinate(random), coordinate(random), 200.0f + coordinate(random)};
        // The group grows by 16 points a seed, from 0 to 15 up to 0 to 127, which fills the
        // section.
        const int32_t last = seed * 16 + 15;
        kPlainTransformRoutines.group(m, t, section, last);
        // Copies blocks 1 and 2 together before the vector form overwrites them. Block 2 therefore
        // starts kMeshBlockBytes / 4 floats into the copy, which the camera lookup below adds.
        std::vector<float> plain(MeshBlock(1), MeshBlock(1) + 2 * kMeshBlockBytes / 4);
        kSseTransformRoutines.group(m, t, section, last);
        for (int32_t i = 0; i <= last; ++i) {
            for (int c = 0; c < 3; ++c) {
                const float camera = plain[size_t(kMeshBlockBytes / 4 + (SoaOffsetTable[i] + 16 * c) / 4)];
                // The allowance grows with the value, and the added 1 keeps it from vanishing near
                // zero.
                EXPECT_NEAR(Block(2, i, c), camera, 1e-4f * (1.0f + std::abs(camera))) << seed << " " << i;
                const float screen = plain[size_t((SoaOffsetTable[i] + 16 * c) / 4)];
                EXPECT_NEAR(Block(1, i, c), screen, 2e-5f * (1.0f + std::abs(screen))) << seed << " " << i;
            }
        }
    }
}

// Every slot from 8 on, its vector form against its plain form on seeded input: matrices,
// a node tree with an extra matrix, a group of 101 points, a skinned run of two nodes that
// starts inside a pack, and the shadow projection, all in front of the camera.
TEST_F(Hierarchy, EveryVectorFormAgreesWithItsPlainForm) {
    std::mt19937 random(29);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f), angle(-3.0f, 3.0f), unit(0.0f, 1.0f);
    // Fills a matrix with a random rotation in a random order. It writes the plain form's result,
    // so both tables later start from the same matrix.
    auto rotation = [&](float(*m)[4]) {
        RotationAngle r[3];
        for (RotationAngle& a : r) {
            a.angle = angle(random);
            a.sine = std::sin(a.angle);
            a.cosine = std::cos(a.angle);
        }
        kPlainTransformRoutines.rotation[random() % 6](r, m);
    };
    auto* work = reinterpret_cast<NodeWork*>(NodeWorkBuffer);
    for (int seed = 0; seed < 4; ++seed) {
        float m[3][4] = {}, b[3][4] = {};
        rotation(m);
        rotation(b);
        const float t[3] = {coordinate(random), coordinate(random), 200.0f + coordinate(random)};
        alignas(16) float section[kMeshBlockBytes / 4];
        for (float& f : section)
            f = coordinate(random);
        // Three nodes: a root with a child that appends its extra matrix, and the root's sibling.
        ObjectNode nodes[3] = {};
        for (int n = 0; n < 3; ++n) {
            for (RotationAngle& a : nodes[n].rotation) {
                a.angle = angle(random);
                // Lies outside the angle range of -3 to 3, so each node is seen as changed and
                // builds its matrix in the form under test.
                a.cachedAngle = 1234.0f;
            }
            // The order goes in the low bits, 0 to 5; the 0x400 flag is added to node 1
            // afterwards, so this must come first.
            nodes[n].flags = uint32_t(random() % 6);
            // The tree uses records 0 to 2. The skinned run uses records 3 and 4, so the tree case
            // does not overwrite the nodes that the later cases read.
            nodes[n].workOffset = 80 * n;
            for (int c = 0; c < 3; ++c) {
                nodes[n].position[c] = coordinate(random);
                nodes[n].pivot[c] = coordinate(random);
            }
        }
        rotation(nodes[1].extraMatrix);
        nodes[1].flags |= 0x400;
        nodes[0].firstChild = &nodes[1];
        nodes[0].nextSibling = &nodes[2];
        // Run nodes at 240 and 320, the run's points from buffer vertex 5 on.
        for (int n = 3; n < 5; ++n) {
            work[n] = NodeWork{};
            rotation(work[n].matrix);
            work[n].translation[2] = 200.0f + coordinate(random);
            for (int c = 0; c < 3; ++c)
                work[n].pivot[c] = coordinate(random);
        }
        alignas(16) unsigned char run[16 + 32 * 64];
        // A last index of 117 means 118 points, or 29 full packs and half of another. From vertex
        // 5 on they fill vertices 5 to 122, so source and destination packs do not line up.
        const SkinnedRunHeader h{117, 240, 320, 0};
        std::memcpy(run, &h, sizeof h);
        auto* packs = reinterpret_cast<float*>(run + 16);
        // The last four floats of each 16 are weights and stay between 0 and 1; the others are
        // coordinates.
        for (int i = 0; i < 32 * 16; ++i)
            packs[i] = i % 16 >= 12 ? unit(random) : coordinate(random);
        const auto* skinnedRun = reinterpret_cast<const SkinnedRunHeader*>(run);
        // Shadow points above y = -2, the light mostly downward, so they stay in front.
        float shadow[101][3];
        for (auto& q : shadow) {
            q[0] = coordinate(random);
            q[1] = 10.0f * unit(random);
            q[2] = 100.0f + coordinate(random);
        }
        const float plane[4] = {0, 1, 0, 2};
        // At most 12 units above the plane and with a light height of 255, a point moves by no
        // more than 12 / 255 of the light. In depth that is under 2.4, from a start of at least
        // 50.
        const float light[3] = {coordinate(random), 255.0f, coordinate(random)};

        // Gathers the three components of a vertex range from the given blocks into one flat list,
        // so that cases of different shape can share a comparison.
        auto blocks = [](std::initializer_list<int32_t> which, int32_t first, int32_t last) {
            std::vector<float> v;
            for (int32_t block : which)
                for (int32_t i = first; i <= last; ++i)
                    for (int c = 0; c < 3; ++c)
                        v.push_back(Block(block, i, c));
            return v;
        };
        using Run = std::function<std::vector<float>(const TransformRoutineTable&)>;
        struct Case {
            const char* what;
            Run run;
        };
        const Case cases[] = {
            {"8 product",
             [&](const TransformRoutineTable& r) {
                 float out[3][4];
                 r.product(m, b, out);
                 // The nine rotation entries are compared; the fourth column is padding in these
                 // matrices and is left out.
                 return std::vector<float>{out[0][0], out[0][1], out[0][2], out[1][0], out[1][1],
                                           out[1][2], out[2][0], out[2][1], out[2][2]};
             }},
            {"9 swapped product",
             [&](const TransformRoutineTable& r) {
                 float out[3][4];
                 r.productSwapped(m, b, out);
                 return std::vector<float>{out[0][0], out[0][1], out[0][2], out[1][0], out[1][1],
                                           out[1][2], out[2][0], out[2][1], out[2][2]};
             }},
            {"10 node tree",
             [&](const TransformRoutineTable& r) {
                 // Each form gets fresh nodes, because a transform updates their cached angles and
                 // matrices.
                 ObjectNode copy[3];
                 std::memcpy(copy, nodes, sizeof nodes);
                 // The copied links still point into the original array. Unless they are set
                 // again, the walk would leave the copies and change nodes that the other form is
                 // to start from.
                 copy[0].firstChild = &copy[1];
                 copy[0].nextSibling = &copy[2];
                 r.nodeTree(copy, m, t);
                 std::vector<float> v;
                 for (int n = 0; n < 3; ++n) {
                     for (int i = 0; i < 3; ++i)
                         for (int j = 0; j < 3; ++j)
                             v.push_back(work[n].matrix[i][j]);
                     for (int c = 0; c < 3; ++c)
                         v.push_back(work[n].translation[c]);
                 }
                 return v;
             }},
            {"11 group",
             [&](const TransformRoutineTable& r) {
                 // 101 points are 25 full packs and a single point, so the incomplete last pack is
                 // tested too.
                 r.group(m, t, section, 100);
                 return blocks({2, 1}, 0, 100);
             }},
            {"12 normals",
             [&](const TransformRoutineTable& r) {
                 // Normals are turned but not moved, so there is no translation to pass.
                 r.groupNormals(m, nullptr, section, 100);
                 return blocks({3, 4}, 0, 100);
             }},
            {"13 shadow points",
             [&](const TransformRoutineTable& r) {
                 r.groupShadow(m, t, section, 100);
                 return blocks({5}, 0, 100);
             }},
            {"14 skinned",
             [&](const TransformRoutineTable& r) {
                 EXPECT_TRUE(r.skinned(skinnedRun, 5));
                 return blocks({2, 1}, 5, 122);
             }},
            {"15 skinned normals",
             [&](const TransformRoutineTable& r) {
                 EXPECT_TRUE(r.skinnedNormals(skinnedRun, 5));
                 return blocks({3, 4}, 5, 122);
             }},
            {"16 skinned shadow points",
             [&](const TransformRoutineTable& r) {
                 EXPECT_TRUE(r.skinnedShadow(skinnedRun, 5));
                 return blocks({5}, 5, 122);
             }},
            {"17 shadow projection",
             [&](const TransformRoutineTable& r) {
                 // The points are written again for each form, since block 5 is overwritten by the
                 // fill that comes before every run.
                 for (int i = 0; i < 101; ++i)
                     PutPoint(MeshBlock(5), i, shadow[i][0], shadow[i][1], shadow[i][2]);
                 r.shadowProjection(plane, light, 100);
                 return blocks({2, 1}, 0, 100);
             }},
        };
        for (const Case& c : cases) {
            // Both forms start from the same contents. A word that neither writes compares equal,
            // and a word that just one of them writes shows up. The fill is an ordinary number
            // because ASSERT_NEAR would fail on one that is not.
            std::fill_n(reinterpret_cast<float*>(MeshVertexBuffer), kMeshVertexBufferBytes / 4, 7.0f);
            const std::vector<float> plain = c.run(kPlainTransformRoutines);
            std::fill_n(reinterpret_cast<float*>(MeshVertexBuffer), kMeshVertexBufferBytes / 4, 7.0f);
            const std::vector<float> vector = c.run(kSseTransformRoutines);
            ASSERT_EQ(plain.size(), vector.size());
            for (size_t i = 0; i < plain.size(); ++i)
                ASSERT_NEAR(vector[i], plain[i], 2e-5f * (1.0f + std::abs(plain[i])))
                    << c.what << " seed " << seed << " value " << i;
        }
    }
}

TEST_F(Hierarchy, ThePointBufferProjectsFromTheNearDistanceOn) {
    WorldObject* world = dod_CreateWorld();
    WorldObject* o = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    dod_RecalcHirarchy();
    // The point block is taken from the allocation group that the object belongs to.
    AllocationGroup* group = FindAllocationGroup(o);
    ASSERT_NE(group, nullptr);
    auto* points = static_cast<float*>(AllocGroupBlock(group, kMeshBlockBytes));
    std::memset(points, 0, kMeshBlockBytes);
    PutPoint(points, 0, 1, 1, g_NearZ);
    // The next float below the near distance, so the two points pin down on which side of the
    // limit equality falls.
    PutPoint(points, 1, 1, 1, std::nextafter(g_NearZ, 0.0f));
    o->kind = 102;
    o->pointBlock = points;
    o->pointCount = 2;
    RotatedPoint out[2];
    // 0x7F7F7F7F is a finite float, so untouched fields can be compared by value, unlike with a
    // fill of 0xFF.
    std::memset(out, 0x7F, sizeof out);
    const RotatedPoint untouched = out[1];
    dod_RotatePointBuffer(o, out, 0);
    EXPECT_EQ(out[0].cz, g_NearZ);
    EXPECT_FLOAT_EQ(out[0].sx, g_ProjCentreX + g_ProjScaleX / g_NearZ);
    // A point nearer than the near distance still gets its rotated position, but its screen fields
    // are not written.
    EXPECT_EQ(out[1].sx, untouched.sx);
    EXPECT_EQ(out[1].sy, untouched.sy);
    EXPECT_EQ(out[1].x, 1.0f);

    // An address that is no registered object changes nothing.
    WorldObject fake = *o;
    std::memset(out, 0x7F, sizeof out);
    dod_RotatePointBuffer(&fake, out, 0);
    EXPECT_EQ(out[0].x, untouched.x);
}

// Runs without the scene fixture, so it saves and restores the globals it changes.
TEST(ProcessorFeatures, PlainFormsStayWithoutTheWholeSseDecision) {
    struct Case {
        const char* what;
        uint32_t features;
        bool vector;
    };
    // The vector forms need SSE and FXSR together; MMX makes no difference either way.
    const Case cases[] = {
        {"SSE with FXSR", kCpuSSE | kCpuFXSR | kCpuMMX, true},
        {"SSE without FXSR", kCpuSSE | kCpuMMX, false},
        {"SSE taken away by the configuration", kCpuFXSR | kCpuMMX, false},
        {"MMX taken away", kCpuSSE | kCpuFXSR, true},
    };
    const uint32_t saved = g_CpuFeatures;
    for (const Case& c : cases) {
        // Cases that must end with the plain forms would otherwise see the vector forms chosen by
        // the case before.
        TransformRoutines = kPlainTransformRoutines;
        g_CpuFeatures = c.features;
        InitBlitters();
        EXPECT_EQ(TransformRoutines.group == kSseTransformRoutines.group, c.vector) << c.what;
        EXPECT_EQ(TransformRoutines.skinned == kSseTransformRoutines.skinned, c.vector) << c.what;
        // The rotation slots have no vector form to switch to and stay plain even when the others
        // change.
        EXPECT_EQ(TransformRoutines.rotation[0], kPlainTransformRoutines.rotation[0]) << c.what;
    }
    TransformRoutines = kPlainTransformRoutines;
    g_CpuFeatures = saved;
    // Has to follow the restored feature word, since the selection is made from it.
    InitBlitters();
}

TEST(ProcessorFeatures, TheCycleSpanCrossesACarryOfTheLowWord) {
    // Static, so the lambda below can use it without a capture and still convert to a plain
    // function pointer.
    static uint64_t counter;
    uint64_t (*const saved)() = CycleCounterSource;
    CycleCounterSource = [] { return counter; };
    CCycleTimer timer;
    // The low word goes from 0xFFFFFFF0 to 0x10 and the high word from 1 to 2, while the true
    // distance is only 0x20.
    counter = 0x1FFFFFFF0ull;
    timer.Start();
    counter = 0x200000010ull;
    EXPECT_EQ(timer.Stop(), 0x20u);
    EXPECT_EQ(g_CycleStart, 0x1FFFFFFF0ull);
    // The replacement reads a counter that stands still, so the real source has to return for
    // later timing.
    CycleCounterSource = saved;
}

TEST(ProcessorFeatures, TheConstantBlockIsAlignedAndFilled) {
    ResetSseConstantBlock();
    ASSERT_NE(SseConstantBlock, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(SseConstantBlock) % 32, 0u);
    // 0x80000000 is the sign bit of a float alone. The mask has it in lane 1 and not in lane 2,
    // and laneMask2 has it in lane 2.
    EXPECT_EQ(SseConstantBlock->laneMask01[1], 0x80000000u);
    EXPECT_EQ(SseConstantBlock->laneMask01[2], 0u);
    EXPECT_EQ(SseConstantBlock->laneMask2[2], 0x80000000u);
    EXPECT_EQ(SseConstantBlock->two[3], 2.0f);
}

}  // namespace
