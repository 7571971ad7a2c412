// kvsetup: tests the display modes of this machine through the graphics library and keeps the
// results where the game's start-up reads them.
#include "kvsetup/AutoSetup.h"
#include "kvsetup/LibrarySetupBackend.h"
#include "kvsetup/SetupDialog.h"
#include "platform/Dialog.h"
#include "platform/Time.h"

#include <cstdio>
#include <cstring>

namespace {
void PrintUsage(std::FILE* to) {
    std::fputs("usage: kvsetup [--auto | --help]\n"
               "  (no option)  the setup dialog: choose the graphic device, test the display modes\n"
               "               full screen and keep the results for the game\n"
               "  --auto       no questions: test all six modes on the stored (or first) device,\n"
               "               count every screen that opens as OK, write the results and print\n"
               "               one line per mode; exit status 0 when the results were written\n"
               "  --help       this text\n",
               to);
}
}  // namespace

int main(int argc, char** argv) {
    bool automatic = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--auto") == 0) {
            automatic = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "kvsetup: unknown option %s\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
    }
    // Without a display nobody watches the show: the test clock lets each one pass at once.
    if (kvplat::IsHeadless())
        kvplat::UseTestClock(true, kvplat::TimeGetTime());
    LibrarySetupBackend backend;
    if (automatic) {
        kvplat::SetDialogBoxesShown(false);
        return RunAutoSetup(backend, stdout, stderr);
    }
    CSetupDialog dialog(backend);
    dialog.DoModal();
    return 0;
}
