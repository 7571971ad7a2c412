/*
 * Shows and edits one trading office's automatic trade setting, one good at a time. The members
 * are the working copy: LoadGood fills them from the office, UpdateTexts derives the strings and
 * writes everything to the controls, and UpdateData(true) reads the controls back. Edits only
 * touch the members and set m_changed; the world is not written here, and a changed setting leaves
 * as a posted command when MoveGood steps to another good. Any path that ends in UpdateTexts must
 * therefore have read the controls or reloaded the good first, or typed input is overwritten.
 */
#include "debug/AutoTradeDebugDialog.h"

#include <cstdint>
#include <utility>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Goods.h"
#include "common/Indexes.h"
#include "common/SimMath.h"
#include "debug/DebugPages.h"
#include "session/GameSession.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

using debugpages::Format;

// The office the dialog shows while it is still the trader's office in the town.
const CKontor* ShownOffice(uint16_t index, uint16_t trader, uint16_t town) {
    const CKontor* office = g_World.GetKontor(index);
    // The stored index is checked again on every use, since the slot may have been freed or passed
    // to another owner while the dialog is open. Callers must handle the null result.
    if (!office || office->IsFree() || office->m_owner != trader || office->m_town != town)
        return nullptr;
    return office;
}

}  // namespace

CAutoTradeDebugDialog::CAutoTradeDebugDialog(uint16_t town, uint16_t trader)
    : CDebugDialog(155, "automatischer Handel des Kontors", 186, 190, true), m_town(town), m_trader(trader) {
    // Captions share this id because they are never looked up again; the controls with their own
    // ids are the ones UpdateData or OnCommand refers to.
    constexpr uint32_t kLabel = 0xFFFF;
    Add<CDebugButton>(IDC_GOOD_PREV, DialogRect(7, 7, 37, 18), "<<");
    Add<CDebugStatic>(IDC_GOOD_NAME, DialogRect(54, 7, 78, 18), "", true);
    Add<CDebugButton>(IDC_GOOD_NEXT, DialogRect(142, 7, 37, 18), ">>");
    Add<CDebugStatic>(kLabel, DialogRect(7, 33, 78, 18), "mittlerer monatlicher Rohstoffverbrauch");
    Add<CDebugStatic>(kLabel, DialogRect(7, 59, 78, 18), "mittlere monatliche Produktion");
    Add<CDebugStatic>(kLabel, DialogRect(7, 85, 78, 18), "aktueller Verkaufspreis");
    Add<CDebugStatic>(kLabel, DialogRect(7, 111, 78, 18), "aktueller Ankaufspreis");
    Add<CDebugStatic>(IDC_CONSUMPTION, DialogRect(101, 33, 78, 18), "", true);
    Add<CDebugStatic>(IDC_PRODUCTION, DialogRect(101, 59, 78, 18), "", true);
    Add<CDebugStatic>(IDC_SALE_PRICE, DialogRect(101, 85, 78, 18), "", true);
    Add<CDebugStatic>(IDC_PURCHASE_PRICE, DialogRect(101, 111, 78, 18), "", true);
    Add<CDebugRadioButton>(IDC_SELL, DialogRect(7, 135, 79, 9), "Verkaufen für", true);
    Add<CDebugRadioButton>(IDC_BUY, DialogRect(7, 146, 79, 9), "Kaufen für", false);
    Add<CDebugEdit>(IDC_PRICE, DialogRect(101, 137, 78, 18));
    Add<CDebugStatic>(IDC_AMOUNT_LABEL, DialogRect(7, 163, 78, 18), "");
    Add<CDebugEdit>(IDC_AMOUNT, DialogRect(101, 163, 78, 18));
}

// Both edits share one handler, since UpdateData(true) reads all inputs together anyway. Whatever
// is not matched here must reach the base class.
void CAutoTradeDebugDialog::OnCommand(uint32_t id, uint16_t code) {
    if (code == BN_CLICKED && id == IDC_GOOD_PREV)
        OnGoodPrev();
    else if (code == BN_CLICKED && id == IDC_GOOD_NEXT)
        OnGoodNext();
    else if (code == BN_CLICKED && id == IDC_SELL)
        OnSell();
    else if (code == BN_CLICKED && id == IDC_BUY)
        OnBuy();
    else if (code == EN_KILLFOCUS && (id == IDC_PRICE || id == IDC_AMOUNT))
        OnEditKillFocus();
    else
        CDebugDialog::OnCommand(id, code);
}

void CAutoTradeDebugDialog::UpdateData(bool save) {
    auto* sell = Item<CDebugRadioButton>(IDC_SELL);
    auto* buy = Item<CDebugRadioButton>(IDC_BUY);
    auto* price = Item<CDebugEdit>(IDC_PRICE);
    auto* amount = Item<CDebugEdit>(IDC_AMOUNT);
    if (save) {
        // With neither button checked, m_direction keeps its value.
        if (buy && buy->GetCheck())
            m_direction = DIRECTION_BUY;
        else if (sell && sell->GetCheck())
            m_direction = DIRECTION_SELL;
        if (price)
            m_price = price->GetInt();
        if (amount)
            m_amount = amount->GetInt();
        return;
    }
    // The table holds pointers to the member strings, so the loop shows their current contents
    // without copying them.
    const std::pair<uint32_t, const std::string*> texts[] = {
        {IDC_GOOD_NAME, &m_goodText},          {IDC_CONSUMPTION, &m_consumptionText},
        {IDC_PRODUCTION, &m_productionText},   {IDC_SALE_PRICE, &m_saleText},
        {IDC_PURCHASE_PRICE, &m_purchaseText}, {IDC_AMOUNT_LABEL, &m_amountLabel},
    };
    for (const auto& [id, text] : texts)
        if (CDebugControl* c = GetDlgItem(id))
            c->SetText(*text);
    if (sell)
        sell->SetCheck(m_direction == DIRECTION_SELL);
    if (buy)
        buy->SetCheck(m_direction == DIRECTION_BUY);
    if (price)
        price->SetInt(m_price);
    if (amount)
        amount->SetInt(m_amount);
}

bool CAutoTradeDebugDialog::OnInitDialog() {
    m_good = 0;
    m_changed = false;
    m_office = 0xFFFF;
    // The index is compared with the trader count before the lookup, and a null trader or a town
    // out of range ends the dialog.
    const CTrader* trader = m_trader < g_World.GetTraderCount() ? g_World.GetTrader(m_trader) : nullptr;
    if (!trader || m_town >= kTownCount)
        return false;
    for (uint16_t k : TraderKontors(*trader))
        if (g_World.GetKontor(k)->m_town == m_town) {
            // The first office found in the town wins; 0xFFFF stays as the mark for none.
            m_office = k;
            break;
        }
    if (m_office == 0xFFFF)
        return false;
    // LoadGood has to come first, because UpdateTexts words the amount label by the direction it
    // sets.
    LoadGood();
    UpdateTexts();
    return true;
}

void CAutoTradeDebugDialog::LoadGood() {
    const CKontor* office = ShownOffice(m_office, m_trader, m_town);
    if (!office || m_good < 0 || m_good >= kGoodsCount)
        return;
    // The sign of the stored price carries the direction: -35 loads as buy at 35, while 35 loads
    // as sell at 35. A stored 0 counts as sell.
    m_price = office->m_tradePrice[m_good];
    m_direction = DIRECTION_SELL;
    if (m_price < 0) {
        m_direction = DIRECTION_BUY;
        m_price = -m_price;
    }
    // The office keeps the stock in base units and the dialog shows whole barrels or loads, so a
    // part unit is dropped: with a unit of 200, 500 shows as 2.
    m_amount = office->m_keepAmount[m_good] / GoodUnitSize(m_good);
}

void CAutoTradeDebugDialog::UpdateTexts() {
    if (m_good < 0 || m_good >= kGoodsCount)
        return;
    const bool barrels = g_GoodIsBarrel[m_good] != 0;
    const int32_t unit = GoodUnitSize(m_good);
    // 30.41 days over the unit: a day's figure in units becomes a month's in barrels or loads.
    const double factor = barrels ? 0.15205 : 0.015205;
    m_goodText = g_GoodNames[m_good];
    const char* perUnit = barrels ? "%.0f G pro Fass" : "%.0f G pro Last";
    // Asking for exactly one unit's quantity makes the result the price per barrel or load that
    // the text names.
    m_saleText = Format(perUnit, static_cast<double>(g_PriceTable.GetSaleRevenue(m_good, m_town, unit)));
    m_purchaseText = Format(perUnit, static_cast<double>(g_PriceTable.GetPurchaseCost(m_good, m_town, unit)));
    const CKontor* office = ShownOffice(m_office, m_trader, m_town);
    const char* monthly = barrels ? "%.3f Fass" : "%.3f Last";
    // Without a valid office the figures read zero, while the town's prices above are still shown.
    m_consumptionText = Format(monthly, office ? office->m_goods.m_usedToday[m_good] * factor : 0.0);
    m_productionText = Format(monthly, office ? office->m_goods.m_producedToday[m_good] * factor : 0.0);
    // The same amount is a ceiling when buying and a floor when selling, so the label must be
    // rebuilt whenever the direction changes.
    if (m_direction == DIRECTION_BUY)
        m_amountLabel = barrels ? "maximaler Bestand in Fass" : "maximaler Bestand in Last";
    else
        m_amountLabel = barrels ? "minimaler Bestand in Fass" : "minimaler Bestand in Last";
    UpdateData(false);
}

void CAutoTradeDebugDialog::Apply() {
    // Takes the latest control contents, so the controls must still show m_good when this runs.
    UpdateData(true);
    if (m_good < 0 || m_good >= kGoodsCount)
        return;
    GameCommand cmd;
    cmd.type = CMD_SET_KONTOR_AUTOTRADE;
    // Typed figures are widened and clamped, so a huge amount or price posts a bound the
    // handler refuses rather than an overflowed one.
    cmd.p1 = static_cast<uint32_t>(SimClamp32(int64_t(m_amount) * GoodUnitSize(m_good)));
    // Reverses the split made in LoadGood: buying at 35 posts -35, selling at 35 posts 35. The
    // price is widened before it is negated.
    cmd.p2 = static_cast<uint32_t>(
        SimClamp32(m_direction == DIRECTION_BUY ? -int64_t(m_price) : int64_t(m_price)));
    cmd.p3 = m_office;
    cmd.p4 = static_cast<uint32_t>(m_good);
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

void CAutoTradeDebugDialog::OnDirection(int32_t direction) {
    // Typed price and amount are saved first, because UpdateTexts writes the members back over the
    // edits. The direction is set afterwards so that the argument overrides whatever the radio
    // buttons reported.
    UpdateData(true);
    m_direction = direction;
    m_changed = true;
    UpdateTexts();
}

void CAutoTradeDebugDialog::OnEditKillFocus() {
    UpdateData(true);
    // Set even when the value is unchanged, so merely leaving an edit causes a post on the next
    // move.
    m_changed = true;
}

void CAutoTradeDebugDialog::MoveGood(int32_t delta) {
    // Posting must precede the change of m_good, which Apply uses for both the command and the
    // unit size.
    if (m_changed)
        Apply();
    // Adding the count keeps the remainder from going negative: from good 0, a step of -1 gives
    // count - 1, the last good, and a step of +1 from there returns to 0.
    m_good = (m_good + delta + kGoodsCount) % kGoodsCount;
    LoadGood();
    UpdateTexts();
    m_changed = false;
}
