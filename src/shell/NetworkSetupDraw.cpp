// Drawing of the set-up screen: the connection page, the personal settings with the game's
// description, and the hot-seat page's player rows.
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "session/GameSession.h"
#include "shell/CreditsScreen.h"
#include "shell/NetworkSetupScreen.h"
#include "world/TownNames.h"
#include "world/World.h"

#include <algorithm>

#include <cstdio>

namespace {
constexpr int32_t kTitleFont = 5;
constexpr int32_t kHeadingFont = 4;
constexpr int32_t kLabelFont = 2;
constexpr int32_t kRowFont = 1;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr uint32_t kReadyColour = 0xFF44FF44u;
constexpr uint32_t kBandColour = 0xB4000000u;
// Labels end at this x and values start at kDescriptionValueX, which leaves a gutter of 20 pixels
// between the two columns.
constexpr int32_t kDescriptionX = 194;
constexpr int32_t kDescriptionValueX = 214;
constexpr int32_t kDescriptionTop = 90;
constexpr int32_t kRowTextTop = 103;
constexpr int32_t kRowStep = 28;
// The band is 405 pixels wide and must enclose the row columns, whose text is placed at x from 400
// to 760.
constexpr int32_t kBandLeft = 367;
constexpr int32_t kBandRight = 772;

// The font's text, cut so that it ends before the pixel x limit.
std::string CutToWidth(const CSGLFont& font, const std::string& text, int32_t width) {
    // Works on a copy and drops one char at a time from the end, measuring again each time. Text
    // exactly as wide as the limit stays whole, and if nothing fits the result is empty.
    std::string cut = text;
    while (!cut.empty() && font.GetTextWidth(cut.c_str()) > width)
        cut.pop_back();
    return cut;
}
}  // namespace

void CNetworkSetupScreen::Draw(intptr_t target, Point3 origin) {
    Point3 at;
    if (!PlaceInClip(origin, &at))
        return;
    // The old target and colour are kept and put back before CScreen::Draw, so the page's own
    // drawing doesn't leak into the widgets or into the caller.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kTextColour);
    if (m_page == kPageConnection) {
        m_pageBackground.Draw(target, at);
        DrawShadowedText(target, kTitleFont, at.x + 576, at.y + 11, "Multiplayer mode", kAlignCentre);
        // The heading takes its place from the first connection button, so it moves along when
        // that button is moved.
        const CTextButton& first = m_connectionButtons[0];
        dod_SetConstantColor(kTextColour);
        FontOrFirst(kHeadingFont)
            .DrawText(target, at.x + first.GetX() + first.GetWidth() / 2, at.y + first.GetY() - 26,
                      "Choose connection", kAlignCentre);
    } else {
        if (m_page == kPageHotSeat)
            DrawHotSeatPage(target, at);
        else if (m_page == kPageJoin)
            DrawJoinPage(target, at);
        else
            DrawLobby(target, at);
        // The join page is left out because it describes the chosen game from the search, while
        // the other pages describe g_GameSettings.
        if (m_page != kPageJoin)
            DrawPersonalSettings(target, at, g_GameSettings);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
    // The overlays come after the page, and the widgets are drawn before the overlay's text so
    // that the text ends up on top. Each overlay returns early, since CScreen::Draw has already
    // run; the trader list wins if both flags are set. The target is set again because it was
    // restored above.
    if (m_traderListUp) {
        DrawLobbyWidgets(target, origin);
        CScreen::Draw(target, origin);
        const intptr_t dest = dod_SetRenderDest(target);
        DrawTraderList(target, at);
        dod_SetRenderDest(dest);
        return;
    }
    if (m_waitingUp) {
        DrawLobbyWidgets(target, origin);
        CScreen::Draw(target, origin);
        const CSGLFont& font = FontOrFirst(kLabelFont);
        // Centres a pair of lines in a height of 600. With a font 20 high, middle is 290 and the
        // lines start at 270 and 310.
        const int32_t middle = (600 - font.GetHeight()) / 2;
        const intptr_t dest = dod_SetRenderDest(target);
        font.DrawText(target, at.x + 400, at.y + middle - 20, "Please wait, a loaded game", kAlignCentre);
        font.DrawText(target, at.x + 400, at.y + middle + 20, "will be transmitted...", kAlignCentre);
        dod_SetRenderDest(dest);
        return;
    }
    CScreen::Draw(target, origin);
}

// Shared by the personal settings and the join page, which pass in different settings. It sets its
// own colour, so the caller's colour doesn't matter, but white stays set afterwards.
void CNetworkSetupScreen::DrawGameDescription(intptr_t target, Point3 at, const GameSettings& settings) {
    const CSGLFont& font = FontOrFirst(kHeadingFont);
    dod_SetConstantColor(kTextColour);
    font.DrawText(target, at.x + kDescriptionX, at.y + 50, "Game description", kAlignCentre);
    int32_t y = kDescriptionTop;
    for (const auto& [label, value] : DescribeGameSettings(settings, true)) {
        if (!label.empty())
            font.DrawText(target, at.x + kDescriptionX, at.y + y, label.c_str(), kAlignRight);
        if (!value.empty())
            font.DrawText(target, at.x + kDescriptionValueX, at.y + y, value.c_str(), kAlignLeft);
        // The step is taken even if label and value are both empty, so an empty pair leaves a
        // blank line. A font 17 high puts the lines at 90, 110 and 130.
        y += font.GetHeight() + 3;
    }
}

void CNetworkSetupScreen::DrawPersonalSettings(intptr_t target, Point3 at, const GameSettings& settings) {
    DrawGameDescription(target, at, settings);
    const CSGLFont& font = FontOrFirst(kLabelFont);
    dod_SetConstantColor(kTextColour);
    // An address of 0 stands for none, so a game without a network shows no address line.
    const uint32_t address = g_GameSession.IsNetworked() ? g_GameSession.GetLocalIpAddress() : 0;
    if (address != 0) {
        char text[64];
        // The lowest byte is printed first: 0x0100007F gives 127.0.0.1. The shifts bind tighter
        // than the masks, so no brackets are needed.
        std::snprintf(text, sizeof text, "IP address:  %u.%u.%u.%u", address & 0xFF, address >> 8 & 0xFF,
                      address >> 16 & 0xFF, address >> 24 & 0xFF);
        font.DrawText(target, at.x + 185, at.y + m_firstNameBox.GetY() - font.GetHeight() - 8, text,
                      kAlignCentre);
    }
    // The name boxes decide for the whole personal part: when they are hidden, only the
    // description and the address are drawn.
    if (!m_firstNameBox.IsVisible())
        return;
    // Only the backgrounds are drawn here; the boxes themselves are widgets and must come later,
    // or the backgrounds would cover their text.
    for (const CViperEditBox* box : {&m_firstNameBox, &m_familyNameBox})
        m_editBackground.Draw(target, {at.x + box->GetX(), at.y + box->GetY(), at.z});
    dod_SetConstantColor(kTextColour);
    // Puts a text to the left of a widget, ending gap pixels before it and centred on its height.
    // A widget at y 300 and 30 high with a font of 16 gives 307.
    const auto label = [&](const CDrawable& beside, int32_t gap, const char* text) {
        font.DrawText(target, at.x + beside.GetX() - gap,
                      at.y + beside.GetY() + (beside.GetHeight() - font.GetHeight()) / 2, text, kAlignRight);
    };
    label(m_familyNameBox, 3, "Name");
    label(m_firstNameBox, 3, "First name");
    label(m_maleArrow, 9, "Gender");
    // Centres a value in the space between two arrows. A left arrow at x 100 and 20 wide with the
    // right one at 200 gives (120 + 200) / 2 = 160.
    const auto between = [&](const CDrawable& left, const CDrawable& right, const char* text) {
        const int32_t x = (left.GetX() + left.GetWidth() + right.GetX()) / 2;
        font.DrawText(target, at.x + x, at.y + left.GetY() + (left.GetHeight() - font.GetHeight()) / 2, text,
                      kAlignCentre);
    };
    between(m_maleArrow, m_femaleArrow, m_male ? "male" : "female");
    // The town arrows can be hidden while the name boxes show, and the town's label and value go
    // with them. A value from kNoHomeTown upwards shows the placeholder and never reaches
    // GetTownName.
    if (m_townLeft.IsVisible()) {
        label(m_townLeft, 9, "Home town");
        between(m_townLeft, m_townRight,
                m_currentHomeTown < kNoHomeTown ? GetTownName(m_currentHomeTown) : "Home town");
    }
}

void CNetworkSetupScreen::DrawHotSeatPage(intptr_t target, Point3 at) {
    m_lobbyBackground.Draw(target, at);
    const CSGLFont& font = FontOrFirst(kRowFont);
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        const int32_t y = at.y + kRowTextTop + kRowStep * int32_t(i);
        dod_SetConstantColor(kBandColour);
        // The band starts 4 pixels above the text and is 26 high in a step of 28, so 2 pixels of
        // background stay visible between rows: the first covers 99 to 125, the next starts at
        // 127.
        dod_FillSolidRect(at.x + kBandLeft, y - 4, kBandRight - kBandLeft, 26);
        dod_SetConstantColor(kTextColour);
        const LobbySlot& slot = m_slots[i];
        // On this page accepted alone decides what a row shows; state and ready play no part, and
        // each accepted row gets its "OK".
        if (!slot.accepted) {
            font.DrawText(target, at.x + 400, y, "--- available ---", kAlignLeft);
            continue;
        }
        // The name may use 165 pixels, which keeps it 5 pixels clear of the gender column at 570.
        font.DrawText(target, at.x + 400, y, CutToWidth(font, slot.name, 565 - 400).c_str(), kAlignLeft);
        font.DrawText(target, at.x + 570, y, slot.male ? "(m)" : "(f)", kAlignLeft);
        font.DrawText(target, at.x + 700, y,
                      slot.options < kNoHomeTown ? GetTownName(slot.options) : "Home town", kAlignRight);
        dod_SetConstantColor(kReadyColour);
        font.DrawText(target, at.x + 760, y, "OK", kAlignRight);
    }
    dod_SetConstantColor(kTextColour);
    DrawShadowedText(target, 5, at.x + 572, at.y + 11, "Hotseat", kAlignCentre);
}

void CNetworkSetupScreen::DrawJoinPage(intptr_t target, Point3 at) {
    m_listBackground.Draw(target, at);
    dod_SetConstantColor(0xFF000000u);
    dod_FillSolidRect(at.x + m_gameRect.left - 5, at.y + m_gameRect.top - 3, 353,
                      m_gameRect.bottom - m_gameRect.top + 6);
    dod_SetConstantColor(kTextColour);
    DrawShadowedText(target, kTitleFont, at.x + 576, at.y + 11, "Multiplayer mode", kAlignCentre);
    // The list is fetched once per drawing, so the index check, the description and the rows below
    // all use the same games.
    const std::vector<GameInfoBlock> games = g_GameSession.GamesFound();
    // The chosen index may not match the games now found, so it is checked against the current
    // count before use.
    if (m_chosenGame >= 0 && size_t(m_chosenGame) < games.size())
        DrawGameDescription(target, at, games[size_t(m_chosenGame)].settings);
    for (C2DAnimation& mark : m_connectionMarks)
        if (mark.IsVisible())
            mark.Draw(target, at);
    static const char* const kNames[2] = {"Hotseat", "Network"};
    const CSGLFont& label = FontOrFirst(kLabelFont);
    for (int32_t i = 0; i < 2; ++i) {
        const CTextButton& button = m_connectionButtons[i];
        const int32_t x = at.x + button.GetX() + button.GetWidth() / 2;
        const int32_t y = at.y + button.GetY() + (button.GetHeight() - label.GetHeight()) / 2;
        const bool chosen = i == m_connection;
        dod_SetConstantColor(chosen ? 0xFFF16800u : 0xFF808080u);
        // The chosen connection's label is shifted one pixel right and down, besides having its
        // own colour.
        label.DrawText(target, x + (chosen ? 1 : 0), y + (chosen ? 1 : 0), kNames[i], kAlignCentre);
    }
    dod_SetConstantColor(kTextColour);
    FontOrFirst(kHeadingFont)
        .DrawText(target, at.x + 578, at.y + m_searchButton.GetY() + 46, "Games found", kAlignCentre);
    label.DrawText(target, at.x + 425, at.y + 235, "Name", kAlignLeft);
    label.DrawText(target, at.x + 725, at.y + 235, "Player", kAlignRight);
    int32_t y = m_gameRect.top;
    // A negative first row is raised to 0 before the conversion, which would otherwise turn it
    // into a huge index and show no games.
    for (size_t i = size_t(std::max(m_gameList.GetFirstRow(), 0)); i < games.size();
         ++i, y += m_gameRowHeight) {
        // A row that would cross the lower edge is left out entirely, so this list shows whole
        // rows only, unlike the chat and the trader list.
        if (y + m_gameRowHeight > m_gameRect.bottom)
            break;
        // The choice is tested before the hover, so the chosen game keeps its colour under the
        // mouse.
        const uint32_t colour = int32_t(i) == m_chosenGame    ? 0xFFD34000u
                                : int32_t(i) == m_hoveredGame ? 0xFFF16800u
                                                              : kTextColour;
        dod_SetConstantColor(colour);
        // The name as received is at most 16 bytes; Name() ends it there.
        std::string name = games[i].Name();
        if (games[i].loadedGame)
            name += " (loaded)";
        label.DrawText(target, at.x + m_gameRect.left, at.y + y, name.c_str(), kAlignLeft);
        char count[32];
        std::snprintf(count, sizeof count, "%i / %i", int(games[i].players), int(games[i].openSlots));
        label.DrawText(target, at.x + m_gameRect.right, at.y + y, count, kAlignRight);
    }
    dod_SetConstantColor(kTextColour);
}

// Draws the rows for both the host's and the client's lobby, then the chat and the title. What a
// row says follows from whose it is and from its accepted, state and ready values.
void CNetworkSetupScreen::DrawLobby(intptr_t target, Point3 at) {
    m_lobbyBackground.Draw(target, at);
    const CSGLFont& font = FontOrFirst(kRowFont);
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        const int32_t y = at.y + kRowTextTop + kRowStep * int32_t(i);
        dod_SetConstantColor(kBandColour);
        dod_FillSolidRect(at.x + kBandLeft, y - 4, kBandRight - kBandLeft, 26);
        dod_SetConstantColor(kTextColour);
        const LobbySlot& slot = m_slots[i];
        const bool own = int32_t(i) == m_ownSlotIndex;
        // A home town from outside that is no town counts as none.
        const char* town = slot.options < kNoHomeTown ? GetTownName(slot.options) : "Home town";
        // The own row shows its name and town even before it is accepted, but the gender only
        // afterwards. Another player's row that is not accepted falls through to the state texts,
        // and a state above 1 leaves it without one.
        if (own || slot.accepted) {
            font.DrawText(target, at.x + 400, y, CutToWidth(font, slot.name, 565 - 400).c_str(), kAlignLeft);
            if (slot.accepted)
                font.DrawText(target, at.x + 570, y, slot.male ? "(m)" : "(f)", kAlignLeft);
            font.DrawText(target, at.x + 700, y, town, kAlignRight);
        } else if (slot.state == 0) {
            font.DrawText(target, at.x + 400, y, "--- not available ---", kAlignLeft);
        } else if (slot.state == 1) {
            font.DrawText(target, at.x + 400, y, "--- available ---", kAlignLeft);
        }
        // Tested apart from the texts above, so "ready" also needs a state above 0 and a leftover
        // ready flag in a slot of state 0 shows nothing.
        if (slot.state > 0 && slot.ready) {
            dod_SetConstantColor(kReadyColour);
            font.DrawText(target, at.x + 760, y, "ready", kAlignRight);
        }
    }
    DrawChat(target, at);
    dod_SetConstantColor(kTextColour);
    DrawShadowedText(target, kTitleFont, at.x + 572, at.y + 11, "Network", kAlignCentre);
}

void CNetworkSetupScreen::DrawChat(intptr_t target, Point3 at) {
    dod_SetConstantColor(kBandColour);
    dod_FillSolidRect(at.x + kBandLeft, at.y + m_chatFrame.top, kBandRight - kBandLeft,
                      m_chatFrame.bottom - m_chatFrame.top);
    const CSGLFont& font = FontOrFirst(kRowFont);
    // Scrolling can stop in the middle of a row. With a remainder of 5 the first row starts 5
    // pixels above the rectangle, and the following rows keep that offset.
    int32_t y = m_chatRect.top - m_chatList.GetRemainder();
    for (size_t i = size_t(std::max(m_chatList.GetFirstRow(), 0)); i < m_chat.size();
         ++i, y += m_chatRowHeight) {
        // The loop ends only when a row would start at or below the lower edge, so the last row
        // may be drawn partly beyond it.
        if (y >= m_chatRect.bottom)
            break;
        const bool own = int32_t(m_chat[i].slot) == m_ownSlotIndex;
        dod_SetConstantColor(own ? 0xFF0CA0FFu : kTextColour);
        font.DrawText(target, at.x + 371, at.y + y, m_chat[i].text.c_str(), kAlignLeft);
    }
    dod_SetConstantColor(kTextColour);
}

void CNetworkSetupScreen::DrawTraderList(intptr_t target, Point3 at) {
    const CSGLFont& font = FontOrFirst(kLabelFont);
    dod_SetConstantColor(kTextColour);
    const int32_t left = m_traderRect.left;
    font.DrawText(target, at.x + 400, at.y + m_traderRect.top - 50, "Which player do you want to take over?",
                  kAlignCentre);
    const int32_t headY = at.y + m_traderRect.top - 25;
    font.DrawText(target, at.x + left + 100, headY, "Name", kAlignCentre);
    font.DrawText(target, at.x + left + 300, headY, "Town", kAlignCentre);
    font.DrawText(target, at.x + left + 360, headY, "Ships", kAlignCentre);
    font.DrawText(target, at.x + left + 430, headY, "Value", kAlignCentre);
    int32_t y = m_traderRect.top - m_traderList.GetRemainder();
    for (size_t i = size_t(std::max(m_traderList.GetFirstRow(), 0)); i < m_ranking.size();
         ++i, y += m_traderRowHeight) {
        if (y >= m_traderRect.bottom)
            break;
        const TraderRankEntry& entry = m_ranking[i];
        const int32_t row = int32_t(i);
        // The first match wins, in the order chosen, hovered, taken, not computer-run. A taken row
        // is grey only if it isn't the preselected one, and IsTraderRowFree is not asked for that
        // row.
        const uint32_t colour = row == m_chosenTraderRow                              ? 0xFFD34000u
                                : row == m_hoveredTrader                              ? 0xFFF16800u
                                : row != m_preselectedTrader && !IsTraderRowFree(row) ? 0xFF808080u
                                : entry.computer == 0                                 ? 0xFFB0B0FFu
                                                                                      : kTextColour;
        dod_SetConstantColor(colour);
        font.DrawText(target, at.x + left, at.y + y, TraderRowName(entry.trader).c_str(), kAlignLeft);
        // The trader number is checked against the world's count before the lookup. A row that
        // fails the check has an empty town column but keeps its ships and value.
        if (entry.trader < g_World.GetTraderCount()) {
            const uint8_t home = g_World.GetTrader(entry.trader)->m_homeTown;
            font.DrawText(target, at.x + left + 270, at.y + y, GetTownName(home), kAlignLeft);
        }
        font.DrawText(target, at.x + left + 360, at.y + y, std::to_string(entry.ships).c_str(), kAlignCentre);
        font.DrawText(target, at.x + left + 430, at.y + y, std::to_string(entry.value).c_str(), kAlignCentre);
    }
    // The row colours change from line to line, so white is put back for whatever is drawn next.
    dod_SetConstantColor(kTextColour);
}
