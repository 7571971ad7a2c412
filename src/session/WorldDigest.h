#pragma once
// A 64-bit digest of the whole world state: FNV-1a over the bytes the save game holds for it
// (the world section, the twenty town records and the goods under way to each town). Two
// machines, or two runs, that simulated the same commands have the same digest; the headless
// driver prints it and the lockstep sync check can compare it.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint64_t kFnv64Offset = 0xCBF29CE484222325ull;
constexpr uint64_t kFnv64Prime = 0x100000001B3ull;

// FNV-1a 64 of a byte range, continuing from hash.
uint64_t Fnv1a64(const uint8_t* data, size_t size, uint64_t hash = kFnv64Offset);

// The saved bytes of every section of the world state, in save order.
std::vector<uint8_t> SaveWorldState();

// Fnv1a64 of SaveWorldState().
uint64_t ComputeWorldDigest();
