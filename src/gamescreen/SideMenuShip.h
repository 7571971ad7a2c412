#pragma once
// The ship side menu: the side menu that shows what the player has selected at sea or in port,
// and the owner of the interface's current ship selection. The chart, the ship list, the town
// view and the event notices replace the selection through SetSelection; every window reads it
// through GetSelectedShips. The selection holds fleet ship indexes that may go stale (a ship
// sinks, is sold or changes owner): every reader checks each index with SelectedShipRecord.
//
// The menu's code is split by concern: SideMenuShip.cpp (selection, views, tick, input),
// SideMenuShipFigures.cpp (ship figures and header lines), SideMenuShipDraw.cpp (pages and
// widget placement), SideMenuShipLayout.cpp (the layout file).
#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/ChartLayout.h"
#include "2DLib/EditBox.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/ViperButton.h"
#include "common/Goods.h"
#include "gamescreen/SelectionParchment.h"
#include "townview/TownViewPorts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPackedTexture;
class CShip;
struct DodRect;

// Selection flags (ShipSelection::kind).
constexpr uint8_t SEL_GROUP = 1;   // picked as a group: shown as a list even with one ship
constexpr uint8_t SEL_BATTLE = 2;  // picked while a sea battle is shown: an own ship opens on deck
constexpr uint8_t SEL_SINGLE = 4;  // one ship picked on the chart or named by a notice
constexpr uint8_t SEL_CONVOY = 8;  // the convoy of the first ship; that ship is the current member

// A new selection. SetSelection takes the ships over (the list is left empty); no ships clear
// the selection.
struct ShipSelection {
    std::vector<uint16_t> ships;
    uint8_t kind = 0;
};

// What the menu shows, chosen when it opens.
enum ShipMenuView : int32_t {
    VIEW_SHIPS = 0,           // a group of own ships as a list
    VIEW_OWN_SHIP = 1,        // one ship of the local player
    VIEW_OWN_CONVOY = 2,      // a convoy led by the local player
    VIEW_FOREIGN_SHIP = 3,    // one ship of another owner
    VIEW_FOREIGN_CONVOY = 4,  // a convoy of another owner
};

// The page shown inside a view.
enum ShipMenuTab : int32_t {
    TAB_GOODS = 0,
    TAB_CREW = 1,
    TAB_DECK = 2,
    TAB_SHIPS = 3,
    TAB_TRADING = 4,
    TAB_AUTOTRADE = 5,
    TAB_SPYGLASS = 6,
};

// The figures of a ship or convoy as the menu shows them (foreign figures deviated).
struct ShipInfo {
    std::string name;
    int32_t gunStrength = 0;
    uint32_t crew = 0;
    uint32_t capacity = 0;
    uint32_t goodsLoad = 0;
    uint32_t extraLoad = 0;  // weapons and crew, rounded up to 200
    uint8_t captain = 0;     // a captain is aboard
    uint16_t ship = 0xFFFF;  // convoy: the current member
};

// What the layout file gives: file names, widget ids, pictures (null when missing) and layout
// values. The layout loader fills it; the figures and page drawing read it.
struct ShipMenuLayout {
    std::string btnFile;
    std::string scrollbarFile;
    int32_t crewBtnId = 0;
    int32_t goodsBtnId = 0;
    int32_t autoTradeBtnId = 0;
    int32_t konvoiBuildBtnId = 0;
    int32_t konvoiDissolveBtnId = 0;
    int32_t konvoiShowBtnId = 0;
    int32_t deckBtnId = 0;
    int32_t matrosenEntlassenBtnId = 0;
    int32_t scrollbarId = 0;
    int32_t chartId = 0;
    int32_t goodsChartId = 0;
    int32_t autoTradeChartId = 0;
    int32_t dragButtonId = 0;  // "DragButtonID" of "Autotradeparchment0"
    int32_t parchmentId = 0;   // "ParchmentID" of "SIDEMENU_STATISTIK"

    CPackedTexture* knotenTex = nullptr;
    CPackedTexture* zustandTex = nullptr;
    CPackedTexture* crewSmallTex = nullptr;
    CPackedTexture* kaptainTex = nullptr;
    CPackedTexture* weaponsTex = nullptr;
    CPackedTexture* kugelBigTex = nullptr;
    CPackedTexture* kugelSmallTex = nullptr;
    CPackedTexture* sunkenTex = nullptr;
    CPackedTexture* sailingTex = nullptr;
    CPackedTexture* anchorTex = nullptr;
    CPackedTexture* repairTex = nullptr;
    CPackedTexture* megaFassTex = nullptr;
    CPackedTexture* megaFassWhiteTex = nullptr;
    CPackedTexture* fassTex = nullptr;
    CPackedTexture* lastTex = nullptr;
    CPackedTexture* warenwertTex = nullptr;
    CPackedTexture* moralHeuerTex = nullptr;
    CPackedTexture* bonusTex = nullptr;
    CPackedTexture* waffenTex = nullptr;
    CPackedTexture* lagerTex = nullptr;
    CPackedTexture* deckTex = nullptr;
    CPackedTexture* singleShipTex[4] = {};  // SchniggeTex, KraierTex, KoggeTex, HolkTex
    CPackedTexture* convoyShipTex[4] = {};  // SchniggeTex2 .. HolkTex2
    CPackedTexture* maskeTex = nullptr;
    CPackedTexture* piratTex = nullptr;
    CPackedTexture* ownShipTex[4] = {};  // SchniggeBackTex .. HolkBackTex
    CPackedTexture* autoTradeTex = nullptr;

    int16_t deckTopLine = 0;
    int16_t deckBottomLine = 0;
    int32_t textXOffset = 0;
    int32_t shipInfoHeadFontId = 0;
    uint32_t weaponsCrewColor = 0;
    uint32_t goodsColor = 0;
    int32_t shipInfoSymbolSpacing = 0;

    Point3 goods2DPos{};
    Point3 crew2DPos{};
    Point3 deck2DPos{};  // the deck button's place and also the deck picture's
    Point3 konvoiBuild2DPos{};
    Point3 konvoiDissolve2DPos{};
    Point3 konvoiShow2DPos{};
    Point3 autoTrade2DPos{};
    Point3 knoten2DPos{};
    Point3 heuer2DPos{};
    Point3 moral2DPos{};
    Point3 matrosenEntlassen2DPos{};
};

// Trading toggles (CSideMenu_Ship::m_tradeToggles).
constexpr int32_t kToggleTownOffice = 0;
constexpr int32_t kToggleTownShip = 1;    // town-ship, or town-convoy in a convoy view
constexpr int32_t kToggleShipOffice = 2;  // ship-office, or convoy-office in a convoy view
constexpr int32_t kToggleWeapons = 3;
constexpr int32_t kRouteRowCount = 10;
constexpr int32_t kNoRow = -1;

class CSideMenu_Ship : public CMenuBase, public ISideMenuShipPort {
public:
    CSideMenu_Ship();
    ~CSideMenu_Ship() override;
    CSideMenu_Ship(const CSideMenu_Ship&) = delete;
    CSideMenu_Ship& operator=(const CSideMenu_Ship&) = delete;

    std::string GetClassName() const override;

    // --- a5-menu ---
    // Frees the selection and the menu's controls, and resets the menu part (closed, hidden).
    void Reset();
    // The town-office and ship-weapons toggles' captions, the tables' row counts from the menu
    // height, the route's last current stop forgotten.
    void ResetCaptions();

    void OnMouse(const Point3& point, int32_t code) override;
    void Tick() override;
    void RenderToTexture() override;
    void BeginClose() override;
    void BeginOpen() override;
    void OnCloseFinished() override;
    void OnOpenFinished() override;

    // Replaces the selection with the caller's ships; null or no ships clear it. Every new
    // selection gets a new list object and a new generation number.
    virtual void SetSelection(ShipSelection* selection);
    // The current selection: *ships points at the menu's list (valid until the next change) and
    // the count is returned; 0 and null when nothing is selected. A convoy selection gives only
    // its current member unless the whole convoy is asked for.
    uint32_t GetSelectedShips(const uint16_t** ships, uint8_t* kind, bool wholeConvoy) const;
    // The flags another window passes when it selects this one ship.
    uint8_t GetSelectionKind(uint16_t ship) const;
    // Changes with every new selection (cleared included); readers compare it to notice a change.
    uint32_t GetSelectionGeneration() const { return m_generation; }
    uint8_t GetKind() const { return m_kind; }
    ShipMenuView GetView() const { return m_view; }
    ShipMenuTab GetTab() const { return m_tab; }

    bool CanFormConvoy() const;
    // Shows or hides the page's widgets for the view and tab; hideAll hides every one.
    void ShowPageWidgets(bool hideAll);
    // Rebuilds the shown convoy's member list; false when the selection was cleared.
    bool RefreshConvoyMembers(bool force);
    // Drops ships the group may no longer hold; false when the selection was replaced.
    bool PruneSelection();
    void UpdateHoverRow();
    bool IsShipInspectable(uint16_t ship) const;
    // In the own-ship view: the deck page (after a sea battle selected the ship).
    void RefreshPage();
    void ShowConvoyOfShip();
    // Enables and shows the menu buttons for the view (recomputed every frame).
    void EnableButtons();
    // The ship the single-ship views show (the first selected), the convoy views' current
    // member; null when none or no longer a live ship.
    CShip* ShownShip() const;
    // The selected ship at a position of the whole list; 0xFFFF outside it.
    uint16_t SelectedAt(int32_t position) const;
    uint32_t GetSelectedCount() const { return m_ships ? static_cast<uint32_t>(m_ships->size()) : 0; }

    // The page actions (crew, trading, battle, route and convoys). Calls to open the trading
    // window are counted.
    void OpenTradeWindow();
    int32_t m_tradeWindowOpens = 0;
    void SyncTrading();
    void OnCrewPage();
    void OnDeckPage();
    void SetBattleSpeed(uint8_t cell);
    void OnRoutePage();
    void LayoutRouteRows();
    void ApplyTownChoice();
    void OnRouteStopDropped();
    void OnTownChosen(uint8_t town);
    void FormConvoy(bool isPublic, uint8_t town);
    void JoinConvoy(uint16_t convoy);
    void AskConvoyQuestion();
    int32_t OnConvoyQuestion(int32_t value);
    void UpdateDepartureText();

    // ---- the view seam ----
    void OnShipRemoved(uint16_t ship, uint16_t state) override;
    void OnConvoyRemoved(uint16_t convoy) override;
    bool ShowsConvoyPage() const override;
    void RebuildConvoyPage() override;
    void InvalidateTable() override;
    // The whole selection (convoys whole); a new list object per change, null when none.
    const std::vector<uint16_t>* GetSelectedShips() const override;
    void SetDisplayedSailLevel(uint8_t level) override;
    uint8_t GetDisplayedSailLevel() const { return m_displayedSail; }
    // --- end of a5-menu ---

    // --- a5-draw ---
    // Ship figures and header lines. The ship list and building windows draw with the marker,
    // rating and value stack of g_ShipMenu as well.
    void FillShipInfo(ShipInfo* info, uint16_t ship) const;
    // Place and days texts and the status icon by the ship's state (icon null: none).
    void GetStatusText(std::string* place, std::string* days, CPackedTexture** icon, const CShip& ship) const;
    // Draws the info line from *x, *y and advances *x; separatorX -1 draws no separator.
    void DrawSymbolLine(intptr_t target, int32_t* x, int32_t* y, const ShipInfo& info, int32_t separatorX);
    // The width used.
    int32_t DrawShipMarker(intptr_t target, int32_t x, int32_t y, uint16_t ship);
    // Always the width of five large balls.
    int32_t DrawRating(intptr_t target, Point3 position, int32_t strength);
    // The first icon ends at x.
    void DrawValueStack(intptr_t target, int32_t x, int32_t y, uint32_t value);
    void DrawShipHeader(intptr_t target, const DodRect& rect, const ShipInfo& info);
    void DrawOwnShipHeader(intptr_t target, const DodRect& rect, const ShipInfo& info);
    void DrawInfoHeader(intptr_t target, const DodRect& rect, uint16_t ship);
    void DrawConvoyHeader(intptr_t target, const DodRect& rect);
    // The cargo barrel filled from the bottom, its three numbers at the right.
    void DrawCargoBarrel(intptr_t target, int32_t x, int32_t y, const ShipInfo& info);
    void UpdateCondition();
    void UpdateTravelDays();
    void UpdateConvoySums(uint8_t owner);
    void UpdateConvoyGoods(uint8_t owner);
    void UpdateGoodsTable();

    // The deviation of foreign figures: each percentage comes from an index by its own modulus,
    // so that a ship always shows the same error.
    static constexpr uint32_t kStrengthModulus = 20;
    static constexpr uint32_t kCrewModulus = 40;
    static constexpr uint32_t kLoadModulus = 70;
    static constexpr uint32_t kConditionModulus = 20;
    // The amount taken off a value for a deviation percentage: the whole part of t / 65536 with
    // t = value x 65536 x percent / 100.
    static int64_t DeviationOf(int64_t value, int32_t percent);
    static int64_t Deviate(int64_t value, int32_t percent) { return value - DeviationOf(value, percent); }
    static int32_t DeviateStrength(int32_t strength, uint32_t index);
    static uint32_t DeviateCrew(uint32_t crew, uint32_t index, int64_t maxCrew);
    // Counted on whole barrels; 0 .. capacity.
    static uint32_t DeviateLoad(uint32_t load, uint32_t index, uint32_t capacity);
    static int32_t DeviateCondition(int32_t condition, uint32_t index);
    // Hull x 100 / maximum hull; 0 for a ship without a maximum hull.
    static int32_t ConditionOf(const CShip& ship);

    // The balls of a gun rating.
    struct RatingBalls {
        int32_t large = 0;
        int32_t small = 0;
        bool half = false;
    };
    static RatingBalls RatingOf(int32_t strength);
    static int32_t ValueStackCount(uint32_t value);
    // Pixels from one gun slot to the next on a deck picture of the width.
    static int32_t GunSlotStep(int32_t deckWidth) { return (deckWidth - 66) / 12 + 2; }
    static std::string DayText(uint32_t days);

    // Page drawing and widget placement.
    void Draw(intptr_t target, Point3 origin) override;
    // A table's top left on the screen while the menu draws.
    Point3 TableOrigin(const CChartLayout& table) const;
    void DrawShipList(intptr_t target);
    void DrawGoodsPage(intptr_t target);
    void DrawCrewPage(intptr_t target);
    void DrawDeckPage(intptr_t target);
    void DrawGunSlot(intptr_t target, int32_t x, int32_t y, uint8_t kind, bool upper);
    void DrawRoutePage(intptr_t target);
    void DrawShipPicture(intptr_t target, const DodRect& rect, uint16_t ship);
    // One step of the spyglass (at most every 150 ms, only while inspectable).
    void AnimateSpyglass(CPackedTexture* picture);
    void DrawOwnShip(intptr_t target);
    void OnMoved() override;
    // true: the widgets become children of the top screen (first time only); false: removed.
    void AttachWidgets(bool attach);
    void InvalidateKnots() override;

    // The spyglass picture of a ship: the convoy picture in a convoy that is no town attack.
    CPackedTexture* SpyglassPicture(const CShip& ship) const;
    // The menu's rectangle on screen.
    DodRect MenuRect() const;
    // The mask's rectangle in a menu rectangle.
    DodRect MaskRect(const DodRect& rect) const;
    // The speed scale's rectangle (frames 0 and 1 of the deck set, the marks' overhang included).
    DodRect KnotsRect(const DodRect& rect) const;
    // The x of a mark of the speed scale, 0..4.
    int32_t KnotsMarkX(const DodRect& rect, int32_t cell) const;

private:
    // Where the page is being drawn (screen or slide texture).
    DodRect m_drawRect{};
    // The first ship of the selection, or the current member of a convoy; 0xFFFF none.
    uint16_t FirstShip() const;
    uint16_t CurrentMemberShip() const;
    // The ship of the hovered list row; 0xFFFF none.
    uint16_t HoveredShip() const;
    uint32_t ListedCount() const;
    // The top line: the menu's top plus half the shadow picture's height.
    int32_t TopLine(const DodRect& rect) const;
    int32_t PageFontId() const;
    int32_t DrawNameLine(intptr_t target, const DodRect& rect, const ShipInfo& info);
    int32_t SymbolColumn(intptr_t target, int32_t x, int32_t y, CPackedTexture* icon, const char* number,
                         uint32_t colour);
    int32_t SymbolIconRowHeight() const;
    void DrawPage(intptr_t target);
    int32_t WidgetX(const CDrawable& widget) const;
    int32_t WidgetY(const CDrawable& widget) const;
    void InvalidateInfoLine();
    void InvalidateGoodsTable();
    void InvalidateSpyglass();

public:
    // --- end of a5-draw ---

    // --- a5-layout ---
    // Reads "SideMenuShip<section>" of the file: the layout, the menu buttons, scroll bars and
    // tables, the page controls, the route rows and the automatic-trade sign; then the tables'
    // row counts. Missing keys give 0 or the default file; missing pictures stay empty. True.
    bool LoadFromIni(const char* file, int32_t section) override;
    // The template button (0..4) for a caption of the pixel width: up to 16, 32, 48 and 96
    // pixels templates 0..3, wider captions template 4.
    static int32_t CaptionTemplate(int32_t width);
    // --- end of a5-layout ---

    // --- a10-crew ---
    // The trading toggle (kToggle...) that stands for a trading window mode 0..5; -1 for none.
    static int32_t ToggleOfTradeMode(int32_t mode);
    // An order of the deck page for one sea-battle participant: byte 4 the battle, byte 5 the
    // value, byte 6 the participant's group (slot >> 6); p2 holds its bit among slots 32-63 of
    // the group, p3 among slots 0-31.
    static struct GameCommand BattleOrder(uint32_t type, uint8_t battle, uint8_t value, uint8_t slot);
    // The knots cell x pixels from the left edge of a speed scale width pixels wide: 0..4, the
    // outer two half as wide; 255 outside the scale and on a scale too narrow for cells.
    static uint8_t KnotsCellAt(int32_t x, int32_t width);
    // Whole years from the birth tick to now; 0 for a birth tick after now.
    static uint32_t CaptainAge(uint32_t now, uint32_t birth);
    // The deck page's state when its widgets are shown (deck false: off the page).
    void SetUpDeckPage(bool deck);
    // The knots cells under the pointer on the deck page.
    void OnKnotsMouse(int32_t code);
    // The shown ship's participant in the sea battle shown to the local player, null when none.
    class CBattleShip* FindParticipant() const;
    // Closes the shared message parchment when it asks the convoy question.
    void CloseConvoyQuestion();
    // The speed scale's place on the screen: the deck set's second frame right of the first at
    // the knots position.
    DodRect KnotsScaleRect() const;
    // --- end of a10-crew ---

    // --- a10-route ---
    // The ship whose route the page shows: the first selected ship, or the leader of its
    // convoy; 0xFFFF none.
    uint16_t RouteOwner() const;
    // The stops of the owner's route in ring order from the start mark (from the current stop
    // when no stop carries it). The walk follows the next links and ends at the first stop met
    // again, a link outside the pool or after as many steps as the pool has stops.
    static std::vector<uint16_t> RouteRing(uint16_t owner);
    // Enables or disables the twenty row buttons and "active".
    void EnableRouteRows(bool enabled);
    // Puts every row's buttons at their places for the first visible row.
    void PlaceRouteRows();
    // Opens the town choice list for a clicked town button's row.
    void OpenTownChoice(int32_t row);
    // The town choice list's done flag: 0 none, 1 chosen (m_chosenTown), -1 cancelled.
    int32_t m_townChoiceResult = 0;
    // --- end of a10-route ---

    // ---- shared state: the selection and the page (written by the menu's own code) ----
    ShipMenuView m_view = VIEW_SHIPS;
    ShipMenuTab m_tab = TAB_GOODS;
    uint16_t m_shownConvoy = 0xFFFF;
    // Position of the current member in a convoy selection.
    uint32_t m_currentMember = 0;
    int32_t m_hoverRow = kNoRow;
    int32_t m_pressedRow = kNoRow;
    // The ship shown while the menu slides out, -1 none.
    int32_t m_remembered = -1;
    bool m_notInspectable = false;
    bool m_widgetsAttached = false;
    std::string m_departureText;
    uint16_t m_questionAnswers[2] = {0, 1};

    // ---- shared state: the layout and the widgets (built by the layout loader) ----
    ShipMenuLayout m_layout;
    CViperButton m_goodsBtn;
    CViperButton m_deckBtn;
    CViperButton m_crewBtn;
    CViperButton m_konvoiBuildBtn;
    CViperButton m_konvoiDissolveBtn;
    CViperButton m_konvoiShowBtn;
    CViperButton m_autoTradeBtn;
    CViperButton m_tradeToggles[4];
    CCellValue m_tradeToggleValues[4];
    int32_t m_tradingMarker = -1;
    CViperButton m_routeGoodsBtns[kRouteRowCount];
    CScrollButton m_routeTownBtns[kRouteRowCount];
    CViperButton m_activeBtn;
    C2DAnimation m_autoTradeAnim;
    int32_t m_routeStopCount = 0;
    int32_t m_routeFirstRow = 0;
    int16_t m_lastCurrentStop = -1;
    bool m_townChoicePending = false;
    uint8_t m_chosenTown = 0;
    int32_t m_clickedRow = kNoRow;
    bool m_dragging = false;
    int32_t m_draggedRow = kNoRow;
    bool m_autoTradeDialogOpen = false;
    CViperButton m_dismissCaptainBtn;
    CViperButton m_crewMinusBtn;
    CViperButton m_crewPlusBtn;
    CNumberEditBox m_sailorsBox;
    CCellValue m_sailorsValue;
    CViperButton m_dismissSailorsBtn;
    CViperButton m_pirateBtn;        // "Pirate" or "Civil"
    CViperButton m_weaponsLeftBtn;   // "<"
    CViperButton m_weaponsRightBtn;  // ">"
    CViperButton m_boardBtn;
    CCellValue m_boardValue;
    CViperButton m_fireBtn;
    CChartLayout m_pageTable;
    CChartLayout m_goodsTable;
    CChartLayout m_routeTable;
    CScrollListHelper m_memberList;
    CScrollListHelper m_goodsList;
    CScrollListHelper m_routeList;
    CSelectionParchment m_townChoice;

    // ---- shared state: caches the figures fill and the pages draw ----
    ShipInfo m_info;  // the shown foreign ship or convoy
    int32_t m_condition = 0;
    int32_t m_repairDays = 0;
    int32_t m_travelDays = 0;
    // Convoy sums.
    uint32_t m_sumCrew = 0;
    int32_t m_sumGunStrength = 0;
    uint32_t m_sumCapacity = 0;
    uint32_t m_sumGoods = 0;
    uint32_t m_sumExtraLoad = 0;
    // Goods cache: -1 rows = recount.
    int32_t m_goodsRows = -1;
    int32_t m_goodsAmount[kGoodsCount] = {};
    int32_t m_goodsPrice[kGoodsCount] = {};
    // Captain cache.
    uint32_t m_captainAge = 0;
    uint8_t m_captainSkills[3] = {};
    // Deck page: sea-battle participant of the shown ship (null none), knots cells (255 none).
    class CBattleShip* m_battleParticipant = nullptr;
    uint8_t m_knotsHover = 255;
    uint8_t m_knotsChosen = 255;
    uint8_t m_knotsCurrent = 255;
    uint8_t m_lastBoarding = 0;
    uint8_t m_lastBoardingShadow = 0;
    uint8_t m_recoil[2] = {};
    // Spyglass offsets, step and the frame time of the next step.
    int32_t m_spyX = 0;
    int32_t m_spyY = 0;
    int32_t m_spyStepX = 0;
    int32_t m_spyStepY = 0;
    uint32_t m_spyNextTime = 0;

private:
    // --- a5-menu ---
    // Takes the list over as the selection: a new generation, the first ship current.
    void Adopt(std::unique_ptr<std::vector<uint16_t>> ships, uint8_t kind);
    void ClearSelection();
    // A slide out becomes a slide in again from where it is.
    void ReverseSlide();
    void OpenTab(ShipMenuTab tab);
    void OpenAutoTradePage();
    void OpenCreateConvoyDialog();
    // A trading toggle that is down asks the trading window for its mode when it shows
    // another: true when the window was asked.
    bool AskTradeMode(int32_t toggle, int32_t mode, uint16_t subject, uint8_t town);
    // The whole selection but one ship becomes the selection (kind 0).
    void SelectAllBut(uint16_t ship);
    void SelectOnly(uint16_t ship);

    std::unique_ptr<std::vector<uint16_t>> m_ships;
    uint8_t m_kind = 0;
    uint32_t m_generation = 0;
    uint8_t m_displayedSail = 0;
    // A selection handed over while the menu switches: it becomes the selection once the old
    // one has started to slide out (or at once when the menu opens directly).
    std::unique_ptr<std::vector<uint16_t>> m_incoming;
    uint8_t m_incomingKind = 0;
    // --- end of a5-menu ---
};

// The one ship menu of the game screen; created by the set-up, deleted by the teardown.
extern CSideMenu_Ship* g_ShipMenu;

// Removes the first occurrence of value from ships; false (nothing changed) when it is absent.
bool RemoveIndexFromArray(std::vector<uint16_t>& ships, uint16_t value);

// The ship record of a selected index when it still is a live ship of the pool, else null.
CShip* SelectedShipRecord(uint16_t ship);
