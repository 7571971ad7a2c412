// The town view's weather pictures: three fog pictures and the water sparkle. A fog picture is
// 8-bit with a grey palette, so that its index (the palette's red channel) is the fog's density
// once the view rewrites the palette to one light fog colour. The sparkle is a small star that
// grows and fades over its frames.
#include <algorithm>
#include <string>
#include <utility>

#include "DataStages.h"
#include "IsoKit.h"
#include "platform/Image.h"

namespace {

constexpr int kFogSide = 256;

Canvas8 DrawFog(int k) {
    // Value noise of two scales, soft banks of fog with thin gaps.
    Canvas32 noise(kFogSide, kFogSide, 0xFF000000);
    ValueNoise(noise, Rect{0, 0, kFogSide, kFogSide}, 901u + uint32_t(k) * 37u, 64, 0xFF202020, 0xFFC8C8C8);
    Canvas32 fine(kFogSide, kFogSide, 0xFF000000);
    ValueNoise(fine, Rect{0, 0, kFogSide, kFogSide}, 1777u + uint32_t(k) * 53u, 16, 0xFF000000, 0xFF404040);
    Canvas8 fog(kFogSide, kFogSide);
    for (int i = 0; i < 256; ++i)
        fog.Palette()[size_t(i)] = 0xFF000000u | uint32_t(i) * 0x010101u;
    // Mirrored about the middle in both directions, so that the picture tiles without seams.
    const int half = kFogSide / 2;
    for (int y = 0; y < kFogSide; ++y)
        for (int x = 0; x < kFogSide; ++x) {
            const int sx = x < half ? x : kFogSide - 1 - x, sy = y < half ? y : kFogSide - 1 - y;
            const int v = int((noise.Get(sx, sy) >> 16) & 0xFF) + int((fine.Get(sx, sy) >> 16) & 0xFF) - 32;
            fog.Plot(x, y, uint8_t(std::clamp(v, 0, 255)));
        }
    return fog;
}

Canvas32 DrawSparkle() {
    const int side = kIsoSparkleSide;
    Canvas32 strip(side * kIsoSparkleFrames, side, 0);
    // Frame sizes of the star's arms and their brightness.
    static constexpr int kArm[kIsoSparkleFrames] = {1, 2, 4, 3, 1};
    static constexpr uint32_t kAlpha[kIsoSparkleFrames] = {0x90, 0xD0, 0xFF, 0xC0, 0x70};
    for (int f = 0; f < kIsoSparkleFrames; ++f) {
        const int cx = f * side + side / 2, cy = side / 2;
        const uint32_t core = kAlpha[f] << 24 | 0xFFFFFF;
        const uint32_t arm = (kAlpha[f] * 2 / 3) << 24 | 0xE8F4FF;
        strip.Blend(cx, cy, core);
        for (int d = 1; d <= kArm[f]; ++d) {
            for (const auto& [dx, dy] :
                 {std::pair{d, 0}, std::pair{-d, 0}, std::pair{0, d}, std::pair{0, -d}})
                strip.Blend(cx + dx, cy + dy, arm);
        }
    }
    return strip;
}

}  // namespace

bool WriteWeatherTextures(BuildContext& ctx, SourceError& error) {
    std::string why;
    std::vector<uint8_t> bytes;
    for (int k = 0; k < kIsoFogTextureCount; ++k) {
        const std::string file = "iso/fog" + std::to_string(k) + ".bmp";
        if (!EncodeCanvas(DrawFog(k), kvplat::kVexSaveBmp8, bytes, why))
            return error.Set(file, 0, why);
        if (!ctx.outputs.Add(file, bytes, why))
            return error.Set(file, 0, why);
        ctx.generatedTextures.push_back(
            {kIsoFogTextureBase + k, file, {Rect{0, 0, kFogSide, kFogSide}}, false});
    }
    const std::string sparkle = "iso/sparkle.tga";
    if (!EncodeCanvas(DrawSparkle(), 3, bytes, why))
        return error.Set(sparkle, 0, why);
    if (!ctx.outputs.Add(sparkle, bytes, why))
        return error.Set(sparkle, 0, why);
    std::vector<Rect> frames;
    for (int f = 0; f < kIsoSparkleFrames; ++f)
        frames.push_back(Rect{f * kIsoSparkleSide, 0, kIsoSparkleSide, kIsoSparkleSide});
    ctx.generatedTextures.push_back({kIsoSparkleTexture, sparkle, frames, true});
    return true;
}
