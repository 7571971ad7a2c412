/*
 * Runs the build's stages over one shared BuildContext, turns the files they add into the layout
 * of the game folder and moves them in. BuildData sets the order: RunStages fills the outputs,
 * LayOut divides them into plain files and two archives and lists them in the manifest,
 * WriteReview saves the pictures if asked, and CommitBuild, the one step given the game folder,
 * replaces what changed. The manifest ties one build to the next, since CommitBuild reads the old
 * one to find files that are no longer made. Layout, ownership and duplicates are decided on
 * folded names, while files keep the spelling they were added with.
 */
#include "DataBuild.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "AnimationStage.h"
#include "AudioSynth.h"
#include "CprWriter.h"
#include "DataStages.h"
#include "FigureStage.h"
#include "Sha256.h"
#include "ShipMenuStage.h"

namespace fs = std::filesystem;

namespace {
// Lowers A to Z only and leaves other bytes alone, so the result does not depend on the locale:
// "Art\Ship.BMP" becomes "art/ship.bmp".
std::string Fold(const std::string& name) {
    std::string f = name;
    for (char& c : f) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return f;
}

bool WriteWhole(const fs::path& p, const std::vector<uint8_t>& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closing before the test matters: the last buffered bytes are written here, and a full disk
    // may show only now.
    out.close();
    return static_cast<bool>(out);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& s, const char* suffix) {
    const std::string x = suffix;
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// Plain files in the packed layout: the layout INIs (the INI cache reads the disk first), the
// settings files of the game folder's top level, and the player's folders.
bool StaysPlain(const std::string& folded) {
    if (folded.find('/') == std::string::npos)
        return true;
    if (StartsWith(folded, "scripts/") && EndsWith(folded, ".ini"))
        return true;
    return StartsWith(folded, "save/") || StartsWith(folded, "grabs/");
}

bool IsAudio(const std::string& folded) { return EndsWith(folded, ".wav") || EndsWith(folded, ".ogg"); }

// "sha size name"; a sound adds its length after a tab: "\t<ms> ms".
void ManifestLine(std::string& m, const std::string& name, const std::vector<uint8_t>& data) {
    m += Sha256Hex(data.data(), data.size()) + " " + std::to_string(data.size()) + " " + name;
    if (IsAudio(Fold(name)))
        m += "\t" + std::to_string(AudioLengthMs(data)) + " ms";
    m += "\n";
}

// Names of the files a previous build wrote, from its manifest (archive entries left out).
std::vector<std::string> PreviousFiles(const fs::path& outDir) {
    std::vector<std::string> names;
    std::ifstream in(outDir / kManifestName);
    std::string line;
    while (std::getline(in, line)) {
        // The hash and size end at white space but the name runs to the tab, so names may hold
        // spaces and a sound's length is cut off. A ':' marks an archive entry, as in
        // "kvarch1_eng_demo.cpr:a.ogg". With no manifest the list is empty, and CommitBuild then
        // removes nothing.
        std::istringstream fields(line);
        std::string sha, size, name;
        if (fields >> sha >> size && std::getline(fields >> std::ws, name, '\t') &&
            name.find(':') == std::string::npos)
            names.push_back(name);
    }
    return names;
}

// A name from outside (a manifest) that stays below the folder.
bool SafeRelative(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    // Compares whole parts of the path: "art/../x" is refused, "art/a..b" is accepted.
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}
}  // namespace

// Every name must pass the archive writer's check, even if the file ends up plain, because the
// layout is chosen later. A refused file changes neither map.
bool OutputSet::Add(const std::string& name, std::vector<uint8_t> data, std::string& why) {
    std::vector<CprInput> probe(1);
    probe[0].name = name;
    if (!CheckCprNames(probe, why))
        return false;
    const std::string folded = Fold(name);
    // The folded name is the key and the first spelling the value, so the message can quote both:
    // "Art/A.bmp" after "art/a.bmp" is refused.
    auto [it, added] = m_folded.emplace(folded, name);
    if (!added) {
        why = "outputs '" + it->second + "' and '" + name + "' differ only in letter case or separator";
        return false;
    }
    m_files.emplace(name, std::move(data));
    return true;
}

// The order is part of the build's logic: a stage finds in the context only what earlier ones have
// put there, so a new stage belongs after those it reads from.
const std::vector<DataStage>& DataStages() {
    // The chart's stages come before the art stage, which lists the chart's textures.
    static const std::vector<DataStage> stages = {
        {"game", &StageCopyGame},
        {"fonts", &StageFonts},
        {"menu", &StageMenu},
        {"geo", &StageGeo},
        {"nav", &StageNav},
        {"chart", &StageChart},
        {"isokit", &StageIsoKit},
        {"shipmenu", &StageShipMenu},
        {"animation", &StageAnimation},
        {"art", &StageArt},
        {"scripts", &StageScripts},
        {"defaults", &StageDefaults},
        {"names", &StageNames},
        {"towns", &StageTowns},
        {"audio", &StageAudio},
        {"gamescreen", &StageGameScreen},
        {"figures", &StageFigures},
        {"setuptool", &StageSetupTool},
        {"missions", &StageMissions},
        {"demosave", &StageDemoSave},
    };
    return stages;
}

bool RunStages(BuildContext& ctx, const std::vector<std::string>& only, SourceError& error) {
    // All names are checked before the first stage runs, so a misspelt one costs no work.
    for (const std::string& name : only) {
        const auto& all = DataStages();
        if (std::none_of(all.begin(), all.end(), [&](const DataStage& s) { return name == s.name; }))
            return error.Set("", 0, "unknown stage '" + name + "'");
    }
    // Goes through the pipeline rather than the request, so {"art", "chart"} still runs chart
    // first and a name given twice runs once.
    for (const DataStage& stage : DataStages()) {
        if (!only.empty() && std::find(only.begin(), only.end(), stage.name) == only.end())
            continue;
        if (!stage.run(ctx, error))
            return false;
    }
    return true;
}

// The saves the build makes itself: its own outputs, rewritten when their bytes change.
bool IsShippedSave(const std::string& folded) {
    for (const char* name : {kDemoSaveName, kSiegeSaveName}) {
        std::string demo = "save/ein/";
        for (const char* p = name; *p; ++p)
            demo += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        if (folded == demo + ".kvg" || folded == demo + ".kvh")
            return true;
    }
    return false;
}

bool IsPlayerOwned(const std::string& name) {
    const std::string f = Fold(name);
    // This test must come first: the shipped saves also lie under "save/" and would otherwise
    // count as the player's and never be updated.
    if (IsShippedSave(f))
        return false;
    return f == "kv.cfg" || StartsWith(f, "save/") || StartsWith(f, "grabs/");
}

bool LayOut(const OutputSet& outputs, DataLayout layout, LaidOut& out, SourceError& error) {
    out = {};
    std::vector<CprInput> graphics, audio;
    // The loose layout makes every file plain, which leaves both archive lists empty, and empty
    // archives are skipped below.
    for (const auto& [name, data] : outputs.Files()) {
        const std::string folded = Fold(name);
        if (layout == DataLayout::Loose || StaysPlain(folded))
            out.files.emplace(name, data);
        else
            (IsAudio(folded) ? audio : graphics).push_back({name, data});
    }
    std::string why;
    // The pictures and data deflated where that helps; the sounds stored, so that streams read
    // straight from the archive.
    const std::pair<const char*, std::vector<CprInput>*> archives[] = {{kArchiveGraphics, &graphics},
                                                                       {kArchiveAudio, &audio}};
    for (const auto& [archive, inputs] : archives) {
        if (inputs->empty())
            continue;
        std::vector<uint8_t> zip;
        if (!BuildCprArchive(*inputs, inputs == &graphics, zip, why))
            return error.Set(archive, 0, why);
        out.files.emplace(archive, std::move(zip));
    }
    // The manifest: every file and every archive entry, in byte order of the names.
    std::map<std::string, const std::vector<uint8_t>*> listed;
    // listed points into out.files and the two input lists, so these must stay unchanged until the
    // manifest text is made. An archive gets a line for itself as well as one for each entry.
    for (const auto& [name, data] : out.files)
        listed.emplace(name, &data);
    for (const auto& [archive, inputs] : archives)
        for (const CprInput& in : *inputs)
            listed.emplace(std::string(archive) + ":" + in.name, &in.data);
    for (const auto& [name, data] : listed)
        ManifestLine(out.manifest, name, *data);
    return true;
}

bool CommitBuild(const fs::path& outDir, const LaidOut& laid, std::string& error) {
    std::error_code ec;
    // The old manifest has to be read now, as the new one may replace it during the moves below.
    const std::vector<std::string> previous = PreviousFiles(outDir);
    fs::create_directories(outDir, ec);
    if (ec) {
        error = "cannot make " + outDir.string() + ": " + ec.message();
        return false;
    }
    std::map<std::string, const std::vector<uint8_t>*> files;
    for (const auto& [name, data] : laid.files)
        files.emplace(name, &data);
    const std::vector<uint8_t> manifest(laid.manifest.begin(), laid.manifest.end());
    // Without manifest text, as in a partial build, the old manifest stays in place and the
    // removal at the end is skipped.
    if (!laid.manifest.empty())
        files.emplace(kManifestName, &manifest);

    // Which files change: new ones, and those whose bytes differ (never the player's).
    std::vector<std::string> changed;
    for (const auto& [name, data] : files) {
        const fs::path target = outDir / name;
        std::vector<uint8_t> old;
        const bool exists = fs::exists(target, ec);
        if (exists && IsPlayerOwned(name))
            continue;
        // An existing file that cannot be read counts as changed and is written again.
        if (exists && ReadFileBytes(target, old) && old == *data)
            continue;
        changed.push_back(name);
    }

    // Beside the game folder, on the same file system (a trailing '/' names the same folder).
    fs::path folder = fs::absolute(outDir).lexically_normal();
    // For "/x/game/" the last part is empty, so the slash is dropped first; the staging folder is
    // then "/x/.game.staging".
    if (!folder.has_filename())
        folder = folder.parent_path();
    std::string stagingName = ".";
    stagingName += folder.filename().string();
    stagingName += ".staging";
    const fs::path staging = folder.parent_path() / stagingName;
    // Clears what an interrupted build may have left, so that only this build's files are in the
    // folder.
    fs::remove_all(staging, ec);
    for (const std::string& name : changed) {
        const fs::path p = staging / name;
        fs::create_directories(p.parent_path(), ec);
        if (ec || !WriteWhole(p, *files.at(name))) {
            error = "cannot write " + p.string();
            fs::remove_all(staging, ec);
            return false;
        }
    }
    // Everything is written: move the files in (a rename within one file system).
    for (const std::string& name : changed) {
        const fs::path target = outDir / name;
        fs::create_directories(target.parent_path(), ec);
        // The rename replaces an existing file. If one fails, the files already moved stay, and
        // the next build skips them because their bytes match.
        fs::rename(staging / name, target, ec);
        if (ec) {
            error = "cannot move " + name + " into " + outDir.string() + ": " + ec.message();
            return false;
        }
    }
    fs::remove_all(staging, ec);

    // Files of the previous build this one no longer makes.
    if (!laid.manifest.empty()) {
        // A file goes only if its name stays below the folder, this build does not write it and it
        // is not the player's. After a change from loose to packed this removes the plain copies
        // of files that now lie in an archive. A failed removal does not fail the build.
        for (const std::string& name : previous)
            if (SafeRelative(name) && !files.count(name) && !IsPlayerOwned(name))
                fs::remove(outDir / name, ec);
    }
    return true;
}

bool WriteReview(const BuildContext& ctx, const fs::path& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& [name, png] : ctx.review) {
        // A review name may contain folders of its own, so each picture's parent is made too.
        fs::create_directories((dir / name).parent_path(), ec);
        if (!WriteWhole(dir / name, png)) {
            error = "cannot write " + (dir / name).string();
            return false;
        }
    }
    return true;
}

bool BuildData(const BuildOptions& options, std::string& error) {
    BuildContext ctx;
    ctx.dataDir = options.dataDir;
    // Set before the stages run, since they look at it to decide whether to draw the large review
    // pictures.
    ctx.drawReview = !options.reviewDir.empty();
    SourceError source;
    if (!RunStages(ctx, options.only, source)) {
        error = source.Text();
        return false;
    }
    LaidOut laid;
    // A partial build writes its stages' files as they are, with no archives and no manifest.
    const DataLayout layout = options.only.empty() ? options.layout : DataLayout::Loose;
    if (!LayOut(ctx.outputs, layout, laid, source)) {
        error = source.Text();
        return false;
    }
    // LayOut always writes a manifest, but here it would list only the chosen stages' files.
    // CommitBuild would then take the files of all other stages for outdated ones and delete them.
    if (!options.only.empty())
        laid.manifest.clear();
    if (!options.reviewDir.empty() && !WriteReview(ctx, options.reviewDir, error))
        return false;
    return CommitBuild(options.outDir, laid, error);
}
