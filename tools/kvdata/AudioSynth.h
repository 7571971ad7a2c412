#pragma once
// The sound generator: every sound of the data set is rendered from a recipe of
// data/audio/*.txt, a few lines of numbers, into a 16-bit mono 22,050 Hz RIFF WAV whose peak
// lies at -3 dBFS. Noise comes from the game's own generator, seeded by the recipe.
//
// A recipe's lines (blank lines and '#' comments ignored; times in ms, levels 0..1):
//   file NAME                      output file of the game folder
//   seed N                         seed of the noise
//   length MS                      length of the sound
//   loop                           a loop: it fades in and out so that the seam does not click
//   fade IN OUT                    fades at the start and end (ms)
//   lowpass HZ | bandpass HZ Q     filters over the whole mix, in order
//   swell PERIOD DEPTH             a slow rise and fall of the whole mix
//   white|brown START DUR LEVEL    noise; band START DUR LEVEL HZ Q: band-passed white noise
//   tone START DUR LEVEL F0 F1 ATTACK   a sine gliding F0 -> F1, decaying after its attack
//   chirp START DUR LEVEL F0 F1 RATE DEPTH   a frequency-modulated cry gliding F0 -> F1
//   pluck START DUR LEVEL HZ DAMP  a plucked string (noise burst through a damped delay line)
//   drone START DUR LEVEL HZ       a held tone of three slowly beating partials
//   drum START DUR LEVEL HZ        a frame drum (a falling membrane tone and a slap of noise)
//   bell START DUR LEVEL HZ        inharmonic bell partials
//   plucks START STEP ROOT LEVEL DAMP TIMES : DEGREES...   a melody in D dorian (degree 0 the
//                                  root, 7 an octave up, '.' a rest), one note per step, played
//                                  TIMES times over
//   drums START STEP HZ LEVEL TIMES : ACCENTS...   a drum pattern (accent 0 silent)
#include <cstdint>
#include <string>
#include <vector>

#include "SourceError.h"

constexpr int32_t kAudioRate = 22050;
// -3 dBFS of full scale.
constexpr int32_t kAudioPeak = 23197;

struct AudioRecipe {
    std::string source;  // the recipe's file, for messages
    std::string file;
    uint32_t seed = 1;
    int32_t lengthMs = 0;
    bool loop = false;
    // The voice and mix lines in the order written: the word, its numbers, the list after ':'.
    struct Line {
        std::string word;
        std::vector<double> args;  // before ':'
        std::vector<double> list;  // after ':'
        int number = 0;
    };
    std::vector<Line> lines;
};

// The words of each line of a source text that has any ('#' starts a comment), with its number.
struct WordLine {
    int number = 0;
    std::vector<std::string> words;
};
std::vector<WordLine> SplitWordLines(const std::string& text);

// Reads a recipe; false with the line at fault.
bool ParseAudioRecipe(const std::string& source, const std::string& text, AudioRecipe& out,
                      SourceError& error);
// Renders a recipe into a WAV image; false with the line at fault.
bool RenderAudio(const AudioRecipe& recipe, std::vector<uint8_t>& wav, SourceError& error);
// The length in ms of a WAV image the generator wrote (0 when it is not one).
uint32_t AudioLengthMs(const std::vector<uint8_t>& wav);
