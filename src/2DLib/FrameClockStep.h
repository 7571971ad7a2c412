#pragma once
// The frame clock of the 2D layer. Each frame is stamped with the timer's time less the time
// spent taking screenshots; frames are at least 20 ms apart and every frame yields at least
// 1 ms. The game clock (the sum of the frame deltas, which animations, timers, the session and
// the network thread read) is FrameClock of src/common: this clock advances it.
#include <cstdint>

#include "common/FrameClock.h"

// Time stamp of the current frame in milliseconds (timer time less g_PausedTime).
extern uint32_t g_FrameTime;
// Milliseconds between the last two frames (10 after the start).
extern uint32_t g_FrameDelta;
// Milliseconds spent taking screenshots; kept out of the frame times.
extern uint32_t g_PausedTime;

// The start values: frame time now, delta 10, game clock 0, no paused time. Runs when the
// graphics library starts.
void StartFrameClock();
// Once per frame: paces the frame to at least 20 ms after the last one, then sets the frame
// time and delta and advances the game clock by the delta.
void StepFrameClock();
