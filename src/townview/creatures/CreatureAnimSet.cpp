/*
 * Loads creature files into animation sets and answers lookups in them by direction, frame and
 * slice. The loader parses the body, turns its rectangles into frames placed relative to an
 * anchor, fetches the textures, checks the rectangles against them and then reads the trailing
 * records, in the order the cursor meets them. The lookups go through Direction, which maps a
 * facing to the nearest stored direction, and return null or 0 for what the set lacks. Sets
 * without slices are served as if each frame were its own single slice, so callers need no
 * separate case.
 */
#include "townview/creatures/CreatureAnimSet.h"

#include <algorithm>

#include "2DLib/GraphicsArchives.h"
#include "files/ArchiveFileImage.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/SpriteFrameSet.h"
#include "townview/TileFile.h"
#include "townview/creatures/CreatureTextureCache.h"

namespace {

// The offsets lead from the anchor to the rectangle's corner, so adding them to a figure's
// position puts the anchor on that position: a rectangle at x 100 with its anchor at 120 gets dx =
// -20. The subtraction runs in 64 bits so that it cannot wrap before the result is narrowed.
CreatureFrame FrameFrom(const LetRect& r, int32_t anchorX, int32_t anchorY) {
    CreatureFrame frame;
    frame.srcX = r.x;
    frame.srcY = r.y;
    frame.width = r.w;
    frame.height = r.h;
    frame.dx = static_cast<int16_t>(static_cast<int64_t>(r.x) - anchorX);
    frame.dy = static_cast<int16_t>(static_cast<int64_t>(r.y) - anchorY);
    return frame;
}

bool Inside(const CreatureFrame& f, int32_t width, int32_t height) {
    return RectInsideTexture(f.srcX, f.srcY, f.width, f.height, width, height);
}

// Every frame and slice inside the main texture, every shadow inside the shadow texture.
bool RectsInsideTextures(const CreatureAnimSet& set) {
    int32_t w = 0, h = 0, sw = 0, sh = 0;
    if (!TextureSize(set.texture, &w, &h))
        return false;
    // A set with a shadow also needs a shadow texture of known size, or the whole set is refused.
    if (set.hasShadow && !TextureSize(set.shadowTexture, &sw, &sh))
        return false;
    for (const CreatureDirection& direction : set.directions) {
        for (const CreatureFrame& frame : direction.frames)
            if (!Inside(frame, w, h))
                return false;
        // The loader fills the shadows just for sets with hasShadow, so the zero sizes of a set
        // without one are not compared with anything.
        for (const CreatureFrame& shadow : direction.shadows)
            if (!Inside(shadow, sw, sh))
                return false;
        for (const CreatureFrameSlices& slices : direction.slices)
            for (const CreatureFrame& slice : slices.slices)
                if (!Inside(slice, w, h))
                    return false;
    }
    return true;
}

}  // namespace

// Whole milliseconds per frame, at least 1: 15 fps gives 66, while 0 fps and rates above 1000 give
// 1.
uint32_t CreatureFrameTime(uint32_t fps) {
    const uint32_t time = fps == 0 ? 0 : 1000 / fps;
    return time == 0 ? 1 : time;
}

// ---- the set ----

uint32_t CreatureAnimSet::DirectionIndex(uint8_t direction) const {
    const uint32_t n = static_cast<uint32_t>(directions.size());
    if (n == 0)
        return 0;
    // Rounds to the nearest of n directions; the mask turns index n back into 0 and needs n to be
    // a power of two to do so. With n = 8, direction 96 gives 896 >> 8 = 3, and 250 gives 2128 >>
    // 8 = 8, which wraps to 0.
    return ((uint32_t(direction) * n + 128) >> 8) & (n - 1);
}

const CreatureDirection* CreatureAnimSet::Direction(uint8_t direction) const {
    if (directions.empty())
        return nullptr;
    return &directions[DirectionIndex(direction)];
}

uint32_t CreatureAnimSet::FrameCount(uint8_t direction) const {
    const CreatureDirection* d = Direction(direction);
    return d ? static_cast<uint32_t>(d->frames.size()) : 0;
}

const CreatureFrame* CreatureAnimSet::Frame(uint8_t direction, uint32_t frame) const {
    const CreatureDirection* d = Direction(direction);
    return d && frame < d->frames.size() ? &d->frames[frame] : nullptr;
}

const CreatureFrame* CreatureAnimSet::Shadow(uint8_t direction, uint32_t frame) const {
    const CreatureDirection* d = Direction(direction);
    return d && frame < d->shadows.size() ? &d->shadows[frame] : nullptr;
}

uint32_t CreatureAnimSet::SliceCount(uint8_t direction, uint32_t frame) const {
    const CreatureDirection* d = Direction(direction);
    if (!d || frame >= d->frames.size())
        return 0;
    // Must agree with Slice, which serves the whole frame as slice 0 when the set has no slices.
    if (!sliceFlag)
        return 1;
    return frame < d->slices.size() ? static_cast<uint32_t>(d->slices[frame].slices.size()) : 0;
}

const CreatureFrame* CreatureAnimSet::Slice(uint8_t direction, uint32_t frame, uint32_t slice) const {
    const CreatureDirection* d = Direction(direction);
    if (!d || frame >= d->frames.size())
        return nullptr;
    if (!sliceFlag)
        return slice == 0 ? &d->frames[frame] : nullptr;
    if (frame >= d->slices.size() || slice >= d->slices[frame].slices.size())
        return nullptr;
    return &d->slices[frame].slices[slice];
}

const CreatureFrame* CreatureAnimSet::AnchorSlice(uint8_t direction, uint32_t frame) const {
    const CreatureDirection* d = Direction(direction);
    if (!d || frame >= d->frames.size())
        return nullptr;
    // A frame without slices stands on its own rectangle.
    if (sliceFlag && frame < d->slices.size()) {
        const CreatureFrameSlices& slices = d->slices[frame];
        // An anchor index beyond the list, as with an empty list, falls through to the frame's own
        // rectangle.
        if (slices.anchor < slices.slices.size())
            return &slices.slices[slices.anchor];
    }
    return &d->frames[frame];
}

CreatureAnimSet& CreatureKindTable::Append() {
    // Each set is held by pointer, so references handed out earlier stay valid when the vector
    // grows.
    m_sets.push_back(std::make_unique<CreatureAnimSet>());
    return *m_sets.back();
}

CreatureAnimSet* CreatureKindTable::FindSetIndex(uint16_t setIndex) const {
    // With duplicate indices the set appended first wins.
    for (const auto& set : m_sets)
        if (set->setIndex == setIndex)
            return set.get();
    return nullptr;
}

// ---- the loader ----

bool CLcrReader::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    const uint32_t m = cursor.ReadU32();
    // Passes over the values unread. The product is formed in 64 bits, since a count of 0x40000000
    // would wrap to 0 in 32 bits and skip nothing.
    return cursor.Skip(uint64_t(m) * 4);
}

bool CLcrReader::ReadRecord(LetCursor& cursor, CreatureAnimSet&) {
    const uint32_t q = cursor.ReadU32();
    // Testing the cursor on each round ends the loop early when a damaged count exceeds the data.
    for (uint32_t i = 0; i < q && !cursor.Failed(); ++i)
        SkipLetRecord(cursor);
    return !cursor.Failed();
}

bool CLcrReader::LoadCreatureFile(const char* name, CreatureAnimSet& set, uint32_t textureFlags) {
    if (!name)
        return false;
    CArchiveFileImage image;
    if (!image.Create(GetArchiveContainer(), name))
        return false;
    return LoadCreatureData(image.Data(), image.Size(), set, textureFlags);
}

bool CLcrReader::LoadCreatureData(const uint8_t* data, size_t size, CreatureAnimSet& set,
                                  uint32_t textureFlags) {
    if (!data)
        return false;
    // Everything is read into a fresh set, which replaces the given one only when the file
    // is whole: a malformed file changes nothing.
    CreatureAnimSet fresh;
    LetCursor cursor(data, size);
    LcrFile file;
    // The parameter block sits inside the body, so ReadParams is called back from the parser, with
    // the fresh set at hand.
    const bool body = ParseLcrBody(cursor, file, [&](LetCursor& c) { return ReadParams(c, fresh); });
    if (!body)
        return false;
    fresh.typeId = file.typeId;
    fresh.setIndex = file.setIndex;
    fresh.colourKey = file.colourKey;
    fresh.variant = file.variant;
    fresh.speed = file.speed;
    fresh.frameTime = CreatureFrameTime(file.fps);
    fresh.directionCount = static_cast<uint32_t>(file.directions.size());
    fresh.sliceFlag = file.sliceFlag ? 1 : 0;
    fresh.phases = file.phases;
    fresh.hasShadow = !file.shadowTexture.empty();
    // Unsliced frames need one link entry each; for sliced sets the maximum grows from 0 in the
    // loop below. AllocSliceLinks sizes a figure's table by it.
    fresh.maxSlices = fresh.sliceFlag ? 0 : 1;
    fresh.directions.resize(file.directions.size());
    for (size_t d = 0; d < file.directions.size(); ++d) {
        CreatureDirection& out = fresh.directions[d];
        for (const LcrFrame& frame : file.directions[d]) {
            out.frames.push_back(FrameFrom(frame.rect, frame.anchorX, frame.anchorY));
            if (fresh.hasShadow) {
                // The shadow keeps its rectangle and is placed by its own point: dx = px - anchor x.
                CreatureFrame& shadow = out.shadows.emplace_back(FrameFrom(frame.shadow, 0, 0));
                shadow.dx = static_cast<int16_t>(int64_t(frame.shadowX) - frame.anchorX);
                shadow.dy = static_cast<int16_t>(int64_t(frame.shadowY) - frame.anchorY);
            }
            if (fresh.sliceFlag) {
                CreatureFrameSlices slices;
                for (uint32_t i = 0; i < frame.slices.size(); ++i) {
                    const LetRect& r = frame.slices[i];
                    // Slices take the frame's anchor and not one of their own, so they line up
                    // again when drawn at the same position.
                    slices.slices.push_back(FrameFrom(r, frame.anchorX, frame.anchorY));
                    // The last slice whose columns hold the anchor.
                    if (int64_t(r.x) <= frame.anchorX && frame.anchorX < int64_t(r.x) + r.w)
                        slices.anchor = i;
                }
                fresh.maxSlices = std::max<uint32_t>(fresh.maxSlices, uint32_t(slices.slices.size()));
                out.slices.push_back(std::move(slices));
            }
        }
    }
    // The textures; the main one decides the result.
    bool loaded = true;
    // The result is not looked at here, because RectsInsideTextures asks for the shadow texture's
    // size. The caller's flags go to the main texture alone.
    if (fresh.hasShadow)
        CreatureTextureCache::GetOrLoad(file.shadowTexture.c_str(), &fresh.shadowTexture, file.colourKey, 0);
    loaded =
        CreatureTextureCache::GetOrLoad(file.texture.c_str(), &fresh.texture, file.colourKey, textureFlags);
    // With the textures known, every rectangle must lie inside its texture.
    if (loaded && !RectsInsideTextures(fresh))
        return false;
    const uint32_t records = cursor.ReadU32();
    for (uint32_t i = 0; i < records && !cursor.Failed(); ++i)
        if (!ReadRecord(cursor, fresh))
            cursor.Fail();
    if (cursor.Failed())
        return false;
    // A whole file whose main texture failed to load still replaces the set, so a false result
    // does not prove that the set is unchanged.
    set = std::move(fresh);
    return loaded;
}

// Opens the named file from the archive container and passes its bytes to the overload that parses
// memory. The image is local, so its bytes last just for that call. A null name or a file that
// cannot be opened gives false and leaves the values untouched.
bool ReadLcrParamBlock(const char* name, std::vector<uint32_t>& values) {
    if (!name)
        return false;
    CArchiveFileImage image;
    if (!image.Create(GetArchiveContainer(), name))
        return false;
    return ReadLcrParamBlock(image.Data(), image.Size(), values);
}
