// The daily production routine of every workforce type, on an office-like store: output,
// inputs, the day's figures, the shortage mark and the town's pending production.
#include <cctype>
#include <string>
#include <vector>

#include "BusinessFixture.h"

namespace {

struct GoodAmount {
    int good;
    int32_t amount;
};

struct ProductionCase {
    const char* name;
    int type;
    int workers;
    uint32_t productivity;
    uint32_t flags;  // town state flags
    uint32_t townWord;
    std::vector<GoodAmount> stock;  // every other good starts at 0
    int32_t reserve;
    uint8_t product;  // the smithy's
    // Expected: change of each stock (the others stay), produced today, needed today, the
    // shortage mark, and the town's pending production of the main output.
    std::vector<GoodAmount> change;
    std::vector<GoodAmount> produced;
    std::vector<GoodAmount> needed;
    bool shortage;
    GoodAmount pending;
};

void PrintTo(const ProductionCase& c, std::ostream* os) { *os << c.name; }

constexpr uint32_t kWinter = TSF_WINTER;
constexpr uint32_t kBad = TSF_BAD_HARVEST;
constexpr uint32_t kGood = TSF_GOOD_HARVEST;
constexpr uint32_t kSiege = TSF_SIEGE;
constexpr int kNone = -1;

// Workers 30 and productivity 1024 (1.0) unless the case says otherwise; the pending
// production is the formula with the capacity (here: the workers) in place of W.
const std::vector<ProductionCase> kCases = {
    // 0 soldiers: W x P x 60 / 100 >> 10 beer, taken down to 0 without a mark; none under siege.
    {"soldiers drink beer down to nothing",
     WF_SOLDIERS,
     10,
     1024,
     0,
     0,
     {{GOOD_BEER, 4}},
     0,
     0,
     {{GOOD_BEER, -4}},
     {},
     {{GOOD_BEER, 6}},
     false,
     {kNone, 0}},
    {"soldiers of a besieged town drink no beer",
     WF_SOLDIERS,
     10,
     1024,
     kSiege,
     0,
     {{GOOD_BEER, 100}},
     0,
     0,
     {},
     {},
     {},
     false,
     {kNone, 0}},
    // 1 shipyard workers: (W x 71 >> 5) + 67 pitch, doubled under siege.
    {"shipyard workers use pitch",
     WF_SHIPYARD_WORKERS,
     5,
     666,
     0,
     0,
     {{GOOD_PITCH, 1000}},
     0,
     0,
     {{GOOD_PITCH, -78}},
     {},
     {{GOOD_PITCH, 78}},
     false,
     {kNone, 0}},
    {"shipyard workers use twice the pitch under siege",
     WF_SHIPYARD_WORKERS,
     5,
     666,
     kSiege,
     0,
     {{GOOD_PITCH, 100}},
     0,
     0,
     {{GOOD_PITCH, -100}},
     {},
     {{GOOD_PITCH, 156}},
     false,
     {kNone, 0}},
    // 3 skin hunters: (P x 20 / 3 x W + 2 W / 3) >> 10; iron goods and hemp u / 20.
    {"skin hunters",
     WF_SKIN_HUNTERS,
     30,
     1024,
     0,
     0,
     {{GOOD_IRON_GOODS, 1000}, {GOOD_HEMP, 1000}},
     0,
     0,
     {{GOOD_SKINS, 200}, {GOOD_IRON_GOODS, -10}, {GOOD_HEMP, -10}},
     {{GOOD_SKINS, 200}},
     {{GOOD_IRON_GOODS, 10}, {GOOD_HEMP, 10}},
     false,
     {GOOD_SKINS, 200}},
    {"skin hunters short of iron goods make 20 x the stock",
     WF_SKIN_HUNTERS,
     30,
     1024,
     0,
     0,
     {{GOOD_IRON_GOODS, 4}, {GOOD_HEMP, 1000}},
     0,
     0,
     {{GOOD_SKINS, 80}, {GOOD_IRON_GOODS, -4}, {GOOD_HEMP, -4}},
     {{GOOD_SKINS, 200}},
     {{GOOD_IRON_GOODS, 10}, {GOOD_HEMP, 10}},
     true,
     {GOOD_SKINS, 200}},
    // 4 fishermen: W x P x 200 / 3 >> 10 fish, W x town word x 27 >> 10 train oil; salt u / 5,
    // hemp u / 10, cut in proportion rounding up.
    {"fishermen with whaling",
     WF_FISHERMEN,
     30,
     1024,
     0,
     1024,
     {{GOOD_SALT, 1000}, {GOOD_HEMP, 1000}},
     0,
     0,
     {{GOOD_FISH, 2000}, {GOOD_TRAIN_OIL, 810}, {GOOD_SALT, -400}, {GOOD_HEMP, -200}},
     {{GOOD_FISH, 2000}, {GOOD_TRAIN_OIL, 810}},
     {{GOOD_SALT, 400}, {GOOD_HEMP, 200}},
     false,
     {GOOD_FISH, 2000}},
    {"fishermen with a quarter of the salt",
     WF_FISHERMEN,
     30,
     1024,
     0,
     1024,
     {{GOOD_SALT, 100}, {GOOD_HEMP, 1000}},
     0,
     0,
     {{GOOD_FISH, 500}, {GOOD_TRAIN_OIL, 203}, {GOOD_SALT, -100}, {GOOD_HEMP, -50}},
     {{GOOD_FISH, 2000}, {GOOD_TRAIN_OIL, 810}},
     {{GOOD_SALT, 400}, {GOOD_HEMP, 200}},
     true,
     {GOOD_FISH, 2000}},
    {"fishermen: the scarcer of salt and hemp sets the share",
     WF_FISHERMEN,
     30,
     1024,
     0,
     0,
     {{GOOD_SALT, 200}, {GOOD_HEMP, 20}},
     0,
     0,
     {{GOOD_FISH, 200}, {GOOD_SALT, -40}, {GOOD_HEMP, -20}},
     {{GOOD_FISH, 2000}},
     {{GOOD_SALT, 400}, {GOOD_HEMP, 200}},
     true,
     {GOOD_FISH, 2000}},
    // 5 brewers: W x P x 47 >> 10; grain u / 4 then timber u / 10; the reserve counts as needed.
    {"brewery with grain for 100 and timber for 80 beer",
     WF_BREWERS,
     30,
     1024,
     0,
     0,
     {{GOOD_GRAIN, 25}, {GOOD_TIMBER, 8}},
     10,
     0,
     {{GOOD_BEER, 80}, {GOOD_GRAIN, -20}, {GOOD_TIMBER, -8}},
     {{GOOD_BEER, 1410}},
     {{GOOD_GRAIN, 352 + 117}, {GOOD_TIMBER, 141 + 47}},
     true,
     {GOOD_BEER, 1410}},
    // 6 workshop: P x W x 20 >> 10; timber 2 u, then iron ore u.
    {"workshop short of timber, then of ore",
     WF_WORKSHOP,
     30,
     1024,
     0,
     0,
     {{GOOD_TIMBER, 1000}, {GOOD_IRON_ORE, 300}},
     0,
     0,
     {{GOOD_IRON_GOODS, 300}, {GOOD_TIMBER, -600}, {GOOD_IRON_ORE, -300}},
     {{GOOD_IRON_GOODS, 600}},
     {{GOOD_TIMBER, 1200}, {GOOD_IRON_ORE, 600}},
     true,
     {GOOD_IRON_GOODS, 600}},
    // 7 beekeepers: W x P x d x 40 / 3 >> 12, d = 4, 2 in winter, halved, tripled.
    {"beekeepers",
     WF_BEEKEEPERS,
     30,
     1024,
     0,
     0,
     {},
     0,
     0,
     {{GOOD_HONEY, 400}},
     {{GOOD_HONEY, 400}},
     {},
     false,
     {GOOD_HONEY, 400}},
    {"beekeepers in winter",
     WF_BEEKEEPERS,
     30,
     1024,
     kWinter,
     0,
     {},
     0,
     0,
     {{GOOD_HONEY, 200}},
     {{GOOD_HONEY, 200}},
     {},
     false,
     {GOOD_HONEY, 200}},
    {"beekeepers in a bad harvest",
     WF_BEEKEEPERS,
     30,
     1024,
     kBad,
     0,
     {},
     0,
     0,
     {{GOOD_HONEY, 200}},
     {{GOOD_HONEY, 200}},
     {},
     false,
     {GOOD_HONEY, 200}},
    {"beekeepers in a good harvest in winter",
     WF_BEEKEEPERS,
     30,
     1024,
     kGood | kWinter,
     0,
     {},
     0,
     0,
     {{GOOD_HONEY, 600}},
     {{GOOD_HONEY, 600}},
     {},
     false,
     {GOOD_HONEY, 600}},
    // 8 grain growers: (W x P x e x 200 / 3 / 6) >> 10, e = 6, 4 in winter, e / 3, 2 e.
    {"grain growers",
     WF_GRAIN_GROWERS,
     60,
     1024,
     0,
     0,
     {},
     0,
     0,
     {{GOOD_GRAIN, 4000}},
     {{GOOD_GRAIN, 4000}},
     {},
     false,
     {GOOD_GRAIN, 4000}},
    {"grain growers in winter",
     WF_GRAIN_GROWERS,
     60,
     1024,
     kWinter,
     0,
     {},
     0,
     0,
     {{GOOD_GRAIN, 2666}},
     {{GOOD_GRAIN, 2666}},
     {},
     false,
     {GOOD_GRAIN, 2666}},
    {"grain growers in a bad harvest",
     WF_GRAIN_GROWERS,
     60,
     1024,
     kBad,
     0,
     {},
     0,
     0,
     {{GOOD_GRAIN, 1333}},
     {{GOOD_GRAIN, 1333}},
     {},
     false,
     {GOOD_GRAIN, 1333}},
    {"grain growers in a good harvest",
     WF_GRAIN_GROWERS,
     60,
     1024,
     kGood,
     0,
     {},
     0,
     0,
     {{GOOD_GRAIN, 8000}},
     {{GOOD_GRAIN, 8000}},
     {},
     false,
     {GOOD_GRAIN, 8000}},
    // 701 x 1000 x 6 = 4,206,000 is past 4,194,304: the shift comes first (45638 otherwise).
    {"grain growers past the overflow mark shift first",
     WF_GRAIN_GROWERS,
     701,
     1000,
     0,
     0,
     {},
     0,
     0,
     {{GOOD_GRAIN, 45633}},
     {{GOOD_GRAIN, 45633}},
     {},
     false,
     {GOOD_GRAIN, 45633}},
    {"grain growers without workers do nothing",
     WF_GRAIN_GROWERS,
     0,
     1024,
     0,
     0,
     {},
     0,
     0,
     {},
     {},
     {},
     false,
     {GOOD_GRAIN, 0}},
    // 9 cattle breeders: W x P x 50 / 3 >> 10 meat, 40 % leather; salt v / 10 + u / 4, timber v / 5.
    {"cattle breeders",
     WF_CATTLE_BREEDERS,
     30,
     1024,
     0,
     0,
     {{GOOD_SALT, 1000}, {GOOD_TIMBER, 1000}},
     0,
     0,
     {{GOOD_MEAT, 500}, {GOOD_LEATHER, 200}, {GOOD_SALT, -145}, {GOOD_TIMBER, -40}},
     {{GOOD_MEAT, 500}, {GOOD_LEATHER, 200}},
     {{GOOD_SALT, 145}, {GOOD_TIMBER, 40}},
     false,
     {GOOD_MEAT, 500}},
    {"cattle breeders with a quarter of the timber",
     WF_CATTLE_BREEDERS,
     30,
     1024,
     0,
     0,
     {{GOOD_SALT, 1000}, {GOOD_TIMBER, 10}},
     0,
     0,
     {{GOOD_MEAT, 125}, {GOOD_LEATHER, 50}, {GOOD_SALT, -37}, {GOOD_TIMBER, -10}},
     {{GOOD_MEAT, 500}, {GOOD_LEATHER, 200}},
     {{GOOD_SALT, 145}, {GOOD_TIMBER, 40}},
     true,
     {GOOD_MEAT, 500}},
    // 10 forest wardens: W x P x 400 / 3 >> 10.
    {"forest wardens",
     WF_FOREST_WARDENS,
     30,
     1024,
     0,
     0,
     {},
     0,
     0,
     {{GOOD_TIMBER, 4000}},
     {{GOOD_TIMBER, 4000}},
     {},
     false,
     {GOOD_TIMBER, 4000}},
    // 11 weavers: W x P x 20 >> 10 cloth from as much wool.
    {"weavers short of wool",
     WF_WEAVERS,
     30,
     1024,
     0,
     0,
     {{GOOD_WOOL, 250}},
     0,
     0,
     {{GOOD_CLOTH, 250}, {GOOD_WOOL, -250}},
     {{GOOD_CLOTH, 600}},
     {{GOOD_WOOL, 600}},
     true,
     {GOOD_CLOTH, 600}},
    // 12 salt makers: W x (P x 100 / 3) >> 10 from as much timber; needed counts W + R.
    {"salt makers",
     WF_SALT_MAKERS,
     30,
     1024,
     0,
     0,
     {{GOOD_TIMBER, 5000}},
     10,
     0,
     {{GOOD_SALT, 999}, {GOOD_TIMBER, -999}},
     {{GOOD_SALT, 999}},
     {{GOOD_TIMBER, 1333}},
     false,
     {GOOD_SALT, 999}},
    // 13 coalminers: W x (P x 100 / 3) >> 10 iron ore.
    {"coalminers",
     WF_COALMINERS,
     30,
     1024,
     0,
     0,
     {},
     0,
     0,
     {{GOOD_IRON_ORE, 999}},
     {{GOOD_IRON_ORE, 999}},
     {},
     false,
     {GOOD_IRON_ORE, 999}},
    // 14 shepherds: W x P x 100 / 3 >> 10 wool.
    {"shepherds",
     WF_SHEPHERDS,
     30,
     1024,
     0,
     0,
     {},
     0,
     0,
     {{GOOD_WOOL, 1000}},
     {{GOOD_WOOL, 1000}},
     {},
     false,
     {GOOD_WOOL, 1000}},
    // 15 wine makers: W x P x d x 40 / 3 >> 12, d = 4 (2), 2 (1) in a bad and 8 (4) in a good harvest.
    {"wine makers",
     WF_WINE_MAKERS,
     30,
     1024,
     0,
     0,
     {},
     0,
     0,
     {{GOOD_WINE, 400}},
     {{GOOD_WINE, 400}},
     {},
     false,
     {GOOD_WINE, 400}},
    {"wine makers in a bad winter",
     WF_WINE_MAKERS,
     30,
     1024,
     kBad | kWinter,
     0,
     {},
     0,
     0,
     {{GOOD_WINE, 100}},
     {{GOOD_WINE, 100}},
     {},
     false,
     {GOOD_WINE, 100}},
    {"wine makers in a good harvest",
     WF_WINE_MAKERS,
     30,
     1024,
     kGood,
     0,
     {},
     0,
     0,
     {{GOOD_WINE, 800}},
     {{GOOD_WINE, 800}},
     {},
     false,
     {GOOD_WINE, 800}},
    {"wine makers in a good winter",
     WF_WINE_MAKERS,
     30,
     1024,
     kGood | kWinter,
     0,
     {},
     0,
     0,
     {{GOOD_WINE, 400}},
     {{GOOD_WINE, 400}},
     {},
     false,
     {GOOD_WINE, 400}},
    // 16 potters: W x P x 40 / 3 >> 10 from as much timber.
    {"potters short of timber",
     WF_POTTERS,
     30,
     1024,
     0,
     0,
     {{GOOD_TIMBER, 100}},
     0,
     0,
     {{GOOD_POTTERY, 100}, {GOOD_TIMBER, -100}},
     {{GOOD_POTTERY, 400}},
     {{GOOD_TIMBER, 400}},
     true,
     {GOOD_POTTERY, 400}},
    // 17 tile makers: W x P x 400 >> 10 from half as much timber.
    {"tile works with timber for half its output",
     WF_TILE_MAKERS,
     5,
     1024,
     0,
     0,
     {{GOOD_TIMBER, 500}},
     0,
     0,
     {{GOOD_TILES, 1000}, {GOOD_TIMBER, -500}},
     {{GOOD_TILES, 2000}},
     {{GOOD_TIMBER, 1000}},
     true,
     {GOOD_TILES, 2000}},
    // 18 pitch distillery: W x P x 40 >> 10 from as much timber; needed counts W + R.
    {"pitch distillery short of timber",
     WF_PITCH_DISTILLERY,
     5,
     1024,
     0,
     0,
     {{GOOD_TIMBER, 50}},
     5,
     0,
     {{GOOD_PITCH, 50}, {GOOD_TIMBER, -50}},
     {{GOOD_PITCH, 200}},
     {{GOOD_TIMBER, 400}},
     true,
     {GOOD_PITCH, 200}},
    // 19 smithy: rate x W x P >> 14 of a hand weapon; timber 10 u, leather, hemp, iron goods u;
    // every day rate x W x P >> 16 of each weapon as produced today, and the weapon made adds
    // its amount before any shortage cut, as every output does.
    {"smithy makes swords",
     WF_SMITHY,
     5,
     1024,
     0,
     0,
     {{GOOD_TIMBER, 1000}, {GOOD_LEATHER, 100}, {GOOD_HEMP, 100}, {GOOD_IRON_GOODS, 100}},
     0,
     GOOD_SWORD,
     {{GOOD_SWORD, 10}, {GOOD_TIMBER, -100}, {GOOD_LEATHER, -10}, {GOOD_HEMP, -10}, {GOOD_IRON_GOODS, -10}},
     {{GOOD_SWORD, 12}, {GOOD_BOW, 3}, {GOOD_CROSSBOW, 2}, {GOOD_CARBINE, 1}},
     {{GOOD_TIMBER, 100}, {GOOD_LEATHER, 10}, {GOOD_HEMP, 10}, {GOOD_IRON_GOODS, 10}},
     false,
     {GOOD_SWORD, 10}},
    {"smithy with half the leather makes half",
     WF_SMITHY,
     5,
     1024,
     0,
     0,
     {{GOOD_TIMBER, 1000}, {GOOD_LEATHER, 5}, {GOOD_HEMP, 100}, {GOOD_IRON_GOODS, 100}},
     0,
     GOOD_SWORD,
     {{GOOD_SWORD, 5}, {GOOD_TIMBER, -50}, {GOOD_LEATHER, -5}, {GOOD_HEMP, -5}, {GOOD_IRON_GOODS, -5}},
     {{GOOD_SWORD, 12}, {GOOD_BOW, 3}, {GOOD_CROSSBOW, 2}, {GOOD_CARBINE, 1}},
     {{GOOD_TIMBER, 100}, {GOOD_LEATHER, 10}, {GOOD_HEMP, 10}, {GOOD_IRON_GOODS, 10}},
     true,
     {GOOD_SWORD, 10}},
    {"smithy makes bows",
     WF_SMITHY,
     5,
     1024,
     0,
     0,
     {{GOOD_TIMBER, 1000}, {GOOD_LEATHER, 100}, {GOOD_HEMP, 100}, {GOOD_IRON_GOODS, 100}},
     0,
     GOOD_BOW,
     {{GOOD_BOW, 12}, {GOOD_TIMBER, -120}, {GOOD_LEATHER, -12}, {GOOD_HEMP, -12}, {GOOD_IRON_GOODS, -12}},
     {{GOOD_SWORD, 2}, {GOOD_BOW, 15}, {GOOD_CROSSBOW, 2}, {GOOD_CARBINE, 1}},
     {{GOOD_TIMBER, 120}, {GOOD_LEATHER, 12}, {GOOD_HEMP, 12}, {GOOD_IRON_GOODS, 12}},
     false,
     {GOOD_BOW, 12}},
    {"smithy with nothing short makes swords",
     WF_SMITHY,
     5,
     1024,
     0,
     0,
     {{GOOD_TIMBER, 1000}, {GOOD_LEATHER, 100}, {GOOD_HEMP, 100}, {GOOD_IRON_GOODS, 100}},
     0,
     kSmithyNothingShort,
     {{GOOD_SWORD, 10}, {GOOD_TIMBER, -100}, {GOOD_LEATHER, -10}, {GOOD_HEMP, -10}, {GOOD_IRON_GOODS, -10}},
     {{GOOD_SWORD, 12}, {GOOD_BOW, 3}, {GOOD_CROSSBOW, 2}, {GOOD_CARBINE, 1}},
     {{GOOD_TIMBER, 100}, {GOOD_LEATHER, 10}, {GOOD_HEMP, 10}, {GOOD_IRON_GOODS, 10}},
     false,
     {GOOD_SWORD, 10}},
    // 20 hemp planters: d x P x W x 50 / 18432, d = 6, 3 in winter, 4 bad, 9 good.
    {"hemp planters",
     WF_HEMP_PLANTERS,
     30,
     1024,
     0,
     0,
     {},
     0,
     0,
     {{GOOD_HEMP, 500}},
     {{GOOD_HEMP, 500}},
     {},
     false,
     {GOOD_HEMP, 500}},
    {"hemp planters in winter, whatever the harvest",
     WF_HEMP_PLANTERS,
     30,
     1024,
     kWinter | kGood,
     0,
     {},
     0,
     0,
     {{GOOD_HEMP, 250}},
     {{GOOD_HEMP, 250}},
     {},
     false,
     {GOOD_HEMP, 250}},
    {"hemp planters in a bad harvest",
     WF_HEMP_PLANTERS,
     30,
     1024,
     kBad,
     0,
     {},
     0,
     0,
     {{GOOD_HEMP, 333}},
     {{GOOD_HEMP, 333}},
     {},
     false,
     {GOOD_HEMP, 333}},
    {"hemp planters in a good harvest",
     WF_HEMP_PLANTERS,
     30,
     1024,
     kGood,
     0,
     {},
     0,
     0,
     {{GOOD_HEMP, 750}},
     {{GOOD_HEMP, 750}},
     {},
     false,
     {GOOD_HEMP, 750}},
};

int32_t Lookup(const std::vector<GoodAmount>& list, int good) {
    for (const GoodAmount& g : list)
        if (g.good == good)
            return g.amount;
    return 0;
}

class ProductionTable : public BusinessTest, public ::testing::WithParamInterface<ProductionCase> {};

TEST_P(ProductionTable, OutputInputsAndFigures) {
    const ProductionCase& c = GetParam();
    CTown& town = Town();
    town.m_stateFlags = c.flags;
    town.m_townWord = c.townWord;
    CGoodsStore store;
    store.Clear();
    for (const GoodAmount& s : c.stock)
        store.m_stock[s.good] = s.amount;
    const CGoodsStore before = store;

    CBusiness b = Make(c.type, c.workers, c.productivity);
    b.RunProduction(store, c.workers, c.reserve, c.product, false);

    const uint32_t slot = Slot();
    for (int g = 0; g < kGoodsCount; ++g) {
        SCOPED_TRACE(g_GoodNames[g]);
        const int32_t change = Lookup(c.change, g);
        EXPECT_EQ(store.m_stock[g] - before.m_stock[g], change);
        EXPECT_EQ(store.m_producedToday[g], Lookup(c.produced, g));
        EXPECT_EQ(store.m_usedToday[g], Lookup(c.needed, g));
        // The history slot of an output holds what was made after any cut.
        if (change > 0) {
            EXPECT_EQ(store.m_history[g][slot], change);
        }
    }
    EXPECT_EQ(store.m_status & 0xFFFF, c.shortage ? 1u : 0u);
    if (c.pending.good >= 0) {
        EXPECT_EQ(town.m_pendingProduction[c.pending.good], c.pending.amount);
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, ProductionTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProductionCase>& testInfo) {
                             std::string name;
                             for (const char* p = testInfo.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name + "_" + std::to_string(testInfo.index);
                         });

// The shortage mark only touches the low half of the status word.
TEST_F(BusinessTest, ShortageKeepsTheStatusWordsHighHalf) {
    CGoodsStore store;
    store.Clear();
    store.m_status = 0x00010000;
    CBusiness b = Make(WF_WEAVERS, 30, 1024);
    b.RunProduction(store, 30, 0, 0, false);
    EXPECT_EQ(store.m_status, 0x00010001u);
}

// The pending production is the full-staff output: the capacity in place of the workers.
TEST_F(BusinessTest, PendingProductionUsesTheCapacity) {
    CGoodsStore store;
    store.Clear();
    Town().m_pendingProduction[GOOD_HONEY] = 7;
    CBusiness b = Make(WF_BEEKEEPERS, 30, 1024);
    b.RunProduction(store, 50, 0, 0, false);
    EXPECT_EQ(store.m_stock[GOOD_HONEY], 400);
    EXPECT_EQ(Town().m_pendingProduction[GOOD_HONEY], 7 + 666);
}

// A town's fishermen add train oil only while the town's stock of it is below its T2.
TEST_F(BusinessTest, TownFishermenStopTrainOilAtItsSecondThreshold) {
    CTown& town = Town();
    town.m_townWord = 1024;
    SetThresholds(town, 1000);
    town.m_goods.m_stock[GOOD_SALT] = town.m_goods.m_stock[GOOD_HEMP] = 5000;
    CBusiness b = Make(WF_FISHERMEN, 30, 1024);

    town.m_goods.m_stock[GOOD_TRAIN_OIL] = 2999;
    b.RunProduction(town.m_goods, 60, 0, 0, true);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TRAIN_OIL], 2999 + 810);

    town.m_goods.m_stock[GOOD_TRAIN_OIL] = 3000;
    b.RunProduction(town.m_goods, 60, 0, 0, true);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TRAIN_OIL], 3000);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_FISH], 4000);
}

// A ship weapon: the work goes to the smith's counter; a full counter makes a finished piece.
TEST_F(BusinessTest, SmithyWorksTowardShipWeapons) {
    CTown& town = Town();
    CGoodsStore& store = town.m_goods;
    for (int g : {GOOD_TIMBER, GOOD_LEATHER, GOOD_IRON_GOODS, GOOD_HEMP})
        store.m_stock[g] = 1000;
    town.m_smithProgress[0] = 500;
    CBusiness b = Make(WF_SMITHY, 5, 1024);

    // Kind 0: 5 x 142 x 1024 >> 10 = 710 work; timber 50 %, leather, iron goods, hemp 10 %.
    b.RunProduction(store, 5, 0, kSmithyFirstShipWeapon + 0, true);
    EXPECT_EQ(town.m_smithProgress[0], 210);
    EXPECT_EQ(store.m_shipWeapons[0], 1);
    EXPECT_EQ(store.m_stock[GOOD_TIMBER], 1000 - 355);
    EXPECT_EQ(store.m_stock[GOOD_LEATHER], 1000 - 71);
    EXPECT_EQ(store.m_stock[GOOD_IRON_GOODS], 1000 - 71);
    EXPECT_EQ(store.m_stock[GOOD_HEMP], 1000 - 71);
    EXPECT_EQ(store.m_stock[GOOD_SWORD], 0);

    // Kind 5 (half the work, 60 % iron goods) needs 1000 a piece; kind 2 needs 2000.
    town.m_smithProgress[5] = 700;
    b.RunProduction(store, 5, 0, kSmithyFirstShipWeapon + 5, true);
    EXPECT_EQ(town.m_smithProgress[5], 700 + 355 - 1000);
    EXPECT_EQ(store.m_shipWeapons[5], 1);
    town.m_smithProgress[2] = 1200;
    b.RunProduction(store, 5, 0, kSmithyFirstShipWeapon + 2, true);
    EXPECT_EQ(town.m_smithProgress[2], 1910);
    EXPECT_EQ(store.m_shipWeapons[2], 0);

    // More than 20 finished of a kind: the smith makes none of it.
    store.m_shipWeapons[1] = 21;
    const int32_t timber = store.m_stock[GOOD_TIMBER];
    b.RunProduction(store, 5, 0, kSmithyFirstShipWeapon + 1, true);
    EXPECT_EQ(town.m_smithProgress[1], 0);
    EXPECT_EQ(store.m_stock[GOOD_TIMBER], timber);
}

// Every type's routine leaves a store alone for an unknown type or town.
TEST_F(BusinessTest, UnknownTypeOrTownProducesNothing) {
    CGoodsStore store;
    store.Clear();
    store.m_stock[GOOD_TIMBER] = 100;
    CBusiness b = Make(WF_POTTERS, 30, 1024);
    b.m_type = kWorkforceTypeCount;
    EXPECT_EQ(b.RunProduction(store, 30, 0, 0, false), 0);
    b.m_type = WF_POTTERS;
    b.m_town = kTownCount;
    b.RunProduction(store, 30, 0, 0, false);
    EXPECT_EQ(store.m_stock[GOOD_TIMBER], 100);
    EXPECT_EQ(store.m_stock[GOOD_POTTERY], 0);
}

}  // namespace
