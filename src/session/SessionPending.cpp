// Session steps whose bodies come with the hot-seat, save and LAN code and
// with the fleet's sea router. Until then they do nothing.
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "session/GameSession.h"

void CGameSession::StartHotSeat() {}

void CGameSession::ProcessPendingTurns() {}

void CGameSession::ShowPlayerLeft(uint32_t, uint32_t) {}

void CGameSession::ShowChatLine(const GameCommand&) {}

// An automatic save (bit 31 of p1) while autosave is off is skipped; any other save cannot be
// written until the save code exists.
SaveResult CGameSession::SaveGame(const GameCommand& cmd) {
    if ((cmd.p1 & 0x80000000u) != 0 && !m_autosaveOn)
        return SaveResult::Skipped;
    return SaveResult::Failed;
}

RouterLoadResult EnsureSeaRouter() {
    if (g_SeaRouter.IsLoaded())
        return {true, ""};
    return g_SeaRouter.Load();
}

void UpdateNearbyShips() { g_Fleet.UpdateNearbyShips(); }

void CGameSession::InterruptForEvent(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
