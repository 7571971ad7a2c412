// The notice board is a parchment sheet pinned at its corners, with the town's wax seal at the
// bottom right; its corner tiles match the parchment tiles (16001) it is laid out with. The vote
// tallies are one to five ink strokes, the fifth struck across the other four. The church is a
// stone church with a tower in front of a pale sky; decorated, it carries gilded crosses,
// pennants and a rose window. The pastor is a flat-colour bust in a black gown and white bands,
// a made-up face.
#include "TownHallChurchData.h"

#include "DataStages.h"
#include "Recipes.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kSection = "Kircheparchment";

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kPaperLight = 0xFFEADBB6;
constexpr uint32_t kPaperDark = 0xFFDCC69A;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kBrassLight = 0xFFF0D490;
constexpr uint32_t kBrassDark = 0xFF6A5020;
constexpr uint32_t kGold = 0xFFE0B840;
constexpr uint32_t kStone = 0xFFB8AC98;
constexpr uint32_t kStoneDark = 0xFF8A7E6C;
constexpr uint32_t kStoneLight = 0xFFD8CEBC;
constexpr uint32_t kRoof = 0xFF8A3A2A;
constexpr uint32_t kRoofDark = 0xFF5E2418;

// The action button's offset from the window's left edge: the 200-pixel wide template button
// (Button4 of buttons.ini) centred in the 425-pixel window, above the close button's row.
constexpr int kActionButtonX = 112;
constexpr int kActionButtonY = 450;
constexpr int kFirstVoteIcon = 32006;
constexpr int kVoteIcons = 5;

Canvas32& NewCanvas(const TextureEntry& tex, Picture& out, uint32_t fill = 0) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, fill);
    return *out.c32;
}

// Frames 0..3: top left, top right, bottom left, bottom right.
void BoardCorner(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int t = tex.width;
    constexpr int kRim = 6;
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r{f * t, 0, t, tex.height};
        const bool right = f % 2 == 1, bottom = f >= 2;
        ValueNoise(c, r, SeedFromName(tex.name) + uint32_t(f), 16, kPaperDark, kPaperLight);
        // Soft rims on the two outer sides, as the parchment tiles have them.
        for (int y = 0; y < t; ++y)
            for (int x = 0; x < t; ++x) {
                const int dx = right ? t - 1 - x : x;
                const int dy = bottom ? t - 1 - y : y;
                const int d = std::min({kRim, dx, dy});
                if (d >= kRim)
                    continue;
                const uint32_t p = MixArgb(c.Get(r.x + x, r.y + y), 0xFF8A6A40, 160 - d * 20);
                const uint32_t a = uint32_t(40 + d * 215 / kRim);
                c.Plot(r.x + x, r.y + y, (a << 24) | (p & 0xFFFFFF));
            }
        // A brass pin through the sheet, with its shadow toward the bottom right.
        const Point pin{r.x + (right ? t - 12 : 11), r.y + (bottom ? t - 12 : 11)};
        FillCircle(c, {pin.x + 1, pin.y + 2}, 4, 0x60000000u);
        FillCircle(c, pin, 4, kBrass);
        FillCircle(c, {pin.x - 1, pin.y - 1}, 1, kBrassLight);
        OutlineCircle(c, pin, 4, kBrassDark);
    }
}

void VoteTally(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    const int n = std::clamp(tex.id - kFirstVoteIcon + 1, 1, kVoteIcons);
    const int strokes = std::min(n, 4);
    for (int k = 0; k < strokes; ++k) {
        const int x = 2 + k * (w - 4) / 4 + 1;
        DrawLine(c, {x, 2}, {x + 1, h - 3}, kInk);
        DrawLine(c, {x + 1, 2}, {x + 2, h - 3}, kInk);
    }
    if (n == kVoteIcons) {
        DrawLine(c, {0, h - 4}, {w - 1, 3}, 0xFFA82820);
        DrawLine(c, {0, h - 3}, {w - 1, 4}, 0xFFA82820);
    }
}

// The plain church (31062) or the decorated one (31063, the name ends in "decorated").
void Church(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    const bool decorated = tex.name.find("decorated") != std::string::npos;
    const int ground = h - 14;
    // Sky, a low hill and the path.
    Gradient(c, {0, 0, w, ground}, 0xFFB8D0E4, 0xFFEAE4D0, true);
    FillRect(c, {0, ground, w, h - ground}, 0xFF7A9A4A);
    FillPolygon(c, {{w / 2 - 10, ground}, {w / 2 + 10, ground}, {w / 2 + 26, h - 1}, {w / 2 - 26, h - 1}},
                0xFFC8B48A);
    // The nave: walls and a pitched roof.
    const int naveL = w / 2 - 4, naveR = w - 24, naveTop = h / 2;
    FillRect(c, {naveL, naveTop, naveR - naveL, ground - naveTop}, kStone);
    for (int y = naveTop + 6; y < ground; y += 8)
        DrawLine(c, {naveL, y}, {naveR - 1, y}, kStoneDark);
    FillPolygon(c,
                {{naveL - 4, naveTop + 1},
                 {naveR + 4, naveTop + 1},
                 {naveR - 8, naveTop - 26},
                 {naveL + 6, naveTop - 26}},
                kRoof);
    DrawLine(c, {naveL + 6, naveTop - 26}, {naveR - 8, naveTop - 26}, kRoofDark);
    // Tall windows along the nave.
    for (int x = naveL + 14; x + 8 < naveR - 6; x += 22) {
        FillRect(c, {x, naveTop + 12, 8, 22}, 0xFF3A4A6A);
        FillCircle(c, {x + 4, naveTop + 12}, 4, 0xFF3A4A6A);
    }
    // The tower with its spire.
    const int towerL = w / 2 - 44, towerR = w / 2 - 4, towerTop = 36;
    FillRect(c, {towerL, towerTop, towerR - towerL, ground - towerTop}, kStoneLight);
    Bevel(c, {towerL, towerTop, towerR - towerL, ground - towerTop}, 1, 0xFFF0E8D8, kStoneDark);
    FillPolygon(c, {{towerL - 3, towerTop}, {towerR + 3, towerTop}, {(towerL + towerR) / 2, 4}}, kRoofDark);
    DrawLine(c, {(towerL + towerR) / 2, 4}, {(towerL + towerR) / 2, 0}, kInk);
    DrawLine(c, {(towerL + towerR) / 2 - 3, 2}, {(towerL + towerR) / 2 + 3, 2}, kInk);
    // The belfry and the door.
    FillRect(c, {towerL + 12, towerTop + 10, towerR - towerL - 24, 14}, 0xFF2A2A30);
    FillCircle(c, {(towerL + towerR) / 2, towerTop + 10}, (towerR - towerL - 24) / 2, 0xFF2A2A30);
    FillRect(c, {towerL + 13, ground - 26, towerR - towerL - 26, 26}, 0xFF5A3A20);
    FillCircle(c, {(towerL + towerR) / 2, ground - 26}, (towerR - towerL - 26) / 2, 0xFF5A3A20);
    if (decorated) {
        // Gilded crosses and spire tip, a rose window, pennants on the roof ridge, flowers.
        FillCircle(c, {(towerL + towerR) / 2, 8}, 2, kGold);
        DrawLine(c, {(towerL + towerR) / 2, 4}, {(towerL + towerR) / 2, 0}, kGold);
        DrawLine(c, {(towerL + towerR) / 2 - 3, 2}, {(towerL + towerR) / 2 + 3, 2}, kGold);
        FillCircle(c, {naveR - 14, naveTop - 12}, 6, 0xFFC03A3A);
        OutlineCircle(c, {naveR - 14, naveTop - 12}, 6, kGold);
        FillCircle(c, {naveR - 14, naveTop - 12}, 2, 0xFF3A6AC0);
        static constexpr uint32_t kPennants[3] = {0xFFC03A3A, 0xFF3A6AC0, 0xFFE0B840};
        for (int k = 0; k < 3; ++k) {
            const int x = naveL + 20 + k * (naveR - naveL - 40) / 2;
            DrawLine(c, {x, naveTop - 26}, {x, naveTop - 40}, kInk);
            FillPolygon(c, {{x + 1, naveTop - 40}, {x + 12, naveTop - 36}, {x + 1, naveTop - 32}},
                        kPennants[k]);
        }
        for (int x = 6; x < w - 6; x += 11) {
            FillCircle(c, {x, ground + 4}, 2, (x / 11) % 2 ? 0xFFE04A6A : 0xFFF0E040);
        }
        OutlineRect(c, {towerL + 12, towerTop + 10, towerR - towerL - 24, 14}, kGold);
    }
    OutlineRect(c, {0, 0, w, h}, kInk);
}

void Pastor(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out, 0xFF000000u);
    const int w = tex.width, h = tex.height;
    FillRect(c, {0, 0, w, h}, 0xFFB8C0A4);
    const int cx = w / 2, headR = w / 5, headY = h * 2 / 5;
    FillPolygon(c,
                {{2, h},
                 {6, h * 3 / 4},
                 {cx - headR, h * 2 / 3},
                 {cx + headR, h * 2 / 3},
                 {w - 7, h * 3 / 4},
                 {w - 3, h}},
                0xFF1E1E24);
    // The white preaching bands under the chin.
    FillRect(c, {cx - 4, h * 2 / 3, 3, 9}, 0xFFF4F0E4);
    FillRect(c, {cx + 1, h * 2 / 3, 3, 9}, 0xFFF4F0E4);
    FillRect(c, {cx - 3, h * 2 / 3 - 3, 6, 4}, 0xFFE0B088);
    FillCircle(c, {cx, headY}, headR, 0xFFE0B088);
    // Grey hair round a bald crown, eyes and a kind mouth.
    FillRect(c, {cx - headR - 1, headY - 3, 3, 8}, 0xFF8A8478);
    FillRect(c, {cx + headR - 1, headY - 3, 3, 8}, 0xFF8A8478);
    FillRect(c, {cx - headR / 2 - 1, headY - 2, 2, 2}, kInk);
    FillRect(c, {cx + headR / 2, headY - 2, 2, 2}, kInk);
    FillRect(c, {cx - 2, headY + headR / 2, 5, 1}, 0xFF8A3A2A);
    OutlineRect(c, {0, 0, w, h}, kInk);
}

const TextureEntry* Find(const BuildContext& ctx, const std::string& name) {
    const auto it = ctx.textures.find(name);
    return it != ctx.textures.end() ? &it->second : nullptr;
}

// The pictures by name and the id the windows draw them by (0: any id).
const struct {
    const char* name;
    int id;
} kPictures[] = {
    {"pm/tiles", 16001},
    {"th/board-corners", 16058},
    {"th/board-seal", 16059},
    {"th/icon-weapons", 16054},
    {"th/icon-condition", 20013},
    {"th/icon-crew", 20017},
    {"th/vote-1", 32006},
    {"th/vote-2", 32007},
    {"th/vote-3", 32008},
    {"th/vote-4", 32009},
    {"th/vote-5", 32010},
    {"ch/church", 31062},
    {"ch/church-decorated", 31063},
    {"ch/pastor", 0},
};
}  // namespace

void AddTownHallChurchRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("th-board-corner", &BoardCorner);
    recipes.emplace("th-vote", &VoteTally);
    recipes.emplace("ch-church", &Church);
    recipes.emplace("ch-pastor", &Pastor);
}

bool TownHallChurchTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error) {
    for (const auto& picture : kPictures) {
        const TextureEntry* tex = Find(ctx, picture.name);
        if (!tex)
            return error.Set(kTextures, 0,
                             std::string("the town hall and church windows need the texture ") +
                                 picture.name);
        if (picture.id != 0 && tex->id != picture.id)
            return error.Set(kTextures, tex->line,
                             std::string(picture.name) + " must be texture " + std::to_string(picture.id) +
                                 ": the windows draw it by that id");
        ids.push_back(tex->id);
    }
    return true;
}

bool EmitChurchParchment(IniWriter& ini, const BuildContext& ctx) {
    const TextureEntry* pastor = Find(ctx, "ch/pastor");
    if (!pastor)
        return ini.Fail("Kircheparchment needs ch/pastor");
    const bool ok = ini.Section(kSection);
    ini.Comment("The church window: the action button's offset (x, y; then depth, unused) and the");
    ini.Comment("pastor's picture, kept by the window for its pages.");
    return ok &&
           ini.Key("Bestaet2DPos",
                   std::to_string(kActionButtonX) + " " + std::to_string(kActionButtonY) + " 0") &&
           ini.Key("PastorTexID", std::to_string(pastor->id));
}
