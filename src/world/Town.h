#pragma once
// One of the 20 towns of the league: its goods block, citizens, stock thresholds, its own
// businesses, lots and lot map, office list head, church, council, tavern and shipyard state,
// harbour guard and the citizens' loan offers. The towns live for the whole run in one static
// array (town index = array position); each runs its day in CTown::DailyUpdate and writes
// one record to the save game.
#include <cstdint>
#include <forward_list>
#include <optional>
#include <vector>

#include "common/FieldLayout.h"
#include "common/Goods.h"
#include "common/Indexes.h"
#include "world/Business.h"
#include "world/ChurchProject.h"
#include "world/Council.h"
#include "world/GoodsStore.h"
#include "world/TavernOffers.h"
#include "world/TownExtraRecord.h"
#include "world/TownLotMap.h"

class ByteReader;
class ByteWriter;

enum CitizenClass { CITIZENS_RICH, CITIZENS_WEALTHY, CITIZENS_POOR, CITIZENS_BEGGARS, kCitizenClassCount };

// State flag bits of a town.
enum TownStateFlags : uint32_t {
    TSF_ICE = 0x1,
    TSF_WINTER = 0x2,
    TSF_PLAGUE = 0x8,
    TSF_SIEGE = 0x10,
    TSF_NO_LARGE_SHIPS = 0x20,
    TSF_LEAGUE = 0x40,
    TSF_PLANNING = 0x80,
    TSF_GUARD_TEST = 0x100,
    TSF_BLOCKADE_1 = 0x200,
    TSF_BLOCKADE_2 = 0x400,
    TSF_PIRATES = 0x800,
    TSF_FAMINE = 0x1000,
    TSF_BAD_HARVEST = 0x2000,
    TSF_GOOD_HARVEST = 0x4000,
    TSF_FIRE = 0x8000,
    TSF_OUT_OF_STOCK = 0x20000,        // bits 18..22 hold the good
    TSF_OUT_OF_STOCK_MASK = 0x7E0000,  // bits 17..22
    TSF_POOR_FED = 0x800000,
    TSF_NO_LARGE_WELL_SITE = 0x1000000,
    TSF_UPKEEP_RAISED = 0x2000000,
};

// The tavern's visitors and their slots (20 bytes, also the save layout).
struct TownTavern {
    uint8_t informant = 255;
    uint8_t spare = 0;
    uint16_t captainListHead = 0xFFFF;
    uint16_t deliveryOrders[2] = {0xFFFF, 0xFFFF};
    uint8_t travellerDestination = 255;
    uint8_t travellerSpare = 0;
    uint16_t travellerFare = 0;
    uint32_t travellerDeadline = 0;
    uint8_t burglar = 0;          // 0 absent, 255 free, else the trader who took him
    uint8_t weaponsDealer = 255;  // 255 free, else the trader who took him
    uint8_t surplusBuyer = 255;   // 0 absent, 255 free, else the trader who took him
    uint8_t traveller = 0;        // 0 none, 255 free, else the trader talking to him
    bool operator==(const TownTavern&) const = default;
    static fields::Layout<TownTavern> SaveLayout();
};

// The council block (32 bytes, also the save layout).
struct TownCouncil {
    uint8_t m_firstNames[4] = {};
    uint8_t m_familyNames[4] = {};
    uint8_t m_seats[4] = {255, 255, 255, 255};  // trader index per seat, 255 empty
    uint8_t m_rankLevels[4] = {};
    uint8_t m_rankBytes[4] = {};
    uint8_t m_furtherNames[8] = {};
    uint8_t m_surchargeGood = 255;  // purchases of this good cost 15 % more; 255 none
    uint8_t m_mayor = 255;          // trader index, or 252..255 for built-in member 255 - k
    uint8_t m_spare = 255;
    uint8_t m_terms = 0;  // elections the mayor has won in a row
    bool operator==(const TownCouncil&) const = default;
    static fields::Layout<TownCouncil> SaveLayout();
};

// The shipyard block (saved as 26 bytes).
struct TownShipyard {
    static constexpr uint32_t kSaveSize = 26;
    uint32_t totalWork = 0;
    uint32_t weekWork = 0;
    float experience = 0.0f;
    uint16_t constructionList = 0xFFFF;
    uint16_t repairList = 0xFFFF;
    uint16_t convoyRepairList = 0xFFFF;
    int8_t qualityLevels[4] = {};
    uint8_t capacityBonus[4] = {};
    bool operator==(const TownShipyard&) const = default;
    static fields::Layout<TownShipyard> SaveLayout();
};

// One loan offer or borrowing request of the citizens (6 bytes).
struct TownLoanOffer {
    uint8_t citizen[3] = {};  // rank and two name slots
    uint8_t term = 0;         // weeks
    uint16_t amount = 0;
    bool operator==(const TownLoanOffer&) const = default;
    static fields::Layout<TownLoanOffer> SaveLayout();
};

// One building lot (8 bytes, saved raw).
struct TownLot {
    uint8_t row = 255;
    uint8_t column = 255;
    uint8_t owner = 255;
    uint8_t type = 255;
    uint16_t next = 0xFFFF;
    uint8_t remaining = 0;
    uint8_t orientation = 0;
    bool operator==(const TownLot&) const = default;
    static fields::Layout<TownLot> SaveLayout();
};

// What a building costs a trader in a town (the build menu and the build commands read it).
struct BuildCostRecord {
    int32_t needed[4] = {};     // tiles, timber, iron goods, hemp in loads or barrels
    int32_t available[4] = {};  // the trader's office in the town and its ships in port
    int32_t toBuy[4] = {};      // needed - available, cut to the town's stock
    int32_t marketCost = 0;
    int32_t money = 0;  // table price plus the market cost
    int32_t days = 0;
    uint16_t type = 0;
    uint16_t trader = 0;
    uint8_t moneySufficient = 0;
    uint8_t stockSufficient = 0;
    uint8_t slotFree = 0;
    uint8_t officeCondition = 0;
};

// The four building materials in the order of the cost record, and their units.
constexpr int kBuildMaterialGoods[4] = {GOOD_TILES, GOOD_TIMBER, GOOD_IRON_GOODS, GOOD_HEMP};

class CKontor;
class CTrader;
struct GhostTile;
struct BuildingInfoRecord;
struct LoanRecord;

// One lot as the town map shows it.
struct TownMapLot {
    uint8_t ownerKind;
    uint8_t category;
    uint8_t row;
    uint8_t column;
    uint8_t width;
    uint8_t depth;
};

// What an order of a new ship needs (the five materials: timber, cloth, iron goods, hemp,
// pitch, in loads or barrels) and costs.
struct ShipBuildCostRecord {
    int32_t available[5] = {};  // at the trader's office and ships in the town
    int32_t taken[5] = {};      // from those, at most the need
    int32_t toBuy[5] = {};      // in the town, cut to its stock
    int32_t marketCost[5] = {};
    int32_t price = 0;
    int32_t days = 0;
    int32_t capacityFigure = 0;  // loads; the maximum hull is 2800 a load
    uint8_t slotValues[2] = {};
    uint8_t quality = 0;
};

// What an extension of a ship needs (timber, pitch, iron goods) and costs, its repair added.
struct ShipExtensionCostRecord {
    int32_t available[3] = {};
    int32_t taken[3] = {};
    int32_t toBuy[3] = {};
    int32_t marketCost[3] = {};
    int32_t money = 0;
    int32_t days = 0;
    int32_t capacityAfter = 0;  // loads
    int32_t workUnits = 0;      // also the loads of capacity given up and the hull added (x 2800)
    uint8_t slotValues[2] = {};
    uint8_t spare[2] = {};
};

class CTown {
public:
    static constexpr uint32_t kFixedSaveSize = 1652;
    static constexpr uint32_t kTavernSaveSize = 20;
    static constexpr uint32_t kCouncilSaveSize = 32;
    static constexpr uint32_t kLotsFixedSaveSize = 52 + CChurchProject::kSaveSize;
    static constexpr uint32_t kTailSaveSize = 78;
    static constexpr int kConstructionSlots = 6;
    static constexpr int kGuardKinds = 4;
    static constexpr int kSmithWeaponKinds = 6;

    CTown();
    ~CTown() = default;
    CTown(const CTown&) = delete;
    CTown& operator=(const CTown&) = delete;
    CTown(CTown&&) = default;
    CTown& operator=(CTown&&) = default;

    // A new game's or a load's empty town with the given index.
    void Reset(uint8_t townIndex);

    // Save section of the town record.
    uint32_t GetSaveSize() const;
    void Save(ByteWriter& w) const;
    // Reads one town record of the given section version. On a short or inconsistent record
    // the reader's error flag is set, false is returned and the town is left unchanged.
    [[nodiscard]] bool Load(ByteReader& r, uint32_t version);
    // The record's saved fields; the lot block's own part of them.
    static fields::Layout<CTown> SaveLayout();
    static fields::Layout<CTown> LotsLayout();

    // The town's day, run by the world tick in slot 8t + 7 with the day of the year.
    void DailyUpdate(uint16_t dayOfYear);

    // Citizens.
    void ClampPopulation();
    void UpdateSatisfaction();
    void AssignWorkers();
    void UpdateCitizenClasses();
    int32_t ReleaseWorkers(int32_t n);
    void UpdateImmigration();
    void RescaleClassesToJobs();
    void RecountPopulation();

    // Consumption, thresholds and decay.
    void ConsumeGoodsDaily();
    void ComputeStockThresholds();
    void UpdateAverages();
    void SaveYesterdayStock();
    void DecayStock();
    uint32_t FindOutOfStockGood() const;
    uint32_t FindScarcestGood() const;

    // Lots (their save section lives with the town record).
    TownLot* GetLot(uint16_t index) { return index < m_lots.size() ? &m_lots[index] : nullptr; }
    uint16_t GetLotCapacity() const { return static_cast<uint16_t>(m_lots.size()); }
    // The table stops growing here, so capacity and indexes stay 16-bit.
    static constexpr uint32_t kMaxLots = 65408;
    // A record taken from the free list (the table grows by 128 when it is used up); 0xFFFF
    // when the table is full.
    uint16_t AllocateLot();
    // A new lot at the head of a lot list, filled with its cell, owner, type, orientation and
    // work left; 0xFFFF (nothing changed) when the table is full.
    uint16_t AddLotAtHead(uint16_t& head, int row, int column, uint8_t owner, int type, int orientation,
                          uint8_t remaining);
    // Returns a record to the free list; false for an index out of range, the free head, or a
    // record some other record links to.
    bool FreeLot(uint16_t index);
    // Fills the cost record whose type and trader are set; true when all four flags are set.
    bool GetBuildCosts(BuildCostRecord& record) const;
    // The fee the town's guild asks of the trader for entry: less in the home town and for a
    // standing of either sign in this town, more for a larger company.
    int32_t GetGuildEntryFee(uint16_t trader) const;
    // Starts a building of an owner (a trader, or 255 the town) at the cell: 1 when started,
    // 0 when refused (nothing changed).
    int StartBuilding(uint8_t owner, int row, int column, int type, int orientation);
    // Removes the buildings of a chain of lots: their ground is given back, the lots freed.
    void RemoveBuildings(uint16_t firstLot);
    uint32_t GetLotsSaveSize() const;
    void ClearLots();
    // A new game's lot part: cleared, then the town's layout.
    void ResetLots(uint8_t townIndex);
    // The town's own building order of a type (owner 255): 1 when started or posted, 0 when
    // refused, 55 when no site was found. With now the building starts at once.
    int BuildByTown(int type, bool now);
    // Days until the building on the lot is finished, counting the bricklayers that the
    // construction slots before it leave spare; 0 for an invalid lot or one with no work left.
    int32_t GetConstructionDaysLeft(uint16_t lot) const;
    // Completes every building in the construction slots at once.
    void FinishAllConstructions();
    // Wells, hospitals and house places of the town and its offices anew, and each class's
    // citizens spread over the offices' houses and the town's own; then the house levels.
    void RecountPublicBuildings();
    // The levels of the finished houses of a lot list from the occupants of each class: the
    // k-th house of a class holds k x a + b of them. Unfinished houses go back to level 0.
    void UpdateHouseLevels(uint16_t firstLot, const uint16_t (&occupants)[3]);
    // Gives the town view everything standing in the town when it is the one shown: the lots
    // of the town and its offices, the office markers as the player sees them, burning lots,
    // paved streets and the church.
    void BuildTownViewObjects(uint16_t player) const;
    // The town map's entries of every lot (the town's, then each office's; owner kind 0 the
    // town, 1 a computer trader, 2 another player, 3 the local player); their number is added
    // to count.
    std::vector<TownMapLot> ListLotsForMap(uint16_t localPlayer, uint32_t& count) const;
    // The building information of the production building at the cell: the offices are asked
    // first, then the town's own production lots. False when none stands there.
    bool GetBuildingInfo(BuildingInfoRecord& record, int row, int column) const;
    // Value of the building on a lot (the trading offices' asset sums).
    int32_t GetBuildingValue(uint16_t lot) const;

    // Tavern, council and shipyard blocks.
    void ResetTavern();
    // The day's coming and going of the burglar, the traveller and the surplus buyer; the
    // same on every machine, no draws.
    void UpdateTavernSlots();

    // Who the local player can talk to in the tavern.
    bool IsBurglarAvailable() const;
    // True when the burglar already works for the trader or was free and now does.
    bool TakeBurglar(uint8_t trader);
    bool IsTavernSlot3Free() const;
    bool IsWeaponsDealerAvailable() const;
    bool IsSurplusBuyerAvailable() const;
    // Whether the local player accepted one of the delivery orders offered here.
    bool FindPlayerTavernEvent() const;
    // That order's payload and event index; without one a fresh order's payload for this town
    // and index none.
    void GetTavernEventInfo(uint8_t (&payload)[kDeliveryPayloadSize], uint16_t& index) const;

    // The tavern's captain list. Captains offered to players (tavern byte above 32): the one
    // reserved for the local player, else the first free one. The others, for the player p in
    // the same way; a p that reserves no one finds only free captains. None when no one waits.
    uint16_t FindTavernCaptainFor() const;
    uint16_t FindTavernCaptain(uint32_t player) const;
    // A new captain of the kind (0: not offered to players) at the head of the list; returns
    // his index, none when the fleet has no room.
    uint16_t AddTavernCaptain(int kind);
    // False when the captain is not in the list; else he leaves it with his link cleared.
    bool RemoveTavernCaptain(uint16_t captain);
    // Moves the head captain of another list to the head of this one.
    void PushTavernCaptain(uint16_t& otherHead);

    // Hand weapons of a kind 0..3 leave the stock: at most what it holds, in whole tens; the
    // amount comes back as what was taken.
    void TakeHandWeapons(int kind, int32_t& amount);
    // The dealer's price per unit when he buys q units (the player sells) and when he sells q
    // units (the player buys; 0 while the town holds 9 or fewer).
    int32_t GetHandWeaponBuyPrice(int kind, int32_t q) const;
    int32_t GetHandWeaponSellPrice(int kind, int32_t q) const;
    // Per kind the stock in tens and the dealer's buying and selling prices: for 10 units in
    // mode 0, 50 in mode 1, else for the whole stock (player buys) and the player's own tens.
    void GetHandWeaponPrices(int mode, int32_t (&stockTens)[4], int32_t (&buyPrices)[4],
                             int32_t (&sellPrices)[4], const int32_t (&playerTens)[4]) const;

    // The surplus buyer's offer for the good the town has most too much of; none without one.
    std::optional<SurplusOffer> GetSurplusOffer() const;
    // The informant's talk for the local player. Draws from the UI's generator: asked by the
    // tavern window on one machine, its price travels in the command.
    InformantOffer BuildTavernInfoText() const;
    // The row of the town-group table holding this town, 0 when none does.
    int GetRegionGroup() const;

    void ResetCouncil();
    // The council members of a new game, drawn from the seed a and step b.
    void InitCouncil(uint32_t a, uint32_t b);
    // 2 less the seats the trader holds, at least 0.
    int GetSeatsLeft(uint8_t trader) const;
    // The four candidates of the mayor election: the built-in members, displaced by traders
    // of this home town with rank 5 or more who stand and score higher.
    CouncilCandidates ChooseMayorCandidates() const;
    // The votes of the rich, wealthy and poor citizens at the mayor election.
    ElectionVoters GetElectionVoters() const;
    // The town's yearly mayor election; the votes of each candidate come back through votes.
    void HoldMayorElection();
    void HoldMayorElection(uint32_t (&votes)[4]);
    // The date of the town's next mayor election (day 31, month 12 of this year without one).
    void GetNextElectionDate(uint8_t& day, uint8_t& month, uint16_t& year) const;
    float GetMayorStandingA() const;
    float GetMayorStandingB() const;
    uint8_t GetMayorRankLevel() const;
    // Rank bytes 5, 5, 4, 4; a built-in mayor 6, or 7 as the league's alderman.
    void ResetCouncilRanks();
    // The bath house's price of seat s for trader c; INT32_MIN for a bad trader or seat.
    // Draws from the UI's generator: the price travels in the bribe command.
    int32_t GetCouncillorBribeCost(uint16_t c, uint8_t s) const;
    // --- the shipyard and the weapon smith ---
    // Whether the shipyard builds ships of the class: never a cog or holk while the town has
    // no room for large ships, else while the class's quality level is not negative.
    bool CanBuildShipType(int shipClass) const;
    // Fills the record for an order of the class by the trader: the five materials at hand,
    // taken and to buy, the price, days and capacity figure. True when the town can supply
    // the materials and the trader pays (a computer trader always may); the record is filled
    // whenever the trader and class are valid. A shipyard without workers counts as one.
    bool GetShipBuildCosts(ShipBuildCostRecord& record, int shipClass, uint16_t trader) const;
    // A ship of the class under construction for the trader, its materials and price paid.
    // The free flag skips the money check (the price is charged all the same).
    bool OrderShip(uint16_t trader, int shipClass, bool free);
    // The trader's order is cancelled while no work has gone into it: 9/10 of the price back
    // and the ship gone. Either way the trader is written to (refund -1 when the order
    // stands). False, with nothing changed, when the ship is not the trader's order here.
    bool CancelShipOrder(uint16_t trader, uint16_t ship);
    // The tick at which a ship of the construction list is expected to be finished, or with
    // kWholeBuildList the whole list; 0 when it is not in the list (or the list is empty).
    // Reads only: a negative hull counts as 0 and stays as it is.
    static constexpr uint16_t kWholeBuildList = 0xFFFF;
    uint32_t GetBuildQueueInfo(uint16_t ship) const;
    // What the repair of the ship costs (0 for a ship without maximum hull); for the ship's
    // whole convoy when it belongs to one.
    int32_t GetRepairCost(uint16_t ship) const;
    int32_t GetRepairCostOfGroup(uint16_t ship) const;
    // Days of repair: the ship's own, and the longest over its convoy, one less when the
    // town's day has still to come today unless noToday is set.
    int32_t GetShipRepairDays(uint16_t ship) const;
    int32_t GetRepairDays(uint16_t ship, bool noToday) const;
    // Fills the record for an extension of the ship by levels (at most to level 2), with the
    // repair of the ship or its convoy added; true when the extension can be paid and
    // supplied. False with 0 days when the shipyard has no workers.
    bool GetShipUpgradeCosts(ShipExtensionCostRecord& record, uint16_t ship, int levels) const;
    // Ships weapons the smith can sell of a kind, and the price of one today.
    int32_t GetShipWeaponCount(int kind) const;
    uint32_t GetShipWeaponPrice(int kind) const;
    // The shipyard's workers, at least one for the sums that divide by them.
    int32_t ShipyardWorkers() const;
    // Charges a repair and sends the ship to the shipyard; false when none starts. A human
    // owner's refusal still sets the ship idle and writes to the owner.
    bool RepairShip(uint16_t ship);
    uint32_t GetShipyardSaveSize() const { return TownShipyard::kSaveSize; }
    // A ship made outside an order gets this shipyard's class figures: class, level 0, and
    // capacity and maximum hull from the class's quality level and capacity bonus.
    void SetNewShipSpecs(uint16_t ship, int shipClass) const;
    // Appends a ship sent to the shipyard to the end of the repair list, unless it is there
    // already. The ship's own link is cut: it ends the list.
    void QueueShipForRepair(uint16_t ship);

    // Guard units of the four hand-weapon kinds (0 sword .. 3 carbine): recruiting takes 50
    // weapons and 20 beggars into the guard, dismissing sends 20 citizens to the beggars.
    void HireGuardUnit(int kind);
    void DismissGuardUnit(int kind);
    // A standing unit killed in a siege, and one raised in a siege (nothing once the standing
    // count is 255).
    void LoseGuardUnit(int kind);
    void AddGuardUnit(int kind);
    // 0, 1 or 2: the wall stage the town has reached.
    int GetWallStage() const;
    // Finished wall pieces of a new game's first stage, at the head of the wall list.
    void AddFinishedWallPart(int row, int column, int orientation);
    void AddFinishedGate(const WallPathEntry& entry);
    // The costs of wall stage type - 36 (set in the record with the mayor as trader) from its
    // traced path, always quoted with three gates; the shown town's view gets the path as
    // ghost tiles.
    void GetWallStageCosts(BuildCostRecord& record) const;
    // The ghost tiles of the pending wall lots, also handed to the shown town's view.
    std::vector<GhostTile> ListWallSites() const;
    // The town logic's gate towers: a wall part beside a gate of the newest stage is ordered
    // as a gate tower through the build command, with the mayor as payer.
    void OrderGateTowers();
    bool TryOrderGateTower(int row, int column);
    // The trading offices' production lots whose anchor lies outside the wall.
    std::vector<uint16_t> ListBuildingsOutsideWall() const;
    // The build menu's gate-tower sites: rows x columns bytes, column after column.
    std::vector<uint8_t> BuildTowerSiteMask() const;
    // Adds the buildings of a lot list to the production, well, hospital, tower and wall
    // counters.
    void CountListBuildings(uint16_t firstLot);
    // The site suggested for the next well; false when there is none.
    bool FindNextWellSite(int& row, int& column) const;
    // One day of the builders with w work units over the construction slots; 5 for every
    // slot advanced.
    int32_t AdvanceConstruction(int32_t w);
    // The town wall's and the streets' orders: a tower at a cell, a wall stage 0..3, the
    // first pending wall part (gates 0) or gate (gates 1) into construction, the paving of
    // streets.
    // A payer that is no trader (the town, a built-in mayor) builds a tower from the town's
    // stock at no charge. A stage above 3 does nothing. Paving answers 1 when it started.
    void BuildTower(uint8_t payer, int row, int column);
    void OrderWallStage(int stage);
    void BuildWallParts(uint32_t payer, uint32_t gates);
    int PaveStreets(uint32_t trader);
    // The loans the citizens offer the local player, one record per filled offer slot while
    // the credit lasts: their number, 0 without a local trader, -1 when the player's loan block
    // is set, -2 when half the company value less the debts is below 2000. The loans the
    // citizens ask of the local player: their number. Both set changed (never clear it) when a
    // record they write differs from what it held.
    int GetLoanOffers(LoanRecord (&records)[3], bool& changed) const;
    // The same for any trader (the loan command checks a trader's loan against it).
    int GetLoanOffersOf(uint32_t trader, LoanRecord (&records)[3], bool& changed) const;
    int GetDepositOffers(LoanRecord (&records)[3], bool& changed) const;
    // Rate and repayment of a loan from its kind, term and amount (the citizens' requests and
    // the loans a trader grants).
    static void ComputeLoanRepayment(LoanRecord& record);
    // Rate and repayment of one of this town's offers of the record's amount and term to its
    // borrower, whose standing here lowers the rate; false for a borrower who is no trader, an
    // empty amount or term, or a repayment above 65000.
    bool ComputeOfferRepayment(LoanRecord& record) const;
    // Founds the trader's trading office here, taking its materials from the trader's ships in
    // port and then the town's stock and charging its money; an office that exists is
    // returned at no charge. Null for an invalid trader or an office it cannot afford.
    CKontor* FoundKontor(uint16_t trader);
    // A finished building: its owner's office recounts and the owner gets the letter.
    void ReportFinishedBuilding(uint16_t lotIndex);

    // Later steps of the day that belong to the wells and the town logic.
    void BuildLargeWellIfNeeded(int32_t demand);
    void RunTownLogic();

    // Set from the game settings' "needs of the citizens" byte (its low two bits); level 1
    // applies while no game settings exist.
    static void SetCitizenNeedsLevel(uint8_t settingsByte) { s_needsLevel = settingsByte & 3; }
    static int GetCitizenNeedsLevel() { return s_needsLevel; }

    int32_t T(int good, int k) const { return m_thresholds[good][k]; }

    // --- fixed part (saved in this order) ---
    CGoodsStore m_goods;
    uint8_t m_index = 0;
    uint8_t m_famineCounter = 0;  // 0..80
    uint16_t m_upkeepRate = 0;    // offices' money per building and day
    uint32_t m_stateFlags = 0;
    uint32_t m_townWord = 0;                      // productivity for train oil (whaling)
    uint32_t m_feastWord = 0;                     // tick of the last town feast
    int32_t m_population = 0;                     // the sum of the four classes
    int32_t m_citizens[kCitizenClassCount] = {};  // rich, wealthy, poor, beggars
    int32_t m_yesterdayCitizens[kCitizenClassCount] = {};
    uint16_t m_housing[4] = {};      // places for rich, wealthy, poor
    int16_t m_satisfaction[4] = {};  // -40..80; the fourth is the attraction for newcomers
    int16_t m_satisfactionTarget[4] = {};
    int32_t m_demandToday[kGoodsCount] = {};         // what the citizens wanted today
    int32_t m_tradeBalance[kGoodsCount] = {};        // kept by the fleet
    int32_t m_consumptionBalance[kGoodsCount] = {};  // yesterday's stock less today's use
    int32_t m_averageOutflow[kGoodsCount] = {};      // 14-day average of the daily decrease
    int32_t m_pendingProduction[kGoodsCount] = {};
    int32_t m_thresholds[kGoodsCount][4] = {};  // T0..T3
    int32_t m_smithProgress[kSmithWeaponKinds] = {};

    TownCouncil m_council;

    // --- lot part ---
    std::vector<TownLot> m_lots;  // capacity = size
    uint16_t m_lotFreeHead = 0;
    uint16_t m_productionList = 0xFFFF;  // the town's production buildings (types 0..20)
    uint16_t m_publicList = 0xFFFF;      // houses and public buildings (21..33)
    uint16_t m_fireList = 0xFFFF;
    uint16_t m_wallList = 0xFFFF;
    uint16_t m_townOccupants[3] = {};
    uint16_t m_constructionSlots[kConstructionSlots] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t m_firstKontor = 0xFFFF;  // head of the town's office list
    uint16_t m_pendingWallList = 0xFFFF;
    int16_t m_houseBalance = 0;
    uint8_t m_towers = 0;
    uint8_t m_spareCounter = 0;
    uint8_t m_hospitals = 0;
    uint8_t m_wells = 1;              // well lots + 1
    uint16_t m_productionInside = 1;  // production lots inside the wall + 1
    uint16_t m_productionTotal = 1;   // production lots + 1
    uint16_t m_wallSize = 1;
    uint16_t m_tenthWord = 10;
    uint16_t m_pavedStreetCells = 0;
    uint16_t m_streetCells = 0;
    CChurchProject m_church;
    CTownLotMap m_lotMap;

    uint8_t m_kontorSites[4] = {};  // own-office site row, column; rivals' site row, column
    TownShipyard m_shipyard;
    TownTavern m_tavern;
    CBusiness m_businesses[kWorkforceTypeCount];
    int32_t m_harbourGuardPay = 0;
    uint16_t m_harbourGuardShip = 0xFFFF;
    uint16_t m_shipCounter = 0;
    uint8_t m_guardStanding[kGuardKinds] = {};  // sword, bow, crossbow, carbine
    uint8_t m_guardRecruited[kGuardKinds] = {};
    uint16_t m_reservedWord = 0;
    uint16_t m_auctionRecord = 0xFFFF;
    uint16_t m_immigrationRing[8] = {};  // beggar count change of the last 8 days
    std::forward_list<CTownExtraRecord> m_extraRecords;
    uint32_t m_winterValue = 0;  // highest byte: winter level 0..4
    TownLoanOffer m_loanOffers[3];
    TownLoanOffer m_depositRequests[3];
    uint32_t m_troubleTicks[3] = {};  // run time only

private:
    // The named steps of the daily pass, in the order DailyUpdate runs them.
    bool IsUnderSiege() const { return (m_stateFlags & TSF_SIEGE) != 0; }
    void SetSeason();
    void PayHarbourGuard();
    void StartDayFigures();
    void ConsumeDaily();
    void ProduceOwnBusinesses();
    void StaffKontorsAndSmelting(int32_t smeltingWorkers);
    void RunKontorDays(uint16_t dayOfYear);
    void UpdateCitizens();
    void UpdateStockFigures();
    void DecideOwnBuildings();
    void NotifyFamine();
    int32_t TownJobs(bool addOfficeWorkers) const;
    void CompleteWallStage(uint8_t stageOwner);
    void ShareWallCosts();
    // One day's task of the town logic.
    void RunTownLogicTask(int task, uint16_t dayOfYear);
    void ExtendWallByTown();
    bool SlotHoldsType(int type) const;
    // Takes up to units[i] of each building material from the trader's ships lying here, then
    // from the office (none: skipped); left[i] is what they did not hold.
    void TakeTraderMaterials(CTrader& trader, CKontor* office, const int32_t (&units)[4], int32_t (&left)[4]);
    // Takes up to 20 citizens from the poor, the wealthy, then the rich (each class keeping
    // one); returns how many were taken.
    int32_t TakeCitizensForGuard();

    static int s_needsLevel;
};

extern CTown g_Towns[kTownCount];

// The level (0..2) of a house of class 0..2 (merchant's, gabled, half-timbered) holding that
// many citizens.
int HouseLevelFor(int houseClass, int32_t citizens);
