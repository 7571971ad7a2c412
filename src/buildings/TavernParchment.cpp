#include "buildings/TavernParchment.h"
#include "buildings/TavernParchmentShared.h"

#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/MenuBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "common/Goods.h"
#include "common/Random.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "gamescreen/AnimationPanel.h"
#include "gamescreen/BuildingAnimations.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <algorithm>
#include <cstdio>

using namespace infopage;
using namespace tavern;

CTavernParchment::CTavernParchment() : CBuildingWindow("CTavernParchment"), m_remainderBox("CViperTextBox") {
    for (CViperButton* button :
         {&m_closeButton, &m_actionButton, &m_prevShip, &m_nextShip, &m_minus, &m_plus})
        button->SetVisible(false);
    m_amountBox.SetVisible(false);
    m_remainderBox.SetVisible(false);
}

CTavernParchment::~CTavernParchment() = default;

std::string CTavernParchment::GetClassName() const { return "CTavernParchment"; }

bool CTavernParchment::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    if (!file)
        return true;
    if (!m_listLoaded)
        m_listLoaded = g_TextureRegistry.LoadList(file, kBuildingWindowList);
    m_listFile = file;
    const char* key = "Kneipeparchment";
    std::sscanf(ReadLayoutString(key, "Bestaet2DPos", "164 470 0", file).c_str(), "%d %d %d",
                &m_actionOffset[0], &m_actionOffset[1], &m_actionOffset[2]);
    std::sscanf(ReadLayoutString(key, "Quantity2DPos", "100 300 0", file).c_str(), "%d %d %d",
                &m_quantityOffset[0], &m_quantityOffset[1], &m_quantityOffset[2]);
    m_cargoIcon = g_IniCache.GetInt(key, "WarenID", 0, file);
    m_crewIcon = g_IniCache.GetInt(key, "CrewID", 0, file);
    m_heartIcon = g_IniCache.GetInt(key, "HerzID", 0, file);
    m_skillIcon = g_IniCache.GetInt(key, "KapEigenID", 0, file);
    m_captainIcon = g_IniCache.GetInt(key, "KapitaenID", 0, file);
    m_chartId = g_IniCache.GetInt(key, "ChartID", 0, file);

    m_amountBox.LoadFromIni(file, kBoxSection);
    m_amountBox.BindValue(&m_amountValue);
    m_amountBox.SetFont(0);
    m_amountBox.SetMinimum(0);
    m_amountBox.SetMaximum(0);
    m_amountBox.SetVisible(false);
    m_remainderBox.LoadFromIni(file, kBoxSection);
    m_remainderBox.BindValue(&m_remainderValue);
    m_remainderBox.SetFont(0);
    m_remainderBox.SetVisible(false);
    m_chart.LoadFromIni(file, static_cast<uint32_t>(m_chartId));
    m_informerAnimation.LoadFromIni(file, kInformerAnim);
    m_captainAnimation.LoadFromIni(file, kCaptainAnim);
    m_rivalScroll.GetScrollbar().LoadFromIni(kParchmentIni, kRivalScrollSection);
    m_rivalScroll.GetScrollbar().SetVisible(false);
    return true;
}

// ---- controls ----

void CTavernParchment::CopyControls() {
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    g_SharedButtons[kActionTemplate].CopyTo(&m_actionButton);
    m_actionButton.SetTextColours(m_actionButton.GetTextColour(), m_actionButton.GetHighlightColour(),
                                  kDisabledCaption);
    m_actionButton.SetText("Talk to burglar");
    g_SharedButtons[kSelectorTemplate].CopyTo(&m_prevShip);
    g_SharedButtons[kSelectorTemplate].CopyTo(&m_nextShip);
    m_prevShip.SetText("-");
    m_nextShip.SetText("+");
    g_SharedButtons[kArrowTemplate].CopyTo(&m_minus);
    g_SharedButtons[kArrowTemplate].CopyTo(&m_plus);
    m_minus.SetText("<");
    m_plus.SetText(">");
    m_minus.SetType(kButtonPermanent);
    m_plus.SetType(kButtonPermanent);
    for (int k = 0; k < 4; ++k) {
        g_SharedButtons[kWeaponTemplate].CopyTo(&m_buy[k]);
        g_SharedButtons[kWeaponTemplate].CopyTo(&m_sell[k]);
        m_buy[k].SetType(kButtonPermanent);
        m_sell[k].SetType(kButtonPermanent);
    }
    const char* captions[3] = {"1", "5", "Max"};
    for (int q = 0; q < 3; ++q) {
        g_SharedButtons[q < 2 ? kArrowTemplate : kWeaponTemplate].CopyTo(&m_quantity[q]);
        m_quantity[q].SetText(captions[q]);
        m_quantity[q].SetCheckText(captions[q]);
        m_quantity[q].SetType(kButtonCheck);
    }
}

void CTavernParchment::PlaceControls() {
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;
    m_closeButton.SetPosition(x + w - m_closeButton.GetWidth() - 3, y + h - m_closeButton.GetHeight() - 3,
                              kDepth + 1);
    m_actionButton.SetPosition(x + m_actionOffset[0], y + m_actionOffset[1], kDepth + 1 + m_actionOffset[2]);
    m_prevShip.SetPosition(x + 100, y + m_selectorY, kDepth + 1);
    m_nextShip.SetPosition(x + w - 100, y + m_selectorY, kDepth + 1);
    m_minus.SetPosition(x + w / 2 - m_minus.GetWidth(), y + 290, kDepth + 1);
    m_plus.SetPosition(x + w / 2 + 10, y + 290, kDepth + 1);
    m_remainderBox.SetPosition(x + w / 2 - m_minus.GetWidth() - 10 - m_remainderBox.GetWidth(), y + 290,
                               kDepth + 1);
    m_amountBox.SetPosition(x + w / 2 + 10 + m_plus.GetWidth() + 10, y + 290, kDepth + 1);
    // The weapons table's rows carry the buy and sell buttons; the quantity buttons in a row.
    m_chart.SetPosition(x + 30, y + 350);
    const int32_t rowStep = m_chart.GetRowHeight() + m_chart.GetRowSpacing();
    const int32_t buyX = x + 30 + m_chart.GetColumnWidth(0) + m_chart.GetColumnSpacing(0) +
                         m_chart.GetColumnWidth(1) + m_chart.GetColumnSpacing(1) + 20;
    const int32_t sellX = buyX + m_chart.GetColumnWidth(2) + m_chart.GetColumnSpacing(2);
    for (int k = 0; k < 4; ++k) {
        m_buy[k].SetPosition(buyX, y + 350 + (k + 1) * rowStep, kDepth + 1);
        m_sell[k].SetPosition(sellX, y + 350 + (k + 1) * rowStep, kDepth + 1);
    }
    int32_t qx = x + m_quantityOffset[0];
    for (CViperButton& button : m_quantity) {
        button.SetPosition(qx, y + m_quantityOffset[1], kDepth + 1 + m_quantityOffset[2]);
        qx += button.GetWidth() + 2;
    }
}

void CTavernParchment::AddControls() {
    if (m_controlsAdded)
        return;
    AddToTopScreen(&m_closeButton);
    AddToTopScreen(&m_actionButton);
    AddToTopScreen(&m_prevShip);
    AddToTopScreen(&m_nextShip);
    AddToTopScreen(&m_minus);
    AddToTopScreen(&m_plus);
    AddToTopScreen(&m_amountBox);
    AddToTopScreen(&m_remainderBox);
    for (int k = 0; k < 4; ++k) {
        AddToTopScreen(&m_buy[k]);
        AddToTopScreen(&m_sell[k]);
    }
    for (CViperButton& button : m_quantity)
        AddToTopScreen(&button);
    m_controlsAdded = true;
}

void CTavernParchment::RemoveControls() {
    RemoveFromTopScreen(&m_closeButton);
    RemoveFromTopScreen(&m_actionButton);
    RemoveFromTopScreen(&m_prevShip);
    RemoveFromTopScreen(&m_nextShip);
    RemoveFromTopScreen(&m_minus);
    RemoveFromTopScreen(&m_plus);
    RemoveFromTopScreen(&m_amountBox);
    RemoveFromTopScreen(&m_remainderBox);
    for (int k = 0; k < 4; ++k) {
        RemoveFromTopScreen(&m_buy[k]);
        RemoveFromTopScreen(&m_sell[k]);
    }
    for (CViperButton& button : m_quantity)
        RemoveFromTopScreen(&button);
    m_controlsAdded = false;
}

void CTavernParchment::HideAllControls() {
    m_actionButton.SetVisible(false);
    m_minus.SetVisible(false);
    m_plus.SetVisible(false);
    m_amountBox.SetVisible(false);
    m_remainderBox.SetVisible(false);
    ShowSelector(false);
    for (int k = 0; k < 4; ++k) {
        m_buy[k].SetVisible(false);
        m_sell[k].SetVisible(false);
    }
    for (CViperButton& button : m_quantity)
        button.SetVisible(false);
    m_rivalScroll.GetScrollbar().SetVisible(false);
}

void CTavernParchment::Changed() { g_ScreenList.AddDirtyRect(ScreenRect()); }

void CTavernParchment::ChangedBand(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    g_ScreenList.AddDirtyRect({left, top, right, bottom});
}

void CTavernParchment::ShowSelector(bool shown) {
    m_prevShip.SetVisible(shown);
    m_nextShip.SetVisible(shown);
}

// ---- opening and closing ----

void CTavernParchment::Open() {
    AddToTopScreen(this);
    Point3 viewPos{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewPos);
        townView->GetSize(&view);
    }
    SetPosition(viewPos.x + (view.x - m_size.x) / 2, viewPos.y + (view.y - m_size.y) / 2, kDepth);
    CParchmentBase::Open();
    CopyControls();
    m_selectorY = 380;
    PlaceControls();
    AddControls();
    m_closeButton.SetVisible(true);
    HideAllControls();
    SetVisible(true);
    const uint8_t town = ShownTown();
    m_town = town < kTownCount ? town : 0;
    m_selectedShip = g_Fleet.GetShipCapacity();
    m_amountBox.SetValue(0);
    m_wanted = 0;

    // The visit's values: fixed until the window opens again.
    m_fraction = UiFraction();
    m_followers = static_cast<int32_t>(m_fraction * 10.0f + 10.5f);
    m_tavernCaptain = g_Towns[m_town].FindTavernCaptain(LocalPlayer());
    m_informer = g_Towns[m_town].BuildTavernInfoText();
    // Weapons: no holdings yet, the prices read once, quantity "1".
    std::fill(std::begin(m_holdings), std::end(m_holdings), 0);
    g_Towns[m_town].GetHandWeaponPrices(0, m_dealerStock, m_payPrice, m_askPrice, m_holdings);
    m_quantityMode = 0;
    for (int q = 0; q < 3; ++q)
        m_quantity[q].SetChecked(q == 0);
    for (int k = 0; k < 4; ++k) {
        m_buy[k].SetText(Format("%i", m_askPrice[k]));
        m_sell[k].SetText(Format("%i", m_payPrice[k]));
    }
    BuildRivals();
    PlaceRivalScroll();
    m_hoverRow = m_selectedRow = -1;
    m_offerChoice = static_cast<int32_t>(UiFraction() * 3.0f);
    m_offer = g_Towns[m_town].GetSurplusOffer();
    m_greeting = static_cast<uint8_t>(UiFraction() * 3.0f);

    m_page = PAGE_NONE;
    m_informerAnimation.SetPosition(m_position.x + m_size.x / 2 + 65, m_position.y + 65, kDepth + 1);
    m_captainAnimation.SetPosition(m_position.x + m_size.x / 2 + 61, m_position.y + 117, kDepth + 1);
    Changed();
}

void CTavernParchment::Close() {
    if (IsOpen())
        CParchmentBase::Close();
    RemoveFromTopScreen(this);
    RemoveControls();
    for (CViperButton* button :
         {&m_closeButton, &m_actionButton, &m_prevShip, &m_nextShip, &m_minus, &m_plus})
        button->WasClicked();
    for (int k = 0; k < 4; ++k) {
        m_buy[k].WasClicked();
        m_sell[k].WasClicked();
    }
    for (CViperButton& button : m_quantity)
        button.WasClicked();
    if (m_amountBox.IsActive())
        m_amountBox.Deactivate();
    m_informerAnimation.SetRunning(false, false);
    m_captainAnimation.SetRunning(false, false);
    SetVisible(false);
    m_page = PAGE_NONE;
    m_ships.clear();
    m_rivalScroll.GetScrollbar().SetVisible(false);
    m_rivalScroll.GetScrollbar().RemoveFromScreen();
    m_rivalScroll.Reset();
    m_rivals.clear();
    m_rivalPrices.clear();
    m_offer.reset();
    if (CBuildingAnimations* animations = Animations())
        animations->Free();
    if (g_TavernPage) {
        const int32_t state = g_TavernPage->GetMenuState();
        if (state == kMenuOpening || state == kMenuOpen)
            CMenuBase::SwitchTo(nullptr, 0);
    }
}

void CTavernParchment::ReleaseControls() {
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kBuildingWindowList);
    m_listLoaded = false;
    for (CViperButton* button :
         {&m_closeButton, &m_actionButton, &m_prevShip, &m_nextShip, &m_minus, &m_plus})
        button->Reset();
    m_amountBox.Reset();
    m_informerAnimation.SetRunning(false, false);
    m_captainAnimation.SetRunning(false, false);
    m_ships.clear();
    m_ships.shrink_to_fit();
    m_rivalScroll.GetScrollbar().SetVisible(false);
    m_rivalScroll.GetScrollbar().RemoveFromScreen();
    m_rivalScroll.Reset();
    if (CBuildingAnimations* animations = Animations())
        animations->Free();
}

void CTavernParchment::ExcludeFromClip() {
    if (!IsVisible())
        return;
    const DodRect rect = ScreenRect();
    dod_SubClipRect_4i(rect.left, rect.top, rect.right, rect.bottom);
}

void CTavernParchment::InvalidateRect(const DodRect& rect) { g_ScreenList.AddDirtyRect(rect); }

// ---- pages ----

void CTavernParchment::SelectPerson(int person) { SetPage(person >= 0 && person <= 8 ? person : PAGE_NONE); }

void CTavernParchment::SetPage(int32_t page) {
    m_page = IsPage(page) ? page : PAGE_NONE;
    m_selectedShip = g_Fleet.GetShipCapacity();
    m_closeButton.SetVisible(true);
    HideAllControls();
    if (m_page >= 0 && kPages[m_page].caption)
        m_actionButton.SetText(kPages[m_page].caption);
    m_actionButton.SetEnabled(true);
    m_selectorY = 380;
    PlaceControls();
    m_ships.clear();
    m_shipsKnown = false;
    m_expired = false;
    m_tooLate = false;
    m_shownCrew = -1;
    m_shownRemainder = -1;

    if (m_page >= 0 && m_page <= 8 && g_AnimationPanel) {
        // The page picture's place in the window, which the panel leaves undrawn.
        const CPackedTexture* picture = Texture(kPages[m_page].picture);
        const int32_t pw = picture ? TexWidth(picture) : 0, ph = picture ? TexHeight(picture) : 0;
        const int32_t left = (m_size.x - pw) / 2;
        g_AnimationPanel->m_hole = {left, 55, left + pw, 55 + ph};
    }
    switch (m_page) {
    case PAGE_SAILORS:
        RebuildShips(kShipsInPort);
        m_nextIdleTime = FrameClock::Now() + kSailorIdleMs;
        break;
    case PAGE_CAPTAIN:
        RebuildShips(kShipsWithoutCaptain);
        m_tavernCaptain = g_Towns[m_town].FindTavernCaptain(LocalPlayer());
        break;
    case PAGE_INFORMER:
        m_actionButton.SetVisible(true);
        m_informer = g_Towns[m_town].BuildTavernInfoText();
        break;
    case PAGE_TRAVELLER:
        m_travellerDeadline = g_Towns[m_town].m_tavern.travellerDeadline;
        RebuildShips(kShipsInPort);
        break;
    case PAGE_PIRATE: RebuildShips(kShipsForPirates); break;
    case PAGE_WEAPONS:
        m_selectorY = 300;
        PlaceControls();
        for (int k = 0; k < 4; ++k) {
            m_buy[k].SetVisible(true);
            m_sell[k].SetVisible(true);
        }
        for (CViperButton& button : m_quantity)
            button.SetVisible(true);
        m_officeChosen = false;
        RebuildShips(kShipsForWeapons);
        break;
    case PAGE_BURGLAR:
        m_actionButton.SetVisible(true);
        m_hoverRow = m_selectedRow = -1;
        // Shows the bar again for more rivals than fit.
        m_rivalScroll.SetRowCount(static_cast<int32_t>(m_rivals.size()));
        break;
    case PAGE_SURPLUS:
        m_actionButton.SetVisible(true);
        if (!m_offer)
            m_offer = g_Towns[m_town].GetSurplusOffer();
        m_offerAmount = m_offer ? m_offer->amount * GoodUnitSize(m_offer->good) : 0;
        m_accepted = false;
        m_officeChosen = false;
        m_ships = ListShipsWithRoom(m_offerAmount);
        m_shipsKnown = true;
        if (!m_ships.empty())
            m_selectedShip = m_ships.front();
        break;
    case PAGE_SUPPLY: {
        m_actionButton.SetVisible(true);
        m_minus.SetVisible(true);
        m_plus.SetVisible(true);
        m_amountBox.SetVisible(true);
        m_remainderBox.SetVisible(true);
        uint8_t payload[kDeliveryPayloadSize] = {};
        g_Towns[m_town].GetTavernEventInfo(payload, m_supplyEvent);
        std::copy(payload, payload + kDeliveryPayloadSize, m_supply);
        m_amountBox.SetValue(0);
        // The supply boxes sit lower, centred at three quarters of the window.
        // 40 pixels right of the middle, so that "Good" and the good's name keep clear of them.
        const int32_t by = m_position.y + 3 * m_size.y / 4, mx = m_position.x + m_size.x / 2 + 40;
        m_minus.SetPosition(mx - m_minus.GetWidth(), by, kDepth + 1);
        m_plus.SetPosition(mx + 10, by, kDepth + 1);
        m_remainderBox.SetPosition(m_minus.GetX() - 10 - m_remainderBox.GetWidth(), by, kDepth + 1);
        m_amountBox.SetPosition(m_plus.GetX() + m_plus.GetWidth() + 10, by, kDepth + 1);
        break;
    }
    default: break;
    }
    // The page's entry animation, unless it or its loop already plays.
    if (CBuildingAnimations* animations = Animations(); animations && m_page >= 0) {
        const AnimPair pair = m_page == PAGE_SAILORS ? AnimPair{0, 1} : BuildingAnimationOf(m_page);
        const int32_t current = animations->GetCurrentAnimation();
        if (current != pair.entry && current != pair.loop)
            animations->Start(pair.entry, this);
    }
    Changed();
}

std::string CTavernParchment::Banner() const {
    if (!IsPage(m_page))
        return "";
    if (kPages[m_page].banner)
        return kPages[m_page].banner;
    // The informer's and the merchant's pages name the guest.
    std::string line = "Conversation with...";
    if (m_page == PAGE_INFORMER || m_page == PAGE_INFORMER_ANSWER) {
        line += " ";
        line += g_NameGenerator.GetFirstName(static_cast<uint8_t>(m_informer.firstName));
        line += " ";
        line += g_NameGenerator.GetFamilyName(static_cast<uint8_t>(m_informer.familyName));
    }
    return line;
}

void CTavernParchment::PostCommand(const GameCommand& cmd) const {
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

const CShip* CTavernParchment::SelectedShip() const {
    if (m_selectedShip < 0 || m_selectedShip >= g_Fleet.GetShipCapacity())
        return nullptr;
    const CShip* ship = g_Fleet.GetShip(static_cast<uint32_t>(m_selectedShip));
    return ship && ship->m_owner == LocalPlayer() ? ship : nullptr;
}

bool CTavernParchment::GuestGone(bool present) {
    if (present)
        return false;
    if (g_TavernPage)
        g_TavernPage->ClearSelection();
    PageLinks().panel->OpenCentered();
    SetPage(PAGE_NONE);
    Changed();
    return true;
}

void CTavernParchment::Confirmed(int32_t resultPage) {
    const int32_t ship = m_selectedShip;
    SetPage(PAGE_NONE);
    m_page = resultPage;
    m_selectedShip = ship;
    HideAllControls();
    if (g_TavernPage)
        g_TavernPage->ReleaseContact();
    Changed();
}

// ---- the ship selector ----

void CTavernParchment::RebuildShips(int kind) {
    const bool wasEmpty = m_ships.empty();
    const size_t before = m_ships.size();
    std::vector<uint16_t> ships;
    if (IsTraderOwner(LocalPlayer()))
        ships = g_Fleet.ListTraderShipsInTown(LocalTrader(), static_cast<uint8_t>(m_town), kind, 0);
    // Indexes read back from the fleet's list are checked against its pool.
    std::erase_if(ships, [](uint16_t s) { return s >= g_Fleet.GetShipCapacity(); });
    m_ships = std::move(ships);
    if (!m_shipsKnown || m_ships.size() != before) {
        Changed();
        if ((wasEmpty || !m_shipsKnown) && !m_ships.empty())
            m_selectedShip = m_ships.front();
    }
    m_shipsKnown = true;
}

void CTavernParchment::RunShipSelector() {
    if (m_ships.empty()) {
        if (m_prevShip.IsVisible())
            Changed();
        ShowSelector(false);
        m_actionButton.SetVisible(false);
        return;
    }
    if (!m_prevShip.IsVisible())
        Changed();
    ShowSelector(true);
    const bool several = m_ships.size() > 1;
    m_prevShip.SetEnabled(several);
    m_nextShip.SetEnabled(several);
    const auto found = std::find(m_ships.begin(), m_ships.end(), static_cast<uint16_t>(m_selectedShip));
    const bool known = found != m_ships.end();
    const bool prev = m_prevShip.WasClicked(), next = m_nextShip.WasClicked();
    if (prev) {
        m_selectedShip = !known || found == m_ships.begin() ? m_ships.back() : *(found - 1);
    } else if (next) {
        m_selectedShip = !known || found + 1 == m_ships.end() ? m_ships.front() : *(found + 1);
    }
    if (prev || next) {
        const int32_t sy = m_position.y + m_selectorY;
        ChangedBand(m_position.x + 100, sy - 20, m_position.x + m_size.x - 100, sy + 60);
    }
}

// ---- per tick ----

void CTavernParchment::Tick() {
    CDrawable::Tick();
    switch (m_page) {
    case PAGE_SAILORS: TickSailors(); break;
    case PAGE_CAPTAIN: TickCaptain(); break;
    case PAGE_INFORMER: TickInformer(); break;
    case PAGE_TRAVELLER: TickTraveller(); break;
    case PAGE_PIRATE: TickPirate(); break;
    case PAGE_BURGLAR: TickBurglar(); break;
    case PAGE_WEAPONS: TickWeapons(); break;
    case PAGE_SURPLUS: TickSurplus(); break;
    case PAGE_SUPPLY: TickSupply(); break;
    default: break;
    }
    if (g_GameSettings.m_detailLevel != 0 && m_page >= 0) {
        RequestBuildingAnimation();
        if ((m_page == PAGE_CAPTAIN || m_page == PAGE_CAPTAIN_HIRED) && !m_captainAnimation.IsRunning())
            m_captainAnimation.SetRunning(true, true);
        if ((m_page == PAGE_INFORMER || m_page == PAGE_INFORMER_ANSWER) && !m_informerAnimation.IsRunning())
            m_informerAnimation.SetRunning(true, true);
    }
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    for (C2DAnimation* animation : {&m_informerAnimation, &m_captainAnimation})
        if (animation->IsRunning())
            g_ScreenList.AddDirtyRect({animation->GetX(), animation->GetY(),
                                       animation->GetX() + animation->GetWidth(),
                                       animation->GetY() + animation->GetHeight()});
}

void CTavernParchment::RequestBuildingAnimation() const {
    CBuildingAnimations* animations = Animations();
    if (!animations)
        return;
    const int32_t current = animations->GetCurrentAnimation();
    const bool lastFrame = animations->GetFrames(current) == 0;  // the player keeps no frame index
    if (m_page == PAGE_SAILORS) {
        if (current == 0 && !lastFrame)
            animations->Advance(0, 0, 0);
        else if (current != 10 && current != 1)
            animations->Start(1, const_cast<CTavernParchment*>(this));
        if (current == 1 && (!lastFrame || FrameClock::Now() < m_nextIdleTime)) {
            animations->Advance(1, 0, 1);
        } else if (current != 10 && current != 0) {
            animations->Start(10, const_cast<CTavernParchment*>(this));
            if (PageLinks().sound->CountPlayingSamples() == 0)
                PageLinks().sound->PlaySample(kSailorSample, 0, false, true);
        }
        if (current == 10 && !lastFrame)
            animations->Advance(10, 0, 0);
        return;
    }
    const AnimPair pair = BuildingAnimationOf(m_page);
    if (current == pair.entry && !lastFrame) {
        animations->Select(pair.entry);
        animations->Advance(pair.entry, 0, 0);
    } else if (current != pair.loop) {
        animations->Start(pair.loop, const_cast<CTavernParchment*>(this));
    }
    if (animations->GetCurrentAnimation() == pair.loop) {
        animations->Select(pair.loop);
        animations->Advance(pair.loop, 0, 1);
    }
}

void CTavernParchment::TickSailors() {
    m_wanted = std::max(0, m_amountBox.GetNumber());
    RebuildShips(kShipsInPort);
    const CTrader* trader = LocalTraderRecord();
    m_available = trader ? trader->m_townBytes[m_town] : 0;
    // A crowd is shown as a number drawn once for the visit.
    if (m_available > 50)
        m_available = static_cast<int32_t>(m_fraction * 40.0f + 10.5f);
    if (m_wanted > m_available) {
        m_amountBox.SetMaximum(m_available);
        m_amountBox.SetValue(m_available);
        m_wanted = m_available;
    }
    const CShip* ship = SelectedShip();
    const int32_t crew = ship ? ship->m_crew : 0;
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;
    if (crew != m_shownCrew) {
        m_shownCrew = crew;
        ChangedBand(x, y + h / 2 - 50, x + w, y + m_selectorY + 60);
    }
    if (m_available - m_wanted != m_shownRemainder)
        ChangedBand(x, y + h / 2 - 50, x + w, y + h / 2 + 50);
    m_minus.SetEnabled(m_wanted != 0);

    const bool ships = !m_ships.empty();
    if (ships && !m_amountBox.IsVisible())
        Changed();
    RunShipSelector();
    m_actionButton.SetVisible(ships);
    m_minus.SetVisible(ships);
    m_plus.SetVisible(ships);
    m_amountBox.SetVisible(ships);
    m_remainderBox.SetVisible(ships);

    int32_t maximum = 0;
    if (m_available > 0) {
        m_amountBox.SetEnabled(true);
        m_plus.SetEnabled(true);
        m_actionButton.SetEnabled(true);
        maximum = m_available;
        // The free room asked without touching the ship's figures.
        if (ship)
            maximum = std::min(maximum, ship->QueryCrewRoom());
        else
            maximum = 0;
    } else {
        m_minus.SetEnabled(false);
        m_plus.SetEnabled(false);
        m_amountBox.SetEnabled(false);
        m_actionButton.SetEnabled(false);
    }
    maximum = std::clamp(maximum, 0, kMaxWanted);
    m_amountBox.SetMaximum(maximum);
    if (m_wanted > maximum) {
        m_wanted = maximum;
        m_amountBox.SetValue(m_wanted);
    }
    m_plus.SetEnabled(m_wanted < maximum && m_available > 0);
    m_actionButton.SetEnabled(m_wanted != 0);

    if (m_minus.WasClicked() && m_wanted > 0)
        m_amountBox.SetValue(--m_wanted);
    if (m_plus.WasClicked() && m_wanted < maximum)
        m_amountBox.SetValue(++m_wanted);
    m_shownRemainder = m_available - m_wanted;
    m_remainderBox.SetText(Format("%i", m_shownRemainder));

    if (m_actionButton.WasClicked() && ship && m_wanted > 0) {
        GameCommand cmd;
        cmd.type = CMD_HIRE_SAILORS;
        cmd.p1 = static_cast<uint32_t>(m_selectedShip);
        cmd.p2 = static_cast<uint32_t>(m_wanted);
        PostCommand(cmd);
        Changed();
        m_amountBox.SetValue(0);
        m_wanted = 0;
    }
}

void CTavernParchment::TickCaptain() {
    const size_t before = m_ships.size();
    RebuildShips(kShipsWithoutCaptain);
    const int32_t captain = g_Towns[m_town].FindTavernCaptain(LocalPlayer());
    if (captain != m_tavernCaptain)
        Changed();
    m_tavernCaptain = captain;
    // Hired elsewhere meanwhile: no captain text, no action, nothing posted.
    if (captain >= g_Fleet.GetCaptainCapacity()) {
        m_actionButton.SetVisible(false);
        ShowSelector(false);
        m_actionButton.WasClicked();
        return;
    }
    if (m_ships.size() != before)
        Changed();
    RunShipSelector();
    m_actionButton.SetVisible(!m_ships.empty());
    if (m_actionButton.WasClicked()) {
        const CShip* ship = SelectedShip();
        if (!ship)
            return;
        GameCommand cmd;
        cmd.type = CMD_HIRE_CAPTAIN;
        cmd.p1 = static_cast<uint32_t>(captain);
        cmd.p2 = static_cast<uint32_t>(m_selectedShip);
        cmd.p3 = static_cast<uint32_t>(m_town);
        PostCommand(cmd);
        m_shipName = ship->m_name;
        m_shipType = static_cast<uint8_t>(ship->Class());
        Confirmed(PAGE_CAPTAIN_HIRED);
    }
}

void CTavernParchment::TickInformer() {
    if (GuestGone(g_Towns[m_town].m_tavern.informant < kTownCount))
        return;
    if (!m_actionButton.WasClicked())
        return;
    const CTrader* trader = LocalTraderRecord();
    m_done = trader && static_cast<int64_t>(static_cast<int32_t>(trader->m_money)) >=
                           static_cast<int64_t>(m_informer.price);
    if (m_done) {
        GameCommand cmd;
        cmd.type = m_informer.kind;
        cmd.p1 = m_informer.player;
        cmd.p2 = m_informer.subject;
        cmd.p3 = m_informer.price;
        cmd.p4 = m_informer.newsTown;
        PostCommand(cmd);
    }
    Confirmed(PAGE_INFORMER_ANSWER);
    m_informer = g_Towns[m_town].BuildTavernInfoText();
}

void CTavernParchment::TickTraveller() {
    const CTown& town = g_Towns[m_town];
    if (GuestGone(town.IsTavernSlot3Free()))
        return;
    RebuildShips(kShipsInPort);
    RunShipSelector();
    m_actionButton.SetVisible(!m_ships.empty());
    const uint32_t now = g_World.m_tick;
    if (m_actionButton.WasClicked()) {
        const CShip* ship = SelectedShip();
        if (!ship)
            return;
        m_tooLate = m_travellerDeadline - now <= kTooLateTicks;
        if (!m_tooLate) {
            GameCommand cmd;
            cmd.type = CMD_TAKE_TRAVELLER;
            cmd.p1 = static_cast<uint32_t>(m_selectedShip & 0xFFFF) |
                     static_cast<uint32_t>(town.m_tavern.travellerFare) << 16;
            cmd.p2 = m_travellerDeadline;
            cmd.p3 = static_cast<uint32_t>(m_town) | static_cast<uint32_t>(town.m_tavern.travellerDestination)
                                                         << 8;
            PostCommand(cmd);
        }
        m_shipName = ship->m_name;
        m_shipType = static_cast<uint8_t>(ship->Class());
        const bool tooLate = m_tooLate;
        Confirmed(PAGE_TRAVELLER_ANSWER);
        m_tooLate = tooLate;
        return;
    }
    if (now > m_travellerDeadline) {
        Confirmed(PAGE_TRAVELLER_ANSWER);
        m_expired = true;
    }
}

void CTavernParchment::TickPirate() {
    const uint16_t pirate = g_Towns[m_town].FindTavernCaptainFor();
    if (GuestGone(pirate < g_Fleet.GetCaptainCapacity()))
        return;
    RebuildShips(kShipsForPirates);
    RunShipSelector();
    m_actionButton.SetVisible(!m_ships.empty());
    if (!m_actionButton.WasClicked())
        return;
    const CShip* ship = SelectedShip();
    if (!ship)
        return;
    const int32_t condition = ship->m_maxHull > 0 ? ship->m_hull * 100 / ship->m_maxHull : 0;
    m_done = condition > 20;
    if (m_done) {
        GameCommand cmd;
        cmd.type = CMD_HIRE_PIRATE_CAPTAIN;
        cmd.p1 = pirate;
        cmd.p2 = static_cast<uint32_t>(m_selectedShip);
        cmd.p3 = static_cast<uint32_t>(m_followers);
        PostCommand(cmd);
    }
    m_shipName = ship->m_name;
    m_shipType = static_cast<uint8_t>(ship->Class());
    const bool done = m_done;
    Confirmed(PAGE_PIRATE_ANSWER);
    m_done = done;
}
