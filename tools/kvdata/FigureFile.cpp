// The figure file of a drawn set, and the review sheet of all sets.
#include <algorithm>

#include "FigureStage.h"

namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void PutName(std::vector<uint8_t>& out, const std::string& name) {
    Put32(out, uint32_t(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}
}  // namespace

std::vector<uint8_t> EncodeFigureSet(const FigureSetSource& source, const FigureSetArt& art) {
    std::vector<uint8_t> out = {0, 6, uint8_t(source.set), uint8_t(source.set >> 8)};
    Put32(out, source.type);
    Put32(out, 0);  // no colour key: the textures carry alpha
    Put32(out, 0);  // variant
    Put32(out, source.speed);
    Put32(out, uint32_t(art.directions.size()));
    Put32(out, source.fps);
    out.push_back(1);  // slices
    Put32(out, uint32_t(source.params.size()));
    for (uint32_t v : source.params)
        Put32(out, v);
    Put32(out, uint32_t(art.phases.size()));
    for (const FigurePhaseRecord& p : art.phases) {
        Put32(out, p.first);
        Put32(out, p.last);
        Put32(out, p.code);
    }
    PutName(out, art.shadowTexture);
    for (const auto& frames : art.directions) {
        Put32(out, uint32_t(frames.size()));
        for (const FigureFrameArt& f : frames) {
            Put32(out, uint32_t(f.anchorX));
            Put32(out, uint32_t(f.anchorY));
            Put32(out, uint32_t(art.shadow.x));
            Put32(out, uint32_t(art.shadow.y));
            Put32(out, uint32_t(art.shadow.w));
            Put32(out, uint32_t(art.shadow.h));
            Put32(out, uint32_t(f.anchorX + art.shadowDx));
            Put32(out, uint32_t(f.anchorY + art.shadowDy));
            Put32(out, 1);
            Put32(out, uint32_t(f.rect.x));
            Put32(out, uint32_t(f.rect.y));
            Put32(out, uint32_t(f.rect.w));
            Put32(out, uint32_t(f.rect.h));
            Put32(out, uint32_t(f.rect.x));
            Put32(out, uint32_t(f.rect.y));
            Put32(out, uint32_t(f.rect.x + f.rect.w - 1));
            Put32(out, uint32_t(f.rect.y + f.rect.h - 1));
        }
    }
    PutName(out, art.textureName);
    Put32(out, 0);  // no trailing records
    return out;
}

Canvas32 FigureReviewSheet(const std::vector<std::pair<const FigureSetSource*, const FigureSetArt*>>& sets) {
    // Per set one row: the standing frame in the eight directions, then every frame of every
    // phase facing down-right; enlarged three times on alternating grass and paving.
    constexpr int kCell = 26, kRow = 30, kScale = 3;
    size_t widest = 0;
    for (const auto& [source, art] : sets)
        widest = std::max(widest, art->directions.size() + 1 + art->directions[3].size());
    Canvas32 sheet(int(widest) * kCell * kScale, int(sets.size()) * kRow * kScale, 0xFF000000u);
    for (size_t row = 0; row < sets.size(); ++row) {
        const FigureSetArt& art = *sets[row].second;
        std::vector<std::pair<uint32_t, const FigureFrameArt*>> cells;
        for (uint32_t d = 0; d < art.directions.size(); ++d)
            cells.emplace_back(d, &art.directions[d][0]);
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
