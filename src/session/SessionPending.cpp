// Session steps whose bodies come with the hot-seat, save and LAN code and
// with the fleet's sea router. Until then they do nothing.
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "session/GameSession.h"

void CGameSession::StartHotSeat() {}

void CGameSession::ProcessPendingTurns() {}

void CGameSession::ShowPlayerLeft(uint32_t, uint32_t) {}

void CGameSession::ShowChatLine(const GameCommand&) {}

RouterLoadResult EnsureSeaRouter() {
    if (g_SeaRouter.IsLoaded())
        return {true, ""};
    return g_SeaRouter.Load();
}

void UpdateNearbyShips() { g_Fleet.UpdateNearbyShips(); }

void CGameSession::InterruptForEvent(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
