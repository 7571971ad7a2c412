/*
 * Builds scripts/animation.ini by running a fixed list of contributor functions over one shared
 * IniWriter and one shared list of texture ids. The collected ids are checked for duplicates,
 * written as the closing texture list, and only then is the text stored.
 */
#include "AnimationStage.h"

#include <algorithm>

#include "BuildingSceneStage.h"
#include "DataStages.h"

using namespace animation;

const std::vector<AnimationIniPart>& AnimationIniParts() {
    static const std::vector<AnimationIniPart> parts = {
        &EmitVideoSection,
        &EmitAnimationPanelSections,
    };
    return parts;
}

bool StageAnimation(BuildContext& ctx, SourceError& error) {
    IniWriter ini;
    ini.Comment("The event parchment, the animation panel and the building animations, written by kvdata.");
    ini.Comment("TEXLIST31000 at the end holds every picture they show; the animation panel loads it at");
    ini.Comment("the game screen's set-up and the others find their pictures there.");
    std::vector<int> listed;
    // The first part that fails ends the stage before anything is stored under kIniOutput.
    for (AnimationIniPart part : AnimationIniParts())
        if (!part(ctx, ini, listed, error))
            return false;
    // A data set that gives none of the parts' sources has no file.
    if (listed.empty())
        return true;
    // Only the copy is sorted, so EmitTexList still receives the ids in the order the parts
    // appended them.
    std::vector<int> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return error.Set(kIniOutput, 0,
                         "texture " + std::to_string(*std::adjacent_find(sorted.begin(), sorted.end())) +
                             " is listed twice in TEXLIST31000");
    if (!EmitTexList(ini, kTextureList, listed))
        return error.Set(kIniOutput, 0, ini.Error());
    return StoreIni(ctx, kIniOutput, ini, error);
}
