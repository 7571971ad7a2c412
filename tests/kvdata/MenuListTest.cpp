// The main menu's list of entries as the data build reads it, and the region map made from it.
#include <gtest/gtest.h>

#include "MenuLayout.h"

namespace {

const char* const kGoodList =
    "# entry x y label\n"
    "0 235 185 Tutorial\n1 208 211 Campaign\n2 180 239 New game\n3 148 268 Network\n"
    "4 115 300 Load game\n5 80 334 Options\n6 41 372 Credits\n7 0 412 Quit\n";

TEST(MenuList, FaultsNameTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"0 235 185 Tutorial\n0 208 211 Again\n", "menu.txt:2: entry 0 is given twice"},
        {"0 235 185 Tutorial\n", "entry 1 is missing"},
        {"8 0 0 Eight\n", "menu.txt:1: entry numbers run from 0 to 7"},
        {"0 235 185\n", "menu.txt:1: entry 0 has no label"},
        {"0 x 185 Tutorial\n", "menu.txt:1: expected: number x y label"},
    };
    for (const auto& c : cases) {
        std::vector<MenuEntry> entries;
        SourceError error;
        EXPECT_FALSE(ParseMenuList("data/frontend/menu.txt", c.text, entries, error)) << c.text;
        EXPECT_NE(error.Text().find(c.message), std::string::npos) << error.Text();
    }
    // A highlight pushed out of the strip's width does not fit.
    std::string narrow = kGoodList;
    narrow.replace(narrow.find("3 148 268"), 9, "3 400 268");
    std::vector<MenuEntry> entries;
    SourceError error;
    EXPECT_FALSE(ParseMenuList("data/frontend/menu.txt", narrow, entries, error));
    EXPECT_NE(error.Text().find("entry 3's highlight does not fit"), std::string::npos) << error.Text();
}

TEST(MenuList, RegionMapHoldsEachEntryUnderItsHighlightInsideTheStrip) {
    std::vector<MenuEntry> entries;
    SourceError error;
    ASSERT_TRUE(ParseMenuList("menu.txt", kGoodList, entries, error)) << error.Text();
    Canvas8 map(kMenuWidth, kMenuHeight, 0);
    DrawRegionMap(entries, map);
    for (const MenuEntry& e : entries) {
        // Each highlight reaches to 2 pixels above the next entry's.
        EXPECT_LT(e.y + e.h, e.number + 1 < kMenuEntries ? entries[size_t(e.number + 1)].y : kMenuHeight);
        EXPECT_LE(e.x + e.w, kMenuStripRightEdge);
        EXPECT_EQ(map.Get(e.x, e.y + e.h - 1), e.number);
        EXPECT_EQ(map.Get(e.x + e.w - 1, e.y + e.h - 1), e.number);
        EXPECT_EQ(map.Get(e.x + e.w, e.y + e.h - 1), kNoEntryByte);
    }
    // Entry 0 starts above the strip: its first rows are not hit.
    EXPECT_EQ(map.Get(240, kMenuStripTopEdge), kNoEntryByte);
    EXPECT_EQ(map.Get(240, kMenuStripTopEdge + 1), 0);
    EXPECT_EQ(map.Get(600, 300), kNoEntryByte);
}

}  // namespace
