#include <gtest/gtest.h>

#include "gamescreen/GameScreen.h"

// A fresh game screen has nothing set up and no children.
TEST(GameScreenSetup, FreshScreenHoldsNothing) {
    CGameScreen screen;
    EXPECT_FALSE(screen.IsSetUp());
    EXPECT_EQ(screen.GetChildCount(), 0);
    EXPECT_EQ(screen.m_moneyBtn, nullptr);
    EXPECT_EQ(g_CloseButtonOffset, nullptr);
}
