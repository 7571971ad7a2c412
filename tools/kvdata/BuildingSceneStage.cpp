/*
 * Turns the scene table into pictures, ini sections and texture ids. EmitAnimationPanelSections is
 * the way in: it has LoadSceneTable parse and check the whole table first, so a bad line stops the
 * run before anything is drawn. DrawScenePictures then encodes each picture and hands it to the
 * build context, and only after that are the sections written and the ids added to the caller's
 * list. Each step returns false with the reason in the SourceError, and the caller passes that
 * straight on. A table without scene entries produces nothing.
 */
#include "BuildingSceneStage.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "BuildingSceneArt.h"
#include "platform/Image.h"

using namespace scenes;

namespace {

// The path as error messages show it; the file itself is opened relative to ctx.dataDir.
const std::string kShown = std::string("data/") + kSource;
// Picture names are appended directly, so the closing slash has to stay.
constexpr const char* kOutFolder = "art/scenes/";

// The whole word must be a number: "12x" stops before the end and fails, as do an empty word, a
// leading plus sign and a value too large for int.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

// Reads the numbers of a line's words from `first` on; false with the reason on the first
// word that is not a whole number in lo..hi.
bool Numbers(const std::vector<std::string>& f, size_t first, size_t count, int lo, int hi,
             std::vector<int>& out, std::string& why) {
    // Callers reuse one vector for several calls, so values from an earlier call must go first.
    out.clear();
    // There is no check against f.size() here; callers test the word count before they call.
    for (size_t i = first; i < first + count; ++i) {
        int v = 0;
        // The comma expression sets the reason and returns false at once: "300" with limits 1 and
        // 255 gives "'300' is not a number in 1..255".
        if (!ParseInt(f[i], v) || v < lo || v > hi)
            return (why =
                        "'" + f[i] + "' is not a number in " + std::to_string(lo) + ".." + std::to_string(hi),
                    false);
        out.push_back(v);
    }
    return true;
}

// Encodes a picture, stores it among the outputs and queues its texture entry under the given id.
// The texture entry is added last, so a picture that failed to encode or was refused by the
// outputs never gets one.
bool AddPicture(BuildContext& ctx, const std::string& name, const Canvas32& picture, std::vector<Rect> rects,
                int id, bool alpha, SourceError& error) {
    const std::string file = kOutFolder + name + ".tga";
    std::vector<uint8_t> tga, png;
    std::string why;
    if (!EncodeCanvas(picture, 4, tga, why) || !ctx.outputs.Add(file, std::move(tga), why))
        return error.Set(kShown, 0, why);
    // The review copy is a convenience: if its encoding fails it is left out and the build goes
    // on.
    if (ctx.drawReview && EncodeCanvas(picture, kvplat::kVexSavePng, png, why))
        ctx.review["scene-" + name + ".png"] = std::move(png);
    ctx.generatedTextures.push_back({id, file, std::move(rects), alpha});
    return true;
}

// The scenes at half size in rows of four, for review.
Canvas32 ContactSheet(const std::vector<Canvas32>& pictures) {
    const int w = kSceneWidth / 2, h = kSceneHeight / 2, columns = 4, gap = 6;
    // Rounds up so that a part-filled row counts: 11 pictures give (11 + 3) / 4 = 3 rows.
    const int rows = int(pictures.size() + columns - 1) / columns;
    Canvas32 sheet(columns * (w + gap) + gap, rows * (h + gap) + gap, 0xFFEDE2C6);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Canvas32 small = Downsample(pictures[i], 2);
        // With cells of 212 x 255 and a gap of 6, picture 5 falls in column 1 of row 1, at x = 6 +
        // 218 = 224 and y = 6 + 261 = 267.
        sheet.Paste(small, gap + int(i % columns) * (w + gap), gap + int(i / columns) * (h + gap));
    }
    return sheet;
}

}  // namespace

namespace scenes {

// Lines may come in any order: they are collected in maps by number, then copied into the vectors
// in ascending order while gaps are looked for. After an error the table may be partly filled and
// must not be used.
bool LoadSceneTable(const BuildContext& ctx, SceneTable& table, SourceError& error) {
    table = {};
    std::ifstream in(ctx.dataDir / kSource, std::ios::binary);
    if (!in)
        return true;
    const std::vector<std::string> known = SceneNames();
    // The frame, the scenes and the decoration share one set of texture numbers, so the
    // decoration's two are taken from the start.
    std::set<int> ids = {kDecoBarsTexture, kDecoSidesTexture};
    std::string line, why;
    std::vector<int> n;
    std::map<int, PanelEntry> entries;
    std::map<int, BuildingAnim> anims;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        // The stream is binary, so a carriage return before the line feed arrives as part of the
        // line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Without a '#', find gives npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        const std::vector<std::string> f{std::istream_iterator<std::string>(words),
                                         std::istream_iterator<std::string>()};
        if (f.empty())
            continue;
        // Claims a texture number for the current line. The decoration's numbers are tested first
        // to give a clearer message than "given twice".
        const auto newId = [&](int id) {
            if (id == kDecoBarsTexture || id == kDecoSidesTexture)
                return error.Set(kShown, lineNo,
                                 "texture " + std::to_string(id) + " is the windows' decoration");
            if (!ids.insert(id).second)
                return error.Set(kShown, lineNo, "texture " + std::to_string(id) + " is given twice");
            return true;
        };
        if (f[0] == "frame" && f.size() == 2) {
            // Zero stands for "no frame yet", which works because the range below starts at 1.
            if (table.frameTexture != 0)
                return error.Set(kShown, lineNo, "the panel's frame is given twice");
            if (!Numbers(f, 1, 1, 1, 99999, n, why))
                return error.Set(kShown, lineNo, why);
            if (!newId(n[0]))
                return false;
            table.frameTexture = n[0];
        } else if (f[0] == "scene" && f.size() == 5) {
            // scene <entry> <texture> <name> <frames>
            std::vector<int> frames;
            // The frame count goes into its own vector because Numbers clears its output, which
            // would lose the entry and the texture.
            if (!Numbers(f, 1, 2, 0, 99999, n, why) || !Numbers(f, 4, 1, 1, 255, frames, why))
                return error.Set(kShown, lineNo, why);
            // The call above used the wider texture range for both words, so the entry's own limit
            // is tested here.
            if (n[0] > 255)
                return error.Set(kShown, lineNo, "entry numbers run from 0 to 255");
            if (std::find(known.begin(), known.end(), f[3]) == known.end())
                return error.Set(kShown, lineNo, "no scene named '" + f[3] + "'");
            if (!newId(n[1]))
                return false;
            if (!entries.emplace(n[0], PanelEntry{n[0], n[1], f[3], frames[0], lineNo}).second)
                return error.Set(kShown, lineNo, "entry " + f[1] + " is given twice");
        } else if (f[0] == "building-anim" && f.size() == 4) {
            // building-anim <animation> <frames> <frame time>; the window stores each as a byte.
            if (!Numbers(f, 1, 1, 0, kMaxBuildingAnims - 1, n, why))
                return error.Set(kShown, lineNo, why);
            // Kept aside because the next call overwrites n.
            const int index = n[0];
            if (!Numbers(f, 2, 2, 1, 255, n, why))
                return error.Set(kShown, lineNo, why);
            if (!anims.emplace(index, BuildingAnim{n[0], n[1]}).second)
                return error.Set(kShown, lineNo, "animation " + f[1] + " is given twice");
        } else {
            return error.Set(kShown, lineNo,
                             "expected 'frame <id>', 'scene <entry> <id> <name> <frames>' or "
                             "'building-anim <n> <frames> <time>'");
        }
    }
    // The panel and the windows index both tables by number: no gaps.
    for (const auto& [entry, e] : entries) {
        // Keys ascend, so the first one that differs from the count so far shows a gap: with 0, 1
        // and 3 the count is 2 at key 3, and "entry 2 is missing" is reported at the line of entry
        // 3.
        if (entry != int(table.entries.size()))
            return error.Set(kShown, e.line, "entry " + std::to_string(table.entries.size()) + " is missing");
        table.entries.push_back(e);
    }
    // The same gap test, but a BuildingAnim keeps no line number, so the error carries 0.
    for (const auto& [index, a] : anims) {
        if (index != int(table.anims.size()))
            return error.Set(kShown, 0,
                             "building animation " + std::to_string(table.anims.size()) + " is missing");
        table.anims.push_back(a);
    }
    if (!table.entries.empty() && table.frameTexture == 0)
        return error.Set(kShown, 0, "the panel's frame has no texture ('frame <id>')");
    return true;
}

}  // namespace scenes

namespace {

// AddPicture takes the rectangles by value, so the one vector can serve the frame and both
// decoration pictures in turn.
bool DrawScenePictures(BuildContext& ctx, const SceneTable& table, SourceError& error) {
    std::vector<Rect> rects;
    const Canvas32 frame = DrawPanelFrame(rects);
    if (!AddPicture(ctx, "frame", frame, rects, table.frameTexture, true, error))
        return false;
    const Canvas32 bars = DrawDecorationBars(rects);
    if (!AddPicture(ctx, "decoration_bars", bars, rects, kDecoBarsTexture, true, error))
        return false;
    const Canvas32 sides = DrawDecorationSides(rects);
    if (!AddPicture(ctx, "decoration_sides", sides, rects, kDecoSidesTexture, true, error))
        return false;
    std::vector<Canvas32> drawn;
    for (const PanelEntry& e : table.entries) {
        Canvas32 picture(0, 0);
        if (!DrawBuildingScene(e.scene, picture))
            return error.Set(kShown, e.line, "no scene named '" + e.scene + "'");
        if (!AddPicture(ctx, e.scene, picture, {{0, 0, kSceneWidth, kSceneHeight}}, e.texture, false, error))
            return false;
        // The picture is moved away only after AddPicture has encoded it, and kept only when the
        // contact sheet needs it.
        if (ctx.drawReview)
            drawn.push_back(std::move(picture));
    }
    std::vector<uint8_t> png;
    std::string why;
    if (ctx.drawReview && EncodeCanvas(ContactSheet(drawn), kvplat::kVexSavePng, png, why))
        ctx.review["scene-contact.png"] = std::move(png);
    return true;
}

}  // namespace

bool EmitAnimationPanelSections(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed,
                                SourceError& error) {
    SceneTable table;
    if (!LoadSceneTable(ctx, table, error))
        return false;
    if (table.entries.empty())
        return true;
    if (!DrawScenePictures(ctx, table, error))
        return false;
    // Writes are chained through ok, so after a failed one the later keys and sections are skipped
    // and the writer's own error is reported once.
    const auto fail = [&]() { return error.Set("scripts/animation.ini", 0, ini.Error()); };
    bool ok = ini.Section("Animation");
    ini.Comment("The animation panel of the building windows: one entry per number the side pages and");
    ini.Comment("windows show, each a still scene (written by kvdata from data/art/scenes.txt).");
    ok = ok && ini.Key("Anims", std::to_string(table.entries.size())) && ini.Section("Rahmen") &&
         ini.Key("RahmenID", std::to_string(table.frameTexture));
    listed.push_back(table.frameTexture);
    for (const PanelEntry& e : table.entries) {
        ok = ok && ini.Section("Anim" + std::to_string(e.entry));
        if (ok) {
            std::string shown = e.scene;
            // Works on a copy: hyphens become spaces in the ini comment only, and the table's name
            // stays as it was.
            std::replace(shown.begin(), shown.end(), '-', ' ');
            ini.Comment("The " + shown + " scene.");
        }
        ok = ok && ini.Key("Animations", std::to_string(e.frames)) &&
             ini.Key("BGID", std::to_string(e.texture));
        listed.push_back(e.texture);
    }
    if (!ok)
        return fail();
    ok = ini.Section("GebaeudeAni");
    ini.Comment("The building animations of the church and tavern windows: frames and frame time each.");
    ok = ok && ini.Key("Anims", std::to_string(table.anims.size()));
    for (size_t i = 0; i < table.anims.size() && ok; ++i)
        ok = ini.Key("FramesAni" + std::to_string(i), std::to_string(table.anims[i].frames)) &&
             ini.Key("FrameTime" + std::to_string(i), std::to_string(table.anims[i].frameTime));
    if (!ok)
        return fail();
    // The decoration was drawn along with the scenes, so its ids are listed whenever there are
    // entries, even with no building animations.
    listed.push_back(kDecoBarsTexture);
    listed.push_back(kDecoSidesTexture);
    return true;
}
