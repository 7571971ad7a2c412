/*
 * Writes the world, the towns and the goods under way into one buffer, then hashes that buffer in
 * a single pass.
 */
#include "session/WorldDigest.h"

#include "common/ByteIO.h"
#include "world/Town.h"
#include "world/World.h"

uint64_t Fnv1a64(const uint8_t* data, size_t size, uint64_t hash) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= kFnv64Prime;
    }
    return hash;
}

std::vector<uint8_t> SaveWorldState() {
    std::vector<uint8_t> bytes;
    bytes.reserve(g_World.GetSaveSize() + 64 * 1024);
    ByteWriter out(bytes);
    g_World.Save(out);
    for (const CTown& town : g_Towns)
        town.Save(out);
    // Towns follow the world here, whereas SaveState writes them before it, so these bytes are no
    // slice of a saved image.
    for (const auto& town : g_GoodsEnRoute)
        for (int32_t amount : town)
            out.I32(amount);
    return bytes;
}

uint64_t ComputeWorldDigest() {
    const std::vector<uint8_t> bytes = SaveWorldState();
    return Fnv1a64(bytes.data(), bytes.size());
}
