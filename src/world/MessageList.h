#pragma once
// Letters and the chronicle: 16-byte letter records that posters build and hand to the one
// letter store, g_Letters. The store keeps every trader's letter box and the chronicle as lists
// threaded through one growable array by 16-bit indexes, plus the list of free records.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/ByteIO.h"
#include "common/FieldLayout.h"
#include "common/IndexChain.h"

// The kinds of letter the world posts; the letters side menu words each kind.
enum LetterKind : uint8_t {
    kLetterBuildingReady = 3,      // a town building is finished
    kLetterCaptainHired = 4,       // a tavern captain took command of a ship
    kLetterPromotion = 6,          // a rise in social rank (chronicle)
    kLetterRouteReport = 7,        // a convoy's trade route report
    kLetterLenderCharge = 10,      // charged after the lender check: +8 u16 first, +10 u16 family
                                   // name, +12 u16 charge 5..7
    kLetterDiet = 11,              // the league diet's vote on a blockade (and chronicle)
    kLetterGuildEntry = 12,        // admitted to a town's guild
    kLetterOpening = 13,           // a trading office opens (chronicle)
    kLetterMove = 14,              // a trader settles in a town (chronicle)
    kLetterWages = 15,             // the week's ship and office wages
    kLetterRents = 16,             // the week's rent income and warehouse rent
    kLetterTaxBill = 17,           // the week's office and house tax
    kLetterLoanReminder = 18,      // a loan falls due: town; +8 u32 to repay, +12 u32 tick of the loan
    kLetterDistraint = 19,         // goods or money seized for an overdue loan
    kLetterBurglaryShare = 21,     // to the client: +8 victim's family, +9 first name, +10 u16 loot
                                   // mask, +12 u16 units, +14 u16 his share
    kLetterBurglaryFailed = 22,    // to the client: +8 u16 victim's first, +10 u16 family name
    kLetterTraveller = 23,         // a traveller boarded a ship
    kLetterCharge = 25,            // charged: +8 first, +9 family name, +10 charge, +11 deed town,
                                   // +12 u16 ship name (charge 2) or victim's first, family (charge 3)
    kLetterDeliveryOrder = 26,     // a delivery order accepted: town; +8 u16 contact, +10 u8 good,
                                   // +12 u16 units, +14 u16 due date (day + 32 x months since the start)
    kLetterDiscovery = 28,         // an expedition destination discovered
    kLetterSellerMemo = 30,        // the seller's copy of an offer between players
    kLetterOffer = 31,             // an offer between players
    kLetterBurglaryVictim = 32,    // office robbed: as 21, with the money stolen
    kLetterMarriageBroker = 33,    // a bride proposed by the marriage broker
    kLetterLoanRepaid = 38,        // the citizens repaid: town; +8 u32 sum, +12 u32 tick of the loan
    kLetterDividendIncome = 39,    // a holding's dividend: company; +8 u8 percentage, +12 i32 growth
    kLetterDividendDebt = 40,      // a dividend the owner could not pay: home town; +8 i32 dividend,
                                   // +12 i32 the part left as debt (due 20 days after the letter)
    kLetterAdvertising = 34,       // a suitor's advertising
    kLetterWeddingNews = 35,       // a player's wedding (chronicle)
    kLetterDowry = 37,             // the dowry ships and their goods
    kLetterNavalBattle = 41,       // text: a naval battle
    kLetterSuitorRefused = 43,     // a suitor came back refused
    kLetterShipAuctioned = 44,     // the seller: +8 buyer's first, +9 family name, +10 u16 ship
                                   // name, +12 u16 nine tenths, +14 u16 a tenth of the price
    kLetterOwnShipBought = 45,     // as 44, the seller bought his own ship back
    kLetterWallBill = 47,          // an office's share of a finished town wall: names; +4 u16 debt / 100
    kLetterEscortIncome = 49,      // the escort fees a convoy earned
    kLetterEscortFee = 50,         // the escort fee paid at the destination
    kLetterWedding = 51,           // a wedding is fixed
    kLetterExpeditionLoss = 52,    // a ship lost on an expedition
    kLetterFamine = 53,            // famine in a town (chronicle)
    kLetterWallCompensation = 54,  // the mayor's compensation for a town wall (and chronicle)
    kLetterMissionFirst = 60,      // 60..64: mission letters with a detail and a data block
    kLetterMissionLast = 64,
    kLetterPlundered = 67,        // an office's goods taken by its town: home town; +0 u16 the town
    kLetterShipRequest = 68,      // a mission asks for a ship
    kLetterLocation = 69,         // a chart location, no cell bought yet
    kLetterMap = 70,              // a chart location with bought cells
    kLetterElections = 71,        // text: elections
    kLetterLeagueShips = 72,      // the league asks for two ships
    kLetterGuardPay = 73,         // the mayor paid the town guard
    kLetterAcquittal = 74,        // +8 family, +9 first name, +10 victim's family, +11 first name,
                                  // +12 u16 deed town, +14 u16 charge
    kLetterConviction = 75,       // +8 u32 fine plus victim's first name (charge 3), +12 charge,
                                  // +13 first, +14 family name, +15 deed town or victim's family
    kLetterBlockadeAbsent = 76,   // league ships that did not join the blockade
    kLetterCaptainWage = 77,      // a trained captain asks a higher wage
    kLetterCaptainLeaving = 82,   // a captain leaves at the next port
    kLetterCaptainWanted = 84,    // a mission's captain
    kLetterMayorElected = 85,     // a town's mayor election (chronicle)
    kLetterExpeditionFeat = 86,   // the expedition feat (chronicle)
    kLetterAldermanElected = 87,  // the league's new alderman (chronicle)
    kLetterBlockadeEnd = 92,      // a blockade ends
    kLetterShipBought = 93,       // the buyer: +8 seller's family, +9 first name, +10 u16 ship name,
                                  // +12 ship type, +14 u16 a tenth of the price
    kLetterReputation = 94,       // rank hint: more reputation wanted
    kLetterRankMark = 95,         // rank hint: the level it was sent for
    kLetterOfficeReady = 96,      // a new office is built
    kLetterExtensionReady = 97,   // an office extension is built
    kLetterDividendPaid = 98,     // the owner paid a dividend: home town; +8 u8 x 2 the holder's
                                  // first and family name, +10 u8 percentage, +12 i32 growth
    kLetterExpedition = 99,       // text: an expedition report
};

// Versions of the letter section (its own numbering, carried in the low word of its magic).
constexpr uint32_t kLetterSectionFirst = 1;
// The header's reserved word.
constexpr uint32_t kLetterSectionReservedWord = 2;
// Detail blocks of 16 bytes on file instead of 8.
constexpr uint32_t kLetterSectionDetail16 = 5;
constexpr uint32_t kLetterSectionVersion = kLetterSectionDetail16;

constexpr int kLetterKindCount = 100;
constexpr uint8_t kLetterFree = 255;
constexpr uint8_t kLetterUnread = 0x80;
constexpr uint8_t kLetterPending = 0x40;
constexpr uint8_t kLetterMonthMask = 0x3F;
// A location letter's cell mask at or above this counts as closed.
constexpr uint16_t kClosedCellMask = 511;

// Letter classes: official, personal, trade information, public news.
int LetterClass(uint8_t kind);
// The ticker title of a kind ("" for none; null for kinds 100 and above).
const char* LetterTitle(uint8_t kind);
bool IsTextLetter(uint8_t kind);
bool IsBlockLetter(uint8_t kind);

class CMessage {
public:
    static constexpr uint32_t kDetailSize = 16;
    static constexpr uint32_t kOldDetailSize = 8;

    // An empty record; posters set kind, sub-kind and payload.
    CMessage() = default;
    ~CMessage() = default;
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;
    CMessage(CMessage&&) = default;
    CMessage& operator=(CMessage&&) = default;

    void SetPayloadU16(int offset, uint16_t value) {
        m_payload[offset] = static_cast<uint8_t>(value);
        m_payload[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    uint16_t GetPayloadU16(int offset) const {
        return static_cast<uint16_t>(m_payload[offset] | (m_payload[offset + 1] << 8));
    }
    uint32_t GetPayloadU32(int offset) const {
        return static_cast<uint32_t>(GetPayloadU16(offset)) |
               (static_cast<uint32_t>(GetPayloadU16(offset + 2)) << 16);
    }
    void SetPayloadU32(int offset, uint32_t value) {
        SetPayloadU16(offset, static_cast<uint16_t>(value));
        SetPayloadU16(offset + 2, static_cast<uint16_t>(value >> 16));
    }

    // Text kinds: the owned text (payload: 4 bytes without meaning, then the u32 length).
    void SetText(const void* text, uint32_t length);
    const uint8_t* Text() const { return m_owned ? m_owned->bytes.data() : nullptr; }
    uint32_t TextLength() const { return m_owned ? static_cast<uint32_t>(m_owned->bytes.size()) : 0; }
    // Block kinds: the 16-byte detail block and the data block, whose length is the detail's
    // first u32 (set from the data given).
    void SetBlocks(const uint8_t detail[kDetailSize], const void* data, uint32_t length);
    // The detail block; zeros when the record owns none.
    const uint8_t* Detail() const;
    // The detail block's value word (bytes 4..7); nothing when the record owns no detail.
    void SetDetailValue(uint32_t value);
    const uint8_t* Data() const { return m_owned ? m_owned->bytes.data() : nullptr; }
    uint32_t DataLength() const { return m_owned ? static_cast<uint32_t>(m_owned->bytes.size()) : 0; }

    // The date as a world tick: (month start + year x 365 + day - 1) x 256.
    uint32_t DateTick() const;

    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // Reads a record of the section version; false (the reader failed) on a record cut short.
    bool Load(ByteReader& in, uint32_t version);
    static fields::Layout<CMessage> SaveLayout();

    // Frees what the record owns and empties it; next is kept.
    void Release();
    // Deep copy of date, kind, sub-kind, payload and owned blocks; next is not touched.
    void CopyFrom(const CMessage& source);
    // Takes over everything of the source, which is left free, unlinked and owning nothing.
    void MoveFrom(CMessage& source);

    uint8_t m_day = 0;
    uint8_t m_month = kLetterUnread;  // bits 0..5 month, 0x40 pending, 0x80 unread
    uint16_t m_year = 0xFFFF;
    uint8_t m_kind = kLetterFree;
    uint8_t m_subKind = 255;
    uint16_t m_next = 0xFFFF;
    uint8_t m_payload[8] = {};

private:
    // What a text or block letter owns: the detail block (block kinds) and the text or data.
    struct Owned {
        uint8_t detail[kDetailSize] = {};
        std::vector<uint8_t> bytes;
    };
    Owned& Own();
    // Date, kind, sub-kind and payload bytes.
    void CopyFields(const CMessage& source);

    std::unique_ptr<Owned> m_owned;

    friend struct MessageSaveHooks;
};

class CMessageList {
public:
    static constexpr int kToEveryPlayer = -1;
    static constexpr int kToChronicle = -2;
    static constexpr uint16_t kGrowStep = 200;
    // The record count is 16-bit; 0xFFFF stays free to mean none.
    static constexpr uint32_t kMaxRecords = 0xFFFF;
    static constexpr uint32_t kSectionMagic = 0xAFFE0000u;
    static constexpr uint32_t kHeaderSize = 12;

    // Releases every record: an empty store, and no trader has letters.
    void Clear();
    // Posts a letter to one trader (>= 0), every player (-1) or the chronicle (below -1). The
    // letter is stamped with today's date and may be marked pending; the poster keeps it.
    void Post(int receiver, CMessage& letter);
    // Removes the trader's letters older than their keep period.
    void ExpireLetters(int trader);
    void MarkRead(int trader, uint16_t letter);
    // Deletes a letter of the trader's list (trader below 0: the chronicle).
    void DeleteLetter(int trader, uint16_t letter);
    void SetTraderLetterSettings(const uint8_t settings[8], int trader, uint8_t options);
    // Adds 200 free records; false when the store is at its largest.
    bool Grow();
    // Posts the command that carries the decision on a letter.
    void AnswerLetter(uint16_t letter, uint32_t answer);
    void ClearProposalAnswers(uint16_t firstLetter);
    // Takes a free record for the trader, dated today, unread and of the kind; the caller fills
    // it through out. An invalid trader gets the record linked into no list. 0xFFFF (out null)
    // when the store is full.
    uint16_t AddLetter(int trader, uint8_t kind, CMessage*& out);
    // Takes the trader's ship-request letter of the sub-kind and key; its value, or -1.
    int16_t TakeLetter(int trader, uint8_t subKind, uint16_t key);
    // Reveals cells of a location letter at a cost; paid only when the letter is renewed.
    void RenewMissionLetter(int trader, uint16_t letter, int32_t cost, uint16_t cellBits);
    bool HasMissionLetter(uint16_t firstLetter) const;
    // 0, 1 or 2 for a mission's captain (see the letters side menu): 2 when the trader holds
    // the captain's letter.
    int CheckShipLetter(int trader, int32_t captainId) const;
    void RemoveMissionTargetLetters(int trader, uint32_t point);
    // The trader's location letter with a cell still hidden, and one such cell's bit.
    void PickHiddenCell(int trader, uint16_t& outLetter, uint16_t& outCell);
    // Whether the chain from that letter holds a kind 95 letter whose u16 at +10 equals the value.
    bool HasRankLetter(uint16_t firstLetter, uint16_t value) const;
    // Sound, ticker line and news animation for the player at this machine (hot seat: marks
    // the letter pending for a player whose turn it is not).
    void AnnounceLetter(int trader, CMessage& letter);
    void AnnouncePendingLetters(int trader);
    // Consistency check of the lists with repair; after every world tick. Damage is reported
    // to the message sink.
    void Validate();

    uint32_t GetSaveSize() const;
    // Writes the section, then checks the lists.
    void Save(ByteWriter& out);
    // The section as it stands, for the digest (no check, nothing changes).
    void WriteSection(ByteWriter& out) const;
    // Reads a section; a malformed one fails the reader and changes nothing.
    bool Load(ByteReader& in, std::string* error = nullptr);
    static fields::Layout<CMessageList> SaveLayout();

    // Letters in the trader's list (the chronicle for a trader below 0).
    uint32_t CountLetters(int trader) const;
    uint16_t GetCount() const { return static_cast<uint16_t>(m_records.size()); }
    CMessage* GetLetter(uint16_t index) { return index < m_records.size() ? &m_records[index] : nullptr; }
    const CMessage* GetLetter(uint16_t index) const {
        return index < m_records.size() ? &m_records[index] : nullptr;
    }
    uint16_t GetFreeHead() const { return m_freeHead; }
    uint16_t GetChronicleHead() const { return m_chronicleHead; }

    std::vector<CMessage> m_records;
    uint16_t m_freeHead = 0;
    uint16_t m_chronicleHead = 0xFFFF;
    uint16_t m_reserved = 0;

    // The letters of the chain from that letter, in list order (bounded by the record count).
    auto Chain(uint16_t first) const {
        return IndexChain(first, static_cast<uint32_t>(m_records.size()),
                          [this](uint16_t i) { return m_records[i].m_next; });
    }

private:
    // The head link of a trader's list (the chronicle below 0); null for an invalid trader.
    uint16_t* HeadOf(int trader);
    // Takes the free head, growing first when the list is empty; 0xFFFF when full (reported).
    uint16_t TakeFree();
    // Releases a record and puts it at the head of the free list.
    void FreeRecord(uint16_t index);
    // Unlinks the letter from the list at head; false when it is not in it.
    bool Unlink(uint16_t* head, uint16_t letter);
    void Stamp(CMessage& letter) const;
    void AnnounceNow(int trader, const CMessage& letter, std::string* ticker);
};

extern CMessageList g_Letters;
