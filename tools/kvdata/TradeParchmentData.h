#pragma once
// The trading window's data: its section "Tradeparchment0" of parchment.ini, the table
// "Chart<n>" it names in the same file (20 rows of goods, six columns sized for the goods'
// names in the table's font), and its six pictures in the parchments' texture list.
#include <vector>

#include "DataBuild.h"
#include "IniWriter.h"

// Writes the sections into parchment.ini and adds the pictures to its texture list. A data set
// without the trading window's pictures has none.
bool EmitTradeParchment(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error);

namespace tradeparchment {
// The table's section in parchment.ini.
constexpr int kChart = 10;
constexpr int kRows = 20;
constexpr int kColumns = 6;
// The table's fonts: the rows in the 13-point sans, the heads in the bold serif.
constexpr int kRowFont = 4;
constexpr int kHeadFont = 3;
// The buy and sell columns: 48 pixels take the 72-pixel template, whose right part lies in the
// spacing after the column.
constexpr int kPriceColumn = 48;
constexpr int kPriceButtonWidth = 72;
// Rows a little lower than the buttons (26 pixels), so that the window fits a screen of 600.
constexpr int kRowHeight = 23;
constexpr int kRowSpacing = 0;
constexpr int kHeadHeight = 18;
}  // namespace tradeparchment
