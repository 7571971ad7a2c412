/*
 * Runs the setup dialog as a loop of choice boxes: DoModal shows the main box, hands the chosen
 * button to a handler and shows the box again until EndDialog sets m_ended. The shared state is
 * m_status, one result per row, and m_adapter, the device the results belong to; changing the
 * device discards the results. The row texts, button states and first caption are derived from
 * m_status by UpdateRows, so it has to run after a change and before the next box. Results reach
 * the registry only through SaveResults.
 */
#include "kvsetup/SetupDialog.h"

#include "platform/Dialog.h"
#include "platform/Registry.h"

#include <cstdio>

namespace {

// A question with two buttons; Escape and the close button answer the second.
int32_t AskTwoWay(const char* caption, const std::string& text, const char* yes, const char* no) {
    kvplat::ChoiceBox box;
    box.caption = caption;
    box.text = text;
    box.buttons = {{IDYES, yes}, {IDNO, no}};
    box.enterId = IDYES;
    box.escapeId = IDNO;
    box.kind = kvplat::MB_KIND_INFO;
    // An answer other than the first button, such as a closed box, counts as IDNO.
    const int answer = kvplat::ShowChoiceBox(box);
    return answer == IDYES ? IDYES : IDNO;
}

int32_t AskTestPrompt() {
    return AskTwoWay("Info",
                     "Before starting the game, your graphic card must be submitted to a test.\n"
                     "Would you like to execute the test now?",
                     "Yes", "No");
}

int32_t AskConfirmPicture() {
    return AskTwoWay("Dissolution test", "Was the picture shown correctly?", "Yes", "No");
}

int32_t AskReset() {
    return AskTwoWay("Reset",
                     "Resetting the adjustments will delete your previous test results.\n"
                     "Continue?",
                     "Yes", "No");
}

// A tab in a box's text becomes blanks up to the next column of a width that fits every
// mode name.
std::string ExpandTabs(const std::string& text) {
    constexpr size_t kColumn = 16;
    std::string out;
    size_t column = 0;
    for (char c : text) {
        if (c == '\t') {
            // At least one blank is written, then more up to the next multiple of 16: after
            // "800x600x16" (10 characters) a tab gives 6 blanks, after "1280x1024x16" (12) it
            // gives 4, so the status words line up.
            do {
                out.push_back(' ');
            } while (++column % kColumn != 0);
            continue;
        }
        out.push_back(c);
        column = c == '\n' ? 0 : column + 1;
    }
    return out;
}

int32_t AskNextTest(const std::string& modeText) {
    std::string shown = ExpandTabs(modeText);
    // The mode text comes with an empty status, so its tab leaves only trailing blanks, which are
    // cut off here.
    while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    return AskTwoWay("Dissolution test", "Next Test:\n" + shown, "OK", "Cancel") == IDYES ? IDOK : IDCANCEL;
}

// Closes the key on each way out of LoadResults and SaveResults, early returns included.
struct KeyHandle {
    kvplat::RegKey* key = nullptr;
    ~KeyHandle() { kvplat::RegCloseKey(key); }
};

}  // namespace

CSetupDialog::CSetupDialog(ISetupBackend& backend) : m_backend(backend) {}

void CSetupDialog::OnInitDialog() {
    // The stored adapter has to be known before the list is filled, because FillAdapterList looks
    // it up to set the selection.
    LoadResults();
    FillAdapterList();
    UpdateRows();
}

bool CSetupDialog::HasTestedMode() const {
    for (int32_t status : m_status)
        if (status != MODE_UNTESTED)
            return true;
    return false;
}

std::string CSetupDialog::RowModeText(int32_t row) const {
    return FormatModeText(kRowStringIds[row - 1], "");
}

int32_t CSetupDialog::ShowRowMode(int32_t row) {
    const RowMode mode = GetRowMode(row);
    // A backend result other than MODE_OK is taken as not available, so callers see just these two
    // values.
    return m_backend.RunModeTest(m_adapter, mode.width, mode.height, mode.bits) == MODE_OK ? MODE_OK
                                                                                           : MODE_UNAVAILABLE;
}

// A row outside 1..6 changes nothing. Otherwise OK needs both an opened screen and a Yes to the
// question; a No is stored as not available, just like a screen that did not open.
int32_t CSetupDialog::TestMode(int32_t row, int32_t) {
    if (row < 1 || row > kModeRowCount)
        return MODE_UNTESTED;
    // The library is loaded, used and unloaded again before anything is asked.
    int32_t status = ShowRowMode(row);
    if (status == MODE_OK && AskConfirmPicture() != IDYES)
        status = MODE_UNAVAILABLE;
    m_status[row - 1] = status;
    return status;
}

// Stops at the first row that is declined or not available, or when Escape is still down after a
// test. Rows not reached keep their earlier status, and the texts are refreshed however the loop
// ends.
void CSetupDialog::TestAll() {
    for (int32_t row = 1; row <= kModeRowCount; ++row) {
        if (AskNextTest(RowModeText(row)) != IDOK)
            break;
        if (TestMode(row, 0) == MODE_UNAVAILABLE)
            break;
        if (m_backend.IsEscapeDown())
            break;
    }
    UpdateRows();
}

void CSetupDialog::ResetResults() {
    for (int32_t& status : m_status)
        status = MODE_UNTESTED;
    UpdateRows();
}

void CSetupDialog::UpdateRows() {
    for (int32_t row = 0; row < kModeRowCount; ++row) {
        // The status is an index into a three-entry table, so a value outside 0..2 is shown as
        // untested; m_status itself is left as it is.
        int32_t status = m_status[row];
        if (status < MODE_UNTESTED || status > MODE_UNAVAILABLE)
            status = MODE_UNTESTED;
        m_rowText[row] = FormatModeText(kRowStringIds[row], LoadSetupString(kStatusStringIds[status]));
        // A row that passed cannot be tested again singly until its result is reset.
        m_testEnabled[row] = m_status[row] != MODE_OK;
    }
    // String 7 is "OK" and 13 is "Test all": the first button offers the test as long as no row
    // has a result.
    m_okCaption = LoadSetupString(HasTestedMode() ? 7 : 13);
}

void CSetupDialog::FillAdapterList() {
    m_adapterList = m_backend.ListAdapters();
    m_adapterSelection = 0;
    if (m_adapterList.empty()) {
        // An empty name stands for the default device and keeps the list from being empty.
        m_adapterList.push_back("");
    } else {
        for (size_t i = 0; i < m_adapterList.size(); ++i)
            if (m_adapterList[i] == m_adapter)
                m_adapterSelection = static_cast<int32_t>(i);
    }
    // When the stored adapter is no longer listed, entry 0 is selected and this call drops the
    // results loaded for the old device.
    OnAdapterChanged();
}

void CSetupDialog::OnAdapterChanged() {
    const std::string previous = m_adapter;
    if (m_adapterSelection >= 0 && size_t(m_adapterSelection) < m_adapterList.size())
        m_adapter = m_adapterList[size_t(m_adapterSelection)];
    else
        m_adapter.clear();
    // Results hold for one device only. Choosing the same one again keeps them.
    if (m_adapter != previous)
        ResetResults();
}

void CSetupDialog::LoadResults() {
    // Rows whose value is missing or holds an unknown word stay untested.
    for (int32_t& status : m_status)
        status = MODE_UNTESTED;
    KeyHandle key;
    if (kvplat::RegCreateKey(kResultsKey, &key.key) != kvplat::REG_OK) {
        // As a missing key: nothing tested, the adapter as it was.
        std::fprintf(stderr, "kvsetup: the stored results cannot be read: %s\n", kvplat::RegGetLastError());
        return;
    }
    char data[1024];
    auto query = [&](const std::string& name, std::string* out) {
        uint32_t size = sizeof data;
        if (kvplat::RegQueryValue(key.key, name.c_str(), nullptr, data, &size) != kvplat::REG_OK || size == 0)
            return false;
        // The size returned counts the terminating null, so "OK" comes back as 3 and 2 characters
        // are kept; a size of 0 was refused above, as the subtraction would wrap.
        out->assign(data, size - 1);
        return true;
    };
    std::string value;
    for (int32_t row = 0; row < kModeRowCount; ++row) {
        if (!query(RowValueName(row + 1), &value))
            continue;
        for (int32_t status = MODE_UNTESTED; status <= MODE_UNAVAILABLE; ++status)
            if (value == kStatusRegistryWords[status]) {
                m_status[row] = status;
                break;
            }
    }
    if (query(kAdapterValueName, &value))
        m_adapter = value;
}

// Writing stops at the first failure, so values written before it may already be in place. The
// error text is fetched before the key is closed on return.
bool CSetupDialog::SaveResults() {
    m_saveError.clear();
    KeyHandle key;
    bool ok = kvplat::RegCreateKey(kResultsKey, &key.key) == kvplat::REG_OK;
    for (int32_t row = 0; ok && row < kModeRowCount; ++row) {
        const int32_t status =
            m_status[row] >= MODE_UNTESTED && m_status[row] <= MODE_UNAVAILABLE ? m_status[row] : 0;
        ok = kvplat::RegSetStringValue(key.key, RowValueName(row + 1).c_str(),
                                       kStatusRegistryWords[status]) == kvplat::REG_OK;
    }
    if (ok)
        ok = kvplat::RegSetStringValue(key.key, kAdapterValueName, m_adapter) == kvplat::REG_OK;
    if (!ok)
        m_saveError = kvplat::RegGetLastError();
    return ok;
}

void CSetupDialog::EndDialog(int32_t code) {
    m_ended = true;
    m_endCode = code;
}

void CSetupDialog::SaveAndClose(int32_t code) {
    if (SaveResults()) {
        EndDialog(code);
        return;
    }
    // The dialog stays open: OK can be tried again, Escape leaves without saving.
    const std::string text =
        "The test results could not be saved in\n" + kvplat::RegistryFilePath() + "\n\n" + m_saveError;
    kvplat::ShowMessageBox("KVSetup", text.c_str(), kvplat::MB_KIND_ERROR);
}

void CSetupDialog::OnOK() { CloseKeepingResults(IDOK); }

void CSetupDialog::OnClose() { CloseKeepingResults(IDCANCEL); }

void CSetupDialog::CloseKeepingResults(int32_t code) {
    // One result of either kind is enough to save and close; the rows still untested are saved as
    // such. After TestAll the loop in DoModal shows the box again, now with the new results.
    if (HasTestedMode()) {
        SaveAndClose(code);
        return;
    }
    // Nothing tested yet: offer the test; the dialog stays open for it.
    if (AskTestPrompt() == IDYES)
        TestAll();
    else
        EndDialog(code);
}

// Leaves without saving: results of this session are lost and the registry keeps what it had.
void CSetupDialog::OnCancel() { EndDialog(IDCANCEL); }

void CSetupDialog::OnReset() {
    if (!HasTestedMode())
        return;
    if (AskReset() == IDYES)
        ResetResults();
}

int32_t CSetupDialog::ShowMainBox() {
    kvplat::ChoiceBox box;
    box.caption = "KVSetup";
    std::string text =
        "Graphic device:\n" + (m_adapter.empty() ? std::string("(default)") : m_adapter) + "\n";
    for (const std::string& row : m_rowText)
        text += "\n" + row;
    box.text = ExpandTabs(text);
    box.buttons.push_back({IDOK, m_okCaption});
    box.buttons.push_back({IDC_RESET, "Reset"});
    // A box holds few buttons: the rows' Test buttons are offered in a box of their own.
    for (bool enabled : m_testEnabled)
        if (enabled) {
            box.buttons.push_back({IDC_TEST_MODE, "Test a mode\xE2\x80\xA6"});
            break;
        }
    if (m_adapterList.size() > 1)
        box.buttons.push_back({IDC_ADAPTER_LIST, "Graphic device\xE2\x80\xA6"});
    box.buttons.push_back({IDCANCEL, "Cancel"});
    box.enterId = IDOK;
    // Escape gives IDCANCEL and discards, while closing the box gives kChoiceClosed, which DoModal
    // sends to OnClose to save.
    box.escapeId = IDCANCEL;
    return kvplat::ShowChoiceBox(box);
}

int32_t CSetupDialog::ChooseTestButton() {
    kvplat::ChoiceBox box;
    box.caption = "Test a mode";
    box.text = "Which display mode shall be tested full screen?";
    for (int32_t row = 0; row < kModeRowCount; ++row) {
        if (!m_testEnabled[row])
            continue;
        box.buttons.push_back({kRowTestButtonIds[row], "Test " + RowValueName(row + 1)});
    }
    box.buttons.push_back({IDCANCEL, "Cancel"});
    // Enter takes the first row still open for testing, or Cancel if there is none.
    box.enterId = box.buttons.front().id;
    box.escapeId = IDCANCEL;
    return kvplat::ShowChoiceBox(box);
}

void CSetupDialog::ChooseAdapter() {
    kvplat::ChoiceBox box;
    box.caption = "Graphic device";
    box.text = "Choose the graphic device to test:";
    // As many devices as the box has room for beside its Cancel.
    for (size_t i = 0; i < m_adapterList.size() && i + 1 < kvplat::kMaxChoiceButtons; ++i)
        box.buttons.push_back({static_cast<int>(i), m_adapterList[i]});
    // The adapter ids count from 0, so IDCANCEL (2) would be the same as the third adapter; 9999
    // lies outside the list and leaves the selection unchanged.
    box.buttons.push_back({kAdapterChoiceCancel, "Cancel"});
    box.enterId = m_adapterSelection;
    box.escapeId = kAdapterChoiceCancel;
    const int answer = kvplat::ShowChoiceBox(box);
    if (answer >= 0 && size_t(answer) < m_adapterList.size())
        m_adapterSelection = answer;
    OnAdapterChanged();
    UpdateRows();
}

int32_t CSetupDialog::DoModal() {
    m_ended = false;
    OnInitDialog();
    while (!m_ended) {
        const int32_t id = ShowMainBox();
        if (id == IDOK) {
            OnOK();
        } else if (id == IDCANCEL) {
            OnCancel();
        } else if (id == kvplat::kChoiceClosed) {
            OnClose();
        } else if (id == IDC_RESET) {
            OnReset();
        } else if (id == IDC_ADAPTER_LIST) {
            ChooseAdapter();
        } else if (id == IDC_TEST_MODE) {
            const int32_t button = ChooseTestButton();
            // Cancel matches no row's button id, so no test is run and the main box comes back.
            for (int32_t row = 0; row < kModeRowCount; ++row)
                if (button == kRowTestButtonIds[row]) {
                    TestMode(row + 1, 1);
                    UpdateRows();
                }
        }
    }
    return m_endCode;
}
