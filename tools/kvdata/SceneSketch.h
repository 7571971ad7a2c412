#pragma once
// Drawing helpers of the building scenes: a scene is an opaque picture built from layers. Each
// layer is drawn twice as large into a transparent sketch of its bounding box, averaged down,
// outlined in ink and laid over the scene, so that shapes keep smooth edges and read as the
// kit's ink-outlined flat shapes. Coordinates are scene pixels (fractions allowed); every
// point is rounded to a whole sketch pixel, so that two builds give the same bytes.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Canvas.h"

namespace scene {

constexpr uint32_t kInk = 0xFF2A2018;
constexpr uint32_t kNone = 0x00000000;

// Darker (k < 0) or lighter (k > 0) by |k| / 256 towards black or white, alpha kept.
uint32_t Tone(uint32_t argb, int k);

using Pts = std::vector<std::pair<double, double>>;

class Sketch {
public:
    Sketch(Rect box);
    void Poly(const Pts& pts, uint32_t c);
    void Box(double x, double y, double w, double h, uint32_t c);
    void Disc(double x, double y, double r, uint32_t c);
    void Ellipse(double x, double y, double rx, double ry, uint32_t c);
    // A line w pixels wide with square ends.
    void Line(double x0, double y0, double x1, double y1, double w, uint32_t c);
    // An opening with a round (pointed = false) or pointed top: the rectangle x, y, w, h whose
    // top w / 2 (round) or w * 0.8 (pointed) is the arch.
    void Arch(double x, double y, double w, double h, bool pointed, uint32_t c);
    // Clears a shape again (to cut holes).
    void Cut(const Pts& pts);
    Canvas32 Resolve() const;
    const Rect& Bounds() const { return m_box; }

private:
    Point P(double x, double y) const;
    Rect m_box;
    Canvas32 m_big;
};

class Scene {
public:
    Scene(int width, int height, uint32_t fill);
    // Draws a layer inside box; outlined in ink unless outline is false.
    void Layer(Rect box, const std::function<void(Sketch&)>& draw, bool outline = true);
    // Lays a translucent colour over a shape (light, steam, shade); no outline.
    void Wash(Rect box, const std::function<void(Sketch&)>& draw);
    // A soft round light: rings of the colour growing stronger towards the centre, alpha at
    // most `alpha` there.
    void Glow(double x, double y, double r, uint32_t rgb, int alpha);
    Canvas32& Picture() { return m_picture; }
    int Width() const { return m_picture.Width(); }
    int Height() const { return m_picture.Height(); }

private:
    Canvas32 m_picture;
};

// A room seen from the front: the back wall is the rectangle back; ceiling, side walls and
// floor run from its corners to the picture's corners.
struct Room {
    Rect back;
    uint32_t wall = 0;
    uint32_t side = 0;
    uint32_t floor = 0;
    uint32_t ceiling = 0;
    int boards = 0;  // floor boards (lines to the vanishing point); 0 = flagstones
    int beams = 0;   // ceiling beams
};
void DrawRoom(Scene& s, const Room& room);

// Common furniture and goods, in scene pixels.
void Barrel(Sketch& s, double x, double y, double w, double h, uint32_t wood);
void BarrelEnd(Sketch& s, double x, double y, double r, uint32_t wood);
void Sack(Sketch& s, double x, double y, double w, double h, uint32_t cloth);
void Crate(Sketch& s, double x, double y, double w, double h, uint32_t wood);
void Table(Sketch& s, double x, double y, double w, double h, uint32_t wood);
void Stool(Sketch& s, double x, double y, double w, double h, uint32_t wood);
void Candle(Sketch& s, double x, double y, double h);
void Flame(Sketch& s, double x, double y, double w, double h);
void Tankard(Sketch& s, double x, double y, double h);
void Window(Sketch& s, double x, double y, double w, double h, bool pointed, uint32_t frame, uint32_t glass);
void Person(Sketch& s, double cx, double top, double h, uint32_t body, uint32_t hat);
void Shelf(Sketch& s, double x, double y, double w, uint32_t wood);
void Banner(Sketch& s, double x, double y, double w, double h, uint32_t cloth, uint32_t sign);
void CoinStack(Sketch& s, double x, double y, int coins);
void Scales(Sketch& s, double x, double y, double w);

}  // namespace scene
