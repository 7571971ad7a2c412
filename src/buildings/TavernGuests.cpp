// The tavern window's trading guests: the burglar, the weapons dealer, the surplus seller and the
// supply contract.
#include "buildings/TavernParchment.h"
#include "buildings/TavernParchmentShared.h"

#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/MenuBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "common/Goods.h"
#include "common/Random.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "gamescreen/AnimationPanel.h"
#include "gamescreen/BuildingAnimations.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <algorithm>
#include <cstdio>

using namespace infopage;
using namespace tavern;

// ---- the burglar ----

int32_t CTavernParchment::BurglaryPrice(int32_t companyValue) {
    // A negative value pays the base price, which also keeps the formula below from reaching zero
    // or less.
    if (companyValue < 0)
        return 500;
    // The price rises by 500 for each full 10000 of company value: 25000 gives (2 + 1) * 500 =
    // 1500. The cap is reached at a value of 1290000.
    return std::min<int32_t>((companyValue / 10000 + 1) * 500, 65000);
}

namespace {
// Folds only the letters A to Z; other bytes stay as they are. A null text becomes an empty
// string, so names that are not set can still be compared.
std::string Lower(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}
}  // namespace

// m_rivals and m_rivalPrices run in parallel, and a row number from the list indexes both. Both
// are therefore cleared and filled together.
void CTavernParchment::BuildRivals() {
    m_rivals.clear();
    m_rivalPrices.clear();
    const std::vector<uint16_t> list = g_World.ListRivalKontors(static_cast<uint8_t>(m_town), LocalTrader());
    // The first element is the count and the trader indices follow it. The count is also limited
    // to half of the remaining elements: with 7 elements and a stated count of 5, only 3 are read.
    const size_t count = list.empty() ? 0 : std::min<size_t>(list[0], (list.size() - 1) / 2);
    for (size_t i = 0; i < count; ++i)
        if (list[1 + i] < g_World.GetTraderCount())
            m_rivals.push_back(list[1 + i]);
    // By family name, then first name, without regard to case; equal names keep their order.
    const auto key = [](uint16_t t) {
        // The pointer is used without a null test because the loop above has kept only indices
        // below the trader count.
        const CTrader* trader = g_World.GetTrader(t);
        return std::pair{Lower(trader->m_familyName), Lower(trader->m_firstName)};
    };
    std::stable_sort(m_rivals.begin(), m_rivals.end(),
                     [&](uint16_t a, uint16_t b) { return key(a) < key(b); });
    int32_t widest = 0;
    // Runs after the sort, so each price lands at the same position as its rival.
    for (uint16_t t : m_rivals) {
        const CTrader& rival = *g_World.GetTrader(t);
        m_rivalPrices.push_back(BurglaryPrice(rival.m_companyValue));
        // A home town out of range falls back to town 0, since it indexes both the social ranks
        // and the town names.
        const uint8_t home = rival.m_homeTown < kTownCount ? rival.m_homeTown : 0;
        const char* title = CTrader::GetSocialRankTitle(rival.m_socialRank[home], (rival.m_male & 1) != 0);
        const char* level = CTrader::GetRankLevelText(rival.GetRankLevel());
        // The sentence is built here only to measure its width; it is not stored.
        const std::string row = Format("%s %s %s %s %s from %s.", "The", level ? level : "",
                                       title ? title : "", rival.m_firstName ? rival.m_firstName : "",
                                       rival.m_familyName ? rival.m_familyName : "", GetTownName(home));
        widest = std::max(widest, FontOrFirst(1).GetTextWidth(row.c_str()));
    }
    // Centres the widest row, leaving 30 pixels for the scroll bar when there are more than 6
    // rivals. In a window 400 wide with a widest row of 250, that gives 75 for 4 rivals and 60 for
    // 8.
    m_listLeft = (m_size.x - (widest + (m_rivals.size() > 6 ? 30 : 0))) / 2;
}

void CTavernParchment::TickBurglar() {
    // Each guest's tick starts with this test and stops when the guest has left, so no deal is
    // posted with someone who is no longer there.
    if (GuestGone(g_Towns[m_town].IsBurglarAvailable()))
        return;
    if (m_rivalScroll.Update()) {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        RivalListBand(&left, &top, &right, &bottom);
        ChangedBand(left, top, right, bottom);
    }
    // No selection is -1. The upper bound matters as well, because the row indexes both lists
    // below.
    const bool selected = m_selectedRow >= 0 && m_selectedRow < static_cast<int32_t>(m_rivals.size());
    m_actionButton.SetEnabled(selected);
    if (!m_actionButton.WasClicked() || !selected)
        return;
    const uint16_t rival = m_rivals[static_cast<size_t>(m_selectedRow)];
    const int32_t price = m_rivalPrices[static_cast<size_t>(m_selectedRow)];
    const CTrader* trader = LocalTraderRecord();
    m_chosenRival = rival;
    // Money equal to the price is enough. A missing trader record or a rival index out of range
    // ends in the same refusal as too little money.
    if (!trader || price > static_cast<int32_t>(trader->m_money) || rival >= g_World.GetTraderCount()) {
        // A fraction below 1 picks one of five refusals, 0 to 4.
        m_refusal = static_cast<int32_t>(UiFraction() * 5.0f);
        m_done = false;
    } else {
        GameCommand cmd;
        cmd.type = CMD_HIRE_BURGLAR;
        cmd.p1 = static_cast<uint32_t>(price);
        const uint32_t delay = static_cast<uint32_t>(UiFraction() * 11.0f);
        // The delay, 0 to 10 for a fraction below 1, takes the low half and the town the high
        // half: delay 7 in town 3 gives 0x30007.
        cmd.p2 = delay | static_cast<uint32_t>(m_town) << 16;
        cmd.p3 = static_cast<uint32_t>(LocalTrader()) | static_cast<uint32_t>(rival) << 16;
        PostCommand(cmd);
        m_done = true;
    }
    // The outcome is held in a local and written back after the page change, so the answer page
    // gets it whatever Confirmed does to the field.
    const bool done = m_done;
    Confirmed(PAGE_BURGLAR_ANSWER);
    m_done = done;
}

// Finds where the list can start by laying out both texts and adding their line heights. The list
// begins 10 below the text but no higher than 60 below the middle: with the middle at 300, a text
// of 120 gives 400, while one of 60 stays at 360.
int32_t CTavernParchment::RivalListTop() const {
    const int32_t mid = m_position.y + m_size.y / 2;
    if (m_rivals.empty())
        return mid + 60;
    CTextLayout layout;
    int32_t y = mid - 30;
    for (const std::string& text : {std::string("\\f1_") + kBurglarIntro, std::string(kBurglarQuestion)}) {
        layout.Layout(text.c_str(), kBurglarTextWidth, 0);
        for (int32_t k = 0; k < layout.GetLineCount(); ++k)
            y += layout.GetLine(k).height;
    }
    return std::max(mid + 60, y + 10);
}

void CTavernParchment::PlaceRivalScroll() {
    // At least 1, as the row height serves as a divisor when the mouse position is turned into a
    // row.
    const int32_t rowH = std::max(1, FontOrFirst(1).GetHeight());
    m_listTop = RivalListTop();
    // The bar beside the list as it is drawn.
    const int32_t x = m_position.x + m_size.x - 30, top = m_listTop;
    // The bar is sized from m_rivals, so the list must have been built before this is called.
    const auto count = static_cast<int32_t>(m_rivals.size());
    m_rivalScroll.Reset();
    m_rivalScroll.GetScrollbar().Setup({x, top, x, top + kVisibleRivals * rowH}, count * rowH, rowH,
                                       g_ScreenList.GetTopScreen());
    m_rivalScroll.SetRowCount(count);
    // Shown by the burglar's page only.
    m_rivalScroll.GetScrollbar().SetVisible(false);
}

// The one rectangle used both for hit tests and for redrawing the list. It ends at the last rival
// when there are fewer than kVisibleRivals, so the space below them does not react to the mouse.
void CTavernParchment::RivalListBand(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
    const int32_t rowH = std::max(1, FontOrFirst(1).GetHeight());
    *left = m_position.x + m_listLeft;
    *right = *left + m_size.x - 30;
    *top = GetListTop();
    *bottom = *top + rowH * std::min<int32_t>(static_cast<int32_t>(m_rivals.size()), kVisibleRivals);
}

void CTavernParchment::OnMouse(const Point3& point, int32_t code) {
    CBuildingWindow::OnMouse(point, code);
    if (m_page != PAGE_BURGLAR || m_rivals.empty())
        return;
    const int32_t rowH = std::max(1, FontOrFirst(1).GetHeight());
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    RivalListBand(&left, &top, &right, &bottom);
    const DodRect lower{m_position.x, m_position.y + m_size.y / 2, m_position.x + m_size.x,
                        m_position.y + m_size.y};
    // The edges themselves do not count. Inside, the distance from the top is divided by the row
    // height and the scroll offset added: 35 pixels down with rows of 16 and first row 4 gives 2 +
    // 4 = 6.
    if (point.x > left && point.x < right && point.y > top && point.y < bottom) {
        // The rows follow the scroll bar; the last rows may lie past the list's end.
        const int32_t row = (point.y - top) / rowH + GetFirstRivalRow();
        if (row >= static_cast<int32_t>(m_rivals.size()))
            return;
        // The band is redrawn only when the hovered row changes, not on each mouse movement within
        // a row.
        if (row != m_hoverRow)
            ChangedBand(left, top, right, bottom);
        m_hoverRow = row;
        if (code == kMouseLeftReleased) {
            m_selectedRow = row;
            g_ScreenList.AddDirtyRect(lower);
        }
        return;
    }
    // Runs once on leaving the rows, because m_hoverRow is then -1. The area is widened by 100 and
    // 50 pixels beyond the band.
    if (m_hoverRow >= 0)
        ChangedBand(left, top, right + 100, bottom + 50);
    m_hoverRow = -1;
    // Releasing the button anywhere outside the rows drops the selection, and TickBurglar then
    // disables the action button.
    if (code == kMouseLeftReleased && m_selectedRow >= 0) {
        m_selectedRow = -1;
        g_ScreenList.AddDirtyRect(lower);
    }
}

// ---- the weapons dealer ----

void CTavernParchment::ReadHoldings() {
    // Starts from zeros, so a missing office or ship reads as holding nothing instead of keeping
    // the previous holder's numbers.
    int32_t holdings[4] = {};
    if (m_officeChosen) {
        if (IsTraderOwner(LocalPlayer()))
            if (const CKontor* office =
                    g_World.FindKontor(LocalTrader(), static_cast<uint16_t>(m_town), false))
                for (int k = 0; k < 4; ++k)
                    holdings[k] = office->m_goods.m_stock[GOOD_SWORD + k] / kUnitsPerWeapon;
    } else if (const CShip* ship = SelectedShip()) {
        // Cargo is stored in finer units and rounded down to whole weapons. The four weapons must
        // be consecutive goods beginning with GOOD_SWORD.
        for (int k = 0; k < 4; ++k)
            holdings[k] = ship->m_cargo[GOOD_SWORD + k] / kUnitsPerWeapon;
    }
    std::copy(holdings, holdings + 4, m_holdings);
}

void CTavernParchment::PostWeaponDeal(int k, bool buy) {
    int32_t items = 1;
    if (buy) {
        items = m_quantityMode == 0 ? 1 : m_quantityMode == 1 ? 5 : m_dealerStock[k];
    } else {
        // The holdings are read again for a sale, so the amount follows what the chosen holder has
        // now.
        ReadHoldings();
        // Mode 0 sells one, mode 1 up to five and the last mode everything: with 3 in hand, mode 1
        // sells 3.
        items = m_quantityMode == 0 ? 1 : m_quantityMode == 1 ? std::min(5, m_holdings[k]) : m_holdings[k];
    }
    const int32_t price = buy ? m_askPrice[k] : (m_holdings[k] == 0 ? 0 : m_payPrice[k]);
    // Counts and prices go as computed; nothing negative or empty is posted.
    if (items <= 0 || price < 0)
        return;
    // The office is marked by the ship pool's capacity, one past the last valid ship index, so it
    // cannot be mistaken for a ship.
    const uint32_t holder =
        m_officeChosen ? g_Fleet.GetShipCapacity() : static_cast<uint32_t>(m_selectedShip);
    if (!m_officeChosen && !SelectedShip())
        return;
    GameCommand cmd;
    cmd.type = CMD_BUY_WEAPONS_TAVERN;
    cmd.p1 = static_cast<uint32_t>(price);
    cmd.p2 = static_cast<uint32_t>(items);
    // Packed from the low end as town, trader, weapon and direction, 8 bits apart: town 5, trader
    // 2, weapon 1 and a purchase give 0x01010205.
    cmd.p3 = static_cast<uint32_t>(m_town) | static_cast<uint32_t>(LocalTrader()) << 8 |
             static_cast<uint32_t>(k) << 16 | static_cast<uint32_t>(buy ? 1 : 0) << 24;
    cmd.p4 = holder & 0xFFFF;
    PostCommand(cmd);
}

void CTavernParchment::TickWeapons() {
    if (GuestGone(g_Towns[m_town].IsWeaponsDealerAvailable()))
        return;
    RebuildShips(kShipsForWeapons);
    const bool office = HasOffice();
    const bool anyHolder = !m_ships.empty() || office;
    if (m_ships.empty()) {
        // Without ships the office is the only possible holder, so it is chosen when it exists and
        // both arrows are switched off.
        m_officeChosen = office;
        ShowSelector(office);
        m_prevShip.SetEnabled(false);
        m_nextShip.SetEnabled(false);
    } else {
        if (!m_prevShip.IsVisible())
            Changed();
        ShowSelector(true);
        // Arrows need two places to move between: two ships, or one ship and the office.
        const bool arrows = m_ships.size() > 1 || office;
        m_prevShip.SetEnabled(arrows);
        m_nextShip.SetEnabled(arrows);
        const auto found = std::find(m_ships.begin(), m_ships.end(), static_cast<uint16_t>(m_selectedShip));
        // A selected ship that has dropped out of the list is replaced by the first one. While the
        // office is chosen the ship does not matter and is left alone.
        if (!m_officeChosen && found == m_ships.end())
            m_selectedShip = m_ships.front();
        const bool prev = m_prevShip.WasClicked(), next = m_nextShip.WasClicked();
        // The ring: the ships, then the office.
        if (prev || next) {
            // Searched again because m_selectedShip may just have been replaced. When the office
            // is not chosen the ship is sure to be found, so the branches below can step from it.
            // With ships 4 and 9 and an office, next goes from 4 to 9, to the office and back to
            // 4.
            const auto at = std::find(m_ships.begin(), m_ships.end(), static_cast<uint16_t>(m_selectedShip));
            if (m_officeChosen) {
                m_officeChosen = false;
                m_selectedShip = prev ? m_ships.back() : m_ships.front();
            } else if (prev) {
                if (at == m_ships.begin() && office)
                    m_officeChosen = true;
                else
                    m_selectedShip = at == m_ships.begin() ? m_ships.back() : *(at - 1);
            } else {
                if (at + 1 == m_ships.end() && office)
                    m_officeChosen = true;
                else
                    m_selectedShip = at + 1 == m_ships.end() ? m_ships.front() : *(at + 1);
            }
            const int32_t sy = m_position.y + m_selectorY;
            ChangedBand(m_prevShip.GetX(), sy - 20, m_nextShip.GetX() + 80, m_position.y + m_size.y);
        }
    }
    for (int k = 0; k < 4; ++k) {
        m_buy[k].SetVisible(anyHolder);
        m_sell[k].SetVisible(anyHolder);
    }
    for (CViperButton& button : m_quantity)
        button.SetVisible(anyHolder);
    if (!anyHolder)
        return;
    // The quantity buttons act as one radio group.
    for (int q = 0; q < 3; ++q)
        if (m_quantity[q].WasClicked())
            m_quantityMode = static_cast<uint8_t>(q);
    // Puts all three buttons back in line with the mode, including one whose own check mark
    // changed when it was clicked. Only buttons that differ are touched.
    for (int q = 0; q < 3; ++q)
        if (m_quantity[q].IsChecked() != (q == m_quantityMode))
            m_quantity[q].SetChecked(q == m_quantityMode);

    // Must come before the price query, which is given m_holdings.
    ReadHoldings();
    int32_t stock[4], pay[4], ask[4];
    // The query works on copies, so the old prices remain for the comparison below. They start
    // from the last known values, which an entry the query leaves alone would keep.
    std::copy(m_payPrice, m_payPrice + 4, pay);
    std::copy(m_askPrice, m_askPrice + 4, ask);
    g_Towns[m_town].GetHandWeaponPrices(m_quantityMode, stock, pay, ask, m_holdings);
    for (int k = 0; k < 4; ++k) {
        if (stock[k] != m_dealerStock[k])
            Changed();
        m_dealerStock[k] = stock[k];
        if (ask[k] != m_askPrice[k])
            m_buy[k].SetText(Format("%i", ask[k]));
        m_askPrice[k] = ask[k];
        // With nothing in hand the sell button shows 0, while m_payPrice keeps the town's quote;
        // PostWeaponDeal applies the same rule. The text is compared rather than the price,
        // because it also changes with the holdings.
        const int32_t paying = m_holdings[k] == 0 ? 0 : pay[k];
        if (m_sell[k].GetText() != Format("%i", paying))
            m_sell[k].SetText(Format("%i", paying));
        m_payPrice[k] = pay[k];
    }
    // Clicks are read after the refresh, so a deal is posted at the prices that were just put on
    // the buttons.
    for (int k = 0; k < 4; ++k) {
        if (m_buy[k].WasClicked())
            PostWeaponDeal(k, true);
        if (m_sell[k].WasClicked())
            PostWeaponDeal(k, false);
    }
}

// ---- the surplus seller ----

bool CTavernParchment::HasOffice() const {
    // The owner test comes first, so the office is looked up only for a player who is a trader.
    return IsTraderOwner(LocalPlayer()) &&
           g_World.FindKontor(LocalTrader(), static_cast<uint16_t>(m_town), false);
}

std::vector<uint16_t> CTavernParchment::ListShipsWithRoom(int32_t amount) const {
    std::vector<uint16_t> out;
    if (!IsTraderOwner(LocalPlayer()))
        return out;
    const CTrader& trader = *g_World.GetTrader(LocalTrader());
    const uint16_t pool = g_Fleet.GetShipCapacity();
    for (uint16_t i : g_Fleet.ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner)) {
        const CShip& ship = *g_Fleet.GetShip(i);
        // Only ships in this town with a state of 3 or below are considered.
        if (ship.m_currentTown != m_town || ship.m_state > 3)
            continue;
        int64_t room = 0;
        // A convoy is represented by its leader alone and offers the room of all its members
        // together; the other members are skipped, so it appears once.
        if (ship.m_convoy != kNone16) {
            const CConvoy* convoy = g_Fleet.GetConvoy(ship.m_convoy);
            if (!convoy || convoy->m_leader != i)
                continue;
            bool allMine = true;
            for (uint16_t m : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
                // An index outside the pool ends the walk before it is used to fetch a ship.
                if (m >= pool)
                    break;
                const CShip& member = *g_Fleet.GetShip(m);
                allMine = allMine && member.m_owner == LocalPlayer();
                // A member with negative room counts as 0, so it does not eat into the others:
                // rooms of 50 and -10 give 50.
                room += std::max<int32_t>(0, member.QueryFreeRoom());
            }
            // One member belonging to another player rules out the whole convoy, however much room
            // it has.
            if (!allMine)
                continue;
        } else {
            room = ship.QueryFreeRoom();
        }
        if (room >= amount)
            out.push_back(i);
    }
    return out;
}

void CTavernParchment::PostOffer() {
    // The offer is cleared further down, so a second call for the same offer does nothing.
    if (!m_offer)
        return;
    SurplusOffer offer = *m_offer;
    offer.player = static_cast<uint8_t>(LocalPlayer());
    // This field carries the holder: a ship index, or the pool's capacity for the office, as in
    // the weapons deal.
    offer.spare = m_officeChosen ? g_Fleet.GetShipCapacity() : static_cast<uint16_t>(m_selectedShip);
    // Price and lots go as the town made them; a negative price or no lots is not posted.
    if (offer.price >= 0 && offer.amount >= 1 && offer.good < kTradeGoodsCount) {
        GameCommand cmd;
        cmd.type = CMD_TAVERN_BUY_GOODS;
        cmd.p1 = offer.tick;
        cmd.p2 = static_cast<uint32_t>(offer.price);
        cmd.p3 = static_cast<uint32_t>(offer.amount) | static_cast<uint32_t>(offer.spare) << 16;
        // Buyer, player, good and town lie 8 bits apart from the low end; p3 above holds the
        // amount in its low half and the holder in its high half.
        cmd.p4 = static_cast<uint32_t>(offer.buyer) | static_cast<uint32_t>(offer.player) << 8 |
                 static_cast<uint32_t>(offer.good) << 16 | static_cast<uint32_t>(m_town) << 24;
        PostCommand(cmd);
    }
    // The completed copy outlives the offer, which is cleared even when the checks above kept it
    // from being posted.
    m_postedOffer = offer;
    m_offer.reset();
    // The ship's details are copied now, while the holder is still the chosen one. The office
    // leaves an empty name and type 0.
    const CShip* ship = m_officeChosen ? nullptr : SelectedShip();
    m_convoy = ship && ship->m_convoy != kNone16;
    m_shipName = ship ? ship->m_name : "";
    m_shipType = ship ? static_cast<uint8_t>(ship->Class()) : 0;
}

void CTavernParchment::TickSurplus() {
    if (GuestGone(g_Towns[m_town].IsSurplusBuyerAvailable()))
        return;
    const size_t before = m_ships.size();
    // Only holders with room for the offered amount are listed, so the list can change while the
    // page is open.
    m_ships = ListShipsWithRoom(m_offerAmount);
    if (m_ships.size() != before) {
        Changed();
        if (before == 0 && !m_ships.empty())
            m_selectedShip = m_ships.front();
    }
    const bool office = HasOffice();
    // The selector belongs to the second step: the first click accepts the offer, and a holder is
    // chosen only when there is more than one possibility.
    if (m_accepted) {
        ShowSelector(!m_ships.empty() || office);
        const bool arrows = m_ships.size() > 1 || (m_ships.size() == 1 && office);
        m_prevShip.SetEnabled(arrows);
        m_nextShip.SetEnabled(arrows);
        // The ring: the ships, then the office.
        const bool prev = m_prevShip.WasClicked(), next = m_nextShip.WasClicked();
        if ((prev || next) && !m_ships.empty()) {
            const auto found =
                std::find(m_ships.begin(), m_ships.end(), static_cast<uint16_t>(m_selectedShip));
            // A selected ship that is no longer listed is treated like the office, so the ring
            // restarts at one of its ends and the iterator is not used at end().
            const bool onOffice = m_officeChosen || found == m_ships.end();
            if (prev) {
                if (onOffice) {
                    m_officeChosen = false;
                    m_selectedShip = m_ships.back();
                } else if (found == m_ships.begin() && office) {
                    m_officeChosen = true;
                } else {
                    m_selectedShip = found == m_ships.begin() ? m_ships.back() : *(found - 1);
                }
            } else {
                if (onOffice) {
                    m_officeChosen = false;
                    m_selectedShip = m_ships.front();
                } else if (found + 1 == m_ships.end() && office) {
                    m_officeChosen = true;
                } else {
                    m_selectedShip = found + 1 == m_ships.end() ? m_ships.front() : *(found + 1);
                }
            }
            Changed();
        }
    }
    if (!m_actionButton.WasClicked() || !m_offer)
        return;
    const CTrader* trader = LocalTraderRecord();
    const bool money = trader && static_cast<int32_t>(trader->m_money) >= m_offer->price;
    m_done = false;
    if (!m_accepted) {
        if (money) {
            // Begins with the worst case and corrects it. With m_sent false before the click, an
            // office alone or one ship alone sets it and posts at once; an office and one ship
            // flip it back to false for a choice; several ships clear it; neither leaves
            // m_noCapacity set.
            m_accepted = m_done = m_noCapacity = true;
            if (office) {
                m_officeChosen = m_sent = true;
                m_noCapacity = false;
            }
            if (m_ships.size() > 1) {
                m_sent = m_noCapacity = false;
            } else if (m_ships.size() == 1) {
                // One ship and no office: straight into it; one ship and an office: a choice.
                m_sent = !m_sent;
                m_noCapacity = false;
                if (m_sent)
                    m_officeChosen = false;
            }
            if (m_sent)
                PostOffer();
        }
    } else {
        if (money) {
            m_done = true;
            PostOffer();
        }
        // Set even when the money no longer suffices, so the second click always leads to the
        // answer page, with m_done telling whether the purchase went through.
        m_sent = true;
    }
    Changed();
    m_actionButton.SetText("Load goods");
    // The answer page follows when the goods were posted, when there is no room, or when the money
    // is short. Otherwise the page stays open for choosing the holder.
    if (m_noCapacity || m_sent || !m_done) {
        // These four describe the outcome and are carried across the page change, so the answer
        // page shows this deal.
        const bool flags[4] = {m_done, m_noCapacity, m_convoy, m_officeChosen};
        Confirmed(PAGE_SURPLUS_ANSWER);
        m_done = flags[0];
        m_noCapacity = flags[1];
        m_convoy = flags[2];
        m_officeChosen = flags[3];
    } else {
        ShowSelector(true);
        m_actionButton.SetVisible(true);
    }
}

// ---- the supply contract ----

void CTavernParchment::TickSupply() {
    if (GuestGone(g_Towns[m_town].FindPlayerTavernEvent()))
        return;
    // A good out of range falls back to 0, since it indexes the office's stock and the ships'
    // cargo.
    const uint8_t good = m_supply[1] < kTradeGoodsCount ? m_supply[1] : 0;
    const int32_t unit = GoodUnitSize(good);
    int64_t held = 0;
    if (IsTraderOwner(LocalPlayer())) {
        if (const CKontor* office = g_World.FindKontor(LocalTrader(), static_cast<uint16_t>(m_town), false))
            held += office->m_goods.m_stock[good];
        for (uint16_t i :
             g_Fleet.ShipChain(g_World.GetTrader(LocalTrader())->m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& ship = *g_Fleet.GetShip(i);
            // Cargo counts only for ships lying in this town, and ships on an automatic route are
            // left out.
            if (ship.m_currentTown == m_town && (ship.m_flags & SHIP_AUTO_ROUTE) == 0)
                held += ship.m_cargo[good];
        }
    }
    // Whole trading units, rounded down and capped at kMaxWanted: with a unit of 200, a stock of
    // 950 counts as 4. The sum is kept in 64 bits until the cap has been applied.
    m_supplyHoldings = static_cast<int32_t>(std::min<int64_t>(held / unit, kMaxWanted));
    // The outstanding amount is stored as two bytes, low byte first: 0x2C and 0x01 make 300.
    const int32_t toDeliver = m_supply[8] | m_supply[9] << 8;
    // Limited by both the stock and the order. It is never negative, which the clamp below relies
    // on for a valid range.
    m_supplyMax = std::max(0, std::min(m_supplyHoldings, toDeliver));
    m_amountBox.SetMaximum(m_supplyMax);
    int32_t amount = std::clamp(m_amountBox.GetNumber(), 0, m_supplyMax);
    if (m_plus.WasClicked() && amount < m_supplyMax)
        ++amount;
    if (m_minus.WasClicked() && amount > 0)
        --amount;
    // The box is written only when its number was out of range or a button changed it, so ordinary
    // typing is left undisturbed.
    if (amount != m_amountBox.GetNumber())
        m_amountBox.SetValue(amount);
    // Shows what would stay behind: 12 in hand and 5 chosen leave 7.
    m_remainderBox.SetText(Format("%i", m_supplyHoldings - amount));
    m_actionButton.SetEnabled(amount != 0);
    // An event of 0xFFFF stands for no contract, so nothing is posted for it.
    if (!m_actionButton.WasClicked() || amount == 0 || m_supplyEvent == 0xFFFF)
        return;
    GameCommand cmd;
    cmd.type = CMD_DELIVER_ORDER;
    cmd.p1 = LocalTrader();
    cmd.p3 = m_supplyEvent;
    cmd.p4 = static_cast<uint32_t>(amount);
    PostCommand(cmd);
    // Part deliveries are posted too, but only one that covers the whole outstanding amount counts
    // as done.
    const bool done = amount >= toDeliver;
    // The offer's amount field is reused here to hold the delivered quantity.
    m_offerAmount = amount;
    Confirmed(PAGE_SUPPLY_ANSWER);
    m_done = done;
    // The maximum drops by the delivered amount at once and the box returns to 0, so the same
    // goods are not offered a second time before the next refresh.
    m_supplyMax -= amount;
    m_amountBox.SetValue(0);
}
