// The townsfolk's figure files: per row of data/art/figures.txt a 32-bit texture of all its
// frames (eight directions, every phase its kind plays) and a figure file naming them, the shared
// shadow texture, and "files.lst" for the town view's loader.
#include <algorithm>
#include <filesystem>
#include <future>
#include <string>

#include "CprWriter.h"
// --- t7b-figures ---
#include "CreatureFigureStage.h"
// --- end of t7b-figures ---
#include "DataStages.h"
#include "EffectFigures.h"
#include "FigureKinds.h"
#include "FigureStage.h"
#include "IsoKit.h"
#include "platform/Image.h"

namespace {

constexpr const char* kFigureTable = "data/art/figures.txt";
constexpr int kAtlasWidth = 512;
constexpr int kGap = 1;
// One step per direction: index d is drawn at heading d * 0x20, so 0 to 7 give 0x00 to 0xE0 and
// the eight steps fill the byte's whole circle.
constexpr uint32_t kDirections = 8;
constexpr int kSaveTga32Rle = 6;

std::string ArtPath(const std::string& file) { return std::string(kIsoCreaturePath) + "art/" + file; }

// Packs rectangles from left to right in rows and hands out their top-left corners without storing
// any picture. A new row starts below the tallest picture of the row before, plus the gap: after
// heights 40 and 60 in the first row, the next begins at y = 61.
class Shelves {
public:
    Point Place(int w, int h) {
        // m_x already includes the gap after the previous picture. One that ends exactly at the
        // limit still fits: at x = 412 a width of 100 reaches 512 and stays in the row.
        if (m_x + w > kAtlasWidth) {
            m_y += m_row + kGap;
            m_x = 0;
            m_row = 0;
        }
        const Point at{m_x, m_y};
        m_x += w + kGap;
        // The gap after the last picture of a row does not count towards the texture's width.
        m_width = std::max(m_width, m_x - kGap);
        m_row = std::max(m_row, h);
        return at;
    }
    // With nothing placed, the size is still 1 by 1.
    int Width() const { return std::max(m_width, 1); }
    int Height() const { return std::max(m_y + m_row, 1); }

private:
    int m_x = 0, m_y = 0, m_row = 0, m_width = 0;
};

bool Add(BuildContext& ctx, const std::string& name, std::vector<uint8_t> bytes, SourceError& error) {
    std::string why;
    if (!ctx.outputs.Add(name, std::move(bytes), why))
        return error.Set(kFigureTable, 0, why);
    return true;
}

// The shadows of grown figures (0) and children (1), side by side in one texture.
struct ShadowKit {
    Canvas32 texture{0, 0};
    FigureRect rect[2];
    int dx[2] = {0, 0}, dy[2] = {0, 0};
};
// The small shadow starts one gap to the right of the big one, and its rectangle carries that
// offset. The dx and dy values are copied unchanged, because they do not depend on the place in
// the texture.
ShadowKit MakeShadows() {
    ShadowKit kit;
    const FigureShadow big = DrawFigureShadow(1.0), small = DrawFigureShadow(0.7);
    kit.texture = Canvas32(big.picture.Width() + kGap + small.picture.Width(),
                           std::max(big.picture.Height(), small.picture.Height()), 0);
    kit.texture.Paste(big.picture, 0, 0);
    kit.texture.Paste(small.picture, big.picture.Width() + kGap, 0);
    kit.rect[0] = {0, 0, big.picture.Width(), big.picture.Height()};
    kit.rect[1] = {big.picture.Width() + kGap, 0, small.picture.Width(), small.picture.Height()};
    kit.dx[0] = big.dx;
    kit.dy[0] = big.dy;
    kit.dx[1] = small.dx;
    kit.dy[1] = small.dy;
    return kit;
}

}  // namespace

// Checks the phases first, then draws and places every picture, and only then creates the texture,
// whose size is not known before the last placement. On false, art may be partly filled and should
// not be used.
bool DrawFigureSet(const FigureSetSource& source, FigureSetArt& art) {
    art.phases.clear();
    art.directions.assign(kDirections, {});
    const std::vector<FigurePhaseArt> phases = FigurePhases(source.type);
    uint32_t first = 0;
    for (const FigurePhaseArt& p : phases) {
        // An empty phase would have no valid last index: as the first phase, 0 + 0 - 1 would wrap
        // around.
        if (p.frames.empty())
            return false;
        // Both ends are inclusive indices into one direction's frame list: phases of 4 and 6
        // frames become 0..3 and 4..9.
        art.phases.push_back({first, first + uint32_t(p.frames.size()) - 1, p.code});
        first += uint32_t(p.frames.size());
    }
    // Every action the kind plays finds its phase.
    for (uint8_t action : FigureActions(source.type))
        if (std::none_of(art.phases.begin(), art.phases.end(),
                         [action](const FigurePhaseRecord& r) { return r.code == (action & 0x1Fu); }))
            return false;
    Shelves shelves;
    std::vector<std::pair<FigurePicture, Point>> placed;
    for (uint32_t d = 0; d < kDirections; ++d)
        for (const FigurePhaseArt& p : phases)
            for (const FigurePose& pose : p.frames) {
                FigurePicture picture = DrawFigure(source.look, pose, uint8_t(d * 0x20));
                if (picture.picture.Width() == 0)
                    return false;
                const Point at = shelves.Place(picture.picture.Width(), picture.picture.Height());
                FigureFrameArt frame;
                frame.rect = {at.x, at.y, picture.picture.Width(), picture.picture.Height()};
                // The picture's own anchor is shifted by its place in the texture: 20 in a picture
                // put at x = 100 becomes 120.
                frame.anchorX = at.x + picture.anchorX;
                frame.anchorY = at.y + picture.anchorY;
                // Frames are appended phase by phase within each direction, the same order in
                // which first and last were counted above, so one phase record serves all eight
                // lists.
                art.directions[d].push_back(frame);
                placed.emplace_back(std::move(picture), at);
            }
    art.texture = Canvas32(shelves.Width(), shelves.Height(), 0);
    for (const auto& [picture, at] : placed)
        art.texture.Paste(picture.picture, at.x, at.y);
    return true;
}

bool StageFigures(BuildContext& ctx, SourceError& error) {
    // A data set without the figure table has no figures.
    const std::filesystem::path table = ctx.dataDir / "art" / "figures.txt";
    if (!std::filesystem::exists(table))
        return true;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(table, bytes))
        return error.Set(kFigureTable, 0, "cannot read");
    std::vector<FigureSetSource> sets;
    int line = 0;
    std::string why;
    if (!ReadFigureTable(std::string(bytes.begin(), bytes.end()), sets, line, why))
        return error.Set(kFigureTable, line, why);

    const ShadowKit shadows = MakeShadows();
    const std::string shadowName = ArtPath("shadows.tga");
    if (!EncodeCanvas(shadows.texture, kSaveTga32Rle, bytes, why))
        return error.Set(shadowName, 0, why);
    if (!Add(ctx, shadowName, bytes, error))
        return false;

    // The sets are drawn side by side (each on its own, so the bytes do not depend on the
    // order), then written in table order.
    std::vector<std::future<std::pair<bool, FigureSetArt>>> work;
    // Each worker holds a reference into sets, so the vector must not grow or shrink while they
    // run. On an early return the futures are destroyed before sets, and each waits for its
    // worker.
    for (const FigureSetSource& source : sets)
        work.push_back(std::async(std::launch::async, [&source] {
            FigureSetArt art;
            const bool ok = DrawFigureSet(source, art);
            return std::make_pair(ok, std::move(art));
        }));
    std::vector<uint8_t> list;
    std::vector<std::pair<const FigureSetSource*, FigureSetArt>> drawn;
    for (size_t i = 0; i < sets.size(); ++i) {
        const FigureSetSource& source = sets[i];
        // Results are collected in table order whatever worker finishes first, so the earliest
        // failing row is the one reported.
        auto [ok, art] = work[i].get();
        if (!ok)
            return error.Set(kFigureTable, source.line,
                             "the figure lacks a phase its kind plays or draws an empty frame");
        // A look scaled below 0.85 gets the child's shadow; exactly 0.85 still gets the big one.
        const int s = source.look.scale < 0.85 ? 1 : 0;
        // The shadow and the texture name have to be filled in before EncodeFigureSet runs, since
        // the figure file contains them.
        art.shadowTexture = shadowName;
        art.shadow = shadows.rect[s];
        art.shadowDx = shadows.dx[s];
        art.shadowDy = shadows.dy[s];
        art.textureName = ArtPath(source.name + ".tga");
        if (!EncodeCanvas(art.texture, kSaveTga32Rle, bytes, why))
            return error.Set(art.textureName, 0, why);
        if (!Add(ctx, art.textureName, bytes, error))
            return false;
        const std::string file = source.name + "." + kIsoCreatureFormat;
        if (!Add(ctx, std::string(kIsoCreaturePath) + file, EncodeFigureSet(source, art), error))
            return false;
        // The list holds bare file names without the folder, each ended by a zero byte. The two
        // stages called below append to the same buffer, so it is added to the outputs last.
        list.insert(list.end(), file.begin(), file.end());
        list.push_back(0);
        drawn.emplace_back(&source, std::move(art));
    }
    if (ctx.drawReview) {
        std::vector<std::pair<const FigureSetSource*, const FigureSetArt*>> review;
        // These pointers refer to elements of drawn, which must not grow any more from here on.
        for (const auto& [source, art] : drawn)
            review.emplace_back(source, &art);
        std::vector<uint8_t> png;
        // A review sheet that cannot be encoded is left out and the build goes on.
        if (EncodeCanvas(FigureReviewSheet(review), kvplat::kVexSavePng, png, why))
            ctx.review["figures.png"] = std::move(png);
    }
    // --- t7b-figures ---
    if (!StageCreatureFigures(ctx, list, error))
        return false;
    // --- end of t7b-figures ---
    // --- t6b-effects ---
    // The effects, clouds and fog clouds join the same list.
    if (!StageEffectFigures(ctx, list, error))
        return false;
    // --- end of t6b-effects ---
    return Add(ctx, std::string(kIsoCreaturePath) + kIsoTileList, std::move(list), error);
}
