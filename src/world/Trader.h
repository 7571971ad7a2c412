#pragma once
// One merchant of the world: the towns' own merchants (indexes 0..19), the players and the
// computer competitors (20 and up). A plain record owned by the world's trader array; its
// offices, ships and letters hang off it by 16-bit index. Its own index is not stored:
// routines that need it take it as an argument.
#include <cstdint>
#include <memory>

#include "common/FieldLayout.h"
#include "common/Indexes.h"
#include "world/ExplorationMap.h"

class ByteReader;
class ByteWriter;

// A trader's cash. It reads as a plain int32_t. It is set by assignment (a new trader, a loaded
// record) and changed only by the trader's money operations below, which keep to the overflow
// rule. A value above the world's money cap tells the world, so the world tick caps money only
// after something may have passed it.
class TraderMoney {
public:
    TraderMoney() = default;
    TraderMoney(const TraderMoney&) = default;
    TraderMoney& operator=(const TraderMoney&) = default;
    TraderMoney& operator=(int32_t value) {
        m_value = value;
        if (value > kMaxMoney)
            NoteAboveCap();
        return *this;
    }
    operator int32_t() const { return m_value; }

private:
    static void NoteAboveCap();
    int32_t m_value = 0;
};

class CTrader {
public:
    static constexpr uint32_t kSaveSize = 840;
    static constexpr int kAccountCount = 22;
    // Flag bits of a limited computer trader: the values 2 and 4.
    static constexpr uint16_t kLimitedAiMask = 0x0006;
    // A trader of a loaded game held for a joining player (played by the computer until then).
    static constexpr uint16_t kHeldForPlayer = 0x8000;
    static constexpr int kSocialRankCount = 8;
    static constexpr int kRankLevelCount = 15;
    static constexpr uint16_t kMaxExperience = 51200;  // 200.0 in 8.8

    // The 22 accounts of the bookkeeping. "Week" sums are settled and cleared weekly; the
    // others (except the debt) run until the statistics history samples them.
    enum Account {
        ACC_OFFICE_WAGES_WEEK,
        ACC_OFFICE_WAGES_PERIOD,
        ACC_RENT_WEEK,
        ACC_RENT_PERIOD,
        ACC_SHIP_WAGES_WEEK,
        ACC_SHIP_WAGES_PERIOD,
        ACC_DEBT,
        ACC_SALES,
        ACC_PURCHASES,
        ACC_OFFICE_TAX_PERIOD,
        ACC_OFFICE_TAX_WEEK,
        ACC_REPAIRS,
        ACC_AUTO_SALES,
        ACC_AUTO_PURCHASES,
        ACC_OTHER_INCOME,
        ACC_OTHER_EXPENSES,
        ACC_BUILDING,
        ACC_SHIPYARD,
        ACC_SERVICE_PAY,
        ACC_WAREHOUSE_RENT_PERIOD,
        ACC_WAREHOUSE_RENT_WEEK,
        ACC_HOUSE_TAX_WEEK,
    };

    CTrader();

    bool IsHuman() const { return m_flags == 0; }
    bool IsLimitedComputer() const { return (m_flags & kLimitedAiMask) != 0; }

    // --- record ---
    // Accounts and standings back to a new trader's state (the ship count stays).
    void ResetAccounts();
    // Birth, sex and the personal bytes of a trader of a new game.
    void InitPersonalData(uint16_t dayOfYear, uint32_t age, bool exactAge, bool male);
    // The female bit of the first-name index follows the trader's sex; the name is looked up.
    void UpdateFirstName();
    void UpdateFamilyName();
    // The spouse's first name, always from the list of the other sex.
    const char* GetSpouseFirstName();
    // Bit t set for the home town, the towns of the offices and of the ships lying in port.
    uint32_t GetPresenceTownMask() const;
    // Marks the discovered point in the trader's record and, for a guild member, the guild's.
    bool DiscoverPoint(int32_t x, int32_t y);
    // The fog picture of what the trader knows: his own record, with the guild's shared one
    // for a guild member.
    void BuildExplorationPicture(ExplorationPicture& out) const;
    // Computer traders always stand in elections.
    int32_t IsElectionCandidate();
    void SetElectionCandidate(int32_t value);

    // --- money and accounts ---
    // The money and the 22 accounts are signed 32-bit sums, as the save section stores them.
    // Every change of either goes through these operations, and each saturates: a sum that
    // would pass the 32-bit bounds stays at the bound. Nothing needs wrap-around: the saved
    // record only holds the value, and the game's rules let money fall below zero (the weekly
    // settlement, loans) or cap it at 999,999,999 (the world tick), never carry it round.
    // Saturation keeps a runaway sum from turning a rich trader into a debtor; and signed
    // overflow would be undefined besides. Clearing an account to zero is a plain store.
    void AddMoney(int64_t delta);
    void BookToAccount(Account account, int64_t amount);
    // Money received, booked to the account as well.
    void Earn(Account account, int64_t amount);
    // Money paid out, booked to the account as well.
    void Spend(Account account, int64_t amount);
    // Money above the cap is lowered to it; debts stay.
    void CapMoney(int32_t cap);

    // --- save section ---
    uint32_t GetSaveSize() const { return kSaveSize; }
    // Bytes one record occupies in a section of the given version.
    static uint32_t SaveSizeForVersion(uint32_t version);
    void Save(ByteWriter& out) const;
    // Reads one record of the given save version. A short record sets the reader's error
    // flag and leaves this record as it was; a complete one replaces it (which also frees the
    // waypoint buffer) and looks the name texts up again.
    [[nodiscard]] bool Load(ByteReader& in, uint32_t version);
    static fields::Layout<CTrader> SaveLayout();

    // --- daily bookkeeping and weekly balance ---
    // The daily pass, run by the world tick at the trader's slot of the day.
    void DailyUpdate(uint16_t index);
    // An overdue loan: takes money, then office goods, then ship cargo in the town, lowering
    // the outstanding amount by what it takes.
    void SeizeGoodsForDebt(int32_t* outstanding, uint16_t debtor, uint8_t town);

    // --- standing, experience and social rank: readers ---
    uint8_t GetRankLevel() const;
    uint8_t GetHomeRankClass() const;
    int32_t GetMeanStandingA() const;
    int32_t GetMeanStandingB() const;
    float GetStandingProduct(uint8_t town) const;
    float GetLeagueStandingScore() const;
    // The rank's title for the trader's sex; null for a rank outside 0..7.
    static const char* GetSocialRankTitle(uint8_t rank, bool male);
    // The text of a rank level 0..14; null outside.
    static const char* GetRankLevelText(uint8_t level);

    // --- standing events ---
    void BookSale(uint8_t town, uint8_t good, int32_t revenue, int32_t amount, bool automatic);
    void BookPurchase(uint8_t town, uint8_t good, int32_t cost, int32_t amount, bool automatic);
    void AddBuildingStanding(uint8_t town);
    void AddPublicWorksStanding(uint8_t town, bool hospital);
    void AddChurchStanding(uint8_t town, int32_t amount);
    // Fame for the expedition feat (the index is not needed by the record).
    void AddExpeditionFame(uint16_t index = 0);
    void AddDiscoveryFame();
    // Town 20 or more: every league town.
    void LowerStandingForAttack(uint8_t town);
    void LowerStanding(uint8_t town);
    void RaiseStandingAllTowns();
    void AddBribeStanding(uint8_t town, int32_t amount);
    void LowerCitizenStanding(uint8_t town);
    void AddFeastStanding(uint8_t town, int32_t guests);
    void LowerStandingForAccusation(uint8_t town, uint8_t severity);
    void GrantLoan(uint8_t town, uint8_t riskClass, int32_t amount);
    void ChangeFightReputation(int32_t units, bool won);
    void AddTradeStanding(uint8_t town, int32_t amountPaid);
    // Membership of a town's guild; false when refused (bad town, fee above the money,
    // already a member).
    bool JoinGuild(uint16_t index, uint8_t town, int32_t fee);
    // The monthly re-examination of the social ranks.
    void UpdateSocialRanks(uint16_t index);
    // The two hint letters of a rank that wants more company value (once per level).
    void PostRankLetters(uint16_t index, uint8_t town, uint8_t level);

    // --- computer trader's decisions ---
    // The decision pass of the event record at the index (its payload holds the trader and
    // the pass counters); returns the ticks until the next pass.
    uint32_t RunAI(uint16_t eventIndex);
    // Keep amounts of every office from its needs of today; turns stock balancing on.
    void AISetStockTargets();
    // Marks one more ship for fighting while fewer than a quarter of the fleet are.
    void AIReviewFleet(uint16_t index);
    // Looks over the offices and ships; keeps nothing.
    void AIReviewKontors();
    // Asks the town's citizens for a loan when money is short.
    void RequestEmergencyLoan(uint16_t index);
    // A house in the office town where one class's housing is fullest.
    void AIPlanBuildings(uint16_t index);
    // Joins the guild of the office town where the standing is best.
    void AIJoinGuild(uint16_t index);
    // What the trader bids for the ship at the town's auction; 0 for no bid.
    int32_t GetAuctionBid(uint16_t index, uint16_t ship, uint8_t town) const;
    // The trader's two strongest ships that may sail for the league; true when both exist.
    bool FindShipsForLeague(uint16_t& first, uint16_t& second, uint8_t town) const;
    // The league asks for the two ships: a computer trader sends them, a human one is written to.
    void RequestLeagueShips(const uint16_t ships[2], int receiver, uint8_t town, uint32_t days);

    TraderMoney m_money;
    int32_t m_reserved = 0;
    uint16_t m_flags = 0;  // 0 human; non-zero computer
    uint16_t m_firstLetter = kNone16;
    uint16_t m_firstKontor = kNone16;
    uint16_t m_firstShip = kNone16;
    uint32_t m_birthTick = 0;
    uint16_t m_experience = 0;  // 8.8
    int16_t m_penalty = 0;      // 8.8
    uint8_t m_birthTown = 0;
    uint8_t m_homeTown = kNone8;
    uint8_t m_male = 0;
    uint8_t m_fightFame = 0;
    uint8_t m_firstNameIndex = 0;  // bit 7 selects the female list
    uint8_t m_familyNameIndex = 0;
    uint8_t m_loanBlock = 0;
    uint8_t m_dayCounter = 0;
    int8_t m_fightCount = 0;
    uint8_t m_byteAfterFightCount = 0;
    int16_t m_reputation = 0;  // saved high byte first
    uint8_t m_byteAfterReputation = 0;
    uint8_t m_weeklyFlag = 0;
    uint8_t m_letterOptions = 63;
    uint8_t m_byteAfterOptions = 0;
    int32_t m_value1 = 0;
    int32_t m_value2 = 0;
    uint8_t m_spouseFirstName = 0;
    uint8_t m_spouseTown = 0;
    uint8_t m_spouseStandingA = 0;
    uint8_t m_spouseStandingB = 0;
    uint8_t m_spouseBytes[2] = {};
    uint16_t m_word = 0;
    uint8_t m_letterSettings[8] = {};
    uint8_t m_townBytes[kTownCount] = {};
    uint32_t m_idleMasks[kTownCount] = {};
    const char* m_familyName = nullptr;  // name generator texts, not owned
    const char* m_firstName = nullptr;
    // The waypoint list the waypoint command builds (16-bit words: capacity, length, start
    // point, then the points); null until first used, not saved.
    std::unique_ptr<uint16_t[]> m_waypoints;
    int32_t m_candidate = 0;
    float m_standingPartsA[kTownCount][2] = {};  // lasting, fading
    float m_standingPartsB[kTownCount][2] = {};
    float m_standingA[kTownCount] = {};
    float m_standingB[kTownCount] = {};
    uint8_t m_socialRank[kTownCount] = {};
    uint32_t m_guildMask = 0;
    int32_t m_companyValue = 0;
    int32_t m_fleetCapacity = 0;
    int32_t m_fleetCrew = 0;
    uint16_t m_usableShips = 0;
    uint16_t m_fleetCondition = 0;
    int32_t m_shipCount = 0;  // rebuilt daily, not saved
    int32_t m_accounts[kAccountCount] = {};
    CExplorationMap m_exploration;
    int32_t m_fleetTarget = 0;
    float m_loadRatioSum = 0.0f;
    uint16_t m_departures = 0;
    uint8_t m_boldness = 0;
    uint8_t m_caution = 0;

private:
    // Standing changes of a human trader are scaled by the world's standing factor.
    float Factor() const;
    void AddFading(uint8_t town, float a, float b);
    void AddLasting(uint8_t town, float a, float b);
    void AddExperience(uint16_t gain);
    // The supply term of a sale or purchase: per-class weights scaled by u.
    void ApplySupplyChange(uint8_t town, uint8_t good, float u, float sign);
    // The named steps of the daily pass, in the order DailyUpdate runs them.
    void ClearStandings();
    void SettleWeek(uint16_t index);
    void RecountLoans(uint16_t index);
    void RecountFleet();
    void AddHoldingsStanding(uint16_t index);
    void AddStandingBonuses();
    void FadeStandings();
    // On the first of a month: the rank check and its announcements.
    void MonthlyRankCheck(uint16_t index);
    void DriftPersonalValues();
};
