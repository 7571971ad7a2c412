#pragma once
// The ship list's data: its section "ShipList0" with the delete and goto row templates, the
// two change buttons and their looks in parchment.ini, and its table section in its own file
// scripts/shiplist.ini (the section's ChartFile).
#include <vector>

#include "DataBuild.h"
#include "IniWriter.h"

// Writes the ship list's sections into parchment.ini and its table file, and adds the pictures
// it shows to the parchments' texture list. A data set without the ship list's pictures has
// none.
bool EmitShipListSections(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error);

namespace shiplist {
// Button sections of parchment.ini; each button's four looks are ANIM 4 x number + 0..3.
constexpr int kDeleteButton = 30;
constexpr int kGotoButton = 31;
constexpr int kChangeButton = 32;
constexpr int kChangeBackButton = 33;
// The table section of scripts/shiplist.ini, used for both tables.
constexpr int kChart = 1;
}  // namespace shiplist
