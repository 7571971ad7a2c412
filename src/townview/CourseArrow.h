#pragma once
// The outline arrow a ship shows in the sea-battle view from itself to the point it was ordered
// to: seven points in map pixels, drawn as a closed outline in the constant colour.
#include <array>
#include <cstdint>

struct TileViewFrame;

class CCourseArrow {
public:
    struct Vertex {
        float x = 0;
        float y = 0;
    };

    virtual ~CCourseArrow() = default;
    // The arrow from one map point to another; equal points have no direction: the arrow
    // becomes empty and draws nothing.
    void Set(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
    void Draw() const;
    void Invalidate() const;
    // The same against a given view (tests and callers that have it at hand).
    void Draw(const TileViewFrame& view) const;
    void Invalidate(const TileViewFrame& view) const;

    bool IsEmpty() const { return m_empty; }
    const std::array<Vertex, 7>& GetPoints() const { return m_points; }

private:
    std::array<Vertex, 7> m_points{};
    bool m_empty = true;
};
