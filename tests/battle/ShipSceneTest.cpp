// The ship scene's slot lists and its contact tracker.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "BattleFixture.h"
#include "battle/ShipScene.h"

namespace {
using Pair = std::pair<uint16_t, uint16_t>;

// A scene that records the contacts it is told of, in order.
class RecordingScene : public CShipScene {
public:
    void OnSceneEvent(uint16_t a, uint16_t b) override { events.emplace_back(a, b); }
    std::vector<Pair> Update() {
        // UpdateContacts reports through OnSceneEvent, which appends. Without the clear, the
        // second Update of an unchanged pair would return four entries instead of two.
        events.clear();
        UpdateContacts();
        return events;
    }
    std::vector<Pair> events;
};

// The bounds are narrowed to 16 bits, so callers must keep coordinates within -32768..32767.
uint16_t Add(CShipScene& s, int l, int t, int r, int b) {
    return s.AddContactBox(0, 0, static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                           static_cast<int16_t>(b));
}

// Follows the x list from its head. Equal neighbouring edges count as sorted, and an empty list
// fails, so the check can't pass on a scene that linked nothing.
bool XListSorted(const CShipScene& s) {
    int count = 0;
    for (uint16_t e = s.m_xHead; e != CShipScene::kNoEdge; e = s.m_xNext[e], ++count)
        if (s.m_xNext[e] != CShipScene::kNoEdge && s.m_xEdge[e] > s.m_xEdge[s.m_xNext[e]])
            return false;
    return count > 0;
}
}  // namespace

TEST(ShipScene, OverlappingPairIsReportedInBothOrdersAndNeverWithItself) {
    RecordingScene scene;
    const uint16_t a = Add(scene, 0, 0, 10, 10);
    const uint16_t b = Add(scene, 5, 5, 15, 15);
    Add(scene, 100, 100, 110, 110);  // apart from both
    EXPECT_EQ(scene.Update(), (std::vector<Pair>{{a, b}, {b, a}}));
    // Nothing moved: the same two reports again.
    EXPECT_EQ(scene.Update(), (std::vector<Pair>{{a, b}, {b, a}}));
}

TEST(ShipScene, BoxAddedFarRightIsInPlaceAfterOneUpdate) {
    RecordingScene scene;
    Add(scene, 0, 0, 10, 10);
    Add(scene, 20, 0, 30, 10);
    const uint16_t near = Add(scene, 3000, 0, 3010, 10);
    // Settles the first three boxes, so the next update starts from a sorted list with just the
    // two new boxes out of place.
    scene.Update();
    // Both new boxes enter at the front of the lists, left of everything.
    const uint16_t far = Add(scene, 3005, 5, 3100, 20);
    const uint16_t alone = Add(scene, 4000, 0, 4010, 10);
    // The two boxes share x 3005..3010 and y 5..10; the box at 4000 must stay out of the reports.
    EXPECT_EQ(scene.Update(), (std::vector<Pair>{{near, far}, {far, near}}));
    EXPECT_TRUE(XListSorted(scene));
    EXPECT_FALSE(scene.BoxesOverlap(alone, near));
}

TEST(ShipScene, RemovingTheTopBoxLowersTheHighWaterMarkByOne) {
    RecordingScene scene;
    const uint16_t low = Add(scene, 0, 0, 10, 10);
    const uint16_t mid = Add(scene, 5, 5, 15, 15);
    const uint16_t top = Add(scene, 200, 0, 210, 10);
    scene.Update();
    ASSERT_EQ(scene.GetBoxHighWater(), 3);

    scene.RemoveContactBox(low);
    EXPECT_EQ(scene.GetBoxHighWater(), 3);
    // Both axes' bit rows of the freed index must be empty, or the next box given that index could
    // inherit overlaps it doesn't have.
    for (int w = 0; w < CShipScene::kRowWords; ++w) {
        EXPECT_EQ(scene.m_xOverlap[low][w], 0u);
        EXPECT_EQ(scene.m_yOverlap[low][w], 0u);
    }
    EXPECT_TRUE(scene.Update().empty());  // mid no longer meets anything

    scene.RemoveContactBox(top);
    EXPECT_EQ(scene.GetBoxHighWater(), 2);  // the hole at 0 stays counted
    scene.RemoveContactBox(mid);
    // The mark drops one step per removal of the top box and doesn't skip free indices below it:
    // no box is left, yet it stands at 1.
    EXPECT_EQ(scene.GetBoxHighWater(), 1);
}

TEST(ShipScene, FullBoxPoolGivesNoneAndNoneIsIgnored) {
    RecordingScene scene;
    // Boxes 5 wide at a pitch of 10 leave gaps of 5, so the full pool has no contacts, and indices
    // are handed out in ascending order from 0.
    for (int i = 0; i < CShipScene::kBoxCount; ++i)
        ASSERT_EQ(Add(scene, 10 * i, 0, 10 * i + 5, 5), i);
    EXPECT_EQ(Add(scene, 0, 0, 1, 1), CShipScene::kNoBox);
    for (uint16_t bad : {CShipScene::kNoBox, static_cast<uint16_t>(CShipScene::kBoxCount)}) {
        // A box this large would meet many of the others if the bad index were stored anywhere,
        // which the empty update below would expose.
        scene.SetContactBox(bad, 0, 0, 10000, 10000);
        scene.RemoveContactBox(bad);
    }
    EXPECT_EQ(scene.GetBoxHighWater(), CShipScene::kBoxCount);
    EXPECT_TRUE(scene.Update().empty());

    // A freed box is handed out again, and freeing it twice frees it once.
    scene.RemoveContactBox(17);
    scene.RemoveContactBox(17);
    EXPECT_EQ(Add(scene, 0, 0, 1, 1), 17);
    // If the second removal had put 17 on offer twice, this call would get it again instead of
    // finding the pool full.
    EXPECT_EQ(Add(scene, 0, 0, 1, 1), CShipScene::kNoBox);
}

// Against a plain overlap test of every pair, over boxes that move, appear and vanish.
// Touching edges may go either way; strict overlaps must be reported, strict gaps must not.
TEST(ShipScene, ContactsMatchABruteForceOverlapTest) {
    RecordingScene scene;
    // The fixed seed repeats the same moves on each run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(12345);
    auto coord = [&](int range) { return static_cast<int>(rng() % static_cast<unsigned>(range)); };
    struct Box {
        int l, t, r, b;
    };
    std::vector<std::pair<uint16_t, Box>> live;
    auto randomBox = [&] {
        const int x = coord(3000), y = coord(3000);
        // The added 1 keeps width and height within 1..150, so no box is empty.
        return Box{x, y, x + 1 + coord(150), y + 1 + coord(150)};
    };
    for (int i = 0; i < 200; ++i) {
        const Box box = randomBox();
        live.emplace_back(Add(scene, box.l, box.t, box.r, box.b), box);
    }
    // A box drifts at most 20 units a step, 8000 over the run, so coordinates stay within about
    // -8000..11149 and fit the 16-bit bounds.
    for (int step = 0; step < 400; ++step) {
        for (auto& [index, box] : live) {
            const int dx = coord(41) - 20, dy = coord(41) - 20;
            box = Box{box.l + dx, box.t + dy, box.r + dx, box.b + dy};
            scene.SetContactBox(index, static_cast<int16_t>(box.l), static_cast<int16_t>(box.t),
                                static_cast<int16_t>(box.r), static_cast<int16_t>(box.b));
        }
        for (int k = 0; k < 5; ++k) {
            // The victim may be a box added earlier in this same loop, so some boxes can come and
            // go without an update in between.
            const size_t victim = rng() % live.size();
            scene.RemoveContactBox(live[victim].first);
            live.erase(live.begin() + static_cast<long>(victim));
            const Box box = randomBox();
            live.emplace_back(Add(scene, box.l, box.t, box.r, box.b), box);
        }
        const std::vector<Pair> events = scene.Update();
        // Reports come ordered by first index, then second. The set built from them must keep the
        // same size, which rules out duplicates.
        ASSERT_TRUE(std::is_sorted(events.begin(), events.end()));
        const std::set<Pair> reported(events.begin(), events.end());
        ASSERT_EQ(reported.size(), events.size());
        for (const Pair& p : events) {
            ASSERT_NE(p.first, p.second);
            ASSERT_TRUE(reported.count({p.second, p.first}));
        }
        for (const auto& [i, a] : live) {
            for (const auto& [j, c] : live) {
                if (i == j)
                    continue;
                // Boxes spanning 0..10 and 10..20 on x are neither strict nor apart, since 10 < 10
                // and 10 > 10 both fail; such a pair is left unchecked.
                const bool strict = a.l < c.r && c.l < a.r && a.t < c.b && c.t < a.b;
                const bool apart = a.l > c.r || c.l > a.r || a.t > c.b || c.t > a.b;
                if (strict) {
                    ASSERT_TRUE(reported.count({i, j})) << "step " << step << " boxes " << i << ", " << j;
                }
                if (apart) {
                    ASSERT_FALSE(reported.count({i, j})) << "step " << step << " boxes " << i << ", " << j;
                }
            }
        }
    }
}

// Slots hold battle ships built on a fleet ship, which the battle fixture supplies; the contact
// tests above need just a scene.
class ShipSceneSlots : public BattleTest {};

TEST_F(ShipSceneSlots, NewSlotIsVisitedFirstAndRemovingTheHeadPromotesItsSuccessor) {
    const uint16_t ship = Ship(kNone8);
    CShipScene scene;
    std::vector<uint8_t> taken;
    for (int i = 0; i < 3; ++i) {
        const uint8_t slot = scene.TakeSlot();
        // All three battle ships share one fleet ship, as only the slot links matter here. The
        // slot is taken first because the ship is constructed with its number.
        scene.SetShip(slot, std::make_unique<CBattleShip>(ship, &scene, slot, 0));
        taken.push_back(slot);
    }
    EXPECT_EQ(taken, (std::vector<uint8_t>{0, 1, 2}));
    // Each new slot goes in at the head, so the visiting order is 2, 1, 0.
    EXPECT_EQ(scene.m_usedHead, 2);
    EXPECT_EQ(scene.m_nextSlot[2], 1);
    EXPECT_EQ(scene.m_nextSlot[1], 0);
    EXPECT_EQ(scene.m_shipCount, 3);

    EXPECT_TRUE(scene.RemoveShip(2));
    EXPECT_EQ(scene.m_usedHead, 1);
    // The promoted slot must drop its link back to 2, which is now on the free list.
    EXPECT_EQ(scene.m_prevSlot[1], CShipScene::kNoSlot);
    EXPECT_EQ(scene.m_freeHead, 2);  // freed slots are reused first
    // Removing an empty slot reports false and leaves the count at 2 instead of lowering it again.
    EXPECT_FALSE(scene.RemoveShip(2));
    EXPECT_EQ(scene.m_shipCount, 2);
    EXPECT_EQ(scene.TakeSlot(), 2);
}
