// A new game through the window layer: the bath house (a bath, then a bribe), the town
// information building, a well and the market stalls (a celebration announced once), each
// opened by a click on its tile in the home town. Commands are read from the session's journal;
// each dialog's area of the presented frame is hashed.
// The fixture writes its review frames below KV_SHOTS_DIR (the build defines it for files naming it).
#include "TownBuildingFixture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "buildings/BathHouseDialog.h"
#include "buildings/BuildingPages.h"
#include "buildings/TownInfoDialog.h"
#include "common/CommandTypes.h"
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

class TownDialogsGameTest : public TownBuildingGameTest {};

TEST_F(TownDialogsGameTest, BathHouseTownInformationWellAndCelebration) {
    StartGame();
    ASSERT_NE(g_BathHouseDialog, nullptr);
    Point3 at{};

    // The bath house: its page and the dialog; the bath is recorded when the dialog closes.
    ASSERT_TRUE(BuildingInSight(9, &at));
    ClickAt(at.x, at.y);
    ASSERT_TRUE(g_BathHousePage != nullptr);
    for (int i = 0; i < 100 && g_BathHousePage->GetMenuState() != kMenuOpen; ++i)
        Frames(1);
    ASSERT_EQ(g_BathHousePage->GetMenuState(), kMenuOpen);
    Frames(20);
    ASSERT_TRUE(g_BathHouseDialog->IsVisible());
    ClickOn(g_BathHousePage->GetButton(0));
    Frames(2);
    EXPECT_EQ(g_BathHouseDialog->GetMode(), CBathHouseDialog::MODE_BATH);
    const uint64_t bathHash = AreaHash(*g_BathHouseDialog, "bath");
    EXPECT_EQ(bathHash, 0x7301cab3be86391aull) << std::hex << bathHash;
    // A councillor: the one of seat 2, whether or not the page shows him now.
    g_BathHouseDialog->SelectPerson(3);
    Frames(2);
    EXPECT_EQ(Posted(CMD_VISIT_BATH_HOUSE).size(), 1u);
    ASSERT_TRUE(g_BathHouseDialog->AreBribeControlsShown());
    ClickOn(g_BathHouseDialog->PlusButton());
    Frames(2);
    ClickOn(g_BathHouseDialog->BribeButton());
    Frames(2);
    EXPECT_EQ(Posted(CMD_BRIBE_COUNCILLOR).size() + Posted(CMD_BRIBE_REFUSED).size(), 1u);
    EXPECT_EQ(g_BathHouseDialog->GetMode(), CBathHouseDialog::MODE_ANSWER);
    ClickOn(g_BathHouseDialog->CloseButton());
    Frames(20);
    EXPECT_FALSE(g_BathHouseDialog->IsVisible());

    // The town information.
    ASSERT_TRUE(BuildingInSight(10, &at));
    ClickAt(at.x, at.y);
    ASSERT_TRUE(g_TownInfoDialog->IsVisible());
    EXPECT_EQ(g_TownInfoDialog->ShownTownIndex(), m_town);
    EXPECT_EQ(g_TownInfoDialog->GetShownPopulation(), g_Towns[m_town].m_population);
    Frames(2);
    const uint64_t infoHash = AreaHash(*g_TownInfoDialog, "towninfo");
    EXPECT_EQ(infoHash, 0x6c2e7935ed4320d6ull) << std::hex << infoHash;
    ClickOn(g_TownInfoDialog->CloseButton());
    Frames(2);
    EXPECT_FALSE(g_TownInfoDialog->IsVisible());

    // A well.
    ASSERT_TRUE(BuildingInSight(82, &at));
    ClickAt(at.x, at.y);
    ASSERT_TRUE(g_WellInfoDialog->IsVisible());
    Frames(2);
    const uint64_t wellHash = AreaHash(*g_WellInfoDialog, "well");
    EXPECT_EQ(wellHash, 0x5a3d9b457774a2efull) << std::hex << wellHash;
    ClickOn(g_WellInfoDialog->CloseButton());
    Frames(2);

    // The market stalls: the celebration, announced by a double click, posted once.
    g_World.GetTrader(m_player)->m_money = 100000;
    ASSERT_NE(g_World.FindKontor(m_player, uint16_t(m_town), false), nullptr);
    ASSERT_TRUE(BuildingInSight(6, &at));
    ClickAt(at.x, at.y);
    ASSERT_TRUE(g_CelebrationDialog->IsVisible());
    Frames(2);
    ASSERT_TRUE(g_CelebrationDialog->AnnounceButton().IsVisible());
    const uint64_t feastHash = AreaHash(*g_CelebrationDialog, "celebration");
    EXPECT_EQ(feastHash, 0xac864fcc92de4ae8ull) << std::hex << feastHash;
    ClickOn(g_CelebrationDialog->AnnounceButton());
    ClickOn(g_CelebrationDialog->AnnounceButton());
    Frames(2);
    EXPECT_EQ(Posted(CMD_HOLD_CELEBRATION).size(), 1u);
    ClickOn(g_CelebrationDialog->CloseButton());
    Frames(2);
    EXPECT_FALSE(g_CelebrationDialog->IsVisible());
}

}  // namespace
