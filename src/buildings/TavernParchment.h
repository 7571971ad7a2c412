#pragma once
// The tavern window: the guest the player chose on the tavern side page speaks, the player
// chooses a ship or an amount and confirms, and the window posts one command. It reads the
// town, trader, ship and captain records on every tick and draw and changes nothing itself.
// Pages 0..8 are the guests (the side page's button order), 10..16 the answers after a
// confirmed offer; the answers have no handler.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/ChartLayout.h"
#include "2DLib/EditBox.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextBox.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"
#include "world/TavernOffers.h"

class CPackedTexture;
class CShip;

class CTavernParchment : public CBuildingWindow {
public:
    enum Page : int32_t {
        PAGE_NONE = -1,
        PAGE_SUPPLY = 0,
        PAGE_SURPLUS = 1,
        PAGE_SAILORS = 2,
        PAGE_CAPTAIN = 3,
        PAGE_INFORMER = 4,
        PAGE_TRAVELLER = 5,
        PAGE_WEAPONS = 6,
        PAGE_BURGLAR = 7,
        PAGE_PIRATE = 8,
        PAGE_CAPTAIN_HIRED = 10,
        PAGE_PIRATE_ANSWER = 11,
        PAGE_INFORMER_ANSWER = 12,
        PAGE_BURGLAR_ANSWER = 13,
        PAGE_TRAVELLER_ANSWER = 14,
        PAGE_SURPLUS_ANSWER = 15,
        PAGE_SUPPLY_ANSWER = 16,
    };
    // The tavern's sailor page never offers more than this many at once.
    static constexpr int32_t kMaxWanted = 99999;
    // The traveller is refused when his deadline is this close (7 days).
    static constexpr uint32_t kTooLateTicks = 1792;

    CTavernParchment();
    ~CTavernParchment() override;
    std::string GetClassName() const override;

    // Texture list 32000, section "Kneipeparchment", the boxes from "TextBox1" and the two
    // animations "ANIM6" and "ANIM11"; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Centred on the town view with its controls on the top screen; draws the visit's values
    // (followers, r, greeting and offer choices); no page yet.
    void Open() override;
    void Close() override;
    void ReleaseControls() override;
    void Tick() override;
    // The burglar's rival list: the row under the point is hovered, a click selects it.
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect& rect) override;
    // The side page's guest choice (0..8), -1 for no page.
    void SelectPerson(int person);
    void SetPage(int32_t page);

    // ---- what tests and the review pictures read ----
    int32_t GetPage() const { return m_page; }
    int32_t GetTown() const { return m_town; }
    int32_t GetSelectedShip() const { return m_selectedShip; }
    const std::vector<uint16_t>& GetShipList() const { return m_ships; }
    int32_t GetFollowers() const { return m_followers; }
    float GetFraction() const { return m_fraction; }
    int32_t GetTavernCaptain() const { return m_tavernCaptain; }
    int32_t GetAvailableSailors() const { return m_available; }
    bool WasRefused() const { return !m_done; }
    uint8_t GetGreetingChoice() const { return m_greeting; }
    int32_t GetOfferChoice() const { return m_offerChoice; }
    // The caption and the banner of the current page ("" for none).
    std::string Banner() const;
    // The lines the current page draws (texts in drawing order), for tests and review.
    std::vector<std::string> PageLines() const;
    CViperButton& CloseButton() { return m_closeButton; }
    CViperButton& ActionButton() { return m_actionButton; }
    CViperButton& PreviousShip() { return m_prevShip; }
    CViperButton& NextShip() { return m_nextShip; }
    CViperButton& MinusButton() { return m_minus; }
    CViperButton& PlusButton() { return m_plus; }
    CNumberEditBox& AmountBox() { return m_amountBox; }
    CViperButton& BuyButton(int k) { return m_buy[k]; }
    CViperButton& SellButton(int k) { return m_sell[k]; }
    CViperButton& QuantityButton(int mode) { return m_quantity[mode]; }
    bool IsOfficeChosen() const { return m_officeChosen; }
    int32_t GetHoldings(int k) const { return m_holdings[k]; }
    int32_t GetDealerStock(int k) const { return m_dealerStock[k]; }
    int32_t GetAskingPrice(int k) const { return m_askPrice[k]; }
    int32_t GetPayingPrice(int k) const { return m_payPrice[k]; }
    // The burglar's rivals in list order (trader indexes) and their prices.
    const std::vector<uint16_t>& GetRivals() const { return m_rivals; }
    const std::vector<int32_t>& GetRivalPrices() const { return m_rivalPrices; }
    void SelectRival(int32_t row) { m_selectedRow = row; }
    bool IsRivalScrollShown() { return m_rivalScroll.IsShown() && m_rivalScroll.GetScrollbar().IsVisible(); }
    CScrollListHelper& RivalScroll() { return m_rivalScroll; }
    // The first rival row the list shows.
    int32_t GetFirstRivalRow() const { return std::max(0, m_rivalScroll.GetFirstRow()); }
    int32_t GetHoverRow() const { return m_hoverRow; }
    int32_t GetSelectedRow() const { return m_selectedRow; }
    int32_t GetListLeft() const { return m_listLeft; }
    // The screen row of the rival list's first shown row, placed at opening.
    int32_t GetListTop() const { return m_listTop; }
    // The local player's ships in the town that can take the amount (a convoy through its
    // leader, with the room of all members, when every member is the player's).
    std::vector<uint16_t> ListShipsWithRoom(int32_t amount) const;
    bool HasOffer() const { return m_offer.has_value(); }
    int32_t GetSupplyMaximum() const { return m_supplyMax; }
    // The burglar's price for a rival's company value.
    static int32_t BurglaryPrice(int32_t companyValue);
    CViperTextBox& RemainderBox() { return m_remainderBox; }

private:
    void CopyControls();
    void PlaceControls();
    void AddControls();
    void RemoveControls();
    void HideAllControls();
    void Changed();
    void ChangedBand(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // The ship list of the kind for the local player in the window's town; the selector
    // follows it (invalidation, first ship after an empty list, wrap on the arrows).
    void RebuildShips(int kind);
    void RunShipSelector();
    void ShowSelector(bool shown);
    const CShip* SelectedShip() const;
    // A guest who left: page -1 with the panel opened. True when he has gone.
    bool GuestGone(bool present);
    // After a confirmed offer: the answer page, the controls hidden, the guest released.
    void Confirmed(int32_t resultPage);
    void PostCommand(const GameCommand& cmd) const;
    void RequestBuildingAnimation() const;

    void TickSailors();
    void TickCaptain();
    void TickInformer();
    void TickTraveller();
    void TickPirate();
    void TickBurglar();
    void TickWeapons();
    void ReadHoldings();
    void PostWeaponDeal(int k, bool buy);
    void TickSurplus();
    void TickSupply();
    void BuildRivals();
    // The rival scroll bar on the list's right, sized for the rivals.
    void PlaceRivalScroll();
    // 10 pixels below the burglar's texts, and never above its place below the window's middle.
    int32_t RivalListTop() const;
    void RivalListBand(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
    void PostOffer();
    bool HasOffice() const;

    void DrawPicture(intptr_t target) const;
    void DrawShipRow(intptr_t target, bool chosenLine, bool crewRange) const;
    void DrawNoShip(intptr_t target, const char* secondLine, bool comma) const;
    void DrawLines(intptr_t target, const std::vector<std::string>& lines, int32_t x, int32_t y,
                   bool centred) const;
    void DrawCaptainSkills(intptr_t target, int32_t x, int32_t y) const;
    const CPackedTexture* Texture(int32_t id) const;
    const char* ArticleAndType(const CShip& ship) const;

    CViperButton m_closeButton;
    CViperButton m_actionButton;
    CViperButton m_prevShip;
    CViperButton m_nextShip;
    CViperButton m_minus;
    CViperButton m_plus;
    CNumberEditBox m_amountBox;
    CViperTextBox m_remainderBox;
    CCellValue m_amountValue;
    CCellValue m_remainderValue;
    C2DAnimation m_informerAnimation;  // ANIM6
    C2DAnimation m_captainAnimation;   // ANIM11
    mutable CTextBlock m_text;
    bool m_controlsAdded = false;
    bool m_listLoaded = false;
    std::string m_listFile;

    int32_t m_page = PAGE_NONE;
    int32_t m_town = 0;
    std::vector<uint16_t> m_ships;
    bool m_shipsKnown = false;  // the list was built at least once on this page
    int32_t m_selectedShip = 0;
    int32_t m_tavernCaptain = 0xFFFF;
    int32_t m_wanted = 0;
    int32_t m_available = 0;
    int32_t m_followers = 10;
    float m_fraction = 0.0f;
    int32_t m_shownCrew = -1;
    int32_t m_shownRemainder = -1;
    uint32_t m_nextIdleTime = 0;
    InformantOffer m_informer;
    uint8_t m_greeting = 0;
    int32_t m_offerChoice = 0;
    uint32_t m_travellerDeadline = 0;
    bool m_done = false;
    bool m_expired = false;
    bool m_tooLate = false;
    std::string m_shipName;
    uint8_t m_shipType = 0;
    int32_t m_selectorY = 380;

    CViperButton m_buy[4];
    CViperButton m_sell[4];
    CViperButton m_quantity[3];
    CChartLayout m_chart;
    int32_t m_dealerStock[4] = {};
    int32_t m_payPrice[4] = {};
    int32_t m_askPrice[4] = {};
    int32_t m_holdings[4] = {};
    uint8_t m_quantityMode = 0;

    std::vector<uint16_t> m_rivals;
    std::vector<int32_t> m_rivalPrices;
    CScrollListHelper m_rivalScroll;
    int32_t m_hoverRow = -1;
    int32_t m_selectedRow = -1;
    int32_t m_listLeft = 0;
    int32_t m_listTop = 0;
    int32_t m_refusal = 0;
    uint16_t m_chosenRival = 0;

    std::optional<SurplusOffer> m_offer;
    SurplusOffer m_postedOffer;
    int32_t m_offerAmount = 0;
    bool m_accepted = false;
    bool m_sent = false;
    bool m_convoy = false;
    bool m_noCapacity = false;
    bool m_officeChosen = false;

    uint8_t m_supply[16] = {};
    uint16_t m_supplyEvent = 0xFFFF;
    int32_t m_supplyHoldings = 0;
    int32_t m_supplyMax = 0;

    int32_t m_actionOffset[3] = {164, 470, 0};
    int32_t m_quantityOffset[3] = {100, 300, 0};
    int32_t m_cargoIcon = 0;
    int32_t m_crewIcon = 0;
    int32_t m_heartIcon = 0;
    int32_t m_skillIcon = 0;
    int32_t m_captainIcon = 0;
    int32_t m_chartId = 0;
};
