/*
 * Tests every mode in one pass by calling the dialog's own methods without running DoModal. The
 * stored adapter must be loaded before the list is filled, and UpdateRows turns the new statuses
 * into the printed lines.
 */
#include "kvsetup/AutoSetup.h"

#include "kvsetup/SetupDialog.h"
#include "platform/Registry.h"

#include <string>

int RunAutoSetup(ISetupBackend& backend, std::FILE* out, std::FILE* err) {
    CSetupDialog dialog(backend);
    dialog.LoadResults();
    dialog.FillAdapterList();
    for (int32_t row = 1; row <= kModeRowCount; ++row)
        dialog.m_status[row - 1] = dialog.ShowRowMode(row);
    dialog.UpdateRows();
    for (const std::string& line : dialog.m_rowText)
        std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
    // By now the lines are already printed, so a failed save shows only in err and the return
    // value.
    if (!dialog.SaveResults()) {
        std::fprintf(err, "kvsetup: the test results could not be saved in %s: %s\n",
                     kvplat::RegistryFilePath().c_str(), dialog.SaveError().c_str());
        return 1;
    }
    return 0;
}
