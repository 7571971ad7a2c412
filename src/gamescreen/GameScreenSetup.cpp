// The game screen's set-up and teardown: every window of a running game is created and loaded
// here when a game starts and deleted again when the player leaves it.
#include <cstdio>
#include <memory>
#include <new>
#include <type_traits>

#include "2DLib/DialogParchment.h"
#include "2DLib/GameWindow.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/ArsenalDialog.h"
#include "buildings/BathHouseDialog.h"
#include "buildings/BuildingInfoPage.h"
#include "buildings/BuildingPages.h"
#include "buildings/BuildingWindows.h"
#include "buildings/ChurchParchment.h"
#include "buildings/DwellingPage.h"
#include "buildings/ExpeditionParchment.h"
#include "buildings/GuildParchment.h"
#include "buildings/HospitalDialog.h"
#include "buildings/KontorParchment.h"
#include "buildings/LenderDialog.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/RivalOfficeDialog.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/TavernParchment.h"
#include "buildings/TownHallParchment.h"
#include "buildings/TownInfoDialog.h"
#include "buildings/WeaponSmithParchment.h"
#include "common/GameSettings.h"
#include "debug/live/DebugWindowHost.h"
#include "dialogs/AutoTradeParchment.h"
#include "dialogs/ChatEntryLine.h"
#include "dialogs/CitizenStatsDialog.h"
#include "dialogs/CreateConvoyDialog.h"
#include "dialogs/CrewTransferDialog.h"
#include "dialogs/StatisticsMenu.h"
#include "dialogs/TradeParchment.h"
#include "files/IniCache.h"
#include "fleet/MissionList.h"
#include "fleet/SeaRouter.h"
#include "gamescreen/AccelMapScreen.h"
#include "gamescreen/AnimationPanel.h"
#include "gamescreen/BuildMenu.h"
#include "gamescreen/BuildingAnimations.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameTutorial.h"
#include "gamescreen/InfoMenu.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "gamescreen/ShipList.h"
#include "gamescreen/SideMenuShip.h"
#include "gamescreen/VideoParchment.h"
#include "session/GameSession.h"
#include "shell/GameApp.h"
#include "shell/GameHooks.h"
#include "shell/LaterScreens.h"
#include "shell/MainMenuScreen.h"
#include "townview/BattleFigures.h"
#include "townview/HarbourTraffic.h"
#include "townview/KeyStateKeyboard.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "townview/TownSiegeViews.h"
#include "townview/TownViewPorts.h"

// Allocated by Setup and deleted by Teardown, so it is null while no game is set up.
Point3* g_CloseButtonOffset = nullptr;
// Borrowed pointers: the textures belong to the registry's lists, so they are cleared here but
// never deleted. Index i goes with kStatusTextureKeys[i].
CPackedTexture* g_ShipStatusTextures[kShipStatusTextureCount] = {};

namespace {

constexpr const char* kButtonsFile = "./scripts/buttons.ini";
constexpr const char* kParchmentFile = "./scripts/parchment.ini";
constexpr const char* kSideMenuFile = "./scripts/sidemenu.ini";
constexpr const char* kScrollMapsFile = "./scripts/scrollmaps.ini";
constexpr const char* kAccelMapFile = "./scripts/accelMap.ini";
constexpr const char* kSoundFile = "./scripts/sound.ini";
constexpr const char* kAnimationFile = "./scripts/animation.ini";
constexpr const char* kBuildingParchmentFile = "./scripts/BuildingParchment.ini";

// Sizes the set-up gives the animation panel, the event parchment and the building windows.
constexpr int32_t kAnimationPanelWidth = 451;
constexpr int32_t kAnimationPanelHeight = 537;
constexpr int32_t kVideoParchmentWidth = 429;
constexpr int32_t kVideoParchmentHeight = 432;
constexpr int32_t kBuildingWindowWidth = 425;
constexpr int32_t kBuildingWindowHeight = 510;
// Ticker lines: width and depth before a text gives them their width.
constexpr int32_t kTickerLineWidth = 200;
constexpr int32_t kTickerLineDepth = 100;

// The position in this table is the index into g_ShipStatusTextures, so reordering the keys
// changes which picture each index shows.
const char* const kStatusTextureKeys[kShipStatusTextureCount] = {
    "OrlogTexID", "KonvoiTexID", "PirateTexID",        "AngebotenTexID",
    "GildeTexID", "AusbauTexID", "Auslieg_BlockTexID",
};

// Windows that may still be made before a creation fails (tests); negative: none fails.
int32_t s_creationsBeforeFailure = -1;

// The simulation's calls of the message parchment, on the game's one message parchment.
class CGameParchmentView final : public IParchmentView {
public:
    bool CloseTop() override { return CloseTopParchment(); }
    // Copies the request field by field, so a field added to ParchmentRequest reaches the
    // parchment only when it is also copied here.
    void Show(const ParchmentRequest& request) override {
        ParchmentParams params;
        params.text = request.text;
        params.framed = request.framed;
        params.buttonCount = request.buttonCount;
        params.captions = request.captions;
        params.trader = request.trader;
        params.sealLetter1 = request.sealLetter1;
        params.sealLetter2 = request.sealLetter2;
        params.sealPicture = request.sealPicture;
        params.aspect = request.aspect;
        params.closable = request.closable;
        params.width = request.width;
        ShowGameParchment(params);
    }
    bool IsVisible() const override { return g_DialogParchment && g_DialogParchment->IsOpen(); }
    // Turns the parchment's result into a button number counted from 0: kParchmentFirstAnswer
    // gives 0 and the value after it 1. Any lower result gives -1, and with no parchment the
    // result is taken as kParchmentNoAnswer.
    int ClosingButton() const override {
        const int32_t result = g_DialogParchment ? g_DialogParchment->GetResult() : kParchmentNoAnswer;
        return result >= kParchmentFirstAnswer ? result - kParchmentFirstAnswer : -1;
    }
};

// The objects of the battles' and the harbour's view side that a running game installs in the
// view seam. They hold nothing between games.
struct SeamObjects {
    CKeyStateKeyboard keyboard;
    CBattleFigures battleFigures;
    CHarbourTraffic harbourTraffic;
    CTownSiegeViews townSiege;
    CGameParchmentView parchment;
};
// Owns the objects that the view table points to with raw pointers. It must therefore outlive
// those entries: InstallSeams fills it, and RemoveSeams empties it only after resetting the table.
std::unique_ptr<SeamObjects> s_seamObjects;

// A new window of the type, or null when it cannot be made.
template <class T> T* NewWindow() {
    // The counter stops at 0 and stays there, so once one creation fails all later ones fail too.
    // Starting from 3, three windows are made and the fourth and later calls return null.
    if (s_creationsBeforeFailure == 0)
        return nullptr;
    if (s_creationsBeforeFailure > 0)
        --s_creationsBeforeFailure;
    // The nothrow form turns a failed allocation into null, which the callers test instead of
    // catching an exception.
    return new (std::nothrow) T();
}

// Makes the window into the global; false when it cannot be made.
template <class T> bool Create(T*& global) {
    // The old value is overwritten, not deleted, so the global must not own a window when this is
    // called. After a failure it holds null, which Delete and the null tests in Teardown accept.
    global = NewWindow<T>();
    return global != nullptr;
}

// Closes a parchment still open (so the open list holds no deleted window), deletes the window
// and clears its global.
template <class T> void Delete(T*& global) {
    if (!global)
        return;
    // Decided at compile time, so window types that are not parchments need no IsOpen or Close to
    // be used with this template.
    if constexpr (std::is_base_of_v<CParchmentBase, T>) {
        if (global->IsOpen())
            global->Close();
    }
    delete global;
    // Clearing the global makes a second Delete of the same window do nothing.
    global = nullptr;
}

CMainWindow* RunningMainWindow() { return g_MainMenuScreen ? g_MainMenuScreen->GetWindow() : nullptr; }

// Each link from the menu screen to the window and its application may be null, and then the
// answer is simply no.
bool DebugWindowRequested() {
    CMainWindow* window = RunningMainWindow();
    return window && window->GetApp() && window->GetApp()->HasSwitch("/debugwindow");
}

// The building windows of a game, in the order the set-up makes them.
struct BuildingWindowRow {
    // A plain function pointer, so that one table can make windows of different types; the lambdas
    // in Setup capture nothing and therefore convert to it.
    CBuildingWindow* (*create)();
    const char* file;  // null: not loaded
    int32_t section;
    // Whether the window gets the common 425 by 510 size after loading; otherwise the set-up
    // leaves its size alone.
    bool sized;
    // Whether the set-up hides the window explicitly; otherwise its visibility is left untouched.
    bool hidden;
};

// The result of Create can be dropped because a failure leaves the global null, and that null is
// what the caller tests. Returning it also converts the window to the common base type.
template <class T> CBuildingWindow* MakeInto(T*& global) {
    Create(global);
    return global;
}

}  // namespace

// The count is shared by all windows and stays in force until it is set again; a negative number
// turns it off.
void CGameScreen::FailWindowCreationAfter(int32_t windows) { s_creationsBeforeFailure = windows; }

// Returns false at the first object that cannot be made and does not undo what came before: the
// windows made so far stay in their globals. m_setUp is already true by then, and Teardown skips
// window globals that are null, so it can follow a set-up that stopped halfway.
bool CGameScreen::Setup(const char* file, unsigned index) {
    m_setUp = true;
    const int32_t section = static_cast<int32_t>(index);

    // Shared button templates.
    for (int32_t i = 0; i < kSharedButtonCount; ++i)
        g_SharedButtons[i].LoadFromIni(kButtonsFile, i);

    // The windows that lie under everything else.
    if (!Create(g_TownView) || !Create(g_SeaMap) || !Create(g_TownMap) || !Create(g_DialogParchment) ||
        !Create(g_AutoTradeParchment) || !Create(g_TradeParchment) || !Create(g_CreateConvoyDialog) ||
        !Create(g_CrewTransferDialog) || !Create(g_CitizenStatsDialog) || !Create(g_ShipList) ||
        !Create(g_NavMap) || !Create(g_AccelMapScreen))
        return false;
    ParchmentViews& parchmentViews = GetParchmentViews();
    // These two entries are kept apart from the view table that InstallSeams fills, so Teardown
    // has to clear them itself before it deletes the town view.
    parchmentViews.townView = g_TownView;
    parchmentViews.townViewRedraw = g_TownView;

    char name[32];
    // Index 0 gives the section "Gamescreen0". The longest 32-bit index has ten digits, so the
    // name needs 21 bytes with its zero and fits the buffer.
    std::snprintf(name, sizeof name, "Gamescreen%u", index);
    // Reads a number from this screen's own section. Many of these numbers are in turn section
    // numbers within the same file, which is why they go straight into LoadFromIni.
    const auto key = [&](const char* k) { return g_IniCache.GetInt(name, k, 0, file); };
    g_CloseButtonOffset = new (std::nothrow) Point3{};
    if (!g_CloseButtonOffset)
        return false;
    // When the key cannot be read as three numbers, the offset stays at the zeros it was created
    // with.
    int32_t triple[3] = {0, 0, 0};
    if (ReadIntTriple(triple, name, "Close2DOffs", file))
        *g_CloseButtonOffset = {triple[0], triple[1], triple[2]};

    // The screen and its frame.
    CScreen::LoadFromIni(file, section);
    SetPosition(0, 0, 0);
    m_horizontalBarAnim.LoadFromIni(file, key("HorizontalRechtsBalkenAnim"));
    m_topLeft800Anim.LoadFromIni(file, key("ObenLinks800Anim"));
    m_topRightAnim.LoadFromIni(file, key("ObenRechtsAnim"));
    m_verticalBarAnim.LoadFromIni(file, key("VertikalRechtsBalkenAnim"));
    m_topLeft1024Anim.LoadFromIni(file, key("ObenLinks1024Anim"));
    m_topLeft1280Anim.LoadFromIni(file, key("ObenLinks1280Anim"));
    m_bottomRight1024Anim.LoadFromIni(file, key("RechtsUnten1024Anim"));
    m_bottomRight1280Anim.LoadFromIni(file, key("RechtsUnten1280Anim"));

    // Showing the screen loads its texture list, so it has to come before the status pictures are
    // looked up in the registry below. The Hide in Teardown is the counterpart that releases the
    // list.
    Show();
    CParchmentBase::LoadTextures();
    ResetState();

    for (int32_t i = 0; i < kShipStatusTextureCount; ++i)
        g_ShipStatusTextures[i] = g_TextureRegistry.Find(key(kStatusTextureKeys[i]));
    m_topBarYSpacing = key("TopBarYSpacing");
    m_moneyUpdateMS = static_cast<uint32_t>(key("MoneyUpdateMS"));
    m_topFontID = key("TopFontID");
    m_newsDurationMS = static_cast<uint32_t>(key("NewsDurationMS"));

    // News animation, buttons and the map edges.
    m_newsAnim.LoadFromIni(file, key("NewsAnimID"));
    struct ButtonKey {
        CViperButton* button;
        const char* key;
    };
    // Pairs each button with the key holding its section number, so one loop loads and places them
    // all. The buttons are members of the screen, so nothing is allocated here.
    const ButtonKey buttons[] = {
        {&m_schiffeAnkerBtn, "SchiffeAnkerBtn"}, {&m_seeTownBtn, "SeeTownBtn"},
        {&m_schiffeSeeBtn, "SchiffeSeeBtn"},     {&m_konvoiAnkerBtn, "KonvoiAnkerBtn"},
        {&m_konvoiSeeBtn, "KonvoiSeeBtn"},       {&m_vorlaufBtn, "VorlaufBtn"},
        {&m_optionenBtn, "OptionenBtn"},         {&m_nSpielerBtn, "NSpielerBtn"},
        {&m_nachrichtenBtn, "NachrichtenBtn"},   {&m_bauBtn, "BauBtn"},
        {&m_townQuitBtn, "TownQuitBtn"},         {&m_shipListBtn, "ShipListBtn"},
        {&m_ownBuildingsBtn, "HausAnimID"},      {&m_citizensBtn, "EinwohnerAnimID"},
    };
    for (const ButtonKey& entry : buttons) {
        entry.button->LoadFromIni(file, key(entry.key));
        // The screen draws each child at its own position; a button starts where its section
        // puts it.
        Place(*entry.button, entry.button->GetLayoutX(), entry.button->GetLayoutY());
    }
    m_ownBuildingsBtn.SetEnabled(true);
    m_citizensBtn.SetEnabled(true);
    m_leftEdgeAnim.LoadFromIni(file, key("LinkerRandKarte"));
    m_rightEdgeAnim.LoadFromIni(file, key("RechterRandKarte"));
    m_topEdgeAnim.LoadFromIni(file, key("ObererRandKarte"));
    m_bottomEdgeAnim.LoadFromIni(file, key("UntererRandKarte"));

    // The command buttons: a hot-seat game passes the turn where the others run fast.
    AddChildAt(g_GameSettings.m_gameType == GameSettings::kHotSeat ? &m_nSpielerBtn : &m_vorlaufBtn, {});
    for (CViperButton* button : {&m_optionenBtn, &m_nachrichtenBtn, &m_bauBtn, &m_seeTownBtn,
                                 &m_schiffeAnkerBtn, &m_schiffeSeeBtn, &m_konvoiAnkerBtn, &m_konvoiSeeBtn,
                                 &m_ownBuildingsBtn, &m_citizensBtn, &m_townQuitBtn, &m_shipListBtn})
        AddChildAt(button, {});
    // These start out of sight. The list type is spelled out because the entries are pointers to
    // different classes, from which no common type would be deduced.
    for (CDrawable* hidden :
         std::initializer_list<CDrawable*>{&m_schiffeAnkerBtn, &m_schiffeSeeBtn, &m_konvoiAnkerBtn,
                                           &m_konvoiSeeBtn, &m_ownBuildingsBtn, &m_citizensBtn, &m_newsAnim})
        hidden->SetVisible(false);
    m_newsAnim.SetEnabled(true);

    // Money and date.
    m_moneyBtn.reset(new (std::nothrow) CAnimButton());
    if (!m_moneyBtn)
        return false;
    m_moneyBtn->LoadFromIni(file, 1);
    AddChildAt(m_moneyBtn.get(), {});
    m_dateBtn.reset(new (std::nothrow) CAnimButton());
    if (!m_dateBtn)
        return false;
    m_dateBtn->LoadFromIni(file, 2);
    AddChildAt(m_dateBtn.get(), {});

    // The main area and the right-hand map.
    const int32_t top = m_topLeft800Anim.GetHeight();
    Place(*g_TownView, 0, top);
    for (CDrawable* child :
         std::initializer_list<CDrawable*>{g_TownMap, g_SeaMap, &m_leftEdgeAnim, &m_rightEdgeAnim,
                                           &m_topEdgeAnim, &m_bottomEdgeAnim, g_TownView})
        AddChildAt(child, {});
    Place(*g_NavMap, 0, top);
    g_NavMap->LoadFromIni(kScrollMapsFile, 0);
    AddChildAt(g_NavMap, {});
    // The navigation map is a child from the start but neither seen nor enabled. While it is
    // hidden, CurrentMusicScene does not count it as a sea case.
    g_NavMap->SetVisible(false);
    g_NavMap->SetEnabled(false);

    g_TownView->LoadData();
    CMenuBase::LoadSharedResources();
    LayoutForResolution();

    // The layout loaded the fast-forward map of its width; the game starts with index 0 (the
    // session loop lays the screen out once more before the game runs).
    g_AccelMapScreen->LoadFromIni(kAccelMapFile, 0);
    g_AccelMapScreen->SetVisible(false);
    g_DialogParchment->LoadFromIni(kParchmentFile, 0);

    // Side menus: below the bottom row's menu-row button, down to the end of the vertical bar.
    m_sideMenuPos = {
        m_horizontalBarAnim.GetLayoutX(),
        m_horizontalBarAnim.GetLayoutY() + m_horizontalBarAnim.GetHeight() + CMenuBase::GetRowHeight(), 0};
    // The rectangle starts at 0, 0, so right and bottom serve as width and height for addMenu. If
    // the menus start at y 95 and the vertical bar ends at y 600, the height is 505.
    m_sideMenuRect = {0, 0, m_horizontalBarAnim.GetWidth(),
                      m_verticalBarAnim.GetLayoutY() + m_verticalBarAnim.GetHeight() - m_sideMenuPos.y};
    // Gives every side menu the same place and size. These are set after the load, so they win
    // over anything the load may have set.
    const auto addMenu = [&](CMenuBase* menu) {
        menu->LoadFromIni(kSideMenuFile, 0);
        AddChildAt(menu, {});
        menu->SetPosition3(m_sideMenuPos);
        menu->SetSize(m_sideMenuRect.right, m_sideMenuRect.bottom, 0);
    };
    if (!Create(g_BuildMenu))
        return false;
    addMenu(g_BuildMenu);
    // The chain stops at the first failure, so the loop below runs only when all eleven pages
    // exist and never hands addMenu a null.
    if (!Create(g_ShipyardPage) || !Create(g_DwellingPage) || !Create(g_KontorPage) ||
        !Create(g_BuildingInfoPage) || !Create(g_MarketHallPage) || !Create(g_TavernPage) ||
        !Create(g_GuildPage) || !Create(g_LenderPage) || !Create(g_TownHallPage) ||
        !Create(g_BathHousePage) || !Create(g_ChurchPage))
        return false;
    for (CMenuBase* page : std::initializer_list<CMenuBase*>{
             g_ShipyardPage, g_DwellingPage, g_KontorPage, g_BuildingInfoPage, g_MarketHallPage, g_TavernPage,
             g_GuildPage, g_LenderPage, g_TownHallPage, g_BathHousePage, g_ChurchPage})
        addMenu(page);
    if (!Create(g_ShipMenu))
        return false;
    addMenu(g_ShipMenu);
    // These two menus are objects, not pointers, so they are not created here; Teardown unloads or
    // resets them instead of deleting them.
    addMenu(&g_InfoMenu);
    addMenu(&g_StatisticsMenu);
    // The ship menu is the active side menu when the game begins.
    CMenuBase::SetActive(g_ShipMenu);

    // Dialogs, the overview map and the ship list.
    g_AutoTradeParchment->LoadFromIni(kParchmentFile, 0);
    g_TradeParchment->LoadFromIni(kParchmentFile, 0);
    g_CreateConvoyDialog->LoadFromIni(kParchmentFile, 0);
    g_CrewTransferDialog->LoadFromIni(kParchmentFile, 0);
    g_CitizenStatsDialog->LoadFromIni(kParchmentFile, 0);
    // The section here is always 0, whichever index the screen itself was loaded with.
    g_SeaMap->LoadFromIni(file, 0);
    g_SeaMap->SetVisible(false);
    g_ShipList->LoadFromIni(kParchmentFile, 0);

    g_GameSession.LoadAutosaveInterval();

    // Day animation (none for a date button without frames).
    m_ticksPerDayFrame = TicksPerDayFrame(m_dateBtn->GetFrames().GetFrameCount(0));
    m_lastTick = 0;
    m_dayChangePlaying = true;

    // The town map fills the right-hand column down to the bottom row.
    Point3 townMapAt;
    g_TownMap->GetPosition(&townMapAt);
    // The map takes what is left of the screen from its present position: at x 772 on a screen
    // 1024 wide it becomes 252 wide. Its position must therefore be settled before this line.
    g_TownMap->SetSize(g_ScreenWidth - townMapAt.x, m_horizontalBarAnim.GetLayoutY() - townMapAt.y, 0);
    g_TownMap->LoadFromIni(file, 0);

    if (!Create(g_AnimationPanel))
        return false;
    g_AnimationPanel->LoadFromIni(kAnimationFile, 0);
    // The fixed size is set after the load, so it replaces any size the load may have given.
    g_AnimationPanel->SetSize(kAnimationPanelWidth, kAnimationPanelHeight, 0);
    AddChildAt(g_AnimationPanel, {});
    g_AnimationPanel->SetVisible(false);
    if (!Create(g_VideoParchment))
        return false;
    g_VideoParchment->LoadFromIni(kAnimationFile, 0);
    g_VideoParchment->SetSize(kVideoParchmentWidth, kVideoParchmentHeight, 0);
    AddChildAt(g_VideoParchment, {});
    g_VideoParchment->SetVisible(false);
    // Created like the windows but neither loaded from a file nor added as a child here.
    if (!Create(g_BuildingAnimations))
        return false;

    // The building windows; none is a child until it opens.
    const BuildingWindowRow windows[] = {
        {[] { return MakeInto(g_ShipyardParchment); }, kBuildingParchmentFile, 0, true, true},
        {[] { return MakeInto(g_ChurchParchment); }, kBuildingParchmentFile, 0, true, true},
        {[] { return MakeInto(g_TavernParchment); }, kBuildingParchmentFile, 0, true, true},
        {[] { return MakeInto(g_RivalOfficeDialog); }, kBuildingParchmentFile, 0, false, true},
        {[] { return MakeInto(g_MarketHallParchment); }, kBuildingParchmentFile, 0, true, true},
        {[] { return MakeInto(g_KontorParchment); }, kBuildingParchmentFile, 0, true, true},
        {[] { return MakeInto(g_LenderDialog); }, kBuildingParchmentFile, 0, true, true},
        {[] { return MakeInto(g_ExpeditionParchment); }, kParchmentFile, 4, false, false},
        {[] { return MakeInto(g_GuildParchment); }, kBuildingParchmentFile, 0, true, false},
        {[] { return MakeInto(g_TownHallParchment); }, kBuildingParchmentFile, 0, true, false},
        {[] { return MakeInto(g_BathHouseDialog); }, kBuildingParchmentFile, 0, true, false},
        {[] { return MakeInto(g_WeaponSmithParchment); }, kBuildingParchmentFile, 0, true, false},
        {[] { return MakeInto(g_ArsenalDialog); }, kBuildingParchmentFile, 0, false, false},
        {[] { return MakeInto(g_TownInfoDialog); }, kBuildingParchmentFile, 0, false, false},
        {[] { return MakeInto(g_CelebrationDialog); }, nullptr, 0, false, false},
        {[] { return MakeInto(g_HospitalDialog); }, nullptr, 0, false, false},
        {[] { return MakeInto(g_WellInfoDialog); }, nullptr, 0, false, false},
    };
    // Rows are handled one at a time, so when a window cannot be made, those of the earlier rows
    // are already loaded and stay in their globals until DeleteBuildingWindows.
    for (const BuildingWindowRow& row : windows) {
        CBuildingWindow* window = row.create();
        if (!window)
            return false;
        // The rows with a null file are the celebration, hospital and well windows, which are only
        // created here.
        if (row.file)
            window->LoadFromIni(row.file, row.section);
        if (row.sized)
            window->SetSize(kBuildingWindowWidth, kBuildingWindowHeight, 0);
        if (row.hidden)
            window->SetVisible(false);
    }

    CDialogBG::LoadSharedSettings(kParchmentFile, 0);
    // Fills the tables that m_music chooses from; Teardown clears them again.
    m_music.Tables().Load(kSoundFile);

    // The screen that started the game leaves the stack.
    g_ScreenList.Remove(g_NewGameScreen);
    g_ScreenList.Remove(g_NetworkSetupScreen);
    g_ScreenList.Remove(g_MissionScreen);
    g_ScreenList.Remove(g_CampaignScreen);

    m_chatLine.reset(new (std::nothrow) CChatEntryLine());
    if (!m_chatLine)
        return false;
    m_chatLine->LoadFromIni(file, 0);

    // Both tickers start empty, 18 pixels per line below the top-left frame part.
    const auto loadTicker = [&](CViperTextBox* lines, CCellValue* values) {
        for (int32_t i = 0; i < kTickerLines; ++i) {
            CViperTextBox& line = lines[i];
            line.LoadFromIni(file, 0);
            // Each line is tied to its own value slot by index, so a text is changed through the
            // slot.
            line.BindValue(&values[i]);
            line.SetFont(0);
            line.SetPosition(0, top + kTickerLineHeight * i, 0);
            line.SetSize(kTickerLineWidth, kTickerLineHeight, kTickerLineDepth);
            AddChildAt(&line, {});
            line.SetVisible(false);
        }
    };
    m_messageLineCount = 0;
    loadTicker(m_messageLines, m_tickerValues);
    m_letterLineCount = 0;
    // The letters use the second half of m_tickerValues, which must hold at least twice
    // kTickerLines entries, or the two tickers would not have separate values.
    loadTicker(m_letterLines, m_tickerValues + kTickerLines);

    EnableTooltips(g_GameSettings.m_tooltipsOn != 0);
    ShowTooltip(false);
    // Clears requests that an earlier game may have left in the screen object.
    m_gameOverRequest = false;
    m_showEndRequest = false;

    // Comes after the last step that can fail, so the view table receives only windows that exist,
    // and a failed set-up never changes it.
    InstallSeams();
    if (DebugWindowRequested())
        OpenDebugWindow();
    return true;
}

// Publishes this screen, its windows and the seam objects to code that reaches them through the
// ports and the view table. The entries are raw pointers without ownership, so RemoveSeams must
// run before any of these windows is deleted.
void CGameScreen::InstallSeams() {
    // A repeated call keeps the existing objects, so pointers already handed out stay valid.
    if (!s_seamObjects)
        s_seamObjects = std::make_unique<SeamObjects>();
    InstallPorts(g_TownView, g_NavMap, g_ShipMenu);
    ViewTable& views = Views();
    views.gameScreen = this;
    views.keyboard = &s_seamObjects->keyboard;
    views.battleFigures = &s_seamObjects->battleFigures;
    views.harbourTraffic = &s_seamObjects->harbourTraffic;
    views.townSiege = &s_seamObjects->townSiege;
    views.parchment = &s_seamObjects->parchment;
    views.seaMap = g_SeaMap;
    views.shipList = g_ShipList;
    views.videoParchment = g_VideoParchment;
    views.statisticsMenu = &g_StatisticsMenu;
    views.guildParchment = g_GuildParchment;
}

void CGameScreen::RemoveSeams() {
    // The entries this screen installed go back to their defaults; the others (the battle list,
    // the session's screens, the sound) stay as they are.
    const ViewTable kept = Views();
    // The reset clears the whole table, which is why a copy was taken first and four entries are
    // put back from it. An entry installed by someone else that should survive the end of a game
    // must be added to those lines.
    ResetPorts();
    ResetViews();
    ViewTable& views = Views();
    views.seaBattles = kept.seaBattles;
    views.networkSetup = kept.networkSetup;
    views.soundManager = kept.soundManager;
    views.missionScreen = kept.missionScreen;
    // Comes last, when the table no longer points into these objects.
    s_seamObjects.reset();
}

// Works in phases: first the outside pointers are withdrawn, then children are detached and
// windows reset, then windows are deleted, and finally the screen's own members and textures are
// released. Windows must leave the child list and the view table before their delete, or both
// would hold dangling pointers.
bool CGameScreen::Teardown() {
    CloseDebugWindow();
    RemoveSeams();

    delete g_CloseButtonOffset;
    g_CloseButtonOffset = nullptr;
    // Counterpart of LoadSharedResources in Setup.
    CMenuBase::FreeSharedResources();
    g_StatisticsMenu.Reset();
    g_InfoMenu.Unload();
    m_music.Tables().Clear();

    // The null test matters for the three window globals, which are null when Setup stopped early;
    // the addresses of members are never null.
    for (CDrawable* child : std::initializer_list<CDrawable*>{
             g_TownView,       g_SeaMap,          g_NavMap,        &m_vorlaufBtn,      &m_optionenBtn,
             &m_nSpielerBtn,   &m_nachrichtenBtn, &m_bauBtn,       &m_seeTownBtn,      &m_schiffeAnkerBtn,
             &m_schiffeSeeBtn, &m_konvoiAnkerBtn, &m_konvoiSeeBtn, &m_ownBuildingsBtn, &m_citizensBtn,
             &m_townQuitBtn,   &m_shipListBtn,    &m_leftEdgeAnim, &m_rightEdgeAnim,   &m_topEdgeAnim,
             &m_bottomEdgeAnim})
        if (child)
            RemoveChild(child);

    // The windows are reset while all of them still exist; deletion starts only further down. Each
    // test covers a window that Setup did not get to make.
    if (g_TownView)
        g_TownView->Reset();
    if (g_SeaMap)
        g_SeaMap->Reset();
    if (g_NavMap)
        g_NavMap->Reset();
    if (g_AccelMapScreen)
        g_AccelMapScreen->Release();
    if (g_AutoTradeParchment)
        g_AutoTradeParchment->Reset();
    if (g_CrewTransferDialog)
        g_CrewTransferDialog->Reset();
    if (g_TradeParchment)
        g_TradeParchment->Reset();
    if (g_ShipList)
        g_ShipList->Reset();
    if (g_TownMap)
        g_TownMap->Reset();
    if (g_DialogParchment)
        g_DialogParchment->Reset();
    if (g_CreateConvoyDialog)
        g_CreateConvoyDialog->Reset();
    if (g_CitizenStatsDialog)
        g_CitizenStatsDialog->Reset();
    // An open chat line is closed here while the object still exists; its memory goes with the
    // reset further down.
    if (m_chatLine && m_chatLine->IsOpen())
        m_chatLine->Close();

    // No child may outlive its window: the rest of the children leave before the deletes.
    while (GetChildCount() > 0)
        RemoveChild(GetChildAt(GetChildCount() - 1));

    ParchmentViews& parchmentViews = GetParchmentViews();
    // Must precede the deletion of the town view, since both entries point to it.
    parchmentViews.townView = nullptr;
    parchmentViews.townViewRedraw = nullptr;
    Delete(g_TownView);
    Delete(g_SeaMap);
    Delete(g_TownMap);
    Delete(g_DialogParchment);
    Delete(g_CrewTransferDialog);
    Delete(g_AutoTradeParchment);
    Delete(g_TradeParchment);
    Delete(g_ShipList);
    Delete(g_NavMap);
    g_SeaRouter.FreeArrays();
    Delete(g_AccelMapScreen);
    Delete(g_CreateConvoyDialog);
    Delete(g_CitizenStatsDialog);
    // Setup does not create this overlay, but it ends with the game as well. Deleting a null
    // pointer does nothing, so no test is needed.
    delete g_TutorialOverlay;
    g_TutorialOverlay = nullptr;
    if (g_BuildMenu)
        g_BuildMenu->ReleaseControls();
    Delete(g_BuildMenu);
    if (g_ShipMenu)
        g_ShipMenu->Reset();
    Delete(g_ShipMenu);
    // Takes the pointer by reference, so Delete clears the global itself and not a copy. The
    // controls are released first because that call needs the living page.
    const auto releasePage = [](auto*& page) {
        if (page)
            page->ReleaseControls();
        Delete(page);
    };
    releasePage(g_ShipyardPage);
    releasePage(g_DwellingPage);
    releasePage(g_KontorPage);
    releasePage(g_BuildingInfoPage);
    releasePage(g_MarketHallPage);
    releasePage(g_GuildPage);
    releasePage(g_LenderPage);
    releasePage(g_TownHallPage);
    releasePage(g_ChurchPage);
    releasePage(g_TavernPage);
    releasePage(g_BathHousePage);
    DeleteBuildingWindows();
    Delete(g_AnimationPanel);
    Delete(g_VideoParchment);
    Delete(g_BuildingAnimations);
    // The children were all detached above, so nothing in the child list points to these three any
    // more.
    m_moneyBtn.reset();
    m_dateBtn.reset();
    m_chatLine.reset();

    // These buttons are members and outlive the game, so they are emptied rather than deleted; the
    // next Setup loads them again.
    for (CViperButton* button :
         {&m_schiffeAnkerBtn, &m_schiffeSeeBtn, &m_konvoiAnkerBtn, &m_konvoiSeeBtn, &m_vorlaufBtn,
          &m_optionenBtn, &m_nSpielerBtn, &m_nachrichtenBtn, &m_bauBtn, &m_townQuitBtn, &m_seeTownBtn,
          &m_shipListBtn, &m_citizensBtn, &m_ownBuildingsBtn})
        button->Reset();
    m_topRightAnim.Clear();
    m_topLeft800Anim.Clear();
    m_horizontalBarAnim.Clear();
    m_verticalBarAnim.Clear();
    // The ticker lines and counter texts likewise belong to the screen object, so what they show
    // has to be cleared instead of freed.
    ClearCounterTexts();
    m_newsAnim.Clear();
    m_newsEndTime = 0;
    // Every status picture belongs to a texture list released below.
    for (CPackedTexture*& texture : g_ShipStatusTextures)
        texture = nullptr;

    g_MissionList.Clear();

    // The shared templates are global and are loaded at the very start of Setup, so they are
    // emptied near the end here.
    for (CViperButton& button : g_SharedButtons)
        button.Reset();

    // The screen's list is released by the hide, which matches the show's load; the list
    // "index + 1000" is never loaded, so its release finds nothing.
    const std::string file = GetIniFile();
    // Name and index are fetched before CScreen::Reset runs, while the screen still has them.
    const int32_t index = GetIniIndex();
    if (!file.empty())
        g_TextureRegistry.ReleaseList(file.c_str(), index + 1000);
    // Counterpart of LoadTextures in Setup, run once the parchments that could use those textures
    // are deleted.
    CParchmentBase::FreeTextures();
    Hide();
    CScreen::Reset();
    // Cleared last, so m_setUp stays true for as long as the teardown is still running.
    m_setUp = false;
    return true;
}

// Follows the order of the window table in Setup. A window added to that table also needs a line
// here, otherwise it would outlive the game and be overwritten by the next Create.
void CGameScreen::DeleteBuildingWindows() {
    // Skips ReleaseControls for a window that was never made, while Delete makes its own null
    // test. For window types derived from CParchmentBase, Delete also closes one that is still
    // open.
    const auto release = [](auto*& window) {
        if (window)
            window->ReleaseControls();
        Delete(window);
    };
    release(g_ShipyardParchment);
    release(g_ChurchParchment);
    release(g_TavernParchment);
    release(g_RivalOfficeDialog);
    release(g_MarketHallParchment);
    release(g_KontorParchment);
    release(g_LenderDialog);
    release(g_ExpeditionParchment);
    release(g_GuildParchment);
    release(g_TownHallParchment);
    release(g_BathHouseDialog);
    release(g_WeaponSmithParchment);
    release(g_ArsenalDialog);
    release(g_TownInfoDialog);
    release(g_CelebrationDialog);
    release(g_HospitalDialog);
    release(g_WellInfoDialog);
}
