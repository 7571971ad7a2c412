#include "session/GameSession.h"

CGameSession g_GameSession;
