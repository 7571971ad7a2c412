#pragma once
// One merchant of the world: the towns' own merchants (indexes 0..19), the players and the
// computer competitors (20 and up). A plain record owned by the world's trader array; its
// offices, ships and letters hang off it by 16-bit index. Its own index is not stored.
#include <cstdint>
#include <memory>

#include "common/Indexes.h"
#include "world/ExplorationMap.h"

class ByteReader;
class ByteWriter;

class CTrader {
public:
    static constexpr uint32_t kSaveSize = 840;
    static constexpr int kAccountCount = 22;
    static constexpr uint16_t kLimitedAiMask = 0x0006;  // limited computer trader

    CTrader();

    bool IsHuman() const { return m_flags == 0; }

    // Accounts and standings back to a new trader's state (the ship count stays).
    void ResetAccounts();

    uint32_t GetSaveSize() const { return kSaveSize; }
    // Bytes one record occupies in a section of the given version.
    static uint32_t SaveSizeForVersion(uint32_t version);
    void Save(ByteWriter& out) const;
    // Reads one record of the given save version; also frees the waypoint buffer.
    void Load(ByteReader& in, uint32_t version);

    // Daily bookkeeping, run by the world tick at the trader's slot of the day.
    void DailyUpdate(uint16_t index);
    // Fame for the expedition feat.
    void AddExpeditionFame(uint16_t index);
    // A sale or purchase of the trader in a town: the money goes into the sales or purchase
    // account (the automatic one with the flag), and supplying or draining a town's goods
    // moves the trader's standing there.
    void BookSale(uint8_t town, uint8_t good, int32_t revenue, int32_t amount, bool automatic);
    void BookPurchase(uint8_t town, uint8_t good, int32_t cost, int32_t amount, bool automatic);

    int32_t m_money = 0;
    int32_t m_reserved = 0;
    uint16_t m_flags = 0;               // 0 human; non-zero computer
    uint16_t m_firstLetter = kNone16;
    uint16_t m_firstKontor = kNone16;
    uint16_t m_firstShip = kNone16;
    uint32_t m_birthTick = 0;
    uint16_t m_experience = 0;          // 8.8
    int16_t m_penalty = 0;              // 8.8
    uint8_t m_birthTown = 0;
    uint8_t m_homeTown = kNone8;
    uint8_t m_male = 0;
    uint8_t m_fightFame = 0;
    uint8_t m_firstNameIndex = 0;       // bit 7 selects the female list
    uint8_t m_familyNameIndex = 0;
    uint8_t m_loanBlock = 0;
    uint8_t m_dayCounter = 0;
    int8_t m_fightCount = 0;
    uint8_t m_byteAfterFightCount = 0;
    int16_t m_reputation = 0;           // saved high byte first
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
    std::unique_ptr<uint8_t[]> m_waypoints;  // 128-byte buffer of the waypoint commands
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
    int32_t m_shipCount = 0;            // rebuilt daily, not saved
    int32_t m_accounts[kAccountCount] = {};
    CExplorationMap m_exploration;
    int32_t m_fleetTarget = 0;
    float m_loadRatioSum = 0.0f;
    uint16_t m_departures = 0;
    uint8_t m_boldness = 0;
    uint8_t m_caution = 0;

private:
    void LoadFixedCurrent(ByteReader& in, uint32_t v);
    void LoadFixed27(ByteReader& in);
    void LoadFixed26(ByteReader& in, uint32_t v);
};
