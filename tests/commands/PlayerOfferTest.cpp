// Offers between players through their commands: made (what is offered is held at once),
// taken, refused and expired, and the offers a peer must not be able to make.
#include <gtest/gtest.h>

#include "ShipCommandFixture.h"
#include "world/PlayerOffer.h"

namespace {

class PlayerOfferTest : public ShipCommandTest {
protected:
    static constexpr uint8_t kSeller = kRival;
    static constexpr uint8_t kBuyer = kPlayer;

    void SetUp() override {
        ShipCommandTest::SetUp();
        Trader(kSeller).m_money = 50000;
        Trader(kBuyer).m_money = 50000;
    }

    static CommandResult Offer(uint32_t id, int32_t price, uint8_t kind, uint32_t object,
                               uint8_t town = kTown, uint8_t seller = kSeller) {
        GameCommand cmd(CMD_MAKE_PLAYER_OFFER, id, static_cast<uint32_t>(price),
                        Bytes(seller, kBuyer, town, kind), object);
        return ExecuteCommand(cmd);
    }
    static CommandResult Answer(uint32_t id, bool accept) {
        GameCommand cmd(CMD_ANSWER_PLAYER_OFFER, id, kSeller, kBuyer, accept ? 0 : 1);
        return ExecuteCommand(cmd);
    }
    static const CPlayerOffer& Head() { return g_World.m_offers.front(); }
    static int32_t Money(uint8_t t) { return Trader(t).m_money; }
};

TEST_F(PlayerOfferTest, MoneyOfferedIsHeldUpToWhatTheSellerHas) {
    struct Case {
        const char* what;
        int32_t has, offered, held;
    };
    const Case cases[] = {
        {"less than it has", 10000, 3000, 3000},
        {"more than it has: all of it", 5000, 8000, 5000},
        {"a debtor holds nothing", -50, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_World.m_offers.clear();
        Trader(kSeller).m_money = c.has;
        ASSERT_TRUE(Offer(7, 100, CPlayerOffer::KIND_MONEY, static_cast<uint32_t>(c.offered)).IsDone());
        EXPECT_EQ(Head().Money(), c.held);
        EXPECT_EQ(Money(kSeller), c.has - c.held);
    }
}

TEST_F(PlayerOfferTest, ANumberTakenBetweenTheTwoIsLowered) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Offer(500, 10, CPlayerOffer::KIND_MONEY, 1).IsDone());
    ASSERT_EQ(g_World.m_offers.size(), 3u);
    EXPECT_EQ(g_World.m_offers[0].m_id, 498u);
    EXPECT_EQ(g_World.m_offers[1].m_id, 499u);
    EXPECT_EQ(g_World.m_offers[2].m_id, 500u);
    // Number 1 taken: a second offer would need number 0 and is not made.
    ASSERT_TRUE(Offer(1, 10, CPlayerOffer::KIND_MONEY, 1).IsDone());
    const uint64_t before = Digest();
    EXPECT_FALSE(Offer(1, 10, CPlayerOffer::KIND_MONEY, 1).IsDone());
    EXPECT_EQ(Digest(), before);
}

// The goods offered are taken from the office, then from the seller's ships in the town; the
// offer stands for the whole loads that were there.
TEST_F(PlayerOfferTest, AGoodsOfferStandsForTheLoadsTheSellerHad) {
    CKontor& office = AddKontor(kSeller, kTown);
    office.m_goods.m_stock[GOOD_TIMBER] = 2500;  // one whole load and a part
    const uint16_t ship = Docked(kSeller, kTown);
    Ship(ship).m_cargo[GOOD_TIMBER] = 4000;
    const uint16_t elsewhere = Docked(kSeller, kOtherTown);
    Ship(elsewhere).m_cargo[GOOD_TIMBER] = 10000;
    ASSERT_TRUE(Offer(9, 900, CPlayerOffer::KIND_GOODS, Halves(GOOD_TIMBER, 5)).IsDone());
    EXPECT_EQ(Head().Amount(), 3);
    EXPECT_EQ(office.m_goods.m_stock[GOOD_TIMBER], 500);
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_TIMBER], 0);
    EXPECT_NE(Ship(ship).m_changeFlags & SHIP_CHANGED_CARGO, 0);
    EXPECT_EQ(Ship(elsewhere).m_cargo[GOOD_TIMBER], 10000);

    // Taken by a buyer with an office there: three loads at the price.
    CKontor& bought = AddKontor(kBuyer, kTown);
    ASSERT_TRUE(Answer(9, true).IsDone());
    EXPECT_EQ(bought.m_goods.m_stock[GOOD_TIMBER], 6000);
    EXPECT_EQ(Money(kBuyer), 50000 - 900);
    EXPECT_EQ(Money(kSeller), 50000 + 900);
    EXPECT_EQ(Trader(kBuyer).m_accounts[ACC_PURCHASES], 900);
    EXPECT_EQ(Trader(kSeller).m_accounts[ACC_SALES], 900);
    EXPECT_TRUE(g_World.m_offers.empty());
    EXPECT_EQ(office.m_goods.m_stock[GOOD_TIMBER], 500);  // nothing comes back after the sale
}

// The letters side menu shows the offer that a letter names.
TEST_F(PlayerOfferTest, AnOfferLetterDescribesItsOffer) {
    AddKontor(kSeller, kTown).m_goods.m_stock[GOOD_TIMBER] = 4000;
    ASSERT_TRUE(Offer(5, 900, CPlayerOffer::KIND_GOODS, Halves(GOOD_TIMBER, 2)).IsDone());
    ASSERT_TRUE(Offer(6, 20, CPlayerOffer::KIND_MONEY, 1500).IsDone());
    const CMessage& letter = *g_Letters.GetLetter(Trader(kBuyer).m_firstLetter);
    ASSERT_EQ(letter.GetPayloadU32(0), 6u);
    std::string text;
    const size_t length = CPlayerOffer::DescribeForLetter(g_World.m_offers, letter, text);
    EXPECT_EQ(length, text.size());
    EXPECT_EQ(text, "1500\\C.\nFor which I demand 20\\C.\n");
    g_World.m_offers.back().Describe(text);
    EXPECT_EQ(text, std::string("2 loads ") + g_GoodNames[GOOD_TIMBER] + "\nFor which I demand 900\\C.\n");
    // A letter whose offer is gone describes nothing.
    g_World.WithdrawPlayerOffer(6, kSeller, kBuyer);
    EXPECT_EQ(CPlayerOffer::DescribeForLetter(g_World.m_offers, letter, text), 0u);
    EXPECT_TRUE(text.empty());
}

TEST_F(PlayerOfferTest, AnOfferTheBuyerCannotTakeStaysOpen) {
    AddKontor(kSeller, kTown).m_goods.m_stock[GOOD_TIMBER] = 4000;
    ASSERT_TRUE(Offer(3, 60000, CPlayerOffer::KIND_GOODS, Halves(GOOD_TIMBER, 2)).IsDone());
    ASSERT_TRUE(Offer(4, 100, CPlayerOffer::KIND_MONEY, 1000).IsDone());
    const uint64_t before = Digest();
    EXPECT_FALSE(g_World.AcceptPlayerOffer(3, kSeller, kBuyer));  // short of the price
    EXPECT_EQ(Digest(), before);
    AddKontor(kBuyer, kOtherTown);
    Trader(kBuyer).m_money = 70000;
    const uint64_t rich = Digest();
    EXPECT_FALSE(g_World.AcceptPlayerOffer(3, kSeller, kBuyer));  // no office in the town
    EXPECT_EQ(Digest(), rich);
    EXPECT_TRUE(CPlayerOffer::Exists(g_World.m_offers, 3, kSeller, kBuyer));
    EXPECT_EQ(g_World.m_offers.back().Amount(), 2);
}

// A ship in a convoy cannot be held: the offer stands without a ship, and taking it moves
// neither the ship nor the price.
TEST_F(PlayerOfferTest, AShipInAConvoyIsNotOfferedAndNotPaidFor) {
    const uint16_t lead = Escort(kSeller, kTown);
    const uint16_t member = Docked(kSeller, kTown);
    FormConvoy(lead, member);
    ASSERT_TRUE(Offer(11, 5000, CPlayerOffer::KIND_SHIP, member).IsDone());
    EXPECT_EQ(Head().Ship(), CPlayerOffer::kNoShip);
    EXPECT_TRUE(LetterKinds(kBuyer).empty());
    const uint64_t before = Digest();
    EXPECT_FALSE(g_World.AcceptPlayerOffer(11, kSeller, kBuyer));
    EXPECT_EQ(Digest(), before);
    ASSERT_TRUE(Answer(11, true).IsDone());
    EXPECT_EQ(Money(kBuyer), 50000);
    EXPECT_EQ(Ship(member).m_owner, kSeller);
    EXPECT_TRUE(g_World.m_offers.empty());
}

TEST_F(PlayerOfferTest, AShipChangesHandsAndPortWhenTaken) {
    const uint16_t ship = Docked(kSeller, kTown);
    Trader(kSeller).m_usableShips = 1;
    ASSERT_TRUE(Offer(12, 7000, CPlayerOffer::KIND_SHIP, ship).IsDone());
    EXPECT_EQ(Ship(ship).m_state, CPlayerOffer::kOfferedShipState);
    EXPECT_FALSE(InPortList(ship));
    EXPECT_EQ(LetterKinds(kSeller), std::vector<uint8_t>{kLetterSellerMemo});
    EXPECT_EQ(LetterKinds(kBuyer), std::vector<uint8_t>{kLetterOffer});

    ASSERT_TRUE(Answer(12, true).IsDone());
    EXPECT_EQ(Ship(ship).m_owner, kBuyer);
    EXPECT_EQ(Ship(ship).m_state, 0);
    EXPECT_TRUE(InPortList(ship));
    EXPECT_EQ(Trader(kBuyer).m_firstShip, ship);
    EXPECT_EQ(Trader(kSeller).m_firstShip, kNone16);
    EXPECT_EQ(Trader(kSeller).m_usableShips, 0);
    EXPECT_EQ(Trader(kBuyer).m_usableShips, 1);
    EXPECT_EQ(Money(kBuyer), 43000);
    EXPECT_EQ(Money(kSeller), 57000);
    EXPECT_EQ(Trader(kBuyer).m_accounts[ACC_OTHER_EXPENSES], 7000);
    EXPECT_TRUE(LetterKinds(kSeller).empty());
    EXPECT_TRUE(LetterKinds(kBuyer).empty());
}

TEST_F(PlayerOfferTest, APeerCannotMakeAnOfferThatCannotStand) {
    const uint16_t mine = Docked(kSeller, kTown);
    const uint16_t theirs = Docked(kBuyer, kTown);
    const uint16_t away = Docked(kSeller, kOtherTown);
    AddKontor(kSeller, kTown).m_goods.m_stock[GOOD_TIMBER] = 20000;
    struct Case {
        const char* what;
        int32_t price;
        uint8_t kind;
        uint32_t object;
        uint8_t town;
    };
    const Case cases[] = {
        {"a price below zero", -1, CPlayerOffer::KIND_MONEY, 10, kTown},
        {"a sum below zero", 10, CPlayerOffer::KIND_MONEY, static_cast<uint32_t>(-10), kTown},
        {"good 24", 10, CPlayerOffer::KIND_GOODS, Halves(24, 1), kTown},
        {"another trader's ship", 10, CPlayerOffer::KIND_SHIP, theirs, kTown},
        {"a ship in another town", 10, CPlayerOffer::KIND_SHIP, away, kTown},
        {"no ship at all", 10, CPlayerOffer::KIND_SHIP, 0xFFFF, kTown},
        {"a town out of range", 10, CPlayerOffer::KIND_MONEY, 10, kTownCount},
        {"a kind out of range", 10, 3, 10, kTown},
    };
    const uint64_t before = Digest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Offer(21, c.price, c.kind, c.object, c.town).IsDone());
        EXPECT_EQ(Digest(), before);
    }
    EXPECT_TRUE(Offer(21, 10, CPlayerOffer::KIND_SHIP, mine).IsDone());
}

// Goods come back into the seller's ships in the town as far as their holds take them; what no
// hold takes goes to the town's market.
TEST_F(PlayerOfferTest, GoodsOfAWithdrawnOfferFindRoomOrGoToMarket) {
    const uint16_t small = Docked(kSeller, kTown);
    const uint16_t big = Docked(kSeller, kTown);
    Ship(small).m_cargo[GOOD_TIMBER] = 8000;
    Ship(big).m_cargo[GOOD_TIMBER] = 8000;
    ASSERT_TRUE(Offer(30, 100, CPlayerOffer::KIND_GOODS, Halves(GOOD_TIMBER, 8)).IsDone());
    ASSERT_EQ(Head().Amount(), 8);
    // Meanwhile the holds fill: room for one load in one ship, two in the other.
    Ship(small).m_crew = Ship(big).m_crew = 0;
    Ship(small).m_cargo[GOOD_SALT] = 20000 - 2000;
    Ship(big).m_cargo[GOOD_SALT] = 20000 - 4000;
    const int32_t market = Stock(kTown, GOOD_TIMBER);
    ASSERT_TRUE(Answer(30, false).IsDone());
    EXPECT_EQ(Ship(small).m_cargo[GOOD_TIMBER] + Ship(big).m_cargo[GOOD_TIMBER], 6000);
    EXPECT_EQ(Stock(kTown, GOOD_TIMBER), market + 10000);
    EXPECT_TRUE(g_World.m_offers.empty());
}

// The watch over an offer withdraws it once either letter is gone, and the other goes too.
TEST_F(PlayerOfferTest, TheWatchWithdrawsAnOfferWhoseLetterWasDeleted) {
    ASSERT_TRUE(Offer(40, 100, CPlayerOffer::KIND_MONEY, 2000).IsDone());
    EXPECT_EQ(Money(kSeller), 48000);
    g_World.m_tick = kNow + 5;
    g_EventQueue.Dispatch(g_World.m_tick);
    EXPECT_EQ(g_World.m_offers.size(), 1u);  // both letters there: it waits

    Run(GameCommand(CMD_DELETE_LETTER, kBuyer, Trader(kBuyer).m_firstLetter));
    g_World.m_tick = kNow + 5 + 64;
    g_EventQueue.Dispatch(g_World.m_tick);
    EXPECT_TRUE(g_World.m_offers.empty());
    EXPECT_TRUE(LetterKinds(kSeller).empty());
    EXPECT_EQ(Money(kSeller), 50000);
}

}  // namespace
