// The display-mode table: selection and arrow rules over the six statuses, and the results file
// it reads (never writes).
#include "ShellFixture.h"

#include "2DLib/Drawable.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace kvtest;

namespace {

// Status rows by index depth x 3 + resolution: 800/16, 1024/16, 1280/16, 800/32, 1024/32, 1280/32.
using Statuses = std::array<int32_t, 6>;

// An arrow button as the table sees it: only enabled or not.
class CArrow : public CDrawable {
public:
    CArrow() : CDrawable("CArrow") {}
    // Both ini calls only report false, so nothing is loaded into an arrow and its state comes
    // from the base class and from what the table does to it.
    bool LoadFromIni(const char*, int32_t) override { return false; }
    bool SaveToIni(const char*, int32_t) override { return false; }
};

// One value for each selection call the test can make on the table. The switch in the test has no
// default, so a new value needs its own case there, or the test would just check the state Load
// left behind.
enum class Op { NextResolution, PrevResolution, NextDepth, PrevDepth, SelectResolution, SelectDepth };

// The cases below fill this struct by position. Most fields are plain int32_t, so reordering them
// would still compile and silently change what each case means.
struct SelectionCase {
    const char* name;
    // Indexed as the table above says: entry 4 is resolution 4 % 3 = 1 and depth 4 / 3 = 1, which
    // is 1024/32.
    Statuses statuses;
    // Indexes, not pixels or bits: resolution 0 to 2 and depth 0 to 1, handed to Load as the mode
    // in force before the call.
    int32_t startResolution, startDepth;
    Op op;
    // Read only by the two Select operations, and may lie outside the valid range; the Next and
    // Prev cases carry 0 here.
    int32_t argument;
    // Expected: the mode after the call and the four arrows (smaller, larger, lower, higher).
    int32_t resolution, depth;
    // An arrow is expected lit when some OK mode lies in its direction, even if reaching it
    // changes the other axis too. With {O, N, N, N, O, N} at 1024/32, "smaller" and "lower" are
    // both lit although 800/32 and 1024/16 are unavailable, because 800/16 is OK.
    std::array<bool, 4> arrows;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of SelectionCase. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class DisplayModeSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(DisplayModeSelection, ChoosesTheNearestOkModeAndSetsTheArrows) {
    const SelectionCase& c = GetParam();
    CDisplayModeTable table;
    // The statuses go in before Load and the expected results are worked out from them, so the
    // test relies on Load keeping them.
    for (int32_t i = 0; i < 6; ++i)
        table.SetStatus(i % 3, i / 3, c.statuses[size_t(i)]);
    CArrow arrows[4];
    // The order of the four pointers sets the meaning of the arrows array: smaller, larger, lower,
    // higher, the same order as in the case's expected flags.
    table.Load(&arrows[0], &arrows[1], &arrows[2], &arrows[3], c.startResolution, c.startDepth);
    // Exactly one call is made per case, so the mode and arrows checked below are the effect of
    // that call on the loaded state.
    switch (c.op) {
    case Op::NextResolution: table.NextResolution(); break;
    case Op::PrevResolution: table.PrevResolution(); break;
    case Op::NextDepth: table.NextDepth(); break;
    case Op::PrevDepth: table.PrevDepth(); break;
    case Op::SelectResolution: table.SelectResolution(c.argument); break;
    case Op::SelectDepth: table.SelectDepth(c.argument); break;
    }
    EXPECT_EQ(table.GetResolution(), c.resolution);
    EXPECT_EQ(table.GetDepth(), c.depth);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(arrows[i].IsEnabled(), c.arrows[size_t(i)]) << "arrow " << i;
}

// One-letter names keep a status row readable as two groups of three, the 16-bit modes first and
// then the 32-bit ones.
constexpr int32_t O = kModeOk;
constexpr int32_t N = kModeUnavailable;

// In DepthMovesTheResolution the start is 1024/16 and depth 1 is asked for. Entry 4 (1024/32) is N
// and so is entry 3 (800/32), which leaves entry 5, so the result is resolution 2, depth 1.
INSTANTIATE_TEST_SUITE_P(Edges, DisplayModeSelection,
                         ::testing::Values(
                             // 1024 x 768 only at 32 bit: the next resolution takes the depth along.
                             SelectionCase{"NextResolutionSwitchesDepth",
                                           {O, N, N, N, O, N},
                                           0,
                                           0,
                                           Op::NextResolution,
                                           0,
                                           1,
                                           1,
                                           {true, false, true, false}},
                             // 1024 x 768 missing at both depths: from 800 x 600 straight to 1280 x 1024.
                             SelectionCase{"NextResolutionJumpsTo1280",
                                           {O, N, O, N, N, N},
                                           0,
                                           0,
                                           Op::NextResolution,
                                           0,
                                           2,
                                           0,
                                           {true, false, false, false}},
                             SelectionCase{"PrevResolutionJumpsTo800",
                                           {O, N, O, N, N, N},
                                           2,
                                           0,
                                           Op::PrevResolution,
                                           0,
                                           0,
                                           0,
                                           {false, true, false, false}},
                             SelectionCase{"NextResolutionAtTheEndStays",
                                           {O, O, O, O, O, O},
                                           2,
                                           1,
                                           Op::NextResolution,
                                           0,
                                           2,
                                           1,
                                           {true, false, true, false}},
                             SelectionCase{"SevenCountsAsTwo",
                                           {O, O, O, O, O, O},
                                           0,
                                           0,
                                           Op::SelectResolution,
                                           7,
                                           2,
                                           0,
                                           {true, false, false, true}},
                             SelectionCase{"MinusOneCountsAsZero",
                                           {O, O, O, O, O, O},
                                           2,
                                           0,
                                           Op::SelectResolution,
                                           -1,
                                           0,
                                           0,
                                           {false, true, false, true}},
                             // No 32-bit mode at the current resolution: the first 32-bit resolution.
                             SelectionCase{"DepthMovesTheResolution",
                                           {O, O, N, N, N, O},
                                           1,
                                           0,
                                           Op::SelectDepth,
                                           1,
                                           2,
                                           1,
                                           {true, false, true, false}},
                             SelectionCase{"NextDepthWithoutOneStays",
                                           {O, O, O, N, N, N},
                                           1,
                                           0,
                                           Op::NextDepth,
                                           0,
                                           1,
                                           0,
                                           {true, true, false, false}},
                             // Asking for a resolution with no OK mode: the last OK mode of the table.
                             SelectionCase{"UnavailableResolutionTakesLastOkMode",
                                           {O, N, N, O, N, N},
                                           0,
                                           0,
                                           Op::SelectResolution,
                                           2,
                                           0,
                                           1,
                                           {false, false, true, false}}),
                         [](const ::testing::TestParamInfo<SelectionCase>& param) {
                             // The name becomes the last part of the test's full name, so each one
                             // must be unique and hold only letters, digits and underscores.
                             return std::string(param.param.name);
                         });

class DisplayModeResults : public ShellTest {};

TEST_F(DisplayModeResults, ResultsWrittenByTheWriterReadBack) {
    // The fifth value is lower case on purpose, and the adapter line shares the list with the
    // modes.
    WriteResults({{"800x600x16", "OK"},
                  {"1024x768x16", "INAVAILABLE"},
                  {"1280x1024x16", "UNTESTED"},
                  {"800x600x32", "OK"},
                  {"1024x768x32", "ok"},
                  {"1280x1024x32", "OK"},
                  {"Adapter", "Test adapter 3"}});
    CDisplayModeTable table;
    table.LoadFromRegistry();
    // Same index order as the rows written above. Entry 4 shows that the match is case-sensitive:
    // "ok" is not taken as "OK" and leaves the mode untested.
    const Statuses expected = {kModeOk, kModeUnavailable, kModeUntested, kModeOk, kModeUntested, kModeOk};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(table.GetStatus(i % 3, i / 3), expected[size_t(i)]) << DisplayModeValueName(i % 3, i / 3);
    EXPECT_EQ(table.GetAdapterName(), "Test adapter 3");
}

TEST_F(DisplayModeResults, MissingOrUnreadableFileLeavesEveryModeUntested) {
    // The missing pass has to come first, because the unreadable pass leaves something at the
    // file's path.
    for (const char* how : {"missing", "unreadable"}) {
        if (std::string(how) == "unreadable") {
            // The file holds an OK mode before it is made unreadable, so a table that still got at
            // its contents would not come out wholly untested.
            WriteResults({{"800x600x16", "OK"}});
            if (::geteuid() == 0) {
                // Permissions do not stop the superuser: a folder in the file's place cannot be read.
                std::filesystem::remove(m_config.File());
                // The removal has to come first: create_directory fails while a regular file holds
                // the name.
                std::filesystem::create_directory(m_config.File());
            } else {
                ::chmod(m_config.File().c_str(), 0);
            }
        }
        // A new table for each pass, so no status carries over from the one before.
        CDisplayModeTable table;
        // No arrows are passed, so Load must also work with four null pointers.
        table.Load(nullptr, nullptr, nullptr, nullptr, 0, 0);
        EXPECT_FALSE(table.IsAnyTested()) << how;
        EXPECT_FALSE(table.IsBaseModeOk()) << how;
        // Reading never makes the file.
        if (std::string(how) == "missing") {
            // Checked in the missing pass only, since in the other one the test itself put
            // something at this path.
            EXPECT_FALSE(std::filesystem::exists(m_config.File()));
        }
    }
}

}  // namespace
