#pragma once
// The data build: a fixed pipeline of stages, each reading the sources in data/ and adding
// files to the build's output set; then the layout (which files are plain, which go into which
// archive), the manifest, and the move into the game folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "SourceError.h"

enum class DataLayout { Packed, Loose };

constexpr const char* kArchiveGraphics = "kvarch0_eng_demo.cpr";
constexpr const char* kArchiveAudio = "kvarch1_eng_demo.cpr";
constexpr const char* kManifestName = "data.manifest";

// The files of a build by game-folder name ('/' separated), in byte order of the names.
class OutputSet {
public:
    // Refuses empty, absolute and ".." names, and a name equal to one already added when letter
    // case and separators are ignored (the archive reader ignores both).
    bool Add(const std::string& name, std::vector<uint8_t> data, std::string& why);
    const std::map<std::string, std::vector<uint8_t>>& Files() const { return m_files; }

private:
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::map<std::string, std::string> m_folded;
};

// One texture of data/art/textures.txt.
struct TextureEntry {
    int id = 0;
    std::string name;    // what templates call it: ${tex:name}, ${rect:name/frame}
    std::string file;    // output file, e.g. art/kit/swatches.bmp
    std::string recipe;  // the drawing that makes it
    int width = 0;       // of one frame; frames lie side by side
    int height = 0;
    int frames = 1;
    bool opaque = false;  // drawn without transparency: loaded without alpha
    int line = 0;
};

// A texture drawn by a stage of its own (not by a recipe of the registry); the art stage writes
// its TEX section into tex_gen.ini with the registry's.
struct GeneratedTexture {
    int id = 0;
    std::string file;
    std::vector<Rect> rects;
    bool useAlpha = true;
    bool useColorKey = false;
    uint32_t colorKey = 0;
};

struct ChartGeography;
struct FontSet;

struct BuildContext {
    std::filesystem::path dataDir;
    OutputSet outputs;
    std::map<std::string, TextureEntry> textures;  // by name
    // Review pictures (PNG) by file name; written only when asked for. The large ones are drawn
    // only when drawReview is set.
    std::map<std::string, std::vector<uint8_t>> review;
    bool drawReview = false;
    // The chart's land and sea and its navigation grid, for the stages that draw and write them.
    std::shared_ptr<const ChartGeography> geography;
    // The game's six fonts as the generator's text renderer draws them, for art with labels.
    std::shared_ptr<const FontSet> fonts;
    // Textures drawn by their own stages (the main menu's, the chart's), for tex_gen.ini.
    std::vector<GeneratedTexture> generatedTextures;
    // The navigation keys of [Navmap0] (key, value), which the chart stage writes into
    // scrollmaps.ini with its own.
    std::vector<std::pair<std::string, std::string>> navmapKeys;
    // Findings that do not stop the build, listed for review.
    std::vector<std::string> warnings;
    // What a stage reports about its result (counts, tables), shown by the check.
    std::vector<std::string> notes;
};

struct DataStage {
    const char* name;
    bool (*run)(BuildContext& ctx, SourceError& error);
};
// The stages in the order they run.
const std::vector<DataStage>& DataStages();
// Runs the named stages (all when the list is empty); an unknown name is an error.
bool RunStages(BuildContext& ctx, const std::vector<std::string>& only, SourceError& error);

// The files as they land in the game folder, the manifest among them.
struct LaidOut {
    std::map<std::string, std::vector<uint8_t>> files;
    std::string manifest;
};
bool LayOut(const OutputSet& outputs, DataLayout layout, LaidOut& out, SourceError& error);

// Whether a name belongs to the player once it exists (the settings file, saves, screenshots):
// a build creates it when missing, never rewrites or deletes it. The demo save the build makes
// is the build's own.
bool IsPlayerOwned(const std::string& name);

// Moves a build into the game folder: changed files are written into a staging folder beside
// it first and moved in only when all were written; unchanged files keep their times; files a
// previous build wrote (by its manifest) and this one does not are removed. False with the
// reason, the game folder then as it was except for files already moved.
bool CommitBuild(const std::filesystem::path& outDir, const LaidOut& laid, std::string& error);

// Writes the review pictures into a folder (made when missing).
bool WriteReview(const BuildContext& ctx, const std::filesystem::path& dir, std::string& error);

// The whole build from sources to game folder.
struct BuildOptions {
    std::filesystem::path dataDir;
    std::filesystem::path outDir;
    DataLayout layout = DataLayout::Packed;
    std::vector<std::string> only;
    std::filesystem::path reviewDir;  // empty: no review pictures
};
bool BuildData(const BuildOptions& options, std::string& error);
