#pragma once
// A clean 3D state for each test: no objects, lights, device, sort buffers or callbacks, the
// identity transform, an empty message-box sink; and a recording device for tests that read
// what the hooks hand on.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/screen/RenderViewport.h"
#include "pixmoor/scene3d/Device3D.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/Scene.h"
#include "platform/Dialog.h"
#include "platform/d3d/Direct3DDevice.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <memory>

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        ReleaseDirect3DDevice();
        dod_FreeAllObjects();
        while (g_LightList)
            dod_RemoveLight(g_LightList);
        FreeSortBuffers();
        g_RenderState = RenderState{};
        g_SortFlags = 0;
        g_SortScale = 1.0f;
        DrawStripCallback = nullptr;
        DrawFanCallback = nullptr;
        static constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        dod_3dTrans_LoadMatrix(kIdentity);
        dod_3dTrans_SetPivotPoint(0, 0, 0);
        dod_3dTrans_SetTranslation(0, 0, 0);
        kvplat::ClearDialogSink();
        dod_EnableMessageBoxes(1);
        std::fesetround(FE_TONEAREST);
    }

    // A device that records, with the polygon callbacks of draw mode 0 pointing at it.
    kvplat::RecordingDevice& UseDevice(kvplat::Direct3DCaps caps = {}) {
        m_device = std::make_unique<kvplat::RecordingDevice>(caps);
        EXPECT_EQ(CreateDirect3DDevice(m_device.get()), 1);
        DrawStripCallback = kPolygonDrawPairs[0].strip;
        DrawFanCallback = kPolygonDrawPairs[0].fan;
        return *m_device;
    }

    std::unique_ptr<kvplat::RecordingDevice> m_device;
};

// A 640 x 480 viewport, active while it lives.
struct ActiveViewport {
    ActiveViewport() { viewport.Activate(); }
    ~ActiveViewport() { CViewport::ClearActiveViewport(); }
    CRenderViewport viewport;
};
