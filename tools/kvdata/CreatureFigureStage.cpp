// The figure files of the ships, birds, animals, rats, fish and the fisherman's boat: per row of
// data/art/creatures.txt a 32-bit texture of its frames (eight directions, every phase its kind
// plays) and a figure file naming it; the ship files also carry the selection marker and the
// three status icons as typed trailing records.
#include <algorithm>
#include <filesystem>
#include <future>

#include "CprWriter.h"
#include "CreatureFigureArt.h"
#include "CreatureFigureStage.h"
#include "DataStages.h"
#include "IsoKit.h"
#include "platform/Image.h"
#include "townview/creatures/LcrWriter.h"

namespace {

constexpr const char* kCreatureTable = "data/art/creatures.txt";
constexpr int kAtlasWidth = 512;
constexpr int kGap = 1;
constexpr uint32_t kDirections = 8;
constexpr int kSaveTga32Rle = 6;
// The marker bobs 3 pixels, a pixel every 90 ms.
constexpr uint32_t kMarkerBobAmplitude = 3;
constexpr uint32_t kMarkerBobStep = 90;

struct Placed {
    Canvas32 picture{0, 0};
    Point at;
};

// A row packer: pictures go in left to right, and one that would pass 512 pixels starts a new row
// below the tallest of the current row. Place(300, 40) gives (0, 0) and the next x is 301;
// Place(250, 60) would reach 551, so it lands at (0, 41) and the texture becomes 300 by 101. A
// placed picture never moves, so its rectangle can be recorded at once.
class Packer {
public:
    Point Place(int w, int h) {
        if (m_x + w > kAtlasWidth) {
            m_y += m_row + kGap;
            m_x = 0;
            m_row = 0;
        }
        const Point at{m_x, m_y};
        m_x += w + kGap;
        // m_x already counts the gap after the picture, which is taken off again so that the
        // texture ends at the last picture's edge.
        m_width = std::max(m_width, m_x - kGap);
        m_row = std::max(m_row, h);
        return at;
    }
    int Width() const { return std::max(m_width, 1); }
    int Height() const { return std::max(m_y + m_row, 1); }

private:
    int m_x = 0, m_y = 0, m_row = 0, m_width = 0;
};

// What one worker hands back. ok stays false until DrawRow's last step, so a result that was cut
// short cannot pass for a finished one.
struct DrawnCreature {
    bool ok = false;
    LcrFile file;
    Canvas32 texture{0, 0};
    // The review's frames: the first frame of every direction.
    std::vector<CreaturePicture> review;
};

LetRect ToRect(Point at, const Canvas32& c) {
    return {uint32_t(at.x), uint32_t(at.y), uint32_t(c.Width()), uint32_t(c.Height())};
}

// Draws one row in two passes: the first draws every frame, places it and notes its rectangle, the
// second pastes the pictures once the texture's size is known. It runs on a worker thread and
// hands everything back in its result; a picture of zero width ends it early with ok false.
DrawnCreature DrawRow(const CreatureSource& src, const std::string& textureName) {
    DrawnCreature out;
    LcrFile& f = out.file;
    f.setIndex = src.set;
    f.typeId = src.type;
    f.colourKey = 0;
    f.variant = src.variant;
    f.speed = src.speed;
    f.fps = src.fps;
    f.sliceFlag = true;
    f.params = src.params;
    // For a ship the table's own params are replaced by these three values.
    if (src.model == CreatureModel::Ship)
        f.params = {src.shipType, src.variant, uint32_t(ShipHeightOffset(src.shipType))};
    const std::vector<CreaturePhase> phases = CreaturePhases(src);
    uint32_t first = 0;
    // Both ends of a phase's range are inclusive and count within one direction: phases of 4 and 6
    // frames give 0..3 and 4..9. The ranges fit all eight directions only because the loop below
    // goes through the phases in this same order. A phase needs at least one frame for its end to
    // be valid.
    for (const CreaturePhase& p : phases) {
        f.phases.push_back({first, first + uint32_t(p.frames.size()) - 1, p.code});
        first += uint32_t(p.frames.size());
    }
    Packer packer;
    std::vector<Placed> placed;
    for (uint32_t d = 0; d < kDirections; ++d) {
        std::vector<LcrFrame>& frames = f.directions.emplace_back();
        for (const CreaturePhase& p : phases)
            for (double t : p.frames) {
                // Eight steps of 0x20 divide the 256 values of the direction byte evenly:
                // direction 3 is 96 and the last one 224.
                CreaturePicture pic = DrawCreature(src, p.code, t, uint8_t(d * 0x20));
                if (pic.picture.Width() == 0)
                    return out;
                const Point at = packer.Place(pic.picture.Width(), pic.picture.Height());
                LcrFrame frame;
                // The anchor changes from picture to texture pixels: a picture placed at (40, 10)
                // with its anchor at (12, 20) gets (52, 30).
                frame.anchorX = at.x + pic.anchorX;
                frame.anchorY = at.y + pic.anchorY;
                frame.rect = ToRect(at, pic.picture);
                frame.slices = {frame.rect};
                frames.push_back(frame);
                // The review copy has to be taken before the picture is moved into placed below.
                if (&p == &phases.front() && t == p.frames.front())
                    out.review.push_back(pic);
                placed.push_back({std::move(pic.picture), at});
            }
    }
    if (src.model == CreatureModel::Ship) {
        // Record 0 the marker (its bob amplitude and step time), 1..3 the status icons.
        for (int k = 0; k < 4; ++k) {
            Canvas32 pic = k == 0 ? DrawShipMarker() : DrawShipIcon(k - 1);
            const Point at = packer.Place(pic.Width(), pic.Height());
            LcrRecord record;
            record.type = k;
            LetFrameSet set;
            if (k == 0)
                set.params = {kMarkerBobAmplitude, kMarkerBobStep};
            set.frames = {ToRect(at, pic)};
            record.sets = {set};
            f.records.push_back(record);
            placed.push_back({std::move(pic), at});
        }
    }
    // The canvas can be made only now, as each Place may still have widened or heightened the
    // texture.
    out.texture = Canvas32(packer.Width(), packer.Height(), 0);
    for (const Placed& p : placed)
        out.texture.Paste(p.picture, p.at.x, p.at.y);
    f.texture = textureName;
    out.ok = true;
    return out;
}

// Per row the eight headings' first frames, enlarged twice on water or grass.
Canvas32 ReviewSheet(const std::vector<const CreatureSource*>& rows,
                     const std::vector<DrawnCreature>& drawn) {
    // Cells are square, as large as the longest picture side plus a 4 pixel margin. The cap of 120
    // keeps the sheet at most 8 * 120 * 2 = 1920 pixels wide.
    int cell = 0;
    for (const DrawnCreature& d : drawn)
        for (const CreaturePicture& p : d.review)
            cell = std::max({cell, p.picture.Width() + 4, p.picture.Height() + 4});
    cell = std::min(cell, 120);
    constexpr int kZoom = 2;
    Canvas32 sheet(int(kDirections) * cell * kZoom, int(drawn.size()) * cell * kZoom, 0xFF000000u);
    for (size_t r = 0; r < drawn.size(); ++r) {
        // rows and drawn run in parallel: entry r of both belongs to the same table row.
        const bool water = rows[r]->model == CreatureModel::Ship || rows[r]->model == CreatureModel::Fish ||
                           rows[r]->model == CreatureModel::FishingBoat;
        for (size_t c = 0; c < drawn[r].review.size(); ++c) {
            const CreaturePicture& p = drawn[r].review[c];
            const int left = int(c) * cell, top = int(r) * cell;
            FillRect(sheet, {left * kZoom, top * kZoom, cell * kZoom, cell * kZoom},
                     water ? ((c + r) % 2 ? 0xFF2E6CB0u : 0xFF3474B8u)
                           : ((c + r) % 2 ? 0xFF6C9E48u : 0xFF78A850u));
            // Puts the ground point at the middle of the cell, three quarters down, so the
            // headings of a row stand on one line. These are unzoomed pixels, unlike the rectangle
            // above: in the first cell, of 74 pixels, an anchor of (30, 40) gives (7, 15).
            const int ox = left + cell / 2 - p.anchorX, oy = top + cell * 3 / 4 - p.anchorY;
            sheet.BlendZoomed(p.picture, ox, oy, kZoom);
        }
    }
    return sheet;
}

}  // namespace

// Reads the table, draws its rows in parallel and then collects them in table order, so the
// outputs, the list and the first error reported do not depend on which thread ends first. A
// missing table counts as success and adds nothing.
bool StageCreatureFigures(BuildContext& ctx, std::vector<uint8_t>& list, SourceError& error) {
    const std::filesystem::path table = ctx.dataDir / "art" / "creatures.txt";
    if (!std::filesystem::exists(table))
        return true;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(table, bytes))
        return error.Set(kCreatureTable, 0, "cannot read");
    std::vector<CreatureSource> rows;
    int line = 0;
    std::string why;
    if (!ReadCreatureTable(std::string(bytes.begin(), bytes.end()), rows, line, why))
        return error.Set(kCreatureTable, line, why);
    const auto textureName = [](const CreatureSource& src) {
        return std::string(kIsoCreaturePath) + "art/" + src.name + ".tga";
    };
    // The tasks refer to elements of rows and to textureName, so rows must not grow from here on.
    // work is declared after both and so destroyed first, and a future from std::async waits for
    // its task: an early return cannot pull the data from under a running one.
    std::vector<std::future<DrawnCreature>> work;
    for (const CreatureSource& src : rows)
        work.push_back(
            std::async(std::launch::async, [&src, &textureName] { return DrawRow(src, textureName(src)); }));
    std::vector<DrawnCreature> drawn;
    std::vector<const CreatureSource*> sources;
    for (size_t i = 0; i < rows.size(); ++i) {
        DrawnCreature d = work[i].get();
        if (!d.ok)
            return error.Set(kCreatureTable, rows[i].line, "the figure draws an empty frame");
        if (!EncodeCanvas(d.texture, kSaveTga32Rle, bytes, why))
            return error.Set(textureName(rows[i]), 0, why);
        if (!ctx.outputs.Add(textureName(rows[i]), bytes, why))
            return error.Set(kCreatureTable, rows[i].line, why);
        const std::string file = rows[i].name + "." + kIsoCreatureFormat;
        if (!ctx.outputs.Add(std::string(kIsoCreaturePath) + file, WriteLcrFile(d.file), why))
            return error.Set(kCreatureTable, rows[i].line, why);
        list.insert(list.end(), file.begin(), file.end());
        list.push_back(0);
        // The texture is encoded by now and the review sheet uses only the small pictures, so its
        // memory is given back before the next row.
        d.texture = Canvas32(0, 0);
        drawn.push_back(std::move(d));
        sources.push_back(&rows[i]);
    }
    if (ctx.drawReview) {
        std::vector<uint8_t> png;
        // A review sheet that cannot be encoded is left out without failing the build.
        if (EncodeCanvas(ReviewSheet(sources, drawn), kvplat::kVexSavePng, png, why))
            ctx.review["creatures.png"] = std::move(png);
    }
    return true;
}
