/*
 * Turns an LcrFile into the bytes of a figure file and reads such bytes back. Writer and parser
 * walk the same field order, so a change to one needs the same change in the other. The parser
 * tests a count against the bytes left before it sizes a list, so a damaged count fails instead of
 * asking for a huge allocation. Results are built in a local object and moved out after the last
 * check. The trailing records are parsed apart from the body, because kinds may carry their own
 * record form.
 */
#include "townview/creatures/LcrWriter.h"

#include <algorithm>

namespace {

constexpr uint8_t kMagic1 = 6;
// A frame's smallest size in the file: anchor and corners.
constexpr uint64_t kMinFrameBytes = 24;

// Negative values keep their bit pattern: -1 is written as 0xFFFFFFFF, and ReadI32 gives -1 back.
void PutI32(std::vector<uint8_t>& out, int32_t value) { LetPutU32(out, static_cast<uint32_t>(value)); }

// u32 s and s bytes of a NUL-terminated name.
bool ReadName(LetCursor& c, std::string& name) {
    const uint32_t length = c.ReadU32();
    if (!c.Fits(length, 1))
        return false;
    name = c.ReadName(length);
    return !c.Failed();
}

bool ReadBaseParams(LetCursor& c, std::vector<uint32_t>& params) {
    const uint32_t m = c.ReadU32();
    if (!c.Fits(m, 4))
        return false;
    params.resize(m);
    for (uint32_t& value : params)
        value = c.ReadU32();
    return !c.Failed();
}

}  // namespace

bool IsLcrDirectionCount(uint32_t n) { return n == 1 || n == 2 || n == 4 || n == 8 || n == 16; }

// Nothing is checked here: a direction count or list size beyond the parser's bounds is written as
// it is and refused on reading.
std::vector<uint8_t> WriteLcrFile(const LcrFile& file) {
    std::vector<uint8_t> out;
    out.push_back(0);
    out.push_back(kMagic1);
    out.push_back(static_cast<uint8_t>(file.setIndex));
    out.push_back(static_cast<uint8_t>(file.setIndex >> 8));
    LetPutU32(out, file.typeId);
    LetPutU32(out, file.colourKey);
    LetPutU32(out, file.variant);
    LetPutU32(out, file.speed);
    LetPutU32(out, static_cast<uint32_t>(file.directions.size()));
    LetPutU32(out, file.fps);
    // This byte ends the fixed header: 4 bytes, six u32 and the flag make 29, which is
    // kLcrParamOffset. A field added above it moves the parameter block.
    out.push_back(file.sliceFlag ? 1 : 0);
    LetPutU32(out, static_cast<uint32_t>(file.params.size()));
    for (uint32_t value : file.params)
        LetPutU32(out, value);
    LetPutU32(out, static_cast<uint32_t>(file.phases.size()));
    for (const LcrPhase& phase : file.phases) {
        LetPutU32(out, phase.first);
        LetPutU32(out, phase.last);
        LetPutU32(out, phase.code);
    }
    LetPutName(out, file.shadowTexture);
    for (const auto& frames : file.directions) {
        LetPutU32(out, static_cast<uint32_t>(frames.size()));
        for (const LcrFrame& frame : frames) {
            PutI32(out, frame.anchorX);
            PutI32(out, frame.anchorY);
            // The shadow fields have no flag of their own. The parser decides by the same test on
            // the name, which is why the name is written before the frames.
            if (!file.shadowTexture.empty()) {
                LetPutRect(out, frame.shadow);
                PutI32(out, frame.shadowX);
                PutI32(out, frame.shadowY);
            }
            if (file.sliceFlag) {
                LetPutU32(out, static_cast<uint32_t>(frame.slices.size()));
                for (const LetRect& slice : frame.slices)
                    LetPutRect(out, slice);
            }
            // Inclusive corners.
            LetPutU32(out, frame.rect.x);
            LetPutU32(out, frame.rect.y);
            // x 10 with w 5 gives the corner 14. An empty rectangle at 0 wraps to 0xFFFFFFFF, and
            // the parser's + 1 wraps it back to w 0.
            LetPutU32(out, frame.rect.x + frame.rect.w - 1);
            LetPutU32(out, frame.rect.y + frame.rect.h - 1);
        }
    }
    LetPutName(out, file.texture);
    LetPutU32(out, static_cast<uint32_t>(file.records.size()));
    for (const LcrRecord& record : file.records) {
        // A typed record stores its type where the base form stores its set count. ParseLcrRecords
        // takes that word as a count, so typed records need a reader of their own.
        if (record.type >= 0) {
            LetPutU32(out, static_cast<uint32_t>(record.type));
            AppendLetFrameSet(out, record.sets.empty() ? LetFrameSet{} : record.sets.front());
            continue;
        }
        LetPutU32(out, static_cast<uint32_t>(record.sets.size()));
        for (const LetFrameSet& set : record.sets)
            AppendLetFrameSet(out, set);
    }
    return out;
}

bool ParseLcrBody(LetCursor& c, LcrFile& file, const LcrParamsHook& params) {
    LcrFile out;
    if (c.ReadU8() != 0 || c.ReadU8() != kMagic1)
        return false;
    out.setIndex = c.ReadU16();
    out.typeId = c.ReadU32();
    out.colourKey = c.ReadU32();
    out.variant = c.ReadU32();
    out.speed = c.ReadU32();
    const uint32_t n = c.ReadU32();
    out.fps = c.ReadU32();
    out.sliceFlag = c.ReadU8() != 0;
    if (c.Failed() || !IsLcrDirectionCount(n))
        return false;
    // A hook has to consume exactly its parameter block, since the phase count is read right
    // behind it. With a hook, out.params stays empty.
    if (!(params ? params(c) : ReadBaseParams(c, out.params)) || c.Failed())
        return false;
    const uint32_t p = c.ReadU32();
    if (p > kLcrMaxPhases || !c.Fits(p, 12))
        return false;
    out.phases.resize(p);
    for (LcrPhase& phase : out.phases) {
        phase.first = c.ReadU32();
        phase.last = c.ReadU32();
        phase.code = c.ReadU32();
    }
    if (!ReadName(c, out.shadowTexture))
        return false;
    const bool shadow = !out.shadowTexture.empty();
    uint32_t mostFrames = 0;
    out.directions.resize(n);
    for (auto& frames : out.directions) {
        const uint32_t f = c.ReadU32();
        // The test uses the smallest frame, 8 bytes of anchor and 16 of corners. Shadow and slice
        // data come on top, and a file that ends inside them is caught by the Failed test after
        // the corners.
        if (f > kLcrMaxFrames || !c.Fits(f, kMinFrameBytes))
            return false;
        mostFrames = std::max(mostFrames, f);
        frames.resize(f);
        for (LcrFrame& frame : frames) {
            frame.anchorX = c.ReadI32();
            frame.anchorY = c.ReadI32();
            if (shadow) {
                frame.shadow = c.ReadRect();
                frame.shadowX = c.ReadI32();
                frame.shadowY = c.ReadI32();
            }
            if (out.sliceFlag) {
                const uint32_t k = c.ReadU32();
                if (k > kLcrMaxSlices || !c.Fits(k, 16))
                    return false;
                frame.slices.resize(k);
                for (LetRect& slice : frame.slices)
                    slice = c.ReadRect();
            }
            const uint32_t x0 = c.ReadU32();
            const uint32_t y0 = c.ReadU32();
            const uint32_t x1 = c.ReadU32();
            const uint32_t y1 = c.ReadU32();
            // Corners the wrong way round would make a rectangle of some four billion pixels.
            if (c.Failed() || x1 + 1 < x0 || y1 + 1 < y0)
                return false;
            // A second corner one below the first is an empty frame: x0 10 and x1 9 give width 0,
            // while x1 8 was refused above.
            frame.rect = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        }
    }
    // The phases stand before the frames in the file, so they can be checked only now. The bound
    // is the largest direction, so a phase may still name a frame that a shorter direction lacks.
    // Without frames, any phase refuses the file.
    for (const LcrPhase& phase : out.phases)
        if (phase.first >= mostFrames || phase.last >= mostFrames)
            return false;
    if (!ReadName(c, out.texture))
        return false;
    file = std::move(out);
    return true;
}

bool ParseLcrRecords(LetCursor& c, std::vector<LcrRecord>& records) {
    const uint32_t r = c.ReadU32();
    // A record is at least its count.
    if (!c.Fits(r, 4))
        return false;
    std::vector<LcrRecord> out(r);
    for (LcrRecord& record : out) {
        const uint32_t q = c.ReadU32();
        // A frame-set body is at least 16 bytes.
        if (!c.Fits(q, 16))
            return false;
        record.sets.resize(q);
        for (LetFrameSet& set : record.sets)
            if (!ReadLetFrameSet(c, set))
                return false;
    }
    if (c.Failed())
        return false;
    records = std::move(out);
    return true;
}

bool ParseLcrFile(const uint8_t* data, size_t size, LcrFile& file) {
    LetCursor c(data, size);
    LcrFile out;
    // The body must come first: it leaves the cursor at the record count, and its success replaces
    // the whole of out, records included.
    if (!ParseLcrBody(c, out) || !ParseLcrRecords(c, out.records))
        return false;
    file = std::move(out);
    return true;
}

bool ReadLcrParamBlock(const uint8_t* data, size_t size, std::vector<uint32_t>& values) {
    if (!data || size < kLcrParamOffset)
        return false;
    // Starts right behind the fixed header, whose bytes are skipped unread. Only the base form of
    // the block can be read this way.
    LetCursor c(data + kLcrParamOffset, size - kLcrParamOffset);
    std::vector<uint32_t> out;
    if (!ReadBaseParams(c, out))
        return false;
    values = std::move(out);
    return true;
}
