#pragma once
// A drawing three times larger than the picture it makes, in picture coordinates: shapes land on
// whole big pixels and are averaged down, so that two builds give the same bytes.
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Canvas.h"

class BigDrawing {
public:
    static constexpr int kUp = 3;
    BigDrawing(int w, int h) : m_c(w * kUp, h * kUp, 0) {}
    Point P(double x, double y) const { return {int(x * kUp + 0.5), int(y * kUp + 0.5)}; }
    void Poly(std::initializer_list<std::pair<double, double>> pts, uint32_t c) {
        std::vector<Point> v;
        for (const auto& [x, y] : pts)
            v.push_back(P(x, y));
        FillPolygon(m_c, v, c);
    }
    void Box(double x, double y, double w, double h, uint32_t c) {
        Poly({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, c);
    }
    void Disc(double x, double y, double r, uint32_t c) {
        FillCircle(m_c, P(x, y), std::max(1, int(r * kUp + 0.5)), c);
    }
    // A line one picture pixel thick.
    void Line(double x0, double y0, double x1, double y1, uint32_t c) {
        for (int i = 0; i < kUp; ++i)
            DrawLine(m_c, {P(x0, y0).x, P(x0, y0).y + i}, {P(x1, y1).x, P(x1, y1).y + i}, c);
    }
    Canvas32 Resolve() const { return Downsample(m_c, kUp); }

private:
    Canvas32 m_c;
};
