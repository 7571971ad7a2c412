// The setup tool's two files for its display test: the background picture
// "images/background/ladescreen.jpg" and the font picture "fonts/quillon72.vex", a strip of 118
// glyph cells of 80 x 75 pixels drawn from the serif face of the font table, stored as TGA.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "DataStages.h"
#include "FontStrips.h"
#include "Recipes.h"
#include "platform/Image.h"
#include "platform/TrueType.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kBackgroundFile = "images/background/ladescreen.jpg";
constexpr const char* kFontFile = "fonts/quillon72.vex";
constexpr const char* kFace = "DejaVuSerif";
constexpr int kCellWidth = 80;
constexpr int kCellHeight = 75;
constexpr int kJpegQuality90 = 190;
constexpr int kTga32Rle = 6;

// The face drawn as large as its cells allow, each glyph moved into its 80 x 75 cell.
bool DrawSetupFont(const kvplat::TrueTypeFace& face, Canvas32& out, int& pixels, std::string& why) {
    // Tries 64, 62 and so on down to 24 and keeps the first size that fits. The counter is the
    // caller's variable, so on success it holds the chosen size for the build note.
    for (pixels = 64; pixels >= 24; pixels -= 2) {
        Canvas32 strip(0, 0);
        int cellWidth = 0, cellHeight = 0, spaceWidth = 0;
        // A failed drawing ends the search; only a strip with too large cells leads to a smaller
        // size.
        if (!DrawFontStrip(face, pixels, strip, cellWidth, cellHeight, spaceWidth, why))
            return false;
        if (cellWidth > kCellWidth || cellHeight > kCellHeight)
            continue;
        // Glyphs are copied from cells of the measured width to cells of 80. With a measured width
        // of 70, glyph 2 moves from column 140 to 160, and the rest of each cell stays
        // transparent.
        out = Canvas32(kStripCharacterCount * kCellWidth, kCellHeight, 0);
        for (int g = 0; g < kStripCharacterCount; ++g)
            for (int y = 0; y < cellHeight; ++y)
                for (int x = 0; x < cellWidth; ++x)
                    out.Plot(g * kCellWidth + x, y, strip.Get(g * cellWidth + x, y));
        return true;
    }
    why = std::string("no size of ") + kFace + " fits cells of 80 x 75";
    return false;
}
}  // namespace

bool StageSetupTool(BuildContext& ctx, SourceError& error) {
    const std::string shown = "data/fonts/fonts.txt";
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined also counts as absent.
    if (!fs::exists(ctx.dataDir / "fonts" / "fonts.txt", ec))
        return true;  // a data set without fonts has no setup files
    std::vector<uint8_t> table;
    if (!ReadFileBytes(ctx.dataDir / "fonts" / "fonts.txt", table))
        return error.Set(shown, 0, "cannot read");
    std::string facesDir;
    std::vector<FontRow> rows;
    if (!ParseFontTable(shown, std::string(table.begin(), table.end()), facesDir, rows, error))
        return false;
    const fs::path faceFile = fs::path(facesDir) / (std::string(kFace) + ".ttf");
    std::vector<uint8_t> bytes;
    // The error names the font table because the folder of the faces comes from there.
    if (!ReadFileBytes(faceFile, bytes))
        return error.Set(shown, 0, "cannot read " + faceFile.string());
    kvplat::TrueTypeFace face;
    std::string why;
    if (!face.Load(std::move(bytes), &why))
        return error.Set(shown, 0, faceFile.string() + ": " + why);
    Canvas32 font(0, 0);
    int pixels = 0;
    std::vector<uint8_t> tga;
    // The steps depend on each other from left to right, and all of them report through why.
    if (!DrawSetupFont(face, font, pixels, why) || !EncodeCanvas(font, kTga32Rle, tga, why) ||
        !ctx.outputs.Add(kFontFile, std::move(tga), why))
        return error.Set(kFontFile, 0, why);

    // A local entry that is not added to ctx.textures; it only carries the size and name that the
    // recipe works from.
    TextureEntry picture;
    picture.name = "setup/ladescreen";
    picture.recipe = "fe-mission-picture";
    picture.width = 800;
    picture.height = 600;
    picture.opaque = true;
    Picture drawn;
    std::vector<uint8_t> jpg, png;
    // The check of c32 must come before the encoder dereferences it, since a recipe may fill the
    // 8-bit canvas instead.
    if (!DrawRecipe(picture, drawn, why) || !drawn.c32 ||
        !EncodeCanvas(*drawn.c32, kJpegQuality90, jpg, why) ||
        !ctx.outputs.Add(kBackgroundFile, std::move(jpg), why))
        return error.Set(kBackgroundFile, 0, why);
    // Review copies are PNGs kept in ctx.review, apart from the outputs added above.
    if (ctx.drawReview) {
        if (!EncodeCanvas(*drawn.c32, kvplat::kVexSavePng, png, why))
            return error.Set(kBackgroundFile, 0, why);
        ctx.review.emplace("setup-ladescreen.png", std::move(png));
        // The vector was moved from, so its content is unspecified until it is cleared.
        png.clear();
        if (!EncodeCanvas(font, kvplat::kVexSavePng, png, why))
            return error.Set(kFontFile, 0, why);
        ctx.review.emplace("setup-font.png", std::move(png));
    }
    ctx.notes.push_back(std::string("setup tool: ") + kFace + " at " + std::to_string(pixels) +
                        " pixels in cells of 80 x 75, background 800 x 600");
    return true;
}
