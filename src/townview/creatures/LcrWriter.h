#pragma once
// The figure file (".lcr") as plain data: the writer the data generator and the tests make
// figure files with, and the bounded parser the town view's loader walks them with. No
// graphics calls, so the generator links it as it is.
//
// Layout (little-endian): byte 0, byte 6, u16 set index, u32 type id, u32 colour key, u32
// variant, u32 speed, u32 direction count n, u32 frames per second, byte slice flag; the
// parameter block (base form u32 m + m values); u32 p + p phases {first, last, code}; u32 s + s
// bytes of shadow texture name; per direction u32 f and f frames {i32 anchor x, y; with a
// shadow texture u32 x, y, w, h, i32 px, py; with the slice flag u32 k + k slices {x, y, w, h};
// u32 x0, y0, x1, y1 inclusive corners}; u32 s + s bytes of main texture name; u32 r + r
// trailing records (base form u32 q + q frame-set bodies of the tile files).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "townview/LetWriter.h"

// Direction counts a figure file may have, and the bound on frame, phase and slice counts
// (far above any figure; a slice index must also fit the cells' slice byte).
constexpr uint32_t kLcrMaxFrames = 4096;
constexpr uint32_t kLcrMaxPhases = 4096;
constexpr uint32_t kLcrMaxSlices = 255;
constexpr size_t kLcrParamOffset = 29;
bool IsLcrDirectionCount(uint32_t n);

struct LcrPhase {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t code = 0;
};

// One frame as the file gives it: the anchor point in texture coordinates, the shadow's
// rectangle and point (only with a shadow texture), the slices (only with the slice flag) and
// the frame's rectangle (written as inclusive corners x, y, x + w - 1, y + h - 1).
struct LcrFrame {
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    LetRect shadow;
    int32_t shadowX = 0;
    int32_t shadowY = 0;
    std::vector<LetRect> slices;
    LetRect rect;
};

// A trailing record in the base form: frame-set bodies of the tile files.
struct LcrRecord {
    std::vector<LetFrameSet> sets;
    // 0 and up: a typed record instead, as the ship files carry them (u32 type and the first set
    // as one frame-set body).
    int32_t type = -1;
};

struct LcrFile {
    uint16_t setIndex = 0;
    uint32_t typeId = 0;
    uint32_t colourKey = 0;
    uint32_t variant = 0;
    uint32_t speed = 0;
    uint32_t fps = 10;
    bool sliceFlag = true;
    std::vector<uint32_t> params;  // the base parameter block: u32 m and m values
    std::vector<LcrPhase> phases;
    std::string shadowTexture;  // empty: no shadow frames
    // One list of frames per direction; the direction count is its size.
    std::vector<std::vector<LcrFrame>> directions;
    std::string texture;
    std::vector<LcrRecord> records;
};

// The file's bytes; names are written with their NUL (s = length + 1), an empty name as s = 0.
std::vector<uint8_t> WriteLcrFile(const LcrFile& file);

// Reads the parameter block at the cursor (a kind's own form); false when it runs past the end.
using LcrParamsHook = std::function<bool(LetCursor& cursor)>;

// Parses header, parameters, phases, shadow name, directions and main texture name, leaving the
// cursor at the trailing-record count. Null hook: the base form into file.params. False (file
// untouched) for wrong magic bytes, a count or name running past the end, a direction count not
// 1, 2, 4, 8 or 16, frame, phase or slice counts above their bounds, or a phase naming frames
// beyond the set's largest direction.
bool ParseLcrBody(LetCursor& cursor, LcrFile& file, const LcrParamsHook& params = {});
// u32 r and r base-form records; false when one runs past the end.
bool ParseLcrRecords(LetCursor& cursor, std::vector<LcrRecord>& records);
// The whole file in the base forms (the generator's checks and the tests).
bool ParseLcrFile(const uint8_t* data, size_t size, LcrFile& file);
// The base parameter block of a file's bytes: u32 m and the m values at offset 29. False when
// the file is too short for them.
bool ReadLcrParamBlock(const uint8_t* data, size_t size, std::vector<uint32_t>& values);
