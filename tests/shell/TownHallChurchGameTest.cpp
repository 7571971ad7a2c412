// A new game through the window layer: a click on the home town's town hall slides in its page,
// "Notices" opens the window on a notice set up here and "Accept order" posts command 56; a
// click on the church, "Feeding the poor", a lot of grain and "Deliver donation" post command 46.
// The windows' frames are checked by hash. Commands are read from the session's journal.
#include "GameScreenFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "buildings/BuildingPages.h"
#include "buildings/ChurchParchment.h"
#include "buildings/TownHallParchment.h"
#include "common/CommandTypes.h"
#include "common/GameTime.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

// Compared with what CIsoAnim::GetCategory returns for a tile; ClickBuilding takes one of these to
// choose its target.
constexpr uint32_t kTownHallCategory = 3;
constexpr uint32_t kChurchCategory = 4;

// Input goes in as pointer moves and button presses on screen positions, and results come back
// from the command journal and the presented pixels, so the tests depend on what the view really
// shows at the time of a click.
class TownHallChurchGameTest : public GameScreenTest {
protected:
    // Centres the view on a tile of the category and clicks it where no figure stands in front.
    bool ClickBuilding(uint32_t category) {
        CLightningView& view = *g_TownView;
        bool centred = false;
        // Both loops stop at the first match in row order, so with several tiles of a category
        // only the first one is centred.
        for (int32_t r = 0; r < view.GridHeight() && !centred; ++r)
            for (int32_t c = 0; c < view.GridWidth() && !centred; ++c) {
                const TownCell* cell = view.CellAt(uint32_t(c), uint32_t(r), kObjectLayer);
                const CIsoAnim* tile = cell ? view.TileOf(*cell) : nullptr;
                if (tile && tile->GetCategory() == category) {
                    view.CenterOnCell(c, r);
                    centred = true;
                }
            }
        if (!centred)
            return false;
        // The picks below work on screen positions, so the moved view is redrawn and presented
        // before they start.
        view.InvalidateView(true);
        Frames(2);
        // The scan keeps 20 pixels off the view's edges and tries every third pixel in each
        // direction.
        for (int32_t y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 3)
            for (int32_t x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 3) {
                uint32_t column = 0, row = 0, fc = 0, fr = 0;
                uint16_t figure = 0;
                const int layer = view.PickCell(x, y, &column, &row);
                const TownCell* cell = view.CellAt(column, row, layer);
                const CIsoAnim* tile = cell ? view.TileOf(*cell) : nullptr;
                // A point counts only if the pick lands on the object layer and on the wanted
                // category. A figure there rules it out when its row is the same or greater, since
                // it then stands in front: for a tile in row 40, a figure in row 40 or 41 rejects
                // the point, one in row 39 does not.
                if (layer != kObjectLayer || !tile || tile->GetCategory() != category ||
                    (view.PickObject(x, y, &fc, &fr, &figure) && fr >= row))
                    continue;
                // Move, press and release each get a frame of their own. True means only that the
                // click was made; the caller checks that the page opened.
                MoveTo(x, y);
                Frames(1);
                LeftButton(true);
                Frames(1);
                LeftButton(false);
                Frames(1);
                return true;
            }
        return false;
    }
    bool WaitForMenu(CMenuBase* menu) {
        // Being the active menu is not enough: the page must also have reached its open state,
        // within 100 frames.
        return FramesUntil(
            [menu] { return CMenuBase::GetActive() == menu && menu->GetMenuState() == kMenuOpen; }, 100);
    }
    std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        // The journal is searched from its start, so a count covers the whole session and not just
        // the last click. The commands are copied out in journal order.
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == type)
                out.push_back(e.command);
        return out;
    }
    // FNV-1a over the presented frame inside a drawable's rectangle.
    uint64_t AreaHash(const CDrawable& area) {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = area.GetY(); y < area.GetY() + area.GetHeight() && y < frame.height; ++y)
            for (int32_t x = area.GetX(); x < area.GetX() + area.GetWidth() && x < frame.width; ++x) {
                // The top byte is masked off and the 24-bit colour goes in as one step, not byte
                // by byte, so a standard bytewise FNV-1a gives other values.
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        return hash;
    }
};

TEST_F(TownHallChurchGameTest, NoticeAcceptedAndPoorFedThroughTheWindowLayer) {
    StartGame();
    CTrader& me = *g_World.GetTrader(m_player);
    me.m_reputation = 25;
    // With all other offers cleared, slot 3 holds the only notice, which is why the window must
    // report 3 as its current one.
    for (TownDeliveryOffer& offer : g_World.m_deliveryOffers)
        offer.Clear();
    TownDeliveryOffer& offer = g_World.m_deliveryOffers[3];
    offer.m_town = uint8_t(m_town);
    offer.m_good = GOOD_BEER;
    offer.m_amount = 30;
    offer.m_price = 52;
    offer.m_dueTick = g_World.GetTick() + 20 * kTicksPerDay;

    // The town hall: its page, "Notices", the notice, "Accept order".
    ASSERT_TRUE(ClickBuilding(kTownHallCategory));
    ASSERT_NE(g_TownHallPage, nullptr);
    ASSERT_TRUE(WaitForMenu(g_TownHallPage));
    ASSERT_TRUE(g_TownHallPage->GetButton(0).IsEnabled());
    Click(g_TownHallPage->GetButton(0));
    ASSERT_NE(g_TownHallParchment, nullptr);
    ASSERT_TRUE(FramesUntil([] { return g_TownHallParchment->IsVisible(); }, 50));
    ASSERT_EQ(g_TownHallParchment->GetPage(), CTownHallParchment::PAGE_NOTICES);
    // The hash reads the presented frame, so the window needs frames to be drawn first.
    Frames(2);
    EXPECT_EQ(g_TownHallParchment->GetCurrentNotice(), 3);
    const uint64_t notices = AreaHash(*g_TownHallParchment);
    EXPECT_EQ(notices, 14351856453088194041ull) << std::hex << notices;
    Click(g_TownHallParchment->AcceptButton());
    const std::vector<GameCommand> accepted = Posted(CMD_ACCEPT_DELIVERY);
    ASSERT_EQ(accepted.size(), 1u);
    // The town sits in the low byte and the good in the next one; the mask leaves the upper half
    // of p1 unchecked.
    EXPECT_EQ(accepted[0].p1 & 0xFFFFu, uint32_t(m_town) | (GOOD_BEER << 8));
    // The amount of 30 is expected in both halves: 0x001E001E.
    EXPECT_EQ(accepted[0].p3, 30u | (30u << 16));
    EXPECT_EQ(accepted[0].p4, 52u | (uint32_t(m_player) << 16));
    // The church is clicked through the town view, so the notice window is closed first.
    EXPECT_TRUE(CParchmentBase::CloseTop());
    Frames(2);

    // The church: its page, "Feeding the poor", two loads of grain from the office.
    CKontor* office = g_World.FindKontor(m_player, uint16_t(m_town), false);
    ASSERT_NE(office, nullptr);
    // Stock is kept in finer units than loads, so six loads are multiplied by the unit size; the
    // donation of two stays well within it.
    office->m_goods.m_stock[GOOD_GRAIN] = 6 * GoodUnitSize(GOOD_GRAIN);
    ASSERT_TRUE(ClickBuilding(kChurchCategory));
    ASSERT_NE(g_ChurchPage, nullptr);
    ASSERT_TRUE(WaitForMenu(g_ChurchPage));
    Click(g_ChurchPage->GetButton(1));
    ASSERT_NE(g_ChurchParchment, nullptr);
    ASSERT_TRUE(
        FramesUntil([] { return g_ChurchParchment->GetPage() == CChurchParchment::PAGE_FEEDING; }, 50));
    // Each click adds one load, so two clicks bring the box to 2.
    Click(g_ChurchParchment->MoreButton(0));
    Click(g_ChurchParchment->MoreButton(0));
    ASSERT_EQ(g_ChurchParchment->DonationBox(0).GetNumber(), 2);
    const uint64_t feeding = AreaHash(*g_ChurchParchment);
    EXPECT_EQ(feeding, 17164033504201615056ull) << std::hex << feeding;
    Click(g_ChurchParchment->ActionButton());
    const std::vector<GameCommand> fed = Posted(CMD_FEED_THE_POOR);
    ASSERT_EQ(fed.size(), 1u);
    // The player is in the low half and the town in the high half. The amount is the 2 loads from
    // the box, not stock units, and the whole command is compared, so the last two values must be
    // zero.
    EXPECT_EQ(fed[0], GameCommand(CMD_FEED_THE_POOR, m_player | (uint32_t(m_town) << 16), 2u, 0u, 0u));
    EXPECT_EQ(g_ChurchParchment->GetPage(), CChurchParchment::PAGE_FEEDING_ANSWER);
}

}  // namespace
