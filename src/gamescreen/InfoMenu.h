#pragma once
// The info side menu: the local player's letters of one class (official letters, personal
// letters, trade information), newest first, with date, title and place of writing. A click
// shows the letter in the message parchment, where letters that ask for a decision offer answer
// buttons. The menu deletes letters (button or the Delete key), keeps its list current while
// letters arrive and expire, and opens the letter settings dialog. The chronicle of world events
// is composed into the same parchment on the game screen's request. One static object that
// every game loads again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/MenuBase.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/ViperButton.h"
#include "dialogs/LetterSettingsDialog.h"

class CMemoryTexture;
class CMessage;
struct ParchmentParams;

// One row of the letter list, 20 bytes; the list ends with a row whose letter index is 0xFFFF.
struct LetterListEntry {
    uint16_t letter = 0xFFFF;  // index in the letter store
    uint16_t kind = 0;
    uint16_t town = 0;    // town of writing (the letter's sub-kind)
    uint16_t unread = 0;  // 1 unread, 0 read
    // "MM-DD-YYYY" and two NULs.
    char date[12] = {};
};
static_assert(sizeof(LetterListEntry) == 20);

constexpr uint16_t kNoLetterRow = 0xFFFF;
constexpr uint32_t kNeverRecompose = 0xFFFFFFFFu;

// The five buttons, in their order.
enum InfoMenuButton : int32_t {
    kInfoOfficialBtn = 0,
    kInfoPersonalBtn = 1,
    kInfoTradeBtn = 2,
    kInfoSettingsBtn = 3,
    kInfoDeleteBtn = 4,
    kInfoButtonCount = 5,
};

class CInfoMenu : public CMenuBase {
public:
    CInfoMenu();
    ~CInfoMenu() override;
    CInfoMenu(const CInfoMenu&) = delete;
    CInfoMenu& operator=(const CInfoMenu&) = delete;

    // ---- a7-menu ----
    // Section "SIDEMENU_INFOS" of the file (the section number is not used): the buttons, the
    // scroll bar, the fonts, the letter settings dialog and the list's columns. True.
    bool LoadFromIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;
    void Tick() override;
    void RenderToTexture() override;
    void BeginClose() override;
    void BeginOpen() override;
    void OnCloseFinished() override;
    void OnOpenFinished() override;
    void OnMoved() override;
    // F7 and the letters button: opens the menu on the class of the newest unread letter.
    virtual void ShowLetters();
    // Game screen teardown: buttons, scroll list, list, settings dialog, menu part, picture.
    void Unload();

    // The rows of the local player's letters of letterClass, newest first, with the end row;
    // null (and rowCount 0) without letters or for an invalid player. The store is only read.
    std::unique_ptr<LetterListEntry[]> BuildLetterList();
    // Lists the class; keepSelection keeps the shown letter selected at its new row.
    void SelectClass(uint16_t letterClass, bool keepSelection);
    // Selects and shows the newest unread letter of the classes 1..3 and scrolls to it.
    void SelectNewestUnread();
    // Frees the location letter's picture (and forgets its text id).
    void FreeLocationPicture();
    // The letter index of a row; 0xFFFF for none.
    uint16_t RowLetter(uint16_t row) const;
    // The list area's top from the menu's top: below the title line.
    int32_t ListTop() const;
    CViperButton& GetButton(int32_t index) { return m_buttons[index]; }
    CScrollListHelper& GetScroll() { return m_scroll; }
    CLetterSettingsDialog& GetLetterSettings() { return m_settingsDialog; }

    std::unique_ptr<LetterListEntry[]> m_list;
    int32_t m_answerLetter = -1;
    uint32_t m_lastTickByte = 0;
    uint32_t m_recomposeTick = kNeverRecompose;
    uint32_t m_refreshList = 1;
    CMemoryTexture* m_locationPicture = nullptr;
    uint16_t m_dateColumn = 0;
    uint16_t m_titleColumn = 0;
    uint16_t m_townColumnRight = 0;
    uint16_t m_lineHeight = 0;
    uint16_t m_generalFont = 1;
    uint16_t m_unreadFont = 0;
    uint16_t m_visibleRows = 0;
    uint16_t m_scrollbarX = 0;
    uint16_t m_rowCount = 0;
    uint16_t m_firstRow = 0;
    uint16_t m_hoverRow = kNoLetterRow;
    uint16_t m_selectedRow = kNoLetterRow;
    uint16_t m_letterClass = 2;
    bool m_buttonsAdded = false;
    // The shared shadow's first frame: y offset and height (the list starts below it).
    int32_t m_shadowY = 0;
    int32_t m_shadowHeight = 0;

    // Columns, line height and visible rows from the fonts, the menu's size and the shadow.
    void UpdateColumns();
    // The title line's top from the menu's top.
    int32_t TitleTop() const;
    // The scroll list on the current rows at position 0.
    void ResetScroll();
    // Whether the store's letters of the listed class differ from the list.
    bool LettersChanged() const;
    // The delete button and the Delete key.
    void DeleteSelected();
    // --- end of a7-menu ---

    // --- a7-texts ---
    // Composes the selected row's letter and shows it in the message parchment; marks it read.
    void ComposeLetter();
    // Composes the chronicle and shows it framed in the message parchment.
    void ComposeChronicle();
    // The text of a letter and the parchment's parameters (captions owned by *captions); false
    // when its kind composes nothing. Reads the letter and the world, changes nothing.
    bool ComposeLetterText(uint16_t letterIndex, const LetterListEntry& row, std::string* text,
                           ParchmentParams* params, std::vector<std::string>* captions);
    // The chronicle's text; false when the chronicle is empty.
    bool ComposeChronicleText(std::string* text);
    // --- end of a7-texts ---

private:
    CViperButton m_buttons[kInfoButtonCount];
    CScrollListHelper m_scroll;
    CLetterSettingsDialog m_settingsDialog;
};

extern CInfoMenu g_InfoMenu;
