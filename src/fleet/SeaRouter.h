#pragma once
// The sea router: builds the routes ships sail between towns and chart points. It holds no
// navigation data yet, so it builds nothing: every ship that asks stays without a route.
#include <cstdint>

#include "fleet/RoutePointList.h"

class CSeaRouter {
public:
    // A route through the request's points (start, waypoints, end). result receives the route
    // or null; the answer is 1 when the result is a new list the caller owns, 0 otherwise.
    uint8_t BuildRoute(const RoutePointList& request, RoutePointList*& result) const;
};

extern CSeaRouter g_SeaRouter;
