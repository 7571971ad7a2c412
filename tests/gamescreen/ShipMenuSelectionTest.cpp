// The ship side menu's selection against its slide: what slides out, what comes back, what
// changes nothing, and what the fleet's removals do to the shown selection.
#include "ShipMenuFixture.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

// The moment at which the second selection arrives; the cases share the same start, an open menu
// showing the first selection.
enum class Phase {
    Open,     // the first selection shown
    Leaving,  // the first selection shown, then cleared: halfway out
};

// The state is checked twice: right after the second selection, which shows whether the menu
// stays, turns round or leaves, and again once any slide has finished. Groups give way to groups
// in place, while another single ship has to wait for the menu to slide out.
TEST_F(ShipMenuTest, SetSelectionAgainstTheSlide) {
    struct Case {
        const char* name;
        std::string first;
        uint8_t firstKind;
        Phase phase;
        std::string second;
        uint8_t secondKind;
        int32_t state;  // right after the second selection
        std::string after;
        // Whether the selection generation differs afterwards. It changes even when the same ship
        // comes back from sliding out, and stays when the selection is already shown and open.
        bool newGeneration;
    };
    // A, B, C: own ships in town 0; L leads M in an own convoy.
    const Case cases[] = {
        {"the ship sliding out comes back", "A", 0, Phase::Leaving, "A", SEL_SINGLE, kMenuOpening, "A", true},
        {"the same ship while open changes nothing", "A", 0, Phase::Open, "A", SEL_SINGLE, kMenuOpen, "A",
         false},
        {"another ship slides the menu out", "A", 0, Phase::Open, "B", SEL_SINGLE, kMenuClosing, "B", true},
        {"another ship while one slides out", "A", 0, Phase::Leaving, "B", 0, kMenuClosing, "B", true},
        {"a group replaces a group in place", "AB", SEL_GROUP, Phase::Open, "BC", 0, kMenuOpen, "BC", true},
        {"a group stops its group sliding out", "AB", SEL_GROUP, Phase::Leaving, "AC", 0, kMenuOpening, "AC",
         true},
        {"the same convoy while open changes nothing", "M", SEL_CONVOY, Phase::Open, "L", SEL_CONVOY,
         kMenuOpen, "LM", false},
        {"the convoy sliding out comes back", "M", SEL_CONVOY, Phase::Leaving, "M", SEL_CONVOY, kMenuOpening,
         "LM", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSimulation();
        // The player is added anew after the reset, because the ships made below take m_player as
        // their owner.
        g_GameSession.m_currentPlayer = m_player = g_World.AddTrader(0, 0, 0, 0);
        NewMenu();
        std::map<char, uint16_t> ship;
        for (const char role : std::string("ABCLM"))
            ship[role] = Ship(static_cast<uint8_t>(m_player), 0);
        Convoy({ship['L'], ship['M']});
        const auto list = [&](const std::string& roles) {
            std::vector<uint16_t> out;
            for (const char role : roles)
                out.push_back(ship[role]);
            return out;
        };

        Open(list(c.first), c.firstKind);
        if (c.phase == Phase::Leaving) {
            Select({});
            Frames(1, kSlideMs / 2);
            ASSERT_EQ(m_menu->GetMenuState(), kMenuClosing);
        }
        // Taken before the second selection, so that a reversed slide can be compared with the
        // place where it turned.
        const int32_t height = m_menu->GetSlideHeight();
        const uint32_t generation = m_menu->GetSelectionGeneration();
        // Passed to the menu directly, not through Select, so the test still holds the structure
        // and can see that its list was emptied.
        ShipSelection second{list(c.second), c.secondKind};
        m_menu->SetSelection(&second);
        EXPECT_TRUE(second.ships.empty()) << "the passed list is taken or freed";
        EXPECT_EQ(m_menu->GetMenuState(), c.state);
        // Naming one ship of a convoy selects the whole convoy, leader first: "M" gives "LM".
        EXPECT_EQ(Selection(), list(c.after));
        EXPECT_EQ(m_menu->GetSelectionGeneration() != generation, c.newGeneration);
        if (c.phase == Phase::Leaving && c.state == kMenuOpening) {
            // Reversed where it stands, and nothing else waits to take the area.
            Frames(1, 0);
            // The frame before this took no time, so the height must not have moved; a difference
            // of 1 is allowed for rounding.
            EXPECT_LE(std::abs(m_menu->GetSlideHeight() - height), 1);
            EXPECT_EQ(CMenuBase::GetPending(), nullptr);
        }
        // Out and in again at most.
        Frames(4, kSlideMs + 1);
        // The frames before this were each longer than a whole slide, so both the way out and the
        // way in have finished.
        EXPECT_EQ(m_menu->GetMenuState(), kMenuOpen);
        EXPECT_EQ(Selection(), list(c.after));
    }
}

// Even the one-ship case is opened as a group, so the outcome depends on how many ships are left
// and not on the kind of selection.
TEST_F(ShipMenuTest, TheFleetRemovingGroupShipsShrinksTheGroup) {
    struct Case {
        const char* name;
        size_t ships;
        int32_t state;
        size_t left;
    };
    const Case cases[] = {
        {"the last ship: the menu slides out", 1, kMenuClosing, 0},
        {"one of three: the rest stay a group", 3, kMenuOpen, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        std::vector<uint16_t> ships;
        for (size_t i = 0; i < c.ships; ++i)
            ships.push_back(Ship(static_cast<uint8_t>(m_player), 0));
        Open(ships, SEL_GROUP);
        ASSERT_EQ(m_menu->GetView(), VIEW_SHIPS);
        g_Fleet.RemoveShip(ships.front());
        EXPECT_EQ(m_menu->GetMenuState(), c.state);
        // The first ship is the one removed, so the rest must keep their order from the second on.
        EXPECT_EQ(Selection(), std::vector<uint16_t>(ships.begin() + 1, ships.end()));
        EXPECT_EQ(Selection().size(), c.left);
        Frames(4, kSlideMs + 1);
        EXPECT_EQ(m_menu->GetMenuState(), c.left ? kMenuOpen : kMenuClosed);
    }
}

TEST_F(ShipMenuTest, AShownSingleShipLeavingTheFleetClearsTheSelection) {
    const uint16_t own = Ship(static_cast<uint8_t>(m_player), 0);
    const uint16_t other = Ship(static_cast<uint8_t>(m_player), 0);
    Open({own});
    g_Fleet.RemoveShip(other);  // not shown: nothing happens
    EXPECT_EQ(Selection(), std::vector<uint16_t>{own});
    g_Fleet.RemoveShip(own);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(m_menu->GetMenuState(), kMenuClosing);
    // The ship that went is not brought back by naming its index again while it slides out.
    const uint16_t again = Ship(static_cast<uint8_t>(m_player), 0);
    ASSERT_EQ(again, own) << "the freed record is handed out again";
    // In the slide test the same index would turn the menu round to kMenuOpening. Here the record
    // belongs to a new ship, so the menu must go on closing.
    Select({again});
    EXPECT_EQ(m_menu->GetMenuState(), kMenuClosing);
}

// The ships of the convoy still exist in both cases; the change to the convoy alone empties the
// selection.
TEST_F(ShipMenuTest, ConvoyChangesOfTheShownConvoyClearIt) {
    struct Case {
        const char* name;
        bool join;
    };
    for (const Case& c : {Case{"dissolved", false}, Case{"joined", true}}) {
        SCOPED_TRACE(c.name);
        NewMenu();
        const uint16_t leader = Ship(static_cast<uint8_t>(m_player), 0);
        const uint16_t member = Ship(static_cast<uint8_t>(m_player), 0);
        const uint16_t convoy = Convoy({leader, member});
        // Puts the convoy in town 0, where its ships and the joining ship are, before
        // AddShipToConvoy is called.
        g_Fleet.m_convoys[convoy].m_currentTown = 0;
        const uint16_t joining = Ship(static_cast<uint8_t>(m_player), 0);
        // Opened through the member while the joining below names the leader, so the menu has to
        // recognise the convoy and not just the index it was given.
        Open({member}, SEL_CONVOY);
        ASSERT_EQ(m_menu->GetView(), VIEW_OWN_CONVOY);
        if (c.join)
            ASSERT_TRUE(g_Fleet.AddShipToConvoy(leader, joining));
        else
            g_Fleet.DissolveConvoy(convoy);
        EXPECT_TRUE(Selection().empty());
        EXPECT_EQ(m_menu->GetMenuState(), kMenuClosing);
    }
}

}  // namespace
