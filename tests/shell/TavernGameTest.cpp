// The tavern through the window layer, headless: a new game, a click on the home town's tavern
// slides in its page; "Sailors" opens the window on the sailors' page, the plus arrow raises the
// amount and "Hire sailors" posts command 4 for the ship in port. Then a burglar set up in the
// town: his button posts the contact (command 71) and the window lists the rivals; a row and
// "Distribute order" post command 68. The window's frames are checked by hash and written to
// build/shots/windows/ for review.
#include "GameScreenFixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "2DLib/SGLFont.h"
#include "buildings/BuildingPages.h"
#include "buildings/TavernParchment.h"
#include "common/CommandTypes.h"
#include "fleet/Fleet.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/IsoAnim.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

constexpr uint32_t kTavernCategory = 2;

class TavernGameTest : public GameScreenTest {
protected:
    void ClickAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Frames(1);
        LeftButton(true);
        Frames(1);
        LeftButton(false);
        Frames(2);
    }
    // Centres the view on a tile of the category and clicks it where no figure stands in front.
    bool ClickBuilding(uint32_t category) {
        CLightningView& view = *g_TownView;
        bool centred = false;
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
        view.InvalidateView(true);
        Frames(2);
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
                ClickAt(x, y);
                return true;
            }
        return false;
    }
    std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == type)
                out.push_back(e.command);
        return out;
    }
    // FNV-1a over the presented frame inside the window, which is also written for review.
    uint64_t WindowHash(const CDrawable& area, const char* shot) {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = area.GetY(); y < area.GetY() + area.GetHeight() && y < frame.height; ++y)
            for (int32_t x = area.GetX(); x < area.GetX() + area.GetWidth() && x < frame.width; ++x) {
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        const std::filesystem::path dir = std::filesystem::path(KV_SHOTS_DIR) / "windows";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(kvplat::WriteFramePng(frame, (dir / shot).string().c_str()));
        return hash;
    }
};

TEST_F(TavernGameTest, SailorsHiredAndABurglarSentThroughTheWindowLayer) {
    StartGame();
    CTrader& me = *g_World.GetTrader(m_player);
    me.m_townBytes[m_town] = 30;
    me.m_money = 100000;
    // A burglar and a rival's office in the town; the window lists the rivals when it opens.
    uint16_t rival = kNone16;
    for (uint16_t t = 20; t < g_World.GetTraderCount() && rival == kNone16; ++t)
        if (t != m_player)
            rival = t;
    ASSERT_NE(rival, kNone16);
    g_World.GetTrader(rival)->m_firstName = "Jan";
    g_World.GetTrader(rival)->m_familyName = "Dorn";
    ASSERT_NE(g_World.FindKontor(rival, uint16_t(m_town), true), nullptr);
    g_Towns[m_town].m_tavern.burglar = 255;
    ASSERT_TRUE(g_Towns[m_town].IsBurglarAvailable());

    // The tavern, "Sailors", three clicks on the plus arrow, "Hire sailors".
    ASSERT_TRUE(ClickBuilding(kTavernCategory));
    ASSERT_NE(g_TavernPage, nullptr);
    ASSERT_TRUE(FramesUntil(
        [] { return CMenuBase::GetActive() == g_TavernPage && g_TavernPage->GetMenuState() == kMenuOpen; },
        100));
    ASSERT_TRUE(g_TavernPage->GetButton(2).IsVisible());
    Click(g_TavernPage->GetButton(2));
    ASSERT_NE(g_TavernParchment, nullptr);
    ASSERT_TRUE(
        FramesUntil([] { return g_TavernParchment->GetPage() == CTavernParchment::PAGE_SAILORS; }, 50));
    const std::vector<GameCommand> sailorContact = Posted(CMD_TAVERN_CONTACT);
    ASSERT_EQ(sailorContact.size(), 1u);
    EXPECT_EQ(sailorContact[0], GameCommand(CMD_TAVERN_CONTACT, 0u, m_player, uint32_t(m_town), 2u));
    ASSERT_FALSE(g_TavernParchment->GetShipList().empty()) << "a new game starts with a ship in port";
    const auto ship = uint16_t(g_TavernParchment->GetSelectedShip());
    ASSERT_LT(ship, g_Fleet.m_ships.size());
    g_Fleet.m_ships[ship].m_crew = 5;
    Frames(2);
    for (int i = 0; i < 3; ++i)
        Click(g_TavernParchment->PlusButton());
    const int32_t amount = g_TavernParchment->AmountBox().GetNumber();
    EXPECT_GT(amount, 0);
    EXPECT_LE(amount, 30);
    Frames(2);
    const uint64_t sailors = WindowHash(*g_TavernParchment, "tavern-game-sailors.png");
    EXPECT_EQ(sailors, 0x869ebdbf8e982611ull) << std::hex << sailors;
    Click(g_TavernParchment->ActionButton());
    const std::vector<GameCommand> hired = Posted(CMD_HIRE_SAILORS);
    ASSERT_EQ(hired.size(), 1u);
    EXPECT_EQ(hired[0], GameCommand(CMD_HIRE_SAILORS, ship, uint32_t(amount), 0u, 0u));
    Frames(3);
    EXPECT_EQ(int32_t(g_Fleet.m_ships[ship].m_crew), 5 + amount) << "once the command has run";

    // The burglar's button: the sailors' contact released, his own taken; a row, the order.
    g_GameSession.SetCommandJournal(true);
    ASSERT_TRUE(g_TavernPage->GetButton(7).IsVisible());
    Click(g_TavernPage->GetButton(7));
    ASSERT_TRUE(
        FramesUntil([] { return g_TavernParchment->GetPage() == CTavernParchment::PAGE_BURGLAR; }, 50));
    const std::vector<GameCommand> contacts = Posted(CMD_TAVERN_CONTACT);
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0],
              GameCommand(CMD_TAVERN_CONTACT, 0u, g_World.GetTraderCount(), uint32_t(m_town), 2u));
    EXPECT_EQ(contacts[1].p2, m_player);
    EXPECT_EQ(contacts[1].p3, uint32_t(m_town));
    EXPECT_EQ(contacts[1].p4, 7u);
    const std::vector<uint16_t> rivals = g_TavernParchment->GetRivals();
    ASSERT_FALSE(rivals.empty());
    ASSERT_NE(std::find(rivals.begin(), rivals.end(), rival), rivals.end());
    Frames(2);
    const int32_t rowH = FontOrFirst(1).GetHeight();
    ClickAt(g_TavernParchment->GetX() + g_TavernParchment->GetListLeft() + 10,
            g_TavernParchment->GetListTop() + rowH / 2);
    ASSERT_EQ(g_TavernParchment->GetSelectedRow(), 0);
    Frames(2);
    const uint64_t burglar = WindowHash(*g_TavernParchment, "tavern-game-burglar.png");
    EXPECT_EQ(burglar, 0x66bd192f704dc009ull) << std::hex << burglar;
    Click(g_TavernParchment->ActionButton());
    const std::vector<GameCommand> sent = Posted(CMD_HIRE_BURGLAR);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].p1, uint32_t(g_TavernParchment->GetRivalPrices()[0]));
    EXPECT_LE(sent[0].p2 & 0xFFFFu, 10u);
    EXPECT_EQ(sent[0].p2 >> 16, uint32_t(m_town));
    EXPECT_EQ(sent[0].p3, m_player | uint32_t(rivals[0]) << 16);
    EXPECT_EQ(sent[0].p4, 0u);
    EXPECT_EQ(g_TavernParchment->GetPage(), CTavernParchment::PAGE_BURGLAR_ANSWER);
}

}  // namespace
