/*
 * Shows the church's parchment window, on which the local trader gives food to the poor, money for
 * decoration or money for an extension. Open lays out the controls and takes a first reading of
 * stock and money, SetPage picks what is visible, and Tick then runs the handler of the current
 * page. A click on the action button is turned into a game command, after which a feeding or
 * extension gift moves to an answer page. PageLines and Draw only read the state the ticks leave
 * behind. Close and ReleaseControls undo Open and LoadFromIni.
 */
#include "buildings/ChurchParchment.h"

#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "gamescreen/BuildingAnimations.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/ChurchProject.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

#include <algorithm>
#include <cstdio>

using namespace infopage;

namespace {

constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr const char* kSection = "Kircheparchment";
constexpr int32_t kDepth = 100;
constexpr int32_t kCloseButton = 5;
constexpr int32_t kActionButton = 4;
constexpr int32_t kRowButton = 1;
constexpr int32_t kStepButton = 0;
constexpr int32_t kRowBox = 1;
constexpr int32_t kAmountBoxSection = 4;
constexpr uint32_t kDisabledCaption = 0xFF808080u;
constexpr int32_t kChurchPicture = 31062;
constexpr int32_t kDecoratedChurch = 31063;
constexpr int32_t kRowSpacing = 20;
constexpr int32_t kLineSpacing = 20;
constexpr int32_t kTextFont = 1;

// The rows: grain, meat, fish, beer and wine.
constexpr int kRowGoods[kChurchFoodRows] = {GOOD_GRAIN, GOOD_MEAT, GOOD_FISH, GOOD_BEER, GOOD_WINE};
// The names, kRowGoods and the enum below share one row order. The feeding command picks its lots
// by that enum, so reordering one means reordering all three.
const char* const kRowNames[kChurchFoodRows] = {"grain", "meat", "fish", "beer", "wine"};
enum { kGrain, kMeat, kFish, kBeer, kWine };

// Indexed by page number. Entry 0 belongs to the empty page, for which Draw puts up no banner.
const char* const kBanners[4] = {"", "Feeding the poor", "Donations for redecorating the church",
                                 "Extension of the church"};

// Reads the box's text as a number held within 0 and maximum: "250" with a maximum of 100 gives
// 100. A negative maximum is raised to 0 first, because std::clamp needs its lower bound not to
// exceed the upper one.
int32_t BoxNumber(const CViperTextBox& box, int32_t maximum) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(ReadLeadingNumber(box.GetText()), 0, std::max(maximum, 0)));
}

const CPackedTexture* LotSign(int good) {
    return g_GoodIsBarrel[good] ? g_BarrelSignTexture : g_LoadSignTexture;
}

// Falls back to 16 pixels when there is no sign or its first frame can't be had, so the row layout
// still has a width to work with.
int32_t SignWidth(const CPackedTexture* sign) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    return sign && sign->GetFrame(0, &image, &rect) ? rect.width : 16;
}

Point3 PosOf(const CDrawable& drawable) {
    Point3 position{};
    drawable.GetPosition(&position);
    return position;
}

// Gives null when the local player isn't a trader. Callers have to test for that and count the
// money as 0.
CTrader* LocalTraderRecord() {
    return IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(static_cast<uint16_t>(LocalPlayer())) : nullptr;
}

}  // namespace

// Grades a gift by its value per beggar: 9 gives 0, 10 to 50 give 1, and 51 gives 2. PageLines
// picks the thank-you text from the result.
int ChurchFeedingThanks(int32_t valuePerBeggar) {
    if (valuePerBeggar < 10)
        return 0;
    return valuePerBeggar <= 50 ? 1 : 2;
}

// The target is tested before the fixed steps, so 800 coins against a target of 500 give 3 and not
// 0. A target of 0 or less never counts as reached. Otherwise 999 gives 0, 1000 to 5000 give 1,
// and 5001 gives 2.
int ChurchExtensionReaction(int32_t amount, int32_t target) {
    if (target > 0 && amount >= target)
        return 3;
    if (amount < 1000)
        return 0;
    return amount <= 5000 ? 1 : 2;
}

CChurchParchment::CChurchParchment() : CBuildingWindow("CChurchParchment") {
    m_close.SetVisible(false);
    m_action.SetVisible(false);
    ShowRows(false);
    ShowAmount(false);
}

CChurchParchment::~CChurchParchment() = default;

std::string CChurchParchment::GetClassName() const { return "CChurchParchment"; }

bool CChurchParchment::SaveToIni(const char*, int32_t) { return false; }

bool CChurchParchment::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    if (!file)
        return false;
    // The texture list is loaded once, however often the layout is read. The file name is kept
    // because ReleaseControls has to release the list under the same name.
    if (!m_listLoaded) {
        m_listLoaded = g_TextureRegistry.LoadList(file, kBuildingWindowList);
        m_listFile = file;
    }
    const std::string position = ReadLayoutString(kSection, "Bestaet2DPos", "", file);
    // If the entry is missing, the text is empty and sscanf leaves m_actionPos as it was.
    std::sscanf(position.c_str(), "%d %d %d", &m_actionPos[0], &m_actionPos[1], &m_actionPos[2]);
    m_pastorId = g_IniCache.GetInt(kSection, "PastorTexID", 0, file);

    m_close.LoadFromIni(kButtonsIni, kCloseButton);
    m_action.LoadFromIni(kButtonsIni, kActionButton);
    m_action.SetText("Deliver donation");
    m_action.SetTextColours(m_action.GetTextColour(), m_action.GetHighlightColour(), kDisabledCaption);
    for (int row = 0; row < kChurchFoodRows; ++row) {
        m_stockBox[row].LoadFromIni(file, kRowBox);
        m_donation[row].LoadFromIni(file, kRowBox);
        // The box receives the address of its slot in m_donationValues, so the array has to stay
        // in place for as long as the box is bound.
        m_donation[row].BindValue(&m_donationValues[row]);
        m_more[row].LoadFromIni(kButtonsIni, kRowButton);
        m_less[row].LoadFromIni(kButtonsIni, kRowButton);
        m_more[row].SetText(">");
        m_less[row].SetText("<");
        m_more[row].SetType(kButtonPermanent);
        m_less[row].SetType(kButtonPermanent);
    }
    m_amount.LoadFromIni(file, kAmountBoxSection);
    m_amount.BindValue(&m_amountValue);
    m_minus.LoadFromIni(kButtonsIni, kStepButton);
    m_plus.LoadFromIni(kButtonsIni, kStepButton);
    m_minus.SetText("-");
    m_plus.SetText("+");
    m_minus.SetType(kButtonPermanent);
    m_plus.SetType(kButtonPermanent);
    // Everything is hidden once more after loading, so that nothing shows until Open and SetPage
    // decide what belongs on the page.
    m_close.SetVisible(false);
    m_action.SetVisible(false);
    ShowRows(false);
    ShowAmount(false);
    return true;
}

// ---- controls ----

void CChurchParchment::AddControls() {
    // Keeps a repeated Open from adding the same controls to the screen twice. RemoveControls
    // clears the flag again.
    if (m_controlsAdded)
        return;
    AddToTopScreen(&m_close);
    AddToTopScreen(&m_action);
    for (int row = 0; row < kChurchFoodRows; ++row) {
        AddToTopScreen(&m_stockBox[row]);
        AddToTopScreen(&m_less[row]);
        AddToTopScreen(&m_more[row]);
        AddToTopScreen(&m_donation[row]);
    }
    AddToTopScreen(&m_amount);
    AddToTopScreen(&m_minus);
    AddToTopScreen(&m_plus);
    m_controlsAdded = true;
}

void CChurchParchment::RemoveControls() {
    RemoveFromTopScreen(&m_close);
    RemoveFromTopScreen(&m_action);
    for (int row = 0; row < kChurchFoodRows; ++row) {
        RemoveFromTopScreen(&m_stockBox[row]);
        RemoveFromTopScreen(&m_less[row]);
        RemoveFromTopScreen(&m_more[row]);
        RemoveFromTopScreen(&m_donation[row]);
    }
    RemoveFromTopScreen(&m_amount);
    RemoveFromTopScreen(&m_minus);
    RemoveFromTopScreen(&m_plus);
    m_controlsAdded = false;
}

// Only the donation boxes are enabled here along with being shown. The arrow buttons get their
// enabled state from TickFeeding, which knows whether a row can still go up or down.
void CChurchParchment::ShowRows(bool shown) {
    for (int row = 0; row < kChurchFoodRows; ++row) {
        m_stockBox[row].SetVisible(shown);
        m_donation[row].SetVisible(shown);
        m_donation[row].SetEnabled(shown);
        m_more[row].SetVisible(shown);
        m_less[row].SetVisible(shown);
    }
}

void CChurchParchment::ShowAmount(bool shown) {
    m_amount.SetVisible(shown);
    m_amount.SetEnabled(shown);
    m_minus.SetVisible(shown);
    m_plus.SetVisible(shown);
}

// Marks the whole window for redrawing. The texts and pictures painted by Draw depend on the page
// state, so a change to that state needs this call to become visible.
void CChurchParchment::Changed() { g_ScreenList.AddDirtyRect(ScreenRect()); }

// Counts the whole lots the local trader can give in this town, from the office and the ships
// lying there. Units are added up before dividing, so remainders combine: with 10 units to a lot,
// 25 in the office and 17 aboard make 4 lots, not 2 + 1. Negative stocks count as 0, and the sum
// is kept in 64 bits and capped on return.
int32_t CChurchParchment::StockOf(int row) const {
    const CTrader* me =
        IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(static_cast<uint16_t>(LocalPlayer())) : nullptr;
    if (!me || m_town < 0 || m_town >= kTownCount)
        return 0;
    const int good = kRowGoods[row];
    int64_t units = 0;
    if (const CKontor* office =
            g_World.FindKontor(static_cast<uint16_t>(LocalPlayer()), static_cast<uint16_t>(m_town), false))
        units += std::max(office->m_goods.m_stock[good], 0);
    for (uint16_t s : TraderShips(*me)) {
        const CShip& ship = g_Fleet.m_ships[s];
        // A ship on an automatic route is left out even while it is in town, so its cargo is not
        // offered for donation.
        if (ship.m_currentTown == m_town && (ship.m_flags & SHIP_AUTO_ROUTE) == 0)
            units += std::max(ship.m_cargo[good], 0);
    }
    return static_cast<int32_t>(std::min<int64_t>(units / GoodUnitSize(good), INT32_MAX));
}

int32_t CChurchParchment::Amount() const { return BoxNumber(m_amount, m_amount.GetMaximum()); }

// ---- opening and closing ----

void CChurchParchment::Open() {
    AddToTopScreen(this);
    Point3 viewPos{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    // The window is centred on the town view, or on the whole screen if there is no such view.
    // With a view starting at 200 and 800 wide, a window 500 wide goes to 200 + 150 = 350.
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewPos);
        townView->GetSize(&view);
    }
    SetPosition(viewPos.x + (view.x - m_size.x) / 2, viewPos.y + (view.y - m_size.y) / 2, kDepth);
    CParchmentBase::Open();
    AddControls();
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;
    m_close.SetPosition(x + w - m_close.GetWidth() - 3, y + h - m_close.GetHeight() - 3, kDepth + 1);
    m_close.SetVisible(true);
    m_action.SetPosition(x + m_actionPos[0], y + m_actionPos[1], kDepth + 1);
    m_action.SetVisible(false);
    const uint8_t town = ShownTown();
    // An out-of-range town becomes 0, which keeps later g_Towns[m_town] accesses within the array.
    // This has to come before the row loop, since StockOf reads m_town.
    m_town = town < kTownCount ? town : 0;

    // The rows on the window's centre line: the stock and its lot sign left of it, the buttons
    // and the donation right of it.
    const int32_t centre = x + w / 2;
    // The rows begin three fifths down the window: with a height of 500 they start at y + 300 and
    // the fifth lies at y + 380. Draw uses the same value for labels and signs.
    m_rowsTop = y + 3 * h / 5;
    for (int row = 0; row < kChurchFoodRows; ++row) {
        const int32_t ry = m_rowsTop + kRowSpacing * row;
        const int32_t sign = SignWidth(LotSign(kRowGoods[row]));
        // Leaves room for the sign and a 2 pixel gap. With the centre at 400, a sign 16 wide and a
        // box 40 wide, the box starts at 342 and Draw puts the sign at 384, ending exactly at the
        // centre.
        m_stockBox[row].SetPosition(centre - sign - 2 - m_stockBox[row].GetWidth(), ry, kDepth + 1);
        m_less[row].SetPosition(centre + 10, ry + 2, kDepth + 1);
        m_more[row].SetPosition(centre + 10 + m_less[row].GetWidth(), ry + 2, kDepth + 1);
        m_donation[row].SetPosition(centre + 20 + m_less[row].GetWidth() + m_more[row].GetWidth(), ry,
                                    kDepth + 1);
        m_stockBox[row].SetText("0");
        m_donation[row].SetMaximum(kChurchMaxLots);
        m_donation[row].SetValue(0);
        // A donation never passes the stores nor what the feeding command carries.
        m_stock[row] = StockOf(row);
        m_donation[row].SetMaximum(std::min(m_stock[row], kChurchMaxLots));
    }
    ShowRows(false);

    const CTrader* me = LocalTraderRecord();
    const int32_t money = me ? static_cast<int32_t>(me->m_money) : 0;
    m_amount.SetPosition(x + (w - m_amount.GetWidth()) / 2, y + 2 * h / 3, kDepth + 1);
    // A trader in debt gets a maximum of 0, so no amount can be entered.
    m_amount.SetMaximum(std::clamp(money, 0, kChurchMaxCoins));
    m_minus.SetPosition(PosOf(m_amount).x - 2 - m_minus.GetWidth(), y + 2 * h / 3, kDepth + 1);
    m_plus.SetPosition(PosOf(m_amount).x + m_amount.GetWidth() + 21, y + 2 * h / 3, kDepth + 1);
    ShowAmount(false);
    // Each opening starts without a remembered amount or a running answer animation, and stays on
    // the empty page until SetPage is called.
    m_lastDecoration = 0;
    m_animating = false;
    m_animationFrame = 0;
    m_page = PAGE_NONE;
    SetVisible(true);
    Changed();
}

void CChurchParchment::Close() {
    if (IsOpen())
        CParchmentBase::Close();
    RemoveFromTopScreen(this);
    RemoveControls();
    // The results are dropped on purpose: the calls use up clicks still waiting, which would
    // otherwise act at the next opening.
    m_close.WasClicked();
    m_action.WasClicked();
    m_minus.WasClicked();
    m_plus.WasClicked();
    for (int row = 0; row < kChurchFoodRows; ++row) {
        m_more[row].WasClicked();
        m_less[row].WasClicked();
        if (m_donation[row].IsActive())
            m_donation[row].Deactivate();
    }
    // A box that is still being edited is released here, so that no field of a closed window stays
    // active.
    if (m_amount.IsActive())
        m_amount.Deactivate();
    SetVisible(false);
    m_page = PAGE_CLOSED;
    // The side page is closed along with the parchment, but only while it is opening or open. In
    // any other state it is left alone, so a close already under way isn't started again.
    if (g_ChurchPage) {
        const int32_t state = g_ChurchPage->GetMenuState();
        if (state == kMenuOpening || state == kMenuOpen)
            CMenuBase::SwitchTo(nullptr, 0);
    }
}

// The window is closed first, which takes the controls off the screen before they are reset.
// Clearing m_listLoaded at the end lets a later LoadFromIni load the textures again.
void CChurchParchment::ReleaseControls() {
    if (IsVisible())
        Close();
    m_close.Reset();
    m_action.Reset();
    for (int row = 0; row < kChurchFoodRows; ++row) {
        m_stockBox[row].Reset();
        m_donation[row].Reset();
        m_more[row].Reset();
        m_less[row].Reset();
    }
    m_amount.Reset();
    m_minus.Reset();
    m_plus.Reset();
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kBuildingWindowList);
    m_listLoaded = false;
}

// Takes the window's rectangle out of the clip region, so that drawing done under that clip leaves
// the parchment untouched.
void CChurchParchment::ExcludeFromClip() {
    if (!IsVisible())
        return;
    const DodRect rect = ScreenRect();
    dod_SubClipRect_4i(rect.left, rect.top, rect.right, rect.bottom);
}

void CChurchParchment::InvalidateRect(const DodRect&) {}

// ---- pages ----

void CChurchParchment::SetPage(int page) {
    // A number outside the range leads to the empty page. The two answer pages are not requested
    // here: the tick methods set them directly after a gift.
    m_page = page >= PAGE_NONE && page <= PAGE_EXTENSION ? page : PAGE_NONE;
    m_close.SetVisible(true);
    // The level is read once per page change, so the picture and the animation pair stay matched
    // while a page is shown, even if the town's level rises meanwhile.
    m_level = static_cast<uint8_t>(g_Towns[m_town].m_church.GetDonationLevel());
    ShowRows(false);
    ShowAmount(false);
    m_action.SetVisible(false);
    switch (m_page) {
    case PAGE_NONE: m_action.SetEnabled(false); break;
    case PAGE_FEEDING:
        ShowRows(true);
        m_action.SetVisible(true);
        break;
    case PAGE_DECORATION:
        m_action.SetVisible(true);
        ShowAmount(true);
        // Puts back the amount last entered here, so a look at another page doesn't lose it. The
        // extension page starts from 0 instead.
        m_amount.SetValue(m_lastDecoration);
        break;
    case PAGE_EXTENSION:
        m_action.SetVisible(true);
        ShowAmount(true);
        m_amount.SetValue(0);
        m_progress = g_Towns[m_town].m_church.GetStageProgress();
        break;
    default: break;
    }
    // Animation 8 goes with the picture used above level 4, and 6 with the ordinary one.
    if (g_BuildingAnimations)
        g_BuildingAnimations->Start(m_level > 4 ? 8 : 6, this);
    Changed();
}

void CChurchParchment::Tick() {
    CDrawable::Tick();
    const CTrader* me = LocalTraderRecord();
    const int32_t money = me ? static_cast<int32_t>(me->m_money) : 0;
    // The limit follows the trader's money on every tick, before the page handler runs. TickAmount
    // then lowers it to kChurchMaxCoins where needed.
    m_amount.SetMaximum(std::max(money, 0));
    switch (m_page) {
    case PAGE_FEEDING: TickFeeding(); break;
    case PAGE_DECORATION: TickDecoration(); break;
    case PAGE_EXTENSION: TickExtension(); break;
    default: break;
    }
    TickAnimations();
    for (int n = 0; n <= 4; ++n)
        if (m_level > n)
            PageLinks().panel->StartAnimation(n, 0);
    // Tested last, so a gift confirmed in the same tick is still sent before the window closes.
    if (m_close.WasClicked())
        Close();
}

// Plays the looping animation, or the single-run one after a gift. At detail level 0, or with no
// page shown, nothing advances.
void CChurchParchment::TickAnimations() {
    if (g_GameSettings.m_detailLevel == 0 || m_page <= PAGE_NONE || !g_BuildingAnimations)
        return;
    CBuildingAnimations& animations = *g_BuildingAnimations;
    const int32_t loop = m_level > 4 ? 8 : 6;
    const int32_t once = m_level > 4 ? 9 : 7;
    if (m_animating) {
        // The first tick only starts the run, and later ones advance and count it. With 10 frames,
        // the counter reaches 9 after nine advances, 9 + 1 meets the frame count and the run ends.
        // The next tick finds this animation still current and goes back to the loop.
        if (animations.GetCurrentAnimation() != once && m_animationFrame == 0) {
            animations.Start(once, this);
        } else {
            animations.Advance(once, 0, 0);
            ++m_animationFrame;
        }
        if (m_animationFrame + 1 >= animations.GetFrames(once)) {
            m_animating = false;
            m_animationFrame = 0;
        }
    } else if (animations.GetCurrentAnimation() == once) {
        animations.Start(loop, this);
    } else {
        animations.Advance(loop, 0, 1);
    }
}

// Brings each row in line with the present stock, applies the arrow buttons and prices the whole
// gift, then sends it if the action button was clicked.
void CChurchParchment::TickFeeding() {
    int64_t value = 0;
    for (int row = 0; row < kChurchFoodRows; ++row) {
        const int32_t stock = StockOf(row);
        CNumberEditBox& box = m_donation[row];
        // Stock can change while the page is open, for instance when a ship leaves. If it falls
        // from 8 lots to 5, a donation of 7 is cut to 5.
        if (stock != m_stock[row]) {
            m_stock[row] = stock;
            box.SetMaximum(std::min(stock, kChurchMaxLots));
            // The text is read without the new maximum here. Clamping it first would hide the very
            // excess this test looks for.
            if (BoxNumber(box, INT32_MAX) > box.GetMaximum())
                box.SetValue(box.GetMaximum());
            Changed();
        }
        int32_t donation = BoxNumber(box, box.GetMaximum());
        int32_t left = m_stock[row] - donation;
        if (left < 0) {
            donation = m_stock[row];
            box.SetValue(donation);
            left = 0;
        }
        // The click is queried before the limit, so a click on a row that can't go higher is used
        // up and not kept for later.
        if (m_more[row].WasClicked() && left > 0)
            box.SetValue(++donation);
        if (m_less[row].WasClicked() && donation > 0)
            box.SetValue(--donation);
        // Worked out again because the arrows may have changed the donation. The stock box shows
        // what would remain, not what is owned.
        left = m_stock[row] - donation;
        const std::string shown = std::to_string(std::max(left, 0));
        if (m_stockBox[row].GetText() != shown)
            m_stockBox[row].SetText(shown);
        m_more[row].SetEnabled(donation != box.GetMaximum());
        m_less[row].SetEnabled(donation != 0);
        const int good = kRowGoods[row];
        // The price table is asked in units, so lots are multiplied by the lot size first. Rows
        // without a donation add nothing.
        if (donation > 0)
            value += g_PriceTable.GetSaleRevenue(good, m_town, donation * GoodUnitSize(good));
    }
    const int32_t total = static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
    m_action.SetEnabled(total != 0);
    const int32_t beggars = g_Towns[m_town].m_citizens[3];
    // Whole-number division: goods worth 1200 for 100 beggars give 12, which earns the middle
    // thanks. With no beggars the total itself is used, avoiding a division by zero. The value
    // stays as it is on the answer page, because this method no longer runs there.
    m_valuePerBeggar = beggars > 0 ? total / beggars : total;

    if (!m_action.WasClicked())
        return;
    uint32_t lots[kChurchFoodRows];
    for (int row = 0; row < kChurchFoodRows; ++row)
        lots[row] = static_cast<uint32_t>(BoxNumber(m_donation[row], kChurchMaxLots));
    // The lots were copied out above because the boxes are set to 0 further down. Changing the
    // page now also keeps the next tick from sending the gift twice.
    m_page = PAGE_FEEDING_ANSWER;
    m_action.SetVisible(false);
    Changed();
    if (g_ChurchPage)
        g_ChurchPage->ClearSelection();
    GameCommand cmd;
    cmd.type = CMD_FEED_THE_POOR;
    cmd.p1 = (LocalPlayer() & 0xFFFFu) | (static_cast<uint32_t>(m_town) << 16);
    // Two counts share each word, the first in the low 16 bits and the second in the high 16, so
    // each has to fit in 16 bits. With 3 lots of grain and 2 of beer this gives 3 + 2 * 65536 =
    // 131075.
    cmd.p2 = lots[kGrain] | (lots[kBeer] << 16);
    cmd.p3 = lots[kFish] | (lots[kMeat] << 16);
    cmd.p4 = lots[kWine];
    static_cast<void>(g_GameSession.PostCommand(cmd));
    ShowRows(false);
    for (CNumberEditBox& box : m_donation)
        box.SetValue(0);
    m_animating = true;
}

// Shared by the decoration and extension pages. It corrects the typed amount, applies the step
// buttons and sets which buttons are enabled.
void CChurchParchment::TickAmount() {
    if (m_amount.GetMaximum() > kChurchMaxCoins)
        m_amount.SetMaximum(kChurchMaxCoins);
    // The raw number is compared, since Amount() already clamps and would not reveal that the
    // visible text needs correcting.
    const int64_t typed = ReadLeadingNumber(m_amount.GetText());
    if (typed > m_amount.GetMaximum())
        m_amount.SetValue(m_amount.GetMaximum());
    else if (typed < 0)
        m_amount.SetValue(0);
    // The local copy follows both step buttons, so the enabled states below match the new amount
    // in the same tick.
    int32_t amount = Amount();
    if (m_minus.WasClicked())
        m_amount.SetValue(amount = std::max(amount - kChurchStep, 0));
    if (m_plus.WasClicked())
        m_amount.SetValue(amount = std::min(amount + kChurchStep, m_amount.GetMaximum()));
    m_action.SetEnabled(amount >= 1);
    m_minus.SetEnabled(amount != 0);
    m_plus.SetEnabled(amount < m_amount.GetMaximum());
}

void CChurchParchment::TickDecoration() {
    TickAmount();
    if (m_action.WasClicked()) {
        // Read before the page changes and before the box is cleared, since the command further
        // down needs the amount as confirmed.
        const int32_t amount = Amount();
        Changed();
        if (g_ChurchPage) {
            g_ChurchPage->ClearSelection();
            g_ChurchPage->ShowPrayer();
        } else {
            SetPage(PAGE_NONE);
        }
        GameCommand cmd;
        cmd.type = CMD_DONATE_TO_CHURCH;
        cmd.p1 = LocalPlayer();
        cmd.p2 = static_cast<uint32_t>(m_town);
        cmd.p3 = static_cast<uint32_t>(amount);
        static_cast<void>(g_GameSession.PostCommand(cmd));
        m_amount.SetValue(0);
        m_lastDecoration = 0;
        return;
    }
    // Saved on every tick without a gift, so that SetPage can restore it. After a gift it stays 0.
    m_lastDecoration = Amount();
}

void CChurchParchment::TickExtension() {
    const CChurchProject& church = g_Towns[m_town].m_church;
    const int progress = church.GetStageProgress();
    // Progress can change while the page is open, and the text depends on it, so a new value
    // forces a redraw.
    if (progress != m_progress) {
        m_progress = progress;
        Changed();
    }
    // Money is taken only at progress 0 to 2. From 3 on, the amount controls and the action button
    // vanish and only the text remains.
    const bool open = m_progress <= 2;
    ShowAmount(open);
    m_action.SetVisible(open);
    if (!open)
        return;
    TickAmount();
    if (!m_action.WasClicked())
        return;
    const int32_t amount = Amount();
    Changed();
    // Leaving the extension page stops this handler from running again, so one click sends one
    // payment.
    m_page = PAGE_EXTENSION_ANSWER;
    ShowAmount(false);
    m_action.SetVisible(false);
    GameCommand cmd;
    cmd.type = CMD_PAY_CHURCH_STAGE;
    cmd.p1 = LocalPlayer();
    cmd.p2 = static_cast<uint32_t>(m_town);
    cmd.p3 = static_cast<uint32_t>(amount);
    static_cast<void>(g_GameSession.PostCommand(cmd));
    if (g_ChurchPage)
        g_ChurchPage->ClearSelection();
    m_animating = true;
    // The reaction is fixed at this moment, so the answer keeps its wording even if the stage
    // moves on afterwards.
    m_reaction =
        static_cast<uint8_t>(ChurchExtensionReaction(amount, CChurchProject::GetStageTarget(church.m_stage)));
}

// ---- drawing ----

std::vector<std::string> CChurchParchment::PageLines() const {
    // The feeding answer is graded from the stored value per beggar and the extension answer from
    // the stored reaction. Pages without a text return an empty list, for which Draw prints no
    // lines.
    switch (m_page) {
    case PAGE_FEEDING:
        return {"The beggars in our town are hungry and thirsty.", "Donate goods so that we can organize",
                "food for the poor people."};
    case PAGE_FEEDING_ANSWER:
        switch (ChurchFeedingThanks(m_valuePerBeggar)) {
        case 0: return {"The beggars of this town will", "be grateful to you for your donations."};
        case 1:
            return {"The beggars of this town will", "thank you very much for the generous donation and",
                    "be able to enjoy your donation for a long time."};
        default:
            return {"An extremely generous donation!", "Beggars from everywhere will come to the town",
                    "in order to profit from your donation."};
        }
    case PAGE_DECORATION:
        return {"Our church needs new jewellery so that she will",
                "be prettier. How many gold pieces would you like to donate?"};
    case PAGE_EXTENSION: {
        const char* const first = "We are planning to extend our church, so that it will";
        const char* const second = " be even larger and more beautiful.";
        switch (m_progress) {
        case 0: return {first, second, "We need a lot more donatees, so that the", "extension can start."};
        case 1: return {first, second, "We have already received a lot of donations."};
        case 2:
            return {first, second, "We have already got the largest part of",
                    "the required donations together."};
        case 3: return {"We have got the required sum and", "will begin with extension shortly."};
        case 4: return {"We are not currently planning any further extensions."};
        default: return {"We are not planning any further extension of our church."};
        }
    }
    case PAGE_EXTENSION_ANSWER:
        switch (m_reaction) {
        case 0: return {"Thank you for your donation."};
        case 1: return {"Many thanks for your generous donation."};
        case 2:
            return {"Many thanks for your extremely generous donation.",
                    "The citizen of this town are enthusiastic."};
        default:
            return {"Extremely generous! We can now start immediately", "with the extension of our church."};
        }
    default: return {};
    }
}

void CChurchParchment::Draw(intptr_t target, Point3) {
    if (!IsVisible())
        return;
    // The old render target and colour are restored at the end. The only early return comes before
    // this point, so an added return further down would have to restore them too.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;
    if (m_page > PAGE_NONE) {
        const CPackedTexture* church =
            g_TextureRegistry.Find(m_level > 4 ? kDecoratedChurch : kChurchPicture);
        CMemoryTexture* image = nullptr;
        TexRect rect{};
        // The picture is centred by its own frame width and left out if the texture or its frame
        // isn't available.
        if (church && church->GetFrame(0, &image, &rect))
            DrawPicture(target, church, x + (w - rect.width) / 2, y + 55);
        if (g_BuildingAnimations) {
            g_BuildingAnimations->Update();
            g_BuildingAnimations->Draw(*this);
        }
    }
    // The answer pages keep the banner of the page they came from. The range test below protects
    // kBanners, which has just four entries.
    const int32_t banner = m_page == PAGE_FEEDING_ANSWER     ? PAGE_FEEDING
                           : m_page == PAGE_EXTENSION_ANSWER ? PAGE_EXTENSION
                                                             : m_page;
    if (banner > PAGE_NONE && banner <= PAGE_EXTENSION)
        m_text.DrawTitleBanner(kBanners[banner], *this);
    const std::vector<std::string> lines = PageLines();
    const bool centred = m_page == PAGE_EXTENSION_ANSWER;
    // The extension answer is centred on the window's middle: two lines take 40 pixels and so
    // start 20 above it. Other texts always start 30 above the middle, whatever their length.
    int32_t ly = centred ? y + h / 2 - static_cast<int32_t>(lines.size()) * kLineSpacing / 2 : y + h / 2 - 30;
    for (const std::string& line : lines) {
        if (centred)
            DrawTextIn(target, kTextFont, x + w / 2, ly, line.c_str(), kAlignCentre, kBlack);
        else
            DrawTextIn(target, kTextFont, x + 70, ly, line.c_str(), kAlignLeft, kBlack);
        ly += kLineSpacing;
    }
    if (m_page == PAGE_EXTENSION && m_progress <= 2)
        // Centred: the question is wider than the room right of the page's text column.
        DrawTextIn(target, kTextFont, x + w / 2, y + 2 * h / 3 - 26,
                   "How much would you like to donate for the extension?", kAlignCentre, kBlack);
    // Matches the cases in which the amount box is visible, so the currency sign never stands
    // beside a hidden box.
    if ((m_page == PAGE_DECORATION) || (m_page == PAGE_EXTENSION && m_progress <= 2)) {
        const Point3 box = PosOf(m_amount);
        DrawPicture(target, g_CurrencySignTexture, box.x + m_amount.GetWidth() + 2, box.y + 2);
    }
    if (m_page == PAGE_FEEDING) {
        // The headings take the place of a row just above the first one, and the two over the
        // boxes are centred on the boxes of row 0.
        const int32_t heads = m_rowsTop - kRowSpacing;
        DrawTextIn(target, kTextFont, x + 70, heads, "Good", kAlignLeft, kBlack);
        const Point3 stock = PosOf(m_stockBox[0]);
        const Point3 donation = PosOf(m_donation[0]);
        DrawTextIn(target, kTextFont, stock.x + m_stockBox[0].GetWidth() / 2, heads, "Warehouse",
                   kAlignCentre, kBlack);
        DrawTextIn(target, kTextFont, donation.x + m_donation[0].GetWidth() / 2, heads, "Donation",
                   kAlignCentre, kBlack);
        for (int row = 0; row < kChurchFoodRows; ++row) {
            // Has to follow the same formula as Open, or the names and signs would drift away from
            // their boxes.
            const int32_t ry = m_rowsTop + kRowSpacing * row;
            DrawTextIn(target, kTextFont, x + 70, ry + 2, kRowNames[row], kAlignLeft, kBlack);
            const CPackedTexture* sign = LotSign(kRowGoods[row]);
            DrawPicture(target, sign, PosOf(m_stockBox[row]).x + m_stockBox[row].GetWidth() + 2, ry + 2);
            DrawPicture(target, sign, PosOf(m_donation[row]).x + m_donation[row].GetWidth() + 2, ry + 2);
        }
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
