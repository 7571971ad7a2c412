/*
 * Runs the church's side page of four buttons, where the first acts at once and the rest are
 * handed to the base class as selections. The town is fixed in BeginOpen, before anything indexes
 * g_Towns with it. A prayer leaves the page unselected with its panel shown, and each tick after
 * that locks the buttons until the sound ends.
 */
#include "buildings/BuildingPages.h"

#include "world/Town.h"

namespace {

const char* const kCaptions[4] = {"Pray", "Feeding the poor", "Donation", "Extension"};
constexpr uint32_t kPrayerSound = 7100;
constexpr int32_t kCentrePan = 64;
constexpr int32_t kChurchAnimation = 3;

}  // namespace

CChurchPage::CChurchPage()
    : CBuildingSidePage("CChurchPage", {BuildingPageKind::Church, 4, kCaptions, kChurchAnimation, -1, -1,
                                        false, false, true}) {}

std::string CChurchPage::GetClassName() const { return "CChurchPage"; }

std::string CChurchPage::Heading() const { return "Church"; }

void CChurchPage::BeginOpen() {
    m_town = ShownTownOfView();
    CBuildingSidePage::BeginOpen();
}

void CChurchPage::StartOpenAnimations() {
    const int level = g_Towns[m_town].m_church.GetDonationLevel();
    // Slots start cumulatively: level 2 starts 0 and 1, while level 5 or more starts all five.
    for (int n = 0; n <= 4; ++n)
        if (level > n)
            Panel().StartAnimation(n, 0);
}

void CChurchPage::OnSelectionChanged(uint8_t old, uint8_t now) {
    if (now != 0) {
        CBuildingSidePage::OnSelectionChanged(old, now);
        return;
    }
    // Praying never stays chosen: the button is let go again at once.
    if (Sound().CountPlayingSamples() == 0)
        Sound().PlaySample(kPrayerSound, kCentrePan, false, true);
    Window().Select(0);
    Panel().ShowAnimation(kChurchAnimation);
    UncheckAll();
    m_selected = kNoPageSelection;
    m_panelShown = true;
}

void CChurchPage::TickAfterSelection() {
    // Disabling every button while the sample plays keeps a second choice from cutting into the
    // prayer.
    const bool praying = Sound().IsSound7100Playing();
    for (int i = 0; i < m_count; ++i)
        m_buttons[i].SetEnabled(!praying);
}

void CChurchPage::ClearSelection() {
    UncheckAll();
    m_selected = kNoPageSelection;
}

void CChurchPage::ShowPrayer() {
    Window().Select(0);
    Panel().OpenCentered();
    Panel().ShowAnimation(kChurchAnimation);
    m_selected = kNoPageSelection;
    m_panelShown = true;
}
