#pragma once
// The one controller of a running game.
// (Grows into the full session with its command queue and frame step.)
#include <cstdint>

class CGameSession {
public:
    uint32_t m_speedMode = 0;  // 0 normal, 1 fast, 2 slow
};

extern CGameSession g_GameSession;
