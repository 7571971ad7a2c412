#pragma once
// Figures for the tests: a small kind on the figure base that logs its drawing, and figure
// files written with the figure-file writer next to 8-bit pictures in the scratch folder.
#include <functional>
#include <string>
#include <vector>

#include "TileTestFixture.h"
#include "townview/creatures/CreatureKind.h"
#include "townview/creatures/CreatureTextureCache.h"
#include "townview/creatures/LcrWriter.h"

namespace figtest {

using Log = std::vector<std::string>;

// A kind of type 5 whose Place takes the set index as its parameter; Tick answers m_keep and
// runs m_onTick; slices and shadows drawn are logged.
class TestFigure : public TCreatureKind<TestFigure, 5> {
public:
    TestFigure() { ++s_alive; }
    ~TestFigure() override { --s_alive; }
    bool Tick() override {
        ++m_ticks;
        if (m_onTick)
            m_onTick(*this);
        return m_keep;
    }
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override {
        PlaceOnSet(parameter, x, y, direction, id);
    }
    void DrawSlice(uint8_t slice) override {
        if (s_log)
            s_log->push_back("F " + std::to_string(m_id) + " " + std::to_string(slice));
        TCreatureKind::DrawSlice(slice);
    }
    void DrawShadow(uint8_t slice) override {
        if (s_log && m_shadowPending)
            s_log->push_back("H " + std::to_string(m_id));
        TCreatureKind::DrawShadow(slice);
    }
    void UnloadKind() override {
        ++s_unloads;
        TCreatureKind::UnloadKind();
    }
    // Moves to map pixels (x, y) with the move bracket.
    void MoveToPixel(int32_t x, int32_t y) { SetPose(x * 65536, y * 65536, m_direction, m_frame); }

    bool m_keep = true;
    int m_ticks = 0;
    std::function<void(TestFigure&)> m_onTick;
    static inline int s_alive = 0;
    static inline int s_unloads = 0;
    static inline Log* s_log = nullptr;
};

// Colour index of the figures' pictures and of their shadows.
constexpr uint8_t kBody = 200;
constexpr uint8_t kShade = 20;

// A figure of 8 directions, one frame each: a 16 x 32 body anchored at its feet (8, 30) in
// columns 0..15 of "figures/man.bmp", as one slice or as two 8-pixel slices, with a phase 2 over
// frame 0; its shadow (a 16 x 4 strip) from "figures/shade.bmp" when asked.
inline LcrFile ManFile(uint32_t slices = 1, bool shadow = false) {
    LcrFile file;
    file.setIndex = 3;
    file.typeId = 5;
    file.variant = 7;
    file.speed = 40;
    file.fps = 10;
    file.params = {11, 22};
    file.phases = {{0, 0, 2}};
    if (shadow)
        file.shadowTexture = "figures/shade.bmp";
    file.texture = "figures/man.bmp";
    LcrFrame frame;
    frame.anchorX = 8;
    frame.anchorY = 30;
    frame.rect = {0, 0, 16, 32};
    frame.shadow = {0, 0, 16, 4};
    frame.shadowX = 4;
    frame.shadowY = 2;
    if (slices == 1)
        frame.slices = {{0, 0, 16, 32}};
    else
        frame.slices = {{0, 0, 8, 32}, {8, 0, 8, 32}};
    file.directions.assign(8, {frame});
    return file;
}

class FigureTest : public tiletest::TileTest {
protected:
    void SetUp() override {
        tiletest::TileTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteTexture("figures/man.bmp", 64, 64, [](int32_t, int32_t) { return kBody; });
        WriteTexture("figures/shade.bmp", 32, 8, [](int32_t, int32_t) { return kShade; });
    }
    void TearDown() override {
        m_view->GetCreatures().Clear();
        CreatureTextureCache::FreeAll();
        tiletest::TileTest::TearDown();
    }
    void WriteFigure(const std::string& name, const LcrFile& file) { WriteFile(name, WriteLcrFile(file)); }
};

}  // namespace figtest
