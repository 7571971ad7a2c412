/*
 * Shows the local player's letters of one class as rows in a side menu and drives the parchment in
 * which a picked letter is read and answered. BuildLetterList copies the trader's letter chain
 * into rows, SelectClass and SelectNewestUnread install that array as m_list, and OnMouse sets the
 * selected row and has ComposeLetter open the parchment. Tick polls buttons, key and scroll bar,
 * rebuilds a list that no longer matches the store and picks up the answer once the parchment has
 * closed. m_list and m_rowCount belong together, and UpdateColumns must have run before rows are
 * hit-tested or drawn.
 */
#include "gamescreen/InfoMenu.h"

#include "2DLib/AnimButton.h"
#include "2DLib/DialogParchment.h"
#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextPictures.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "files/IniCache.h"
#include "gamescreen/LetterTextTable.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "world/MessageList.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

CInfoMenu g_InfoMenu;

namespace {

constexpr const char* kSection = "SIDEMENU_INFOS";
constexpr const char* kDefaultFile = "./scripts/default.ini";
// The shared shadow picture among the side menus' textures.
constexpr int32_t kShadowTexture = 2;
constexpr int32_t kTitleFont = 3;
constexpr uint32_t kTitleShade = 0xFFEFD7C0u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kSelectedFill = 0x64FFE6CAu;
constexpr uint32_t kHoverText = 0xFF0020CCu;
constexpr uint32_t kReadText = 0xFF5A2406u;

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

void Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }

// The local player's record; null when the index is not a trader.
const CTrader* LocalTrader() {
    // The index is checked at its full width before it is narrowed to 16 bits, so that 65536
    // cannot pass as trader 0.
    const uint32_t player = LocalPlayer();
    return player < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(player)) : nullptr;
}

bool ParchmentVisible() { return g_DialogParchment && g_DialogParchment->IsOpen(); }

void CloseParchment() {
    if (ParchmentVisible())
        g_DialogParchment->Close();
}

// The title of a listed letter: mission letters carry theirs at the start of their data block.
std::string RowTitle(const LetterListEntry& row) {
    if (row.kind >= kLetterMissionFirst && row.kind <= kLetterMissionLast) {
        const CMessage* letter = g_Letters.GetLetter(row.letter);
        if (!letter || !letter->Data())
            return {};
        const char* data = reinterpret_cast<const char*>(letter->Data());
        // The title ends at the first NUL or at the end of the block, so a block without a NUL is
        // not read past its length.
        return std::string(data, strnlen(data, letter->DataLength()));
    }
    return LetterKindTitle(row.kind);
}

}  // namespace

CInfoMenu::CInfoMenu() : CMenuBase("CInfoMenu") {}

// At program exit the game screen's teardown has unloaded the menu already; only memory is left.
CInfoMenu::~CInfoMenu() = default;

// Each key has a default, so a missing key does not stop the load. The column layout made here is
// provisional: BeginOpen calls OnMoved again when the menu has its final size.
bool CInfoMenu::LoadFromIni(const char* file, int32_t /*section*/) {
    const std::string buttonFile = ReadLayoutString(kSection, "BtnFile", kDefaultFile, file);
    const std::string dialogFile = ReadLayoutString(kSection, "PrmFile", kDefaultFile, file);
    const int32_t firstButton = g_IniCache.GetInt(kSection, "firstButtonID", 0, file);
    const int32_t scrollbar = g_IniCache.GetInt(kSection, "ScrollbarID", 0, file);
    m_generalFont = static_cast<uint16_t>(g_IniCache.GetInt(kSection, "InfoGFont", 1, file));
    m_unreadFont = static_cast<uint16_t>(g_IniCache.GetInt(kSection, "InfoUFont", 0, file));
    const int32_t dialog = g_IniCache.GetInt(kSection, "ParchmentID", 0, file);
    // The buttons have consecutive ids that begin one after firstButtonID: with 10 in the file the
    // official button is 11 and the delete button 15.
    for (int32_t i = 0; i < kInfoButtonCount; ++i)
        m_buttons[i].LoadFromIni(buttonFile.c_str(), firstButton + 1 + i);
    m_scroll.GetScrollbar().LoadFromIni(buttonFile.c_str(), scrollbar);
    m_settingsDialog.LoadFromIni(dialogFile.c_str(), dialog);
    const Point3 row = GetRowPos();
    for (CViperButton& button : m_buttons)
        button.SetPosition(row.x, row.y, row.z);
    UpdateColumns();
    // Makes the next BeginOpen add the buttons to the top screen.
    m_buttonsAdded = false;
    OnMoved();
    return true;
}

// Derives the whole list layout from the fonts, the menu's size, the scroll bar's thumb and the
// shadow picture. It has to run again whenever one of these changes, which is why OnMoved begins
// with it.
void CInfoMenu::UpdateColumns() {
    const CSGLFont& unread = FontOrFirst(m_unreadFont);
    const CSGLFont& general = FontOrFirst(m_generalFont);
    // At least 1, because the row count below and the hit test in OnMouse divide by it.
    m_lineHeight = static_cast<uint16_t>(std::max(unread.GetCellHeight(), 1));
    m_dateColumn = static_cast<uint16_t>(std::max(unread.GetTextWidth("J") - 2, 0));
    // A sample date of ten characters, measured in the font that Draw uses for dates, reserves the
    // room between the two columns.
    m_titleColumn = static_cast<uint16_t>(m_dateColumn + general.GetTextWidth("28-88-1888") + 2);
    const int32_t thumb = m_scroll.GetScrollbar().GetThumbWidth();
    // Both values count back from the menu's right edge: with a width of 280 and a thumb of 16 the
    // bar stands at 280 - 8 - 6 = 266 and the town names end at 280 - 16 - 8 = 256.
    m_scrollbarX = static_cast<uint16_t>(std::max(m_size.x - thumb / 2 - 6, 0));
    m_townColumnRight = static_cast<uint16_t>(std::max(m_size.x - thumb - 8, 0));
    // Without a shadow picture the offset and height are 0, and the title line moves up to the
    // menu's top.
    TexRect shadow{};
    if (!s_textures[kShadowTexture].GetImage() || !s_textures[kShadowTexture].GetRect(0, &shadow))
        shadow = {};
    m_shadowY = shadow.y;
    m_shadowHeight = shadow.height;
    // The three lines taken off are the two between title top and list top and one left free
    // below. With a height of 400, shadow offset 10, shadow height 20 and 16 pixel lines this
    // gives 380 / 16 - 3 = 20 rows; they start at 20 + 32 = 52 and end at 372.
    const int32_t rows = (m_size.y - m_shadowHeight / 2 - m_shadowY) / m_lineHeight - 3;
    m_visibleRows = static_cast<uint16_t>(std::max(rows, 0));
}

int32_t CInfoMenu::TitleTop() const { return m_shadowY + m_shadowHeight / 2; }

int32_t CInfoMenu::ListTop() const { return TitleTop() + 2 * m_lineHeight; }

uint16_t CInfoMenu::RowLetter(uint16_t row) const {
    return m_list && row < m_rowCount ? m_list[row].letter : kNoLetterRow;
}

// Spreads the five buttons along the button row with equal gaps. The free width is divided by 7
// but only five gaps are used, one before each button, so two gaps' worth stays free at the right:
// a width of 280 with 210 of buttons gives gaps of 10 and leaves 20 at the end.
void CInfoMenu::OnMoved() {
    UpdateColumns();
    Point3 position = GetRowPos();
    int32_t widths = 0;
    for (const CViperButton& button : m_buttons)
        widths += button.GetWidth();
    const int32_t gap = (m_size.x - widths) / 7;
    int32_t x = position.x;
    for (CViperButton& button : m_buttons) {
        x += gap;
        button.SetPosition(x, position.y, position.z);
        x += button.GetWidth();
    }
}

// ---- the list ----

std::unique_ptr<LetterListEntry[]> CInfoMenu::BuildLetterList() {
    // The count is set here while the array is returned, so the caller has to install the array at
    // once; until then m_rowCount does not describe m_list. Clearing it first makes both early
    // returns leave an empty list.
    m_rowCount = 0;
    const CTrader* trader = LocalTrader();
    if (!trader)
        return nullptr;
    // The store is only read: old letters go through the expiry commands the menu posts, so
    // that every machine's store and letter indexes stay the same.
    if (m_letterClass > 3)
        m_letterClass = 3;
    // Counts the letters of all classes, an upper bound for the rows of one class. The array may
    // be larger than needed, but the chain has to be walked only twice and no row can fall outside
    // it.
    uint32_t letters = 0;
    for (uint16_t index : g_Letters.Chain(trader->m_firstLetter)) {
        static_cast<void>(index);
        ++letters;
    }
    if (letters == 0)
        return nullptr;
    // The extra entry is the end row; the entries start with their default letter index 0xFFFF, so
    // whatever follows the last filled row already ends the list. A trader whose letters are all
    // of other classes gets an array with no rows, not null.
    auto list = std::make_unique<LetterListEntry[]>(letters + 1);
    uint16_t rows = 0;
    for (uint16_t index : g_Letters.Chain(trader->m_firstLetter)) {
        const CMessage& letter = g_Letters.m_records[index];
        if (LetterClass(letter.m_kind) != m_letterClass)
            continue;
        LetterListEntry& row = list[rows++];
        row.letter = index;
        row.kind = letter.m_kind;
        row.town = letter.m_subKind;
        // The unread flag shares the month field, so the month is masked before it is printed
        // below. Months count from 0: a stored month 4, day 7 and year 1850 become "05-07-1850".
        row.unread = (letter.m_month & kLetterUnread) ? 1 : 0;
        // Ten characters and two NULs; a damaged date is cut at ten.
        char date[32];
        std::snprintf(date, sizeof date, "%02u-%02u-%04u", (letter.m_month & kLetterMonthMask) + 1u,
                      unsigned{letter.m_day}, unsigned{letter.m_year});
        std::memcpy(row.date, date, std::min<size_t>(std::strlen(date), sizeof row.date - 2));
    }
    m_rowCount = rows;
    return list;
}

// Rebuilds the rows and carries the selection over by letter index, since a letter's row number
// changes when letters arrive or leave.
void CInfoMenu::SelectClass(uint16_t letterClass, bool keepSelection) {
    m_letterClass = letterClass;
    // Both old values must be read before BuildLetterList, which overwrites m_rowCount.
    const uint16_t oldRows = m_rowCount;
    const uint16_t oldLetter =
        m_list && m_selectedRow < oldRows ? m_list[m_selectedRow].letter : kNoLetterRow;
    std::unique_ptr<LetterListEntry[]> list = BuildLetterList();
    if (!list) {
        m_list.reset();
        m_rowCount = 0;
        // No row is left for the old selection to point at.
        m_selectedRow = kNoLetterRow;
    } else {
        uint16_t found = kNoLetterRow;
        if (keepSelection && oldLetter != kNoLetterRow)
            for (uint16_t row = 0; row < m_rowCount; ++row)
                if (list[row].letter == oldLetter) {
                    found = row;
                    break;
                }
        // The shown letter has no row any more, or the caller did not want to keep it, so its
        // parchment goes too. A letter that was found keeps its parchment open.
        if (found == kNoLetterRow)
            CloseParchment();
        m_selectedRow = found;
        m_list = std::move(list);
        // Needs the new row count, and takes the list back to its top even when the selection was
        // kept.
        ResetScroll();
    }
    InvalidateArea();
    m_refreshList = 0;
}

// Starts the scroll list afresh for m_rowCount rows. m_firstRow is read back at the end because
// Draw and OnMouse work from that copy, not from the helper.
void CInfoMenu::ResetScroll() {
    CKVScrollbar& bar = m_scroll.GetScrollbar();
    bar.SetScrollPosition(0);
    static_cast<void>(bar.GetScrollPosition(nullptr));
    // From a hidden bar and no rows, so that the bar shows exactly when the rows need it.
    bar.SetVisible(false);
    m_scroll.Reset();
    m_scroll.SetRowCount(m_rowCount);
    if (m_menuState != kMenuOpen)
        bar.SetVisible(false);
    m_scroll.UpdateRows();
    m_firstRow = static_cast<uint16_t>(m_scroll.GetFirstRow());
}

// The chain runs from the newest letter to the oldest, so the first unread hit is the one wanted.
// Its class becomes the listed class before the list is built; with no unread letter the class
// stays as it was and nothing is selected.
void CInfoMenu::SelectNewestUnread() {
    uint16_t newest = kNoLetterRow;
    if (const CTrader* trader = LocalTrader())
        for (uint16_t index : g_Letters.Chain(trader->m_firstLetter)) {
            const CMessage& letter = g_Letters.m_records[index];
            const int letterClass = LetterClass(letter.m_kind);
            if ((letter.m_month & kLetterUnread) && letterClass >= 1 && letterClass <= 3) {
                m_letterClass = static_cast<uint16_t>(letterClass);
                newest = index;
                break;
            }
        }
    m_list = BuildLetterList();
    m_selectedRow = kNoLetterRow;
    // The letter is looked up again among the rows, because its place in the chain is not its row:
    // letters of other classes are left out of the list.
    for (uint16_t row = 0; newest != kNoLetterRow && row < m_rowCount; ++row)
        if (m_list[row].letter == newest && m_list[row].unread == 1) {
            m_selectedRow = row;
            break;
        }
    if (m_selectedRow == kNoLetterRow)
        return;
    // Composing also marks the row as read, so it has to come after the search above, which
    // accepts unread rows alone.
    ComposeLetter();
    InvalidateArea();
    if (m_menuState != kMenuOpen)
        return;
    // The selected row is scrolled to the top of the list, or as far as the list goes.
    m_scroll.SetRowCount(m_rowCount);
    CKVScrollbar& bar = m_scroll.GetScrollbar();
    // Positions past the last full page are cut off. With 16 pixel lines, a content of 320 and a
    // page of 160, row 12 asks for 192 but gets 160, and the list then begins at row 10.
    const int32_t last = std::max(0, bar.GetContentSize() - bar.GetPageSize());
    bar.SetScrollPosition(std::min(int32_t{m_selectedRow} * m_lineHeight, last));
    static_cast<void>(m_scroll.Update());
    m_scroll.UpdateRows();
    m_firstRow = static_cast<uint16_t>(m_scroll.GetFirstRow());
}

// Drops the old list first, so that no row of an earlier class survives the switch. Class 2 is
// what the menu shows when there is no unread letter.
void CInfoMenu::ShowLetters() {
    m_list.reset();
    m_rowCount = 0;
    m_letterClass = 2;
    if (GetActive() != this || m_menuState == kMenuClosed)
        SwitchTo(this, 0);
    // Has Tick build the list once more as soon as the menu is fully open.
    m_refreshList = 1;
    // The answer letter and the delete button are reset before the selection, because
    // ComposeLetter sets both for the letter it shows.
    m_answerLetter = -1;
    m_buttons[kInfoDeleteBtn].SetEnabled(false);
    SelectNewestUnread();
    Views().gameScreen->RemoveLetterNotice();
}

// ---- the frame ----

bool CInfoMenu::LettersChanged() const {
    // Compares the store with the rows without changing either: first the newest letter against
    // row 0, which shows an arrival, then each row against the store, which shows a letter that
    // has gone.
    const CTrader* trader = LocalTrader();
    if (!trader)
        return m_list != nullptr;
    uint16_t newest = kNoLetterRow;
    // One flag for each index of the store, so that the row check below need not walk the chain
    // again for every row.
    std::vector<bool> listed(g_Letters.GetCount(), false);
    for (uint16_t index : g_Letters.Chain(trader->m_firstLetter))
        if (LetterClass(g_Letters.m_records[index].m_kind) == m_letterClass) {
            if (newest == kNoLetterRow)
                newest = index;
            listed[index] = true;
        }
    if (!m_list)
        return newest != kNoLetterRow;
    // With no letter of the class left, row 0 must be the end row, whose 0xFFFF lies outside the
    // store; a real index there means that the list is out of date.
    if (newest != kNoLetterRow ? newest != m_list[0].letter : m_list[0].letter < g_Letters.GetCount())
        return true;
    // A row whose letter has left the store (expired) would otherwise stay, and the store may
    // give its index to the next letter, which Delete would then remove.
    for (uint16_t row = 0; row < m_rowCount; ++row) {
        const uint16_t letter = m_list[row].letter;
        // The kind is compared as well, because an index may have been given to another letter of
        // the same class.
        if (letter >= listed.size() || !listed[letter] ||
            g_Letters.m_records[letter].m_kind != m_list[row].kind)
            return true;
    }
    return false;
}

// Takes the row out of the list at once, while the letter itself is removed from the store by the
// posted command.
void CInfoMenu::DeleteSelected() {
    CloseParchment();
    m_buttons[kInfoDeleteBtn].SetEnabled(false);
    if (m_list && m_selectedRow < m_rowCount) {
        // The command has to be built before the rows move, as it reads the letter index from the
        // selected row. With 5 rows and row 2 selected, 5 - 2 = 3 entries then move: rows 3 and 4
        // and the end row.
        Post(GameCommand(CMD_DELETE_LETTER, LocalPlayer(), m_list[m_selectedRow].letter));
        // The following rows and the end row move up one place.
        std::memmove(&m_list[m_selectedRow], &m_list[m_selectedRow + 1],
                     sizeof(LetterListEntry) * (m_rowCount - m_selectedRow));
        --m_rowCount;
        ResetScroll();
        m_firstRow = 0;
    }
    m_selectedRow = kNoLetterRow;
    InvalidateArea();
}

// Runs the menu's logic in a fixed order: selection and parchment, expiry command, one input or
// refresh, then the answer.
void CInfoMenu::Tick() {
    CMenuBase::Tick();
    CViperButton& deleteButton = m_buttons[kInfoDeleteBtn];
    if (m_selectedRow < m_rowCount) {
        // A selection lasts as long as its parchment. When the player closes the parchment, the
        // row is deselected and Delete has nothing left to act on.
        if (!ParchmentVisible()) {
            m_selectedRow = kNoLetterRow;
            InvalidateArea();
            if (deleteButton.IsEnabled())
                deleteButton.SetEnabled(false);
        } else if (g_World.GetTick() >= m_recomposeTick) {
            ComposeLetter();
        }
    } else if (deleteButton.IsEnabled()) {
        deleteButton.SetEnabled(false);
    }

    // The low byte of the tick is enough to notice a change, so the expiry command is posted at
    // most once for each new tick value, however often this method runs in between.
    const uint32_t tickByte = g_World.GetTick() & 0xFFu;
    if (m_lastTickByte != tickByte && m_menuState != kMenuClosed) {
        Post(GameCommand(CMD_EXPIRE_LETTERS, LocalPlayer(), 0));
        m_lastTickByte = tickByte;
    }

    // At most one branch acts in a pass. The rebuild comes last, so a click or a scroll movement
    // is handled first and a changed list waits for a later pass.
    if (m_buttons[kInfoOfficialBtn].WasClicked()) {
        SelectClass(1, false);
    } else if (m_buttons[kInfoPersonalBtn].WasClicked()) {
        SelectClass(2, false);
    } else if (m_buttons[kInfoTradeBtn].WasClicked()) {
        SelectClass(3, false);
    } else if (m_buttons[kInfoSettingsBtn].WasClicked()) {
        CloseParchment();
        if (!m_settingsDialog.IsOpen())
            m_settingsDialog.Open();
    } else if (ConsumeKeyState(kvplat::VK_DELETE) || deleteButton.WasClicked()) {
        DeleteSelected();
    } else if (m_scroll.Update()) {
        InvalidateArea();
        m_hoverRow = kNoLetterRow;
        m_firstRow = static_cast<uint16_t>(m_scroll.GetFirstRow());
    } else if (m_menuState == kMenuOpen && (m_refreshList != 0 || LettersChanged())) {
        SelectClass(m_letterClass, true);
    }

    // The answer of the letter's parchment once it has closed.
    if (m_answerLetter == -1 || CParchmentBase::IsAnyOpen())
        return;
    // Results below kParchmentFirstAnswer turn negative and mean that no answer was chosen; that
    // value itself is answer 0 and the next one answer 1.
    const int32_t answer = (g_DialogParchment ? g_DialogParchment->GetResult() : 0) - kParchmentFirstAnswer;
    if (answer >= 0)
        g_Letters.AnswerLetter(static_cast<uint16_t>(m_answerLetter), static_cast<uint32_t>(answer));
    // Cleared with or without an answer, so that one closed parchment is evaluated once.
    m_answerLetter = -1;
}

// Turns the pointer into a row and redraws only when the hovered or selected row changes.
void CInfoMenu::OnMouse(const Point3& point, int32_t code) {
    CMenuBase::OnMouse(point, code);
    if (m_menuState != kMenuOpen || m_lineHeight == 0)
        return;
    const int32_t y = point.y - (m_position.y + ListTop());
    uint16_t hover = kNoLetterRow;
    if (point.x >= m_position.x + m_dateColumn + 10 && point.x <= m_position.x + m_townColumnRight - 10 &&
        y >= 0 && y < m_size.y) {
        // With first row 3, 16 pixel lines and a pointer 40 pixels below the list top, this is 3 +
        // 2 = row 5.
        const int32_t row = m_firstRow + y / m_lineHeight;
        // Only rows of the list: below the last row lies nothing to pick.
        if (row < m_rowCount)
            hover = static_cast<uint16_t>(row);
    }
    // Releasing the button on the row that is already selected does nothing, so its parchment is
    // not composed again.
    const bool select = hover != kNoLetterRow && code == kMouseLeftReleased && hover != m_selectedRow;
    if (hover == m_hoverRow && !select)
        return;
    m_hoverRow = hover;
    InvalidateArea();
    if (select) {
        m_selectedRow = hover;
        ComposeLetter();
    }
}

void CInfoMenu::Draw(intptr_t target, Point3 origin) {
    DodRect area{};
    if (!VisibleAreaAt(*this, origin, &area))
        return;
    CMenuBase::Draw(target, origin);
    if (m_menuState != kMenuOpen)
        return;
    const int32_t x0 = origin.x + m_position.x;
    const int32_t y0 = origin.y + m_position.y;
    // The render target, source and colour are shared drawing state; they are kept here and put
    // back at the end, so there must be no return in between.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(0);
    const uint32_t oldColour = dod_GetConstantColor();

    const int32_t titleY = y0 + TitleTop();
    const int32_t middle = x0 + m_size.x / 2;
    if (m_letterClass < 4) {
        const CSGLFont& font = FontOrFirst(kTitleFont);
        const char* name = LetterClassName(m_letterClass);
        // The name is drawn twice, first in the light shade one pixel down and to the right, then
        // in black over it.
        dod_SetConstantColor(kTitleShade);
        font.DrawText(target, middle + 1, titleY + 1, name, 3);
        dod_SetConstantColor(kBlack);
        font.DrawText(target, middle, titleY, name, 3);
    }

    const CSGLFont& general = FontOrFirst(m_generalFont);
    const CSGLFont& unread = FontOrFirst(m_unreadFont);
    const int32_t listTop = y0 + ListTop();
    const int32_t listBottom = listTop + m_visibleRows * m_lineHeight;
    // The first row starts above the list top by the part already scrolled away, so that the list
    // moves by pixels and not by whole rows.
    int32_t y = listTop - m_scroll.GetRemainder();
    for (uint16_t row = m_firstRow; m_list && row < m_rowCount && y < listBottom; ++row, y += m_lineHeight) {
        const LetterListEntry& entry = m_list[row];
        // A kind outside the known range has no title to look up. The row stays blank, its line is
        // still counted by the loop, and Tick rebuilds the list.
        if (entry.kind >= kLetterKindCount) {
            m_refreshList = 1;
            continue;
        }
        if (row == m_selectedRow) {
            // The fill is cut to the list area: a 16 pixel row scrolled by 6 is filled from the
            // list top for 10 pixels.
            const int32_t top = std::max(y, listTop);
            const int32_t bottom = std::min(y + m_lineHeight, listBottom);
            if (bottom > top) {
                dod_SetRenderDest(target);
                dod_SetConstantColor(kSelectedFill);
                dod_FillSolidRect(x0 + m_dateColumn - 1, top, m_townColumnRight - m_dateColumn + 2,
                                  bottom - top);
            }
        }
        // Hovering takes precedence over the read state, so an unread row under the pointer
        // differs from a read one by its title font alone.
        const uint32_t colour = row == m_hoverRow ? kHoverText : entry.unread ? kBlack : kReadText;
        dod_SetConstantColor(colour);
        general.DrawText(target, x0 + m_townColumnRight, y, GetTownName(entry.town), 2);
        general.DrawText(target, x0 + m_dateColumn, y, entry.date, 1);
        const std::string title = RowTitle(entry);
        (entry.unread ? unread : general).DrawText(target, x0 + m_titleColumn, y, title.c_str(), 1);
    }

    // Drawn after the rows, so that the shadow lies over them. The colour is set to full white
    // first, because the last row's text colour is still in force.
    TexRect shadow{};
    CMemoryTexture* image = s_textures[kShadowTexture].GetImage();
    if (m_shadow && image && s_textures[kShadowTexture].GetRect(0, &shadow)) {
        dod_SetRenderDest(target);
        dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
        dod_SetConstantColor(0xFFFFFFFFu);
        dod_DrawBitmapRect(0, 0, x0, y0, shadow.width, shadow.height);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

void CInfoMenu::RenderToTexture() {
    CMenuBase::RenderToTexture();
    CMemoryTexture* slide = GetSlideTexture();
    if (!slide)
        return;
    // The bar has screen coordinates, while the slide texture begins at the menu's own corner.
    // Shifting by the negated position makes up for it: with the menu at x 800, a bar at 1066
    // lands at 266. The clipping mode is put back afterwards.
    const int32_t oldMode = dod_Set2dClippingMode(0);
    m_scroll.GetScrollbar().DrawWithButtons(reinterpret_cast<intptr_t>(slide),
                                            {-m_position.x, -m_position.y, -m_position.z});
    dod_Set2dClippingMode(oldMode);
}

// ---- opening and closing ----

void CInfoMenu::BeginOpen() {
    // The tick byte is stored along with this first expiry command, so that Tick does not post
    // another for the same tick.
    Post(GameCommand(CMD_EXPIRE_LETTERS, LocalPlayer(), 1));
    m_lastTickByte = g_World.GetTick() & 0xFFu;
    // The size is known now (the set-up sizes the menus after loading them).
    OnMoved();
    if (!m_buttonsAdded) {
        if (CScreen* top = g_ScreenList.GetTopScreen())
            for (int32_t i = kInfoButtonCount - 1; i >= 0; --i)
                top->AddChild(&m_buttons[i]);
        m_buttonsAdded = true;
    }
    // The bar covers exactly the visible rows, so OnMoved must have computed line height and row
    // count before this.
    CKVScrollbar& bar = m_scroll.GetScrollbar();
    const int32_t top = m_position.y + ListTop();
    bar.Setup(
        {m_position.x + m_scrollbarX, top, m_position.x + m_scrollbarX, top + m_visibleRows * m_lineHeight},
        0, m_lineHeight, nullptr);
    bar.SetVisible(false);
    // Delete stays disabled until ComposeLetter shows a letter.
    for (int32_t i = 0; i < kInfoButtonCount; ++i)
        m_buttons[i].SetEnabled(i != kInfoDeleteBtn);
    m_scroll.Reset();
    m_scroll.SetRowCount(m_rowCount);
    m_firstRow = 0;
    m_hoverRow = kNoLetterRow;
    CMenuBase::BeginOpen();
    bar.SetVisible(false);
}

void CInfoMenu::OnOpenFinished() {
    m_scroll.SetRowCount(m_rowCount);
    m_firstRow = 0;
    m_hoverRow = kNoLetterRow;
}

// Closes what the menu has opened. Clearing the answer letter drops an answer that Tick has not
// picked up yet.
void CInfoMenu::BeginClose() {
    CMenuBase::BeginClose();
    CloseParchment();
    m_settingsDialog.Close();
    m_scroll.GetScrollbar().SetVisible(false);
    m_firstRow = 0;
    m_answerLetter = -1;
}

void CInfoMenu::OnCloseFinished() {
    m_firstRow = 0;
    m_scroll.GetScrollbar().SetVisible(false);
    m_scroll.GetScrollbar().RemoveFromScreen();
    // The list is kept when this menu is still the active one, and the buttons and the picture
    // when it is the pending one. Both questions are settled before the base class finishes the
    // close.
    if (GetActive() != this) {
        m_list.reset();
        m_rowCount = 0;
        m_selectedRow = kNoLetterRow;
    }
    if (GetPending() != this) {
        if (m_buttonsAdded)
            if (CScreen* top = g_ScreenList.GetTopScreen())
                for (CViperButton& button : m_buttons)
                    top->RemoveChild(&button);
        m_buttonsAdded = false;
        FreeLocationPicture();
    }
    CMenuBase::OnCloseFinished();
}

void CInfoMenu::FreeLocationPicture() {
    if (!m_locationPicture)
        return;
    // The text code is forgotten before the texture is freed, so that no text can still refer to
    // it. The null pointer afterwards makes a second call do nothing.
    ForgetTextPicture(m_locationPicture);
    dod_FreeMemoryTexture(m_locationPicture);
    m_locationPicture = nullptr;
}

// Does the clean-up of a close by itself, so it also works while the menu is open. The object is
// used again by the next game, hence the reset of rows, selection and refresh flag.
void CInfoMenu::Unload() {
    if (m_buttonsAdded)
        if (CScreen* top = g_ScreenList.GetTopScreen())
            for (CViperButton& button : m_buttons)
                top->RemoveChild(&button);
    m_buttonsAdded = false;
    for (CViperButton& button : m_buttons)
        button.Reset();
    m_scroll.GetScrollbar().RemoveFromScreen();
    m_scroll.Reset();
    m_list.reset();
    m_rowCount = 0;
    m_selectedRow = m_hoverRow = kNoLetterRow;
    m_firstRow = 0;
    m_answerLetter = -1;
    m_refreshList = 1;
    m_settingsDialog.Unload();
    CMenuBase::Reset();
    FreeLocationPicture();
}
