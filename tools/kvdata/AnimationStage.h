#pragma once
// "./scripts/animation.ini": one file shared by the event parchment ([Video]), the animation
// panel ([Animation], [Rahmen], [Anim%i]) and the building animations ([GebaeudeAni]), with the
// one texture list 31000 that the animation panel loads at the game screen's set-up and in
// which the parchment and the building windows find their pictures too.
#include <vector>

#include "DataBuild.h"
#include "IniWriter.h"

namespace animation {
constexpr const char* kIniOutput = "scripts/animation.ini";
constexpr const char* kIniFile = "./scripts/animation.ini";
constexpr int kTextureList = 31000;
// Texture ids of list 31000. The building animations' decoration is 31013 and 31014 (fixed by
// the game); the animation panel takes its ids from 31000..31099, the building windows' pictures
// from 31100 on. The event parchment's are:
constexpr int kVideoBackgroundId = 31200;  // BGID: selected as render source, never drawn
constexpr int kVideoFrameId = 31201;       // RahmenID: the eight frame pieces
constexpr int kVideoTextBackId = 31202;    // PergamentID: its first frame lies under the text
constexpr int kFirstStillId = 31210;       // Schluss0..26: 31210..31236
constexpr int kEventKinds = 27;
// The still pictures' size: the film rectangle's width and the room the parchment (429 x 432)
// leaves above its heading, text and buttons.
constexpr int kStillWidth = 400;
constexpr int kStillHeight = 210;
}  // namespace animation

// One contributor to animation.ini. It runs before the art stage: it may draw pictures (storing
// the files in ctx.outputs and handing their TEX sections to the art stage through
// ctx.generatedTextures) or name pictures of the texture registry (LoadTextureTable gives
// ctx.textures). It writes its own sections into the file and appends every texture id it shows
// to `listed`, which becomes TEXLIST31000. False with the reason set in `error`.
using AnimationIniPart = bool (*)(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed,
                                  SourceError& error);

// The hook: the contributors in the order their sections stand in the file. A new part adds
// its function to this list in AnimationStage.cpp and nothing else.
const std::vector<AnimationIniPart>& AnimationIniParts();

// The event parchment's part: [Video] with the 27 still pictures, the frame and the text
// background, all drawn here. A data set without fonts draws the stills without their titles.
bool EmitVideoSection(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error);

// Runs every part and writes the file with TEXLIST31000 at its end. Runs before the art stage.
bool StageAnimation(BuildContext& ctx, SourceError& error);
