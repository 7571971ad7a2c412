/*
 * Runs the town hall's side menu: which of its seven entries can be chosen, and the random
 * animations of the panel while it is idle. Show fixes the town first, because the enabled states
 * depend on it, and they are worked out again before each selection tick, so a meeting day or a
 * new delivery offer shows up while the page is open.
 */
#include "buildings/BuildingPages.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/SGLFont.h"
#include "common/Random.h"
#include "fleet/EventQueue.h"
#include "world/Town.h"
#include "world/TownSetupTables.h"
#include "world/World.h"

namespace {

const char* const kCaptions[7] = {"Notices",         "Outrigger",       "Move", "Town info", "Hanseatic info",
                                  "Conference room", "Town hall cellar"};
// These index m_buttons and must keep the order of kCaptions.
enum { kNotices, kOutrigger, kMove, kTownInfo, kLeagueInfo, kConferenceRoom, kCellar };
constexpr int32_t kRowFont = 1;
// Thresholds a random draw must exceed, so a higher value makes the event rarer.
constexpr double kHookChance = 0.99;
constexpr double kSecondHookChance = 0.5;
constexpr uint32_t kFirstTimedHookMs = 5000;
constexpr uint32_t kTimedHookMs = 10000;

// Whether the meeting record falls on the day of the tick.
bool FallsOn(const EventRecord* meeting, uint32_t tick) {
    // A day is 256 ticks, so clearing the low byte leaves the day: 0x1234 and 0x12FF both give
    // 0x1200. A null meeting counts as no match.
    return meeting && (meeting->m_due & ~0xFFu) == (tick & ~0xFFu);
}

}  // namespace

CTownHallPage::CTownHallPage()
    : CBuildingSidePage("CTownHallPage",
                        {BuildingPageKind::TownHall, 7, kCaptions, 7, -1, -1, true, false, false}) {}

std::string CTownHallPage::GetClassName() const { return "CTownHallPage"; }

std::string CTownHallPage::Heading() const { return "Town hall"; }

int32_t CTownHallPage::FirstRowOffset() const { return 3 * FontOrFirst(kRowFont).GetCellHeight(); }

void CTownHallPage::UpdateEnabledStates() {
    bool notices = false;
    // One offer with a valid town number is enough to enable the notices.
    for (const TownDeliveryOffer& offer : g_World.m_deliveryOffers)
        notices = notices || offer.m_town < kTownCount;
    const uint32_t now = g_World.GetTick();
    // The league meets in its alderman's town, on the day of an election or a diet.
    const bool meeting = m_town == g_World.m_aldermanTown &&
                         (FallsOn(g_EventQueue.FindAldermanElectionEvent(), now) ||
                          FallsOn(g_EventQueue.FindDietEvent(), now)) &&
                         g_EventQueue.CanLocalPlayerVote(now);
    m_buttons[kNotices].SetEnabled(notices);
    m_buttons[kOutrigger].SetEnabled(true);
    m_buttons[kMove].SetEnabled((town_setup::kInitialStateFlags[m_town % kTownCount] & TSF_LEAGUE) != 0);
    m_buttons[kTownInfo].SetEnabled(true);
    m_buttons[kLeagueInfo].SetEnabled(true);
    m_buttons[kConferenceRoom].SetEnabled(meeting);
    m_buttons[kCellar].SetEnabled(true);
}

void CTownHallPage::Show(intptr_t ownerKey) {
    CMenuBase::Show(ownerKey);
    m_town = ShownTownOfView();
    m_nextHook = g_FrameTime + kFirstTimedHookMs;
    UpdateEnabledStates();
}

void CTownHallPage::TickBeforeSelection() { UpdateEnabledStates(); }

void CTownHallPage::ClearSelection() {
    UncheckAll();
    m_selected = kNoPageSelection;
}

void CTownHallPage::IdleHooks() {
    // Start and stop are drawn separately on every call, at about 1% each, or about 50% for
    // animation 2. If both succeed, the stop comes last.
    for (int n : {0, 1, 2, 3}) {
        const double chance = n == 2 ? kSecondHookChance : kHookChance;
        if (g_UiRandom.Next() / 32768.0 > chance)
            Panel().StartAnimation(n, 0);
        if (g_UiRandom.Next() / 32768.0 > chance)
            Panel().StopAnimation(n);
    }
    const uint32_t now = g_FrameTime;
    // The signed difference survives the wrap of the millisecond counter: now 0xFFFFFFF0 against a
    // hook at 0x10 gives -32, not yet due.
    if (static_cast<int32_t>(now - m_nextHook) >= 0) {
        Panel().StartAnimation(4, 0);
        // The next start falls 10 to 20 seconds ahead; a draw of 0.5 gives 15000 ms.
        m_nextHook = now + kTimedHookMs + static_cast<uint32_t>(g_UiRandom.Next() / 32768.0 * kTimedHookMs);
    }
}
