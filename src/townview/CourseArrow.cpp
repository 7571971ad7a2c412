/*
 * Turns two map points into an arrow outline and puts it on the screen. Set does the trigonometry
 * once and keeps map pixels, so Draw and Invalidate only add the view's scroll each time and
 * scrolling needs no new Set. Invalidate covers the current points only, so a caller that moves
 * the arrow has to invalidate before Set as well as after it.
 */
#include "townview/CourseArrow.h"

#include <algorithm>
#include <cmath>

#include "2DLib/ScreenList.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/TileBase.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHeadLength = 20.0f;

// The outline pointing up (-y) with its base at the origin: shaft 20 wide, head 40 wide and
// 20 long.
constexpr CCourseArrow::Vertex kTemplate[7] = {{-10, 0}, {-10, 0}, {-20, 0}, {0, -20},
                                               {20, 0},  {10, 0},  {10, 0}};

}  // namespace

void CCourseArrow::Set(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    m_points = {};
    // Between equal points there is no direction to point in.
    m_empty = fromX == toX && fromY == toY;
    if (m_empty)
        return;
    const bool down = fromY < toY;
    const float dy = -std::fabs(static_cast<float>(toY - fromY));
    // A target below is reversed into the upper half plane that acos covers, and the half turn
    // added to the angle puts it back. Straight up gives acos(0) - pi/2 = 0, the template as it
    // stands; straight down gives pi.
    const float dx = down ? static_cast<float>(fromX - toX) : static_cast<float>(toX - fromX);
    const float d = std::sqrt(dx * dx + dy * dy);
    // Rounding can push the quotient just past 1, where acos has no value, hence the clamp.
    const float a = std::acos(std::clamp(dx / d, -1.0f, 1.0f)) + (down ? kPi : 0.0f) - kPi / 2;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // At d = 50 points 1 to 5 move up by 30, which puts the head's base at -30 and the tip at -50.
    // Up to 20 the template stays as it is.
    for (size_t i = 0; i < m_points.size(); ++i) {
        Vertex v = kTemplate[i];
        // A longer arrow grows its shaft; the head keeps its size and its tip lands on the target.
        if (d > kHeadLength && i >= 1 && i <= 5)
            v.y -= d - kHeadLength;
        m_points[i] = {v.x * c + v.y * s + static_cast<float>(fromX),
                       v.y * c - v.x * s + static_cast<float>(fromY)};
    }
}

void CCourseArrow::Draw() const { Draw(GetTileViewFrame()); }
void CCourseArrow::Invalidate() const { Invalidate(GetTileViewFrame()); }

void CCourseArrow::Draw(const TileViewFrame& view) const {
    if (m_empty)
        return;
    const float ox = static_cast<float>(-view.scrollX);
    const float oy = static_cast<float>(view.y - view.scrollY);
    for (size_t i = 0; i < m_points.size(); ++i) {
        const Vertex& a = m_points[i];
        const Vertex& b = m_points[(i + 1) % m_points.size()];
        dod_DrawLine(a.x + ox, a.y + oy, b.x + ox, b.y + oy);
    }
}

void CCourseArrow::Invalidate(const TileViewFrame& view) const {
    if (m_empty)
        return;
    float minX = m_points[0].x;
    float maxX = minX;
    float minY = m_points[0].y;
    float maxY = minY;
    for (const Vertex& v : m_points) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    const int32_t dx = -view.scrollX;
    const int32_t dy = view.y - view.scrollY;
    const int32_t left = std::max(static_cast<int32_t>(std::floor(minX)) + dx, view.x);
    const int32_t top = std::max(static_cast<int32_t>(std::floor(minY)) + dy, view.y);
    // Rounding outward and adding a pixel keeps fractional edges inside: a right edge at 40.2
    // becomes 42 before the scroll.
    const int32_t right = std::min(static_cast<int32_t>(std::ceil(maxX)) + dx + 1, view.x + view.width);
    const int32_t bottom = std::min(static_cast<int32_t>(std::ceil(maxY)) + dy + 1, view.y + view.height);
    if (left < right && top < bottom)
        g_ScreenList.AddDirtyRect(DodRect{left, top, right, bottom});
}
