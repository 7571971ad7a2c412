/*
 * Turns a text recipe into a mono 16-bit WAV held in memory. Parsing checks each line's word and
 * number count against one table, and rendering relies on that check when it reads arguments by
 * index. Voices are first summed into a mix of doubles, then filters and swells run over the whole
 * mix, then the fades, and last the peak is scaled to a fixed height. All noise comes from one
 * generator seeded by the recipe, so the order of the voices is part of the sound.
 */
#include "AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "common/Random.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A rest in a melody.
constexpr double kRest = -1e9;
// The longest sound a recipe may ask for, and the most voices a sequence line may start.
constexpr int32_t kMaxLengthMs = 120000;
constexpr int32_t kMaxSequenceSteps = 4096;

// Semitones of D dorian above its root.
constexpr int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};

// Describes what may follow a recipe word. `timed` also decides the branch taken in Voice; plucks
// and drums are not timed because their second number is a step, not a duration.
struct Shape {
    const char* word;
    size_t args;  // numbers before ':'
    bool list;    // a ':' list follows
    bool timed;   // args start with START DUR
};
// Voice and RenderAudio index the arguments without looking at their number, so each count here
// must cover the highest index used there: chirp reads a[6] and therefore takes 7.
constexpr Shape kShapes[] = {
    {"fade", 2, false, false},  {"lowpass", 1, false, false}, {"bandpass", 2, false, false},
    {"swell", 2, false, false}, {"white", 3, false, true},    {"brown", 3, false, true},
    {"band", 5, false, true},   {"tone", 6, false, true},     {"chirp", 7, false, true},
    {"pluck", 5, false, true},  {"drone", 4, false, true},    {"drum", 4, false, true},
    {"bell", 4, false, true},   {"plucks", 6, true, false},   {"drums", 5, true, false},
};

// Gives nullptr for an unknown word. Rendering dereferences the result unchecked, which holds only
// for lines that ParseAudioRecipe has accepted.
const Shape* FindShape(const std::string& word) {
    for (const Shape& s : kShapes)
        if (word == s.word)
            return &s;
    return nullptr;
}

// The whole token must be consumed, so 12x fails, and a value too large for a double becomes
// infinite and is refused. A lone dot yields kRest, which callers must rule out wherever a rest
// makes no sense.
bool ParseNumber(const std::string& token, double& v) {
    if (token == ".") {
        v = kRest;
        return true;
    }
    char* end = nullptr;
    v = std::strtod(token.c_str(), &end);
    return !token.empty() && end == token.c_str() + token.size() && std::isfinite(v);
}

// The mix being rendered, and the noise source of the recipe.
class Mix {
public:
    Mix(size_t frames, uint32_t seed) : m_out(frames, 0.0), m_random(seed) {}
    std::vector<double>& Out() { return m_out; }
    // Maps 0 to -1 and 32767 to 1. Each call advances the one generator, so adding, moving or
    // lengthening a noisy voice changes the noise of the voices after it.
    double White() { return m_random.Next() / 16383.5 - 1.0; }
    // Adds a voice's value at a frame; frames past the end are dropped.
    void Add(size_t frame, double v) {
        if (frame < m_out.size())
            m_out[frame] += v;
    }

private:
    std::vector<double> m_out;
    CRandom m_random;
};

// Fractions of a frame are cut off, and zero or negative times give no frames.
size_t Frames(double ms) { return ms <= 0 ? 0 : static_cast<size_t>(ms * kAudioRate / 1000.0); }

// Short linear edges on every voice so that none starts or stops with a click.
double Edge(size_t i, size_t n) {
    // The ramp is at most half the voice, so the two edges never overlap. With n = 4 and a ramp of
    // 2 the factors are 0, 0.5, 1, 0.5; a single frame has no ramp and keeps its full value.
    const size_t ramp = std::min<size_t>(Frames(3), n / 2);
    if (ramp == 0)
        return 1.0;
    if (i < ramp)
        return double(i) / double(ramp);
    if (i + ramp >= n)
        return double(n - i) / double(ramp);
    return 1.0;
}

// An RBJ band-pass (constant peak gain) over a signal.
struct BandPass {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double hz, double q) {
        // The clamp holds w between zero and pi, where the sine is positive, and the floor on q
        // prevents a division by zero. Noise depends on this, as it builds a filter from 0 and 0
        // even for white and brown noise.
        const double w = 2 * kPi * std::clamp(hz, 20.0, kAudioRate / 2.2) / kAudioRate;
        const double alpha = std::sin(w) / (2 * std::max(q, 0.1));
        const double a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    // The histories must shift after y is computed, older value first. The coefficients are
    // already divided by a0, and the middle input coefficient of this filter is zero, so x1 only
    // feeds x2.
    double Step(double x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A one-pole smoother: each step moves y the fraction k of the way to the input. The clamp keeps k
// between 0 and 1, so y cannot overshoot.
struct LowPass {
    double k = 0, y = 0;
    explicit LowPass(double hz)
        : k(1 - std::exp(-2 * kPi * std::clamp(hz, 10.0, kAudioRate / 2.0) / kAudioRate)) {}
    double Step(double x) { return y += k * (x - y); }
};

void Noise(Mix& mix, const std::string& kind, size_t at, size_t n, double level, double hz, double q) {
    double brown = 0;
    BandPass band(hz, q);
    for (size_t i = 0; i < n; ++i) {
        double v = mix.White();
        if (kind == "brown") {
            // A leaky sum of white noise: the energy lies in the lowest octaves.
            brown = brown * 0.998 + v * 0.04;
            v = brown;
        } else if (kind == "band") {
            v = band.Step(v) * 3;
        }
        mix.Add(at + i, v * level * Edge(i, n));
    }
}

// The phase is summed frame by frame, so the linear glide from f0 to f1 has no jumps. After the
// attack the level falls exponentially, to about e^-4 or 0.018 for a short attack; an attack
// longer than the voice never reaches the decay and Edge closes it.
void Tone(Mix& mix, size_t at, size_t n, double level, double f0, double f1, double attackMs) {
    const size_t attack = std::max<size_t>(1, Frames(attackMs));
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        const double env =
            i < attack ? double(i) / double(attack) : std::exp(-4.0 * (i - attack) / double(n));
        phase += 2 * kPi * (f0 + (f1 - f0) * t) / kAudioRate;
        mix.Add(at + i, std::sin(phase) * env * level * Edge(i, n));
    }
}

void Chirp(Mix& mix, size_t at, size_t n, double level, double f0, double f1, double rate, double depth) {
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        const double secs = double(i) / kAudioRate;
        // The glide is even in pitch rather than in hertz: from 1000 to 4000 it passes 2000
        // halfway. `rate` and `depth` add a vibrato, with depth in hertz.
        const double f = f0 * std::pow(f1 / f0, t) + depth * std::sin(2 * kPi * rate * secs);
        phase += 2 * kPi * f / kAudioRate;
        // Squared below, this arch starts at zero and ends close to it, which is why this voice
        // does without Edge.
        const double env = std::sin(kPi * t);
        mix.Add(at + i, std::sin(phase) * env * env * level);
    }
}

// Karplus-Strong string: a delay line one period long starts as noise, and each pass averages
// neighbouring values, so the high overtones die first. The period is a whole number of frames,
// which makes the pitch approximate, more so for high notes.
void Pluck(Mix& mix, size_t at, size_t n, double level, double hz, double damp) {
    const size_t period = std::max<size_t>(2, static_cast<size_t>(kAudioRate / std::max(hz, 20.0)));
    std::vector<double> line(period);
    for (double& v : line)
        v = mix.White();
    // A factor below 1 makes the string die away whatever damping the recipe gives.
    const double keep = std::clamp(damp, 0.5, 0.9999);
    size_t pos = 0;
    for (size_t i = 0; i < n; ++i) {
        const double v = line[pos];
        const size_t next = pos + 1 == period ? 0 : pos + 1;
        line[pos] = keep * 0.5 * (line[pos] + line[next]);
        pos = next;
        mix.Add(at + i, v * level * Edge(i, n));
    }
}

void Drone(Mix& mix, size_t at, size_t n, double level, double hz) {
    // Each row is a frequency ratio and an amplitude. The upper two lie slightly off the
    // harmonics, so the waveform drifts slowly; the amplitudes sum to 1.6, which the factor 0.6
    // below brings to 0.96.
    const double partials[3][2] = {{1.0, 1.0}, {2.003, 0.4}, {2.997, 0.2}};
    // Below five frames this is 0; then neither envelope branch is taken and nothing is divided by
    // it.
    const size_t swellIn = n / 5;
    for (size_t i = 0; i < n; ++i) {
        const double secs = double(i) / kAudioRate;
        double v = 0;
        for (const auto& p : partials)
            v += p[1] * std::sin(2 * kPi * hz * p[0] * secs);
        double env = 1.0;
        if (i < swellIn)
            env = double(i) / double(swellIn);
        else if (i + swellIn > n)
            env = double(n - i) / double(swellIn);
        mix.Add(at + i, v * env * level * 0.6);
    }
}

void Drum(Mix& mix, size_t at, size_t n, double level, double hz) {
    double phase = 0;
    LowPass slapTone(1800);
    for (size_t i = 0; i < n; ++i) {
        // The pitch starts at 2.5 times hz, so a 100 Hz drum begins at 250 Hz.
        const double secs = double(i) / kAudioRate;
        // The membrane's pitch falls to the head's tone within a few ms of the stroke.
        const double f = hz * (1 + 1.5 * std::exp(-secs * 40));
        phase += 2 * kPi * f / kAudioRate;
        const double body = std::sin(phase) * std::exp(-secs * 9);
        // The noise fades far faster than the body: after 50 ms its factor is about 0.05, the
        // body's about 0.64.
        const double slap = slapTone.Step(mix.White()) * std::exp(-secs * 60);
        mix.Add(at + i, (body + slap) * level * Edge(i, n));
    }
}

void Bell(Mix& mix, size_t at, size_t n, double level, double hz) {
    // Partials of a struck bell: not harmonic, the higher ones die sooner.
    const double partials[5][3] = {
        {0.5, 0.6, 1.5}, {1.0, 1.0, 2.0}, {1.19, 0.5, 3.0}, {2.76, 0.4, 4.5}, {5.4, 0.2, 7.0}};
    for (size_t i = 0; i < n; ++i) {
        const double secs = double(i) / kAudioRate;
        double v = 0;
        for (const auto& p : partials)
            v += p[1] * std::sin(2 * kPi * hz * p[0] * secs) * std::exp(-secs * p[2]);
        mix.Add(at + i, v * level * 0.4 * Edge(i, n));
    }
}

double DorianHz(double root, int degree) {
    // Rounds down for negative degrees too, so that step stays within 0..6. Degree -1 gives octave
    // -1 and step 6, which is -12 + 10 = -2 semitones; degree 9 gives octave 1 and step 2, which
    // is 15.
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int step = degree - octave * 7;
    return root * std::pow(2.0, (12.0 * octave + kDorian[step]) / 12.0);
}

// Checks the ranges the parser leaves open and adds one recipe line to the mix. The line must come
// from ParseAudioRecipe, since neither the word nor the argument count is tested again.
bool Voice(Mix& mix, const AudioRecipe::Line& line, std::string& why) {
    const std::vector<double>& a = line.args;
    const std::string& w = line.word;
    const Shape* shape = FindShape(w);
    if (shape->timed) {
        if (a[0] < 0 || a[1] <= 0 || a[2] < 0 || a[2] > 1)
            return (why = "start, duration or level out of range"), false;
        // A voice ends with the sound at the latest.
        const size_t at = Frames(std::min(a[0], double(kMaxLengthMs)));
        // In a mix of 1000 frames, a voice at 800 that wants 500 gets 200; one starting past the
        // end gets 0. Envelopes run over the shortened length, so a cut voice still ends softly.
        // Limiting the milliseconds first keeps the conversion to size_t in range.
        const size_t n = std::min(Frames(std::min(a[1], double(kMaxLengthMs))),
                                  mix.Out().size() - std::min(at, mix.Out().size()));
        if (n == 0)
            return true;
        if (w == "white" || w == "brown")
            Noise(mix, w, at, n, a[2], 0, 0);
        else if (w == "band")
            Noise(mix, w, at, n, a[2], a[3], a[4]);
        else if (w == "tone")
            Tone(mix, at, n, a[2], a[3], a[4], a[5]);
        else if (w == "chirp")
            Chirp(mix, at, n, a[2], a[3], a[4], a[5], a[6]);
        else if (w == "pluck")
            Pluck(mix, at, n, a[2], a[3], a[4]);
        else if (w == "drone")
            Drone(mix, at, n, a[2], a[3]);
        else if (w == "drum")
            Drum(mix, at, n, a[2], a[3]);
        else if (w == "bell")
            Bell(mix, at, n, a[2], a[3]);
        return true;
    }
    const double start = a[0], step = a[1];
    const double times = w == "plucks" ? a[5] : a[4];
    // Repeats times entries is bounded, which also keeps `times` within int; a fractional count is
    // cut, 2.5 playing twice. An empty list after the colon passes the parser and is refused here.
    if (start < 0 || step <= 0 || times < 1 || line.list.empty() ||
        times * double(line.list.size()) > kMaxSequenceSteps)
        return (why = "start, step or repeat count out of range"), false;
    if (start > kMaxLengthMs || step > kMaxLengthMs)
        return (why = "start or step longer than any sound"), false;
    const size_t stepFrames = Frames(step);
    size_t at = Frames(start);
    for (int rep = 0; rep < int(times); ++rep) {
        for (double v : line.list) {
            // A pluck rings for four steps and a drum for two, so notes overlap the following
            // ones; what runs past the mix is dropped by Add. For drums the entry scales the
            // level, and 0 is a rest.
            if (w == "plucks" && v != kRest)
                Pluck(mix, at, stepFrames * 4, a[3], DorianHz(a[2], int(std::lround(v))), a[4]);
            else if (w == "drums" && v > 0)
                Drum(mix, at, stepFrames * 2, a[3] * std::min(v, 1.0), a[2]);
            // Rests advance the time as well.
            at += stepFrames;
        }
    }
    return true;
}

// Lowest byte first, whatever the host's byte order: 0x1234 in two bytes becomes 34 12.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The caller must make sure that four bytes exist at `at`.
uint32_t GetLe32(const std::vector<uint8_t>& in, size_t at) {
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 |
           uint32_t(in[at + 3]) << 24;
}

// Writes a 44-byte header and then the samples. The first size counts everything after its own
// eight bytes: 100 samples make 200 data bytes and a size of 236. AudioLengthMs reads its fields
// at fixed offsets, so the layout here and there must change together.
std::vector<uint8_t> Wav(const std::vector<int16_t>& pcm) {
    const uint32_t dataBytes = uint32_t(pcm.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF"))
        out.push_back(uint8_t(c));
    PutLe(out, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(uint8_t(c));
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, kAudioRate, 4);
    PutLe(out, kAudioRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    for (char c : std::string("data"))
        out.push_back(uint8_t(c));
    PutLe(out, dataBytes, 4);
    for (int16_t s : pcm)
        PutLe(out, uint16_t(s), 2);
    return out;
}

}  // namespace

// Line numbers count blank and comment lines too, so errors point at the real line. A returned
// line has at least one word, which lets ParseAudioRecipe take words[0] unchecked.
std::vector<WordLine> SplitWordLines(const std::string& text) {
    std::vector<WordLine> lines;
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const size_t hash = raw.find('#');
        if (hash != std::string::npos)
            raw.erase(hash);
        std::istringstream words(raw);
        WordLine line{number, {}};
        for (std::string w; words >> w;)
            line.words.push_back(w);
        if (!line.words.empty())
            lines.push_back(std::move(line));
    }
    return lines;
}

bool ParseAudioRecipe(const std::string& source, const std::string& text, AudioRecipe& out,
                      SourceError& error) {
    out = {};
    out.source = source;
    bool haveLength = false;
    for (const WordLine& wl : SplitWordLines(text)) {
        const int number = wl.number;
        const std::string& word = wl.words[0];
        const std::vector<std::string> tokens(wl.words.begin() + 1, wl.words.end());
        if (word == "file") {
            if (tokens.size() != 1)
                return error.Set(source, number, "'file' takes one name");
            out.file = tokens[0];
            continue;
        }
        if (word == "loop") {
            if (!tokens.empty())
                return error.Set(source, number, "'loop' takes nothing");
            out.loop = true;
            continue;
        }
        if (word == "seed" || word == "length") {
            double v = 0;
            // The limits come before the casts below, as a double outside the target type's range
            // cannot be converted. A dot parses as kRest and fails as a negative number.
            if (tokens.size() != 1 || !ParseNumber(tokens[0], v) || v < 0 || v != std::floor(v) ||
                (word == "length" && (v < 1 || v > kMaxLengthMs)) || v > 4294967295.0)
                return error.Set(source, number, "'" + word + "' takes one whole number in range");
            if (word == "seed")
                out.seed = uint32_t(v);
            else
                out.lengthMs = int32_t(v);
            haveLength |= word == "length";
            continue;
        }
        const Shape* shape = FindShape(word);
        if (shape == nullptr)
            return error.Set(source, number, "unknown word '" + word + "'");
        AudioRecipe::Line line;
        line.word = word;
        line.number = number;
        bool afterColon = false;
        for (const std::string& t : tokens) {
            // The colon must stand as a word of its own. A second one, or one after a word without
            // a list, falls through to ParseNumber and is refused.
            if (t == ":" && shape->list && !afterColon) {
                afterColon = true;
                continue;
            }
            double v = 0;
            // A rest is accepted only in the list of plucks; drums write 0 instead.
            if (!ParseNumber(t, v) || (v == kRest && (!afterColon || word != "plucks")))
                return error.Set(source, number, "'" + t + "' is not a number");
            (afterColon ? line.list : line.args).push_back(v);
        }
        if (line.args.size() != shape->args || afterColon != shape->list)
            return error.Set(source, number,
                             "'" + word + "' takes " + std::to_string(shape->args) + " numbers" +
                                 (shape->list ? " then ':' and a list" : ""));
        out.lines.push_back(std::move(line));
    }
    if (out.file.empty())
        return error.Set(source, 0, "the recipe names no file");
    if (!haveLength)
        return error.Set(source, 0, "the recipe gives no length");
    return true;
}

bool RenderAudio(const AudioRecipe& recipe, std::vector<uint8_t>& wav, SourceError& error) {
    Mix mix(Frames(recipe.lengthMs), recipe.seed);
    std::string why;
    // Voices first, then what shapes the whole mix, in the order written.
    for (const AudioRecipe::Line& line : recipe.lines)
        if (FindShape(line.word)->timed || line.word == "plucks" || line.word == "drums")
            if (!Voice(mix, line, why))
                return error.Set(recipe.source, line.number, why);
    std::vector<double>& out = mix.Out();
    // A loop gets longer default fades than a single sound. A fade line replaces both values, the
    // last one winning, and they are applied after this loop, so its place among the filters does
    // not matter.
    double fadeIn = recipe.loop ? 20 : 2, fadeOut = recipe.loop ? 300 : 5;
    for (const AudioRecipe::Line& line : recipe.lines) {
        const std::vector<double>& a = line.args;
        if (line.word == "lowpass") {
            // The filter starts from silence for each line and runs in place, so two lowpass lines
            // work one after the other.
            LowPass f(a[0]);
            for (double& v : out)
                v = f.Step(v);
        } else if (line.word == "bandpass") {
            BandPass f(a[0], a[1]);
            for (double& v : out)
                v = f.Step(v);
        } else if (line.word == "swell") {
            if (a[0] <= 0 || a[1] < 0 || a[1] > 1)
                return error.Set(recipe.source, line.number, "swell period or depth out of range");
            // The gain swings between 1 - depth and 1. With depth 0.6 it starts at 0.4, reaches 1
            // after half a period and is back at 0.4 after a whole one.
            for (size_t i = 0; i < out.size(); ++i)
                out[i] *= 1 - a[1] * 0.5 * (1 + std::cos(2 * kPi * (double(i) / kAudioRate) * 1000.0 / a[0]));
        } else if (line.word == "fade") {
            if (a[0] < 0 || a[1] < 0)
                return error.Set(recipe.source, line.number, "fades are not negative");
            fadeIn = a[0];
            fadeOut = a[1];
        }
    }
    // Cut to the sound's length, so that the loops below stay inside it; in a short sound both
    // fades may cover the same frames. The first and the last frame become 0.
    const size_t in = std::min(Frames(fadeIn), out.size()), outN = std::min(Frames(fadeOut), out.size());
    for (size_t i = 0; i < in; ++i)
        out[i] *= double(i) / double(in);
    for (size_t i = 0; i < outN; ++i)
        out[out.size() - 1 - i] *= double(i) / double(outN);
    double peak = 0;
    for (double v : out) {
        if (!std::isfinite(v))
            return error.Set(recipe.source, 0, "the recipe's numbers overflow");
        peak = std::max(peak, std::fabs(v));
    }
    // Without this the gain below would divide by zero or blow up a mix that is next to nothing.
    if (peak <= 1e-9)
        return error.Set(recipe.source, 0, "the recipe is silent");
    std::vector<int16_t> pcm(out.size());
    // Scaling to the peak means that the levels in a recipe set the balance between voices, not
    // the loudness of the finished file.
    const double gain = kAudioPeak / peak;
    for (size_t i = 0; i < out.size(); ++i)
        pcm[i] = int16_t(std::clamp(std::lround(out[i] * gain), -long(kAudioPeak), long(kAudioPeak)));
    wav = Wav(pcm);
    return true;
}

// Expects the data size at offset 40, as Wav writes it. Gives 0 for a short or foreign buffer, a
// zero rate or block size, or a data size larger than what follows the header.
uint32_t AudioLengthMs(const std::vector<uint8_t>& wav) {
    if (wav.size() < 44 || std::string(wav.begin(), wav.begin() + 4) != "RIFF")
        return 0;
    const uint32_t rate = GetLe32(wav, 24), dataBytes = GetLe32(wav, 40);
    const uint32_t blockAlign = uint32_t(wav[32]) | uint32_t(wav[33]) << 8;
    if (rate == 0 || blockAlign == 0 || dataBytes > wav.size() - 44)
        return 0;
    // At rate 22050, 44100 data bytes with block size 2 are 22050 frames, hence 1000 ms. The
    // product is taken in 64 bits because it would pass 32 bits from about 4.29 million frames on.
    return uint32_t(uint64_t(dataBytes / blockAlign) * 1000 / rate);
}
