#pragma once
// The 3D side's share in the library's start-up and shutdown, the CPU feature word and the
// blitter set-up order, and the per-screen render-state blocks.
#include <cstdint>

// CPU feature bits the blitters choose their paths by.
constexpr uint32_t kCpuMMX = 1u << 23;
constexpr uint32_t kCpuFXSR = 1u << 24;
constexpr uint32_t kCpuSSE = 1u << 25;

// The library's CPU feature word (read at start-up, reduced by gl.cfg).
extern uint32_t g_CpuFeatures;

// Clears the eight scene-buffer heads so the first frame starts empty.
void ResetSceneBuffers();
// Fills the 2048 reciprocals: entry 0 is 0, entry i is 0x10000 / i.
void BuildReciprocalTable();
uint32_t GetReciprocal(int i);
constexpr int kReciprocalCount = 2048;
// Allocates the 9216-byte polygon sort table of the scene drawing.
void* AllocSortTable();
void* GetSortTable();
constexpr int kSortTableBytes = 9216;
// The processor's standard feature bits (MMX 23, FXSR 24, SSE 25).
uint32_t ReadCpuFeatures();
// Runs once after g_CpuFeatures is set: drops the SSE bit without FXSR, then sets up the
// blitter banks and the 3D pipeline in their fixed order.
void InitBlitters();
// The 3D pipeline's work area and state variables to their start values.
void ResetPipelineState();
// Frees the scene buffers and the sort table and clears the active world.
void FreeSceneBuffers();
// Submits a pending primitive batch. No batch buffers exist without a 3D device, so this
// returns at once; the callers keep calling it where a batch would have to be drawn first.
void FlushPrimitiveBatch();
// Forgets both batch buffers (without freeing).
void ResetPrimitiveBatches();

// A copy of the library's render state, one per screen.
struct RenderState {
    intptr_t renderSource = 0;
    intptr_t renderDest = -1;
    uint32_t blendMode = 0;
    uint32_t constantColor = 0xFFFFFFFFu;
    float constantZ = 0.0f;
    int32_t polygonDrawMode = 0;
    int32_t backfaceCulling = 0;
    int32_t zBufferMode = 0;
    int32_t zWrite = 0;
    int32_t fog = 0;
    float objectMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float pivot[3] = {0, 0, 0};
    float translation[3] = {0, 0, 0};
    float lightMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t scaling = 0;          // 2D scale state: on/off
    int32_t scaleX = 0x10000;     // 16.16 factors from logical to surface pixels
    int32_t scaleY = 0x10000;
};
using RenderStateBlock = RenderState;

extern RenderState g_RenderState;

// Allocates a block with the default state and stores it in *owner.
void CreateRenderStateBlock(RenderStateBlock** owner);
void SaveRenderState(RenderStateBlock* block);
void RestoreRenderState(const RenderStateBlock* block);
// Frees *owner and clears it.
void FreeRenderStateBlock(RenderStateBlock** owner);
