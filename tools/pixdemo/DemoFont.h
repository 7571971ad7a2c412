#pragma once
// A small bitmap font of the demo: capitals, digits and a few signs, 5 x 7 pixels each,
// drawn twice as large into cells of one row, opaque white on clear pixels.
#include <cstdint>
#include <string>

constexpr int32_t kDemoScale = 2;
constexpr int32_t kDemoCellWidth = 7 * kDemoScale;
constexpr int32_t kDemoCellHeight = 9 * kDemoScale;

// The characters in cell order.
std::string DemoFontCharacters();
// Draws every glyph into a 32-bit picture of DemoFontCharacters().size() cells (cleared by
// the caller).
void DrawDemoGlyphs(uint32_t* pixels, int32_t pitchInPixels);
