/*
 * Drives the setup dialog and the setup without a person against FakeSetupBackend, and checks what
 * was shown, tested and stored. Answers are queued before a dialog starts and are taken in the
 * order in which its boxes ask. Afterwards the recorded boxes and the results file in a temporary
 * config home are boiled down to short strings of letters, captions and plus or minus signs, so
 * that a whole run fits into one row of a table. The answer queue and the box record are shared by
 * the process and have to be cleared between runs.
 */
#include "FakeSetupBackend.h"
#include "TempConfigHome.h"

#include "kvsetup/AutoSetup.h"
#include "kvsetup/SetupDialog.h"
#include "platform/Dialog.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The order is the order of the mode rows. Position i in every string of result letters or offered
// tests belongs to name i, so "ONUUUU" means 800x600x16 OK and 800x600x32 not available.
const char* const kModeNames[kModeRowCount] = {"800x600x16",  "800x600x32",   "1024x768x16",
                                               "1024x768x32", "1280x1024x16", "1280x1024x32"};

// The stored results as one letter per row (U untested, O OK, N not available, ? missing or
// other) and the adapter: "OUUUUU|A - d"; "none" when nothing was ever written.
std::string StoredResults(const kvtest::TempConfigHome& home) {
    // Asked before the key is opened, so that a run which wrote nothing can be told from one that
    // stored six untested modes.
    if (!home.FileExists())
        return "none";
    kvplat::RegKey* key = nullptr;
    if (kvplat::RegCreateKey(kResultsKey, &key) != kvplat::REG_OK)
        return "unreadable";
    std::string out;
    char data[1024];
    auto query = [&](const char* name) -> std::string {
        // Goes in as the room in the buffer and comes back as the length of the value, so it is
        // set anew for each query.
        uint32_t size = sizeof data;
        if (kvplat::RegQueryValue(key, name, nullptr, data, &size) != kvplat::REG_OK)
            return "?";
        // The length counts the closing zero: "OK" comes back as 3 and gives a string of 2.
        return std::string(data, size - 1);
    };
    for (const char* name : kModeNames) {
        const std::string v = query(name);
        // Compares the stored words exactly, including case, so a stored "ok" becomes '?'. The
        // word for a failed mode in the file, INAVAILABLE, is not the one the boxes show.
        out += v == "UNTESTED" ? 'U' : v == "OK" ? 'O' : v == "INAVAILABLE" ? 'N' : '?';
    }
    out += "|" + query("Adapter");
    kvplat::RegCloseKey(key);
    return out;
}

// Builds the file as text instead of through the registry layer, which lets a test start from
// values the dialog would not write itself. The results need one letter for each mode row. Letters
// other than O, N and l give UNTESTED; "lUUUUU" stores "ok" for 800x600x16 and UNTESTED for the
// rest.
std::string ResultsFile(const char* results, const char* adapter) {
    std::string text = "[SOFTWARE\\Tessaril\\Korvalen 2]\n";
    for (int row = 0; row < kModeRowCount; ++row) {
        const char c = results[row];
        const char* word = c == 'O' ? "OK" : c == 'N' ? "INAVAILABLE" : c == 'l' ? "ok" : "UNTESTED";
        text += std::string("\"") + kModeNames[row] + "\"=\"" + word + "\"\n";
    }
    return text + "\"Adapter\"=\"" + adapter + "\"\n";
}

// What one showing of the main box said: the row statuses as letters and the caption of
// button 1.
struct MainBoxView {
    std::string rows;
    std::string button1;
};

// Cuts the status out of the box's text. For a line such as "800x600x16  Untested", the search
// finds the line break before the name, the text after the name is kept, its leading spaces are
// dropped, and the cut at the next line break leaves "Untested", which gives U.
MainBoxView ReadMainBox(const kvplat::DialogRecord& box) {
    MainBoxView view;
    for (const char* name : kModeNames) {
        // The line break in front and the space behind tie the match to a whole name at the start
        // of a line.
        const size_t at = box.text.find(std::string("\n") + name + " ");
        std::string status = at == std::string::npos ? "" : box.text.substr(at + 1 + std::strlen(name));
        status = status.substr(status.find_first_not_of(' '));
        status = status.substr(0, status.find('\n'));
        // These are the words shown to the user. They differ from the stored ones, so a mix-up of
        // the two turns up as '?'.
        view.rows += status == "OK"              ? 'O'
                     : status == "Untested"      ? 'U'
                     : status == "Not available" ? 'N'
                                                 : '?';
    }
    // The caption changes with the state: "Test all" while no row is tested, "OK" as soon as one
    // is.
    view.button1 = box.buttons.empty() ? "" : box.buttons.front();
    return view;
}

// Which rows the last box of Test buttons offered ("+" offered, "-" not); "" when none was
// shown.
std::string OfferedTests(const std::vector<kvplat::DialogRecord>& boxes) {
    std::string mask;
    for (const kvplat::DialogRecord& box : boxes) {
        if (box.caption != "Test a mode")
            continue;
        // Starts again for each such box, so the last one decides. In a run that opens the box
        // twice, the result therefore shows the effect of the first test.
        mask.clear();
        for (const char* name : kModeNames) {
            // A button counts only if its whole label matches. "-+++++" means that the button of
            // the first row is gone and the other five are there.
            bool offered = false;
            for (const std::string& label : box.buttons)
                offered |= label == std::string("Test ") + name;
            mask += offered ? '+' : '-';
        }
    }
    return mask;
}

// Joins the captions in the order shown, for example "KVSetup|Info". Comparing this string checks
// the path through the dialog, including boxes that should not have appeared.
std::string Captions(const std::vector<kvplat::DialogRecord>& boxes) {
    std::string out;
    for (const kvplat::DialogRecord& b : boxes)
        out += (out.empty() ? "" : "|") + b.caption;
    return out;
}

// The caption alone does not make a main box: a record with the same caption but without buttons
// is left out.
std::vector<kvplat::DialogRecord> MainBoxes(const std::vector<kvplat::DialogRecord>& boxes) {
    std::vector<kvplat::DialogRecord> main;
    for (const kvplat::DialogRecord& b : boxes)
        if (b.caption == "KVSetup" && !b.buttons.empty())
            main.push_back(b);
    return main;
}

// Gives each test its own config home and an empty backend. Cases that need a fresh home within
// one test make their own.
class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvplat::ClearDialogSink();
        kvplat::ClearChoiceAnswers();
    }
    // A test that fails early leaves answers unused; they must not reach the next dialog in the
    // process.
    void TearDown() override { kvplat::ClearChoiceAnswers(); }
    // Adds to the end of the queue, so answers left from an earlier script would come first.
    void Script(const std::vector<int>& answers) {
        for (int a : answers)
            kvplat::QueueChoiceAnswer(a);
    }
    kvtest::TempConfigHome m_home;
    FakeSetupBackend m_backend;
};

// Answers of the boxes (button ids): the main box's OK/Test all 1, Cancel 2, Reset 15, Test a
// mode 16, Graphic device 1000, closed -1; the Test buttons 4 and 10..14 and Cancel 2 of the
// box that Test a mode opens; the questions' Yes/OK 1, No/Cancel 2.
constexpr int kClosed = kvplat::kChoiceClosed;
// Two kinds of box share this caption: the announcement before each mode of Test all, and the
// question after a mode was shown. A mode tested by its own button has only the question.
const char* const kDT = "Dissolution test";

// The rows below fill this by position, so a new or moved field has to be changed in each of them.
struct DialogCase {
    const char* name;
    const char* startFile;  // results letters ('l' is "ok" in lower case) and adapter; null: no file
    const char* storedAdapter;
    std::vector<std::string> adapters;
    std::vector<std::string> refused;
    // What the backend reports for the key after a test. It has nothing to do with Escape as an
    // answer to a box, which is 2 in the script.
    bool escapeHeld;
    std::vector<int> answers;
    // Expected: the first and the last main box, the Test buttons the last box of them offered,
    // every box's caption, the stored results and the dialog's end code.
    MainBoxView first;
    MainBoxView last;
    // One sign per mode row, or empty when the run never opened the box of Test buttons.
    std::string offered;
    std::string captions;
    std::string stored;
    // Only tells how the dialog was left. The close button gives IDCANCEL although it writes the
    // results once a mode is tested.
    int endCode;
};

TEST_F(SetupDialogTest, HandlersFollowTheTableOfStartsAndAnswers) {
    const std::vector<std::string> one = {"A - d"};
    const std::vector<std::string> two = {"A - d", "B - d"};
    // The state with nothing to show: no file, a stored adapter that is no longer listed, or a
    // reset.
    const MainBoxView fresh = {"UUUUUU", "Test all"};
    const MainBoxView row1Ok = {"OUUUUU", "OK"};
    const std::string KV = "KVSetup";
    // Brings its own separators, so KV + TM + KV reads "KVSetup|Test a mode|KVSetup".
    const std::string TM = "|Test a mode|";
    // Answers and captions can be matched one by one. In "test a mode, answer No" the script 16,
    // 4, 2, 16, 2, 1 opens the Test buttons, tests 800x600x16, answers No, opens them again,
    // cancels, and presses OK: six answers for six boxes. With nothing tested, button 1 and the
    // close button ask first, while 2 leaves at once. With a tested mode, button 1 and the close
    // button write the file, while 2 leaves it as it was.
    const std::vector<DialogCase> cases = {
        {"first run: Test all asks, No closes and writes nothing",
         nullptr,
         "",
         one,
         {},
         false,
         {1, 2},
         fresh,
         fresh,
         "",
         KV + "|Info",
         "none",
         IDOK},
        {"first run: the close button asks too",
         nullptr,
         "",
         one,
         {},
         false,
         {kClosed, 2},
         fresh,
         fresh,
         "",
         KV + "|Info",
         "none",
         IDCANCEL},
        {"stored OK on the stored adapter: its Test button is gone",
         "OUUUUU",
         "B - d",
         two,
         {},
         false,
         {16, 2, 2},
         row1Ok,
         row1Ok,
         "-+++++",
         KV + TM + KV,
         "OUUUUU|B - d",
         IDCANCEL},
        {"stored OK but the stored adapter is gone",
         "OUUUUU",
         "C - d",
         two,
         {},
         false,
         {16, 2, 2},
         fresh,
         fresh,
         "++++++",
         KV + TM + KV,
         "OUUUUU|C - d",
         IDCANCEL},
        {"every mode OK: no Test button at all",
         "OOOOOO",
         "A - d",
         one,
         {},
         false,
         {kClosed},
         {"OOOOOO", "OK"},
         {"OOOOOO", "OK"},
         "",
         KV,
         "OOOOOO|A - d",
         IDCANCEL},
        {"ok in lower case is untested",
         "lUUUUU",
         "A - d",
         one,
         {},
         false,
         {2},
         fresh,
         fresh,
         "",
         KV,
         "?UUUUU|A - d",
         IDCANCEL},
        {"test a mode, answer No: its Test button stays, close writes INAVAILABLE",
         nullptr,
         "",
         one,
         {},
         false,
         {16, 4, 2, 16, 2, 1},
         fresh,
         {"NUUUUU", "OK"},
         "++++++",
         KV + TM + kDT + "|" + KV + TM + KV,
         "NUUUUU|A - d",
         IDOK},
        {"the last row's button tests the last mode",
         nullptr,
         "",
         one,
         {},
         false,
         {16, 14, 1, 16, 2, kClosed},
         fresh,
         {"UUUUUO", "OK"},
         "+++++-",
         KV + TM + kDT + "|" + KV + TM + KV,
         "UUUUUO|A - d",
         IDCANCEL},
        {"Test all cancelled at the third question keeps rows 3 to 6",
         nullptr,
         "",
         one,
         {},
         false,
         {1, 1, 1, 1, 1, 1, 2, 1},
         fresh,
         {"OOUUUU", "OK"},
         "",
         KV + "|Info|" + kDT + "|" + kDT + "|" + kDT + "|" + kDT + "|" + kDT + "|" + KV,
         "OOUUUU|A - d",
         IDOK},
        {"a mode that fails stops Test all at once",
         nullptr,
         "",
         one,
         {"800x600x32"},
         false,
         {1, 1, 1, 1, 1, 1},
         fresh,
         {"ONUUUU", "OK"},
         "",
         KV + "|Info|" + kDT + "|" + kDT + "|" + kDT + "|" + KV,
         "ONUUUU|A - d",
         IDOK},
        {"Escape held after a test stops Test all",
         nullptr,
         "",
         one,
         {},
         true,
         {1, 1, 1, 1, 2},
         fresh,
         row1Ok,
         "",
         KV + "|Info|" + kDT + "|" + kDT + "|" + KV,
         "none",
         IDCANCEL},
        {"Reset with nothing tested asks nothing",
         nullptr,
         "",
         one,
         {},
         false,
         {15, 2},
         fresh,
         fresh,
         "",
         KV + "|" + KV,
         "none",
         IDCANCEL},
        {"Reset after a test clears the rows but not the file",
         "OUUUUU",
         "A - d",
         one,
         {},
         false,
         {15, 1, 1, 2},
         row1Ok,
         fresh,
         "",
         KV + "|Reset|" + KV + "|Info",
         "OUUUUU|A - d",
         IDOK},
        {"Reset answered No keeps the rows",
         "OUUUUU",
         "A - d",
         one,
         {},
         false,
         {15, 2, 2},
         row1Ok,
         row1Ok,
         "",
         KV + "|Reset|" + KV,
         "OUUUUU|A - d",
         IDCANCEL},
        {"Escape after testing writes nothing",
         nullptr,
         "",
         one,
         {},
         false,
         {16, 4, 1, 2},
         fresh,
         row1Ok,
         "++++++",
         KV + TM + kDT + "|" + KV,
         "none",
         IDCANCEL},
        {"the close button after testing writes",
         nullptr,
         "",
         one,
         {},
         false,
         {16, 4, 1, kClosed},
         fresh,
         row1Ok,
         "++++++",
         KV + TM + kDT + "|" + KV,
         "OUUUUU|A - d",
         IDCANCEL},
        {"a mode that cannot be opened asks nothing",
         nullptr,
         "",
         one,
         {"800x600x16"},
         false,
         {16, 4, 1},
         fresh,
         {"NUUUUU", "OK"},
         "++++++",
         KV + TM + KV,
         "NUUUUU|A - d",
         IDOK},
        {"another graphic device starts untested and keeps its own results",
         "OUUUUU",
         "A - d",
         two,
         {},
         false,
         {1000, 1, 16, 4, 1, 1},
         row1Ok,
         row1Ok,
         "++++++",
         KV + "|Graphic device|" + KV + TM + kDT + "|" + KV,
         "OUUUUU|B - d",
         IDOK},
        {"the device choice left with Escape keeps the device",
         "OUUUUU",
         "A - d",
         two,
         {},
         false,
         {1000, 2, 2},
         row1Ok,
         row1Ok,
         "",
         KV + "|Graphic device|" + KV,
         "OUUUUU|A - d",
         IDCANCEL},
        {"no device listed: one empty entry",
         nullptr,
         "",
         {},
         {},
         false,
         {16, 4, 1, 1},
         fresh,
         row1Ok,
         "++++++",
         KV + TM + kDT + "|" + KV,
         "OUUUUU|",
         IDOK},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A home for each case, made before the dialog reads its results, so that no case starts
        // from the file of the one before. The checks below read this home and not m_home.
        kvtest::TempConfigHome home;
        // Without a start file the case is a first run. That is not the same as a file of untested
        // modes, since "none" is expected when nothing is written.
        if (c.startFile)
            home.WriteFile(ResultsFile(c.startFile, c.storedAdapter));
        // SetUp runs once for the whole table, so each case has to clear the record and the queue
        // itself.
        kvplat::ClearDialogSink();
        kvplat::ClearChoiceAnswers();
        Script(c.answers);
        FakeSetupBackend backend;
        backend.adapters = c.adapters;
        backend.refusedModes = {c.refused.begin(), c.refused.end()};
        backend.escapeHeld = c.escapeHeld;

        CSetupDialog dialog(backend);
        // Escape ends a dialog that runs out of answers, so a wrong script cannot loop.
        EXPECT_EQ(dialog.DoModal(), c.endCode);
        // Answers left over mean that the dialog showed fewer boxes than the script was written
        // for, even if the end code happens to be right.
        EXPECT_EQ(kvplat::PendingChoiceAnswers(), 0u) << "every scripted answer is used";

        const auto boxes = kvplat::GetDialogSink();
        EXPECT_EQ(Captions(boxes), c.captions);
        // Holds for every box of the run, since each button offered has to fit into the limit of
        // the platform's choice box.
        for (const auto& box : boxes)
            EXPECT_LE(box.buttons.size(), kvplat::kMaxChoiceButtons) << box.caption;
        const auto main = MainBoxes(boxes);
        // front and back need at least one box. A failure here ends the whole test, so the cases
        // after it are not run.
        ASSERT_FALSE(main.empty());
        // Both are the same record when the main box was shown only once, as in the case with
        // every mode OK.
        const MainBoxView first = ReadMainBox(main.front()), last = ReadMainBox(main.back());
        EXPECT_EQ(first.rows, c.first.rows);
        EXPECT_EQ(first.button1, c.first.button1);
        EXPECT_EQ(last.rows, c.last.rows);
        EXPECT_EQ(last.button1, c.last.button1);
        EXPECT_EQ(OfferedTests(boxes), c.offered);
        EXPECT_EQ(StoredResults(home), c.stored);
    }
}

TEST_F(SetupDialogTest, TheTestsRunOnTheChosenDeviceAndTheBoxesNameIt) {
    m_backend.adapters = {"A - d", "B - d"};
    // Opens the device choice, takes B - d, opens the Test buttons, tests the first mode, answers
    // Yes and presses OK. One test is expected, and it carries the new device's name.
    Script({1000, 1, 16, 4, 1, 1});
    CSetupDialog dialog(m_backend);
    dialog.DoModal();
    EXPECT_EQ(m_backend.tests, std::vector<std::string>{"B - d|800x600x16"});
    const auto boxes = kvplat::GetDialogSink();
    ASSERT_GE(boxes.size(), 2u);
    // The first main box was shown before the choice was made, so it still names A - d.
    EXPECT_NE(boxes[0].text.find("Graphic device:\nA - d\n"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[1].buttons, (std::vector<std::string>{"A - d", "B - d", "Cancel"}));
    EXPECT_EQ(boxes[0].buttons.back(), "Cancel");
    // The adapter choice is offered only when there is a choice.
    m_backend.adapters = {"A - d"};
    kvplat::ClearDialogSink();
    // The first dialog stored its result for B - d, which is no longer listed. The new dialog
    // therefore starts untested, and 2 leaves it without a question.
    Script({2});
    CSetupDialog single(m_backend);
    single.DoModal();
    const auto singleBoxes = kvplat::GetDialogSink();
    ASSERT_FALSE(singleBoxes.empty());
    for (const std::string& label : singleBoxes.front().buttons)
        EXPECT_EQ(label.find("Graphic device"), std::string::npos);
}

// The stored name fits entries 0 and 2 of the list, and the selection must be 2. Had the name not
// been found, row 0 would have been shown as untested.
TEST_F(SetupDialogTest, NextTestShowsTheModeAndTwoEqualDevicesSelectTheLater) {
    m_backend.adapters = {"Same - d", "Other - d", "Same - d"};
    m_home.WriteFile(ResultsFile("OUUUUU", "Same - d"));
    CSetupDialog dialog(m_backend);
    // Called directly instead of through DoModal, so no main box is shown and the record holds
    // only what the calls below ask.
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.m_adapterSelection, 2);
    EXPECT_EQ(dialog.m_status[0], MODE_OK) << "the stored device is still the selected one";

    // OK to the first announcement, Yes to the question about it, Cancel at the second
    // announcement. That makes three boxes: 0 and 2 are announcements and 1 is the question. The
    // direct call of ResetResults asks nothing, unlike the Reset button.
    Script({1, 1, 2});
    dialog.ResetResults();
    dialog.TestAll();
    const auto boxes = kvplat::GetDialogSink();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Next Test:\n800x600x16");
    EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(boxes[2].text, "Next Test:\n800x600x32");
}

// The script tests the first mode with Yes, presses OK, which fails to save, and then leaves with
// 2. The main box is shown three times: at the start, after the test and after the failure. The
// end code is IDCANCEL because the OK did not close the dialog.
TEST_F(SetupDialogTest, AFailedSaveShowsOneBoxNamingTheFileAndKeepsTheDialogOpen) {
    m_backend.adapters = {"A - d"};
    // Kept to compare with the file afterwards: a failed save must leave the old contents
    // complete, not cut short or half replaced.
    const std::string old = ResultsFile("UUUUUU", "A - d");
    m_home.WriteFile(old);
    m_home.RefuseWrites();
    Script({16, 4, 1, 1, 2});
    CSetupDialog dialog(m_backend);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    int naming = 0;
    // Adds 1 for each box whose text has the full path of the file, so a second report of the same
    // failure would be counted.
    for (const auto& box : kvplat::GetDialogSink())
        naming += box.text.find(m_home.File().string()) != std::string::npos;
    EXPECT_EQ(naming, 1);
    EXPECT_EQ(MainBoxes(kvplat::GetDialogSink()).size(), 3u) << "the main box came back after the failure";
    m_home.AllowWrites();
    EXPECT_EQ(m_home.ReadFile(), old);
    // Once the folder can be written again, the same state saves.
    EXPECT_TRUE(dialog.SaveResults());
    EXPECT_EQ(StoredResults(m_home), "OUUUUU|A - d");
}

TEST_F(SetupDialogTest, AnUnreadableFileReadsAsNoResultsAndKeepsTheAdapter) {
    // A folder in the place of the file makes the path exist while reading it fails, which differs
    // from a first run without a file.
    std::filesystem::create_directories(m_home.File());  // cannot be read as a file
    CSetupDialog dialog(m_backend);
    // Both are set beforehand so that the effect of LoadResults can be seen: the tested row must
    // be cleared, the adapter name must stay.
    dialog.m_adapter = "kept";
    dialog.m_status[3] = MODE_OK;
    ::testing::internal::CaptureStderr();
    // The failure is reported on stderr and not in a box, so the output is captured around this
    // one call.
    dialog.LoadResults();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialog.m_adapter, "kept");
    EXPECT_FALSE(dialog.HasTestedMode());
    EXPECT_NE(err.find("registry.ini"), std::string::npos) << err;
}

// ---- without a person ----

class AutoSetupTest : public SetupDialogTest {
protected:
    // The output in memory: a file could not be written while the tests refuse writes.
    int RunAuto(std::string* out, std::string* err) {
        char* outText = nullptr;
        char* errText = nullptr;
        size_t outSize = 0, errSize = 0;
        std::FILE* o = open_memstream(&outText, &outSize);
        std::FILE* e = open_memstream(&errText, &errSize);
        // The backend is the fixture's, so a test sets its adapters and refused modes before
        // calling this and can read the list of tests afterwards.
        const int status = RunAutoSetup(m_backend, o, e);
        // The text pointers and sizes are only dependable after a flush or close, so both streams
        // are closed before anything is copied.
        std::fclose(o);
        std::fclose(e);
        out->assign(outText, outSize);
        err->assign(errText, errSize);
        // The buffers were allocated by open_memstream and belong to the caller once the streams
        // are closed.
        std::free(outText);
        std::free(errText);
        return status;
    }
};

TEST_F(AutoSetupTest, WritesEveryModeAndTheAdapterAndTheDialogShowsThem) {
    m_backend.adapters = {"A - d", "B - d"};
    m_backend.refusedModes = {"1280x1024x32"};
    // The stored device is the second of the two, so a run that simply took the first one would
    // show up in the recorded tests.
    m_home.WriteFile(ResultsFile("UUUUUU", "B - d"));
    std::string out, err;
    EXPECT_EQ(RunAuto(&out, &err), 0) << err;
    EXPECT_TRUE(kvplat::GetDialogSink().empty()) << "no box and no question";
    EXPECT_EQ(m_backend.tests.size(), 6u);
    EXPECT_EQ(m_backend.tests.front(), "B - d|800x600x16") << "the stored device is tested";
    // The file and the output name the failed mode differently: INAVAILABLE is stored (N here),
    // "Not available" is printed.
    EXPECT_EQ(StoredResults(m_home), "OOOOON|B - d");
    EXPECT_EQ(out, "800x600x16\tOK\n800x600x32\tOK\n1024x768x16\tOK\n1024x768x32\tOK\n1280x1024x16\tOK\n"
                   "1280x1024x32\tNot available\n");

    // The game's reader: the key's value through the registry layer, a 1024-byte buffer.
    kvplat::RegKey* key = nullptr;
    // The key is written out instead of using kResultsKey, so a change of that constant alone
    // would fail here.
    ASSERT_EQ(kvplat::RegCreateKey("SOFTWARE\\Tessaril\\Korvalen 2", &key), kvplat::REG_OK);
    char data[1024];
    uint32_t size = sizeof data;
    ASSERT_EQ(kvplat::RegQueryValue(key, "800x600x16", nullptr, data, &size), kvplat::REG_OK);
    EXPECT_STREQ(data, "OK");
    kvplat::RegCloseKey(key);

    // The dialog only has to show its first box; 2 leaves it without writing. No box was recorded
    // before this, so the first main box is this dialog's.
    Script({2});
    CSetupDialog dialog(m_backend);
    dialog.DoModal();
    EXPECT_EQ(ReadMainBox(MainBoxes(kvplat::GetDialogSink()).front()).rows, "OOOOON");
}

// No file existed before, so besides the status 1 and the path in the error text, the test checks
// that the failed write leaves no file behind. Writing is allowed again before looking for it.
TEST_F(AutoSetupTest, AFailedWriteExitsOneWithTheReason) {
    m_backend.adapters = {"A - d"};
    m_home.RefuseWrites();
    std::string out, err;
    EXPECT_EQ(RunAuto(&out, &err), 1);
    EXPECT_NE(err.find(m_home.File().string()), std::string::npos) << err;
    m_home.AllowWrites();
    EXPECT_FALSE(m_home.FileExists());
}

}  // namespace
