/*
 * Keeps the clock and the three stores that hold traders, trading offices and businesses. Records
 * refer to each other by 16-bit index, with 0xFFFF as "none", because the vectors may move their
 * records when they grow. Unused offices and businesses wait in free lists threaded through a link
 * field of the record itself; traders are only appended. An office hangs in two chains at once,
 * its town's and its owner's, and founding or removing one must update both. Changes also reach
 * the letters, the map view and the town population.
 */
#include "world/World.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/GameTime.h"
#include "common/Random.h"
#include "common/Views.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TownOffices.h"
#include "world/WorldDate.h"

int32_t g_GoodsEnRoute[kTownCount][kGoodsCount];
CWorld g_World;

namespace {
// Pools stop at 65535 records, so the highest index is 0xFFFE.
constexpr uint16_t kMaxPoolSize = 0xFFFF;  // index 0xFFFF stays "none"
constexpr uint16_t kOwnedCountCap = 22;
}  // namespace

CWorld::CWorld() {
    std::memset(g_GoodsEnRoute, 0, sizeof g_GoodsEnRoute);
    DrawFeastTown();
}

CWorld::CWorld(NoDraw) {}

void CWorld::DrawFeastTown() {
    // One draw sets both town and delay: town 5 has its feast due 18 days from the current tick.
    int r = g_SimRandom.Below(kTownCount);
    m_feastTown = static_cast<uint8_t>(r);
    m_feastDueTick = m_tick + static_cast<uint32_t>(13 + r) * kTicksPerDay;
}

// --- clock -------------------------------------------------------------------------------

void CWorld::UpdateDate() {
    m_year = static_cast<uint16_t>(m_tick / kTicksPerYear);
    m_dayOfYear = static_cast<uint16_t>((m_tick / kTicksPerDay) % kDaysPerYear);
    // The month is found by walking from its last value, which is a short way when the clock moves
    // on by a day. A value above 11 would index past the month table, so it restarts at 0. On the
    // first day of a new year the second loop walks from December back to January.
    if (m_month > 11)
        m_month = 0;
    while (m_dayOfYear >= kMonthStart[m_month + 1])
        ++m_month;
    while (m_dayOfYear < kMonthStart[m_month])
        --m_month;
    m_day = static_cast<uint8_t>(m_dayOfYear - kMonthStart[m_month] + 1);
}

void CWorld::SetDate(uint16_t dayOfYear, uint16_t year) {
    m_day = 0;
    m_month = 0;
    m_year = 0;
    m_dayOfYear = 0;
    if (year > 2200)
        year = 2200;
    // A day past the end wraps within the same year: kDaysPerYear + 5 becomes day 5, and the year
    // is not raised.
    if (dayOfYear >= kDaysPerYear)
        dayOfYear = static_cast<uint16_t>(dayOfYear % kDaysPerYear);
    m_tick = (static_cast<uint32_t>(year) * kDaysPerYear + dayOfYear) * kTicksPerDay;
    UpdateDate();
}

void CWorld::Reset(uint32_t startTick) {
    // Empty pools together with free heads of 0 make the next allocation grow the pool, because a
    // head that is not below the size counts as an empty list. The feast town and its due tick are
    // not touched here; DrawFeastTown sets them.
    m_businesses.clear();
    m_businesses.shrink_to_fit();
    m_kontors.clear();
    m_kontors.shrink_to_fit();
    m_traders.clear();
    m_traders.shrink_to_fit();
    m_traderCount = 0;
    m_businessFreeHead = 0;
    m_kontorFreeHead = 0;
    m_offers.clear();
    m_startTick = m_tick = startTick;
    UpdateDate();
    m_alderman = 255;
    m_aldermanTown = 0;
    for (TownDeliveryOffer& offer : m_deliveryOffers)
        offer.Clear();
    std::memset(m_shortageMasks, 0, sizeof m_shortageMasks);
    m_expeditionFeatDone = 0;
    m_moneyScale = 0;
    m_optionByte3 = 0;
    m_optionByte4 = 0;
}

// --- traders -----------------------------------------------------------------------------

bool CWorld::GrowTraders() {
    size_t capacity = m_traders.size();
    // The first growth gives 45 records, later ones five more: 45, 50, 55.
    size_t wanted = capacity < 40 ? 45 : capacity + 5;
    wanted = std::min<size_t>(wanted, kMaxPoolSize);
    if (wanted <= capacity)
        return false;
    try {
        // The records move over with everything they own.
        std::vector<CTrader> grown(wanted);
        for (size_t i = 0; i < capacity; ++i)
            grown[i] = std::move(m_traders[i]);
        // The swap comes last, so a failed allocation of the new array leaves the old one in
        // place. After a success, pointers to traders taken earlier are no longer valid.
        m_traders.swap(grown);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

uint16_t CWorld::AddTrader(uint8_t homeTown, uint16_t flags, uint8_t boldness, uint8_t caution) {
    // The last index handed out is 0xFFFD, which keeps the count itself below 0xFFFF.
    if (m_traderCount >= kMaxPoolSize - 1)
        return kNone16;
    if (m_traderCount >= m_traders.size() && !GrowTraders())
        return kNone16;
    uint16_t index = m_traderCount++;
    CTrader& trader = m_traders[index];
    trader.m_homeTown = homeTown;
    // The chronicle hears only of traders with none of the limited-AI bits set.
    if ((flags & CTrader::kLimitedAiMask) == 0) {
        CMessage letter;
        letter.m_kind = kLetterMove;
        letter.m_subKind = homeTown;
        letter.SetPayloadU16(0, index);
        letter.SetPayloadU16(2, 0xFFFF);
        letter.SetPayloadU16(4, 0);
        letter.SetPayloadU16(6, 1);
        g_Letters.Post(CMessageList::kToChronicle, letter);
    }
    trader.m_money = kStartMoney;
    trader.m_firstShip = kNone16;
    trader.m_flags = flags;
    trader.ResetAccounts();
    trader.m_boldness = boldness;
    trader.m_caution = caution;
    return index;
}

void CWorld::ResetTradersLetterSettings() {
    for (uint16_t i = 0; i < m_traderCount; ++i) {
        CTrader& t = m_traders[i];
        t.m_letterOptions = 63;
        std::memset(t.m_letterSettings, 0, sizeof t.m_letterSettings);
        t.m_byteAfterOptions = 255;  // the letter filter
    }
}

void CWorld::ClearTraderFlagBits(uint32_t mask) {
    // The signed index lets the loop end after trader 0 and skips it when there are no traders.
    for (int i = static_cast<int>(m_traderCount) - 1; i >= 0; --i)
        m_traders[i].m_flags = static_cast<uint16_t>(m_traders[i].m_flags & ~mask);
}

// --- businesses --------------------------------------------------------------------------

bool CWorld::GrowBusinessPool() {
    size_t size = m_businesses.size();
    // An empty pool starts with 128 records and then grows by 64: 128, 192, 256.
    size_t wanted = size < 20 ? 128 : size + 64;
    wanted = std::min<size_t>(wanted, kMaxPoolSize);
    if (wanted <= size)
        return false;
    try {
        // New records start as all 0xFF bytes, linked in index order.
        CBusiness blank;
        std::memset(&blank.m_productivity, 0xFF, sizeof blank.m_productivity);
        blank.m_workers = 0xFFFF;
        blank.m_type = 0xFF;
        blank.m_town = 0xFF;
        blank.m_favouredCapacity = blank.m_finishedCapacity = blank.m_totalCapacity = 0xFFFF;
        uint32_t ones = 0xFFFFFFFFu;
        std::memcpy(&blank.m_level, &ones, sizeof ones);
        m_businesses.resize(wanted, blank);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The new records form the whole free list, as the head is overwritten below. Growing is
    // therefore right only when the old list is used up, which AllocateBusiness tests first. After
    // growth from 128 to 192 the head is 128 and record 191 ends the list.
    for (size_t i = size; i < wanted; ++i)
        m_businesses[i].m_next = i + 1 < wanted ? static_cast<uint16_t>(i + 1) : kNone16;
    m_businessFreeHead = static_cast<uint16_t>(size);
    return true;
}

uint16_t CWorld::AllocateBusiness() {
    // Covers both the pool that was never filled (head 0, size 0) and the used-up list (head
    // 0xFFFF).
    if (m_businessFreeHead >= m_businesses.size() && !GrowBusinessPool())
        return kNone16;
    uint16_t index = m_businessFreeHead;
    m_businessFreeHead = m_businesses[index].m_next;
    // Only the link is reset. A reused record still holds the other values of its last use, so the
    // caller has to fill it in.
    m_businesses[index].m_next = kNone16;
    return index;
}

bool CWorld::IsBusinessFree(uint16_t index) const {
    for (uint16_t k : BusinessChain(m_businessFreeHead))
        if (k == index)
            return true;
    return false;
}

void CWorld::FreeBusiness(uint16_t index) {
    // Freeing a record twice would link the free list into a loop, hence the walk through the list
    // before anything is changed.
    if (index >= m_businesses.size() || IsBusinessFree(index))
        return;
    CBusiness& business = m_businesses[index];
    business.m_next = m_businessFreeHead;
    m_businessFreeHead = index;
    int32_t workers = business.m_workers;
    // A record never filled in has town 0xFF and stops here, with no citizens taken.
    if (workers <= 0 || business.m_town >= kTownCount)
        return;
    // The workers' families leave the town: four citizens per worker, half of them from
    // the poor and the rest from the wealthy.
    CTown& town = g_Towns[business.m_town];
    int32_t leaving = 4 * workers;
    int32_t& poor = town.m_citizens[CITIZENS_POOR];
    int32_t& wealthy = town.m_citizens[CITIZENS_WEALTHY];
    // What the poor cannot supply is taken from the wealthy, whose number stops at 0. Ten workers
    // mean 40 citizens: with 100 poor, 20 leave from each group; with 15 poor, all 15 leave and 25
    // wealthy go with them.
    int32_t fromPoor = std::min(2 * workers, std::max(poor, 0));
    if (poor < 2 * workers)
        poor = 0;
    else
        poor -= fromPoor;
    wealthy = std::max(wealthy - (leaving - fromPoor), 0);
    town.RecountPopulation();
}

// --- trading offices ---------------------------------------------------------------------

CKontor* CWorld::GetKontor(uint16_t index) { return index < m_kontors.size() ? &m_kontors[index] : nullptr; }

uint16_t CWorld::GetKontorIndex(const CKontor* kontor) const {
    if (m_kontors.empty() || kontor < m_kontors.data() || kontor >= m_kontors.data() + m_kontors.size())
        return kNone16;
    return static_cast<uint16_t>(kontor - m_kontors.data());
}

bool CWorld::GrowKontorPool() {
    size_t size = m_kontors.size();
    size_t wanted = size == 0 ? 64 : size + 32;
    wanted = std::min<size_t>(wanted, kMaxPoolSize);
    if (wanted <= size)
        return false;
    try {
        m_kontors.resize(wanted);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Free offices are linked through the owner chain's field, so that field belongs to one of the
    // two lists at a time.
    for (size_t i = size; i < wanted; ++i)
        m_kontors[i].m_nextOfOwner = i + 1 < wanted ? static_cast<uint16_t>(i + 1) : kNone16;
    m_kontorFreeHead = static_cast<uint16_t>(size);
    return true;
}

// Looks through the town's chain for the owner. A founded office is put at the head of both
// chains. A pointer returned earlier may turn invalid when a later founding grows the pool.
CKontor* CWorld::FindKontor(uint16_t trader, uint16_t town, bool create) {
    if (town >= kTownCount || trader >= m_traderCount)
        return nullptr;
    CTown& place = g_Towns[town];
    for (uint16_t k : KontorChain(place.m_firstKontor, &CKontor::m_nextInTown))
        if (m_kontors[k].m_owner == trader)
            return &m_kontors[k];
    if (!create)
        return nullptr;

    // Growth must precede the reference taken below, since it can move the records.
    if (m_kontorFreeHead >= m_kontors.size() && !GrowKontorPool())
        return nullptr;
    uint16_t index = m_kontorFreeHead;
    CKontor& kontor = m_kontors[index];
    // The free list's next index has to be read before Reset and the owner link write to the same
    // record.
    m_kontorFreeHead = kontor.m_nextOfOwner;
    CTrader& owner = m_traders[trader];
    // The argument tells whether the owner already has an office, so it must be worked out before
    // the new one is linked in.
    kontor.Reset(owner.m_firstKontor < m_kontors.size());
    kontor.m_owner = trader;
    kontor.m_nextOfOwner = owner.m_firstKontor;
    owner.m_firstKontor = index;
    kontor.m_nextInTown = place.m_firstKontor;
    place.m_firstKontor = index;
    kontor.m_town = town;
    kontor.m_foundingTick = m_tick;

    Views().navMap->SetKontorMark(trader, town);

    // The chronicle announces the offices of players and competitors, not those of the
    // towns' own merchants.
    if (trader >= kTownCount) {
        // The new office is already in the chain and counts: a trader's third office is reported
        // as 3. The count stops at 22.
        uint16_t owned = 0;
        for ([[maybe_unused]] uint16_t k : KontorChain(owner.m_firstKontor, &CKontor::m_nextOfOwner)) {
            if (owned == kOwnedCountCap)
                break;
            ++owned;
        }
        uint16_t inTown = 0;
        ForEachTownKontor(place, [&inTown, this](CKontor&, uint16_t) {
            if (inTown <= m_traderCount)
                ++inTown;
        });
        CMessage letter;
        letter.m_kind = kLetterOpening;
        letter.m_subKind = static_cast<uint8_t>(town);
        letter.SetPayloadU16(0, trader);
        letter.SetPayloadU16(2, owned);
        letter.SetPayloadU16(4, inTown);
        g_Letters.Post(CMessageList::kToChronicle, letter);
    }

    ILightningView* view = Views().townView;
    if (trader >= kTownCount && view->Exists() && view->ShownTown() == town)
        view->PlaceKontorBuilding(trader, town);
    return &kontor;
}

void CWorld::RemoveKontor(uint16_t trader, uint16_t town) {
    if (town >= kTownCount || trader >= m_traderCount)
        return;
    // FindChainLink yields the link that leads to the office, be it the chain's head or a
    // neighbour's field, so one assignment unlinks it at either place. The town chain is searched
    // by owner, the owner's chain by the index found there.
    const uint32_t size = static_cast<uint32_t>(m_kontors.size());
    // Unlink from the town's list.
    uint16_t* link = FindChainLink(
        g_Towns[town].m_firstKontor, size,
        [this](uint16_t k) -> uint16_t& { return m_kontors[k].m_nextInTown; },
        [this, trader](uint16_t k) { return m_kontors[k].m_owner == trader; });
    if (!link)
        return;
    const uint16_t index = *link;
    CKontor& kontor = m_kontors[index];
    *link = kontor.m_nextInTown;
    kontor.m_town = kNone16;
    // Unlink from the owner's chain.
    link = FindChainLink(
        m_traders[trader].m_firstKontor, size,
        [this](uint16_t k) -> uint16_t& { return m_kontors[k].m_nextOfOwner; },
        [index](uint16_t k) { return k == index; });
    if (link)
        *link = kontor.m_nextOfOwner;
    kontor.m_owner = kNone16;
    // The owner link is reused for the free list, so this must follow the unlinking from the
    // owner's chain.
    kontor.m_nextOfOwner = m_kontorFreeHead;
    m_kontorFreeHead = index;
    // Its businesses go back to the pool.
    const uint16_t first = kontor.m_firstBusiness;
    kontor.m_firstBusiness = kNone16;
    for (uint16_t b : BusinessChain(first))
        FreeBusiness(b);
}

// Two rivals, 25 with 4 buildings and 31 with 7, give 2, 25, 31, 4, 7. An invalid town or one
// without rivals gives the single value 0.
std::vector<uint16_t> CWorld::ListRivalKontors(uint8_t town, uint16_t localPlayer) const {
    std::vector<uint16_t> traders, values;
    if (town < kTownCount)
        ForEachTownKontor(g_Towns[town], [&](const CKontor& kontor, uint16_t) {
            if (kontor.m_owner >= kTownCount && kontor.m_owner != localPlayer) {
                traders.push_back(kontor.m_owner);
                values.push_back(static_cast<uint16_t>(kontor.m_productionBuildings + kontor.m_houses));
            }
        });
    std::vector<uint16_t> list;
    list.push_back(static_cast<uint16_t>(traders.size()));
    list.insert(list.end(), traders.begin(), traders.end());
    list.insert(list.end(), values.begin(), values.end());
    return list;
}
