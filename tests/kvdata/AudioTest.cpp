// The sound generator and the sound registry: recipes render the same bytes every time at
// -3 dBFS, and a wrong recipe or registry fails with the line and the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioSynth.h"
#include "SoundRegistry.h"

namespace {

// Finds the loudest sample behind the 44-byte header. Each pair of bytes is low byte first; the
// cast to int16_t restores the sign, so FF FF counts as -1. The value is widened before abs, so
// -32768 gives 32768 without overflow. A file without samples gives 0.
int32_t Peak(const std::vector<uint8_t>& wav) {
    int32_t peak = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
        peak = std::max(peak, std::abs(int32_t(int16_t(uint16_t(wav[i] | wav[i + 1] << 8)))));
    return peak;
}

// Parses and renders in one step and returns no bytes if either part fails. Rendering runs only
// after a successful parse. The reason goes to fault if the caller passed one; on success fault is
// left as it was.
std::vector<uint8_t> Render(const std::string& text, std::string* fault = nullptr) {
    AudioRecipe recipe;
    SourceError error;
    std::vector<uint8_t> wav;
    if (!ParseAudioRecipe("r.txt", text, recipe, error) || !RenderAudio(recipe, wav, error)) {
        if (fault)
            *fault = error.Text();
        return {};
    }
    return wav;
}

TEST(AudioSynthTest, EveryVoiceRendersTheSameBytesTwiceAtMinus3DbAndTheSeedChangesTheNoise) {
    // One recipe uses the voices together, many of them overlapping, followed by the filters and
    // the swell. The seed is left out here so that each render can put its own seed line in front.
    const std::string voices =
        "file a.wav\nlength 600\n"
        "white 0 50 0.5\nbrown 0 600 0.5\nband 0 600 0.3 1000 2\ntone 0 100 0.4 800 400 5\n"
        "chirp 100 300 0.5 1800 1200 20 50\npluck 0 500 0.5 220 0.99\ndrone 0 600 0.2 110\n"
        "drum 200 300 0.6 90\nbell 300 300 0.4 440\nplucks 0 100 146.83 0.3 0.99 2 : 0 . 4 -2\n"
        "drums 0 150 80 0.5 1 : 1 0 0.5 0\nlowpass 4000\nbandpass 1000 0.5\nswell 300 0.5\n";
    const std::vector<uint8_t> a = Render("seed 5\n" + voices), b = Render("seed 5\n" + voices);
    // The length of 600 ms gives 22050 * 600 / 1000 = 13230 samples of two bytes, or 26460 bytes
    // after the 44-byte header.
    ASSERT_EQ(a.size(), 44u + 2u * 22050u * 600u / 1000u);
    EXPECT_EQ(a, b);
    // The peak has to hit the constant exactly, although the voices overlap and their levels add
    // up to more than 1. The levels in a recipe therefore set the balance between voices, not the
    // final loudness.
    EXPECT_EQ(Peak(a), kAudioPeak);
    EXPECT_EQ(AudioLengthMs(a), 600u);
    EXPECT_NE(Render("seed 6\n" + voices), a);
}

TEST(AudioSynthTest, AWrongRecipeNamesItsLine) {
    // Faults tied to one line carry its number, as in r.txt:3. Faults of the whole recipe, such as
    // silence, a missing length or an overflow, carry only the file name. The value 1e308 is still
    // a finite double, so that recipe gets past the number check and fails as an overflow instead.
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        {"file a.wav\nlength 100\nhum 0 10 1\n", "r.txt:3: unknown word 'hum'"},
        {"file a.wav\nlength 100\ntone 0 10 1 440\n", "r.txt:3: 'tone' takes 6 numbers"},
        {"file a.wav\nlength 100\nplucks 0 100 110 1 0.9 1 0 2\n",
         "r.txt:3: 'plucks' takes 6 numbers then ':'"},
        {"file a.wav\nlength 100\nwhite 0 10 x\n", "r.txt:3: 'x' is not a number"},
        {"file a.wav\nlength 100\nwhite 0 10 2\n", "r.txt:3: start, duration or level out of range"},
        {"file a.wav\nlength 100\nwhite 0 10 0\n", "r.txt: the recipe is silent"},
        {"file a.wav\nwhite 0 10 1\n", "r.txt: the recipe gives no length"},
        {"length 100\nwhite 0 10 1\n", "r.txt: the recipe names no file"},
        {"file a.wav\nlength 999999\n", "r.txt:2: 'length' takes one whole number in range"},
        {"file a.wav\nlength 100\ntone 0 100 1 1e308 1e308 1\n", "r.txt: the recipe's numbers overflow"},
        {"file a.wav\nlength 100\nplucks 1e12 100 110 1 0.9 1 : 0\n", "r.txt:3: start or step longer"},
    };
    for (const auto& c : cases) {
        std::string fault;
        EXPECT_TRUE(Render(c.text, &fault).empty()) << c.text;
        // Only the start of the message is compared, so an expected text may stop early, as "start
        // or step longer" does.
        EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << fault;
    }
}

TEST(SoundRegistryTest, ABadRegistryFailsWithTheLineAndTheReason) {
    // In a seq list the sample at an index must have the id list id + index, so after 3000 the
    // next one is 3001 and not 3002. Sample ids are unique across lists, and a repeated one is
    // reported with the line of its first use. Building list 105 is refused because it is not on a
    // multiple of 10 from 100. The region groups add up to 1 + 1 = 2, which contradicts the stated
    // 3.
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        {"list 1000 seq\nsample 1000 a\nlist 1000 seq\nsample 1001 b\n", "l.txt:3: list 1000 is given twice"},
        {"list 6000 set\nsample 6000 a\nlist 7000 seq\nsample 6000 b\n",
         "l.txt:4: sample 6000 is given twice (first on line 2)"},
        {"list 3000 seq\nsample 3000 a\nsample 3002 b\n",
         "l.txt:3: list 3000 plays list id + index, so its sample 1 must be 3001"},
        {"list 3000 seq\nsample 3001 a\n",
         "l.txt:2: list 3000 plays list id + index, so its sample 0 must be 3000"},
        // Two chart lists whose ranges overlap.
        {"list 3000 seq\nsample 3000 a\nsample 3001 b\nlist 3001 seq\nsample 3001 c\n",
         "l.txt:5: sample 3001 is given twice (first on line 3)"},
        {"list 3000 seq\n", "l.txt:1: list 3000 has no samples"},
        {"sample 3000 a\n", "l.txt:1: a sample belongs to the list above it"},
        {"name ChurchSoundList 9100\n", "l.txt: ChurchSoundList names list 9100, which is not given"},
        {"name GebaeudeSoundListBase 100\nname SoundsProGebaeude 10\nlist 105 seq\nsample 105 a\n",
         "l.txt:3: building list 105 must lie on GebaeudeSoundListBase"},
        {"name GebaeudeSoundListBase 100\nname SoundsProGebaeude 2\nlist 110 seq\nsample 110 a\nsample 111 "
         "b\n"
         "sample 112 c\n",
         "l.txt:3: building list 110"},
        {"ini Region Titel 3\nini Region Region0 1\nini Region Region1 1\nini Region Region2 0\n"
         "ini Region Region3 0\nini Region Region4 0\nini Region Region5 0\nini Region Region6 0\n",
         "l.txt: the region groups hold 2 titles, but Region Titel is 3"},
        {"list 1 sometimes\n", "l.txt:1: 'list' takes an id and 'seq' or 'set'"},
    };
    for (const auto& c : cases) {
        // Each case gets a new registry, so lists from an earlier case cannot cause a false
        // duplicate.
        SoundRegistry reg;
        SourceError error;
        EXPECT_FALSE(ParseSoundRegistry("l.txt", c.text, reg, error)) << c.text;
        EXPECT_EQ(error.Text().rfind(c.fault, 0), 0u) << error.Text();
    }
    // A list of its own ids from its own id; a set list may hold any free ids.
    SoundRegistry reg;
    SourceError error;
    // Sample 7100 is far from its list id 6000, which a set list allows. The number after its name
    // is the optional loudness checked below.
    EXPECT_TRUE(ParseSoundRegistry(
        "l.txt", "list 6000 set\nsample 6000 a\nsample 7100 b 90\nlist 3000 seq\nsample 3000 c\n", reg,
        error))
        << error.Text();
    ASSERT_EQ(reg.lists.size(), 2u);
    EXPECT_EQ(reg.lists[0].samples[1].loudness, 90);
}

}  // namespace
