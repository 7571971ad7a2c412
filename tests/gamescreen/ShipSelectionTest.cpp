// The ship menu's selection: taking over and freeing lists, the convoy member, the flags for a
// picked ship and the checks every reader makes on indexes that may have gone stale.
#include <gtest/gtest.h>

#include <vector>

#include "fleet/Fleet.h"
#include "gamescreen/SideMenuShip.h"
#include "session/SimulationState.h"
#include "world/World.h"

namespace {

// Works on bare menu objects without opening them or running frames. Trader 0 is added before each
// test because the ships and convoys made here belong to owner 0; the simulation is reset before
// and after, so no test sees another's fleet.
class ShipSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        ASSERT_NE(g_World.AddTrader(0, 1, 0, 0), kNone16);
    }
    void TearDown() override { ResetSimulation(); }

    // CreateShip reports the new ship's index through its first argument, and that index is what
    // the selection works with. The owner is set afterwards on the returned record.
    static uint16_t Ship(uint8_t town = 0) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = 0;
        return index;
    }
    // A convoy of the given ships (their convoy index set; the chain itself is not needed).
    static uint16_t Convoy(const std::vector<uint16_t>& members) {
        // The list must not be empty, as its first ship becomes the convoy's first member. Each
        // ship also gets the convoy's index, which is the link from a ship to its convoy.
        const uint16_t convoy = g_Fleet.TakeConvoyEntry();
        g_Fleet.m_convoys[convoy].m_state = 0;
        g_Fleet.m_convoys[convoy].m_owner = 0;
        g_Fleet.m_convoys[convoy].m_firstMember = members.front();
        for (uint16_t m : members)
            g_Fleet.m_ships[m].m_convoy = convoy;
        return convoy;
    }
    // Takes the ships by value and moves them on, because SetSelection empties the list it is
    // given. Callers keep their own vectors.
    static void Select(CSideMenu_Ship& menu, std::vector<uint16_t> ships, uint8_t kind) {
        ShipSelection selection{std::move(ships), kind};
        menu.SetSelection(&selection);
    }
    // Returns a copy, so the result stays usable after the menu replaces its list. Along the way
    // it checks a rule for every caller: a count of 0 comes with a null pointer.
    static std::vector<uint16_t> Selected(const CSideMenu_Ship& menu, bool wholeConvoy,
                                          uint8_t* kind = nullptr) {
        const uint16_t* ships = nullptr;
        const uint32_t count = menu.GetSelectedShips(&ships, kind, wholeConvoy);
        if (count == 0) {
            EXPECT_EQ(ships, nullptr);
            return {};
        }
        return std::vector<uint16_t>(ships, ships + count);
    }
};

TEST_F(ShipSelectionTest, TakesOverTheListAndReplacesTheOldOne) {
    CSideMenu_Ship menu;
    // Deliberately unsorted, so the comparison below shows that the order is kept. No ships with
    // these numbers exist; taking over a list does not check them.
    ShipSelection first{{3, 1, 2}, SEL_GROUP};
    menu.SetSelection(&first);
    EXPECT_TRUE(first.ships.empty());  // taken over, not copied
    uint8_t kind = 0;
    EXPECT_EQ(Selected(menu, false, &kind), (std::vector<uint16_t>{3, 1, 2}));
    EXPECT_EQ(kind, SEL_GROUP);

    // Kept only to compare addresses after the next selection. It must not be read then, since the
    // menu may already have freed the old list.
    const std::vector<uint16_t>* before = menu.GetSelectedShips();
    const uint32_t generation = menu.GetSelectionGeneration();
    ASSERT_NE(before, nullptr);
    Select(menu, {7}, SEL_SINGLE);
    // A new list object and a new generation, so readers that kept the old one notice.
    EXPECT_NE(menu.GetSelectedShips(), before);
    EXPECT_NE(menu.GetSelectionGeneration(), generation);
    EXPECT_EQ(*menu.GetSelectedShips(), (std::vector<uint16_t>{7}));
}

// A null selection and one without ships must end the same way: no list, kind 0 even though
// SEL_GROUP was passed, and a changed generation, so that clearing is noticed like any other
// change.
TEST_F(ShipSelectionTest, NullOrNoShipsClearTheSelection) {
    for (const bool useNull : {true, false}) {
        SCOPED_TRACE(useNull ? "null" : "no ships");
        CSideMenu_Ship menu;
        Select(menu, {4, 5}, SEL_GROUP);
        const uint32_t generation = menu.GetSelectionGeneration();
        if (useNull) {
            menu.SetSelection(nullptr);
        } else {
            ShipSelection none{{}, SEL_GROUP};
            menu.SetSelection(&none);
        }
        // Starts at a value that is not expected, so reading 0 afterwards proves that the kind was
        // written even though there are no ships.
        uint8_t kind = 0xFF;
        EXPECT_TRUE(Selected(menu, true, &kind).empty());
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(menu.GetSelectedShips(), nullptr);
        EXPECT_NE(menu.GetSelectionGeneration(), generation);
    }
}

TEST_F(ShipSelectionTest, ResetFreesTheSelection) {
    CSideMenu_Ship menu;
    Select(menu, {1, 2}, SEL_GROUP);
    menu.Reset();
    EXPECT_EQ(menu.GetSelectedShips(), nullptr);
    EXPECT_TRUE(Selected(menu, true).empty());
}

// With SEL_CONVOY and no request for the whole, the list 9, 8, 6 gives just 9, the first ship,
// which is the current member after a selection is set. Other kinds give the full list either way.
TEST_F(ShipSelectionTest, AConvoySelectionGivesItsCurrentMemberUnlessTheWholeIsAsked) {
    struct Case {
        uint8_t kind;
        bool whole;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {SEL_CONVOY, false, {9}},
        {SEL_CONVOY, true, {9, 8, 6}},
        // Only the kind exactly SEL_CONVOY narrows to the member.
        {SEL_CONVOY | SEL_BATTLE, false, {9, 8, 6}},
        {SEL_GROUP, false, {9, 8, 6}},
        {0, false, {9, 8, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " whole " << c.whole);
        CSideMenu_Ship menu;
        Select(menu, {9, 8, 6}, c.kind);
        EXPECT_EQ(Selected(menu, c.whole), c.expected);
        // The seam always hands out the whole list.
        EXPECT_EQ(*menu.GetSelectedShips(), (std::vector<uint16_t>{9, 8, 6}));
    }
}

// The list {2, 1, 2} without 2 becomes {1, 2}: one occurrence goes and the rest keep their order.
// A value that is not there, or an empty list, gives false and changes nothing.
TEST_F(ShipSelectionTest, RemoveIndexFromArrayDropsTheFirstOccurrenceOnly) {
    struct Case {
        std::vector<uint16_t> ships;
        uint16_t value;
        bool removed;
        std::vector<uint16_t> after;
    };
    const Case cases[] = {
        {{1, 2, 3}, 2, true, {1, 3}}, {{2, 1, 2}, 2, true, {1, 2}}, {{1, 2, 3}, 4, false, {1, 2, 3}},
        {{1, 2, 3}, 3, true, {1, 2}}, {{5}, 5, true, {}},           {{}, 5, false, {}},
    };
    for (const Case& c : cases) {
        // The function edits the list in place, so it works on a copy of the constant case.
        std::vector<uint16_t> ships = c.ships;
        EXPECT_EQ(RemoveIndexFromArray(ships, c.value), c.removed);
        EXPECT_EQ(ships, c.after);
    }
}

// A selection may outlast its ships, so a lookup must give null for an index whose ship was
// removed, for one past the end of the table and for kNone16.
TEST_F(ShipSelectionTest, StaleIndexesHaveNoRecord) {
    const uint16_t live = Ship();
    const uint16_t sold = Ship();
    g_Fleet.RemoveShip(sold);
    EXPECT_NE(SelectedShipRecord(live), nullptr);
    EXPECT_EQ(SelectedShipRecord(sold), nullptr);
    // Valid indexes end at the capacity minus one, so the capacity itself is the first one out of
    // range.
    EXPECT_EQ(SelectedShipRecord(g_Fleet.GetShipCapacity()), nullptr);
    EXPECT_EQ(SelectedShipRecord(kNone16), nullptr);
}

// A ship in a convoy gets SEL_CONVOY, so picking it shows the convoy. Once that convoy is shown,
// the kind is 0 and picking a member leads to the single ship.
TEST_F(ShipSelectionTest, TheKindForAPickedShipOffersItsConvoyUnlessItIsShown) {
    const uint16_t single = Ship();
    const uint16_t a = Ship(), b = Ship(), c = Ship();
    Convoy({a, b});
    Convoy({c});

    CSideMenu_Ship menu;
    EXPECT_EQ(menu.GetSelectionKind(single), 0);
    EXPECT_EQ(menu.GetSelectionKind(b), SEL_CONVOY);  // nothing selected
    Select(menu, {a}, SEL_GROUP);
    EXPECT_EQ(menu.GetSelectionKind(b), SEL_CONVOY);  // a selection of another kind
    // The selection holds a while the question is about b. The two share a convoy index, and that
    // is what counts, not whether b itself is in the list.
    Select(menu, {a}, SEL_CONVOY);
    EXPECT_EQ(menu.GetSelectionKind(b), 0);           // its convoy is shown already
    EXPECT_EQ(menu.GetSelectionKind(c), SEL_CONVOY);  // another convoy
    // An index that is no ship is picked as nothing special.
    EXPECT_EQ(menu.GetSelectionKind(kNone16), 0);
}

}  // namespace
