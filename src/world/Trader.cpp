// The trader record: set-up, names, presence, and its save section with the older layouts.
#include "world/Trader.h"

#include <algorithm>
#include <cstring>

#include "common/ByteIO.h"
#include "common/GameTime.h"
#include "common/SaveVersions.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/NameGenerator.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
// Changing this bit leaves the lower seven bits of a name index as they were, so index 5 becomes
// 133 for a woman and 5 again for a man.
constexpr uint8_t kFemaleNameBit = 0x80;
}  // namespace

// Defined out of line so that Trader.h does not have to include World.h. Each assignment above
// kMaxMoney calls it; an amount exactly at the limit does not.
void TraderMoney::NoteAboveCap() { g_World.NoteMoneyAboveCap(); }

namespace {
// Any step beyond 2^32 takes a 32-bit sum to its bound all the same; bounding it first keeps
// the 64-bit sum and the negation of a spent amount from overflowing.
int64_t BoundedStep(int64_t v) {
    // 2^32 is one more than the distance between the two 32-bit bounds, so a bounded step still
    // crosses the whole range: -2147483648 + 4294967296 = 2147483648, which then saturates to
    // 2147483647.
    constexpr int64_t kSpan = int64_t{1} << 32;
    return std::clamp(v, -kSpan, kSpan);
}
}  // namespace

// The sum is formed in 64 bits and stored through the TraderMoney assignment, so a result above
// the cap is reported to the world but not lowered here; that is left to CapMoney.
void CTrader::AddMoney(int64_t delta) { m_money = SimClamp32(m_money + BoundedStep(delta)); }

// The account is used directly as an array index without a range check, so pass only values of the
// Account enum.
void CTrader::BookToAccount(Account account, int64_t amount) {
    m_accounts[account] = SimClamp32(m_accounts[account] + BoundedStep(amount));
}

// Money and account saturate separately and can move by different amounts. With 2147483600 in
// cash, earning 100 adds only 47 to the money but the full 100 to an account that has room.
void CTrader::Earn(Account account, int64_t amount) {
    AddMoney(amount);
    BookToAccount(account, amount);
}

// Expenses are booked as positive sums: spending 500 lowers the money by 500 and raises the
// account by 500.
void CTrader::Spend(Account account, int64_t amount) {
    // The bounding must come before the minus sign, because the lowest 64-bit value has no
    // positive counterpart.
    const int64_t step = BoundedStep(amount);
    AddMoney(-step);
    BookToAccount(account, step);
}

// With a cap of kMaxMoney or less, the assignment does not notify the world again, since the
// stored value is no longer above the limit.
void CTrader::CapMoney(int32_t cap) {
    if (m_money > cap)
        m_money = cap;
}

// Looks up both texts for index 0, the value the index fields start with, so the name generator
// must be ready before any trader is built, including the temporary one in Load.
CTrader::CTrader() {
    // The same 50 is the layout's default for records saved before these bytes existed; keep the
    // two equal.
    std::memset(m_townBytes, 50, sizeof m_townBytes);
    m_familyName = g_NameGenerator.GetFamilyName(0);
    m_firstName = g_NameGenerator.GetFirstName(0);
}

// Clears the debt account along with the others. Cash, loan block, experience and the exploration
// record are not touched.
void CTrader::ResetAccounts() {
    m_candidate = 1;
    std::memset(m_standingPartsA, 0, sizeof m_standingPartsA);
    std::memset(m_standingPartsB, 0, sizeof m_standingPartsB);
    std::memset(m_standingA, 0, sizeof m_standingA);
    std::memset(m_standingB, 0, sizeof m_standingB);
    std::memset(m_socialRank, 0, sizeof m_socialRank);
    m_guildMask = 0;
    m_companyValue = 0;
    m_fleetCapacity = 0;
    m_fleetCrew = 0;
    m_usableShips = 0;
    m_fleetCondition = 0;
    std::memset(m_accounts, 0, sizeof m_accounts);
}

// The home town must be set before this call, since it is copied as the birth town. The year of
// the world is read too, so it has to be valid by then.
void CTrader::InitPersonalData(uint16_t dayOfYear, uint32_t age, bool exactAge, bool male) {
    const int32_t year = g_World.m_year;
    // Without exactAge the age argument is only a source of variation, folded into 25 to 56 years:
    // 100 gives 100 % 32 + 25 = 29.
    const int32_t birthYear =
        exactAge ? year - static_cast<int32_t>(age) : year - static_cast<int32_t>(age % 32) - 25;
    const uint32_t days = static_cast<uint32_t>(birthYear) * kDaysPerYear + dayOfYear % kDaysPerYear;
    // A day has 256 ticks, so the shift yields the first tick of the birth day.
    m_birthTick = days << 8;
    m_birthTown = m_homeTown;
    m_male = male ? 1 : 0;
    m_value1 = -1;
    m_value2 = -1;
    m_spouseStandingA = 0;
    m_spouseStandingB = 0;
    m_spouseBytes[0] = m_spouseBytes[1] = 0;
    m_weeklyFlag = 0;
    // Only the indexes are reset. The name texts and the female bit stay out of step until
    // UpdateFirstName and UpdateFamilyName run.
    m_firstNameIndex = 0;
    m_familyNameIndex = 0;
    m_loanBlock = 0;
    m_experience = 0;
    m_penalty = 0;
    m_fightFame = 0;
    m_fightCount = 0;
    m_byteAfterFightCount = 0;
    m_byteAfterReputation = 0;
    m_byteAfterOptions = 255;
    m_spouseFirstName = 255;
    m_spouseTown = 255;
    m_word = 0xFFFF;
    m_dayCounter = 15;
    m_reputation = 1;
}

// The corrected bit is stored in the index and not just used for the lookup, so it is saved with
// the record. Call this after changing m_male or m_firstNameIndex.
void CTrader::UpdateFirstName() {
    if (m_male)
        m_firstNameIndex = static_cast<uint8_t>(m_firstNameIndex & ~kFemaleNameBit);
    else
        m_firstNameIndex = static_cast<uint8_t>(m_firstNameIndex | kFemaleNameBit);
    m_firstName = g_NameGenerator.GetFirstName(m_firstNameIndex);
}

void CTrader::UpdateFamilyName() { m_familyName = g_NameGenerator.GetFamilyName(m_familyNameIndex); }

// Not const, because the sex bit is written back into the saved index. The test is the reverse of
// UpdateFirstName: a male trader's spouse index gets the female bit, so 3 becomes 131.
const char* CTrader::GetSpouseFirstName() {
    if (m_male)
        m_spouseFirstName = static_cast<uint8_t>(m_spouseFirstName | kFemaleNameBit);
    else
        m_spouseFirstName = static_cast<uint8_t>(m_spouseFirstName & ~kFemaleNameBit);
    return g_NameGenerator.GetFirstName(m_spouseFirstName);
}

uint32_t CTrader::GetPresenceTownMask() const {
    uint32_t mask = 0;
    // The range test keeps kNone8 (255), the value of an unset home town, from being used as a
    // shift count.
    if (m_homeTown < kTownCount)
        mask |= 1u << m_homeTown;
    for (uint16_t k : TraderKontors(*this)) {
        const CKontor* kontor = g_World.GetKontor(k);
        if (kontor->m_town < kTownCount)
            mask |= 1u << kontor->m_town;
    }
    for (uint16_t s : TraderShips(*this)) {
        const CShip* ship = g_Fleet.GetShip(s);
        // Ships whose state is at or above the limit add nothing, even when m_currentTown holds a
        // valid town.
        if (ship->m_state < kShipStateInPortLimit && ship->m_currentTown < kTownCount)
            mask |= 1u << ship->m_currentTown;
    }
    return mask;
}

// The result comes from the trader's own map alone; what the guild's map answers is dropped.
bool CTrader::DiscoverPoint(int32_t x, int32_t y) {
    if (m_guildMask != 0)
        g_GuildExploration.DiscoverNearest(x, y);
    return m_exploration.DiscoverNearest(x, y);
}

void CTrader::BuildExplorationPicture(ExplorationPicture& out) const {
    // Merging into a copy keeps the guild's discoveries out of the trader's own record, which is
    // saved.
    CExplorationMap known = m_exploration;
    if (m_guildMask != 0)
        known.Merge(g_GuildExploration);
    known.RenderPicture(out);
}

// For a computer trader the 1 is also stored, replacing whatever a loaded record held.
int32_t CTrader::IsElectionCandidate() {
    if (!IsHuman())
        m_candidate = 1;
    return m_candidate;
}

void CTrader::SetElectionCandidate(int32_t value) { m_candidate = IsHuman() ? value : 1; }

namespace {
using Tr = CTrader;
using fields::Member;
using fields::Wire;
using Field = fields::Field<Tr>;
constexpr Field Pad(uint32_t n) { return fields::Pad<Tr>(n); }

// The oldest layouts keep the birth as a day of the year and a year.
void WriteBirthDate(const Tr& t, ByteWriter& out, uint32_t) {
    // Only whole days survive this form. A tick 4660 into the year is written as day 18 and comes
    // back as 4608.
    out.U16(static_cast<uint16_t>((t.m_birthTick % kTicksPerYear) >> 8));
    out.U16(static_cast<uint16_t>(t.m_birthTick / kTicksPerYear));
}
void ReadBirthDate(Tr& t, ByteReader& in, uint32_t) {
    // Day and year are read in separate statements because the order of two reads within one
    // expression would not be fixed.
    uint32_t day = in.U16();
    uint32_t year = in.U16();
    t.m_birthTick = year * kTicksPerYear + (day << 8);
}
// Must match the two 16-bit words above: Load relies on the computed size before it reads.
uint32_t BirthDateSize(const Tr*, uint32_t) { return 4; }
constexpr fields::Hooks<Tr> kBirthDate = {&WriteBirthDate, &ReadBirthDate, &BirthDateSize};

// Money is set through its own assignment, which tells the world when it lies above the cap.
void WriteMoney(const Tr& t, ByteWriter& out, uint32_t) { out.I32(t.m_money); }
void ReadMoney(Tr& t, ByteReader& in, uint32_t) { t.m_money = in.I32(); }
uint32_t MoneySize(const Tr*, uint32_t) { return 4; }
constexpr fields::Hooks<Tr> kMoney = {&WriteMoney, &ReadMoney, &MoneySize};

// Records before the second value hold one value for both.
void SecondValueFromFirst(Tr& t, uint32_t) { t.m_value2 = t.m_value1; }

// The 112 bytes are the 28 leading ones, 64 of padding, 4 for m_value1 and 16 from the spouse's
// name to the letter settings.
constexpr uint32_t kFixed112 = kSaveVersionTraderFixed112;
constexpr uint32_t kFixed = kSaveVersionTraderFixed;

// Entry order is byte order in the save, and this one table drives writing, reading and sizing.
// Fields whose position changed appear twice, with Until and Since meeting at the same version so
// that just one applies. The fixup has to follow m_value1, which it copies. The account runs 6 + 1
// + 2 + 10 + 2 + 1 cover all 22 accounts by enum value, so reordering the enum would change the
// meaning of saved sums; a new account needs its own entry with a Since and a default.
constexpr Field kLayout[] = {
    // The oldest fixed part.
    fields::Custom(kMoney).Until(kFixed112),
    Member<&Tr::m_reserved>(Wire::I32).Until(kFixed112),
    Member<&Tr::m_flags>(Wire::U16).Until(kFixed112),
    Pad(2).Until(kFixed112),
    Member<&Tr::m_firstKontor>(Wire::U16).Until(kFixed112),
    Member<&Tr::m_firstShip>(Wire::U16).Until(kFixed112),
    Member<&Tr::m_letterSettings>(Wire::U8).Since(kSaveVersionWinter).Until(kFixed112),
    Member<&Tr::m_firstLetter>(Wire::U16).Until(kFixed112),
    fields::Custom(kBirthDate).Until(kFixed112),
    Member<&Tr::m_homeTown>(Wire::U8).Until(kFixed112),
    Member<&Tr::m_male>(Wire::U8).Until(kFixed112),
    Pad(8).Until(kFixed112),  // old name data
    Pad(4).Until(kSaveVersionNoRecordHeads),

    // The fixed part's first 28 bytes, alike from the 112-byte layout on.
    fields::Custom(kMoney).Since(kFixed112),
    Member<&Tr::m_reserved>(Wire::I32).Since(kFixed112),
    Member<&Tr::m_flags>(Wire::U16).Since(kFixed112),
    Member<&Tr::m_firstLetter>(Wire::U16).Since(kFixed112),
    Member<&Tr::m_firstKontor>(Wire::U16).Since(kFixed112),
    Member<&Tr::m_firstShip>(Wire::U16).Since(kFixed112),
    Member<&Tr::m_birthTick>(Wire::U32).Since(kFixed112),
    Member<&Tr::m_experience>(Wire::U16).Since(kFixed112),
    Member<&Tr::m_penalty>(Wire::I16).Since(kFixed112),
    Member<&Tr::m_birthTown>(Wire::U8).Since(kFixed112),
    Member<&Tr::m_homeTown>(Wire::U8).Since(kFixed112),
    Member<&Tr::m_male>(Wire::U8).Since(kFixed112),
    Member<&Tr::m_fightFame>(Wire::U8).Since(kFixed112),
    Pad(64).Since(kFixed112).Until(kFixed),
    Member<&Tr::m_firstNameIndex>(Wire::U8).Since(kFixed),
    Member<&Tr::m_familyNameIndex>(Wire::U8).Since(kFixed),
    Member<&Tr::m_loanBlock>(Wire::U8).Since(kFixed),
    Member<&Tr::m_dayCounter>(Wire::U8).Since(kSaveVersionTraderDayCounter).Default(15),
    Member<&Tr::m_fightCount>(Wire::I8).Since(kSaveVersionTraderDayCounter).Default(0),
    Member<&Tr::m_byteAfterFightCount>(Wire::U8).Since(kSaveVersionReputation).Default(0),
    Member<&Tr::m_reputation>(Wire::U16BE).Since(kSaveVersionReputation).Default(0),
    Member<&Tr::m_byteAfterReputation>(Wire::U8).Since(kSaveVersionReputation).Default(0),
    Member<&Tr::m_weeklyFlag>(Wire::U8).Since(kSaveVersionTraderDayCounter).Default(0).AsBool(),
    Member<&Tr::m_letterOptions>(Wire::U8).Since(kSaveVersionTraderDayCounter).Default(0),
    Member<&Tr::m_byteAfterOptions>(Wire::U8).Since(kFixed),
    Member<&Tr::m_value1>(Wire::I32).Since(kFixed112),
    Member<&Tr::m_value2>(Wire::I32).Since(kSaveVersionCouncil),
    fields::Fixup<Tr>(&SecondValueFromFirst).Until(kSaveVersionCouncil),
    Member<&Tr::m_spouseFirstName>(Wire::U8).Since(kFixed112),
    Member<&Tr::m_spouseTown>(Wire::U8).Since(kFixed112),
    Member<&Tr::m_spouseStandingA>(Wire::U8).Since(kFixed112),
    Member<&Tr::m_spouseStandingB>(Wire::U8).Since(kFixed112),
    Member<&Tr::m_spouseBytes>(Wire::U8).Since(kFixed112),
    Member<&Tr::m_word>(Wire::U16).Since(kFixed112),
    Member<&Tr::m_letterSettings>(Wire::U8).Since(kFixed112),

    // Per town.
    Member<&Tr::m_townBytes>(Wire::U8).Since(kSaveVersionTraderTownBytes).Default(50),
    Member<&Tr::m_idleMasks>(Wire::U32).Since(kSaveVersionIdleMasks).Default(0),
    Member<&Tr::m_candidate>(Wire::I32).Since(kSaveVersionCandidate).Default(1),
    Member<&Tr::m_standingPartsA>(Wire::F32).Since(kSaveVersionStandingParts).Default(0),
    Member<&Tr::m_standingPartsB>(Wire::F32).Since(kSaveVersionStandingParts).Default(0),
    Pad(640).Until(kSaveVersionStanding800),
    Pad(800).Since(kSaveVersionStanding800).Until(kSaveVersionStandingParts),
    Pad(400).Until(kSaveVersionTraderStanding400),
    Member<&Tr::m_standingA>(Wire::F32),
    Member<&Tr::m_standingB>(Wire::F32),
    Member<&Tr::m_socialRank>(Wire::U8),

    // Company and fleet.
    Member<&Tr::m_guildMask>(Wire::U32),
    Member<&Tr::m_companyValue>(Wire::I32),
    Member<&Tr::m_fleetCapacity>(Wire::I32),
    Member<&Tr::m_fleetCrew>(Wire::I32),
    Member<&Tr::m_usableShips>(Wire::U16),
    Member<&Tr::m_fleetCondition>(Wire::U16),
    Pad(4).Until(kSaveVersionTraderFleetSpare),

    // The accounts, in the order they were added.
    Member<&Tr::m_accounts>(Wire::I32).Elements(0, 6).Since(kSaveVersionAccounts).Default(0),
    Member<&Tr::m_accounts>(Wire::I32).Elements(6, 1).Since(kSaveVersionLotMap).Default(0),
    Member<&Tr::m_accounts>(Wire::I32).Elements(7, 2).Since(kSaveVersionTradeAccounts).Default(0),
    Pad(4).Since(kSaveVersionTradeAccounts).Until(kSaveVersionAccountSpare),
    Member<&Tr::m_accounts>(Wire::I32).Elements(9, 10).Since(kSaveVersionTradeAccounts).Default(0),
    Member<&Tr::m_accounts>(Wire::I32).Elements(19, 2).Since(kFixed).Default(0),
    Member<&Tr::m_accounts>(Wire::I32).Elements(21, 1).Since(kSaveVersionHouseTax).Default(0),

    fields::Nested<&Tr::m_exploration, &CExplorationMap::SaveLayout>().Since(kSaveVersionExploration),
    Member<&Tr::m_fleetTarget>(Wire::I32),
    Member<&Tr::m_loadRatioSum>(Wire::F32),
    Member<&Tr::m_departures>(Wire::U16),
    Pad(1).Until(kSaveVersionTraderSpare),
    Member<&Tr::m_boldness>(Wire::U8),
    Member<&Tr::m_caution>(Wire::U8),
    Pad(8).Until(kSaveVersionTraderSpare),
    Pad(3).Until(kSaveVersionAccounts),
};
}  // namespace

fields::Layout<CTrader> CTrader::SaveLayout() { return kLayout; }

// Writes the current version only. GetSaveSize returns the constant kSaveSize, so a change to the
// layout has to be matched there.
void CTrader::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kSaveVersion); }

bool CTrader::Load(ByteReader& in, uint32_t v) {
    // The whole record must be there before anything is taken over.
    if (!in.Need(SaveSizeForVersion(v)))
        return false;
    // Reading into a fresh record leaves this one intact on failure and gives unsaved fields, such
    // as the ship count, their starting values.
    CTrader loaded;
    // Money above the cap is reported to the world during this read; the later move copies the
    // plain value and does not report it again.
    fields::Read(SaveLayout(), loaded, in, v);
    if (in.Failed())
        return false;
    *this = std::move(loaded);  // the old waypoint buffer goes with the old record
    // The texts follow the indexes as read; the sex bit is left to the name code.
    m_firstName = g_NameGenerator.GetFirstName(m_firstNameIndex);
    m_familyName = g_NameGenerator.GetFamilyName(m_familyNameIndex);
    return true;
}

// The size depends on the version alone, not on a record's contents, which lets Load demand all
// bytes in advance.
uint32_t CTrader::SaveSizeForVersion(uint32_t v) { return fields::SizeOf(SaveLayout(), v); }
