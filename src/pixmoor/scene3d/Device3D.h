#pragma once
// The 3D device, when one was created. The library itself never creates one, so its hooks
// do nothing; a device given to CreateDirect3DDevice receives everything they are handed.
#include "pixmoor/scene3d/PolygonTypes.h"

#include <cstdint>

namespace kvplat {
class Direct3DDevice;
}
struct PrimitiveBatch;

extern kvplat::Direct3DDevice* g_Direct3DDevice;

// The screen area, in pixels, that the device clips itself. 0 while there is no device.
struct GuardBand {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};
extern GuardBand g_GuardBand;

// Makes device the library's 3D device (the caller keeps it alive until the release):
// installs the two primitive batches and reads the guard band. 0 for a null device or when
// one exists already.
int32_t CreateDirect3DDevice(kvplat::Direct3DDevice* device);
// Forgets the device and the batches; the guard band returns to 0.
void ReleaseDirect3DDevice();

// The three steps of a batch flush.
void BatchBeginHook(const PrimitiveBatch* batch);
void BatchSubmitHook(const PrimitiveBatch* batch);
void BatchSwapHook();

// The pairs of polygon draw callbacks that draw modes 0 and 1 install: each hands the
// vertices' eight device words to the device, and does nothing without one.
struct PolygonDrawPair {
    PolygonDrawFn strip;
    PolygonDrawFn fan;
};
extern const PolygonDrawPair kPolygonDrawPairs[2];
