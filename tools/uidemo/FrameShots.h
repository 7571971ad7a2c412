#pragma once
// The demo's presented frames: their hash and their pictures.
#include <cstdint>

#include "platform/DisplayWindow.h"

// FNV-1a over the presented pixels.
uint64_t FrameHash(const kvplat::PresentedFrame& frame);
// Writes the frame as a 32-bit PNG file.
bool WriteScreenshot(const kvplat::PresentedFrame& frame, const char* file);
