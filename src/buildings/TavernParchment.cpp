#include "buildings/TavernParchment.h"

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

namespace {

constexpr int32_t kDepth = 100;
constexpr int32_t kBoxSection = 1;
constexpr int32_t kInformerAnim = 6;
constexpr int32_t kCaptainAnim = 11;
constexpr uint32_t kDisabledCaption = 0xFF808080u;
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kActionTemplate = 4;
constexpr int32_t kSelectorTemplate = 0;
constexpr int32_t kArrowTemplate = 1;
constexpr int32_t kWeaponTemplate = 2;
constexpr int32_t kCoinTexture = 16014;
constexpr uint32_t kSailorSample = 7200;
constexpr uint32_t kSailorIdleMs = 7000;
constexpr uint32_t kTicksPerYear = 93440;
constexpr uint16_t kNoCaptain = 0xFFFF;

// Ship list kinds of the fleet's query.
constexpr int kShipsInPort = 0;
constexpr int kShipsWithoutCaptain = 3;
constexpr int kShipsForPirates = 5;
constexpr int kShipsForWeapons = 8;

const char* const kShipTypes[4] = {"Snaikka", "Crayer", "Cog", "Holk"};
// One article for types 0 and 2, one for 1 and 3; both read "the".
const char* const kArticles[2] = {"the", "the"};

struct PageInfo {
    int32_t picture;
    const char* caption;  // null: the action button stays hidden
    const char* banner;   // null: "Conversation with..." and the guest's name
};
// Pages 0..16; 9 is never used.
const PageInfo kPages[17] = {
    {31011, "Hand over supplies", nullptr},
    {31011, "Accept offer", "Talk to trader"},
    {31009, "Hire sailors", "Hire sailors"},
    {31008, "Hire captain", "Hire captain"},
    {31007, "Buy information", nullptr},
    {31100, "Accept order", "Talk to traveller"},
    {31011, nullptr, "Talk to weapons dealer"},
    {31099, "Distribute order", "Talk to burglar"},
    {31010, "Hand over ship", "Talk to pirate"},
    {0, nullptr, ""},
    {31008, nullptr, "Hire captain"},
    {31010, nullptr, "Talk to pirate"},
    {31007, nullptr, nullptr},
    {31099, nullptr, "Talk to burglar"},
    {31100, nullptr, "Talk to traveller"},
    {31011, nullptr, "Talk to trader"},
    {31011, nullptr, nullptr},
};

bool IsPage(int32_t page) { return page >= 0 && page <= 16 && page != 9; }

// Entry and loop animation of the building-animation player by page (the sailors have their own).
struct AnimPair {
    int32_t entry;
    int32_t loop;
};
AnimPair BuildingAnimationOf(int32_t page) {
    switch (page) {
    case 3:
    case 10: return {11, 12};
    case 4:
    case 12: return {2, 3};
    case 5:
    case 14: return {17, 18};
    case 7:
    case 13: return {15, 16};
    case 8:
    case 11: return {4, 5};
    default: return {13, 14};
    }
}

std::string Format(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

uint16_t LocalTrader() { return static_cast<uint16_t>(LocalPlayer()); }

const CTrader* LocalTraderRecord() {
    return IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(LocalTrader()) : nullptr;
}

// A draw of the UI's generator as a fraction 0 <= r < 1.
float UiFraction() { return static_cast<float>(g_UiRandom.Next()) / 32768.0f; }

CBuildingAnimations* Animations() { return g_BuildingAnimations; }

// Width and height of a texture's first frame; 0 for none.
int32_t TexWidth(const CPackedTexture* texture) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    return texture && texture->GetFrame(0, &image, &rect) ? rect.width : 0;
}
int32_t TexHeight(const CPackedTexture* texture) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    return texture && texture->GetFrame(0, &image, &rect) ? rect.height : 0;
}

}  // namespace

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
    m_chart.SetPosition(x + 40, y + 350);
    const int32_t rowStep = m_chart.GetRowHeight() + m_chart.GetRowSpacing();
    const int32_t buyX = x + 40 + m_chart.GetColumnWidth(0) + m_chart.GetColumnSpacing(0) +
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
        const int32_t by = m_position.y + 3 * m_size.y / 4;
        m_minus.SetPosition(m_position.x + m_size.x / 2 - m_minus.GetWidth(), by, kDepth + 1);
        m_plus.SetPosition(m_position.x + m_size.x / 2 + 10, by, kDepth + 1);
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

// ---- the burglar ----

int32_t CTavernParchment::BurglaryPrice(int32_t companyValue) {
    if (companyValue < 0)
        return 500;
    return std::min<int32_t>((companyValue / 10000 + 1) * 500, 65000);
}

namespace {
std::string Lower(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}
}  // namespace

void CTavernParchment::BuildRivals() {
    m_rivals.clear();
    m_rivalPrices.clear();
    const std::vector<uint16_t> list = g_World.ListRivalKontors(static_cast<uint8_t>(m_town), LocalTrader());
    const size_t count = list.empty() ? 0 : std::min<size_t>(list[0], (list.size() - 1) / 2);
    for (size_t i = 0; i < count; ++i)
        if (list[1 + i] < g_World.GetTraderCount())
            m_rivals.push_back(list[1 + i]);
    // By family name, then first name, without regard to case; equal names keep their order.
    const auto key = [](uint16_t t) {
        const CTrader* trader = g_World.GetTrader(t);
        return std::pair{Lower(trader->m_familyName), Lower(trader->m_firstName)};
    };
    std::stable_sort(m_rivals.begin(), m_rivals.end(),
                     [&](uint16_t a, uint16_t b) { return key(a) < key(b); });
    int32_t widest = 0;
    for (uint16_t t : m_rivals) {
        const CTrader& rival = *g_World.GetTrader(t);
        m_rivalPrices.push_back(BurglaryPrice(rival.m_companyValue));
        const uint8_t home = rival.m_homeTown < kTownCount ? rival.m_homeTown : 0;
        const char* title = CTrader::GetSocialRankTitle(rival.m_socialRank[home], (rival.m_male & 1) != 0);
        const char* level = CTrader::GetRankLevelText(rival.GetRankLevel());
        const std::string row = Format("%s %s %s %s %s from %s.", "The", level ? level : "",
                                       title ? title : "", rival.m_firstName ? rival.m_firstName : "",
                                       rival.m_familyName ? rival.m_familyName : "", GetTownName(home));
        widest = std::max(widest, FontOrFirst(1).GetTextWidth(row.c_str()));
    }
    m_listLeft = (m_size.x - (widest + (m_rivals.size() > 6 ? 30 : 0))) / 2;
}

void CTavernParchment::TickBurglar() {
    if (GuestGone(g_Towns[m_town].IsBurglarAvailable()))
        return;
    const bool selected = m_selectedRow >= 0 && m_selectedRow < static_cast<int32_t>(m_rivals.size());
    m_actionButton.SetEnabled(selected);
    if (!m_actionButton.WasClicked() || !selected)
        return;
    const uint16_t rival = m_rivals[static_cast<size_t>(m_selectedRow)];
    const int32_t price = m_rivalPrices[static_cast<size_t>(m_selectedRow)];
    const CTrader* trader = LocalTraderRecord();
    m_chosenRival = rival;
    if (!trader || price > static_cast<int32_t>(trader->m_money) || rival >= g_World.GetTraderCount()) {
        m_refusal = static_cast<int32_t>(UiFraction() * 5.0f);
        m_done = false;
    } else {
        GameCommand cmd;
        cmd.type = CMD_HIRE_BURGLAR;
        cmd.p1 = static_cast<uint32_t>(price);
        const uint32_t delay = static_cast<uint32_t>(UiFraction() * 11.0f);
        cmd.p2 = delay | static_cast<uint32_t>(m_town) << 16;
        cmd.p3 = static_cast<uint32_t>(LocalTrader()) | static_cast<uint32_t>(rival) << 16;
        PostCommand(cmd);
        m_done = true;
    }
    const bool done = m_done;
    Confirmed(PAGE_BURGLAR_ANSWER);
    m_done = done;
}

void CTavernParchment::OnMouse(const Point3& point, int32_t code) {
    CBuildingWindow::OnMouse(point, code);
    if (m_page != PAGE_BURGLAR || m_rivals.empty())
        return;
    const int32_t rowH = std::max(1, FontOrFirst(1).GetHeight());
    const int32_t left = m_position.x + m_listLeft, right = left + m_size.x - 30;
    const int32_t top = m_position.y + m_size.y / 2 + 60;
    const int32_t rows = std::min<int32_t>(static_cast<int32_t>(m_rivals.size()), 6);
    const int32_t bottom = top + rowH * rows;
    const DodRect lower{m_position.x, m_position.y + m_size.y / 2, m_position.x + m_size.x,
                        m_position.y + m_size.y};
    if (point.x > left && point.x < right && point.y > top && point.y < bottom) {
        const int32_t row = (point.y - top) / rowH;
        if (row != m_hoverRow)
            ChangedBand(left, top, right, bottom);
        m_hoverRow = row;
        if (code == kMouseLeftReleased) {
            m_selectedRow = row;
            g_ScreenList.AddDirtyRect(lower);
        }
        return;
    }
    if (m_hoverRow >= 0)
        ChangedBand(left, top, right + 100, bottom + 50);
    m_hoverRow = -1;
    if (code == kMouseLeftReleased && m_selectedRow >= 0) {
        m_selectedRow = -1;
        g_ScreenList.AddDirtyRect(lower);
    }
}

// ---- the weapons dealer ----

void CTavernParchment::ReadHoldings() {
    int32_t holdings[4] = {};
    if (m_officeChosen) {
        if (IsTraderOwner(LocalPlayer()))
            if (const CKontor* office =
                    g_World.FindKontor(LocalTrader(), static_cast<uint16_t>(m_town), false))
                for (int k = 0; k < 4; ++k)
                    holdings[k] = office->m_goods.m_stock[GOOD_SWORD + k] / kUnitsPerWeapon;
    } else if (const CShip* ship = SelectedShip()) {
        for (int k = 0; k < 4; ++k)
            holdings[k] = ship->m_cargo[GOOD_SWORD + k] / kUnitsPerWeapon;
    }
    std::copy(holdings, holdings + 4, m_holdings);
}

void CTavernParchment::PostWeaponDeal(int k, bool buy) {
    int32_t items = 1;
    if (buy) {
        items = m_quantityMode == 0 ? 1 : m_quantityMode == 1 ? 5 : m_dealerStock[k];
    } else {
        ReadHoldings();
        items = m_quantityMode == 0 ? 1 : m_quantityMode == 1 ? std::min(5, m_holdings[k]) : m_holdings[k];
    }
    const int32_t price = buy ? m_askPrice[k] : (m_holdings[k] == 0 ? 0 : m_payPrice[k]);
    // Counts and prices go as computed; nothing negative or empty is posted.
    if (items <= 0 || price < 0)
        return;
    const uint32_t holder =
        m_officeChosen ? g_Fleet.GetShipCapacity() : static_cast<uint32_t>(m_selectedShip);
    if (!m_officeChosen && !SelectedShip())
        return;
    GameCommand cmd;
    cmd.type = CMD_BUY_WEAPONS_TAVERN;
    cmd.p1 = static_cast<uint32_t>(price);
    cmd.p2 = static_cast<uint32_t>(items);
    cmd.p3 = static_cast<uint32_t>(m_town) | static_cast<uint32_t>(LocalTrader()) << 8 |
             static_cast<uint32_t>(k) << 16 | static_cast<uint32_t>(buy ? 1 : 0) << 24;
    cmd.p4 = holder & 0xFFFF;
    PostCommand(cmd);
}

void CTavernParchment::TickWeapons() {
    if (GuestGone(g_Towns[m_town].IsWeaponsDealerAvailable()))
        return;
    RebuildShips(kShipsForWeapons);
    const bool office = HasOffice();
    const bool anyHolder = !m_ships.empty() || office;
    if (m_ships.empty()) {
        m_officeChosen = office;
        ShowSelector(office);
        m_prevShip.SetEnabled(false);
        m_nextShip.SetEnabled(false);
    } else {
        if (!m_prevShip.IsVisible())
            Changed();
        ShowSelector(true);
        const bool arrows = m_ships.size() > 1 || office;
        m_prevShip.SetEnabled(arrows);
        m_nextShip.SetEnabled(arrows);
        const auto found = std::find(m_ships.begin(), m_ships.end(), static_cast<uint16_t>(m_selectedShip));
        if (!m_officeChosen && found == m_ships.end())
            m_selectedShip = m_ships.front();
        const bool prev = m_prevShip.WasClicked(), next = m_nextShip.WasClicked();
        // The ring: the ships, then the office.
        if (prev || next) {
            const auto at = std::find(m_ships.begin(), m_ships.end(), static_cast<uint16_t>(m_selectedShip));
            if (m_officeChosen) {
                m_officeChosen = false;
                m_selectedShip = prev ? m_ships.back() : m_ships.front();
            } else if (prev) {
                if (at == m_ships.begin() && office)
                    m_officeChosen = true;
                else
                    m_selectedShip = at == m_ships.begin() ? m_ships.back() : *(at - 1);
            } else {
                if (at + 1 == m_ships.end() && office)
                    m_officeChosen = true;
                else
                    m_selectedShip = at + 1 == m_ships.end() ? m_ships.front() : *(at + 1);
            }
            const int32_t sy = m_position.y + m_selectorY;
            ChangedBand(m_prevShip.GetX(), sy - 20, m_nextShip.GetX() + 80, m_position.y + m_size.y);
        }
    }
    for (int k = 0; k < 4; ++k) {
        m_buy[k].SetVisible(anyHolder);
        m_sell[k].SetVisible(anyHolder);
    }
    for (CViperButton& button : m_quantity)
        button.SetVisible(anyHolder);
    if (!anyHolder)
        return;
    // The quantity buttons act as one radio group.
    for (int q = 0; q < 3; ++q)
        if (m_quantity[q].WasClicked())
            m_quantityMode = static_cast<uint8_t>(q);
    for (int q = 0; q < 3; ++q)
        if (m_quantity[q].IsChecked() != (q == m_quantityMode))
            m_quantity[q].SetChecked(q == m_quantityMode);

    ReadHoldings();
    int32_t stock[4], pay[4], ask[4];
    std::copy(m_payPrice, m_payPrice + 4, pay);
    std::copy(m_askPrice, m_askPrice + 4, ask);
    g_Towns[m_town].GetHandWeaponPrices(m_quantityMode, stock, pay, ask, m_holdings);
    for (int k = 0; k < 4; ++k) {
        if (stock[k] != m_dealerStock[k])
            Changed();
        m_dealerStock[k] = stock[k];
        if (ask[k] != m_askPrice[k])
            m_buy[k].SetText(Format("%i", ask[k]));
        m_askPrice[k] = ask[k];
        const int32_t paying = m_holdings[k] == 0 ? 0 : pay[k];
        if (m_sell[k].GetText() != Format("%i", paying))
            m_sell[k].SetText(Format("%i", paying));
        m_payPrice[k] = pay[k];
    }
    for (int k = 0; k < 4; ++k) {
        if (m_buy[k].WasClicked())
            PostWeaponDeal(k, true);
        if (m_sell[k].WasClicked())
            PostWeaponDeal(k, false);
    }
}

// ---- the surplus seller ----

bool CTavernParchment::HasOffice() const {
    return IsTraderOwner(LocalPlayer()) &&
           g_World.FindKontor(LocalTrader(), static_cast<uint16_t>(m_town), false);
}

std::vector<uint16_t> CTavernParchment::ListShipsWithRoom(int32_t amount) const {
    std::vector<uint16_t> out;
    if (!IsTraderOwner(LocalPlayer()))
        return out;
    const CTrader& trader = *g_World.GetTrader(LocalTrader());
    const uint16_t pool = g_Fleet.GetShipCapacity();
    for (uint16_t i : g_Fleet.ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner)) {
        const CShip& ship = *g_Fleet.GetShip(i);
        if (ship.m_currentTown != m_town || ship.m_state > 3)
            continue;
        int64_t room = 0;
        if (ship.m_convoy != kNone16) {
            const CConvoy* convoy = g_Fleet.GetConvoy(ship.m_convoy);
            if (!convoy || convoy->m_leader != i)
                continue;
            bool allMine = true;
            for (uint16_t m : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
                if (m >= pool)
                    break;
                const CShip& member = *g_Fleet.GetShip(m);
                allMine = allMine && member.m_owner == LocalPlayer();
                room += std::max<int32_t>(0, member.QueryFreeRoom());
            }
            if (!allMine)
                continue;
        } else {
            room = ship.QueryFreeRoom();
        }
        if (room >= amount)
            out.push_back(i);
    }
    return out;
}

void CTavernParchment::PostOffer() {
    if (!m_offer)
        return;
    SurplusOffer offer = *m_offer;
    offer.player = static_cast<uint8_t>(LocalPlayer());
    offer.spare = m_officeChosen ? g_Fleet.GetShipCapacity() : static_cast<uint16_t>(m_selectedShip);
    // Price and lots go as the town made them; a negative price or no lots is not posted.
    if (offer.price >= 0 && offer.amount >= 1 && offer.good < kTradeGoodsCount) {
        GameCommand cmd;
        cmd.type = CMD_TAVERN_BUY_GOODS;
        cmd.p1 = offer.tick;
        cmd.p2 = static_cast<uint32_t>(offer.price);
        cmd.p3 = static_cast<uint32_t>(offer.amount) | static_cast<uint32_t>(offer.spare) << 16;
        cmd.p4 = static_cast<uint32_t>(offer.buyer) | static_cast<uint32_t>(offer.player) << 8 |
                 static_cast<uint32_t>(offer.good) << 16 | static_cast<uint32_t>(m_town) << 24;
        PostCommand(cmd);
    }
    m_postedOffer = offer;
    m_offer.reset();
    const CShip* ship = m_officeChosen ? nullptr : SelectedShip();
    m_convoy = ship && ship->m_convoy != kNone16;
    m_shipName = ship ? ship->m_name : "";
    m_shipType = ship ? static_cast<uint8_t>(ship->Class()) : 0;
}

void CTavernParchment::TickSurplus() {
    if (GuestGone(g_Towns[m_town].IsSurplusBuyerAvailable()))
        return;
    const size_t before = m_ships.size();
    m_ships = ListShipsWithRoom(m_offerAmount);
    if (m_ships.size() != before) {
        Changed();
        if (before == 0 && !m_ships.empty())
            m_selectedShip = m_ships.front();
    }
    const bool office = HasOffice();
    if (m_accepted) {
        ShowSelector(!m_ships.empty() || office);
        const bool arrows = m_ships.size() > 1 || (m_ships.size() == 1 && office);
        m_prevShip.SetEnabled(arrows);
        m_nextShip.SetEnabled(arrows);
        // The ring: the ships, then the office.
        const bool prev = m_prevShip.WasClicked(), next = m_nextShip.WasClicked();
        if ((prev || next) && !m_ships.empty()) {
            const auto found =
                std::find(m_ships.begin(), m_ships.end(), static_cast<uint16_t>(m_selectedShip));
            const bool onOffice = m_officeChosen || found == m_ships.end();
            if (prev) {
                if (onOffice) {
                    m_officeChosen = false;
                    m_selectedShip = m_ships.back();
                } else if (found == m_ships.begin() && office) {
                    m_officeChosen = true;
                } else {
                    m_selectedShip = found == m_ships.begin() ? m_ships.back() : *(found - 1);
                }
            } else {
                if (onOffice) {
                    m_officeChosen = false;
                    m_selectedShip = m_ships.front();
                } else if (found + 1 == m_ships.end() && office) {
                    m_officeChosen = true;
                } else {
                    m_selectedShip = found + 1 == m_ships.end() ? m_ships.front() : *(found + 1);
                }
            }
            Changed();
        }
    }
    if (!m_actionButton.WasClicked() || !m_offer)
        return;
    const CTrader* trader = LocalTraderRecord();
    const bool money = trader && static_cast<int32_t>(trader->m_money) >= m_offer->price;
    m_done = false;
    if (!m_accepted) {
        if (money) {
            m_accepted = m_done = m_noCapacity = true;
            if (office) {
                m_officeChosen = m_sent = true;
                m_noCapacity = false;
            }
            if (m_ships.size() > 1) {
                m_sent = m_noCapacity = false;
            } else if (m_ships.size() == 1) {
                // One ship and no office: straight into it; one ship and an office: a choice.
                m_sent = !m_sent;
                m_noCapacity = false;
                if (m_sent)
                    m_officeChosen = false;
            }
            if (m_sent)
                PostOffer();
        }
    } else {
        if (money) {
            m_done = true;
            PostOffer();
        }
        m_sent = true;
    }
    Changed();
    m_actionButton.SetText("Load goods");
    if (m_noCapacity || m_sent || !m_done) {
        const bool flags[4] = {m_done, m_noCapacity, m_convoy, m_officeChosen};
        Confirmed(PAGE_SURPLUS_ANSWER);
        m_done = flags[0];
        m_noCapacity = flags[1];
        m_convoy = flags[2];
        m_officeChosen = flags[3];
    } else {
        ShowSelector(true);
        m_actionButton.SetVisible(true);
    }
}

// ---- the supply contract ----

void CTavernParchment::TickSupply() {
    if (GuestGone(g_Towns[m_town].FindPlayerTavernEvent()))
        return;
    const uint8_t good = m_supply[1] < kTradeGoodsCount ? m_supply[1] : 0;
    const int32_t unit = GoodUnitSize(good);
    int64_t held = 0;
    if (IsTraderOwner(LocalPlayer())) {
        if (const CKontor* office = g_World.FindKontor(LocalTrader(), static_cast<uint16_t>(m_town), false))
            held += office->m_goods.m_stock[good];
        for (uint16_t i :
             g_Fleet.ShipChain(g_World.GetTrader(LocalTrader())->m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& ship = *g_Fleet.GetShip(i);
            if (ship.m_currentTown == m_town && (ship.m_flags & SHIP_AUTO_ROUTE) == 0)
                held += ship.m_cargo[good];
        }
    }
    m_supplyHoldings = static_cast<int32_t>(std::min<int64_t>(held / unit, kMaxWanted));
    const int32_t toDeliver = m_supply[8] | m_supply[9] << 8;
    m_supplyMax = std::max(0, std::min(m_supplyHoldings, toDeliver));
    m_amountBox.SetMaximum(m_supplyMax);
    int32_t amount = std::clamp(m_amountBox.GetNumber(), 0, m_supplyMax);
    if (m_plus.WasClicked() && amount < m_supplyMax)
        ++amount;
    if (m_minus.WasClicked() && amount > 0)
        --amount;
    if (amount != m_amountBox.GetNumber())
        m_amountBox.SetValue(amount);
    m_remainderBox.SetText(Format("%i", m_supplyHoldings - amount));
    m_actionButton.SetEnabled(amount != 0);
    if (!m_actionButton.WasClicked() || amount == 0 || m_supplyEvent == 0xFFFF)
        return;
    GameCommand cmd;
    cmd.type = CMD_DELIVER_ORDER;
    cmd.p1 = LocalTrader();
    cmd.p3 = m_supplyEvent;
    cmd.p4 = static_cast<uint32_t>(amount);
    PostCommand(cmd);
    const bool done = amount >= toDeliver;
    m_offerAmount = amount;
    Confirmed(PAGE_SUPPLY_ANSWER);
    m_done = done;
    m_supplyMax -= amount;
    m_amountBox.SetValue(0);
}

// ---- texts ----

const char* CTavernParchment::ArticleAndType(const CShip&) const { return kArticles[m_shipType & 1]; }

std::vector<std::string> CTavernParchment::PageLines() const {
    std::vector<std::string> lines;
    const CCaptain* captain = m_tavernCaptain < g_Fleet.GetCaptainCapacity()
                                  ? g_Fleet.GetCaptain(static_cast<uint32_t>(m_tavernCaptain))
                                  : nullptr;
    const std::string shipWords =
        std::string(kArticles[m_shipType & 1]) + " " + kShipTypes[m_shipType & 3] + " " + m_shipName;
    switch (m_page) {
    case PAGE_SAILORS:
        lines.push_back(Format("%s %i %s", "There are", m_available, "sailors in the tavern."));
        if (!m_ships.empty()) {
            lines.push_back("How many do you want to hire?");
        } else {
            lines.push_back("You have no ship in port,");
            lines.push_back("on which you can hire sailors.");
        }
        break;
    case PAGE_CAPTAIN:
        if (!captain)
            break;
        lines.push_back(std::string("Captain ") + g_NameGenerator.GetFirstName(captain->m_firstName) + " " +
                        g_NameGenerator.GetFamilyName(captain->m_familyName) + " offers his service to you.");
        lines.push_back(Format("Age: %u", (g_World.m_tick - captain->m_birthTick) / kTicksPerYear));
        lines.push_back(Format("%s %i ", "He demands", captain->m_wage) + "as wages per Day.");
        if (m_ships.empty()) {
            lines.push_back("You have no ship in port,");
            lines.push_back("on which the captain could hire");
        }
        break;
    case PAGE_CAPTAIN_HIRED: {
        const CCaptain* hired = captain;
        std::string names = hired ? std::string(g_NameGenerator.GetFirstName(hired->m_firstName)) + " " +
                                        g_NameGenerator.GetFamilyName(hired->m_familyName)
                                  : std::string();
        lines.push_back("The captain " + names + " thanks you");
        lines.push_back("and boards " + shipWords + " .");
    } break;
    case PAGE_INFORMER:
        lines.push_back("\"Greetings!");
        lines.push_back("I have some information there for you.");
        lines.push_back(
            Format("It would cost you the small sum of %i\"", static_cast<int32_t>(m_informer.price)));
        break;
    case PAGE_INFORMER_ANSWER:
        lines.push_back(m_done ? m_informer.text
                               : "\"I cannot give you the information for nothing, can I? You should have a "
                                 "bit more cash!\"");
        break;
    case PAGE_TRAVELLER: {
        const CTown& town = g_Towns[m_town];
        const uint8_t dest = town.m_tavern.travellerDestination;
        lines.push_back(
            Format("%s %i", dest < kTownCount ? GetTownName(dest) : "", town.m_tavern.travellerFare));
        if (m_ships.empty())
            lines.push_back("You have no ship in port.");
        break;
    }
    case PAGE_TRAVELLER_ANSWER:
        if (m_expired)
            lines.push_back("\"I'm sorry, but if you can't decide, I will find a quicker trader.\"");
        else if (m_tooLate)
            lines.push_back("\"If your ship is just as slow as your bargaining, then perhaps it would be "
                            "better to walk!\"");
        else
            lines.push_back("The traveller boards " + shipWords);
        break;
    case PAGE_PIRATE: {
        const uint16_t pirate = g_Towns[m_town].FindTavernCaptainFor();
        const CCaptain* p = pirate < g_Fleet.GetCaptainCapacity() ? g_Fleet.GetCaptain(pirate) : nullptr;
        lines.push_back(Format("%s %i %s", "A fierce looking pirate captain with", m_followers,
                               "of his followers offers"));
        lines.push_back("you his services.");
        lines.push_back(
            Format("%s %i%% %s", "He demands", p ? (p->m_tavern / 32 + 6) * 5 : 0, "of the loot."));
        lines.push_back("Which ship will you offer him for piracy?");
        if (m_ships.empty()) {
            lines.push_back("You have no ship in port,");
            lines.push_back("that you could hand over to the pirates.");
        }
        break;
    }
    case PAGE_WEAPONS:
        lines = {"\"Greetings!", "Would you be interested in a few", "weapon deals?\""};
        if (m_ships.empty() && !HasOffice()) {
            lines.push_back("\"You have no ship in port,");
            lines.push_back("on which you could load weapons.\"");
        }
        break;
    case PAGE_BURGLAR:
        lines.push_back("An inconspicuously dressed man hides himself in a dark corner of the tavern.");
        if (m_rivals.empty())
            lines.push_back("You have no competitors in this town by whom I can break in.");
        if (m_selectedRow >= 0 && m_selectedRow < static_cast<int32_t>(m_rivalPrices.size()))
            lines.push_back(Format("This burglary will cost you %i", m_rivalPrices[size_t(m_selectedRow)]));
        break;
    case PAGE_BURGLAR_ANSWER: {
        static const char* const kRefusals[5] = {
            "\"I have already named my price. So how come you are trying to rip me off?\"",
            "\"What is that suppose to be? Perhaps you should get yourself some more gold first!",
            "\"Get some more gold and then we will talk again!\"", "\"Get lost! Get some gold first!\"",
            "\"What! Is that all! I want more gold!\""};
        if (m_done) {
            const CTrader* rival = g_World.GetTrader(m_chosenRival);
            lines.push_back(Format("\"The break in at %s %s will take place shortly.\"",
                                   rival && rival->m_firstName ? rival->m_firstName : "",
                                   rival && rival->m_familyName ? rival->m_familyName : ""));
        } else {
            lines.push_back(kRefusals[std::clamp(m_refusal, 0, 4)]);
        }
        break;
    }
    case PAGE_SURPLUS:
        if (m_offer) {
            const uint8_t good = m_offer->good < kTradeGoodsCount ? m_offer->good : 0;
            if (g_GoodIsBarrel[good])
                lines.push_back(
                    Format("Perhaps, you are interested in the following offer:\ni I will give you "
                           "%i\\B %s for %i\\C.\nDo you accept?\"",
                           m_offer->amount, g_GoodNames[good], m_offer->price));
            else
                lines.push_back(Format("Are you interested in %i\\L %s at %i\\C?\"", m_offer->amount,
                                       g_GoodNames[good], m_offer->price));
        }
        if (m_accepted)
            lines.push_back("Where should the goods be delivered?");
        break;
    case PAGE_SURPLUS_ANSWER:
        if (!m_done)
            lines.push_back("\"You should improve your finances first!\"");
        else if (m_noCapacity)
            lines.push_back("There is neither a trading office nor a ship available that would have enough "
                            "capacity for the supplies.");
        else if (m_officeChosen)
            lines.push_back("\"The goods were delivered to your trading office .\"");
        else if (m_convoy)
            lines.push_back("\"The goods were delivered to the convoy " + m_shipName + " .\"");
        else
            lines.push_back("\"The goods were delivered to " + shipWords + " .\"");
        break;
    case PAGE_SUPPLY: {
        const uint8_t good = m_supply[1] < kTradeGoodsCount ? m_supply[1] : 0;
        if (m_supply[15] == 1) {
            lines.push_back("i have been waiting for you. I am curious");
            lines.push_back("find out what have you have brought for me..\"");
        } else {
            lines.push_back("I am very pleased to see you.");
            lines.push_back(Format("Do you have %s for me ?\"", g_GoodNames[good]));
        }
        break;
    }
    case PAGE_SUPPLY_ANSWER: {
        const uint8_t good = m_supply[1] < kTradeGoodsCount ? m_supply[1] : 0;
        const uint32_t price = m_supply[12] | m_supply[13] << 8;
        const uint32_t missing =
            static_cast<uint32_t>(std::max<int32_t>(0, (m_supply[8] | m_supply[9] << 8) - m_offerAmount));
        const bool premium = m_supply[15] == 1;
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        SplitDate(
            static_cast<uint32_t>(m_supply[4] | m_supply[5] << 8 | m_supply[6] << 16 | m_supply[7] << 24),
            day, month, year);
        const std::string date = Format("%u-%u-%u", month, day, year);
        if (m_done && !premium) {
            lines = {"\"I thank you for the supply,", "because we can use it well.",
                     std::string("As agreed upon you got per ") + g_GoodNames[good],
                     Format("the fixed price of %u .", price), "Good-bye.\""};
        } else if (m_done) {
            lines = {"Thank you for the supply within the prescribed period.",
                     Format("You receive your premium of %u", price * (m_supply[10] | m_supply[11] << 8)),
                     Format("(%u %s) by %s.", price, g_GoodNames[good], date.c_str()),
                     "It was a pleasure for me to make business with you."};
        } else if (!premium) {
            lines = {Format("\"I give you %u Thank you for the supplies to date.",
                            price * static_cast<uint32_t>(m_offerAmount)),
                     Format("Please remember that %u %s", missing, g_GoodNames[good]),
                     "there is some still missing.", "They have to be delivered by", date + "\""};
        } else {
            lines = {
                "\"I am pleased about the supplies up to now.",
                Format(
                    "Observe however, that you will only then get the agreed bonus when the remaining %u %s",
                    missing, g_GoodNames[good]),
                Format("is delivered %u", price), "You have got until the " + date + ".\""};
        }
        break;
    }
    case PAGE_PIRATE_ANSWER:
        if (!m_done) {
            lines.push_back("You are not offering us this old seller of souls, are you?");
        } else {
            lines.push_back("The pirates are taking " + shipWords);
            lines.push_back("and setting sail.");
        }
        break;
    default: break;
    }
    return lines;
}

// ---- drawing ----

const CPackedTexture* CTavernParchment::Texture(int32_t id) const {
    return id > 0 ? g_TextureRegistry.Find(id) : nullptr;
}

void CTavernParchment::DrawPicture(intptr_t target) const {
    if (!IsPage(m_page))
        return;
    const CPackedTexture* picture = Texture(kPages[m_page].picture);
    if (!picture)
        return;
    infopage::DrawPicture(target, picture, m_position.x + (m_size.x - TexWidth(picture)) / 2,
                          m_position.y + 55);
}

void CTavernParchment::DrawLines(intptr_t target, const std::vector<std::string>& lines, int32_t x, int32_t y,
                                 bool centred) const {
    for (const std::string& line : lines) {
        DrawTextIn(target, 1, x, y, line.c_str(), centred ? kAlignCentre : kAlignLeft, kBlack);
        y += 20;
    }
}

void CTavernParchment::DrawNoShip(intptr_t target, const char* secondLine, bool comma) const {
    const int32_t cx = m_position.x + m_size.x / 2, sy = m_position.y + m_selectorY;
    DrawTextIn(target, 1, cx, sy, comma ? "You have no ship in port," : "You have no ship in port.",
               kAlignCentre, kBlack);
    if (secondLine)
        DrawTextIn(target, 1, cx, sy + 20, secondLine, kAlignCentre, kBlack);
}

void CTavernParchment::DrawShipRow(intptr_t target, bool chosenLine, bool crewRange) const {
    const CShip* ship = SelectedShip();
    if (!ship)
        return;
    const int32_t sy = m_position.y + m_selectorY;
    if (chosenLine)
        DrawTextIn(target, 1, m_position.x + 70, sy - 50, "Chosen ship:", kAlignLeft, kBlack);
    const int32_t left = m_prevShip.GetX() + m_prevShip.GetWidth();
    const int32_t right = m_nextShip.GetX();
    const std::string name = std::string(kShipTypes[ship->Class()]) + " " + ship->m_name;
    DrawTextIn(target, 1, (left + right) / 2, sy - 20, name.c_str(), kAlignCentre, kBlack);

    const CPackedTexture* icons[3] = {Texture(m_cargoIcon), Texture(m_heartIcon), Texture(m_crewIcon)};
    int32_t widths = 0;
    for (const CPackedTexture* icon : icons)
        widths += icon ? TexWidth(icon) : 24;
    const int32_t gap = std::max(0, (right - left - widths) / 4);
    std::string crew =
        crewRange ? Format("%i (%i - %i)", ship->m_crew, g_MinCrewByClass[ship->Class()], ship->GetMaxCrew())
                  : Format("%i", ship->m_crew);
    const std::string values[3] = {
        Format("%i", ship->m_capacity / 200),
        Format("%i", ship->m_maxHull > 0 ? ship->m_hull * 100 / ship->m_maxHull : 0), crew};
    int32_t ix = left + gap;
    for (int i = 0; i < 3; ++i) {
        const int32_t iw = icons[i] ? TexWidth(icons[i]) : 24;
        const int32_t ih = icons[i] ? TexHeight(icons[i]) : 24;
        infopage::DrawPicture(target, icons[i], ix, sy);
        const int32_t cx = ix + iw / 2;
        if (i == 2 && ship->m_captain < g_Fleet.GetCaptainCapacity()) {
            // The captain's cap before the crew figure, the pair centred under the crew icon.
            const CPackedTexture* cap = Texture(m_captainIcon);
            const int32_t capW = cap ? TexWidth(cap) : 0;
            const int32_t textW = FontOrFirst(1).GetTextWidth(values[i].c_str());
            const int32_t start = cx - (capW + 2 + textW) / 2;
            infopage::DrawPicture(target, cap, start, sy + ih + 2);
            DrawTextIn(target, 1, start + capW + 2, sy + ih + 2, values[i].c_str(), kAlignLeft, kBlack);
        } else {
            DrawTextIn(target, 1, cx, sy + ih + 2, values[i].c_str(), kAlignCentre, kBlack);
        }
        ix += iw + gap;
    }
}

void CTavernParchment::DrawCaptainSkills(intptr_t target, int32_t x, int32_t y) const {
    const CCaptain* captain = g_Fleet.GetCaptain(static_cast<uint32_t>(m_tavernCaptain));
    const CPackedTexture* icons = Texture(m_skillIcon);
    if (!captain)
        return;
    // Frame 0 the second skill, frame 1 the first, frame 2 the third.
    const int skillOf[3] = {1, 0, 2};
    for (int frame = 0; frame < 3; ++frame) {
        const int32_t fx = x + 50 * frame;
        int32_t iw = 0;
        CMemoryTexture* image = nullptr;
        TexRect rect{};
        if (icons && icons->GetFrame(frame, &image, &rect) && rect.width > 0) {
            const intptr_t oldDest = dod_SetRenderDest(target);
            const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
            const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
            dod_DrawBitmapRect(rect.x, rect.y, fx, y, rect.width, rect.height);
            dod_SetConstantColor(oldColour);
            dod_SetRenderSource(oldSource);
            dod_SetRenderDest(oldDest);
            iw = rect.width;
        }
        DrawTextIn(target, 1, fx + iw + 2, y, Format("%i", captain->m_skills[skillOf[frame]] / 50).c_str(),
                   kAlignLeft, kBlack);
    }
}

void CTavernParchment::Draw(intptr_t target, Point3) {
    if (!IsVisible())
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawPicture(target);
    if ((m_page == PAGE_CAPTAIN || m_page == PAGE_CAPTAIN_HIRED) && m_captainAnimation.IsRunning())
        m_captainAnimation.Render(target);
    if ((m_page == PAGE_INFORMER || m_page == PAGE_INFORMER_ANSWER) && m_informerAnimation.IsRunning())
        m_informerAnimation.Render(target);
    if (m_page != PAGE_NONE && g_BuildingAnimations)
        g_BuildingAnimations->Draw(*this);
    if (IsPage(m_page)) {
        const std::string banner = Banner();
        m_text.DrawTitleBanner(banner.c_str(), *this);
    }
    const int32_t x = m_position.x + 70, cx = m_position.x + m_size.x / 2;
    const int32_t top = m_position.y + m_size.y / 2 - 30, mid = m_position.y + m_size.y / 2;
    const int32_t textWidth = m_size.x - 140;
    const std::vector<std::string> lines = PageLines();
    switch (m_page) {
    case PAGE_SAILORS:
        DrawTextIn(target, 1, x, top, lines[0].c_str(), kAlignLeft, kBlack);
        if (!m_ships.empty()) {
            DrawTextIn(target, 1, x, top + 20, lines[1].c_str(), kAlignLeft, kBlack);
            DrawTextIn(target, 1, m_remainderBox.GetX() + m_remainderBox.GetWidth() / 2,
                       m_remainderBox.GetY() - 20, "tavern", kAlignCentre, kBlack);
            DrawTextIn(target, 1, m_amountBox.GetX() + m_amountBox.GetWidth() / 2, m_amountBox.GetY() - 20,
                       "ship", kAlignCentre, kBlack);
            DrawShipRow(target, true, true);
        } else {
            DrawNoShip(target, "on which you can hire sailors.", true);
        }
        break;
    case PAGE_CAPTAIN: {
        if (lines.empty())
            break;
        DrawTextIn(target, 1, x, top, lines[0].c_str(), kAlignLeft, kBlack);
        const CCaptain* captain = g_Fleet.GetCaptain(static_cast<uint32_t>(m_tavernCaptain));
        DrawTextIn(target, 1, x, top + 20, "Age:", kAlignLeft, kBlack);
        const int32_t ageX = x + FontOrFirst(1).GetTextWidth("Age:") + 5;
        DrawTextIn(target, 1, ageX, top + 20,
                   Format("%u", (g_World.m_tick - captain->m_birthTick) / kTicksPerYear).c_str(), kAlignLeft,
                   kBlack);
        DrawCaptainSkills(target, ageX + 50, top + 20);
        const std::string wage = Format("%s %i ", "He demands", captain->m_wage);
        DrawTextIn(target, 1, x, top + 40, wage.c_str(), kAlignLeft, kBlack);
        int32_t after = x + FontOrFirst(1).GetTextWidth(wage.c_str());
        const CPackedTexture* coin = Texture(kCoinTexture);
        infopage::DrawPicture(target, coin, after, top + 40);
        after += (coin ? TexWidth(coin) : 0) + 2;
        DrawTextIn(target, 1, after, top + 40, "as wages per Day.", kAlignLeft, kBlack);
        if (!m_ships.empty())
            DrawShipRow(target, true, false);
        else
            DrawNoShip(target, "on which the captain could hire", true);
        break;
    }
    case PAGE_PIRATE: {
        // The first sentence is wider than the window: it is wrapped to the text width.
        const int32_t below =
            m_text.Draw(("\\f1_" + lines[0] + " " + lines[1]).c_str(), x, top, textWidth, kBlack);
        DrawLines(target, {lines.begin() + 2, lines.begin() + 4}, x, std::max(below, top + 40), false);
        if (!m_ships.empty())
            DrawShipRow(target, true, false);
        else
            DrawNoShip(target, "that you could hand over to the pirates.", true);
        break;
    }
    case PAGE_INFORMER: {
        DrawTextIn(target, 1, x, mid - 20, lines[0].c_str(), kAlignLeft, kBlack);
        DrawTextIn(target, 1, x, mid, lines[1].c_str(), kAlignLeft, kBlack);
        const std::string sum =
            Format("It would cost you the small sum of %i", static_cast<int32_t>(m_informer.price));
        DrawTextIn(target, 1, x, mid + 20, sum.c_str(), kAlignLeft, kBlack);
        int32_t after = x + FontOrFirst(1).GetTextWidth(sum.c_str()) + 2;
        const CPackedTexture* coin = Texture(kCoinTexture);
        infopage::DrawPicture(target, coin, after, mid + 20);
        after += (coin ? TexWidth(coin) : 0) + 2;
        DrawTextIn(target, 1, after, mid + 20, "\"", kAlignLeft, kBlack);
        break;
    }
    case PAGE_INFORMER_ANSWER: m_text.Draw(("\\f1_" + lines[0]).c_str(), x, top, textWidth, kBlack); break;
    case PAGE_TRAVELLER: {
        const CTown& town = g_Towns[m_town];
        const CTrader* trader = LocalTraderRecord();
        std::string title, first, family;
        if (trader) {
            const uint8_t home = trader->m_homeTown < kTownCount ? trader->m_homeTown : 0;
            const char* t =
                CTrader::GetSocialRankTitle(trader->m_socialRank[home], (trader->m_male & 1) != 0);
            title = t ? t : "";
            first = trader->m_firstName ? trader->m_firstName : "";
            family = trader->m_familyName ? trader->m_familyName : "";
        }
        static const char* const kGreetings[3] = {"\\f1_\"Greetings,\n%s %s %s.\n",
                                                  "\\f1_\"Good day, %s %s %s.\n",
                                                  "\\f1_\"Greetings to you,\n%s %s %s."};
        const std::string greeting =
            Format(kGreetings[m_greeting % 3], title.c_str(), first.c_str(), family.c_str());
        const uint8_t dest = town.m_tavern.travellerDestination;
        const char* destName = dest < kTownCount ? GetTownName(dest) : "";
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        SplitDate(m_travellerDeadline, day, month, year);
        const int32_t fare = town.m_tavern.travellerFare;
        std::string offer;
        switch (m_offerChoice) {
        case 0:
            offer = Format(
                "\\f1_%s Can you help me? I have to go to %s urgently and I'll pay you %i\\C if you could "
                "take me there by %i-%i-%i.\"",
                greeting.c_str(), destName, fare, month, day, year);
            break;
        case 1:
            offer = Format(
                "\\f1_%s Important business compels me to travel to %ss as quickly as possible. I have to "
                "there on %i-%i-%i. Can you help me? I will offer you %i\\C for taking me there.\"",
                greeting.c_str(), destName, month, day, year, fare);
            break;
        default:
            offer = Format(
                "\\f1\"I need your help, %s %s %s.\nI have an important package which I have to bring to "
                "%s. If you can drop me off there by %i-%i-%i, I will give you %i\\C for doing so.\"",
                title.c_str(), first.c_str(), family.c_str(), destName, month, day, year, fare);
            break;
        }
        m_text.Draw(offer.c_str(), x, top, textWidth, kBlack);
        if (!m_ships.empty())
            DrawShipRow(target, true, false);
        else
            DrawNoShip(target, nullptr, false);
        break;
    }
    case PAGE_TRAVELLER_ANSWER:
        if (m_expired || m_tooLate)
            m_text.Draw(("\\f1_" + lines[0]).c_str(), x, mid, textWidth, kBlack);
        else
            DrawTextIn(target, 1, cx, mid, lines[0].c_str(), kAlignCentre, kBlack);
        break;
    case PAGE_CAPTAIN_HIRED:
    case PAGE_PIRATE_ANSWER: DrawLines(target, lines, cx, mid, true); break;
    case PAGE_WEAPONS: {
        DrawLines(target, {lines.begin(), lines.begin() + 3}, x, top, false);
        if (lines.size() > 3) {
            DrawTextIn(target, 1, cx, m_position.y + m_selectorY, lines[3].c_str(), kAlignCentre, kBlack);
            DrawTextIn(target, 1, cx, m_position.y + m_selectorY + 20, lines[4].c_str(), kAlignCentre,
                       kBlack);
            break;
        }
        if (m_officeChosen)
            DrawTextIn(target, 1, cx, m_position.y + m_selectorY, "Office", kAlignCentre, kBlack);
        else
            DrawShipRow(target, true, false);
        const char* heads[5] = {"Type of weapon", "Trader", "Buy", "Sell",
                                m_officeChosen ? "Office" : "Ship"};
        const char* weapons[4] = {"sword", "bow", "crossbow", "carbine"};
        const int32_t rowStep = m_chart.GetRowHeight() + m_chart.GetRowSpacing();
        for (int row = 0; row < 5; ++row) {
            const int32_t ry = m_position.y + 350 + row * rowStep;
            for (int column = 0; column < 5; ++column) {
                Point3 at{};
                if (!m_chart.GetColumnPos(column, &at))
                    continue;
                const int32_t cw = m_chart.GetColumnWidth(column);
                std::string text;
                if (row == 0)
                    text = heads[column];
                else if (column == 0)
                    text = weapons[row - 1];
                else if (column == 1)
                    text = Format("%i", m_dealerStock[row - 1]);
                else if (column == 4)
                    text = Format("%i", m_holdings[row - 1]);
                else
                    continue;
                if (column == 0)
                    DrawTextIn(target, 1, at.x + cw, ry, text.c_str(), kAlignRight, kBlack);
                else
                    DrawTextIn(target, 1, at.x + cw / 2, ry, text.c_str(), kAlignCentre, kBlack);
            }
        }
        break;
    }
    case PAGE_BURGLAR: {
        int32_t ty = m_text.Draw(("\\f1_" + lines[0]).c_str(), x, top, 285, kBlack);
        if (m_rivals.empty()) {
            m_text.Draw(("\\f1_" + lines[1]).c_str(), x, ty, 285, kBlack);
            break;
        }
        m_text.Draw("\\f1_\"You want a little burglary to happen at your competitor?\nChoose one of your "
                    "opponents in "
                    "this town.\"",
                    x, ty, textWidth, kBlack);
        const int32_t rowH = FontOrFirst(1).GetHeight();
        const int32_t listTop = m_position.y + m_size.y / 2 + 60;
        for (size_t r = 0; r < m_rivals.size() && r < 6; ++r) {
            const CTrader& rival = *g_World.GetTrader(m_rivals[r]);
            const uint8_t home = rival.m_homeTown < kTownCount ? rival.m_homeTown : 0;
            const char* title =
                CTrader::GetSocialRankTitle(rival.m_socialRank[home], (rival.m_male & 1) != 0);
            const char* level = CTrader::GetRankLevelText(rival.GetRankLevel());
            const std::string row = Format("%s %s %s %s %s from %s.", "The", level ? level : "",
                                           title ? title : "", rival.m_firstName ? rival.m_firstName : "",
                                           rival.m_familyName ? rival.m_familyName : "", GetTownName(home));
            const uint32_t colour = static_cast<int32_t>(r) == m_selectedRow ? 0xFF003C8Cu
                                    : static_cast<int32_t>(r) == m_hoverRow  ? 0xFF0020CCu
                                                                             : kBlack;
            DrawTextIn(target, 1, m_position.x + m_listLeft, listTop + static_cast<int32_t>(r) * rowH,
                       row.c_str(), kAlignLeft, colour);
        }
        if (m_selectedRow >= 0 && m_selectedRow < static_cast<int32_t>(m_rivalPrices.size()))
            m_text.Draw(
                Format("\\f1_This burglary will cost you %i\\C.", m_rivalPrices[size_t(m_selectedRow)])
                    .c_str(),
                x, listTop + 6 * rowH + 5, textWidth, kBlack);
        break;
    }
    case PAGE_BURGLAR_ANSWER:
        m_text.Draw(("\\f1_" + lines[0]).c_str(), x, mid, m_done ? 285 : textWidth, kBlack);
        break;
    case PAGE_SURPLUS: {
        int32_t ty = top;
        if (!lines.empty())
            ty = m_text.Draw(("\\f1_" + lines[0]).c_str(), x, top, textWidth, kBlack);
        if (m_accepted) {
            DrawTextIn(target, 1, x, m_position.y + m_selectorY - 40, "Where should the goods be delivered?",
                       kAlignLeft, kBlack);
            if (m_officeChosen)
                DrawTextIn(target, 1, cx, m_position.y + m_selectorY, "Office", kAlignCentre, kBlack);
            else
                DrawShipRow(target, false, false);
        }
        static_cast<void>(ty);
        break;
    }
    case PAGE_SURPLUS_ANSWER:
        if (m_done && m_noCapacity)
            m_text.Draw(("\\f1_" + lines[0]).c_str(), x, mid, textWidth, kBlack);
        else
            DrawTextIn(target, 1, cx, mid, lines[0].c_str(), kAlignCentre, kBlack);
        break;
    case PAGE_SUPPLY: {
        DrawLines(target, lines, x, top + 40, false);
        const int32_t by = m_amountBox.GetY();
        DrawTextIn(target, 1, x, by - 20, "Good", kAlignLeft, kBlack);
        DrawTextIn(target, 1, m_remainderBox.GetX() + m_remainderBox.GetWidth() / 2, by - 20, "Warehouse",
                   kAlignCentre, kBlack);
        DrawTextIn(target, 1, m_amountBox.GetX() + m_amountBox.GetWidth() / 2, by - 20, "Trader",
                   kAlignCentre, kBlack);
        const uint8_t good = m_supply[1] < kTradeGoodsCount ? m_supply[1] : 0;
        DrawTextIn(target, 1, x, by, g_GoodNames[good], kAlignLeft, kBlack);
        break;
    }
    case PAGE_SUPPLY_ANSWER: DrawLines(target, lines, x, top, false); break;
    default: break;
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
