// The pattern every building side page follows, shown on the lender, market hall and church
// pages: the radio group of its buttons, the window and panel it drives, and a page whose
// window does not show.
#include "PageFixture.h"

#include <algorithm>

#include "buildings/BuildingWindows.h"

TEST_F(PageTest, ClickingTheSelectedButtonAgainKeepsItAndCallsNothing) {
    Make<CLenderPage>();
    Open();
    ASSERT_EQ(m_page->GetMenuState(), kMenuOpen);
    ASSERT_EQ(m_page->GetButton(0).GetHeight(), 24) << "the template button did not load";
    EXPECT_EQ(m_window.opens, 1);
    EXPECT_EQ(m_sound.modes, (std::vector<int>{4}));

    Click(1);
    EXPECT_EQ(m_page->GetSelection(), 1);
    EXPECT_EQ(m_window.selections, (std::vector<int>{1}));
    // The first choice closes the panel and lowers its curtain.
    EXPECT_NE(std::find(m_panel.calls.begin(), m_panel.calls.end(), "close"), m_panel.calls.end());

    m_panel.calls.clear();
    Click(1);
    EXPECT_EQ(m_page->GetSelection(), 1);
    EXPECT_TRUE(m_page->GetButton(1).IsChecked());
    EXPECT_EQ(m_window.selections, (std::vector<int>{1}));
    EXPECT_TRUE(m_panel.calls.empty());

    // Another button takes the choice from the first, above or below it.
    Click(4);
    Click(0);
    EXPECT_EQ(m_window.selections, (std::vector<int>{1, 4, 0}));
    for (int i = 0; i < m_page->ButtonCount(); ++i)
        EXPECT_EQ(m_page->GetButton(i).IsChecked(), i == 0) << i;
    // The lender writes its curtain on every change.
    EXPECT_EQ(std::count(m_panel.calls.begin(), m_panel.calls.end(), "curtain 205"), 2);
}

TEST_F(PageTest, GrantedLoansStandsInTheFourthRow) {
    Make<CLenderPage>();
    Open();
    std::vector<int> byRow = {0, 1, 2, 3, 4, 5};
    std::sort(byRow.begin(), byRow.end(), [&](int a, int b) { return Y(a) < Y(b); });
    std::vector<std::string> captions;
    for (int i : byRow)
        captions.push_back(m_page->GetButton(i).GetText());
    EXPECT_EQ(captions, (std::vector<std::string>{"Take out loan", "Repay loan", "Grant loan",
                                                  "Granted loans", "Buy shares", "Sell shares"}));
    const int32_t h = m_page->GetButton(0).GetHeight();
    EXPECT_EQ(Y(5) - Y(2), h + h / 2);
    EXPECT_EQ(m_page->GetHeadingFontHeight(), kFontHeight);
    EXPECT_EQ(Y(0), m_page->GetY() + 5 * kFontHeight / 2);
    EXPECT_EQ(m_page->GetButton(0).GetX(), m_page->GetX() + (kWidth - 120) / 2);
}

TEST_F(PageTest, APageWhoseWindowStaysHiddenClosesItself) {
    m_window.opensOnRequest = false;
    Make<CMarketHallPage>();
    m_page->ResetSelection();
    m_page->Show(0);
    m_page->Tick();
    EXPECT_EQ(m_page->GetMenuState(), kMenuClosing);
    for (int frame = 0; frame < 3; ++frame)
        m_page->Tick();
    EXPECT_EQ(m_page->GetMenuState(), kMenuClosed);
    // In and out of the building's sound again.
    EXPECT_EQ(m_sound.modes, (std::vector<int>{5, -1}));
    EXPECT_FALSE(m_page->GetButton(0).IsVisible());
}

TEST_F(PageTest, ClosingHidesThePanelClosesTheWindowAndLeavesTheBuildingSound) {
    Make<CMarketHallPage>();
    Open();
    Click(2);
    ASSERT_TRUE(m_window.visible);
    m_panel.calls.clear();
    CMenuBase::SwitchTo(nullptr, 0);
    EXPECT_EQ(m_page->GetMenuState(), kMenuClosing);
    EXPECT_EQ(m_window.closes, 1);
    EXPECT_EQ(m_panel.calls, (std::vector<std::string>{"hide"}));
    EXPECT_EQ(m_page->GetSelection(), kNoPageSelection);
    for (int i = 0; i < m_page->ButtonCount(); ++i) {
        EXPECT_FALSE(m_page->GetButton(i).IsVisible());
        EXPECT_FALSE(m_page->GetButton(i).IsChecked());
    }
    for (int frame = 0; frame < 3; ++frame)
        m_page->Tick();
    EXPECT_EQ(m_sound.modes, (std::vector<int>{5, -1}));
}

TEST_F(PageTest, PrayingPlaysOnlyIntoSilenceAndNeverStaysChosen) {
    Make<CChurchPage>();
    Open();
    struct Case {
        int32_t playing;
        bool plays;
    };
    for (const Case& c : {Case{0, true}, Case{2, false}}) {
        m_sound.playing = c.playing;
        m_sound.samples.clear();
        m_window.selections.clear();
        m_panel.calls.clear();
        Click(0);
        EXPECT_EQ(m_sound.samples, c.plays ? std::vector<uint32_t>{7100} : std::vector<uint32_t>{});
        EXPECT_EQ(m_window.selections, (std::vector<int>{0}));
        EXPECT_EQ(m_page->GetSelection(), kNoPageSelection);
        EXPECT_FALSE(m_page->GetButton(0).IsChecked());
        // The prayer keeps the church's animation in the panel.
        EXPECT_EQ(m_panel.calls, (std::vector<std::string>{"show 3"}));
        // The next frame does not pray again.
        m_page->Tick();
        EXPECT_EQ(m_window.selections.size(), 1u);
    }
    EXPECT_EQ(m_sound.lastPan, 64);

    // While the prayer sounds, nothing can be chosen.
    m_sound.prayerPlaying = true;
    m_page->Tick();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(m_page->GetButton(i).IsEnabled()) << i;
    m_sound.prayerPlaying = false;
    m_page->Tick();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m_page->GetButton(i).IsEnabled()) << i;
    Click(2);
    EXPECT_EQ(m_window.selections.back(), 2);
    EXPECT_EQ(m_page->GetSelection(), 2);
}
