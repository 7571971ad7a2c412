// Crews, captains, names and convoys by command, and the orders that must change nothing.
#include <climits>
#include <string>

#include "RoutedShipFixture.h"
#include "world/NameGenerator.h"

namespace {

using CrewCommandTest = ShipCommandTest;
// Convoys under way, on open water and on the chart.
using ConvoySailingTest = RoutedShipTest;
// Each TEST_P below runs twice, once with Waters::Open and once with Waters::Chart, so its
// expectations must hold on both.
INSTANTIATE_TEST_SUITE_P(Waters, ConvoySailingTest, ::testing::Values(Waters::Open, Waters::Chart),
                         RoutedShipTest::Name);

// Three hires on one ship, each stopped by a different limit: first the number asked for, then the
// town's offer, then the room aboard. The number of beggars is not a limit, it only decides how
// many citizens the town loses.
TEST_F(CrewCommandTest, HiringTakesTheBeggarsThereAre) {
    const uint16_t ship = Docked(kPlayer, kTown);
    Ship(ship).m_crew = 5;
    const int32_t room = Ship(ship).GetCrewRoom();
    // The first two hires fill 10 + 3 = 13 places, so with room for 14 or more the third hire
    // still has a place to fill and really meets the ship's limit.
    ASSERT_GE(room, 14);
    CTown& town = g_Towns[kTown];
    town.m_citizens[CITIZENS_BEGGARS] = 4;
    town.RecountPopulation();
    const int32_t population = town.m_population;
    Trader(kPlayer).m_townBytes[kTown] = 20;
    // Ten are hired though only four beggars exist. The crew goes from 5 to 15 and the offer from
    // 20 to 10, but beggars and population fall by just the four there were and never go below
    // zero.
    Run(GameCommand(CMD_HIRE_SAILORS, ship, 10, 0, 0));
    EXPECT_EQ(Ship(ship).m_crew, 15);
    EXPECT_EQ(town.m_citizens[CITIZENS_BEGGARS], 0);
    EXPECT_EQ(town.m_population, population - 4);
    EXPECT_EQ(Trader(kPlayer).m_townBytes[kTown], 10);

    // The town's offer and the ship's room cut the count.
    Trader(kPlayer).m_townBytes[kTown] = 3;
    // Ten are asked for and three are on offer, so the crew goes from 15 to 18 and the offer is
    // used up.
    Run(GameCommand(CMD_HIRE_SAILORS, ship, 10, 0, 0));
    EXPECT_EQ(Ship(ship).m_crew, 18);
    EXPECT_EQ(Trader(kPlayer).m_townBytes[kTown], 0);
    Trader(kPlayer).m_townBytes[kTown] = 200;
    // Request and offer are both 200 here, which leaves the room aboard as the only limit.
    Run(GameCommand(CMD_HIRE_SAILORS, ship, 200, 0, 0));
    EXPECT_EQ(Ship(ship).m_crew, 5 + room);
}

TEST_F(CrewCommandTest, TheFirstSailorsOfAnEmptyShipSetItsReadiness) {
    // Each pass needs a fresh world, so SetUp and TearDown are called by hand. The framework calls
    // them around the whole test as well, so both must bear being run twice in a row.
    for (bool captained : {false, true}) {
        SCOPED_TRACE(captained ? "with a captain" : "without a captain");
        SetUp();
        const uint16_t ship = Docked(kPlayer, kTown);
        Ship(ship).m_crew = 0;
        Ship(ship).m_readiness = 0;
        if (captained)
            Ship(ship).m_captain = g_Fleet.CreateCaptain(0);
        Trader(kPlayer).m_townBytes[kTown] = 50;
        Run(GameCommand(CMD_HIRE_SAILORS, ship, 8, 0, 0));
        EXPECT_EQ(Ship(ship).m_crew, 8);
        // The starting value depends on the captain: 0x300 without one and 0x100 more with one. He
        // therefore has to be aboard before the hire.
        EXPECT_EQ(Ship(ship).m_readiness, captained ? 0x400 : 0x300);
        TearDown();
    }
}

// The crew of 19 has 18 armed men, so one man is unarmed. That makes the number of swords returned
// differ from the number of men dismissed.
TEST_F(CrewCommandTest, DismissedSailorsJoinTheBeggarsAndReadinessFalls) {
    const uint16_t ship = Docked(kPlayer, kTown);
    CShip& s = Ship(ship);
    s.m_crew = 19;
    s.m_readiness = 0x500;
    s.m_armedCrew = 18;
    const int32_t beggars = g_Towns[kTown].m_citizens[CITIZENS_BEGGARS];
    Run(GameCommand(CMD_DISMISS_SAILORS, ship, 4, 0, 0));
    EXPECT_EQ(s.m_crew, 15);
    // The loss is shared over the crew before the dismissal plus one: 4 * 2560 / 20 = 512, which
    // takes readiness from 1280 to 768.
    EXPECT_EQ(s.m_readiness, 0x500 - 4 * 2560 / 20);
    EXPECT_EQ(g_Towns[kTown].m_citizens[CITIZENS_BEGGARS], beggars + 4);
    // The swords of the men who left go back into the cargo.
    EXPECT_EQ(s.m_armedCrew, 15);
    // The armed count is cut only as far as the remaining crew demands: 18 armed with 15 men left
    // frees three swords, not four. The cargo holds them in goods units, hence the factor.
    EXPECT_EQ(s.m_cargo[GOOD_SWORD], 3 * kUnitsPerWeapon);

    // More are dismissed than are aboard. Only the 15 remaining men go, which makes 4 + 15 = 19
    // new beggars in all, and readiness ends at 0 instead of turning negative.
    Run(GameCommand(CMD_DISMISS_SAILORS, ship, 100, 0, 0));
    EXPECT_EQ(s.m_crew, 0);
    EXPECT_EQ(s.m_readiness, 0);
    EXPECT_EQ(g_Towns[kTown].m_citizens[CITIZENS_BEGGARS], beggars + 19);
}

// A captain's m_link serves two lists: in the tavern it names the next captain on offer, and
// aboard a ship it names the captain he replaced. Hiring and dismissing must therefore unlink him
// from one list before linking him into the other.
TEST_F(CrewCommandTest, ACaptainIsHiredFromTheTavernAndDismissedBackToIt) {
    const uint16_t ship = Docked(kPlayer, kTown);
    const uint16_t old = g_Fleet.CreateCaptain(1);
    Ship(ship).m_captain = old;
    const uint16_t offered = g_Towns[kTown].AddTavernCaptain(1);
    const uint16_t other = g_Towns[kTown].AddTavernCaptain(1);
    // New captains are put at the head, so the list runs other, then offered. Hiring offered thus
    // takes a captain from behind the head, and other's link has to be mended.
    ASSERT_EQ(g_Towns[kTown].m_tavern.captainListHead, other);

    Run(GameCommand(CMD_HIRE_CAPTAIN, offered, ship, kTown, 0));
    EXPECT_EQ(Ship(ship).m_captain, offered);
    EXPECT_EQ(g_Fleet.m_captains[offered].m_link, old);  // the one he replaced waits behind him
    EXPECT_EQ(g_Towns[kTown].m_tavern.captainListHead, other);
    EXPECT_EQ(g_Fleet.m_captains[other].m_link, kNone16);
    EXPECT_EQ(LetterKinds(kPlayer), std::vector<uint8_t>{kLetterCaptainHired});

    // Set to a value other than zero so that the reset by the dismissal can be seen.
    Trader(kPlayer).m_dayCounter = 9;
    Ship(ship).m_readiness = 0x400;
    Run(GameCommand(CMD_DISMISS_CAPTAIN, ship, 0, 0, 0));
    // The captain who waited behind takes over again. His index has to be read from offered's
    // m_link before that link is overwritten with the tavern's old head.
    EXPECT_EQ(Ship(ship).m_captain, old);
    EXPECT_EQ(g_Towns[kTown].m_tavern.captainListHead, offered);
    EXPECT_EQ(g_Fleet.m_captains[offered].m_link, other);
    EXPECT_EQ(Trader(kPlayer).m_dayCounter, 0);
    // One man leaves a crew of 20, so the divisor is 21: 2560 / 21 is 121 in whole numbers, and
    // readiness goes from 1024 to 903.
    EXPECT_EQ(Ship(ship).m_readiness, 0x400 - 2560 / 21);
}

// A convoy does not outlive its leader's captain. Ending it has to clear m_convoy in both ships
// and return both to the port list, the leader included.
TEST_F(CrewCommandTest, DismissingTheLeadersCaptainDissolvesTheConvoy) {
    const uint16_t leader = Escort(kPlayer, kTown);
    const uint16_t member = Docked(kPlayer, kTown);
    const uint16_t convoy = FormConvoy(leader, member);
    Run(GameCommand(CMD_DISMISS_CAPTAIN, leader, 0, 0, 0));
    EXPECT_FALSE(Convoy(convoy).IsLive());
    EXPECT_EQ(Ship(leader).m_convoy, kNone16);
    EXPECT_EQ(Ship(member).m_convoy, kNone16);
    EXPECT_TRUE(InPortList(leader));
    EXPECT_TRUE(InPortList(member));
}

TEST_F(CrewCommandTest, TrainingRaisesASkillToTheCapAndTheWage) {
    struct Case {
        uint8_t skill;
        int32_t wage, rise;
        uint8_t wantSkill;
        int32_t wantWage;
    };
    // Training adds 50 to the skill, stopping at 255, so 100 becomes 150 and 230 stops short of
    // 280. The limit for training at all lies between 249 and 250. The last two cases start the
    // wage five short of either end of int32_t, where a plain addition would overflow.
    const Case cases[] = {
        {230, 100, 25, 255, 125},                  // past 255 it stops there, the wage rises all the same
        {249, 100, 25, 255, 125},                  //
        {250, 100, 25, 250, 100},                  // trained out: nothing
        {100, INT32_MAX - 5, 50, 150, INT32_MAX},  // the wage stays within its field
        {100, INT32_MIN + 5, -50, 150, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.skill) + " " + std::to_string(c.wage));
        SetUp();
        const uint16_t ship = Docked(kPlayer, kTown);
        const uint16_t captain = g_Fleet.CreateCaptain(1);
        Ship(ship).m_captain = captain;
        g_Fleet.m_captains[captain].m_skills[1] = c.skill;
        g_Fleet.m_captains[captain].m_wage = c.wage;
        // The skill is numbered from 1 in the command, so 2 reaches m_skills[1]. The rise travels
        // as an unsigned word and has to be read back as signed, or -50 would become a huge raise.
        Run(GameCommand(CMD_TRAIN_CAPTAIN, ship, 2, static_cast<uint32_t>(c.rise), 0));
        EXPECT_EQ(g_Fleet.m_captains[captain].m_skills[1], c.wantSkill);
        EXPECT_EQ(g_Fleet.m_captains[captain].m_wage, c.wantWage);
        // The wage shows whether training took place, because each trained case changes it, even
        // the two that are cut at the ends of the range. A refused training must send no letter.
        const bool trained = c.wantWage != c.wage;
        EXPECT_EQ(LetterKinds(kPlayer),
                  trained ? std::vector<uint8_t>{kLetterCaptainWage} : std::vector<uint8_t>{});
        TearDown();
    }
}

// The command only marks the captain and queues an event for the following tick; the event carries
// both ship and captain.
TEST_F(CrewCommandTest, ACaptainLeavingIsScheduledForTheNextTick) {
    const uint16_t ship = Docked(kPlayer, kTown);
    const uint16_t captain = g_Fleet.CreateCaptain(1);
    Ship(ship).m_captain = captain;
    Run(GameCommand(CMD_CAPTAIN_LEAVES, ship, captain, 0, 0));
    EXPECT_EQ(g_Fleet.m_captains[captain].m_flag, 1);
    bool found = false;
    // The walk ends at the first index without a record. The expectations inside run only for a
    // matching event, so found is needed to make the test fail when none was queued.
    for (uint16_t i = 0; const EventRecord* r = g_EventQueue.GetRecord(i); ++i)
        if (r->m_type == EREIGNIS_KAPITAEN_ABSCHIED) {
            found = true;
            EXPECT_EQ(r->m_due, kNow + 1);
            EXPECT_EQ(r->U32(8), ship);
            EXPECT_EQ(r->U32(12), captain);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(LetterKinds(kPlayer), std::vector<uint8_t>{kLetterCaptainLeaving});
}

TEST_F(CrewCommandTest, CaptainsAndSailorsMoveBetweenShipsLyingTogether) {
    const uint16_t a = Docked(kPlayer, kTown);
    const uint16_t b = Docked(kPlayer, kTown);
    const uint16_t captain = g_Fleet.CreateCaptain(1);
    Ship(a).m_captain = captain;
    // Ship b has no captain, so the swap amounts to a move and leaves a with kNone16.
    Run(GameCommand(CMD_SWAP_CAPTAINS, a, b, 0, 0));
    EXPECT_EQ(Ship(a).m_captain, kNone16);
    EXPECT_EQ(Ship(b).m_captain, captain);
    Ship(b).m_crew = 12;
    // Ship a has 20 men and b has 12 with room for eight more, so 500 is cut to 8: a keeps 12 and
    // b is full at 20.
    Run(GameCommand(CMD_TRANSFER_SAILORS, a, b, 500, 0));  // cut to the room on b
    EXPECT_EQ(Ship(a).m_crew, 12);
    EXPECT_EQ(Ship(b).m_crew, 20);
    Run(GameCommand(CMD_TRANSFER_SAILORS, b, a, 3, 0));
    EXPECT_EQ(Ship(a).m_crew, 15);
    EXPECT_EQ(Ship(b).m_crew, 17);
}

TEST_F(CrewCommandTest, ANameTravelsInPiecesOfTwelveUpToThirtyCharacters) {
    const uint16_t ship = Docked(kPlayer, kTown);
    // Packs up to twelve characters into the first three words and the ship into the fourth. A
    // shorter text is padded with zeros, while a full twelve carries no terminator, so the
    // receiver must stop at twelve by itself.
    auto piece = [ship](CommandType type, const char* text) {
        uint8_t bytes[12] = {};
        std::memcpy(bytes, text, strnlen(text, 12));
        GameCommand cmd(type, 0, 0, 0, ship);
        std::memcpy(&cmd.p1, bytes, 4);
        std::memcpy(&cmd.p2, bytes + 4, 4);
        std::memcpy(&cmd.p3, bytes + 8, 4);
        return cmd;
    };
    Run(piece(CMD_SET_SHIP_NAME, "Sea Swallow "));
    Run(piece(CMD_APPEND_SHIP_NAME, "of the North"));
    EXPECT_STREQ(Ship(ship).m_name, "Sea Swallow of the North");
    EXPECT_STREQ(g_NameGenerator.GetShipName(Ship(ship).m_nameIndex), "Sea Swallow of the North");
    // The name has 24 characters and this piece has ten, so only the first six, " and S", fit
    // within the thirty.
    Run(piece(CMD_APPEND_SHIP_NAME, " and South"));
    EXPECT_STREQ(Ship(ship).m_name, "Sea Swallow of the North and S");
    // The name is held both in the ship and in the name generator under m_nameIndex; the two must
    // stay equal after a cut as well.
    EXPECT_STREQ(g_NameGenerator.GetShipName(Ship(ship).m_nameIndex), Ship(ship).m_name);
}

// --- convoys ---

TEST_F(CrewCommandTest, ConvoysFormJoinLeaveAndDissolveByCommand) {
    // The commands address a convoy in different ways: joining names the leading ship, leaving
    // names the ship that goes, and dissolving names the convoy itself.
    const uint16_t leader = Escort(kPlayer, kTown);
    const uint16_t a = Docked(kPlayer, kTown);
    const uint16_t b = Docked(kPlayer, kTown);
    const uint16_t convoy = FormConvoy(leader, a);
    Run(GameCommand(CMD_JOIN_CONVOY, leader, b, 0, 0));
    EXPECT_EQ(Ship(b).m_convoy, convoy);
    // An ordinary member leaves, so the convoy lives on with its leader and b; the same command
    // given to the leader below ends it.
    Run(GameCommand(CMD_LEAVE_CONVOY, a, 0, 0, 0));
    EXPECT_EQ(Ship(a).m_convoy, kNone16);
    EXPECT_TRUE(InPortList(a));
    EXPECT_TRUE(Convoy(convoy).IsLive());
    Run(GameCommand(CMD_DISSOLVE_CONVOY, convoy, 0, 0, 0));
    EXPECT_FALSE(Convoy(convoy).IsLive());
    EXPECT_EQ(Ship(b).m_convoy, kNone16);

    // The leader leaving ends the convoy.
    const uint16_t again = FormConvoy(leader, a);
    Run(GameCommand(CMD_LEAVE_CONVOY, leader, 0, 0, 0));
    EXPECT_FALSE(Convoy(again).IsLive());
}

// Sent at once, or by the departure countdown; the members keep the leader's position all the
// way.
TEST_P(ConvoySailingTest, AConvoySailsWithItsLeader) {
    struct Case {
        const char* name;
        bool countdown;
    };
    for (const Case& c : {Case{"by order", false}, Case{"by countdown", true}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        const uint16_t leader = Escort(kPlayer, kTown);
        const uint16_t member = Docked(kPlayer, kTown);
        const uint16_t convoy = FormConvoy(leader, member);
        if (c.countdown) {
            Convoy(convoy).m_state = 0;
            // The order only starts the countdown and puts the convoy in state 1. State 2 must
            // follow by itself within two days of 256 ticks, with two ticks to spare.
            Run(GameCommand(CMD_SET_CONVOY_DEPARTURE, convoy, kNear, 2, 0));
            EXPECT_EQ(Convoy(convoy).m_state, 1);
            EXPECT_TRUE(SailUntil([&] { return Convoy(convoy).m_state == 2; }, {}, 2 * 256 + 2));
        } else {
            // The first word carries the convoy in its low half and a delay in its high half; the
            // 7 must arrive in m_timer.
            Run(GameCommand(CMD_CONVOY_SAIL_TO, convoy | (7u << 16), kNear, 0, 0));
            EXPECT_EQ(Convoy(convoy).m_state, 2);
            EXPECT_EQ(Convoy(convoy).m_timer, 7);
        }
        EXPECT_EQ(Convoy(convoy).m_destTown, kNear);
        ASSERT_TRUE(SailUntil([&] { return Convoy(convoy).m_state == kShipStateAtSea; }, {leader, member}));
        ASSERT_NE(Ship(leader).m_route, nullptr);
        EXPECT_EQ(Ship(leader).m_route->m_points.back(), HarbourOf(kNear));
        EXPECT_EQ(FirstLandOn(Ship(leader).m_route), "");
        uint32_t apart = 0;  // ticks at sea with the member elsewhere
        // The condition also does the measuring: each time it is called it first adds to apart and
        // then reports whether the convoy has arrived. Positions keep the pixel in the upper 16
        // bits, so the shift drops the fraction before the ships are compared.
        EXPECT_TRUE(SailUntil(
            [&] {
                // The leader's fraction restarts on each leg; the members keep the pixel.
                apart += Convoy(convoy).m_state == kShipStateAtSea &&
                         (Ship(member).m_x >> 16 != Ship(leader).m_x >> 16 ||
                          Ship(member).m_y >> 16 != Ship(leader).m_y >> 16);
                return Convoy(convoy).m_currentTown == kNear;
            },
            {leader, member}));
        EXPECT_EQ(apart, 0u);
        EXPECT_EQ(Ship(member).m_currentTown, kNear);
        TearDown();
    }
}

TEST_F(CrewCommandTest, TheDepartureCountdownIsCutTo255Days) {
    const uint16_t leader = Escort(kPlayer, kTown);
    const uint16_t member = Docked(kPlayer, kTown);
    const uint16_t convoy = FormConvoy(leader, member);
    // Lying idle in port.
    Convoy(convoy).m_state = 0;
    Run(GameCommand(CMD_SET_CONVOY_DEPARTURE, convoy, kNear, 3, 0));
    EXPECT_EQ(Convoy(convoy).m_state, 1);
    EXPECT_EQ(Convoy(convoy).m_timer, 3 * 256);
    // The countdown is copied to the member ships, so their timers must match the convoy's 768
    // ticks.
    EXPECT_EQ(Ship(member).m_stateTimer, 3 * 256);
    Convoy(convoy).m_state = 0;
    // 300 days would be 76,800 ticks; the cut to 255 gives 65,280, which still fits in 16 bits.
    Run(GameCommand(CMD_SET_CONVOY_DEPARTURE, convoy, kOtherTown, 300, 0));
    EXPECT_EQ(Convoy(convoy).m_timer, 255 * 256);
    EXPECT_EQ(Ship(leader).m_state, 1);
}

TEST_P(ConvoySailingTest, AnExpeditionSetsOffWithItsMoneyAndDestination) {
    const uint16_t leader = Escort(kPlayer, kTown);
    const uint16_t member = Docked(kPlayer, kTown);
    const uint16_t convoy = FormConvoy(leader, member);
    Trader(kPlayer).m_money = 3000;
    // Two signed 16-bit coordinates share one word, x below and y above. The cast to uint16_t
    // gives -12 its 16-bit pattern before it is shifted into place.
    const uint32_t far = (static_cast<uint32_t>(static_cast<uint16_t>(-12)) << 16) | 240;
    // 5000 is asked for but the trader owns 3000, so the convoy takes all of it and leaves him
    // with nothing. The last word holds the convoy in its low half and the two choices, 2 and 5,
    // in the bytes above.
    Run(GameCommand(CMD_SEND_EXPEDITION, 5000, far, 0x1234, convoy | (2u << 16) | (5u << 24)));
    const CConvoy& c = Convoy(convoy);
    EXPECT_EQ(c.m_farX, 240);
    EXPECT_EQ(c.m_farY, -12);
    EXPECT_EQ(c.m_expeditionWord, 0x1234u);
    EXPECT_EQ(c.m_expeditionChoice[0], 2);
    EXPECT_EQ(c.m_expeditionChoice[1], 5);
    EXPECT_EQ(c.m_voyageMoney, 3000);
    EXPECT_EQ(Trader(kPlayer).m_money, 0);
    EXPECT_EQ(c.m_state, 2);
    ASSERT_NE(Ship(leader).m_route, nullptr);
    // The route ends at the exit on the chart and not at the far destination, which is only stored
    // in the convoy.
    EXPECT_EQ(Ship(leader).m_route->m_points.back(), (RoutePoint{118, 1600}));
    EXPECT_EQ(FirstLandOn(Ship(leader).m_route), "");

    // At the west exit the convoy leaves the chart.
    EXPECT_TRUE(SailUntil([&] { return Convoy(convoy).m_state == 17; }, {leader}, 100000));
    // The member must change state together with the leader, though the convoy's state is the one
    // waited for.
    EXPECT_EQ(Ship(member).m_state, 17);
}

// --- orders that must change nothing ---

TEST_F(CrewCommandTest, MalformedOrdersChangeNothing) {
    // The world is prepared so that each order fails for its own reason: mate lies beside ship
    // under the same owner, away has the right owner but the wrong town, and rivals the right town
    // but the wrong owner.
    const uint16_t ship = Docked(kPlayer, kTown);
    const uint16_t mate = Docked(kPlayer, kTown);
    const uint16_t away = Docked(kPlayer, kOtherTown);
    const uint16_t rivals = Docked(kRival, kTown);
    const uint16_t captain = g_Fleet.CreateCaptain(1);
    Ship(ship).m_captain = captain;
    const uint16_t foreignCaptain = g_Fleet.CreateCaptain(1);
    Ship(rivals).m_captain = foreignCaptain;
    const uint16_t elsewhere = g_Towns[kOtherTown].AddTavernCaptain(1);
    const uint16_t leader = Escort(kPlayer, kTown);
    const uint16_t convoy = FormConvoy(leader, Docked(kPlayer, kTown));
    // Offer and beggars are plentiful, so hiring 0 or -1 sailors cannot be turned down merely for
    // want of men.
    Trader(kPlayer).m_townBytes[kTown] = 20;
    g_Towns[kTown].m_citizens[CITIZENS_BEGGARS] = 50;
    g_Towns[kTown].RecountPopulation();
    // A valid waypoint is set first, so the bad waypoint orders have a stored route that they
    // could damage.
    Run(GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, 0, 900, 1300));

    struct Case {
        const char* name;
        GameCommand cmd;
    };
    // The two tavern cases use the same captain, who sits in kOtherTown while the ship lies in
    // kTown. One names the town where he is and the other the town where the ship is; hiring needs
    // both in one place. Negative numbers are sent as unsigned words, so a handler must test them
    // as signed.
    const Case cases[] = {
        {"sail to x 2401", GameCommand(CMD_SHIP_SAIL_TO, ship, 255, 2401, 900)},
        {"sail to y -1", GameCommand(CMD_SHIP_SAIL_TO, ship, 255, 900, U(-1))},
        {"sail to x -70000", GameCommand(CMD_SHIP_SAIL_TO, ship, 300, U(-70000), 900)},
        {"convoy to y 1801", GameCommand(CMD_CONVOY_SAIL_TO, convoy, 255, 900, 1801)},
        {"waypoint x 3000", GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, 1, 3000, 900)},
        {"waypoint y -5", GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, 1, 900, 0xFFFB)},
        {"waypoint number -2", GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, U(-2), 900, 900)},
        {"hire 0 sailors", GameCommand(CMD_HIRE_SAILORS, ship, 0, 0, 0)},
        {"hire -1 sailors", GameCommand(CMD_HIRE_SAILORS, ship, U(-1), 0, 0)},
        {"dismiss 0 sailors", GameCommand(CMD_DISMISS_SAILORS, ship, 0, 0, 0)},
        {"dismiss -1 sailors", GameCommand(CMD_DISMISS_SAILORS, ship, U(-1), 0, 0)},
        {"move 0 sailors", GameCommand(CMD_TRANSFER_SAILORS, ship, mate, 0, 0)},
        {"move -1 sailors", GameCommand(CMD_TRANSFER_SAILORS, ship, mate, U(-1), 0)},
        {"sailors to a rival's ship", GameCommand(CMD_TRANSFER_SAILORS, ship, rivals, 5, 0)},
        {"sailors from a rival's ship", GameCommand(CMD_TRANSFER_SAILORS, rivals, ship, 5, 0)},
        {"sailors to another town", GameCommand(CMD_TRANSFER_SAILORS, ship, away, 5, 0)},
        {"captain to a rival's ship", GameCommand(CMD_SWAP_CAPTAINS, ship, rivals, 0, 0)},
        {"captain to another town", GameCommand(CMD_SWAP_CAPTAINS, ship, away, 0, 0)},
        {"captain swapped with himself", GameCommand(CMD_SWAP_CAPTAINS, ship, ship, 0, 0)},
        {"another ship's captain leaves", GameCommand(CMD_CAPTAIN_LEAVES, ship, foreignCaptain, 0, 0)},
        {"captain of another tavern", GameCommand(CMD_HIRE_CAPTAIN, elsewhere, ship, kOtherTown, 0)},
        {"captain not in the tavern", GameCommand(CMD_HIRE_CAPTAIN, elsewhere, ship, kTown, 0)},
        {"guard paid 70,000", GameCommand(CMD_HIRE_HARBOUR_GUARD, kTown, ship, 70000, 0)},
        {"guard paid -1", GameCommand(CMD_HIRE_HARBOUR_GUARD, kTown, ship, U(-1), 0)},
        {"departure to town 20", GameCommand(CMD_SET_CONVOY_DEPARTURE, convoy, 20, 3, 0)},
        {"ship beyond the pool", GameCommand(CMD_SHIP_SAIL_TO, 60000, kNear, 0, 0)},
        {"remove a rival's ship", GameCommand(CMD_REMOVE_SHIP, rivals, kPlayer, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The digest includes the change flags of ships and convoys, so a refused order may not
        // even mark a record as changed. A handler has to finish its checks before its first
        // write.
        const uint64_t before = Digest();
        GameCommand cmd = c.cmd;
        // Any refusal will do here; the reasons themselves are not compared.
        EXPECT_FALSE(ExecuteCommand(cmd).IsDone());
        EXPECT_EQ(Digest(), before);
    }
}

}  // namespace
