// The ports and the seam reach the same installed objects, and the battle keys' read of the
// key-state table acts once per key press.
#include <gtest/gtest.h>

#include "2DLib/GameWindow.h"
#include "platform/WindowMessages.h"
#include "townview/FakeTownView.h"
#include "townview/KeyStateKeyboard.h"

TEST(TownViewPorts, InstalledFakesServeSeamAndPortsAndResetShowsNothing) {
    {
        FakeViews fakes;
        EXPECT_EQ(Ports().lightningView, &fakes.townView);
        EXPECT_EQ(Views().townView, &fakes.townView);
        EXPECT_EQ(Views().navMap, &fakes.navMap);
        EXPECT_EQ(Views().shipSideMenu, &fakes.sideMenu);
        const uint32_t figure = Views().townView->AddCreature(10 << 16, 20 << 16, 20, 0, 0, 0);
        EXPECT_TRUE(Views().townView->HasFigure(figure));
        Views().townView->RemoveFigure(figure);
        EXPECT_FALSE(Views().townView->SetShipPosition(figure, 1, 2, 3, 4));
    }
    EXPECT_NE(Views().townView, nullptr);
    EXPECT_EQ(Views().townView->AddCreature(0, 0, 13, 0, 0, 0), 0u);
    EXPECT_EQ(Ports().lightningView->ShownMapId(), 255);
    EXPECT_EQ(Views().shipSideMenu->GetSelectedShips(), nullptr);
}

TEST(TownViewPorts, BattleKeyActsOncePerPressEvenWhileHeld) {
    CKeyStateKeyboard keyboard;
    KeyStateTable[kvplat::VK_END] = 3;  // pressed and held
    EXPECT_TRUE(keyboard.ConsumeKey(kvplat::VK_END));
    EXPECT_EQ(KeyStateTable[kvplat::VK_END], 0);
    EXPECT_FALSE(keyboard.ConsumeKey(kvplat::VK_END));
    KeyStateTable[kvplat::VK_END] = 2;  // held only still reads as a press once
    EXPECT_TRUE(keyboard.ConsumeKey(kvplat::VK_END));
    EXPECT_FALSE(keyboard.ConsumeKey(kvplat::VK_END));
}
