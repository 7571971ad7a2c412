#pragma once
// The scene pipeline's floating-point mode: rounding toward zero for as long as the scope
// lives, the caller's mode restored on every way out. Arithmetic stays single precision.
#include <cfenv>

class PipelineFloatMode {
public:
    PipelineFloatMode() : m_Saved(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
    ~PipelineFloatMode() { std::fesetround(m_Saved); }
    PipelineFloatMode(const PipelineFloatMode&) = delete;
    PipelineFloatMode& operator=(const PipelineFloatMode&) = delete;

private:
    int m_Saved;
};
