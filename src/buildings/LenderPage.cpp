/*
 * Defines the lender's side page: six captioned rows on the shared side page base, with small
 * panel animations started and stopped at random. Caption order and screen order differ, and RowOf
 * translates a caption's index into its row.
 */
#include "buildings/BuildingPages.h"

#include "common/Random.h"

namespace {

const char* const kCaptions[6] = {"Take out loan", "Repay loan",  "Grant loan",
                                  "Buy shares",    "Sell shares", "Granted loans"};
// "Granted loans" stands in the fourth row, between "Grant loan" and "Buy shares".
constexpr int kRows[6] = {0, 1, 2, 4, 5, 3};
constexpr uint16_t kCurtain = 205;
constexpr double kHookChance = 0.99;

}  // namespace

CLenderPage::CLenderPage()
    : CBuildingSidePage("CLenderPage",
                        {BuildingPageKind::Lender, 6, kCaptions, 4, kCurtain, kCurtain, false, false, true}) {
}

std::string CLenderPage::GetClassName() const { return "CLenderPage"; }

std::string CLenderPage::Heading() const { return "Lender"; }

// No range check: i has to be 0..5. Caption 5 goes to row 3, which moves captions 3 and 4 down to
// rows 4 and 5.
int CLenderPage::RowOf(int i) const { return kRows[i]; }

void CLenderPage::ClearSelection() {
    UncheckAll();
    m_selected = kNoPageSelection;
}

void CLenderPage::IdleHooks() {
    for (int n : {0, 1}) {
        // A draw of 32441 or more passes, since 0.99 * 32768 is 32440.32.
        if (g_UiRandom.Next() / 32768.0 > kHookChance)
            Panel().StartAnimation(n, 0);
        if (g_UiRandom.Next() / 32768.0 > kHookChance)
            Panel().StopAnimation(n);
    }
}
