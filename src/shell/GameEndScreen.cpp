/*
 * Shows the final table of a finished game and tells its caller when the player leaves it.
 * LoadFromIni gets the pictures, the button and the name of the music; Prepare then stores the
 * result and the ranking and starts the music, and must run before each showing. Update watches
 * the keys and the OK button, while Draw builds the page from the stored ranking and the names in
 * the world. The two share m_closing: while it is set, Draw paints nothing.
 */
#include "shell/GameEndScreen.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "common/GameSettings.h"
#include "common/Indexes.h"
#include "files/IniCache.h"
#include "platform/Dialog.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/CreditsScreen.h"
#include "shell/GameApp.h"
#include "shell/NewGameTables.h"
#include "shell/SoundManager.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

CGameEndScreen* g_GameEndScreen = nullptr;

namespace {
constexpr const char* kSoundIniForMusic = "scripts/sound.ini";
constexpr int32_t kBackgroundSection = 48;
constexpr int32_t kOkButtonSection = 3;
constexpr Point3 kOkPos{300, 540, 0};
constexpr int32_t kHeadingFont = 5;
constexpr int32_t kTextFont = 4;
constexpr int32_t kNameFont = 1;
constexpr int32_t kFirstRowY = 182;
constexpr int32_t kRowGap = 46;
constexpr int32_t kHeadY = 134;
constexpr uint8_t kHighestRankLevel = 14;
constexpr uint32_t kNameAlpha = 0xC0000000u;
// The centre of a column and its heading. The order of kColumns must match the values array in
// Draw, which is read with the same index.
struct Column {
    int32_t x;
    const char* head;
};
constexpr Column kColumns[] = {{163, "Points"},  {263, "Reputation"}, {363, "Value"},    {448, "Ships"},
                               {533, "Offices"}, {618, "Buildings"},  {703, "Employees"}};
}  // namespace

CGameEndScreen::CGameEndScreen() : CScreen("CGameEndScreen") {}

CGameEndScreen::~CGameEndScreen() = default;

std::string CGameEndScreen::GetClassName() const { return "CGameEndScreen"; }

bool CGameEndScreen::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = CScreen::LoadFromIni(file, index);
    // The screen keeps its own id here, whatever index the caller passed.
    SetIniIndex(kScreenId);
    m_background.LoadFromIni(file, kBackgroundSection);
    // The game screen pushes this screen itself (not through Show), so its pictures stay
    // registered from here on.
    if (!m_listLoaded)
        m_listLoaded = g_TextureRegistry.LoadList(file, kScreenId);
    m_okButton.LoadFromIni(file, kOkButtonSection);
    m_okButton.SetTextColours(kFrontEndCaption, kFrontEndCaptionHot, 0xFF808080u);
    m_okButton.SetText("OK");
    m_okButton.SetPosition(kOkPos.x, kOkPos.y, 0);
    // A second load must not add the button to the children twice.
    if (FindChild(&m_okButton) < 0)
        AddChild(&m_okButton);

    char music[4096] = {};
    // A missing entry and an empty one are treated alike: a warning, an empty music name, and no
    // effect on the result of the load.
    if (!g_IniCache.Lookup("Hauptmenu", "Titel1", music, sizeof music, kSoundIniForMusic) ||
        music[0] == '\0') {
        music[0] = '\0';
        kvplat::ShowMessageBox(kProductTitle, "Musik fehlt", kvplat::MB_KIND_WARNING);
    }
    m_musicName = music;
    return loaded;
}

void CGameEndScreen::Prepare(bool objectiveAchieved, uint8_t winner) {
    m_objectiveAchieved = objectiveAchieved;
    m_winner = winner;
    m_redrawNeeded = true;
    m_closing = false;
    // Ranked once per showing, so the rows stay the same however often Draw runs.
    m_entries = RankTraders(false, objectiveAchieved);
    if (g_SoundManager)
        g_SoundManager->PlayMusic(m_musicName.c_str(), 100, true, true);
}

int32_t CGameEndScreen::Update() {
    using namespace kvplat;
    // The loop ends at the first key found, so one call consumes at most one of the three.
    for (uint32_t key : {uint32_t(VK_ESCAPE), uint32_t(VK_SPACE), uint32_t(VK_RETURN)}) {
        if (ConsumeKeyState(key)) {
            m_closing = true;
            return -3;
        }
    }
    if (m_okButton.WasClicked()) {
        // The button object is used again at the next showing, so it goes back to neutral before
        // the screen closes.
        m_okButton.SetState(kStateNeutral);
        m_closing = true;
        return -3;
    }
    // Only the first Update after Prepare marks the whole 800 x 600 area for redrawing; its
    // corners are 0, 0 and 799, 599.
    if (m_redrawNeeded) {
        g_ScreenList.AddDirtyRect({0, 0, 799, 599});
        Invalidate();
        m_redrawNeeded = false;
    }
    return -1;
}

void CGameEndScreen::OnMouse(const Point3&, int32_t code) { m_closing = code == kMouseLeftReleased; }

std::string CGameEndScreen::ResultLine() const {
    const GameSettings& s = g_GameSettings;
    // A campaign gets a result line even with objective 0; another game needs an objective other
    // than 0.
    if (s.m_gameType != GameSettings::kCampaign && s.m_objective == 0)
        return "";
    char line[200];
    // A winner index outside the world's traders gives null, and the line then reads as not
    // achieved even if the flag is set.
    const CTrader* winner = m_winner < g_World.GetTraderCount() ? g_World.GetTrader(m_winner) : nullptr;
    if (m_objectiveAchieved && winner)
        std::snprintf(line, sizeof line, "%s %s has achieved game objective.",
                      winner->m_firstName ? winner->m_firstName : "",
                      winner->m_familyName ? winner->m_familyName : "");
    else
        std::snprintf(line, sizeof line, "The game objective was not achieved.");
    return line;
}

std::string CGameEndScreen::ObjectiveLine() const {
    const GameSettings& s = g_GameSettings;
    // Stricter than ResultLine: a campaign shows its result but no objective text, while another
    // game shows both lines or neither.
    if (s.m_gameType == GameSettings::kCampaign || s.m_objective == 0)
        return "";
    return "(" + GetObjectiveText(s.m_objective, s.m_objectiveParam) + ")";
}

std::string CGameEndScreen::NameLine(uint16_t index) {
    if (index >= g_World.GetTraderCount())
        return "";
    const CTrader& trader = *g_World.GetTrader(index);
    // Levels above 14 use the text of level 14. Texts that may be null are replaced by "" here and
    // below, because %s must not be given a null pointer.
    const char* level = CTrader::GetRankLevelText(std::min(trader.GetRankLevel(), kHighestRankLevel));
    const char* first = trader.m_firstName ? trader.m_firstName : "";
    const char* family = trader.m_familyName ? trader.m_familyName : "";
    char line[256];
    // Without a home town there is no rank in it to name, nor a town to come from.
    if (trader.m_homeTown >= kTownCount) {
        std::snprintf(line, sizeof line, "The %s %s %s.", level ? level : "", first, family);
        return line;
    }
    // m_socialRank is indexed by town, so this look-up relies on the early return above for a
    // valid home town.
    const char* title =
        CTrader::GetSocialRankTitle(trader.m_socialRank[trader.m_homeTown], trader.m_male == 1);
    std::snprintf(line, sizeof line, "The %s %s %s %s from %s.", level ? level : "", title ? title : "",
                  first, family, GetTownName(trader.m_homeTown));
    return line;
}

uint32_t CGameEndScreen::RowColour(const TraderRankEntry& entry) {
    // Tested first, so the local player's row has its own colour whatever the computer flag says.
    if (entry.trader == g_GameSession.m_currentPlayer)
        return kLocalRowColour;
    return entry.computer == 0 ? kPlayerRowColour : kRowColour;
}

void CGameEndScreen::Draw(intptr_t target, Point3 origin) {
    Point3 at;
    if (m_closing || !PlaceInClip(origin, &at))
        return;
    m_background.Draw(target, at);
    // The render target and the constant colour are shared library state; both are saved here and
    // put back before the base class draws.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kFrontEndCaption);
    DrawShadowedText(target, kHeadingFont, at.x + 760, at.y + 5, "Game end", kAlignRight);
    const CSGLFont& text = FontOrFirst(kTextFont);
    const std::string result = ResultLine();
    if (!result.empty())
        text.DrawText(target, at.x + 400, at.y + 85, result.c_str(), kAlignCentre);
    const std::string objective = ObjectiveLine();
    if (!objective.empty())
        text.DrawText(target, at.x + 400, at.y + 107, objective.c_str(), kAlignCentre);
    for (const Column& column : kColumns)
        text.DrawText(target, at.x + column.x, at.y + kHeadY, column.head, kAlignCentre);

    // A game with fewer traders than the table has places simply gets fewer rows.
    const size_t rows = std::min<size_t>(m_entries.size(), kRankTableSize);
    for (size_t k = 0; k < rows; ++k) {
        const TraderRankEntry& e = m_entries[k];
        // The first row's figures stand at 182 and the eighth's at 182 + 7 * 46 = 504, still above
        // the OK button at 540. Name and place are drawn 18 higher.
        const int32_t y = at.y + kFirstRowY + kRowGap * int32_t(k);
        const uint32_t colour = RowColour(e);
        // Keeps the row's colour but swaps its alpha for 0xC0, so the local player's 0xFF5555FF
        // becomes 0xC05555FF for the name only.
        dod_SetConstantColor((colour & 0x00FFFFFFu) | kNameAlpha);
        FontOrFirst(kNameFont).DrawText(target, at.x + 73, y - 18, NameLine(e.trader).c_str(), kAlignLeft);
        dod_SetConstantColor(colour);
        // Enough for any 32-bit value: "-2147483648" takes 11 characters and the end mark.
        char figure[16];
        std::snprintf(figure, sizeof figure, "%d", int(k + 1));
        text.DrawText(target, at.x + 63, y - 18, figure, kAlignRight);
        // In the order of kColumns, whose size drives the loop; a new column needs an entry in
        // both.
        const int32_t values[] = {e.score, e.standing, e.value, e.ships, e.offices, e.buildings, e.employees};
        for (size_t c = 0; c < std::size(kColumns); ++c) {
            std::snprintf(figure, sizeof figure, "%d", values[c]);
            text.DrawText(target, at.x + kColumns[c].x, y, figure, kAlignCentre);
        }
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
    CScreen::Draw(target, origin);
}
