#pragma once
// What the setup dialog needs of the graphics library and the keyboard: the program gives it
// the real library (loaded afresh for every call), tests give it a stand-in.
#include <cstdint>
#include <string>
#include <vector>

class ISetupBackend {
public:
    virtual ~ISetupBackend() = default;
    // The text of every display adapter the library lists, in its order; empty when the
    // library lists none or cannot be loaded and started.
    virtual std::vector<std::string> ListAdapters() = 0;
    // Tests one mode full screen on the named adapter ("" the default device): 1 when the test
    // screen was opened and shown, 2 when it could not be opened (or the library not loaded).
    virtual int32_t RunModeTest(const std::string& adapter, int32_t width, int32_t height, int32_t bits) = 0;
    // True while the Escape key is held down.
    virtual bool IsEscapeDown() = 0;
};
