/*
 * Tests two small value helpers: resolving a string of the form #number through a shared table of
 * texts, and copying and clearing a cell that holds a text, two integers, a flag and a real
 * number.
 */
#include "2DLib/StringTable.h"
#include "2DLib/CellValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringTableTest, HashValuesNameTextsAndOtherValuesAreTheText) {
    ClearStringTexts();
    SetStringText(20014, "Stadt\xE4nderung");  // CP1252 bytes pass unchanged
    SetStringText(7, "first");
    SetStringText(7, "replaced");
    struct Case {
        const char* value;
        std::string text;
    };
    const Case cases[] = {
        {"#20014", "Stadt\xE4nderung"},
        {"#7", "replaced"},
        {"#20015", ""},  // a number without a text
        {"#", "#"},
        {"#12x", "#12x"},
        {"# 7", "# 7"},
        {"#99999999999", "#99999999999"},  // beyond 32 bits: no number
        {"Plain #7", "Plain #7"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveStringValue(c.value), c.text) << c.value;
    EXPECT_EQ(ResolveStringValue(nullptr), "");
    ClearStringTexts();
    // The texts were just cleared, so #7 is now a number without a text and gives an empty string,
    // neither its old text nor "#7".
    EXPECT_EQ(ResolveStringValue("#7"), "");
}

TEST(CellValueTest, AssignCopiesEveryFieldAndClearEmptiesThem) {
    CCellValue a;
    a.SetText("Salz");
    a.SetNumber(-5);
    a.SetFlag(true);
    // 4,000,000,000 lies above the signed 32-bit maximum of 2,147,483,647, so a detour through a
    // signed field would show.
    a.SetCount(4000000000u);
    a.SetReal(2.5);
    CCellValue b;
    b.Assign(a);
    EXPECT_EQ(b.GetText(), "Salz");
    EXPECT_EQ(b.GetNumber(), -5);
    EXPECT_TRUE(b.GetFlag());
    EXPECT_EQ(b.GetCount(), 4000000000u);
    EXPECT_EQ(b.GetReal(), 2.5);
    b.Clear();
    EXPECT_EQ(b.GetText(), "");
    EXPECT_EQ(b.GetNumber(), 0);
    EXPECT_FALSE(b.GetFlag());
    EXPECT_EQ(b.GetCount(), 0u);
    EXPECT_EQ(b.GetReal(), 0.0);
}

}  // namespace
