// Daily production by workforce type: one routine per type works on a goods store (a town's
// or a trading office's), adds the output to the stock, takes its inputs from the same stock,
// books the day's figures and marks the store when an input was short. All arithmetic is on
// integers and truncates; a shift right by 10 divides by 1,024 rounding down.
#include <algorithm>

#include "common/GameTime.h"
#include "common/Goods.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/Business.h"
#include "world/GoodsStore.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Daily output rate of the hand weapons sword, bow, crossbow, carbine (per W x P >> 14).
constexpr int64_t kWeaponRate[4] = {32, 40, 26, 20};
// Inputs of the ship weapons in percent of the work (timber, leather, iron goods, hemp).
constexpr int64_t kShipWeaponInputs[6][4] = {{50, 10, 10, 10}, {50, 10, 10, 10}, {50, 10, 10, 10},
                                             {50, 10, 10, 10}, {25, 5, 30, 5},   {50, 10, 60, 10}};
// Work per finished ship weapon of each kind.
constexpr int32_t kShipWeaponWork[6] = {1000, 1000, 2000, 2000, 2000, 1000};
// The smith makes a ship weapon only while the town holds at most this many of the kind.
constexpr uint16_t kShipWeaponStockLimit = 20;
// Grain: from this product of workers, productivity and season on, the shift comes first so
// the product times 200 stays inside 32 bits.
constexpr int64_t kGrainShiftFirst = 4194304;

// Adds to a 32-bit figure, held at the ends of its range.
void Add32(int32_t& v, int64_t d) { v = SimClamp32(static_cast<int64_t>(v) + d); }

// x cut to the share have / need, rounding up (need > 0).
int64_t CutUp(int64_t x, int64_t have, int64_t need) { return (x * have + need - 1) / need; }

int64_t HoneyDays(uint32_t flags) {
    int64_t d = (flags & TSF_WINTER) ? 2 : 4;
    if (flags & TSF_BAD_HARVEST)
        d /= 2;
    if (flags & TSF_GOOD_HARVEST)
        d *= 3;
    return d;
}

int64_t GrainSeason(uint32_t flags) {
    int64_t e = (flags & TSF_WINTER) ? 4 : 6;
    if (flags & TSF_BAD_HARVEST)
        e /= 3;
    if (flags & TSF_GOOD_HARVEST)
        e *= 2;
    return e;
}

int64_t WineDays(uint32_t flags) {
    const bool winter = (flags & TSF_WINTER) != 0;
    if (flags & TSF_BAD_HARVEST)
        return winter ? 1 : 2;
    if (flags & TSF_GOOD_HARVEST)
        return winter ? 4 : 8;
    return winter ? 2 : 4;
}

int64_t HempDays(uint32_t flags) {
    if (flags & TSF_WINTER)
        return 3;
    if (flags & TSF_BAD_HARVEST)
        return 4;
    if (flags & TSF_GOOD_HARVEST)
        return 9;
    return 6;
}

}  // namespace

// One routine's view of the day: the store it works on, the business's town and figures.
struct CBusiness::ProductionDay {
    CGoodsStore& store;
    CTown& town;
    int64_t W;  // workers
    int64_t P;  // productivity
    int64_t C;  // full-staff figure for the pending production
    int64_t R;  // idle reserve (town businesses)
    uint32_t flags;
    uint32_t slot;  // today's slot of the production history
    bool townBusiness;

    int64_t Have(int good) const { return std::max<int64_t>(store.m_stock[good], 0); }
    // The formula's amount goes to produced today, the amount made to the stock and the
    // history slot.
    void Output(int good, int64_t formula, int64_t made) {
        Add32(store.m_producedToday[good], formula);
        Add32(store.m_stock[good], made);
        store.m_history[good][slot] = static_cast<uint16_t>(made);
    }
    void Need(int good, int64_t amount) { Add32(store.m_usedToday[good], amount); }
    void Take(int good, int64_t amount) { Add32(store.m_stock[good], -amount); }
    // Takes what there is, down to 0 at most, without a shortage mark.
    void TakeDownToZero(int good, int64_t amount) {
        int32_t& s = store.m_stock[good];
        if (s <= 0)
            return;
        s = amount >= s ? 0 : static_cast<int32_t>(s - amount);
    }
    void MarkShort() { store.m_status = (store.m_status & 0xFFFF0000u) | 1u; }
    // When too little of the input is there for the output u, the output falls to what the
    // input covers and the shortage is marked.
    void LimitBy(const RecipeInput& input, int64_t& u) {
        if (Have(input.good) < input.For(u)) {
            u = Have(input.good) * input.den / input.num;
            MarkShort();
        }
    }
    void Pending(int good, int64_t amount) { Add32(town.m_pendingProduction[good], amount); }
    // Two inputs that cut both outputs and each other in the share the scarcer of them
    // covers (cuts rounded up); takes the inputs and returns the outputs made.
    void TakeTwoInputs(int goodA, int64_t needA, int goodB, int64_t needB, int64_t u0, int64_t v0, int64_t& u,
                       int64_t& v) {
        Need(goodA, needA);
        Need(goodB, needB);
        const int64_t a = Have(goodA);
        const int64_t b = Have(goodB);
        int64_t useA = needA, useB = needB;
        u = u0;
        v = v0;
        const bool aShort = a < needA;
        const bool bShort = b < needB;
        if (aShort || bShort) {
            MarkShort();
            const bool aLimits = aShort && (!bShort || a * needB <= b * needA);
            const int64_t have = aLimits ? a : b;
            const int64_t need = aLimits ? needA : needB;
            u = CutUp(u0, have, need);
            v = CutUp(v0, have, need);
            useA = aLimits ? a : std::min(CutUp(needA, have, need), a);
            useB = aLimits ? std::min(CutUp(needB, have, need), b) : b;
        }
        Take(goodA, useA);
        Take(goodB, useB);
    }
};

int64_t CBusiness::GetDailyOutput(int64_t w) const {
    if (m_town >= kTownCount || w <= 0)
        return 0;
    const int64_t p = m_productivity;
    const uint32_t flags = g_Towns[m_town].m_stateFlags;
    switch (m_type) {
    case WF_SKIN_HUNTERS: return (p * 20 / 3 * w + 2 * w / 3) >> 10;
    case WF_FISHERMEN: return w * p * 200 / 3 >> 10;
    case WF_BREWERS: return w * p * 47 >> 10;
    case WF_WORKSHOP: return p * w * 20 >> 10;
    case WF_BEEKEEPERS: return w * p * HoneyDays(flags) * 40 / 3 >> 12;
    case WF_GRAIN_GROWERS: {
        const int64_t wpe = w * p * GrainSeason(flags);
        if (wpe >= kGrainShiftFirst)
            return (wpe >> 10) * 200 / 3 / 6;
        return (wpe * 200 / 3 / 6) >> 10;
    }
    case WF_CATTLE_BREEDERS: return w * p * 50 / 3 >> 10;
    case WF_FOREST_WARDENS: return w * p * 400 / 3 >> 10;
    case WF_WEAVERS: return w * p * 20 >> 10;
    case WF_SALT_MAKERS:
    case WF_COALMINERS: return w * (p * 100 / 3) >> 10;
    case WF_SHEPHERDS: return w * p * 100 / 3 >> 10;
    case WF_WINE_MAKERS: return w * p * WineDays(flags) * 40 / 3 >> 12;
    case WF_POTTERS: return w * p * 40 / 3 >> 10;
    case WF_TILE_MAKERS: return w * p * 400 >> 10;
    case WF_PITCH_DISTILLERY: return w * p * 40 >> 10;
    case WF_SMITHY: return kWeaponRate[0] * w * p >> 14;
    case WF_HEMP_PLANTERS: return HempDays(flags) * p * w * 50 / 18432;
    default: return 0;
    }
}

int64_t CBusiness::GetSecondOutput(int64_t w) const {
    if (m_town >= kTownCount || w <= 0)
        return 0;
    if (m_type == WF_FISHERMEN)
        return w * static_cast<int64_t>(g_Towns[m_town].m_townWord) * 27 >> 10;
    if (m_type == WF_CATTLE_BREEDERS)
        return GetDailyOutput(w) * 40 / 100;
    return 0;
}

int32_t CBusiness::RunProduction(CGoodsStore& store, int32_t capacity, int32_t reserve, uint8_t product,
                                 bool townBusiness) {
    if (m_type >= kWorkforceTypeCount || m_town >= kTownCount)
        return 0;
    CTown& town = g_Towns[m_town];
    ProductionDay day{store,
                      town,
                      m_workers,
                      m_productivity,
                      std::max(capacity, 0),
                      std::max(reserve, 0),
                      town.m_stateFlags,
                      TickToDay(g_World.GetTick()) % CGoodsStore::kHistoryDays,
                      townBusiness};
    switch (m_type) {
    case WF_SOLDIERS: RunSoldiers(day); break;
    case WF_SHIPYARD_WORKERS: RunShipyardWorkers(day); break;
    case WF_BRICKLAYERS: return RunBricklayers(day);
    case WF_SKIN_HUNTERS: RunSkinHunters(day); break;
    case WF_FISHERMEN: RunFishermen(day); break;
    case WF_BREWERS: RunBrewers(day); break;
    case WF_WORKSHOP: RunWorkshop(day); break;
    case WF_BEEKEEPERS: RunBeekeepers(day); break;
    case WF_GRAIN_GROWERS: RunGrainGrowers(day); break;
    case WF_CATTLE_BREEDERS: RunCattleBreeders(day); break;
    case WF_FOREST_WARDENS: RunForestWardens(day); break;
    case WF_WEAVERS: RunWeavers(day); break;
    case WF_SALT_MAKERS: RunSaltMakers(day); break;
    case WF_COALMINERS: RunCoalminers(day); break;
    case WF_SHEPHERDS: RunShepherds(day); break;
    case WF_WINE_MAKERS: RunWineMakers(day); break;
    case WF_POTTERS: RunPotters(day); break;
    case WF_TILE_MAKERS: RunTileMakers(day); break;
    case WF_PITCH_DISTILLERY: RunPitchDistillery(day); break;
    case WF_SMITHY: RunSmithy(day, product); break;
    case WF_HEMP_PLANTERS: RunHempPlanters(day); break;
    default: break;
    }
    return 0;
}

// --- the three services ----------------------------------------------------------------

// The guard drinks beer; a besieged town's guard gets none.
void CBusiness::RunSoldiers(ProductionDay& day) {
    if (day.flags & TSF_SIEGE)
        return;
    const int64_t beer = day.W * day.P * 60 / 100 >> 10;
    day.Need(GOOD_BEER, beer);
    day.TakeDownToZero(GOOD_BEER, beer);
}

// The shipyard uses pitch (twice as much under siege) and works on the ships it builds and
// repairs.
void CBusiness::RunShipyardWorkers(ProductionDay& day) {
    int64_t pitch = (day.W * 71 >> 5) + 67;
    if (day.flags & TSF_SIEGE)
        pitch *= 2;
    day.Need(GOOD_PITCH, pitch);
    day.TakeDownToZero(GOOD_PITCH, pitch);
    const int32_t work = static_cast<int32_t>(day.W * 100);
    g_Fleet.AdvanceShipConstruction(day.town.m_index, work);
    g_Fleet.AdvanceShipRepairs(day.town.m_index, work);
}

// The bricklayers build; their next worker target moves one step toward what the town's
// building projects need (at least 5).
int32_t CBusiness::RunBricklayers(ProductionDay& day) {
    const int32_t w = static_cast<int32_t>(day.W);
    const int32_t need = std::max(day.town.AdvanceConstruction(w), 5);
    if (w < need)
        return w + 1;
    if (w > need)
        return w - 1;
    return w;
}

// --- producing types -------------------------------------------------------------------

void CBusiness::RunSkinHunters(ProductionDay& day) { RunByRecipe(day); }

// Fish, and train oil where the town has whaling; salt and hemp cut both outputs and each
// other in the share the scarcer of them covers.
void CBusiness::RunFishermen(ProductionDay& day) {
    const int64_t u0 = GetDailyOutput(day.W);
    const bool whaling = day.town.m_townWord != 0;
    int64_t v0 = GetSecondOutput(day.W);
    if (day.townBusiness && day.store.m_stock[GOOD_TRAIN_OIL] >= day.town.T(GOOD_TRAIN_OIL, 2))
        v0 = 0;

    const RecipeInput* in = GetProductionRecipe(WF_FISHERMEN).inputs;
    int64_t u = 0, v = 0;
    day.TakeTwoInputs(in[0].good, in[0].For(u0), in[1].good, in[1].For(u0), u0, v0, u, v);
    day.Output(GOOD_FISH, u0, u);
    if (whaling)
        day.Output(GOOD_TRAIN_OIL, v0, v);
    day.Pending(GOOD_FISH, GetDailyOutput(day.C));
}

// Beer from grain and timber; the town's idle reserve counts in what is needed.
void CBusiness::RunBrewers(ProductionDay& day) {
    const int64_t u0 = GetDailyOutput(day.W);
    RunWithInputs(day, u0, u0, GetDailyOutput(day.R));
}

// Iron goods from twice their amount of timber and their amount of iron ore.
void CBusiness::RunWorkshop(ProductionDay& day) { RunByRecipe(day); }

void CBusiness::RunBeekeepers(ProductionDay& day) { RunByRecipe(day); }

void CBusiness::RunGrainGrowers(ProductionDay& day) {
    if (day.W == 0)
        return;
    const int64_t u = GetDailyOutput(day.W);
    day.Output(GOOD_GRAIN, u, u);
    day.Pending(GOOD_GRAIN, GetDailyOutput(day.C));
}

// Meat and leather (40 % of the meat); salt and timber cut both outputs and each other in the
// share the scarcer of them covers.
void CBusiness::RunCattleBreeders(ProductionDay& day) {
    const int64_t u0 = GetDailyOutput(day.W);
    const int64_t v0 = u0 * 40 / 100;
    const RecipeInput* in = GetProductionRecipe(WF_CATTLE_BREEDERS).inputs;
    int64_t u = 0, v = 0;
    day.TakeTwoInputs(in[0].good, in[0].For(u0, v0), in[1].good, in[1].For(u0, v0), u0, v0, u, v);
    day.Output(GOOD_MEAT, u0, u);
    day.Output(GOOD_LEATHER, v0, v);
    day.Pending(GOOD_MEAT, GetDailyOutput(day.C));
}

void CBusiness::RunForestWardens(ProductionDay& day) { RunByRecipe(day); }

void CBusiness::RunByRecipe(ProductionDay& day) {
    const int64_t u = GetDailyOutput(day.W);
    RunWithInputs(day, u, u);
}

void CBusiness::RunWithInputs(ProductionDay& day, int64_t u0, int64_t neededOutput, int64_t reserveOutput) {
    const ProductionRecipe& recipe = GetProductionRecipe(m_type);
    const RecipeInput* inputs = recipe.inputs;
    for (int i = 0; i < recipe.inputCount; ++i)
        day.Need(inputs[i].good, inputs[i].For(neededOutput) + inputs[i].For(reserveOutput));
    int64_t u = u0;
    for (int i = 0; i < recipe.inputCount; ++i)
        day.LimitBy(inputs[i], u);
    for (int i = 0; i < recipe.inputCount; ++i)
        day.Take(inputs[i].good, inputs[i].For(u));
    day.Output(recipe.output, u0, u);
    day.Pending(recipe.output, GetDailyOutput(day.C));
}

void CBusiness::RunWeavers(ProductionDay& day) { RunByRecipe(day); }

// Salt from timber; the idle reserve counts in what is needed.
void CBusiness::RunSaltMakers(ProductionDay& day) {
    RunWithInputs(day, GetDailyOutput(day.W), GetDailyOutput(day.W + day.R));
}

void CBusiness::RunCoalminers(ProductionDay& day) { RunByRecipe(day); }

void CBusiness::RunShepherds(ProductionDay& day) { RunByRecipe(day); }

void CBusiness::RunWineMakers(ProductionDay& day) { RunByRecipe(day); }

void CBusiness::RunPotters(ProductionDay& day) { RunByRecipe(day); }

// Tiles take half their amount of timber.
void CBusiness::RunTileMakers(ProductionDay& day) { RunByRecipe(day); }

// Pitch from timber; the idle reserve counts in what is needed.
void CBusiness::RunPitchDistillery(ProductionDay& day) {
    RunWithInputs(day, GetDailyOutput(day.W), GetDailyOutput(day.W + day.R));
}

void CBusiness::RunHempPlanters(ProductionDay& day) { RunByRecipe(day); }

// The smithy makes a hand weapon into the town's stock, or works toward a ship weapon of the
// town's weapon smith. Timber, leather, iron goods and hemp all shrink output and inputs by
// the share the scarcest of them covers.
void CBusiness::RunSmithy(ProductionDay& day, uint8_t product) {
    // The weekly figures read this, whatever is made.
    for (int k = 0; k < 4; ++k)
        Add32(day.store.m_producedToday[GOOD_SWORD + k], kWeaponRate[k] * day.W * day.P >> 16);

    enum { TIMBER, LEATHER, IRON_GOODS, HEMP, kInputs };
    static constexpr int kInputGood[kInputs] = {GOOD_TIMBER, GOOD_LEATHER, GOOD_IRON_GOODS, GOOD_HEMP};
    int64_t need[kInputs];
    int64_t made = 0;
    int64_t formula = 0;  // a hand weapon's amount before any shortage cut
    int shipKind = -1;
    int weapon = 0;
    if (IsSmithyShipWeapon(product)) {
        shipKind = product - kSmithyFirstShipWeapon;
        if (day.store.m_shipWeapons[shipKind] > kShipWeaponStockLimit)
            return;
        made = day.W * (shipKind < 5 ? 142 : 71) * day.P >> 10;
        for (int i = 0; i < kInputs; ++i)
            need[i] = made * kShipWeaponInputs[shipKind][i] / 100;
    } else {
        weapon = SmithyHandWeapon(product) - GOOD_SWORD;
        made = kWeaponRate[weapon] * day.W * day.P >> 14;
        formula = made;
        need[TIMBER] = 10 * made;
        need[LEATHER] = need[IRON_GOODS] = need[HEMP] = made;
    }

    float share = 1.0f;
    for (int i = 0; i < kInputs; ++i) {
        day.Need(kInputGood[i], need[i]);
        const int64_t have = day.Have(kInputGood[i]);
        if (have < need[i])
            share = std::min(share, static_cast<float>(have) / static_cast<float>(need[i]));
    }
    if (share < 1.0f) {
        day.MarkShort();
        made = static_cast<int64_t>(static_cast<float>(made) * share);
        for (int64_t& n : need)
            n = static_cast<int64_t>(static_cast<float>(n) * share);
    }
    for (int i = 0; i < kInputs; ++i)
        day.Take(kInputGood[i], need[i]);

    if (shipKind >= 0) {
        int32_t& progress = day.town.m_smithProgress[shipKind];
        Add32(progress, made);
        if (progress >= kShipWeaponWork[shipKind]) {
            progress -= kShipWeaponWork[shipKind];
            uint16_t& finished = day.store.m_shipWeapons[shipKind];
            if (finished < 0xFFFF)
                ++finished;
        }
        return;
    }
    // A hand weapon is an output like any other: besides the daily figure above, produced
    // today counts its amount before the cut.
    const int good = GOOD_SWORD + weapon;
    day.Output(good, formula, made);
    day.Pending(good, kWeaponRate[weapon] * day.C * day.P >> 14);
}
