// The game screen's top bar: the money counter, the date with its day animation, the fleet and
// town counters, the place title, the news animation, and the drawing of their texts.
#include "gamescreen/GameScreen.h"

#include "2DLib/AnimButton.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/World.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Text modes of the library's text output.
constexpr int32_t kLeftAligned = 1;
// TextRect has to place each mode the way the font's DrawText does, or the dirty area misses the
// drawn text.
constexpr int32_t kRightAligned = 2;
constexpr int32_t kCentred = 3;
constexpr uint32_t kTopBarTextColour = 0xFF000000u;
// Every step of the money counter moves this much beyond its power of ten, so that the count
// always ends.
constexpr int64_t kMoneyStepExtra = 7;

// The smallest power of ten not below a tenth of the distance (1 for a distance below 20).
int64_t MoneyStepSize(int64_t distance) {
    // Whole-number division: a distance of 100 gives a tenth of 10 and a step of 10, while 1010
    // gives 101 and so a step of 1000.
    const int64_t tenth = distance / 10;
    int64_t step = 1;
    while (step < tenth)
        step *= 10;
    return step;
}

// The trader the local player plays, or null while there is none.
const CTrader* LocalTrader() {
    // The result can be null in two ways, without a current player or when the lookup finds no
    // trader, so callers test the pointer.
    const uint32_t player = CurrentSession().m_currentPlayer;
    return player == kNoPlayer ? nullptr : g_World.FindTrader(player);
}

// A std::string must not be built from a null pointer, so PlaceTitle passes the name parts through
// here.
const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// ---- helpers ----

void CGameScreen::FormatMoney(int32_t value, char (&text)[kMoneyTextSize]) {
    std::snprintf(text, sizeof text, "%i", value);
    // A dot before every group of three digits from the right, never straight after the sign.
    size_t length = std::strlen(text);
    // The digits left of this position are still ungrouped. 1234567 becomes 1234.567 and then
    // 1.234.567; -123456 becomes -123.456 and stops, since the next dot would follow the sign.
    size_t end = length;
    while (end > 3) {
        const size_t at = end - 3;
        if (text[at - 1] == '-')
            break;
        // The moved part includes the terminating zero, and source and destination overlap, which
        // memcpy would not allow.
        std::memmove(text + at + 1, text + at, length - at + 1);
        text[at] = '.';
        ++length;
        end = at;
    }
}

// Moves one step towards the target and lands on it instead of passing it. From 0 to 100 the
// values are 17, 34, 51, 68, 85, 93 and 100: the move is 10 + 7 while the distance is at least 20,
// then 1 + 7.
int32_t CGameScreen::MoneyStep(int32_t shown, int32_t target) {
    if (shown == target)
        return shown;
    // In 64 bits: the distance between two 32-bit amounts does not fit 32 bits.
    const int64_t distance = std::llabs(int64_t{shown} - target);
    const int64_t move = MoneyStepSize(distance) + kMoneyStepExtra;
    // The comparison is made in 64 bits before narrowing, so a value that is cast lies between the
    // shown amount and the target and fits 32 bits.
    if (shown > target)
        return int64_t{shown} - move <= target ? target : static_cast<int32_t>(shown - move);
    return int64_t{shown} + move >= target ? target : static_cast<int32_t>(shown + move);
}

// Runs the whole count in advance with the same MoneyStep the display uses: the seven steps from 0
// to 100 at a period of 50 give 350. The loop ends because a step either moves by at least 8 or
// lands on the target.
uint32_t CGameScreen::MoneyCountDuration(int32_t shown, int32_t target, uint32_t period) {
    uint32_t sum = 0;
    while (shown != target) {
        shown = MoneyStep(shown, target);
        sum += period;
    }
    return sum;
}

// No frames gives 0 instead of a division by zero.
uint32_t CGameScreen::TicksPerDayFrame(int32_t frames) {
    return frames > 0 ? kTicksPerDay / static_cast<uint32_t>(frames) : 0;
}

// ---- state ----

void CGameScreen::ResetState() {
    // Shown amount, target and text agree, so the counter rests until the trader's money differs
    // from 0 and then counts from there.
    m_shownMoney = 0;
    m_targetMoney = 0;
    FormatMoney(0, m_moneyText);
    m_nextMoneyStep = 0;
    // The fleet's counts are unsigned, so -1 matches none of them and the next UpdateFleetCounters
    // writes all four texts, zeros included.
    for (int32_t& count : m_lastFleetCounts)
        count = -1;
    m_shownPopulation = 0;
    m_shownBuildings = 0;
    // The texts must match the zeros above: UpdateTownCounters writes a text only when its number
    // changes, so a count that stays 0 is not written there.
    m_populationText = "0";
    m_buildingsText = "0";
    // No normal tick length, so the next frame's comparison in Update leads to ShowSpeedMessage.
    m_lastMsPerTick = -1;
    // PlaceTitle takes this value as "no place" in view mode 2.
    m_shownPlace = 0xFFFF;
    m_shownPlayer = 0xFFFF;
    m_lastTick = 0;
    // Pause goes back to this speed until ShowSpeedMessage has noted another one.
    m_speedToRestore = 2;
}

// Only the texts go. The remembered numbers stay, and since the counter updates compare those,
// they fill a text again only when its number changes.
void CGameScreen::ClearCounterTexts() {
    for (std::string& text : m_fleetCountTexts)
        text.clear();
    m_populationText.clear();
    m_buildingsText.clear();
}

// ---- per frame ----

void CGameScreen::UpdateTopBar() {
    // Date and money run in every view. The other counters follow the view mode, with the same
    // split as in Draw: 1 for the fleet, 0 for the town, neither in mode 2.
    UpdateDateDisplay();
    UpdateMoneyCounter();
    if (m_viewMode == 1)
        UpdateFleetCounters();
    else if (m_viewMode == 0)
        UpdateTownCounters();
}

void CGameScreen::UpdateDateDisplay() {
    const uint32_t tick = g_World.GetTick();
    if (TickToDay(tick) != TickToDay(m_lastTick)) {
        // The dirty area is measured from the current text, so it is marked before the change to
        // wipe the old date and again afterwards to show the new one.
        InvalidateDateText();
        char text[32];
        // The month is stored from zero, the day is not: month 4, day 12 of 1300 reads 5-12-1300.
        std::snprintf(text, sizeof text, "%u-%u-%u", unsigned(g_World.m_month) + 1, unsigned(g_World.m_day),
                      unsigned(g_World.m_year));
        m_dateText = text;
        InvalidateDateText();
    }
    // A date button without day frames has no day animation.
    const uint32_t perFrame = m_ticksPerDayFrame;
    if (m_dateBtn && perFrame > 0) {
        const uint32_t t = TickInDay(tick);
        // During the first frame's share of a day, set 1 plays the change of day once. It starts
        // as far in as the day already is: with 20 ticks a frame, 9 frames and tick 5, it starts
        // at frame 8 * 5 / 20 = 2 and lasts 200 * 15 / 20 = 150.
        if (!m_dayChangePlaying && t <= perFrame) {
            const int32_t frames = m_dateBtn->GetFrames().GetFrameCount(1);
            const int32_t start = static_cast<int32_t>(int64_t{frames - 1} * t / perFrame);
            const int32_t duration = static_cast<int32_t>(200 * (perFrame - t) / perFrame);
            m_dateBtn->Play(1, duration, start, 1, true);
            m_dayChangePlaying = true;
        } else if (tick >= m_lastTick && t > perFrame) {
            // For the rest of the day set 0 stands still on the frame of the hour: at 20 ticks a
            // frame, tick 45 shows frame 2. Play is called only when the frame changes or the
            // change of day is still showing.
            const int32_t frame = static_cast<int32_t>(t / perFrame);
            if (frame != m_dateBtn->GetCurrentFrame() || m_dateBtn->GetPlayingSet() == 1)
                m_dateBtn->Play(0, 0, frame, 0, true);
            // Lets the next day's change play; while the flag is set, the branch above is not
            // entered again.
            m_dayChangePlaying = false;
        }
    }
    // Stored last, because both the day comparison and the test for a tick that went backwards
    // need the previous value.
    m_lastTick = tick;
}

void CGameScreen::UpdateMoneyCounter() {
    const CTrader* trader = LocalTrader();
    if (!trader)
        return;
    const uint32_t now = FrameClock::Now();
    const int32_t money = trader->m_money;
    if (money != m_targetMoney) {
        // The animation gets the time the count will take from the amount now shown, so that both
        // end at about the same time.
        const uint32_t duration = MoneyCountDuration(m_shownMoney, money, m_moneyUpdateMS);
        if (m_moneyBtn) {
            // Set 0 is for money gained and set 1 for money lost, judged against the old target,
            // which is why the target is replaced only below. A set already playing is not
            // restarted.
            const int32_t set = money > m_targetMoney ? 0 : 1;
            if (m_moneyBtn->GetPlayingSet() != set)
                m_moneyBtn->Play(set, static_cast<int32_t>(duration), 0, 1, true);
        }
        m_targetMoney = money;
        // The first step is due at once, in this same frame.
        m_nextMoneyStep = now;
    }
    if (m_shownMoney == m_targetMoney || now < m_nextMoneyStep)
        return;
    InvalidateMoneyText();
    // A late frame catches up the steps it missed; without a period one step a frame.
    const uint32_t missed = m_moneyUpdateMS > 0 ? (now - m_nextMoneyStep) / m_moneyUpdateMS : 0;
    // The due step and the missed ones: with a period of 50, a frame 120 late has missed 2 and
    // takes 3 steps. Reaching the target ends the loop early.
    for (uint32_t i = 0; i <= missed && m_shownMoney != m_targetMoney; ++i)
        m_shownMoney = MoneyStep(m_shownMoney, m_targetMoney);
    FormatMoney(m_shownMoney, m_moneyText);
    InvalidateMoneyText();
    // Counted from now and not from the old due time, as the delay has been made up above.
    m_nextMoneyStep = now + m_moneyUpdateMS;
}

void CGameScreen::UpdateFleetCounters() {
    const uint16_t* counts = g_Fleet.m_localCounts;
    // The fleet counts ships in port, ships at sea, convoys in port, convoys at sea.
    if (counts[0] != m_lastFleetCounts[kShipsInPort] || counts[1] != m_lastFleetCounts[kShipsAtSea]) {
        // Both ship numbers are marked together, before and after, even if one of them did not
        // change.
        InvalidateShipCounts();
        SetFleetCount(kShipsInPort, counts[0]);
        SetFleetCount(kShipsAtSea, counts[1]);
        InvalidateShipCounts();
    }
    if (counts[2] != m_lastFleetCounts[kConvoysInPort] || counts[3] != m_lastFleetCounts[kConvoysAtSea]) {
        InvalidateConvoyCounts();
        SetFleetCount(kConvoysInPort, counts[2]);
        SetFleetCount(kConvoysAtSea, counts[3]);
        InvalidateConvoyCounts();
    }
}

// Text and remembered count have to change together, between two invalidations of the counter,
// since the area is measured from the text.
void CGameScreen::SetFleetCount(int32_t which, uint16_t count) {
    m_lastFleetCounts[which] = count;
    m_fleetCountTexts[which] = std::to_string(unsigned(count));
}

void CGameScreen::UpdateTownCounters() {
    // Keeps the index within g_Towns; without a valid place the last numbers stay.
    if (m_shownPlace >= kTownCount)
        return;
    const int32_t population = g_Towns[m_shownPlace].m_population;
    if (population != m_shownPopulation) {
        InvalidateTownCounts();
        m_shownPopulation = population;
        m_populationText = std::to_string(static_cast<uint32_t>(population));
        InvalidateTownCounts();
    }
    // An office with 3 production buildings and 4 houses gives 8, an empty office 1, and no trader
    // or no office 0.
    int32_t buildings = 0;
    const uint32_t player = CurrentSession().m_currentPlayer;
    if (player != kNoPlayer && g_World.FindTrader(player)) {
        if (const CKontor* office = g_World.FindKontor(static_cast<uint16_t>(player), m_shownPlace, false))
            buildings = office->m_productionBuildings + office->m_houses + 1;
    }
    if (buildings != m_shownBuildings) {
        InvalidateTownCounts();
        m_shownBuildings = buildings;
        m_buildingsText = std::to_string(static_cast<uint32_t>(buildings));
        InvalidateTownCounts();
    }
}

void CGameScreen::StartNewsAnimation() {
    // If the animation is already showing, a further call only moves its end time. Otherwise it
    // takes the place of the news button until Update swaps them back.
    if (!m_newsAnim.IsVisible()) {
        if (FindChild(&m_newsAnim) < 0)
            AddChild(&m_newsAnim);
        m_newsAnim.SetRunning(true, true);
        m_newsAnim.SetVisible(true);
        m_nachrichtenBtn.SetVisible(false);
    }
    m_newsEndTime = FrameClock::Now() + m_newsDurationMS;
}

// ---- where the texts lie ----

const CSGLFont& CGameScreen::TopFont() const { return FontOrFirst(m_topFontID); }

// For a text 31 wide at x = 100, the area runs from 100 to 131 left-aligned, from 69 to 100
// right-aligned and from 85 to 116 centred.
DodRect CGameScreen::TextRect(int32_t x, int32_t y, const std::string& text, int32_t mode) const {
    const CSGLFont& font = TopFont();
    const int32_t width = font.GetTextWidth(text.c_str());
    int32_t left = x;
    if (mode == kRightAligned)
        left = x - width;
    else if (mode == kCentred)
        left = x - width / 2;
    return {left, y, left + width, y + font.GetCellHeight()};
}

void CGameScreen::AddTextArea(int32_t x, int32_t y, const std::string& text, int32_t mode) {
    g_ScreenList.AddDirtyRect(TextRect(x, y, text, mode));
}

// Needs a money button; the callers test the pointer first. Drawing and invalidating share this
// point so that they cannot drift apart.
Point3 CGameScreen::MoneyTextPoint() const {
    const CAnimButton& b = *m_moneyBtn;
    return {b.GetX() + b.GetLayoutX() + b.GetWidth() - 2, b.GetY() + b.GetLayoutY() + m_topBarYSpacing, 0};
}

// Needs a date button. The date is right-aligned here, so it ends at the button's left edge and
// grows away from it.
Point3 CGameScreen::DateTextPoint() const {
    const CAnimButton& b = *m_dateBtn;
    return {b.GetX() + b.GetLayoutX() + 2, b.GetY() + b.GetLayoutY() + m_topBarYSpacing, 0};
}

Point3 CGameScreen::CounterTextPoint(const CDrawable& button) const {
    return {button.GetX(), button.GetY() + m_topBarYSpacing, 0};
}

// Without a town view the width is 0, and so is this position.
int32_t CGameScreen::PlaceTitleX() const { return TownViewWidth() / 2; }

std::string CGameScreen::PlaceTitle() const {
    if (m_viewMode == 0) {
        const char* town = GetTownName(m_shownPlace);
        // The bound also keeps out the 0xFFFF that ResetState stores while no player is shown.
        if (g_GameSettings.m_gameType == GameSettings::kHotSeat && m_shownPlayer < g_World.GetTraderCount()) {
            const CTrader* player = g_World.GetTrader(m_shownPlayer);
            return std::string(OrEmpty(player->m_firstName)) + " " + OrEmpty(player->m_familyName) + " in " +
                   town;
        }
        return town;
    }
    if (m_viewMode == 2 && m_shownPlace != 0xFFFF)
        return GetTownName(m_shownPlace);
    return {};
}

// ---- invalidators ----

void CGameScreen::InvalidateMoneyText() {
    if (m_moneyBtn) {
        const Point3 at = MoneyTextPoint();
        AddTextArea(at.x, at.y, m_moneyText, kLeftAligned);
    }
}

void CGameScreen::InvalidateDateText() {
    if (m_dateBtn) {
        const Point3 at = DateTextPoint();
        AddTextArea(at.x, at.y, m_dateText, kRightAligned);
    }
}

void CGameScreen::InvalidateShipCounts() {
    for (const auto& [button, which] :
         {std::pair<const CDrawable*, int32_t>{&m_schiffeAnkerBtn, kShipsInPort},
          {&m_schiffeSeeBtn, kShipsAtSea}}) {
        const Point3 at = CounterTextPoint(*button);
        AddTextArea(at.x, at.y, m_fleetCountTexts[which], kRightAligned);
    }
}

void CGameScreen::InvalidateConvoyCounts() {
    for (const auto& [button, which] :
         {std::pair<const CDrawable*, int32_t>{&m_konvoiAnkerBtn, kConvoysInPort},
          {&m_konvoiSeeBtn, kConvoysAtSea}}) {
        const Point3 at = CounterTextPoint(*button);
        AddTextArea(at.x, at.y, m_fleetCountTexts[which], kRightAligned);
    }
}

void CGameScreen::InvalidateTownCounts() {
    AddTextArea(m_citizensBtn.GetX() + m_citizensBtn.GetLayoutX() + m_citizensBtn.GetWidth(),
                m_topBarYSpacing, m_populationText, kLeftAligned);
    AddTextArea(m_ownBuildingsBtn.GetX() + m_ownBuildingsBtn.GetLayoutX(), m_topBarYSpacing, m_buildingsText,
                kRightAligned);
}

// The width comes from PlaceTitle, which reads the view mode, place and player, so a change to any
// of them needs one call before it and one after.
void CGameScreen::InvalidatePlaceTitle() {
    AddTextArea(PlaceTitleX(), m_topBarYSpacing, PlaceTitle(), kCentred);
}

// ---- drawing ----

void CGameScreen::Draw(intptr_t target, Point3 origin) {
    if (!m_shown)
        return;
    const DodRect area{m_position.x, m_position.y, m_position.x + GetWidth(), m_position.y + GetHeight()};
    if (!dod_IsRectInClippingRegion(&area))
        return;
    // The buttons are drawn first so that the texts lie on top of them.
    CScreen::Draw(target, origin);
    // Destination and colour are global to the library; the old values are kept and put back at
    // the end. A return added below this point would have to restore them too.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kTopBarTextColour);
    const CSGLFont& font = TopFont();
    if (CurrentSession().m_currentPlayer != kNoPlayer) {
        if (m_moneyBtn) {
            const Point3 at = MoneyTextPoint();
            font.DrawText(target, at.x, at.y, m_moneyText, kLeftAligned);
        }
        if (m_dateBtn) {
            const Point3 at = DateTextPoint();
            font.DrawText(target, at.x, at.y, m_dateText.c_str(), kRightAligned);
        }
    }
    if (m_viewMode == 1) {
        const std::pair<const CDrawable*, int32_t> counters[] = {{&m_schiffeAnkerBtn, kShipsInPort},
                                                                 {&m_schiffeSeeBtn, kShipsAtSea},
                                                                 {&m_konvoiAnkerBtn, kConvoysInPort},
                                                                 {&m_konvoiSeeBtn, kConvoysAtSea}};
        for (const auto& [button, which] : counters) {
            const Point3 at = CounterTextPoint(*button);
            font.DrawText(target, at.x, at.y, m_fleetCountTexts[which].c_str(), kRightAligned);
        }
    } else if (m_viewMode == 0) {
        font.DrawText(target, PlaceTitleX(), m_topBarYSpacing, PlaceTitle().c_str(), kCentred);
        font.DrawText(target, m_citizensBtn.GetX() + m_citizensBtn.GetLayoutX() + m_citizensBtn.GetWidth(),
                      m_topBarYSpacing, m_populationText.c_str(), kLeftAligned);
        font.DrawText(target, m_ownBuildingsBtn.GetX() + m_ownBuildingsBtn.GetLayoutX(), m_topBarYSpacing,
                      m_buildingsText.c_str(), kRightAligned);
    } else if (m_viewMode == 2 && m_shownPlace != 0xFFFF) {
        font.DrawText(target, PlaceTitleX(), m_topBarYSpacing, PlaceTitle().c_str(), kCentred);
    }
    // Put back in the reverse order of setting.
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
