#pragma once
// The town view's scenery figures: the effects (type 18, one per effect code the spawners use),
// the clouds over the sea battle (20) and the fog clouds (28), from data/art/effects.txt. Each is
// a single-direction figure file with one played phase (code 2) in one strip texture.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "DataBuild.h"
#include "townview/creatures/LcrWriter.h"

constexpr uint32_t kEffectFigureType = 18;
constexpr uint32_t kCloudFigureType = 20;
constexpr uint32_t kFogCloudFigureType = 28;

struct EffectSetSource {
    uint32_t type = 0;
    uint16_t set = 0;
    std::string name;  // file names: <name>.lcr and <name>.tga
    std::string style;
    int frames = 1;
    int width = 0;
    int height = 0;
    uint32_t code = 0;     // effects: the effect code byte
    uint32_t variant = 0;  // the header's variant
    uint32_t speed = 0;
    uint32_t fps = 12;
    uint32_t color = 0xFFFFFF;
    uint32_t color2 = 0x808080;
    int line = 0;
};

// Reads the table; false with the line and the reason.
bool ReadEffectTable(const std::string& text, std::vector<EffectSetSource>& sets, int& line,
                     std::string& why);

struct EffectSetArt {
    Canvas32 texture{0, 0};
    std::vector<Rect> frames;  // in the texture, left to right
    int anchorX = 0;           // within a frame
    int anchorY = 0;
};

// Draws the frames of a set; false when a frame comes out empty.
bool DrawEffectSet(const EffectSetSource& source, EffectSetArt& art);
LcrFile EffectSetFile(const EffectSetSource& source, const EffectSetArt& art, const std::string& texture);

// Writes the textures and figure files of data/art/effects.txt and appends the file names to
// the figure list. A data set without the table has none.
bool StageEffectFigures(BuildContext& ctx, std::vector<uint8_t>& list, SourceError& error);
