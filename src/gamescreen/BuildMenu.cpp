/*
 * Loads and lays out the build side menu's buttons, decides which buildings each tab offers and
 * turns clicks into posted commands. BeginOpen picks a starting tab, FillChoices writes
 * m_choiceCodes, and SetChoiceStates turns those codes into visible buttons, so the codes have to
 * be in place first. Tick polls the tabs and then, depending on m_detail, either the choices or
 * the detail page's buttons; SelectChoice leads from the list to the page, and LeaveDetails or
 * ReturnToList leads back. Town, office and local player are looked up when needed rather than
 * stored, so the menu follows a change of any of them.
 */
#include "gamescreen/BuildMenu.h"

#include "2DLib/LayoutValues.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "files/IniCache.h"
#include "session/GameSession.h"
#include "townview/LightningView.h"
#include "world/BuildingTypes.h"
#include "world/Trader.h"
#include "world/World.h"

#include <cstdio>
#include <initializer_list>

CBuildMenu* g_BuildMenu = nullptr;

namespace {

constexpr const char* kSection = "SIDEMENU_BUILD";
constexpr const char* kDefaultFile = "./scripts/default.ini";
constexpr const char* kButtonsFile = "./scripts/buttons.ini";
constexpr int32_t kBackButtonNumber = 4;
constexpr int32_t kTitleFont = 3;
constexpr int32_t kLineFont = 0;
constexpr int32_t kChoiceZ = 100;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kChoiceHighlight = 0xFF0020CCu;
// Productivity a town's own business needs before the menu offers its building.
constexpr uint32_t kOfferedProductivity = 400;
// Citizens one well serves.
constexpr int64_t kCitizensPerWell = 500;

// The raw-material and finishing types in the order they are offered. Nine raw-material types
// can qualify for eight places: the last in order, the hemp farm, is then left out.
constexpr int kRawMaterialTypes[] = {4, 7, 8, 9, 10, 13, 14, 15, 20};
// Eight types for eight places, so this list fits even when all of them qualify.
constexpr int kFinishingTypes[] = {3, 5, 6, 11, 12, 16, 17, 18};
// The municipal tab: streets, the three houses, the hospital; the well follows when a site is
// free.
constexpr int kMunicipalTypes[] = {kBuildStreetsCode, 27, 24, 21, 32};

// The game's town view.
class GameTownView : public IBuildMenuView {
public:
    // Each call tests g_TownView again, so this one static object can outlive the town view.
    // Without a view it reports no map and tile 0, and the two setters do nothing.
    bool Exists() const override { return g_TownView != nullptr; }
    int32_t MapId() const override { return g_TownView ? g_TownView->GetMapId() : kNoMap; }
    uint16_t FindTile(uint32_t category, uint32_t key, uint16_t minIndex) override {
        return g_TownView ? g_TownView->FindTile(category, key, minIndex) : 0;
    }
    void SetBuildPreview(uint16_t tile) override {
        if (g_TownView)
            g_TownView->SetBuildPreview(tile);
    }
    void SetGhostTiles(const std::vector<GhostTile>& tiles) override {
        if (g_TownView)
            g_TownView->SetGhostTiles(tiles);
    }
};

GameTownView s_gameView;
IBuildMenuView* s_view = nullptr;

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

void Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }

bool UnderSiege(const CTown& town) { return (town.m_stateFlags & TSF_SIEGE) != 0; }

// m_pendingWallList is a lot index, and a value at or above the lot capacity means that no wall
// part is waiting. Test this before using it to index m_lots, as SelectChoice does.
bool HasPendingWallLots(const CTown& town) { return town.m_pendingWallList < town.GetLotCapacity(); }

// Gives an empty name for a code outside the building table, so titles can be built from any code
// without reading past the array.
const char* LowerName(int type) { return type >= 0 && type < BT_COUNT ? g_BuildingTypes[type].name : ""; }

}  // namespace

void CBuildMenu::SetView(IBuildMenuView* view) { s_view = view; }

// A view given to SetView takes precedence; with null the game's own view answers, so callers
// always get a usable reference.
IBuildMenuView& CBuildMenu::View() { return s_view ? *s_view : s_gameView; }

CBuildMenu::CBuildMenu() : CMenuBase("CBuildMenu") {}

CBuildMenu::~CBuildMenu() { DetachButtons(); }

std::string CBuildMenu::GetClassName() const { return "CBuildMenu"; }

// ---- the shown town and the player ----

uint8_t CBuildMenu::Town() const {
    const int32_t map = View().MapId();
    return map >= 0 && map < kTownCount ? static_cast<uint8_t>(map) : 0;
}

// The player number is checked against the trader count before the office lookup, so a local
// player without a trader simply counts as having no office.
bool CBuildMenu::HasOffice() const {
    const uint32_t player = LocalPlayer();
    return player < g_World.GetTraderCount() &&
           g_World.FindKontor(static_cast<uint16_t>(player), Town(), false) != nullptr;
}

bool CBuildMenu::PlayerIsMayor() const { return g_Towns[Town()].m_council.m_mayor == LocalPlayer(); }

// ---- loading and layout ----

bool CBuildMenu::LoadFromIni(const char* file, int32_t /*section*/) {
    // The tab buttons come from the file that BtnFile names, while the back button comes from the
    // fixed buttons file.
    const std::string buttonFile = ReadLayoutString(kSection, "BtnFile", kDefaultFile, file);
    m_backBtn.LoadFromIni(kButtonsFile, kBackButtonNumber);
    // Only the normal text colour changes here. This happens before the copying below, since the
    // other buttons are made from the back button as it stands at that moment.
    m_backBtn.SetTextColours(kBlack, m_backBtn.GetHighlightColour(), m_backBtn.GetDisabledColour());
    for (CViperButton* copy : {&m_wallBtn, &m_streetBtn, &m_wellBtn})
        m_backBtn.CopyTo(copy);
    for (CViperButton& choice : m_choices) {
        m_backBtn.CopyTo(&choice);
        choice.SetTextColours(kBlack, kChoiceHighlight, choice.GetDisabledColour());
    }
    m_backBtn.SetText("back");
    m_wallBtn.SetText("build piece of wall");
    m_streetBtn.SetText("build street");
    m_wellBtn.SetText("build well");

    m_headlineY = g_IniCache.GetInt(kSection, "HeadlineY", 0, file);
    m_margin = g_IniCache.GetInt(kSection, "Seitenrand", 0, file);
    m_columnWidth = g_IniCache.GetInt(kSection, "Spaltenbreite", 0, file);
    m_moneyTexId = g_IniCache.GetInt(kSection, "MoneyTexID", 0, file);
    const int32_t firstButton = g_IniCache.GetInt(kSection, "firstButtonID", 0, file);
    // A provisional place on the menu row. The even spacing needs the widths of all five tabs, so
    // OnMoved works it out once they are loaded.
    const Point3 row = GetRowPos();
    for (int32_t i = 0; i < kBuildTabCount; ++i) {
        m_tabs[i].LoadFromIni(buttonFile.c_str(), firstButton + i);
        m_tabs[i].SetPosition(row.x, row.y, row.z);
    }

    // The list starts right under the headline, and a text line takes five quarters of the font's
    // cell height: a cell of 16 gives (16 * 5) >> 2 = 20.
    m_listTop = m_headlineY + FontOrFirst(kTitleFont).GetCellHeight();
    m_lineHeight = (FontOrFirst(kLineFont).GetCellHeight() * 5) >> 2;
    m_texts = BuildDetailTexts{};
    m_costs = BuildCostRecord{};
    // Has to come after the buttons and m_listTop are set, because the layout is computed from
    // both.
    OnMoved();
    m_loaded = true;
    return true;
}

void CBuildMenu::OnMoved() {
    const Point3 row = GetRowPos();
    int32_t widths = 0;
    for (const CViperButton& tab : m_tabs)
        widths += tab.GetWidth();
    // Five tabs leave six gaps, counting both outer edges. With a menu 280 wide and tabs of 44
    // each, the gap is (280 - 220) / 6 = 10, so the tabs start 10, 64, 118, 172 and 226 from the
    // row's left. A remainder of the division stays at the right edge.
    const int32_t gap = (m_size.x - widths) / 6;
    int32_t x = row.x + gap;
    for (CViperButton& tab : m_tabs) {
        tab.SetPosition(x, row.y, row.z);
        x += tab.GetWidth() + gap;
    }

    // All choices are centred by the width of the first one and stepped by five quarters of its
    // height. For a height of 20 the step is 25, so the first choice sits 25 below the list top
    // and the eighth 200 below it.
    const int32_t choiceX = m_position.x + (m_size.x - m_choices[0].GetWidth()) / 2;
    const int32_t step = (m_choices[0].GetHeight() * 5) >> 2;
    for (int32_t i = 0; i < kBuildChoiceCount; ++i)
        m_choices[i].SetPosition(choiceX, m_position.y + m_listTop + step * (i + 1), kChoiceZ);

    // The back button's top lies two button heights above the menu's lower edge. With a height of
    // 20 in a menu 400 high it is at 360, and the action button above it at 360 - 25 = 335.
    const int32_t backHeight = m_backBtn.GetHeight();
    const int32_t backY = m_position.y + m_size.y - 2 * backHeight;
    m_backBtn.SetPosition(choiceX, backY, kChoiceZ);
    // Only one of the three is ever shown, one step above the back button.
    const int32_t actionY = backY - ((backHeight * 5) >> 2);
    for (CViperButton* action : {&m_wallBtn, &m_streetBtn, &m_wellBtn})
        action->SetPosition(choiceX, actionY, kChoiceZ);
}

// ---- the buttons on the screen ----

void CBuildMenu::AttachButtons() {
    CScreen* top = g_ScreenList.GetTopScreen();
    if (!top)
        return;
    for (CViperButton& tab : m_tabs)
        top->AddChild(&tab);
    for (CViperButton& choice : m_choices)
        top->AddChild(&choice);
    for (CViperButton* button : {&m_backBtn, &m_wallBtn, &m_streetBtn, &m_wellBtn})
        top->AddChild(button);
}

void CBuildMenu::DetachButtons() {
    // The flag makes a repeated call harmless: closing, ReleaseControls and the destructor may
    // each get here, and only the first call after an attach removes anything.
    if (!m_attached)
        return;
    if (CScreen* top = g_ScreenList.GetTopScreen()) {
        for (CViperButton& tab : m_tabs)
            top->RemoveChild(&tab);
        for (CViperButton& choice : m_choices)
            top->RemoveChild(&choice);
        for (CViperButton* button : {&m_backBtn, &m_wallBtn, &m_streetBtn, &m_wellBtn})
            top->RemoveChild(button);
    }
    m_attached = false;
}

void CBuildMenu::HideChoices() {
    for (CViperButton& choice : m_choices) {
        choice.SetVisible(false);
        choice.SetEnabled(false);
    }
}

void CBuildMenu::HideActionButtons() {
    for (CViperButton* button : {&m_backBtn, &m_wallBtn, &m_streetBtn, &m_wellBtn}) {
        button->SetVisible(false);
        button->SetEnabled(false);
    }
}

void CBuildMenu::SetChoiceStates() {
    // A siege blocks the gate tower and the wall part only; the port tower and the orders for wall
    // stages 2 and 3 stay selectable. Unused places are disabled as well as hidden.
    const bool siege = UnderSiege(g_Towns[Town()]);
    for (int32_t i = 0; i < kBuildChoiceCount; ++i) {
        const int32_t code = m_choiceCodes[i];
        m_choices[i].SetVisible(code != kBuildNoChoice);
        if (code == kBuildNoChoice)
            m_choices[i].SetEnabled(false);
        else if (code == kBuildGateTowerCode || code == kBuildWallPartCode)
            m_choices[i].SetEnabled(!siege);
        else
            m_choices[i].SetEnabled(true);
    }
}

void CBuildMenu::ResetButtons() {
    for (CViperButton* button : {&m_streetBtn, &m_wellBtn, &m_wallBtn, &m_backBtn})
        button->Reset();
    for (CViperButton& choice : m_choices)
        choice.Reset();
}

void CBuildMenu::ReleaseControls() {
    DetachButtons();
    ResetButtons();
    m_loaded = false;
}

// ---- the town view's preview and ghost tiles ----

void CBuildMenu::ClearPreview() {
    View().SetBuildPreview(0);
    m_preview = false;
}

void CBuildMenu::ClearGhosts() {
    View().SetGhostTiles({});
    m_ghost = false;
}

// The office tile is chosen by the owner's rank class, other buildings by the default orientation
// key. A code outside the building table leaves the current preview and m_preview as they were.
void CBuildMenu::ShowPreview(uint32_t officeKey) {
    if (m_selectedCode < 0 || m_selectedCode >= BT_COUNT)
        return;
    const uint32_t key = m_selectedCode == kBuildOfficeCode ? officeKey : kDefaultPreviewKey;
    View().SetBuildPreview(View().FindTile(g_BuildingTypes[m_selectedCode].category, key, 1));
    m_preview = true;
}

// ---- opening and closing ----

void CBuildMenu::BeginOpen() {
    // The size is known now (the set-up sizes the menus after loading them).
    OnMoved();
    const bool office = HasOffice();
    m_currentTab = office ? 1 : 0;
    m_detail = false;
    // Tab states are set only when the buttons are newly put on the screen; if they are still
    // attached from before, they keep their states and Tick brings them up to date. The military
    // tab shows in league towns and is enabled for the mayor. The others also show in towns with
    // the planning flag: the first is enabled while the player has no office, the rest once there
    // is one.
    if (!m_attached) {
        const CTown& town = g_Towns[Town()];
        const bool league = (town.m_stateFlags & TSF_LEAGUE) != 0;
        const bool offered = league || (town.m_stateFlags & TSF_PLANNING) != 0;
        for (int32_t i = 0; i < kBuildTabCount; ++i) {
            if (i == 2) {
                m_tabs[i].SetVisible(league);
                m_tabs[i].SetEnabled(PlayerIsMayor());
            } else {
                m_tabs[i].SetVisible(offered);
                m_tabs[i].SetEnabled(i == 0 ? !office : office);
            }
        }
        AttachButtons();
        HideChoices();
        HideActionButtons();
        m_attached = true;
    }
    // This only prepares codes and captions. The choice buttons stay hidden until OnOpenFinished
    // calls SetChoiceStates, so they don't appear while the menu is still opening.
    FillChoices();
    ClearPreview();
    ClearGhosts();
    CMenuBase::BeginOpen();
    CParchmentBase::CloseTop();
}

void CBuildMenu::OnOpenFinished() {
    CMenuBase::OnOpenFinished();
    SetChoiceStates();
}

// Choices and action buttons go at once, but the tabs stay on the screen until closing has
// finished.
void CBuildMenu::BeginClose() {
    HideChoices();
    HideActionButtons();
    ClearPreview();
    ClearGhosts();
    m_detail = false;
    CMenuBase::BeginClose();
}

void CBuildMenu::OnCloseFinished() {
    // When this same menu is the one waiting to open next, its buttons stay attached and BeginOpen
    // skips attaching them a second time.
    if (m_attached && GetPending() != this)
        DetachButtons();
    CMenuBase::OnCloseFinished();
}

// ---- the choices ----

void CBuildMenu::FillChoices() {
    // Old codes are wiped before the view is tested, so without a town view the list ends up empty
    // instead of keeping the previous town's offers.
    for (int32_t& code : m_choiceCodes)
        code = kBuildNoChoice;
    if (!View().Exists())
        return;
    CTown& town = g_Towns[Town()];
    int32_t count = 0;
    std::string captions[kBuildChoiceCount];
    // Adds a code and its caption at the same index and ignores anything past the eighth, which
    // keeps both arrays within bounds.
    const auto offer = [&](int32_t code, const char* caption) {
        if (count >= kBuildChoiceCount)
            return;
        captions[count] = caption;
        m_choiceCodes[count++] = code;
    };

    // The tabs are tested in ascending order because one may pass control on to a later one: the
    // office tab moves to municipal once an office exists, and military moves to raw material when
    // the player isn't mayor. The tab finally reached is stored in m_currentTab.
    int32_t tab = m_currentTab;
    if (tab == 0) {
        if (!HasOffice()) {
            offer(kBuildOfficeCode, "trading office");
        } else {
            m_tabs[0].SetEnabled(false);
            tab = 1;
        }
    }
    if (tab == 1) {
        for (int type : kMunicipalTypes)
            offer(type, g_BuildingTypes[type].title);
        int row = 0, column = 0;
        if (town.FindNextWellSite(row, column))
            offer(kBuildWellCode, g_BuildingTypes[kBuildWellCode].title);
    } else if (tab == 2) {
        if (PlayerIsMayor()) {
            offer(kBuildPortTowerCode, "port tower");
            offer(kBuildGateTowerCode, "gate tower");
            // Pending wall parts come before a new stage, so the next stage is offered only when
            // none are left. Entry point 1 leads to stage 2, otherwise entry point 2 to stage 3;
            // with neither there is no third choice. Since the two towers are always offered
            // first, the wall entry has index 2, which HandleDetailButtons relies on.
            if (HasPendingWallLots(town)) {
                offer(kBuildWallPartCode, "part of wall");
                m_wallBtn.SetText("build piece of wall");
                m_wallOrder = false;
            } else {
                if (town.m_lotMap.HasEntryPoint(1))
                    offer(kBuildWallStage2Code, "wall level 2");
                else if (town.m_lotMap.HasEntryPoint(2))
                    offer(kBuildWallStage3Code, "wall level 3");
                m_wallBtn.SetText("place order");
                m_wallOrder = true;
            }
        } else {
            m_tabs[2].SetEnabled(false);
            tab = 3;
        }
    }
    if (tab == 3) {
        // Productivity has to exceed the limit: a business at exactly 400 is not offered, one at
        // 401 is.
        for (int type : kRawMaterialTypes)
            if (town.m_businesses[type].m_productivity > kOfferedProductivity)
                offer(type, g_BuildingTypes[type].title);
    } else if (tab >= 4) {
        tab = 4;
        for (int type : kFinishingTypes)
            if (town.m_businesses[type].m_productivity > kOfferedProductivity)
                offer(type, g_BuildingTypes[type].title);
    }
    m_currentTab = tab;
    // Captions are written only for the places in use; the others keep their old text, which
    // doesn't show because SetChoiceStates hides them.
    for (int32_t i = 0; i < count; ++i) {
        m_choices[i].SetText(captions[i]);
        m_choices[i].SetCheckText(captions[i]);
    }
}

// ---- the frame ----

void CBuildMenu::Tick() {
    CMenuBase::Tick();
    // Catches an office gained while the menu is open: the office tab is disabled and the
    // municipal and both business tabs are enabled. Tab 1 stands for all three, so the loop is
    // skipped once it is enabled. The mayor's tab is compared on each tick, as that post can
    // change hands either way.
    if (HasOffice()) {
        if (m_tabs[0].IsEnabled())
            m_tabs[0].SetEnabled(false);
        if (!m_tabs[1].IsEnabled())
            for (int32_t i : {1, 3, 4})
                m_tabs[i].SetEnabled(true);
        const bool mayor = PlayerIsMayor();
        if (m_tabs[2].IsEnabled() != mayor)
            m_tabs[2].SetEnabled(mayor);
    }
    // A tab click leaves the detail page, so m_detail is read only afterwards. The handlers stand
    // on the left of the || so that they still run when a tab click has already set changed.
    bool changed = HandleTabClicks();
    if (!m_detail)
        changed = HandleChoiceClicks() || changed;
    else
        changed = HandleDetailButtons() || changed;
    if (changed)
        InvalidateArea();
}

bool CBuildMenu::HandleTabClicks() {
    for (int32_t i = 0; i < kBuildTabCount; ++i) {
        if (!m_tabs[i].WasClicked())
            continue;
        m_currentTab = i;
        // The new codes must be there before LeaveDetails, which shows the choice buttons
        // according to them.
        FillChoices();
        LeaveDetails();
        return true;
    }
    return false;
}

bool CBuildMenu::HandleChoiceClicks() {
    for (int32_t i = 0; i < kBuildChoiceCount; ++i)
        if (m_choiceCodes[i] >= 0 && m_choices[i].WasClicked()) {
            SelectChoice(m_choiceCodes[i]);
            return true;
        }
    return false;
}

void CBuildMenu::SelectChoice(int32_t code) {
    HideChoices();
    m_backBtn.SetVisible(true);
    m_backBtn.SetEnabled(true);
    CTown& town = g_Towns[Town()];
    // Set before the button update and the preview further down, as both work from m_selectedCode
    // rather than from the parameter.
    m_selectedCode = code;
    BuildCostRecord record;
    record.type = static_cast<uint16_t>(code);
    record.trader = static_cast<uint16_t>(LocalPlayer());

    // Codes below 36 are single buildings. Streets and wells are ordered by a button on this page
    // and get no preview; for the rest a preview tile appears only if the costs are met.
    if (code < kBuildWallPartCode) {
        m_title = code == kBuildOfficeCode ? "build trading office" : std::string("build ") + LowerName(code);
        const bool met = town.GetBuildCosts(record);
        m_costs = record;
        if (code == kBuildStreetsCode || code == kBuildWellCode) {
            m_preview = false;
            CViperButton& button = code == kBuildStreetsCode ? m_streetBtn : m_wellBtn;
            button.SetVisible(true);
            UpdateStreetOrWellButton(met);
        } else if (met) {
            const uint32_t player = LocalPlayer();
            const uint32_t rankClass =
                player < g_World.GetTraderCount()
                    ? g_World.GetTrader(static_cast<uint16_t>(player))->GetHomeRankClass()
                    : 0;
            ShowPreview(rankClass);
        }
    } else {
        bool buildable = false;
        if (HasPendingWallLots(town)) {
            // The lot's own building type replaces the wall part code, so the title and costs are
            // those of the actual part waiting there. Any of the three wall codes ends up here
            // while parts are pending.
            m_pendingLot = town.m_pendingWallList;
            m_selectedCode = town.m_lots[m_pendingLot].type;
            record.type = static_cast<uint16_t>(m_selectedCode);
            m_title = std::string("build ") + LowerName(m_selectedCode);
            buildable = town.GetBuildCosts(record) && !UnderSiege(town);
            town.ListWallSites();
        } else {
            // Turns the code into its stage number: 37 gives 38 & 3 = 2 and 38 gives 39 & 3 = 3.
            // Stage 2 then needs entry point 1 and stage 3 entry point 2, the same conditions
            // FillChoices uses to offer them.
            const int stage = (code + 1) & 3;
            town.GetWallStageCosts(record);
            char title[64];
            std::snprintf(title, sizeof title, "order for town wall stage %i", stage);
            m_title = title;
            buildable = town.m_lotMap.HasEntryPoint(stage - 1);
        }
        m_costs = record;
        m_ghost = true;
        m_wallBtn.SetVisible(true);
        m_wallBtn.SetEnabled(buildable);
        ClearPreview();
    }
    // The texts are made from m_costs, so the record has to be stored first.
    FormatCosts();
    m_detail = true;
}

// Streets need at least one unpaved cell. A further well needs more than 500 citizens for each
// existing one: with 3 wells, 1500 are not enough and 1501 are.
void CBuildMenu::UpdateStreetOrWellButton(bool met) {
    const CTown& town = g_Towns[Town()];
    if (m_selectedCode == kBuildStreetsCode)
        m_streetBtn.SetEnabled(met && town.m_pavedStreetCells < town.m_streetCells);
    else if (m_selectedCode == kBuildWellCode)
        m_wellBtn.SetEnabled(met && town.m_population > kCitizensPerWell * town.m_wells);
}

// Keeps the existing choice codes, unlike ReturnToList, which fills them again from the town's
// present state.
void CBuildMenu::LeaveDetails() {
    HideActionButtons();
    SetChoiceStates();
    ClearPreview();
    ClearGhosts();
    m_detail = false;
}

void CBuildMenu::ReturnToList() {
    HideActionButtons();
    FillChoices();
    SetChoiceStates();
    ClearPreview();
    ClearGhosts();
    m_detail = false;
}

bool CBuildMenu::HandleDetailButtons() {
    const uint8_t townIndex = Town();
    CTown& town = g_Towns[townIndex];
    const uint32_t player = LocalPlayer();
    if (m_backBtn.WasClicked()) {
        LeaveDetails();
        return true;
    }
    if (m_wallBtn.WasClicked()) {
        // With parts pending the click orders a part and the detail page stays open; otherwise it
        // orders a whole stage and goes back to the list.
        if (HasPendingWallLots(town)) {
            Post(GameCommand(CMD_PLACE_BUILDING_ORDERS, player, townIndex,
                             m_selectedCode == kBuildWallPartCode ? 0u : 1u));
            m_wallOrder = false;
            return true;
        }
        // The stage is ordered: its parts are what the tab offers next.
        const int32_t ordered = m_selectedCode;
        LeaveDetails();
        // The list is edited by hand here instead of being refilled from the town. LeaveDetails
        // has already shown the buttons by their old codes, so SetChoiceStates has to run again
        // after the edit.
        m_choiceCodes[2] = kBuildWallPartCode;
        m_choices[2].SetText("part of wall");
        m_choices[2].SetCheckText("part of wall");
        m_wallBtn.SetText("build piece of wall");
        for (int32_t i = 3; i < kBuildChoiceCount; ++i)
            m_choiceCodes[i] = kBuildNoChoice;
        SetChoiceStates();
        // The command counts from the wall part code: stage 2 is sent as 37 - 36 = 1 and stage 3
        // as 2.
        Post(GameCommand(CMD_BUILD_WALL_STAGE, static_cast<uint32_t>(ordered - kBuildWallPartCode),
                         townIndex));
        return true;
    }
    if (m_streetBtn.WasClicked()) {
        Post(GameCommand(CMD_ORDER_TOWN_WORK, townIndex, player));
        return true;
    }
    if (m_wellBtn.WasClicked()) {
        int row = 0, column = 0;
        // The site is searched again at the click, since the one found when the list was filled
        // may be taken by now. If none is left, no command is sent.
        if (town.FindNextWellSite(row, column)) {
            GameCommand cmd;
            cmd.type = CMD_BUILD_BUILDING;
            // Packs four bytes, lowest first: player, town, row, column. Player 1, town 3, row 10
            // and column 20 give 0x140A0301. Row and column are cut to eight bits, so values above
            // 255 would not survive.
            cmd.p1 = (player & 0xFF) | uint32_t{townIndex} << 8 | static_cast<uint32_t>(row & 0xFF) << 16 |
                     static_cast<uint32_t>(column & 0xFF) << 24;
            cmd.p2 = kBuildWellCode;
            Post(cmd);
        }
        return true;
    }
    // Without a click the figures are recomputed only when the world tick has passed that of the
    // last formatting or the lot map has changed. A hot-seat session refreshes on every call.
    if (CurrentSession().IsHotSeat() || g_World.GetTick() > m_texts.tick || town.m_lotMap.m_changed != 0)
        return RefreshDetails();
    return false;
}
