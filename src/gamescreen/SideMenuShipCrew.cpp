// The ship menu's crew, trading and battle actions: opening the trading window from the town
// view or the chart, the four trading toggles that follow it, the crew page's controls and the
// deck page's controls in a sea battle. Every action is a posted command; the menu changes no
// record of the world.
#include "2DLib/GameWindow.h"
#include "2DLib/ScreenList.h"
#include "battle/BattleShip.h"
#include "battle/SeaBattle.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "dialogs/TradeParchment.h"
#include "fleet/Captain.h"
#include "fleet/Fleet.h"
#include "gamescreen/SideMenuShip.h"
#include "gamescreen/SideMenuShipPaint.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "townview/ShownBattle.h"
#include "world/World.h"

#include <algorithm>

using namespace ship_menu_paint;

namespace {

// Trading window modes.
constexpr int32_t kTradeShipOffice = 0;
constexpr int32_t kTradeTownShip = 1;
constexpr int32_t kTradeTownOffice = 2;
constexpr int32_t kTradeConvoyOffice = 3;
constexpr int32_t kTradeTownConvoy = 4;
constexpr int32_t kTradeWeapons = 5;

constexpr uint16_t kStateIdle = 0;
constexpr uint16_t kStatePirate = 16;
// Ships in these states still lie in port for the trading window.
constexpr uint16_t kFirstStateOutOfPort = 4;
// The town view shows a sea battle's water map or an attack map from this map id on.
constexpr int kFirstBattleMapId = 20;

// Change flags that touch the crew page and the deck page.
constexpr uint16_t kCrewPageChanges = SHIP_CHANGED_NAME | SHIP_CHANGED_CREW | SHIP_CHANGED_ARMAMENT |
                                      SHIP_CHANGED_CONVOY | SHIP_CHANGED_READINESS | SHIP_CHANGED_ORDERS;
constexpr uint16_t kDeckPageChanges = SHIP_CHANGED_NAME | SHIP_CHANGED_CREW | SHIP_CHANGED_ARMAMENT |
                                      SHIP_CHANGED_CONVOY | SHIP_CHANGED_MOVEMENT | SHIP_CHANGED_HULL;

// Deck set frames: the speed symbol, the scale, the deck picture.
constexpr int32_t kDeckSpeedIcon = 0;
constexpr int32_t kDeckScale = 1;
constexpr int32_t kDeckPicture = 5;
// The guns' recoil reaches this far above and below the deck picture.
constexpr int32_t kRecoilMargin = 8;

void Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }

bool IsPirate(const CShip& ship) { return ship.m_state == kStatePirate || ship.m_attackFlag != 0; }

}  // namespace

// ---- helpers ------------------------------------------------------------------------------------

int32_t CSideMenu_Ship::ToggleOfTradeMode(int32_t mode) {
    switch (mode) {
    case kTradeShipOffice:
    case kTradeConvoyOffice: return kToggleShipOffice;
    case kTradeTownShip:
    case kTradeTownConvoy: return kToggleTownShip;
    case kTradeTownOffice: return kToggleTownOffice;
    case kTradeWeapons: return kToggleWeapons;
    default: return -1;
    }
}

GameCommand CSideMenu_Ship::BattleOrder(uint32_t type, uint8_t battle, uint8_t value, uint8_t slot) {
    const uint32_t bit = uint32_t{1} << (slot & 31);
    const bool upperHalf = (slot & 32) != 0;
    return GameCommand(type, uint32_t{battle} | uint32_t{value} << 8 | uint32_t(slot >> 6) << 16,
                       upperHalf ? bit : 0, upperHalf ? 0 : bit);
}

uint8_t CSideMenu_Ship::KnotsCellAt(int32_t x, int32_t width) {
    // A scale narrower than 4 pixels has no quarter to divide by.
    if (width < 4 || x < 0 || x >= width)
        return 255;
    // Widths that are no multiple of 4 would reach a sixth cell at the right edge.
    return static_cast<uint8_t>(std::min((width / 8 + x) / (width / 4), 4));
}

uint32_t CSideMenu_Ship::CaptainAge(uint32_t now, uint32_t birth) {
    // A birth after now (a damaged save) would wrap to a huge age.
    return birth > now ? 0 : (now - birth) / kTicksPerYear;
}

CBattleShip* CSideMenu_Ship::FindParticipant() const {
    CSeaBattle* battle = shown_battle::Get();
    if (!battle || !ShownShip())
        return nullptr;
    return battle->FindBattleShip(SelectedAt(0));
}

DodRect CSideMenu_Ship::KnotsScaleRect() const {
    const TexRect icon = FrameRect(m_layout.deckTex, kDeckSpeedIcon);
    const TexRect scale = FrameRect(m_layout.deckTex, kDeckScale);
    const int32_t x = m_position.x + m_layout.knoten2DPos.x + icon.width;
    const int32_t y = m_position.y + m_layout.knoten2DPos.y;
    return {x, y, x + scale.width, y + scale.height};
}

// ---- trading ------------------------------------------------------------------------------------

void CSideMenu_Ship::OpenTradeWindow() {
    ++m_tradeWindowOpens;
    if (GetMenuState() != kMenuOpen || (m_view != VIEW_OWN_SHIP && m_view != VIEW_OWN_CONVOY) ||
        !g_TradeParchment)
        return;
    const CShip* first = SelectedShipRecord(SelectedAt(0));
    if (!first)
        return;
    CParchmentBase::CloseTop();
    const uint8_t town = first->m_currentTown;
    if (m_view == VIEW_OWN_SHIP) {
        g_TradeParchment->Open(kTradeTownShip, SelectedAt(0), town);
        m_tradeToggles[kToggleWeapons].SetEnabled(true);
    } else {
        g_TradeParchment->Open(kTradeTownConvoy, m_shownConvoy, town);
        m_tradeToggles[kToggleWeapons].SetEnabled(false);
    }
    // Only an owner with an office in the town trades through the menu's toggles.
    if (town >= kTownCount || !g_World.FindKontor(first->m_owner, town, false))
        return;
    m_tradeToggles[kToggleTownShip].SetChecked(true);
    m_tradingMarker = 1;
    m_tab = TAB_TRADING;
    InvalidateArea();
    ShowPageWidgets(false);
}

void CSideMenu_Ship::SyncTrading() {
    if (m_tradingMarker >= 0 && g_TradeParchment) {
        CTradeParchment& window = *g_TradeParchment;
        const int32_t mode = window.GetMode();
        const int32_t current = ToggleOfTradeMode(mode);
        int32_t down = 0;
        for (const CViperButton& toggle : m_tradeToggles)
            down += toggle.IsChecked() ? 1 : 0;
        if (down == 0 && current >= 0) {
            m_tradeToggles[current].SetChecked(true);
            down = 1;
        }
        const CShip* first = SelectedShipRecord(SelectedAt(0));
        if (window.IsOpen() && m_tab == TAB_TRADING && first && first->m_state < kFirstStateOutOfPort) {
            // A radio group: the toggle pressed last wins over the one of the current mode.
            if (current >= 0 && down > 1 && m_tradeToggles[current].IsChecked())
                m_tradeToggles[current].SetChecked(false);
        } else {
            // The ship left port, the window closed or another page was chosen: trading ends.
            if (m_tab == TAB_TRADING)
                m_tab = TAB_GOODS;
            if (window.IsOpen() && mode != kTradeTownOffice)
                window.Close();
            m_tradingMarker = -1;
            for (CViperButton& toggle : m_tradeToggles)
                toggle.SetChecked(false);
            ShowPageWidgets(false);
            InvalidateArea();
        }
    }
    // Town and office trade for the first ship's owner in every view (the other toggles follow
    // the view's own steps).
    if (const CShip* first = SelectedShipRecord(SelectedAt(0)))
        AskTradeMode(kToggleTownOffice, kTradeTownOffice, first->m_owner, first->m_currentTown);
}

// ---- the crew page --------------------------------------------------------------------------------

void CSideMenu_Ship::OnCrewPage() {
    CShip* ship = ShownShip();
    if (!ship)
        return;
    const uint16_t index = SelectedAt(0);

    // 1. The captain's age and skills.
    bool captainChanged = false;
    const CCaptain* captain =
        ship->m_captain < g_Fleet.GetCaptainCapacity() ? g_Fleet.GetCaptain(ship->m_captain) : nullptr;
    if (captain) {
        const uint32_t age = CaptainAge(g_World.GetTick(), captain->m_birthTick);
        captainChanged =
            age != m_captainAge || !std::equal(std::begin(m_captainSkills), std::end(m_captainSkills),
                                               std::begin(captain->m_skills));
        m_captainAge = age;
        std::copy(std::begin(captain->m_skills), std::end(captain->m_skills), std::begin(m_captainSkills));
        if (captainChanged)
            InvalidateArea();
    }
    m_dismissCaptainBtn.SetVisible(captain != nullptr);
    m_pirateBtn.SetVisible(captain != nullptr);

    // 2. Hand weapons either way, and the attack mode only alone at sea.
    m_weaponsRightBtn.SetEnabled(ship->m_armedCrew != 0);
    m_weaponsLeftBtn.SetEnabled(ship->m_cargo[GOOD_SWORD] != 0);
    m_pirateBtn.SetEnabled(ship->IsAloneAtSea());

    // 3. The number box never offers more sailors than there are.
    const int32_t crew = ship->m_crew;
    if ((ship->m_changeFlags & kCrewPageChanges) || captainChanged) {
        InvalidateArea();
        m_sailorsBox.SetMaximum(crew);
        if (m_sailorsBox.GetNumber() > crew)
            m_sailorsBox.SetValue(crew);
    }

    // 4. Sailors and the captain leave only in port.
    const int32_t value = m_sailorsBox.GetNumber();
    if (ship->m_state != kStateIdle) {
        for (CViperButton* button :
             {&m_crewPlusBtn, &m_crewMinusBtn, &m_dismissSailorsBtn, &m_dismissCaptainBtn}) {
            button->SetEnabled(false);
            button->WasClicked();
        }
        m_sailorsBox.SetEnabled(false);
    } else {
        m_crewPlusBtn.SetEnabled(value != crew);
        m_crewMinusBtn.SetEnabled(value != 0);
        m_sailorsBox.SetEnabled(crew != 0);
        m_dismissSailorsBtn.SetEnabled(value > 0);
        m_dismissCaptainBtn.SetEnabled(captain && !IsPirate(*ship));
        if (m_crewPlusBtn.WasClicked()) {
            m_sailorsBox.SetValue(value + 1);
        } else if (m_crewMinusBtn.WasClicked()) {
            m_sailorsBox.SetValue(value - 1);
        } else if (m_dismissSailorsBtn.WasClicked()) {
            Post(GameCommand(CMD_DISMISS_SAILORS, index, static_cast<uint32_t>(value)));
            m_sailorsBox.SetValue(0);
        } else if (m_dismissCaptainBtn.WasClicked()) {
            Post(GameCommand(CMD_DISMISS_CAPTAIN, index));
        }
    }

    // 5. The attack mode and the swords, in every state.
    if (m_pirateBtn.WasClicked()) {
        const bool switchOn = ship->m_attackFlag == 0;
        Post(GameCommand(CMD_SET_ATTACK_MODE, index, switchOn ? 1 : 0));
        m_pirateBtn.SetText(switchOn ? "Civil" : "Pirate");
    }
    if (m_weaponsRightBtn.WasClicked())
        Post(GameCommand(CMD_ARM_CREW, index, 1, 1));
    else if (m_weaponsLeftBtn.WasClicked())
        Post(GameCommand(CMD_ARM_CREW, index, 1, 0));
}

// ---- the deck page --------------------------------------------------------------------------------

void CSideMenu_Ship::SetUpDeckPage(bool deck) {
    m_battleParticipant = deck ? FindParticipant() : nullptr;
    if (!deck)
        return;
    const CBattleShip* participant = m_battleParticipant;
    m_knotsHover = m_knotsChosen = 255;
    m_knotsCurrent = participant ? participant->m_sailLevel : 255;
    m_lastBoarding = participant ? participant->m_boardOrder : 0;
    m_lastBoardingShadow = m_lastBoarding;
    m_boardBtn.SetChecked(m_lastBoarding != 0);
}

void CSideMenu_Ship::OnDeckPage() {
    const CShip* ship = ShownShip();
    if (!ship)
        return;
    // 1. The participant may have come or gone (the battle began or ended).
    CBattleShip* participant = FindParticipant();
    if (participant != m_battleParticipant) {
        m_battleParticipant = participant;
        InvalidateArea();
    }
    if (ship->m_changeFlags & kDeckPageChanges)
        InvalidateArea();
    CSeaBattle* battle = participant ? shown_battle::Get() : nullptr;
    const uint8_t battleIndex = battle ? static_cast<uint8_t>(battle->m_slot) : 0;

    // 2. Boarding: the toggle follows the participant, and the player's changes are orders.
    m_boardBtn.SetEnabled(participant != nullptr);
    const uint8_t boarding = participant ? participant->m_boardOrder : 0;
    const uint8_t toggle = m_boardBtn.IsChecked() ? 1 : 0;
    if (boarding != m_lastBoarding) {
        m_lastBoarding = boarding;
        m_lastBoardingShadow = boarding != 0;
        m_boardBtn.SetChecked(boarding != 0);
    } else if (toggle != m_lastBoardingShadow) {
        m_lastBoardingShadow = toggle;
        if (participant)
            Post(BattleOrder(CMD_BATTLE_SET_A, battleIndex, toggle, participant->m_slot));
        // The battle's own boarding key must not undo the toggle.
        KeyStateTable[kvplat::VK_END] &= uint8_t(~1u);
    }

    // 3. Fire at will while a broadside is loaded.
    m_fireBtn.SetEnabled(participant && (participant->m_reload[0] == 0 || participant->m_reload[1] == 0) &&
                         ship->m_weaponStrength != 0);
    if (m_fireBtn.WasClicked() && participant)
        Post(BattleOrder(CMD_BATTLE_ORDER, battleIndex, 1, participant->m_slot));

    // 4. The speed indicator and the guns' recoil.
    uint8_t recoil[2] = {0, 0};
    if (participant) {
        const uint8_t level = participant->m_sailLevel;
        if (level != m_knotsCurrent) {
            InvalidateKnots();
            if (m_knotsChosen == level)
                m_knotsChosen = 255;
            m_knotsCurrent = level;
        }
        for (int32_t side = 0; side < 2; ++side)
            recoil[side] = static_cast<uint8_t>((participant->m_reload[side] * 2 / 25) & 31);
    } else {
        m_knotsChosen = 255;
        m_knotsCurrent = ship->m_speedFigure < 16 ? 0 : 4;
    }
    if (recoil[0] != m_recoil[0] || recoil[1] != m_recoil[1]) {
        m_recoil[0] = recoil[0];
        m_recoil[1] = recoil[1];
        const TexRect deck = FrameRect(m_layout.deckTex, kDeckPicture);
        const int32_t x = m_position.x + m_layout.deck2DPos.x;
        const int32_t y = m_position.y + m_layout.deck2DPos.y;
        g_ScreenList.AddDirtyRect({x, y - kRecoilMargin, x + deck.width, y + deck.height + kRecoilMargin});
    }
}

void CSideMenu_Ship::OnKnotsMouse(int32_t code) {
    // Only while the town view shows a battle's map.
    const ILightningViewPort& view = *Ports().lightningView;
    if (!view.IsShown() || view.ShownMapId() < kFirstBattleMapId)
        return;
    const DodRect scale = KnotsScaleRect();
    uint8_t cell = 255;
    if (g_MouseX >= scale.left && g_MouseX < scale.right && g_MouseY >= scale.top && g_MouseY < scale.bottom)
        cell = KnotsCellAt(g_MouseX - scale.left, scale.right - scale.left);
    // A click on the level already ordered (pending, else the current one) orders nothing.
    const uint8_t ordered = m_knotsChosen != 255 ? m_knotsChosen : m_knotsCurrent;
    if (code == kMouseLeftHeld && cell != 255 && cell != ordered && FindParticipant()) {
        SetBattleSpeed(cell);
    } else if (cell != m_knotsHover) {
        m_knotsHover = cell;
        InvalidateKnots();
    }
}

void CSideMenu_Ship::SetBattleSpeed(uint8_t level) {
    const CBattleShip* participant = FindParticipant();
    CSeaBattle* battle = shown_battle::Get();
    if (!participant || !battle)
        return;
    Post(BattleOrder(CMD_BATTLE_SET_B, static_cast<uint8_t>(battle->m_slot), level, participant->m_slot));
    m_knotsChosen = level;
    m_knotsHover = 255;
    InvalidateKnots();
}
