// The world's side of the offers between players, as the offer commands reach it. Nothing is
// offered, taken or withdrawn until the offers themselves are built.
#include "world/World.h"

bool CWorld::CreatePlayerOffer(CPlayerOffer& /*node*/, const GameCommand& /*command*/) { return false; }

void CWorld::AcceptPlayerOffer(uint32_t /*id*/, uint8_t /*seller*/, uint8_t /*buyer*/) {}

void CWorld::WithdrawPlayerOffer(uint32_t /*id*/, uint8_t /*seller*/, uint8_t /*buyer*/) {}
