#pragma once
// What the tavern windows are offered: the surplus buyer's deal and the informant's talk.
#include <cstdint>
#include <string>

#include "common/Indexes.h"

// The surplus buyer's offer for one good (16 bytes as the window keeps it).
struct SurplusOffer {
    uint32_t tick = 0;    // when made
    int32_t price = 0;    // for the whole amount
    uint16_t amount = 0;  // whole loads or barrels
    uint16_t spare = kNone16;
    uint8_t buyer = kNone8;  // the town merchant who carries the goods away
    uint8_t player = kNone8;
    uint8_t good = 0;
};

// The informant's offer: a piece of news (the command kind 65) or a piece of a map (74).
struct InformantOffer {
    uint32_t kind = 65;
    uint32_t player = 0;
    uint32_t subject = 0xFFFF;  // this town for news; the letter for a map piece
    uint32_t price = 10;
    uint32_t newsTown = 0xFFFF;  // the town the news is about; cell bit x 32 + town for a map piece
    uint16_t firstName = 0;
    uint16_t familyName = 0;
    std::string text;  // between double quotes; empty while nothing was said
};

// The payload of a delivery order as its event record keeps it (record offsets 8..23).
constexpr int kDeliveryPayloadSize = 16;
