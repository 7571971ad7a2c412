/*
 * Lists a bath entry and the family names of four town councillors as check buttons, and decides
 * by chance which councillors are there. Show makes or reuses that roll, the base side page opens
 * the page, and the animations follow the resulting head count in m_present. OnClosed sets the
 * tick that the next Show compares with, so a page reopened soon finds the same people.
 */
#include "buildings/BuildingPages.h"

#include "2DLib/SGLFont.h"
#include "common/Random.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

const char* const kCaptions[5] = {"Have a bath", "", "", "", ""};
constexpr int32_t kCentringFont = 0;
// Chance of each councillor being in the bath house at a roll.
constexpr double kCouncillorPresence = 0.07;
constexpr double kHookChance = 0.995;
// Ticks before the presence is rolled again (a day).
constexpr uint32_t kRollTicks = 256;

}  // namespace

CBathHousePage::CBathHousePage()
    : CBuildingSidePage("CBathHousePage",
                        {BuildingPageKind::BathHouse, 5, kCaptions, 8, -1, -1, false, true, true}),
      m_rollTick(g_World.GetTick() + kRollTicks) {}

std::string CBathHousePage::GetClassName() const { return "CBathHousePage"; }

std::string CBathHousePage::Heading() const { return "Bath house"; }

int32_t CBathHousePage::CentringFontHeight() const { return FontOrFirst(kCentringFont).GetCellHeight(); }

bool CBathHousePage::LoadFromIni(const char* file, int32_t section) {
    // The base call stores a height from its own font lookup, so the height held before is kept
    // here and put back at the end.
    const uint16_t height = m_headingFontHeight;
    CBuildingSidePage::LoadFromIni(file, section);
    // The bath house's buttons are the game screen's template button 4, its heading font is
    // not read.
    for (int i = 0; i < m_count; ++i) {
        g_SharedButtons[4].CopyTo(&m_buttons[i]);
        m_buttons[i].SetTextColours(0xFF000000u, m_buttons[i].GetHighlightColour(),
                                    m_buttons[i].GetDisabledColour());
        m_buttons[i].BindValue(&m_values[i]);
        m_buttons[i].SetType(kButtonCheck);
        SetCaption(i, kCaptions[i]);
    }
    m_headingFontHeight = height;
    return true;
}

void CBathHousePage::Show(intptr_t ownerKey) {
    if (m_menuState != kMenuClosing) {
        m_present = 1;
        m_town = ShownTownOfView();
        const CTown& town = g_Towns[m_town];
        for (int k = 0; k < 4; ++k)
            SetCaption(k + 1, g_NameGenerator.GetFamilyName(town.m_council.m_familyNames[k]));
        m_presence[0] = true;
    }
    // After a close at tick 1000 m_rollTick is 1256: a Show at 1256 still counts the old presence,
    // one at 1257 rolls anew.
    if (m_rollTick < g_World.GetTick()) {
        m_present = 1;
        for (int k = 1; k <= 4; ++k) {
            // 0.07 * 32768 is 2293.76, so a draw of 2293 means present and 2294 absent.
            m_presence[k] = g_UiRandom.Next() / 32768.0 < kCouncillorPresence;
            m_present = static_cast<uint8_t>(m_present + (m_presence[k] ? 1 : 0));
        }
    } else {
        m_present = 1;
        for (int k = 1; k <= 4; ++k)
            m_present = static_cast<uint8_t>(m_present + (m_presence[k] ? 1 : 0));
    }
    for (int i = 0; i < m_count; ++i)
        m_buttons[i].SetEnabled(false);
    CMenuBase::Show(ownerKey);
}

void CBathHousePage::ClearSelection() {
    // Both steps go together: a value left checked would make the next ScanSelection choose that
    // entry again.
    UncheckAll();
    m_selected = kNoPageSelection;
}

void CBathHousePage::StartOpenAnimations() {
    Panel().StartAnimation(0, 0);
    if (m_present == 1) {
        Panel().StartAnimation(1, 0);
    } else {
        Panel().StartAnimation(2, 0);
        Panel().StartAnimation(4, 0);
    }
}

void CBathHousePage::IdleHooks() {
    if (m_present < 2)
        return;
    // 0.995 * 32768 is 32604.16, so it takes a draw of 32605 or more to start a chain.
    if (g_UiRandom.Next() / 32768.0 > kHookChance)
        Panel().ChainAnimation(4, 3);
    if (g_UiRandom.Next() / 32768.0 > kHookChance)
        Panel().ChainAnimation(3, 4);
}

void CBathHousePage::OnClosed() {
    for (int n = 1; n <= 4; ++n)
        Panel().ResetAnimation(n);
    m_rollTick = g_World.GetTick() + kRollTicks;
}
