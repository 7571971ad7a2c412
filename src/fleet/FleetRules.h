#pragma once
// Small rules the fleet's state machine and the convoy operations share: who owns a ship or a
// convoy, notices to a human owner, and how readiness rises in port and falls at sea.
#include <cstdint>

#include "common/SessionLink.h"
#include "fleet/Ship.h"
#include "world/Trader.h"
#include "world/World.h"

inline CTrader* TraderOf(uint8_t owner) {
    return owner < g_World.GetTraderCount() ? g_World.GetTrader(owner) : nullptr;
}
inline bool IsComputerOwner(uint8_t owner) {
    const CTrader* t = TraderOf(owner);
    return t && !t->IsHuman();
}
inline bool IsHumanOwner(uint8_t owner) {
    const CTrader* t = TraderOf(owner);
    return t && t->IsHuman();
}
inline bool IsLocalPlayer(uint8_t owner) { return owner == CurrentSession().m_currentPlayer; }

// A notice to the owner when a human plays it; computer traders are never told.
inline void NotifyHuman(uint8_t owner, uint32_t x, uint32_t y, uint32_t kind, uint32_t row) {
    if (IsHumanOwner(owner))
        SessionEvents().InterruptForEvent(owner, 0, x, y, kind, row);
}

constexpr int16_t kReadinessCap = 0x700;

// One unit more readiness, up to the cap; the display hears when the level changed.
inline void RaiseReadiness(CShip& s) {
    const int32_t r = s.m_readiness + 1;
    if (r >= kReadinessCap) {
        s.m_readiness = kReadinessCap;
        return;
    }
    s.m_readiness = static_cast<int16_t>(r);
    if ((r & 0xFF) == 0)
        s.m_changeFlags |= SHIP_CHANGED_READINESS;
}

// At sea readiness falls one unit at a time and never below level -1.
inline void LowerReadiness(CShip& s) {
    const int32_t r = s.m_readiness - 1;
    if ((r & 0xFF) == 0xFF)
        s.m_changeFlags |= SHIP_CHANGED_READINESS;
    if ((r >> 8) < -1)
        s.m_readiness = static_cast<int16_t>(static_cast<uint16_t>(0xFF00 | (r & 0xFF)));
    else
        s.m_readiness = static_cast<int16_t>(r);
}
