/*
 * Maps longitude and latitude to chart pixels in three layers: a conic projection onto a plane, an
 * affine map fitted by least squares, and a radial spline that takes up what the affine map leaves
 * over at the anchors. Fit computes the coefficients and must succeed before the other methods
 * give meaningful results. Project and SmallestJacobian then read the same members: one evaluates
 * the map, the other samples its derivative to find where it folds. Both linear systems in Fit go
 * through one solver that works in place.
 */
#include "GeoProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;

// r^2 ln r^2, 0 at the centre.
double Kernel(double dx, double dy) {
    const double r2 = dx * dx + dy * dy;
    // The logarithm of 0 is minus infinity and 0 times that is not a number, so the limit 0 is
    // returned directly.
    return r2 > 0.0 ? r2 * std::log(r2) : 0.0;
}

// Gaussian elimination with partial pivoting on an n x (n + k) matrix in place; false when a
// pivot vanishes against the matrix's scale.
bool Solve(std::vector<std::vector<double>>& m, size_t n) {
    // Clears each column above and below its pivot, so no back-substitution is needed. The
    // solutions replace columns n onwards, one column per right-hand side; after a failure the
    // matrix is left half reduced.
    double scale = 0.0;
    for (const auto& row : m)
        for (size_t j = 0; j < n; ++j)
            scale = std::max(scale, std::fabs(row[j]));
    // With a scale of 0 the pivot test below would compare 0 < 0 and let a zero pivot through.
    if (scale == 0.0)
        return false;
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < n; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                pivot = r;
        // Relative to the largest coefficient: with a scale of 1000, a pivot under 1e-9 counts as
        // zero.
        if (std::fabs(m[pivot][col]) < scale * 1e-12)
            return false;
        std::swap(m[col], m[pivot]);
        for (size_t r = 0; r < n; ++r) {
            if (r == col || m[r][col] == 0.0)
                continue;
            const double f = m[r][col] / m[col][col];
            // Columns left of col are already 0 in the pivot row, so they can be left out.
            for (size_t j = col; j < m[r].size(); ++j)
                m[r][j] -= f * m[col][j];
        }
    }
    for (size_t r = 0; r < n; ++r) {
        const double d = m[r][r];
        for (size_t j = n; j < m[r].size(); ++j)
            m[r][j] /= d;
    }
    return true;
}
}  // namespace

// Lambert conformal conic on a unit sphere, with standard parallels 50 and 60 north and its origin
// at 55 north, 15 east. At that point theta is 0 and rho equals rho0, giving (0, 0); y grows to
// the north.
ChartPointD ConicPlane(GeoPoint p) {
    const double phi1 = 50.0 * kDeg, phi2 = 60.0 * kDeg, phi0 = 55.0 * kDeg, lambda0 = 15.0 * kDeg;
    const auto t = [](double phi) { return std::tan(std::numbers::pi / 4.0 + phi / 2.0); };
    // The cone constant, about 0.82: one degree of longitude turns the meridian by about 0.82
    // degrees.
    const double n = std::log(std::cos(phi1) / std::cos(phi2)) / std::log(t(phi2) / t(phi1));
    const double f = std::cos(phi1) * std::pow(t(phi1), n) / n;
    const double rho = f / std::pow(t(p.lat * kDeg), n);
    const double rho0 = f / std::pow(t(phi0), n);
    const double theta = n * (p.lon * kDeg - lambda0);
    // Divided by kDeg so that plane units are about one degree of latitude, which keeps the
    // numbers in the fit moderate.
    return {rho * std::sin(theta) / kDeg, (rho0 - rho * std::cos(theta)) / kDeg};
}

// On failure why holds the reason, and badLine the anchor's line or 0 when no single anchor is to
// blame.
bool ChartProjection::Fit(const std::vector<GeoAnchor>& anchors, size_t fitCount, std::string& why,
                          int& badLine) {
    badLine = 0;
    if (fitCount < 3 || fitCount > anchors.size())
        return (why = "at least three anchors are needed for the affine fit", false);
    std::vector<ChartPointD> plane;
    for (const GeoAnchor& a : anchors)
        plane.push_back(ConicPlane(a.geo));
    // Two anchors on one point would give the spline matrix two equal rows. Catching them here
    // allows the message to name both lines.
    for (size_t i = 0; i < anchors.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (std::fabs(plane[i].x - plane[j].x) < 1e-9 && std::fabs(plane[i].y - plane[j].y) < 1e-9) {
                badLine = anchors[i].line;
                return (why = "anchor on the same point as the anchor of line " +
                              std::to_string(anchors[j].line) + " (the spline would be singular)",
                        false);
            }

    // Affine part: normal equations of chart = (x, y, 1) . coefficients, one solve per axis.
    std::vector<std::vector<double>> normal(3, std::vector<double>(5, 0.0));
    for (size_t i = 0; i < fitCount; ++i) {
        const double v[3] = {plane[i].x, plane[i].y, 1.0};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                normal[r][c] += v[r] * v[c];
            normal[r][3] += v[r] * anchors[i].chart.x;
            normal[r][4] += v[r] * anchors[i].chart.y;
        }
    }
    // Points on one line leave the slope across it undetermined, and a pivot vanishes.
    if (!Solve(normal, 3))
        return (why = "the towns' anchors lie on one line: no affine fit", false);
    for (int c = 0; c < 3; ++c) {
        m_affine[0][c] = normal[c][3];
        m_affine[1][c] = normal[c][4];
    }
    const double det = m_affine[0][0] * m_affine[1][1] - m_affine[0][1] * m_affine[1][0];
    // The sign tells whether the affine map mirrors the plane, as it does when y grows north in
    // the plane and down on the chart. SmallestJacobian multiplies by it, so a positive result
    // means the same handedness as the affine map.
    m_orientation = det < 0.0 ? -1.0 : 1.0;

    // The spline through the residuals: [K P; P^T 0] [w; a] = [r; 0].
    const size_t n = anchors.size(), size = n + 3;
    std::vector<std::vector<double>> m(size, std::vector<double>(size + 2, 0.0));
    for (size_t i = 0; i < n; ++i) {
        // The kernel is 0 on the diagonal, so this system depends on the row exchanges in Solve.
        for (size_t j = 0; j < n; ++j)
            m[i][j] = Kernel(plane[i].x - plane[j].x, plane[i].y - plane[j].y);
        const double p[3] = {1.0, plane[i].x, plane[i].y};
        // The last three rows, with 0 on the right, make the weights sum to 0 and balance in x and
        // y. The spline then adds no affine trend beyond its own three coefficients.
        for (size_t k = 0; k < 3; ++k) {
            m[i][n + k] = p[k];
            m[n + k][i] = p[k];
        }
        const ChartPointD flat = {
            m_affine[0][0] * plane[i].x + m_affine[0][1] * plane[i].y + m_affine[0][2],
            m_affine[1][0] * plane[i].x + m_affine[1][1] * plane[i].y + m_affine[1][2],
        };
        // What the affine map misses at this anchor. An anchor beyond fitCount had no part in that
        // map but is still met by the spline.
        m[i][size] = anchors[i].chart.x - flat.x;
        m[i][size + 1] = anchors[i].chart.y - flat.y;
    }
    if (!Solve(m, size))
        return (why = "the anchors make a singular spline system", false);
    m_centres = plane;
    m_weightX.assign(n, 0.0);
    m_weightY.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        m_weightX[i] = m[i][size];
        m_weightY[i] = m[i][size + 1];
    }
    for (size_t k = 0; k < 3; ++k) {
        // The order here is constant, x, y, unlike m_affine, which keeps its constant last.
        m_polyX[k] = m[n + k][size];
        m_polyY[k] = m[n + k][size + 1];
    }
    return true;
}

// Sums the affine map, the spline's own affine part and one kernel term per anchor, so the cost of
// a point grows with the number of anchors.
ChartPointD ChartProjection::ProjectPlane(ChartPointD q) const {
    double x = m_affine[0][0] * q.x + m_affine[0][1] * q.y + m_affine[0][2] + m_polyX[0] + m_polyX[1] * q.x +
               m_polyX[2] * q.y;
    double y = m_affine[1][0] * q.x + m_affine[1][1] * q.y + m_affine[1][2] + m_polyY[0] + m_polyY[1] * q.x +
               m_polyY[2] * q.y;
    for (size_t i = 0; i < m_centres.size(); ++i) {
        const double k = Kernel(q.x - m_centres[i].x, q.y - m_centres[i].y);
        x += m_weightX[i] * k;
        y += m_weightY[i] * k;
    }
    return {x, y};
}

ChartPointD ChartProjection::Project(GeoPoint p) const { return ProjectPlane(ConicPlane(p)); }

// Returns the smallest determinant among the samples that land on the chart, and in where its
// position. It is a sampled minimum, taken against the conic plane and not against degrees.
double ChartProjection::SmallestJacobian(GeoPoint southWest, GeoPoint northEast, double step, int chartWidth,
                                         int chartHeight, GeoPoint& where) const {
    // A coarse pass finds the part of the box that lands on the chart (with a margin); the fine
    // pass samples only that part.
    const auto onChart = [&](ChartPointD at) {
        return at.x >= 0.0 && at.y >= 0.0 && at.x < chartWidth && at.y < chartHeight;
    };
    const double coarse = 0.5;
    // Starts inside out, so that the first hit sets both corners. If nothing lands on the chart
    // the range stays reversed, the fine pass has no samples and the result is INFINITY.
    GeoPoint lo = northEast, hi = southWest;
    for (double lat = southWest.lat; lat <= northEast.lat; lat += coarse)
        for (double lon = southWest.lon; lon <= northEast.lon; lon += coarse)
            if (onChart(Project({lon, lat}))) {
                // Widened by one coarse step, since the chart's edge may lie between two coarse
                // samples.
                lo = {std::min(lo.lon, lon - coarse), std::min(lo.lat, lat - coarse)};
                hi = {std::max(hi.lon, lon + coarse), std::max(hi.lat, lat + coarse)};
            }
    // The margin may reach past the box, so it is cut back.
    lo = {std::max(lo.lon, southWest.lon), std::max(lo.lat, southWest.lat)};
    hi = {std::min(hi.lon, northEast.lon), std::min(hi.lat, northEast.lat)};

    double smallest = INFINITY;
    where = southWest;
    // The + 1 takes in both ends: a span of 2 degrees at step 0.5 gives 5 samples.
    const int cols = static_cast<int>((hi.lon - lo.lon) / step) + 1;
    const int rows = static_cast<int>((hi.lat - lo.lat) / step) + 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Computed from the index, so that rounding does not add up along the row.
            const GeoPoint g = {lo.lon + c * step, lo.lat + r * step};
            const ChartPointD q = ConicPlane(g);
            // d(chart)/d(plane): the affine parts, then each centre's kernel derivative
            // d/dx [r^2 ln r^2] = 2 dx (ln r^2 + 1); the point itself on the way.
            double xx = m_affine[0][0] + m_polyX[1], xy = m_affine[0][1] + m_polyX[2];
            double yx = m_affine[1][0] + m_polyY[1], yy = m_affine[1][1] + m_polyY[2];
            // The same sum as in ProjectPlane, repeated here so that value and derivative share
            // one logarithm per anchor. A change to either must be made in both.
            ChartPointD at = {m_affine[0][0] * q.x + m_affine[0][1] * q.y + m_affine[0][2] + m_polyX[0] +
                                  m_polyX[1] * q.x + m_polyX[2] * q.y,
                              m_affine[1][0] * q.x + m_affine[1][1] * q.y + m_affine[1][2] + m_polyY[0] +
                                  m_polyY[1] * q.x + m_polyY[2] * q.y};
            for (size_t i = 0; i < m_centres.size(); ++i) {
                const double dx = q.x - m_centres[i].x, dy = q.y - m_centres[i].y;
                const double r2 = dx * dx + dy * dy;
                // At a centre both the kernel and its slope are 0, so the term adds nothing.
                if (r2 <= 0.0)
                    continue;
                const double logR2 = std::log(r2);
                const double f = 2.0 * (logR2 + 1.0);
                xx += m_weightX[i] * f * dx;
                xy += m_weightX[i] * f * dy;
                yx += m_weightY[i] * f * dx;
                yy += m_weightY[i] * f * dy;
                at.x += m_weightX[i] * r2 * logR2;
                at.y += m_weightY[i] * r2 * logR2;
            }
            // The fine range is a box in degrees and includes points that miss the chart; a fold
            // there does not matter.
            if (!onChart(at))
                continue;
            const double det = (xx * yy - xy * yx) * m_orientation;
            if (det < smallest) {
                smallest = det;
                where = g;
            }
        }
    return smallest;
}
