#pragma once
// The setup tool's main dialog: the graphic device, the six display modes with their test
// results, and the buttons that test, reset and keep them. Its questions and the dialog
// itself are boxes of the platform's dialog layer; the results live in the registry.
#include "kvsetup/SetupBackend.h"
#include "kvsetup/SetupTables.h"

#include <cstdint>
#include <string>
#include <vector>

class CSetupDialog {
public:
    explicit CSetupDialog(ISetupBackend& backend);

    // Runs the dialog until it ends; IDOK or IDCANCEL.
    int32_t DoModal();

    // Handlers.
    void OnInitDialog();
    void OnOK();
    void OnClose();
    void OnCancel();
    void OnReset();
    // The adapter list lost the focus (or a new entry was chosen).
    void OnAdapterKillFocus() { OnAdapterChanged(); }

    bool HasTestedMode() const;
    // Shows row 1..6's mode on the adapter and asks nothing: MODE_OK when its screen opened,
    // MODE_UNAVAILABLE when not.
    int32_t ShowRowMode(int32_t row);
    // Tests row 1..6 and returns its new status; fromButton has no effect.
    int32_t TestMode(int32_t row, int32_t fromButton);
    void TestAll();
    void ResetResults();
    void UpdateRows();
    void FillAdapterList();
    void OnAdapterChanged();
    void LoadResults();
    // False when the results could not be written; SaveError() then says why.
    bool SaveResults();

    // State.
    int32_t m_status[kModeRowCount] = {};
    std::string m_adapter;

    // The controls' contents: the adapter list and its selection, the row texts, whether each
    // row's Test button is enabled, and the caption of button 1.
    std::vector<std::string> m_adapterList;
    int32_t m_adapterSelection = 0;
    std::string m_rowText[kModeRowCount];
    bool m_testEnabled[kModeRowCount] = {};
    std::string m_okCaption = "OK";

    bool HasEnded() const { return m_ended; }
    int32_t EndCode() const { return m_endCode; }
    const std::string& SaveError() const { return m_saveError; }

    // The main dialog shown once as a box; the id of the button chosen.
    int32_t ShowMainBox();
    // The adapter choice: the list's new selection, followed by OnAdapterChanged.
    void ChooseAdapter();
    // The box of the enabled Test buttons; the id of the one chosen, or IDCANCEL.
    int32_t ChooseTestButton();

private:
    void EndDialog(int32_t code);
    // Saves and closes, or shows why the results could not be saved and stays open.
    void SaveAndClose(int32_t code);
    // OK and the close button: save what was tested, or offer the test when nothing was.
    void CloseKeepingResults(int32_t code);
    std::string RowModeText(int32_t row) const;

    ISetupBackend& m_backend;
    bool m_ended = false;
    int32_t m_endCode = IDCANCEL;
    std::string m_saveError;
};

// Button ids of the adapter choice box: the adapters are 0..n-1, this is its Cancel.
constexpr int32_t kAdapterChoiceCancel = 9999;
