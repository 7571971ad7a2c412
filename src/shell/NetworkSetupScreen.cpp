/*
 * Runs the front end's page for setting up a shared game: choosing hotseat or network, creating,
 * joining or loading, entering a name, gender and home town, and chatting in the lobby.
 * LoadFromIni builds and places the widgets, then ends in Reset, which clears the lobby state and
 * shows the connection page. Update is the repeated step: an open trader list or wait overlay is
 * served first, otherwise the handler for m_page runs. Mouse and key handlers record hovers,
 * choices, double clicks and typed text in members that Update and the page handlers read later.
 * Update answers -1 to stay, while -2 and -3 end the screen or overlay.
 */
#include "shell/NetworkSetupScreen.h"

#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "common/Views.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/CreditsScreen.h"
#include "shell/LoadGameScreen.h"
#include "shell/NewGameScreen.h"
#include "shell/NewGameTables.h"
#include "shell/OptionsScreen.h"

#include <algorithm>

CNetworkSetupScreen* g_NetworkSetupScreen = nullptr;

namespace {
constexpr int32_t kSetupScreenId = 5;
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kSideMenuIni = "./scripts/sidemenu.ini";
constexpr int32_t kParchmentList = 16000;
constexpr int32_t kSideMenuList = 20000;

// Widget sections of the screen's file.
constexpr int32_t kPageBackgroundSection = 3;
constexpr int32_t kListBackgroundSection = 44;
constexpr int32_t kLobbyBackgroundSection = 45;
constexpr int32_t kTraderListSection = 50;
constexpr int32_t kWaitSection = 49;
constexpr int32_t kEditBackgroundSection = 33;
constexpr int32_t kMarkSection = 7;
constexpr int32_t kChosenMarkSection = 8;
constexpr int32_t kChoiceSection = 1;
constexpr int32_t kConnectionSection = 3;
constexpr int32_t kBackSection = 4;
constexpr int32_t kRowEmptySection = 5;
constexpr int32_t kRowTakenSection = 14;
constexpr int32_t kMaleSection = 9;
constexpr int32_t kFemaleSection = 10;
constexpr int32_t kNameBoxSection = 0;
constexpr int32_t kChatBoxSection = 1;
// Looked up in kParchmentIni, unlike the sections above, which are read from the file handed to
// LoadFromIni.
constexpr int32_t kScrollBarSection = 1;

constexpr uint32_t kCaption = 0xFFFFFFFFu;
constexpr uint32_t kCaptionHot = 0xFFF16800u;
constexpr uint32_t kCaptionOff = 0xFF808080u;
constexpr int32_t kNameFont = 2;
constexpr int32_t kNameMax = 16;
constexpr uint32_t kNameHighlight = 0xFFFFFFFFu;
// Characters the name fields take (CP1252 umlauts and sharp s).
const std::string kNameFieldChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890\xC4\xD6\xDC\xE4\xF6\xFC\xDF-+";

constexpr Point3 kChoicePos{406, 113, 0};
constexpr Point3 kConnectionPos{82, 428, 0};
constexpr int32_t kButtonGap = 6;
constexpr Point3 kFirstNamePos{100, 395, 0};
constexpr Point3 kChatPos{367, 508, 0};
constexpr Point3 kSearchPos{501, 160, 0};
constexpr Point3 kDeletePos{500, 370, 0};
constexpr int32_t kAcceptCentreX = 190;
constexpr int32_t kBottomRowY = 544;
constexpr Point3 kMalePos{140, 460, 0};
constexpr int32_t kTownArrowGap = 5;
constexpr int32_t kRowX = 367;
constexpr int32_t kRowTop = 101;
// Slot i lies at kRowTop + i * kRowStep, so slot 2 is drawn at y = 101 + 56 = 157.
constexpr int32_t kRowStep = 28;
// Back and the page's own button at the bottom right.
constexpr Point3 kLeftMainPos{453, 544, 0};
// With the page's own button hidden, Back moves to this place; otherwise Back stands at
// kLeftMainPos and the page's button here.
constexpr Point3 kRightMainPos{614, 544, 0};

void RedrawScreen(CScreen& screen) {
    screen.Invalidate();
    g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
}

// The caption, colours and sound are set after the load, so they hold whatever the section
// contains.
void LoadTextButton(CTextButton& button, const char* file, int32_t section, const char* caption) {
    button.LoadFromIni(file, section);
    button.SetText(caption);
    button.SetTextColours(kCaption, kCaptionHot, kCaptionOff);
    button.SetStateSound(kStatePressed, kFrontEndClickSound);
}

// The caption must be set after CopyTo, or the copy could end up with the text of the button it
// came from.
void CopyTextButton(const CTextButton& from, CTextButton& to, const char* caption) {
    from.CopyTo(&to);
    to.SetText(caption);
    to.SetTextColours(kCaption, kCaptionHot, kCaptionOff);
    to.SetStateSound(kStatePressed, kFrontEndClickSound);
}

// The position among the twelve home towns of a world town; -1 for a town that is none.
int32_t HomeTownPosition(int32_t town) {
    for (int32_t p = 0; p < kHomeTownCount; ++p)
        if (HomeTownWorldIndex(p) == town)
            return p;
    return -1;
}
}  // namespace

// Builds label and value pairs in display order. With keepGoalRow there are always eight pairs, so
// a caller can rely on fixed row positions; without it the goal pair is dropped when the objective
// has no goal. Values outside their table give an empty text instead of an index past its end.
std::vector<std::pair<std::string, std::string>> DescribeGameSettings(const GameSettings& s,
                                                                      bool keepGoalRow) {
    static const char* const kLevels[3] = {"low", "normal", "high"};
    // Runs from high to low, the opposite direction to kLevels: a stored capital of 0 reads
    // "high", while citizen needs of 0 read "low".
    static const char* const kCapital[3] = {"high", "average", "low"};
    std::vector<std::pair<std::string, std::string>> lines;
    lines.push_back({"Starting year", std::to_string(s.m_startYear)});
    lines.push_back(
        {"Level of difficulty", s.m_difficulty < kDifficultyCount ? kDifficultyNames[s.m_difficulty] : ""});
    const bool kindKnown = s.m_objective < kObjectiveKindCount;
    lines.push_back({"Objective conditions", kindKnown ? kObjectiveNames[s.m_objective] : ""});
    // Objective 0 is a known kind but has no goal value, so it gets its name without a goal text.
    // The goal pair has an empty label because it continues the objective line above it.
    const bool goal = kindKnown && s.m_objective != 0;
    if (goal || keepGoalRow)
        lines.push_back({"", goal ? GetGoalText(s.m_objectiveParam) : ""});
    lines.push_back({"Town production", s.m_townProduction == 0   ? "realistic"
                                        : s.m_townProduction == 1 ? "random"
                                                                  : ""});
    // Held as a signed number and checked at both ends, so a negative option also gives an empty
    // text.
    const int32_t speed = s.m_speedOption;
    lines.push_back({"Game speed", speed >= 0 && speed < kGameSpeedCount ? kGameSpeedNames[speed] : ""});
    lines.push_back({"Starting capital", s.m_startingCapital < 3 ? kCapital[s.m_startingCapital] : ""});
    lines.push_back({"Needs of the citizens", s.m_citizenNeeds < 3 ? kLevels[s.m_citizenNeeds] : ""});
    return lines;
}

CNetworkSetupScreen::CNetworkSetupScreen() : CScreen("CNetworkSetupScreen") {}

// The check matters when another view has registered itself in the meantime: that one is then left
// in place.
CNetworkSetupScreen::~CNetworkSetupScreen() {
    // The lobby commands go back to the view the screen stood in for.
    if (Views().networkSetup == this)
        Views().networkSetup = m_viewBefore;
}

std::string CNetworkSetupScreen::GetClassName() const { return "CNetworkSetupScreen"; }

bool CNetworkSetupScreen::LoadFromIni(const char* file, int32_t index) {
    // The base result is only kept for the return value. The widgets are built even when it is
    // false, so the members are set up either way.
    const bool loaded = CScreen::LoadFromIni(file, index);
    // The screen keeps its fixed id here, whatever index the caller passed in.
    SetIniIndex(kSetupScreenId);
    g_TextureRegistry.LoadList(kParchmentIni, kParchmentList);
    g_TextureRegistry.LoadList(kSideMenuIni, kSideMenuList);

    m_pageBackground.LoadFromIni(file, kPageBackgroundSection);
    m_listBackground.LoadFromIni(file, kListBackgroundSection);
    m_lobbyBackground.LoadFromIni(file, kLobbyBackgroundSection);
    m_traderListBackground.LoadFromIni(file, kTraderListSection);
    m_waitBackground.LoadFromIni(file, kWaitSection);
    m_editBackground.LoadFromIni(file, kEditBackgroundSection);
    // Centres both overlays around (400, 300); a picture 500 wide starts at x = 150. The overlay
    // buttons and the trader list rectangle are derived from this position later, so it has to be
    // set first.
    for (C2DAnimation* picture : {&m_traderListBackground, &m_waitBackground})
        picture->SetPosition(400 - picture->GetWidth() / 2, 300 - picture->GetHeight() / 2, 0);
    m_connectionMarks[0].LoadFromIni(file, kMarkSection);
    m_connectionMarks[1].LoadFromIni(file, kMarkSection);
    m_connectionMarks[2].LoadFromIni(file, kChosenMarkSection);

    static const char* const kChoices[3] = {"Create game", "Join game", "Load game"};
    LoadTextButton(m_choiceButtons[0], file, kChoiceSection, kChoices[0]);
    static const char* const kConnections[3] = {"Hotseat", "Network", "Internet"};
    LoadTextButton(m_connectionButtons[0], file, kConnectionSection, kConnections[0]);
    // Button 0 of each group is loaded from the file and serves as the pattern for the other two.
    // The pass for i = 0 only places and configures it.
    for (int32_t i = 0; i < 3; ++i) {
        if (i > 0) {
            CopyTextButton(m_choiceButtons[0], m_choiceButtons[i], kChoices[i]);
            CopyTextButton(m_connectionButtons[0], m_connectionButtons[i], kConnections[i]);
        }
        // The step is the button height plus the gap: with a height of 30 the three buttons stand
        // at y = 113, 149 and 185.
        const int32_t choiceY = kChoicePos.y + i * (m_choiceButtons[0].GetHeight() + kButtonGap);
        m_choiceButtons[i].SetPosition(kChoicePos.x, choiceY, 0);
        CTextButton& connection = m_connectionButtons[i];
        connection.SetType(kButtonCheck);
        connection.SetCheckText(kConnections[i]);
        // The third colour differs from that of the other text buttons: kCaptionHot takes the
        // place of kCaptionOff. It has to follow the copy, which sets the usual three.
        connection.SetTextColours(kCaption, kCaptionHot, kCaptionHot);
        // Buttons 1 and 2 are copied from button 0 after that one was bound, so each must be bound
        // to its own value after the copy.
        connection.BindValue(&m_connectionValues[i]);
        connection.SetPosition(kConnectionPos.x,
                               kConnectionPos.y + i * (m_connectionButtons[0].GetHeight() + kButtonGap), 0);
    }

    LoadTextButton(m_backButton, file, kBackSection, "Back");
    CopyTextButton(m_backButton, m_okButton, "OK");
    CopyTextButton(m_backButton, m_searchButton, "Search");
    CopyTextButton(m_backButton, m_acceptButton, "Accept");
    CopyTextButton(m_backButton, m_traderListButton, "Trader list");
    CopyTextButton(m_backButton, m_deleteButton, "Delete");
    CopyTextButton(m_backButton, m_overlayOk, "OK");
    CopyTextButton(m_backButton, m_overlayCancel, "Cancel");
    m_searchButton.SetPosition(kSearchPos.x, kSearchPos.y, 0);
    // Accept and Trader list are centred on the same point of the same row, so showing both at
    // once would stack them.
    m_acceptButton.SetPosition(kAcceptCentreX - m_acceptButton.GetWidth() / 2, kBottomRowY, 0);
    m_traderListButton.SetPosition(kAcceptCentreX - m_traderListButton.GetWidth() / 2, kBottomRowY, 0);
    m_deleteButton.SetPosition(kDeletePos.x, kDeletePos.y, 0);
    // The overlay buttons sit 55 pixels above the lower edge of the trader list background. OK
    // starts at 430 and Cancel ends at 370, which leaves 30 pixels on either side of the centre at
    // 400.
    const int32_t overlayY = m_traderListBackground.GetY() + m_traderListBackground.GetHeight() - 55;
    m_overlayOk.SetPosition(430, overlayY, 0);
    m_overlayCancel.SetPosition(370 - m_overlayCancel.GetWidth(), overlayY, 0);

    for (CViperEditBox* box : {&m_firstNameBox, &m_familyNameBox}) {
        box->LoadFromIni(file, kNameBoxSection);
        box->SetFont(kNameFont);
        box->SetHighlightColor(kNameHighlight);
        box->SetMaxLength(kNameMax);
        box->SetAllowedChars(kNameFieldChars);
    }
    m_firstNameBox.BindValue(&m_firstName);
    m_familyNameBox.BindValue(&m_familyName);
    m_firstNameBox.SetPosition(kFirstNamePos.x, kFirstNamePos.y, 0);
    // The family name box hangs below the first name box and needs its loaded height; the arrows
    // further down also use that box's position and width.
    m_familyNameBox.SetPosition(kFirstNamePos.x, kFirstNamePos.y + m_firstNameBox.GetHeight() + 3, 0);
    m_chatInput.LoadFromIni(file, kChatBoxSection);
    m_chatInput.SetFont(0);
    m_chatInput.BindValue(&m_chatText);
    m_chatInput.SetPosition(kChatPos.x, kChatPos.y, 0);

    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        m_rowEmpty[i].LoadFromIni(file, kRowEmptySection);
        m_rowTaken[i].LoadFromIni(file, kRowTakenSection);
        // Both pictures of a slot share one position, so only one of them should be visible at a
        // time.
        m_rowEmpty[i].SetPosition(kRowX, kRowTop + kRowStep * int32_t(i), 0);
        m_rowTaken[i].SetPosition(kRowX, kRowTop + kRowStep * int32_t(i), 0);
    }
    m_maleArrow.LoadFromIni(file, kMaleSection);
    m_femaleArrow.LoadFromIni(file, kFemaleSection);
    for (CViperButton* arrow : {&m_maleArrow, &m_femaleArrow})
        arrow->SetStateSound(kStatePressed, kFrontEndClickSound);
    m_maleArrow.CopyTo(&m_townLeft);
    m_femaleArrow.CopyTo(&m_townRight);
    m_maleArrow.SetPosition(kMalePos.x, kMalePos.y, 0);
    // Lines up the right arrows with the right edge of the name boxes. A box at 100 that is 200
    // wide and an arrow 20 wide give x = 280.
    const int32_t rightX = m_firstNameBox.GetX() + m_firstNameBox.GetWidth() - m_maleArrow.GetWidth();
    m_femaleArrow.SetPosition(rightX, kMalePos.y, 0);
    const int32_t townY = kMalePos.y + m_maleArrow.GetHeight() + kTownArrowGap;
    m_townLeft.SetPosition(kMalePos.x, townY, 0);
    m_townRight.SetPosition(rightX, townY, 0);

    for (CScrollListHelper* list : {&m_gameList, &m_chatList, &m_traderList})
        list->GetScrollbar().LoadFromIni(kParchmentIni, kScrollBarSection);

    // The always-present widgets; "Internet" is loaded and captioned but never offered.
    for (CDrawable* child : std::initializer_list<CDrawable*>{
             &m_choiceButtons[0], &m_choiceButtons[1], &m_choiceButtons[2], &m_connectionButtons[0],
             &m_connectionButtons[1], &m_backButton, &m_okButton, &m_searchButton, &m_acceptButton,
             &m_traderListButton, &m_deleteButton, &m_firstNameBox, &m_familyNameBox, &m_chatInput})
        AddChild(child);
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        AddChild(&m_rowEmpty[i]);
        AddChild(&m_rowTaken[i]);
    }
    for (CDrawable* arrow :
         std::initializer_list<CDrawable*>{&m_maleArrow, &m_femaleArrow, &m_townLeft, &m_townRight})
        AddChild(arrow);
    // Must follow the placing of the trader background and the overlay buttons, since it reads
    // their positions.
    SetupListGeometry();
    // Without this check a second load would store the screen as its own predecessor, and the
    // destructor would then leave a pointer to the destroyed screen in the views.
    if (Views().networkSetup != this) {
        m_viewBefore = Views().networkSetup;
        Views().networkSetup = this;
    }
    Reset();
    return loaded;
}

// Works out row heights and list rectangles in screen coordinates. The mouse code uses the same
// rectangles, so what is hit matches them.
void CNetworkSetupScreen::SetupListGeometry() {
    // At least 1, because row heights are used as divisors here and in RowAt.
    m_chatRowHeight = std::max(FontOrFirst(1).GetHeight(), 1);
    m_chatRect = {371, 334, 748, 334 + 160};
    m_chatFrame = {367, 330, 772, 330 + 168};
    m_gameRowHeight = std::max(FontOrFirst(2).GetHeight(), 1);
    // Exactly 13 rows high; OnMouse uses the same 13 as its limit, so the two have to change
    // together.
    m_gameRect = {405, 260, 705, 260 + 13 * m_gameRowHeight};
    m_traderRowHeight = m_gameRowHeight;
    // The trader list inside its background: the question and the column heads above it, the
    // overlay's buttons below, the scroll bar at its right.
    const int32_t left = m_traderListBackground.GetX();
    const int32_t top = m_traderListBackground.GetY();
    const int32_t width = m_traderListBackground.GetWidth();
    const int32_t buttonsY = m_overlayOk.GetY();
    // Only used if there is room for the heads and some rows. With top = 100, buttons at 450 and
    // rows of 18, the list starts at 170 and takes (450 - 10 - 170) / 18 = 15 whole rows, ending
    // at 440. Otherwise the fixed rectangle below applies.
    if (width > 0 && buttonsY > top + 120) {
        const int32_t listTop = top + 70;
        const int32_t rows = std::max((buttonsY - 10 - listTop) / m_traderRowHeight, 1);
        m_traderRect = {left + 16, listTop, left + width - 40, listTop + rows * m_traderRowHeight};
    } else {
        m_traderRect = {145, 180, 635, 180 + 250};
    }
}

// Brings every slot, choice and list back to its starting value and ends on the connection page
// with nothing chosen. Widgets are reused, not loaded again, so LoadFromIni has to have run
// before.
void CNetworkSetupScreen::Reset() {
    if (g_LoadGameScreen)
        g_LoadGameScreen->RemoveLoadingPictureFrom(this);
    m_leave = false;
    m_hoveredTrader = -1;
    m_chosenTraderRow = -1;
    m_connection = kNoConnection;
    m_ownSlotIndex = -1;
    m_ownSlot = 0xFFFFFFFFu;
    m_hoveredGame = -1;
    m_chosenGame = -1;
    m_chosenGameName.clear();
    // The check buttons are bound to these values, so clearing them takes back an earlier
    // connection choice.
    for (CCellValue& value : m_connectionValues)
        value.SetFlag(false);
    m_abort = false;
    m_gameCount = 0;
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        LobbySlot& slot = m_slots[i];
        slot.name = "Name";
        slot.options = kNoHomeTown;
        slot.accepted = 0;
        slot.ready = 0;
        slot.male = 0;
        slot.state = 0;
        slot.trader = 0xFFFF;
        m_firstNames[i].clear();
        m_familyNames[i].clear();
    }
    m_okButton.SetEnabled(false);
    m_chat.clear();
    m_chatList.Reset();
    m_chatList.GetScrollbar().SetVisible(false);
    ShowConnectionPage();
    // Creating, joining and loading stay blocked until a connection is picked;
    // UpdateConnectionPage then enables them.
    for (CTextButton& choice : m_choiceButtons)
        choice.SetEnabled(false);
    m_history.fill(std::string());
    m_historyPos = -1;
    RedrawScreen(*this);
}

// Hides what the other pages use and gives up the own slot. m_connection is left alone, so a
// connection picked earlier is still marked when the player comes back from another page; Reset is
// what clears it.
void CNetworkSetupScreen::ShowConnectionPage() {
    for (CTextButton& choice : m_choiceButtons)
        choice.SetVisible(true);
    // Only the first two connection buttons are children of the screen, so the third is left out
    // here.
    for (int32_t i = 0; i < 2; ++i)
        m_connectionButtons[i].SetVisible(true);
    m_backButton.SetState(kStateNeutral);
    m_searchButton.SetVisible(false);
    ShowPersonalWidgets(false);
    for (C2DAnimation& mark : m_connectionMarks)
        mark.SetVisible(false);
    m_gameList.GetScrollbar().SetVisible(false);
    m_page = kPageConnection;
    PlaceMainButtons(0);
    m_ownSlotIndex = -1;
    m_ownSlot = 0xFFFFFFFFu;
    RedrawScreen(*this);
}

// Kind 0 leaves Back alone at the right; 1 gives Join, 2 Start and any other value Ready. Whether
// the button can be clicked is not decided here: its enabled state stays as it was.
void CNetworkSetupScreen::PlaceMainButtons(int32_t kind) {
    if (kind == 0) {
        m_backButton.SetPosition(kRightMainPos.x, kRightMainPos.y, 0);
        m_okButton.SetVisible(false);
        return;
    }
    m_backButton.SetPosition(kLeftMainPos.x, kLeftMainPos.y, 0);
    m_okButton.SetPosition(kRightMainPos.x, kRightMainPos.y, 0);
    m_okButton.SetVisible(true);
    m_okButton.SetText(kind == 1 ? "Join" : kind == 2 ? "Start" : "Ready");
}

void CNetworkSetupScreen::ShowPersonalWidgets(bool show) {
    for (CDrawable* widget :
         std::initializer_list<CDrawable*>{&m_firstNameBox, &m_familyNameBox, &m_acceptButton, &m_maleArrow,
                                           &m_femaleArrow, &m_townLeft, &m_townRight})
        widget->SetVisible(show);
    // The two directions are not mirror images. Showing brings up just the name, gender and town
    // widgets and Accept, while hiding also removes slot rows, chat input, Trader list and Delete.
    // A page that needs those has to show them itself.
    if (show)
        return;
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        m_rowEmpty[i].SetVisible(false);
        m_rowTaken[i].SetVisible(false);
    }
    m_chatInput.SetVisible(false);
    m_traderListButton.SetVisible(false);
    m_deleteButton.SetVisible(false);
}

int32_t CNetworkSetupScreen::Update() {
    if (m_gameList.Update())
        InvalidateRect(m_gameRect);
    if (m_traderListUp) {
        // Lobby commands keep running while the list is open; they can close it through
        // m_overlayClosed or m_leave, which are therefore tested right after this call and before
        // any click.
        g_GameSession.RunCommands();
        // Dropped from the lobby, or the game started meanwhile: the list closes unchosen.
        if (m_overlayClosed || m_leave) {
            m_overlayClosed = false;
            return -2;
        }
        // Taken and cleared in one step, so a double click counts for a single pass even if no
        // trader is chosen yet.
        const bool doubleClick = m_doubleClick;
        m_doubleClick = false;
        if ((m_overlayOk.WasClicked() || doubleClick) && m_chosenTraderRow >= 0)
            return -3;
        if (m_overlayCancel.WasClicked())
            return -2;
        if (m_traderList.Update())
            RedrawScreen(*this);
        return -1;
    }
    if (m_waitingUp) {
        // The frame step loads the host's game once it has arrived, which sets the flag; a
        // session that ended meanwhile (a damaged transfer) ends the wait too.
        g_GameSession.RunCommands();
        // Arrival of the game and loss of the session give the same result, so a caller cannot
        // tell them apart from -3 alone.
        if (m_transferDone.load() || !g_GameSession.IsNetworked())
            return -3;
        return m_leave ? -3 : -1;
    }
    int32_t result = kPageStays;
    switch (m_page) {
    case kPageConnection: result = UpdateConnectionPage(); break;
    case kPageJoin: result = UpdateJoinPage(); break;
    case kPageClientLobby: result = UpdateClientLobby(); break;
    case kPageHostLobby: result = UpdateHostLobby(); break;
    case kPageHotSeat: result = UpdateHotSeatPage(); break;
    default: break;
    }
    // m_leave only counts if the page handler had nothing to report; a result such as -2 from Back
    // goes first.
    if (result == kPageStays)
        return m_leave ? -3 : -1;
    return result;
}

int32_t CNetworkSetupScreen::UpdateConnectionPage() {
    // The connection buttons work as a choice of one.
    for (int32_t i = 0; i < 2; ++i) {
        // The current choice is skipped, so only a newly checked button counts. With hotseat
        // chosen, checking Network finds i = 1, unchecks all buttons and stores 1; the block after
        // the loop checks it again.
        if (!m_connectionButtons[i].IsChecked() || i == m_connection)
            continue;
        for (int32_t k = 0; k < 3; ++k) {
            m_connectionButtons[k].SetChecked(false);
            m_connectionButtons[k].SetTextColours(kCaption, kCaptionHot, kCaptionHot);
        }
        // Enables all three, including Join, which hotseat switches off again below. Changing from
        // hotseat to network therefore brings Join back.
        for (CTextButton& choice : m_choiceButtons)
            choice.SetEnabled(true);
        m_connection = i;
        RedrawScreen(*this);
    }
    if (m_connection >= 0) {
        // Repeated on each pass, so clicking the chosen connection a second time cannot leave the
        // page without a marked one.
        m_connectionButtons[m_connection].SetChecked(true);
        if (m_connection == kConnectionHotSeat)
            m_choiceButtons[1].SetEnabled(false);
    }
    if (m_backButton.WasClicked() || ConsumeKeyState(kvplat::VK_ESCAPE)) {
        // A click on Back skips ConsumeKeyState, so the key is cleared here as well; an Escape
        // pressed at the same moment would otherwise remain set for the next reader of the table.
        KeyStateTable[kvplat::VK_ESCAPE] = 0;
        for (CTextButton& choice : m_choiceButtons)
            choice.SetEnabled(false);
        g_GameSession.m_flags = 0;
        m_backButton.SetState(kStateNeutral);
        return -2;
    }
    return ConnectionPageChoice();
}

// Serves at most one clicked button per pass and always reports that the page stays. Moving on
// happens through the called method, and the next Update then follows m_page. Join with hotseat
// has no branch, matching its disabled button.
int32_t CNetworkSetupScreen::ConnectionPageChoice() {
    for (int32_t i = 0; i < 3; ++i) {
        if (!m_choiceButtons[i].WasClicked())
            continue;
        m_choiceButtons[i].SetState(kStatePressed);
        m_choiceButtons[i].SetState(kStateNeutral);
        if (i == 0 && m_connection == kConnectionHotSeat) {
            EnterHotSeatPage();
        } else if (i == 2 && m_connection == kConnectionHotSeat) {
            EnterSavedHotSeatPage();
        } else if (i == 1 && m_connection == kConnectionNetwork) {
            // The session is marked as networked before the join page opens, and the earlier game
            // choice is dropped so that no old row or name stays selected.
            g_GameSession.m_flags = kSessionNetwork;
            m_abort = false;
            m_currentHomeTown = kNoHomeTown;
            m_chosenGame = -1;
            m_chosenGameName.clear();
            ShowJoinPage();
        } else if (i == 0 && m_connection == kConnectionNetwork) {
            HostNewGame();
        } else if (i == 2 && m_connection == kConnectionNetwork) {
            HostSavedGame();
        }
        break;
    }
    return kPageStays;
}

// ---- personal settings ----

void CNetworkSetupScreen::UpdateGenderArrows() {
    // The arrow for the current gender is disabled, so the only possible click is the one that
    // changes it.
    m_maleArrow.SetEnabled(!m_male);
    m_femaleArrow.SetEnabled(m_male);
    InvalidateRect({m_maleArrow.GetX() - 80, m_maleArrow.GetY(),
                    m_femaleArrow.GetX() + m_femaleArrow.GetWidth(),
                    m_maleArrow.GetY() + m_maleArrow.GetHeight()});
}

// Callers may step m_homeTownPosition past either end and leave the correction to this method:
// with twelve towns, 12 becomes 11 and the right arrow is disabled. A valid town is always set,
// replacing kNoHomeTown if there was none.
void CNetworkSetupScreen::UpdateHomeTownArrows() {
    m_townLeft.SetEnabled(true);
    m_townRight.SetEnabled(true);
    if (m_homeTownPosition <= 0) {
        m_homeTownPosition = 0;
        m_townLeft.SetEnabled(false);
    }
    if (m_homeTownPosition >= kHomeTownCount - 1) {
        m_homeTownPosition = kHomeTownCount - 1;
        m_townRight.SetEnabled(false);
    }
    m_currentHomeTown = HomeTownWorldIndex(m_homeTownPosition);
    const int32_t y = m_townLeft.GetY();
    InvalidateRect({0, y - 20, 400, y + 30});
}

// Unlike UpdateHomeTownArrows, this can leave kNoHomeTown in place. The arrows then act as if at
// position 0, and AcceptPersonalSettings refuses until a town is set.
void CNetworkSetupScreen::SetCurrentHomeTown(int32_t town) {
    const int32_t position = HomeTownPosition(town);
    if (position < 0) {
        // Not a town a player can start in: no home town is shown.
        m_currentHomeTown = kNoHomeTown;
        m_homeTownPosition = 0;
    } else {
        m_currentHomeTown = town;
        m_homeTownPosition = position;
    }
    m_townLeft.SetEnabled(m_homeTownPosition > 0);
    m_townRight.SetEnabled(m_homeTownPosition < kHomeTownCount - 1);
}

// Shortens the first name to its initial: "Anna" and "Berg" give "A. Berg". One byte is enough for
// the initial because the name fields take single-byte CP1252 characters.
std::string CNetworkSetupScreen::DisplayName(const std::string& firstName, const std::string& familyName) {
    if (firstName.empty())
        return familyName;
    return firstName.substr(0, 1) + ". " + familyName;
}

std::string CNetworkSetupScreen::BuildGameName(const std::string& firstName, const std::string& familyName) {
    return firstName + " " + familyName;
}

// Copies the edited name, gender and town into a slot. For the player's own slot the values are
// also kept apart from the slot table, and the chat input is resized after the new display name is
// stored.
void CNetworkSetupScreen::StoreSlotSettings(int32_t slot) {
    if (slot < 0 || slot >= int32_t(kLobbySlotCount))
        return;
    LobbySlot& row = m_slots[slot];
    m_firstNames[slot] = m_firstName.GetText();
    m_familyNames[slot] = m_familyName.GetText();
    row.name = DisplayName(m_firstNames[slot], m_familyNames[slot]);
    row.male = m_male ? 1 : 0;
    row.options = uint8_t(m_currentHomeTown);
    if (slot == m_ownSlotIndex) {
        m_ownHomeTown = uint8_t(m_currentHomeTown);
        m_ownMale = m_male;
        m_ownFirstName = m_firstNames[slot];
        m_ownFamilyName = m_familyNames[slot];
        m_displayName = row.name;
        UpdateChatInputWidth();
    }
}

// Returns true only if the slot was filled and marked accepted. A first name and a home town are
// required; the family name may be empty.
bool CNetworkSetupScreen::AcceptPersonalSettings(int32_t slot) {
    if (slot < 0 || slot >= int32_t(kLobbySlotCount))
        return false;
    const std::string first = m_firstName.GetText();
    const std::string family = m_familyName.GetText();
    // Slot 0 is exempt, so the first player cannot be removed this way. Removal still ends in
    // false, because the empty first name fails the next test; false therefore does not mean that
    // nothing changed.
    if (m_page == kPageHotSeat && first.empty() && family.empty() && slot != 0) {
        // Emptying both names removes a player of the hot seat.
        m_slots[slot].accepted = 0;
        m_slots[slot].options = kNoHomeTown;
        RedrawPlayerRow(uint32_t(slot));
    }
    if (first.empty() || m_currentHomeTown == kNoHomeTown)
        return false;
    StoreSlotSettings(slot);
    m_slots[slot].accepted = 1;
    RedrawPlayerRow(uint32_t(slot));
    return true;
}

// ---- keys and mouse ----

void CNetworkSetupScreen::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    CScreen::OnKey(key, repeat, flags);
    const bool inChat = GetActiveChild() == &m_chatInput && m_chatInput.IsActive();
    if (inChat) {
        if (key == kvplat::VK_RETURN)
            SendChatInput();
        else if (key == kvplat::VK_UP)
            ChatHistoryUp();
        else if (key == kvplat::VK_DOWN)
            ChatHistoryDown();
        // Gives the focus back to the chat input after every key typed there, so a player can go
        // on writing after Return. The Tab step has to come later, or it could not move the focus
        // away.
        SetActiveChild(&m_chatInput);
        m_chatInput.Activate();
    }
    if (key == kvplat::VK_TAB) {
        CDrawable* active = GetActiveChild();
        // Tab goes from first name to family name to chat and back to first name. With anything
        // else active, or nothing at all, it starts at the first name.
        CDrawable* next = active == &m_familyNameBox  ? static_cast<CDrawable*>(&m_chatInput)
                          : active == &m_firstNameBox ? static_cast<CDrawable*>(&m_familyNameBox)
                                                      : static_cast<CDrawable*>(&m_firstNameBox);
        if (active && active != next)
            active->Deactivate();
        SetActiveChild(next);
        next->Activate();
    }
}

void CNetworkSetupScreen::SendChatInput() {
    const std::string text = m_chatText.GetText();
    if (text.empty())
        return;
    // Entry 0 is the newest. Sending the same line twice in a row stores it once; otherwise all
    // entries move back by one and the oldest drops out, so "b", "a" becomes "c", "b", "a".
    if (m_history[0] != text) {
        std::move_backward(m_history.begin(), m_history.end() - 1, m_history.end());
        m_history[0] = text;
    }
    m_historyPos = -1;
    // Without an own slot nothing is sent, yet the line still enters the history and the input is
    // cleared.
    if (m_ownSlotIndex >= 0)
        g_GameSession.SendChatText(GetChatPrefix(m_ownSlotIndex, text).c_str(), uint32_t(m_ownSlotIndex));
    m_chatText.SetText("");
    m_chatInput.SetText("");
}

void CNetworkSetupScreen::ChatHistoryUp() {
    // Position -1 means no history line is on display, so the first step up shows entry 0. The
    // step is refused at the oldest entry or when the next one is empty, which marks the end of a
    // partly filled history.
    if (m_historyPos >= kChatHistorySize - 1 || m_history[size_t(m_historyPos + 1)].empty())
        return;
    ++m_historyPos;
    m_chatText.SetText(m_history[size_t(m_historyPos)]);
    m_chatInput.SetText(m_history[size_t(m_historyPos)]);
}

void CNetworkSetupScreen::ChatHistoryDown() {
    // Stepping down from the newest entry leaves the history and empties the input, instead of
    // stopping at entry 0.
    if (m_historyPos <= 0) {
        m_historyPos = -1;
        m_chatText.SetText("");
        m_chatInput.SetText("");
        return;
    }
    --m_historyPos;
    m_chatText.SetText(m_history[size_t(m_historyPos)]);
    m_chatInput.SetText(m_history[size_t(m_historyPos)]);
}

// Turns a point into a list row, or -1 outside the rectangle or past the last row. The right and
// bottom edges are excluded. With top 260, height 18, first row 4 and y = 300, the visible row is
// 40 / 18 = 2 and the result 6.
int32_t CNetworkSetupScreen::RowAt(const DodRect& rect, int32_t rowHeight, int32_t rows, int32_t firstRow,
                                   const Point3& point) {
    if (point.x < rect.left || point.x >= rect.right || point.y < rect.top || point.y >= rect.bottom ||
        rowHeight <= 0)
        return -1;
    const int32_t visible = (point.y - rect.top) / rowHeight;
    const int32_t row = firstRow + visible;
    return row < rows ? row : -1;
}

void CNetworkSetupScreen::RegisterClick(int32_t row, int32_t code) {
    // Code -2 is the one treated as a click. Any other code clears a pending double click but
    // keeps the last row and time, so moving the mouse between two clicks does not break the pair.
    if (code != -2) {
        m_doubleClick = false;
        return;
    }
    const uint32_t now = kvplat::TimeGetTime();
    // Both clicks must hit the same valid row in less than kDoubleClickMs. The unsigned difference
    // stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 5 it gives 21.
    m_doubleClick = row >= 0 && row == m_lastClickRow && now - m_lastClickTime < kDoubleClickMs;
    m_lastClickTime = now;
    m_lastClickRow = row;
}

void CNetworkSetupScreen::OnMouse(const Point3& point, int32_t code) {
    CScreen::OnMouse(point, code);
    const Point3 local = ToLocal(point);
    // The open trader list takes over the mouse handling, so games under it can be neither hovered
    // nor chosen.
    if (m_traderListUp) {
        int32_t row = RowAt(m_traderRect, m_traderRowHeight, m_traderList.GetRowCount(),
                            m_traderList.GetFirstRow(), local);
        // A trader another slot holds can be neither hovered nor chosen.
        if (!IsTraderRowFree(row))
            row = -1;
        if (row < 0) {
            m_hoveredTrader = -1;
            m_doubleClick = false;
            // Forgetting the row means that a click before leaving the list and one after
            // returning do not form a double click. The chosen trader stays chosen.
            m_lastClickRow = -1;
            return;
        }
        if (row != m_hoveredTrader) {
            m_hoveredTrader = row;
            RedrawScreen(*this);
        }
        RegisterClick(row, code);
        if (code == -2) {
            m_chosenTraderRow = m_hoveredTrader;
            m_overlayOk.SetEnabled(m_chosenTraderRow >= 0);
        }
        return;
    }
    if (m_page != kPageJoin)
        return;
    // Limits hits to rows in view that hold a game. Scrolled to row 4 with 20 games, rows 4 to 16
    // count; with 3 games and no scrolling, rows 0 to 2.
    const int32_t rows = std::min(m_gameCount, 13);
    const int32_t row =
        RowAt(m_gameRect, m_gameRowHeight, m_gameList.GetFirstRow() + rows, m_gameList.GetFirstRow(), local);
    if (row < 0) {
        m_hoveredGame = -1;
        m_doubleClick = false;
        m_lastClickRow = -1;
        return;
    }
    if (row != m_hoveredGame) {
        m_hoveredGame = row;
        InvalidateRect(m_gameRect);
    }
    RegisterClick(row, code);
    if (code == -2) {
        m_chosenGame = row;
        // Fetched anew on each click, since the number of games can differ from m_gameCount. A row
        // beyond the list gives an empty name and a disabled button.
        const std::vector<GameInfoBlock> games = g_GameSession.GamesFound();
        const bool known = size_t(row) < games.size();
        m_chosenGameName = known ? games[size_t(row)].Name() : std::string();
        // A full game can be selected but not joined: with 4 players and 4 open slots the button
        // stays disabled.
        m_okButton.SetEnabled(known && games[size_t(row)].players < games[size_t(row)].openSlots);
    }
}
