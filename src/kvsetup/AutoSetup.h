#pragma once
// The setup without a person (CI, scripted installs): no boxes; the stored adapter (or the
// first) is tested in all six modes in row order, a screen that opens counting as OK and one
// that cannot be opened as not available; the results are written and one line per mode is
// printed.
#include "kvsetup/SetupBackend.h"

#include <cstdio>

// 0 when the results were written, else 1 (the reason on err).
int RunAutoSetup(ISetupBackend& backend, std::FILE* out, std::FILE* err);
