#pragma once
// What the trader information dialog (153) shows of a trader, an office and a ship: its
// texts and list entries, built from the world's records with every index checked. The
// dialog puts them into its controls.
#include <cstdint>
#include <string>
#include <vector>

struct DebugListEntry {
    std::string text;
    uint32_t data = 0;
};

namespace shipinfo {

// The trader walk of "<<", ">>" and the index edit. "<<" and ">>" move among the traders
// whose home town is a town (below 20): "<<" from 0 goes to the last such trader, ">>" onto
// any other trader gives 0. The edit takes only a trader whose home town is 20 or more (not
// a town's own merchant) and otherwise keeps the previous index.
uint32_t PrevTrader(uint32_t index);
uint32_t NextTrader(uint32_t index);
uint32_t TypedTrader(int64_t typed, uint32_t previous);

// The ship's trade mode: free, automatic route, war ship, else by the trade-pair table.
std::string TradeModeText(uint16_t flags, int32_t warValue);

struct TraderTexts {
    std::string name;                      // 1156
    std::string homeTown;                  // 1157
    std::string summary;                   // 1160
    std::string money;                     // 1168
    std::vector<DebugListEntry> ships;     // 1159, the first selected
    std::vector<DebugListEntry> offices;   // 1176, the last selected
    std::vector<DebugListEntry> settings;  // 1004
};
// Empty texts for an index that names no trader.
TraderTexts DescribeTrader(uint32_t trader);

struct KontorTexts {
    std::vector<std::string> goods;       // 1170
    std::vector<std::string> businesses;  // 1169
};
// Empty lists for an index that names no office in use.
KontorTexts DescribeKontor(uint32_t office);

struct ShipTexts {
    bool valid = false;
    std::string state;     // 1162
    std::string route;     // 1163
    std::string homePort;  // 1171
    std::string hull;      // 1165
    std::string mode;      // 1166
    std::string captain;   // 1164
    std::string load;      // 1167
    // 1161: lines that the sorted list orders, then the lines put at its top (in the order
    // they stand there).
    std::vector<std::string> sortedLines;
    std::vector<std::string> topLines;
};
ShipTexts DescribeShip(uint32_t ship);

}  // namespace shipinfo
