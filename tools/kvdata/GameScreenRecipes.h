#pragma once
// The game screen's art recipes: the wooden frame with its parchment bands, the town map's
// edges, the icon buttons, the news sign and the ship status signs; the parchments' tiles,
// shadows, drawing, wax, scroll bar and template buttons; the side menus' four pictures.
// Buttons lie in four states side by side: disabled, neutral, pressed, hover.
#include <map>
#include <string>

#include "FrontEndRecipes.h"

void AddGameScreenRecipes(std::map<std::string, RecipeFn>& recipes);

// The frames of the texture collections, drawn by the game screen's stage as single pictures:
// the money sign (rising or falling), the day's frames and the day change, the side menus' row
// button while a menu slides.
void DrawMoneyFrame(Canvas32& c, bool rising, int frame, int frames);
void DrawDayFrame(Canvas32& c, int frame, int frames);
void DrawDayChangeFrame(Canvas32& c, int frame, int frames);
void DrawMenuRowFrame(Canvas32& c, int frame, int frames);
// The plate behind a decorated initial; the letter is drawn over it by the stage.
void DrawInitialPlate(Canvas32& c, int letter);

// A button's four states on the kit's wooden plates, with an icon the painter draws into a
// transparent canvas in the state's colour; the kit outlines and shadows it.
using IconPainter = void (*)(Canvas32& icon, uint32_t colour);
void DrawKitIconButton(const TextureEntry& tex, Picture& out, IconPainter painter);
