// The expedition parchment's pictures: a sheet of paper in the kit's parchment tones (the title
// band and the text area are cut from it) and the frame's eight pieces, cut from one drawn
// wooden border so corners and edges meet: 0..3 the corners clockwise from the top left, 4 and
// 5 the top and bottom edges, 6 and 7 the right and left edges.
#include "ExpeditionData.h"

#include <filesystem>
#include <sstream>

#include "CprWriter.h"
#include "DataStages.h"
#include "Recipes.h"

namespace {

constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kPointSource = "data/expedition/points.txt";
constexpr const char* kPointFile = "scripts/Expeditionen.dat";
constexpr int kPaperId = 16100;
constexpr int kFrameId = 31002;
constexpr int kTextureList = 21000;
constexpr int kMostPoints = 384;
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 150;
// The frame's margins equal its pieces; the title band holds the heading in font 3, and with
// the chart and the text area it is a whole number of edge pieces high.
constexpr int kPiece = 16;
constexpr int kTitleHeight = 46;

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kPaperLight = 0xFFF2E6C6;
constexpr uint32_t kPaperDark = 0xFFD8C496;
constexpr uint32_t kWood = 0xFF7A4E26;
constexpr uint32_t kWoodLight = 0xFFB07A44;
constexpr uint32_t kWoodDark = 0xFF4A2C12;
constexpr uint32_t kBrass = 0xFFD0A040;

void Paper(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0xFF000000u);
    ValueNoise(*out.c32, {0, 0, tex.width, tex.height}, SeedFromName(tex.name), 24, kPaperDark, kPaperLight);
}

void Frame(const TextureEntry& tex, Picture& out) {
    const int p = tex.width;
    Canvas32 box(3 * p, 3 * p, 0u);
    FillRect(box, {0, 0, 3 * p, 3 * p}, kWood);
    for (int y = 2; y < 3 * p; y += 5)
        DrawLine(box, {0, y}, {3 * p - 1, y + 1}, MixArgb(kWood, kWoodDark, 64));
    Bevel(box, {0, 0, 3 * p, 3 * p}, 2, kWoodLight, kWoodDark);
    // The inner opening, with an ink line and a dark lip where the paper meets the wood.
    Bevel(box, {p - 3, p - 3, p + 6, p + 6}, 2, kWoodDark, kWoodLight);
    FillRect(box, {p, p, p, p}, 0u);
    OutlineRect(box, {p - 1, p - 1, p + 2, p + 2}, kInk);
    OutlineRect(box, {0, 0, 3 * p, 3 * p}, kInk);
    // Brass studs in the corners.
    for (const Point at : {Point{p / 2, p / 2}, Point{5 * p / 2, p / 2}, Point{5 * p / 2, 5 * p / 2},
                           Point{p / 2, 5 * p / 2}}) {
        FillCircle(box, at, 3, kBrass);
        OutlineCircle(box, at, 3, kInk);
    }
    const Point cells[8] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {1, 2}, {2, 1}, {0, 1}};
    out.c32 = std::make_unique<Canvas32>(p * tex.frames, tex.height, 0u);
    for (int f = 0; f < tex.frames && f < 8; ++f)
        for (int y = 0; y < p; ++y)
            for (int x = 0; x < p; ++x)
                out.c32->Plot(f * p + x, y, box.Get(cells[f].x * p + x, cells[f].y * p + y));
}

const TextureEntry* Need(const BuildContext& ctx, const std::string& name, int id, int frames, int width,
                         int height, SourceError& error) {
    const auto it = ctx.textures.find(name);
    if (it == ctx.textures.end() || it->second.id != id) {
        error.Set(kTextures, 0,
                  "the expedition parchment needs " + name + " as texture " + std::to_string(id));
        return nullptr;
    }
    const TextureEntry& t = it->second;
    if (t.frames != frames || t.width < width || t.height < height) {
        error.Set(kTextures, t.line,
                  name + " must have " + std::to_string(frames) + " frame(s) of at least " +
                      std::to_string(width) + " x " + std::to_string(height) +
                      ": the expedition parchment draws them");
        return nullptr;
    }
    return &t;
}

}  // namespace

void AddExpeditionRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("ex-paper", &Paper);
    recipes.emplace("ex-frame", &Frame);
}

bool EmitExpeditionParchment(const BuildContext& ctx, IniWriter& ini, SourceError& error) {
    // The paper is cut from (margin, margin): it reaches over the chart's width and the text
    // area's 300 lines.
    const TextureEntry* paper =
        Need(ctx, "ex/paper", kPaperId, 1, kPiece + kPictureWidth, kPiece + 300, error);
    const TextureEntry* frame = Need(ctx, "ex/frame", kFrameId, 8, kPiece, kPiece, error);
    if (!paper || !frame)
        return false;
    if (frame->width != kPiece || frame->height != kPiece)
        return error.Set(kTextures, frame->line, "ex/frame's pieces are as large as the margins, 16 x 16");
    bool ok = ini.Section("Parchment4");
    ini.Comment("The expedition parchment: the frame's margins (its pieces are as large), the title band's");
    ini.Comment(
        "height, the chart (IDBack, IDBack + 1 enlarged, IDBack + 2 the markers) and the frame pieces.");
    ok = ok && ini.Key("LO_Size", std::to_string(kPiece)) && ini.Key("RE_Size", std::to_string(kPiece)) &&
         ini.Key("UN_Size", std::to_string(kPiece)) && ini.Key("TitelHoehe", std::to_string(kTitleHeight)) &&
         ini.Key("IDBack", "21000") && ini.Key("IDRahmen", std::to_string(frame->id));
    ok = ok && EmitTexList(ini, kTextureList, {paper->id, frame->id});
    // The gold box (the parchment loads it with index 1 of this file).
    ok = ok && ini.Section("TextBox1");
    ini.Comment("The expedition's gold.");
    ok = ok && ini.Key("Decoration", "1 1 1 1") && ini.Key("Size", "72 20") && ini.Key("Pos", "0 0") &&
         ini.Key("Background", "0xFFF4ECD4") && ini.Key("TextColor", "0xFF1A120A") &&
         ini.Key("TextHLColor", "0xFF003C8C") && ini.Key("Font", "0") && ini.Key("HAlign", "center") &&
         ini.Key("VAlign", "vcenter") && ini.Key("CursorCol", "0xFF000000");
    if (!ok)
        return error.Set("scripts/parchment.ini", 0, ini.Error());
    return true;
}

bool EncodeExpeditionPoints(const std::vector<std::pair<int, int>>& points, std::vector<uint8_t>& out) {
    out.clear();
    if (points.size() > size_t{kMostPoints})
        return false;
    for (const auto& [x, y] : points)
        for (const int v : {x, y}) {
            out.push_back(static_cast<uint8_t>(v & 0xFF));
            out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
    return true;
}

bool StoreExpeditionPoints(BuildContext& ctx, SourceError& error) {
    std::error_code ec;
    const std::filesystem::path source = ctx.dataDir / "expedition" / "points.txt";
    if (!std::filesystem::exists(source, ec))
        return true;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(source, bytes))
        return error.Set(kPointSource, 0, "cannot read");
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::pair<int, int>> points;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (text.empty() || text[0] == '#' || text == "\r")
            continue;
        std::istringstream fields(text);
        int x = -1, y = -1;
        std::string rest;
        if (!(fields >> x >> y) || (fields >> rest))
            return error.Set(kPointSource, line, "a point is \"x y\"");
        if (x < 0 || x >= kPictureWidth || y < 0 || y >= kPictureHeight)
            return error.Set(kPointSource, line, "a point lies inside the 400 x 150 picture");
        points.emplace_back(x, y);
    }
    std::vector<uint8_t> file;
    if (!EncodeExpeditionPoints(points, file))
        return error.Set(kPointSource, line,
                         std::to_string(points.size()) + " points: the exploration record marks at most 384");
    std::string why;
    if (!ctx.outputs.Add(kPointFile, std::move(file), why))
        return error.Set(kPointFile, 0, why);
    return true;
}
