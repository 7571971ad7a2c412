#pragma once
// A stand-in for the graphics library: a fixed adapter list, modes whose screen cannot be
// opened, and a record of every test asked for.
#include "kvsetup/SetupBackend.h"
#include "kvsetup/SetupTables.h"

#include <set>
#include <string>
#include <vector>

class FakeSetupBackend : public ISetupBackend {
public:
    std::vector<std::string> adapters;
    std::set<std::string> refusedModes;  // value names, "800x600x32"
    bool escapeHeld = false;
    std::vector<std::string> tests;  // "adapter|800x600x16" per test, in order
    int listCalls = 0;

    std::vector<std::string> ListAdapters() override {
        ++listCalls;
        return adapters;
    }
    int32_t RunModeTest(const std::string& adapter, int32_t width, int32_t height, int32_t bits) override {
        const std::string mode = ModeValueName(width, height, bits);
        tests.push_back(adapter + "|" + mode);
        return refusedModes.count(mode) ? MODE_UNAVAILABLE : MODE_OK;
    }
    bool IsEscapeDown() override { return escapeHeld; }
};
