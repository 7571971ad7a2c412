/*
 * Runs a pick-one list screen: a scrolling list of entries on a background, with the picture and
 * description of the selected entry and a back and a start button. LoadWidgets must come first,
 * because it measures the fonts whose heights every later row calculation divides by. OnMouse only
 * stores the pointer and the last event; UpdateList then turns them into hover, selection, start
 * or back, and DrawList paints the result. A negative m_textHeight is the signal between them:
 * whoever changes the selection or the entries sets it, and the next DrawList measures the
 * description again.
 */
#include "shell/MissionScreen.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "platform/WindowMessages.h"
#include "shell/CreditsScreen.h"

#include <algorithm>

namespace {
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr int32_t kParchmentTextures = 16000;
constexpr int32_t kScrollbarSection = 1;
constexpr int32_t kBackgroundSection = 47;
constexpr int32_t kTextButtonSection = 4;
constexpr Point3 kStartPos{612, 526, 0};
constexpr Point3 kBackPos{452, 526, 0};
constexpr int32_t kListFont = 4;
constexpr int32_t kTextFont = 2;
constexpr int32_t kHeadingFont = 5;
// The list bounds serve both the hit test in UpdateList and the drawing in DrawList, so picture
// and mouse stay aligned when they are changed here.
constexpr int32_t kListLeft = 394;
constexpr int32_t kListRight = 720;
constexpr int32_t kListTop = 158;
constexpr int32_t kListHeight = 230;
constexpr int32_t kTextLeft = 47;
constexpr int32_t kTextRight = 720;
constexpr int32_t kTextTop = 394;
constexpr int32_t kTextHeight = 100;
constexpr int32_t kTextBarAbove = 200;
constexpr int32_t kScrollbarX = 724;
constexpr int32_t kPictureLeft = 41;
constexpr int32_t kPictureTop = 123;
constexpr uint32_t kDoublePressMs = 500;
constexpr uint32_t kSelectedColour = 0xFFD34000u;
constexpr uint32_t kHoverColour = 0xFFF16800u;
constexpr uint32_t kClosedColour = 0xFF808080u;
constexpr uint32_t kTextColour = 0xFFDDDDDDu;

// Declared ahead because SetupBar ends by calling it.
void HideBar(CScrollListHelper& scroller);

// The bar spans whole rows only: top 158 with 11 rows of 20 pixels ends at 378. It starts hidden
// and with no rows until there is content to scroll.
void SetupBar(CScrollListHelper& scroller, int32_t top, int32_t rows, int32_t rowHeight, CScreen* screen) {
    CKVScrollbar& bar = scroller.GetScrollbar();
    bar.LoadFromIni(kParchmentIni, kScrollbarSection);
    bar.Setup({kScrollbarX, top, kScrollbarX, top + rows * rowHeight}, 0, rowHeight, screen);
    HideBar(scroller);
}

// The bar hidden, the rows back to none.
void HideBar(CScrollListHelper& scroller) {
    scroller.GetScrollbar().SetVisible(false);
    scroller.Reset();
    scroller.SetRowCount(0);
}

// A new selection or hover changes areas far apart (list, picture, text), so the whole screen is
// marked dirty instead of single rectangles.
void RedrawAll(CScreen* screen) {
    g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
    screen->Invalidate();
}
}  // namespace

CQuestListScreen::CQuestListScreen(const char* className) : CScreen(className) {}

CQuestListScreen::~CQuestListScreen() = default;

// The result is that of the base class load alone. The screen is read under index but carries
// screenId afterwards.
bool CQuestListScreen::LoadWidgets(const char* file, int32_t index, int32_t screenId,
                                   const char* startCaption) {
    const bool loaded = CScreen::LoadFromIni(file, index);
    SetIniIndex(screenId);
    g_TextureRegistry.LoadList(kParchmentIni, kParchmentTextures);
    m_background.LoadFromIni(file, kBackgroundSection);

    m_startButton.LoadFromIni(file, kTextButtonSection);
    m_startButton.SetTextColours(kFrontEndCaption, kFrontEndCaptionHot, kClosedColour);
    m_startButton.SetStateSound(kStatePressed, kFrontEndClickSound);
    // Copied after the colours and the click sound are set, so the back button gets them too;
    // caption and position differ and follow the copy.
    m_startButton.CopyTo(&m_backButton);
    m_startButton.SetText(startCaption);
    m_startButton.SetPosition(kStartPos.x, kStartPos.y, 0);
    m_backButton.SetText("Back");
    m_backButton.SetPosition(kBackPos.x, kBackPos.y, 0);
    // The check keeps a repeated load from adding the same button twice.
    for (CTextButton* button : {&m_backButton, &m_startButton})
        if (FindChild(button) < 0)
            AddChild(button);

    // At least 1, since both heights are used as divisors.
    m_rowHeight = std::max(FontOrFirst(kListFont).GetHeight(), 1);
    m_lineHeight = std::max(FontOrFirst(kTextFont).GetHeight(), 1);
    SetupBar(m_listScroller, kListTop, VisibleRows(), m_rowHeight, this);
    SetupBar(m_textScroller, kTextTop, kTextHeight / m_lineHeight, m_lineHeight, this);
    return loaded;
}

// Rounds down, so a partly fitting row is neither drawn nor clickable: 230 / 20 gives 11 rows.
int32_t CQuestListScreen::VisibleRows() const { return kListHeight / m_rowHeight; }

// A point inside the entry's row, at half its height, which moves with the scroll position. With
// rows of 20 and first row 3, entry 5 gives y = 158 + 2 * 20 + 10 = 208. An entry scrolled out of
// view gives a point outside the list.
Point3 CQuestListScreen::RowPoint(int32_t entry) const {
    return {kListLeft + 10, kListTop + (entry - m_listScroller.GetFirstRow()) * m_rowHeight + m_rowHeight / 2,
            0};
}

// The old picture is cleared first, so an id of 0 or less or a failed lookup leaves the record
// without one. The record keeps a plain pointer to the registry's texture, not a copy. Right and
// bottom are exclusive: a width of 300 gives 41 to 341.
void CQuestListScreen::SetPicture(QuestRecord& record, int32_t textureId) {
    record.hasPicture = false;
    record.picture = nullptr;
    TexRect rect;
    CMemoryTexture* image = nullptr;
    if (textureId <= 0 || !g_TextureRegistry.GetSubTexture(textureId, 0, &image, &rect) || !image)
        return;
    record.picture = image;
    record.left = kPictureLeft;
    record.top = kPictureTop;
    record.right = kPictureLeft + rect.width;
    record.bottom = kPictureTop + rect.height;
    record.hasPicture = true;
}

// Turns the two characters backslash and n into one line feed. Any other backslash, including one
// at the very end, is kept as it is.
std::string CQuestListScreen::WithLineBreaks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// For use after m_entries has changed: the row count is taken from its present size. The selection
// is left alone.
void CQuestListScreen::ResetScrollers() {
    HideBar(m_listScroller);
    m_listScroller.SetRowCount(int32_t(m_entries.size()));
    HideBar(m_textScroller);
    m_textHeight = -1;
    m_hovered = -1;
}

// Leaves m_selected as it was; its readers check it against the entry count before indexing.
void CQuestListScreen::ResetList() {
    CScreen::Reset();
    m_listScroller.Reset();
    m_textScroller.Reset();
    m_entries.clear();
    m_openCount = 0;
    m_hovered = -1;
    m_textHeight = -1;
}

void CQuestListScreen::OnMouse(const Point3& point, int32_t code) {
    m_mouse = point;
    m_mouseEvent = code;
    const bool press = code == kMouseLeftReleased;
    // Presses are counted on button release. Releases at 1000 and 1400 ms make a double press, at
    // 1000 and 1600 they do not. m_hasLastPress keeps the very first release from being compared
    // with a time that was never set.
    m_doublePress = press && m_hasLastPress && g_FrameTime - m_lastPressTime <= kDoublePressMs;
    if (press) {
        m_lastPressTime = g_FrameTime;
        m_hasLastPress = true;
    }
}

// True means start the selected entry; leaving is reported through back, with false returned.
bool CQuestListScreen::UpdateList(bool* back) {
    *back = false;
    if (ConsumeKeyState(kvplat::VK_ESCAPE)) {
        KeyStateTable[kvplat::VK_ESCAPE] = 0;
        *back = true;
        return false;
    }
    if (m_listScroller.Update() || m_textScroller.Update())
        RedrawAll(this);

    const int32_t count = int32_t(m_entries.size());
    const bool inList = m_mouse.x >= kListLeft && m_mouse.x <= kListRight && m_mouse.y >= kListTop &&
                        m_mouse.y < kListTop + VisibleRows() * m_rowHeight;
    int32_t under = -1;
    if (inList) {
        // With rows of 20 and first row 3, a mouse y of 205 gives 3 + 47 / 20 = 5. Space below the
        // last entry counts as no row.
        under = m_listScroller.GetFirstRow() + (m_mouse.y - kListTop) / m_rowHeight;
        if (under >= count)
            under = -1;
    }
    bool start = false;
    if (m_mouseEvent == kMouseLeftReleased && under >= 0) {
        // The first click on an open entry selects it and a quick second one starts it. Entries
        // from m_openCount on are listed but cannot be selected by a click.
        if (under != m_selected && under < m_openCount) {
            m_selected = under;
            m_textHeight = -1;
            HideBar(m_textScroller);
            RedrawAll(this);
        } else if (under == m_selected && m_doublePress) {
            start = true;
        }
        m_doublePress = false;
    }
    // The event is used up so that one click acts once. The position is kept, so the hover also
    // follows when the list scrolls under a still mouse.
    m_mouseEvent = 0;
    if (under != m_hovered) {
        m_hovered = under;
        RedrawAll(this);
    }
    // Setting the button back to neutral ends the click. Back is tested first and wins over a
    // start from the same frame.
    if (m_backButton.WasClicked()) {
        m_backButton.SetState(kStateNeutral);
        *back = true;
        return false;
    }
    if (m_startButton.WasClicked()) {
        m_startButton.SetState(kStateNeutral);
        start = true;
    }
    // Nothing to start in an empty list.
    return start && m_selected >= 0 && m_selected < count;
}

// Uses the same prefix and width as DrawList, so the lines break as they do on screen. Each line
// is its runs joined without their positions; with no valid selection the result is empty.
std::vector<std::string> CQuestListScreen::DescriptionLines() {
    std::vector<std::string> lines;
    if (m_selected < 0 || m_selected >= int32_t(m_entries.size()))
        return lines;
    const std::string text = "\\f2_" + m_entries[size_t(m_selected)].description;
    m_textBlock.Layout(text.c_str(), kTextRight - kTextLeft, 0);
    for (int32_t k = 0; k < m_textBlock.GetLineCount(); ++k) {
        std::string line;
        for (const TextRun& run : m_textBlock.GetLine(k).textRuns)
            line += run.text;
        lines.push_back(line);
    }
    m_textBlock.FreeLines();
    return lines;
}

// Returns before touching any render state when nothing lies in the clip area; otherwise the
// destination and colour are saved here and put back at the end.
void CQuestListScreen::DrawList(intptr_t target, Point3 origin, const char* heading, const char* label) {
    Point3 at;
    if (!PlaceInClip(origin, &at))
        return;
    m_background.Draw(target, at);
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kFrontEndCaption);
    DrawShadowedText(target, kHeadingFont, at.x + 757, at.y + 11, heading, kAlignRight);
    const CSGLFont& listFont = FontOrFirst(kListFont);
    listFont.DrawText(target, at.x + 562, at.y + 126, label, kAlignRight);

    const int32_t count = int32_t(m_entries.size());
    const bool hasSelection = m_selected >= 0 && m_selected < count;
    if (hasSelection) {
        const QuestRecord& record = m_entries[size_t(m_selected)];
        if (record.hasPicture && record.picture) {
            dod_SetConstantColor(0xFFFFFFFFu);
            const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(record.picture));
            dod_DrawBitmapRect(0, 0, at.x + record.left, at.y + record.top, record.right - record.left,
                               record.bottom - record.top);
            dod_SetRenderSource(oldSource);
        }
    }
    const int32_t first = m_listScroller.GetFirstRow();
    const int32_t last = std::min(count, first + VisibleRows());
    for (int32_t k = first; k < last; ++k) {
        const bool open = k < m_openCount;
        // Selection goes before hover, and a closed entry never shows the hover colour. With
        // m_openCount 3, entry 3 stays grey under the mouse.
        const uint32_t colour = k == m_selected          ? kSelectedColour
                                : open && k == m_hovered ? kHoverColour
                                : open                   ? kFrontEndCaption
                                                         : kClosedColour;
        dod_SetConstantColor(colour);
        listFont.DrawText(target, at.x + kListLeft, at.y + kListTop + (k - first) * m_rowHeight,
                          m_entries[size_t(k)].name.c_str(), kAlignLeft);
    }

    if (hasSelection) {
        const std::string text = "\\f2_" + m_entries[size_t(m_selected)].description;
        m_textBlock.Layout(text.c_str(), kTextRight - kTextLeft, 0);
        // The height is known only after the layout, so the text scroller gets its rows here, once
        // per selection, before its first row is read below.
        if (m_textHeight < 0) {
            m_textHeight = m_textBlock.GetTotalHeight();
            m_textScroller.SetRowCount(m_textHeight / m_lineHeight);
            m_textScroller.GetScrollbar().SetVisible(m_textHeight > kTextBarAbove);
        }
        dod_SetConstantColor(kTextColour);
        SetLibraryTextMode(1);
        const int32_t shownLines = kTextHeight / m_lineHeight;
        int32_t y = at.y + kTextTop;
        const int32_t firstLine = m_textScroller.GetFirstRow();
        for (int32_t k = firstLine; k < m_textBlock.GetLineCount() && k < firstLine + shownLines; ++k) {
            const TextLine& line = m_textBlock.GetLine(k);
            for (const TextRun& run : line.textRuns) {
                SetLibraryFont(FontOrFirst(int32_t(run.font)).GetHandle());
                dod_DrawText(at.x + kTextLeft + run.x, y, run.text.c_str());
            }
            // A line without a height of its own still moves down by one normal line.
            y += line.height > 0 ? line.height : m_lineHeight;
        }
        m_textBlock.FreeLines();
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
    // Comes last so that the background does not cover what the base class draws.
    CScreen::Draw(target, origin);
}
