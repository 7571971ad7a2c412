#pragma once
// The setup dialog's access to the real graphics library: loaded, used and unloaded again for
// every adapter list and every test.
#include "kvsetup/SetupBackend.h"

class LibrarySetupBackend : public ISetupBackend {
public:
    std::vector<std::string> ListAdapters() override;
    int32_t RunModeTest(const std::string& adapter, int32_t width, int32_t height, int32_t bits) override;
    bool IsEscapeDown() override;
};
