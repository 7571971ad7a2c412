// The ship figure over a real town view: its file (type, variant, typed trailing records), the
// marker colour and damage rules, the blink, the course arrow's fade, bobbing by ship state and
// the view's handle operations that the battles and the harbour traffic use.
#include <memory>
#include <vector>

#include "BuildingClickFixture.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "textures/ImageFixtures.h"
#include "townview/creatures/IsoShip.h"
#include "townview/creatures/LcrWriter.h"
#include "world/World.h"

using namespace lvtest;

namespace {

// A frame-set body for a typed record: one frame of the figure's texture and its parameters.
LcrRecord Typed(int32_t type, std::vector<uint32_t> params, LetRect frame) {
    LcrRecord record;
    record.type = type;
    LetFrameSet set;
    set.params = std::move(params);
    set.frames = {frame};
    record.sets = {set};
    return record;
}

// A ship of a type and variant: 8 directions, one 40 x 30 frame anchored at its keel (20, 28),
// the marker (bob amplitude 3, step 50 ms), the three icons and a record of an unknown type.
LcrFile ShipFile(uint32_t type, uint32_t variant, uint32_t height = 36) {
    LcrFile file;
    file.typeId = 13;
    // Sets are numbered five to a type: type 1, variant 2 becomes 1 * 5 + 2 = 7, the index the
    // tests look up in KindTable.
    file.setIndex = uint16_t(type * 5 + variant);
    file.params = {type, variant, height};
    file.texture = "figures/ship.bmp";
    LcrFrame frame;
    frame.anchorX = 20;
    frame.anchorY = 28;
    frame.rect = {0, 0, 40, 30};
    frame.slices = {{0, 0, 40, 30}};
    file.directions.assign(8, {frame});
    // The record of unknown type 7 stands between the first two icons, so a reader going by
    // position instead of type would give its frame to Icon(1). The rectangles differ in x or
    // width, which makes a mix-up visible.
    file.records = {Typed(0, {3, 50}, {40, 0, 9, 7}), Typed(1, {}, {40, 8, 8, 8}),
                    Typed(7, {1}, {0, 0, 2, 2}), Typed(2, {}, {48, 8, 8, 8}), Typed(3, {}, {56, 8, 8, 8})};
    return file;
}

// Gives each test a loaded town view, published through g_TownView, with a fixed clock and random
// seed so that runs repeat. No ship file is loaded here: a test that needs a picture calls
// LoadShipFile itself, and figures made without one have no set.
class IsoShipTest : public ClickViewTest {
protected:
    void SetUp() override {
        ClickViewTest::SetUp();
        fixtures::Paletted picture{64, 32, std::vector<uint8_t>(64 * 32, 1), {0xFF000000u, 0xFF806040u}};
        WriteFile("figures/ship.bmp", fixtures::MakeBmpPaletted(picture, 8));
        CLightningView& view = Load({{1, 14}});
        g_TownView = &view;
        g_UiRandom.Seed(77);
        FrameClock::Set(10000);
    }
    void TearDown() override {
        // Figures go before the kind data they look their set up in, and the global pointer is
        // cleared before the base fixture tears down.
        View().GetCreatures().Clear();
        m_prototype.UnloadKind();
        g_TownView = nullptr;
        ClickViewTest::TearDown();
    }
    bool LoadShipFile(const LcrFile& file) {
        WriteFile("figures/ship.lcr", WriteLcrFile(file));
        return m_prototype.LoadKindFile("figures/ship.lcr");
    }
    // A figure of a fleet ship (type in bits 16..23 of the parameter).
    CIsoShip& Figure(uint16_t ship, uint32_t type = 1, int32_t x = 200, int32_t y = 150) {
        // The position is 16.16 fixed point. The parameter holds the ship index in its low 16 bits
        // and the type above it: ship 3 of type 1 gives 0x10003.
        CCreature* made = View().AddCreature(x << 16, y << 16, 13u, ship | type << 16, 64, 0, nullptr);
        EXPECT_NE(made, nullptr);
        return *static_cast<CIsoShip*>(made);
    }
    CShip& FleetShip(uint16_t index) { return *g_Fleet.GetShip(index); }
    static void Step(CIsoShip& ship, uint32_t ms) {
        // Tick takes no time argument and goes by the frame clock, so the clock has to move first.
        FrameClock::Advance(ms);
        ship.Tick();
    }

    CIsoShip m_prototype;
};

TEST_F(IsoShipTest, TheFileChoosesItsSetByTypeAndVariantAndRefusesOthers) {
    ASSERT_TRUE(LoadShipFile(ShipFile(1, 2)));
    EXPECT_EQ(CIsoShip::HeightOffset(1), 36);
    EXPECT_EQ(CIsoShip::ShipMarkerSprite().GetParam(0), 3u);
    EXPECT_EQ(CIsoShip::ShipMarkerSprite().GetParam(1), 50u);
    ASSERT_NE(CIsoShip::ShipMarkerSprite().GetFrame(0), nullptr);
    EXPECT_EQ(CIsoShip::ShipMarkerSprite().GetFrame(0)->w, 9);
    EXPECT_EQ(CIsoShip::Icon(0).GetFrame(0)->x, 40);
    EXPECT_EQ(CIsoShip::Icon(1).GetFrame(0)->x, 48) << "the record of type 7 was passed over";
    EXPECT_EQ(CIsoShip::Icon(2).GetFrame(0)->x, 56);
    ASSERT_NE(CIsoShip::KindTable().Get(1 * 5 + 2), nullptr);
    EXPECT_FALSE(CIsoShip::KindTable().Get(1 * 5 + 2)->directions.empty());
    // Type and variant each need their own limit: type 0 with variant 5 would give index 0 * 5 + 5
    // = 5, the slot of type 1, variant 0.
    for (const auto& [type, variant] : {std::pair<uint32_t, uint32_t>{7, 0}, {4, 1}, {0, 5}, {2, 255}})
        EXPECT_FALSE(LoadShipFile(ShipFile(type, variant))) << type << " " << variant;
    // A figure shows variant 4 of its type; without that set it draws nothing.
    const uint16_t ship = Ship(m_player, kClickTown);
    CIsoShip& figure = Figure(ship, 1);
    EXPECT_EQ(figure.GetShownSet(), 1 * 5 + 4);
    EXPECT_EQ(figure.GetSet(), nullptr);
    // The figure made earlier finds this set once it is loaded, so the set is looked up on request
    // and not fixed at creation.
    ASSERT_TRUE(LoadShipFile(ShipFile(1, 4)));
    EXPECT_NE(figure.GetSet(), nullptr);
    // A ship record of an unknown type gets no picture at all.
    CIsoShip& odd = Figure(ship, 9);
    EXPECT_EQ(odd.GetSet(), nullptr);
    odd.Tick();
}

TEST_F(IsoShipTest, MarkerColourByOwnerAndState) {
    g_World.GetTrader(m_rival)->m_flags = 0;
    const uint16_t rivalHuman = Ship(m_rival, kClickTown);
    const uint16_t own = Ship(m_player, kClickTown);
    const uint16_t pirate = Ship(m_rival, kClickTown, 16);
    const uint16_t nobody = Ship(200, kClickTown);
    // State 16 outranks the owner: the pirate row is the rival's ship with the rival's flags at 0,
    // yet its colour differs from the rivalHuman row. Owner 200 gets the same colour as a computer
    // trader.
    const struct {
        uint16_t ship;
        bool computer;
        uint32_t colour;
    } table[] = {{own, false, 0xFF0000FFu},
                 {pirate, false, 0xFF282828u},
                 {rivalHuman, false, 0xFFFF0000u},
                 {rivalHuman, true, 0xFFFFFFFFu},
                 {nobody, false, 0xFFFFFFFFu}};
    for (const auto& row : table) {
        // The colour follows the trader's present flags, so they are set for each row; rivalHuman
        // appears twice, with the flag off and then on.
        g_World.GetTrader(m_rival)->m_flags = row.computer ? 1 : 0;
        EXPECT_EQ(CIsoShip::MarkerColourOf(FleetShip(row.ship)), row.colour) << row.ship;
    }
    // Icons: states 6 and 7 icon A, 10 and 11 icon B, a flagged ship icon C.
    CShip& s = FleetShip(own);
    // IconOf returns 2 even in state 0, where no icon is shown, so its answer only counts once
    // IsIconShown is true.
    for (const auto& [state, shown, icon] : {std::tuple{6, true, 0}, {11, true, 1}, {0, false, 2}}) {
        s.m_state = uint16_t(state);
        EXPECT_EQ(CIsoShip::IsIconShown(s), shown) << state;
        EXPECT_EQ(CIsoShip::IconOf(s), icon) << state;
    }
    // The state is still 0 from the last row, so the flag alone brings the icon up.
    s.m_flags = 1;
    EXPECT_TRUE(CIsoShip::IsIconShown(s));
}

// The level rises with the hull that is left. The rows sit on both sides of two limits: 10 of 100
// is still 0 and 11 is 1, 40 is still 3 and 41 is 4. A maximum of 0 gives 4, so it must not reach
// a division.
TEST(IsoShipRules, DamageLevelByHull) {
    const struct {
        int32_t hull, max;
        uint8_t level;
    } table[] = {{0, 100, 0},  {1, 100, 0},  {10, 100, 0},  {11, 100, 1},
                 {40, 100, 3}, {41, 100, 4}, {100, 100, 4}, {50, 0, 4}};
    for (const auto& row : table)
        EXPECT_EQ(CIsoShip::DamageLevelOf(row.hull, row.max), row.level) << row.hull << "/" << row.max;
}

TEST_F(IsoShipTest, ABlinkFadesInAndOutThenStaysHidden) {
    ASSERT_TRUE(LoadShipFile(ShipFile(1, 4)));
    CIsoShip& figure = Figure(Ship(m_player, kClickTown, 12));
    figure.BlinkMarker();
    EXPECT_EQ(figure.GetMarkerState(), CIsoShip::kMarkerFadingIn);
    EXPECT_EQ(figure.GetMarkerAlpha(), 50);
    int highest = 0, lowest = 255;
    // Twenty steps of 21 ms allow 420 ms, so a blink that never ended would fail the state check
    // below instead of looping forever. The break comes before the alpha is recorded, keeping the
    // off state out of the extremes.
    for (int i = 0; i < 20; ++i) {
        Step(figure, 21);
        if (figure.GetMarkerState() == CIsoShip::kMarkerOff)
            break;
        highest = std::max<int>(highest, figure.GetMarkerAlpha());
        lowest = std::min<int>(lowest, figure.GetMarkerAlpha());
    }
    EXPECT_GE(highest, 160);
    EXPECT_EQ(figure.GetMarkerState(), CIsoShip::kMarkerOff);
    EXPECT_LE(figure.GetMarkerAlpha(), 30);
    for (int i = 0; i < 10; ++i)
        Step(figure, 21);
    EXPECT_EQ(figure.GetMarkerState(), CIsoShip::kMarkerOff);
}

TEST_F(IsoShipTest, TheCourseArrowFadesInSixStepsOnlyWhenAskedTo) {
    CIsoShip& fading = Figure(Ship(m_player, kClickTown, 12));
    CIsoShip& staying = Figure(Ship(m_player, kClickTown, 12));
    fading.SetCourseArrow(100, 100, 300, 200, 1);
    staying.SetCourseArrow(100, 100, 300, 200, 0);
    EXPECT_EQ(fading.GetArrowAlpha(), 60);
    for (int i = 0; i < 5; ++i) {
        // The clock moves once for both figures; calling Step on each would move it twice per
        // round. The fading arrow loses 10 per tick, 60 - 5 * 10 = 10, and a sixth tick brings it
        // to 0.
        FrameClock::Advance(41);
        fading.Tick();
        staying.Tick();
    }
    EXPECT_EQ(fading.GetArrowAlpha(), 10);
    FrameClock::Advance(41);
    fading.Tick();
    EXPECT_EQ(fading.GetArrowAlpha(), 0);
    EXPECT_EQ(staying.GetArrowAlpha(), 60);
}

TEST_F(IsoShipTest, ShipsBobInPortButNotUnderConstructionOrAtSea) {
    ASSERT_TRUE(LoadShipFile(ShipFile(1, 4)));
    for (const auto& [state, bobs] : {std::pair{0, true}, {1, true}, {8, true}, {12, false}, {13, false}}) {
        CIsoShip& figure = Figure(Ship(m_player, kClickTown, uint16_t(state)));
        bool moved = false;
        // The loop ends at the first movement, while a ship that must lie still is watched for all
        // 60 steps, 30 seconds of clock time.
        for (int i = 0; i < 60 && !moved; ++i) {
            Step(figure, 500);
            moved = figure.GetBobX() != 0 || figure.GetBobY() != 0;
            EXPECT_LE(std::abs(figure.GetBobX()), 2);
            EXPECT_LE(std::abs(figure.GetBobY()), 1);
        }
        EXPECT_EQ(moved, bobs) << "state " << state;
    }
}

TEST_F(IsoShipTest, TheHarbourMovesFiguresByHandleAndAnotherVariantRedrawsEveryTime) {
    ASSERT_TRUE(LoadShipFile(ShipFile(2, 4)));
    CLightningView& view = View();
    const uint16_t ship = Ship(m_player, kClickTown);
    // The battles' form: the ship index as id, the class and sail level as parameter.
    const uint32_t handle = view.AddCreature(300 << 16, 180 << 16, 13, 2 | 3 << 8, 0, ship);
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(view.HasFigure(handle));
    CIsoShip* figure = view.ShipFigure(handle);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->GetShipIndex(), ship);
    EXPECT_EQ(figure->GetShownSet(), 2 * 5 + 4);
    EXPECT_EQ(figure->startX, 300);
    EXPECT_TRUE(view.SetShipPosition(handle, 310, 185, 96, 4));
    EXPECT_EQ(figure->MapX(), 310);
    EXPECT_EQ(figure->MapY(), 185);
    EXPECT_EQ(view.ShipFigureHeading(handle), 96);
    const uint32_t before = figure->GetRedrawCount();
    view.SetShipPosition(handle, 310, 185, 96, 4);
    EXPECT_EQ(figure->GetRedrawCount(), before) << "nothing changed";
    // The stored variant does not take over the 2, so the second, identical call still differs
    // from it and both calls count as a redraw.
    view.SetShipPosition(handle, 310, 185, 96, 2);
    view.SetShipPosition(handle, 310, 185, 96, 2);
    EXPECT_EQ(figure->GetRedrawCount(), before + 2) << "the stored variant is always 4";
    DodRect frame{};
    figure->GetFrameRect(&frame);
    // The anchor lies on the ship's position: left is 310 - 20 = 290, and bottom is 185 - 28 + 30
    // = 187 because the frame reaches 2 below the keel.
    EXPECT_EQ(frame.left, 310 - 20);
    EXPECT_EQ(frame.bottom, 185 + 2);
    view.RemoveFigure(handle);
    EXPECT_FALSE(view.HasFigure(handle));
    // Calls with a removed handle report false or -1, so a caller can learn from the result that
    // its figure is gone.
    EXPECT_FALSE(view.SetShipPosition(handle, 1, 1, 0, 4));
    EXPECT_EQ(view.ShipFigureHeading(handle), -1);
}

}  // namespace

namespace {

TEST_F(IsoShipTest, MarkersBobAndTheMinimapFindsTheShip) {
    m_prototype.UnloadKind();
    ASSERT_TRUE(LoadShipFile(ShipFile(1, 4)));
    CLightningView& view = View();
    CIsoShip& figure = Figure(Ship(m_player, kClickTown), 1, 120, 90);
    const uint16_t id = figure.m_id;
    ASSERT_EQ(view.GetShipFigures().size(), 1u);
    EXPECT_EQ(view.GetShipFigures()[0], id);
    // Amplitude 3, a step every 50 ms: 1, 2, 3, 4, 3, 2, 1, 0, 1, 2.
    std::vector<int32_t> offsets;
    // The direction turns only after the offset has passed the amplitude: with 3 it climbs to 4
    // and returns to 0, a cycle of 8 steps or 400 ms.
    for (int i = 0; i < 10; ++i) {
        FrameClock::Advance(50);
        CIsoShip::BobMarkers();
        offsets.push_back(CIsoShip::MarkerBobOffset());
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{1, 2, 3, 4, 3, 2, 1, 0, 1, 2}));
    // Not yet time: no step.
    FrameClock::Advance(10);
    CIsoShip::BobMarkers();
    EXPECT_EQ(CIsoShip::MarkerBobOffset(), 2);

    CTownMap map;
    g_TownMap = &map;
    map.SetPosition(500, 10, 0);
    map.Rebuild();
    uint32_t column = 0, row = 0;
    ASSERT_TRUE(view.MapToCell(120, 90, &column, &row));
    DodRect marker{};
    ASSERT_TRUE(map.GetShipMarkerRect(figure, &marker));
    EXPECT_EQ(marker.left, map.GetOriginX() + 2 * int32_t(column) + 1);
    // The row is rounded up to an even number before 1 is added, so rows 5 and 6 both land 7 below
    // the origin.
    EXPECT_EQ(marker.top, map.GetOriginY() + int32_t(row) + int32_t(row & 1) + 1);
    EXPECT_EQ(marker.right - marker.left, 3);
    EXPECT_EQ(figure.GetMarkerColour(), 0xFF0000FFu);
    // The map is a local object, so the global has to let go of it before the test returns.
    g_TownMap = nullptr;

    view.RemoveFigure(id);
    EXPECT_TRUE(view.GetShipFigures().empty());
}

}  // namespace
