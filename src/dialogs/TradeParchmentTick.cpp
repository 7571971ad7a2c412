// The trading window's frame: the buttons and keys that post trades, the hover price and its
// fade, and the refreshers that read the records again when their change flags say so.
#include "dialogs/TradeParchment.h"

#include "2DLib/GameWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/Goods.h"
#include "common/Indexes.h"
#include "common/SessionLink.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "session/GameSession.h"
#include "shell/GameApp.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int32_t kBarrel = kUnitsPerBarrel;
// The ship's change flags the window follows: crew, cargo and armament.
constexpr uint16_t kShipCargoFlags = SHIP_CHANGED_CREW | SHIP_CHANGED_CARGO | SHIP_CHANGED_ARMAMENT;
// The members' flags that change a convoy's figures: crew and cargo.
constexpr uint16_t kMemberCargoFlags = SHIP_CHANGED_CREW | SHIP_CHANGED_CARGO;
// Flag 1 of the convoy's change word, and the cargo and member changes its handlers set.
constexpr uint32_t kConvoyCargoFlags = 0x01 | CONVOY_CHANGED_CARGO | CONVOY_CHANGED_MEMBERS;
// Set in the town word of a ship-weapon transfer from the ship to the office.
constexpr uint32_t kToOfficeBit = 0x80000000u;
// The step takes 15 off the alpha byte alone. From 0xFFFFFFFF, seventeen steps end exactly at
// 0x00FFFFFF, which is kPriceHidden. A step that does not divide 255 would wrap the top byte past
// zero, and the fade loop in Tick would go on.
constexpr uint32_t kFadeStep = 0x0F000000u;
constexpr uint32_t kFadePeriodMs = 15;
// The position of a key is the step number it selects, so the order has to match m_stepButtons.
constexpr uint8_t kStepKeys[3] = {'1', '2', '3'};
// Ships whose state is this or more are not lying in port.
constexpr uint16_t kFirstAwayState = 4;

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

int32_t UnitOf(int32_t good) { return GoodUnitSize(good); }

// A load in units, rounded up to whole barrels.
int32_t RoundUpToBarrel(int64_t units) {
    // Integer ceiling for loads of zero or more: nothing stays 0, one unit over a barrel counts as
    // two barrels.
    return static_cast<int32_t>((units + kBarrel - 1) / kBarrel * kBarrel);
}

// Trade amounts are worked out in 64 bits and pass through here, so a huge product sticks at the
// 32-bit limit instead of wrapping to another sign.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The sign test comes before the cast, as an unset index of -1 would otherwise turn into a huge
// unsigned one.
CShip* LiveShip(int32_t index) { return index >= 0 ? g_Fleet.GetLiveShip(uint32_t(index)) : nullptr; }

CConvoy* LiveConvoy(int32_t index) { return index >= 0 ? g_Fleet.GetLiveConvoy(uint32_t(index)) : nullptr; }

// The ship's load as the window shows it: cargo plus the weapons' weight rounded up to a barrel.
int32_t ShipLoad(const CShip& ship) {
    // Only the weapons' weight is rounded up; the cargo keeps its odd units. Callers divide by the
    // barrel afterwards, so 1.5 barrels of cargo and 0.2 of weapons make 2.5 and show as 2.
    return Clamp32(int64_t{ship.m_cargoLoad} + RoundUpToBarrel(ship.m_extraWeight));
}

int32_t LocalCash() {
    // Without a trader record the cash counts as 0, so UpdateHoverPrice marks any positive cost as
    // too expensive.
    const CTrader* trader = g_World.FindTrader(LocalPlayer());
    return trader ? static_cast<int32_t>(trader->m_money) : 0;
}

std::string Format(const char* format, uint32_t a, uint32_t b, const char* text) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, text);
    return buffer;
}
}  // namespace

// ---- small parts ----

int32_t CTradeParchment::GoodOfRow(int32_t row) const {
    if (row < 0 || row >= kRows)
        return -1;
    // In the weapons mode the result has two meanings. Rows 0 to 3 give goods, taken from the
    // display order right after the trade goods; rows 4 to 9 give a weapon kind, so row 7 gives
    // kind 3. Callers must look at the row to know which number they hold.
    if (m_mode == ShipKontorWeapons) {
        if (row < 4)
            return GoodsDisplayOrder[kTradeGoodsCount + row];
        return row < 10 ? row - 4 : -1;
    }
    return GoodsDisplayOrder[row];
}

int32_t CTradeParchment::StepAmount(int32_t sourceUnits) const {
    // Step 0 asks for one, step 1 for five, step 2 for everything the source has, and the source
    // caps them all. With 3 units in stock the steps give 1, 3 and 3; with an empty source each
    // gives 0, which the handlers do not post.
    const int32_t n = m_step == 0 ? 1 : m_step == 1 ? 5 : sourceUnits;
    return std::min(n, sourceUnits);
}

const CKontor* CTradeParchment::Office() const {
    // The range test must precede the casts below, where a town of -1 would become 65535.
    if (m_townIndex < 0 || m_townIndex >= kTownCount)
        return nullptr;
    return g_World.FindKontor(static_cast<uint16_t>(LocalPlayer()), static_cast<uint16_t>(m_townIndex),
                              false);
}

int32_t CTradeParchment::OfficeCapacity() const {
    const CKontor* office = Office();
    // A missing office counts as 0, so Tick sees the loss of an office as a change of capacity and
    // rebuilds the texts.
    return office ? office->GetFreeStorage() : 0;
}

// The result of the post is dropped and no count of the window is altered. The shown figures move
// only once the refreshers find the records changed.
void CTradeParchment::Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }

// ---- the frame ----

void CTradeParchment::Tick() {
    if (!m_shown)
        return;
    // 1. Input first; a close ends the frame.
    HandleInput();
    if (!m_shown)
        return;

    // 2. The hover price fades out while the mouse is off the buy and sell columns.
    const uint32_t now = FrameClock::Now();
    const bool overPrices = m_hoverColumn == 2 || m_hoverColumn == 3;
    // The signed difference keeps the comparison right when the millisecond clock wraps around.
    // Hovering over a price column stops the fade without touching the colour.
    while ((m_priceColour >> 24) != 0 && !overPrices && static_cast<int32_t>(now - m_nextFadeTick) >= 0) {
        InvalidatePriceArea();
        m_priceColour -= kFadeStep;
        // A delay is carried over by one period at most. Being 4 ms late sets the next step to now
        // + 11 and ends the loop; being 100 ms late sets it to now, which gives one more step and
        // then now + 15. So a long pause costs two steps in a frame, not the whole fade.
        m_nextFadeTick = now - std::min(now - m_nextFadeTick, kFadePeriodMs) + kFadePeriodMs;
    }

    // 3. The cell under the mouse.
    const int32_t oldRow = m_hoverRow;
    const int32_t oldColumn = m_hoverColumn;
    int32_t column = -1;
    int32_t row = -1;
    // Without a top screen both values stay -1 and the hover is cleared.
    if (CScreen* top = g_ScreenList.GetTopScreen()) {
        Point3 mouse{};
        top->GetMousePos(&mouse.x, &mouse.y);
        m_chart.HitTest(mouse, &column, &row);
        // The chart may report a row beyond the loaded ones, which has no buttons. Only the row is
        // dropped; the column stays, and it alone decides whether the price fades.
        if (row >= m_rowCount)
            row = -1;
    }
    SetHoverCell(column, row);
    const bool hoverChanged = oldRow != m_hoverRow || oldColumn != m_hoverColumn;
    // Setting full alpha here restarts the fade: it begins anew from opaque when the mouse leaves
    // the two columns.
    if (IsTownMode() && (m_hoverColumn == 2 || m_hoverColumn == 3) && m_hoverRow >= 0) {
        // Over a price the money shows opaque: frame 1 over the buy, frame 0 over the sell column.
        if (m_priceColour != 0xFFFFFFFFu)
            InvalidatePriceArea();
        m_priceColour = 0xFFFFFFFFu;
        m_moneyFrame = m_hoverColumn == 2 ? 1 : 0;
    }

    // 4. The records again, as far as their flags say they changed.
    bool changed = false;
    // The order matters. Both sides are read first, because the unit prices depend on stock, load
    // and step, and the hover price and texts on the same counts. The town is joined with |=,
    // which does not short-circuit, so its stock is read even when the other side has already
    // changed.
    if (IsTownMode()) {
        if (m_mode == TownShip)
            changed = RefreshShipCargo(m_forceRefresh);
        else if (m_mode == TownConvoy)
            changed = RefreshConvoyCargo(m_forceRefresh);
        else
            changed = RefreshKontorStock();
        changed |= RefreshTownStock();
        if (m_mode == TownKontor) {
            // Free storage has no change flag that is followed here, so it is read each frame and
            // compared with the stored value.
            const int32_t capacity = OfficeCapacity();
            changed |= capacity != m_rightCapacity;
            m_rightCapacity = capacity;
        }
        if (changed)
            UpdateUnitPrices();
        if (changed || hoverChanged || m_forceRefresh)
            UpdateHoverPrice();
        if (changed || m_forceRefresh)
            RebuildInfoTexts();
    } else if (IsOfficeMode()) {
        changed =
            m_mode == ShipKontor ? RefreshShipCargo(m_forceRefresh) : RefreshConvoyCargo(m_forceRefresh);
        changed |= RefreshKontorStock();
        // The room flag depends on the hover cell and on the ship's side only, so it can be set
        // before the office capacity below is read.
        if (changed || hoverChanged || m_forceRefresh)
            UpdateKontorRoomFlag();
        const int32_t capacity = OfficeCapacity();
        changed |= capacity != m_rightCapacity;
        m_rightCapacity = capacity;
        if (changed || m_forceRefresh)
            RebuildInfoTexts();
    } else if (m_mode == ShipKontorWeapons) {
        // This reads m_forceRefresh itself, so the flag may be cleared only after the call.
        RefreshWeaponsMode();
    }
    // 5.
    m_forceRefresh = false;
}

void CTradeParchment::SetHoverCell(int32_t column, int32_t row) {
    if (row != m_hoverRow) {
        // The first step button serves as the model for the row colours. The old row goes back to
        // normal and the new one takes the highlight as its text colour; for row -1 GetRowButton
        // gives null and nothing is coloured.
        const uint32_t normal = m_stepButtons[0].GetTextColour();
        const uint32_t highlight = m_stepButtons[0].GetHighlightColour();
        const uint32_t disabled = m_stepButtons[0].GetDisabledColour();
        for (const auto& [r, colour] : {std::pair{m_hoverRow, normal}, std::pair{row, highlight}})
            for (int32_t c : {2, 3})
                if (CViperButton* b = GetRowButton(r, c))
                    b->SetTextColours(colour, b->GetHighlightColour(), disabled);
        InvalidateRowCells(m_hoverRow);
        InvalidateRowCells(row);
        m_hoverRow = row;
    }
    // A change of column alone needs no recolouring, as both buttons of a row are coloured
    // together. Tick compares with its own copies of the old cell, so storing it here loses
    // nothing.
    m_hoverColumn = column;
}

// ---- input ----

void CTradeParchment::HandleInput() {
    // 1. The close button, and a ship or convoy leader that left the port.
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    const CShip* lying = nullptr;
    // Separates "no ship to check" from "ship not found". Modes 2 and 5 leave it false and skip
    // the port test; in the other modes a null ship closes the window.
    bool tested = false;
    if (m_mode == ShipKontor || m_mode == TownShip) {
        tested = true;
        lying = LiveShip(m_subjectId);
    } else if (m_mode == ConvoyKontor || m_mode == TownConvoy) {
        tested = true;
        const CConvoy* convoy = LiveConvoy(m_subjectId);
        lying = convoy ? LiveShip(convoy->m_leader) : nullptr;
    }
    if (tested && (!lying || lying->m_state >= kFirstAwayState)) {
        Close();
        return;
    }

    // 2. The step: a checked button or its key.
    bool any = false;
    // The three buttons act as a radio group. After a click the old and the new button are both
    // checked: the current one is passed over, the other takes the step and unchecks the old. When
    // several keys are down at once, the highest step wins.
    for (int32_t j = 0; j < 3; ++j) {
        if (!m_stepButtons[j].IsChecked() && KeyStateTable[kStepKeys[j]] == 0)
            continue;
        any = true;
        if (j == m_step)
            continue;
        m_stepButtons[m_step].SetChecked(false);
        m_step = j;
        m_stepButtons[j].SetChecked(true);
        InvalidateColumn(2);
        InvalidateColumn(3);
        UpdateUnitPrices();
    }
    // Clearing the keys makes a press count once, until the table is written again. It happens
    // after the loop and also for a key that selected the current step.
    for (uint8_t key : kStepKeys)
        KeyStateTable[key] = 0;
    // A click on the current button unchecks it and leaves none checked. Checking it again keeps
    // one step selected at all times.
    if (!any)
        m_stepButtons[m_step].SetChecked(true);

    // 3.-6. The rows.
    if (IsTownMode())
        HandleTownRows();
    else if (IsOfficeMode())
        HandleOfficeRows();
    else if (m_mode == ShipKontorWeapons)
        HandleWeaponRows();
}

// Here the town is the left side and the ship, convoy or office the right, so buying draws on
// m_leftUnits and selling on m_rightUnits. The scan stops at the first clicked row, whether or not
// its trade is large enough to post, so one call posts at most one command.
void CTradeParchment::HandleTownRows() {
    const uint32_t buyType = m_mode == TownShip     ? CMD_BUY_INTO_SHIP
                             : m_mode == TownKontor ? CMD_BUY_INTO_KONTOR
                                                    : CMD_CONVOY_BUY;
    const uint32_t sellType = m_mode == TownShip     ? CMD_SELL_FROM_SHIP
                              : m_mode == TownKontor ? CMD_SELL_FROM_KONTOR
                                                     : CMD_CONVOY_SELL;
    const uint32_t subject = uint32_t(m_subjectId) & 0xFFFF;
    // The player goes in the low half and the town in the high half of one word, each masked to 16
    // bits so that neither spills into the other.
    const uint32_t words = (LocalPlayer() & 0xFFFF) | (uint32_t(m_townIndex) & 0xFFFF) << 16;
    for (int32_t r = 0; r < m_rowCount; ++r) {
        const int32_t g = GoodOfRow(r);
        if (g < 0 || g >= kTradeGoodsCount)
            continue;
        const bool bulk = !g_GoodIsBarrel[g];
        const int32_t unit = UnitOf(g);
        if (m_buyButtons[r].WasClicked()) {
            // The amount starts in display units and becomes barrels, ten for each unit of a bulk
            // good, so that it can be compared with the free barrels. The cut may split a load,
            // hence the rounding below: five loads are 50 barrels, room for 37 leaves 37, and 30
            // are bought.
            int64_t n = StepAmount(m_leftUnits[g]);
            if (bulk)
                n *= 10;
            // Ships and convoys take no more than their free barrels; an office is not cut.
            if (m_mode != TownKontor)
                n = std::min<int64_t>(n, m_rightCapacity / kBarrel - m_rightUnits[24]);
            int64_t amount = n * kBarrel;
            if (bulk)
                amount = amount / kUnitsPerLoad * kUnitsPerLoad;
            // Nothing below one barrel or load is posted (an overloaded hold has negative room).
            if (amount < unit)
                break;
            GameCommand cmd;
            cmd.type = buyType;
            cmd.p1 = static_cast<uint32_t>(Clamp32(amount));
            // The good is in the low half and the subject in the high half. The transfer commands
            // of HandleOfficeRows pack the two the other way round.
            cmd.p2 = uint32_t(g) | subject << 16;
            cmd.p3 = words;
            Post(cmd);
            return;
        }
        if (m_sellButtons[r].WasClicked()) {
            // A sale is limited by the seller's stock alone; no room is checked on the town's
            // side.
            const int32_t n = StepAmount(m_rightUnits[g]);
            if (n < 1)
                break;
            GameCommand cmd;
            cmd.type = sellType;
            cmd.p1 = static_cast<uint32_t>(Clamp32(int64_t{n} * unit));
            cmd.p2 = uint32_t(g) | subject << 16;
            cmd.p3 = words;
            Post(cmd);
            return;
        }
    }
}

// In these modes the ship or convoy is the left side and the office the right, the reverse of the
// town modes, so the free room comes from the left capacity. Unlike HandleTownRows the scan goes
// on after a post; only an amount below one unit ends it.
void CTradeParchment::HandleOfficeRows() {
    const uint32_t type = m_mode == ShipKontor ? CMD_SHIP_KONTOR_GOODS : CMD_CONVOY_KONTOR_GOODS;
    const uint32_t subject = uint32_t(m_subjectId) & 0xFFFF;
    const auto post = [&](int32_t g, int64_t amount, uint32_t toShip) {
        GameCommand cmd;
        cmd.type = type;
        cmd.p1 = static_cast<uint32_t>(Clamp32(amount));
        // The subject is in the low half and the good in the high half. The direction travels in
        // the high half of p3: 1 into the ship or convoy, 0 into the office.
        cmd.p2 = subject | uint32_t(g) << 16;
        cmd.p3 = (LocalPlayer() & 0xFFFF) | toShip << 16;
        Post(cmd);
    };
    for (int32_t r = 0; r < m_rowCount; ++r) {
        const int32_t g = GoodOfRow(r);
        if (g < 0 || g >= kTradeGoodsCount)
            continue;
        const bool bulk = !g_GoodIsBarrel[g];
        const int32_t unit = UnitOf(g);
        if (m_buyButtons[r].WasClicked()) {
            // "<": from the office into the ship or convoy, cut to its free barrels.
            int64_t n = StepAmount(m_rightUnits[g]);
            if (bulk)
                n *= 10;
            // The room can be negative when the ship is overloaded; the amount then falls below
            // one unit and is not posted. The opposite direction below has no such cut.
            n = std::min<int64_t>(n, m_leftCapacity / kBarrel - m_leftUnits[24]);
            int64_t amount = n * kBarrel;
            if (bulk)
                amount = amount / kUnitsPerLoad * kUnitsPerLoad;
            if (amount < unit)
                break;
            post(g, amount, 1);
        } else if (m_sellButtons[r].WasClicked()) {
            // ">": into the office.
            int64_t n = StepAmount(m_leftUnits[g]);
            if (bulk)
                n *= 10;
            const int64_t amount = n * kBarrel;
            if (amount < unit)
                break;
            post(g, amount, 0);
        }
    }
}

void CTradeParchment::HandleWeaponRows() {
    const uint32_t ship = uint32_t(m_subjectId) & 0xFFFF;
    for (int32_t r = 0; r < std::min(m_rowCount, 10); ++r) {
        const int32_t g = GoodOfRow(r);
        if (g < 0)
            continue;
        // The two halves of the table use different commands: hand weapons move as goods with an
        // amount in units, ship weapons as a count of one kind.
        if (r < 4) {
            // The hand weapons, ten units a piece.
            const auto post = [&](int32_t n, uint32_t toShip) {
                GameCommand cmd;
                cmd.type = CMD_SHIP_KONTOR_GOODS;
                cmd.p1 = static_cast<uint32_t>(n * kUnitsPerWeapon);
                cmd.p2 = ship | uint32_t(g) << 16;
                cmd.p3 = (LocalPlayer() & 0xFFFF) | toShip << 16;
                Post(cmd);
            };
            if (m_buyButtons[r].WasClicked()) {
                int32_t n = StepAmount(m_rightUnits[g]);
                // The load is kept in barrels and the capacity in units, so the load is converted
                // first. At ten units a piece, 47 free units cut a request for five (50 units)
                // down to four. Negative room gives a count below one and nothing is posted.
                const int64_t free = int64_t{m_leftCapacity} - int64_t{m_leftUnits[24]} * kBarrel;
                if (int64_t{n} * kUnitsPerWeapon > free)
                    n = static_cast<int32_t>(free / kUnitsPerWeapon);
                if (n >= 1)
                    post(n, 1);
            } else if (m_sellButtons[r].WasClicked()) {
                const int32_t n = StepAmount(m_leftUnits[g]);
                if (n >= 1)
                    post(n, 0);
            }
            continue;
        }
        // The ship weapons by kind.
        const auto post = [&](int32_t n, uint32_t townWord) {
            GameCommand cmd;
            cmd.type = CMD_SHIP_KONTOR_WEAPONS;
            // Here g is a weapon kind, not a good. The town word carries the direction as well:
            // the bare town index means into the ship, with the top bit set it means into the
            // office.
            cmd.p1 = uint32_t(g);
            cmd.p2 = townWord;
            cmd.p3 = ship;
            cmd.p4 = uint32_t(n);
            Post(cmd);
        };
        if (m_buyButtons[r].WasClicked()) {
            const int32_t n = StepAmount(m_kontorWeaponCount[g]);
            if (n < 1)
                break;
            post(n, uint32_t(m_townIndex));
        } else if (m_sellButtons[r].WasClicked()) {
            const int32_t n = StepAmount(m_shipWeaponCount[g]);
            if (n < 1)
                break;
            post(n, uint32_t(m_townIndex) | kToOfficeBit);
        }
    }
}

// ---- prices ----

void CTradeParchment::UpdateUnitPrices() {
    if (m_townIndex < 0 || m_townIndex >= kTownCount)
        return;
    for (int32_t g = 0; g < kTradeGoodsCount; ++g) {
        const int32_t unit = UnitOf(g);
        // The price shown is the average per unit over the whole step: if five units cost 1050
        // together, the button shows 210. Steps 0 and 1 always price one or five units; step 2
        // prices the full stock, cut to the free room unless the buyer is an office.
        int64_t buyN = m_step == 0 ? 1 : m_step == 1 ? 5 : m_leftUnits[g];
        if (m_step == 2 && m_mode != TownKontor &&
            buyN * unit + int64_t{m_rightUnits[24]} * kBarrel > m_rightCapacity)
            buyN = (int64_t{m_rightCapacity} - int64_t{m_rightUnits[24]} * kBarrel) / unit;
        const int64_t buyUnits = buyN * unit;
        // The test for zero or less also guards the division: an empty town or a full hold at step
        // 2 gives no units and a price of 0.
        m_buyUnitPrice[g] = buyUnits <= 0
                                ? 0
                                : static_cast<int32_t>(
                                      g_PriceTable.GetPurchaseCost(g, m_townIndex, Clamp32(buyUnits)) / buyN);
        const int64_t sellN = m_step == 0 ? 1 : m_step == 1 ? 5 : m_rightUnits[g];
        const int64_t sellUnits = sellN * unit;
        m_sellUnitPrice[g] =
            sellUnits <= 0 ? 0
                           : static_cast<int32_t>(
                                 g_PriceTable.GetSaleRevenue(g, m_townIndex, Clamp32(sellUnits)) / sellN);
    }
    // The buttons show the prices of their row's good.
    if (IsTownMode())
        for (int32_t r = 0; r < m_rowCount; ++r) {
            const int32_t g = GoodOfRow(r);
            if (g < 0 || g >= kTradeGoodsCount)
                continue;
            const std::string buy = std::to_string(static_cast<uint32_t>(m_buyUnitPrice[g]));
            const std::string sell = std::to_string(static_cast<uint32_t>(m_sellUnitPrice[g]));
            if (m_buyButtons[r].GetText() != buy)
                m_buyButtons[r].SetText(buy);
            if (m_sellButtons[r].GetText() != sell)
                m_sellButtons[r].SetText(sell);
        }
    InvalidateColumn(2);
    InvalidateColumn(3);
}

void CTradeParchment::UpdateHoverPrice() {
    InvalidatePriceArea();
    InvalidateInfoLine();
    // The neutral values are set before the checks, so leaving the price cells clears the old
    // warning and price through the early return.
    m_priceText = "0";
    m_tooExpensive = false;
    m_noRoomSide = 0;
    const int32_t g = GoodOfRow(m_hoverRow);
    if (g < 0 || g >= kTradeGoodsCount || (m_hoverColumn != 2 && m_hoverColumn != 3) || m_townIndex < 0 ||
        m_townIndex >= kTownCount)
        return;
    const int32_t unit = UnitOf(g);
    if (m_hoverColumn == 2) {
        // This is the total for the step, not the price per unit. Step 2 shrinks to the whole
        // units that fit, while steps 0 and 1 keep their size and raise the warning for side 2.
        // With five barrels free and a good in ten-barrel loads, step 0 sets the warning and step
        // 2 shows a price of 0.
        const int64_t n = m_step == 0 ? 1 : m_step == 1 ? 5 : m_leftUnits[g];
        int64_t units = n * unit;
        if (m_mode != TownKontor) {
            const int64_t load = int64_t{m_rightUnits[24]} * kBarrel;
            if (m_step == 2) {
                if (units + load > m_rightCapacity)
                    units = (m_rightCapacity - load) / unit * unit;
            } else if (units > m_rightCapacity - load) {
                m_noRoomSide = 2;
            }
        }
        const int32_t cost = units <= 0 ? 0 : g_PriceTable.GetPurchaseCost(g, m_townIndex, Clamp32(units));
        m_priceText = std::to_string(static_cast<uint32_t>(cost));
        // A cost equal to the cash is still affordable.
        m_tooExpensive = cost > LocalCash();
    } else {
        const int64_t n = m_step == 0 ? 1 : m_step == 1 ? 5 : m_rightUnits[g];
        const int64_t units = n * unit;
        const int32_t revenue = units <= 0 ? 0 : g_PriceTable.GetSaleRevenue(g, m_townIndex, Clamp32(units));
        m_priceText = std::to_string(static_cast<uint32_t>(revenue));
    }
}

void CTradeParchment::UpdateKontorRoomFlag() {
    m_noRoomSide = 0;
    InvalidateInfoLine();
    const int32_t g = GoodOfRow(m_hoverRow);
    // Only the "<" column loads the ship or convoy, so only it can run out of room on side 1. Step
    // 2 gives no warning, since it means as much as fits and HandleOfficeRows cuts it.
    if (g < 0 || g >= kTradeGoodsCount || m_hoverColumn != 2 || m_step == 2)
        return;
    // Unlike the town's hover price, the amount tested is capped by the stock: with 3 units in the
    // office, step 1 tests 3, not 5.
    const int64_t n = std::min(m_step == 0 ? 1 : 5, m_rightUnits[g]);
    if (n * UnitOf(g) > int64_t{m_leftCapacity} - int64_t{m_leftUnits[24]} * kBarrel)
        m_noRoomSide = 1;
}

void CTradeParchment::RebuildInfoTexts() {
    // The load arrives in barrels but the capacity in units, so only the capacity is divided. The
    // result reads like "12/40 name".
    const auto side = [](int32_t units, int32_t capacity, const char* name) {
        return Format("%u/%u %s", uint32_t(units), uint32_t(capacity / kBarrel), name);
    };
    // The same index is looked up as a ship and as a convoy, and both may exist. The mode alone
    // decides which name is used.
    const CShip* ship = LiveShip(m_subjectId);
    const CConvoy* convoy = LiveConvoy(m_subjectId);
    const CShip* leader = convoy ? LiveShip(convoy->m_leader) : nullptr;
    const char* shipName = ship ? ship->m_name : "";
    const char* leaderName = leader ? leader->m_name : "";
    if (IsTownMode()) {
        char left[96];
        std::snprintf(left, sizeof left, "%s %u", GetTownName(m_townIndex), uint32_t(m_leftUnits[24]));
        m_leftText = left;
        const char* name = m_mode == TownShip ? shipName : m_mode == TownKontor ? "Office" : leaderName;
        m_rightText = side(m_rightUnits[24], m_rightCapacity, name);
    } else {
        m_leftText = side(m_leftUnits[24], m_leftCapacity, m_mode == ConvoyKontor ? leaderName : shipName);
        m_rightText = side(m_rightUnits[24], m_rightCapacity, "Office");
    }
    InvalidateColumn(1);
    InvalidateColumn(2);
    InvalidateColumn(3);
    InvalidateColumn(4);
    InvalidateColumn(5);
    InvalidateInfoLine();
}

// ---- refreshers ----

bool CTradeParchment::RefreshShipCargo(bool force) {
    const CShip* ship = LiveShip(m_subjectId);
    // On false the last figures stay as they are, also when the ship is gone. True means a
    // followed flag was set or the call was forced; the figures themselves are not compared.
    if (!ship || (!force && (ship->m_changeFlags & kShipCargoFlags) == 0))
        return false;
    ship->GetCargoPrices(m_averagePrice);
    // The ship is on the left against an office and on the right against a town. Its capacity is
    // not touched here, unlike in RefreshConvoyCargo.
    int32_t* target = m_mode == ShipKontor || m_mode == ShipKontorWeapons ? m_leftUnits : m_rightUnits;
    for (int32_t g = 0; g < kGoodsCount; ++g)
        target[g] = ship->m_cargo[g] / (g < kTradeGoodsCount ? UnitOf(g) : kUnitsPerWeapon);
    target[24] = ShipLoad(*ship) / kBarrel;
    InvalidateColumn(1);
    InvalidateColumn(4);
    InvalidateColumn(5);
    return true;
}

bool CTradeParchment::RefreshConvoyCargo(bool force) {
    const CConvoy* convoy = LiveConvoy(m_subjectId);
    if (!convoy)
        return false;
    const uint32_t local = LocalPlayer();
    const uint16_t shipCount = g_Fleet.GetShipCapacity();
    // Members walked from the first through the next-in-list links; a broken chain ends at the
    // pool's size.
    const auto forEachOwn = [&](auto&& fn) {
        // Members that are not live or belong to another player are left out of the sums, but the
        // walk still goes on through their links.
        uint16_t index = convoy->m_firstMember;
        for (uint32_t guard = 0; index < shipCount && guard < shipCount; ++guard) {
            const CShip& member = g_Fleet.m_ships[index];
            if (member.IsLive() && member.m_owner == local)
                fn(member);
            index = member.m_nextInList;
        }
    };
    // The members are searched for flags only if the convoy's own word gives no reason to refresh,
    // and the figures are then rebuilt from zero.
    bool flagged = force || (convoy->m_changeFlags & kConvoyCargoFlags) != 0;
    if (!flagged)
        forEachOwn([&](const CShip& member) { flagged |= (member.m_changeFlags & kMemberCargoFlags) != 0; });
    if (!flagged)
        return false;

    int32_t* target = m_mode == ConvoyKontor ? m_leftUnits : m_rightUnits;
    int32_t& capacity = m_mode == ConvoyKontor ? m_leftCapacity : m_rightCapacity;
    std::fill(target, target + kSideSlots, 0);
    std::fill(std::begin(m_averagePrice), std::end(m_averagePrice), 0);
    int64_t sumCapacity = 0;
    int64_t sums[kSideSlots] = {};
    forEachOwn([&](const CShip& member) {
        sumCapacity += member.m_capacity;
        if (m_mode == TownConvoy)
            for (int32_t g = 0; g < kTradeGoodsCount; ++g) {
                const int32_t c = member.m_cargo[g];
                if (c <= 0)
                    continue;
                // A running weighted average per display unit. Ten barrels worth 1000 give 100;
                // thirty more worth 6000 give (10 * 100 + 6000) / 40 = 175. The factor 10 turns a
                // bulk good's price per barrel into one per load. A total below one barrel is
                // skipped, which also avoids dividing by zero.
                const int64_t held = sums[g];
                const int64_t divisor = (c + held) / kBarrel;
                if (divisor < 1)
                    continue;
                const int64_t value = static_cast<int64_t>(static_cast<float>(c) * member.m_avgPrice[g]) *
                                      (g_GoodIsBarrel[g] ? 1 : 10);
                m_averagePrice[g] = Clamp32((held / kBarrel * m_averagePrice[g] + value) / divisor);
            }
        // This has to follow the averaging, which takes sums as what the earlier members hold,
        // without the present one.
        for (int32_t g = 0; g < kGoodsCount; ++g)
            sums[g] += member.m_cargo[g];
        sums[24] += ShipLoad(member);
    });
    capacity = Clamp32(sumCapacity);
    for (int32_t g = 0; g < kGoodsCount; ++g)
        target[g] = Clamp32(g < kTradeGoodsCount ? sums[g] / UnitOf(g) : sums[g]);
    // Loads are added in units and divided once, so the odd units of several ships can still add
    // up to a full barrel.
    target[24] = Clamp32(sums[24] / kBarrel);
    InvalidateColumn(1);
    InvalidateColumn(4);
    InvalidateColumn(5);
    return true;
}

bool CTradeParchment::RefreshKontorStock() {
    const CKontor* office = Office();
    if (!office)
        return false;
    // These averages overwrite those of the ship or convoy, whose refresher runs earlier in the
    // same frame.
    office->GetAveragePrices(m_averagePrice);
    bool changed = false;
    int64_t total = 0;
    for (int32_t g = 0; g < kGoodsCount; ++g) {
        const int32_t stock = office->m_goods.m_stock[g];
        total += stock;
        const int32_t units = stock / (g < kTradeGoodsCount ? UnitOf(g) : kUnitsPerWeapon);
        // The office is compared value by value instead of through flags. Hand weapons are stored
        // and count toward the total, but a change in them alone is not reported.
        if (g < kTradeGoodsCount && units != m_rightUnits[g])
            changed = true;
        m_rightUnits[g] = units;
    }
    m_rightUnits[24] = Clamp32(RoundUpToBarrel(total) / kBarrel);
    if (changed) {
        InvalidateColumn(4);
        InvalidateColumn(5);
    }
    return changed;
}

bool CTradeParchment::RefreshTownStock() {
    if (m_townIndex < 0 || m_townIndex >= kTownCount)
        return false;
    const CTown& town = g_Towns[m_townIndex];
    bool changed = false;
    int64_t total = 0;
    for (int32_t g = 0; g < kGoodsCount; ++g) {
        const int32_t stock = town.m_goods.m_stock[g];
        total += stock;
        const int32_t units = g < kTradeGoodsCount ? stock / UnitOf(g) : stock;
        if (g < kTradeGoodsCount && units != m_leftUnits[g])
            changed = true;
        m_leftUnits[g] = units;
    }
    // The total is summed in raw units over all goods and rounded up once, so a few units of many
    // goods do not each count as a barrel.
    m_leftUnits[24] = Clamp32(RoundUpToBarrel(total) / kBarrel);
    if (changed)
        InvalidateColumn(1);
    return changed;
}

void CTradeParchment::RefreshWeaponsMode() {
    const int32_t capacity = OfficeCapacity();
    // The ship is read in every case: its flags are gone by the next frame.
    const bool cargo = RefreshShipCargo(m_forceRefresh);
    // Either a changed ship or a changed office capacity leads to a full rebuild; otherwise the
    // office's weapon counts stay as last read.
    if (capacity == m_rightCapacity && !cargo)
        return;
    m_rightCapacity = capacity;
    // The result can be ignored, because the texts and columns below are renewed anyway.
    RefreshKontorStock();
    const CShip* ship = LiveShip(m_subjectId);
    m_leftText = Format("%u/%u %s", uint32_t(m_leftUnits[24]), uint32_t(m_leftCapacity / kBarrel),
                        ship ? ship->m_name : "");
    m_rightText =
        Format("%u/%u %s", uint32_t(m_rightUnits[24]), uint32_t(m_rightCapacity / kBarrel), "Office");
    std::fill(std::begin(m_shipWeaponCount), std::end(m_shipWeaponCount), 0);
    // Slots hold a weapon kind, and values of 6 or more are not counted, which also keeps the
    // index inside the array. A missing ship leaves all counts at zero.
    if (ship)
        for (uint8_t slot : ship->m_weaponSlots)
            if (slot < 6)
                ++m_shipWeaponCount[slot];
    const CKontor* office = Office();
    for (int32_t k = 0; k < 6; ++k)
        m_kontorWeaponCount[k] = office ? office->m_goods.m_shipWeapons[k] : 0;
    for (int32_t c = 1; c < kColumns; ++c)
        InvalidateColumn(c);
    InvalidateInfoLine();
}
