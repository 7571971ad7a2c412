// The fonts stage: draws the six strips of data/fonts/fonts.txt from their faces, writes them as
// 32-bit TGA pictures with alpha and describes them in scripts/fonts.ini; keeps the fonts for
// the generator's text renderer.
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "DataStages.h"
#include "FontStrips.h"
#include "IniWriter.h"
#include "platform/Image.h"
#include "platform/TrueType.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kFontTable = "fonts/fonts.txt";
constexpr int kTga32 = 4;

bool ReadBytes(const fs::path& p, std::vector<uint8_t>& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string StripFile(int index) { return "art/fonts/font" + std::to_string(index) + ".tga"; }

// A sheet of every font's name and a sample line, drawn by the generator's renderer.
Canvas32 SampleSheet(const FontSet& set) {
    // Accented letters are single bytes. The b and e after \xFC, and the e after \xDF, are escapes
    // too, because a hex escape swallows every hex digit that follows it.
    const std::string sample = "Hamburg \xC4rger \xFC\x62\x65r Stra\xDF\x65n, 1345 \xB0 W\xE4hrung";
    int height = 8;
    for (const StripFont& f : set.fonts)
        height += f.CellHeight() + 6;
    // The 8 pixels at the start of the sum cover the top margin of 4 and leave some room at the
    // bottom; each font then adds its cell height plus 6, the same step y takes below.
    Canvas32 sheet(640, height, 0xFF2A2620);
    int y = 4;
    for (size_t i = 0; i < set.fonts.size(); ++i) {
        const StripFont& f = set.fonts[i];
        // Row i describes font i, because StageFonts appends exactly one font per table row, in
        // order.
        const std::string label = std::to_string(i) + " " + set.rows[i].face + " " +
                                  std::to_string(set.rows[i].pixels) + ": " + sample;
        f.DrawText(sheet, 6, y, label, 0xFFF4ECD8);
        y += f.CellHeight() + 6;
    }
    return sheet;
}
}  // namespace

// Each table row yields a strip picture in the outputs, a section in the ini text and a font in
// the set. The ini file is added after the loop, once all sections exist, and ctx.fonts is set
// only when everything has succeeded.
bool StageFonts(BuildContext& ctx, SourceError& error) {
    const fs::path tablePath = ctx.dataDir / kFontTable;
    const std::string shown = "data/" + std::string(kFontTable);
    std::error_code ec;
    if (!fs::exists(tablePath, ec))
        return true;  // a data set without fonts (a test's small one)
    std::vector<uint8_t> tableBytes;
    if (!ReadBytes(tablePath, tableBytes))
        return error.Set(shown, 0, "cannot read");
    auto set = std::make_shared<FontSet>();
    std::string facesDir;
    if (!ParseFontTable(shown, std::string(tableBytes.begin(), tableBytes.end()), facesDir, set->rows, error))
        return false;

    // Faces are kept by name for the whole loop, so rows that use one face at several pixel sizes
    // read and load its file once.
    std::map<std::string, std::unique_ptr<kvplat::TrueTypeFace>> faces;
    IniWriter ini;
    ini.Comment("The game's six fonts, written by kvdata from data/fonts/fonts.txt: cell width and height");
    ini.Comment("and no extra spacing; a strip of 118 cells each; the blank's width from the face.");
    for (const FontRow& row : set->rows) {
        // The lookup inserts an empty pointer for a new name, which is what sends the first row of
        // a face into the loading branch.
        auto& face = faces[row.face];
        if (!face) {
            const fs::path file = fs::path(facesDir) / (row.face + ".ttf");
            std::vector<uint8_t> bytes;
            std::string why;
            face = std::make_unique<kvplat::TrueTypeFace>();
            if (!ReadBytes(file, bytes))
                return error.Set(shown, row.line, "cannot read " + file.string());
            if (!face->Load(std::move(bytes), &why))
                return error.Set(shown, row.line, file.string() + ": " + why);
        }
        Canvas32 strip(0, 0);
        int cellWidth = 0, cellHeight = 0, spaceWidth = 0;
        std::string why;
        if (!DrawFontStrip(*face, row.pixels, strip, cellWidth, cellHeight, spaceWidth, why))
            return error.Set(shown, row.line, row.face + " " + std::to_string(row.pixels) + ": " + why);
        std::vector<uint8_t> tga, png;
        if (!EncodeCanvas(strip, kTga32, tga, why) ||
            !ctx.outputs.Add(StripFile(row.index), std::move(tga), why))
            return error.Set(shown, row.line, why);
        if (ctx.drawReview) {
            // Encoding the review picture is part of the stage here: if it fails, the stage fails
            // with the row's line.
            if (!EncodeCanvas(strip, kvplat::kVexSavePng, png, why))
                return error.Set(shown, row.line, why);
            ctx.review.emplace("font" + std::to_string(row.index) + ".png", std::move(png));
        }
        // Cell width, cell height and extra spacing: a cell of 12 by 18 gives "12 18 0". The same
        // zero is passed to the StripFont below, so the file and the generator's renderer agree.
        const std::string params = std::to_string(cellWidth) + " " + std::to_string(cellHeight) + " 0";
        // The chain stops at the first refused section or key, and the writer's own error text
        // becomes the reason.
        if (!ini.Section("Font" + std::to_string(row.index)) || !ini.Key("Params", params) ||
            !ini.Key("Font", StripFile(row.index)) || !ini.Key("SpaceWidth", std::to_string(spaceWidth)) ||
            !ini.Key("Type", StripKindName(row.kind)))
            return error.Set(shown, row.line, ini.Error());
        // The strip is moved away here, so this has to stay after both encodings of it.
        set->fonts.emplace_back(std::move(strip), cellWidth, cellHeight, 0, spaceWidth, row.kind);
    }
    std::string why;
    if (!ctx.outputs.Add("scripts/fonts.ini", std::vector<uint8_t>(ini.Text().begin(), ini.Text().end()),
                         why))
        return error.Set(shown, 0, why);
    // The sample sheet draws with the finished set, so it can only be made after the loop.
    if (ctx.drawReview) {
        std::vector<uint8_t> png;
        if (!EncodeCanvas(SampleSheet(*set), kvplat::kVexSavePng, png, why))
            return error.Set(shown, 0, why);
        ctx.review.emplace("fonts-generator.png", std::move(png));
    }
    ctx.fonts = std::move(set);
    return true;
}
