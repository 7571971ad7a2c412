// libFuzzer target of the save section loaders (the world's with its traders, offices and
// businesses, and the towns'): see SaveSectionRun.h. Its corpus starts from
// tests/fixtures/save-sections, which holds the demo sections and the damaged ones found.
#include "fuzz/SaveSectionRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    savefuzz::LoadAndRun(data, size);
    return 0;
}
