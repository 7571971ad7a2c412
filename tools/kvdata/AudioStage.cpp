// The sounds: every recipe of data/audio rendered into its WAV file, and "scripts/sound.ini"
// written from the sound registry data/audio/lists.txt (the stream tables, then every sound
// list with its samples).
#include <algorithm>
#include <map>
#include <set>

#include "AudioSynth.h"
#include "CprWriter.h"
#include "DataStages.h"
#include "IniWriter.h"
#include "SoundRegistry.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kRegistryName = "lists.txt";
constexpr const char* kSoundIniOutput = "scripts/sound.ini";

// The file's bytes go through a vector into the string unchanged, line ends included, and `out`
// keeps its old text when reading fails.
bool ReadWhole(const fs::path& p, std::string& out) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(p, bytes))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool AddFile(BuildContext& ctx, const std::string& name, const std::string& text, SourceError& error) {
    std::string why;
    if (!ctx.outputs.Add(name, std::vector<uint8_t>(text.begin(), text.end()), why))
        return error.Set(name, 0, why);
    return true;
}

// The sound.ini text: the registry's keys section by section (in the order each section first
// appears), then the lists and their samples.
bool WriteSoundIni(const SoundRegistry& reg, const std::map<std::string, std::string>& files,
                   const std::string& source, std::string& text, SourceError& error) {
    IniWriter ini;
    ini.Comment("Music, atmospheres and sound lists, written by kvdata from data/audio/lists.txt.");
    // Keys of one section may stand apart in the registry. With keys in sections A, B, A the order
    // is A, B, and both A keys land under a single A heading.
    std::vector<std::string> order;
    for (const SoundIniKey& k : reg.keys)
        if (std::find(order.begin(), order.end(), k.section) == order.end())
            order.push_back(k.section);
    for (const std::string& section : order) {
        if (!ini.Section(section))
            return error.Set(source, 0, ini.Error());
        for (const SoundIniKey& k : reg.keys) {
            if (k.section != section)
                continue;
            std::string value = k.value;
            // A value such as @wind stands for the file that the recipe wind.txt writes; other
            // values pass through as they are. A missing recipe is reported here with the key's
            // line, since StageAudio only marks these names as used.
            if (!value.empty() && value[0] == '@') {
                const auto it = files.find(value.substr(1));
                if (it == files.end())
                    return error.Set(source, k.line, "no recipe " + value.substr(1));
                value = it->second;
            }
            if (!ini.Key(k.key, value))
                return error.Set(source, k.line, ini.Error());
        }
    }
    for (const SoundList& list : reg.lists) {
        // "Files" must be there and not empty; the manager does not read its value.
        std::string ids;
        for (const SoundSample& s : list.samples)
            ids += (ids.empty() ? "" : " ") + std::to_string(s.id);
        // files.at() throws for an unknown name and front() needs a sample, so StageAudio must
        // have checked the samples' recipes first and each list must hold at least one.
        const std::string first = files.at(list.samples.front().recipe);
        if (!ini.Section("SoundList" + std::to_string(list.id)) ||
            !ini.Key("Count", std::to_string(list.samples.size())) || !ini.Key("Files", first) ||
            !ini.Key("IDs", ids))
            return error.Set(source, list.line, ini.Error());
        for (const SoundSample& s : list.samples)
            if (!ini.Section("SAMPLE" + std::to_string(s.id)) || !ini.Key("SampleFile", files.at(s.recipe)) ||
                !ini.Key("Loudness", std::to_string(s.loudness)))
                return error.Set(source, s.line, ini.Error());
    }
    text = ini.Text();
    return true;
}
}  // namespace

bool StageAudio(BuildContext& ctx, SourceError& error) {
    const fs::path dir = ctx.dataDir / "audio";
    const std::string registryShown = "data/audio/" + std::string(kRegistryName);
    std::error_code ec;
    // A data set without sounds (a test's small one) has no sound file.
    if (!fs::is_directory(dir, ec))
        return true;
    std::string text;
    SoundRegistry reg;
    if (!ReadWhole(dir / kRegistryName, text))
        return error.Set(registryShown, 0, "cannot read the sound registry");
    if (!ParseSoundRegistry(registryShown, text, reg, error))
        return false;

    // Every recipe, in name order; each writes its own file.
    std::vector<fs::path> recipes;
    // The registry lies in the same folder with the same extension, so it is left out by name.
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".txt" && e.path().filename() != kRegistryName)
            recipes.push_back(e.path());
    if (ec)
        return error.Set("data/audio", 0, ec.message());
    // Directory order is unspecified; sorting fixes the order in which outputs are added and which
    // broken recipe is reported first.
    std::sort(recipes.begin(), recipes.end());
    std::map<std::string, std::string> files;  // recipe name -> file
    for (const fs::path& p : recipes) {
        const std::string shown = "data/audio/" + p.filename().string();
        AudioRecipe recipe;
        std::vector<uint8_t> wav;
        if (!ReadWhole(p, text))
            return error.Set(shown, 0, "cannot read");
        if (!ParseAudioRecipe(shown, text, recipe, error) || !RenderAudio(recipe, wav, error))
            return false;
        std::string why;
        if (!ctx.outputs.Add(recipe.file, std::move(wav), why))
            return error.Set(shown, 0, why);
        // The key is the name without folder or extension: data/audio/wind.txt is found as wind,
        // the form that samples, @ values and fixed entries use.
        files.emplace(p.stem().string(), recipe.file);
    }

    // `used` gathers the recipes that a sample, a key or a fixed entry names; what is left over in
    // `files` earns a warning, not an error. The samples are checked in this loop because
    // WriteSoundIni later looks them up with at().
    std::set<std::string> used;
    for (const SoundList& list : reg.lists)
        for (const SoundSample& s : list.samples) {
            if (!files.count(s.recipe))
                return error.Set(registryShown, s.line, "no recipe data/audio/" + s.recipe + ".txt");
            used.insert(s.recipe);
        }
    for (const SoundIniKey& k : reg.keys)
        if (!k.value.empty() && k.value[0] == '@')
            used.insert(k.value.substr(1));
    // Fixed entries must have a recipe but put nothing into sound.ini; marking them here keeps
    // them out of the warnings below.
    for (const std::string& recipe : reg.fixed) {
        if (!files.count(recipe))
            return error.Set(registryShown, 0, "no recipe data/audio/" + recipe + ".txt");
        used.insert(recipe);
    }
    for (const auto& [name, file] : files)
        if (!used.count(name))
            ctx.warnings.push_back("data/audio/" + name + ".txt: " + file + " is made but nothing names it");

    std::string ini;
    // The && stops before AddFile when the text could not be completed, so a half-written
    // sound.ini never reaches the outputs.
    return WriteSoundIni(reg, files, registryShown, ini, error) && AddFile(ctx, kSoundIniOutput, ini, error);
}
