/*
 * Fills ctx.outputs from the data folder: the files under "game" as they are, the drawn textures
 * with the INI file that lists them, and the scripts expanded from templates. LoadTextureTable
 * parses the texture table into ctx.textures; StageArt draws from these entries and StageScripts
 * looks up ids, files, sizes and frame rectangles in them. Both get rectangles from FrameRect, so
 * a script and the TEX sections agree on where a frame lies. Stages that add to
 * ctx.generatedTextures must run before StageArt, which lists those textures after its own. The
 * first failure ends a stage with false and its reason in the SourceError.
 */
#include "DataStages.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "IniWriter.h"
#include "Recipes.h"
#include "platform/Image.h"

namespace fs = std::filesystem;

namespace {
// Relative to ctx.dataDir when opened; messages put "data" in front instead, so they read the same
// wherever the data folder lies.
constexpr const char* kTextureTable = "art/textures.txt";
constexpr const char* kSettingsDefaults = "KV.CFG.default";
constexpr const char* kSettingsFile = "KV.CFG";

// Binary mode keeps every byte, line ends included, which StageCopyGame relies on to copy files
// unchanged. An empty file is a success with empty text.
bool ReadText(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Accepts only text that is a number from its first to its last character: "12x", "+5", " 5", an
// empty text and a number too large for int all fail. A minus sign passes, so callers check the
// range themselves. After a failure value may still have changed: "12x" leaves 12 in it.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

// Only s is lowered, so the suffix must be given in lower case: "A.BMP" ends with ".bmp", but a
// suffix ".BMP" would match nothing.
bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
            return false;
    return true;
}

// The frames of a texture lie side by side in one row, so only x moves: frame 2 of a 64x32 texture
// is {128, 0, 64, 32}. The caller checks that the frame exists.
Rect FrameRect(const TextureEntry& t, int frame) { return {frame * t.width, 0, t.width, t.height}; }
bool EqualsNoCase(const std::string& a, const char* b) {
    const std::string lower = b;
    if (a.size() != lower.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(lower[i])))
            return false;
    return true;
}

// The graphics library reads gl.cfg as a stream of words and the game looks for "DLL" and its
// next word: a value with blanks loses all but its first word (only Driver takes its whole
// line), and a BEGIN inside a block stops the library reading. Every line is "key = value",
// BEGIN with a block name, or END.
bool CheckGlConfig(const std::string& shown, const std::string& text, SourceError& error) {
    std::istringstream lines(text);
    std::string line;
    // expectName is set only while inBlock is: it marks a block whose BEGIN stood alone and whose
    // name is still to come.
    bool inBlock = false, expectName = false;
    int lineNo = 0;
    for (lineNo = 1; std::getline(lines, line); ++lineNo) {
        // Splitting at white space also drops the '\r' of a Windows line end, so it never counts
        // as a word.
        std::istringstream words(line);
        const std::vector<std::string> w{std::istream_iterator<std::string>(words),
                                         std::istream_iterator<std::string>()};
        if (w.empty())
            continue;
        // Looks at every word and comes before the other rules, so BEGIN is refused even as a
        // value or as the block's name.
        if (inBlock && std::find(w.begin(), w.end(), "BEGIN") != w.end())
            return error.Set(shown, lineNo, "BEGIN inside a block: the library stops reading there");
        if (!inBlock && w[0] == "BEGIN") {
            if (w.size() > 2)
                return error.Set(shown, lineNo, "BEGIN takes only the block's name");
            inBlock = true;
            // "BEGIN Name" is complete on its line; a lone BEGIN takes its name from the next line
            // that is not blank.
            expectName = w.size() == 1;
            continue;
        }
        if (expectName) {
            if (w.size() != 1)
                return error.Set(shown, lineNo, "the block's name stands alone on its line");
            expectName = false;
            continue;
        }
        // Only a lone END inside a block closes it. Outside a block END falls through to the key
        // rule below and is refused.
        if (inBlock && w[0] == "END" && w.size() == 1) {
            inBlock = false;
            continue;
        }
        // Three words or more, so "Driver = a b c" passes here, while "Driver =" without a value
        // goes on to the rule below and fails.
        if (inBlock && EqualsNoCase(w[0], "Driver") && w.size() >= 3 && w[1] == "=")
            continue;
        // The blanks around "=" are required: "key=value" is one word and fails, as does "key = a
        // b" with four.
        if (w.size() != 3 || w[1] != "=")
            return error.Set(shown, lineNo, "expected 'key = value' with a value without blanks");
    }
    if (inBlock)
        return error.Set(shown, lineNo - 1, "BEGIN without END");
    return true;
}
}  // namespace

bool StageCopyGame(BuildContext& ctx, SourceError& error) {
    const fs::path root = ctx.dataDir / "game";
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    // A failed listing ends the loop early, so without this check a partial copy would pass as
    // complete. A missing "game" folder is an error here, unlike a missing "scripts" folder in
    // StageScripts.
    if (ec)
        return error.Set(root.string(), 0, "cannot list: " + ec.message());
    // Directory order depends on the file system; sorting makes the order of the outputs, and
    // which error is reported first, the same on every machine.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::string text;
        const std::string name = fs::relative(p, root, ec).generic_string();
        if (ec || !ReadText(p, text))
            return error.Set(p.string(), 0, "cannot read");
        // The name is relative to the "game" folder, so only a gl.cfg directly in it is checked,
        // in any letter case.
        if (EqualsNoCase(name, "gl.cfg") && !CheckGlConfig("data/game/" + name, text, error))
            return false;
        std::string why;
        if (!ctx.outputs.Add(name, std::vector<uint8_t>(text.begin(), text.end()), why))
            return error.Set(p.string(), 0, why);
    }
    // The game writes its settings file itself: the build offers the defaults as the file, which
    // the commit writes only into a game folder that has none (a KV.CFG of the sources wins).
    const auto& made = ctx.outputs.Files();
    const auto defaults = made.find(kSettingsDefaults);
    std::string why;
    // The bytes are copied, not moved, because KV.CFG.default stays an output of its own.
    if (defaults != made.end() && !made.count(kSettingsFile) &&
        !ctx.outputs.Add(kSettingsFile, std::vector<uint8_t>(defaults->second), why))
        return error.Set((root / kSettingsDefaults).string(), 0, why);
    return true;
}

bool LoadTextureTable(BuildContext& ctx, SourceError& error) {
    // Several stages call this; the first successful parse serves them all, and later calls return
    // at once.
    if (!ctx.textures.empty())
        return true;
    const fs::path path = ctx.dataDir / kTextureTable;
    const std::string shown = (fs::path("data") / kTextureTable).generic_string();
    std::string text;
    if (!ReadText(path, text))
        return error.Set(shown, 0, "cannot read");
    std::map<int, int> idLines;
    const std::vector<std::string> recipes = RecipeNames();
    std::istringstream lines(text);
    std::string line;
    for (int lineNo = 1; std::getline(lines, line); ++lineNo) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A '#' starts a comment anywhere in the line, so no field can contain one. Without one,
        // find gives npos and substr keeps the whole line.
        const size_t hash = line.find('#');
        std::istringstream fields(line.substr(0, hash));
        std::vector<std::string> f{std::istream_iterator<std::string>(fields),
                                   std::istream_iterator<std::string>()};
        if (f.empty())
            continue;
        if (f.size() != 6 && f.size() != 7)
            return error.Set(shown, lineNo, "malformed line: expected id name file recipe WxH frames");
        // A seventh word marks a picture drawn without transparency: it is loaded without alpha.
        if (f.size() == 7 && f[6] != "opaque")
            return error.Set(shown, lineNo, "unknown mark '" + f[6] + "' (only 'opaque')");
        TextureEntry t;
        t.line = lineNo;
        t.name = f[1];
        t.file = f[2];
        t.recipe = f[3];
        t.opaque = f.size() == 7;
        const size_t x = f[4].find('x');
        if (!ParseInt(f[0], t.id) || t.id < 0)
            return error.Set(shown, lineNo, "texture id '" + f[0] + "' is not a number from 0 up");
        // "64x32" splits at the first 'x' into 64 and 32; "64x32x2" fails because "32x2" is not a
        // number. The npos test must come first, since the substr calls use x.
        if (x == std::string::npos || !ParseInt(f[4].substr(0, x), t.width) ||
            !ParseInt(f[4].substr(x + 1), t.height) || t.width <= 0 || t.height <= 0 || t.width > 4096 ||
            t.height > 4096)
            return error.Set(shown, lineNo, "size '" + f[4] + "' is not WxH in 1..4096");
        // The count is limited before it is multiplied, so the product stays at or below 4096 *
        // 256 and cannot overflow. The whole strip may be 16384 wide: at width 4096 that allows 4
        // frames.
        if (!ParseInt(f[5], t.frames) || t.frames <= 0 || t.frames > 256 || t.width * t.frames > 16384)
            return error.Set(shown, lineNo, "frame count '" + f[5] + "' is not a number in 1..256");
        // The binary search needs RecipeNames() to return its names sorted.
        if (!std::binary_search(recipes.begin(), recipes.end(), t.recipe))
            return error.Set(shown, lineNo, "unknown recipe '" + t.recipe + "'");
        // The parsed number is the key, so "7" and "07" count as the same id. On a duplicate
        // emplace keeps the old entry, which gives the message its first line.
        if (auto [it, added] = idLines.emplace(t.id, lineNo); !added)
            return error.Set(shown, lineNo,
                             "texture id " + f[0] + " given twice (first at line " +
                                 std::to_string(it->second) + ")");
        if (auto [it, added] = ctx.textures.emplace(t.name, t); !added)
            return error.Set(shown, lineNo,
                             "texture name " + t.name + " given twice (first at line " +
                                 std::to_string(it->second.line) + ")");
    }
    return true;
}

bool DrawTexture(const TextureEntry& tex, std::vector<uint8_t>& file, std::vector<uint8_t>& png,
                 std::string& why) {
    Picture picture;
    if (!DrawRecipe(tex, picture, why))
        return false;
    int code = 0;
    // An 8-bit picture is handled first because ".bmp" means a different save code for it than for
    // a 32-bit one. No other extension is accepted for it.
    if (picture.c8) {
        if (!EndsWithNoCase(tex.file, ".bmp"))
            return (why = "recipe " + tex.recipe + " makes an 8-bit picture: its file must be a .bmp", false);
        code = kvplat::kVexSaveBmp8;
    } else if (EndsWithNoCase(tex.file, ".tga")) {
        code = 4;
    } else if (EndsWithNoCase(tex.file, ".bmp")) {
        code = 2;
    } else {
        return (why = "file '" + tex.file + "' is neither .tga nor .bmp", false);
    }
    if (picture.c8)
        return EncodeCanvas(*picture.c8, code, file, why) &&
               EncodeCanvas(*picture.c8, kvplat::kVexSavePng, png, why);
    return EncodeCanvas(*picture.c32, code, file, why) &&
           EncodeCanvas(*picture.c32, kvplat::kVexSavePng, png, why);
}

bool StageArt(BuildContext& ctx, SourceError& error) {
    if (!LoadTextureTable(ctx, error))
        return false;
    const std::string shown = (fs::path("data") / kTextureTable).generic_string();
    // TEX sections in id order, so that the file reads like the registry.
    std::map<int, const TextureEntry*> byId;
    // The pointers lead into ctx.textures, which must not change until the sections are written.
    for (const auto& [name, tex] : ctx.textures)
        byId.emplace(tex.id, &tex);
    IniWriter ini;
    ini.Comment("Every texture of the game, written by kvdata from data/art/textures.txt.");
    for (const auto& [id, tex] : byId) {
        std::vector<uint8_t> file, png;
        std::string why;
        if (!DrawTexture(*tex, file, png, why) || !ctx.outputs.Add(tex->file, std::move(file), why))
            return error.Set(shown, tex->line, why);
        // A texture name may contain slashes; replacing them keeps the review pictures in one flat
        // list, "ui/panel" becoming "ui-panel.png".
        std::string review = tex->name;
        std::replace(review.begin(), review.end(), '/', '-');
        ctx.review.emplace(review + ".png", std::move(png));
        TexSection section;
        section.id = tex->id;
        section.file = tex->file;
        section.useAlpha = !tex->opaque;
        for (int f = 0; f < tex->frames; ++f)
            section.rects.push_back(FrameRect(*tex, f));
        if (!EmitTex(ini, section))
            return error.Set(shown, tex->line, ini.Error());
    }
    // The textures other stages drew, after the registry's; an id is given once over both.
    for (const GeneratedTexture& generated : ctx.generatedTextures) {
        // The error names the registry's line, since a generated texture has no line of its own in
        // the table.
        if (byId.count(generated.id))
            return error.Set(shown, byId.at(generated.id)->line,
                             "texture " + std::to_string(generated.id) + " is also made for " +
                                 generated.file);
        TexSection section;
        section.id = generated.id;
        section.file = generated.file;
        section.rects = generated.rects;
        section.useAlpha = generated.useAlpha;
        section.useColorKey = generated.useColorKey;
        section.colorKey = generated.colorKey;
        if (!EmitTex(ini, section))
            return error.Set(shown, 0, ini.Error());
    }
    std::string why;
    if (!ctx.outputs.Add("scripts/tex_gen.ini", std::vector<uint8_t>(ini.Text().begin(), ini.Text().end()),
                         why))
        return error.Set(shown, 0, why);
    return true;
}

bool StageScripts(BuildContext& ctx, SourceError& error) {
    const fs::path root = ctx.dataDir / "scripts";
    std::error_code ec;
    if (!fs::exists(root, ec))
        return true;
    std::vector<fs::path> templates;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && EndsWithNoCase(it->path().filename().string(), ".ini.in"))
            templates.push_back(it->path());
    std::sort(templates.begin(), templates.end());
    // The table is read only when there is a template to fill, so a data set without templates
    // needs no textures.
    if (!templates.empty() && !LoadTextureTable(ctx, error))
        return false;
    // Answers one placeholder of a template: kind says what is wanted and arg names the texture.
    // It sets value and returns true, or sets why and returns false.
    auto fill = [&](const std::string& kind, const std::string& arg, std::string& value, std::string& why) {
        std::string name = arg;
        int frame = 0;
        if (kind == "rect") {
            // "name/frame" when the last part is a number.
            const size_t slash = name.rfind('/');
            // "ui/cursors/1" becomes texture "ui/cursors", frame 1. A texture whose full name ends
            // in a number wins over this reading: if the table has "a/3", then "a/3" means its
            // frame 0.
            if (slash != std::string::npos && ParseInt(name.substr(slash + 1), frame) &&
                !ctx.textures.count(name)) {
                name.resize(slash);
            } else {
                // ParseInt may have stored a number although the split was refused, so the frame
                // is set back to 0.
                frame = 0;
            }
        }
        const auto it = ctx.textures.find(name);
        if (kind != "tex" && kind != "rect" && kind != "file" && kind != "size")
            return (why = "unknown kind '" + kind + "' (tex, rect, file, size)", false);
        if (it == ctx.textures.end())
            return (why = "no texture '" + name + "' in data/" + kTextureTable, false);
        const TextureEntry& t = it->second;
        if (kind == "tex") {
            value = std::to_string(t.id);
        } else if (kind == "file") {
            value = t.file;
        } else if (kind == "size") {
            value = std::to_string(t.width) + " " + std::to_string(t.height);
        } else {
            // Negative frames get this far because ParseInt accepts "-1".
            if (frame < 0 || frame >= t.frames)
                return (why = "texture '" + name + "' has no frame " + std::to_string(frame), false);
            const Rect r = FrameRect(t, frame);
            // Written as "x y w h": frame 1 of a 32x32 texture gives "32 0 32 32".
            value = std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
                    std::to_string(r.h);
        }
        return true;
    };
    for (const fs::path& p : templates) {
        const std::string shown = "data/scripts/" + p.filename().string();
        std::string text, out;
        if (!ReadText(p, text))
            return error.Set(shown, 0, "cannot read");
        if (!ExpandIniTemplate(shown, text, fill, out, error))
            return false;
        std::string stem = p.filename().string();
        // The filter above guarantees the ending, so "menu.ini.in" becomes "menu.ini"; the letter
        // case of the rest is kept.
        stem.resize(stem.size() - 3);  // drop ".in"
        std::string why;
        if (!ctx.outputs.Add("scripts/" + stem, std::vector<uint8_t>(out.begin(), out.end()), why))
            return error.Set(shown, 0, why);
    }
    return true;
}

// Reports only a failed Add, under the output's name. Errors while the INI was being written are
// not looked at here, so the caller must check the results of its Emit calls first.
bool StoreIni(BuildContext& ctx, const std::string& name, const IniWriter& ini, SourceError& error) {
    std::string why;
    if (!ctx.outputs.Add(name, std::vector<uint8_t>(ini.Text().begin(), ini.Text().end()), why))
        return error.Set(name, 0, why);
    return true;
}
