// The game screen's top bar and tickers on the widgets' fixture: font 0 measures 8 pixels a
// character, the money and date buttons load small frame sets, and a one-trader world gives
// the money, the date and the counters.
#include "widgets/WidgetFixture.h"

#include "2DLib/AnimButton.h"
#include "2DLib/FilledRect.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "common/FrameClock.h"
#include "common/GameTime.h"
#include "fleet/Fleet.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/World.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a CGameScreen by hand from two buttons and the ticker lines, with no full game screen
// set-up, and calls its update methods directly. Two clocks are in play: the money and the
// animations follow FrameClock, which FrameAt() sets before UpdateTopBar(), while the ticker lines
// expire by g_FrameTime. The date and the day animation follow the world's tick instead, set
// through SetTick(). The MoneyTextTest cases need none of this, as they call static functions for
// the number format and the counting step.
class TopBarTest : public WidgetTest {
protected:
    static constexpr uint32_t kStart = 1000;

    // The pictures and the ini file must exist before the buttons load, and the buttons must be
    // loaded before the ticks per day frame can be worked out from their frame count.
    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        // Money button: set 0 (rising) 3 frames, set 1 (falling) 2. Date button: set 0 the
        // eight frames of the day, set 1 the four of the day change.
        Frames("money/a", 3);
        Frames("money/b", 2);
        Frames("date/a", 8);
        Frames("date/b", 4);
        WriteFile("scripts/topbar.ini",
                  "[TEXCOL1]\nCount = 2\nFileMask0 = money/a_*.tga\nFileMask1 = money/b_*.tga\n"
                  "[TEXCOL2]\nCount = 2\nFileMask0 = date/a_*.tga\nFileMask1 = date/b_*.tga\n"
                  "[AnimButton1]\nFiles = ./scripts/topbar.ini\nPos = 600 0\nTexCol = 1\n"
                  "[AnimButton2]\nFiles = ./scripts/topbar.ini\nPos = 700 0\nTexCol = 2\n");
        m_game.m_moneyBtn = std::make_unique<CAnimButton>();
        m_game.m_dateBtn = std::make_unique<CAnimButton>();
        ASSERT_TRUE(m_game.m_moneyBtn->LoadFromIni("./scripts/topbar.ini", 1));
        ASSERT_TRUE(m_game.m_dateBtn->LoadFromIni("./scripts/topbar.ini", 2));
        // Eight frames in set 0 and 256 ticks in a day make 32 ticks a frame.
        m_game.m_ticksPerDayFrame =
            CGameScreen::TicksPerDayFrame(m_game.m_dateBtn->GetFrames().GetFrameCount(0));
        m_game.m_moneyUpdateMS = 50;
        m_game.ResetState();

        // The ticker lines as the set-up makes them: 200 x 18, one under the other, hidden.
        for (int32_t i = 0; i < kTickerLines; ++i) {
            for (CViperTextBox* line : {&m_game.m_messageLines[i], &m_game.m_letterLines[i]}) {
                line->SetFont(0);
                line->SetSize(200, 18, 100);
                m_game.AddChildXYZ(line, 0, 40 + 18 * i, 100);
                line->SetVisible(false);
            }
            // Messages and letters share one array of values: the first kTickerLines entries
            // belong to the messages, the next ones to the letters.
            m_game.m_messageLines[i].BindValue(&m_game.m_tickerValues[i]);
            m_game.m_letterLines[i].BindValue(&m_game.m_tickerValues[kTickerLines + i]);
        }
        // The width of 400 is what the tickers measure against: long messages break at it and
        // letter notices end at it.
        m_view.SetSize(400, 500, 1);
        GetParchmentViews().townView = &m_view;

        m_player = g_World.AddTrader(0, 0, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        FrameClock::Set(kStart);
        // Ticker times are counted from here, so a line added now with ten seconds to live expires
        // at 20000.
        g_FrameTime = 10000;
    }

    void TearDown() override {
        // The views hold a pointer to m_view, which dies with the fixture, so it is cleared here.
        GetParchmentViews() = ParchmentViews{};
        g_GameSession.m_currentPlayer = kNoPlayer;
        m_game.Reset();
        m_game.m_moneyBtn.reset();  // its images go before the library stops
        m_game.m_dateBtn.reset();
        ResetSimulation();
        WidgetTest::TearDown();
    }

    void Frames(const std::string& stem, int count) {
        // The numbered names match the "_*.tga" masks in the ini file, and each frame has a colour
        // of its own.
        for (int i = 0; i < count; ++i)
            WritePicture(stem + "_" + std::to_string(i) + ".tga", 16, 16, 0xFF000000u + uint32_t(i));
    }

    // Only the trader's money changes; the screen picks it up in its next UpdateTopBar().
    void SetMoney(int32_t money) { g_World.GetTrader(m_player)->m_money = money; }

    // One frame of the top bar at the game clock.
    void FrameAt(uint32_t now) {
        FrameClock::Set(now);
        m_game.UpdateTopBar();
    }

    // Puts the world on a tick with the date fields of its day.
    void SetTick(uint32_t tick, uint8_t day, uint8_t month, uint16_t year) {
        // The tick and the date fields are set independently and nothing derives one from the
        // other, so a test can also make them disagree. The month counts from 0.
        g_World.m_tick = tick;
        g_World.m_day = day;
        g_World.m_month = month;
        g_World.m_year = year;
    }

    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        // Lines past the count are hidden and may not be read as messages.
        for (int32_t i = 0; i < m_game.m_messageLineCount; ++i)
            texts.push_back(m_game.m_messageLines[i].GetText());
        return texts;
    }

    CGameScreen m_game;
    CFilledRect m_view;  // the town view
    uint16_t m_player = 0;
};

// The sign is not a digit, so -999 must not become "-.999". INT32_MIN has no positive counterpart
// in 32 bits and gives the longest text, 14 characters and the terminator, which the buffer has to
// hold.
TEST(MoneyTextTest, GroupsThreeDigitsFromTheRightButNeverAfterTheSign) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {1234567, "1.234.567"},
        {-999, "-999"},
        {-1000, "-1.000"},
        {-123456, "-123.456"},
        {INT32_MAX, "2.147.483.647"},
        {INT32_MIN, "-2.147.483.648"},
    };
    for (const auto& c : cases) {
        char text[CGameScreen::kMoneyTextSize];
        CGameScreen::FormatMoney(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

// The step is the lowest power of ten not below a tenth of the distance, plus 7, and it stops at
// the target. From 963 to 1000 a tenth of 37 is 3, the power is 10 and the step 17, giving 980.
// From 0 to 1000 the tenth is exactly 100, so the step is 107; at 1010 it is 101 and the step
// jumps to 1007.
TEST(MoneyTextTest, StepsByTheNextPowerOfTenOfATenthPlusSeven) {
    const struct {
        int32_t shown, target, next;
    } cases[] = {
        {0, 1000, 107},      // a tenth is 100
        {963, 1000, 980},    // a tenth of 37 is 3: step 10
        {997, 1000, 1000},   // clamped to the target
        {0, 1010, 1007},     // a tenth is 101: step 1000
        {1007, 1010, 1010},  //
        {1000, 0, 893},      // counting down
        {5, 0, 0},           //
        {0, INT32_MIN, -1000000007},
        {INT32_MIN, INT32_MAX, INT32_MIN + 1000000007},  // the distance does not fit 32 bits
        {INT32_MAX, INT32_MIN, INT32_MAX - 1000000007},
        {42, 42, 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGameScreen::MoneyStep(c.shown, c.target), c.next) << c.shown << " -> " << c.target;
}

TEST_F(TopBarTest, MoneyRisesToATargetOneStepEveryPeriodWhileTheButtonPlaysItsRise) {
    SetMoney(1000);
    // The steps shrink near the end: 107 up to 963, then 17 to 980 and 997, then the clamp to
    // 1000. That makes twelve steps, and the thirteenth frame shows that the value then stands.
    const int32_t expected[] = {107, 214, 321, 428, 535, 642, 749, 856, 963, 980, 997, 1000, 1000};
    uint32_t now = kStart;
    for (int32_t value : expected) {
        FrameAt(now);
        EXPECT_EQ(m_game.m_shownMoney, value) << "at " << now;
        // The animation starts with the first step and its length is set there, so it is checked
        // once, before it has had time to move on.
        if (now == kStart) {
            // Twelve steps of 50 ms: the rising set plays once over 600 ms (three frames of 200).
            EXPECT_EQ(m_game.m_moneyBtn->GetPlayingSet(), 0);
            EXPECT_EQ(m_game.m_moneyBtn->GetRepeatsLeft(), 1);
            EXPECT_EQ(m_game.m_moneyBtn->GetFrameTime(), 600 / 3);
        }
        now += 50;
    }
    EXPECT_STREQ(m_game.m_moneyText, "1.000");
    // The duration is found by counting the steps in advance: twelve times 50.
    EXPECT_EQ(CGameScreen::MoneyCountDuration(0, 1000, 50), 600u);
}

TEST_F(TopBarTest, MoneyTo1010TakesOneBigStepAndOneSmall) {
    SetMoney(1010);
    FrameAt(kStart);
    EXPECT_EQ(m_game.m_shownMoney, 1007);
    FrameAt(kStart + 50);
    EXPECT_EQ(m_game.m_shownMoney, 1010);
    EXPECT_STREQ(m_game.m_moneyText, "1.010");
    // Two steps of 50 ms are spread over the three frames of the rise; the division drops the
    // remainder and leaves 33.
    EXPECT_EQ(m_game.m_moneyBtn->GetFrameTime(), 100 / 3);
}

TEST_F(TopBarTest, AFallingTargetPlaysTheFallOnceAndCountsDown) {
    SetMoney(1000);
    // Twenty frames are more than the twelve steps needed, so the count has settled before the
    // target falls.
    for (uint32_t now = kStart; now < kStart + 1000; now += 50)
        FrameAt(now);
    ASSERT_EQ(m_game.m_shownMoney, 1000);

    SetMoney(-5000);
    FrameAt(kStart + 2000);
    // The distance from 1000 to -5000 is 6000, a tenth of it 600, so the step is 1000 + 7 and the
    // count crosses zero to -7.
    EXPECT_EQ(m_game.m_shownMoney, 1000 - 1007);
    EXPECT_EQ(m_game.m_moneyBtn->GetPlayingSet(), 1);
    const int32_t frameTime = m_game.m_moneyBtn->GetFrameTime();
    // A further fall while the fall plays does not start it again.
    SetMoney(-6000);
    // The target is now lower, which would give another duration; the unchanged frame time shows
    // that the running animation was left alone.
    FrameAt(kStart + 2050);
    EXPECT_EQ(m_game.m_moneyBtn->GetPlayingSet(), 1);
    EXPECT_EQ(m_game.m_moneyBtn->GetFrameTime(), frameTime);
    // The time limit ends the loop if the count never reaches the target, and the check below then
    // fails.
    for (uint32_t now = kStart + 2100; m_game.m_shownMoney != -6000 && now < kStart + 5000; now += 50)
        FrameAt(now);
    EXPECT_EQ(m_game.m_shownMoney, -6000);
    EXPECT_STREQ(m_game.m_moneyText, "-6.000");
}

TEST_F(TopBarTest, ALateFrameCatchesUpTheStepsItMissed) {
    SetMoney(1000);
    FrameAt(kStart);
    ASSERT_EQ(m_game.m_shownMoney, 107);
    // Due at 1050; at 1160 two whole periods are missed: three steps.
    FrameAt(kStart + 160);
    // Steps were due at 1050, 1100 and 1150, which takes the count from 107 over 214 and 321 to
    // 428.
    EXPECT_EQ(m_game.m_shownMoney, 428);
    // The next due time is 1160 + 50 = 1210, not 1200 as a fixed grid from the first step would
    // have it, so nothing happens at 1209.
    FrameAt(kStart + 209);
    EXPECT_EQ(m_game.m_shownMoney, 428) << "the next step is due 50 ms after the late frame";
    FrameAt(kStart + 210);
    EXPECT_EQ(m_game.m_shownMoney, 535);
}

TEST_F(TopBarTest, AZeroPeriodCountsOneStepAFrame) {
    // A period of 0 cannot be used to count missed steps, so each call takes one step, even when
    // the clock has not moved, as below.
    m_game.m_moneyUpdateMS = 0;
    SetMoney(1000);
    FrameAt(kStart);
    EXPECT_EQ(m_game.m_shownMoney, 107);
    FrameAt(kStart);
    EXPECT_EQ(m_game.m_shownMoney, 214);
}

TEST_F(TopBarTest, WithoutALocalPlayerTheMoneyStands) {
    SetMoney(1000);
    g_GameSession.m_currentPlayer = kNoPlayer;
    // The trader has 1000, but without a current player it is not taken as a target and the count
    // stays at its reset value.
    FrameAt(kStart);
    EXPECT_EQ(m_game.m_shownMoney, 0);
    EXPECT_STREQ(m_game.m_moneyText, "0");
}

TEST_F(TopBarTest, TheDateTextChangesOnlyWithTheDay) {
    const uint32_t day = 500 * kTicksPerDay;
    SetTick(day + 10, 8, 3, 1300);
    FrameAt(kStart);
    // The month field is 3 and counts from 0, so April the 8th reads "4-8".
    EXPECT_EQ(m_game.m_dateText, "4-8-1300") << "the month shown from 1";
    // Within the same day the text stays, whatever the date fields say.
    for (uint32_t t : {11u, 100u, 255u}) {
        // The day field already says 9 while the tick is still in the old day. The old text must
        // stay, because the tick decides when the text is made anew.
        SetTick(day + t, 9, 3, 1300);
        FrameAt(kStart);
        EXPECT_EQ(m_game.m_dateText, "4-8-1300") << t;
    }
    SetTick(day + kTicksPerDay, 9, 3, 1300);
    FrameAt(kStart);
    EXPECT_EQ(m_game.m_dateText, "4-9-1300");
    // January of the next year covers the lowest month value, 0, which is shown as 1.
    SetTick(day + 2 * kTicksPerDay + 3, 1, 0, 1301);
    FrameAt(kStart);
    EXPECT_EQ(m_game.m_dateText, "1-1-1301");
}

TEST_F(TopBarTest, TheDayAnimationPlaysTheDayChangeThenTheFrameOfTheHour) {
    CAnimButton& date = *m_game.m_dateBtn;
    ASSERT_EQ(m_game.m_ticksPerDayFrame, 32u) << "eight frames a day";
    const uint32_t day = 600 * kTicksPerDay;
    m_game.m_dayChangePlaying = false;

    // Early in the day: the change runs from a frame of the way through, for the rest of 200 ms.
    SetTick(day + 16, 1, 0, 1300);
    // The change takes up the first 32 ticks of a day. At tick 16 it is half over, so it starts at
    // frame 3 x 16 / 32 = 1 of the four, where 3 is the last index.
    FrameAt(kStart);
    EXPECT_EQ(date.GetPlayingSet(), 1);
    EXPECT_EQ(date.GetCurrentFrame(), 3 * 16 / 32);
    // Half of the 200 ms is left; spread over four frames that is 25 ms each.
    EXPECT_EQ(date.GetFrameTime(), (200 * 16 / 32) / 4);
    EXPECT_TRUE(m_game.m_dayChangePlaying);
    // Once the change's part of the day is over, the frame of the hour stands.
    SetTick(day + 100, 1, 0, 1300);
    FrameAt(kStart + 20);
    // -1 means that no set is playing: the button now stands on a single frame, here 100 / 32 = 3.
    EXPECT_EQ(date.GetPlayingSet(), -1);
    EXPECT_EQ(date.GetCurrentSet(), 0);
    EXPECT_EQ(date.GetCurrentFrame(), 100 / 32);
    EXPECT_FALSE(m_game.m_dayChangePlaying);
    // Later the same day the frame moves on; the change does not run again.
    SetTick(day + 255, 1, 0, 1300);
    FrameAt(kStart + 40);
    EXPECT_EQ(date.GetCurrentSet(), 0);
    // The last tick of the day, 255 / 32 = 7, still falls within the eight frames.
    EXPECT_EQ(date.GetCurrentFrame(), 7);
    SetTick(day + kTicksPerDay, 2, 0, 1300);
    FrameAt(kStart + 60);
    // A new day is told by the tick alone, so the change starts again although the last one ended
    // normally.
    EXPECT_EQ(date.GetPlayingSet(), 1) << "the next day starts with the change";
}

TEST_F(TopBarTest, ADateButtonWithoutDayFramesHasNoDayAnimation) {
    // No frames or a negative count must not reach the division. With 300 frames the 256 ticks
    // give less than one tick a frame, which is rounded down to 0, and 0 stands for no day
    // animation.
    EXPECT_EQ(CGameScreen::TicksPerDayFrame(0), 0u);
    EXPECT_EQ(CGameScreen::TicksPerDayFrame(-1), 0u);
    EXPECT_EQ(CGameScreen::TicksPerDayFrame(300), 0u) << "more frames than ticks";
    EXPECT_EQ(CGameScreen::TicksPerDayFrame(3), 85u);

    // A value of 0 has to stop the animation before the tick is divided by it.
    m_game.m_ticksPerDayFrame = 0;
    m_game.m_dayChangePlaying = false;
    const uint32_t day = 700 * kTicksPerDay;
    for (uint32_t t : {0u, 1u, 200u}) {
        SetTick(day + t, 5, 6, 1320);
        FrameAt(kStart + t);
        EXPECT_EQ(m_game.m_dateBtn->GetPlayingSet(), -1) << t;
    }
    EXPECT_EQ(m_game.m_dateText, "7-5-1320") << "the date itself still shows";
}

TEST_F(TopBarTest, FleetCountersFollowTheFleetInSeaChartMode) {
    // Mode 1 is the sea chart; the town counters are tested with mode 0.
    m_game.m_viewMode = 1;
    g_Fleet.m_localCounts[0] = 3;  // ships in port
    g_Fleet.m_localCounts[1] = 2;  // ships at sea
    g_Fleet.m_localCounts[2] = 0;  // convoys in port
    g_Fleet.m_localCounts[3] = 1;  // convoys at sea
    FrameAt(kStart);
    EXPECT_EQ(m_game.m_fleetCountTexts[CGameScreen::kShipsInPort], "3");
    EXPECT_EQ(m_game.m_fleetCountTexts[CGameScreen::kShipsAtSea], "2");
    // ResetState() leaves the last counts at -1, so that even a count of 0 differs from them in
    // the first frame.
    EXPECT_EQ(m_game.m_fleetCountTexts[CGameScreen::kConvoysInPort], "0");
    EXPECT_EQ(m_game.m_fleetCountTexts[CGameScreen::kConvoysAtSea], "1");
    g_Fleet.m_localCounts[3] = 4;
    FrameAt(kStart);
    EXPECT_EQ(m_game.m_fleetCountTexts[CGameScreen::kConvoysAtSea], "4");
    EXPECT_EQ(m_game.m_lastFleetCounts[CGameScreen::kConvoysAtSea], 4);
}

TEST_F(TopBarTest, TownCountersShowThePopulationAndTheOwnBuildings) {
    m_game.m_viewMode = 0;
    m_game.m_shownPlace = 3;
    g_Towns[3].m_population = 2345;
    FrameAt(kStart);
    EXPECT_EQ(m_game.m_populationText, "2345");
    EXPECT_EQ(m_game.m_buildingsText, "0") << "no office in the town";

    // The last argument makes the office when there is none, which is why the counter above is
    // checked before this call.
    CKontor* office = g_World.FindKontor(m_player, 3, true);
    ASSERT_NE(office, nullptr);
    office->m_productionBuildings = 2;
    office->m_houses = 3;
    FrameAt(kStart);
    // The office adds one to 2 + 3. Without an office the figure is 0, so that one is not counted
    // for a town in which the player has nothing.
    EXPECT_EQ(m_game.m_buildingsText, "6") << "buildings, houses and the office itself";
    EXPECT_EQ(m_game.m_shownBuildings, 6);

    // A place that is no town leaves the counters alone.
    m_game.m_shownPlace = 0xFFFF;
    FrameAt(kStart);
    EXPECT_EQ(m_game.m_populationText, "2345");
}

TEST_F(TopBarTest, ResetStateStartsTheCountersAfresh) {
    SetMoney(1000);
    // One step takes the shown money to 107, so that the reset has something to undo.
    FrameAt(kStart);
    m_game.m_shownPlace = 4;
    m_game.m_shownPlayer = m_player;
    m_game.ResetState();
    EXPECT_EQ(m_game.m_shownMoney, 0);
    EXPECT_EQ(m_game.m_targetMoney, 0);
    EXPECT_STREQ(m_game.m_moneyText, "0");
    EXPECT_EQ(m_game.m_populationText, "0");
    EXPECT_EQ(m_game.m_buildingsText, "0");
    EXPECT_EQ(m_game.m_shownPlace, 0xFFFF);
    EXPECT_EQ(m_game.m_shownPlayer, 0xFFFF);
    EXPECT_EQ(m_game.m_lastTick, 0u);
    // No real count is -1, so the first update after a reset sees each counter as changed.
    for (int32_t count : m_game.m_lastFleetCounts)
        EXPECT_EQ(count, -1);
}

TEST_F(TopBarTest, ASixthMessagePushesTheOldestOutAndLastsFiveSeconds) {
    for (const char* text : {"one", "two", "three", "four", "five"})
        m_game.AddMessageLine(text);
    ASSERT_EQ(m_game.m_messageLineCount, 5);
    // A line added while there is room lasts ten seconds, 10000 + 10000.
    EXPECT_EQ(m_game.m_messageExpiry[4], 20000u);
    EXPECT_EQ(m_game.m_messageLines[2].GetWidth(), 5 * 8 + 10) << "text width and a margin";
    EXPECT_TRUE(m_game.m_messageLines[4].IsVisible());

    // Later than the first five, so that the new expiry can be told from those that moved up.
    g_FrameTime = 12000;
    m_game.AddMessageLine("sixth line");
    EXPECT_EQ(m_game.m_messageLineCount, 5);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"two", "three", "four", "five", "sixth line"}));
    // The expiry moves up together with its text: this is the one "five" had in the last slot.
    EXPECT_EQ(m_game.m_messageExpiry[3], 20000u);
    // A message that pushes another out lasts only five seconds, 12000 + 5000.
    EXPECT_EQ(m_game.m_messageExpiry[4], 17000u);
    EXPECT_EQ(m_game.m_messageLines[0].GetWidth(), 3 * 8 + 10) << "the widths move with the texts";
    EXPECT_EQ(m_game.m_messageLines[4].GetWidth(), 10 * 8 + 10);
}

TEST_F(TopBarTest, OneLineExpiresAFrameAndALineWithoutExpiryStays) {
    for (const char* text : {"a", "b", "c"})
        m_game.AddMessageLine(text);
    // Exactly at the expiry a line still shows; it has to be passed, which happens one millisecond
    // later.
    g_FrameTime = 20000;
    m_game.ExpireMessageLines();
    EXPECT_EQ(m_game.m_messageLineCount, 3) << "not past the expiry yet";
    g_FrameTime = 20001;
    m_game.ExpireMessageLines();
    // All three lines are past their time, but one call removes only the oldest, and the others
    // need a call each.
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"b", "c"}));
    // The slot that became free at the end is cleared and hidden, otherwise the last line would
    // appear twice.
    EXPECT_EQ(m_game.m_messageExpiry[2], 0u);
    EXPECT_FALSE(m_game.m_messageLines[2].IsVisible());
    EXPECT_TRUE(m_game.m_messageLines[1].IsVisible());
    m_game.ExpireMessageLines();
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"c"}));

    // An expiry of 0 means that the line never expires, however late it is.
    m_game.m_messageExpiry[0] = 0;
    g_FrameTime = 90000;
    m_game.ExpireMessageLines();
    EXPECT_EQ(m_game.m_messageLineCount, 1);
}

TEST_F(TopBarTest, ShowMessageBreaksAtBlanksAndCutsAWordWiderThanTheView) {
    // At 8 pixels a character 12 take 96 pixels, while 13 take 104 and no longer fit.
    m_view.SetSize(100, 500, 1);  // 12 characters fit, the 13th reaches the width
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", {"short"}},
        {"twelve chars", {"twelve chars"}},
        {"abcdefghijklmnopqrstuvwxyz", {"abcdefghijkl", "mnopqrstuvwx", "yz"}},
        {"the cat sat on the mat", {"the cat sat", " on the mat"}},
        {"a verylongwordindeed", {"a", " verylongwor", "dindeed"}},
    };
    for (const auto& c : cases) {
        // The cases share one ticker, and lines left from the case before would be compared with
        // it.
        m_game.EmptyMessageTicker();
        m_game.ShowMessage(c.text);
        EXPECT_EQ(MessageTexts(), c.lines) << c.text;
    }
}

TEST_F(TopBarTest, ShowMessageTakesACharacterALineFromAViewTooNarrowForOne) {
    // Not even one character of 8 pixels fits either width. Each line must still take one, or the
    // text would never get shorter and the loop would not end.
    for (int32_t width : {0, 5}) {
        m_view.SetSize(width, 500, 1);
        m_game.EmptyMessageTicker();
        m_game.ShowMessage("a b");
        EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"a", " ", "b"})) << width;
    }
}

TEST_F(TopBarTest, LetterNoticesEndAtTheRightEdgeOfTheViewAndTheNewestCanBeRemoved) {
    m_game.AddLetterNotice("abc");
    m_game.AddLetterNotice("letter");
    Point3 offset{};
    ASSERT_TRUE(m_game.GetChildOffset(&m_game.m_letterLines[0], &offset));
    // The line is 3 x 8 + 10 = 34 pixels wide, so it starts at 366 and ends at the view's edge.
    // The offset is set on the child and depends on the text, unlike that of the messages on the
    // left.
    EXPECT_EQ(offset.x, 400 - (3 * 8 + 10));
    EXPECT_EQ(offset.y, 40);
    ASSERT_TRUE(m_game.GetChildOffset(&m_game.m_letterLines[1], &offset));
    EXPECT_EQ(offset.x, 400 - (6 * 8 + 10));

    // Moving up re-places the line for its new width.
    g_FrameTime = 20001;
    // Both notices are past their expiry of 20000, but as with the messages only the oldest goes
    // in one call.
    m_game.ExpireLetterNotices();
    ASSERT_EQ(m_game.m_letterLineCount, 1);
    ASSERT_TRUE(m_game.GetChildOffset(&m_game.m_letterLines[0], &offset));
    // The first line object stood at 366 for "abc"; with "letter" in it, 58 pixels wide, it must
    // move to 342.
    EXPECT_EQ(offset.x, 400 - (6 * 8 + 10));
    EXPECT_EQ(m_game.m_letterLines[0].GetText(), "letter");

    m_game.RemoveLetterNotice();
    EXPECT_EQ(m_game.m_letterLineCount, 0);
    EXPECT_FALSE(m_game.m_letterLines[0].IsVisible());
    EXPECT_EQ(m_game.m_letterExpiry[0], 0u);
    // With no notice left the count must not fall below 0.
    m_game.RemoveLetterNotice();
    EXPECT_EQ(m_game.m_letterLineCount, 0) << "nothing to remove";
}

TEST_F(TopBarTest, TheNewsAnimationTakesThePlaceOfTheLettersButtonAndEachLetterProlongsIt) {
    m_game.m_newsDurationMS = 3000;
    m_game.m_nachrichtenBtn.SetVisible(true);
    m_game.m_newsAnim.SetVisible(false);
    FrameClock::Set(5000);
    m_game.StartNewsAnimation();
    EXPECT_TRUE(m_game.m_newsAnim.IsVisible());
    EXPECT_GE(m_game.FindChild(&m_game.m_newsAnim), 0);
    EXPECT_FALSE(m_game.m_nachrichtenBtn.IsVisible());
    // The end is the clock plus the duration, 5000 + 3000.
    EXPECT_EQ(m_game.m_newsEndTime, 8000u);

    const int32_t children = m_game.GetChildCount();
    FrameClock::Set(6000);
    m_game.StartNewsAnimation();
    // The second letter finds the animation already among the children; adding it again would list
    // it twice.
    EXPECT_EQ(m_game.GetChildCount(), children) << "added once";
    // The end is set anew from the latest letter, 6000 + 3000, and the duration is not added to
    // the old end.
    EXPECT_EQ(m_game.m_newsEndTime, 9000u);
}

TEST_F(TopBarTest, TheMoneyTextIsDrawnBesideItsButtonOnlyWhileThereIsALocalPlayer) {
    // The game screen on top of the stack, white under its texts.
    CFilledRect paper;
    paper.SetBorderWidth(0);
    paper.SetFill(0xFFFFFFFFu);
    paper.SetSize(800, 600, 1);
    m_game.SetSize(800, 600, 1);
    m_game.AddChildXYZ(&paper, 0, 0, 0);
    m_game.m_topBarYSpacing = 20;
    m_game.SetVisible(true);
    g_ScreenList.Push(&m_game, 0);

    // A child is drawn at its offset (its layout place) plus its own position.
    m_game.m_moneyBtn->SetPosition(0, 3, 0);
    m_game.m_moneyBtn->SetLayoutPos(600, 2);
    SetMoney(5);
    FrameAt(kStart);
    ASSERT_STREQ(m_game.m_moneyText, "5");
    // Beside the 16-pixel button, at the top-bar offset below it.
    const int32_t x = 600 + 16 - 2;
    const int32_t y = 5 + 20;
    // Only dirty areas are drawn again, so the whole screen is marked before the step; the same is
    // needed below, where the text has to disappear.
    g_ScreenList.AddDirtyRect({0, 0, 800, 600});
    Step();
    EXPECT_TRUE(PixelIs(x + 4, y + 6, 0x000000u)) << "the digit, left-aligned at the point";
    // The white points on both sides fix the place and the width of the digit: x - 2 lies before
    // it, and x + 12 beyond its 8 pixels.
    EXPECT_TRUE(PixelIs(x - 2, y + 6, 0xFFFFFFu)) << "nothing before it";
    EXPECT_TRUE(PixelIs(x + 12, y + 6, 0xFFFFFFu)) << "one character wide";

    g_GameSession.m_currentPlayer = kNoPlayer;
    g_ScreenList.AddDirtyRect({0, 0, 800, 600});
    Step();
    // The pixel that was black is white again: the background is drawn over it and no text
    // follows.
    EXPECT_TRUE(PixelIs(x + 4, y + 6, 0xFFFFFFu));
    // The screen list is global and outlasts the fixture that owns the game screen, so the screen
    // is taken off it here.
    g_ScreenList.Remove(&m_game);
}

}  // namespace
