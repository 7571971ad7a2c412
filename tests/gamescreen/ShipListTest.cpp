// The ship list's rows and actions: which ships each mode lists and in which order, how clicks,
// double clicks and Ctrl-clicks change the ship menu's selection, and what the row action does
// to a sunk ship and to any other.
#include "ShipListFixture.h"

#include <gtest/gtest.h>

namespace {

using Ships = std::vector<uint16_t>;

Ships Own(const CShipList& list) {
    return Ships(list.GetShips().begin(), list.GetShips().begin() + list.GetOwnCount());
}
Ships Others(const CShipList& list) {
    return Ships(list.GetShips().begin() + list.GetOwnCount(), list.GetShips().end());
}

TEST_F(ShipListTest, TraderModeListsTheTradersLiveShipsByNameAndFollowsTheFleet) {
    const uint16_t b = Ship(kPlayer, "Bremen");
    const uint16_t a = Ship(kPlayer, "Adler", kNone8);
    const uint16_t freed = Ship(kPlayer, "Aal");
    Ship(1, "Anker");
    g_Fleet.m_ships[freed].m_state = kFirstFreeShipState;
    m_list->Open(TraderQuery());
    EXPECT_TRUE(m_list->IsOpen());
    EXPECT_EQ(Own(*m_list), (Ships{a, b}));
    EXPECT_EQ(m_list->GetOtherCount(), 0u);
    EXPECT_FALSE(m_list->BuildRows());

    // A new ship appears by itself.
    const uint16_t c = Ship(kPlayer, "Cleve");
    EXPECT_TRUE(m_list->BuildRows());
    EXPECT_EQ(Own(*m_list), (Ships{a, b, c}));
}

TEST_F(ShipListTest, GivenShipsPutTheOwnFirstAndDropForeignShipsNobodyHasInSight) {
    const uint16_t rivalB = Ship(1, "Bora");
    const uint16_t ownZ = Ship(kPlayer, "Zander", kNone8);
    const uint16_t rivalA = Ship(2, "Alke");
    const uint16_t ownM = Ship(kPlayer, "Mole", kNone8);

    m_list->Open(GivenQuery({rivalB, ownZ, rivalA, ownM}, 0, 0));
    EXPECT_EQ(Own(*m_list), (Ships{ownM, ownZ}));
    EXPECT_EQ(Others(*m_list), (Ships{rivalA, rivalB}));

    // Keep-targeted: only the ship one of the player's ships has in sight stays.
    g_Fleet.m_ships[ownZ].m_shipsInSight[1] = rivalB;
    m_list->Open(GivenQuery({rivalB, ownZ, rivalA, ownM}, 1, 0));
    EXPECT_EQ(Own(*m_list), (Ships{ownM, ownZ}));
    EXPECT_EQ(Others(*m_list), (Ships{rivalB}));

    // A ship changing owner moves to its new part.
    g_Fleet.m_ships[rivalB].m_owner = kPlayer;
    g_Fleet.m_ships[rivalB].m_changeFlags = SHIP_CHANGED_OWNER;
    EXPECT_TRUE(m_list->BuildRows());
    EXPECT_EQ(Own(*m_list), (Ships{rivalB, ownM, ownZ}));
    EXPECT_EQ(m_list->GetOtherCount(), 0u);
}

TEST_F(ShipListTest, TownModeListsShipsInPortWithOrWithoutOtherTraders) {
    const uint8_t town = 4;
    const uint16_t own = Ship(kPlayer, "Hanse", town, 0);
    Ship(kPlayer, "Werft", town, 6);  // at the shipyard: state 4 and above is not lying in port
    Ship(kPlayer, "Fern", 5);
    // Two rivals' ships of the same name: the walk from the highest trader down keeps trader
    // 2's first, since equal names are never swapped.
    const uint16_t rival1 = Ship(1, "Kogge", town);
    const uint16_t rival2 = Ship(2, "Kogge", town);
    const uint16_t rival2b = Ship(2, "Adler", town, 1);

    m_list->Open(TownQuery(town, 0));
    EXPECT_EQ(m_list->GetShips(), (Ships{own}));
    EXPECT_EQ(m_list->GetOwnCount(), 1u);

    m_list->Open(TownQuery(town, 1));
    EXPECT_EQ(Own(*m_list), (Ships{own}));
    EXPECT_EQ(Others(*m_list), (Ships{rival2b, rival2, rival1}));

    // A foreign ship leaving the town leaves the list.
    g_Fleet.m_ships[rival1].m_state = kShipStateAtSea;
    EXPECT_TRUE(m_list->BuildRows());
    EXPECT_EQ(Others(*m_list), (Ships{rival2b, rival2}));
}

TEST_F(ShipListTest, NamesSortInByteOrder) {
    // Upper case before lower case, bytes above 127 after every ASCII letter.
    const struct {
        const char* names[4];
        const char* sorted[4];
    } cases[] = {
        {{"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
        {{"\xC4gir", "zeta", "Zeta", "Aegir"}, {"Aegir", "Zeta", "zeta", "\xC4gir"}},
        {{"Kog", "Kogge", "Ko", "K"}, {"K", "Ko", "Kog", "Kogge"}},
    };
    for (const auto& c : cases) {
        Ships ships;
        for (const char* name : c.names)
            ships.push_back(Ship(kPlayer, name));
        CShipList::SortByName(ships, 0, ships.size());
        for (size_t i = 0; i < 4; ++i)
            EXPECT_STREQ(g_Fleet.m_ships[ships[i]].m_name, c.sorted[i]) << c.names[0] << " at " << i;
    }
}

TEST_F(ShipListTest, AClickSelectsADoubleClickActsOnlyOnOwnRows) {
    const uint16_t sunk = Ship(kPlayer, "Anna", 0, kShipStateSunk);
    const uint16_t rival = Ship(1, "Rota", 0);
    m_list->Open(GivenQuery({sunk, rival}, 0, 0));
    ASSERT_EQ(Own(*m_list), (Ships{sunk}));

    // Two clicks on the foreign row: a selection, no command, the list stays.
    Click(1, 0);
    g_FrameTime += 100;
    Click(1, 0);
    EXPECT_EQ(Selection(), (Ships{rival}));
    EXPECT_TRUE(Posted().empty());

    // Two clicks on the own row within 500 ms: its row action removes the sunk ship.
    Click(0, 0);
    g_FrameTime += 499;
    Click(0, 0);
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_REMOVE_SHIP, sunk, kPlayer));
    EXPECT_TRUE(m_list->IsOpen());

    // 500 ms apart they are two clicks.
    g_FrameTime += 1000;
    Click(0, 0);
    g_FrameTime += 500;
    Click(0, 0);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ShipListTest, RemovingASunkShipKeepsTheListOpenGoingToAShipClosesIt) {
    const uint16_t sunk = Ship(kPlayer, "Anna", 0, kShipStateSunk);
    const uint16_t other = Ship(kPlayer, "Berta", 0);
    m_list->Open(TraderQuery());
    Select({sunk, other}, SEL_GROUP);
    m_list->Tick();

    m_list->OnButtons(0);
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{GameCommand(CMD_REMOVE_SHIP, sunk, kPlayer)}));
    EXPECT_TRUE(m_list->IsOpen());
    EXPECT_EQ(Selection(), (Ships{other}));
    EXPECT_EQ(m_menu->GetKind(), SEL_GROUP);

    // The fleet frees the record: the row goes.
    m_list->OnShipStateChanged(sunk, kFirstFreeShipState);
    EXPECT_EQ(m_list->GetShips(), (Ships{other}));
    EXPECT_EQ(m_list->GetOwnCount(), 1u);

    m_list->OnButtons(0);
    EXPECT_FALSE(m_list->IsOpen());
    EXPECT_FALSE(m_list->IsVisible());
    EXPECT_EQ(Selection(), (Ships{other}));
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ShipListTest, CtrlClicksAddAndRemoveOwnShips) {
    const uint16_t a = Ship(kPlayer, "Anna");
    const uint16_t b = Ship(kPlayer, "Berta");
    const uint16_t rival = Ship(1, "Rota");
    m_list->Open(GivenQuery({a, b, rival}, 0, 0));

    Click(0, 0);
    EXPECT_EQ(Selection(), (Ships{a}));
    m_list->Tick();
    Click(0, 1, true);
    EXPECT_EQ(Selection(), (Ships{a, b}));
    EXPECT_EQ(KeyStateTable[kvplat::VK_CONTROL], 0);
    m_list->Tick();
    // Ctrl on a selected ship removes it; on the last one it leaves nothing selected.
    Click(0, 0, true);
    EXPECT_EQ(Selection(), (Ships{b}));
    m_list->Tick();
    Click(0, 1, true);
    EXPECT_TRUE(Selection().empty());
    m_list->Tick();

    // A foreign ship is never added: it becomes the selection alone.
    Select({a});
    m_list->Tick();
    Click(1, 0, true);
    EXPECT_EQ(Selection(), (Ships{rival}));
}

TEST_F(ShipListTest, ClicksBesideTheRowsClearTheSelectionUnlessCtrlIsHeld) {
    const uint16_t a = Ship(kPlayer, "Anna");
    m_list->Open(TraderQuery());
    Select({a});
    m_list->Tick();
    g_MouseX = g_MouseY = 0;
    m_list->Tick();
    KeyStateTable[kvplat::VK_CONTROL] = 1;
    m_list->OnMouse({0, 0, 0}, kMouseLeftReleased);
    EXPECT_EQ(Selection(), (Ships{a}));
    EXPECT_EQ(KeyStateTable[kvplat::VK_CONTROL], 0);
    m_list->OnMouse({0, 0, 0}, kMouseLeftReleased);
    EXPECT_TRUE(Selection().empty());
}

TEST_F(ShipListTest, UnselectableShipsIgnoreClicks) {
    const uint16_t a = Ship(kPlayer, "Anna");
    const uint16_t b = Ship(kPlayer, "Berta");
    for (const uint16_t state : {10, 11, 12, 17}) {
        g_Fleet.m_ships[a].m_state = state;
        m_list->Open(TraderQuery());
        Select({b});
        m_list->Tick();
        Click(0, 0);
        EXPECT_EQ(Selection(), (Ships{b})) << state;
    }
}

TEST_F(ShipListTest, ABandOfShipsWithPassOnTwoSelectsTheOwnTable) {
    const uint16_t a = Ship(kPlayer, "Anna", kNone8);
    const uint16_t b = Ship(kPlayer, "Berta", kNone8);
    const uint16_t c = Ship(kPlayer, "Cora", kNone8);
    const uint16_t rival = Ship(1, "Rota", kNone8);
    m_list->Open(GivenQuery({c, rival, a, b}, 0, 2));
    EXPECT_EQ(Own(*m_list), (Ships{a, b, c}));
    EXPECT_EQ(Selection(), (Ships{a, b, c}));
    EXPECT_EQ(m_menu->GetKind(), 0);

    // Pass-on 1: the first listed ship alone.
    m_list->Open(GivenQuery({c, rival, b}, 1, 1));
    EXPECT_EQ(Selection(), (Ships{b}));
}

TEST_F(ShipListTest, QueriesOfUnknownModesAndShipsOutsideTheFleetAreIgnored) {
    const uint16_t a = Ship(kPlayer, "Anna");
    ShipListQuery bad = TraderQuery();
    bad.mode = 3;
    m_list->Open(bad);
    EXPECT_FALSE(m_list->IsOpen());

    // More ships counted than given, and an index beyond the fleet: only the real ones.
    ShipListQuery q = GivenQuery({a, 60000}, 0, 0);
    q.traderOrCount = 9;
    m_list->Open(q);
    EXPECT_TRUE(m_list->IsOpen());
    EXPECT_EQ(m_list->GetShips(), (Ships{a}));
}

TEST_F(ShipListTest, TheListMirrorsTheSelectionAndCloseForgetsTheRows) {
    const uint16_t a = Ship(kPlayer, "Anna");
    const uint16_t b = Ship(kPlayer, "Berta");
    m_list->Open(TraderQuery());
    Select({b});
    m_list->Tick();
    // With a selection of one own ship a Ctrl-click adds to the mirrored copy.
    Click(0, 0, true);
    EXPECT_EQ(Selection(), (Ships{b, a}));

    m_list->Close();
    EXPECT_FALSE(m_list->IsOpen());
    EXPECT_TRUE(m_list->GetShips().empty());
    EXPECT_EQ(m_list->GetRowButtonCount(), 0);
    EXPECT_EQ(m_list->GetOwnHover(), -1);
    EXPECT_EQ(m_screen.FindChild(m_list.get()), -1);
}

}  // namespace
