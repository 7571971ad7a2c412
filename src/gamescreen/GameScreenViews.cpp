// The game screen's view switching (town, sea chart, battle map), the ship and convoy cycling
// buttons and the ship list.
#include "gamescreen/GameScreen.h"

#include "common/GameSettings.h"
#include "common/Indexes.h"
#include "fleet/Fleet.h"
#include "gamescreen/GameScreenRules.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "gamescreen/ShipList.h"
#include "gamescreen/SideMenuShip.h"
#include "session/GameSession.h"
#include "townview/TownMap.h"
#include "world/Town.h"

namespace {
constexpr uint8_t kTownMode = 0;
constexpr uint8_t kChartMode = 1;
constexpr uint8_t kBattleMode = 2;
// Bit 7 of a place number. ShowTown strips it before using the number as a town, so place 0x85 is
// town 5.
constexpr uint32_t kSecondMapBit = 0x80;

// The build menu is offered in league towns and in towns with the second flag.
bool OffersBuilding(uint32_t town) {
    // The range test comes first because a stored place need not be a town index, and g_Towns must
    // not be read past its end.
    return town < uint32_t(kTownCount) && (g_Towns[town].m_stateFlags & (TSF_LEAGUE | TSF_PLANNING)) != 0;
}

bool ChartShown() { return g_NavMap && g_NavMap->IsShown(); }

uint16_t LocalPlayer() { return uint16_t(g_GameSession.m_currentPlayer); }
}  // namespace

// Acts on the mode stored in m_viewMode, not on one passed in. A switch therefore hides while the
// old mode is still stored, stores the new one and then shows; storing first would leave the old
// view's controls visible. The chart case returns without invalidating the place title, and an
// unknown mode changes nothing.
void CGameScreen::ShowViewControls(bool show) {
    switch (m_viewMode) {
    case kChartMode:
        m_schiffeAnkerBtn.SetVisible(show);
        m_schiffeSeeBtn.SetVisible(show);
        m_konvoiAnkerBtn.SetVisible(show);
        m_konvoiSeeBtn.SetVisible(show);
        if (g_SeaMap)
            g_SeaMap->SetVisible(show);
        InvalidateShipCounts();
        InvalidateConvoyCounts();
        return;
    case kBattleMode:
        if (g_TownMap)
            g_TownMap->SetVisible(show);
        break;
    case kTownMode:
        m_citizensBtn.SetVisible(show);
        m_ownBuildingsBtn.SetVisible(show);
        if (g_TownMap)
            g_TownMap->SetVisible(show);
        InvalidateTownCounts();
        break;
    default: return;
    }
    InvalidatePlaceTitle();
}

// The quit button also records the last outcome: it is left enabled exactly when the chart was not
// shown. If the chart has appeared since, both sides of the test are true, so the call goes on and
// sets the buttons again.
void CGameScreen::ShowSeaChart() {
    // Called again for the state it already shows: nothing to do.
    if (m_viewMode == kChartMode && ChartShown() != m_townQuitBtn.IsEnabled())
        return;
    ShowViewControls(false);
    m_viewMode = kChartMode;
    ShowViewControls(true);
    const bool chart = ChartShown();
    m_seeTownBtn.SetEnabled(!chart);
    m_townQuitBtn.SetEnabled(!chart);
    m_bauBtn.SetEnabled(OffersBuilding(m_shownPlace) && !chart);
    m_shipListBtn.SetEnabled(true);
    m_nachrichtenBtn.SetEnabled(true);
    m_vorlaufBtn.SetEnabled(g_GameSettings.m_gameType != GameSettings::kLanHost);
}

void CGameScreen::ShowTown(uint32_t place) {
    const uint16_t town = uint16_t(place & ~kSecondMapBit);
    const uint16_t player = LocalPlayer();
    if (m_viewMode != kTownMode) {
        ShowViewControls(false);
        // Place and player are stored before the counters are updated and the controls shown, so
        // both steps find the new values.
        m_shownPlace = town;
        m_shownPlayer = player;
        UpdateTownCounters();
        m_viewMode = kTownMode;
        ShowViewControls(true);
    } else {
        // Within town mode only what changed is renewed. The title is invalidated once with the
        // old town stored and once with the new, and -1, which no real count equals, replaces the
        // shown figures before the update.
        if (town != m_shownPlace) {
            InvalidatePlaceTitle();
            m_shownPopulation = -1;
            m_shownBuildings = -1;
            m_shownPlace = town;
            UpdateTownCounters();
            InvalidatePlaceTitle();
        }
        if (player != m_shownPlayer) {
            InvalidatePlaceTitle();
            m_shownPopulation = -1;
            m_shownBuildings = -1;
            m_shownPlayer = player;
            UpdateTownCounters();
            InvalidatePlaceTitle();
        }
    }
    m_nachrichtenBtn.SetEnabled(true);
    m_shipListBtn.SetEnabled(true);
    m_seeTownBtn.SetEnabled(true);
    m_townQuitBtn.SetEnabled(true);
    m_vorlaufBtn.SetEnabled(g_GameSettings.m_gameType != GameSettings::kLanHost);
    m_bauBtn.SetEnabled(OffersBuilding(town));
    // When town mode was already on, ShowViewControls was not called, so these two are made
    // visible here for both paths.
    m_citizensBtn.SetVisible(true);
    m_ownBuildingsBtn.SetVisible(true);
}

void CGameScreen::ShowBattleView(uint32_t place) {
    if (m_viewMode == kBattleMode)
        return;
    ShowViewControls(false);
    m_viewMode = kBattleMode;
    ShowViewControls(true);
    for (CViperButton* button :
         {&m_seeTownBtn, &m_bauBtn, &m_vorlaufBtn, &m_townQuitBtn, &m_shipListBtn, &m_nachrichtenBtn})
        button->SetEnabled(false);
    m_shownPlace = uint16_t(place);
    // ShowViewControls invalidated the title while the old place was still stored, so it is done
    // again for the new one.
    InvalidatePlaceTitle();
}

void CGameScreen::NextShipInPort() { CycleSelection(int(CycleKind::ShipInPort)); }
void CGameScreen::NextShipAtSea() { CycleSelection(int(CycleKind::ShipAtSea)); }
void CGameScreen::NextConvoyInPort() { CycleSelection(int(CycleKind::ConvoyInPort)); }
void CGameScreen::NextConvoyAtSea() { CycleSelection(int(CycleKind::ConvoyAtSea)); }

void CGameScreen::CycleSelection(int kindIndex) {
    // The fleet's four counts are in the order of the kinds.
    const CycleKind kind = static_cast<CycleKind>(kindIndex);
    // The index is checked before it reaches the count array. A kind with a count of 0 leaves the
    // selection, the chart and an open parchment alone.
    if (!g_ShipMenu || kindIndex < 0 || kindIndex > 3 || g_Fleet.m_localCounts[kindIndex] == 0)
        return;
    // The ship selected now, when exactly one is.
    const uint16_t* ships = nullptr;
    // Stays kNone16 when no ship or several are selected, so the search is then given no current
    // ship.
    uint16_t selected = kNone16;
    if (g_ShipMenu->GetSelectedShips(&ships, nullptr, false) == 1 && ships)
        selected = ships[0];
    const uint16_t next = NextCycleShip(kind, LocalPlayer(), selected);
    const CShip* ship = SelectedShipRecord(next);
    if (!ship)
        return;
    // The whole part of a position is in its upper 16 bits: 0x00123456 shifted by 16 gives 0x12,
    // so the chart centres on 18.
    if (g_NavMap)
        g_NavMap->CenterOn(ship->m_x >> 16, ship->m_y >> 16);
    const bool convoy = kind == CycleKind::ConvoyInPort || kind == CycleKind::ConvoyAtSea;
    ShipSelection selection{{next}, convoy ? SEL_CONVOY : SEL_SINGLE};
    g_ShipMenu->SetSelection(&selection);
    if (CParchmentBase::IsAnyOpen())
        CParchmentBase::CloseTop();
}

void CGameScreen::OpenShipList() {
    if (!g_ShipList || g_ShipList->IsVisible())
        return;
    // Closed before the list opens, so that CloseTop meets the parchment that was already there.
    if (CParchmentBase::IsAnyOpen())
        CParchmentBase::CloseTop();
    ShipListQuery query;
    query.mode = kShipListTraderShips;
    query.traderOrCount = LocalPlayer();
    g_ShipList->Open(std::move(query));
}
