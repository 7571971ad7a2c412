// The create-convoy dialog on the ship menu's headless world: the choices the rules allow for
// the selected ships, and the dialog closing when the selection changes.
#include "ShipMenuFixture.h"

#include "dialogs/CreateConvoyDialog.h"
#include "fleet/Convoy.h"
#include "world/Trader.h"

#include <string>
#include <vector>

namespace {

// Town numbers double as bit positions in a trader's guild mask: Riga's 4 is the bit 0x10,
// Bergen's 12 the bit 0x1000.
constexpr uint8_t kBergen = 12;
constexpr uint8_t kAalborg = 10;
constexpr uint8_t kCologne = 16;
constexpr uint8_t kRiga = 4;

class CreateConvoyDialogTest : public ShipMenuTest {
protected:
    // A ship that may lead a convoy: sailors, weapons, a captain and a sound hull.
    uint16_t Leader(uint8_t town, uint8_t shipClass = 0) {
        const uint16_t s = Ship(static_cast<uint8_t>(m_player), town);
        CShip& ship = g_Fleet.m_ships[s];
        ship.m_class = shipClass;
        ship.m_crew = 25;
        ship.m_weaponStrength = 80;
        ship.m_maxHull = ship.m_hull = 1000;
        ship.m_captain = g_Fleet.CreateCaptain(0);
        return s;
    }
    // A convoy lying in the town, led by a ship of the owner.
    uint16_t ConvoyIn(uint8_t town, uint8_t owner, bool isPrivate, uint8_t destination) {
        // The new convoy's index is the old size. The reference below is taken after the resize,
        // because growing the container may move its elements.
        const uint16_t c = static_cast<uint16_t>(g_Fleet.m_convoys.size());
        g_Fleet.m_convoys.resize(c + 1u);
        CConvoy& convoy = g_Fleet.m_convoys[c];
        convoy.m_owner = owner;
        convoy.m_state = 0;
        convoy.m_currentTown = town;
        convoy.m_destTown = destination;
        convoy.m_flags = isPrivate ? CONVOY_PRIVATE : 0;
        // The convoy is put at the head of the list, so the old head must be saved in m_next
        // before it is overwritten. Later convoys therefore come first when the list is walked.
        convoy.m_next = g_Fleet.m_convoyListHead;
        g_Fleet.m_convoyListHead = c;
        return c;
    }
    CTrader& Player() { return *g_World.GetTrader(m_player); }
};

TEST_F(CreateConvoyDialogTest, ChoicesByTheTownsRules) {
    const uint16_t leader = Leader(kBergen);
    // A member of Riga's guild only: Bergen wants its own guild, Aalborg any.
    Player().m_guildMask = 1u << kRiga;
    // Negative choices stand for forming a convoy, -1 private and -2 public, while other values
    // are indexes of convoys to join. No convoy is set up in this test, so just the negative ones
    // can appear.
    EXPECT_EQ(CCreateConvoyDialog::BuildChoices({leader}, kBergen, false), (std::vector<int32_t>{-1}));
    EXPECT_EQ(CCreateConvoyDialog::BuildChoices({leader}, kAalborg, false), (std::vector<int32_t>{-1, -2}));
    Player().m_guildMask |= 1u << kBergen;
    EXPECT_EQ(CCreateConvoyDialog::BuildChoices({leader}, kBergen, false), (std::vector<int32_t>{-1, -2}));
    // Without any guild the public convoy is refused even in Aalborg, which accepts membership of
    // any town's guild; the private one needs no guild.
    Player().m_guildMask = 0;
    EXPECT_EQ(CCreateConvoyDialog::BuildChoices({leader}, kAalborg, false), (std::vector<int32_t>{-1}));
}

TEST_F(CreateConvoyDialogTest, ConvoysToJoinAndTheShipsThatMay) {
    const uint16_t rival = g_World.AddTrader(1, 0, 0, 0);
    const uint16_t publicToRiga = ConvoyIn(kRiga, static_cast<uint8_t>(rival), false, kRiga);
    const uint16_t publicToCologne = ConvoyIn(kRiga, static_cast<uint8_t>(rival), false, kCologne);
    const uint16_t ownPrivate = ConvoyIn(kRiga, static_cast<uint8_t>(m_player), true, kRiga);
    ConvoyIn(kRiga, static_cast<uint8_t>(rival), true, kRiga);     // another's private convoy
    ConvoyIn(kBergen, static_cast<uint8_t>(rival), false, kRiga);  // in another town
    // A small ship with its minimum crew and more than a fifth of its hull, no leader.
    const uint16_t small = Ship(static_cast<uint8_t>(m_player), kRiga);
    // This reference is used through the cases below to change the ship between calls, so no
    // further ship may be added meanwhile, as that could move the fleet's storage.
    CShip& ship = g_Fleet.m_ships[small];
    ship.m_class = 0;
    ship.m_crew = 5;
    ship.m_maxHull = 1000;
    // A fifth of 1000 is 200 and the hull must exceed it, so 201 just passes and the case with 200
    // fails. Having no captain, the ship cannot lead, which keeps -1 and -2 out of the results.
    ship.m_hull = 201;
    // Sorting makes the comparison independent of the order in which BuildChoices walks the
    // convoys; the expected lists are sorted too.
    const auto choices = [&](bool large) {
        std::vector<int32_t> c = CCreateConvoyDialog::BuildChoices({small}, kRiga, large);
        std::sort(c.begin(), c.end());
        return c;
    };
    // The crew and hull limits bar the ship from other traders' public convoys, but its owner's
    // private one stays open to it. The large flag removes just the convoy bound for Cologne. The
    // rival's private convoy and the one in Bergen must not turn up in any case.
    const struct {
        const char* what;
        uint16_t crew;
        int32_t hull;
        bool large;
        std::vector<int32_t> expected;
    } cases[] = {
        {"public and own private", 5, 201, false, {publicToRiga, publicToCologne, ownPrivate}},
        {"a large ship keeps out of Cologne", 5, 201, true, {publicToRiga, ownPrivate}},
        {"below the minimum crew", 4, 201, false, {ownPrivate}},
        {"a fifth of the hull is not enough", 5, 200, false, {ownPrivate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Crew and hull are both set for every case, so nothing carries over from the one before.
        ship.m_crew = c.crew;
        ship.m_hull = c.hull;
        std::vector<int32_t> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(choices(c.large), expected);
    }
    EXPECT_EQ(CCreateConvoyDialog::ChoiceText(-1), "Form private convoy");
    EXPECT_EQ(CCreateConvoyDialog::ChoiceText(-2), "Form public convoy");
}

TEST_F(CreateConvoyDialogTest, NothingPossibleGivesTheMessageAndASelectionChangeCloses) {
    CCreateConvoyDialog dialog;
    CDialogBG::SetTileSize(16);
    // This ship gets no captain, crew or weapons here, and Riga has no convoy to join, so the list
    // of choices is empty and Open leaves the dialog hidden.
    const uint16_t weak = Ship(static_cast<uint8_t>(m_player), kRiga);
    Select({weak});
    dialog.Open();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_NE(std::string(CCreateConvoyDialog::NothingPossibleText()).find("Convoy cannot be formed"),
              std::string::npos);

    const uint16_t leader = Leader(kRiga);
    Select({leader});
    dialog.Open();
    ASSERT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.Choices(), (std::vector<int32_t>{-1}));
    // A Tick with the selection unchanged must keep the dialog open; without this check, closing
    // on every Tick would pass as well.
    dialog.Tick();
    EXPECT_TRUE(dialog.IsShown());
    // The leader is still selected, but adding a second ship is already a change, and the dialog
    // is gone after the next Tick, so its choices cannot outlive the selection they were built
    // for.
    Select({leader, weak});
    dialog.Tick();
    EXPECT_FALSE(dialog.IsShown());
}

}  // namespace
