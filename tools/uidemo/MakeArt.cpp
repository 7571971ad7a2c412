// uidemo_art: draws the demo's pictures into a folder, from which they are packed into the
// demo's archive with its layout file.
//
//   uidemo_art <folder>
//
// Each picture is drawn by one function with the data generator's canvas, so the bytes are
// the same on every machine.
#include "Canvas.h"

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

struct Picture {
    const char* file;
    Canvas32 (*draw)();
};

const Picture kPictures[] = {
    {"art/fill15001.tga", FillShadeHalf},
    {"art/fill15002.tga", FillShadeDense},
    {"art/lamp900.tga", LampFrames},
    {"art/cursor15010.tga", CursorFrames},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: uidemo_art <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const Picture& picture : kPictures) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!EncodeCanvas(picture.draw(), kTga32, bytes, error)) {
            std::fprintf(stderr, "uidemo_art: %s: %s\n", picture.file, error.c_str());
            return 1;
        }
        const std::filesystem::path path = folder / picture.file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "uidemo_art: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
