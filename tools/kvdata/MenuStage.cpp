// The main menu's pictures from one list of its eight entries (data/frontend/menu.txt): the menu
// picture with the entries' labels, the region map that tells which entry a screen pixel
// belongs to, and the entries' highlight images, made together so that they always agree; and
// the title and farewell pictures. The art stage writes their TEX sections into tex_gen.ini.
#include "DataStages.h"
#include "FontStrips.h"
#include "IniWriter.h"
#include "MenuLayout.h"
#include "platform/Image.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {
constexpr const char* kMenuSource = "frontend/menu.txt";
constexpr uint32_t kSkyTop = 0xFF2A3C58;
constexpr uint32_t kSkyLow = 0xFF1C2C44;
constexpr uint32_t kSeaLow = 0xFF0C1420;
constexpr uint32_t kPlank = 0xF4182840;
constexpr uint32_t kPlankEdge = 0xFF6A5020;
constexpr uint32_t kLitPlankTop = 0xFF3E6494;
constexpr uint32_t kLitPlankLow = 0xFF203C64;
constexpr uint32_t kLabel = 0xFFE8DDBE;
constexpr uint32_t kLitLabel = 0xFFFFC070;
constexpr uint32_t kTitle = 0xFFF0D490;
constexpr int kLabelFont = 3;
constexpr int kTitleFont = 5;
constexpr int kSubtitleFont = 4;

// Takes the bytes unchanged, so a carriage return before a line feed stays in the text and
// ParseMenuList has to remove it. An empty file counts as read and leaves out empty.
bool ReadSource(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The night sea every front-end picture stands on, with a faint horizon line.
void Backdrop(Canvas32& c) {
    // The horizon lies at two fifths of the height, 240 of 600. Both gradients meet there in
    // kSkyLow, so the line drawn over the join is the only edge.
    const int w = c.Width(), h = c.Height();
    Gradient(c, {0, 0, w, h * 2 / 5}, kSkyTop, kSkyLow, true);
    Gradient(c, {0, h * 2 / 5, w, h - h * 2 / 5}, kSkyLow, kSeaLow, true);
    DrawLine(c, {0, h * 2 / 5}, {w - 1, h * 2 / 5}, 0xFF3A5070);
    // Wave strokes that grow longer and further apart towards the lower edge: at a height of 600
    // the rows lie at y 250, 262, 275, 289 and so on, because k widens each gap by one. x starts
    // between -60 and -1, shifted by k, so neighbouring rows do not line up and the left edge is
    // not left bare.
    for (int y = h * 2 / 5 + 10, k = 0; y < h; y += 12 + k, ++k)
        for (int x = (k * 37) % 60 - 60; x < w; x += 60 + k)
            DrawLine(c, {x, y}, {x + 18 + k, y}, 0xFF203450);
}

// A cog under sail on the right-hand side, drawn in flat shapes.
void Ship(Canvas32& c, int x, int y, int s) {
    // x is the middle of the ship, y the top of the hull and s the unit of size. With s = 14 at x
    // = 620 the top of the hull runs from 536 to 704. The mast has to come before the sail, which
    // covers most of it.
    FillPolygon(c, {{x - 6 * s, y}, {x + 6 * s, y}, {x + 4 * s, y + 2 * s}, {x - 4 * s, y + 2 * s}},
                0xFF3A2818);
    FillRect(c, {x - s / 4, y - 7 * s, s / 2 + 1, 7 * s}, 0xFF2A1C10);
    FillPolygon(
        c, {{x - 3 * s, y - 6 * s}, {x + 3 * s, y - 6 * s}, {x + 5 * s / 2, y - s}, {x - 5 * s / 2, y - s}},
        0xFFB8AC8C);
    FillRect(c, {x - s / 2, y - 5 * s, s, 2 * s}, 0xFF8A2A2A);
}

void Label(const FontSet& fonts, int font, Canvas32& c, int x, int y, const std::string& text,
           uint32_t colour, int mode) {
    // The index is not checked here; StageMenu makes sure of six fonts before anything is drawn.
    // The half-transparent shadow must go first, as the text is laid over it two pixels up and
    // left.
    const StripFont& f = fonts.fonts[size_t(font)];
    f.DrawText(c, x + 2, y + 2, text, 0x90000000, mode);
    f.DrawText(c, x, y, text, colour, mode);
}

// One entry's plank: dark on the menu, lit on its highlight image.
void Plank(Canvas32& c, const FontSet& fonts, Rect r, const std::string& label, bool lit) {
    // The lit plank covers its rectangle by itself, since it goes onto an empty canvas. The dark
    // one is blended pixel by pixel at 244 of 255 over what is already there, so the backdrop and
    // ship must be drawn before it.
    if (lit) {
        Gradient(c, r, kLitPlankTop, kLitPlankLow, true);
    } else {
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                c.Blend(x, y, kPlank);
    }
    OutlineRect(c, r, kPlankEdge);
    const StripFont& f = fonts.fonts[kLabelFont];
    // Centres the text's cell in the plank's height: a plank 40 high and a cell of 20 leave 10
    // pixels above. Both forms use the same offsets, so a label does not move when its highlight
    // is shown over the menu.
    Label(fonts, kLabelFont, c, r.x + 14, r.y + (r.h - f.CellHeight()) / 2, label, lit ? kLitLabel : kLabel,
          1);
}

// Takes one canvas, c8 if it is given and otherwise c32, so one of the two must not be null. The
// picture is encoded twice: as the output file in its own format, and as a PNG for ctx.review.
// Nothing is stored unless both encodings succeed.
bool Encode(BuildContext& ctx, const std::string& file, const Canvas32* c32, const Canvas8* c8,
            std::string& why) {
    std::vector<uint8_t> data, png;
    const bool ok =
        c8 ? EncodeCanvas(*c8, kvplat::kVexSaveBmp8, data, why) &&
                 EncodeCanvas(*c8, kvplat::kVexSavePng, png, why)
           : EncodeCanvas(*c32, 4, data, why) && EncodeCanvas(*c32, kvplat::kVexSavePng, png, why);
    if (!ok || !ctx.outputs.Add(file, std::move(data), why))
        return false;
    // The review name comes from the file name alone: art/fe/menu_regions.bmp becomes
    // menu-menu_regions.png.
    std::string review = fs::path(file).stem().string();
    ctx.review.emplace("menu-" + review + ".png", std::move(png));
    return true;
}
}  // namespace

bool ParseMenuList(const std::string& shown, const std::string& text, std::vector<MenuEntry>& entries,
                   SourceError& error) {
    // Entries are stored under their number, not in line order, so the list may be written in any
    // order and entries[n] is entry n afterwards.
    entries.assign(kMenuEntries, MenuEntry{});
    std::vector<bool> seen(kMenuEntries, false);
    std::istringstream lines(text);
    std::string line;
    for (int lineNo = 1; std::getline(lines, line); ++lineNo) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        MenuEntry e;
        if (!(fields >> e.number >> e.x >> e.y))
            return error.Set(shown, lineNo, "expected: number x y label");
        // The label is the rest of the line, inner blanks included. When nothing follows y, the
        // read fails and leaves the label empty, which is reported below.
        std::getline(fields >> std::ws, e.label);
        // Must come before the lookup in seen, which uses the number as an index.
        if (e.number < 0 || e.number >= kMenuEntries)
            return error.Set(shown, lineNo, "entry numbers run from 0 to 7");
        if (seen[size_t(e.number)])
            return error.Set(shown, lineNo, "entry " + std::to_string(e.number) + " is given twice");
        if (e.label.empty())
            return error.Set(shown, lineNo, "entry " + std::to_string(e.number) + " has no label");
        // Kept because the highlight's size is only tested once all entries are known, and that
        // error should still name the entry's own line.
        e.line = lineNo;
        seen[size_t(e.number)] = true;
        entries[size_t(e.number)] = e;
    }
    for (int n = 0; n < kMenuEntries; ++n)
        if (!seen[size_t(n)])
            return error.Set(shown, 0, "entry " + std::to_string(n) + " is missing");
    // Each highlight reaches down to 2 pixels above the next entry's (the last one a fixed
    // height) and right to the strip's edge at most; none may overlap another.
    for (int n = 0; n < kMenuEntries; ++n) {
        MenuEntry& e = entries[size_t(n)];
        // With this entry at y = 200 and the next at 236 the height is 236 - 200 - 2 = 34; with
        // the next at 260 it would be 58 and is cut to 40. The last entry's made-up neighbour
        // gives it exactly 40.
        const int next = n + 1 < kMenuEntries ? entries[size_t(n + 1)].y : e.y + kLastHighlightHeight + 2;
        e.w = std::min(kHighlightWidth, kMenuStripRightEdge - e.x);
        e.h = std::min(next - e.y - 2, kLastHighlightHeight);
        // The smallest sizes also keep the entries in order: each must lie at least 14 pixels
        // below the one before, so a list whose y values do not rise with the numbers is refused.
        // A width of 40 means x is at most 387.
        if (e.x < 0 || e.w < 40 || e.h < 12 || e.y + e.h > kMenuHeight)
            return error.Set(shown, e.line,
                             "entry " + std::to_string(n) + "'s highlight does not fit the menu strip");
    }
    return true;
}

void DrawRegionMap(const std::vector<MenuEntry>& entries, Canvas8& map) {
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            map.Plot(x, y, kNoEntryByte);
    // The loops keep to the hit strip: the first row is 187 and the last column 426, even if a
    // highlight begins higher up. The pixel value is the entry's number itself.
    for (const MenuEntry& e : entries)
        for (int y = std::max(e.y, kMenuStripTopEdge + 1); y < e.y + e.h; ++y)
            for (int x = e.x; x < std::min(e.x + e.w, kMenuStripRightEdge); ++x)
                map.Plot(x, y, uint8_t(e.number));
    auto& palette = map.Palette();
    // The colours serve only to tell the regions apart by eye: entry 0 has red 40 and green 200,
    // entry 7 red 215 and green 60, so both parts stay within a byte.
    for (int n = 0; n < kMenuEntries; ++n)
        palette[size_t(n)] = 0xFF000000u | uint32_t(40 + n * 25) << 16 | uint32_t(200 - n * 20) << 8;
    palette[kNoEntryByte] = 0xFF000000u;
}

// Needs ctx.fonts to be filled beforehand. The entries are parsed once, and the menu, the
// highlights and the region map are all drawn from that one result.
bool StageMenu(BuildContext& ctx, SourceError& error) {
    const fs::path path = ctx.dataDir / kMenuSource;
    const std::string shown = (fs::path("data") / kMenuSource).generic_string();
    std::error_code ec;
    // A data set without the menu list (a test's small one) has no main menu pictures.
    if (!fs::exists(path, ec))
        return true;
    if (!ctx.fonts || ctx.fonts->fonts.size() < 6)
        return error.Set(shown, 0, "the menu's labels need the six fonts of data/fonts/fonts.txt");
    std::string text;
    if (!ReadSource(path, text))
        return error.Set(shown, 0, "cannot read");
    std::vector<MenuEntry> entries;
    if (!ParseMenuList(shown, text, entries, error))
        return false;
    const FontSet& fonts = *ctx.fonts;

    // The menu picture and the lit planks.
    Canvas32 menu(kMenuWidth, kMenuHeight, 0);
    Backdrop(menu);
    Ship(menu, 620, 300, 14);
    Label(fonts, kTitleFont, menu, 620, 60, "Korvalen 2", kTitle, 3);
    Label(fonts, kSubtitleFont, menu, 620, 96, "Trade and sail the northern seas", kLabel, 3);
    int highlightHeight = 0;
    for (const MenuEntry& e : entries) {
        Plank(menu, fonts, {e.x, e.y, e.w, e.h}, e.label, false);
        highlightHeight += e.h;
    }
    // Exactly as high as all planks together. It starts out transparent, so a plank narrower than
    // 190 leaves clear pixels to its right.
    Canvas32 lit(kHighlightWidth, highlightHeight, 0);
    std::vector<Rect> litRects;
    for (const MenuEntry& e : entries) {
        // Stacks the planks without gaps: heights of 34, 40 and 40 give tops of 0, 34 and 74.
        // litRects follows the entry numbers, so rectangle n is the highlight of entry n.
        const int top = litRects.empty() ? 0 : litRects.back().y + litRects.back().h;
        litRects.push_back({0, top, e.w, e.h});
        Plank(lit, fonts, litRects.back(), e.label, true);
    }

    Canvas8 map(kMenuWidth, kMenuHeight, kNoEntryByte);
    DrawRegionMap(entries, map);

    // The title before the menu and the farewell after it.
    Canvas32 title(kMenuWidth, kMenuHeight, 0);
    Backdrop(title);
    Ship(title, 400, 360, 20);
    Label(fonts, kTitleFont, title, 400, 150, "Korvalen 2", kTitle, 3);
    Label(fonts, kSubtitleFont, title, 400, 190, "Trade and sail the northern seas", kLabel, 3);
    Label(fonts, kSubtitleFont, title, 400, 520, "Press a key", 0xFFFFFFFF, 3);
    Canvas32 farewell(kMenuWidth, kMenuHeight, 0);
    Backdrop(farewell);
    Ship(farewell, 560, 330, 10);
    Label(fonts, kTitleFont, farewell, 400, 200, "Fair winds, captain!", kTitle, 3);
    Label(fonts, kSubtitleFont, farewell, 400, 244, "Press a key to leave the harbour.", kLabel, 3);

    std::string why;
    const auto whole = [](const Canvas32& c) { return std::vector<Rect>{{0, 0, c.Width(), c.Height()}}; };
    // One of the two canvas pointers is set and the other null, as Encode expects. They point to
    // the local canvases above, which must live until the loop below is done.
    struct Out {
        int id;
        const char* file;
        const Canvas32* c32;
        const Canvas8* c8;
        std::vector<Rect> rects;
    };
    const Out outs[] = {
        {kMenuPictureTexture, "art/fe/menu.tga", &menu, nullptr, whole(menu)},
        {kRegionMapTextureId, "art/fe/menu_regions.bmp", nullptr, &map, {{0, 0, kMenuWidth, kMenuHeight}}},
        {kHighlightTextureId, "art/fe/menu_highlights.tga", &lit, nullptr, litRects},
        {kTitlePictureTexture, "art/fe/title.tga", &title, nullptr, whole(title)},
        {kFarewellPictureTexture, "art/fe/farewell.tga", &farewell, nullptr, whole(farewell)},
    };
    for (const Out& o : outs) {
        if (!Encode(ctx, o.file, o.c32, o.c8, why))
            return error.Set(shown, 0, why);
        // Only the highlights need their alpha (they fade); the full-screen pictures are
        // opaque and the region map is read, never drawn.
        ctx.generatedTextures.push_back({o.id, o.file, o.rects, o.id == kHighlightTextureId});
    }
    ctx.notes.push_back("main menu: 8 entries, region map " + std::to_string(kMenuWidth) + " x " +
                        std::to_string(kMenuHeight));
    return true;
}
