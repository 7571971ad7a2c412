// The siege's figures drawn by the town view's figure drawing from the game folder's own files,
// in one sheet for review (build/shots/soldiers.png): every soldier set standing in the eight
// directions, then striking or shooting and fallen; the trebuchet's throw and the ram's blow;
// the gate opening and breaking; shots rising, level and falling, the splinters and the ball;
// the machines in their eight directions.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/GameWindow.h"
#include "ShotScreen.h"
#include "platform/InputScript.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureAnimator.h"
#include "townview/creatures/CreatureFactory.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/Projectiles.h"
#include "townview/creatures/Soldiers.h"
#include "townview/creatures/StadttorCr.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kGrass = 0xFF6C9E48u;
constexpr uint32_t kPaving = 0xFFA49C8Cu;

class SoldiersShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shots::StartScreen(m_window, "siege figures test"));
        m_view = std::make_unique<CLightningView>();
        m_view->SetPosition(0, 0, 0);
        m_view->SetSize(shots::kWidth, shots::kHeight, 0);
        ASSERT_TRUE(m_view->LoadData());
        m_oldView = g_TownView;
        g_TownView = m_view.get();
        m_figure = CreateCreature(25);
        ASSERT_NE(m_figure, nullptr);
    }
    void TearDown() override {
        m_figure.reset();
        m_machines.clear();
        g_TownView = m_oldView;
        m_view.reset();
        shots::StopScreen(m_window);
    }

    // One frame of a set with its shadow, its feet at (x, y), lifted by `lift` pixels.
    void Put(const CreatureAnimSet& set, int x, int y, uint8_t direction, uint32_t frame, int lift = 0) {
        m_figure->m_x = x * 65536;
        m_figure->m_y = y * 65536;
        m_figure->m_direction = direction;
        m_figure->m_frame = static_cast<uint8_t>(frame);
        m_figure->m_shadowPending = 1;
        CreatureDrawShadowOnce(*m_figure, set);
        m_figure->m_y = (y - lift) * 65536;
        CreatureDrawOwnSlice(*m_figure, set, 0);
        ++m_drawn;
    }
    static uint32_t First(const CreatureAnimSet& set, uint8_t action) {
        const uint8_t phase = CCreatureAnimator::FindPhase(set, action);
        return phase == kNoPhase ? 0 : set.phases[phase].first;
    }
    static std::vector<uint32_t> Frames(const CreatureAnimSet& set, uint8_t action) {
        std::vector<uint32_t> frames;
        const uint8_t phase = CCreatureAnimator::FindPhase(set, action);
        if (phase != kNoPhase)
            for (uint32_t f = set.phases[phase].first; f <= set.phases[phase].last; ++f)
                frames.push_back(f);
        return frames;
    }
    // A machine's set straight from its file (their kinds are built elsewhere).
    const CreatureAnimSet* Machine(const char* name) {
        auto set = std::make_unique<CreatureAnimSet>();
        if (!m_figure->LoadCreatureFile(name, *set, 0))
            return nullptr;
        m_machines.push_back(std::move(set));
        return m_machines.back().get();
    }

    void Ground(int top, int height, uint32_t colour) {
        dod_SetConstantColor(colour);
        dod_FillSolidRect(0, top, shots::kWidth, height);
    }

    CGameWindow m_window;
    std::unique_ptr<CLightningView> m_view;
    CLightningView* m_oldView = nullptr;
    std::unique_ptr<CCreature> m_figure;
    std::vector<std::unique_ptr<CreatureAnimSet>> m_machines;
    int m_drawn = 0;
};

TEST_F(SoldiersShotTest, EverySiegeFigureInOneSheet) {
    dod_SetRenderDest(-1);
    dod_ResetClipper();
    dod_AddClipRect_4i(0, 0, shots::kWidth, shots::kHeight);
    // Stripes of grass and paving, one per row of figures.
    const int rows[] = {8, 48, 88, 128, 168, 208, 248, 288, 328, 368, 440, 484, 514, 600};
    for (size_t r = 0; r + 1 < std::size(rows); ++r)
        Ground(rows[r], rows[r + 1] - rows[r], r % 2 ? kPaving : kGrass);
    Ground(0, rows[0], kPaving);
    dod_SetConstantColor(0xFFFFFFFF);

    // The soldiers: every set of the four kinds, standing in the eight directions, then its
    // fight facing down-right and its fall.
    const CreatureKindTable* soldiers[] = {&CSchwertkaempfer::KindTable(), &CBogenschuetze::KindTable(),
                                           &CArmbrustschuetze::KindTable(), &CMusketier::KindTable()};
    int row = 0;
    for (const CreatureKindTable* table : soldiers)
        for (uint32_t s = 0; s < table->Count(); ++s, ++row) {
            const CreatureAnimSet& set = *table->Get(s);
            const int y = rows[row + 1] - 6;
            for (int d = 0; d < 8; ++d)
                Put(set, 22 + d * 30, y, uint8_t(d * 32), First(set, 5));
            int x = 280;
            for (uint32_t f : Frames(set, 15)) {
                Put(set, x, y, 0x60, f);
                x += 30;
            }
            x += 10;
            for (uint32_t f : Frames(set, 16)) {
                Put(set, x, y, 0x60, f);
                x += 30;
            }
            x += 10;
            const std::vector<uint32_t> dying = Frames(set, 17);
            for (uint32_t f : {dying.front(), dying.back()}) {
                Put(set, x, y, 0x60, f);
                x += 34;
            }
        }
    ASSERT_EQ(row, 9);

    // The trebuchet's walk and throw, the ram's walk and blow, facing down-right.
    const CreatureAnimSet* trebuchet = Machine("iso/figures/trebuchet.lcr");
    const CreatureAnimSet* ram = Machine("iso/figures/ram.lcr");
    ASSERT_NE(trebuchet, nullptr);
    ASSERT_NE(ram, nullptr);
    int x = 30;
    for (uint32_t f : Frames(*trebuchet, 2))
        if (f == First(*trebuchet, 2)) {
            Put(*trebuchet, x, rows[10] - 6, 0x60, f);
            x += 70;
        }
    for (uint32_t f : Frames(*trebuchet, 15)) {
        Put(*trebuchet, x, rows[10] - 6, 0x60, f);
        x += 56;
    }
    // The ram, then the gate opening and breaking.
    x = 30;
    for (uint32_t f : Frames(*ram, 15)) {
        Put(*ram, x, rows[11] - 6, 0x60, f);
        x += 46;
    }
    const CreatureAnimSet& gate = *CStadttorCr::KindTable().Get(0);
    x += 10;
    for (uint8_t action : {142, 145})
        for (uint32_t f : Frames(gate, action)) {
            Put(gate, x, rows[11] - 6, 0x20, f);
            x += 30;
        }
    // Shots, eastwards, rising, level and falling above the ground; the splinters; the ball.
    x = 20;
    for (uint32_t s = 0; s < CSchuss::KindTable().Count(); ++s)
        for (uint32_t f : Frames(*CSchuss::KindTable().Get(s), 0)) {
            Put(*CSchuss::KindTable().Get(s), x, rows[12] - 4, 0x40, f, 10);
            x += 26;
        }
    x += 16;
    for (uint32_t s = 0; s < CSplinter::KindTable().Count(); ++s)
        for (uint32_t f : Frames(*CSplinter::KindTable().Get(s), 0)) {
            Put(*CSplinter::KindTable().Get(s), x, rows[12] - 10, 0, f);
            x += 16;
        }
    x += 16;
    Put(*CCannonBall::KindTable().Get(0), x, rows[12] - 4, 0, 0, 10);
    // The machines turning.
    for (int d = 0; d < 8; ++d) {
        Put(*trebuchet, 34 + d * 52, rows[13] - 16, uint8_t(d * 32), First(*trebuchet, 2));
        Put(*ram, 450 + d * 44, rows[13] - 22, uint8_t(d * 32), First(*ram, 2));
    }

    dod_SetRenderSource(-1);
    dod_SetRenderDest(-3);
    dod_Blt_RC(0);
    dod_SetRenderDest(-1);
    dod_SwapBuffer(2);
    kvplat::PresentedFrame frame;
    ASSERT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
    // Every row of figures drew over its ground.
    for (size_t r = 0; r + 1 < std::size(rows); ++r) {
        const uint32_t ground = (r % 2 ? kPaving : kGrass) & 0xFFFFFFu;
        size_t drawn = 0;
        for (int y = rows[r]; y < rows[r + 1]; ++y)
            for (int px = 0; px < frame.width; ++px)
                drawn += (frame.pixels[size_t(y) * size_t(frame.width) + size_t(px)] & 0xFFFFFFu) != ground;
        EXPECT_GT(drawn, 200u) << "row " << r;
    }
    fs::create_directories(KV_SHOTS_DIR);
    EXPECT_TRUE(kvplat::WriteFramePng(frame, (fs::path(KV_SHOTS_DIR) / "soldiers.png").string().c_str()));
}

}  // namespace
