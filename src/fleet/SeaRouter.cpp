#include "fleet/SeaRouter.h"

CSeaRouter g_SeaRouter;

// Without navigation data there is no route to hand out.
uint8_t CSeaRouter::BuildRoute(const RoutePointList& /*request*/, RoutePointList*& result) const {
    result = nullptr;
    return 0;
}
