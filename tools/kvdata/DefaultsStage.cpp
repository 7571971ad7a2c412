// The 2D layer's default objects, "./scripts/default.ini": the cursors with their texture list,
// which also registers the filled rectangle's two shades and the neutral panel, and the
// animation, timer and motion every widget falls back to when its own section names none.
#include <array>

#include "DataStages.h"
#include "IniWriter.h"

namespace {
constexpr const char* kDefaultIni = "./scripts/default.ini";
constexpr const char* kDefaultIniOutput = "scripts/default.ini";
constexpr int kCursorList = 15000;

// An animation of one set: the first frame of a texture, drawn at the animation's place.
AnimSection SingleFrame(int index, const TextureEntry& tex, int frame) {
    AnimSection anim;
    anim.index = index;
    anim.sets = {{AnimPart{tex.id, frame, 0, 0, tex.width, tex.height}}};
    anim.timerFile = kDefaultIni;
    anim.timerId = 0;
    return anim;
}
}  // namespace

bool StageDefaults(BuildContext& ctx, SourceError& error) {
    if (!LoadTextureTable(ctx, error))
        return false;
    const std::string shown = "data/art/textures.txt";
    const char* names[] = {"ui/cursors", "ui/fill-half", "ui/fill-dense", "ui/panel"};
    std::array<const TextureEntry*, 4> tex{};
    size_t found = 0;
    for (size_t i = 0; i < tex.size(); ++i) {
        const auto it = ctx.textures.find(names[i]);
        tex[i] = it == ctx.textures.end() ? nullptr : &it->second;
        found += tex[i] != nullptr;
    }
    // A data set without the 2D layer's pictures (a test's small one) has no default objects.
    if (found == 0)
        return true;
    for (size_t i = 0; i < tex.size(); ++i)
        if (!tex[i])
            return error.Set(shown, 0, std::string("the default objects need the texture ") + names[i]);
    const TextureEntry& cursors = *tex[0];
    if (cursors.id != kCursorList || tex[1]->id != 15001 || tex[2]->id != 15002)
        return error.Set(shown, cursors.line,
                         "the cursors must be texture 15000 and the rectangle's shades 15001 and 15002");
    if (cursors.frames < 2)
        return error.Set(shown, cursors.line, "ui/cursors needs two frames, one per cursor slot");

    IniWriter ini;
    ini.Comment("The default objects of the 2D layer, written by kvdata: the texture list loaded with");
    ini.Comment("the cursors at start-up (cursors, the filled rectangle's shades, the neutral panel);");
    ini.Comment("cursor slots 0 (arrow) and 1 (hourglass), each pointing at its top left corner; the");
    ini.Comment("timer of one second, the neutral bevelled panel and the motion standing still that");
    ini.Comment("a widget falls back to when its own section names none.");
    bool ok = EmitTexList(ini, kCursorList, {cursors.id, tex[1]->id, tex[2]->id, tex[3]->id});
    ok = ok && EmitAnim(ini, SingleFrame(kCursorList, cursors, 0)) &&
         EmitAnim(ini, SingleFrame(kCursorList + 1, cursors, 1));
    ok = ok && EmitTimer(ini, TimerSection{0, {1000}});
    ok = ok && EmitAnim(ini, SingleFrame(0, *tex[3], 0));
    MotionSection still;
    still.wayPoints = {{0, 0, 0}};
    still.timerFile = kDefaultIni;
    still.loop = true;
    ok = ok && EmitMotion(ini, still);
    std::string why;
    if (!ok ||
        !ctx.outputs.Add(kDefaultIniOutput, std::vector<uint8_t>(ini.Text().begin(), ini.Text().end()), why))
        return error.Set(kDefaultIniOutput, 0, ok ? why : ini.Error());
    return true;
}
