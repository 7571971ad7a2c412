#pragma once
// The animation panel's and the building animations' part of "./scripts/animation.ini", from
// data/art/scenes.txt: the sections [Animation], [Rahmen], [Anim%i] and [GebaeudeAni], and
// their pictures (the scenes, the panel's frame and the window decoration, textures 31013 and
// 31014), drawn into art/scenes/ and listed in the file's texture list 31000.
#include <string>
#include <vector>

#include "DataBuild.h"
#include "IniWriter.h"

namespace scenes {

constexpr const char* kSource = "art/scenes.txt";
// The decoration the church and tavern windows draw round their pictures.
constexpr int kDecoBarsTexture = 31013;
constexpr int kDecoSidesTexture = 31014;
// The building animations' table size.
constexpr int kMaxBuildingAnims = 19;

struct PanelEntry {
    int entry = 0;
    int texture = 0;
    std::string scene;
    int frames = 1;
    int line = 0;
};
struct BuildingAnim {
    int frames = 0;
    int frameTime = 0;
};
struct SceneTable {
    int frameTexture = 0;
    std::vector<PanelEntry> entries;  // by entry number, 0 up without gaps
    std::vector<BuildingAnim> anims;  // 0 up without gaps
};

// Reads and checks the table; a data set without the file has an empty table (true).
bool LoadSceneTable(const BuildContext& ctx, SceneTable& table, SourceError& error);

}  // namespace scenes

// A part of the animation.ini stage: draws the table's pictures (handing them to the art
// stage), writes the panel's and the building animations' sections and adds their texture ids
// to `listed`. Nothing without the table.
bool EmitAnimationPanelSections(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed,
                                SourceError& error);
