/*
 * Runs the bath house window as a small state machine: nothing chosen, bathing, talking to a
 * councillor, or showing the answer to a bribe. Open places the controls and resets the mode,
 * SelectPerson enters a bath or a talk, Tick runs BribeStep while talking, and a bribe moves on to
 * the answer. TitleText and BodyText derive the words from the mode, the seat and the town's
 * council, and Draw paints them. A bath is held as pending and posted later by SelectPerson or
 * Close. Refusals are remembered per seat across closing and reopening.
 */
#include "buildings/BathHouseDialog.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ScreenList.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "shell/SoundManager.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace infopage;

namespace {

constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr const char* kSoundIni = "./scripts/sound.ini";
constexpr int32_t kCloseSection = 5;
constexpr int32_t kBribeSection = 4;
constexpr int32_t kStepSection = 0;
constexpr int32_t kAmountBoxSection = 4;
constexpr int32_t kDepth = 100;
constexpr uint32_t kDisabledCaption = 0xFF808080u;
// The first bath of a game lies ten days ahead.
constexpr uint32_t kFirstBathAhead = 2560;
// Refusals are forgotten when the dialog opens again more than a day later.
constexpr uint32_t kRefusalTicks = 256;
// A day is 256 ticks, so the low eight bits are the part of a day already begun.
constexpr uint32_t kDayBits = 0xFF;
constexpr uint32_t kLongAgo = 0x1600;  // 22 days
constexpr uint32_t kAWhile = 0x600;    // 6 days

// Null when the local player does not own a trader; callers have to test for it.
const CTrader* LocalTraderRecord() {
    return IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(static_cast<uint16_t>(LocalPlayer())) : nullptr;
}

// No trader and a negative balance both count as 0, so the amount box never gets a maximum below
// its minimum.
int32_t LocalMoney() {
    const CTrader* trader = LocalTraderRecord();
    const int32_t money = trader ? static_cast<int32_t>(trader->m_money) : 0;
    return std::max(money, 0);
}

// The number is read as 64 bits and clamped before the cast, so an overlong entry becomes
// INT32_MAX instead of wrapping to a negative amount.
int32_t BoxValue(const CNumberEditBox& box) {
    return static_cast<int32_t>(std::clamp<int64_t>(ReadLeadingNumber(box.GetText()), INT32_MIN, INT32_MAX));
}

// Names may come back null, and passing null for %s to snprintf is undefined.
const char* Text(const char* s) { return s ? s : ""; }

std::string Format(const char* format, const char* a, const char* b) {
    char text[512];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

CBathHouseDialog::CBathHouseDialog() : CBuildingWindow("CBathHouseDialog") {
    for (CViperButton* button : {&m_closeButton, &m_bribeButton, &m_minus, &m_plus})
        button->SetVisible(false);
    m_amountBox.SetVisible(false);
    m_lastBathTick = g_World.GetTick() + kFirstBathAhead;
    m_lastOpenTick = 0;
    // Without a trader there is nobody to record the bath for, so only the local tick is set.
    if (LocalTraderRecord())
        PostBath(m_lastBathTick);
}

CBathHouseDialog::~CBathHouseDialog() = default;

std::string CBathHouseDialog::GetClassName() const { return "CBathHouseDialog"; }

bool CBathHouseDialog::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    if (file) {
        const std::string position = ReadLayoutString("Badparchment", "Bestaet2DPos", "", file);
        // Numbers that are missing from the string leave their element of m_bribePos as it was,
        // which is 0 at first.
        std::sscanf(position.c_str(), "%d %d %d", &m_bribePos[0], &m_bribePos[1], &m_bribePos[2]);
    }
    m_closeButton.LoadFromIni(kButtonsIni, kCloseSection);
    m_bribeButton.LoadFromIni(kButtonsIni, kBribeSection);
    // Has to follow LoadFromIni, since it reads back the colours just loaded and replaces only the
    // disabled one.
    m_bribeButton.SetTextColours(m_bribeButton.GetTextColour(), m_bribeButton.GetHighlightColour(),
                                 kDisabledCaption);
    m_bribeButton.SetText("Bribe");
    m_minus.LoadFromIni(kButtonsIni, kStepSection);
    m_plus.LoadFromIni(kButtonsIni, kStepSection);
    m_minus.SetText("-");
    m_plus.SetText("+");
    m_minus.SetType(kButtonPermanent);
    m_plus.SetType(kButtonPermanent);
    if (file) {
        m_amountBox.LoadFromIni(file, kAmountBoxSection);
        // The box works on m_amountValue, a member of this dialog, so the value lives as long as
        // the box.
        m_amountBox.BindValue(&m_amountValue);
    }
    m_amountBox.SetMinimum(0);
    for (CViperButton* button : {&m_closeButton, &m_bribeButton, &m_minus, &m_plus})
        button->SetVisible(false);
    m_amountBox.SetVisible(false);
    if (g_SoundManager)
        g_SoundManager->LoadSoundList(kSoundIni, kBathSound);
    return true;
}

void CBathHouseDialog::ReleaseControls() {
    for (CViperButton* button : {&m_closeButton, &m_bribeButton, &m_minus, &m_plus})
        button->Reset();
    // The box is reset before the value it is bound to is cleared.
    m_amountBox.Reset();
    m_amountValue.Clear();
}

// The tick is a parameter because the constructor records a bath in the future, while the other
// callers pass the current tick.
void CBathHouseDialog::PostBath(uint32_t tick) {
    GameCommand cmd;
    cmd.type = CMD_VISIT_BATH_HOUSE;
    cmd.p1 = LocalPlayer();
    cmd.p2 = tick;
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

void CBathHouseDialog::Invalidate() const { g_ScreenList.AddDirtyRect(ScreenRect()); }

void CBathHouseDialog::Open() {
    if (IsVisible())
        return;
    const uint8_t town = ShownTown();
    if (town >= kTownCount)
        return;
    AddToTopScreen(this);
    // Without a town view the dialog centres on the screen.
    Point3 viewAt{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewAt);
        townView->GetSize(&view);
    }
    // Centres the dialog in the view: a view 1000 wide and a dialog 600 wide give an offset of
    // 200. All later positions are taken from m_position, so this has to come first.
    SetPosition(viewAt.x + (view.x - m_size.x) / 2, viewAt.y + (view.y - m_size.y) / 2, kDepth);
    CParchmentBase::Open();
    const int32_t x = m_position.x, y = m_position.y;
    m_closeButton.SetPosition(x + m_size.x - m_closeButton.GetWidth() - 3,
                              y + m_size.y - m_closeButton.GetHeight() - 3, kDepth + 1);
    AddToTopScreen(&m_closeButton);
    m_closeButton.SetVisible(true);
    m_bribeButton.SetPosition(x + m_bribePos[0], y + m_bribePos[1], kDepth + 1);
    AddToTopScreen(&m_bribeButton);
    m_bribeButton.SetVisible(false);
    SetVisible(true);

    m_town = town;
    const uint32_t now = g_World.GetTick();
    // Unsigned subtraction of the last opening, so the test measures elapsed ticks. Reopening
    // within 256 ticks keeps the refusals, whichever town is shown, as they are stored by seat
    // only.
    if (now - m_lastOpenTick > kRefusalTicks)
        std::fill(std::begin(m_refused), std::end(m_refused), false);
    // The trader's record takes precedence over the local tick, which brings in baths posted by
    // Close without updating m_lastBathTick.
    if (const CTrader* trader = LocalTraderRecord())
        m_lastBathTick = static_cast<uint32_t>(trader->m_reserved);
    m_lastOpenTick = now;

    const int32_t boxX = x + 2 * m_size.x / 3;
    const int32_t boxY = y + m_size.y / 2 - m_amountBox.GetHeight() / 2;
    m_amountBox.SetPosition(boxX, boxY, kDepth);
    // The maximum is set before the value is checked, because an amount left from an earlier visit
    // may exceed the money the player has now.
    m_amountBox.SetMaximum(LocalMoney());
    if (BoxValue(m_amountBox) > m_amountBox.GetMaximum())
        m_amountBox.SetValue(m_amountBox.GetMaximum());
    AddToTopScreen(&m_amountBox);
    m_minus.SetPosition(boxX - m_minus.GetWidth() - 2, boxY, kDepth + 1);
    m_plus.SetPosition(boxX + m_amountBox.GetWidth() + 21, boxY, kDepth + 1);
    AddToTopScreen(&m_minus);
    AddToTopScreen(&m_plus);
    // The controls are placed but stay hidden until BribeStep decides that the chosen councillor
    // can be bribed.
    ShowBribeControls(false);
    m_added = true;
    m_bathPending = false;
    m_mode = MODE_NONE;
    Invalidate();
}

// Keeps the four controls and the flag in step. BribeStep and Draw rely on the flag, so the
// controls should not be shown or hidden one by one.
void CBathHouseDialog::ShowBribeControls(bool shown) {
    m_amountBox.SetVisible(shown);
    m_minus.SetVisible(shown);
    m_plus.SetVisible(shown);
    m_bribeButton.SetVisible(shown);
    m_bribeControlsShown = shown;
}

// Ignored while the window is hidden or for a number outside 0 to 4, which keeps m_seat within 0
// to 3.
void CBathHouseDialog::SelectPerson(int person) {
    if (!IsVisible() || person < 0 || person > 4)
        return;
    m_mode = person == 0 ? MODE_BATH : MODE_TALK;
    m_closeButton.SetVisible(true);
    ShowBribeControls(false);
    m_bribeDone = false;
    if (person == 0) {
        if (g_SoundManager)
            g_SoundManager->PlaySample(kBathSound, false, false, -1, 64, false, true);
        // The bath is only noted here. Posting it and moving m_lastBathTick now would make
        // BodyText measure from this very bath and always say that the player is still wet.
        m_bathPending = true;
    } else {
        m_seat = static_cast<uint8_t>(person - 1);
        // Moving on to a councillor ends the bath, so it is recorded once; the flag is cleared to
        // keep Close from posting it again.
        if (m_bathPending) {
            const uint32_t now = g_World.GetTick();
            PostBath(now);
            m_lastBathTick = now;
            m_bathPending = false;
        }
        m_amountBox.SetValue(0);
    }
    Invalidate();
}

// Money can change while the window is open, so the limit is renewed every visible tick before
// BribeStep looks at it. Close comes last, as nothing after it should work on a closed window.
void CBathHouseDialog::Tick() {
    CBuildingWindow::Tick();
    if (!IsVisible())
        return;
    m_amountBox.SetMaximum(LocalMoney());
    if (BoxValue(m_amountBox) > m_amountBox.GetMaximum())
        m_amountBox.SetValue(m_amountBox.GetMaximum());
    if (m_mode == MODE_TALK)
        BribeStep();
    if (m_closeButton.WasClicked())
        Close();
}

void CBathHouseDialog::BribeStep() {
    // Tick has just set the maximum to the player's money; this lowers it further to kBribeLimit
    // while talking.
    m_amountBox.SetMaximum(std::min(m_amountBox.GetMaximum(), kBribeLimit));
    const int32_t maximum = m_amountBox.GetMaximum();
    int32_t value = BoxValue(m_amountBox);
    if (value > maximum || value < 0) {
        value = std::clamp(value, 0, maximum);
        m_amountBox.SetValue(value);
    }
    m_bribeButton.SetEnabled(value >= 1);
    m_minus.SetEnabled(value != 0);
    m_plus.SetEnabled(value < maximum);
    const CTown& town = g_Towns[m_town];
    // The flag still holds the state of the previous tick. After SelectPerson it is false, so a
    // bribe cannot go through before the controls have been shown for this councillor.
    if (m_bribeButton.WasClicked() && value >= 1 && m_bribeControlsShown) {
        Invalidate();
        const int32_t price = town.GetCouncillorBribeCost(static_cast<uint16_t>(LocalPlayer()), m_seat);
        GameCommand cmd;
        cmd.p1 = m_seat;
        cmd.p2 = LocalPlayer();
        cmd.p4 = m_town;
        // With a price of 1000, an offer of 999 is refused, 1000 to 1499 is accepted and 1500 or
        // more is taken gladly. A refusal sends no amount, and it blocks further offers to this
        // seat until the refusals are forgotten.
        if (value < price) {
            cmd.type = CMD_BRIBE_REFUSED;
            m_refused[m_seat] = true;
            m_answer = ANSWER_REFUSED;
        } else {
            cmd.type = CMD_BRIBE_COUNCILLOR;
            cmd.p3 = static_cast<uint32_t>(value);
            // The cast drops the fraction: a price of 333 gives 499.5, so 499 already counts as
            // generous.
            m_answer = value >= static_cast<int32_t>(price * 1.5) ? ANSWER_GLADLY : ANSWER_ACCEPTED;
        }
        static_cast<void>(g_GameSession.PostCommand(cmd));
        m_mode = MODE_ANSWER;
        m_bribeDone = true;
    } else if (m_minus.WasClicked()) {
        // Steps stop at the limits instead of being ignored: 300 less 500 becomes 0, and a plus
        // step near the top lands on the maximum.
        m_amountBox.SetValue(std::max(value - kBribeStep, 0));
    } else if (m_plus.WasClicked()) {
        m_amountBox.SetValue(std::min(value + kBribeStep, maximum));
    }
    const uint8_t holder = town.m_council.m_seats[m_seat];
    // Players cannot bribe themselves. A seat held by another trader can still be offered money.
    const bool own = IsTraderOwner(holder) && holder == LocalPlayer();
    // Right after an offer m_bribeDone is set, so the controls vanish in the same tick in which
    // the answer appears.
    const bool shown = !m_bribeDone && !own && !m_refused[m_seat];
    if (shown != m_bribeControlsShown)
        Invalidate();
    ShowBribeControls(shown);
}

// Takes everything off the screen, drops clicks that are still waiting and ends editing in the
// amount box before it is removed. The mode returns to none, so Draw paints nothing until a person
// is chosen again.
void CBathHouseDialog::Close() {
    if (IsOpen())
        CParchmentBase::Close();
    RemoveFromTopScreen(this);
    RemoveFromTopScreen(&m_closeButton);
    RemoveFromTopScreen(&m_bribeButton);
    for (CViperButton* button : {&m_closeButton, &m_bribeButton}) {
        button->WasClicked();
        button->SetState(kStateNeutral);
    }
    SetVisible(false);
    m_mode = MODE_NONE;
    if (m_amountBox.IsActive())
        m_amountBox.Deactivate();
    RemoveFromTopScreen(&m_amountBox);
    RemoveFromTopScreen(&m_minus);
    RemoveFromTopScreen(&m_plus);
    m_minus.WasClicked();
    m_plus.WasClicked();
    ShowBribeControls(false);
    m_added = false;
    // Leaving during a bath ends it, so it is recorded here with the tick of leaving.
    if (m_bathPending) {
        PostBath(g_World.GetTick());
        m_bathPending = false;
    }
    // The side page belongs to this window, so it is closed along with it, but only if it is
    // opening or open.
    if (g_BathHousePage) {
        const int32_t state = g_BathHousePage->GetMenuState();
        if (state == kMenuOpening || state == kMenuOpen)
            CMenuBase::SwitchTo(nullptr, 0);
    }
}

void CBathHouseDialog::InvalidateRect(const DodRect&) {}

// The whole rectangle is taken out of the clip region, without any border.
void CBathHouseDialog::ExcludeFromClip() {
    if (!IsVisible())
        return;
    const DodRect r = ScreenRect();
    dod_SubClipRect_4i(r.left, r.top, r.right, r.bottom);
}

std::string CBathHouseDialog::TitleText() const {
    if (m_mode == MODE_BATH)
        return "Have a bath";
    // The names below are looked up by m_seat, which has a meaning only in these two modes.
    if (m_mode != MODE_TALK && m_mode != MODE_ANSWER)
        return {};
    const TownCouncil& council = g_Towns[m_town].m_council;
    return Format("Conversation with %s %s", Text(g_NameGenerator.GetFirstName(council.m_firstNames[m_seat])),
                  Text(g_NameGenerator.GetFamilyName(council.m_familyNames[m_seat])));
}

std::string CBathHouseDialog::BodyText() const {
    if (m_mode == MODE_BATH) {
        // The first bath lies ahead of the clock, so the unsigned difference wraps: 0 - 2560
        // becomes 4294964736, far above kLongAgo, and reads as a long wait. Dropping the part day
        // does not shift the limits, as both are whole days: 0x5FF becomes 0x500 and stays below
        // kAWhile.
        const uint32_t since = (g_World.GetTick() - m_lastBathTick) & ~kDayBits;
        if (since >= kLongAgo)
            return "\\f1_A bath at last! After more than 3 weeks.";
        if (since >= kAWhile)
            return "\\f1_Such a bath always makes one feel good.";
        return "\\f1_You are not really dry from your last bath.";
    }
    if (m_mode == MODE_ANSWER) {
        // The order follows the Answer values accepted, gladly, refused; the min below keeps the
        // index within the three texts.
        static const char* const kAnswers[3] = {
            "\\f1_\"Aha, a bribe eh! But all right, I'll take your gold. We'll see what I can do for you at "
            "the "
            "appointed time.\"",
            "\\f1_\"Oh, that's a very enticing sum. You can be certain of my loyalty.\"",
            "\\f1_\"What am I supposed to do with this pittance? You ought to realise yourself, that a man "
            "in my "
            "position expects a little more from someone of your standing.\""};
        return kAnswers[std::min<uint8_t>(m_answer, ANSWER_REFUSED)];
    }
    if (m_mode != MODE_TALK)
        return {};
    const CTrader* player = LocalTraderRecord();
    const char* first = player ? Text(player->m_firstName) : "";
    const char* family = player ? Text(player->m_familyName) : "";
    const uint8_t holder = g_Towns[m_town].m_council.m_seats[m_seat];
    // A seat held by no trader is the only case in which an earlier refusal changes the greeting;
    // the cases below pick their text by who holds the seat.
    if (!IsTraderOwner(holder)) {
        if (m_refused[m_seat])
            return "\\f1_\"Are you there again?! Let me have my bath in peace, please.\"";
        return Format("\\f1_\"Greetings, %s %s. Is it not wonderful to have a bath again at last?\"", first,
                      family);
    }
    if (holder == LocalPlayer())
        return Format(
            "\\f1_\"So we meet again, %s %s. I can very well remember how pleasant our last meeting was.\"",
            first, family);
    return Format("\\f1_\"Ah! You're here as well, %s %s? I have only very recently spoken to one of your "
                  "competitors.\"",
                  first, family);
}

void CBathHouseDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (m_mode == MODE_NONE || !VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    m_text.DrawTitleBanner(TitleText().c_str(), *this);
    // While the amount row is shown the speech keeps to its left.
    const bool amountRow = m_mode == MODE_TALK && m_bribeControlsShown;
    // With the amount row the text ends 10 pixels before the minus button; otherwise it leaves a
    // margin of 70 pixels on both sides.
    const int32_t width = amountRow ? m_minus.GetX() - 10 - (m_position.x + 70) : m_size.x - 140;
    m_text.Draw(BodyText().c_str(), m_position.x + 70, m_position.y + m_size.y / 2 - 50, width, kBlack);
    if (m_mode == MODE_TALK && m_bribeControlsShown) {
        Point3 box{};
        m_amountBox.GetPosition(&box);
        // The sign fills the space that Open leaves between the box and the plus button, which
        // starts 21 pixels after the box.
        DrawPicture(target, g_CurrencySignTexture, box.x + m_amountBox.GetWidth() + 2, box.y);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
