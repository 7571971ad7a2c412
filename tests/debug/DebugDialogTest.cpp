// The debug window's control set and dialog base: layout in dialog units, the sorted item
// store, focus and kill-focus order, the default button, Escape and the close box, radio
// groups, and the dialog's modality in the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/DebugDialog.h"
#include "debug/DebugWnd.h"

namespace {

constexpr uint32_t kReturn = 0x0D, kEscape = 0x1B, kTab = 0x09, kDown = 0x28;

// A dialog with one control of each kind that records the commands it receives.
class ProbeDialog : public CDebugDialog {
public:
    explicit ProbeDialog(bool initResult = true)
        : CDebugDialog(999, "Probe", 200, 120, true), m_init(initResult) {
        Add<CDebugEdit>(10, DialogRect(7, 7, 40, 12));
        Add<CDebugComboBox>(11, DialogRect(60, 7, 100, 60), true);
        Add<CDebugRadioButton>(20, DialogRect(7, 30, 50, 9), "eins", true);
        Add<CDebugRadioButton>(21, DialogRect(7, 40, 50, 9), "zwei", false);
        Add<CDebugRadioButton>(22, DialogRect(7, 50, 50, 9), "drei", true);
        Add<CDebugCheckBox>(30, DialogRect(7, 62, 50, 12), "Haken");
        Add<CDebugListBox>(40, DialogRect(60, 30, 100, 50), true, true, false);
        Add<CDebugButton>(50, DialogRect(7, 90, 50, 14), "tun");
        Add<CDebugButton>(IDOK, DialogRect(120, 90, 50, 14), "OK", true);
    }
    std::vector<std::string> log;

protected:
    bool OnInitDialog() override { return m_init; }
    void OnCommand(uint32_t id, uint16_t code) override {
        log.push_back(std::to_string(id) + ":" + std::to_string(code));
        CDebugDialog::OnCommand(id, code);
    }

private:
    bool m_init;
};

TEST(DebugControls, DialogUnitsBecomePixelsWithTheFixedBaseUnits) {
    const DebugRect r = DialogRect(7, 7, 49, 12);
    EXPECT_EQ(r.left, 11);
    EXPECT_EQ(r.top, 11);
    EXPECT_EQ(r.right, 84);
    EXPECT_EQ(r.bottom, 31);
    // A whole dialog: 186 x 50 units.
    EXPECT_EQ(DialogUnitsToPixelsX(186), 279);
    EXPECT_EQ(DialogUnitsToPixelsY(50), 81);
}

TEST(DebugControls, SortedListsOrderWithoutRegardToCaseAndKeepItemData) {
    CDebugListBox list(1, DialogRect(0, 0, 100, 100), true, false, false);
    const char* texts[] = {"beta", "Alpha", "gamma", "ALPHA", "Beta"};
    for (uint32_t i = 0; i < 5; ++i)
        list.SetItemData(list.AddString(texts[i]), i);
    const char* order[] = {"Alpha", "ALPHA", "beta", "Beta", "gamma"};
    const uint32_t data[] = {1, 3, 0, 4, 2};
    ASSERT_EQ(list.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.GetItemText(i), order[i]) << i;
        EXPECT_EQ(list.GetItemData(i), data[i]) << i;
    }
    EXPECT_EQ(list.GetItemData(5), 0xFFFFFFFFu);
    EXPECT_EQ(list.GetItemData(-1), 0xFFFFFFFFu);
    // The selection follows its item when one is inserted before it.
    list.SetCurSel(2);
    list.AddString("aaa");
    EXPECT_EQ(list.GetItemText(list.GetCurSel()), "beta");
    EXPECT_EQ(list.SetCurSel(99), -1);

    CDebugComboBox unsorted(2, DialogRect(0, 0, 100, 100), false);
    unsorted.AddString("z");
    EXPECT_EQ(unsorted.AddString("a"), 1);
}

TEST(DebugControls, StaticsOfSeveralRowsWrapAtSpaces) {
    // 78 x 18 units: 117 x 29 pixels, two rows; the recording canvas counts 6 pixels a character.
    CDebugStatic label(1, DialogRect(0, 0, 78, 18), "mittlerer monatlicher Rohstoffverbrauch");
    CRecordingCanvas canvas;
    label.Paint(canvas, false);
    EXPECT_EQ(canvas.Listing(), "3 0 mittlerer\n3 13 monatlicher\n");
    CDebugStatic one(2, DialogRect(0, 0, 78, 8), "a b c");
    canvas.Clear();
    one.Paint(canvas, false);
    EXPECT_EQ(canvas.Listing(), "3 0 a b c\n");
}

TEST(DebugControls, NumberEditsTakeDigitsAndALeadingMinus) {
    struct Case {
        const char* text;
        int32_t value;
        bool ok;
    } cases[] = {{"", 0, false},
                 {"-", 0, false},
                 {"42", 42, true},
                 {"-17x", -17, true},
                 {"99999999999", INT32_MAX, true},
                 {"-99999999999", INT32_MIN, true},
                 {"abc", 0, false}};
    for (const Case& c : cases) {
        CDebugEdit edit(1, DialogRect(0, 0, 10, 10));
        edit.SetText(c.text);
        bool ok = !c.ok;
        EXPECT_EQ(edit.GetInt(&ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    CDebugEdit edit(1, DialogRect(0, 0, 10, 10));
    for (uint32_t key : {0xBDu, uint32_t('1'), 0x62u /* pad 2 */, 0xBDu, 0x08u, uint32_t('7')})
        edit.OnKey(key);
    EXPECT_EQ(edit.GetText(), "-17") << "a minus only at the start; backspace removes the last";
}

TEST(DebugDialogBase, FocusMovesReportTheLostFocusBeforeTheClick) {
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.Open());
    dialog.Type(10, "5");
    dialog.Press(50);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"10:512", "50:0"}));
    dialog.log.clear();
    // A combo box reports its lost focus too; a list box its selection change.
    dialog.Select(11, 0);  // empty: nothing chosen, no focus change
    dialog.Item<CDebugComboBox>(11)->AddString("x");
    dialog.Select(11, 0);
    dialog.Item<CDebugListBox>(40)->AddString("a");
    dialog.Select(40, 0);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"11:1", "11:4", "40:1"}));
    EXPECT_TRUE(dialog.IsOpen());
}

TEST(DebugDialogBase, EnterPressesTheDefaultButtonEscapeAndTheCloseBoxCancel) {
    ProbeDialog enter, escape, close;
    ASSERT_TRUE(enter.Open() && escape.Open() && close.Open());
    enter.KeyDown(kReturn);
    EXPECT_FALSE(enter.IsOpen());
    EXPECT_EQ(enter.GetResult(), CDebugDialog::IDOK);
    escape.KeyDown(kEscape);
    EXPECT_EQ(escape.GetResult(), CDebugDialog::IDCANCEL);
    const DebugRect box = close.CloseBoxRect();
    close.Click(box.left + 1, box.top + 1);
    EXPECT_EQ(close.GetResult(), CDebugDialog::IDCANCEL);
    EXPECT_EQ(close.log, std::vector<std::string>{"2:0"});
}

TEST(DebugDialogBase, ClicksReachControlsThroughTheirPlaceInThePanel) {
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.Open());
    auto* combo = dialog.Item<CDebugComboBox>(11);
    combo->AddString("Beta");
    combo->AddString("alpha");
    const DebugRect client = dialog.ClientRect();
    const DebugRect field = combo->GetRect();
    dialog.Click(client.left + field.left + 2, client.top + field.top + 2);
    ASSERT_TRUE(combo->IsDropped());
    // The second row of the dropped list, which lies over the radio buttons.
    const int32_t rowY = client.top + field.top + CDebugComboBox::kFieldHeight + 1 + 13 + 6;
    dialog.Click(client.left + field.left + 5, rowY);
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ(combo->GetItemText(combo->GetCurSel()), "Beta");
    EXPECT_EQ(dialog.GetFocusId(), 11u);
    // Keys go to the focused control; Tab moves on and the combo box reports the lost focus.
    dialog.log.clear();
    dialog.KeyDown(kTab);
    EXPECT_EQ(dialog.GetFocusId(), 20u);
    EXPECT_EQ(dialog.log, std::vector<std::string>{"11:4"});
    // A click outside the panel does nothing.
    dialog.Click(0, 0);
    EXPECT_TRUE(dialog.IsOpen());
}

TEST(DebugDialogBase, RadioButtonsClearOnlyTheirOwnGroup) {
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.Open());
    dialog.Press(22);
    dialog.Press(20);
    dialog.Press(21);
    EXPECT_EQ(dialog.Item<CDebugRadioButton>(20)->GetCheck(), 0);
    EXPECT_EQ(dialog.Item<CDebugRadioButton>(21)->GetCheck(), 1);
    EXPECT_EQ(dialog.Item<CDebugRadioButton>(22)->GetCheck(), 1) << "another group";
    dialog.Press(30);
    dialog.KeyDown(kDown);  // nothing for a check box
    EXPECT_EQ(dialog.Item<CDebugCheckBox>(30)->GetCheck(), 1);
}

TEST(DebugDialogBase, TheWindowIsModalWhileADialogIsOpen) {
    CDebugWnd window;
    int ended = 0, result = 0;
    ASSERT_TRUE(window.DoModal(std::make_unique<ProbeDialog>(), [&](CDebugDialog& d) {
        ++ended;
        result = d.GetResult();
    }));
    ASSERT_NE(window.GetActiveDialog(), nullptr);
    EXPECT_FALSE(window.IsCommandEnabled(ID_PAGE_OVERVIEW));
    EXPECT_FALSE(window.OnCommand(ID_PAGE_OVERVIEW));
    EXPECT_FALSE(window.DoModal(std::make_unique<ProbeDialog>(), nullptr)) << "one at a time";
    // Keys reach the dialog, not the window's page keys.
    window.OnKeyDown(0x6B, 1);
    EXPECT_EQ(window.m_town, 0);
    CRecordingCanvas canvas;
    window.OnPaint(canvas);
    EXPECT_TRUE(canvas.HasText("Probe"));
    EXPECT_TRUE(canvas.HasText("tun"));
    window.OnKeyDown(kEscape, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(result, CDebugDialog::IDCANCEL);
    EXPECT_EQ(window.GetActiveDialog(), nullptr);
    EXPECT_TRUE(window.IsCommandEnabled(ID_PAGE_OVERVIEW));
    canvas.Clear();
    window.OnPaint(canvas);
    EXPECT_FALSE(canvas.HasText("Probe"));

    // A dialog whose set-up ends it is done at once and leaves the window free.
    ended = 0;
    ASSERT_TRUE(window.DoModal(std::make_unique<ProbeDialog>(false), [&](CDebugDialog& d) {
        ++ended;
        result = d.GetResult();
    }));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(result, CDebugDialog::IDCANCEL);
    EXPECT_EQ(window.GetActiveDialog(), nullptr);
}

}  // namespace
