#pragma once
// The projection of the coastline onto the sea chart: a conformal conic on the sphere, an affine
// map fitted to the towns' harbours, and a thin-plate spline that bends the result through every
// anchor so that each lands exactly on its chart point.
#include <string>
#include <vector>

struct GeoPoint {
    double lon = 0.0;  // degrees east
    double lat = 0.0;  // degrees north
};

struct ChartPointD {
    double x = 0.0;
    double y = 0.0;
};

// A place whose chart point is fixed.
struct GeoAnchor {
    GeoPoint geo;
    ChartPointD chart;
    int line = 0;  // in its source file, for messages
};

// Lambert conformal conic on a sphere: standard parallels 50 and 60 N, origin 55 N, central
// meridian 15 E; plane coordinates in degrees of arc, x east and y north.
ChartPointD ConicPlane(GeoPoint p);

class ChartProjection {
public:
    // Fits the affine part to the first `fitCount` anchors (least squares) and the spline
    // through all of them. False with the reason when the anchors are too few, two share a
    // point or the system is singular; `badLine` then names an anchor's line where one is to blame.
    bool Fit(const std::vector<GeoAnchor>& anchors, size_t fitCount, std::string& why, int& badLine);
    ChartPointD Project(GeoPoint p) const;
    ChartPointD ProjectPlane(ChartPointD plane) const;
    // The smallest Jacobian determinant of the plane-to-chart map (oriented so that an unfolded
    // map is positive) over the samples, `step` degrees apart, of the geographic box whose
    // image falls on the chart; `where` receives its place. Positive means the warp does not fold.
    double SmallestJacobian(GeoPoint southWest, GeoPoint northEast, double step, int chartWidth,
                            int chartHeight, GeoPoint& where) const;

private:
    double m_affine[2][3] = {};  // chart = A x (plane x, plane y, 1)
    std::vector<ChartPointD> m_centres;
    std::vector<double> m_weightX, m_weightY;  // per centre
    double m_polyX[3] = {}, m_polyY[3] = {};   // the spline's own affine part
    double m_orientation = 1.0;                // sign of the affine determinant
};
