// The layout lint over the game's layout files and over small fixtures that each hold one
// fault.
#include "LayoutLint.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/StringTable.h"
#include "ResourceFixture.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Runs LintLayouts over the real layout folders and over a small fixture of two files. The
// real-data tests change to the folder the layouts are named from, mount the picture archives,
// lint, expect no problem and go back to m_dir. The fixture test starts each case from sound
// texts, appends a faulty section, rewrites the files, clears the INI cache and looks for the file
// and section in each problem. The working folder, the archive container, the INI cache and the
// string table are shared by the process, so the order of these steps matters.
class LayoutLintTest : public ResourceTest {};

// Puts a line break after each problem, the last one included; no problems give an empty text. It
// is used only behind << of an expectation, which gtest evaluates only when that expectation
// fails.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Collects every .ini file directly in the scripts folder, so a layout added there is linted
// without a change here. The names are built as "./scripts/name.ini", relative to the game folder,
// the form the lint expects.
TEST_F(LayoutLintTest, GameLayoutFilesPass) {
    // As the game reads them: from its folder, pictures from its archives.
    fs::current_path(KV_GAME_DIR);
    // The archive name is relative, so the change of folder above has to come first.
    MountArchives("kvarch%d_eng_demo.cpr");
    std::vector<std::string> files;
    // With an error code the iterator's constructor does not throw for a folder that cannot be
    // opened; it gives an empty range and the loop is skipped.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("scripts", error))
        if (entry.is_regular_file() && entry.path().extension() == ".ini")
            files.push_back("./scripts/" + entry.path().filename().string());
    // A directory is listed in no fixed order. Sorting hands the files to the lint in the same
    // order on each run, which keeps failure messages comparable.
    std::sort(files.begin(), files.end());
    const std::vector<std::string> problems = LintLayouts(files);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    // Leaves the game folder again, since the working folder belongs to the process and not to
    // this test.
    fs::current_path(m_dir);
}

// The three layouts are linted as one set, because a texture id used in one file may be defined in
// another.
TEST_F(LayoutLintTest, WidgetDemoLayoutPasses) {
    // The demo's layout from its sources, its pictures from the demo's archive.
    fs::current_path(KV_FIXTURES_DIR "/../../tools/uidemo/data");
    MountArchives(KV_GAME_DIR "/uidemo%d.cpr");
    // Stops before the lint when no container is mounted. Otherwise the pictures would be reported
    // as unreadable one by one and the real cause would be hidden.
    ASSERT_NE(g_GameArchiveContainer, nullptr);
    const std::vector<std::string> problems =
        LintLayouts({"./scripts/widgets.ini", "./scripts/parchment.ini", "./scripts/sidemenu.ini"});
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    fs::current_path(m_dir);
}

// A fixture of every checked kind over two files, all sound.
std::map<std::string, std::string> SoundFixture() {
    // The two files depend on each other: TEXLIST1 takes id 10 from a.ini and id 11 from b.ini,
    // and ANIM1 in b.ini shows both textures. Cases append to these texts, so a new case must use
    // section numbers that are free here, unless the clash is the fault it tests. Changing a
    // number here can give other cases a second fault, and those cases then fail.
    return {
        {"a.ini", "; pictures\n[TEX10]\nTextureFile = pics/p.tga\nCount = 2\nOffsetNSize0 = 0 0 4 4\n"
                  "OffsetNSize1 = 4 0 4 4\n"
                  "[TEXLIST1]\nCount = 2\nFiles = a.ini b.ini\nIDs = 10 11\n"
                  "[TEXCOL0]\nCount = 1\nFileMask0 = pics/*.tga\n"
                  "[Chart0]\nColumns = 2\nColumnSize = 10 20\n"
                  "[SCREEN1]\nSize = 800 600\nTTPos = 22 457\nTTFont = 5\n"
                  "; side menus\n[TEXLIST20000]\nCount = 1\nFiles = a.ini\nIDs = 10\n"
                  "[MENUBASE0]\nFiles = a.ini\nParchmentTexID = 10\nBackgroundTexID = 10\nShadowTexID = 10\n"
                  "SeparatorTexID = 10\nScrollMS = 250\nMenuRow2DPos = 0 4 0\n"
                  "[AnimButton1]\nFiles = a.ini\nTexCol = 0\nHoverSet = 0\n"
                  "[Other]\nCount = 1\n"},
        {"b.ini",
         "[TEX11]\nTextureFile = pics/p.tga\nCount = 1\n"
         "[TIMER1]\nCount = 2\nTimes = 100 200\n"
         "[ANIM1]\nCount = 1\nFrameCount0 = 2\nFrame0 = 10 0 0 0 0 4 4 0, 11 0 4 0 0 4 4 0\n"
         "TimerCount = 1\nTimers = b.ini\nTimerIDs = 1\n"
         "[MOTION2D1]\nCount = 2\nWayPoints = 0 0 0 10 0 0\nTimer = 1\n"
         "[Font5]\nParams = 4 4 1\nFont = pics/font.tga\n"
         "; widgets\n[Button1]\nMFile = b.ini\nMotion = 1\nDisable = -1\nNeutral = 1\nNFile = b.ini\n"
         "Pressed = 1\nPFile = b.ini\nHover = -1\nText = #30001\nCheckText = plain\n"
         "[Button2]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\n"
         "[TextBox1]\nText = #30001\n"
         "[KVSCROLLBAR1]\nUpButtonID = 1\nDownButtonID = 2\nScrollButtonID = 1\nFiles = b.ini\n"
         "BackgroundTexID = 10\n"
         "; parchments\n[TEXLIST16000]\nCount = 1\nFiles = b.ini\nIDs = 11\n"
         "[TEXCOL2]\nCount = 1\nFileMask0 = pics/*.tga\n"
         "[Parchment0]\nFiles = b.ini\nWaxTexID = 11\nScrollbarID = 1\nDecoLettersCol = 2\n"
         "[DialogBG0]\nTexID = 10\nShadowRightTexID = 11\nShadowBottomTexID = 11\nDrawingTexID = 10\n"
         "TileSize = 32\n"},
    };
}

// Each case must raise its own problem and no other, which also shows that one fault does not make
// the lint complain about sound sections.
TEST_F(LayoutLintTest, EachFaultIsNamedWithItsFileAndSection) {
    WritePicture("pics/p.tga", SolidPicture(8, 4, 0xFF808080));
    // The font picture is 472 by 4 pixels, 118 times the width of 4 that Params = 4 4 1 gives in
    // Font5.
    WritePicture("pics/font.tga", SolidPicture(118 * 4, 4, 0xFFFFFFFF));
    // This is the text behind the "#30001" captions of the fixture. Ids 30002 and 30003 are left
    // without a text, and the two caption cases rely on that.
    SetStringText(30001, "Sail");
    // An empty file name means that nothing is appended, and an empty "where" means that the lint
    // must find no problem. Otherwise "where" is a piece of text that each reported problem has to
    // contain.
    struct Case {
        const char* what;
        const char* file;
        std::string append;
        const char* where;       // in the problem
        const char* other = "";  // c.ini, a file the buttons name but the lint is not given
    };
    // Everything in an appended section except the tested fault has to be sound: ANIM2 names
    // texture 77, which nothing defines, but its timer 1 exists in b.ini. The keys Count and
    // count, and the sections Chart0 and chart0, clash because letter case is ignored. In SCREEN4
    // the tooltip's x of 201 lies past the width of 200. The button with only Motion = -1 leaves
    // all its looks to their defaults, so its expected text stops at "the " and fits whichever
    // look is named.
    const Case cases[] = {
        {"sound", "", "", ""},
        {"texture id defined twice", "b.ini", "[TEX10]\nTextureFile = pics/p.tga\nCount = 1\n",
         "b.ini [TEX10]"},
        {"animation naming an undefined texture", "b.ini",
         "[ANIM2]\nCount = 1\nFrameCount0 = 1\nFrame0 = 77 0 0 0 0 4 4 0\nTimerCount = 1\nTimers = b.ini\n"
         "TimerIDs = 1\n",
         "b.ini [ANIM2]: texture 77"},
        {"list naming an undefined texture", "a.ini", "[TEXLIST2]\nCount = 1\nFiles = a.ini\nIDs = 78\n",
         "a.ini [TEXLIST2]"},
        {"duplicate key", "b.ini", "[TIMER2]\nCount = 1\nTimes = 5\ncount = 2\n",
         "b.ini [TIMER2]: the key count"},
        {"duplicate section", "a.ini", "[chart0]\nColumns = 1\n", "a.ini [chart0]"},
        {"texture without its picture", "a.ini", "[TEX12]\nTextureFile = pics/none.tga\nCount = 1\n",
         "a.ini [TEX12]"},
        {"timer with empty times", "b.ini", "[TIMER3]\nCount = 2\nTimes =\n", "b.ini [TIMER3]"},
        {"animation whose timer is missing", "b.ini",
         "[ANIM3]\nCount = 1\nFrameCount0 = 1\nFrame0 = 10 0 0 0 0 4 4 0\nTimerCount = 1\nTimers = b.ini\n"
         "TimerIDs = 9\n",
         "b.ini [ANIM3]"},
        {"motion without a timer", "b.ini", "[MOTION2D2]\nCount = 1\n", "b.ini [MOTION2D2]"},
        {"table with negative columns", "a.ini", "[Chart1]\nColumns = -1\n", "a.ini [Chart1]"},
        {"collection with an empty mask", "a.ini", "[TEXCOL1]\nCount = 1\nFileMask0 =\n", "a.ini [TEXCOL1]"},
        {"font without its image", "b.ini", "[Font1]\nParams = 4 4 1\nFont = pics/none.tga\n",
         "b.ini [Font1]"},
        {"font beyond the six", "a.ini", "[FONT6]\nParams = 4 4 1\nFont = pics/font.tga\n", "a.ini [FONT6]"},
        {"font cell too wide for the library", "a.ini", "[Font0]\nParams = 556 4 1\nFont = pics/font.tga\n",
         "a.ini [Font0]"},
        {"screen size that is no size", "a.ini", "[SCREEN2]\nSize = wide\n", "a.ini [SCREEN2]: the size"},
        {"screen tooltip font outside the six", "a.ini", "[SCREEN3]\nTTFont = 6\n", "a.ini [SCREEN3]"},
        {"screen tooltip position outside it", "b.ini", "[SCREEN4]\nSize = 200 100\nTTPos = 201 20\n",
         "b.ini [SCREEN4]"},
        {"texture list too long", "a.ini", "[TEXLIST3]\nCount = 2147483647\nFiles = a.ini\nIDs = 10\n",
         "a.ini [TEXLIST3]"},
        {"button look in a file that does not exist", "b.ini",
         "[Button3]\nMotion = -1\nDisable = -1\nNeutral = 1\nNFile = d.ini\nPressed = -1\nHover = -1\n",
         "b.ini [Button3]: the Neutral look: the file d.ini"},
        {"button look defaulting to a file that does not exist", "b.ini", "[Button3]\nMotion = -1\n",
         "b.ini [Button3]: the "},
        {"button motion missing", "b.ini",
         "[Button3]\nMFile = b.ini\nMotion = 4\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\n",
         "b.ini [Button3]: the motion: b.ini has no [MOTION2D4]"},
        {"button look whose timer is missing", "b.ini",
         "[Button3]\nMotion = -1\nDisable = -1\nNeutral = 4\nNFile = c.ini\nPressed = -1\nHover = -1\n",
         "b.ini [Button3]: the timer of [ANIM4] of c.ini",
         "[ANIM4]\nCount = 1\nFrameCount0 = 1\nFrame0 = 10 0 0 0 0 4 4 0\nTimerCount = 1\nTimers = c.ini\n"
         "TimerIDs = 8\n"},
        {"button caption without a text", "a.ini",
         "[Button3]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nCheckText = #30002\n",
         "a.ini [Button3]: the caption #30002"},
        {"text box caption without a text", "a.ini", "[TextBox2]\nText = #30003\n",
         "a.ini [TextBox2]: the caption"},
        {"scroll bar naming a missing button", "a.ini",
         "[KVSCROLLBAR2]\nUpButtonID = 1\nDownButtonID = 9\nScrollButtonID = 1\nFiles = b.ini\n"
         "BackgroundTexID = 10\n",
         "a.ini [KVSCROLLBAR2]: DownButtonID: b.ini has no [Button9]"},
        {"scroll bar texture not defined", "a.ini",
         "[KVSCROLLBAR2]\nUpButtonID = 1\nDownButtonID = 2\nScrollButtonID = 1\nFiles = b.ini\n"
         "BackgroundTexID = 79\n",
         "a.ini [KVSCROLLBAR2]: texture 79"},
        {"parchment naming a missing scroll bar", "b.ini",
         "[Parchment1]\nWaxTexID = 11\nScrollbarID = 7\nDecoLettersCol = 2\n",
         "b.ini [Parchment1]: the scroll bar: b.ini has no [KVSCROLLBAR7]"},
        {"parchment initials missing", "b.ini",
         "[Parchment1]\nWaxTexID = 11\nScrollbarID = 1\nDecoLettersCol = 9\n",
         "b.ini [Parchment1]: the initials: b.ini has no [TEXCOL9]"},
        {"parchment wax not defined", "b.ini",
         "[Parchment1]\nWaxTexID = 80\nScrollbarID = 1\nDecoLettersCol = 2\n",
         "b.ini [Parchment1]: texture 80"},
        {"dialog tiles without a size", "b.ini", "[DialogBG1]\nTexID = 10\n",
         "b.ini [DialogBG1]: the tile size 0"},
        {"dialog shadow not defined", "b.ini", "[DialogBG1]\nTileSize = 16\nShadowRightTexID = 81\n",
         "b.ini [DialogBG1]: texture 81"},
        {"side menu texture outside its file", "a.ini",
         "[MENUBASE1]\nFiles = a.ini\nParchmentTexID = 11\nBackgroundTexID = 10\nShadowTexID = 10\n"
         "SeparatorTexID = 10\n",
         "a.ini [MENUBASE1]: ParchmentTexID: a.ini has no [TEX11]"},
        {"animation panel entry naming an undefined texture", "b.ini", "[Anim0]\nAnimations = 1\nBGID = 82\n",
         "b.ini [Anim0]: texture 82"},
        {"animation panel entry without frames", "b.ini", "[Anim5]\nBGID = 10\n",
         "b.ini [Anim5]: the panel entry has no frames"},
        {"animated button without its frames", "a.ini", "[AnimButton2]\nFiles = a.ini\nTexCol = 5\n",
         "a.ini [AnimButton2]: the frames: a.ini has no [TEXCOL5]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the fault of one case out of the next.
        std::map<std::string, std::string> files = SoundFixture();
        // Tests the first character, which is the terminating zero for the sound case. Without the
        // test that case would add an entry with an empty file name.
        if (*c.file)
            files[c.file] += c.append;
        // Written for each case, mostly empty, so that the text a former case put into c.ini does
        // not stay on disk.
        files["c.ini"] = c.other;
        for (const auto& [name, text] : files)
            WriteFile(name, text);
        // The files keep their names from case to case. Without clearing the cache the lint could
        // still see the texts of the case before.
        g_IniCache.Clear();
        // c.ini is left out of the list on purpose: its ANIM4 is reached only through the button
        // that names it, which shows that the lint follows references out of the set.
        const std::vector<std::string> problems = LintLayouts({"a.ini", "b.ini"});
        if (!*c.where) {
            EXPECT_TRUE(problems.empty()) << Joined(problems);
            continue;
        }
        // The loop below would pass with nothing to look at, so an undetected fault has to fail
        // here.
        ASSERT_FALSE(problems.empty());
        // Each problem has to match, not just one of them; a side effect reported for another
        // section fails the case.
        for (const std::string& problem : problems)
            EXPECT_NE(problem.find(c.where), std::string::npos) << problem;
    }
    // Takes the caption text out again, so that later tests in the same process do not find it.
    ClearStringTexts();
}

}  // namespace
