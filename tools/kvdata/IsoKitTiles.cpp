// The tile kit: one 8-bit atlas per family of tiles, a shadow atlas and the fire frames, a tile
// file per catalogue row and "files.lst" naming them for the town view's loader.
#include <algorithm>
#include <map>
#include <string>

#include "FontStrips.h"
#include "IsoKit.h"
#include "ProductionArt.h"
#include "PublicAnimArt.h"
#include "TileArt.h"
#include "platform/Image.h"
#include "townview/LetWriter.h"

namespace {

constexpr int kAtlasWidth = 1024;
constexpr uint32_t kTileColourKey = 0xFFFF00FFu;
constexpr uint32_t kWinterFlags = 1;  // texture flags: the palette takes the winter whitening
constexpr int kGap = 1;               // between pictures, so that no frame bleeds into another

// Shelf packing in the order pictures come, rows of kAtlasWidth.
class ShelfPacker {
public:
    Point Place(int w, int h) {
        if (m_x + w > kAtlasWidth) {
            m_y += m_row + kGap;
            m_x = 0;
            m_row = 0;
        }
        const Point at{m_x, m_y};
        m_x += w + kGap;
        m_width = std::max(m_width, m_x - kGap);
        m_row = std::max(m_row, h);
        return at;
    }
    int Height() const { return m_y + m_row; }
    int Width() const { return m_width; }

private:
    int m_x = 0, m_y = 0, m_row = 0, m_width = 0;
};

template <typename C> struct Placed {
    C picture;
    Point at;
};

template <typename C>
C Compose(const std::vector<Placed<C>>& items, const ShelfPacker& pack, typename C::Pixel fill) {
    C atlas(std::max(pack.Width(), 1), std::max(pack.Height(), 1), fill);
    for (const auto& item : items)
        for (int y = 0; y < item.picture.Height(); ++y)
            for (int x = 0; x < item.picture.Width(); ++x)
                atlas.Plot(item.at.x + x, item.at.y + y, item.picture.Get(x, y));
    return atlas;
}

struct Family {
    const char* name;
    uint32_t flags;
    std::vector<uint32_t> categories;
    bool fogMask;  // the object layer's families: the fog pass draws them through it
};

const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        {"ground", kWinterFlags, {40, 16, 23, 24, 25}, false},
        {"water", 0, {14}, false},
        {"nature", kWinterFlags, {50, 51, 82}, true},
        {"public", kWinterFlags, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22, 41, 44, 45, 101}, true},
        {"houses", kWinterFlags, {42, 80, 81}, true},
        // --- t5-prod ---
        {"production",
         kWinterFlags,
         {83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100},
         true},
        // --- end of t5-prod ---
        // --- t5-walls ---
        {"walls", kWinterFlags, {46, 47}, true},
        // --- end of t5-walls ---
        // --- t6b-islands ---
        {"sea", kWinterFlags, {18, 19}, true},
        // --- end of t6b-islands ---
    };
    return families;
}

bool IsDwelling(uint32_t category) { return category == 42 || category == 80 || category == 81; }

// Buildings get a construction site with fire points. The bath house and the harbour read a
// record of type 1 as their own animation, so they carry none.
bool HasSite(const TileDrawing& d) {
    const uint32_t c = d.tile->category;
    return (d.look == TileLook::Building || d.look == TileLook::Church || d.look == TileLook::Tower ||
            d.look == TileLook::Stalls || d.look == TileLook::Cross || d.look == TileLook::Wall ||
            d.look == TileLook::Gate) &&
           c != 9 && c != 21;
}

bool HasShadow(const TileDrawing& d) {
    switch (d.look) {
    case TileLook::Ground:
    case TileLook::Sand:
    case TileLook::Water:
    case TileLook::Street:
    case TileLook::Square:
    case TileLook::Road:
    case TileLook::Wall:
    // --- t6b-islands ---
    case TileLook::Island:  // flat but for its trees: a footprint-sized shadow would darken the sea
        // --- end of t6b-islands ---
        return false;
    default: return true;
    }
}

std::string TexturePath(const std::string& file) { return std::string(kIsoTileArtPath) + file; }

// The parameters after the texture flags that each kind reads.
std::vector<uint32_t> KindParams(const TileInfo& t, int region, uint32_t flags) {
    switch (t.category) {
    case 4: return {flags, uint32_t(region), 0};  // the church: region, stage
    case 44: return {flags, t.key};               // the office: its rank class
    case 41:
        return {flags, uint32_t(region)};  // the port tower: its region
    // --- t5-walls ---
    case 46: return {flags, t.key & 0xFF, uint32_t(region)};  // code, region
    case 47:
        return {flags, t.key & 0xFFFF, t.key >> 16, uint32_t(region)};  // piece, direction, region
    // --- end of t5-walls ---
    // --- t6b-islands ---
    case 18:
        return {flags, t.key & 0xFFFF};  // the island: its companion ground tile
    // --- end of t6b-islands ---
    case 42:
    case 80:
    case 81: return {flags, t.key & 0xFF, t.key >> 16, uint32_t(region)};  // variant, facing, region
    default: return {flags};
    }
}

bool Add(BuildContext& ctx, const std::string& name, std::vector<uint8_t> bytes, SourceError& error) {
    std::string why;
    if (!ctx.outputs.Add(name, std::move(bytes), why))
        return error.Set("data/art/tiles.txt", 0, why);
    return true;
}

// The fog mask of an atlas: per pixel the weight (0..255) with which the fog pass draws it over
// the fog. Buildings and trees show through as shapes, their paving and sites only faintly.
Canvas8 FogMask(const Canvas8& atlas) {
    Canvas8 mask(atlas.Width(), atlas.Height(), 0);
    for (int i = 0; i < 256; ++i)
        mask.Palette()[size_t(i)] = 0xFF000000u | uint32_t(i) * 0x010101u;
    for (int y = 0; y < atlas.Height(); ++y)
        for (int x = 0; x < atlas.Width(); ++x) {
            const uint8_t i = atlas.Get(x, y);
            if (i == tilepal::kKey)
                continue;
            const bool ground = i == tilepal::kFoundation || i == tilepal::kFoundation + 1 ||
                                i == tilepal::kEarth || (i >= tilepal::kSquare && i < tilepal::kSquare + 4);
            mask.Plot(x, y, ground ? 48 : 150);
        }
    return mask;
}

Canvas32 ToArgb(const Canvas8& c) {
    Canvas32 out(c.Width(), c.Height(), 0);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (const uint8_t i = c.Get(x, y); i != tilepal::kKey)
                out.Plot(x, y, c.Palette()[i]);
    return out;
}

}  // namespace

bool WriteTileKit(BuildContext& ctx, const TileCatalogue& tiles, SourceError& error) {
    const StripFont* font = ctx.fonts && ctx.fonts->fonts.size() > size_t(kTileSignFont)
                                ? &ctx.fonts->fonts[size_t(kTileSignFont)]
                                : nullptr;
    // Regions: a church's and a port tower's key is its region; the dwellings, walls and gates of
    // one category and key come in region order.
    std::map<uint16_t, int> regionOf;
    std::map<std::pair<uint32_t, uint32_t>, int> seen;
    for (const TileInfo& t : tiles.Tiles()) {
        if (t.category == 4 || t.category == 41)
            regionOf[t.id] = int(t.key & 0xFFFF);
        else if (IsDwelling(t.category) || t.category == 46 || t.category == 47)
            regionOf[t.id] = seen[{t.category, t.key}]++;
        else
            regionOf[t.id] = 0;
    }

    std::map<uint16_t, LetFile> files;
    std::string why;

    // Shadows and fire frames: 32-bit with alpha, shared by every family.
    ShelfPacker shadowPack;
    std::vector<Placed<Canvas32>> shadows;
    std::map<std::string, Rect> shadowByKey;
    // The frames of the animated public buildings, in an atlas of their own.
    PublicAnimAtlas anims;

    for (const Family& family : Families()) {
        ShelfPacker pack;
        std::vector<Placed<Canvas8>> pictures;
        std::map<std::string, Rect> siteByKey;
        for (const TileInfo& t : tiles.Tiles()) {
            if (std::find(family.categories.begin(), family.categories.end(), t.category) ==
                family.categories.end())
                continue;
            const int region = regionOf[t.id];
            TileDrawing d = DescribeTile(t, region);
            // --- t5-prod ---
            const bool production = IsProductionCategory(t.category);
            if (production)
                d.sign = ProductionSign(t.category);
            // --- end of t5-prod ---
            Canvas8 picture = production ? DrawProductionPicture(d, font) : DrawTilePicture(d, font);
            const Point at = pack.Place(picture.Width(), picture.Height());
            LetFile f;
            f.id = t.id;
            f.category = t.category;
            f.colourKey = kTileColourKey;
            f.picture = {uint32_t(at.x), uint32_t(at.y), uint32_t(picture.Width()),
                         uint32_t(picture.Height())};
            f.fw = t.fw;
            f.fh = t.fh;
            f.params = production ? ProductionParams(t, family.flags) : KindParams(t, region, family.flags);
            f.strips = LetStripRects(f.picture, t.fw, t.fh);
            f.texture = TexturePath(std::string(family.name) + ".bmp");
            pictures.push_back({std::move(picture), at});

            if (HasShadow(d)) {
                TileShadow s = DrawTileShadow(d);
                auto found = shadowByKey.find(s.key);
                if (found == shadowByKey.end()) {
                    const Point sat = shadowPack.Place(s.picture.Width(), s.picture.Height());
                    found =
                        shadowByKey.emplace(s.key, Rect{sat.x, sat.y, s.picture.Width(), s.picture.Height()})
                            .first;
                    shadows.push_back({std::move(s.picture), sat});
                }
                LetRecord r;
                r.type = kLetRecordShadow;
                r.set.x = at.x + s.dx;
                r.set.y = at.y + s.dy;
                const Rect& fr = found->second;
                r.set.frames.push_back({uint32_t(fr.x), uint32_t(fr.y), uint32_t(fr.w), uint32_t(fr.h)});
                r.set.texture = TexturePath("shadows.tga");
                f.records.push_back(std::move(r));
            }
            if (HasSite(d)) {
                // Sites depend on the footprint and height only: the regions' houses share them.
                const std::string key =
                    std::to_string(t.fw) + "x" + std::to_string(t.fh) + "x" + std::to_string(t.height);
                auto found = siteByKey.find(key);
                if (found == siteByKey.end()) {
                    Canvas8 site = DrawSitePicture(d);
                    const Point sat = pack.Place(site.Width(), site.Height());
                    found = siteByKey.emplace(key, Rect{sat.x, sat.y, site.Width(), site.Height()}).first;
                    pictures.push_back({std::move(site), sat});
                }
                LetRecord r;
                r.type = kLetRecordSite;
                r.set.params = SiteFirePoints(d);
                r.set.x = at.x;
                r.set.y = at.y + t.height - SiteHeight(t);
                const Rect& fr = found->second;
                r.set.frames.push_back({uint32_t(fr.x), uint32_t(fr.y), uint32_t(fr.w), uint32_t(fr.h)});
                // Named, although it is the tile's own atlas, so that the site finds its fog mask.
                r.set.texture = f.texture;
                r.set.colourKey = kTileColourKey;
                f.records.push_back(std::move(r));
            }
            anims.AddRecords(t, at, f.records);
            // --- t5-prod ---
            if (production)
                for (LetRecord& r : ProductionRecords(t, at, [&](Canvas8 frame) {
                         const Point fat = pack.Place(frame.Width(), frame.Height());
                         pictures.push_back({std::move(frame), fat});
                         return fat;
                     }))
                    f.records.push_back(std::move(r));
            // --- end of t5-prod ---
            files.emplace(t.id, std::move(f));
        }
        if (pictures.empty())
            continue;
        Canvas8 atlas = Compose(pictures, pack, tilepal::kKey);
        SetTilePalette(atlas);
        std::vector<uint8_t> bytes;
        const std::string name = TexturePath(std::string(family.name) + ".bmp");
        if (!EncodeCanvas(atlas, kvplat::kVexSaveBmp8, bytes, why))
            return error.Set(name, 0, why);
        if (!Add(ctx, name, std::move(bytes), error))
            return false;
        if (family.fogMask) {
            const std::string mask = TexturePath(std::string("fogmaps/") + family.name + ".bmp");
            if (!EncodeCanvas(FogMask(atlas), kvplat::kVexSaveBmp8, bytes, why))
                return error.Set(mask, 0, why);
            if (!Add(ctx, mask, std::move(bytes), error))
                return false;
        }
        if (ctx.drawReview) {
            std::vector<uint8_t> png;
            if (EncodeCanvas(ToArgb(atlas), kvplat::kVexSavePng, png, why))
                ctx.review["kit-" + std::string(family.name) + ".png"] = std::move(png);
        }
    }

    if (!anims.Empty()) {
        const Canvas8 atlas = anims.Compose();
        std::vector<uint8_t> bytes;
        if (!EncodeCanvas(atlas, kvplat::kVexSaveBmp8, bytes, why))
            return error.Set(PublicAnimAtlas::Name(), 0, why);
        if (!Add(ctx, PublicAnimAtlas::Name(), std::move(bytes), error))
            return false;
        if (ctx.drawReview) {
            std::vector<uint8_t> png;
            if (EncodeCanvas(ToArgb(atlas), kvplat::kVexSavePng, png, why))
                ctx.review["kit-public-anims.png"] = std::move(png);
        }
    }

    // The fire frame sets, carried by every dwelling's file (records 3 and 4).
    std::vector<Placed<Canvas32>> fires;
    ShelfPacker firePack;
    LetRecord fire[2];
    for (int set = 1; set <= 2; ++set) {
        int w = 0, h = 0;
        Canvas32 strip = DrawFireStrip(set, w, h);
        const Point at = firePack.Place(strip.Width(), h);
        LetRecord& r = fire[set - 1];
        r.type = set == 1 ? kLetRecordFire1 : kLetRecordFire2;
        r.set.params = {uint32_t(kFireFrameMs), uint32_t(kFireLoopFirst)};
        for (int i = 0; i < kFireFrames; ++i)
            r.set.frames.push_back({uint32_t(at.x + i * w), uint32_t(at.y), uint32_t(w), uint32_t(h)});
        r.set.texture = TexturePath("fire.tga");
        fires.push_back({std::move(strip), at});
    }
    for (auto& [id, f] : files)
        if (IsDwelling(f.category)) {
            f.records.push_back(fire[0]);
            f.records.push_back(fire[1]);
        }

    for (const auto& [name, canvas] :
         {std::pair<std::string, Canvas32>{"shadows.tga", Compose(shadows, shadowPack, 0u)},
          std::pair<std::string, Canvas32>{"fire.tga", Compose(fires, firePack, 0u)}}) {
        std::vector<uint8_t> bytes;
        if (!EncodeCanvas(canvas, 6, bytes, why))
            return error.Set(TexturePath(name), 0, why);
        if (!Add(ctx, TexturePath(name), std::move(bytes), error))
            return false;
    }

    // The tile files and their list, in id order.
    std::vector<uint8_t> list;
    for (const TileInfo& t : tiles.Tiles()) {
        const auto found = files.find(t.id);
        if (found == files.end())
            return error.Set("data/art/tiles.txt", 0, "tile " + t.name + " belongs to no family of the kit");
        const std::string file = t.name + "." + kIsoTileFormat;
        if (!Add(ctx, std::string(kIsoTilePath) + file, WriteLetFile(found->second), error))
            return false;
        list.insert(list.end(), file.begin(), file.end());
        list.push_back(0);
    }
    return Add(ctx, std::string(kIsoTilePath) + kIsoTileList, std::move(list), error);
}
