// Per row of data/art/siege.txt a 32-bit texture of its frames (its directions, every phase its
// kind plays; the flying figures also their ground shadow) and a figure file naming it.
#include "SiegeFigureStage.h"

#include <algorithm>
#include <filesystem>
#include <future>

#include "CprWriter.h"
#include "DataStages.h"
#include "IsoKit.h"
#include "SiegeFigureArt.h"
#include "platform/Image.h"
#include "townview/creatures/LcrWriter.h"

namespace {

constexpr const char* kSiegeTable = "data/art/siege.txt";
constexpr int kAtlasWidth = 512;
constexpr int kGap = 1;
constexpr int kSaveTga32Rle = 6;

// Packs pictures left to right in rows, without reordering them. A picture that would pass
// kAtlasWidth starts a new row below the tallest one of the current row. After a picture 300 wide
// the next starts at x 301: one 211 wide still fits, ending at 512, and one 212 wide wraps. The
// height has no limit here.
class Shelves {
public:
    Point Place(int w, int h) {
        if (m_x + w > kAtlasWidth) {
            m_y += m_row + kGap;
            m_x = 0;
            m_row = 0;
        }
        const Point at{m_x, m_y};
        m_x += w + kGap;
        // m_x already stands past the gap, so the gap is taken off again; the texture then ends at
        // its rightmost picture.
        m_width = std::max(m_width, m_x - kGap);
        m_row = std::max(m_row, h);
        return at;
    }
    // At least 1 in both directions, so a texture without pictures still gets a canvas with an
    // area.
    int Width() const { return std::max(m_width, 1); }
    int Height() const { return std::max(m_y + m_row, 1); }

private:
    int m_x = 0, m_y = 0, m_row = 0, m_width = 0;
};

LetRect ToRect(Point at, const Canvas32& c) {
    return {uint32_t(at.x), uint32_t(at.y), uint32_t(c.Width()), uint32_t(c.Height())};
}

struct Drawn {
    bool ok = false;
    LcrFile file;
    Canvas32 texture{0, 0};
    // The review: every frame facing down-right and the first frame of every direction.
    std::vector<SiegePicture> review;
};

// Draws one row of the table on its own, touching no shared state, so that several rows can run at
// once. Pictures are first only drawn and placed; the texture is made at the end, when its size is
// known. The result's ok stays false on an early return.
Drawn DrawRow(const SiegeSource& src, const std::string& textureName) {
    Drawn out;
    LcrFile& f = out.file;
    f.setIndex = src.set;
    f.typeId = src.type;
    f.colourKey = 0;
    f.speed = src.speed;
    f.fps = src.fps;
    f.sliceFlag = true;
    f.params = SiegeParamBlock(src);
    const std::vector<SiegePhase> phases = SiegePhases(src);
    uint32_t first = 0;
    for (const SiegePhase& p : phases) {
        // Both ends of the range are inclusive and count through all phases of one direction:
        // phases of 4 and 2 frames give 0..3 and 4..5. The frames below must therefore be pushed
        // in this same phase order.
        f.phases.push_back({first, first + uint32_t(p.frames.size()) - 1, p.code});
        first += uint32_t(p.frames.size());
    }
    Shelves shelves;
    std::vector<std::pair<Canvas32, Point>> placed;
    // The flying figures' shadow shares their texture.
    const bool flying = src.model == SiegeModel::Shot || src.model == SiegeModel::Ball;
    LetRect shadow;
    int shadowDx = 0, shadowDy = 0;
    if (flying) {
        // Drawn once and placed before the figures; every frame of every direction then refers to
        // this one rectangle.
        SiegePicture s = DrawFlyingShadow(src);
        const Point at = shelves.Place(s.picture.Width(), s.picture.Height());
        shadow = ToRect(at, s.picture);
        // Negated, so that adding a frame's anchor gives the shadow's left and top edge with both
        // anchors on one point: a frame anchor at 116 and a shadow anchor of 10 put the shadow at
        // 106.
        shadowDx = -s.anchorX;
        shadowDy = -s.anchorY;
        placed.emplace_back(std::move(s.picture), at);
        f.shadowTexture = textureName;
    }
    const uint32_t directions = SiegeDirections(src);
    for (uint32_t d = 0; d < directions; ++d) {
        std::vector<LcrFrame>& frames = f.directions.emplace_back();
        for (const SiegePhase& p : phases)
            for (double t : p.frames) {
                // The direction becomes a byte angle with 256 to the full turn: of 8 directions,
                // number 3 is 96. As d stays below directions, the cast to a byte cuts nothing
                // off.
                SiegePicture pic = DrawSiegeFigure(src, p.code, t, uint8_t(d * 256 / directions));
                // An empty picture gives up the whole row; StageSiegeFigures turns the false ok
                // into an error at the row's line.
                if (pic.picture.Width() == 0)
                    return out;
                const Point at = shelves.Place(pic.picture.Width(), pic.picture.Height());
                LcrFrame frame;
                // Anchors are stored in texture coordinates, not relative to the frame's
                // rectangle.
                frame.anchorX = at.x + pic.anchorX;
                frame.anchorY = at.y + pic.anchorY;
                frame.rect = ToRect(at, pic.picture);
                frame.slices = {frame.rect};
                if (flying) {
                    frame.shadow = shadow;
                    frame.shadowX = frame.anchorX + shadowDx;
                    frame.shadowY = frame.anchorY + shadowDy;
                }
                frames.push_back(frame);
                // The minimum keeps the index in range for figures with fewer than four
                // directions: with a single one, direction 0 is shown in full. The picture is
                // copied for the review before the line below moves it away.
                if (d == std::min<uint32_t>(3, directions - 1) ||
                    (&p == &phases.front() && t == p.frames.front()))
                    out.review.push_back(pic);
                placed.emplace_back(std::move(pic.picture), at);
            }
    }
    out.texture = Canvas32(shelves.Width(), shelves.Height(), 0);
    for (const auto& [picture, at] : placed)
        out.texture.Paste(picture, at.x, at.y);
    f.texture = textureName;
    out.ok = true;
    return out;
}

// Per row its pictures side by side, enlarged twice on grass.
Canvas32 ReviewSheet(const std::vector<Drawn>& drawn) {
    constexpr int kZoom = 2, kCell = 64;
    size_t widest = 1;
    for (const Drawn& d : drawn)
        widest = std::max(widest, d.review.size());
    widest = std::min<size_t>(widest, 24);
    // Each cell is 128 pixels wide after zooming, so the cap of 24 pictures keeps the sheet to
    // 3072 pixels; further pictures of a row are left out.
    Canvas32 sheet(int(widest) * kCell * kZoom, int(drawn.size()) * kCell * kZoom, 0xFF000000u);
    for (size_t r = 0; r < drawn.size(); ++r)
        for (size_t c = 0; c < drawn[r].review.size() && c < widest; ++c) {
            const SiegePicture& p = drawn[r].review[c];
            const int left = int(c) * kCell, top = int(r) * kCell;
            FillRect(sheet, {left * kZoom, top * kZoom, kCell * kZoom, kCell * kZoom},
                     (c + r) % 2 ? 0xFF6C9E48u : 0xFF78A850u);
            // Puts each anchor at the middle of its cell and three quarters down, at 32 and 48, so
            // that a figure's frames line up across the row. These are unzoomed pixels, unlike the
            // rectangle above.
            const int ox = left + kCell / 2 - p.anchorX, oy = top + kCell * 3 / 4 - p.anchorY;
            sheet.BlendZoomed(p.picture, ox, oy, kZoom);
        }
    return sheet;
}

}  // namespace

bool StageSiegeFigures(BuildContext& ctx, std::vector<uint8_t>& list, SourceError& error) {
    const std::filesystem::path table = ctx.dataDir / "art" / "siege.txt";
    if (!std::filesystem::exists(table))
        return true;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(table, bytes))
        return error.Set(kSiegeTable, 0, "cannot read");
    std::vector<SiegeSource> rows;
    int line = 0;
    std::string why;
    if (!ReadSiegeTable(std::string(bytes.begin(), bytes.end()), rows, line, why))
        return error.Set(kSiegeTable, line, why);
    const auto textureName = [](const SiegeSource& src) {
        return std::string(kIsoCreaturePath) + "art/" + src.name + ".tga";
    };
    // Declared after rows and textureName, which the tasks use by reference. On an early return it
    // is destroyed first, and the futures of std::async wait there for their tasks to end. For the
    // same reason rows must not change while tasks run.
    std::vector<std::future<Drawn>> work;
    for (const SiegeSource& src : rows)
        work.push_back(
            std::async(std::launch::async, [&src, &textureName] { return DrawRow(src, textureName(src)); }));
    std::vector<Drawn> drawn;
    // Collects in table order, whichever task ends first, so the outputs, the list and the
    // reported error don't depend on timing.
    for (size_t i = 0; i < rows.size(); ++i) {
        Drawn d = work[i].get();
        if (!d.ok)
            return error.Set(kSiegeTable, rows[i].line, "the figure draws an empty frame");
        if (!EncodeCanvas(d.texture, kSaveTga32Rle, bytes, why))
            return error.Set(textureName(rows[i]), 0, why);
        if (!ctx.outputs.Add(textureName(rows[i]), bytes, why))
            return error.Set(kSiegeTable, rows[i].line, why);
        const std::string file = rows[i].name + "." + kIsoCreatureFormat;
        if (!ctx.outputs.Add(std::string(kIsoCreaturePath) + file, WriteLcrFile(d.file), why))
            return error.Set(kSiegeTable, rows[i].line, why);
        // The list takes the bare file name, without the path the output was added under.
        list.insert(list.end(), file.begin(), file.end());
        list.push_back(0);
        // The texture is encoded by now; dropping its pixels leaves only the review pictures in
        // memory.
        d.texture = Canvas32(0, 0);
        drawn.push_back(std::move(d));
    }
    if (ctx.drawReview) {
        std::vector<uint8_t> png;
        // The review is an extra: if it can't be encoded the stage still succeeds.
        if (EncodeCanvas(ReviewSheet(drawn), kvplat::kVexSavePng, png, why))
            ctx.review["siegefigures.png"] = std::move(png);
    }
    return true;
}
