/*
 * Shows a town's hospital page: who donated the hospital, how many there are, how much of the
 * streets is extended and a word for the epidemic precaution. Open fixes the town and the donor
 * and takes over the cell record. While the dialog is visible, Tick recomputes the figures and
 * asks for a redraw when one of them changed. Draw only turns the stored figures into text, so
 * ComputeFigures has to run before it.
 */
#include "buildings/HospitalDialog.h"

#include <cstdio>

#include "2DLib/AnimButton.h"
#include "buildings/InfoPageDraw.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

using namespace infopage;

namespace {

constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kRows = 9;
constexpr uint8_t kHospitalType = 32;

}  // namespace

CHospitalDialog::CHospitalDialog() : CTownDialogFrame("CHospitalDialog") {
    m_closeButton.Reset();
    m_closeButton.SetVisible(false);
    SetVisible(false);
}

CHospitalDialog::~CHospitalDialog() = default;

std::string CHospitalDialog::GetClassName() const { return "CHospitalDialog"; }

bool CHospitalDialog::LoadFromIni(const char*, int32_t) { return false; }

void CHospitalDialog::ReleaseControls() {
    m_closeButton.Reset();
    SetVisible(false);
}

// The first test also catches a town with no street cells, so the division never sees zero. The
// product is widened to 64 bits and the quotient rounds down: 50 of 200 cells give 25.
int32_t CHospitalDialog::ExtendedPercent(int32_t extended, int32_t all) {
    if (extended >= all)
        return 100;
    return static_cast<int32_t>(static_cast<int64_t>(extended) * 100 / all);
}

// Both shares are cut to whole steps 0..4 and raised by one, so the product runs from 1 to 25 and
// a zero share doesn't wipe out the other. One hospital for 8000 people gives 20000 / 8000 = 2,
// 150 of 200 cells give 3, and (3 + 1) * (2 + 1) = 12 reads "satisfactory".
int32_t CHospitalDialog::PrecautionProduct(int32_t hospitals, int32_t population, int32_t extended,
                                           int32_t all) {
    // No inhabitants: the hospitals' share counts nothing rather than dividing by zero.
    int64_t h = population > 0 ? static_cast<int64_t>(hospitals) * 20000 / population : 0;
    if (h > 4)
        h = 4;
    int64_t p = all > 0 ? static_cast<int64_t>(extended) * 4 / all : 0;
    if (p > 4)
        p = 4;
    return static_cast<int32_t>((p + 1) * (h + 1));
}

const char* CHospitalDialog::PrecautionWord(int32_t product) {
    if (product < 5)
        return "very bad";
    if (product < 12)
        return "bad";
    if (product < 19)
        return "satisfactory";
    // Of the products PrecautionProduct can form, only 20 and 25 get here: one share must be at
    // its top step and the other at least one below it.
    return "very good";
}

bool CHospitalDialog::ComputeFigures() {
    const CTown& town = g_Towns[m_town];
    const int32_t extended = town.m_pavedStreetCells, all = town.m_streetCells;
    int32_t count = 0;
    // The displayed number is counted from the public lots, while the precaution below takes the
    // town's own m_hospitals.
    for (uint16_t i : LotChain(town, town.m_publicList))
        if (town.m_lots[i].type == kHospitalType)
            ++count;
    const auto percent = static_cast<uint8_t>(ExtendedPercent(extended, all));
    const auto hospitals = static_cast<uint8_t>(count > 255 ? 255 : count);
    const int32_t precaution = PrecautionProduct(town.m_hospitals, town.m_population, extended, all);
    // The comparison must come before the members are overwritten, as its result tells Tick
    // whether to redraw.
    const bool changed = percent != m_extended || hospitals != m_hospitals || precaution != m_precaution;
    m_extended = percent;
    m_hospitals = hospitals;
    m_precaution = precaution;
    return changed;
}

void CHospitalDialog::Open(std::unique_ptr<BuildingCellRecord> cell) {
    // A record handed while the dialog is shown is dropped here, freed with the pointer.
    if (IsVisible())
        return;
    const uint8_t town = ShownTown();
    if (town >= kTownCount)
        return;
    m_cell = std::move(cell);
    m_town = town;
    OpenFramed(kRows);
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    PlaceCloseButton(m_closeButton);
    SetVisible(true);
    // The result can be ignored here because Open invalidates in any case.
    ComputeFigures();
    // A lot's first coordinate is the grid's column, its second the grid's row.
    m_donor = static_cast<uint8_t>(LocalPlayer());
    const CTown& t = g_Towns[m_town];
    if (m_cell)
        for (uint16_t i : LotChain(t, t.m_publicList)) {
            const TownLot& lot = t.m_lots[i];
            if (lot.row == m_cell->column && lot.column == m_cell->row) {
                m_donor = lot.owner;
                break;
            }
        }
    Invalidate();
}

void CHospitalDialog::Tick() {
    CTownDialogFrame::Tick();
    if (!IsVisible())
        return;
    if (ComputeFigures())
        Invalidate();
    if (m_closeButton.WasClicked())
        Close();
}

void CHospitalDialog::Close() {
    // Only the base close depends on the open state; the cleanup below runs either way. The
    // qualified call reaches the base version without dispatching back into this method.
    if (IsOpen())
        CDialogBG::Close();
    DropButton(m_closeButton);
    m_cell.reset();
    RemoveFromTopScreen(this);
    SetVisible(false);
}

void CHospitalDialog::InvalidateRect(const DodRect&) {}

std::string CHospitalDialog::DonorText() const {
    // A lot owned by no trader (the town's own) names nobody.
    if (!IsTraderOwner(m_donor))
        return {};
    const CTrader& donor = *g_World.GetTrader(m_donor);
    // The rank is the one held in the donor's home town; a home town outside the table counts as
    // rank 0 instead of indexing past it.
    const uint8_t rank = donor.m_homeTown < kTownCount ? donor.m_socialRank[donor.m_homeTown] : 0;
    const char* title = DonorTitle(uint8_t(rank), (donor.m_male & 1) != 0);
    return DialogText("\\f1_This hospital is a donation of %s %s %s %s %s.", "the",
                      RankLevelWord(donor.GetRankLevel()), title, TextOrEmpty(donor.m_firstName),
                      TextOrEmpty(donor.m_familyName));
}

std::string CHospitalDialog::FiguresText() const {
    const char* word = PrecautionWord(m_precaution);
    // Zero hospitals take the plural text below.
    if (m_hospitals == 1)
        return DialogText(
            "\\f1_\nThere is one hospital in this town and %i%% of the roads and paths have been "
            "extended.\nEpidemic precaution through hospitals and ditches in this town is %s.",
            static_cast<int>(m_extended), word);
    return DialogText(
        "\\f1_\nThere are %i hospitals in this town and %i%% of the streets and paths have been "
        "extended.\nEpidemic precaution provided by hospitals and wells is %s.",
        static_cast<int>(m_hospitals), static_cast<int>(m_extended), word);
}

void CHospitalDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!IsOpen() || !VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);
    DrawTitle(target, "Hospital", 40);
    const int32_t x = ContentX() + 50, width = ContentWidth() - 100;
    // The donor sentence can wrap or be empty, so the figures are placed from the y this call
    // returns.
    const int32_t bottom = m_text.Draw(DonorText().c_str(), x, m_position.y + 80, width, kBlack);
    m_text.Draw(FiguresText().c_str(), x, bottom + 20, width, kBlack);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
