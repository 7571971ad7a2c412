// The session's calls into the fleet's sea router and nearby-ship data.
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "session/GameSession.h"

RouterLoadResult EnsureSeaRouter() {
    if (g_SeaRouter.IsLoaded())
        return {true, ""};
    return g_SeaRouter.Load();
}

void UpdateNearbyShips() { g_Fleet.UpdateNearbyShips(); }
