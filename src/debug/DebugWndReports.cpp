// The debug window's "?" menu dialogs: trader information (153), the statistics chart (152)
// and the automatic trade of the player's office in the selected town (155).
#include <memory>

#include "debug/AutoTradeDebugDialog.h"
#include "debug/DebugPages.h"
#include "debug/DebugWnd.h"
#include "debug/ShipInfoDebugDialog.h"
#include "debug/StatisticsGraphDialog.h"

bool CDebugWnd::IsReportDialogCommand(uint32_t id) {
    return id == ID_TRADER_INFO || id == ID_STATISTICS || id == ID_KONTOR_AUTOTRADE;
}

bool CDebugWnd::OpenReportDialog(uint32_t id) {
    switch (id) {
    case ID_TRADER_INFO: return DoModal(std::make_unique<CShipInfoDebugDialog>(), nullptr);
    case ID_STATISTICS: return DoModal(std::make_unique<CStatisticsGraphDialog>(m_town), nullptr);
    case ID_KONTOR_AUTOTRADE:
        return DoModal(
            std::make_unique<CAutoTradeDebugDialog>(m_town, static_cast<uint16_t>(debugpages::LocalPlayer())),
            nullptr);
    default: return false;
    }
}
