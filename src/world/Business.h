#pragma once
// A production business: the workforce of one kind of production building in one place.
// Towns own 21 of them (one per workforce type); trading offices chain theirs out of the
// world's business pool. The in-memory fields follow the 20-byte save record.
#include <cstdint>

#include "common/FieldLayout.h"

#include "world/GoodsStore.h"

class ByteReader;
class ByteWriter;
class CKontor;
class CTown;
struct BuildingInfoRecord;

constexpr int kWorkforceTypeCount = 21;

// The workforce types; building types 0..20 of the lot map match them one to one.
enum WorkforceType : uint8_t {
    WF_SOLDIERS,
    WF_SHIPYARD_WORKERS,
    WF_BRICKLAYERS,
    WF_SKIN_HUNTERS,
    WF_FISHERMEN,
    WF_BREWERS,
    WF_WORKSHOP,
    WF_BEEKEEPERS,
    WF_GRAIN_GROWERS,
    WF_CATTLE_BREEDERS,
    WF_FOREST_WARDENS,
    WF_WEAVERS,
    WF_SALT_MAKERS,
    WF_COALMINERS,
    WF_SHEPHERDS,
    WF_WINE_MAKERS,
    WF_POTTERS,
    WF_TILE_MAKERS,
    WF_PITCH_DISTILLERY,
    WF_SMITHY,
    WF_HEMP_PLANTERS,
};

// What a workforce type makes and takes: its output good, a second output (-1 for none) and
// up to two inputs, each with how much one unit of the main output (num / den) and one unit of
// the second output (num2 / den2) takes. The daily production takes its inputs by these
// ratios and the office's cost figures count them the same way. The smithy's inputs depend on
// what it makes and are its own.
struct RecipeInput {
    int good;
    int64_t num, den;    // per unit of the main output
    int64_t num2, den2;  // per unit of the second output
    // The input that the outputs u (main) and v (second) take, each part rounded down.
    int64_t For(int64_t u, int64_t v = 0) const { return u * num / den + v * num2 / den2; }
};
struct ProductionRecipe {
    int output;  // -1 for the soldiers, shipyard workers and bricklayers
    int second;  // train oil (only where the town has whaling), leather
    int inputCount;
    RecipeInput inputs[2];
};
namespace recipe_table {
inline constexpr RecipeInput kNoInput{-1, 0, 1, 0, 1};
constexpr RecipeInput Per(int good, int64_t num, int64_t den) { return {good, num, den, 0, 1}; }
constexpr ProductionRecipe Makes(int output) { return {output, -1, 0, {kNoInput, kNoInput}}; }
constexpr ProductionRecipe Makes(int output, RecipeInput input) { return {output, -1, 1, {input, kNoInput}}; }
constexpr ProductionRecipe Makes(int output, RecipeInput a, RecipeInput b) { return {output, -1, 2, {a, b}}; }

inline constexpr ProductionRecipe kRecipes[kWorkforceTypeCount] = {
    Makes(-1),  // soldiers
    Makes(-1),  // shipyard workers
    Makes(-1),  // bricklayers
    Makes(GOOD_SKINS, Per(GOOD_IRON_GOODS, 1, 20), Per(GOOD_HEMP, 1, 20)),
    {GOOD_FISH, GOOD_TRAIN_OIL, 2, {Per(GOOD_SALT, 1, 5), Per(GOOD_HEMP, 1, 10)}},
    Makes(GOOD_BEER, Per(GOOD_GRAIN, 1, 4), Per(GOOD_TIMBER, 1, 10)),
    Makes(GOOD_IRON_GOODS, Per(GOOD_IRON_ORE, 1, 1), Per(GOOD_TIMBER, 2, 1)),
    Makes(GOOD_HONEY),
    Makes(GOOD_GRAIN),
    {GOOD_MEAT, GOOD_LEATHER, 2, {{GOOD_SALT, 1, 4, 1, 10}, {GOOD_TIMBER, 0, 1, 1, 5}}},
    Makes(GOOD_TIMBER),
    Makes(GOOD_CLOTH, Per(GOOD_WOOL, 1, 1)),
    Makes(GOOD_SALT, Per(GOOD_TIMBER, 1, 1)),
    Makes(GOOD_IRON_ORE),
    Makes(GOOD_WOOL),
    Makes(GOOD_WINE),
    Makes(GOOD_POTTERY, Per(GOOD_TIMBER, 1, 1)),
    Makes(GOOD_TILES, Per(GOOD_TIMBER, 1, 2)),
    Makes(GOOD_PITCH, Per(GOOD_TIMBER, 1, 1)),
    Makes(GOOD_SWORD),
    Makes(GOOD_HEMP),
};
inline constexpr ProductionRecipe kNoRecipe = Makes(-1);
}  // namespace recipe_table

// The recipe of a workforce type; an unknown type makes and takes nothing.
inline const ProductionRecipe& GetProductionRecipe(int type) {
    return type >= 0 && type < kWorkforceTypeCount ? recipe_table::kRecipes[type] : recipe_table::kNoRecipe;
}
// Output good of a workforce type; -1 for the soldiers, shipyard workers and bricklayers.
inline int GetWorkforceOutputGood(int type) { return GetProductionRecipe(type).output; }
// Workers one building of the workforce type employs.
int32_t GetWorkersPerBuilding(int type);
// The name the program shows ("soldiers" ... "hemp planters"); "" for an unknown type.
const char* GetWorkforceName(int type);
// Most workers a town's own business of the type employs; 0 for an unknown type.
int32_t GetTownWorkerCap(int type);
// Daily wage per worker in thirds of a coin, for a human or a computer owner.
int32_t GetWorkforceWage(int type, bool humanOwner);

// What the smithy makes: 20..23 a hand weapon (sword, bow, crossbow, carbine), 24..29 a ship
// weapon kind 0..5 of the town's weapon smith; anything else makes swords.
constexpr uint8_t kSmithyFirstShipWeapon = 24;
constexpr uint8_t kSmithyNothingShort = 255;

inline bool IsSmithyShipWeapon(uint8_t product) {
    return product >= kSmithyFirstShipWeapon &&
           product < kSmithyFirstShipWeapon + CGoodsStore::kShipWeaponKinds;
}
// The hand weapon good a product that is no ship weapon makes.
inline int SmithyHandWeapon(uint8_t product) {
    return product >= GOOD_SWORD && product <= GOOD_CARBINE ? static_cast<int>(product)
                                                            : static_cast<int>(GOOD_SWORD);
}

class CBusiness {
public:
    static constexpr uint32_t kSaveSize = 20;

    void Save(ByteWriter& out) const;
    // Current record; versions before kSaveVersionBusinessCapacity lack the two capacities at 12 and 14,
    // which then take the value at offset 10.
    void Load(ByteReader& in, uint32_t version);
    // Records of the oldest world sections: 8 leading bytes, the fields of offsets 0..11,
    // (two spare bytes in the 26-byte form,) then the f32.
    void LoadOld24(ByteReader& in);
    void LoadOld26(ByteReader& in);
    // The record's saved fields (also the town's records); the pool's records of sections
    // before the 16-byte form have their own.
    static fields::Layout<CBusiness> SaveLayout();
    static fields::Layout<CBusiness> OldPoolLayout();
    // The pool's table for a section version.
    static fields::Layout<CBusiness> PoolLayout(uint32_t version);

    // --- town businesses ---
    // The town's reset: type and town set, everything else 0.
    void InitTownBusiness(uint8_t town, uint8_t type);
    // A town business's day: production into the town's goods store, then its staffing.
    // Nothing happens without workers.
    void ProduceDaily(CGoodsStore& store);
    // Workers wanted by the stock of the output good against the town's thresholds.
    int32_t GetWorkerDemand() const;
    // Hires up to count workers from the beggars and from the idle reserve of the town's
    // other businesses; count is lowered by what was hired.
    void HireTownWorkers(int32_t& count);
    // Puts up to count workers into the reserve (types 0..2 dismiss them) and lets a share of
    // the reserve go.
    void ReleaseTownWorkers(int32_t count);
    // The town's production factor of the type. It lives in bytes 12..15 of the record, the
    // two capacity words of an office business, which a town business does not use.
    float GetTownFactor() const;
    void SetTownFactor(float factor);
    // The smithy's product of the day (see kSmithyFirstShipWeapon).
    uint8_t ChooseSmithyProduct() const;
    // The soldiers' business: the town guard's units, recruits, pay and size.
    void ManageTownGuard();

    // --- office businesses ---
    // A fresh business of an office's first finished buildings of the type; returns the
    // worker capacity of the finished buildings.
    uint16_t Init(uint8_t town, uint8_t type, uint16_t buildings);
    // Productivity and finished capacity for a new count of finished buildings.
    void SetBuildingCount(uint16_t buildings);
    // The three capacities from the counts of all, finished and favoured buildings.
    void SetCapacities(uint16_t all, uint16_t finished, uint16_t favoured);
    uint16_t GetBuildingCount() const;
    // Asks the town for the workers the business lacks, or lets the surplus go.
    void RequestWorkers(uint16_t poolIndex);
    // A day of production into the office's store; sets bit (type) of the idle mask when the
    // business had workers but its output did not grow.
    void ProduceForKontor(CKontor& office, uint32_t& idleMask);
    // New average purchase prices of the goods just produced, from the day's wages, upkeep
    // and inputs.
    void UpdateAveragePrice(CKontor& office, int32_t firstAmount, int32_t secondAmount);
    // The day's wages, booked to the owner and counted in the office's figures.
    void PayWages(uint16_t owner, CKontor& office);
    // The business part of a building information record.
    void DescribeProduction(BuildingInfoRecord& info, const CGoodsStore& store) const;

    // --- both ---
    // Lets workers go; their families become beggars of the town. Without force one worker
    // stays.
    void DismissWorkers(int32_t count, bool forced);
    // The production routine of the business's type on a goods store: capacity is the
    // full-staff figure for the pending production, reserve the idle workers whose inputs
    // count as needed, product the smithy's choice. Returns the bricklayers' next worker
    // target, 0 for the other types. An unknown type or town does nothing.
    int32_t RunProduction(CGoodsStore& store, int32_t capacity, int32_t reserve, uint8_t product,
                          bool townBusiness);
    // The day's output of the type's main good (the fishermen's and cattle breeders' second
    // good separately) for a number of workers, before any shortage; 0 for types 0..2 and
    // the smithy.
    int64_t GetDailyOutput(int64_t workers) const;
    int64_t GetSecondOutput(int64_t workers) const;

    uint32_t m_productivity = 0;  // output factor per worker
    uint16_t m_workers = 0;
    uint8_t m_type = 0;  // workforce type 0..20
    uint8_t m_town = 0;  // 0..19
    // Office business: next business of the same office (free list: next free record);
    // town business: the base productivity that offices in the town start from.
    uint16_t m_next = 0xFFFF;
    // Office business: capacity of its favoured buildings; town business: idle reserve.
    uint16_t m_favouredCapacity = 0;
    uint16_t m_finishedCapacity = 0;
    uint16_t m_totalCapacity = 0;
    // Office business: production level (1.0 at set-up); town business: reserve fraction.
    float m_level = 0.0f;

private:
    struct ProductionDay;

    void RunSoldiers(ProductionDay& day);
    void RunShipyardWorkers(ProductionDay& day);
    int32_t RunBricklayers(ProductionDay& day);
    void RunSkinHunters(ProductionDay& day);
    void RunFishermen(ProductionDay& day);
    void RunBrewers(ProductionDay& day);
    void RunWorkshop(ProductionDay& day);
    void RunBeekeepers(ProductionDay& day);
    void RunGrainGrowers(ProductionDay& day);
    void RunCattleBreeders(ProductionDay& day);
    void RunForestWardens(ProductionDay& day);
    void RunWeavers(ProductionDay& day);
    void RunSaltMakers(ProductionDay& day);
    void RunCoalminers(ProductionDay& day);
    void RunShepherds(ProductionDay& day);
    void RunWineMakers(ProductionDay& day);
    void RunPotters(ProductionDay& day);
    void RunTileMakers(ProductionDay& day);
    void RunPitchDistillery(ProductionDay& day);
    void RunSmithy(ProductionDay& day, uint8_t product);
    void RunHempPlanters(ProductionDay& day);
    // A routine with one input of u / divisor: a short input cuts u to divisor x the stock.
    // needed is what the day's figures book as wanted of the input.
    // The output u0 of the type's recipe, each input in turn cutting it to what it covers.
    // The day's need counts the inputs of the needed output plus, apart, those of a reserve.
    void RunWithInputs(ProductionDay& day, int64_t u0, int64_t neededOutput, int64_t reserveOutput = 0);
    // The day's output of the workers by the recipe, the inputs needed for just that.
    void RunByRecipe(ProductionDay& day);
};
