/*
 * Implements the recording device: each drawing or state call appends one D3DRecord through Add
 * and fills in just the fields that call uses, leaving the others at their defaults. Arguments are
 * copied, so the log does not depend on the caller's buffers. The order of m_Log is the order of
 * the calls.
 */
#include "platform/d3d/Direct3DDevice.h"

namespace kvplat {

// The returned reference is good only until the next Add, because growing the vector may move the
// records.
D3DRecord& RecordingDevice::Add(D3DCall call) {
    m_Log.push_back(D3DRecord{});
    m_Log.back().call = call;
    return m_Log.back();
}

// Returns copies, which stay usable after ClearLog or further calls.
std::vector<D3DRecord> RecordingDevice::Calls(D3DCall call) const {
    std::vector<D3DRecord> found;
    for (const D3DRecord& r : m_Log)
        if (r.call == call)
            found.push_back(r);
    return found;
}

// The answer is fixed at construction and is also logged; a zero lets a caller's failure path be
// exercised.
int32_t RecordingDevice::BeginScene() {
    Add(D3DCall::BeginScene).value = m_SceneAnswer;
    return m_SceneAnswer;
}

void RecordingDevice::EndScene() { Add(D3DCall::EndScene); }

void RecordingDevice::DrawStrip(const std::vector<TLWords>& vertices) {
    Add(D3DCall::Strip).vertices = vertices;
}

void RecordingDevice::DrawFan(const std::vector<TLWords>& vertices) { Add(D3DCall::Fan).vertices = vertices; }

void RecordingDevice::BindTexture(int32_t textureId) { Add(D3DCall::BindTexture).value = textureId; }

void RecordingDevice::SubmitBatch(const std::vector<TLWords>& vertices, const std::vector<uint16_t>& indices,
                                  const std::vector<uint8_t>& runs) {
    D3DRecord& r = Add(D3DCall::SubmitBatch);
    r.vertices = vertices;
    r.indices = indices;
    r.runs = runs;
}

void RecordingDevice::SwapBatches() { Add(D3DCall::SwapBatches); }

void RecordingDevice::BeginBatch() { Add(D3DCall::BeginBatch); }

void RecordingDevice::Quad(const std::array<QuadCorner, 4>& corners) { Add(D3DCall::Quad).corners = corners; }

void RecordingDevice::ClippedQuad(const std::array<QuadCorner, 4>& corners) {
    Add(D3DCall::ClippedQuad).corners = corners;
}

// Corners 2 and 3 stay zero.
void RecordingDevice::Line(const std::array<QuadCorner, 2>& ends) {
    D3DRecord& r = Add(D3DCall::Line);
    r.corners[0] = ends[0];
    r.corners[1] = ends[1];
}

void RecordingDevice::Clear(int32_t flags, uint32_t colour, float depth) {
    D3DRecord& r = Add(D3DCall::Clear);
    r.value = flags;
    r.colour = colour;
    r.depth = depth;
}

void RecordingDevice::SetRenderState(RenderStateKind kind, int32_t value) {
    D3DRecord& r = Add(D3DCall::RenderState);
    r.state = kind;
    r.value = value;
}

void RecordingDevice::SetFogColour(uint32_t colour) { Add(D3DCall::FogColour).colour = colour; }

}  // namespace kvplat
