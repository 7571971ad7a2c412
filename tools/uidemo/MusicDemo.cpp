/*
 * Plays one file as music through a newly made sound manager and prints the volume while it runs.
 * After the arguments are read and the clock is chosen, a loop sleeps, copies the platform time
 * into the shared g_FrameTime and updates the fades, until the music stops or the time limit
 * passes. Failures to open end in the same clean-up as a full run.
 */
#include "MusicDemo.h"

#include "2DLib/FrameClockStep.h"
#include "platform/Sound.h"
#include "platform/Time.h"
#include "shell/SoundManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kFrameMs = 20;

// Returns 1 so that a caller can print the reason and set its exit code in one statement.
int Fail(const char* text) {
    std::fprintf(stderr, "uidemo --music: %s\n", text);
    return 1;
}

}  // namespace

int RunMusicDemo(int argc, char** argv) {
    std::string file;
    uint32_t seconds = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = uint32_t(std::atoi(argv[++i]));
        else if (file.empty())
            file = argv[i];
        else
            return Fail("usage: uidemo --music FILE [--seconds N]");
    }
    if (file.empty())
        return Fail("usage: uidemo --music FILE [--seconds N]");
    // The clock is switched before the manager exists, so every time read below comes from the
    // same clock.
    if (kvplat::IsHeadless())
        kvplat::UseTestClock(true, 0);

    // As the session loop makes it.
    g_SoundManager = new CSoundManager();
    g_SoundManager->LoadBuildingStreams();
    int result = 0;
    if (!g_SoundManager->Init()) {
        result = Fail("no sound output opened");
    } else {
        int32_t rate = 0, bits = 0;
        kvplat::SndGetDigitalFormat(g_SoundManager->GetDriver(), &rate, &bits, nullptr);
        std::printf("uidemo --music: %s output at %d Hz, %d bit\n",
                    kvplat::SndIsNullDevice(g_SoundManager->GetDriver()) ? "null" : "SDL audio", rate, bits);
        g_FrameTime = kvplat::TimeGetTime();
        const uint32_t length = g_SoundManager->PlayMusic(file.c_str(), 100, false, false);
        if (length == 0) {
            result = Fail(("the file does not open as a stream: " + file).c_str());
        } else {
            std::printf("uidemo --music: %s, %u ms, fading in to volume %d\n", file.c_str(), length,
                        g_SoundManager->GetMusicVolume());
            const uint32_t start = g_FrameTime;
            // With N = 3 the limit is 3000 ms; without it a file of 4200 ms gets 4700, so the
            // limit does not cut off its end.
            const uint32_t limit = seconds > 0 ? seconds * 1000 : length + 500;
            uint32_t reported = 0;
            while (g_SoundManager->IsMusicPlaying() && g_FrameTime - start < limit) {
                kvplat::Sleep(kFrameMs);
                g_FrameTime = kvplat::TimeGetTime();
                g_SoundManager->UpdateFades();
                // Rounding down keeps reports on whole seconds: at 2340 ms with 1000 reported,
                // 2000 is printed and the next report is due at 3000. A long step skips seconds
                // instead of printing a backlog.
                if (g_FrameTime - start >= reported + 1000) {
                    reported = (g_FrameTime - start) / 1000 * 1000;
                    std::printf("uidemo --music: %5u ms, volume %d\n", reported,
                                kvplat::SndStreamVolume(g_SoundManager->GetMusicStream()));
                }
            }
        }
    }
    delete g_SoundManager;
    g_SoundManager = nullptr;
    return result;
}
