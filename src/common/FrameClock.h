#pragma once
// The game clock in milliseconds: the sum of the measured frame durations, advanced
// once per frame by the frame loop. The session's time steps, the autosave timer and the
// network thread read it. Tests and the headless driver advance it by hand.
#include <atomic>
#include <cstdint>

class FrameClock {
public:
    static uint32_t Now() { return s_now.load(std::memory_order_relaxed); }
    static void Advance(uint32_t ms) { s_now.fetch_add(ms, std::memory_order_relaxed); }
    static void Set(uint32_t ms) { s_now.store(ms, std::memory_order_relaxed); }
    // Frames stepped since the frame loop started (the session's command journal reads it).
    static uint32_t Frame() { return s_frame.load(std::memory_order_relaxed); }
    static void CountFrame() { s_frame.fetch_add(1, std::memory_order_relaxed); }
    static void SetFrame(uint32_t frame) { s_frame.store(frame, std::memory_order_relaxed); }

private:
    static inline std::atomic<uint32_t> s_now{0};
    static inline std::atomic<uint32_t> s_frame{0};
};
