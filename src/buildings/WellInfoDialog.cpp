/*
 * Tells who donated a clicked well and how well the town's wells supply its people. Open settles
 * the town and the donor, lays out the frame and copies the well count; Tick compares that copy
 * with the town record to know when to repaint, and answers the close button. Draw has DonorText
 * and SupplyText build their wording anew on each paint, the second one rating the supply through
 * SupplyLevel.
 */
#include <cstdio>

#include "2DLib/AnimButton.h"
#include "buildings/InfoPageDraw.h"
#include "buildings/TownInfoDialog.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace infopage;

namespace {

constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kRows = 9;
constexpr int32_t kWaterPerInhabitant = 2000;

// The supply levels by water per inhabitant.
const char* const kSupplyWords[4] = {"very bad", "bad", "satisfactory", "very good"};

}  // namespace

CWellInfoDialog::CWellInfoDialog() : CTownDialogFrame("CWellInfoDialog") {
    m_closeButton.Reset();
    m_closeButton.SetVisible(false);
    SetVisible(false);
}

CWellInfoDialog::~CWellInfoDialog() = default;

std::string CWellInfoDialog::GetClassName() const { return "CWellInfoDialog"; }

// Loads nothing: Open copies the close button from the shared templates each time.
bool CWellInfoDialog::LoadFromIni(const char*, int32_t) { return false; }

void CWellInfoDialog::ReleaseControls() {
    m_closeButton.Reset();
    SetVisible(false);
}

void CWellInfoDialog::Open(uint8_t owner) {
    if (IsVisible())
        return;
    const uint8_t town = ShownTown();
    // Checked before anything is stored, so an invalid town leaves the dialog closed and its old
    // values untouched.
    if (town >= kTownCount)
        return;
    m_town = town;
    m_donor = IsTraderOwner(owner) ? owner : static_cast<uint8_t>(LocalPlayer());
    OpenFramed(kRows);
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    PlaceCloseButton(m_closeButton);
    SetVisible(true);
    m_wells = g_Towns[m_town].m_wells;
    Invalidate();
}

void CWellInfoDialog::Tick() {
    CTownDialogFrame::Tick();
    // Tested after the base tick, so a dialog that is hidden by then does no further work.
    if (!IsVisible())
        return;
    const uint16_t wells = g_Towns[m_town].m_wells;
    if (wells != m_wells) {
        Invalidate();
        m_wells = wells;
    }
    if (m_closeButton.WasClicked())
        Close();
}

// Only the base close depends on the dialog being open; dropping the button and hiding run in
// either case.
void CWellInfoDialog::Close() {
    if (IsOpen())
        CDialogBG::Close();
    DropButton(m_closeButton);
    RemoveFromTopScreen(this);
    SetVisible(false);
}

void CWellInfoDialog::InvalidateRect(const DodRect&) {}

int32_t CWellInfoDialog::SupplyLevel(int32_t wells, int32_t population) {
    // No inhabitants to supply: the wells more than suffice.
    if (population <= 0)
        return 3;
    // Whole units of water per head, less one, give the level, held within 0 to 3. For 3 wells and
    // 2500 people, 6000 / 2500 is 2, so level 1, "bad"; level 3 needs 4 units. The 64-bit product
    // cannot overflow for large well counts.
    const int64_t v = static_cast<int64_t>(wells) * kWaterPerInhabitant / population;
    return v > 3 ? 3 : v >= 1 ? static_cast<int32_t>(v) - 1 : 0;
}

std::string CWellInfoDialog::DonorText() const {
    if (!IsTraderOwner(m_donor))
        return {};
    const CTrader& donor = *g_World.GetTrader(m_donor);
    // The rank is the one held in the donor's home town; a home town outside the table counts as
    // rank 0 instead of reading past the array.
    const uint8_t rank = donor.m_homeTown < kTownCount ? donor.m_socialRank[donor.m_homeTown] : 0;
    const char* title = DonorTitle(uint8_t(rank), (donor.m_male & 1) != 0);
    return DialogText("\\f1_This well is a donation of %s %s %s %s %s.", "the",
                      RankLevelWord(donor.GetRankLevel()), title, TextOrEmpty(donor.m_firstName),
                      TextOrEmpty(donor.m_familyName));
}

std::string CWellInfoDialog::SupplyText() const {
    const CTown& town = g_Towns[m_town];
    // Rated from the live town record, while the number in the sentence is the copy kept by Open
    // and Tick.
    const char* word = kSupplyWords[SupplyLevel(town.m_wells, town.m_population)];
    if (m_wells == 1)
        return DialogText(
            "\\f1_\nThere is one well in this town.\nThe water supply by wells in this town is %s.", word);
    return DialogText(
        "\\f1_\nThere are %i wells in this town.\nThe water supply by wells in this town is %s.",
        static_cast<int>(m_wells), word);
}

void CWellInfoDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!IsOpen() || !VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);
    DrawTitle(target, "Well", 40);
    const int32_t x = ContentX() + 50, width = ContentWidth() - 100;
    // The supply text starts 20 pixels below where the donor text ends, so a donor line that wraps
    // pushes it down.
    const int32_t bottom = m_text.Draw(DonorText().c_str(), x, m_position.y + 80, width, kBlack);
    m_text.Draw(SupplyText().c_str(), x, bottom + 20, width, kBlack);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
