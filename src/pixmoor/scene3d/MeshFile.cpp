// Mesh files: loaded whole through the resource stream, their block chain checked once, and
// the mesh's own texture list handed out.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/ResourceSource.h"
#include "pixmoor/device2d/core/ResourceStream.h"
#include "pixmoor/scene3d/Mesh.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The image follows a prefix that keeps its length, so that the walk never leaves it.
constexpr size_t kImagePrefix = 16;
// Larger files are not meshes this library could draw.
constexpr uint32_t kMaxMeshFileBytes = 1u << 28;

uint8_t* Base(const QuorlMesh* mesh) {
    return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(mesh)) - kImagePrefix;
}

}  // namespace

const uint8_t* MeshImageBytes(const QuorlMesh* mesh) { return reinterpret_cast<const uint8_t*>(mesh); }

uint32_t MeshImageLength(const QuorlMesh* mesh) {
    uint32_t length;
    std::memcpy(&length, Base(mesh), 4);
    return length;
}

QuorlMesh* LoadQuorlMeshFile(const char* name, void* container) {
    if (!name)
        return nullptr;
    CResourceStream stream(container);
    // Read access, shared with every other opener.
    if (!stream.Open(name, 64))
        return nullptr;
    const uint32_t length = stream.GetLength();
    if (length < 8 || length > kMaxMeshFileBytes)
        return nullptr;
    auto* base = static_cast<uint8_t*>(std::malloc(kImagePrefix + length));
    if (!base)
        return nullptr;
    std::memcpy(base, &length, 4);
    uint8_t* image = base + kImagePrefix;
    const bool read = stream.Read(image, length) == length;
    stream.Close();
    if (!read || !WalkMeshBlocks(image, length, [](const MeshBlock&) { return true; })) {
        std::free(base);
        return nullptr;
    }
    return reinterpret_cast<QuorlMesh*>(image);
}

void FreeQuorlMeshImage(QuorlMesh* mesh) {
    if (mesh)
        std::free(Base(mesh));
}

DOD_API QuorlMesh* dod_LoadQuorlMesh(const char* fileName) {
    return LoadQuorlMeshFile(fileName, g_ArchiveContainer);
}

DOD_API void dod_FreeQuorlMesh(QuorlMesh* mesh) { FreeQuorlMeshImage(mesh); }

// The entries of the first texture-list block, as many as fit.
DOD_API int32_t dod_GetLocalTextureList(const QuorlMesh* mesh, uint32_t* destination, int32_t capacity) {
    if (!mesh || !destination || capacity < 1)
        return 0;
    int32_t copied = 0;
    WalkMeshBlocks(MeshImageBytes(mesh), MeshImageLength(mesh), [&](const MeshBlock& b) {
        if (b.kind != kMeshTextures)
            return true;
        copied = int32_t(std::min<uint32_t>(uint32_t(capacity), b.size / 4));
        std::memcpy(destination, b.data, size_t(copied) * 4);
        return false;
    });
    return copied;
}
