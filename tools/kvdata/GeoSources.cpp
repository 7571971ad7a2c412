/*
 * Turns the three text sources into rings, anchors and edits, one line at a time. LineReader hands
 * a parser the next line that still has words once its comment is cut, and keeps the line number
 * that messages and parsed records carry. The small readers above the parsers check words and
 * ranges, while the parsers check what spans several lines: point counts, duplicates, missing
 * towns and unclosed blocks. Each parser empties its output first and stops at the first fault, so
 * a caller must go by the return value: the rings and edits read before the fault are still in the
 * output.
 */
#include "GeoSources.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "fleet/TownChartPoints.h"

namespace {
// The words of a line without its comment.
std::vector<std::string> Words(const std::string& line) {
    // Without a '#', find gives npos and substr keeps the whole line. The cut also works inside a
    // word: "ring 5#x" gives "ring" and "5".
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool Number(const std::string& s, double& v) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    // from_chars stops at the first character that doesn't fit, so p == end refuses "12.5x". It
    // does accept "inf" and "nan", which would pass any later check that only looks for values
    // that are too large, hence isfinite.
    return ec == std::errc() && p == end && std::isfinite(v);
}

bool Integer(const std::string& s, int& v) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    // A value too large for an int sets ec and is refused; "12.0" is refused because parsing stops
    // at the dot.
    return ec == std::errc() && p == end;
}

// Lines of a text with their numbers, '\r' dropped.
class LineReader {
public:
    explicit LineReader(const std::string& text) : m_in(text) {}
    bool Next(std::vector<std::string>& words) {
        std::string line;
        while (std::getline(m_in, line)) {
            // Counted before blank and comment lines are skipped, so Line() matches what an editor
            // shows.
            ++m_line;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            words = Words(line);
            if (!words.empty())
                return true;
        }
        // At the end of the text Line() stays at the last line read and `words` may still hold old
        // content, so callers must test the result before using it.
        return false;
    }
    int Line() const { return m_line; }

private:
    std::istringstream m_in;
    int m_line = 0;
};

bool ParsePair(const std::vector<std::string>& w, double& a, double& b) {
    // The size test comes first, so w[0] and w[1] are only read when they exist.
    return w.size() == 2 && Number(w[0], a) && Number(w[1], b);
}

// A "lon lat" line inside the box, appended to the ring.
bool ParseGeoPoint(const std::vector<std::string>& w, const GeoBox& box, GeoRing& ring, std::string& why) {
    GeoPoint p;
    // The comma expression stores the reason and yields false, which makes the refusal one
    // statement.
    if (!ParsePair(w, p.lon, p.lat))
        return (why = "expected 'lon lat' as two numbers", false);
    if (!box.Contains(p))
        return (why = "point outside the clip box", false);
    ring.points.push_back(p);
    return true;
}

// Pixel pairs within a sane range of the chart.
bool ParsePixel(const std::vector<std::string>& w, Point& p) {
    // Points somewhat off the chart are allowed, negative ones included; only values beyond 10000
    // either way are refused.
    return w.size() == 2 && Integer(w[0], p.x) && Integer(w[1], p.y) && p.x >= -10000 && p.x <= 10000 &&
           p.y >= -10000 && p.y <= 10000;
}
}  // namespace

bool ParseLandRings(const std::string& text, const std::string& shown, const GeoBox& box,
                    std::vector<GeoRing>& out, SourceError& error) {
    out.clear();
    LineReader lines(text);
    std::vector<std::string> w;
    std::string why;
    while (lines.Next(w)) {
        int count = 0;
        if (w.size() != 2 || (w[0] != "ring" && w[0] != "hole") || !Integer(w[1], count))
            return error.Set(shown, lines.Line(), "expected 'ring N' or 'hole N'");
        // Also catches zero and negative counts, which would otherwise give an empty ring.
        if (count < 3)
            return error.Set(shown, lines.Line(), "a ring needs at least 3 points, not " + w[1]);
        if (w[0] == "hole" && out.empty())
            return error.Set(shown, lines.Line(), "a hole before any ring");
        GeoRing ring;
        // Kind and line are saved now because the loop below reuses `w` for the points.
        ring.hole = w[0] == "hole";
        ring.line = lines.Line();
        for (int i = 0; i < count; ++i) {
            if (!lines.Next(w))
                return error.Set(shown, lines.Line(),
                                 "the file ends inside the block of line " + std::to_string(ring.line));
            // A wrong count shows up here or at the next header: after "ring 4" with three points
            // the following "ring" line fails as a point, and with five points the fifth fails as
            // a header.
            if (!ParseGeoPoint(w, box, ring, why))
                return error.Set(shown, lines.Line(), why);
        }
        out.push_back(std::move(ring));
    }
    return true;
}

bool ParseAnchors(const std::string& text, const std::string& shown, const GeoBox& box, AnchorSet& out,
                  SourceError& error) {
    out = {};
    std::vector<GeoAnchor> towns(kTownCount), extra;
    // The line where each town was given; 0 means not yet, as line numbers start at 1.
    std::vector<int> townLine(kTownCount, 0);
    LineReader lines(text);
    std::vector<std::string> w;
    while (lines.Next(w)) {
        GeoAnchor a;
        a.line = lines.Line();
        // Stays -1 for an extra point, which decides below where the anchor is stored.
        int town = -1;
        if (w[0] == "town" && w.size() == 4) {
            // The range test must come before `town` is used as an index into townLine and the
            // harbour table.
            if (!Integer(w[1], town) || town < 0 || town >= kTownCount)
                return error.Set(shown, a.line, "town '" + w[1] + "' is not a town index 0..19");
            if (!Number(w[2], a.geo.lon) || !Number(w[3], a.geo.lat))
                return error.Set(shown, a.line, "expected 'town INDEX LON LAT'");
            if (townLine[size_t(town)] != 0)
                return error.Set(shown, a.line,
                                 "town " + w[1] + " given twice (first at line " +
                                     std::to_string(townLine[size_t(town)]) + ")");
            const TownChartPoint& t = g_TownChartPoints[town];
            a.chart = {double(t.harbourX), double(t.harbourY)};
        } else if (w[0] == "point" && w.size() == 5) {
            if (!Number(w[1], a.geo.lon) || !Number(w[2], a.geo.lat) || !Number(w[3], a.chart.x) ||
                !Number(w[4], a.chart.y))
                return error.Set(shown, a.line, "expected 'point LON LAT X Y' as numbers");
            if (std::fabs(a.chart.x) > 10000.0 || std::fabs(a.chart.y) > 10000.0)
                return error.Set(shown, a.line, "chart point beyond 10000 pixels of the chart");
        } else {
            return error.Set(shown, a.line, "expected 'town INDEX LON LAT' or 'point LON LAT X Y'");
        }
        if (!box.Contains(a.geo))
            return error.Set(shown, a.line, "anchor outside the clip box of the coastline");
        if (town >= 0) {
            townLine[size_t(town)] = a.line;
            towns[size_t(town)] = a;
        } else {
            extra.push_back(a);
        }
    }
    for (int t = 0; t < kTownCount; ++t)
        if (townLine[size_t(t)] == 0)
            return error.Set(shown, 0, "no anchor for town " + std::to_string(t));
    out.anchors = towns;
    out.anchors.insert(out.anchors.end(), extra.begin(), extra.end());
    // With the towns in front, this count can serve as the fitCount of ChartProjection::Fit, so
    // that only towns shape the affine part.
    out.townCount = towns.size();
    return true;
}

bool ParseEdits(const std::string& text, const std::string& shown, const GeoBox& box, GeoEdits& out,
                SourceError& error) {
    out = {};
    LineReader lines(text);
    std::vector<std::string> w;
    std::string why;
    while (lines.Next(w)) {
        const int start = lines.Line();
        // Copied, like the name below, because `w` is overwritten by the block's lines.
        const std::string kind = w[0];
        ChartChannel channel;
        if (kind == "channel") {
            if (w.size() != 4 || !Integer(w[2], channel.area) || !Integer(w[3], channel.width))
                return error.Set(shown, start, "expected 'channel NAME AREA WIDTH'");
            if (channel.area < 0 || channel.area > 3)
                return error.Set(shown, start, "river area " + w[2] + " is not 0..3");
            if (channel.width < 2 || channel.width > 24)
                return error.Set(shown, start, "channel width " + w[3] + " is not 2..24 pixels");
        } else if ((kind != "water" && kind != "land") || w.size() != 2) {
            return error.Set(shown, start, "expected 'water NAME', 'land NAME' or 'channel NAME AREA WIDTH'");
        }
        const std::string name = w[1];
        GeoRing ring;
        ChartPolygon polygon;
        for (;;) {
            // Reported at the block's opening line, which is where the missing 'end' has to be
            // looked for.
            if (!lines.Next(w))
                return error.Set(shown, start, "block '" + name + "' has no 'end'");
            if (w.size() == 1 && w[0] == "end")
                break;
            if (kind == "water") {
                if (!ParseGeoPoint(w, box, ring, why))
                    return error.Set(shown, lines.Line(), why);
            } else {
                Point p;
                if (!ParsePixel(w, p))
                    return error.Set(shown, lines.Line(), "expected 'x y' as two whole chart pixels");
                (kind == "land" ? polygon.points : channel.points).push_back(p);
            }
        }
        const size_t count = kind == "water"  ? ring.points.size()
                             : kind == "land" ? polygon.points.size()
                                              : channel.points.size();
        // A channel is a polyline and needs two points, a polygon three. A block closed at once
        // has none and fails here.
        if (count < (kind == "channel" ? 2u : 3u))
            return error.Set(shown, start,
                             "block '" + name + "' needs at least " + (kind == "channel" ? "2" : "3") +
                                 " points");
        if (kind == "water") {
            // The name of a water block is used in messages only; the ring keeps just its line,
            // and `hole` stays false.
            ring.line = start;
            out.water.push_back(std::move(ring));
        } else if (kind == "land") {
            polygon.name = name;
            polygon.line = start;
            out.land.push_back(std::move(polygon));
        } else {
            channel.name = name;
            channel.line = start;
            out.channels.push_back(std::move(channel));
        }
    }
    return true;
}
