#pragma once
// The small text helpers of the town hall window's pages: formatting, the rank words and titles
// of the people it names.
#include <cstdint>
#include <cstdio>
#include <string>

#include "world/Council.h"
#include "world/Trader.h"

namespace townhall {

template <class... Args> std::string Format(const char* format, Args... args) {
    char text[1024];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

inline const char* RankWord(uint8_t level) {
    const char* word = CTrader::GetRankLevelText(level);
    return word ? word : "";
}

// The social title of a trader in his home town, by his sex.
inline const char* TitleOf(const CTrader& trader) {
    const uint8_t rank = trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
    const char* title = CTrader::GetSocialRankTitle(rank, (trader.m_male & 1) != 0);
    return title ? title : "";
}

}  // namespace townhall
