// A trader's standing in the towns, experience, fight reputation and social ranks: the readers
// that elections, the council, the guild and the ranking use, and the events that move them.
#include <algorithm>
#include <limits>

#include "common/SimMath.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr uint32_t kTroubleFlags = 0x8A18;  // plague, siege, blockade, pirates, fire
constexpr uint32_t kLeagueOrPlannedFlags = 0xC0;

const char* const kRankTitlesMale[CTrader::kSocialRankCount] = {
    "shopkeeper", "trader",   "merchant",   "travelling merchant",
    "Councillor", "Korvalen", "Lord Mayor", "Fleet Master"};
const char* const kRankTitlesFemale[CTrader::kSocialRankCount] = {
    "shopkeeper", "trader",   "merchant",      "travelling merchant",
    "Councillor", "Korvalen", "Lord Mayoress", "Fleet Mistress"};
const char* const kRankLevelTexts[CTrader::kRankLevelCount] = {
    "inexperienced", "well-mannered", "competent",    "experienced", "successful",
    "clever",        "sophisticated", "unbelievable", "impetuous",   "brave",
    "daring",        "courageous",    "aggressive",   "ruthless",    "dangerous"};

// Supply weights of the trade goods for the rich, wealthy and poor.
constexpr uint8_t kSupplyWeights[kTradeGoodsCount][3] = {
    {3, 3, 4}, {6, 3, 2}, {3, 4, 3}, {3, 4, 3}, {2, 1, 1}, {4, 2, 1}, {4, 2, 1},
    {6, 2, 1}, {6, 3, 1}, {4, 2, 1}, {4, 3, 2}, {3, 3, 3}, {3, 1, 1}, {3, 2, 2},
    {3, 4, 2}, {2, 1, 1}, {2, 1, 1}, {2, 1, 1}, {4, 2, 2}, {2, 1, 1}};

// Company value each rank step needs above its standing, for ranks 0..4.
struct RankStep {
    float minA;
    float minB;
    bool bStrict;  // B must exceed minB rather than reach it
    bool needsGuild;
    int32_t minValue;  // the company value must exceed this
};
// Row r holds what rank r needs to become r + 1. Ranks from 5 on have no row, so UpdateSocialRanks
// must leave its loop pass before it indexes the table with one of them.
constexpr RankStep kRankSteps[5] = {{5.0f, 2.0f, true, false, 100000},
                                    {5.0f, 7.0f, false, false, 200000},
                                    {5.0f, 10.0f, false, true, 300000},
                                    {10.0f, 15.0f, false, true, 500000},
                                    {20.0f, 20.0f, false, true, 900000}};

int16_t ClampI16(int32_t v) {
    return static_cast<int16_t>(
        std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}
}  // namespace

// --- readers -------------------------------------------------------------------------------

const char* CTrader::GetSocialRankTitle(uint8_t rank, bool male) {
    if (rank >= kSocialRankCount)
        return nullptr;
    return male ? kRankTitlesMale[rank] : kRankTitlesFemale[rank];
}

const char* CTrader::GetRankLevelText(uint8_t level) {
    return level < kRankLevelCount ? kRankLevelTexts[level] : nullptr;
}

// Gives an index into kRankLevelTexts on one of two scales: 0 to 7 from experience and company
// value, or 0 and 8 to 14 from fight fame. Fame decides when its share of 120 is larger than the
// points' share of 200. With 40 points and fame 36 that is 0.3 against 0.2, so the result is 11;
// fame 24 only ties at 0.2, and the points give 3.
uint8_t CTrader::GetRankLevel() const {
    // 256 experience make one point, and so does each full 40000 of company value.
    int32_t points = m_experience >> 8;
    if (m_companyValue >= 40000)
        points += m_companyValue / 40000;
    if (static_cast<double>(m_fightFame) / 120.0 > static_cast<double>(points) / 200.0) {
        const uint8_t fame = m_fightFame;
        if (fame < 5)
            return 0;
        if (fame < 10)
            return 8;
        if (fame < 20)
            return 9;
        if (fame < 35)
            return 10;
        if (fame < 65)
            return 11;
        if (fame < 90)
            return 12;
        if (fame < 120)
            return 13;
        return 14;
    }
    if (points < 10)
        return 0;
    if (points < 20)
        return 1;
    if (points < 30)
        return 2;
    if (points < 50)
        return 3;
    if (points < 100)
        return 4;
    if (points < 150)
        return 5;
    if (points < 200)
        return 6;
    return 7;
}

// Folds the ranks into classes 0 to 4: 0 to 3 stay, 4 joins 3, and 5 and above become 4. A home
// town out of range counts as rank 0.
uint8_t CTrader::GetHomeRankClass() const {
    const uint8_t rank = m_homeTown < kTownCount ? m_socialRank[m_homeTown] : 0;
    if (rank < 4)
        return rank;
    return rank == 4 ? 3 : 4;
}

namespace {
// Takes a twentieth of the sum and drops the fraction, so a sum of 50 gives 2. Below 20, negative
// sums included, the result is 1, so callers never get 0 or less. The factor is fixed and does not
// follow kTownCount.
int32_t MeanOf(const float (&values)[kTownCount]) {
    float sum = 0.0f;
    for (float v : values)
        sum += v;
    return sum >= 20.0f ? static_cast<int32_t>(sum * 0.05f) : 1;
}
}  // namespace

int32_t CTrader::GetMeanStandingA() const { return MeanOf(m_standingA); }
int32_t CTrader::GetMeanStandingB() const { return MeanOf(m_standingB); }

float CTrader::GetStandingProduct(uint8_t town) const {
    // Both standings have to be above 0, as two negative ones would otherwise multiply to a good
    // score. The negated tests also turn a NaN away.
    if (town >= kTownCount || !(m_standingA[town] > 0.0f) || !(m_standingB[town] > 0.0f))
        return 0.0f;
    return m_standingA[town] * m_standingB[town];
}

float CTrader::GetLeagueStandingScore() const {
    float score = 0.0f;
    for (int t = 0; t < kTownCount; ++t) {
        if ((g_Towns[t].m_stateFlags & kLeagueOrPlannedFlags) == 0)
            continue;
        // One town adds 1444 at most: standings of 40 and 40 count 1444 instead of 1600.
        if (m_standingA[t] > 0.0f && m_standingB[t] > 0.0f)
            score += std::min(m_standingA[t] * m_standingB[t], 1444.0f);
    }
    return score;
}

// --- helpers -------------------------------------------------------------------------------

float CTrader::Factor() const { return IsHuman() ? g_World.m_standingFactor : 1.0f; }

// Adds to slot 1 of the town's standing parts, while AddLasting adds to slot 0. Neither touches
// m_standingA and m_standingB, which the readers above use. A town out of range is ignored, so
// callers may pass theirs unchecked.
void CTrader::AddFading(uint8_t town, float a, float b) {
    if (town >= kTownCount)
        return;
    m_standingPartsA[town][1] += a;
    m_standingPartsB[town][1] += b;
}

void CTrader::AddLasting(uint8_t town, float a, float b) {
    if (town >= kTownCount)
        return;
    m_standingPartsA[town][0] += a;
    m_standingPartsB[town][0] += b;
}

void CTrader::AddExperience(uint16_t gain) {
    if (m_experience >= kMaxExperience)
        return;
    m_experience = static_cast<uint16_t>(std::min<uint32_t>(m_experience + gain, kMaxExperience));
}

// Turns a share of the need per citizen into standing: poor and wealthy citizens move A, rich and
// wealthy ones move B, each class by its head count times the good's weight. BookSale passes sign
// 1 and BookPurchase -1. Town and good must be in range, since both are used as indexes before
// AddFading checks the town.
void CTrader::ApplySupplyChange(uint8_t town, uint8_t good, float u, float sign) {
    const CTown& place = g_Towns[town];
    if (IsHuman())
        u *= g_World.m_standingFactor;
    // The factors multiply: grain in a town with famine and one of the troubles counts 2 * 1.5 = 3
    // times. Several troubles at once still give 1.5.
    if ((place.m_stateFlags & TSF_FAMINE) && good == GOOD_GRAIN)
        u *= 2.0f;
    if (place.m_stateFlags & kTroubleFlags)
        u *= 1.5f;
    const float rich = static_cast<float>(place.m_citizens[CITIZENS_RICH]);
    const float wealthy = static_cast<float>(place.m_citizens[CITIZENS_WEALTHY]);
    const float poor = static_cast<float>(place.m_citizens[CITIZENS_POOR]);
    const uint8_t* w = kSupplyWeights[good];
    AddFading(town, sign * (poor * w[2] + wealthy * w[1]) * u, sign * (rich * w[0] + wealthy * w[1]) * u);
}

// --- events --------------------------------------------------------------------------------

// A sale to a town that needs the good raises the standing with the classes that want it.
void CTrader::BookSale(uint8_t town, uint8_t good, int32_t revenue, int32_t amount, bool automatic) {
    // Booked before the checks below, so the revenue counts even when the sale earns no standing.
    BookToAccount(automatic ? ACC_AUTO_SALES : ACC_SALES, revenue);
    if (good >= kTradeGoodsCount || town >= kTownCount)
        return;
    const CTown& place = g_Towns[town];
    const int32_t t1 = place.T(good, 1);
    if (t1 < 1)
        return;
    const int64_t room = static_cast<int64_t>(t1) - place.m_goods.m_stock[good];
    // A town without citizens has nobody to please.
    if (room < 0 || place.m_population < 1)
        return;
    // Only the amount that fills the stock up to T(good, 1) counts. With a need of 100, a stock of
    // 40 and 80 sold, 60 count and u is 0.6 divided by the population.
    const float counted = static_cast<float>(std::min<int64_t>(amount, room));
    const float u = counted / static_cast<float>(t1) / static_cast<float>(place.m_population);
    ApplySupplyChange(town, good, u, 1.0f);
}

// Buying what the town is short of lowers the standing with the classes that want it.
void CTrader::BookPurchase(uint8_t town, uint8_t good, int32_t cost, int32_t amount, bool automatic) {
    BookToAccount(automatic ? ACC_AUTO_PURCHASES : ACC_PURCHASES, cost);
    if (good >= kTradeGoodsCount || town >= kTownCount)
        return;
    const CTown& place = g_Towns[town];
    const int32_t t1 = place.T(good, 1);
    // The half is rounded up, so a need of 5 gives 3 and a need of 1 still gives 1. Buying costs
    // standing only while the stock is below it, and only for the amount up to that gap.
    const int32_t half = t1 - t1 / 2;
    const int64_t room = static_cast<int64_t>(half) - place.m_goods.m_stock[good];
    if (half < 1 || room <= 0 || place.m_population < 1)
        return;
    const float counted = static_cast<float>(std::min<int64_t>(amount, room));
    const float u = counted / static_cast<float>(half) / static_cast<float>(place.m_population);
    ApplySupplyChange(town, good, u, -1.0f);
}

void CTrader::AddBuildingStanding(uint8_t town) {
    if (town >= kTownCount)
        return;
    const CTown& place = g_Towns[town];
    if (place.m_population < 1)
        return;
    // The gain is given only while the town has fewer than one well for 500 citizens. With 2000
    // citizens, 3 wells give 7500 / 2000 = 3 and pass, while 4 give 5 and do not.
    if (static_cast<int64_t>(place.m_wells) * 2500 / place.m_population < 5) {
        const float gain = 0.1f * Factor();
        AddLasting(town, gain, gain);
    }
}

void CTrader::AddPublicWorksStanding(uint8_t town, bool hospital) {
    if (town >= kTownCount)
        return;
    const CTown& place = g_Towns[town];
    if (place.m_population < 1)
        return;
    if (hospital) {
        if (static_cast<int64_t>(place.m_hospitals) * 100000 / place.m_population <= 7) {
            const float gain = 1.0f * Factor();
            AddLasting(town, gain, gain);
        }
    } else {
        const float gain = 0.01f * Factor();
        AddLasting(town, gain, gain);
    }
}

void CTrader::AddChurchStanding(uint8_t town, int32_t amount) {
    // The + 1 keeps a money scale of 0 from dividing by zero. An amount of 1000 is worth 0.3 at
    // scale 0 and 0.1 at scale 2, before Factor.
    const float gain =
        static_cast<float>(amount) * 0.0003f / static_cast<float>(g_World.m_moneyScale + 1) * Factor();
    AddFading(town, gain, gain);
}

void CTrader::AddExpeditionFame(uint16_t /*index*/) {
    AddExperience(2560);
    const float gain = 1.0f * Factor();
    for (int t = 0; t < kTownCount; ++t)
        m_standingPartsB[t][0] += gain;
}

void CTrader::AddDiscoveryFame() {
    const float gain = 0.5f * Factor();
    for (int t = 0; t < kTownCount; ++t)
        m_standingPartsB[t][0] += gain;
    AddExperience(384);
}

void CTrader::LowerStandingForAttack(uint8_t town) {
    // A town out of range spreads the loss over the towns with TSF_LEAGUE. Factor is left out, so
    // human and computer traders lose the same.
    if (town < kTownCount) {
        m_standingPartsB[town][1] -= 3.0f;
    } else {
        for (int t = 0; t < kTownCount; ++t)
            if (g_Towns[t].m_stateFlags & TSF_LEAGUE)
                m_standingPartsB[t][1] -= 3.0f;
    }
    m_reputation = ClampI16(m_reputation - 60);
    if (m_loanBlock != 0)
        --m_loanBlock;
}

void CTrader::LowerStanding(uint8_t town) { AddFading(town, -1.0f, -1.0f); }

void CTrader::RaiseStandingAllTowns() {
    const float gain = 1.0f * Factor();
    for (int t = 0; t < kTownCount; ++t)
        AddFading(static_cast<uint8_t>(t), gain, gain);
    m_penalty = ClampI16(m_penalty - 1280);
}

void CTrader::AddBribeStanding(uint8_t town, int32_t amount) {
    // The cap of 3 is reached at 30000 and applied before Factor, so a human trader's gain can end
    // above or below 3.
    const float gain = std::min(static_cast<float>(amount) * 0.0001f, 3.0f) * Factor();
    AddFading(town, 0.0f, gain);
}

void CTrader::LowerCitizenStanding(uint8_t town) { AddFading(town, 0.0f, -2.0f); }

void CTrader::AddFeastStanding(uint8_t town, int32_t guests) {
    if (guests == 0) {
        AddFading(town, -1.0f, -1.0f);
        return;
    }
    const float gain = static_cast<float>(guests) * 0.5f * Factor();
    AddFading(town, gain, gain);
}

void CTrader::LowerStandingForAccusation(uint8_t town, uint8_t severity) {
    const float loss = severity == 0 ? 2.0f : (severity == 1 ? 4.0f : 6.0f);
    AddFading(town, 0.0f, -loss);
}

void CTrader::GrantLoan(uint8_t town, uint8_t riskClass, int32_t amount) {
    AddMoney(-static_cast<int64_t>(amount));
    // A lower risk class earns more and class 4 earns nothing: 10000 lent in class 1 gives 3 *
    // 10000 * 0.0000125 = 0.375 before Factor.
    const float gain = static_cast<float>(4 - static_cast<int>(riskClass)) * static_cast<float>(amount) *
                       0.0000125f * Factor();
    AddFading(town, gain, gain);
}

void CTrader::ChangeFightReputation(int32_t units, bool won) {
    m_reputation = ClampI16(m_reputation + (won ? 20 * units : -30 * units));
    const float change = (won ? 0.1f : -0.2f) * static_cast<float>(units) * Factor();
    for (int t = 0; t < kTownCount; ++t)
        AddFading(static_cast<uint8_t>(t), change, change);
    m_fightCount = static_cast<int8_t>(std::clamp<int32_t>(m_fightCount + units, -127, 127));
}

// Ship orders and repairs paid at a town's shipyard. Here the standing factor scales the
// computer traders' gain, while a human trader's is used unchanged.
void CTrader::AddTradeStanding(uint8_t town, int32_t amountPaid) {
    float gain = static_cast<float>(amountPaid) * 0.05f / 2800.0f;
    if (!IsHuman())
        gain *= g_World.m_standingFactor;
    AddFading(town, gain, gain);
}

bool CTrader::JoinGuild(uint16_t index, uint8_t town, int32_t fee) {
    // The town is checked first because it is the shift count of the mask test. Refusing a town
    // whose bit is already set keeps a member from paying twice.
    if (town >= kTownCount || fee > m_money || (m_guildMask & (1u << town)))
        return false;
    Spend(ACC_OTHER_EXPENSES, fee);
    m_guildMask |= 1u << town;

    CMessage letter;
    letter.m_kind = kLetterGuildEntry;
    letter.m_subKind = town;
    letter.SetPayloadU16(0, index);
    letter.SetPayloadU16(2, GetRankLevel());
    letter.SetPayloadU16(4, m_homeTown < kTownCount ? m_socialRank[m_homeTown] : 0);
    g_Letters.Post(CMessageList::kToChronicle, letter);

    g_GuildExploration.Merge(m_exploration);
    const float gain = 1.0f * Factor();
    // B is raised both in its part and in the total, so the readers see the gain at once.
    m_standingPartsB[town][0] += gain;
    m_standingA[town] += 0.01f;
    m_standingB[town] += gain;
    return true;
}

// Offices come first: the alderman holds 7 in each town, a mayor 6 in the town he governs. Whoever
// holds 6 or 7 without the office falls to 5 as a guild member, otherwise to 2. Ranks 0 to 4 climb
// at most one step a call by kRankSteps, and nothing here lowers them.
void CTrader::UpdateSocialRanks(uint16_t index) {
    // Built-in council members (252..255) are no traders.
    const bool asMember = index < 252;
    if (asMember && g_World.m_alderman == index) {
        std::fill(std::begin(m_socialRank), std::end(m_socialRank), uint8_t{7});
        return;
    }
    const int32_t value = m_companyValue;
    for (int t = 0; t < kTownCount; ++t) {
        uint8_t& rank = m_socialRank[t];
        if (asMember && g_Towns[t].m_council.m_mayor == index) {
            rank = 6;
            continue;
        }
        const bool member = (m_guildMask & (1u << t)) != 0;
        if (rank >= 6) {
            rank = member ? 5 : 2;
            continue;
        }
        if (rank == 5)
            continue;
        const RankStep& step = kRankSteps[rank];
        const float a = m_standingA[t];
        const float b = m_standingB[t];
        const bool standing = a >= step.minA && (step.bStrict ? b > step.minB : b >= step.minB);
        if (!standing || (step.needsGuild && !member))
            continue;
        // Standing and guild are met here, so only the company value can be missing. At rank 1
        // with A 6, B 7 and a value of 150000, the step asks for more than 200000: the rank stays
        // and the letters name rank 2.
        if (value > step.minValue)
            ++rank;
        else
            PostRankLetters(index, static_cast<uint8_t>(t), static_cast<uint8_t>(rank + 1));
    }
}

void CTrader::PostRankLetters(uint16_t index, uint8_t town, uint8_t level) {
    if (town != m_homeTown || !IsHuman())
        return;
    // UpdateSocialRanks comes here on each run while the value is too low, so this test stops
    // letters for the same rank from piling up.
    if (g_Letters.HasRankLetter(m_firstLetter, level))
        return;
    for (uint8_t kind : {kLetterReputation, kLetterRankMark}) {
        CMessage letter;
        letter.m_kind = kind;
        letter.m_subKind = m_homeTown;
        letter.m_payload[0] = m_firstNameIndex;
        letter.m_payload[1] = m_familyNameIndex;
        letter.SetPayloadU16(2, level);  // +10 of the record: the rank value the mark is found by
        letter.SetPayloadU16(4, index);
        g_Letters.Post(index, letter);
    }
}
