#pragma once
// Mesh files written by the tests, block by block, and loaded through the export; a fixture
// with a recording device, a 640 x 480 viewport (scale 256, centre 320, 240, near 0.1, far
// 100) and a working folder for the files.
#include "../pixmoor/TempFolder.h"
#include "SceneFixture.h"

#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/scene3d/Mesh.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

class MeshWriter {
public:
    MeshWriter() : m_bytes(4, 0) {}

    MeshWriter& Raw(uint32_t kind, const void* data, uint32_t size) {
        Word(kind);
        Word(size);
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
        return *this;
    }
    template <typename T> MeshWriter& Block(uint32_t kind, const std::vector<T>& values) {
        return Raw(kind, values.data(), uint32_t(values.size() * sizeof(T)));
    }
    MeshWriter& Box(float ox, float oy, float oz, float ex, float ey, float ez) {
        return Block<float>(kMeshBox, {ox, oy, oz, ex, ey, ez});
    }
    MeshWriter& Draw() { return Raw(kMeshDraw, nullptr, 0); }
    MeshWriter& End() {
        Word(kMeshEndMarker);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

    // Written to name in the working folder and loaded.
    QuorlMesh* Load(const char* name = "mesh.qm") const {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(m_bytes.data()), std::streamsize(m_bytes.size()));
        return dod_LoadQuorlMesh(name);
    }

private:
    void Word(uint32_t w) {
        const auto* p = reinterpret_cast<const uint8_t*>(&w);
        m_bytes.insert(m_bytes.end(), p, p + 4);
    }
    std::vector<uint8_t> m_bytes;
};

// A square of four vertices at depth 8 (corners x, y = -1 or 1, screen 288..352 by 208..272),
// all normals facing the camera, white, in one group of two front-facing triangles; no box
// and no draw block yet.
inline MeshWriter SquareMesh(float dx = 0.0f, float z = 0.0f) {
    MeshWriter w;
    w.Block<float>(kMeshPositions, {-1 + dx, -1, z, 1 + dx, -1, z, 1 + dx, 1, z, -1 + dx, 1, z})
        .Block<float>(kMeshNormals, {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1})
        .Block<uint32_t>(kMeshColours, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu})
        .Block<uint8_t>(kMeshIndices, {0, 1, 2, 0, 2, 3})
        .Block<uint8_t>(kMeshGroups, {0, 2});
    return w;
}

class MeshTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        m_view = std::make_unique<ActiveViewport>();
        m_device = &UseDevice({-1000.0f, 2000.0f, -1000.0f, 2000.0f});
        dod_3dTrans_SetTranslation(0, 0, 8);
        dod_SetLightColorAmbient(0xFFFFFFFFu);
        ResetMeshStatistics();
    }
    void TearDown() override {
        for (QuorlMesh* m : m_meshes)
            dod_FreeQuorlMesh(m);
        dod_SetLightColorAmbient(0xFFFFFFFFu);
        m_view.reset();
        SceneTest::TearDown();
    }

    QuorlMesh* Load(const MeshWriter& w) {
        QuorlMesh* mesh = w.Load();
        if (mesh)
            m_meshes.push_back(mesh);
        return mesh;
    }

    // Draws the mesh and flushes; the batch the device received, or an empty record.
    kvplat::D3DRecord DrawAndSubmit(QuorlMesh* mesh, const uint32_t* textures = nullptr) {
        m_device->ClearLog();
        dod_DrawQuorlMesh(mesh, textures);
        FlushPrimitiveBatch();
        const auto batches = m_device->Calls(kvplat::D3DCall::SubmitBatch);
        return batches.empty() ? kvplat::D3DRecord{} : batches.back();
    }

    std::vector<int32_t> Binds() const {
        std::vector<int32_t> ids;
        for (const kvplat::D3DRecord& r : m_device->Calls(kvplat::D3DCall::BindTexture))
            ids.push_back(r.value);
        return ids;
    }

    TempWorkFolder m_folder;
    std::unique_ptr<ActiveViewport> m_view;
    kvplat::RecordingDevice* m_device = nullptr;
    std::vector<QuorlMesh*> m_meshes;
};
