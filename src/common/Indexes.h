#pragma once
// Index types of the world's records and their "none" values.
#include <cstdint>

using TownIndex = uint8_t;    // 0..19; 20 or more (as a rule 255) means no town or at sea
using TraderIndex = uint8_t;  // 0..19 the towns' own merchants, players and competitors from 20
using PoolIndex = uint16_t;   // ships, convoys, offices, events, businesses

constexpr uint16_t kNone16 = 0xFFFF;
constexpr uint8_t kNone8 = 0xFF;

constexpr int kTownCount = 20;
constexpr int kForeignSlotCount = 12;  // daily slots 20..31 of the foreign destinations
constexpr int kMaxPlayers = 8;

// Money is a signed 32-bit count of coins; traders' money is clamped to this each tick.
constexpr int32_t kMaxMoney = 999999999;
