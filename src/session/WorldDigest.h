#pragma once
// FNV-1a 64 and the saved bytes of the world's sections (the world section, the twenty town
// records and the goods under way to each town). The digest of the whole simulation state,
// which the driver prints and the sync check compares, is HashSimulation(); the digest here
// covers only what those sections restore.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint64_t kFnv64Offset = 0xCBF29CE484222325ull;
constexpr uint64_t kFnv64Prime = 0x100000001B3ull;

// FNV-1a 64 of a byte range, continuing from hash.
uint64_t Fnv1a64(const uint8_t* data, size_t size, uint64_t hash = kFnv64Offset);

// The saved bytes of every section of the world state, in save order.
std::vector<uint8_t> SaveWorldState();

// Fnv1a64 of SaveWorldState(): the saved world sections only.
uint64_t ComputeWorldDigest();
