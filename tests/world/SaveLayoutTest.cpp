// Every saved record's field table: each field round-trips at every version where it exists,
// takes its default where it does not, and the bytes match the size stated for the version.
#include <gtest/gtest.h>

#include <memory>

#include "../LayoutCheck.h"
#include "world/Business.h"
#include "world/ChurchProject.h"
#include "world/ExpeditionDestination.h"
#include "world/ExplorationMap.h"
#include "world/Kontor.h"
#include "world/PlayerOffer.h"
#include "world/TownExtraRecord.h"
#include "world/Trader.h"

namespace {
template <class T> std::unique_ptr<T> Fresh() { return std::make_unique<T>(); }
} // namespace

TEST(SaveLayout, Business) {
    layoutcheck::CheckLayout<CBusiness>(CBusiness::SaveLayout(), Fresh<CBusiness>);
    layoutcheck::CheckLayout<CBusiness>(CBusiness::OldPoolLayout(), Fresh<CBusiness>);
    EXPECT_EQ(fields::SizeOf(CBusiness::PoolLayout(kSaveVersion), kSaveVersion), CBusiness::kSaveSize);
    struct Case {
        uint32_t version, size;
    } cases[] = {{0, 24}, {2, 24}, {3, 26}, {4, 26}, {5, 16}, {76, 16}, {77, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(fields::SizeOf(CBusiness::PoolLayout(c.version), c.version), c.size) << c.version;
}

TEST(SaveLayout, SmallRecords) {
    layoutcheck::CheckLayout<CExplorationMap>(CExplorationMap::SaveLayout(), Fresh<CExplorationMap>);
    EXPECT_EQ(fields::SizeOf(CExplorationMap::SaveLayout(), kSaveVersion), CExplorationMap::kSaveSize);
    layoutcheck::CheckLayout<CExpeditionDestination>(CExpeditionDestination::SaveLayout(),
                                                     Fresh<CExpeditionDestination>);
    EXPECT_EQ(fields::SizeOf(CExpeditionDestination::SaveLayout(), kSaveVersion), CExpeditionDestination::kSaveSize);
    layoutcheck::CheckLayout<CPlayerOffer>(CPlayerOffer::SaveLayout(), Fresh<CPlayerOffer>);
    // The node's link byte follows the table.
    EXPECT_EQ(fields::SizeOf(CPlayerOffer::SaveLayout(), kSaveVersion) + 1, CPlayerOffer::kSaveSize);
}

TEST(SaveLayout, ChurchProject) {
    layoutcheck::CheckLayout<CChurchProject>(CChurchProject::SaveLayout(), Fresh<CChurchProject>);
    EXPECT_EQ(fields::SizeOf(CChurchProject::SaveLayout(), kSaveVersion), CChurchProject::kSaveSize);
    EXPECT_EQ(fields::SizeOf(CChurchProject::SaveLayout(), kSaveVersionChurchSpare), 20u);
    EXPECT_EQ(fields::SizeOf(CChurchProject::SaveLayout(), kSaveVersionTownSpare96), 16u);
}

TEST(SaveLayout, TownExtraRecord) {
    layoutcheck::CheckLayout<CTownExtraRecord>(CTownExtraRecord::SaveLayout(), Fresh<CTownExtraRecord>);
    EXPECT_EQ(fields::SizeOf(CTownExtraRecord::SaveLayout(), kSaveVersion), CTownExtraRecord::kSaveSize);
    EXPECT_EQ(fields::SizeOf(CTownExtraRecord::SaveLayout(), kSaveVersionExtraRates - 1),
              CTownExtraRecord::kOldSaveSize);
}

TEST(SaveLayout, Kontor) {
    auto used = [] {
        auto k = std::make_unique<CKontor>();
        k->m_owner = 3;
        return k;
    };
    // The owner word chooses the free or the used record: it is kept, not filled.
    const layoutcheck::Options keepOwner{.skip = [](size_t k, uint32_t) { return k == 0; }};
    layoutcheck::CheckLayout<CKontor>(CKontor::SaveLayout(), used, keepOwner);
    layoutcheck::CheckLayout<CKontor>(CKontor::SaveLayout(), Fresh<CKontor>, keepOwner);
    CKontor free;
    CKontor inUse;
    inUse.m_owner = 0;
    EXPECT_EQ(fields::SizeOf(CKontor::SaveLayout(), kSaveVersion, &free), CKontor::kFreeSaveSize);
    EXPECT_EQ(fields::SizeOf(CKontor::SaveLayout(), kSaveVersion, &inUse), CKontor::kUsedSaveSize);
}

TEST(SaveLayout, Trader) {
    layoutcheck::CheckLayout<CTrader>(CTrader::SaveLayout(), Fresh<CTrader>);
    EXPECT_EQ(fields::SizeOf(CTrader::SaveLayout(), kSaveVersion), CTrader::kSaveSize);
}
