// The ships' and animals' figure files as the data build writes them: listed with the
// townsfolk, one ship file per type and variant with its parameter block and the four typed
// trailing records, every other kind with the parameters and phases it reads, and every frame
// inside its texture.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "CreatureFigureArt.h"
#include "FigureStage.h"
#include "IsoKit.h"
#include "platform/ImageCodec.h"
#include "townview/creatures/LcrWriter.h"

namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

// One parsed figure file. The typed records come after the common body and are kept in file order,
// each as its code and its frame set, so a test can check the order as well as the contents.
struct Figure {
    LcrFile file;
    std::vector<std::pair<uint32_t, LetFrameSet>> typed;  // the ships' trailing records
};

// The stage runs once, on the first call, and every later caller gets the same copy of its
// outputs. A failing stage is therefore reported in whichever test asks first.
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

// The list and the figure files are looked up under this prefix, while a texture is looked up by
// the full name its figure file holds.
std::string Path(const std::string& file) { return std::string(kIsoCreaturePath) + file; }

// The listed files of the creature kinds (type 8 and up), parsed with typed trailing records.
const std::map<std::string, Figure>& Creatures() {
    static const std::map<std::string, Figure> figures = [] {
        std::map<std::string, Figure> out;
        const auto list = Kit().find(Path(kIsoTileList));
        // Without the list the map stays empty, and both tests that walk it then fail on their
        // closing checks: no ships in one, an empty kind in the other.
        if (list == Kit().end())
            return out;
        std::string name;
        // The list is a run of names, each ended by a zero byte: "a", 0, "b", 0 gives two files. A
        // name is looked up only when its zero byte arrives.
        for (uint8_t b : list->second) {
            if (b != 0) {
                name.push_back(char(b));
                continue;
            }
            const auto file = Kit().find(Path(name));
            EXPECT_NE(file, Kit().end()) << name;
            Figure f;
            LetCursor c(file->second.data(), file->second.size());
            // The body must be parsed first: it yields the type that decides whether to read on,
            // and leaves the cursor where the trailing records start.
            EXPECT_TRUE(ParseLcrBody(c, f.file)) << name;
            // The harbour's and the countryside's kinds; the effects and clouds have a kit test
            // of their own.
            static const std::set<uint32_t> kKinds = {13, 15, 16, 17, 24, 26, 27};
            if (kKinds.count(f.file.typeId)) {
                const uint32_t r = c.ReadU32();
                // Testing the cursor on each round ends the loop soon after the data runs out,
                // however large a damaged count may be.
                for (uint32_t i = 0; i < r && !c.Failed(); ++i) {
                    std::pair<uint32_t, LetFrameSet> record;
                    record.first = c.ReadU32();
                    EXPECT_TRUE(ReadLetFrameSet(c, record.second)) << name;
                    f.typed.push_back(record);
                }
                EXPECT_FALSE(c.Failed()) << name;
                EXPECT_TRUE(out.emplace(name, f).second) << name;
            }
            name.clear();
        }
        return out;
    }();
    return figures;
}

// Failures are recorded without stopping, because gtest's fatal assertions cannot be used in a
// function that returns a value.
kvplat::DecodedImage Texture(const std::string& name) {
    kvplat::DecodedImage image;
    const auto file = Kit().find(name);
    std::string why;
    if (file != Kit().end()) {
        EXPECT_TRUE(kvplat::DecodeImage(kvplat::ImageTypeFromName(name.c_str()), file->second.data(),
                                        file->second.size(), image, why))
            << name << ": " << why;
    } else {
        ADD_FAILURE() << name << " missing";
    }
    return image;
}

bool Inside(const LetRect& r, const kvplat::DecodedImage& image) {
    // An empty rectangle fails. The sums are made in 64 bits so that they cannot wrap: 4294967295
    // + 2 would be 1 in 32 bits. Touching the edge is allowed: x 56 with w 8 fits a width of 64, x
    // 57 does not.
    return r.w > 0 && r.h > 0 && uint64_t(r.x) + r.w <= uint64_t(image.info.width) &&
           uint64_t(r.y) + r.h <= uint64_t(image.info.height);
}

TEST(CreatureKitTest, ShipFilesCoverEveryTypeAndVariantWithTheirMarkerAndIcons) {
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const auto& [name, f] : Creatures()) {
        if (f.file.typeId != 13)
            continue;
        SCOPED_TRACE(name);
        ASSERT_EQ(f.file.params.size(), 3u);
        EXPECT_LT(f.file.params[0], 4u);
        EXPECT_LT(f.file.params[1], 5u);
        EXPECT_GT(f.file.params[2], 0u) << "the label and marker stand above the water line";
        EXPECT_TRUE(seen.insert({f.file.params[0], f.file.params[1]}).second);
        // The count is asserted, not just expected, because the loop below indexes all four
        // records. Their codes must be 0 to 3 in that order, with one frame each.
        ASSERT_EQ(f.typed.size(), 4u);
        const kvplat::DecodedImage texture = Texture(f.file.texture);
        for (uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(f.typed[k].first, k);
            ASSERT_EQ(f.typed[k].second.frames.size(), 1u);
            EXPECT_TRUE(Inside(f.typed[k].second.frames[0], texture));
        }
        ASSERT_EQ(f.typed[0].second.params.size(), 2u) << "bob amplitude and step time";
        EXPECT_GT(f.typed[0].second.params[0], 0u);
        EXPECT_GT(f.typed[0].second.params[1], 0u);
    }
    // With the first parameter below 4, the second below 5 and no pair repeated, 20 pairs can only
    // be the full 4 by 5 grid.
    EXPECT_EQ(seen.size(), 20u);
}

TEST(CreatureKitTest, EveryKindCarriesTheParametersAndPhasesItReads) {
    // Type: parameter count (0 for the boat, whose block is skipped), the phase codes it plays.
    const std::map<uint32_t, std::pair<size_t, std::set<uint32_t>>> kinds = {
        {15, {5, {0, 1}}}, {17, {2, {2, 3, 11}}}, {16, {2, {2, 3, 11, 14}}},
        {26, {2, {2}}},    {27, {2, {2}}},        {24, {0, {2, 9, 10, 12, 13, 15, 18}}}};
    std::map<uint32_t, std::set<uint16_t>> sets;
    for (const auto& [name, f] : Creatures()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(f.file.directions.size(), 8u);
        // Set numbers must be unique within a type; the gap check at the end relies on this.
        EXPECT_TRUE(sets[f.file.typeId].insert(f.file.setIndex).second);
        const kvplat::DecodedImage texture = Texture(f.file.texture);
        for (const auto& frames : f.file.directions)
            for (const LcrFrame& fr : frames) {
                EXPECT_TRUE(Inside(fr.rect, texture));
                ASSERT_EQ(fr.slices.size(), 1u);
                // The anchor is in texture coordinates, not relative to the frame: a frame at x 64
                // with width 32 takes anchors 64 to 95.
                EXPECT_GE(fr.anchorX, int32_t(fr.rect.x));
                EXPECT_LT(fr.anchorX, int32_t(fr.rect.x + fr.rect.w));
            }
        // Ships share only the checks above; their parameters are covered by the ship test.
        if (f.file.typeId == 13)
            continue;
        const auto kind = kinds.find(f.file.typeId);
        ASSERT_NE(kind, kinds.end()) << "type " << f.file.typeId;
        EXPECT_EQ(f.file.params.size(), kind->second.first);
        std::set<uint32_t> codes;
        for (const LcrPhase& p : f.file.phases)
            codes.insert(p.code);
        // Comparing sets ignores order and repeats, but a missing or an additional code fails:
        // type 17 must have exactly 2, 3 and 11.
        EXPECT_EQ(codes, kind->second.second);
        EXPECT_GT(f.file.speed, 0u);
        if (f.file.typeId == 15) {
            // The glide frames lie below a direction's frame count, so birds glide at times.
            EXPECT_LT(f.file.params[2], f.file.directions[0].size());
            EXPECT_GT(f.file.params[1], 0u);
        } else if (!f.file.params.empty()) {
            EXPECT_LT(f.file.params[0], 256u) << "the turn counter is a byte";
            // Being strictly below the first parameter, this also rules out a first parameter of
            // 0.
            EXPECT_LT(f.file.params[1], f.file.params[0]);
        }
    }
    for (const auto& [type, kind] : kinds) {
        // Indexing creates an empty set for a kind with no files, so it is caught here, before the
        // next line reads the last element.
        ASSERT_FALSE(sets[type].empty()) << "type " << type;
        // For distinct numbers, the largest plus one equals the count only when they run from 0
        // without a hole: {0, 1, 2} gives 3 and 3, {0, 2} gives 3 and 2.
        EXPECT_EQ(*sets[type].rbegin() + 1u, sets[type].size()) << "type " << type << ": a gap";
    }
}

TEST(CreatureKitTest, ABrokenRowIsRefusedWithItsLine) {
    const struct {
        const char* text;
        int line;
    } cases[] = {{"dog 0 rex 90\nwolf 0 x 10\n", 2},
                 {"ship 0 s 0 shiptype=4\n", 1},
                 {"# c\nbird 0 b 300 params=1,x\n", 2},
                 {"fish zero f 60\n", 1}};
    for (const auto& c : cases) {
        std::vector<CreatureSource> rows;
        int line = 0;
        std::string why;
        EXPECT_FALSE(ReadCreatureTable(c.text, rows, line, why)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
