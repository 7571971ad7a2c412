// Figures on the town view: the painter's lists of the figure layer's cells, the drawing chain
// through the passes, the view's loading of the figure files and its adding and removal.
#include <algorithm>

#include "CreatureTestFixture.h"
#include "TownDrawFixture.h"
#include "townview/creatures/CreatureFactory.h"

namespace figtest {
namespace {

std::unique_ptr<CCreature> MakeTestFigure(uint32_t type) {
    return type == 5 ? std::make_unique<TestFigure>() : nullptr;
}

class CreatureCellTest : public tdtest::TownDrawTest {
protected:
    void SetUp() override {
        tdtest::TownDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        m_oldMaker = SetCreatureMaker(&MakeTestFigure);
        WriteFile("figures/man.bmp", tiletest::Bmp8(
                                         64, 64, [](int32_t, int32_t) { return kBody; }, BodyPalette()));
        WriteFile("figures/shade.bmp", tiletest::Bmp8(32, 8, [](int32_t, int32_t) { return kShade; }));
        WriteFile("figures/a.lcr", WriteLcrFile(ManFile(1, true)));
        LcrFile twoSlices = ManFile(2, true);
        twoSlices.setIndex = 4;
        WriteFile("figures/b.lcr", WriteLcrFile(twoSlices));
        LcrFile none = ManFile();
        none.typeId = 12;
        WriteFile("figures/c.lcr", WriteLcrFile(none));
        TestFigure::s_log = &m_figureLog;
        FrameClock::Set(1000);
    }
    void TearDown() override {
        TestFigure::s_log = nullptr;
        if (m_view)
            m_view->GetCreatures().Clear();
        g_TownView = nullptr;
        SetCreatureMaker(m_oldMaker);
        tdtest::TownDrawTest::TearDown();
    }
    static tiletest::Palette BodyPalette() {
        tiletest::Palette palette = tiletest::RampPalette();
        palette[kBody] = 0xE0E0E0;
        return palette;
    }
    CLightningView& FigureView() {
        CLightningView& view = MapView();
        g_TownView = &view;
        return view;
    }
    // A figure of set `set` (0: one slice, 1: two slices) at map pixels (x, y).
    TestFigure* Add(int32_t x, int32_t y, uint32_t set = 0, uint16_t id = 0) {
        return static_cast<TestFigure*>(View().AddCreature(x * 65536, y * 65536, 5, set, 0x80, id, nullptr));
    }
    // The list of a figure-layer cell as "id/slice" entries.
    std::vector<std::string> List(uint32_t column, uint32_t row) {
        std::vector<std::string> out;
        const TownCell* cell = View().CellAt(column, row, kFigureLayer);
        uint16_t id = cell->index;
        uint8_t slice = cell->strip;
        while (id != 0 && out.size() < 50) {
            out.push_back(std::to_string(id) + "/" + std::to_string(slice));
            const CCreature* figure = View().GetCreature(id);
            const CreatureSliceLink* link = figure ? figure->SliceLink(slice) : nullptr;
            if (!link)
                break;
            id = link->nextId;
            slice = link->nextSlice;
        }
        return out;
    }
    uint32_t ColumnOf(int32_t x, int32_t y, uint32_t* row) {
        uint32_t column = 0;
        View().MapToCell(x, y, &column, row);
        return column;
    }

    Log m_figureLog;
    CreatureMakerHook m_oldMaker = nullptr;
};

TEST_F(CreatureCellTest, LoadDataMakesAPrototypePerFileOfABuiltKind) {
    WriteFile("figures/files.lst", {'a', '.', 'l', 'c', 'r', 0,   'm', 'i', 's', 's', 0, 'b',
                                    '.', 'l', 'c', 'r', 0,   'c', '.', 'l', 'c', 'r', 0});
    FigureView();
    // The missing file and the type-12 file make none.
    EXPECT_EQ(View().GetCreatures().GetPrototypeCount(), 2u);
    ASSERT_EQ(TestFigure::KindTable().Count(), 2u);
    EXPECT_EQ(TestFigure::KindTable().Get(1)->setIndex, 4);
    EXPECT_EQ(TestFigure::KindTable().Get(1)->maxSlices, 2u);
    // The view's reset unloads the kinds and their textures.
    View().Reset();
    EXPECT_EQ(TestFigure::KindTable().Count(), 0u);
    EXPECT_EQ(CreatureTextureCache::GetCount(), 0u);
}

TEST_F(CreatureCellTest, AddCreatureTakesTheLowestFreeIdAndUnbuiltTypesMakeNothing) {
    FigureView();
    for (uint32_t type = 0; type < kCreatureTypeCount; ++type)
        if (!IsCreatureTypeBuilt(type)) {
            EXPECT_EQ(View().AddCreature(0, 0, type, 0, 0, 0, nullptr), nullptr) << type;
        }
    EXPECT_EQ(View().AddCreature(0, 0, 12, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(View().AddCreature(0, 0, 29, 0, 0, 0, nullptr), nullptr);
    SetCreatureMaker(nullptr);
    for (uint32_t type = 0; type < kCreatureTypeCount; ++type)
        EXPECT_EQ(CreateCreature(type) != nullptr, IsCreatureTypeBuilt(type)) << type;
    SetCreatureMaker(&MakeTestFigure);
    TestFigure* a = Add(100, 100);
    TestFigure* b = Add(120, 100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_id, 1);
    EXPECT_EQ(b->m_id, 2);
    EXPECT_EQ(b->m_direction, 0x80);
    View().OnCreatureRemoved(a);
    EXPECT_EQ(View().GetCreature(1), nullptr);
    EXPECT_EQ(Add(140, 100)->m_id, 1);
}

TEST_F(CreatureCellTest, EqualDepthsGoBehindDeeperInFrontAndTheOnlyEntryEmptiesTheCell) {
    WriteFile("figures/files.lst", {'a', '.', 'l', 'c', 'r', 0});
    FigureView();
    // The slice's bottom centre: (x, y + 2); the depth key y + 2.
    TestFigure* first = Add(100, 100);
    uint32_t row = 0;
    const uint32_t column = ColumnOf(100, 102, &row);
    EXPECT_EQ(List(column, row), (std::vector<std::string>{"1/0"}));
    EXPECT_EQ(first->GetDepth(), 102);
    TestFigure* same = Add(101, 100);
    EXPECT_EQ(List(column, row), (std::vector<std::string>{"1/0", "2/0"}));
    TestFigure* front = Add(100, 99);
    EXPECT_EQ(List(column, row), (std::vector<std::string>{"3/0", "1/0", "2/0"}));
    // Drawn in that order by one walk from the head.
    View().DrawFigureSlice(View().CellAt(column, row, kFigureLayer)->index, 0);
    EXPECT_EQ(m_figureLog, (std::vector<std::string>{"F 3 0", "F 1 0", "F 2 0"}));
    // Out of the middle, then the rest; a slice not in the list changes nothing.
    View().OnCreatureRemoved(first);
    EXPECT_EQ(List(column, row), (std::vector<std::string>{"3/0", "2/0"}));
    View().UnlinkCreatureSlice(column, row, 9, 0);
    EXPECT_EQ(List(column, row), (std::vector<std::string>{"3/0", "2/0"}));
    View().OnCreatureRemoved(same);
    View().OnCreatureRemoved(front);
    EXPECT_EQ(View().CellAt(column, row, kFigureLayer)->index, 0);
}

TEST_F(CreatureCellTest, AMovingFigureRelinksAndStaleEntriesAreForgotten) {
    WriteFile("figures/files.lst", {'a', '.', 'l', 'c', 'r', 0, 'b', '.', 'l', 'c', 'r', 0});
    FigureView();
    TestFigure* wide = Add(100, 100, 1);
    // Two slices: columns 92..99 and 100..107, bottom centres 96 and 104.
    uint32_t rowA = 0, rowB = 0;
    const uint32_t a = ColumnOf(96, 102, &rowA);
    const uint32_t b = ColumnOf(104, 102, &rowB);
    ASSERT_TRUE(a != b || rowA != rowB);
    EXPECT_EQ(List(a, rowA), (std::vector<std::string>{"1/0"}));
    EXPECT_EQ(List(b, rowB), (std::vector<std::string>{"1/1"}));
    wide->MoveToPixel(200, 150);
    EXPECT_TRUE(List(a, rowA).empty());
    EXPECT_TRUE(List(b, rowB).empty());
    uint32_t row = 0;
    const uint32_t column = ColumnOf(196, 152, &row);
    // Both slices stand in one cell now: the last linked first, the other behind it.
    EXPECT_EQ(List(column, row), (std::vector<std::string>{"1/1", "1/0"}));
    // A cell naming a figure the registry no longer holds, or a slice it lacks.
    TownCell* cell = View().CellAt(a, rowA, kFigureLayer);
    cell->index = 77;
    Add(100, 100, 1);
    EXPECT_EQ(List(a, rowA), (std::vector<std::string>{"2/0"}));
    cell->index = 1;
    cell->strip = 9;
    View().UnlinkCreatureSlice(a, rowA, 2, 0);
    EXPECT_EQ(cell->index, 0);
    // Linking the same slice twice keeps one entry.
    View().LinkCreatureSlice(column, row, 1, 0);
    EXPECT_EQ(List(column, row), (std::vector<std::string>{"1/1", "1/0"}));
}

TEST_F(CreatureCellTest, TheObjectPassDrawsFiguresAndTheShadowPassEachShadowOnce) {
    WriteFile("figures/files.lst", {'a', '.', 'l', 'c', 'r', 0, 'b', '.', 'l', 'c', 'r', 0});
    CLightningView& view = FigureView();
    TestFigure* wide = Add(100, 100, 1);
    const int32_t sx = 100 - view.m_scrollX + kViewX;
    const int32_t sy = 100 - view.m_scrollY + kViewY;
    FullFrame();
    // Both slices drawn, each from its own cell; the shadow once for the two cells.
    EXPECT_NE(std::find(m_figureLog.begin(), m_figureLog.end(), "F 1 0"), m_figureLog.end());
    EXPECT_NE(std::find(m_figureLog.begin(), m_figureLog.end(), "F 1 1"), m_figureLog.end());
    EXPECT_EQ(std::count(m_figureLog.begin(), m_figureLog.end(), "H 1"), 1);
    EXPECT_EQ(wide->m_shadowPending, 0);
    // The body over the ground: its columns 92..107, rows 70..101.
    EXPECT_TRUE(tiletest::Near(Pixel(sx - 8, sy - 20), 0xE0E0E0)) << std::hex << Pixel(sx - 8, sy - 20);
    EXPECT_TRUE(tiletest::Near(Pixel(sx + 7, sy), 0xE0E0E0));
    EXPECT_FALSE(tiletest::Near(Pixel(sx + 9, sy - 20), 0xE0E0E0));
    EXPECT_FALSE(tiletest::Near(Pixel(sx, sy - 31), 0xE0E0E0));
    // The registry's update sets the shadow pending again.
    FrameClock::Advance(20);
    view.UpdateCreatures();
    EXPECT_EQ(wide->m_ticks, 1);
    EXPECT_EQ(wide->m_shadowPending, 1);
}

TEST_F(CreatureCellTest, AFigureIsOffScreenWhenNeitherFrameNorShadowMeetsTheView) {
    WriteFile("figures/files.lst", {'a', '.', 'l', 'c', 'r', 0});
    CLightningView& view = FigureView();
    TestFigure* man = Add(view.m_scrollX + 100, view.m_scrollY + 100);
    EXPECT_FALSE(man->IsOffScreen());
    // The frame reaches 8 pixels left of the anchor, the shadow 4 right of it.
    man->MoveToPixel(view.m_scrollX - 8, view.m_scrollY + 100);
    EXPECT_FALSE(man->IsOffScreen());
    man->MoveToPixel(view.m_scrollX - 30, view.m_scrollY + 100);
    EXPECT_TRUE(man->IsOffScreen());
    man->MoveToPixel(view.m_scrollX + 100, view.m_scrollY + kViewH + 31);
    EXPECT_TRUE(man->IsOffScreen());
}

}  // namespace
}  // namespace figtest
