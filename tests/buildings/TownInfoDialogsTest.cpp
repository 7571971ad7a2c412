// The town information, well and celebration dialogs: the figures they show of the shown town
// and, for the celebration, when "Announce" may post its command.
#include "2DLib/FilledRect.h"
#include "TownDialogFixture.h"
#include "buildings/BuildingCell.h"
#include "buildings/TownInfoDialog.h"
#include "common/CommandTypes.h"
#include "common/GameTime.h"
#include "shell/GameApp.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/PoliticsCommands.h"
#include "world/TownTables.h"

namespace {

// Checks the figures and texts that the town, well and celebration dialogs show against world
// state the tests set by hand. A test writes town, player or trader fields, opens a dialog, calls
// Tick so that it picks up later changes, and compares the shown values. The fixture below also
// registers a town view, whose visibility decides how exactly the population is given. The
// celebration fixture builds on it with a player who has money and an office, so Announce starts
// out possible. Dialogs are closed between cases, because Open on a shown town dialog is ignored.
class TownInfoDialogsTest : public TownDialogTest {
protected:
    void SetUp() override {
        TownDialogTest::SetUp();
        SortGoodsDisplayOrder();
        m_townView.SetVisible(true);
        GetParchmentViews().townView = &m_townView;
    }
    void TearDown() override {
        // The registered pointer refers to a member of this fixture, so it is cleared before the
        // fixture goes away; otherwise later tests would reach a dead object.
        GetParchmentViews() = {};
        TownDialogTest::TearDown();
    }
    CFilledRect m_townView;
};

TEST_F(TownInfoDialogsTest, PopulationRoundedToHundredsFromTheSeaChartOnly) {
    CTownInfoDialog dialog;
    dialog.LoadFromIni("./scripts/BuildingParchment.ini", 0);
    UseTiles();
    Town().m_population = 4271;
    dialog.Open(kTown);
    EXPECT_EQ(dialog.GetMapHeight(), 11);
    EXPECT_EQ(dialog.GetShownPopulation(), 4271);
    // Hiding the town view switches the dialog to the rounded figure at the next Tick. Rounding
    // goes down: 4271 becomes 4200, not 4300.
    m_townView.SetVisible(false);
    dialog.Tick();
    EXPECT_EQ(dialog.GetShownPopulation(), 4200);
    EXPECT_EQ(dialog.BodyLines()[1], "\\f1_Population: 4200");

    // Opening while shown changes nothing, not even the town.
    dialog.Open(2);
    EXPECT_EQ(dialog.ShownTownIndex(), kTown);
    // Only after Close does Open accept another town.
    dialog.Close();
    dialog.Open(2);
    EXPECT_EQ(dialog.ShownTownIndex(), 2);
    EXPECT_EQ(dialog.BodyLines()[0], "\\f0_Hanseatic town");
    dialog.Close();
}

TEST_F(TownInfoDialogsTest, KindOfTownAndBuiltInMayors) {
    CTownInfoDialog dialog;
    const struct {
        int town;
        const char* kind;
    } kinds[] = {{0, "\\f0_Hanseatic town"},
                 {9, "\\f0_Hanseatic office"},
                 {12, "\\f0_Hanseatic office"},
                 {16, "\\f0_Hanseatic town"},
                 {10, "\\f0_Hanseatic trading station"},
                 {19, "\\f0_Hanseatic trading station"}};
    // The heading depends on the town number alone here; the cases sample each of the three kinds
    // twice.
    for (const auto& k : kinds) {
        dialog.Open(k.town);
        EXPECT_EQ(dialog.BodyLines()[0], k.kind) << k.town;
        dialog.Close();
    }
    // Built-in member k = (255 - byte) & 3, told apart by rank levels 0..3.
    for (int k = 0; k < 4; ++k)
        Town().m_council.m_rankLevels[k] = static_cast<uint8_t>(k);
    // Each council member's rank level equals its own number, so the word reveals which member was
    // picked. For example 253 gives (255 - 253) & 3 = 2, level 2, "competent".
    const struct {
        uint8_t mayor;
        const char* word;
    } mayors[] = {{255, "inexperienced"}, {254, "well-mannered"}, {253, "competent"}, {252, "experienced"}};
    for (const auto& m : mayors) {
        Town().m_council.m_mayor = m.mayor;
        dialog.Open(kTown);
        // rfind with position 0 matches only at the start of the line, so this checks the
        // beginning and leaves the name that follows open.
        EXPECT_EQ(dialog.BodyLines()[2].rfind(std::string("\\f1_Lord Mayor: the ") + m.word + " ", 0), 0u)
            << int(m.mayor) << ": " << dialog.BodyLines()[2];
        dialog.Close();
    }
}

TEST_F(TownInfoDialogsTest, GoodsProducedWellAndPoorly) {
    CTownInfoDialog dialog;
    // Grain (growers, 8) well, meat (cattle, 9) poorly, fish (4) exactly 900, beer (5) without
    // workers, train oil by the town's whaling figure.
    const struct {
        // Above 900 with workers counts as effective, below 900 as low, and exactly 900 as
        // neither. Type 5 has high productivity but no workers, so it must be missing from both
        // lists.
        int type;
        uint16_t workers;
        uint32_t productivity;
    } businesses[] = {{8, 5, 1200}, {9, 5, 400}, {4, 5, 900}, {5, 0, 2000}};
    for (const auto& b : businesses) {
        Town().m_businesses[b.type].m_workers = b.workers;
        Town().m_businesses[b.type].m_productivity = b.productivity;
    }
    // Train oil is found as the good without a producing business, marked by a negative producer
    // type. The loop does not stop at a match, so the last such good would win.
    int trainOil = -1;
    for (int g = 0; g < kTradeGoodsCount; ++g)
        if (g_ProducerType[g] < 0)
            trainOil = g;
    ASSERT_GE(trainOil, 0);
    const struct {
        // The whaling figure has its own limits: 0 lists train oil nowhere, 1 to 1000 lists it as
        // low, and 1001 as effective.
        uint32_t whaling;
        bool effective, low;
    } oil[] = {{0, false, false}, {1, false, true}, {1000, false, true}, {1001, true, false}};
    for (const auto& o : oil) {
        Town().m_townWord = o.whaling;
        dialog.Open(kTown);
        std::vector<std::string> effective, low;
        dialog.ListProduction(effective, low);
        const auto has = [](const std::vector<std::string>& list, int good) {
            return std::find(list.begin(), list.end(), g_GoodNames[good]) != list.end();
        };
        EXPECT_TRUE(has(effective, 0));
        EXPECT_TRUE(has(low, 1));
        EXPECT_FALSE(has(effective, 2) || has(low, 2)) << "exactly 900";
        EXPECT_FALSE(has(effective, 3) || has(low, 3)) << "no workers";
        EXPECT_EQ(has(effective, trainOil), o.effective) << o.whaling;
        EXPECT_EQ(has(low, trainOil), o.low) << o.whaling;
        // Nothing else: only the goods of the two working businesses and train oil.
        size_t working = 0;
        // Goods are counted rather than businesses, since one producer type may stand for several
        // goods. Train oil adds one more unless the whaling figure is 0.
        for (int g = 0; g < kTradeGoodsCount; ++g)
            working += g_ProducerType[g] == 8 || g_ProducerType[g] == 9;
        EXPECT_EQ(effective.size() + low.size(), working + (o.effective || o.low ? 1 : 0));
        dialog.Close();
    }
}

TEST_F(TownInfoDialogsTest, WellSupplyDonorAndANewWell) {
    const struct {
        // The level follows the people per well: 1500 gives 0, 1000 and 750 give 1, 500 gives 3.
        // Without wells the level is 0, but a town without people gets 3 even then, so neither
        // zero may end in a division.
        int32_t wells, population, level;
    } levels[] = {{1, 1500, 0}, {2, 1500, 1}, {3, 1500, 3}, {0, 1500, 0}, {1, 1000, 1}, {1, 0, 3}, {0, 0, 3}};
    for (const auto& l : levels)
        EXPECT_EQ(CWellInfoDialog::SupplyLevel(l.wells, l.population), l.level)
            << l.wells << " / " << l.population;

    CWellInfoDialog dialog;
    UseTiles();
    Town().m_population = 1500;
    Town().m_wells = 1;
    dialog.Open(255);
    EXPECT_EQ(dialog.GetMapHeight(), 9);
    EXPECT_EQ(dialog.GetDonor(), m_player);
    EXPECT_NE(dialog.DonorText().find("This well is a donation of the "), std::string::npos);
    EXPECT_EQ(dialog.SupplyText(),
              "\\f1_\nThere is one well in this town.\nThe water supply by wells in this town is very bad.");
    // 1500 people on 3 wells reach level 3, worded "very good", and the sentence changes from "is
    // one well" to the plural.
    Town().m_wells = 3;
    dialog.Tick();
    EXPECT_EQ(dialog.SupplyText(),
              "\\f1_\nThere are 3 wells in this town.\nThe water supply by wells in this town is very good.");
    // A man's title is capitalised in this dialog.
    Player().m_male = 1;
    Player().m_homeTown = kTown;
    // The title comes from the rank held in the home town, so both fields are set. No Tick
    // follows: DonorText has to read the player afresh at each call.
    Player().m_socialRank[kTown] = 1;
    EXPECT_NE(dialog.DonorText().find(" Trader "), std::string::npos);
    dialog.Close();
}

class CelebrationDialogTest : public TownInfoDialogsTest {
protected:
    void SetUp() override {
        TownInfoDialogsTest::SetUp();
        // Clock, population and money are set before the dialog is made, because the lead time is
        // taken from the population at set-up.
        g_World.m_tick = 40 * kTicksPerDay;
        Town().m_population = 3001;
        Player().m_money = 10000;
        g_World.FindKontor(m_player, kTown, true);
        m_dialog = std::make_unique<CCelebrationDialog>();
        UseTiles();
    }
    void TearDown() override {
        // The dialog is closed, lets go of its controls and is destroyed while the world and views
        // still exist. Left to the fixture's destructor, it would outlive the base TearDown.
        if (m_dialog->IsVisible())
            m_dialog->Close();
        m_dialog->ReleaseControls();
        m_dialog.reset();
        TownInfoDialogsTest::TearDown();
    }
    void Open() { m_dialog->Open(std::make_unique<BuildingCellRecord>()); }
    std::unique_ptr<CCelebrationDialog> m_dialog;
};

TEST_F(CelebrationDialogTest, CostLeadTimeAndTheDateOnlyMovingForward) {
    // Lead time from the population at set-up: (3001 mod 11 + 5) x 512.
    EXPECT_EQ(m_dialog->GetLeadTime(kTown), (3001 % 11 + 5) * 512);
    Open();
    EXPECT_EQ(m_dialog->GetCost(), 1600);
    // With 3001 people the lead time is (9 + 5) x 512 = 7168 ticks, so the proposal lies that far
    // ahead of the clock.
    const uint32_t date = m_dialog->GetProposedDate();
    EXPECT_EQ(date, g_World.m_tick + static_cast<uint32_t>(m_dialog->GetLeadTime(kTown)));
    g_World.m_tick = date;
    m_dialog->Tick();
    EXPECT_EQ(m_dialog->GetProposedDate(), date) << "not yet behind the clock";
    // One tick past the proposal is enough to replace it, with a new date a full lead time after
    // the current clock.
    g_World.m_tick = date + 1;
    m_dialog->Tick();
    EXPECT_EQ(m_dialog->GetProposedDate(), date + 1 + static_cast<uint32_t>(m_dialog->GetLeadTime(kTown)));
    // The cost follows the population at each Tick and does not fall to zero: an empty town still
    // pays 100.
    Town().m_population = 0;
    m_dialog->Tick();
    EXPECT_EQ(m_dialog->GetCost(), 100);
}

TEST_F(CelebrationDialogTest, AnnounceOnlyWithAnOfficeMoneyAndNoFeastPlanned) {
    // Each refused case breaks one condition only; "no office" and "planned" have ample money.
    // 1600 is exactly the cost and suffices, 1599 is one short. "planned" must stay last, as
    // nothing in the loop takes the feast away again.
    const struct {
        const char* what;
        bool office;
        int32_t money;
        bool planned;
        bool shown;
    } cases[] = {
        {"all given", true, 1600, false, true}, {"no office", false, 10000, false, false},
        {"in debt", true, -5, false, false},    {"too little", true, 1599, false, false},
        {"planned", true, 10000, true, false},
    };
    for (const auto& c : cases) {
        if (!c.office)
            g_World.RemoveKontor(m_player, kTown);
        Player().m_money = c.money;
        if (c.planned) {
            const uint16_t rival = g_World.AddTrader(2, 0, 0, 0);
            g_World.GetTrader(rival)->m_money = 5000;
            GameCommand feast(CMD_HOLD_CELEBRATION, rival, g_World.m_tick + 3000, kTown, 100);
            // The handler is called directly instead of posting the command, so the feast is
            // already scheduled when the dialog opens.
            ASSERT_EQ(CmdHoldCelebration(feast), kDone);
        }
        Open();
        m_dialog->Tick();
        EXPECT_EQ(m_dialog->AnnounceButton().IsVisible(), c.shown) << c.what;
        if (!c.office) {
            EXPECT_EQ(
                m_dialog->BodyText(),
                "\\f1_In order to organise a celebration, you must have a trading office in this town!");
        }
        if (c.planned) {
            EXPECT_NE(m_dialog->BodyText().find("has chosen the"), std::string::npos);
        }
        m_dialog->Close();
        // Gives the office back after the case that removed it, so the next case starts with one.
        g_World.FindKontor(m_player, kTown, true);
    }
}

TEST_F(CelebrationDialogTest, ADoubleClickPostsOneCommand) {
    Open();
    m_dialog->Tick();
    ASSERT_TRUE(m_dialog->AnnounceButton().IsVisible());
    const uint32_t date = m_dialog->GetProposedDate();
    // The result is dropped on purpose: the comparison below should see only what the clicks post.
    Posted();
    Click(m_dialog->AnnounceButton());
    m_dialog->Tick();
    Click(m_dialog->AnnounceButton());
    m_dialog->Tick();
    EXPECT_EQ(Posted(),
              std::vector<GameCommand>{GameCommand(CMD_HOLD_CELEBRATION, m_player, date, kTown, 1600)});
    // The button has to vanish although no feast is scheduled yet, since the command was only
    // posted. This gap is where a second click could order another feast.
    EXPECT_FALSE(m_dialog->AnnounceButton().IsVisible());

    // The feast is scheduled: the player's own text.
    GameCommand feast(CMD_HOLD_CELEBRATION, m_player, date, kTown, 1600);
    // The test carries out the posted command itself; only then does the dialog count the feast as
    // planned.
    ASSERT_EQ(CmdHoldCelebration(feast), kDone);
    m_dialog->Tick();
    EXPECT_TRUE(m_dialog->IsPlanned());
    EXPECT_EQ(m_dialog->BodyText().rfind("\\f1_Rejoice!", 0), 0u);
    EXPECT_FALSE(m_dialog->AnnounceButton().IsVisible());
}

TEST_F(CelebrationDialogTest, ARecordHandedWhileShownIsFreed) {
    auto first = std::make_unique<BuildingCellRecord>();
    first->column = 7;
    // Ownership of the record moves into the dialog, which keeps holding one until Close.
    m_dialog->Open(std::move(first));
    EXPECT_TRUE(m_dialog->HoldsCell());
    // The second record goes with the call (ASan would report a leak).
    m_dialog->Open(std::make_unique<BuildingCellRecord>());
    EXPECT_TRUE(m_dialog->HoldsCell());
    m_dialog->Close();
    EXPECT_FALSE(m_dialog->HoldsCell());
}

}  // namespace
