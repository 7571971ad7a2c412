#pragma once
// The 3D device that the graphics library's hooks hand their work to. Nothing is rasterized:
// the one device there is records every call with what it was given, in order, so that the
// vertex lists, indices, runs, texture ids and render-state codes can be read back. The
// shipped library never creates a device; only tests do.
#include <array>
#include <cstdint>
#include <vector>

namespace kvplat {

// A transformed-and-lit vertex: screen x, y, depth, 1/depth, colour, specular, u, v, as the
// eight 32-bit words the library keeps.
using TLWords = std::array<uint32_t, 8>;

// What the device reports of itself. The guard band is the screen area, in pixels, that the
// device would clip itself (left, right, top, bottom).
struct Direct3DCaps {
    float guardBandLeft = 0.0f;
    float guardBandRight = 0.0f;
    float guardBandTop = 0.0f;
    float guardBandBottom = 0.0f;
};

// One corner of a 2D quad or line piece: position, depth and texture coordinates.
struct QuadCorner {
    float x, y, z, u, v;
};

// The render states the library switches.
enum class RenderStateKind : uint8_t { FogMode, DepthWrite, DepthBuffer };

class Direct3DDevice {
public:
    virtual ~Direct3DDevice() = default;
    virtual Direct3DCaps Caps() const = 0;
    // Non-zero when a scene could be begun.
    virtual int32_t BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void DrawStrip(const std::vector<TLWords>& vertices) = 0;
    virtual void DrawFan(const std::vector<TLWords>& vertices) = 0;
    virtual void BindTexture(int32_t textureId) = 0;
    // A batch of vertices, u16 indices and runs of {3, triangle count} byte pairs.
    virtual void SubmitBatch(const std::vector<TLWords>& vertices, const std::vector<uint16_t>& indices,
                             const std::vector<uint8_t>& runs) = 0;
    virtual void SwapBatches() = 0;
    virtual void BeginBatch() = 0;
    virtual void Quad(const std::array<QuadCorner, 4>& corners) = 0;
    virtual void ClippedQuad(const std::array<QuadCorner, 4>& corners) = 0;
    virtual void Line(const std::array<QuadCorner, 2>& ends) = 0;
    virtual void Clear(int32_t flags, uint32_t colour, float depth) = 0;
    virtual void SetRenderState(RenderStateKind kind, int32_t value) = 0;
    virtual void SetFogColour(uint32_t colour) = 0;
};

// One call the recording device received.
enum class D3DCall : uint8_t {
    BeginScene,
    EndScene,
    Strip,
    Fan,
    BindTexture,
    SubmitBatch,
    SwapBatches,
    BeginBatch,
    Quad,
    ClippedQuad,
    Line,
    Clear,
    RenderState,
    FogColour,
};

struct D3DRecord {
    D3DCall call{};
    std::vector<TLWords> vertices;        // strips, fans, batches
    std::vector<uint16_t> indices;        // batches
    std::vector<uint8_t> runs;            // batches
    std::array<QuadCorner, 4> corners{};  // quads; a line fills the first two
    RenderStateKind state{};
    int32_t value = 0;    // texture id, clear flags, render-state value
    uint32_t colour = 0;  // clear and fog colour
    float depth = 0.0f;   // clear depth
};

class RecordingDevice : public Direct3DDevice {
public:
    explicit RecordingDevice(Direct3DCaps caps = {}, int32_t sceneAnswer = 1)
        : m_Caps(caps), m_SceneAnswer(sceneAnswer) {}

    Direct3DCaps Caps() const override { return m_Caps; }
    int32_t BeginScene() override;
    void EndScene() override;
    void DrawStrip(const std::vector<TLWords>& vertices) override;
    void DrawFan(const std::vector<TLWords>& vertices) override;
    void BindTexture(int32_t textureId) override;
    void SubmitBatch(const std::vector<TLWords>& vertices, const std::vector<uint16_t>& indices,
                     const std::vector<uint8_t>& runs) override;
    void SwapBatches() override;
    void BeginBatch() override;
    void Quad(const std::array<QuadCorner, 4>& corners) override;
    void ClippedQuad(const std::array<QuadCorner, 4>& corners) override;
    void Line(const std::array<QuadCorner, 2>& ends) override;
    void Clear(int32_t flags, uint32_t colour, float depth) override;
    void SetRenderState(RenderStateKind kind, int32_t value) override;
    void SetFogColour(uint32_t colour) override;

    const std::vector<D3DRecord>& Log() const { return m_Log; }
    // The calls of one kind, in order.
    std::vector<D3DRecord> Calls(D3DCall call) const;
    void ClearLog() { m_Log.clear(); }

private:
    D3DRecord& Add(D3DCall call);

    Direct3DCaps m_Caps;
    int32_t m_SceneAnswer;
    std::vector<D3DRecord> m_Log;
};

}  // namespace kvplat
