/*
 * Defines the market hall's side page: three captioned rows on the shared side page base, with
 * panel animation 1 started on opening and three others started and stopped at random while idle.
 */
#include "buildings/BuildingPages.h"

#include "common/Random.h"

namespace {

const char* const kCaptions[3] = {"Stock of goods", "Production", "Consumption"};
constexpr double kHookChance = 0.99;

}  // namespace

CMarketHallPage::CMarketHallPage()
    : CBuildingSidePage("CMarketHallPage",
                        {BuildingPageKind::MarketHall, 3, kCaptions, 5, -1, -1, false, false, true}) {}

std::string CMarketHallPage::GetClassName() const { return "CMarketHallPage"; }

std::string CMarketHallPage::Heading() const { return "Market hall"; }

// The selection is dropped before the base runs, so the base's reset already finds no row
// selected.
bool CMarketHallPage::ResetSelection() {
    m_selected = kNoPageSelection;
    return CBuildingSidePage::ResetSelection();
}

void CMarketHallPage::StartOpenAnimations() { Panel().StartAnimation(1, 0); }

void CMarketHallPage::IdleHooks() {
    for (int n : {0, 3, 2}) {
        // Start and stop use separate draws, so one pass can do both to the same animation.
        if (g_UiRandom.Next() / 32768.0 > kHookChance)
            Panel().StartAnimation(n, 0);
        if (g_UiRandom.Next() / 32768.0 > kHookChance)
            Panel().StopAnimation(n);
    }
}
