#include "buildings/BuildingPages.h"

#include "2DLib/ScreenList.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

const char* const kCaptions[9] = {"",          "Trader",         "Sailors", "Captain", "Informer",
                                  "Traveller", "Weapons dealer", "Burglar", "Pirate"};
const char* const kTavernNames[kTownCount] = {
    "To The Crows Nest",      "Man Overboard",       "Ahabs Beard",           "To Blond Hans",
    "Vodka and Cabbage Soup", "Danziger Girl",       "To the Castaway",       "To the Stiff Breeze",
    "Jolly Mussel",           "To the Dancing Bear", "To the Golden Anchor",  "Barbarian Tavern",
    "Ship's Kobold",          "Clairvoyant",         "To the Viking's Bride", "To the Cooked Boar",
    "The Beer Cellar",        "Don's Cellar",        "Gourmets Table",        "To the Caledonian"};
enum { kGuest, kTrader, kSailors, kCaptain, kInformer, kTraveller, kWeaponsDealer, kBurglar, kPirate };
// The farewell's person: every contact of the player in the town.
constexpr uint32_t kEveryPerson = 9;
constexpr uint16_t kCurtain = 225;

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

}  // namespace

CTavernPage::CTavernPage()
    : CBuildingSidePage("CTavernPage",
                        {BuildingPageKind::Tavern, 9, kCaptions, 0, kCurtain, -1, false, true, false}) {}

std::string CTavernPage::GetClassName() const { return "CTavernPage"; }

std::string CTavernPage::Heading() const { return kTavernNames[m_town % kTownCount]; }

void CTavernPage::UpdatePresence() {
    for (bool& present : m_presence)
        present = false;
    m_present = 0;
    const CTown& town = g_Towns[m_town % kTownCount];
    const uint32_t player = LocalPlayer();
    const CTrader* trader =
        player < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(player)) : nullptr;
    const uint16_t captains = g_Fleet.GetCaptainCapacity();
    if (town.FindPlayerTavernEvent()) {
        m_presence[kGuest] = true;
        uint8_t payload[kDeliveryPayloadSize] = {};
        uint16_t index = 0;
        town.GetTavernEventInfo(payload, index);
        // The person's family name is the top byte of the order's first word.
        SetCaption(kGuest, g_NameGenerator.GetFamilyName(payload[3]));
    } else {
        m_presence[kTrader] = town.IsSurplusBuyerAvailable();
    }
    m_presence[kSailors] = trader && trader->m_townBytes[m_town % kTownCount] != 0;
    m_presence[kCaptain] = town.FindTavernCaptain(player) < captains;
    m_presence[kInformer] = town.m_tavern.informant < kTownCount;
    m_presence[kTraveller] = town.IsTavernSlot3Free();
    m_presence[kWeaponsDealer] = town.IsWeaponsDealerAvailable();
    m_presence[kBurglar] = town.IsBurglarAvailable();
    m_presence[kPirate] = town.FindTavernCaptainFor() < captains;
    for (bool present : m_presence)
        m_present += present ? 1 : 0;
}

void CTavernPage::Show(intptr_t ownerKey) {
    m_town = ShownTownOfView();
    if (m_menuState != kMenuClosing)
        UpdatePresence();
    CMenuBase::Show(ownerKey);
}

void CTavernPage::BeginOpen() {
    m_closed = false;
    CBuildingSidePage::BeginOpen();
}

void CTavernPage::StartOpenAnimations() {
    for (int n : {0, 1, 2, 6, 10})
        Panel().StartAnimation(n, 0);
}

uint32_t CTavernPage::ContactWord(uint8_t person) const {
    const CTown& town = g_Towns[m_town % kTownCount];
    switch (person) {
    case kCaptain:
        return (static_cast<uint32_t>(g_UiRandom.Next()) << 16) + town.FindTavernCaptain(LocalPlayer());
    case kPirate: return (static_cast<uint32_t>(g_UiRandom.Next()) << 16) + town.FindTavernCaptainFor();
    case kWeaponsDealer:
    case kBurglar: return static_cast<uint32_t>(g_UiRandom.Next());
    default: return 0;
    }
}

void CTavernPage::PostContact(uint32_t p1, uint32_t trader, uint32_t person) const {
    GameCommand cmd;
    cmd.type = CMD_TAVERN_CONTACT;
    cmd.p1 = p1;
    cmd.p2 = trader;
    cmd.p3 = m_town;
    cmd.p4 = person;
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

void CTavernPage::OnSelectionChanged(uint8_t old, uint8_t now) {
    Window().Select(now);
    if (old != kNoPageSelection)
        PostContact(ContactWord(old), g_World.GetTraderCount(), old);
    PostContact(ContactWord(now), LocalPlayer(), now);
}

void CTavernPage::TickAfterSelection() {
    if (m_closed)
        return;
    const int32_t before = m_present;
    UpdatePresence();
    // The present persons close up; the absent ones leave the page.
    const int32_t x = m_position.x + (m_size.x - m_buttons[0].GetWidth()) / 2;
    const int32_t step = RowStep();
    int32_t y = m_position.y + m_size.y / 2 - (m_present / 2) * CentringFontHeight();
    for (int i = 0; i < m_count; ++i) {
        CViperButton& button = m_buttons[i];
        if (!m_presence[i]) {
            button.SetVisible(false);
            continue;
        }
        button.SetPosition3({x, y, 100});
        button.SetVisible(true);
        button.SetEnabled(true);
        y += step;
    }
    if (m_present != before)
        g_ScreenList.AddDirtyRect(
            {m_position.x, m_position.y, m_position.x + m_size.x, m_position.y + m_size.y});
}

void CTavernPage::BeginClose() {
    CBuildingSidePage::BeginClose();
    // One farewell per visit: it releases every contact of the player in this town.
    if (m_closed)
        return;
    PostContact(0xFFFFFFFFu, LocalPlayer(), kEveryPerson);
    m_closed = true;
}

void CTavernPage::ReleaseContact() {
    const uint8_t person = m_selected;
    if (person != kNoPageSelection && person != kCaptain && person != kWeaponsDealer && person != kBurglar &&
        person != kPirate)
        PostContact(0, g_World.GetTraderCount(), person);
    UncheckAll();
    m_selected = kNoPageSelection;
}

void CTavernPage::ClearSelection() {
    UncheckAll();
    m_selected = kNoPageSelection;
    m_panelShown = true;
}
