// A competitor's trading office: the list of the rivals in the town, their order and sizes,
// and the offer form with its item choice and the command it posts.
#include "buildings/RivalOfficeDialog.h"
#include "TownDialogFixture.h"
#include "common/CommandTypes.h"
#include "fleet/Fleet.h"
#include "shell/GameApp.h"
#include "world/Kontor.h"

namespace {

// Tests reach the offer form through the helpers: AddRival fills the town's office list, ToForm
// opens the dialog and goes on to the form, and Choose answers the item choice.
class RivalOfficeDialogTest : public TownDialogTest {
protected:
    void SetUp() override {
        TownDialogTest::SetUp();
        SortGoodsDisplayOrder();
        m_dialog = std::make_unique<CRivalOfficeDialog>();
        m_dialog->LoadFromIni("./scripts/BuildingParchment.ini", 0);
        UseTiles();
        // Only traders from index 20 up keep rival offices.
        while (g_World.GetTraderCount() < 20)
            g_World.AddTrader(0, 1, 0, 0);
    }
    void TearDown() override {
        // A test may end with the dialog open or already closed by a sent offer, so Close is
        // called only when needed, and before the controls are released.
        if (m_dialog->IsVisible())
            m_dialog->Close();
        m_dialog->ReleaseControls();
        m_dialog.reset();
        TownDialogTest::TearDown();
    }
    // A trader with an office in the town; computer traders have a flag word.
    uint16_t AddRival(const char* family, const char* first = "Anna", bool computer = false) {
        // The home town is 2; what brings the trader into the dialog's list is the office in kTown
        // made below.
        const uint16_t t = g_World.AddTrader(2, computer ? 1 : 0, 0, 0);
        g_World.GetTrader(t)->m_familyName = family;
        g_World.GetTrader(t)->m_firstName = first;
        g_World.FindKontor(t, kTown, true);
        return t;
    }
    void ReleaseOnRow(int row) {
        Point3 at{};
        m_dialog->GetPosition(&at);
        // Rows are 16 pixels high and begin 100 below the window's top. The extra 2 lands inside
        // the row: row 1 is hit at 100 + 16 + 2 = 118. Scrolling is not taken into account.
        m_dialog->OnMouse({at.x + 100, at.y + 100 + 16 * row + 2, 0}, kMouseLeftReleased);
    }
    // Picks a row of the item choice as a click on it would, or closes it without one.
    void Choose(int row) {
        // The click is handled in the dialog's next Tick, which opens the choice list.
        Click(m_dialog->ItemButton());
        m_dialog->Tick();
        CSelectionParchment& choice = m_dialog->ItemChoice();
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(choice.IsListOpen());
        // The answer goes through the request's pointers. With a negative row neither is written,
        // so the Close below counts as leaving without a choice.
        if (row >= 0) {
            *choice.GetRequest().result = static_cast<uint8_t>(row);
            *choice.GetRequest().done = 1;
        }
        choice.Close();
        // The dialog takes up the answer in this frame, after the list has closed.
        m_dialog->Tick();
    }
    void ToForm(uint16_t addressee) {
        m_dialog->Open();
        const auto& traders = m_dialog->GetTraders();
        // The list is sorted by name, so the row is looked up by trader and not taken from the
        // order in which the rivals were added.
        const auto it = std::find(traders.begin(), traders.end(), addressee);
        ASSERT_NE(it, traders.end());
        ReleaseOnRow(static_cast<int>(it - traders.begin()));
        m_dialog->Tick();
        Click(m_dialog->NextButton());
        m_dialog->Tick();
        ASSERT_EQ(m_dialog->GetPage(), CRivalOfficeDialog::PAGE_OFFER);
    }

    std::unique_ptr<CRivalOfficeDialog> m_dialog;
};

// The height grows with the rows up to ten rivals and then stays at 14 tiles; the eleventh brings
// the scroll bar instead.
TEST_F(RivalOfficeDialogTest, HeightAndScrollBarByTheNumberOfRivals) {
    const struct {
        int rivals, rows;
        bool bar;
    } cases[] = {
        {1, 16 * 1 / kTile + 7, false}, {9, 16 * 9 / kTile + 7, false}, {10, 14, false}, {11, 14, true}};
    int made = 0;
    for (const auto& c : cases) {
        // The count carries over between the cases, so each adds only what is lacking: 1, 8, 1 and
        // 1 rivals.
        for (; made < c.rivals; ++made)
            AddRival("Rival");
        m_dialog->Open();
        EXPECT_EQ(static_cast<int>(m_dialog->GetTraders().size()), c.rivals);
        EXPECT_EQ(m_dialog->GetMapWidth(), 13);
        EXPECT_EQ(m_dialog->GetMapHeight(), c.rows) << c.rivals;
        EXPECT_EQ(m_dialog->TraderList().GetScrollbar().IsVisible(), c.bar) << c.rivals;
        m_dialog->Close();
        // Close empties the list, so the next Open has to build it again with the rivals added
        // since.
        EXPECT_TRUE(m_dialog->GetTraders().empty());
    }
}

// A comparison by character codes would put the capitals first and "Dorn" before "berg" and "de
// Vries". Ignoring case, the three Bergs come first, and "de Vries" stands before "Dorn" because e
// sorts before o.
TEST_F(RivalOfficeDialogTest, SortedByFamilyThenFirstNameWithoutCase) {
    const uint16_t dorn = AddRival("Dorn");
    const uint16_t vries = AddRival("de Vries");
    const uint16_t bergB = AddRival("Berg", "bruno");
    const uint16_t bergA = AddRival("berg", "Alma");
    const uint16_t bergB2 = AddRival("BERG", "Bruno");
    // Equal names keep the order of the town's office list.
    const std::vector<uint16_t> listed = g_World.ListRivalKontors(kTown, m_player);
    // Two of the traders have the same name apart from case. Which of them the office list names
    // first is looked up here, and the expected order follows it.
    const bool bFirst = std::find(listed.begin() + 1, listed.end(), bergB) <
                        std::find(listed.begin() + 1, listed.end(), bergB2);
    m_dialog->Open();
    EXPECT_EQ(m_dialog->GetTraders(),
              (std::vector<uint16_t>{bergA, bFirst ? bergB : bergB2, bFirst ? bergB2 : bergB, vries, dorn}));
}

TEST_F(RivalOfficeDialogTest, AComputerTraderIsHoverableButNotSelectable) {
    // "Adler" sorts before "Brand", so the computer trader is on row 0 and the human one on row 1.
    AddRival("Adler", "Kurt", true);
    const uint16_t human = AddRival("Brand");
    m_dialog->Open();
    ReleaseOnRow(0);
    EXPECT_EQ(m_dialog->GetHoveredRow(), 0);
    EXPECT_EQ(m_dialog->GetSelectedRow(), -1);
    EXPECT_FALSE(m_dialog->NextButton().IsEnabled());
    ReleaseOnRow(1);
    EXPECT_EQ(m_dialog->GetSelectedRow(), 1);
    EXPECT_EQ(m_dialog->GetTraders()[1], human);
    EXPECT_TRUE(m_dialog->NextButton().IsEnabled());
    // A click outside the list clears the selection.
    Point3 at{};
    m_dialog->GetPosition(&at);
    // The point (10, 10) lies above the first row, which begins at 100.
    m_dialog->OnMouse({at.x + 10, at.y + 10, 0}, kMouseLeftReleased);
    EXPECT_EQ(m_dialog->GetSelectedRow(), -1);
    EXPECT_FALSE(m_dialog->NextButton().IsEnabled());
}

TEST_F(RivalOfficeDialogTest, OfferedGoodsInBarrelsOrLoads) {
    const uint16_t rival = AddRival("Brand");
    CKontor* office = g_World.FindKontor(m_player, kTown, true);
    // The loop keeps the last good of each kind, one counted in loads and one in barrels, whatever
    // the order of the goods.
    int load = -1, barrel = -1;
    for (int g = 0; g < kTradeGoodsCount; ++g)
        (g_GoodIsBarrel[g] ? barrel : load) = g;
    // 1999 is one unit short of a load and must not be offered, while 200 is exactly one barrel.
    office->m_goods.m_stock[load] = 1999;
    office->m_goods.m_stock[barrel] = 200;
    // Without money or ships the barrel good is the only thing to offer.
    Player().m_money = 0;
    ToForm(rival);
    // Opening the item choice fills the list of goods; closing it without a row leaves the kind
    // unset and the Next button disabled.
    Choose(-1);
    ASSERT_EQ(m_dialog->GetOfferGoods().size(), 1u);
    EXPECT_EQ(m_dialog->GetOfferGoods()[0].good, barrel);
    EXPECT_EQ(m_dialog->GetOfferGoods()[0].amount, 1);
    EXPECT_TRUE(m_dialog->GetOfferGoods()[0].barrels);
    EXPECT_EQ(m_dialog->GetChosenKind(), CRivalOfficeDialog::KIND_NONE);
    EXPECT_FALSE(m_dialog->NextButton().IsEnabled());
}

TEST_F(RivalOfficeDialogTest, TheOfferCommandForGoldGoodsAndAShip) {
    const uint16_t rival = AddRival("Brand");
    Player().m_money = 9000;
    CKontor* office = g_World.FindKontor(m_player, kTown, true);
    int load = -1;
    // Counting down leaves the lowest good that is measured in loads.
    for (int g = kTradeGoodsCount - 1; g >= 0; --g)
        if (!g_GoodIsBarrel[g])
            load = g;
    // Six loads in stock, enough for the four offered in the second case.
    office->m_goods.m_stock[load] = 6 * 2000;
    uint16_t ship = 0;
    CShip* s = g_Fleet.CreateShip(ship, kTown, NEW_SHIP_IN_PORT);
    ASSERT_NE(s, nullptr);
    s->m_owner = static_cast<uint8_t>(m_player);
    // The ship goes to the head of the player's chain, so the old head must be saved in it before
    // it is replaced.
    s->m_nextOfOwner = Player().m_firstShip;
    Player().m_firstShip = ship;
    // The parties share one word: the player in the lowest byte, the rival in the next, then the
    // town. The kind is added in the top byte, 2 for gold giving 0x02000000.
    const uint32_t p3 = m_player | rival << 8 | kTown << 16;
    const struct {
        int row;  // gold, the good, then the ship
        int32_t amount;
        uint32_t kind, p4;
    } cases[] = {
        {0, 700, 2, 700},
        {1, 4, 0, static_cast<uint32_t>(load) | 4u << 16},
        {2, 0, 1, ship},
    };
    for (const auto& c : cases) {
        // Each case has its own tick, 5000 to 5002, so the tick in the command must be the current
        // one and not one left from an earlier offer.
        g_World.m_tick = 5000 + static_cast<uint32_t>(c.row);
        ToForm(rival);
        Choose(c.row);
        ASSERT_EQ(m_dialog->GetOfferShips().size(), 1u);
        // A ship is offered whole, so its case enters no amount.
        if (c.amount > 0) {
            m_dialog->ItemBox().SetValue(c.amount);
            EXPECT_EQ(m_dialog->ItemBox().GetNumber(), c.amount);
        }
        // The gold asked in return, which the command carries in p2 for all three kinds.
        m_dialog->GoldBox().SetValue(1234);
        m_dialog->Tick();
        ASSERT_TRUE(m_dialog->NextButton().IsEnabled()) << c.row;
        // Drops whatever was posted up to here, so the comparison sees only what the click sends.
        Posted();
        Click(m_dialog->NextButton());
        m_dialog->Tick();
        EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_MAKE_PLAYER_OFFER, 5000 + c.row, 1234,
                                                                 p3 | c.kind << 24, c.p4)})
            << c.row;
        EXPECT_FALSE(m_dialog->IsVisible());
    }
}

// What is sent must agree with what the form shows. Leaving the item choice without a row changes
// neither the kind nor the amount.
TEST_F(RivalOfficeDialogTest, SendOfferPostsTheShownOfferAfterAChoiceWithoutARow) {
    const uint16_t rival = AddRival("Brand");
    Player().m_money = 9000;
    ToForm(rival);
    Choose(0);
    m_dialog->ItemBox().SetValue(300);
    m_dialog->Tick();
    // Opened again and closed without a choice: the gold offer still stands.
    Choose(-1);
    EXPECT_EQ(m_dialog->GetChosenKind(), CRivalOfficeDialog::KIND_GOLD);
    ASSERT_TRUE(m_dialog->NextButton().IsEnabled());
    Posted();
    Click(m_dialog->NextButton());
    m_dialog->Tick();
    // Picks out the offers alone, so other commands would not disturb the count.
    const std::vector<GameCommand> posted = PostedOfType(CMD_MAKE_PLAYER_OFFER);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].p4, 300u);
}

}  // namespace
