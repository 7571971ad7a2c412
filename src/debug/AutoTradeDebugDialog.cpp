#include "debug/AutoTradeDebugDialog.h"

#include <cstdint>
#include <cstdio>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Goods.h"
#include "common/Indexes.h"
#include "common/SimMath.h"
#include "session/GameSession.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The office the dialog shows while it is still the trader's office in the town.
const CKontor* ShownOffice(uint16_t index, uint16_t trader, uint16_t town) {
    const CKontor* office = g_World.GetKontor(index);
    if (!office || office->IsFree() || office->m_owner != trader || office->m_town != town)
        return nullptr;
    return office;
}

}  // namespace

bool CAutoTradeDebugDialog::OnInitDialog() {
    m_good = 0;
    m_changed = false;
    m_office = 0xFFFF;
    const CTrader* trader = m_trader < g_World.GetTraderCount() ? g_World.GetTrader(m_trader) : nullptr;
    if (!trader || m_town >= kTownCount)
        return false;
    for (uint16_t k : TraderKontors(*trader))
        if (g_World.GetKontor(k)->m_town == m_town) {
            m_office = k;
            break;
        }
    if (m_office == 0xFFFF)
        return false;
    LoadGood();
    UpdateTexts();
    return true;
}

void CAutoTradeDebugDialog::LoadGood() {
    const CKontor* office = ShownOffice(m_office, m_trader, m_town);
    if (!office || m_good < 0 || m_good >= kGoodsCount)
        return;
    m_price = office->m_tradePrice[m_good];
    m_direction = DIRECTION_SELL;
    if (m_price < 0) {
        m_direction = DIRECTION_BUY;
        m_price = -m_price;
    }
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
    m_saleText = Format(perUnit, static_cast<double>(g_PriceTable.GetSaleRevenue(m_good, m_town, unit)));
    m_purchaseText = Format(perUnit, static_cast<double>(g_PriceTable.GetPurchaseCost(m_good, m_town, unit)));
    const CKontor* office = ShownOffice(m_office, m_trader, m_town);
    const char* monthly = barrels ? "%.3f Fass" : "%.3f Last";
    m_consumptionText = Format(monthly, office ? office->m_goods.m_usedToday[m_good] * factor : 0.0);
    m_productionText = Format(monthly, office ? office->m_goods.m_producedToday[m_good] * factor : 0.0);
    if (m_direction == DIRECTION_BUY)
        m_amountLabel = barrels ? "maximaler Bestand in Fass" : "maximaler Bestand in Last";
    else
        m_amountLabel = barrels ? "minimaler Bestand in Fass" : "minimaler Bestand in Last";
    UpdateData(false);
}

void CAutoTradeDebugDialog::Apply() {
    UpdateData(true);
    if (m_good < 0 || m_good >= kGoodsCount)
        return;
    GameCommand cmd;
    cmd.type = CMD_SET_KONTOR_AUTOTRADE;
    // Typed figures are widened and clamped, so a huge amount or price posts a bound the
    // handler refuses rather than an overflowed one.
    cmd.p1 = static_cast<uint32_t>(SimClamp32(int64_t(m_amount) * GoodUnitSize(m_good)));
    cmd.p2 = static_cast<uint32_t>(SimClamp32(m_direction == DIRECTION_BUY ? -int64_t(m_price) : int64_t(m_price)));
    cmd.p3 = m_office;
    cmd.p4 = static_cast<uint32_t>(m_good);
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

void CAutoTradeDebugDialog::OnDirection(int32_t direction) {
    UpdateData(true);
    m_direction = direction;
    m_changed = true;
    UpdateTexts();
}

void CAutoTradeDebugDialog::OnEditKillFocus() {
    UpdateData(true);
    m_changed = true;
}

void CAutoTradeDebugDialog::MoveGood(int32_t delta) {
    if (m_changed)
        Apply();
    m_good = (m_good + delta + kGoodsCount) % kGoodsCount;
    LoadGood();
    UpdateTexts();
    m_changed = false;
}
