#pragma once
// The townsfolk's figure files (see FigureKinds.h for their sources): drawing a set's frames
// into its texture, the figure file of a set, and the review sheet of all sets.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "DataBuild.h"
#include "FigureKinds.h"
#include "townview/creatures/LcrWriter.h"

using FigureRect = Rect;

struct FigureFrameArt {
    FigureRect rect;  // in the set's texture
    int anchorX = 0;  // the feet, in texture coordinates
    int anchorY = 0;
};

struct FigurePhaseRecord {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t code = 0;
};

// A set's frames as drawn: the same phases in every direction.
struct FigureSetArt {
    std::vector<FigurePhaseRecord> phases;
    std::vector<std::vector<FigureFrameArt>> directions;  // eight, from 0x00 clockwise
    Canvas32 texture{0, 0};
    std::string textureName;
    // The ground shadow every frame shares: its rectangle in the shadow texture and its top-left
    // from the anchor.
    std::string shadowTexture;
    FigureRect shadow;
    int shadowDx = 0;
    int shadowDy = 0;
};

// Draws every frame of the set (8 directions x the phases of its type) into its texture.
// False when an action of the type finds no phase or a frame comes out empty.
bool DrawFigureSet(const FigureSetSource& source, FigureSetArt& art);

// The figure file of a drawn set: header, the kind's parameters, phases, shadow, per direction
// the frames with their one slice, the texture's name, no trailing records.
LcrFile FigureSetFile(const FigureSetSource& source, const FigureSetArt& art);
std::vector<uint8_t> EncodeFigureSet(const FigureSetSource& source, const FigureSetArt& art);

// Every set in rows, enlarged on stripes of grass and paving.
Canvas32 FigureReviewSheet(const std::vector<std::pair<const FigureSetSource*, const FigureSetArt*>>& sets);

// Writes the figure textures, the shared shadow texture, a figure file per row of
// data/art/figures.txt and CreaturePath's "files.lst". A data set without the table has none.
bool StageFigures(BuildContext& ctx, SourceError& error);
