#pragma once
// The chart geography's sources in data/geo: the coastline (land-50m.txt), the anchors of the
// projection (anchors.txt) and the hand edits (edits.txt). Each reader stops at the first fault
// with the file, the line and the reason.
#include <string>
#include <vector>

#include "Canvas.h"
#include "GeoProjection.h"
#include "SourceError.h"

// The geographic box the coastline is clipped to; anchors must lie inside it.
struct GeoBox {
    double west = -14.0, east = 40.0, south = 45.0, north = 66.0;
    bool Contains(GeoPoint p) const {
        return p.lon >= west && p.lon <= east && p.lat >= south && p.lat <= north;
    }
};

struct GeoRing {
    bool hole = false;
    std::vector<GeoPoint> points;
    int line = 0;
};

// The towns' anchors come first, in town order, then the extra anchors in file order.
struct AnchorSet {
    std::vector<GeoAnchor> anchors;
    size_t townCount = 0;
};

struct ChartPolygon {
    std::string name;
    std::vector<Point> points;
    int line = 0;
};

// A channel of water cut along a polyline in chart pixels; area 1..3 names the river area it
// must stay inside, 0 none.
struct ChartChannel {
    std::string name;
    int area = 0;
    int width = 10;
    std::vector<Point> points;
    int line = 0;
};

struct GeoEdits {
    std::vector<GeoRing> water;  // in lon/lat, projected like the coast
    std::vector<ChartPolygon> land;
    std::vector<ChartChannel> channels;
};

// "ring N" / "hole N" blocks of N "lon lat" lines inside the box; '#' starts a comment.
bool ParseLandRings(const std::string& text, const std::string& shown, const GeoBox& box,
                    std::vector<GeoRing>& out, SourceError& error);
// "town INDEX LON LAT" (chart point: the town's harbour) and "point LON LAT X Y"; every town once.
bool ParseAnchors(const std::string& text, const std::string& shown, const GeoBox& box, AnchorSet& out,
                  SourceError& error);
// Blocks "water NAME" (lon lat lines inside the box), "land NAME" (x y lines) and "channel NAME
// AREA WIDTH" (x y lines), each closed by "end".
bool ParseEdits(const std::string& text, const std::string& shown, const GeoBox& box, GeoEdits& out,
                SourceError& error);
