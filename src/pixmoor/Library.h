#pragma once
// The library frame: start-up and shutdown of every global object in a fixed order, and
// the small system exports.
#include "pixmoor/device2d/core/ResourceSource.h"

#include <cstdint>

// The CPU feature word from the processor, less the bits gl.cfg switches off.
void InitCpuFeatures();

// True between a start-up and the following shutdown.
bool IsLibraryStarted();

constexpr const char* kDllInfoText = "V3E Vizive";
