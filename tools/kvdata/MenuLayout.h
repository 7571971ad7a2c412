#pragma once
// The main menu's list of entries as the data build reads it, and the numbers its pictures
// share with the menu screen: the region map's size and strip, the texture ids.
#include <string>
#include <vector>

#include "Canvas.h"
#include "SourceError.h"

constexpr int kMenuEntries = 8;
constexpr int kMenuWidth = 800;
constexpr int kMenuHeight = 600;
// Entries are hit only inside the strip x < 427, y > 186.
constexpr int kMenuStripRightEdge = 427;
constexpr int kMenuStripTopEdge = 186;
constexpr int kHighlightWidth = 190;
constexpr int kLastHighlightHeight = 40;
constexpr uint8_t kNoEntryByte = 255;
constexpr int kRegionMapTextureId = 12;
constexpr int kHighlightTextureId = 14;
constexpr int kMenuPictureTexture = 100;
constexpr int kTitlePictureTexture = 101;
constexpr int kFarewellPictureTexture = 102;

struct MenuEntry {
    int number = 0;
    int x = 0;  // the highlight's top left corner
    int y = 0;
    int w = 0;  // the highlight's size, from the list's layout
    int h = 0;
    std::string label;
    int line = 0;
};

// Reads the eight entries (each number 0..7 once) and sizes their highlights; false with the
// line at fault.
bool ParseMenuList(const std::string& shown, const std::string& text, std::vector<MenuEntry>& entries,
                   SourceError& error);
// The region map: each entry's number under its highlight inside the strip, 255 elsewhere.
void DrawRegionMap(const std::vector<MenuEntry>& entries, Canvas8& map);
