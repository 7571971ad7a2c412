/*
 * Lets a local player who is a trader edit how letters are kept and announced. LoadFromIni must
 * have run before Open does anything; Open then copies the trader's record into m_copy, and Tick
 * changes that copy by the clicks it finds. UpdateControls repeats the copy in the buttons and
 * check marks, while Draw writes the texts at rows that Place worked out earlier. The trader's
 * record isn't written here: Close sends the copy as a command and stores it in the configuration
 * file.
 */
#include "dialogs/LetterSettingsDialog.h"

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/PrivateProfile.h"
#include "session/GameSession.h"
#include "shell/CreditsScreen.h"
#include "world/Trader.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int32_t kSmallTemplate = 0;
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kTitleFont = 3;
constexpr uint32_t kTitleShadow = 0xFFEFD7C0u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr const char* kMarkFile = "scripts/sidemenu.ini";
constexpr int32_t kMarkSection = 29;
constexpr const char* kDefaultOptions = "1|1|1|1|0|0|0|0";
constexpr int32_t kDefaultSound = 63;
constexpr const char* kClassNames[3] = {"official writings", "personal information", "trade information"};
// The index is the keep level stored in the record and sent by the command, so the order matters:
// a higher level means a shorter life, from 0 (never delete) to 5 (delete immediately).
constexpr const char* kKeepTexts[6] = {"never delete",         "delete after 40 days", "delete after 20 days",
                                       "delete after 10 days", "delete after 5 days",  "delete immediately"};

// Puts the previous constant colour back after the text, so a caller's own colour survives a run
// of differently coloured lines.
void DrawIn(intptr_t target, const CSGLFont& font, int32_t x, int32_t y, const char* text, int32_t mode,
            uint32_t colour) {
    const uint32_t old = dod_SetConstantColor(colour);
    font.DrawText(target, x, y, text, mode);
    dod_SetConstantColor(old);
}

}  // namespace

CLetterSettingsDialog::CLetterSettingsDialog() : CDialogBG("CLetterSettingsDialog") {
    // Hidden from the start without telling the screen list: a global owner may be built
    // before the screen list is.
    m_shown = false;
}

CLetterSettingsDialog::~CLetterSettingsDialog() = default;

std::string CLetterSettingsDialog::GetClassName() const { return "CLetterSettingsDialog"; }

// A level outside 0 to 5 gives an empty text instead of reading past the table.
const char* CLetterSettingsDialog::KeepText(int32_t level) {
    return level >= 0 && level <= kMostKeep ? kKeepTexts[level] : "";
}

// Looks the session's current player up in the world each time it is called, because the answer
// can change between Open and Close. Callers that get 0 or more may use FindTrader's result for
// that number without another null check.
int32_t CLetterSettingsDialog::LocalTrader() {
    const uint32_t player = CurrentSession().m_currentPlayer;
    return g_World.FindTrader(player) ? int32_t(player) : -1;
}

// Visits buttons only. The check marks and the dialog itself are not among them, so ShowWidgets
// adds and removes those separately.
template <class F> void CLetterSettingsDialog::ForEachWidget(F f) {
    for (int32_t c = 0; c < kClassCount; ++c) {
        f(m_minus[c]);
        f(m_plus[c]);
        f(m_notice[c]);
        f(m_sound[c]);
    }
    f(m_event);
    f(m_closeButton);
}

// Builds the section name from the number, so section 7 reads "Parchment7". A missing key falls
// back to the same value that Layout starts with, and the result is true in any case.
bool CLetterSettingsDialog::LoadFromIni(const char* file, int32_t section) {
    char name[32];
    std::snprintf(name, sizeof name, "Parchment%i", section);
    char text[128];
    g_IniCache.GetString(name, "BtnFile", "./scripts/default.ini", text, sizeof text,
                         file);  // read, not used
    m_layout.sizeX = g_IniCache.GetInt(name, "SizeX", 11, file);
    m_layout.sizeY = g_IniCache.GetInt(name, "SizeY", 16, file);
    m_layout.fontNorm = g_IniCache.GetInt(name, "FontNorm", 1, file);
    m_layout.fontBold = g_IniCache.GetInt(name, "FontFett", 0, file);
    m_layout.smallStep = g_IniCache.GetInt(name, "DeltaYKl", 21, file);
    m_layout.largeStep = g_IniCache.GetInt(name, "DeltaYGr", 42, file);
    for (int32_t c = 0; c < kClassCount; ++c) {
        // The buttons of a class are copies of one template and therefore equal in size, which
        // Place relies on when it measures just m_minus[0]. The toggles get no text; their state
        // is shown by the marks laid over them.
        g_SharedButtons[kSmallTemplate].CopyTo(&m_minus[c]);
        g_SharedButtons[kSmallTemplate].CopyTo(&m_plus[c]);
        g_SharedButtons[kSmallTemplate].CopyTo(&m_notice[c]);
        g_SharedButtons[kSmallTemplate].CopyTo(&m_sound[c]);
        m_minus[c].SetText("-");
        m_plus[c].SetText("+");
    }
    g_SharedButtons[kSmallTemplate].CopyTo(&m_event);
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    // The marks start hidden, and UpdateControls later shows those whose setting is on.
    for (C2DAnimation& mark : m_marks) {
        mark.LoadFromIni(kMarkFile, kMarkSection);
        mark.SetVisible(false);
    }
    // The stored settings are read as the game always did; the dialog starts from the trader.
    char options[64];
    kvplat::GetPrivateProfileString(kConfigSection, "OPTIONEN", kDefaultOptions, options, sizeof options,
                                    kConfigFile);
    for (int32_t n = 0; n < 8; ++n)
        static_cast<void>(GetPipeFieldInt(options, n));
    static_cast<void>(kvplat::GetPrivateProfileInt(kConfigSection, "SOUND", kDefaultSound, kConfigFile));
    // From here on Open is allowed to work; Unload takes the permission back.
    m_loaded = true;
    return true;
}

// Ignores both parameters and writes m_copy, so it is meaningful after Open has filled the copy.
// Keep levels 1, 0 and 5 with the event sound on begin the text "1|0|5|1|". It stops at the first
// failed write, so OPTIONEN may already be stored when SOUND fails.
bool CLetterSettingsDialog::SaveToIni(const char*, int32_t) {
    const int32_t trader = LocalTrader();
    if (trader < 0)
        return false;
    const CTrader* t = g_World.FindTrader(uint32_t(trader));
    char options[96];
    // The dialog edits the first four fields; the last four are carried over from the trader's
    // record so that the line keeps its eight fields.
    std::snprintf(options, sizeof options, "%i|%i|%i|%i|%i|%i|%i|%i", m_copy.keep[0], m_copy.keep[1],
                  m_copy.keep[2], m_copy.eventSound ? 1 : 0, t->m_letterSettings[4], t->m_letterSettings[5],
                  t->m_letterSettings[6], t->m_letterSettings[7]);
    if (!kvplat::WritePrivateProfileString(kConfigSection, "OPTIONEN", options, kConfigFile))
        return false;
    char sound[16];
    std::snprintf(sound, sizeof sound, "%i", m_copy.flags);
    return kvplat::WritePrivateProfileString(kConfigSection, "SOUND", sound, kConfigFile);
}

// Does nothing when the dialog is already open, which keeps a second call from overwriting edits
// in progress with the record's values.
void CLetterSettingsDialog::Open() {
    if (m_shown || !m_loaded)
        return;
    const int32_t trader = LocalTrader();
    if (trader < 0)
        return;
    const CTrader* t = g_World.FindTrader(uint32_t(trader));
    // A stored level above 5 is cut to 5, so KeepText finds a text for it and "-" is disabled as
    // at the normal end of the range.
    for (int32_t c = 0; c < kClassCount; ++c)
        m_copy.keep[c] = uint8_t(std::min<int32_t>(t->m_letterSettings[c], kMostKeep));
    m_copy.eventSound = t->m_letterSettings[3] != 0;
    m_copy.flags = t->m_letterOptions;
    Place();
    m_shown = true;
    SetVisible(true);
    ShowWidgets(true);
    // Needed after ShowWidgets, which adds the marks to the screen but doesn't make them visible.
    UpdateControls();
    CParchmentBase::Open();
    Invalidate();
}

// Lays everything out in screen coordinates from the layout steps, the tile size and the button
// sizes, and leaves the row positions in m_classY, m_eventY and m_textX for Draw. The buttons must
// have been copied from their templates before, or their sizes are not known.
void CLetterSettingsDialog::Place() {
    // A tile size below 8 is raised to 8, so the window can't shrink to nothing. Draw applies the
    // same limit and has to agree with it.
    const int32_t tile = std::max(GetTileSize(), 8);
    const int32_t w = m_layout.sizeX * tile;
    const int32_t h = (m_layout.sizeY + 1) * tile;
    CreateTileMap(w, h, false);
    const DodRect area = ParchmentCentreArea();
    // Centres the window and brings x to a multiple of 4. With an area from 0 to 1030 and a width
    // of 352, the middle gives 339, which becomes 336.
    const int32_t x = (area.left + (area.right - area.left - w) / 2) / 4 * 4;
    const int32_t y = area.top + (area.bottom - area.top - h) / 2;
    SetPosition(x, y, 0);
    SetSize(w, h, 0);

    const CSGLFont& title = FontOrFirst(kTitleFont);
    const int32_t left = x + tile;
    m_textX = left + 30;
    int32_t row = y + tile / 2 + title.GetCellHeight() + m_layout.smallStep;
    const int32_t buttonW = m_minus[0].GetWidth();
    const int32_t buttonH = m_minus[0].GetHeight();
    // Centres a button vertically on a text line. A button taller than the line sticks out evenly:
    // a step of 21 and a height of 25 move it up by 2.
    const auto atLine = [&](CViperButton& b, int32_t bx, int32_t lineY) {
        b.SetPosition(bx, lineY + (m_layout.smallStep - buttonH) / 2, 0);
    };
    // With steps of 21 and 42, a class that starts at row 100 has its keep level at 121, the
    // notice toggle at 163 and the sound toggle at 184; the next class starts at 226. Draw counts
    // the same lines, so a change here needs one there.
    for (int32_t c = 0; c < kClassCount; ++c) {
        m_classY[c] = row;
        const int32_t levelY = row + m_layout.smallStep;
        atLine(m_minus[c], left, levelY);
        atLine(m_plus[c], x + w - tile - buttonW, levelY);
        atLine(m_notice[c], m_textX, levelY + 2 * m_layout.smallStep);
        atLine(m_sound[c], m_textX, levelY + 3 * m_layout.smallStep);
        row = levelY + 3 * m_layout.smallStep + m_layout.largeStep;
    }
    m_eventY = row;
    atLine(m_event, m_textX, row + m_layout.smallStep);
    // Each check mark centred on its toggle.
    const auto centre = [](C2DAnimation& mark, CViperButton& b) {
        Point3 at{}, size{};
        b.GetPosition(&at);
        mark.GetSize(&size);
        mark.SetPosition(at.x + (b.GetWidth() - size.x) / 2, at.y + (b.GetHeight() - size.y) / 2, 0);
    };
    // Must follow the placing of the toggles, since each mark takes its position from its button.
    for (int32_t c = 0; c < kClassCount; ++c) {
        centre(GetNoticeMark(c), m_notice[c]);
        centre(GetSoundMark(c), m_sound[c]);
    }
    centre(GetEventMark(), m_event);
    const int32_t margin = tile / 2;
    m_closeButton.SetPosition(x + w - margin - m_closeButton.GetWidth(),
                              y + h - margin - m_closeButton.GetHeight(), 0);
}

// When showing, the dialog is added first, then the buttons, then the marks, so the marks come
// after their toggles in the screen's list. The FindChild checks prevent a second entry for
// something already there.
void CLetterSettingsDialog::ShowWidgets(bool shown) {
    CScreen* top = g_ScreenList.GetTopScreen();
    if (shown && top && top->FindChild(this) < 0)
        top->AddChildAt(this, {0, 0, 0});
    ForEachWidget([&](CViperButton& b) {
        // Without a top screen the buttons are left as they are.
        if (!top)
            return;
        if (shown && top->FindChild(&b) < 0)
            top->AddChildXYZ(&b, 0, 0, 0);
        else if (!shown)
            top->RemoveChild(&b);
        b.SetVisible(shown);
        // A button that was pressed or highlighted when the dialog closed thus starts neutral the
        // next time.
        if (!shown)
            b.SetState(kStateNeutral);
    });
    // The marks over the toggles, shown by the copy's bits.
    for (C2DAnimation& mark : m_marks) {
        if (top && shown && top->FindChild(&mark) < 0)
            top->AddChildXYZ(&mark, 0, 0, 0);
        else if (top && !shown)
            top->RemoveChild(&mark);
        if (!shown)
            mark.SetVisible(false);
    }
    if (!shown && top)
        top->RemoveChild(this);
}

void CLetterSettingsDialog::UpdateControls() {
    // "-" keeps letters for a shorter time (up to "delete immediately"), "+" for longer.
    for (int32_t c = 0; c < kClassCount; ++c) {
        m_minus[c].SetEnabled(m_copy.keep[c] < kMostKeep);
        m_plus[c].SetEnabled(m_copy.keep[c] > 0);
        // Flags of 10, binary 001010, have bits 1 and 3 set: the sound mark of class 1 and the
        // notice mark of class 0 are shown.
        GetNoticeMark(c).SetVisible((m_copy.flags >> (3 + c)) & 1);
        GetSoundMark(c).SetVisible((m_copy.flags >> c) & 1);
    }
    GetEventMark().SetVisible(m_copy.eventSound);
}

// Clears m_shown first, so a repeated call returns at once and the settings are posted once per
// opening. They are posted even if nothing was changed.
void CLetterSettingsDialog::Close() {
    if (!m_shown)
        return;
    m_shown = false;
    SetVisible(false);
    ShowWidgets(false);
    CDialogBG::Close();
    // If the local player is no longer a trader, the window has still been hidden, but the edits
    // are dropped.
    const int32_t trader = LocalTrader();
    if (trader < 0)
        return;
    const CTrader* t = g_World.FindTrader(uint32_t(trader));
    uint8_t bytes[8];
    for (int32_t c = 0; c < kClassCount; ++c)
        bytes[c] = m_copy.keep[c];
    bytes[3] = m_copy.eventSound ? 1 : 0;
    // The command carries all eight bytes, so the four that the dialog doesn't edit are taken from
    // the record as it stands now.
    for (int32_t k = 4; k < 8; ++k)
        bytes[k] = t->m_letterSettings[k];
    GameCommand set{};
    set.type = CMD_SET_LETTER_SETTINGS;
    // Packs the trader into the low 16 bits and two keep levels above it: trader 5 with levels 2
    // and 3 gives 0x03020005. The remaining bytes follow in p2 and p3, with the flags from bit 16
    // of p3.
    set.p1 = uint32_t(trader & 0xFFFF) | uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 24;
    set.p2 =
        uint32_t(bytes[2]) | uint32_t(bytes[3]) << 8 | uint32_t(bytes[4]) << 16 | uint32_t(bytes[5]) << 24;
    set.p3 = uint32_t(bytes[6]) | uint32_t(bytes[7]) << 8 | uint32_t(m_copy.flags) << 16;
    static_cast<void>(g_GameSession.PostCommand(set));
    // Posted after the settings, so the new keep levels are ahead of the expiry in the order of
    // commands.
    GameCommand expire{};
    expire.type = CMD_EXPIRE_LETTERS;
    expire.p1 = uint32_t(trader);
    expire.p2 = 1;
    static_cast<void>(g_GameSession.PostCommand(expire));
    // Writes from m_copy and so doesn't depend on the posted command having been carried out. A
    // failed write is ignored.
    SaveToIni(nullptr, 0);
}

// Closes first, so an open dialog still posts its settings and its buttons leave the screen before
// they are reset.
void CLetterSettingsDialog::Unload() {
    Close();
    ForEachWidget([](CViperButton& b) { b.Reset(); });
    m_loaded = false;
}

void CLetterSettingsDialog::Tick() {
    if (!m_shown)
        return;
    // Closing is handled before the other buttons, so their clicks in the same tick are not
    // applied.
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    bool changed = false;
    // Within a class at most one click counts per tick, while different classes can each take one.
    for (int32_t c = 0; c < kClassCount; ++c) {
        // "-" shortens the time by raising the level: from 2 (20 days) to 3 (10 days). The limits
        // hold even if a click arrives from a button at the end of its range.
        if (m_minus[c].WasClicked()) {
            m_copy.keep[c] = uint8_t(std::min<int32_t>(m_copy.keep[c] + 1, kMostKeep));
            changed = true;
        } else if (m_plus[c].WasClicked()) {
            m_copy.keep[c] = uint8_t(std::max<int32_t>(m_copy.keep[c] - 1, 0));
            changed = true;
        } else if (m_notice[c].WasClicked()) {
            // Flips one bit and leaves the others alone: for class 2 the value is 32, so flags of
            // 1 become 33 and a second click brings back 1.
            m_copy.flags ^= uint8_t(1u << (3 + c));
            changed = true;
        } else if (m_sound[c].WasClicked()) {
            m_copy.flags ^= uint8_t(1u << c);
            changed = true;
        }
    }
    if (m_event.WasClicked()) {
        m_copy.eventSound = !m_copy.eventSound;
        changed = true;
    }
    if (changed) {
        UpdateControls();
        Invalidate();
    }
}

// A hidden dialog must not cut its area out of what is drawn beneath it.
void CLetterSettingsDialog::ExcludeFromClip() {
    if (m_shown)
        ExcludeInnerFromClip();
}

// Changes the render target and the constant colour, and restores both at the end; the early
// return comes before either is touched.
void CLetterSettingsDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!m_shown || !VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kWhite);
    DrawBackground(r);
    DrawShadows(r);
    // Place stored its rows for m_position, so they are shifted by the distance between that and
    // where the dialog is drawn now.
    const int32_t dx = r.left - m_position.x;
    const int32_t dy = r.top - m_position.y;
    const int32_t tile = std::max(GetTileSize(), 8);
    const CSGLFont& title = FontOrFirst(kTitleFont);
    const CSGLFont& normal = FontOrFirst(m_layout.fontNorm);
    const CSGLFont& bold = FontOrFirst(m_layout.fontBold);
    const int32_t cx = r.left + m_size.x / 2;
    const int32_t titleY = r.top + tile / 2;
    // The shadow goes one pixel right and down and is drawn first, or it would cover the title.
    DrawIn(target, title, cx + 1, titleY + 1, "Configuration of letters", kAlignCentre, kTitleShadow);
    DrawIn(target, title, cx, titleY, "Configuration of letters", kAlignCentre, kBlack);
    const int32_t textX = m_textX + dx;
    const int32_t markOffset = m_notice[0].GetWidth() + 6;
    // Step 0 is the class name, 1 the keep level, 2 the question line, 3 the notice and 4 the
    // sound. Steps 3 and 4 must fall on the lines where Place put the toggles.
    const auto line = [&](int32_t y, int32_t step) { return y + dy + step * m_layout.smallStep; };
    for (int32_t c = 0; c < kClassCount; ++c) {
        const int32_t y = m_classY[c];
        DrawIn(target, bold, textX - 30, line(y, 0), kClassNames[c], kAlignLeft, kBlack);
        DrawIn(target, normal, cx, line(y, 1), KeepText(m_copy.keep[c]), kAlignCentre, kBlack);
        DrawIn(target, bold, textX, line(y, 2), "When news arrive...", kAlignLeft, kBlack);
        DrawIn(target, normal, textX + markOffset, line(y, 3), "show notice", kAlignLeft, kBlack);
        DrawIn(target, normal, textX + markOffset, line(y, 4), "play sound", kAlignLeft, kBlack);
    }
    // Taking off 30 undoes the indent that Place added to m_textX, so headings start at the left
    // edge of the contents.
    DrawIn(target, bold, textX - 30, line(m_eventY, 0), "event sound", kAlignLeft, kBlack);
    DrawIn(target, normal, textX + markOffset, line(m_eventY, 1), "play", kAlignLeft, kBlack);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
