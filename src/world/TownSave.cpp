// The town's save section: the 1652-byte fixed part, then the tavern, lots, shipyard, council,
// businesses, the harbour guard and the rest, then the extra records. Written at the current
// version; read by the section version with the gates of every older layout.
#include <memory>

#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "world/ExplorationMap.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Town words of saves that predate the per-town productivity for train oil.
uint32_t OldTownWord(int town) {
    switch (town) {
    case 3:
    case 7: return 614;
    case 10:
    case 12:
    case 13:
    case 19: return 1024;
    default: return 0;
    }
}

// Bounds of the town's figures in a save. Counts of citizens are refused beyond kCitizenLimit;
// goods figures as in the goods block (common/Goods.h); satisfaction and the famine counter
// are clamped to the range the daily update keeps them in; thresholds above
// kThresholdLimit are unusable and recomputed.
constexpr int32_t kCitizenLimit = 10000000;
constexpr int32_t kThresholdLimit = 1000000000;
constexpr int kFamineCounterMax = 80;
constexpr int kSatisfactionLow = -40;
constexpr int kSatisfactionHigh = 80;
constexpr const char* kCitizensOut = "a count of citizens out of range";
constexpr const char* kDailyOut = "a day's goods figure out of range";
constexpr const char* kBalanceOut = "a goods balance out of range";

// True when every good's thresholds are positive, strictly increasing and in range, as the
// prices need.
bool ThresholdsUsable(const CTown& town) {
    for (int g = 0; g < kGoodsCount; ++g) {
        if (town.T(g, 0) <= 0 || town.T(g, 3) > kThresholdLimit)
            return false;
        for (int k = 1; k < 4; ++k)
            if (town.T(g, k) <= town.T(g, k - 1))
                return false;
    }
    return true;
}

using fields::Member;
using fields::Wire;
using Field = fields::Field<CTown>;
constexpr Field Pad(uint32_t n) { return fields::Pad<CTown>(n); }

void TownWordByIndex(CTown& t, uint32_t) { t.m_townWord = OldTownWord(t.m_index); }
void YesterdayAsToday(CTown& t, uint32_t) {
    for (int c = 0; c < kCitizenClassCount; ++c)
        t.m_yesterdayCitizens[c] = t.m_citizens[c];
}
void ResetTavern(CTown& t, uint32_t) { t.ResetTavern(); }
// Old records kept the tavern's captain list head in the reserved word.
void CaptainListFromReservedWord(CTown& t, uint32_t) {
    t.m_tavern.captainListHead = t.m_reservedWord;
    t.m_reservedWord = 600;
}

// The town's businesses, each behind an 8-byte head in the oldest sections.
void WriteBusinesses(const CTown& t, ByteWriter& out, uint32_t v) {
    for (const CBusiness& b : t.m_businesses) {
        if (v < kSaveVersionNoRecordHeads)
            out.Zeros(8);
        fields::Write(CBusiness::SaveLayout(), b, out, v);
    }
}
void ReadBusinesses(CTown& t, ByteReader& in, uint32_t v) {
    for (CBusiness& b : t.m_businesses) {
        if (v < kSaveVersionNoRecordHeads)
            in.Skip(8);
        fields::Read(CBusiness::SaveLayout(), b, in, v);
    }
}
uint32_t BusinessesSize(const CTown*, uint32_t v) {
    return kWorkforceTypeCount *
           (fields::SizeOf(CBusiness::SaveLayout(), v) + (v < kSaveVersionNoRecordHeads ? 8 : 0));
}
constexpr fields::Hooks<CTown> kBusinesses = {&WriteBusinesses, &ReadBusinesses, &BusinessesSize};

// Extra records: a count that must fit into what is left, then the records, each behind an
// 8-byte head in the oldest sections. Each record read goes to the head of the list, so the
// list comes back in reverse order.
uint32_t ExtraRecordSize(uint32_t v) {
    return CTownExtraRecord::GetLoadSize(v) + (v < kSaveVersionNoRecordHeads ? 8 : 0);
}
void WriteExtraRecords(const CTown& t, ByteWriter& out, uint32_t v) {
    const size_t countPos = out.Pos();
    out.U16(0);
    uint16_t count = 0;
    for (const CTownExtraRecord& rec : t.m_extraRecords) {
        if (v < kSaveVersionNoRecordHeads)
            out.Zeros(8);
        fields::Write(CTownExtraRecord::SaveLayout(), rec, out, v);
        ++count;
    }
    out.Buffer()[countPos] = static_cast<uint8_t>(count);
    out.Buffer()[countPos + 1] = static_cast<uint8_t>(count >> 8);
}
void ReadExtraRecords(CTown& t, ByteReader& in, uint32_t v) {
    const uint16_t count = in.U16();
    t.m_extraRecords.clear();
    if (!in.NeedRecords(count, ExtraRecordSize(v)))
        return;
    for (uint16_t i = 0; i < count; ++i) {
        if (v < kSaveVersionNoRecordHeads)
            in.Skip(8);
        CTownExtraRecord rec;
        if (!rec.Load(in, v))
            return;
        t.m_extraRecords.push_front(rec);
    }
}
uint32_t ExtraRecordsSize(const CTown* t, uint32_t v) {
    uint32_t n = 0;
    if (t)
        for (auto it = t->m_extraRecords.begin(); it != t->m_extraRecords.end(); ++it)
            ++n;
    return 2 + n * ExtraRecordSize(v);
}
constexpr fields::Hooks<CTown> kExtraRecords = {&WriteExtraRecords, &ReadExtraRecords, &ExtraRecordsSize};

constexpr Field kLayout[] = {
    // The fixed part.
    fields::Nested<&CTown::m_goods, &CGoodsStore::SaveLayout>(),
    Member<&CTown::m_index>(Wire::U8).WriteOnly(),  // the record's place in the town array decides
    Member<&CTown::m_famineCounter>(Wire::U8).Clamp(0, kFamineCounterMax),
    Member<&CTown::m_upkeepRate>(Wire::U16),
    Member<&CTown::m_stateFlags>(Wire::U32),
    Member<&CTown::m_townWord>(Wire::U32).Since(kSaveVersionTownWord),
    fields::Fixup<CTown>(&TownWordByIndex).Until(kSaveVersionTownWord),
    Member<&CTown::m_feastWord>(Wire::U32),
    Member<&CTown::m_population>(Wire::I32).Refuse(-4 * kCitizenLimit, 4 * kCitizenLimit, kCitizensOut),
    Member<&CTown::m_citizens>(Wire::I32).Refuse(-kCitizenLimit, kCitizenLimit, kCitizensOut),
    Member<&CTown::m_yesterdayCitizens>(Wire::I32)
        .Since(kSaveVersionYesterdayCitizens)
        .Refuse(-kCitizenLimit, kCitizenLimit, kCitizensOut),
    fields::Fixup<CTown>(&YesterdayAsToday).Until(kSaveVersionYesterdayCitizens),
    Member<&CTown::m_housing>(Wire::U16),
    Member<&CTown::m_satisfaction>(Wire::I16).Clamp(kSatisfactionLow, kSatisfactionHigh),
    Member<&CTown::m_satisfactionTarget>(Wire::I16),
    Pad(12).Since(kSaveVersionFoundingTick).Until(kSaveVersionHouseTax),
    Member<&CTown::m_demandToday>(Wire::I32).Refuse(-kDailyAmountLimit, kDailyAmountLimit, kDailyOut),
    Member<&CTown::m_tradeBalance>(Wire::I32).Refuse(-kStockAmountLimit, kStockAmountLimit, kBalanceOut),
    Member<&CTown::m_consumptionBalance>(Wire::I32).Refuse(-kStockAmountLimit, kStockAmountLimit,
                                                           kBalanceOut),
    Member<&CTown::m_averageOutflow>(Wire::I32).Refuse(-kStockAmountLimit, kStockAmountLimit, kBalanceOut),
    Member<&CTown::m_pendingProduction>(Wire::I32).Refuse(-kDailyAmountLimit, kDailyAmountLimit, kDailyOut),
    // Thresholds out of range are recomputed after the load, as unusable ones are.
    Member<&CTown::m_thresholds>(Wire::I32),
    Member<&CTown::m_smithProgress>(Wire::I32)
        .Since(kSaveVersionSmithy)
        .Default(0)
        .Refuse(-kStockAmountLimit, kStockAmountLimit, kDailyOut),

    // The blocks.
    fields::Nested<&CTown::m_tavern, &TownTavern::SaveLayout>().Since(kSaveVersionTavern),
    fields::Fixup<CTown>(&ResetTavern).Until(kSaveVersionTavern),
    fields::Inline<CTown, &CTown::LotsLayout>(),
    fields::Nested<&CTown::m_shipyard, &TownShipyard::SaveLayout>(),
    fields::Nested<&CTown::m_council, &TownCouncil::SaveLayout>().Since(kSaveVersionCouncil),
    fields::Custom(kBusinesses),

    // The rest.
    Pad(96).Until(kSaveVersionTownSpare96),
    Member<&CTown::m_immigrationRing>(Wire::U16),
    Pad(4).Until(kSaveVersionMayor),
    Member<&CTown::m_harbourGuardPay>(Wire::I32).Since(kSaveVersionHarbourGuard).Default(0),
    Member<&CTown::m_harbourGuardShip>(Wire::U16),
    Member<&CTown::m_shipCounter>(Wire::U16),
    Member<&CTown::m_guardStanding>(Wire::U8).Elements(0, 1).Since(kSaveVersionGuardKinds),
    Member<&CTown::m_guardRecruited>(Wire::U8).Elements(0, 1).Since(kSaveVersionGuardKinds),
    Member<&CTown::m_guardStanding>(Wire::U8).Elements(1, 1).Since(kSaveVersionGuardKinds),
    Member<&CTown::m_guardRecruited>(Wire::U8).Elements(1, 1).Since(kSaveVersionGuardKinds),
    Member<&CTown::m_guardStanding>(Wire::U8).Elements(2, 1).Since(kSaveVersionGuardKinds),
    Member<&CTown::m_guardRecruited>(Wire::U8).Elements(2, 1).Since(kSaveVersionGuardKinds),
    Member<&CTown::m_guardStanding>(Wire::U8).Elements(3, 1).Since(kSaveVersionGuardKinds),
    Member<&CTown::m_guardRecruited>(Wire::U8).Elements(3, 1).Since(kSaveVersionGuardKinds),
    Pad(16).Until(kSaveVersionGuardKinds),
    Member<&CTown::m_reservedWord>(Wire::U16),
    fields::Fixup<CTown>(&CaptainListFromReservedWord).Until(kSaveVersionTavern),
    Member<&CTown::m_auctionRecord>(Wire::U16),
    Member<&CTown::m_winterValue>(Wire::U32).Since(kSaveVersionWinter).Default(0),
    Pad(4).Since(kSaveVersionTownSpare).Until(kSaveVersionLoanOffers),
    fields::Nested<&CTown::m_loanOffers, &TownLoanOffer::SaveLayout>().Since(kSaveVersionLoanOffers),
    fields::Nested<&CTown::m_depositRequests, &TownLoanOffer::SaveLayout>().Since(kSaveVersionLoanOffers),
    fields::Custom(kExtraRecords),
    // Old sections carry the guild's shared exploration record after each town; the guild
    // record is rebuilt from its members after the load, so it is passed over here.
    Pad(CExplorationMap::kSaveSize).Since(kSaveVersionExploration).Until(kSaveVersionNoGuildCopy),
};

constexpr fields::Field<TownLoanOffer> kLoanOfferLayout[] = {
    Member<&TownLoanOffer::citizen>(Wire::U8),
    Member<&TownLoanOffer::term>(Wire::U8),
    Member<&TownLoanOffer::amount>(Wire::U16),
};

}  // namespace

fields::Layout<CTown> CTown::SaveLayout() { return kLayout; }
fields::Layout<TownLoanOffer> TownLoanOffer::SaveLayout() { return kLoanOfferLayout; }

uint32_t CTown::GetSaveSize() const { return fields::SizeOf(SaveLayout(), kSaveVersion, this); }

void CTown::Save(ByteWriter& w) const { fields::Write(SaveLayout(), *this, w, kSaveVersion); }

bool CTown::Load(ByteReader& r, uint32_t version) {
    // Read into a fresh record and take it over only when the whole section was good.
    auto fresh = std::make_unique<CTown>();
    fresh->Reset(m_index);
    fields::Read(SaveLayout(), *fresh, r, version);
    // The town's own businesses are all in use.
    for (CBusiness& b : fresh->m_businesses)
        if (const char* why = r.Ok() ? fields::OutOfBounds(CBusiness::SaveLayout(), b, version) : nullptr)
            r.Fail(why);
    if (!r.Ok()) {
        r.Fail();
        return false;
    }
    // The thresholds follow from the record. A current record keeps the ones it was saved
    // with (the prices the game ran on) unless they are unusable; older records and bad
    // values are recomputed from the loaded state.
    if (version < kSaveVersion || !ThresholdsUsable(*fresh))
        fresh->ComputeStockThresholds();
    // Run-time fields that the section does not hold stay as they were.
    for (int i = 0; i < 4; ++i)
        fresh->m_kontorSites[i] = m_kontorSites[i];
    for (int i = 0; i < 3; ++i)
        fresh->m_troubleTicks[i] = m_troubleTicks[i];
    *this = std::move(*fresh);
    return true;
}
