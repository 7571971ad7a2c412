/*
 * Shows one town's status, population, mayor and production in a framed dialog. LoadFromIni has to
 * come first, because Open copies the close button from the template loaded there. Open fixes the
 * town and runs a first Tick; from then on Tick handles the close button and keeps the displayed
 * population current. Draw reads the rest from the world each time, through BodyLines for the text
 * and ListProduction for the two columns of goods.
 */
#include "buildings/TownInfoDialog.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/AnimButton.h"
#include "2DLib/SGLFont.h"
#include "buildings/InfoPageDraw.h"
#include "common/Goods.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "shell/GameApp.h"
#include "world/Business.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/TownSetupTables.h"
#include "world/TownTables.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace infopage;

namespace {

constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr int32_t kCloseSection = 5;
constexpr int32_t kRows = 11;
constexpr int32_t kBodyTop = 96;
// The workforce types below this produce nothing in the town.
constexpr int8_t kFirstTownProducer = 3;
// Productivity above this puts a good in the effective column and below it in the low one.
constexpr uint32_t kGoodProductivity = 900;
constexpr uint32_t kGoodTrainOil = 1000;
constexpr uint32_t kLeagueTown = 0x40;
constexpr uint32_t kLeagueOffice = 0x80;

}  // namespace

CTownInfoDialog::CTownInfoDialog() : CTownDialogFrame("CTownInfoDialog") { m_closeButton.SetVisible(false); }

CTownInfoDialog::~CTownInfoDialog() = default;

std::string CTownInfoDialog::GetClassName() const { return "CTownInfoDialog"; }

// The given file and section feed only the base window. The close button comes from a fixed
// section of the shared buttons file and goes into the template, not into the live button.
bool CTownInfoDialog::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    m_closeTemplate.LoadFromIni(kButtonsIni, kCloseSection);
    SetVisible(false);
    return true;
}

// The template goes too, so LoadFromIni must run again before the next Open can copy a button from
// it.
void CTownInfoDialog::ReleaseControls() {
    m_closeButton.Reset();
    m_closeTemplate.Reset();
}

void CTownInfoDialog::Open(int town) {
    // A call while the dialog is visible is ignored, so showing another town means closing it
    // first. The range check protects the town arrays indexed by m_town later.
    if (IsVisible() || town < 0 || town >= kTownCount)
        return;
    m_town = static_cast<uint8_t>(town);
    OpenFramed(kRows);
    // The close button is reset at every closing: each opening takes a fresh copy.
    m_closeTemplate.CopyTo(&m_closeButton);
    PlaceCloseButton(m_closeButton);
    SetVisible(true);
    // Tick returns early on a hidden dialog, so it runs after SetVisible and fills in the
    // population before the first draw. The separate Invalidate covers a town whose displayed
    // figure is 0, where Tick sees no change.
    m_population = 0;
    Tick();
    Invalidate();
}

void CTownInfoDialog::Tick() {
    CTownDialogFrame::Tick();
    if (!IsVisible())
        return;
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    const int32_t population = g_Towns[m_town].m_population;
    const CDrawable* townView = GetParchmentViews().townView;
    // The exact figure appears only while the town view is visible. Otherwise it is rounded down
    // to whole hundreds, so 2378 shows as 2300.
    const int32_t shown = townView && townView->IsVisible() ? population : population / 100 * 100;
    const auto value = static_cast<uint16_t>(shown);
    // The displayed value is compared, not the true one, so a rounded figure causes a redraw only
    // when it moves to another hundred.
    if (value != m_population) {
        m_population = value;
        Invalidate();
    }
}

void CTownInfoDialog::Close() {
    // Only the frame's own closing depends on it being open; the button, the top screen entry and
    // the visibility are cleared on each call.
    if (IsOpen())
        CDialogBG::Close();
    DropButton(m_closeButton);
    RemoveFromTopScreen(this);
    SetVisible(false);
}

void CTownInfoDialog::InvalidateRect(const DodRect&) {}

std::vector<std::string> CTownInfoDialog::BodyLines() const {
    const CTown& town = g_Towns[m_town];
    // The status comes from the setup table, not from the town's current state. The town flag is
    // tested first and wins if both flags are set; with neither, the place is a trading station.
    const uint32_t flags = town_setup::kInitialStateFlags[m_town];
    std::vector<std::string> lines;
    lines.emplace_back(flags & kLeagueTown     ? "\\f0_Hanseatic town"
                       : flags & kLeagueOffice ? "\\f0_Hanseatic office"
                                               : "\\f0_Hanseatic trading station");
    // Uses the figure prepared by Tick, so the rounding applies here too.
    lines.push_back(DialogText("\\f1_Population: %i", static_cast<int>(m_population)));
    const uint8_t mayor = town.m_council.m_mayor;
    if (IsTraderOwner(mayor)) {
        const CTrader& trader = *g_World.GetTrader(mayor);
        lines.push_back(DialogText("\\f1_Lord Mayor: %s %s %s %s", "the",
                                   RankLevelWord(trader.GetRankLevel()), TextOrEmpty(trader.m_firstName),
                                   TextOrEmpty(trader.m_familyName)));
    } else {
        // Built-in mayors count down from 255: 255 gives name slot 0, 254 slot 1, 253 slot 2 and
        // 252 slot 3. The mask keeps the index within those four.
        const int k = (255 - mayor) & 3;
        lines.push_back(
            DialogText("\\f1_Lord Mayor: %s %s %s %s", "the", RankLevelWord(town.GetMayorRankLevel()),
                       TextOrEmpty(g_NameGenerator.GetFirstName(town.m_council.m_firstNames[k])),
                       TextOrEmpty(g_NameGenerator.GetFamilyName(town.m_council.m_familyNames[k]))));
    }
    return lines;
}

void CTownInfoDialog::ListProduction(std::vector<std::string>& effective,
                                     std::vector<std::string>& low) const {
    effective.clear();
    low.clear();
    const CTown& town = g_Towns[m_town];
    for (int i = 0; i < kTradeGoodsCount; ++i) {
        const uint8_t good = GoodsDisplayOrder[i];
        // Entries of the display order that are not trade goods are skipped before they can index
        // the producer table.
        if (good >= kTradeGoodsCount)
            continue;
        const int8_t type = g_ProducerType[good];
        // A negative type has no business to look up. The town's own value decides instead: above
        // 1000 is effective, 1 to 1000 is low, and 0 lists nothing.
        if (type < 0) {
            // Train oil: the town's whaling productivity.
            if (town.m_townWord > kGoodTrainOil)
                effective.emplace_back(g_GoodNames[good]);
            else if (town.m_townWord >= 1)
                low.emplace_back(g_GoodNames[good]);
            continue;
        }
        if (type < kFirstTownProducer || type >= kWorkforceTypeCount)
            continue;
        const CBusiness& business = town.m_businesses[type];
        // Without workers the good is left out, whatever productivity is still recorded.
        if (business.m_workers == 0)
            continue;
        // Exactly 900 belongs to neither column.
        if (business.m_productivity > kGoodProductivity)
            effective.emplace_back(g_GoodNames[good]);
        else if (business.m_productivity < kGoodProductivity)
            low.emplace_back(g_GoodNames[good]);
    }
}

void CTownInfoDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!IsOpen() || !VisibleAreaAt(*this, origin, &r))
        return;
    // The render target and the constant colour are global drawing state, so both are saved here
    // and put back at the end. The early return above comes before either is changed.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);
    DrawTitle(target, DialogText("Information about %s", GetTownName(m_town)).c_str(), 30);
    const int32_t x = ContentX() + 50, width = ContentWidth() - 100;
    int32_t top = m_position.y + kBodyTop;
    // Each drawn text returns the top for the next one, so a line that wraps pushes the following
    // ones down.
    for (const std::string& line : BodyLines())
        top = m_text.Draw(line.c_str(), x, top, width, kBlack);
    std::vector<std::string> effective, low;
    ListProduction(effective, low);
    const char* heading = "\\f0_Production (effective)";
    // The second column's start is measured from the first heading, 20 pixels past its end, so it
    // moves along if that heading is reworded.
    const int32_t lowX = x + FontOrFirst(0).GetTextWidth(heading) + 20;
    const int32_t headTop = top + 20;
    // Both columns start at the same height and run down independently. A heading is drawn even
    // when its list is empty.
    const auto column = [&](int32_t left, const char* head, const std::vector<std::string>& goods) {
        int32_t y = m_text.Draw(head, left, headTop, width, kBlack);
        for (const std::string& good : goods)
            y = m_text.Draw(("\\f1_" + good).c_str(), left, y, width, kBlack);
    };
    column(x, heading, effective);
    column(lowX, "\\f0_Production (low)", low);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
