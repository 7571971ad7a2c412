/*
 * Fills in the Direct3D device interface with empty bodies, so each draw, batch and state call
 * returns at once and a caller is timed on its own work plus the virtual call. The one piece of
 * state is the caps given at construction, which Caps() hands back unchanged.
 */
#pragma once
// A 3D device that takes everything the library hands it and keeps nothing, so that a
// benchmark measures the library's side alone.
#include "platform/d3d/Direct3DDevice.h"

class DiscardingDevice : public kvplat::Direct3DDevice {
public:
    explicit DiscardingDevice(kvplat::Direct3DCaps caps = {}) : m_caps(caps) {}
    kvplat::Direct3DCaps Caps() const override { return m_caps; }
    // Answers 1 each time and tracks no open scene, so nothing here depends on EndScene being
    // paired with it.
    int32_t BeginScene() override { return 1; }
    void EndScene() override {}
    void DrawStrip(const std::vector<kvplat::TLWords>&) override {}
    void DrawFan(const std::vector<kvplat::TLWords>&) override {}
    void BindTexture(int32_t) override {}
    void SubmitBatch(const std::vector<kvplat::TLWords>&, const std::vector<uint16_t>&,
                     const std::vector<uint8_t>&) override {}
    void SwapBatches() override {}
    void BeginBatch() override {}
    void Quad(const std::array<kvplat::QuadCorner, 4>&) override {}
    void ClippedQuad(const std::array<kvplat::QuadCorner, 4>&) override {}
    void Line(const std::array<kvplat::QuadCorner, 2>&) override {}
    void Clear(int32_t, uint32_t, float) override {}
    void SetRenderState(kvplat::RenderStateKind, int32_t) override {}
    void SetFogColour(uint32_t) override {}

private:
    kvplat::Direct3DCaps m_caps;
};
