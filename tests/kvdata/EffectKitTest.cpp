// The effects, clouds and fog clouds as the data build writes them: listed with the townsfolk,
// one direction whose phase 2 plays every frame, frames inside their 32-bit textures with the
// anchor where the kinds place them (fog clouds by their top-left), the effect code as the one
// parameter, and a broken table row refused with its line.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "EffectFigures.h"
#include "FigureStage.h"
#include "IsoKit.h"
#include "platform/ImageCodec.h"
#include "townview/creatures/LcrWriter.h"

namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

// The figures are staged once, on the first call, and later calls share the same map. That lets
// the tests compare iterators from separate Kit() calls, since they all point into one container.
// A failed stage is only recorded through EXPECT, so the tests still run on whatever had been put
// out by then.
const Files& Kit() {
    static const Files files = [] {
        BuildContext ctx;
        ctx.dataDir = KV_DATA_DIR;
        SourceError error;
        EXPECT_TRUE(StageFigures(ctx, error)) << error.Text();
        return ctx.outputs.Files();
    }();
    return files;
}

std::string Path(const std::string& file) { return std::string(kIsoCreaturePath) + file; }

// The listed scenery files (types 18, 20, 28), parsed, by name.
std::map<std::string, LcrFile> Scenery() {
    std::map<std::string, LcrFile> out;
    // Without a list the result is empty and no failure is raised here; the count at the end of
    // the set test catches it.
    const auto list = Kit().find(Path(kIsoTileList));
    if (list == Kit().end())
        return out;
    std::string name;
    // Names are stored end to end, each closed by a NUL, so the bytes 'a' 'b' 0 give "ab". A name
    // is looked up only when its NUL is reached; trailing bytes without one would be dropped.
    for (uint8_t b : list->second) {
        if (b != 0) {
            name.push_back(char(b));
            continue;
        }
        // Townsfolk and other figures share the list and are left out by their type. A file that
        // is absent or does not parse is also passed over silently.
        const auto file = Kit().find(Path(name));
        LcrFile f;
        if (file != Kit().end() && ParseLcrFile(file->second.data(), file->second.size(), f) &&
            (f.typeId == kEffectFigureType || f.typeId == kCloudFigureType ||
             f.typeId == kFogCloudFigureType))
            out.emplace(name, f);
        name.clear();
    }
    return out;
}

TEST(EffectKitTest, EachSetPlaysAllItsFramesInOneDirectionInsideItsTexture) {
    const std::map<std::string, LcrFile> files = Scenery();
    std::map<uint32_t, uint16_t> next;
    size_t effects = 0;
    for (const auto& [name, f] : files) {
        SCOPED_TRACE(name);
        effects += f.typeId == kEffectFigureType ? 1 : 0;
        ASSERT_EQ(f.directions.size(), 1u);
        ASSERT_EQ(f.phases.size(), 1u);
        EXPECT_EQ(f.phases[0].code, 2u) << "the kinds play action 2";
        EXPECT_EQ(f.phases[0].first, 0u);
        // The last index is inclusive: a set of four frames needs first 0 and last 3, so no frame
        // is left out of the phase.
        EXPECT_EQ(f.phases[0].last + 1, f.directions[0].size());
        ASSERT_EQ(f.params.size(), 1u) << "the effect code";
        if (f.typeId == kFogCloudFigureType) {
            EXPECT_GT(f.speed, 0u);
        }
        if (f.typeId == kCloudFigureType) {
            EXPECT_TRUE(f.variant >= 1 && f.variant <= 3);
        }
        // The texture name is looked up as it stands, without Path(), so the figure file has to
        // carry the full output name.
        const auto tex = Kit().find(f.texture);
        ASSERT_NE(tex, Kit().end()) << f.texture;
        kvplat::DecodedImage image;
        std::string why;
        ASSERT_TRUE(kvplat::DecodeImage(kvplat::ImageTypeFromName(f.texture.c_str()), tex->second.data(),
                                        tex->second.size(), image, why))
            << why;
        ASSERT_FALSE(image.info.paletted);
        for (const LcrFrame& fr : f.directions[0]) {
            // Widening before the addition keeps a huge x or w from wrapping round to a small sum
            // that would pass.
            EXPECT_LE(uint64_t(fr.rect.x) + fr.rect.w, uint64_t(image.info.width));
            EXPECT_LE(uint64_t(fr.rect.y) + fr.rect.h, uint64_t(image.info.height));
            ASSERT_EQ(fr.slices.size(), 1u);
            if (f.typeId == kFogCloudFigureType) {
                // Re-entering at the left puts its right edge at the border.
                EXPECT_EQ(fr.anchorX, int32_t(fr.rect.x));
                EXPECT_EQ(fr.anchorY, int32_t(fr.rect.y));
            } else {
                // The anchor lies strictly between the frame's side edges and above its bottom
                // edge. It may lie above the frame's top, as there is no lower bound on anchorY.
                EXPECT_GT(fr.anchorX, int32_t(fr.rect.x));
                EXPECT_LT(fr.anchorX, int32_t(fr.rect.x + fr.rect.w));
                EXPECT_LT(fr.anchorY, int32_t(fr.rect.y + fr.rect.h));
            }
        }
    }
    // The loop passes trivially when Scenery() returns nothing, so this minimum proves that sets
    // were read. Clouds and fog clouds do not count towards it.
    EXPECT_GE(effects, 20u);
}

TEST(EffectKitTest, ABrokenRowIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        int line;
        const char* why;
    };
    const Case cases[] = {
        {"18 0 a splash 4 32\n# c\n18 0 b dust 4 32\n", 3, "given twice"},
        {"18 0 a splash 4 32\n18 0 a dust 4 32\n", 2, "given twice"},
        {"18 0 a sparkle 4 32\n", 1, "unknown style"},
        {"19 0 a splash 4 32\n", 1, "not an effect"},
        {"18 0 a splash 0 32\n", 1, "out of range"},
        {"18 0 a splash 4 32 code=300\n", 1, "out of range"},
        {"18 0 a splash 4 32 color=12345\n", 1, "bad value"},
        {"18 0 a splash 4\n", 1, "expected TYPE"},
        {"18 0 a splash 4 32\n\n18 2 b dust 4 32\n", 3, "without gaps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<EffectSetSource> sets;
        // Starting from 0 in each case means a refusal that leaves the line unset cannot match an
        // expected number.
        int line = 0;
        std::string why;
        EXPECT_FALSE(ReadEffectTable(c.text, sets, line, why));
        EXPECT_EQ(line, c.line);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

}  // namespace
