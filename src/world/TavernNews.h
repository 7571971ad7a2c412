#pragma once
// The informant's piece of news about a town: from the state the player knows and the town's
// actual state, the text (not yet quoted) and the weight of the first rule that fits.
#include <cstdint>
#include <string>

struct TavernNews {
    std::string text;  // empty when no rule gave a text
    uint32_t weight = 0;
};
TavernNews ComposeTavernNews(uint8_t town, uint32_t known, uint32_t actual);
