// The trader record: set-up, names, presence, and its save section with the older layouts.
#include "world/Trader.h"

#include <algorithm>
#include <cstring>

#include "common/ByteIO.h"
#include "common/GameTime.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/NameGenerator.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint8_t kFemaleNameBit = 0x80;
} // namespace

void TraderMoney::NoteAboveCap() { g_World.NoteMoneyAboveCap(); }

namespace {
// Any step beyond 2^32 takes a 32-bit sum to its bound all the same; bounding it first keeps
// the 64-bit sum and the negation of a spent amount from overflowing.
int64_t BoundedStep(int64_t v) {
    constexpr int64_t kSpan = int64_t{1} << 32;
    return std::clamp(v, -kSpan, kSpan);
}
} // namespace

void CTrader::AddMoney(int64_t delta) { m_money = SimClamp32(m_money + BoundedStep(delta)); }

void CTrader::BookToAccount(Account account, int64_t amount) {
    m_accounts[account] = SimClamp32(m_accounts[account] + BoundedStep(amount));
}

void CTrader::Earn(Account account, int64_t amount) {
    AddMoney(amount);
    BookToAccount(account, amount);
}

void CTrader::Spend(Account account, int64_t amount) {
    const int64_t step = BoundedStep(amount);
    AddMoney(-step);
    BookToAccount(account, step);
}

void CTrader::CapMoney(int32_t cap) {
    if (m_money > cap) m_money = cap;
}

CTrader::CTrader() {
    std::memset(m_townBytes, 50, sizeof m_townBytes);
    m_familyName = g_NameGenerator.GetFamilyName(0);
    m_firstName = g_NameGenerator.GetFirstName(0);
}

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

void CTrader::InitPersonalData(uint16_t dayOfYear, uint32_t age, bool exactAge, bool male) {
    const int32_t year = g_World.m_year;
    const int32_t birthYear = exactAge ? year - static_cast<int32_t>(age)
                                       : year - static_cast<int32_t>(age % 32) - 25;
    const uint32_t days = static_cast<uint32_t>(birthYear) * kDaysPerYear + dayOfYear % kDaysPerYear;
    m_birthTick = days << 8;
    m_birthTown = m_homeTown;
    m_male = male ? 1 : 0;
    m_value1 = -1;
    m_value2 = -1;
    m_spouseStandingA = 0;
    m_spouseStandingB = 0;
    m_spouseBytes[0] = m_spouseBytes[1] = 0;
    m_weeklyFlag = 0;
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

void CTrader::UpdateFirstName() {
    if (m_male)
        m_firstNameIndex = static_cast<uint8_t>(m_firstNameIndex & ~kFemaleNameBit);
    else
        m_firstNameIndex = static_cast<uint8_t>(m_firstNameIndex | kFemaleNameBit);
    m_firstName = g_NameGenerator.GetFirstName(m_firstNameIndex);
}

void CTrader::UpdateFamilyName() { m_familyName = g_NameGenerator.GetFamilyName(m_familyNameIndex); }

const char* CTrader::GetSpouseFirstName() {
    if (m_male)
        m_spouseFirstName = static_cast<uint8_t>(m_spouseFirstName | kFemaleNameBit);
    else
        m_spouseFirstName = static_cast<uint8_t>(m_spouseFirstName & ~kFemaleNameBit);
    return g_NameGenerator.GetFirstName(m_spouseFirstName);
}

uint32_t CTrader::GetPresenceTownMask() const {
    uint32_t mask = 0;
    if (m_homeTown < kTownCount) mask |= 1u << m_homeTown;
    for (uint16_t k : TraderKontors(*this)) {
        const CKontor* kontor = g_World.GetKontor(k);
        if (kontor->m_town < kTownCount) mask |= 1u << kontor->m_town;
    }
    for (uint16_t s : TraderShips(*this)) {
        const CShip* ship = g_Fleet.GetShip(s);
        if (ship->m_state < kShipStateInPortLimit && ship->m_currentTown < kTownCount)
            mask |= 1u << ship->m_currentTown;
    }
    return mask;
}

bool CTrader::DiscoverPoint(int32_t x, int32_t y) {
    if (m_guildMask != 0) g_GuildExploration.DiscoverNearest(x, y);
    return m_exploration.DiscoverNearest(x, y);
}

int32_t CTrader::IsElectionCandidate() {
    if (!IsHuman()) m_candidate = 1;
    return m_candidate;
}

void CTrader::SetElectionCandidate(int32_t value) { m_candidate = IsHuman() ? value : 1; }

void CTrader::Save(ByteWriter& out) const {
    out.I32(m_money);
    out.I32(m_reserved);
    out.U16(m_flags);
    out.U16(m_firstLetter);
    out.U16(m_firstKontor);
    out.U16(m_firstShip);
    out.U32(m_birthTick);
    out.U16(m_experience);
    out.I16(m_penalty);
    out.U8(m_birthTown);
    out.U8(m_homeTown);
    out.U8(m_male);
    out.U8(m_fightFame);
    out.U8(m_firstNameIndex);
    out.U8(m_familyNameIndex);
    out.U8(m_loanBlock);
    out.U8(m_dayCounter);
    out.I8(m_fightCount);
    out.U8(m_byteAfterFightCount);
    out.U16BE(static_cast<uint16_t>(m_reputation));
    out.U8(m_byteAfterReputation);
    out.U8(m_weeklyFlag);
    out.U8(m_letterOptions);
    out.U8(m_byteAfterOptions);
    out.I32(m_value1);
    out.I32(m_value2);
    out.U8(m_spouseFirstName);
    out.U8(m_spouseTown);
    out.U8(m_spouseStandingA);
    out.U8(m_spouseStandingB);
    out.Bytes(m_spouseBytes, 2);
    out.U16(m_word);
    out.Bytes(m_letterSettings, 8);
    out.Bytes(m_townBytes, kTownCount);
    for (uint32_t m : m_idleMasks) out.U32(m);
    out.I32(m_candidate);
    for (const auto& p : m_standingPartsA) {
        out.F32(p[0]);
        out.F32(p[1]);
    }
    for (const auto& p : m_standingPartsB) {
        out.F32(p[0]);
        out.F32(p[1]);
    }
    for (float f : m_standingA) out.F32(f);
    for (float f : m_standingB) out.F32(f);
    out.Bytes(m_socialRank, kTownCount);
    out.U32(m_guildMask);
    out.I32(m_companyValue);
    out.I32(m_fleetCapacity);
    out.I32(m_fleetCrew);
    out.U16(m_usableShips);
    out.U16(m_fleetCondition);
    for (int32_t a : m_accounts) out.I32(a);
    m_exploration.Save(out);
    out.I32(m_fleetTarget);
    out.F32(m_loadRatioSum);
    out.U16(m_departures);
    out.U8(m_boldness);
    out.U8(m_caution);
}

namespace {
// The fields between the fight count and the option byte that older records lack.
void ClearLateBytes(CTrader& t) {
    t.m_dayCounter = 15;
    t.m_fightCount = 0;
    t.m_byteAfterFightCount = 0;
    t.m_reputation = 0;
    t.m_byteAfterReputation = 0;
    t.m_weeklyFlag = 0;
    t.m_letterOptions = 0;
}

// The spouse, the word and the letter settings that end the fixed part from version 27 on.
void LoadSpouseAndLetters(CTrader& t, ByteReader& in) {
    t.m_spouseFirstName = in.U8();
    t.m_spouseTown = in.U8();
    t.m_spouseStandingA = in.U8();
    t.m_spouseStandingB = in.U8();
    in.Bytes(t.m_spouseBytes, 2);
    t.m_word = in.U16();
    in.Bytes(t.m_letterSettings, 8);
}
} // namespace

// The first 28 bytes, alike in every layout from version 27 on.
void CTrader::LoadFixedPrefix(ByteReader& in) {
    m_money = in.I32();
    m_reserved = in.I32();
    m_flags = in.U16();
    m_firstLetter = in.U16();
    m_firstKontor = in.U16();
    m_firstShip = in.U16();
    m_birthTick = in.U32();
    m_experience = in.U16();
    m_penalty = in.I16();
    m_birthTown = in.U8();
    m_homeTown = in.U8();
    m_male = in.U8();
    m_fightFame = in.U8();
}

void CTrader::LoadFixedCurrent(ByteReader& in, uint32_t v) {
    LoadFixedPrefix(in);
    m_firstNameIndex = in.U8();
    m_familyNameIndex = in.U8();
    m_loanBlock = in.U8();
    if (v < 43) {
        ClearLateBytes(*this);
    } else {
        m_dayCounter = in.U8();
        m_fightCount = in.I8();
        if (v < 64) {
            m_byteAfterFightCount = 0;
            m_reputation = 0;
            m_byteAfterReputation = 0;
        } else {
            m_byteAfterFightCount = in.U8();
            m_reputation = static_cast<int16_t>(in.U16BE());
            m_byteAfterReputation = in.U8();
        }
        m_weeklyFlag = in.U8() != 0 ? 1 : 0;
        m_letterOptions = in.U8();
    }
    m_byteAfterOptions = in.U8();
    m_value1 = in.I32();
    m_value2 = v >= 56 ? in.I32() : m_value1;
    LoadSpouseAndLetters(*this, in);
}

// 112-byte fixed part of versions 27..37.
void CTrader::LoadFixed27(ByteReader& in) {
    LoadFixedPrefix(in);
    in.Skip(92 - 28);
    ClearLateBytes(*this);
    m_value1 = in.I32();
    m_value2 = m_value1;
    LoadSpouseAndLetters(*this, in);
}

// Fixed part of versions up to 26.
void CTrader::LoadFixed26(ByteReader& in, uint32_t v) {
    m_money = in.I32();
    m_reserved = in.I32();
    m_flags = in.U16();
    in.Skip(2);
    m_firstKontor = in.U16();
    m_firstShip = in.U16();
    if (v >= 7) in.Bytes(m_letterSettings, 8);
    m_firstLetter = in.U16();
    uint32_t day = in.U16();
    uint32_t year = in.U16();
    m_birthTick = year * kTicksPerYear + (day << 8);
    m_homeTown = in.U8();
    m_male = in.U8();
    in.Skip(8);  // old name data
    if (v < 6) in.Skip(4);
    ClearLateBytes(*this);
    m_value2 = m_value1;
}

bool CTrader::Load(ByteReader& in, uint32_t v) {
    // The whole record must be there before anything is taken over.
    if (!in.Need(SaveSizeForVersion(v))) return false;
    CTrader loaded;
    loaded.LoadFields(in, v);
    if (in.Failed()) return false;
    *this = std::move(loaded);  // the old waypoint buffer goes with the old record
    // The texts follow the indexes as read; the sex bit is left to the name code.
    m_firstName = g_NameGenerator.GetFirstName(m_firstNameIndex);
    m_familyName = g_NameGenerator.GetFamilyName(m_familyNameIndex);
    return true;
}

void CTrader::LoadFields(ByteReader& in, uint32_t v) {
    if (v >= 38)
        LoadFixedCurrent(in, v);
    else if (v >= 27)
        LoadFixed27(in);
    else
        LoadFixed26(in, v);

    if (v >= 46)
        in.Bytes(m_townBytes, kTownCount);
    else
        std::memset(m_townBytes, 50, sizeof m_townBytes);
    for (uint32_t& m : m_idleMasks) m = v >= 58 ? in.U32() : 0;
    m_candidate = v >= 83 ? in.I32() : 1;

    if (v >= 59) {
        for (auto& p : m_standingPartsA) {
            p[0] = in.F32();
            p[1] = in.F32();
        }
        for (auto& p : m_standingPartsB) {
            p[0] = in.F32();
            p[1] = in.F32();
        }
    } else {
        in.Skip(v < 39 ? 640 : 800);
        std::memset(m_standingPartsA, 0, sizeof m_standingPartsA);
        std::memset(m_standingPartsB, 0, sizeof m_standingPartsB);
    }
    if (v < 28) in.Skip(400);

    for (float& f : m_standingA) f = in.F32();
    for (float& f : m_standingB) f = in.F32();
    in.Bytes(m_socialRank, kTownCount);
    m_guildMask = in.U32();
    m_companyValue = in.I32();
    m_fleetCapacity = in.I32();
    m_fleetCrew = in.I32();
    m_usableShips = in.U16();
    m_fleetCondition = in.U16();
    if (v < 23) in.Skip(4);

    std::memset(m_accounts, 0, sizeof m_accounts);
    if (v >= 1)
        for (int i = 0; i < 6; ++i) m_accounts[i] = in.I32();
    if (v >= 2) m_accounts[6] = in.I32();
    if (v >= 4) {
        m_accounts[7] = in.I32();
        m_accounts[8] = in.I32();
        if (v < 32) in.Skip(4);
        for (int i = 9; i < 19; ++i) m_accounts[i] = in.I32();
    }
    if (v >= 38) {
        m_accounts[19] = in.I32();
        m_accounts[20] = in.I32();
    }
    if (v >= 55) m_accounts[21] = in.I32();

    if (v >= 30) {
        m_exploration.Load(in);
    } else {
        m_exploration.Clear();
        m_exploration.m_flags = 0;
    }

    m_fleetTarget = in.I32();
    m_loadRatioSum = in.F32();
    m_departures = in.U16();
    if (v < 78) in.Skip(1);
    m_boldness = in.U8();
    m_caution = in.U8();
    if (v < 78) in.Skip(8);
    if (v == 0) in.Skip(3);
}

uint32_t CTrader::SaveSizeForVersion(uint32_t v) {
    uint32_t size;
    if (v >= 38) {
        size = 24 + 7;
        if (v >= 43) size += 2 + (v >= 64 ? 4 : 0) + 2;
        size += 1 + 4 + (v >= 56 ? 4 : 0) + 6 + 2 + 8;
    } else if (v >= 27) {
        size = 112;
    } else {
        size = 16 + (v >= 7 ? 8 : 0) + 2 + 4 + 2 + 8 + (v < 6 ? 4 : 0);
    }
    if (v >= 46) size += 20;
    if (v >= 58) size += 80;
    if (v >= 83) size += 4;
    size += v >= 59 ? 320 : (v < 39 ? 640 : 800);
    if (v < 28) size += 400;
    size += 200 + (v < 23 ? 4 : 0);
    if (v >= 1) size += 24;
    if (v >= 2) size += 4;
    if (v >= 4) size += 8 + (v < 32 ? 4 : 0) + 40;
    if (v >= 38) size += 8;
    if (v >= 55) size += 4;
    if (v >= 30) size += CExplorationMap::kSaveSize;
    size += 12 + (v < 78 ? 9 : 0) + (v == 0 ? 3 : 0);
    return size;
}

