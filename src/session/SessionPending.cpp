// Session steps whose bodies come with the new-game, hot-seat, save and LAN code and
// with the fleet's sea router. Until then they do nothing.
#include "session/GameSession.h"

void CGameSession::SetUpNewWorld(const GameCommand&) {}

void CGameSession::CreateTownTraders(const GameCommand&) {}

void CGameSession::CreateCompetitors(const GameCommand&) {}

void CGameSession::StartHotSeat() {}

void CGameSession::ProcessPendingTurns() {}

void CGameSession::ShowPlayerLeft(uint32_t, uint32_t) {}

void CGameSession::ShowChatLine(const GameCommand&) {}

bool CGameSession::SaveGame(const GameCommand&) { return false; }

void CGameSession::BroadcastLobbyState() {}

void CGameSession::StopListening() {}

void CGameSession::ClosePlayerSlot(uint32_t) {}

void EnsureSeaRouter() {}

void UpdateNearbyShips() {}

void CGameSession::InterruptForEvent(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
