// The figure file of a drawn set, and the review sheet of all sets.
#include <algorithm>

#include "FigureStage.h"

// Copies the set's settings and the layout of its art into one file record; the main texture goes
// in by name, not as pixels. Directions and frames keep the order they have in the art, and each
// phase is stored as a first and last frame with its code.
LcrFile FigureSetFile(const FigureSetSource& source, const FigureSetArt& art) {
    LcrFile f;
    f.setIndex = source.set;
    f.typeId = source.type;
    f.colourKey = 0;  // the textures carry alpha
    f.speed = source.speed;
    f.fps = source.fps;
    f.sliceFlag = true;
    f.params = source.params;
    for (const FigurePhaseRecord& p : art.phases)
        f.phases.push_back({p.first, p.last, p.code});
    f.shadowTexture = art.shadowTexture;
    // The casts to unsigned need rectangles without negative values: an x of -1 would become
    // 4294967295.
    const auto rect = [](const FigureRect& r) {
        return LetRect{uint32_t(r.x), uint32_t(r.y), uint32_t(r.w), uint32_t(r.h)};
    };
    for (const auto& frames : art.directions) {
        std::vector<LcrFrame>& out = f.directions.emplace_back();
        for (const FigureFrameArt& a : frames) {
            LcrFrame frame;
            frame.anchorX = a.anchorX;
            frame.anchorY = a.anchorY;
            // Without a shadow texture the frame's shadow fields keep their defaults. Otherwise
            // the frames share one shadow rectangle and only its place differs: an anchor x of 113
            // with a shadowDx of -5 puts it at 108.
            if (!art.shadowTexture.empty()) {
                frame.shadow = rect(art.shadow);
                frame.shadowX = a.anchorX + art.shadowDx;
                frame.shadowY = a.anchorY + art.shadowDy;
            }
            // One slice, the whole frame: a person stands on one cell.
            frame.slices = {rect(a.rect)};
            frame.rect = rect(a.rect);
            out.push_back(std::move(frame));
        }
    }
    f.texture = art.textureName;
    return f;
}

std::vector<uint8_t> EncodeFigureSet(const FigureSetSource& source, const FigureSetArt& art) {
    return WriteLcrFile(FigureSetFile(source, art));
}

// Needs at least four directions in every set, since index 3 is read without a check, and at least
// one frame in each direction for the standing picture.
Canvas32 FigureReviewSheet(const std::vector<std::pair<const FigureSetSource*, const FigureSetArt*>>& sets) {
    // Per set one row: the standing frame in the eight directions, then every frame of every
    // phase facing down-right; enlarged three times on alternating grass and paving.
    constexpr int kCell = 26, kRow = 30, kScale = 3;
    // A set with 8 directions of 40 frames takes 8 + 1 + 40 = 49 cells; the widest set fixes the
    // sheet's width, and shorter rows stay black to their right.
    size_t widest = 0;
    for (const auto& [source, art] : sets)
        widest = std::max(widest, art->directions.size() + 1 + art->directions[3].size());
    Canvas32 sheet(int(widest) * kCell * kScale, int(sets.size()) * kRow * kScale, 0xFF000000u);
    for (size_t row = 0; row < sets.size(); ++row) {
        const FigureSetArt& art = *sets[row].second;
        std::vector<std::pair<uint32_t, const FigureFrameArt*>> cells;
        for (uint32_t d = 0; d < art.directions.size(); ++d)
            cells.emplace_back(d, &art.directions[d][0]);
        // The null frame is the gap between the two groups: its ground is painted, but no figure.
        cells.emplace_back(0, nullptr);
        for (const FigureFrameArt& f : art.directions[3])
            cells.emplace_back(3, &f);
        for (size_t c = 0; c < cells.size(); ++c) {
            const uint32_t ground = (c + row) % 2 ? 0xFF6C9E48u : 0xFFA49C8Cu;
            const int left = int(c) * kCell, top = int(row) * kRow;
            for (int y = 0; y < kRow * kScale; ++y)
                for (int x = 0; x < kCell * kScale; ++x)
                    sheet.Plot(left * kScale + x, top * kScale + y, ground);
            const FigureFrameArt* f = cells[c].second;
            if (!f)
                continue;
            // The anchor stands at the cell's bottom middle.
            const int ox = left + kCell / 2 - (f->anchorX - f->rect.x);
            // Anchors are measured in the texture, so the rectangle's corner is taken off first.
            // With a rectangle at y 60 and an anchor at y 80 in the top row, oy is 30 - 3 - 20 = 7
            // and the feet land on row 27.
            const int oy = top + kRow - 3 - (f->anchorY - f->rect.y);
            for (int y = 0; y < f->rect.h; ++y)
                for (int x = 0; x < f->rect.w; ++x) {
                    const uint32_t p = art.texture.Get(f->rect.x + x, f->rect.y + y);
                    if ((p >> 24) == 0)
                        continue;
                    for (int j = 0; j < kScale; ++j)
                        for (int i = 0; i < kScale; ++i)
                            sheet.Plot((ox + x) * kScale + i, (oy + y) * kScale + j, p);
                }
        }
    }
    return sheet;
}
