// The layout lint over sliders, state switches, status bars, list boxes and combo boxes: a sound
// fixture passes and each dangling reference is named with its file and section.
#include "2DLib/GraphicsArchives.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Checks the lint's treatment of widgets that refer to other sections by number and file. The
// fixture test writes two linked files, appends one faulty section for each case, clears the INI
// cache, lints both files and looks for the expected text among the problems. The gallery test
// instead lints real layouts with their pictures mounted from an archive. Both go through
// LintLayouts, so the general checks of textures, timers and animations run as well and can add
// problems of their own.
class LayoutLintWidgetsTest : public ResourceTest {};

// One of each kind over two files, every reference sound.
std::map<std::string, std::string> WidgetFixture() {
    // The references cross the files: Slider1, State1 and ComboBox1 in b.ini use ANIM1, Button1
    // and ListBox1 of a.ini, and ANIM2 in b.ini shows texture 10, which a.ini defines. RFile and
    // File1 carry quotes where LFile and File0 do not, so both spellings have to be accepted.
    // STATUSBAR1 sets only AnimID1 and shows that the other states may stay without an animation.
    return {
        {"a.ini",
         "[TEX10]\nTextureFile = pics/p.tga\nCount = 1\n[TIMER1]\nCount = 1\nTimes = 100\n"
         "[ANIM1]\nCount = 1\nFrameCount0 = 1\nFrame0 = 10 0 0 0 0 4 4 0\nTimerCount = 1\n"
         "Timers = a.ini\nTimerIDs = 1\n"
         "[Button1]\nMotion = -1\nDisable = -1\nNeutral = 1\nNFile = a.ini\nPressed = -1\nHover = -1\n"
         "[ListBox1]\nSize = 100 40\nHeaderFont = 2\n"},
        {"b.ini", "[Slider1]\nLeftBG = 1\nLFile = a.ini\nRightBG = 1\nRFile = \"a.ini\"\nHotspot = 1\n"
                  "HotspotFile = a.ini\n"
                  "[State1]\nCount = 2\nID0 = 1\nFile0 = a.ini\nID1 = 1\nFile1 = \"a.ini\"\n"
                  "[STATUSBAR1]\nSize = 50 5\nAnimID1 = 2\n"
                  "[TIMER2]\nCount = 1\nTimes = 50\n"
                  "[ANIM2]\nCount = 1\nFrameCount0 = 1\nFrame0 = 10 0 0 0 0 4 4 0\nTimerCount = 1\n"
                  "Timers = b.ini\nTimerIDs = 2\n"
                  "[ComboBox1]\nListID = 1\nListFile = a.ini\nButtonID = 1\nBtnFile = a.ini\nBackground = 2\n"
                  "BackFile = b.ini\n"},
    };
}

TEST_F(LayoutLintWidgetsTest, EachDanglingReferenceIsNamed) {
    WritePicture("pics/p.tga", SolidPicture(4, 4, 0xFF808080));
    // An empty file name appends nothing, and an empty "where" expects a lint without problems.
    struct Case {
        const char* what;
        const char* file;
        const char* append;
        const char* where;
    };
    // An added section keeps its other references sound, so that the expected text can come only
    // from the tested one: Slider2 misses ANIM7 for its left side but finds ANIM1 for the right.
    // The combo face case needs two sections, because ANIM3 has to exist and still fail to load;
    // with Count = 1 it has neither frames nor a timer.
    const Case cases[] = {
        {"sound", "", "", ""},
        {"slider background ANIM that no section has", "b.ini",
         "[Slider2]\nLeftBG = 7\nLFile = a.ini\nRightBG = 1\nRFile = a.ini\nHotspot = 1\nHotspotFile = "
         "a.ini\n",
         "b.ini [Slider2]: LeftBG: a.ini has no [ANIM7]"},
        {"slider hot spot in a file that does not exist", "b.ini",
         "[Slider2]\nLeftBG = 1\nLFile = a.ini\nRightBG = 1\nRFile = a.ini\nHotspot = 1\nHotspotFile = "
         "z.ini\n",
         "b.ini [Slider2]: Hotspot: the file z.ini"},
        {"switch picture missing", "b.ini", "[State2]\nCount = 1\nID0 = 5\nFile0 = b.ini\n",
         "b.ini [State2]: ID0: b.ini has no [ANIM5]"},
        {"status bar without a size", "b.ini", "[STATUSBAR2]\nType = Vertical\n", "b.ini [STATUSBAR2]"},
        {"status bar animation missing", "b.ini", "[STATUSBAR2]\nSize = 5 5\nAnimID3 = 9\n",
         "b.ini [STATUSBAR2]: AnimID3: b.ini has no [ANIM9]"},
        {"list box font beyond the six", "a.ini", "[ListBox2]\nHeaderFont = 6\n",
         "a.ini [ListBox2]: the font"},
        {"combo list missing", "b.ini",
         "[ComboBox2]\nListID = 4\nListFile = a.ini\nButtonID = 1\nBtnFile = a.ini\nBackground = 2\n"
         "BackFile = b.ini\n",
         "b.ini [ComboBox2]: ListID: a.ini has no [ListBox4]"},
        {"combo face that does not load", "b.ini",
         "[ComboBox2]\nListID = 1\nListFile = a.ini\nButtonID = 1\nBtnFile = a.ini\nBackground = 3\n"
         "BackFile = b.ini\n[ANIM3]\nCount = 1\n",
         "b.ini [ComboBox2]: Background: [ANIM3] of b.ini does not load"},
        {"face naming a texture no TEX section defines", "b.ini",
         "[ANIM4]\nCount = 1\nFrameCount0 = 1\nFrame0 = 66 0 0 0 0 4 4 0\nTimerCount = 1\nTimers = b.ini\n"
         "TimerIDs = 2\n",
         "b.ini [ANIM4]: texture 66"},
        {"texture id defined in two files", "b.ini", "[TEX10]\nTextureFile = pics/p.tga\nCount = 1\n",
         "b.ini [TEX10]: texture id 10 is defined twice, first in a.ini [TEX10]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from the sound texts, so the faults of earlier cases do not add up.
        std::map<std::string, std::string> files = WidgetFixture();
        if (*c.file)
            files[c.file] += c.append;
        for (const auto& [name, text] : files)
            WriteFile(name, text);
        // The same two file names are rewritten for each case, so sections cached from the case
        // before have to go.
        g_IniCache.Clear();
        // The order of the files matters for the id defined twice: a.ini is read first, and the
        // problem is expected at b.ini with a.ini named as the first place.
        const std::vector<std::string> problems = LintLayouts({"a.ini", "b.ini"});
        if (!*c.where) {
            EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
            // The sound case ends here, as the checks below demand at least one problem.
            continue;
        }
        ASSERT_FALSE(problems.empty());
        bool named = false;
        // One matching problem is enough, because a fault can be reported twice. The broken ANIM3
        // is expected under the combo box that names it, while the check of the animation's own
        // section may report it too.
        for (const std::string& problem : problems)
            named = named || problem.find(c.where) != std::string::npos;
        EXPECT_TRUE(named) << ::testing::PrintToString(problems);
    }
}

}  // namespace

namespace {

// Lints the gallery together with widgets.ini, since a texture id counts as defined only when a
// file of the linted set defines it.
TEST_F(LayoutLintWidgetsTest, GalleryLayoutPasses) {
    // The gallery's layout and the looks it borrows, from their sources; pictures from the
    // demo's archive.
    fs::current_path(KV_FIXTURES_DIR "/../../tools/uidemo/data");
    MountArchives(KV_GAME_DIR "/uidemo%d.cpr");
    // Without the archive the pictures could not be read, and the lint would list them instead of
    // showing the missing archive.
    ASSERT_NE(g_GameArchiveContainer, nullptr);
    const std::vector<std::string> problems = LintLayouts({"./scripts/widgets.ini", "./scripts/gallery.ini"});
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    // The working folder is shared by the process, so it is set back for the tests that follow.
    fs::current_path(m_dir);
}

}  // namespace
