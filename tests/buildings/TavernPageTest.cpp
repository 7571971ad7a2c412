// The tavern page: who is there for the local player, the contact commands it posts as the
// player changes from one person to another and leaves, and guests coming and going while the
// page is open.
#include "PageFixture.h"

#include <algorithm>

#include "common/CommandTypes.h"
#include "fleet/Fleet.h"

namespace {

constexpr int kCaptain = 3;
constexpr int kInformer = 4;

class TavernTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        m_captain = Town().AddTavernCaptain(0);
        ASSERT_LT(m_captain, g_Fleet.GetCaptainCapacity());
        Town().m_tavern.informant = 7;
        Make<CTavernPage>();
    }
    CTavernPage& Page() { return static_cast<CTavernPage&>(*m_page); }
    // The present buttons in page order, which must follow each other a row step apart.
    std::vector<int> ShownInRows() {
        std::vector<int> shown;
        for (int i = 0; i < 9; ++i)
            if (m_page->GetButton(i).IsVisible())
                shown.push_back(i);
        const int32_t h = m_page->GetButton(0).GetHeight();
        for (size_t k = 1; k < shown.size(); ++k)
            EXPECT_EQ(Y(shown[k]) - Y(shown[k - 1]), h + h / 4) << shown[k];
        return shown;
    }

    uint16_t m_captain = 0;
};

TEST_F(TavernTest, ChangingFromTheCaptainToTheInformerReleasesOneAndTakesTheOther) {
    Open();
    ASSERT_TRUE(Page().IsPersonPresent(kCaptain));
    ASSERT_TRUE(Page().IsPersonPresent(kInformer));
    EXPECT_EQ(Page().Heading(), "To Blond Hans");
    const uint32_t simState = g_SimRandom.State();
    CRandom ui(g_UiRandom.State());
    const uint32_t town = kTown, traders = g_World.GetTraderCount();

    Click(kCaptain);
    const uint32_t first = static_cast<uint32_t>(ui.Next()) << 16;
    EXPECT_EQ(Posted(),
              (std::vector<GameCommand>{{CMD_TAVERN_CONTACT, first + m_captain, m_player, town, 3}}));
    Click(kInformer);
    const uint32_t second = static_cast<uint32_t>(ui.Next()) << 16;
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{{CMD_TAVERN_CONTACT, second + m_captain, traders, town, 3},
                                                  {CMD_TAVERN_CONTACT, 0, m_player, town, 4}}));
    EXPECT_EQ(m_window.selections, (std::vector<int>{3, 4}));
    // The first choice lowers the panel's curtain; the words came from the interface's draws.
    EXPECT_EQ(std::count(m_panel.calls.begin(), m_panel.calls.end(), "curtain 225"), 1);
    EXPECT_EQ(g_SimRandom.State(), simState);

    // Leaving the tavern releases every contact of the player here, once.
    CMenuBase::SwitchTo(nullptr, 0);
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{{CMD_TAVERN_CONTACT, 0xFFFFFFFFu, m_player, town, 9}}));
    EXPECT_TRUE(Page().IsClosed());
    for (int frame = 0; frame < 3; ++frame)
        m_page->Tick();
    m_page->BeginClose();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TavernTest, AGuestWhoLeavesIsGoneAtTheNextFrameAndTheOthersCloseUp) {
    Open();
    const std::vector<int> before = ShownInRows();
    ASSERT_NE(std::find(before.begin(), before.end(), kInformer), before.end());
    Town().m_tavern.informant = 255;
    m_page->Tick();
    std::vector<int> expected = before;
    expected.erase(std::find(expected.begin(), expected.end(), kInformer));
    EXPECT_EQ(ShownInRows(), expected);
    EXPECT_EQ(Page().PresentCount(), static_cast<int32_t>(expected.size()));
    // The remaining persons are centred again on the page.
    const int32_t top =
        m_page->GetY() + kHeight / 2 - static_cast<int32_t>(expected.size() / 2) * kFontHeight;
    EXPECT_EQ(Y(expected.front()), top);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TavernTest, EndingATalkReleasesOnlyThePersonsWithoutADeal) {
    Open();
    struct Case {
        int person;
        bool released;
    };
    Town().m_tavern.weaponsDealer = 255;
    for (const Case& c : {Case{kInformer, true}, Case{kCaptain, false}}) {
        Click(c.person);
        Posted();
        Page().ReleaseContact();
        const std::vector<GameCommand> expected =
            c.released ? std::vector<GameCommand>{{CMD_TAVERN_CONTACT, 0, g_World.GetTraderCount(), kTown,
                                                   static_cast<uint32_t>(c.person)}}
                       : std::vector<GameCommand>{};
        EXPECT_EQ(Posted(), expected) << c.person;
        EXPECT_EQ(Page().GetSelection(), kNoPageSelection);
        EXPECT_FALSE(m_page->GetButton(c.person).IsChecked());
    }
}

}  // namespace
