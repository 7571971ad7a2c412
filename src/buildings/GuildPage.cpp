/*
 * Runs the guild's side page, a menu of six buttons whose entries depend on the current player's
 * membership and on the town's auction. UpdateEnabledStates reads the world into m_allowed and
 * reports whether the buttons need a new layout; Show and TickBeforeSelection hand those flags to
 * the buttons. Membership and auction are looked up by m_town, so the town must be set before the
 * flags are worked out.
 */
#include "buildings/BuildingPages.h"
#include "buildings/GuildParchment.h"

#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

const char* const kCaptions[6] = {"Join",    "Auctions", "Auction hall",
                                  "Convoys", "Members",  "Goods trading centres"};
enum { kJoin, kAuctions, kAuctionHall, kConvoys, kMembers, kTradingCentres };
constexpr double kHookChance = 0.99;
// The auction's states up to the knocking down of its last lot.
constexpr uint8_t kLastAuctionState = 7;

}  // namespace

CGuildPage::CGuildPage()
    : CBuildingSidePage("CGuildPage",
                        {BuildingPageKind::Guild, 6, kCaptions, 6, -1, -1, true, false, false}) {}

std::string CGuildPage::GetClassName() const { return "CGuildPage"; }

std::string CGuildPage::Heading() const { return GuildNameOf(m_town % kTownCount); }

// Convoys and members are the exact opposite of join, and auctions and trading centres stay open,
// so comparing join and hall is enough to catch a change in the flags.
bool CGuildPage::UpdateEnabledStates() {
    const uint32_t player = CurrentSession().m_currentPlayer;
    const bool member = player < g_World.GetTraderCount() &&
                        ((g_World.GetTrader(static_cast<uint16_t>(player))->m_guildMask >> m_town) & 1) != 0;
    const uint16_t record = g_Towns[m_town].m_auctionRecord;
    // An index past the queue's capacity counts as no auction. A valid one is still checked for
    // event type and state, so a record holding some other event doesn't open the hall.
    const EventRecord* auction =
        record < g_EventQueue.GetCapacity() ? g_EventQueue.GetRecord(record) : nullptr;
    const bool auctionRuns = auction && auction->m_type == EREIGNIS_VERSTEIGERUNG &&
                             auction->U8(kAuctionStateAt) <= kLastAuctionState;
    const bool oldJoin = m_allowed[kJoin];
    const bool oldHall = m_allowed[kAuctionHall];
    m_allowed[kJoin] = !member;
    m_allowed[kAuctions] = true;
    m_allowed[kAuctionHall] = auctionRuns;
    m_allowed[kConvoys] = member;
    m_allowed[kMembers] = member;
    m_allowed[kTradingCentres] = true;
    return oldHall != m_allowed[kAuctionHall] || oldJoin != m_allowed[kJoin];
}

void CGuildPage::Show(intptr_t ownerKey) {
    // The town first, so that a page opening at once draws its own guild.
    m_town = ShownTownOfView();
    CMenuBase::Show(ownerKey);
    m_town = ShownTownOfView();
    UpdateEnabledStates();
    for (int i = 0; i < m_count; ++i)
        m_buttons[i].SetEnabled(m_allowed[i]);
}

void CGuildPage::ClearSelection() {
    UncheckAll();
    m_selected = kNoPageSelection;
}

void CGuildPage::TickBeforeSelection() {
    if (!UpdateEnabledStates())
        return;
    // Laid out again from the first button's place, in the new enabled states.
    Point3 at{};
    // Row i lands at the first button's y plus i times the step; each button is hidden while it
    // moves.
    m_buttons[0].GetPosition(&at);
    const int32_t step = RowStep();
    for (int i = 0; i < m_count; ++i) {
        CViperButton& button = m_buttons[i];
        button.SetVisible(false);
        button.SetPosition3({at.x, at.y, 100});
        button.SetEnabled(m_allowed[i]);
        button.SetVisible(true);
        m_values[i].SetFlag(i == m_selected);
        at.y += step;
    }
    InvalidateArea();
}

void CGuildPage::OnReopen() { UpdateEnabledStates(); }

void CGuildPage::StartOpenAnimations() {
    for (int n : {0, 5, 6})
        Panel().StartAnimation(n, 0);
}

void CGuildPage::IdleHooks() {
    for (int n : {1, 2, 3, 4}) {
        // A roll must exceed 0.99 * 32768 = 32440.32, so 32441 is the lowest that passes. Start
        // and stop roll separately, and both can pass in one call.
        if (g_UiRandom.Next() / 32768.0 > kHookChance)
            Panel().StartAnimation(n, 0);
        if (g_UiRandom.Next() / 32768.0 > kHookChance)
            Panel().StopAnimation(n);
    }
}
