// The town view's frame step and its mouse handling.
#include "2DLib/GameWindow.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "common/FrameClock.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/WindowMessages.h"
#include "townview/HarbourTraffic.h"
#include "townview/LightningView.h"
#include "townview/ShownBattle.h"
#include "townview/creatures/IsoShip.h"

void CLightningView::Tick() {
    // The view clock: the sum of the frame steps.
    const uint32_t now = FrameClock::Now();
    if (m_lastTickClock != 0 && now > m_lastTickClock)
        m_viewClock += now - m_lastTickClock;
    m_lastTickClock = now;

    // 1. Building-sound channels; on town maps the state boxes and the plague fog.
    RecomputeBuildingSoundChannels();
    if (m_mapId >= 0 && m_mapId < kFirstNonTownMap) {
        UpdateStateBoxes();
        UpdateFog();
    }
    // 2. to 4.
    UpdateChurchBells();
    RebuildSiteOverlay();
    if (m_minimapRefresh)
        RebuildMinimap();
    // 5. Scrolling, the build preview's tint, a running rectangle selection.
    ScrollByKeysAndEdge();
    UpdatePreviewTint();
    UpdateRectSelection();
    // 6. Tab moves to the next of the player's own ships (the own-buildings display has its
    // button on the game screen).
    if (ConsumeKeyState(kvplat::VK_TAB))
        CenterOnNextOwnShip();
    // 7.
    ScrollBlit();
    m_prevOriginColumn = m_originColumn;
    m_prevOriginRow = m_originRow;
    // 8. and 9.
    if (m_battleDrag)
        OrderBattleShipsToMouse();
    if (m_displayOptions[kOptionRipples])
        StepRipples();
    // 10. and 11.
    SpawnOfficial();
    UpdateWalkers();
    UpdateGlitterAndFish();
    TickVisibleTiles();
    if (m_mapId >= kFirstNonTownMap)
        StepPortTowerMarkers();
    StartBuildingSounds();
    UpdateCreatures();
    UpdateSpeechBubbles();
    // 12. The harbour on town maps, the shown battle on the others.
    if (m_mapId >= 0 && m_mapId < kFirstNonTownMap) {
        if (auto* traffic = dynamic_cast<CHarbourTraffic*>(Views().harbourTraffic))
            traffic->Animate();
    } else if (shown_battle::Get()) {
        shown_battle::Frame();
    }
    AnimateHarbourOrBattle();
    CIsoShip::BobMarkers();
    CIsoShip::SyncSelection();
    // 13.
    if (m_displayOptions[kOptionSparkles])
        UpdateSparkles();
    // 14. Space opens the town trade for the player's own ship selected in the ship menu.
    if (g_ShipMenu && CMenuBase::GetActive() == static_cast<CMenuBase*>(g_ShipMenu) &&
        !CParchmentBase::IsAnyOpen() && ConsumeKeyState(kvplat::VK_SPACE)) {
        const uint16_t* ships = nullptr;
        uint8_t kind = 0;
        if (g_ShipMenu->GetSelectedShips(&ships, &kind, false) > 0 && ships &&
            g_Fleet.GetShipOwner(ships[0]) == CurrentSession().m_currentPlayer)
            OpenTownTrade();
    }
}

void CLightningView::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    m_mouse = point;
    if (CParchmentBase::IsAnyOpen())
        return;
    const bool inside = point.x >= GetX() && point.x < GetX() + GetWidth() && point.y >= GetY() &&
                        point.y < GetY() + GetHeight() && point.y < g_ScreenHeight;
    // A sea battle: the right button drags a move order over the water.
    if (shown_battle::Get()) {
        if (code == 2 && inside) {
            m_battleDrag = true;
            OrderBattleShipsToMouse();
            return;
        }
        if (m_battleDrag && (code == -2 || code == -3)) {
            m_battleDrag = false;
            OrderBattleShipsToMouse();
            return;
        }
    }
    // A building to be placed follows the mouse; the button going up builds it.
    if (m_previewTile != 0) {
        UpdatePreviewTint();
        if (code == -2)
            PostBuildCommand();
        return;
    }
    if (code == 1) {
        m_rectSelecting = true;
        StartRectSelection(point);
        return;
    }
    if (code == -2 || code == -3) {
        const bool wasSelecting = m_rectSelecting;
        m_rectSelecting = false;
        if (wasSelecting && EndRectSelection(point))
            return;
        if (inside)
            DispatchClick(point, code);
    }
}

void CLightningView::DispatchClick(const Point3& point, int32_t event) {
    uint32_t column = 0, row = 0;
    const int layer = PickCell(point.x, point.y, &column, &row);
    uint32_t figureColumn = 0, figureRow = 0;
    uint16_t figure = 0;
    // A figure standing on the tile's row or in front of it takes the click.
    if (PickObject(point.x, point.y, &figureColumn, &figureRow, &figure) && figureRow >= row)
        OnCreatureClick(figure, event);
    else
        OnBuildingClick(column, row, layer, event);
}
