// The guild and the lender through the window layer, headless: a new game started from the new
// game screen, a click on the home town's guild hall slides in its page, whose "Join" opens the
// window on the join page; its "join" posts command 53 with the fee the page shows and the
// player is a member once the command has run. Then a click on the lender, "Take out loan", an
// offer's row and the confirm button post command 39 with the offer's sixteen bytes, and the
// money rises by the amount. The window's frames are checked by a hash of their area.
#include "FrontEndFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "2DLib/MenuBase.h"
#include "2DLib/ParchmentBase.h"
#include "buildings/BuildingPages.h"
#include "buildings/GuildParchment.h"
#include "buildings/LenderDialog.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"
#include "shell/NewGameScreen.h"
#include "townview/IsoAnim.h"
#include "townview/LightningView.h"
#include "world/LoanRecord.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

class GuildLenderGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    // Frames until the condition holds; false when it does not within the limit.
    void RightClickAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Frames(1);
        kvplat::InjectButton(Window(), kvplat::VK_RBUTTON, true);
        Frames(1);
        kvplat::InjectButton(Window(), kvplat::VK_RBUTTON, false);
        Frames(1);
    }
    std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == type)
                out.push_back(e.command);
        return out;
    }
    // A screen point of the view where picking finds a tile of the category on the object layer
    // and no figure stands in front of it.
    static bool PointOnCategory(uint32_t category, Point3* at) {
        CLightningView& view = *g_TownView;
        for (int32_t y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 3)
            for (int32_t x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 3) {
                uint32_t column = 0, row = 0, fc = 0, fr = 0;
                uint16_t figure = 0;
                const int layer = view.PickCell(x, y, &column, &row);
                const TownCell* cell = view.CellAt(column, row, layer);
                const CIsoAnim* tile = cell ? view.TileOf(*cell) : nullptr;
                if (layer != kObjectLayer || !tile || tile->GetCategory() != category ||
                    (view.PickObject(x, y, &fc, &fr, &figure) && fr >= row))
                    continue;
                *at = {x, y, 0};
                return true;
            }
        return false;
    }
    void ClickAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Frames(1);
        LeftButton(true);
        Frames(1);
        LeftButton(false);
        Frames(2);
    }
    void Press(CViperButton& button) {
        Point3 at{};
        button.GetPosition(&at);
        ClickAt(at.x + button.GetWidth() / 2, at.y + button.GetHeight() / 2);
    }
    // Puts a building tile of the category on open ground of the view and centres on it, unless
    // the town shows one already; then clicks it.
    void ClickBuilding(uint32_t category) {
        CLightningView& view = *g_TownView;
        Point3 at{};
        if (!PointOnCategory(category, &at)) {
            const uint16_t tile = view.FindTile(category, 0, 1);
            ASSERT_NE(tile, 0) << "no tile of category " << category;
            bool placed = false;
            for (int32_t r = 12; r < view.GridHeight() - 12 && !placed; ++r)
                for (int32_t c = 4; c < view.GridWidth() - 4 && !placed; ++c) {
                    bool open = true;
                    for (int32_t dr = -3; dr <= 1; ++dr)
                        for (int32_t dc = -1; dc <= 1; ++dc) {
                            const TownCell* object =
                                view.CellAt(uint32_t(c + dc), uint32_t(r + dr), kObjectLayer);
                            const TownCell* ground =
                                view.CellAt(uint32_t(c + dc), uint32_t(r + dr), kGroundLayer);
                            const CIsoAnim* t = ground ? view.TileOf(*ground) : nullptr;
                            open = open && object && object->index == 0 && t && t->GetCategory() == 40;
                        }
                    if (open) {
                        view.SetCellTile(uint32_t(c), uint32_t(r), tile);
                        view.CenterOnCell(c, r);
                        placed = true;
                    }
                }
            ASSERT_TRUE(placed);
            view.InvalidateView(true);
            Frames(2);
            ASSERT_TRUE(PointOnCategory(category, &at));
        }
        ClickAt(at.x, at.y);
    }
    // A hash of the presented frame inside the window's rectangle.
    uint32_t WindowHash(const CDrawable& window) {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        uint32_t hash = 2166136261u;
        for (int32_t y = window.GetY(); y < window.GetY() + window.GetHeight() && y < frame.height; ++y)
            for (int32_t x = window.GetX(); x < window.GetX() + window.GetWidth() && x < frame.width; ++x)
                hash = (hash ^ frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]) * 16777619u;
        return hash;
    }
    uint16_t PlayerShip(uint16_t player) {
        for (uint16_t i = 0; i < g_Fleet.m_ships.size(); ++i)
            if (g_Fleet.m_ships[i].IsLive() && g_Fleet.m_ships[i].m_owner == player)
                return i;
        return kNone16;
    }
};

TEST_F(GuildLenderGameTest, JoinTheGuildAndTakeALoan) {
    Step();
    g_ScreenList.Remove(&Menu());
    CNewGameScreen& newGame = *g_NewGameScreen;
    newGame.Show();
    newGame.Prepare(3);
    Step();
    EXPECT_EQ(ClickOn(newGame.GetStartButton()), -3);
    CGameScreen* game = TheGameScreen();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->IsSetUp());
    const uint16_t player = uint16_t(g_GameSession.m_currentPlayer);
    ASSERT_LT(player, g_World.GetTraderCount());
    CTrader& trader = *g_World.GetTrader(player);
    const int home = trader.m_homeTown;
    ASSERT_EQ(g_TownView->GetMapId(), home);
    Frames(2);
    g_GameSession.SetCommandJournal(true);

    // The guild hall, its page's "Join", the window's "join".
    ClickBuilding(7);
    ASSERT_TRUE(FramesUntil([] { return CMenuBase::GetActive() == g_GuildPage; }, 100));
    ASSERT_TRUE(FramesUntil([] { return g_GuildPage->GetMenuState() == kMenuOpen; }, 200));
    Press(g_GuildPage->GetButton(0));
    ASSERT_NE(g_GuildParchment, nullptr);
    ASSERT_TRUE(FramesUntil([] { return g_GuildParchment->IsShown(); }, 100));
    ASSERT_TRUE(FramesUntil([] { return g_GuildParchment->GetPage() == CGuildParchment::PAGE_JOIN; }, 100));
    Frames(2);
    const uint32_t joinFrame = WindowHash(*g_GuildParchment);
    const int32_t fee = g_GuildParchment->GetFee();
    EXPECT_EQ(fee, g_Towns[home].GetGuildEntryFee(player));
    ASSERT_GE(int32_t(trader.m_money), fee) << "a new player can pay the admission";
    const int32_t before = trader.m_money;
    Press(g_GuildParchment->JoinButton());
    const std::vector<GameCommand> joined = Posted(CMD_JOIN_GUILD);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0], GameCommand(CMD_JOIN_GUILD, player, uint32_t(home), uint32_t(fee)));
    Frames(3);
    EXPECT_EQ(g_GuildParchment->GetPage(), CGuildParchment::PAGE_WELCOME);
    EXPECT_NE(WindowHash(*g_GuildParchment), joinFrame) << "the welcome draws over the join page";
    EXPECT_EQ((trader.m_guildMask >> home) & 1, 1u);
    EXPECT_EQ(int32_t(trader.m_money), before - fee);
    EXPECT_TRUE(CParchmentBase::CloseTop());
    Frames(3);

    // The lender: "Take out loan", the first offer, the confirm button.
    g_Towns[home].m_loanOffers[0] = TownLoanOffer{{0, 0, 0}, 8, 1000};
    trader.m_companyValue = std::max(trader.m_companyValue, 40000);
    ClickBuilding(5);
    ASSERT_TRUE(FramesUntil([] { return CMenuBase::GetActive() == g_LenderPage; }, 100));
    ASSERT_TRUE(FramesUntil([] { return g_LenderPage->GetMenuState() == kMenuOpen; }, 200));
    Press(g_LenderPage->GetButton(0));
    ASSERT_NE(g_LenderDialog, nullptr);
    ASSERT_TRUE(FramesUntil([] { return g_LenderDialog->GetMode() == CLenderDialog::MODE_TAKE; }, 100));
    Frames(2);
    ASSERT_GE(g_LenderDialog->GetOfferCount(), 1);
    const uint32_t offersFrame = WindowHash(*g_LenderDialog);
    Point3 bar{};
    g_LenderDialog->ListA().GetScrollbar().GetPosition(&bar);
    ClickAt(g_LenderDialog->GetX() + 90, bar.y - 20 + 10);
    EXPECT_EQ(g_LenderDialog->GetSelected(), 0);
    const LoanRecord offer = g_LenderDialog->Offer(0);
    const int32_t money = trader.m_money;
    Press(g_LenderDialog->ConfirmButton());
    const std::vector<GameCommand> loans = Posted(CMD_GRANT_LOAN);
    ASSERT_EQ(loans.size(), 1u);
    GameCommand expected;
    offer.ToCommand(expected);
    expected.type = CMD_GRANT_LOAN;
    EXPECT_EQ(loans[0], expected);
    EXPECT_EQ(LoanRecord::FromCommand(loans[0]).borrower, player);
    Frames(3);
    EXPECT_EQ(g_LenderDialog->GetMode(), CLenderDialog::MODE_RECEIVED);
    EXPECT_NE(WindowHash(*g_LenderDialog), offersFrame);
    EXPECT_EQ(int32_t(trader.m_money), money + offer.amount) << "once the command has run";
    EXPECT_EQ(g_EventQueue.ListLoansOfBorrower(player).size(), 1u);
}

}  // namespace
