#pragma once
// The tile-file loader: the second base of every tile kind. ReadTileFile walks a .let file with
// a bounded cursor and fills a CTileGraphics; the kinds hook in their own parameters and record
// types. Anything that runs past the file's end, a footprint of 0 or above 16 cells a side or a
// rectangle outside its texture refuses the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "townview/LetWriter.h"

class CMemoryTexture;
class CTileGraphics;

// Footprints above this many cells on a side are refused.
constexpr uint32_t kMaxTileFootprint = 16;

class CLetReader {
public:
    virtual ~CLetReader() = default;
    // u32 n and n parameters; the first becomes the texture flags.
    virtual void ReadParams(LetCursor& cursor, CTileGraphics& graphics);
    // u32 type and its body: the base takes types 0 and 1 and walks over any other. Kinds with
    // more types read the type, hand it to ReadBaseRecord and take the rest themselves.
    virtual void ReadRecord(LetCursor& cursor, CTileGraphics& graphics);

    // Loads the named file of the archive container (or game folder) into the graphics, which
    // are cleared first. False when the file is missing or malformed or its texture does not
    // load; the graphics are then cleared again.
    bool ReadTileFile(const char* name, CTileGraphics& graphics);
    // The same on a file's bytes.
    bool ReadTileData(const uint8_t* data, size_t size, CTileGraphics& graphics);

protected:
    // Types 0 (shadow) and 1 (construction site with its fog mask); false for any other type,
    // whose body is left unread.
    bool ReadBaseRecord(uint32_t type, LetCursor& cursor, CTileGraphics& graphics);
};

// The fog mask's name: "fogmaps/" inserted after the last '/' (or in front without one).
std::string FogMaskName(const std::string& textureName);
// Whether a rectangle lies inside a texture of that size.
bool RectInsideTexture(int64_t x, int64_t y, int64_t w, int64_t h, int32_t width, int32_t height);
// A loaded texture's size; false for none.
bool TextureSize(CMemoryTexture* texture, int32_t* width, int32_t* height);
