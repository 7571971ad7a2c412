#pragma once
// The one controller of a running game.
// (Grows into the full session with its command queue and frame step.)
#include <cstdint>

class CGameSession {
public:
    uint32_t m_speedMode = 0;  // 0 normal, 1 fast, 2 slow
    int32_t m_role = -1;       // 0 host or local game (runs the computer players)
    uint32_t m_currentPlayer = 0xFFFF;  // the local player's trader index

    // Tells a trader's player about an event (notice, speed, hot-seat turn).
    void InterruptForEvent(uint32_t /*trader*/, uint32_t /*mode*/, uint32_t /*placeX*/, uint32_t /*placeY*/,
                           uint32_t /*noticeKind*/, uint32_t /*noticeRow*/) {}
};

extern CGameSession g_GameSession;
