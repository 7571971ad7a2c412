#pragma once
// The figure files of the town view's ships and animals (see CreatureFigureArt.h), added to the
// figures' "files.lst" by the figure stage.
#include <cstdint>
#include <vector>

#include "DataBuild.h"

// Writes a texture and a figure file per row of data/art/creatures.txt and appends the file
// names (NUL-terminated) to list. A data set without the table has none.
bool StageCreatureFigures(BuildContext& ctx, std::vector<uint8_t>& list, SourceError& error);
