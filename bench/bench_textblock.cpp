// A letter of about 2,000 characters with font, alignment and picture codes and soft hyphens,
// laid out and drawn by CTextBlock::Draw (which lays the text out on every draw) into an
// 800 x 600 frame of the graphics library, started headless as the game starts it. The peer is
// one dod_StrLen pass of the library over the same text in one font. The summary prints both
// and their ratio.
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextPictures.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Library {
    CGameWindow window;
    bool ready = false;
    std::string letter;
    CMemoryTexture* pictures[2] = {};
};

Library& Lib() {
    static Library lib;
    return lib;
}

// Six fonts of 9 x 14 cells from a folder of its own; the images are missing, so each is a
// blank font of its cells that measures and draws as a real one does.
bool StartLibrary() {
    Library& lib = Lib();
    if (lib.ready)
        return true;
    setenv("KORVALEN_HEADLESS", "1", 1);
    const fs::path folder = fs::temp_directory_path() / ("kv_bench_textblock_" + std::to_string(getpid()));
    fs::create_directories(folder / "scripts");
    {
        std::ofstream ini(folder / "scripts" / "fonts.ini");
        for (int i = 0; i < kFontCount; ++i)
            ini << "[Font" << i << "]\nParams = " << 8 + i << " " << 12 + i
                << " 1\nFont = missing.tga\nType = fixed\n";
    }
    fs::current_path(folder);
    g_GraphicsConfig = GraphicsConfig{};
    g_GraphicsConfig.dllName = KV_GAME_DIR "/libpixmoor.so";
    g_GraphicsConfig.width = 800;
    g_GraphicsConfig.height = 600;
    g_GraphicsConfig.colourDepth = 32;
    if (!StartGraphics(g_GraphicsConfig) || !lib.window.Create(g_GraphicsConfig, 800, 600, "bench"))
        return false;
    for (CClipRegion*& clipper : g_BackBufferClippers)
        clipper = dod_GetRectClipper();
    if (!SetDisplayMode(lib.window.GetWindow(), g_GraphicsConfig))
        return false;
    dod_SetActiveClipper(g_BackBufferClippers[0]);
    LoadGlobalFonts(kFontsIniFile);
    for (CMemoryTexture*& picture : lib.pictures)
        picture = dod_CreateMemoryTexture(16, 12, 3);

    // Paragraphs of a letter: a centred headline, body text with soft hyphens, prices with the
    // currency picture and rating pictures.
    const std::string star = TextPictureCode(lib.pictures[0]);
    const std::string coin = TextPictureCode(lib.pictures[1]);
    std::string& text = lib.letter;
    text = "\\c\\f3_Report of the harbour master\n\n\\l\\f1_";
    for (int paragraph = 0; text.size() < 2000; ++paragraph) {
        text +=
            "The convoy of the merchant arrived with timber, cloth and wine; the ware_house keep_er counted ";
        text += std::to_string(120 + paragraph) + " barrels at " + std::to_string(35 + paragraph) + coin +
                " each and rated the goods " + star + star + star + ". Ship_wrights ask for pitch and hemp. ";
        if (paragraph % 3 == 2)
            text += "\n\\c\\f2_" + star + " Notice " + std::to_string(paragraph) + "\n\\l\\f1_";
    }
    lib.ready = true;
    return true;
}

void BM_TextBlockDraw(benchmark::State& state) {
    if (!StartLibrary()) {
        state.SkipWithError("the graphics library did not start");
        return;
    }
    CTextBlock block;
    dod_SetRenderDest(-1);
    int32_t bottom = 0;
    for (auto _ : state) {
        bottom = block.Draw(Lib().letter.c_str(), 20, 10, 560, 0xFF302010);
        benchmark::DoNotOptimize(bottom);
    }
    state.counters["chars"] = double(Lib().letter.size());
    state.counters["height"] = bottom - 10;
}
BENCHMARK(BM_TextBlockDraw)->Unit(benchmark::kMicrosecond);

// The layout alone, without drawing.
void BM_TextLayout(benchmark::State& state) {
    if (!StartLibrary()) {
        state.SkipWithError("the graphics library did not start");
        return;
    }
    CTextLayout layout;
    for (auto _ : state) {
        layout.Layout(Lib().letter.c_str(), 560, 0);
        benchmark::DoNotOptimize(layout.GetTotalHeight());
    }
    state.counters["lines"] = layout.GetLineCount();
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMicrosecond);

void BM_StrLenPass(benchmark::State& state) {
    if (!StartLibrary()) {
        state.SkipWithError("the graphics library did not start");
        return;
    }
    dod_SetFont(g_Fonts[1].GetHandle());
    for (auto _ : state)
        benchmark::DoNotOptimize(dod_StrLen(Lib().letter.c_str()));
    state.counters["chars"] = double(Lib().letter.size());
}
BENCHMARK(BM_StrLenPass)->Unit(benchmark::kMicrosecond);

// Times one function over repeated runs and returns microseconds per run (the best of five).
template <class F> double MicrosPerRun(F&& run, int count) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < count; ++k)
            run();
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / count);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (StartLibrary()) {
        CTextBlock block;
        dod_SetRenderDest(-1);
        const char* text = Lib().letter.c_str();
        const double draw = MicrosPerRun([&] { block.Draw(text, 20, 10, 560, 0xFF302010); }, 200);
        CTextLayout layout;
        const double lay = MicrosPerRun([&] { layout.Layout(text, 560, 0); }, 200);
        dod_SetFont(g_Fonts[1].GetHandle());
        volatile int32_t sink = 0;
        const double pass = MicrosPerRun([&] { sink = sink + dod_StrLen(text); }, 2000);
        std::printf("text block of %zu characters: draw %.1f us (layout alone %.1f us), one dod_StrLen pass "
                    "%.2f us, ratio draw / pass %.0f\n",
                    Lib().letter.size(), draw, lay, pass, draw / pass);
        FreeGlobalFonts();
        ClearTextPictures();
        for (CMemoryTexture* picture : Lib().pictures)
            dod_FreeMemoryTexture(picture);
        StopGraphics();
        Lib().window.Destroy();
    }
    benchmark::Shutdown();
    return 0;
}
