// The game screen's layout for the three logical screen widths: the frame round the play area,
// the main area, the right-hand map and its edges, the side-menu anchor, the chat line and the
// top bar's buttons.
#include "2DLib/GameWindow.h"
#include "2DLib/MenuBase.h"
#include "dialogs/ChatEntryLine.h"
#include "gamescreen/AccelMapScreen.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameTutorial.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"

namespace {

constexpr const char* kAccelMapFile = "./scripts/accelMap.ini";
// The chat line's height at the foot of the main area.
constexpr int32_t kChatLineHeight = 18;
// The citizens button's x at the widths 800, 1024 and 1280.
constexpr int32_t kCitizensX800 = 0;
constexpr int32_t kCitizensX1024 = 30;
constexpr int32_t kCitizensX1280 = 14;

}  // namespace

void CGameScreen::Place(CDrawable& child, int32_t x, int32_t y) {
    child.SetLayoutPos(x, y);
    Point3 position;
    child.GetPosition(&position);
    child.SetPosition(x, y, position.z);
}

C2DAnimation* CGameScreen::TopLeftPart() {
    switch (g_ScreenWidth) {
    case 1280: return &m_topLeft1280Anim;
    case 1024: return &m_topLeft1024Anim;
    case 800: return &m_topLeft800Anim;
    default: return nullptr;
    }
}

int32_t CGameScreen::TopLeftWidth() const {
    const C2DAnimation* part = const_cast<CGameScreen*>(this)->TopLeftPart();
    return part ? part->GetWidth() : 0;
}

void CGameScreen::LayoutForResolution() {
    for (CDrawable* part : std::initializer_list<CDrawable*>{
             &m_topLeft800Anim, &m_topLeft1024Anim, &m_topLeft1280Anim, &m_bottomRight1024Anim,
             &m_bottomRight1280Anim, &m_horizontalBarAnim, &m_verticalBarAnim, &m_topRightAnim})
        RemoveChild(part);
    if (g_AccelMapScreen)
        g_AccelMapScreen->Release();

    // The frame of the width; only the three display modes' widths have one.
    C2DAnimation* topLeft = TopLeftPart();
    C2DAnimation* bottomRight = g_ScreenWidth == 1280   ? &m_bottomRight1280Anim
                                : g_ScreenWidth == 1024 ? &m_bottomRight1024Anim
                                                        : nullptr;
    const int32_t accelIndex = g_ScreenWidth == 1280 ? 2 : g_ScreenWidth == 1024 ? 1 : 0;
    if (topLeft) {
        const int32_t w = topLeft->GetWidth();
        Place(m_topRightAnim, w, 0);
        Place(m_verticalBarAnim, w, m_topRightAnim.GetHeight());
        Place(m_horizontalBarAnim, m_verticalBarAnim.GetWidth() + w, m_horizontalBarAnim.GetLayoutY());
        InsertChildAt(0, topLeft, {});
        if (bottomRight)
            InsertChildAt(0, bottomRight, {});
        if (g_AccelMapScreen) {
            g_AccelMapScreen->LoadFromIni(kAccelMapFile, accelIndex);
            g_AccelMapScreen->SetVisible(false);
        }
        // The frame lies beneath every other child.
        InsertChildAt(0, &m_horizontalBarAnim, {});
        InsertChildAt(0, &m_verticalBarAnim, {});
        InsertChildAt(0, &m_topRightAnim, {});
    }

    // The main area: left of the vertical bar, below the top bar.
    const int32_t barX = m_verticalBarAnim.GetLayoutX();
    const int32_t mainHeight = g_ScreenHeight - m_topLeft800Anim.GetHeight();
    if (g_TownView) {
        g_TownView->SetSize(barX, mainHeight, 0);
        g_TownView->ScrollToOrigin();
        g_TownView->InvalidateView(true);
    }
    if (g_NavMap) {
        g_NavMap->SetSize(barX, mainHeight, 0);
        g_NavMap->Recenter();
    }

    // The right-hand map and its four edges.
    const int32_t rightX = barX + m_verticalBarAnim.GetWidth();
    const int32_t belowTopRight = m_topRightAnim.GetHeight();
    if (g_TownMap)
        Place(*g_TownMap, rightX, belowTopRight);
    Place(m_leftEdgeAnim, rightX, m_topEdgeAnim.GetHeight() + belowTopRight);
    Place(m_topEdgeAnim, m_leftEdgeAnim.GetLayoutX(), belowTopRight);
    Place(m_rightEdgeAnim, m_topEdgeAnim.GetLayoutX() - m_rightEdgeAnim.GetWidth() + m_topEdgeAnim.GetWidth(),
          m_topEdgeAnim.GetLayoutY() + m_topEdgeAnim.GetHeight());
    Place(m_bottomEdgeAnim, m_topEdgeAnim.GetLayoutX(),
          m_leftEdgeAnim.GetLayoutY() + m_leftEdgeAnim.GetHeight());
    if (g_SeaMap)
        Place(*g_SeaMap, m_leftEdgeAnim.GetLayoutX(), m_topEdgeAnim.GetLayoutY());

    // The side menus hang below the bottom row of buttons.
    CMenuBase::SetAnchor(m_horizontalBarAnim.GetLayoutX(),
                         m_horizontalBarAnim.GetLayoutY() + m_horizontalBarAnim.GetHeight(),
                         m_sideMenuRect.bottom);

    if (m_chatLine) {
        m_chatLine->SetSize(barX, kChatLineHeight, 0);
        m_chatLine->SetPosition(0, g_ScreenHeight - kChatLineHeight, 0);
    }

    // The tutorial's box follows the new width; its speech goes on.
    if (g_TutorialOverlay)
        g_TutorialOverlay->ShowWindow(false);

    SetSize(g_ScreenWidth, g_ScreenHeight, 0);
    LayoutTopBar();
}

void CGameScreen::LayoutTopBar() {
    const C2DAnimation* topLeft = TopLeftPart();
    const int32_t w = topLeft ? topLeft->GetWidth() : 0;

    // The four cycling buttons spread over the top-left part.
    const int32_t gap = w / 6;
    const int32_t shipsInPort = m_schiffeAnkerBtn.GetWidth();
    const int32_t shipsAtSea = m_schiffeSeeBtn.GetWidth();
    const int32_t convoysInPort = m_konvoiAnkerBtn.GetWidth();
    const int32_t spacing =
        (w - 2 * gap - shipsInPort - shipsAtSea - convoysInPort - m_konvoiSeeBtn.GetWidth()) / 3;
    Place(m_schiffeAnkerBtn, gap, 0);
    Place(m_schiffeSeeBtn, shipsInPort + spacing + gap, 0);
    Place(m_konvoiAnkerBtn, shipsInPort + shipsAtSea + gap + 2 * spacing, 0);
    Place(m_konvoiSeeBtn, shipsInPort + shipsAtSea + convoysInPort + gap + 3 * spacing, 0);

    // Money and date on the top right part, the view toggle on the vertical bar.
    if (m_moneyBtn)
        Place(*m_moneyBtn, m_topRightAnim.GetLayoutX(), m_topRightAnim.GetLayoutY());
    if (m_dateBtn)
        Place(*m_dateBtn, m_topRightAnim.GetLayoutX(), m_topRightAnim.GetLayoutY());
    Place(m_seeTownBtn, m_verticalBarAnim.GetLayoutX(), m_verticalBarAnim.GetLayoutY());

    Place(m_ownBuildingsBtn, w, 0);
    const int32_t citizensX = g_ScreenWidth == 1280   ? kCitizensX1280
                              : g_ScreenWidth == 1024 ? kCitizensX1024
                                                      : kCitizensX800;
    Place(m_citizensBtn, citizensX, 0);

    // The bottom row on the horizontal bar, evenly spaced.
    const int32_t barWidth = m_horizontalBarAnim.GetWidth();
    const int32_t gap2 =
        (barWidth - m_bauBtn.GetWidth() - m_vorlaufBtn.GetWidth() - m_nachrichtenBtn.GetWidth() -
         m_optionenBtn.GetWidth() - m_townQuitBtn.GetWidth() - m_shipListBtn.GetWidth()) /
        7;
    const int32_t y = m_horizontalBarAnim.GetLayoutY();
    int32_t x = m_horizontalBarAnim.GetLayoutX() + gap2;
    Place(m_shipListBtn, x, y);
    x += m_shipListBtn.GetWidth() + gap2;
    Place(m_vorlaufBtn, x, y);
    Place(m_nSpielerBtn, x, y);
    x += m_vorlaufBtn.GetWidth() + gap2;
    Place(m_nachrichtenBtn, x, y);
    Place(m_newsAnim, x, y);
    x += m_nachrichtenBtn.GetWidth() + gap2;
    Place(m_bauBtn, x, y);
    x += m_bauBtn.GetWidth() + gap2;
    Place(m_townQuitBtn, x, y);
    x += m_townQuitBtn.GetWidth() + gap2;
    Place(m_optionenBtn, x, y);
}
