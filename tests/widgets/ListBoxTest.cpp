// The list box's grid, selection, scrolling, mouse, keys and sorting, and the combo box built on
// it, on the graphics library started headless.
#include "WidgetFixture.h"

#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperComboBox.h"
#include "2DLib/ViperListBox.h"

#include <deque>
#include <string>
#include <vector>

namespace {

// Runs list boxes and combo boxes whose layout is written to a file before each test. Fill gives
// each row its own number as text, so Texts shows at a glance how inserting, removing or sorting
// has moved the rows. The list tests call OnMouse and OnKey directly, in the list's own
// coordinates. The combo tests reuse that set-up, put the combo on the screen, click at screen
// coordinates and read pixels after stepping frames.
constexpr const char* kFile = "./scripts/lists.ini";
// The pixel checks use colours without alpha: this is the 0xFF0000C0 of the face picture, and
// kText is the combo's TextColor 0xFFFFFF00.
constexpr uint32_t kFace = 0x0000C0;
constexpr uint32_t kText = 0xFFFF00;

// List 0: 200 x 100 with rows of 10 (a page of 10) and a 12-wide scroll bar; list 1 has rows of
// 0; list 2 is the combo's, 120 x 40 (a page of 4). The combo's face is 120 x 20 of blue, its
// button 16 x 16 without pictures.
std::string ListLayout() {
    // HLColor is the colour of the selected row and FGColor that of the others. ComboBox0 ties the
    // rest together by number: list 2, button 0 and background 0, whose one frame names texture
    // 400. ComboBox1 and ComboBox2 hold just a FontID outside the range 0 to 5.
    return "[ListBox0]\nSize = 200 100\nHeaderHeight = 10\nScroll = Yes\nScrollWidth = 12\nFGColor = "
           "0xFF101010\n"
           "HLColor = 0xFF20FF20\n"
           "[ListBox1]\nSize = 200 50\nHeaderHeight = 0\n"
           "[ListBox2]\nSize = 120 40\nHeaderHeight = 10\nScroll = true\nScrollWidth = 12\nHeaderFont = 0\n"
           "[TEXLIST1]\nCount = 1\nFiles = ./scripts/lists.ini\nIDs = 400\n"
           "[TEX400]\nTextureFile = pics/face.tga\nCount = 1\nOffsetNSize0 = 0 0 120 20\n"
           "[TIMER0]\nCount = 1\nTimes = 1000\n"
           "[ANIM0]\nCount = 1\nFrameCount0 = 1\nFrame0 = 400 0 0 0 0 120 20 0\nTimerCount = 1\n"
           "Timers = ./scripts/lists.ini\nTimerIDs = 0\n"
           "[Button0]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 16 16\n"
           "[ComboBox0]\nSize = 120 40\nPos = 300 200\nListID = 2\nListFile = ./scripts/lists.ini\nButtonID "
           "= 0\n"
           "BtnFile = ./scripts/lists.ini\nBackground = 0\nBackFile = \"./scripts/lists.ini\"\nFontID = 0\n"
           "TextColor = 0xFFFFFF00\n"
           "[ComboBox1]\nFontID = -4\n[ComboBox2]\nFontID = 9\n";
}

class ListBoxTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WritePicture("pics/face.tga", 120, 20, 0xFF0000C0u);
        // The order counts: the registry and the list both read this file, and the texture list
        // has to be loaded before the combo of the derived fixture asks for its background.
        WriteFile("scripts/lists.ini", ListLayout());
        ASSERT_TRUE(g_TextureRegistry.LoadList(kFile, 1));
        ASSERT_TRUE(m_list.LoadFromIni(kFile, 0));
    }
    // Rows of one column whose texts are the row numbers.
    void Fill(CViperListBox* list, int32_t rows) {
        // A test that wants several columns adds them before calling Fill; otherwise one column of
        // width -1 takes the full content width.
        if (list->GetColumnCount() == 0)
            list->AddColumn(nullptr, 0, -1);
        for (int32_t r = 0; r < rows; ++r) {
            m_values.emplace_back().SetText(std::to_string(r));
            // Appending in column 0 makes a new row and returns its index. A failed assertion here
            // leaves only Fill, and the calling test goes on.
            const int32_t row = list->AppendCell(0, &m_values.back(), -1, -1);
            ASSERT_EQ(row, list->GetRowCount() - 1);
        }
    }
    std::vector<std::string> Texts(const CViperListBox& list, int32_t column = 0) const {
        std::vector<std::string> texts;
        for (int32_t r = 0; r < list.GetRowCount(); ++r) {
            const CCellValue* value = list.GetCellValue(r, column);
            // A missing cell becomes "-", which keeps it apart from a cell with an empty text.
            texts.push_back(value ? value->GetText() : "-");
        }
        return texts;
    }
    CViperListBox m_list;
    // The list is handed pointers to these values. A deque leaves its elements where they are
    // while it grows at the end, so earlier pointers stay valid; a vector would move them.
    std::deque<CCellValue> m_values;
};

TEST_F(ListBoxTest, InsertingRowsAndCells) {
    m_list.AddColumn(nullptr, 0, 100);
    m_list.AddColumn(nullptr, 0, -1);
    Fill(&m_list, 2);
    CCellValue late;
    late.SetText("late");
    // The new row gets the next free index, 2, and not the 7 that was asked for.
    EXPECT_EQ(m_list.InsertCell(7, 0, &late, -1, -1), 2) << "beyond the end with column 0 appends";
    EXPECT_EQ(m_list.InsertCell(7, 1, &late, -1, -1), -1) << "beyond the end with column 1 fails";
    // With two columns the index 2 is already out of range, and a negative row is refused, not
    // clamped.
    EXPECT_EQ(m_list.InsertCell(0, 2, &late, -1, -1), -1);
    EXPECT_EQ(m_list.InsertCell(-1, 0, &late, -1, -1), -1);
    // Filling column 1 of row 1 shifts no rows: column 0 still reads 0, 1, late.
    EXPECT_EQ(m_list.InsertCell(1, 1, &late, -1, -1), 1) << "a cell into an existing row";
    EXPECT_EQ(Texts(m_list), (std::vector<std::string>{"0", "1", "late"}));
    EXPECT_EQ(Texts(m_list, 1), (std::vector<std::string>{"-", "late", "-"}));
    // The column of width -1 takes what the first column and the scroll bar leave: 200 - 12 - 100
    // = 88.
    EXPECT_EQ(m_list.GetColumnWidth(0) + m_list.GetColumnWidth(1), 200 - 12);
    EXPECT_EQ(m_list.GetCellTextColor(5, 0), kNoCellColour);
    EXPECT_EQ(m_list.GetCellValue(0, 9), nullptr);
    // These calls give no result to compare. Their indices are out of range, and the test passes
    // if they return.
    m_list.SetCell(9, 9, &late, -1, -1);
    m_list.RemoveCell(9, 0);
    m_list.RemoveCell(0, -1);
}

TEST_F(ListBoxTest, SelectionClampsAndColours) {
    CViperListBox empty;
    ASSERT_TRUE(empty.LoadFromIni(kFile, 0));
    // The upper clamp is to the last row, which an empty list does not have, so 3 stays as asked.
    EXPECT_EQ(empty.Select(3), 3) << "an empty list clamps only at 0";
    EXPECT_EQ(empty.Select(-5), 0);
    empty.OnKey(40, 0, 0);

    Fill(&m_list, 5);
    struct Case {
        int32_t asked, selected;
    };
    // With five rows the valid selections are 0 to 4.
    for (const Case c : {Case{-5, 0}, Case{3, 3}, Case{5, 4}, Case{99, 4}})
        EXPECT_EQ(m_list.Select(c.asked), c.selected) << c.asked;
    // The last case above left row 4 selected, so this call has two rows to recolour: row 1 gets
    // HLColor and row 4 goes back to FGColor.
    m_list.Select(1);
    EXPECT_EQ(m_list.GetCellTextColor(1, 0), 0xFF20FF20u) << "the selected row's colour";
    EXPECT_EQ(m_list.GetCellTextColor(4, 0), 0xFF101010u) << "the previous row's colour came back";
}

TEST_F(ListBoxTest, ScrollingShowsAFullPage) {
    CViperListBox list;
    ASSERT_TRUE(list.LoadFromIni(kFile, 0));
    list.SetSize3({200, 40, 0});
    Fill(&list, 10);
    ASSERT_EQ(list.GetPageSize(), 4);
    // Ten rows with four visible allow 10 - 4 = 6 as the last first row, so 8 is pulled back and
    // rows 6 to 9 show.
    list.SetFirstVisibleRow(8);
    EXPECT_EQ(list.GetFirstVisibleRow(), 6);
    EXPECT_EQ(list.GetLastVisibleRow(), 9);
    EXPECT_TRUE(list.TakeScrollChanged());
    // Taking the flag clears it, so one scroll is reported once.
    EXPECT_FALSE(list.TakeScrollChanged());
    EXPECT_TRUE(list.GetCell(6, 0)->IsVisible());
    // A cell's y counts from the first visible row: (7 - 6) x 10.
    EXPECT_EQ(list.GetCell(7, 0)->GetY(), 10);
    EXPECT_FALSE(list.GetCell(5, 0)->IsVisible());
}

TEST_F(ListBoxTest, RemovingARowMovesTheLaterOnesUp) {
    Fill(&m_list, 5);
    // Column 0 is the only one here, and removing its cell takes the row with it. Row "3" moves
    // from index 3 to 2 and so to y 2 x 10.
    m_list.RemoveCell(2, 0);
    EXPECT_EQ(Texts(m_list), (std::vector<std::string>{"0", "1", "3", "4"}));
    EXPECT_EQ(m_list.GetCell(2, 0)->GetY(), 20);
}

TEST_F(ListBoxTest, OnlyTheStartOfAPressAndTheReleaseSelect) {
    Fill(&m_list, 8);
    // The row is y over the row height: 35 / 10 = 3. The next report, at y 55, belongs to the same
    // press and is ignored; the release there selects row 5.
    m_list.OnMouse({20, 35, 0}, kMouseLeftHeld);
    EXPECT_EQ(m_list.GetSelection(), 3);
    m_list.OnMouse({20, 55, 0}, kMouseLeftHeld);
    EXPECT_EQ(m_list.GetSelection(), 3);
    m_list.OnMouse({20, 55, 0}, kMouseLeftReleased);
    EXPECT_EQ(m_list.GetSelection(), 5);
    EXPECT_TRUE(m_list.TakeSelectionChanged());
    // Over the scroll bar the list neither selects nor reports a change.
    m_list.OnMouse({195, 55, 0}, kMouseLeftReleased);
    EXPECT_EQ(m_list.GetSelection(), 5);
    EXPECT_FALSE(m_list.TakeSelectionChanged());
}

TEST_F(ListBoxTest, UpAndDownKeysMoveTheSelection) {
    Fill(&m_list, 3);
    m_list.Select(0);
    // Codes 40 and 38 are the down and up arrows, and 3 includes the pressed bit that OnKey
    // consumes. The table is global, so the entry is set just before the call and zeroed after it,
    // or it would reach later tests.
    KeyStateTable[40] = 3;
    m_list.OnKey(40, 0, 0);
    KeyStateTable[40] = 0;
    EXPECT_EQ(m_list.GetSelection(), 1);
    KeyStateTable[38] = 3;
    m_list.OnKey(38, 0, 0);
    // The second call finds no fresh press, and row 0 is the end anyway, so the selection stays at
    // 0.
    m_list.OnKey(38, 0, 0);
    KeyStateTable[38] = 0;
    EXPECT_EQ(m_list.GetSelection(), 0) << "the pressed bit was consumed, then kept at the top";
    EXPECT_TRUE(m_list.TakeSelectionChanged());
    m_list.SetSelectionColouring(false);
    KeyStateTable[40] = 3;
    m_list.OnKey(40, 0, 0);
    KeyStateTable[40] = 0;
    EXPECT_EQ(m_list.GetSelection(), 0) << "keys work only with selection colouring";
}

TEST_F(ListBoxTest, ZeroRowHeightAndASingleColumnDivideByNothing) {
    CViperListBox flat;
    ASSERT_TRUE(flat.LoadFromIni(kFile, 1));
    // The height of 50 over a row height of 1 gives the page of 50.
    EXPECT_EQ(flat.GetPageSize(), 50) << "rows below 1 pixel count as 1";
    Fill(&flat, 3);
    // Selecting, clicking and drawing all have to cope with rows of height 0. The test passes if
    // they return.
    flat.Select(2);
    flat.OnMouse({5, 0, 0}, kMouseLeftReleased);
    flat.Render(-1);
    // SetColumn returns the column's index. This list has no scroll bar, so "the rest" for a
    // single column is the full 200.
    ASSERT_EQ(flat.SetColumn(0, nullptr, 0, 150), 0);
    EXPECT_EQ(flat.GetColumnWidth(0), 150);
    EXPECT_EQ(flat.SetColumn(0, nullptr, 0, 900), 0);
    EXPECT_EQ(flat.GetColumnWidth(0), 200) << "wider than the list means the rest";
}

TEST_F(ListBoxTest, SortingPutsRowsWithoutACellAsEmptyTexts) {
    m_list.AddColumn(nullptr, 0, 80);
    m_list.AddColumn(nullptr, 0, -1);
    // Row 1 gets no cell at all in column 1, which is not the same as an empty text until the sort
    // compares it.
    const char* keys[] = {"pear", nullptr, "apple", "fig"};
    for (int32_t r = 0; r < 4; ++r) {
        m_values.emplace_back().SetText(std::to_string(r));
        m_list.AppendCell(0, &m_values.back(), -1, -1);
        if (keys[r]) {
            m_values.emplace_back().SetText(keys[r]);
            m_list.InsertCell(r, 1, &m_values.back(), -1, -1);
        }
    }
    m_list.Select(3);
    // The last row of -1 means up to the end, and the result is the number of rows sorted.
    // Missing, apple, fig, pear gives rows 1, 2, 3, 0.
    EXPECT_EQ(m_list.SortByColumn(1, CompareCellTextAscending, 0, -1), 4);
    EXPECT_EQ(Texts(m_list), (std::vector<std::string>{"1", "2", "3", "0"}));
    // The selection does not follow its row: "3" was selected and now stands at index 2, but the
    // selection is back at 0.
    EXPECT_EQ(m_list.GetSelection(), 0);
    EXPECT_EQ(m_list.SortByColumn(1, CompareCellTextDescending, 0, -1), 4);
    EXPECT_EQ(Texts(m_list), (std::vector<std::string>{"0", "3", "2", "1"}));
    // Both ends count: rows 1 and 2 held "3" and "2" and change places, while rows 0 and 3 stay. A
    // column that does not exist sorts 0 rows.
    EXPECT_EQ(m_list.SortByColumn(0, CompareCellTextAscending, 1, 2), 2) << "a range of rows";
    EXPECT_EQ(Texts(m_list), (std::vector<std::string>{"0", "2", "3", "1"}));
    EXPECT_EQ(m_list.SortByColumn(5, CompareCellTextAscending, 0, -1), 0);
}

class ComboBoxTest : public ListBoxTest {
protected:
    void SetUp() override {
        ListBoxTest::SetUp();
        ASSERT_TRUE(m_combo.LoadFromIni(kFile, 0));
        m_screen.AddChild(&m_combo);
    }
    void TearDown() override {
        // The screen was given the address of a fixture member, so the combo is taken off before
        // the fixture goes away.
        m_screen.RemoveChild(&m_combo);
        ListBoxTest::TearDown();
    }
    void Click(int32_t x, int32_t y) {
        Pointer(x, y);
        Button(true);
        Button(false);
    }
    void AddItems(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            CCellValue value;
            value.SetText(std::string(size_t(i + 1), 'w'));
            m_combo.AppendItem(value);
        }
    }
    // The face's button lies at its right end, 2 pixels in.
    static constexpr int32_t kButtonX = 300 + 120 - 16 - 2 + 8;
    static constexpr int32_t kButtonY = 200 + 2 + 8;
    CViperComboBox m_combo;
};

TEST_F(ComboBoxTest, EntriesMakeOneColumn) {
    CViperComboBox low;
    ASSERT_TRUE(low.LoadFromIni(kFile, 1));
    EXPECT_EQ(low.GetFontIndex(), 0) << "clamped from -4";
    CViperComboBox high;
    ASSERT_TRUE(high.LoadFromIni(kFile, 2));
    EXPECT_EQ(high.GetFontIndex(), 5) << "clamped from 9";
    EXPECT_EQ(m_combo.GetItem(0), nullptr) << "no entries";
    AddItems(3);
    EXPECT_EQ(m_combo.GetList().GetColumnCount(), 1);
    CCellValue first;
    first.SetText("first");
    // The entry goes in at the front and moves the others down, so "www" is now the fourth.
    EXPECT_EQ(m_combo.AddItem(-3, first), 0) << "a negative index counts as 0";
    EXPECT_EQ(m_combo.GetList().GetColumnCount(), 1);
    EXPECT_EQ(m_combo.GetItemCount(), 4);
    // Reading beyond the end gives the last entry, but selecting or replacing at index 4 of four
    // entries is refused with -1.
    EXPECT_EQ(m_combo.GetItem(99)->GetText(), "www");
    EXPECT_EQ(m_combo.FindItem("first"), 0);
    EXPECT_EQ(m_combo.GetList().GetCellValue(0, 0)->GetText(), "first");
    EXPECT_EQ(m_combo.SetSelection(4), -1);
    EXPECT_EQ(m_combo.SetItem(4, first), -1);
}

TEST_F(ComboBoxTest, ChoosingARowClosesTheList) {
    AddItems(6);
    // Pixels show what was last drawn, so frames are stepped before each group of pixel checks.
    Step(2);
    EXPECT_TRUE(PixelIs(310, 210, kFace));
    EXPECT_FALSE(PixelIs(360, 210, kText)) << "no selection, no text";
    Click(kButtonX, kButtonY);
    ASSERT_TRUE(m_combo.IsOpen());
    // The list opens below the face: rows of 10 from y 220. A click on its scroll bar keeps it
    // open.
    Click(300 + 115, 235);
    EXPECT_TRUE(m_combo.IsOpen());
    // The click is 15 pixels below the list's top, in row 1, whose text is "ww".
    Click(320, 200 + 20 + 15);
    EXPECT_FALSE(m_combo.IsOpen());
    EXPECT_EQ(m_combo.GetSelection(), 1);
    Step(2);
    // The face shows "ww" centred on half the list's content width (108 - 12): x 340..355.
    EXPECT_TRUE(PixelIs(341, 210, kText));
    EXPECT_TRUE(PixelIs(354, 210, kText));
    EXPECT_TRUE(PixelIs(338, 210, kFace));
    EXPECT_TRUE(PixelIs(310, 210, kFace));

    // Opening and closing with the button leaves the choice.
    Click(kButtonX, kButtonY);
    ASSERT_TRUE(m_combo.IsOpen());
    Click(kButtonX, kButtonY);
    EXPECT_FALSE(m_combo.IsOpen());
    EXPECT_EQ(m_combo.GetSelection(), 1);
}

TEST_F(ComboBoxTest, WithoutEntriesNoTextIsDrawn) {
    // An empty list accepts selection 0, so the face has a selected index but no entry behind it
    // to draw.
    m_combo.GetList().Select(0);
    Step(2);
    EXPECT_FALSE(PixelIs(360, 210, kText));
    EXPECT_TRUE(PixelIs(360, 210, kFace));
}

}  // namespace
