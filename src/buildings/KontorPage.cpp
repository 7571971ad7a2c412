/*
 * Side page for the local player's trading office, with a construction notice while the office
 * itself is being built. Show fixes the town, ReadOffice then copies the build days and the lock
 * from the world, and TickAfterSelection repeats that reading, so DrawBody works from m_locked and
 * m_remainingDays alone.
 */
#include "buildings/BuildingPages.h"

#include "common/Random.h"
#include "common/SessionLink.h"
#include "world/Kontor.h"
#include "world/World.h"

#include <cstdio>

namespace {

const char* const kCaptions[6] = {"Overview",           "Stock of goods",  "Stock of weapons",
                                  "Warehouse capacity", "Autom. purchase", "Personal"};
// A draw must exceed 0.99 * 32768 = 32440.32, so results from 32441 up start or stop an animation.
constexpr double kHookChance = 0.99;

}  // namespace

CKontorPage::CKontorPage()
    : CBuildingSidePage("CKontorPage",
                        {BuildingPageKind::Kontor, 6, kCaptions, 1, -1, -1, false, false, false}) {}

std::string CKontorPage::GetClassName() const { return "CKontorPage"; }

std::string CKontorPage::Heading() const { return "Trading office"; }

std::string CKontorPage::RemainingTimeText(int days) {
    char text[96];
    std::snprintf(text, sizeof text,
                  days == 1 ? "\\c\\f1_Remaining building time: %i day"
                            : "\\c\\f1_Remaining building time: %i days",
                  days);
    return text;
}

void CKontorPage::ReadOffice(bool invalidateOnChange) {
    const uint32_t player = CurrentSession().m_currentPlayer;
    const CKontor* office =
        player < g_World.GetTraderCount()
            ? g_World.FindKontor(static_cast<uint16_t>(player), static_cast<uint8_t>(m_town), false)
            : nullptr;
    const uint8_t days = office ? office->m_buildDays : 0;
    const uint8_t level = office ? office->GetExtensionLevel() : 0;
    // A change of days matters only at level 0, where the notice shows them; the old
    // m_remainingDays is compared before it is overwritten below.
    if (invalidateOnChange && days != m_remainingDays && level == 0)
        InvalidateArea();
    m_remainingDays = days;
    // Build days lock the page only at level 0; at a higher level they belong to an extension and
    // leave the page unlocked.
    m_locked = days != 0 && level == 0;
}

void CKontorPage::Show(intptr_t ownerKey) {
    CMenuBase::Show(ownerKey);
    // The town must be set before ReadOffice, which looks the office up by it.
    m_town = ShownTownOfView();
    ReadOffice(false);
}

void CKontorPage::OnReopen() { InvalidateArea(); }

void CKontorPage::TickAfterSelection() { ReadOffice(true); }

void CKontorPage::IdleHooks() {
    for (int n : {0, 1}) {
        if (g_UiRandom.Next() / 32768.0 > kHookChance)
            Panel().StartAnimation(n, 0);
        if (g_UiRandom.Next() / 32768.0 > kHookChance)
            Panel().StopAnimation(n);
    }
}

void CKontorPage::DrawBody(intptr_t target, int32_t left, int32_t top) {
    if (!m_locked)
        return;
    static_cast<void>(target);
    const int32_t width = m_size.x - 80;
    const int32_t bottom = m_text.Draw("\\c\\f1This building is still under construction", left + 40,
                                       top + 80, width, 0xFF000000u);
    m_text.Draw(RemainingTimeText(m_remainingDays).c_str(), left + 40, bottom + 20, width, 0xFF000000u);
}
