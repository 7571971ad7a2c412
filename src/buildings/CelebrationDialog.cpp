/*
 * Lets the local player announce a celebration in the shown town and tells who has already planned
 * one there. Open proposes a date and a cost, then Tick looks up the town's feast each time,
 * decides whether the announce button shows and posts the command when it is clicked. BodyText
 * picks its wording from the state Tick left behind, and Draw paints it. The feast itself is not
 * stored here: the dialog learns of it from the event queue.
 */
#include <cstdio>

#include "2DLib/AnimButton.h"
#include "buildings/BuildingCell.h"
#include "buildings/InfoPageDraw.h"
#include "buildings/TownInfoDialog.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "fleet/EventQueue.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

using namespace infopage;

namespace {

// The two template numbers index g_SharedButtons, which must be filled before Open copies from it.
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kAnnounceTemplate = 4;
constexpr int32_t kRows = 9;
constexpr int32_t kDepth = 100;

struct Date {
    int month, day, year;
};
// SplitDate hands back day before month, while Date holds month first, the order the texts print.
Date Split(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(tick, day, month, year);
    return {month, day, year};
}

}  // namespace

CCelebrationDialog::CCelebrationDialog() : CTownDialogFrame("CCelebrationDialog") {
    // The lead time is 5 to 15 steps of 512 ticks, taken from the population at construction. With
    // 2300 people, 2300 % 11 is 1, so it is 6 * 512 = 3072 ticks.
    for (int t = 0; t < kTownCount; ++t)
        m_leadTime[t] = (g_Towns[t].m_population % 11 + 5) * 512;
    m_closeButton.Reset();
    m_announceButton.Reset();
    m_closeButton.SetVisible(false);
    m_announceButton.SetVisible(false);
    SetVisible(false);
}

CCelebrationDialog::~CCelebrationDialog() = default;

std::string CCelebrationDialog::GetClassName() const { return "CCelebrationDialog"; }

bool CCelebrationDialog::LoadFromIni(const char*, int32_t) { return false; }

void CCelebrationDialog::ReleaseControls() {
    m_closeButton.Reset();
    m_announceButton.Reset();
    SetVisible(false);
}

void CCelebrationDialog::Open(std::unique_ptr<BuildingCellRecord> cell) {
    // A record handed while the dialog is shown is dropped here, freed with the pointer.
    if (IsVisible())
        return;
    const uint8_t town = ShownTown();
    // The town indexes m_leadTime and g_Towns, so a view without a valid town opens nothing and
    // the record is freed.
    if (town >= kTownCount)
        return;
    m_cell = std::move(cell);
    m_town = town;
    OpenFramed(kRows);
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    PlaceCloseButton(m_closeButton);
    g_SharedButtons[kAnnounceTemplate].CopyTo(&m_announceButton);
    // Centred across the dialog: at x 200 and width 600, a button 120 wide starts at 200 + 300 -
    // 60 = 440.
    m_announceButton.SetPosition(m_position.x + m_size.x / 2 - m_announceButton.GetWidth() / 2,
                                 m_position.y + m_size.y - 80, kDepth + 1);
    AddToTopScreen(&m_announceButton);
    m_announceButton.SetVisible(true);
    m_announceButton.SetText("Announce");
    SetVisible(true);
    m_posted = false;
    // Date and host get the local player's proposal first; the feast lookup receives pointers to
    // both, so a planned feast can supply its own.
    m_date = g_World.GetTick() + static_cast<uint32_t>(m_leadTime[m_town]);
    m_host = static_cast<uint8_t>(LocalPlayer());
    m_planned = g_EventQueue.FindTownFeast(m_town, &m_host, &m_date);
    m_cost = g_Towns[m_town].m_population / 2 + 100;
    // Run at once to set m_office and the announce button's visibility before the first drawing.
    // It needs SetVisible(true) above, since Tick returns early while hidden.
    Tick();
    Invalidate();
}

void CCelebrationDialog::Tick() {
    CTownDialogFrame::Tick();
    if (!IsVisible())
        return;
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    const uint32_t local = LocalPlayer();
    // m_posted stops a second click from posting the command again while the first is pending. It
    // is cleared when a feast is found or the dialog is opened anew.
    if (m_announceButton.WasClicked() && m_announceButton.IsVisible() && !m_posted) {
        GameCommand cmd;
        cmd.type = CMD_HOLD_CELEBRATION;
        cmd.p1 = local;
        cmd.p2 = m_date;
        cmd.p3 = m_town;
        cmd.p4 = static_cast<uint32_t>(m_cost);
        static_cast<void>(g_GameSession.PostCommand(cmd));
        m_posted = true;
    }
    // The owner test comes first, so the office lookup runs only for an id that belongs to a
    // trader.
    m_office =
        IsTraderOwner(local) && g_World.FindKontor(static_cast<uint16_t>(local), m_town, false) != nullptr;
    const bool wasPlanned = m_planned;
    m_planned = g_EventQueue.FindTownFeast(m_town, &m_host, &m_date);
    if (m_planned)
        m_posted = false;
    // Money compared signed: a player in debt cannot pay.
    const int32_t money = IsTraderOwner(local)
                              ? static_cast<int32_t>(g_World.GetTrader(static_cast<uint16_t>(local))->m_money)
                              : 0;
    m_announceButton.SetVisible(m_office && !m_planned && !m_posted && money >= m_cost);
    bool redraw = wasPlanned != m_planned;
    const uint32_t now = g_World.GetTick();
    // An unused proposal stays fixed until it has passed, then moves on by the lead time. With a
    // lead of 3072, a date of 13072 becomes 16145 at tick 13073.
    if (!m_planned && m_date < now) {
        m_date = now + static_cast<uint32_t>(m_leadTime[m_town]);
        redraw = true;
    }
    // The cost follows the population while the dialog is open: 2301 people give 1150 + 100 =
    // 1250. The text is redrawn only when the cost, the date or the planned state changes.
    const int32_t cost = g_Towns[m_town].m_population / 2 + 100;
    if (cost != m_cost || redraw) {
        m_cost = cost;
        Invalidate();
    }
}

void CCelebrationDialog::Close() {
    // Only the base call depends on being open; the buttons, the record and the screen entry are
    // let go in either case.
    if (IsOpen())
        CDialogBG::Close();
    DropButton(m_closeButton);
    DropButton(m_announceButton);
    m_cell.reset();
    RemoveFromTopScreen(this);
    SetVisible(false);
}

void CCelebrationDialog::InvalidateRect(const DodRect&) {}

std::string CCelebrationDialog::BodyText() const {
    const Date d = Split(m_date);
    // The player's own feast is tested before the general trader case, which would otherwise
    // announce the player as a rival host.
    if (m_planned && m_host == LocalPlayer())
        return DialogText(
            "\\f1_Rejoice! It has been decided to have the planned celebration on %i-%i-%i.\nMake sure that "
            "days before the event, you have enough food, and drinks of the most exquisite kind as well as "
            "selected luscouisnesses in your trading office.",
            d.month, d.day, d.year);
    if (m_planned && IsTraderOwner(m_host)) {
        const CTrader& host = *g_World.GetTrader(m_host);
        // The title comes from the host's rank in his home town, not in this one; a home town
        // outside the table counts as rank 0.
        const uint8_t rank = host.m_homeTown < kTownCount ? host.m_socialRank[host.m_homeTown] : 0;
        return DialogText(
            "\\f1_%s %s %s %s %s has chosen the %i-%i-%i as jubilee day in his honour.\n\nYou should "
            "announce your celebration at a later time, to have the right attention.",
            "The", RankLevelWord(host.GetRankLevel()),
            TextOrEmpty(CTrader::GetSocialRankTitle(rank, (host.m_male & 1) != 0)),
            TextOrEmpty(host.m_firstName), TextOrEmpty(host.m_familyName), d.month, d.day, d.year);
    }
    if (!m_planned && m_office)
        return DialogText(
            "\\f1_The %i-%i-%i would be a good date to have such a rampage of jollity that would make "
            "Bacchus and Lukullus go pale.\nThe playing figures will cost you %i\\C.\n\nAre you willing "
            "to announce a celebration?",
            d.month, d.day, d.year, m_cost);
    return "\\f1_In order to organise a celebration, you must have a trading office in this town!";
}

void CCelebrationDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!IsOpen() || !VisibleAreaAt(*this, origin, &r))
        return;
    // The render target and constant colour are shared drawing state, so both are saved here and
    // put back at the end for whatever draws next.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);
    DrawTitle(target, "Announce celebration", 40);
    m_text.Draw(BodyText().c_str(), ContentX() + 50, m_position.y + 100, ContentWidth() - 100, kBlack);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
