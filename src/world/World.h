#pragma once
// The world record: the game clock and date, the three growable stores of the economy
// (traders, trading offices, production businesses), the offers between players, the town
// information history, the expedition destinations and a few world-wide switches. Every
// other part of the simulation reaches traders and offices through the one global g_World.
#include <cstdint>
#include <string>
#include <vector>

#include "common/FieldLayout.h"
#include "common/Goods.h"
#include "common/IndexChain.h"
#include "common/Indexes.h"
#include "common/SaveVersions.h"
#include "world/Business.h"
#include "world/ExpeditionDestination.h"
#include "world/Kontor.h"
#include "world/PlayerOffer.h"
#include "world/TownInfoHistory.h"
#include "world/Trader.h"

class ByteReader;
class ByteWriter;
struct GameCommand;

// A town's offer to deliver a good (12 bytes, also the save layout).
struct TownDeliveryOffer {
    uint8_t m_town = 255;  // 255 = slot empty
    uint8_t m_good = 255;
    uint8_t m_flag = 0;
    uint8_t m_amount = 0;  // whole loads or barrels, at most 250
    uint32_t m_dueTick = 0;
    int32_t m_price = 0;

    void Clear() { *this = TownDeliveryOffer(); }
    // The 12-byte record, and the 8-byte one of older sections (8-bit price, no flag).
    static fields::Layout<TownDeliveryOffer> SaveLayout();
    static fields::Layout<TownDeliveryOffer> OldSaveLayout();
};

// The cargo of ships under way to each town, per good (kept by the fleet).
extern int32_t g_GoodsEnRoute[kTownCount][kGoodsCount];

class CWorld {
public:
    static constexpr uint32_t kSaveVersion = ::kSaveVersion;
    static constexpr uint32_t kSectionMagic = 0xAFFEu | (kSaveVersion << 16);
    static constexpr int kDeliveryOfferCount = 7;
    static constexpr int kDestinationCount = 12;
    static constexpr int32_t kStartMoney = 1000000;

    // The program's world: also zeroes g_GoodsEnRoute and draws the first feast town.
    CWorld();
    CWorld(CWorld&&) = default;
    CWorld& operator=(CWorld&&) = default;
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    // --- clock ---
    uint32_t GetTick() const { return m_tick; }
    // Advances the clock one tick at a time up to the target tick, running each tick's
    // fixed schedule; with a non-zero guard only while the session's speed mode equals it.
    void Tick(uint32_t target, uint32_t guard);
    // Date fields from the tick.
    void UpdateDate();
    // Sets the clock to a day of a year (year capped at 2200).
    void SetDate(uint16_t dayOfYear, uint16_t year);
    // Empties the stores for a new game or a load; the clock starts at startTick.
    void Reset(uint32_t startTick);
    // Some trader's money was set above the cap: the tick caps money when it ends.
    void NoteMoneyAboveCap() { m_moneyAboveCap = true; }

    // --- stores ---
    uint16_t GetTraderCount() const { return m_traderCount; }
    uint16_t GetTraderCapacity() const { return static_cast<uint16_t>(m_traders.size()); }
    uint16_t GetKontorPoolSize() const { return static_cast<uint16_t>(m_kontors.size()); }
    uint16_t GetBusinessPoolSize() const { return static_cast<uint16_t>(m_businesses.size()); }
    // No range check: callers test the index against the trader count.
    CTrader* GetTrader(uint16_t index) { return &m_traders[index]; }
    const CTrader* GetTrader(uint16_t index) const { return &m_traders[index]; }
    // The trader of an index read from outside (a payload, a command); null unless it is below
    // the trader count and names a record held.
    CTrader* FindTrader(uint32_t index) {
        return index < m_traderCount && index < m_traders.size() ? &m_traders[index] : nullptr;
    }
    // Null when the index is not below the pool size.
    CKontor* GetKontor(uint16_t index);
    uint16_t GetKontorIndex(const CKontor* kontor) const;
    // No range check.
    CBusiness* GetBusiness(uint16_t index) { return &m_businesses[index]; }
    // Bounded walks over this world's pools: an office chain through the given link field and
    // a business chain (an office's businesses, the free list).
    auto KontorChain(uint16_t first, uint16_t CKontor::*link) const {
        return IndexChain(first, static_cast<uint32_t>(m_kontors.size()),
                          [this, link](uint16_t i) { return m_kontors[i].*link; });
    }
    auto BusinessChain(uint16_t first) const {
        return IndexChain(first, static_cast<uint32_t>(m_businesses.size()),
                          [this](uint16_t i) { return m_businesses[i].m_next; });
    }

    // A new trader at the end of the array; 0xFFFF when no record can be had.
    uint16_t AddTrader(uint8_t homeTown, uint16_t flags, uint8_t boldness, uint8_t caution);
    // Takes a business record from the pool (0xFFFF when the pool cannot grow).
    uint16_t AllocateBusiness();
    // Returns a business to the pool; its workers' families leave the town.
    void FreeBusiness(uint16_t index);
    // The trader's office in the town; with create a new one is founded when none exists.
    CKontor* FindKontor(uint16_t trader, uint16_t town, bool create);
    void RemoveKontor(uint16_t trader, uint16_t town);
    // Count n, then n trader indexes, then n building counts: one entry per office in the
    // town owned by a player or competitor other than the local player.
    std::vector<uint16_t> ListRivalKontors(uint8_t town, uint16_t localPlayer) const;
    void ResetTradersLetterSettings();
    // The office step of the new-day work.
    void DailyKontorPass(bool weekly);
    // Clears the given flag bits of every trader, from the last trader down to index 0.
    void ClearTraderFlagBits(uint32_t mask);
    // Debug-window totals of a good over the 20 towns and their offices: today's production
    // (with an estimate for buildings under construction), consumption and pending production.
    void GetGoodTotals(int good, int32_t& production, int32_t& consumption, int32_t& pending);

    // Every 10 days from the control event, on the machine that draws: when the feast town is
    // due, a computer trader with an office there may give a feast. Fills the command to post
    // and returns true when there is one.
    bool ScheduleComputerFeast(uint16_t localPlayer, GameCommand& command);
    // --- offers between players ---
    // A new offer at the head of the chain: its number made unique between seller and buyer
    // (lowered while taken), what it offers held, its watch event scheduled and its letters
    // written. A goods or money offer stands for what the seller could give; a ship that
    // cannot be held leaves the offer without a ship (and without letters). False, with
    // nothing changed, for an offer that cannot stand: a party that is no trader, a town,
    // kind or good out of range, a price or sum below zero, a ship not the seller's or not
    // lying in the town, or no free number.
    bool CreatePlayerOffer(const CPlayerOffer& offer);
    // The buyer takes the offer (CPlayerOffer::Execute); false when it stays open or none.
    bool AcceptPlayerOffer(uint32_t id, uint8_t seller, uint8_t buyer);
    // The offer leaves the chain and gives back what it held (answered, refused or expired).
    void WithdrawPlayerOffer(uint32_t id, uint8_t seller, uint8_t buyer);

    // The expedition feat, once per game. Returns true when the session is to be interrupted
    // for the trader (a valid trader won the feat just now).
    bool PostExpeditionFeat(uint8_t trader, const char* firstText, const char* secondText);

    // --- save section ---
    // Upper bound of the section's size.
    uint32_t GetSaveSize() const;
    // Writes the section at the current version.
    void Save(ByteWriter& out);
    // Reads a section of the given version into a fresh world and takes it over only when
    // the whole section was read and is consistent; otherwise this world stays as it was.
    [[nodiscard]] bool Load(ByteReader& in, uint32_t version, std::string* error = nullptr);
    // The section's saved fields.
    static fields::Layout<CWorld> SaveLayout();

    // --- the record ---
    uint8_t m_day = 0;    // 1-based
    uint8_t m_month = 0;  // 0 = January
    uint16_t m_year = 0;
    uint16_t m_dayOfYear = 0;
    uint16_t m_traderCount = 0;
    float m_standingFactor = 0.0f;
    uint32_t m_startTick = 0;
    uint32_t m_tick = 0;
    std::vector<CBusiness> m_businesses;  // the business pool (used and free)
    std::vector<CKontor> m_kontors;       // the office pool (used and free)
    std::vector<CTrader> m_traders;       // capacity entries, the first m_traderCount used
    uint16_t m_businessFreeHead = 0;      // free list through the business's next word
    uint16_t m_kontorFreeHead = 0;        // free list through the office's next-of-owner
    uint8_t m_feastTown = 0;
    uint32_t m_feastDueTick = 0;
    uint8_t m_expeditionFeatDone = 0;
    uint8_t m_moneyScale = 0;  // 0..4
    uint8_t m_optionByte3 = 0;
    uint8_t m_optionByte4 = 1;
    uint8_t m_alderman = 255;  // trader index, or 252..255 a built-in candidate
    uint8_t m_aldermanTown = 0;
    TownDeliveryOffer m_deliveryOffers[kDeliveryOfferCount];
    uint8_t m_shortageMasks[kTownCount] = {};
    std::vector<CPlayerOffer> m_offers;  // the offer chain, head first
    CTownInfoHistory m_townInfo;
    CExpeditionDestination m_destinations[kDestinationCount];

    // A world for the loader and for a running game a load sets aside: draws nothing and
    // leaves g_GoodsEnRoute alone.
    struct NoDraw {};
    explicit CWorld(NoDraw);

    // The next computer trader's feast: a random town and its due tick. Also where a resumed
    // run draws it again alike (a saved game does not hold it).
    void DrawFeastTown();

private:
    bool GrowTraders();
    bool GrowBusinessPool();
    bool GrowKontorPool();
    bool IsBusinessFree(uint16_t index) const;

    [[nodiscard]] bool CheckLoaded(std::string& error, uint32_t version);
    // Caps every trader's money when some of it may lie above the cap.
    void CapTradersMoney();

    // Not saved: set whenever a trader's money is set above the cap, cleared by the cap.
    bool m_moneyAboveCap = false;
};

extern CWorld g_World;
