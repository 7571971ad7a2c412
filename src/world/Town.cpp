/*
 * Holds the static array of towns and brings a town to its empty state. Reset zeroes the figures,
 * leaves lots, tavern and council to their own methods, and then gives the index to the town and
 * its businesses. RecountPopulation rebuilds the stored total from the citizen classes.
 */
#include "world/Town.h"

CTown g_Towns[kTownCount];

int CTown::s_needsLevel = 1;

CTown::CTown() { ClearLots(); }

void CTown::Reset(uint8_t index) {
    m_extraRecords.clear();

    // The fixed part.
    m_goods.Clear();
    m_index = 0;
    m_famineCounter = 0;
    m_upkeepRate = 0;
    m_stateFlags = 0;
    m_townWord = 0;
    m_feastWord = 0;
    m_population = 0;
    for (int c = 0; c < kCitizenClassCount; ++c) {
        m_citizens[c] = 0;
        m_yesterdayCitizens[c] = 0;
        m_housing[c] = 0;
        m_satisfaction[c] = 0;
        m_satisfactionTarget[c] = 0;
    }
    for (int g = 0; g < kGoodsCount; ++g) {
        m_demandToday[g] = 0;
        m_tradeBalance[g] = 0;
        m_consumptionBalance[g] = 0;
        m_averageOutflow[g] = 0;
        m_pendingProduction[g] = 0;
        for (int k = 0; k < 4; ++k)
            m_thresholds[g][k] = 0;
    }
    for (int32_t& p : m_smithProgress)
        p = 0;

    ClearLots();
    ResetTavern();
    ResetCouncil();
    // A default block rather than zeros: its three ship lists must start at 0xFFFF, since 0 would
    // read as an index.
    m_shipyard = TownShipyard{};

    m_index = index;
    for (int type = 0; type < kWorkforceTypeCount; ++type)
        m_businesses[type].InitTownBusiness(index, static_cast<uint8_t>(type));

    m_harbourGuardPay = 0;
    m_harbourGuardShip = kNone16;
    m_shipCounter = 0;
    for (int k = 0; k < kGuardKinds; ++k)
        m_guardStanding[k] = m_guardRecruited[k] = 0;
    m_auctionRecord = kNone16;
    for (uint16_t& d : m_immigrationRing)
        d = 0;
    m_winterValue = 0;
    for (int i = 0; i < 3; ++i) {
        m_loanOffers[i] = TownLoanOffer{};
        m_depositRequests[i] = TownLoanOffer{};
    }
}

void CTown::RecountPopulation() {
    // Added in 64 bits so that the classes cannot overflow on the way; the total must still fit 32
    // bits. Classes of 100, 200, 700 and 50 give 1050.
    int64_t sum = 0;
    for (int32_t c : m_citizens)
        sum += c;
    m_population = static_cast<int32_t>(sum);
}
