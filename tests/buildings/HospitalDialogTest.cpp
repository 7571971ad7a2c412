// The hospital dialog: its figures of the shown town, the donor of the clicked lot and what a
// second click while it is open does.
#include "buildings/HospitalDialog.h"
#include "TownDialogFixture.h"
#include "buildings/BuildingCell.h"
#include "world/WorldChains.h"

namespace {

class HospitalDialogTest : public TownDialogTest {};

TEST_F(HospitalDialogTest, PercentAndPrecautionTable) {
    const struct {
        int32_t hospitals, population, extended, all, percent, product;
        const char* word;
    } cases[] = {
        {0, 5000, 40, 40, 100, 5, "bad"},        // all extended: 100 %, p = 4
        {0, 5000, 0, 0, 100, 1, "very bad"},     // no streets: 100 % but p = 0
        {1, 5000, 0, 10, 0, 5, "bad"},           // h = 4, p = 0
        {1, 10000, 5, 10, 50, 9, "bad"},         // h = 2, p = 2
        {2, 8000, 30, 40, 75, 20, "very good"},  // h = 4 (5 capped), p = 3
        {1, 0, 10, 10, 100, 5, "bad"},           // no inhabitants: h = 0
        {0, 0, 0, 0, 100, 1, "very bad"},        {1, 20000, 3, 4, 75, 8, "bad"},  // h = 1, p = 3
        {1, 6000, 4, 5, 80, 16, "satisfactory"},                                  // h = 3, p = 3
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CHospitalDialog::ExtendedPercent(c.extended, c.all), c.percent)
            << c.extended << "/" << c.all;
        const int32_t product =
            CHospitalDialog::PrecautionProduct(c.hospitals, c.population, c.extended, c.all);
        EXPECT_EQ(product, c.product) << c.hospitals << " in " << c.population;
        EXPECT_STREQ(CHospitalDialog::PrecautionWord(product), c.word);
    }
}

TEST_F(HospitalDialogTest, DonorFiguresAndASecondClick) {
    CHospitalDialog dialog;
    UseTiles();
    CTown& town = Town();
    town.m_population = 5000;
    town.m_hospitals = 1;
    town.m_pavedStreetCells = 0;
    town.m_streetCells = 10;
    // The donor's lot at grid column 7, row 9; another trader's hospital elsewhere.
    const uint16_t other = g_World.AddTrader(kTown, 0, 0, 0);
    town.AddLotAtHead(town.m_publicList, 3, 4, static_cast<uint8_t>(other), 32, 0, 0);
    town.AddLotAtHead(town.m_publicList, 7, 9, static_cast<uint8_t>(m_player), 32, 0, 0);
    town.AddLotAtHead(town.m_publicList, 1, 1, 255, 25, 0, 0);
    auto cell = std::make_unique<BuildingCellRecord>();
    cell->column = 7;
    cell->row = 9;
    dialog.Open(std::move(cell));
    ASSERT_TRUE(dialog.IsVisible());
    EXPECT_EQ(dialog.GetMapHeight(), 9);
    EXPECT_TRUE(dialog.HoldsCell());
    EXPECT_EQ(dialog.GetDonor(), m_player);
    EXPECT_EQ(dialog.GetHospitals(), 2);
    EXPECT_NE(dialog.DonorText().find("\\f1_This hospital is a donation of the "), std::string::npos);
    EXPECT_EQ(
        dialog.FiguresText(),
        "\\f1_\nThere are 2 hospitals in this town and 0% of the streets and paths have been extended.\n"
        "Epidemic precaution provided by hospitals and wells is bad.");

    // A second click while open changes nothing and frees its record.
    auto second = std::make_unique<BuildingCellRecord>();
    second->column = 3;
    second->row = 4;
    dialog.Open(std::move(second));
    EXPECT_EQ(dialog.GetDonor(), m_player);

    // The tick follows the town: one hospital left, all streets extended.
    town.m_lots[town.m_publicList].type = 25;
    uint16_t first = town.m_lots[town.m_publicList].next;
    town.m_lots[first].type = 25;
    town.m_pavedStreetCells = 10;
    dialog.Tick();
    EXPECT_EQ(dialog.GetHospitals(), 1);
    EXPECT_EQ(
        dialog.FiguresText(),
        "\\f1_\nThere is one hospital in this town and 100% of the roads and paths have been extended.\n"
        "Epidemic precaution through hospitals and ditches in this town is very good.");

    Click(dialog.CloseButton());
    dialog.Tick();
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_FALSE(dialog.HoldsCell());
}

TEST_F(HospitalDialogTest, UnmatchedCellNamesTheLocalPlayer) {
    CHospitalDialog dialog;
    UseTiles();
    auto cell = std::make_unique<BuildingCellRecord>();
    cell->column = 40;
    dialog.Open(std::move(cell));
    EXPECT_EQ(dialog.GetDonor(), m_player);
    EXPECT_EQ(dialog.GetHospitals(), 0);
    dialog.Close();
}

}  // namespace
