// The business page's level controls and commands, the cell records both pages take, the
// dwelling page's figures per house style and the demolish question they share.
#include "InfoPagesFixture.h"

#include "common/CommandTypes.h"

namespace {

constexpr int kBusinessType = 3;

// Shared steps for the level tests: one opens the page on a business of the local player, the
// other turns the journal into a list of levels and empties it on the way.
class BusinessPageTest : public InfoPagesTest {
protected:
    // The player's finished business at (10, 12), the page open on it.
    void OpenOwnBusiness() {
        // The lot must be on the office's list before Show. Leaving out the remaining argument
        // makes it 0, a finished building.
        Lot(m_office->m_firstProductionLot, 10, 12, static_cast<uint8_t>(m_player), kBusinessType);
        m_info->Show(Cell(10, 12));
        Settle(*m_info);
        // A failed ASSERT here returns only from this helper, so the calling test would still run
        // on with a page that is not open.
        ASSERT_EQ(m_info->GetMenuState(), kMenuOpen);
        ASSERT_TRUE(m_info->IsOwnBusiness());
    }
    // Reads the journal through Posted, which starts it afresh, so each call yields only the
    // levels posted since the last one. The checks inside are EXPECTs because gtest's ASSERT
    // macros need a function returning void.
    std::vector<uint32_t> PostedLevels() {
        std::vector<uint32_t> levels;
        for (const GameCommand& cmd : Posted()) {
            EXPECT_EQ(cmd.type, CMD_SET_BUSINESS_LEVEL);
            EXPECT_EQ(cmd.p1, m_player);
            EXPECT_EQ(cmd.p2, kTown);
            EXPECT_EQ(cmd.p3, static_cast<uint32_t>(kBusinessType));
            levels.push_back(cmd.p4);
        }
        return levels;
    }
};

TEST_F(BusinessPageTest, HoldingAButtonPostsOneLevelPerStepAndStopsAtTheLimits) {
    OpenOwnBusiness();
    EXPECT_TRUE(m_info->GetPlusButton().IsVisible());
    EXPECT_TRUE(m_info->GetLevelBox().IsVisible());
    // Drops whatever opening the page has journalled, so the lists below hold the button's
    // commands alone.
    Posted();

    // Starting at 97, the hold gives 98, 99 and 100. 97 itself is not expected in the journal:
    // setting the box from code posts nothing here. Six frames are more than three steps, so a
    // step past 100 would show as an extra entry.
    m_info->GetLevelBox().SetValue(97);
    Press(m_info->GetPlusButton());
    Frame(*m_info, 6);
    EXPECT_EQ(PostedLevels(), (std::vector<uint32_t>{98, 99, 100}));
    EXPECT_EQ(m_info->GetLevelBox().GetNumber(), 100);
    EXPECT_FALSE(m_info->GetPlusButton().IsEnabled());
    EXPECT_TRUE(m_info->GetMinusButton().IsEnabled());
    Release(m_info->GetPlusButton());

    // The same at the lower end: 2 gives 1 and 0, and the remaining frames of the five must post
    // nothing. The first list is already out of the journal.
    m_info->GetLevelBox().SetValue(2);
    Press(m_info->GetMinusButton());
    Frame(*m_info, 5);
    EXPECT_EQ(PostedLevels(), (std::vector<uint32_t>{1, 0}));
    EXPECT_FALSE(m_info->GetMinusButton().IsEnabled());
    EXPECT_TRUE(m_info->GetPlusButton().IsEnabled());
}

// While the box is being edited the value is only pending; ending the edit lets the page's tick
// post it.
TEST_F(BusinessPageTest, ATypedLevelIsPostedOnceWhenEditingEnds) {
    OpenOwnBusiness();
    Posted();
    CNumberEditBox& box = m_info->GetLevelBox();
    box.Activate();
    EXPECT_TRUE(BuildingNumberEntryHasFocus());
    box.SetValue(42);
    Frame(*m_info, 3);
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(m_info->IsLevelEditPending());
    box.Deactivate();
    // Three frames instead of one, so that a level posted again on every tick would show up as
    // more than one 42.
    Frame(*m_info, 3);
    EXPECT_EQ(PostedLevels(), (std::vector<uint32_t>{42}));
    EXPECT_FALSE(BuildingNumberEntryHasFocus());
}

TEST_F(BusinessPageTest, OtherOwnersBuildingsShowNoControlsAndAVanishedBuildingClosesThePage) {
    CKontor* rival = g_World.FindKontor(m_rival, kTown, true);
    Lot(rival->m_firstProductionLot, 20, 8, static_cast<uint8_t>(m_rival), kBusinessType);
    m_info->Show(Cell(20, 8));
    Settle(*m_info);
    EXPECT_FALSE(m_info->IsOwnBuilding());
    EXPECT_FALSE(m_info->GetPlusButton().IsVisible());
    EXPECT_FALSE(m_info->GetDemolishButton().IsVisible());
    Frame(*m_info);
    // The journal was not emptied after Show, so this covers opening the page as well as the extra
    // frame.
    EXPECT_TRUE(Posted().empty());

    // Empties the rival's production list while the page still holds its record for (20, 8). The
    // next tick finds no building there and starts the closing slide.
    rival->m_firstProductionLot = 0xFFFF;
    Frame(*m_info);
    EXPECT_EQ(m_info->GetMenuState(), kMenuClosing);
}

// The same cell again keeps the first record (the second is freed by the page); another cell
// replaces it. Both pages, with no record leaked or freed twice (the asan preset checks).
TEST_F(InfoPagesTest, TheSameBuildingClickedTwiceKeepsTheFirstRecord) {
    // Both pages are shown both cells, so each also gets a cell with the other kind of building;
    // the record must be taken over all the same.
    Lot(m_office->m_firstProductionLot, 10, 12, static_cast<uint8_t>(m_player), kBusinessType);
    Lot(m_office->m_firstHouseLot, 14, 16, static_cast<uint8_t>(m_player), 27);
    // The page comes in as CMenuBase for the shared calls, while showing and reading the cell go
    // through callables bound to the concrete page.
    const auto check = [&](CMenuBase& page, auto show, auto cell) {
        show(Cell(10, 12));
        Settle(page);
        const BuildingCellRecord* first = cell();
        ASSERT_NE(first, nullptr);
        show(Cell(10, 12));
        // Compares addresses, since both records carry the same coordinates and their contents
        // could not tell them apart. The owner key is that same address.
        EXPECT_EQ(cell(), first);
        EXPECT_EQ(page.GetOwnerKey(), reinterpret_cast<intptr_t>(first));
        EXPECT_EQ(page.GetMenuState(), kMenuOpen);
        // From here on the first record may be freed, so its pointer is no longer used and the new
        // record is checked by its coordinates.
        show(Cell(14, 16));
        ASSERT_NE(cell(), nullptr);
        EXPECT_EQ(cell()->column, 14);
        EXPECT_EQ(cell()->row, 16);
        // Leaves this page closing; Settle in the next check ticks the active page until the area
        // is free for the other one.
        CMenuBase::CloseActive();
    };
    check(
        *m_info, [&](auto c) { m_info->Show(std::move(c)); }, [&] { return m_info->GetCell(); });
    check(
        *m_dwelling, [&](auto c) { m_dwelling->Show(std::move(c)); }, [&] { return m_dwelling->GetCell(); });
}

// The demolish button: allowed outside a siege, and in a siege only on cells inside the wall.
TEST_F(InfoPagesTest, DemolitionInASiegeOnlyInsideTheWall) {
    Lot(m_office->m_firstHouseLot, 14, 16, static_cast<uint8_t>(m_player), 27);
    struct Case {
        uint32_t flags;
        uint8_t cell;
        bool enabled;
    };
    // The first row has a cell outside the wall but no siege, so the wall alone must not disable
    // the button.
    const Case cases[] = {{0, 0, true}, {TSF_SIEGE, kInside, true}, {TSF_SIEGE, 0, false}};
    m_dwelling->Show(Cell(14, 16));
    Settle(*m_dwelling);
    ASSERT_TRUE(m_dwelling->GetDemolishButton().IsVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " cell " << int(c.cell));
        Town().m_stateFlags = c.flags;
        // The lot map is addressed with the grid column first.
        Town().m_lotMap.Cell(14, 16) = c.cell;
        // The button's state is renewed by the tick, so each case needs a frame after the town is
        // changed under the open page.
        Frame(*m_dwelling);
        EXPECT_EQ(m_dwelling->GetDemolishButton().IsEnabled(), c.enabled);
    }
}

// The player's office: two finished half-timbered houses, one gabled, one gabled still being
// built; a rival's office with tenants of its own; the town's own merchant's house.
class DwellingFiguresTest : public InfoPagesTest {
protected:
    void SetUp() override {
        InfoPagesTest::SetUp();
        const uint8_t me = static_cast<uint8_t>(m_player);
        Lot(m_office->m_firstHouseLot, 2, 2, me, 27);
        Lot(m_office->m_firstHouseLot, 2, 6, me, 28);
        Lot(m_office->m_firstHouseLot, 6, 2, me, 24);
        Lot(m_office->m_firstHouseLot, 6, 6, me, 25, 5);
        // Tenants, capacities, occupants and citizens are indexed the opposite way to the dwelling
        // styles: entry 0 is for the merchants' houses (style 2), entry 2 for the half-timbered
        // ones (style 0).
        m_office->m_tenants[0] = 0;
        m_office->m_tenants[1] = 100;
        m_office->m_tenants[2] = 500;
        m_office->m_housingCapacity[0] = 0;
        m_office->m_housingCapacity[1] = 140;
        m_office->m_housingCapacity[2] = 560;
        CKontor* rival = g_World.FindKontor(m_rival, kTown, true);
        rival->m_tenants[0] = 10;
        rival->m_tenants[1] = 20;
        rival->m_tenants[2] = 30;
        Lot(Town().m_publicList, 20, 20, 255, 21);
        Town().m_townOccupants[0] = 60;
        Town().m_citizens[0] = 160;
        Town().m_citizens[1] = 420;
        Town().m_citizens[2] = 1400;
    }
};

// Percentages are cut off, not rounded: 500 of 560 is 89.3, giving 89. The town total adds both
// offices and the town's own occupants, for merchants 0 + 10 + 60 = 70, and 70 of 160 people gives
// 43. The gabled house under construction is left out, so that style counts one house.
TEST_F(DwellingFiguresTest, CountsPercentagesAndRentPerStyle) {
    struct Row {
        uint8_t houses;
        uint32_t owner, places, townTotal, people, filled;
        int32_t ownerPercent, townPercent, rent;
    };
    // Half timbered (the poor), gabled (the wealthy), merchants (the rich).
    const Row own[kDwellingStyleCount] = {
        {2, 500, 560, 530, 1400, 5, 89, 37, 735},
        {1, 100, 140, 120, 420, 3, 71, 28, 385},
        {0, 0, 0, 70, 160, 2, 0, 43, 0},
    };
    m_dwelling->Show(Cell(2, 2));
    // A reference, not a copy: after each later Show the same f is read again and must hold the
    // new building's figures, without a tick in between.
    const DwellingFigures& f = m_dwelling->GetFigures();
    EXPECT_EQ(f.owner, m_player);
    EXPECT_EQ(f.type, 27);
    EXPECT_FALSE(f.underConstruction);
    EXPECT_TRUE(m_dwelling->IsOwnHouse());
    for (int s = 0; s < kDwellingStyleCount; ++s) {
        SCOPED_TRACE(testing::Message() << "style " << DwellingStyleName(s));
        const Row& r = own[s];
        EXPECT_EQ(f.houses[s], r.houses);
        EXPECT_EQ(f.ownerValue[s], r.owner);
        EXPECT_EQ(f.ownerSecond[s], r.places);
        EXPECT_EQ(f.townTotal[s], r.townTotal);
        EXPECT_EQ(f.people[s], r.people);
        EXPECT_EQ(f.housesFilled[s], r.filled);
        EXPECT_EQ(DwellingPercent(f.ownerValue[s], f.ownerSecond[s]), r.ownerPercent);
        EXPECT_EQ(DwellingPercent(f.townTotal[s], f.people[s]), r.townPercent);
        EXPECT_EQ(DwellingWeeklyRent(s, f.ownerValue[s]), r.rent);
    }

    // The town's house: its own houses and the dwellers they hold (places = houses x dwellers).
    m_dwelling->Show(Cell(20, 20));
    EXPECT_EQ(f.owner, 0xFF);
    EXPECT_EQ(f.type, 21);
    const uint8_t townHouses[kDwellingStyleCount] = {0, 0, 1};
    const uint32_t townOwner[kDwellingStyleCount] = {0, 0, 60};
    // One house with 80 places; the 60 dwellers come from the town's occupants and not from any
    // office.
    const uint32_t townPlaces[kDwellingStyleCount] = {0, 0, 80};
    for (int s = 0; s < kDwellingStyleCount; ++s) {
        EXPECT_EQ(f.houses[s], townHouses[s]) << s;
        EXPECT_EQ(f.ownerValue[s], townOwner[s]) << s;
        EXPECT_EQ(f.ownerSecond[s], townPlaces[s]) << s;
    }

    // A house still being built.
    m_dwelling->Show(Cell(6, 6));
    EXPECT_TRUE(f.underConstruction);
    EXPECT_EQ(f.type, 25);
}

TEST(DwellingStyles, TypesStylesAndNames) {
    // The types fall into groups of three with the style counting down: 21 to 23 are 2, 24 to 26
    // are 1, 27 to 29 are 0. The neighbours 20 and 30 give -1.
    const int styles[] = {2, 2, 2, 1, 1, 1, 0, 0, 0};
    for (int type = 21; type <= 29; ++type)
        EXPECT_EQ(DwellingStyleOf(type), styles[type - 21]) << type;
    EXPECT_EQ(DwellingStyleOf(20), -1);
    EXPECT_EQ(DwellingStyleOf(30), -1);
    EXPECT_STREQ(DwellingStyleName(1), "Gabled");
    // A zero base yields 0 instead of a division by zero; the player's merchant row, 0 of 0
    // places, depends on it.
    EXPECT_EQ(DwellingPercent(5, 0), 0);
}

// Starts each test with two houses of the player, the page open on the one at (14, 16) and an
// empty journal.
class DemolishQuestionTest : public InfoPagesTest {
protected:
    void SetUp() override {
        InfoPagesTest::SetUp();
        Lot(m_office->m_firstHouseLot, 14, 16, static_cast<uint8_t>(m_player), 27);
        Lot(m_office->m_firstHouseLot, 18, 16, static_cast<uint8_t>(m_player), 24);
        m_dwelling->Show(Cell(14, 16));
        Settle(*m_dwelling);
        Posted();
    }
};

TEST_F(DemolishQuestionTest, NoPostsNothingAndYesPostsTheAskedCellAndClosesThePage) {
    Click(m_dwelling->GetDemolishButton());
    Frame(*m_dwelling);
    ASSERT_TRUE(CDwellingPage::IsAskingDemolish());
    // The answer after the first one is no: the request is dropped and the page stays open, ready
    // to ask again.
    m_parchment->Finish(kParchmentFirstAnswer + 1);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(m_dwelling->GetPendingDemolish(), nullptr);
    EXPECT_EQ(m_dwelling->GetMenuState(), kMenuOpen);

    Click(m_dwelling->GetDemolishButton());
    Frame(*m_dwelling);
    ASSERT_TRUE(CDwellingPage::IsAskingDemolish());
    // The page moves on to another house before the answer: the house asked about goes.
    m_dwelling->Show(Cell(18, 16));
    m_parchment->Finish(kParchmentFirstAnswer);
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The cell comes from the pending request, 14 and 16, and not from the page, which by now
    // shows (18, 16).
    EXPECT_EQ(posted[0], GameCommand(CMD_DEMOLISH_BUILDING, kTown, m_player, 14, 16));
    EXPECT_EQ(m_dwelling->GetPendingDemolish(), nullptr);
    EXPECT_EQ(m_dwelling->GetMenuState(), kMenuClosing);
}

TEST_F(DemolishQuestionTest, ASecondClickWhileTheQuestionIsShownShowsNothing) {
    Click(m_dwelling->GetDemolishButton());
    Frame(*m_dwelling);
    ASSERT_TRUE(CDwellingPage::IsAskingDemolish());
    // Only observed here, as the page owns the request. It is gone once the question is answered,
    // so the comparisons below come before Finish.
    const DemolishRequest* first = m_dwelling->GetPendingDemolish();
    ASSERT_NE(first, nullptr);
    auto second = std::make_unique<DemolishRequest>();
    // A different column, so that a replaced request could be told from the first, which has 14.
    second->column = 18;
    // Tries both ways in, the direct call and the button; neither may replace the pending request
    // or lead to a second command.
    m_dwelling->ConfirmDemolish(std::move(second));
    Click(m_dwelling->GetDemolishButton());
    Frame(*m_dwelling);
    EXPECT_EQ(m_dwelling->GetPendingDemolish(), first);
    EXPECT_EQ(first->column, 14);
    m_parchment->Finish(kParchmentFirstAnswer);
    EXPECT_EQ(Posted().size(), 1u);
}

TEST_F(InfoPagesTest, TheBusinessPagesDemolishButtonAsksTheSameQuestion) {
    Lot(m_office->m_firstProductionLot, 10, 12, static_cast<uint8_t>(m_player), kBusinessType);
    m_info->Show(Cell(10, 12));
    Settle(*m_info);
    ASSERT_TRUE(m_info->GetDemolishButton().IsVisible());
    Posted();
    Click(m_info->GetDemolishButton());
    Frame(*m_info);
    // The question is asked through the dwelling page even though the business page's button was
    // clicked, so the state is read there.
    ASSERT_TRUE(CDwellingPage::IsAskingDemolish());
    m_parchment->Finish(kParchmentFirstAnswer);
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_DEMOLISH_BUILDING, kTown, m_player, 10, 12));
}

}  // namespace
