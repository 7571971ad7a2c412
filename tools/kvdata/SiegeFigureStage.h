#pragma once
// The figure files of the siege machines, the gate's doors, the shots, splinters and the cannon
// ball (see SiegeFigureArt.h), added to the figures' "files.lst" by the figure stage.
#include <cstdint>
#include <vector>

#include "DataBuild.h"

// Writes a texture and a figure file per row of data/art/siege.txt and appends the file names
// (NUL-terminated) to list. A data set without the table has none.
bool StageSiegeFigures(BuildContext& ctx, std::vector<uint8_t>& list, SourceError& error);
