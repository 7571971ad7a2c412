/*
 * Declares one drawing function per interior, each painting onto the scene it is handed and
 * returning nothing, along with the palette they draw from. Colours are 32-bit values with alpha
 * in the top byte, then red, green and blue, so changing one here changes it in each scene that
 * uses it.
 */
#pragma once
// The scenes of BuildingSceneArt, one drawing function each, and the warm colours they share.
#include "SceneSketch.h"

namespace scenes {

namespace colour {
constexpr uint32_t kPlaster = 0xFFE6D6B2;
constexpr uint32_t kPlasterShade = 0xFFCDB890;
constexpr uint32_t kTimber = 0xFF5C3C22;
constexpr uint32_t kWood = 0xFF8A6038;
constexpr uint32_t kWoodLight = 0xFFA8804E;
constexpr uint32_t kFloor = 0xFFB08A58;
constexpr uint32_t kStone = 0xFFC4BCAA;
constexpr uint32_t kStoneShade = 0xFF9C9484;
constexpr uint32_t kBrick = 0xFFB0603E;
constexpr uint32_t kRed = 0xFFB03A30;
constexpr uint32_t kBlue = 0xFF3A5A9A;
constexpr uint32_t kGreen = 0xFF4E7046;
constexpr uint32_t kGold = 0xFFE0B848;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kIron = 0xFF4A4A50;
constexpr uint32_t kLinen = 0xFFF2ECDA;
constexpr uint32_t kGlass = 0xFF9CC0E0;
constexpr uint32_t kSky = 0xFFB8D4EA;
constexpr uint32_t kWater = 0xFF3E72A6;
constexpr uint32_t kFire = 0xFFF0A030;
// The one translucent colour of the set: alpha 0x60 is 96 of 255, about 38 percent, while the
// others are opaque.
constexpr uint32_t kGlow = 0x60FFC060;
}  // namespace colour

void DrawTavernScene(scene::Scene& s);
void DrawBackRoomScene(scene::Scene& s);
void DrawOfficeScene(scene::Scene& s);
void DrawLenderScene(scene::Scene& s);
void DrawMarketHallScene(scene::Scene& s);
void DrawShipyardScene(scene::Scene& s);
void DrawChurchScene(scene::Scene& s);
void DrawGuildHallScene(scene::Scene& s);
void DrawTownHallScene(scene::Scene& s);
void DrawBathHouseScene(scene::Scene& s);
void DrawSmithyScene(scene::Scene& s);

}  // namespace scenes
