#pragma once
// Drawing helpers the business and dwelling pages share: text in a colour and text mode, the
// pages' heading, the menu shadow, the owner's line, the demolish rule and the top screen's
// children.
#include <cstdint>
#include <string>

#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture.h"

class CSGLFont;
struct BuildingCellRecord;

namespace infopage {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kHeadingShade = 0xFFEFD7C0u;
constexpr uint32_t kShortageRed = 0xFFFF0000u;
constexpr int32_t kHeadingFont = 3;
constexpr const char* kBuildingParchmentIni = "./scripts/BuildingParchment.ini";
constexpr int32_t kBuildingWindowList = 32000;
constexpr int32_t kDemolishButtonSection = 3;

// The text in the font, text mode and colour; the constant colour is restored.
void DrawTextIn(intptr_t target, int32_t font, int32_t x, int32_t y, const char* text, int32_t mode,
                uint32_t colour);
// The heading centred in font 3: shaded one pixel right and down, then black.
void DrawHeading(intptr_t target, int32_t left, int32_t top, int32_t width, const char* text);
// A frame of a packed texture at its own size, in white.
void DrawPicture(intptr_t target, const CPackedTexture* texture, int32_t x, int32_t y);
// The owner's rank title in his home town, first and family name; empty for the town (an owner
// that is no trader).
std::string OwnerNameLine(uint32_t owner);
// The local player's trader index.
uint32_t LocalPlayer();
// Whether the owner byte names a trader of the world.
bool IsTraderOwner(uint32_t owner);
// The shown town of the town view (255 when it shows none).
uint8_t ShownTown();
// Whether the player may pull down the building at the cell: always, but during a siege only
// inside the wall.
bool DemolishAllowedAt(uint8_t town, const BuildingCellRecord* cell);
// Adds to or takes from the top screen; nothing without one.
void AddToTopScreen(CDrawable* drawable);
void RemoveFromTopScreen(CDrawable* drawable);

}  // namespace infopage
