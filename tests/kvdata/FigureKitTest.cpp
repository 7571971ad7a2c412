// The townsfolk's figure files as the data build writes them: "files.lst" under the figures'
// folder names one sound figure file per row of the figure table; each file's frames, slices and
// shadows lie inside textures that exist; the feet stand at the frames' bottoms in every
// direction; the crier and the juggler carry their two parameters; and a broken table row is
// refused with its line.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "FigureStage.h"
#include "IsoKit.h"
#include "platform/ImageCodec.h"
#include "townview/creatures/LcrWriter.h"

namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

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

// The listed files, parsed, by name.
const std::map<std::string, LcrFile>& Figures() {
    static const std::map<std::string, LcrFile> figures = [] {
        std::map<std::string, LcrFile> out;
        const auto list = Kit().find(Path(kIsoTileList));
        EXPECT_NE(list, Kit().end());
        if (list == Kit().end())
            return out;
        EXPECT_FALSE(list->second.empty());
        EXPECT_EQ(list->second.back(), 0) << "the list ends with a NUL";
        std::string name;
        for (uint8_t b : list->second) {
            if (b != 0) {
                name.push_back(char(b));
                continue;
            }
            const auto file = Kit().find(Path(name));
            EXPECT_NE(file, Kit().end()) << name;
            LcrFile f;
            if (file != Kit().end()) {
                // --- t7b-figures ---
                // The ships' and animals' files in the same list have their own test.
                LetCursor head(file->second.data(), file->second.size());
                if (ParseLcrBody(head, f) && f.typeId >= kFigureTypeCount) {
                    name.clear();
                    continue;
                }
                // --- end of t7b-figures ---
                EXPECT_TRUE(ParseLcrFile(file->second.data(), file->second.size(), f)) << name;
            }
            // The effects, clouds and fog clouds share the list (EffectKitTest).
            if (f.typeId < kFigureTypeCount) {
                EXPECT_TRUE(out.emplace(name, f).second) << name << " listed twice";
            } else {
                EXPECT_TRUE(f.typeId == 18 || f.typeId == 20 || f.typeId == 28) << name;
            }
            name.clear();
        }
        return out;
    }();
    return figures;
}

kvplat::DecodedImage Texture(const std::string& name) {
    kvplat::DecodedImage image;
    const auto file = Kit().find(name);
    EXPECT_NE(file, Kit().end()) << name;
    std::string why;
    if (file != Kit().end()) {
        EXPECT_TRUE(kvplat::DecodeImage(kvplat::ImageTypeFromName(name.c_str()), file->second.data(),
                                        file->second.size(), image, why))
            << name << ": " << why;
    }
    return image;
}

bool Inside(const LetRect& r, const kvplat::DecodedImage& image) {
    return r.w > 0 && r.h > 0 && uint64_t(r.x) + r.w <= uint64_t(image.info.width) &&
           uint64_t(r.y) + r.h <= uint64_t(image.info.height);
}

TEST(FigureKitTest, EveryTypeHasItsSetsNumberedFromZeroAndNothingElseIsListed) {
    std::map<uint32_t, std::set<uint16_t>> sets;
    for (const auto& [name, f] : Figures()) {
        EXPECT_TRUE(sets[f.typeId].insert(f.setIndex).second) << name;
        EXPECT_TRUE(f.records.empty()) << name << ": no trailing records";
    }
    for (uint32_t type = 0; type < kFigureTypeCount; ++type) {
        ASSERT_FALSE(sets[type].empty()) << "type " << type;
        EXPECT_EQ(*sets[type].rbegin() + 1u, sets[type].size()) << "type " << type << ": a gap";
    }
    EXPECT_EQ(sets.size(), size_t(kFigureTypeCount));
    // Textures and figure files only under the figures' folder.
    for (const auto& [name, bytes] : Kit())
        EXPECT_EQ(name.rfind(kIsoCreaturePath, 0), 0u) << name;
}

TEST(FigureKitTest, FramesSlicesAndShadowsLieInsideTheirTexturesWithTheFeetAtTheBottom) {
    for (const auto& [name, f] : Figures()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(f.directions.size(), 8u);
        EXPECT_EQ(f.colourKey, 0u) << "the textures carry alpha";
        const kvplat::DecodedImage main = Texture(f.texture);
        ASSERT_FALSE(main.info.paletted) << "32-bit";
        ASSERT_FALSE(f.shadowTexture.empty());
        const kvplat::DecodedImage shadow = Texture(f.shadowTexture);
        uint32_t lastFrame = 0;
        for (const LcrPhase& p : f.phases) {
            EXPECT_LE(p.first, p.last);
            lastFrame = std::max(lastFrame, p.last);
        }
        for (const auto& frames : f.directions) {
            ASSERT_EQ(frames.size(), f.directions[0].size()) << "every direction has the same frames";
            EXPECT_EQ(frames.size(), lastFrame + 1u) << "no frame outside a phase";
            for (const LcrFrame& fr : frames) {
                EXPECT_TRUE(Inside(fr.rect, main));
                ASSERT_EQ(fr.slices.size(), 1u);
                EXPECT_TRUE(Inside(fr.slices[0], main));
                EXPECT_TRUE(Inside(fr.shadow, shadow));
                // The anchor lies within the frame's columns and the same rows above its bottom
                // in every frame, so the figure links into the same cell whichever foot is
                // forward.
                EXPECT_GE(fr.anchorX, int32_t(fr.rect.x));
                EXPECT_LT(fr.anchorX, int32_t(fr.rect.x + fr.rect.w));
                EXPECT_EQ(int32_t(fr.rect.y + fr.rect.h) - fr.anchorY, kFigureFeetRows);
                // The shadow lies around the feet.
                EXPECT_LE(fr.shadowX, fr.anchorX);
                EXPECT_GE(fr.shadowX + int32_t(fr.shadow.w), fr.anchorX);
            }
        }
    }
}

TEST(FigureKitTest, PeopleStandAboutTwoThirdsOfADiamondTallAndChildrenSmaller) {
    // Height above the feet of the first frame facing down: grown people 14..22 pixels (the
    // diamond is 21, hats add a little), children clearly smaller; so figures stay legible and
    // in scale with the tiles.
    std::map<uint32_t, uint32_t> tallest, shortest;
    for (const auto& [name, f] : Figures()) {
        const LcrFrame& fr = f.directions[4][0];
        const uint32_t h = uint32_t(fr.anchorY - int32_t(fr.rect.y));
        tallest[f.typeId] = std::max(tallest[f.typeId], h);
        shortest[f.typeId] = shortest.count(f.typeId) ? std::min(shortest[f.typeId], h) : h;
    }
    for (uint32_t type : {kFigurePoor, kFigureWealthy, kFigureRich, kFigureBeggar, kFigureCrier,
                          kFigureJuggler, kFigureOfficial}) {
        EXPECT_GE(shortest[type], 14u) << "type " << type;
        EXPECT_LE(tallest[type], 22u) << "type " << type;
    }
    EXPECT_LE(tallest[kFigureChild] + 3, shortest[kFigurePoor]);
}

TEST(FigureKitTest, TheCrierAndTheJugglerCarryTwoParametersAndTheJugglerTurns) {
    for (const auto& [name, f] : Figures()) {
        if (f.typeId == kFigureCrier || f.typeId == kFigureJuggler) {
            ASSERT_EQ(f.params.size(), 2u) << name;
        } else {
            EXPECT_TRUE(f.params.empty()) << name;
        }
        if (f.typeId == kFigureJuggler) {
            // turnBase frame steps between turns, less a random part below turnRange.
            EXPECT_GT(f.params[1], 0u) << name;
            EXPECT_LT(f.params[1], f.params[0]) << name;
            EXPECT_LT(f.params[0], 256u) << name << ": the counter is a byte";
        }
        EXPECT_GT(f.fps, 0u) << name;
        if (f.typeId != kFigureCrier && f.typeId != kFigureJuggler) {
            EXPECT_GT(f.speed, 0u) << name << ": walkers move";
        }
    }
}

TEST(FigureKitTest, ABrokenTableRowIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"0 0 a 90\n\n0 0 b 90\n", 3, "given twice"},
        {"0 0 a 90\n0 0 a2 90\n", 2, "given twice"},
        {"0 0 a 90\n1 0 a 90\n", 2, "name 'a' given twice"},
        {"0 0 a 90\n0 2 b 90\n", 2, "without gaps"},
        {"8 0 a 90\n", 1, "not a townsfolk type"},
        {"0 0 a\n", 1, "expected TYPE SET NAME SPEED"},
        {"0 0 a 90 robe=12345\n", 1, "colour"},
        {"0 0 a 90 hat=crown\n", 1, "unknown hat"},
        {"0 0 a 90 colour=FFFFFF\n", 1, "unknown key"},
        {"6 0 a 0 params=40,x\n", 1, "params"},
        {"0 0 a 90 fps=0\n", 1, "fps"},
    };
    for (const Case& c : cases) {
        std::vector<FigureSetSource> sets;
        int line = 0;
        std::string why;
        EXPECT_FALSE(ReadFigureTable(c.text, sets, line, why)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": " << why;
    }
    std::vector<FigureSetSource> sets;
    int line = 0;
    std::string why;
    ASSERT_TRUE(ReadFigureTable("# a comment\n6 0 j 0 params=40,16 hat=jester\n", sets, line, why)) << why;
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].params, (std::vector<uint32_t>{40, 16}));
}

}  // namespace
