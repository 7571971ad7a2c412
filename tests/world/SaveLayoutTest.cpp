// Every saved record's field table: each field round-trips at every version where it exists,
// takes its default where it does not, and the bytes match the size stated for the version.
#include <gtest/gtest.h>

#include <memory>

#include "../LayoutCheck.h"
#include "common/Random.h"
#include "world/Business.h"
#include "world/ChurchProject.h"
#include "world/ExpeditionDestination.h"
#include "world/ExplorationMap.h"
#include "world/Kontor.h"
#include "world/PlayerOffer.h"
#include "world/Town.h"
#include "world/TownExtraRecord.h"
#include "world/TownInfoHistory.h"
#include "world/TownLotMap.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
// Factory handed to CheckLayout by name. make_unique value-initialises, so members of a record
// type without a constructor of its own start at zero instead of holding stray memory.
template <class T> std::unique_ptr<T> Fresh() { return std::make_unique<T>(); }
}  // namespace

// The business record has a table of its own plus pool tables chosen by version. The round trips
// cover SaveLayout and OldPoolLayout; PoolLayout is checked by size.
TEST(SaveLayout, Business) {
    layoutcheck::CheckLayout<CBusiness>(CBusiness::SaveLayout(), Fresh<CBusiness>);
    layoutcheck::CheckLayout<CBusiness>(CBusiness::OldPoolLayout(), Fresh<CBusiness>);
    EXPECT_EQ(fields::SizeOf(CBusiness::PoolLayout(kSaveVersion), kSaveVersion), CBusiness::kSaveSize);
    // Each pair of neighbouring versions brackets a size change: 24 bytes up to version 2, 26 at 3
    // and 4, 16 from 5 to 76, then 20 from 77. A field given the wrong first or last version
    // shifts one of these edges.
    struct Case {
        uint32_t version, size;
    } cases[] = {{0, 24}, {2, 24}, {3, 26}, {4, 26}, {5, 16}, {76, 16}, {77, 20}};
    // The version is passed twice: PoolLayout uses it to pick the table, SizeOf to count the
    // fields of that table which exist at that version.
    for (const Case& c : cases)
        EXPECT_EQ(fields::SizeOf(CBusiness::PoolLayout(c.version), c.version), c.size) << c.version;
}

TEST(SaveLayout, SmallRecords) {
    layoutcheck::CheckLayout<CExplorationMap>(CExplorationMap::SaveLayout(), Fresh<CExplorationMap>);
    EXPECT_EQ(fields::SizeOf(CExplorationMap::SaveLayout(), kSaveVersion), CExplorationMap::kSaveSize);
    layoutcheck::CheckLayout<CExpeditionDestination>(CExpeditionDestination::SaveLayout(),
                                                     Fresh<CExpeditionDestination>);
    EXPECT_EQ(fields::SizeOf(CExpeditionDestination::SaveLayout(), kSaveVersion),
              CExpeditionDestination::kSaveSize);
    // CheckLayout sees just the fields in the table, so the link byte written outside it has to be
    // added by hand in the size comparison below.
    layoutcheck::CheckLayout<CPlayerOffer>(CPlayerOffer::SaveLayout(), Fresh<CPlayerOffer>);
    // The node's link byte follows the table.
    EXPECT_EQ(fields::SizeOf(CPlayerOffer::SaveLayout(), kSaveVersion) + 1, CPlayerOffer::kSaveSize);
}

TEST(SaveLayout, ChurchProject) {
    layoutcheck::CheckLayout<CChurchProject>(CChurchProject::SaveLayout(), Fresh<CChurchProject>);
    EXPECT_EQ(fields::SizeOf(CChurchProject::SaveLayout(), kSaveVersion), CChurchProject::kSaveSize);
    // Two older versions are pinned by plain numbers, 20 and 16 bytes. The round trip alone would
    // still pass if a field were given the wrong version range, but the sizes would not.
    EXPECT_EQ(fields::SizeOf(CChurchProject::SaveLayout(), kSaveVersionChurchSpare), 20u);
    EXPECT_EQ(fields::SizeOf(CChurchProject::SaveLayout(), kSaveVersionTownSpare96), 16u);
}

TEST(SaveLayout, TownExtraRecord) {
    layoutcheck::CheckLayout<CTownExtraRecord>(CTownExtraRecord::SaveLayout(), Fresh<CTownExtraRecord>);
    EXPECT_EQ(fields::SizeOf(CTownExtraRecord::SaveLayout(), kSaveVersion), CTownExtraRecord::kSaveSize);
    // The version just below kSaveVersionExtraRates must still have the old size, so the added
    // fields may not start any earlier than that constant.
    EXPECT_EQ(fields::SizeOf(CTownExtraRecord::SaveLayout(), kSaveVersionExtraRates - 1),
              CTownExtraRecord::kOldSaveSize);
}

TEST(SaveLayout, Kontor) {
    // Builds a kontor that has an owner, so that CheckLayout walks the used form of the record; a
    // default-constructed one gives the free form.
    auto used = [] {
        auto k = std::make_unique<CKontor>();
        k->m_owner = 3;
        return k;
    };
    // The owner word chooses the free or the used record: it is kept, not filled.
    const layoutcheck::Options keepOwner{.skip = [](size_t k, uint32_t) { return k == 0; }};
    // The skip goes by position and relies on the owner being entry 0 of the table. If another
    // field were put in front of it, the owner would be overwritten and the record could change
    // form in the middle of the check.
    layoutcheck::CheckLayout<CKontor>(CKontor::SaveLayout(), used, keepOwner);
    layoutcheck::CheckLayout<CKontor>(CKontor::SaveLayout(), Fresh<CKontor>, keepOwner);
    CKontor free;
    CKontor inUse;
    // Owner 0 is a real owner and makes the record a used one, so zero must not be taken as the
    // mark of a free kontor.
    inUse.m_owner = 0;
    // The record's length depends on its contents, so SizeOf is given the object as well as the
    // version.
    EXPECT_EQ(fields::SizeOf(CKontor::SaveLayout(), kSaveVersion, &free), CKontor::kFreeSaveSize);
    EXPECT_EQ(fields::SizeOf(CKontor::SaveLayout(), kSaveVersion, &inUse), CKontor::kUsedSaveSize);
}

TEST(SaveLayout, Trader) {
    layoutcheck::CheckLayout<CTrader>(CTrader::SaveLayout(), Fresh<CTrader>);
    EXPECT_EQ(fields::SizeOf(CTrader::SaveLayout(), kSaveVersion), CTrader::kSaveSize);
}

namespace {
// Tells whether a table entry belongs to member M by comparing its accessor with the At
// instantiation for M. Skips written this way follow the member when entries are inserted or
// reordered, unlike the index used for the kontor.
template <auto M, class T> bool Holds(const fields::Field<T>& f) { return f.at == &fields::detail::At<M>; }

// Towns need a Reset after construction, so Fresh is not enough here. The index is the same on
// each call, which gives all towns in the checks the same starting point.
std::unique_ptr<CTown> FreshTown() {
    auto t = std::make_unique<CTown>();
    t->Reset(3);
    return t;
}
}  // namespace

TEST(SaveLayout, TownBlocks) {
    // The tavern block starts at kSaveVersionTavern, so the check begins there; the empty skip
    // leaves no field out. The council below is handled the same way with its own first version.
    layoutcheck::CheckLayout<TownTavern>(TownTavern::SaveLayout(), Fresh<TownTavern>,
                                         {.firstVersion = kSaveVersionTavern, .skip = {}});
    EXPECT_EQ(fields::SizeOf(TownTavern::SaveLayout(), kSaveVersion), CTown::kTavernSaveSize);
    layoutcheck::CheckLayout<TownCouncil>(TownCouncil::SaveLayout(), Fresh<TownCouncil>,
                                          {.firstVersion = kSaveVersionCouncil, .skip = {}});
    EXPECT_EQ(fields::SizeOf(TownCouncil::SaveLayout(), kSaveVersion), CTown::kCouncilSaveSize);
    layoutcheck::CheckLayout<TownShipyard>(TownShipyard::SaveLayout(), Fresh<TownShipyard>);
    EXPECT_EQ(fields::SizeOf(TownShipyard::SaveLayout(), kSaveVersion), TownShipyard::kSaveSize);
    layoutcheck::CheckLayout<TownLoanOffer>(TownLoanOffer::SaveLayout(), Fresh<TownLoanOffer>);
    // The loan offer and the lot have no size constant used here, so their sizes are given as
    // plain byte counts.
    EXPECT_EQ(fields::SizeOf(TownLoanOffer::SaveLayout(), kSaveVersion), 6u);
    layoutcheck::CheckLayout<TownLot>(TownLot::SaveLayout(), Fresh<TownLot>);
    EXPECT_EQ(fields::SizeOf(TownLot::SaveLayout(), kSaveVersion), 8u);
    layoutcheck::CheckLayout<TownPoint>(TownPoint::SaveLayout(), Fresh<TownPoint>);
}

TEST(SaveLayout, TownLotMap) {
    // The sizes choose how many cells follow: they stay those of the fresh (empty) map.
    const auto layout = CTownLotMap::SaveLayout();
    // The lambda keeps its own copy of the layout, so index k means the same entry as in the table
    // being checked.
    layoutcheck::CheckLayout<CTownLotMap>(layout, Fresh<CTownLotMap>, {.skip = [layout](size_t k, uint32_t) {
                                              return Holds<&CTownLotMap::m_rows>(layout[k]) ||
                                                     Holds<&CTownLotMap::m_columns>(layout[k]);
                                          }});
    // 3 rows of 5 columns make 15 cells. The three values must be changed together, because the
    // cell count in the save comes from the sizes. This covers the cells that the empty map above
    // leaves out.
    CTownLotMap map;
    map.m_rows = 3;
    map.m_columns = 5;
    map.m_cells.assign(15, 7);
    EXPECT_EQ(fields::SizeOf(layout, kSaveVersion, &map), map.GetSaveSize());
}

TEST(SaveLayout, Town) {
    // The oldest records move the reserved word into the tavern.
    const auto layout = CTown::SaveLayout();
    // The exception holds just for versions below kSaveVersionTavern; from that version on the
    // reserved word must round-trip like any other field.
    layoutcheck::CheckLayout<CTown>(layout, FreshTown, {.skip = [layout](size_t k, uint32_t v) {
                                        return v < kSaveVersionTavern &&
                                               Holds<&CTown::m_reservedWord>(layout[k]);
                                    }});
    layoutcheck::CheckLayout<CTown>(CTown::LotsLayout(), FreshTown);
    auto town = FreshTown();
    // The whole record must equal the sum of its blocks, with one business per workforce type. The
    // lots part varies, so its size is asked of this town, and SizeOf gets the same town to
    // measure.
    EXPECT_EQ(fields::SizeOf(layout, kSaveVersion, town.get()),
              CTown::kFixedSaveSize + CTown::kTavernSaveSize + town->GetLotsSaveSize() +
                  TownShipyard::kSaveSize + CTown::kCouncilSaveSize +
                  kWorkforceTypeCount * CBusiness::kSaveSize + CTown::kTailSaveSize);
}

TEST(SaveLayout, WorldParts) {
    layoutcheck::CheckLayout<TownDeliveryOffer>(TownDeliveryOffer::SaveLayout(), Fresh<TownDeliveryOffer>);
    EXPECT_EQ(fields::SizeOf(TownDeliveryOffer::SaveLayout(), kSaveVersion), 12u);
    // The old offer table is a separate one, not a version range of the current table, which is
    // why it can be measured at kSaveVersion and still give 8 bytes instead of 12.
    layoutcheck::CheckLayout<TownDeliveryOffer>(TownDeliveryOffer::OldSaveLayout(), Fresh<TownDeliveryOffer>);
    EXPECT_EQ(fields::SizeOf(TownDeliveryOffer::OldSaveLayout(), kSaveVersion), 8u);
    layoutcheck::CheckLayout<CTownInfoHistory>(CTownInfoHistory::SaveLayout(), Fresh<CTownInfoHistory>);
}

TEST(SaveLayout, World) {
    // The trader count and the month are kept: the count sizes the trader array written and
    // a month past December fails the section.
    const CRandom saved = g_SimRandom;
    const auto layout = CWorld::SaveLayout();
    // Both exceptions are found by member, so the table can be reordered without touching this
    // test.
    layoutcheck::CheckLayout<CWorld>(layout, Fresh<CWorld>, {.skip = [layout](size_t k, uint32_t) {
                                         return Holds<&CWorld::m_traderCount>(layout[k]) ||
                                                Holds<&CWorld::m_month>(layout[k]);
                                     }});
    // g_SimRandom is global. Putting the copy back keeps the world check from changing the numbers
    // that later tests in the same process draw.
    g_SimRandom = saved;
}
