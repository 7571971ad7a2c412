#pragma once
// The world's timed events: 24-byte records in one pool, threaded by 16-bit indexes into the
// due list (sorted by due tick) and the free list. Commands and event handlers schedule
// records; the world tick dispatches the due ones. Code outside keeps record indexes, never
// pointers, across a call that may schedule (the pool moves when it grows).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/FieldLayout.h"
#include "common/IndexChain.h"
#include "common/Indexes.h"

class ByteReader;
class ByteWriter;

// The 46 event types.
enum EventType : uint16_t {
    EREIGNIS_PFEFFER = 0,
    EREIGNIS_KREDITE = 1,
    EREIGNIS_BM_WAHL = 2,
    EREIGNIS_CONTROL = 3,
    EREIGNIS_HANDLER = 4,
    EREIGNIS_ANKLAGE = 5,
    EREIGNIS_WERFTQUALITAET = 6,
    EREIGNIS_STADTFEST = 7,
    EREIGNIS_KAPITAENUPDATE = 8,
    EREIGNIS_MISSERNTE = 9,
    EREIGNIS_VERSTEIGERUNG = 10,
    EREIGNIS_SCHIFFNEUBAU = 11,
    EREIGNIS_GEBURTSTAG = 12,
    EREIGNIS_WETTERKONTROLLE = 13,
    EREIGNIS_ENDBEDINGUNG = 14,
    EREIGNIS_EINBRECHER = 15,
    EREIGNIS_REISENDER = 16,
    EREIGNIS_LIEFERUNG = 17,   // a delivery order accepted by a trader
    EREIGNIS_EXPEDITION = 18,  // a convoy away on an expedition off the chart
    EREIGNIS_SPIELERANGEBOT = 19,
    EREIGNIS_HOTSEATSPIELER = 20,
    EREIGNIS_SPIELERHEIRAT = 21,
    EREIGNIS_WERBER = 22,
    EREIGNIS_NEUEBRAUT = 23,
    EREIGNIS_ANTEILE = 24,
    EREIGNIS_KREDITUPDATER = 25,
    EREIGNIS_NEUESEELEUTE = 26,
    EREIGNIS_MISSION = 27,
    EREIGNIS_SEUCHEINDERSTADT = 28,
    EREIGNIS_FEUERINDERSTADT = 29,
    EREIGNIS_AKTIONDERSTADT = 30,
    EREIGNIS_STADTLOGIK = 31,
    EREIGNIS_AELDERMANNWAHL = 32,
    EREIGNIS_HANSETAG = 33,
    EREIGNIS_STADTANGEBOTE = 34,
    EREIGNIS_EISFELDENDE = 35,
    EREIGNIS_BLOCKADE = 36,
    EREIGNIS_TURMFEUER = 37,
    EREIGNIS_BELAGERUNGSFEUER = 38,
    EREIGNIS_KAPITAEN_ABSCHIED = 39,
    EREIGNIS_KAPITAEN_ABWERBEN = 40,
    EREIGNIS_KAPITAEN_FREIGEBEN = 41,
    EREIGNIS_CT_NEW_KONTOR = 42,   // a rich computer trader opens a trading office
    EREIGNIS_CT_SHIP_ORDER = 43,   // the computer trader with the fewest ships orders one
    EREIGNIS_CT_BUSINESSES = 44,   // a computer trader builds a production business
    EREIGNIS_CT_AUCTION_BID = 45,  // a computer trader follows an auction
    kEventTypeCount = 46,
    kEventTypeFree = 0xFFFF,
};

struct EventRecord {
    uint32_t m_due = 0;
    uint16_t m_next = kNone16;
    uint16_t m_type = kEventTypeFree;
    uint8_t m_payload[16] = {};  // laid out per type; offsets below count from the record start

    // Little-endian fields at record offsets 8..23.
    uint8_t U8(int offset) const { return m_payload[offset - 8]; }
    uint16_t U16(int offset) const {
        return static_cast<uint16_t>(m_payload[offset - 8] | (m_payload[offset - 7] << 8));
    }
    uint32_t U32(int offset) const {
        return static_cast<uint32_t>(U16(offset)) | (static_cast<uint32_t>(U16(offset + 2)) << 16);
    }
    void SetU8(int offset, uint8_t v) { m_payload[offset - 8] = v; }
    void SetU16(int offset, uint16_t v) {
        m_payload[offset - 8] = static_cast<uint8_t>(v);
        m_payload[offset - 7] = static_cast<uint8_t>(v >> 8);
    }
    void SetU32(int offset, uint32_t v) {
        SetU16(offset, static_cast<uint16_t>(v));
        SetU16(offset + 2, static_cast<uint16_t>(v >> 16));
    }

    static fields::Layout<EventRecord> SaveLayout();
};

// Payload of a mission record: where the two 32-bit ids stand (the loaded mission of the
// mission list; the owned register block, 0 for none), the register count and the letter.
constexpr int kMissionIdAt = 8;
constexpr int kMissionRegistersAt = 12;
constexpr int kMissionNumberAt = 16;
constexpr int kMissionRegisterCountAt = 18;
constexpr int kMissionLetterAt = 22;

// The alderman election's payload: candidate towns, counted and pending votes, the open-vote
// mask, the votes per council seat, the occupied seats and the alderman town before it.
constexpr int kElectionTownsAt = 8;
constexpr int kElectionCountedAt = 12;
constexpr int kElectionPendingAt = 16;
constexpr int kElectionMaskAt = 20;
constexpr int kElectionSeatVotesAt = 21;
constexpr int kElectionSeatsAt = 22;
constexpr int kElectionOldTownAt = 23;
// The diet's payload.
constexpr int kDietHostAt = 8;
constexpr int kDietTownAt = 9;
constexpr int kDietKindAt = 10;
constexpr int kDietSeatsAt = 11;
constexpr int kDietPendingAt = 12;  // yes, no
constexpr int kDietCountedAt = 14;  // yes, no
constexpr int kDietMaskAt = 16;
constexpr int kDietGoodAt = 20;
constexpr int kDietAbstainedAt = 21;
constexpr int kDietAbstainPendingAt = 22;
// The blockade's payload: start tick, end tick (its low byte the town), four league ships.
constexpr int kBlockadeStartAt = 8;
constexpr int kBlockadeEndAt = 12;
constexpr int kBlockadeShipsAt = 16;
// The voter-mask bit of a human trader: its place among the human traders from index 20;
// -1 for a computer trader or no trader.
int32_t HumanVoterBit(uint16_t trader);

// Payload of a hot-seat record: the tick of the player's last turn (0 when scheduled) and the
// player.
constexpr int kHotSeatLastTurnAt = 8;
constexpr int kHotSeatPlayerAt = 12;

// Payload of a loan record (type 1): what the grant command carries, with the town and the
// tick of the loan at its end. A party of 255 is the town's citizens, or a side already settled.
constexpr int kLoanReminderAt = 8;   // u8: non-zero, the next falling due only reminds
constexpr int kLoanAmountAt = 12;    // u16 lent
constexpr int kLoanToRepayAt = 14;   // u16 still to repay; 0 ends the loan
constexpr int kLoanWeeksAt = 16;     // u8 term, cleared when the loan falls due
constexpr int kLoanKindAt = 17;      // u8 interest class 0..4, or the kind of a debt
constexpr int kLoanLenderAt = 18;    // u8
constexpr int kLoanBorrowerAt = 19;  // u8
constexpr int kLoanTickAt = 20;      // u32 tick of the loan, its low byte the town
constexpr uint8_t kLoanCitizens = 255;
constexpr uint8_t kLoanKindDividendDebt = 2;

// Payload of the loan updater (type 25): the town it looked at last.
constexpr int kLoanUpdaterCursorAt = 8;

// Payload of a share record (type 24): one company's open offer (holder 255) or one holding.
constexpr int kShareTickAt = 8;        // u32 last purchase, sale or offer
constexpr int kShareValueAt = 12;      // u32 company value at the last dividend or purchase
constexpr int kShareCompanyAt = 16;    // u8 the trader whose company it is
constexpr int kShareHolderAt = 17;     // u8 255: the open offer
constexpr int kSharePercentAt = 18;    // u8
constexpr int kShareAvailableAt = 19;  // u8 on offer now (offer) or for resale now (holding)
constexpr uint8_t kShareOpenOffer = 255;
// At most this percentage of a company is out of its owner's hands.
constexpr int kSharesOutsideCap = 45;

// One line of the share window: a company's offer or a holding of the local player.
struct ShareListEntry {
    uint8_t company = 0;
    uint8_t available = 0;
    uint8_t seller = 255;
    uint8_t buyer = 255;
    int32_t price = 0;
    int32_t held = 0;
};

// Payload of an accusation (type 5).
constexpr int kAccusedAt = 8;           // u8 trader, from index 20 on
constexpr int kDeedTownAt = 9;          // u8
constexpr int kOtherPartyAt = 10;       // u8 the victim, or no trader
constexpr int kCourtAt = 11;            // u8 the accused's home town
constexpr int kDeedTickAt = 12;         // u32
constexpr int kChargeAt = 16;           // u8 0..7
constexpr int kAccusationStageAt = 17;  // u8 0 not yet announced, 1 trial pending
constexpr int kVerdictDrawAt = 18;      // u16
constexpr int kFineDrawAt = 20;         // u16
constexpr int kDeedShipNameAt = 22;     // u16 name index of the ship involved
constexpr uint8_t kAccusationAnnounced = 1;
// Both draws read this until the drawing machine's command has set them.
constexpr uint16_t kDrawPending = 0xFFFF;
// Payload of a hired burglar (type 15).
constexpr int kBurglarClientAt = 8;   // u8 the trader who hired him
constexpr int kBurglarTownAt = 9;     // u8
constexpr int kBurglarVictimAt = 10;  // u8 the trader whose office he breaks into

// Charges and burglaries: each returns 1 to keep the record, 0 to free it.
class CEventQueue;
uint32_t HandleAccusation(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleBurglar(CEventQueue& queue, uint16_t index, uint32_t now);
// The burglar's luck at the tick: 0..255, below 128 he succeeds, from 200 he is caught.
uint32_t BurglarLuck(uint32_t now, uint32_t dayOfYear);
// The fine of a conviction for the base fine c: at least 500, at most 65,000.
uint32_t AccusationFine(int32_t companyValue, uint32_t base);

// Payload of an auction record (type 10) as the commands reach it.
constexpr int kAuctionLotAt = 8;        // u16 x 3 ships
constexpr int kAuctionPriceAt = 14;     // u16 waiting time, then the current price
constexpr int kAuctionStepAt = 16;      // u16 bid step
constexpr int kAuctionRoundsAt = 18;    // u16 rounds without a bid
constexpr int kAuctionStateAt = 20;     // u8 0..8
constexpr int kAuctionTownAt = 21;      // u8
constexpr int kAuctionInterestAt = 22;  // u8 one bit per human trader from index 20 on
constexpr int kAuctionBidderAt = 23;    // u8 highest bidder
// Payload of a computer trader's follow-up bid (type 45).
constexpr int kFollowLimitAt = 8;     // u32
constexpr int kFollowAuctionAt = 12;  // u16
constexpr int kFollowShipAt = 14;     // u16
constexpr int kFollowBidderAt = 16;   // u8
constexpr int kFollowTownAt = 17;     // u8

constexpr int kAuctionLots = 3;
// An auction's states: the guild's new ship, waiting, the eve, a lot opened, three rounds of
// bidding, the lot knocked down, closing.
enum AuctionState : uint8_t {
    AUCTION_GUILD_SHIP = 0,
    AUCTION_WAITING = 1,
    AUCTION_EVE = 2,
    AUCTION_OPEN_LOT = 3,
    AUCTION_BIDDING = 4,
    AUCTION_LAST_ROUND = 6,
    AUCTION_KNOCK_DOWN = 7,
    AUCTION_CLOSING = 8,
};

// One line of the guild window's list of coming auctions.
struct AuctionListEntry {
    int32_t begin = 0;  // the tick the auction begins
    uint16_t ships[kAuctionLots] = {kNone16, kNone16, kNone16};
    uint16_t town = 0;
    uint32_t record = 0;
    uint8_t typeCounts[4] = {};  // ships per type: snaikka, crayer, cog, holk
};

// The auction and the computer traders following it: 1 keeps the record, 0 frees it.
uint32_t HandleAuction(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleAuctionFollower(CEventQueue& queue, uint16_t index, uint32_t now);
// The first bid step for an opening price: raised until it is at least a 25th of the price.
uint16_t AuctionBidStep(uint32_t price);

// What the dispatcher does with a record after its handling.
enum class EventOutcome : uint8_t {
    Result,   // a nonzero handler result keeps the record, zero frees it
    Keep,     // the record stays; its handling has moved its due tick
    Free,     // the record is freed
    HotSeat,  // as Result, but kept only while the game is in hot-seat mode
};

// One type's handling: gets the running record's index (the record itself may move when the
// handling schedules) and the tick; returns the number the outcome reads.
using EventHandler = uint32_t (*)(CEventQueue& queue, uint16_t index, uint32_t now);

struct EventTypeEntry {
    const char* name;
    EventHandler handler;  // null: nothing runs
    EventOutcome outcome;
};

// The handlers that the inline handling of types 2, 3, 6 and 13 runs (the control run gets
// its record's index).
struct EventInlineParts {
    void (*holdMayorElection)(uint8_t town);
    void (*control)(CEventQueue& queue, uint16_t index);
    void (*shipyardQuality)(CEventQueue& queue);
    void (*winter)(CEventQueue& queue);
    void (*storm)(CEventQueue& queue);
    void (*iceberg)(CEventQueue& queue);
    void (*ice)(CEventQueue& queue);
};

// The dispatch table indexed by type, and the inline handling's parts. Tests install their
// own entries; RestoreEventTable puts the game's back.
struct EventTable {
    EventTypeEntry types[kEventTypeCount];
    EventInlineParts parts;
};
extern EventTable g_EventTable;
void RestoreEventTable();

// The hot-seat record's handling: calls a player without a turn for more than a day to it.
uint32_t HandleHotSeatPlayer(CEventQueue& queue, uint16_t index, uint32_t now);
// The expedition record's handling: one leg of the voyage, or the return home.
uint32_t HandleExpedition(CEventQueue& queue, uint16_t index, uint32_t now);
// The labour market: a new captain in a tavern when too few wait, the sailors on offer per
// trader and town twice a day, and a captain who quits his ship.
uint32_t HandleCaptainUpdate(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleNewSailors(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleCaptainLeaves(CEventQueue& queue, uint16_t index, uint32_t now);
// Things that happen to a town: a feast, a crop failure through its stages, a plague, a fire
// in the town, in a tower or set in a siege; and the shipyards' weekly experience.
uint32_t HandleTownFeast(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleCropFailure(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandlePlague(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleTownFire(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleTowerFire(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleSiegeFire(CEventQueue& queue, uint16_t index, uint32_t now);
void RunShipyardQuality(CEventQueue& queue);
// The yearly town logic (a town outside the league at a time; the next year's record asked for
// at its end) and the action of a dominant town (1 keep, 0 free).
uint32_t HandleTownLogic(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleTownAction(CEventQueue& queue, uint16_t index, uint32_t now);
// The trade events: a pepper ship reaching a town, the towns' delivery offers renewed, a
// delivery order falling due, a traveller on a player's ship, and the watch over an offer
// between two players.
uint32_t HandlePepper(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleDeliveryOffers(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleDeliveryOrder(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleTraveller(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandlePlayerOfferWatch(CEventQueue& queue, uint16_t index, uint32_t now);
// The game's objective checked: 1 keeps the record for its next check, 0 when the game has
// ended or the objective has nothing to check.
uint32_t HandleObjective(CEventQueue& queue, uint16_t index, uint32_t now);
// The tick at which the objective's time runs out for a duration index (from the world's start
// tick); false when the index sets no limit (15 and up).
bool ObjectiveEndTick(uint16_t durationIndex, uint32_t& endTick);
// The marriage chain: the broker's offers to unmarried players (kept, moving itself on), the
// proposal of a spouse (freed) and the wedding (1 when it took place: the record is now the
// wedding feast, to run in the same pass).
uint32_t HandleMarriageBroker(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleSpouseProposal(CEventQueue& queue, uint16_t index, uint32_t now);
uint32_t HandleWedding(CEventQueue& queue, uint16_t index, uint32_t now);

class CEventQueue {
public:
    static constexpr uint16_t kGrowth = 128;
    // Indexes are 16 bits wide and 0xFFFF ends a list: the pool stops at 511 blocks.
    static constexpr uint32_t kMaxRecords = 65408;

    // A record linked into the due list at its place with its due tick set; the caller sets
    // the type and the payload. Null when the pool cannot grow any further.
    EventRecord* Schedule(uint32_t due);
    // The same with the type set and the payload zeroed.
    EventRecord* Schedule(uint32_t due, uint16_t type);
    // Puts the head record at its place after it was linked in front or its due tick changed.
    void SortInHead();
    // Null when the index is not below the capacity.
    EventRecord* GetRecord(uint32_t index) { return index < m_records.size() ? &m_records[index] : nullptr; }
    uint16_t IndexOf(const EventRecord* record) const {
        return static_cast<uint16_t>(record - m_records.data());
    }
    // Frees every record of the type (and the register blocks of mission records).
    void RemoveByType(uint16_t type);
    // Frees every record and register block.
    void Clear();
    // Runs every event that is due at the tick.
    void Dispatch(uint32_t now);
    // The player's turn begins or ends now: the first hot-seat record of the player in the
    // due list takes the tick as the player's last turn.
    void ResetHotSeatTimer(uint16_t player);
    // Empties the queue and schedules the standing events of a new game; seed is a byte.
    // False (and reported) when a record could not be had.
    bool ScheduleStartEvents(uint32_t now, uint8_t seed);

    // The inline handling of types 2, 3, 6, 13 and 35; each returns what the outcome reads.
    uint32_t HandleMayorElection(uint16_t index, uint32_t now);
    uint32_t HandleControl(uint16_t index, uint32_t now);
    uint32_t HandleShipyardQuality(uint16_t index, uint32_t now);
    uint32_t HandleWeatherControl(uint16_t index, uint32_t now);
    uint32_t HandleIceEnd(uint16_t index, uint32_t now);
    // The computer traders' events: each trader's decision pass (the record names the
    // trader; freed when the trader no longer exists) and the three planners.
    uint32_t HandleTraderPass(uint16_t index, uint32_t now);
    uint32_t HandleNewKontor(uint16_t index, uint32_t now);
    uint32_t HandleShipOrder(uint16_t index, uint32_t now);
    uint32_t HandleBusinessPlanner(uint16_t index, uint32_t now);
    // The league's politics: the yearly alderman election (kept), the diet on a blockade and
    // the blockade it turns into (1 keep, 0 free).
    uint32_t HandleAldermanElection(uint16_t index, uint32_t now);
    uint32_t HandleDiet(uint16_t index, uint32_t now);
    uint32_t HandleBlockade(uint16_t index, uint32_t now);

    // --- the league meetings the town hall and the vote command look for ---
    // The first record in due order of an alderman election or diet due today; -1 for none.
    int32_t FindLeagueMeetingToday(uint32_t now) const;
    // The first diet in due order; null for none.
    const EventRecord* FindDietEvent() const;
    // The first alderman election by array index; null for none.
    const EventRecord* FindAldermanElectionEvent() const;
    // Whether the local player may still vote in today's meeting.
    bool CanLocalPlayerVote(uint32_t now) const;

    // How often one record may run in one dispatch pass before it is moved past the tick.
    static constexpr uint32_t kMaxRunsPerPass = 64;

    // --- mission records' register blocks ---
    // The register block of the mission record at the index; null when it has none.
    std::vector<uint32_t>* GetRegisters(uint16_t index);
    // Gives the mission record a fresh block of count zeroed registers (freeing an old one)
    // and writes its id and the count into the record. False when the index is no record.
    bool AllocateRegisters(uint16_t index, uint16_t count);
    // Frees the record's register block and clears its id.
    void FreeRegisters(uint16_t index);

    // --- save section ---
    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // Reads a section into a fresh queue and takes it over only when it is whole and sound;
    // otherwise this queue stays as it was and the reader fails with the reason.
    [[nodiscard]] bool Load(ByteReader& in, std::string* error = nullptr);
    static fields::Layout<CEventQueue> SaveLayout();
    // Writes every register block, in array order of the mission records (the digest).
    void HashRegisters(ByteWriter& out) const;
    // True when a town feast of the town is waiting; only then are host and due written.
    bool FindTownFeast(uint8_t town, uint8_t* host, uint32_t* due) const;
    // Over the running loans: net = lent minus borrowed by the trader, debt = borrowed.
    void SumLoansOfTrader(uint16_t trader, int32_t* net, int32_t* debt) const;

    // --- loans and shares ---
    // A loan or debt falls due; the updater keeps the towns' loan offers filled; a share
    // record pays its dividend or changes what is on offer. Each returns what the outcome reads.
    uint32_t HandleLoan(uint16_t index, uint32_t now);
    uint32_t HandleLoanUpdater(uint16_t index, uint32_t now);
    uint32_t HandleShares(uint16_t index, uint32_t now);
    // Copies of the loan records, in due order, whose borrower (lender) is the trader; each
    // copy's next field holds the record's own index, by which commands address the loan.
    std::vector<EventRecord> ListLoansOfBorrower(uint16_t trader) const;
    std::vector<EventRecord> ListLoansOfLender(uint16_t trader) const;
    // Every company's open offer with something available, priced for the local player.
    std::vector<ShareListEntry> ListShareOffers(uint16_t localPlayer) const;
    // The local player's own company first, then each of his holdings.
    std::vector<ShareListEntry> ListLocalPlayerShares(uint16_t localPlayer) const;
    // A share trade: a buyer takes from the company's open offer, or a seller (the owner, or
    // a holder) puts shares on it. False when nothing changed.
    bool BuyShares(uint8_t company, uint8_t percent, uint8_t seller, uint8_t buyer, int32_t price);
    // The percentage of the company out of its owner's hands (offers and holdings).
    int32_t SharesOutside(uint8_t company) const;

    // --- auctions ---
    // The bidder's follow-up record for the ship at the town's auction and its limit; 0xFFFF
    // and limit 0 when there is none.
    uint16_t FindAuctionBid(uint8_t bidder, uint8_t town, uint16_t ship, uint32_t* limit) const;
    // Puts a guild member's ship lying in port up at its town's auction: the slot of an
    // auction soon to be held that it joined, or 0 when a new auction opened for it; 0xFFFF
    // when the ship may not be put up.
    uint32_t StartShipAuction(uint32_t ship);
    // The opening price of the ship at an auction; 0 for no live ship.
    static int32_t GetAuctionStartPrice(uint32_t ship);
    // The ship's opening price and the tick its auction begins (-1 when it is in none).
    void GetShipAuctionInfo(uint32_t ship, int32_t* price, int32_t* begin) const;
    // The next three auctions the guild window lists, in due order.
    std::vector<AuctionListEntry> ListShipAuctions() const;
    // Whether the local player marked the auction of the record for notice.
    bool HasLocalPlayerBid(uint32_t index) const;

    uint16_t GetCapacity() const { return static_cast<uint16_t>(m_records.size()); }
    // A bounded walk over the records linked from first (the due list, the free list).
    auto Chain(uint16_t first) const {
        return IndexChain(first, static_cast<uint32_t>(m_records.size()),
                          [this](uint16_t i) { return m_records[i].m_next; });
    }

    std::vector<EventRecord> m_records;
    uint16_t m_head = kNone16;
    uint16_t m_freeHead = 0;
    // Register blocks of the mission records; id n is slot n - 1, an empty slot is free.
    std::vector<std::vector<uint32_t>> m_registerBlocks;

private:
    friend struct EventQueueSaveHooks;
    // Takes the record off the due list wherever it stands; false when it is not on it.
    bool UnlinkFromDueList(uint16_t index);
    // Pushes a record (off every list) on the free list as freed.
    void PushFree(uint16_t index);
    // Puts a record (off every list) into the due list at its place.
    void LinkSorted(uint16_t index);
    // Frees records of types nothing schedules; returns how many.
    uint32_t FreeUnscheduledTypes();
    uint32_t RegisterCount(const EventRecord& record) const;
};

extern CEventQueue g_EventQueue;
