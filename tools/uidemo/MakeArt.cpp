// uidemo_art: draws the demo's pictures and makes its two interface sounds into a folder, from
// which they are packed into the demo's archive with its layout files.
//
//   uidemo_art <folder>
//
// Each picture is drawn by one function with the data generator's canvas, so the bytes are
// the same on every machine.
#include "Canvas.h"
#include "PixelFont.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kTga32 = 4;

// The two fill shades of the filled rectangle: only their alpha counts, as the rectangle
// draws them in black. A soft cloud of about half cover...
Canvas32 FillShadeHalf() {
    Canvas32 c(64, 64, 0);
    ValueNoise(c, {0, 0, 64, 64}, 15001, 16, 0x60000000u, 0xA0000000u);
    return c;
}

// ...and diagonal bands of denser cover.
Canvas32 FillShadeDense() {
    Canvas32 c(64, 64, 0xA0000000u);
    for (int i = -64; i < 64; i += 16)
        for (int w = 0; w < 4; ++w)
            DrawLine(c, {i + w, 0}, {i + w + 63, 63}, 0xD0000000u);
    return c;
}

// The animation's four frames side by side, 48 x 48 each: a lamp whose beam turns a quarter
// further in each frame.
Canvas32 LampFrames() {
    Canvas32 c(192, 48, 0);
    for (int frame = 0; frame < 4; ++frame) {
        const int x0 = frame * 48;
        FillCircle(c, {x0 + 24, 24}, 20, 0xFF304868u);
        OutlineCircle(c, {x0 + 24, 24}, 20, 0xFFE0E8F0u);
        static const Point kEnds[4] = {{24, 6}, {42, 24}, {24, 42}, {6, 24}};
        const Point end{x0 + kEnds[frame].x, kEnds[frame].y};
        for (int w = -1; w <= 1; ++w)
            DrawLine(c, {x0 + 24 + w, 24}, {end.x + w, end.y}, 0xFFFFD040u);
        FillCircle(c, {x0 + 24, 24}, 5, 0xFFFFF0A0u);
    }
    return c;
}

// Puts one glyph into the canvas at (x, y), each glyph pixel as a scale x scale block.
void PutGlyph(Canvas32& c, const uint8_t* rows, int x, int y, int scale, uint32_t colour) {
    for (int row = 0; row < kGlyphRows; ++row)
        for (int column = 0; column < kGlyphColumns; ++column)
            if (rows[row] & (0x10 >> column))
                FillRect(c, {x + column * scale, y + row * scale, scale, scale}, colour);
}

// A font image: 118 cells side by side, in the order of the fonts' character set, each a white
// glyph two rows below the cell's top (the accent marks go in those rows).
Canvas32 FontStrip(int scale) {
    const int cellWidth = 7 * scale;
    const int cellHeight = 10 * scale;
    Canvas32 c(118 * cellWidth, cellHeight, 0);
    constexpr uint32_t kInk = 0xFFFFFFFFu;
    for (int cell = 0; cell < 96; ++cell)
        PutGlyph(c, kPixelGlyphs[cell], cell * cellWidth, 2 * scale, scale, kInk);
    for (int k = 0; k < 22; ++k) {
        const int x = (96 + k) * cellWidth;
        const AccentedGlyph accented = kAccentedGlyphs[k];
        PutGlyph(c, kPixelGlyphs[accented.base - ' '], x, 2 * scale, scale, kInk);
        if (accented.mark < 4) {
            const uint8_t mark[kGlyphRows] = {kAccentMarks[accented.mark]};
            PutGlyph(c, mark, x, 0, scale, kInk);
        }
    }
    return c;
}

Canvas32 FontSmall() { return FontStrip(1); }
Canvas32 FontLarge() { return FontStrip(2); }

// A five-pointed star of 16 x 16, the text picture of the demo.
Canvas32 Star() {
    Canvas32 c(16, 16, 0);
    const std::vector<Point> points = {{8, 0},  {10, 6}, {15, 6}, {11, 9}, {13, 15},
                                       {8, 11}, {3, 15}, {5, 9},  {1, 6},  {6, 6}};
    FillPolygon(c, points, 0xFFFFD040u);
    OutlinePolygon(c, points, 0xFF805010u);
    return c;
}

// An initial: the letter four times its glyph size on a framed tile.
Canvas32 Initial(char letter) {
    Canvas32 c(30, 34, 0xFFE8D8A8u);
    Bevel(c, {0, 0, 30, 34}, 2, 0xFFFFF4D0u, 0xFF806030u);
    PutGlyph(c, kPixelGlyphs[letter - ' '], 5, 3, 4, 0xFF902018u);
    return c;
}

// The cursors, 16 x 16 each side by side: an arrow in two shades (the pointer's two animation
// frames) and a cross-hair.
Canvas32 CursorFrames() {
    Canvas32 c(48, 16, 0);
    const uint32_t fills[2] = {0xFFF0F0F0u, 0xFFFFD040u};
    for (int frame = 0; frame < 2; ++frame) {
        const int x0 = frame * 16;
        const std::vector<Point> arrow = {{x0, 0},      {x0 + 11, 11}, {x0 + 6, 11}, {x0 + 9, 15},
                                          {x0 + 7, 15}, {x0 + 4, 12},  {x0, 15}};
        FillPolygon(c, arrow, fills[frame]);
        OutlinePolygon(c, arrow, 0xFF000000u);
    }
    DrawLine(c, {32 + 7, 0}, {32 + 7, 15}, 0xFFFFFFFFu);
    DrawLine(c, {32, 7}, {32 + 15, 7}, 0xFFFFFFFFu);
    OutlineCircle(c, {32 + 7, 7}, 5, 0xFFFF4040u);
    return c;
}

// The widget screen's button looks: four states stacked (disabled, neutral, pressed, hover),
// each a bevelled panel of the width and height; pressed panels are lit from below.
Canvas32 ButtonLooks(int width, int height) {
    Canvas32 c(width, height * 4, 0);
    const uint32_t faces[4] = {0xFF585858u, 0xFF3A5A7Au, 0xFF24405Cu, 0xFF4C7CA8u};
    for (int state = 0; state < 4; ++state) {
        const Rect r{0, state * height, width, height};
        Gradient(c, r, MixArgb(faces[state], 0xFFFFFFFFu, 40), faces[state], true);
        const bool pressed = state == 2;
        Bevel(c, r, 2, pressed ? 0xFF101820u : 0xFFC8D8E8u, pressed ? 0xFFC8D8E8u : 0xFF101820u);
    }
    return c;
}

Canvas32 WideButtonLooks() { return ButtonLooks(120, 28); }
Canvas32 SquareButtonLooks() { return ButtonLooks(28, 28); }

// The game scroll bar's parts side by side: up arrow and down arrow (16 x 16), thumb (16 x 24)
// and the track tile (12 x 16).
Canvas32 ScrollParts() {
    Canvas32 c(60, 24, 0);
    for (int part = 0; part < 2; ++part) {
        const Rect r{part * 16, 0, 16, 16};
        FillRect(c, r, 0xFF3A5A7Au);
        Bevel(c, r, 1, 0xFFC8D8E8u, 0xFF101820u);
        const int x = part * 16;
        const std::vector<Point> up = {{x + 8, 4}, {x + 12, 11}, {x + 4, 11}};
        const std::vector<Point> down = {{x + 4, 5}, {x + 12, 5}, {x + 8, 12}};
        FillPolygon(c, part == 0 ? up : down, 0xFFFFD040u);
    }
    FillRect(c, {32, 0, 16, 24}, 0xFF4C7CA8u);
    Bevel(c, {32, 0, 16, 24}, 2, 0xFFE0ECF8u, 0xFF101820u);
    for (int y = 8; y < 17; y += 4)
        DrawLine(c, {36, y}, {43, y}, 0xFF182838u);
    FillRect(c, {48, 0, 12, 16}, 0xFF1C2C3Cu);
    DrawLine(c, {53, 0}, {53, 15}, 0xFF2C4C6Cu);
    return c;
}

// The parchment's tile texture: the four frame pieces (16 x 16) in the top row, then the 35
// tiles (32 x 32) seven to a row. Every tile is parchment; edge and corner tiles darken along
// their outer sides, framed ones (4..8, 25..29) carry a brown rule there as well.
Canvas32 ParchmentTiles() {
    constexpr int kTile = 32;
    Canvas32 c(7 * kTile, 16 + 5 * kTile, 0);
    for (int piece = 0; piece < 4; ++piece) {
        const Rect r{piece * 16, 0, 16, 16};
        FillRect(c, r, 0xFF6A4424u);
        Bevel(c, r, 2, 0xFFB08050u, 0xFF3A2410u);
    }
    for (int tile = 4; tile < 39; ++tile) {
        const int index = tile - 4;
        const Rect r{index % 7 * kTile, 16 + index / 7 * kTile, kTile, kTile};
        ValueNoise(c, r, 16000u + uint32_t(tile), 8, 0xFFE4D2A4u, 0xFFF2E6C4u);
        // Which outer sides the tile has: top, bottom, left, right.
        const bool top = (tile >= 4 && tile <= 13);
        const bool bottom = (tile >= 20 && tile <= 29);
        const bool left = tile == 4 || tile == 9 || tile == 20 || tile == 25 || (tile >= 14 && tile <= 16);
        const bool right = tile == 8 || tile == 13 || tile == 24 || tile == 29 || (tile >= 17 && tile <= 19);
        const bool framed = (tile >= 4 && tile <= 8) || (tile >= 25 && tile <= 29);
        const uint32_t rim = framed ? 0xFF7A5430u : 0xFFC8B07Cu;
        if (top)
            Gradient(c, {r.x, r.y, r.w, 6}, rim, 0xFFE4D2A4u, true);
        if (bottom)
            Gradient(c, {r.x, r.y + r.h - 6, r.w, 6}, 0xFFE4D2A4u, rim, true);
        if (left)
            Gradient(c, {r.x, r.y, 6, r.h}, rim, 0xFFE4D2A4u, false);
        if (right)
            Gradient(c, {r.x + r.w - 6, r.y, 6, r.h}, 0xFFE4D2A4u, rim, false);
    }
    return c;
}

// The wax seal, 40 x 40: a red disc with a darker ring.
Canvas32 WaxSeal() {
    Canvas32 c(40, 40, 0);
    FillCircle(c, {19, 19}, 18, 0xFF9C1C18u);
    OutlineCircle(c, {19, 19}, 18, 0xFF5A0C08u);
    OutlineCircle(c, {19, 19}, 14, 0xFFC04038u);
    return c;
}

// The side menu's pictures, 200 x 240: the open menu's parchment, the closed area's dark wood,
// the shadow laid over the closed and sliding area, and a separator rule.
Canvas32 MenuParchment() {
    Canvas32 c(200, 240, 0);
    ValueNoise(c, {0, 0, 200, 240}, 20001, 12, 0xFFE0CC9Cu, 0xFFF0E2BCu);
    Bevel(c, {0, 0, 200, 240}, 3, 0xFFFFF4D8u, 0xFF8A6A3Au);
    return c;
}

Canvas32 MenuBackground() {
    Canvas32 c(200, 240, 0xFF3A2818u);
    for (int y = 0; y < 240; y += 12)
        DrawLine(c, {0, y}, {199, y}, 0xFF281A0Eu);
    ValueNoise(c, {0, 0, 200, 240}, 20002, 20, 0x10000000u, 0x30000000u);
    return c;
}

Canvas32 MenuShadow() {
    Canvas32 c(200, 240, 0);
    Gradient(c, {0, 0, 200, 24}, 0x80000000u, 0x00000000u, true);
    return c;
}

Canvas32 MenuSeparator() {
    Canvas32 c(180, 4, 0xFF8A6A3Au);
    DrawLine(c, {0, 1}, {179, 1}, 0xFFC8A870u);
    return c;
}

// The menu-row button's frames, 200 x 24: a bar whose light band moves one quarter on in each.
Canvas32 RowFrame(int frame) {
    Canvas32 c(200, 24, 0xFF4A3420u);
    Bevel(c, {0, 0, 200, 24}, 2, 0xFF8A6A44u, 0xFF20140Au);
    FillRect(c, {8 + frame * 46, 6, 40, 12}, 0xFFE8C060u);
    return c;
}
Canvas32 RowFrame0() { return RowFrame(0); }
Canvas32 RowFrame1() { return RowFrame(1); }
Canvas32 RowFrame2() { return RowFrame(2); }
Canvas32 RowFrame3() { return RowFrame(3); }

struct Picture {
    const char* file;
    Canvas32 (*draw)();
};

const Picture kPictures[] = {
    {"art/fill15001.tga", FillShadeHalf},
    {"art/fill15002.tga", FillShadeDense},
    {"art/lamp900.tga", LampFrames},
    {"art/cursor15010.tga", CursorFrames},
    {"art/font_small.tga", FontSmall},
    {"art/font_large.tga", FontLarge},
    {"art/star32010.tga", Star},
    {"art/button2000.tga", WideButtonLooks},
    {"art/button2001.tga", SquareButtonLooks},
    {"art/scroll2002.tga", ScrollParts},
    {"art/parchment16001.tga", ParchmentTiles},
    {"art/wax16002.tga", WaxSeal},
    {"art/menu20001.tga", MenuParchment},
    {"art/menu20002.tga", MenuBackground},
    {"art/menu20003.tga", MenuShadow},
    {"art/menu20004.tga", MenuSeparator},
    {"art/row/r_0.tga", RowFrame0},
    {"art/row/r_1.tga", RowFrame1},
    {"art/row/r_2.tga", RowFrame2},
    {"art/row/r_3.tga", RowFrame3},
};

// A short interface sound: 22,050 Hz, 16-bit mono, a triangle wave of the period (in samples)
// under a falling envelope, as a WAV image. Integer maths, so the bytes are the same everywhere.
std::vector<uint8_t> Click(int period, int samples, int loudness) {
    std::vector<uint8_t> bytes;
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    const uint32_t dataSize = uint32_t(samples) * 2;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataSize, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);          // PCM
    put(1, 2);          // mono
    put(22050, 4);      // rate
    put(22050 * 2, 4);  // bytes per second
    put(2, 2);          // block
    put(16, 2);         // bits
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put(dataSize, 4);
    for (int i = 0; i < samples; ++i) {
        const int phase = i % period;
        const int half = period / 2;
        const int wave = phase < half ? 2 * phase - half : 3 * half - 2 * phase;  // -half..half
        const int envelope = samples - i;
        const int value = int(int64_t{wave} * loudness / half * envelope / samples);
        put(uint32_t(uint16_t(int16_t(value))), 2);
    }
    return bytes;
}

struct Sound {
    const char* file;
    int period;
    int samples;
    int loudness;
};

// The sound list's first two slots: the press sound and the hover sound of every button.
const Sound kSounds[] = {
    {"musik/MenueSounds/okbottun_menu.WAV", 25, 1800, 12000},
    {"musik/MenueSounds/alleButtons.WAV", 12, 700, 5000},
};

bool WriteBytes(const std::filesystem::path& folder, const std::string& file,
                const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = folder / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "uidemo_art: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

bool WritePicture(const std::filesystem::path& folder, const std::string& file, const Canvas32& canvas) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodeCanvas(canvas, kTga32, bytes, error)) {
        std::fprintf(stderr, "uidemo_art: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    return WriteBytes(folder, file, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: uidemo_art <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const Picture& picture : kPictures)
        if (!WritePicture(folder, picture.file, picture.draw()))
            return 1;
    for (const Sound& sound : kSounds)
        if (!WriteBytes(folder, sound.file, Click(sound.period, sound.samples, sound.loudness)))
            return 1;
    // The initials A..Z, one picture each, named so that they sort in letter order.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (!WritePicture(folder, std::string("art/deco/") + letter + ".tga", Initial(letter)))
            return 1;
    return 0;
}
