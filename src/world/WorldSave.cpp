// The world's section of the save game.
#include <vector>

#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
using fields::Member;
using fields::Wire;
using Field = fields::Field<CWorld>;
using Offer = TownDeliveryOffer;

// A record takes 12 bytes here: four single bytes, a 32-bit due tick and a 32-bit signed price.
// Field order is byte order, so a reordered line changes how existing saves are read.
constexpr fields::Field<Offer> kOfferLayout[] = {
    Member<&Offer::m_town>(Wire::U8),     Member<&Offer::m_good>(Wire::U8),
    Member<&Offer::m_flag>(Wire::U8),     Member<&Offer::m_amount>(Wire::U8),
    Member<&Offer::m_dueTick>(Wire::U32), Member<&Offer::m_price>(Wire::I32),
};
// The older record takes 8 bytes: the price is one signed byte, placed before the amount, and
// m_flag is not stored. It is only read for versions from kSaveVersionAlderman up to
// kSaveVersionDeliveryFlag.
constexpr fields::Field<Offer> kOldOfferLayout[] = {
    Member<&Offer::m_town>(Wire::U8),     Member<&Offer::m_good>(Wire::U8),
    Member<&Offer::m_price>(Wire::I8),    Member<&Offer::m_amount>(Wire::U8),
    Member<&Offer::m_dueTick>(Wire::U32),
};

// The magic word carries the version written; the reader goes by the version it is given.
void WriteMagic(const CWorld&, ByteWriter& out, uint32_t v) { out.U32(0xAFFEu | (v << 16)); }
// The four bytes are consumed only to bring the reader to m_day; the value is dropped.
void SkipMagic(CWorld&, ByteReader& in, uint32_t) { in.U32(); }
uint32_t MagicSize(const CWorld*, uint32_t) { return 4; }
constexpr fields::Hooks<CWorld> kMagic = {&WriteMagic, &SkipMagic, &MagicSize};

// Pool sizes lead the section; a pool is made only when its records can fit into what is left.
uint32_t BusinessRecordSize(uint32_t v) { return fields::SizeOf(CBusiness::PoolLayout(v), v); }
// Both counts go out well ahead of the records, because ReadBusinesses and ReadKontors take their
// loop lengths from the pools sized here.
void WritePoolSizes(const CWorld& w, ByteWriter& out, uint32_t) {
    out.U16(w.GetBusinessPoolSize());
    out.U16(w.GetKontorPoolSize());
}
void ReadPoolSizes(CWorld& w, ByteReader& in, uint32_t v) {
    const uint16_t businesses = in.U16();
    const uint16_t kontors = in.U16();
    // Business records have one size per version, while an office record's size depends on its
    // content, so offices are checked with kFreeSaveSize per record. The check comes before the
    // resize, so a count of up to 65535 allocates nothing unless the rest of the section could
    // hold it.
    if (!in.NeedRecords(businesses, BusinessRecordSize(v)) ||
        !in.NeedRecords(kontors, CKontor::kFreeSaveSize))
        return;
    w.m_businesses.resize(businesses);
    w.m_kontors.resize(kontors);
}
uint32_t PoolSizesSize(const CWorld*, uint32_t) { return 4; }
constexpr fields::Hooks<CWorld> kPoolSizes = {&WritePoolSizes, &ReadPoolSizes, &PoolSizesSize};

// m_month counts from 0 here, so 11 passes and 12 fails, unlike SplitDate, whose month runs from 1
// to 12. The hook consumes no bytes; it only turns a bad value already read into a reader failure.
void CheckMonth(CWorld& w, ByteReader& in, uint32_t) {
    if (w.m_month > 11)
        in.Fail();
}
// A hook set needs all three functions, so the month check writes nothing and reports size 0,
// which keeps the computed size equal to the bytes written.
void NoBytes(const CWorld&, ByteWriter&, uint32_t) {}
uint32_t NoSize(const CWorld*, uint32_t) { return 0; }
constexpr fields::Hooks<CWorld> kMonthCheck = {&NoBytes, &CheckMonth, &NoSize};

// Free and used records alike go out in index order: the links between records are pool indices,
// so a record must come back at the same position.
void WriteBusinesses(const CWorld& w, ByteWriter& out, uint32_t v) {
    for (const CBusiness& b : w.m_businesses)
        fields::Write(CBusiness::PoolLayout(v), b, out, v);
}
void ReadBusinesses(CWorld& w, ByteReader& in, uint32_t v) {
    for (CBusiness& b : w.m_businesses)
        fields::Read(CBusiness::PoolLayout(v), b, in, v);
}
// Without a world there are no records to count, so the size is 0. With one, a multiplication is
// enough because business records of one version have equal size.
uint32_t BusinessesSize(const CWorld* w, uint32_t v) {
    return w ? static_cast<uint32_t>(w->m_businesses.size()) * BusinessRecordSize(v) : 0;
}
constexpr fields::Hooks<CWorld> kBusinesses = {&WriteBusinesses, &ReadBusinesses, &BusinessesSize};

void WriteKontors(const CWorld& w, ByteWriter& out, uint32_t v) {
    for (const CKontor& k : w.m_kontors)
        fields::Write(CKontor::SaveLayout(), k, out, v);
}
// Stops at the first record that fails to load; the entry's name in kLayout then becomes the
// reported reason if the reader gives none of its own.
void ReadKontors(CWorld& w, ByteReader& in, uint32_t v) {
    for (CKontor& k : w.m_kontors)
        if (!k.Load(in, v))
            return;
}
// Summed record by record, because the length of an office record depends on the office itself.
uint32_t KontorsSize(const CWorld* w, uint32_t v) {
    uint32_t size = 0;
    if (w)
        for (const CKontor& k : w->m_kontors)
            size += fields::SizeOf(CKontor::SaveLayout(), v, &k);
    return size;
}
constexpr fields::Hooks<CWorld> kKontors = {&WriteKontors, &ReadKontors, &KontorsSize};

// Traders: the count, read before, becomes the capacity.
void WriteTraders(const CWorld& w, ByteWriter& out, uint32_t v) {
    // Goes by m_traderCount and not by the vector's size, since the count is what the fixed part
    // stores and what ReadTraders expects to find.
    for (uint16_t i = 0; i < w.m_traderCount; ++i)
        fields::Write(CTrader::SaveLayout(), w.m_traders[i], out, v);
}
void ReadTraders(CWorld& w, ByteReader& in, uint32_t v) {
    // m_traderCount was filled by an earlier entry of kLayout, so that entry must stay ahead of
    // this hook. The space is checked before the vector is made.
    if (!in.NeedRecords(w.m_traderCount, CTrader::SaveSizeForVersion(v)))
        return;
    w.m_traders = std::vector<CTrader>(w.m_traderCount);
    for (CTrader& t : w.m_traders)
        if (!t.Load(in, v))
            return;
}
uint32_t TradersSize(const CWorld* w, uint32_t v) {
    return w ? w->m_traderCount * CTrader::SaveSizeForVersion(v) : 0;
}
constexpr fields::Hooks<CWorld> kTraders = {&WriteTraders, &ReadTraders, &TradersSize};

// Runs for versions before kSaveVersionTownInfo, which hold no town information: the rows are
// emptied first, then the ring is set up anew.
void EmptyTownInfo(CWorld& w, uint32_t) {
    w.m_townInfo.m_rows.clear();
    w.m_townInfo.InitRing();
}

// Destinations the section lacks are drawn afresh.
void InitMissingDestinations(CWorld& w, uint32_t v) {
    // From kSaveVersionDestinations on, the section held the first ten destinations, so only index
    // 10 upwards is missing; before that all are, from index 0. Versions from
    // kSaveVersionHousingCapacity on store the whole array and never get here.
    const int first = v >= kSaveVersionDestinations ? 10 : 0;
    for (int i = first; i < CWorld::kDestinationCount; ++i)
        w.m_destinations[i].Init(static_cast<uint8_t>(i), 255, 0, 1);
}

// The offer chain: a flag for a first node, then nodes that each say whether another follows.
void WriteOffers(const CWorld& w, ByteWriter& out, uint32_t) {
    // With three offers the flag is 1 and the nodes are saved with true, true, false; with none,
    // the single byte 0 is the whole chain.
    out.U8(w.m_offers.empty() ? 0 : 1);
    for (size_t i = 0; i < w.m_offers.size(); ++i)
        w.m_offers[i].Save(out, i + 1 < w.m_offers.size());
}
void ReadOffers(CWorld& w, ByteReader& in, uint32_t) {
    w.m_offers.clear();
    if (in.U8() == 0)
        return;
    // Every node takes 19 bytes at least, so a short section ends the chain.
    bool more = true;
    while (more && in.Ok()) {
        CPlayerOffer offer;
        // Load returns whether another node follows. The reader is tested again before the offer
        // is kept, so a node cut off in the middle is not added.
        more = offer.Load(in);
        if (in.Ok())
            w.m_offers.push_back(offer);
    }
}
// One byte for the leading flag, then a fixed size per node; the "another follows" mark is part of
// the node's own size.
uint32_t OffersSize(const CWorld* w, uint32_t) {
    return 1 + (w ? static_cast<uint32_t>(w->m_offers.size()) * CPlayerOffer::kSaveSize : 0);
}
constexpr fields::Hooks<CWorld> kOffers = {&WriteOffers, &ReadOffers, &OffersSize};

// A trailer of 16-bit words: none is written, what is read is passed over.
void WriteNoTrailer(const CWorld&, ByteWriter& out, uint32_t) { out.U16(0); }
// The first word is a count of words, so a count of 3 skips 6 bytes.
void SkipTrailer(CWorld&, ByteReader& in, uint32_t) { in.Skip(2u * in.U16()); }
uint32_t TrailerSize(const CWorld*, uint32_t) { return 2; }
constexpr fields::Hooks<CWorld> kTrailer = {&WriteNoTrailer, &SkipTrailer, &TrailerSize};

// Used by Load as the last resort, when neither the reader nor a named entry gives a reason.
constexpr const char* kFixedPartShort = "the fixed part is cut short";
constexpr const char* kSectionShort = "the section is cut short";

// One table drives reading, writing and sizing, and its order is the byte order. Entries lean on
// earlier ones: the pool sizes must precede both pools, and m_traderCount the traders. Where a
// part changed its form, one entry's Until is the next one's Since, so a version meets just one
// form of the delivery offers or destinations, or none if it is older than all of them.
constexpr Field kLayout[] = {
    // The fixed part; a failure in it is reported as the fixed part cut short.
    fields::Custom(kMagic),
    Member<&CWorld::m_day>(Wire::U8),
    Member<&CWorld::m_month>(Wire::U8),
    Member<&CWorld::m_year>(Wire::U16),
    Member<&CWorld::m_dayOfYear>(Wire::U16),
    fields::Custom(kPoolSizes).Named("a pool does not fit in the section"),
    Member<&CWorld::m_traderCount>(Wire::U16),
    Member<&CWorld::m_standingFactor>(Wire::F32).Since(kSaveVersionStandingFactor).Default(1.0),
    Member<&CWorld::m_expeditionFeatDone>(Wire::U8).Since(kSaveVersionWorldOptions).Default(0).AsBool(),
    Member<&CWorld::m_moneyScale>(Wire::U8).Since(kSaveVersionWorldOptions).Default(0),
    Member<&CWorld::m_optionByte3>(Wire::U8).Since(kSaveVersionWorldOptions).Default(0),
    Member<&CWorld::m_optionByte4>(Wire::U8).Since(kSaveVersionWorldOptions).Default(0),
    Member<&CWorld::m_startTick>(Wire::U32).Since(kSaveVersionStandingParts).Default(0),
    Member<&CWorld::m_tick>(Wire::U32),
    Member<&CWorld::m_businessFreeHead>(Wire::U16),
    Member<&CWorld::m_kontorFreeHead>(Wire::U16),
    Member<&CWorld::m_alderman>(Wire::U8).Since(kSaveVersionAlderman).Default(255),
    Member<&CWorld::m_aldermanTown>(Wire::U8).Since(kSaveVersionAlderman).Default(0),
    fields::Nested<&CWorld::m_deliveryOffers, &TownDeliveryOffer::SaveLayout>().Since(
        kSaveVersionSevenOffers),
    fields::Nested<&CWorld::m_deliveryOffers, &TownDeliveryOffer::SaveLayout, 5>()
        .Since(kSaveVersionDeliveryFlag)
        .Until(kSaveVersionSevenOffers),
    fields::Nested<&CWorld::m_deliveryOffers, &TownDeliveryOffer::OldSaveLayout, 5>()
        .Since(kSaveVersionAlderman)
        .Until(kSaveVersionDeliveryFlag),
    Member<&CWorld::m_shortageMasks>(Wire::U8).Since(kSaveVersionAlderman),
    fields::Custom(kMonthCheck).Named("month out of range"),

    fields::Custom(kBusinesses).Named("the business pool does not fit in the section"),
    fields::Custom(kKontors).Named("an office record is cut short"),
    fields::Custom(kTraders).Named("a trader record is cut short"),
    fields::Nested<&CWorld::m_townInfo, &CTownInfoHistory::SaveLayout>()
        .Since(kSaveVersionTownInfo)
        .Named("the town information does not fit in the section"),
    fields::Fixup<CWorld>(&EmptyTownInfo).Until(kSaveVersionTownInfo),
    fields::Nested<&CWorld::m_destinations, &CExpeditionDestination::SaveLayout>()
        .Since(kSaveVersionHousingCapacity)
        .Named(kSectionShort),
    fields::Nested<&CWorld::m_destinations, &CExpeditionDestination::SaveLayout, 10>()
        .Since(kSaveVersionDestinations)
        .Until(kSaveVersionHousingCapacity)
        .Named(kSectionShort),
    fields::Fixup<CWorld>(&InitMissingDestinations).Until(kSaveVersionHousingCapacity),
    fields::Custom(kOffers).Since(kSaveVersionOffers).Named(kSectionShort),
    fields::Custom(kTrailer)
        .Since(kSaveVersionOfferTrailer)
        .Until(kSaveVersionExploration)
        .Named(kSectionShort),
};
}  // namespace

fields::Layout<TownDeliveryOffer> TownDeliveryOffer::SaveLayout() { return kOfferLayout; }
fields::Layout<TownDeliveryOffer> TownDeliveryOffer::OldSaveLayout() { return kOldOfferLayout; }
fields::Layout<CWorld> CWorld::SaveLayout() { return kLayout; }

// Passes this world along, because offices and offers have sizes that only the actual records can
// tell.
uint32_t CWorld::GetSaveSize() const { return fields::SizeOf(SaveLayout(), kSaveVersion, this); }

// Not const, since it changes m_owner of the free offices in the live world before writing. This
// must come before the write, which goes through the same records.
void CWorld::Save(ByteWriter& out) {
    // Every record on the office free list is written as free.
    for (uint16_t k : KontorChain(m_kontorFreeHead, &CKontor::m_nextOfOwner))
        m_kontors[k].m_owner = kNone16;
    fields::Write(SaveLayout(), *this, out, kSaveVersion);
}

// Reads into a separate world and replaces this one only after both the read and CheckLoaded
// succeed, so on false this world is unchanged. A version above kSaveVersion is read with the
// current layout. The error pointer may be null.
bool CWorld::Load(ByteReader& in, uint32_t version, std::string* error) {
    if (version > kSaveVersion)
        version = kSaveVersion;
    std::string message;
    CWorld loaded{NoDraw{}};
    const char* failedAt = nullptr;
    fields::Read(SaveLayout(), loaded, in, version, &failedAt);
    bool ok = in.Ok();
    // The most specific reason wins: the reader's own, then the name of the entry that failed,
    // then the fixed part as a whole.
    if (!ok)
        message = in.Why() ? in.Why() : failedAt ? failedAt : kFixedPartShort;
    // The lists are checked only after a complete read. A failed check also fails the reader, so a
    // caller that looks at the reader alone sees it too.
    ok = ok && loaded.CheckLoaded(message, version);
    if (!ok) {
        in.Fail();
        if (error)
            *error = "world section: " + message;
        return false;
    }
    // The feast schedule is not part of the section: it stays as it was.
    uint8_t feastTown = m_feastTown;
    // Both values are copied out before the assignment, which would overwrite them with those of
    // the freshly built world.
    uint32_t feastDueTick = m_feastDueTick;
    *this = std::move(loaded);
    // Loaded money may lie above the cap: the next tick caps it.
    m_moneyAboveCap = true;
    m_feastTown = feastTown;
    m_feastDueTick = feastDueTick;
    return true;
}

namespace {
// Walks a chain of records in use: visit is called with each index and may stop the walk by
// returning false. The chain must end on kNone16 (a free list may end on any index past its
// pool, as the pool's growth links it); false when it does not or when visit stops it.
template <class NextOf, class Visit>
bool WalkChain(uint16_t first, size_t poolSize, bool usedChain, NextOf nextOf, Visit visit) {
    uint32_t index = first;
    for (size_t steps = 0; index < poolSize; ++steps) {
        // A chain without repeats has at most poolSize records, so one more step means a circle:
        // in a pool of 3, a fourth record is refused before it is visited.
        if (steps >= poolSize || !visit(static_cast<uint16_t>(index)))
            return false;
        index = nextOf(static_cast<uint16_t>(index));
    }
    // In a pool of 10, a chain ending on 10 passes as a free list but fails as a chain in use. An
    // empty chain starts on its end value and passes without a visit.
    return !usedChain || index == kNone16;
}
}  // namespace

// Every record of the pools lies on exactly one list: a free record on its pool's free list,
// an office in use on its owner's list, a business in use on its office's list. The lists
// stay inside their pools and end, and the records in use hold values in their bounds.
bool CWorld::CheckLoaded(std::string& error, uint32_t version) {
    const size_t businessCount = m_businesses.size();
    const size_t kontorCount = m_kontors.size();
    // The marks are kept through all the passes below, so a record found on a free list and again
    // on a list in use is caught as well as one met twice on the same list.
    std::vector<uint8_t> businessSeen(businessCount, 0);
    std::vector<uint8_t> kontorSeen(kontorCount, 0);
    auto businessNext = [this](uint16_t i) { return m_businesses[i].m_next; };
    auto kontorNext = [this](uint16_t i) { return m_kontors[i].m_nextOfOwner; };
    auto fail = [&error](const char* why) {
        error = why;
        return false;
    };

    size_t freeBusinesses = 0;
    if (!WalkChain(m_businessFreeHead, businessCount, false, businessNext, [&](uint16_t b) {
            if (businessSeen[b])
                return false;
            businessSeen[b] = 1;
            ++freeBusinesses;
            return true;
        }))
        return fail("the business free list runs in a circle");

    size_t freeKontors = 0;
    // Set by the visitors to name what they found. If a walk fails while it is still null, the
    // chain itself is at fault, and the general message is used.
    const char* why = nullptr;
    if (!WalkChain(m_kontorFreeHead, kontorCount, false, kontorNext, [&](uint16_t k) {
            if (kontorSeen[k])
                why = "the office free list runs in a circle";
            else if (!m_kontors[k].IsFree())
                why = "an office in use lies on the free list";
            kontorSeen[k] = 1;
            ++freeKontors;
            return why == nullptr;
        }))
        return fail(why ? why : "the office free list runs in a circle");
    size_t usedKontors = 0;
    for (const CKontor& kontor : m_kontors)
        usedKontors += kontor.IsFree() ? 0 : 1;
    // No office was counted twice, so the sum falls short just when a free office is not on the
    // list: with 5 offices, 3 in use and 1 listed as free, 4 is not 5.
    if (freeKontors + usedKontors != kontorCount)
        return fail("the office free list skips a free office");

    size_t usedBusinesses = 0;
    for (const CKontor& kontor : m_kontors) {
        if (kontor.IsFree())
            continue;
        // Free offices were skipped above, as they have no owner to check.
        if (kontor.m_owner >= m_traderCount || kontor.m_town >= kTownCount)
            return fail("an office names no trader or no town");
        if (!WalkChain(kontor.m_firstBusiness, businessCount, true, businessNext, [&](uint16_t b) {
                if (businessSeen[b]) {
                    why = "a business belongs to two lists";
                    return false;
                }
                if (m_businesses[b].m_type >= kWorkforceTypeCount) {
                    why = "a business of an unknown type";
                    return false;
                }
                // Null means that the values are within the layout's bounds; otherwise the text
                // returned becomes the reason and ends the walk.
                why = fields::OutOfBounds(CBusiness::PoolLayout(version), m_businesses[b], version);
                businessSeen[b] = 1;
                ++usedBusinesses;
                return why == nullptr;
            }))
            return fail(why ? why : "an office's business list is broken");
    }
    // Catches a business that neither the free list nor any office's list reached.
    if (freeBusinesses + usedBusinesses != businessCount)
        return fail("the business free list skips a free business");

    size_t chained = 0;
    for (uint16_t t = 0; t < m_traderCount; ++t) {
        if (!WalkChain(m_traders[t].m_firstKontor, kontorCount, true, kontorNext, [&](uint16_t k) {
                // The marks already cover the free offices, so this refuses a free office, one
                // chained before and one that belongs to another trader.
                if (kontorSeen[k] || m_kontors[k].m_owner != t)
                    return false;
                kontorSeen[k] = 1;
                ++chained;
                return true;
            }))
            return fail("a trader's office chain is broken");
    }
    // Each chained office was in use and counted once, so equal counts prove that none is left
    // out; 2 chained of 3 in use fails.
    if (chained != usedKontors)
        return fail("an office is missing from its trader's chain");
    return true;
}
