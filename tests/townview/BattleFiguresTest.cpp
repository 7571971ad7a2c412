// The figures of the shown battle on a recording town view: the sinking sequence by the frame
// of its animation, smoke and fire by hull, a ship figure's heading, projectiles in flight,
// splashes and impacts by the ground, hits and splinters with their sounds, and what leaving
// the view takes away.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeTownView.h"
#include "battle/BattleFixture.h"
#include "battle/BattleSession.h"
#include "battle/Salvo.h"
#include "battle/SeaBattleList.h"
#include "battle/TownAttackBattle.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "townview/BattleFigures.h"

using namespace battlefig;

namespace {
// Every sound list holds one sample, so a list plays as its own number.
class OneSampleSounds : public ISoundManagerView {
public:
    uint32_t GetSoundListSize(uint32_t) const override { return 1; }
};
}  // namespace

// Runs the real CBattleFigures against a view that only records, so the tests read back handles,
// kinds, parameters, heights and frames. A test sets the clock and animation frames by hand, then
// calls an update and compares what was recorded.
class BattleFigures : public BattleTest {
protected:
    // Table tests also call this and TearDown themselves to get a fresh battle per row. The
    // members m_views and m_figures are not rebuilt by that, which is why those loops call
    // ClearView as well.
    void SetUp() override {
        BattleTest::SetUp();
        Views().battleFigures = &m_figures;
        Views().soundManager = &m_sounds;
        FrameClock::Set(10000);
    }
    void TearDown() override {
        BattleTest::TearDown();
        // g_SeaBattleList is global and outlives the fixture. A parchment left busy or a battle
        // left shown would carry over into the next test.
        g_SeaBattleList.m_parchmentBusy = 0;
        g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
    }

    // A shown battle: a crayer of a computer trader in slot 0 at (1000, 1700) heading right,
    // a pirate in slot 1 far away.
    CSeaBattle& Shown(const ShipFit& fit = {.cls = 1, .hull = 900, .maxHull = 900}) {
        CSeaBattle& b = Battle({Ship(Trader(false), fit)}, {Ship(kNone8)});
        b.PlaceShip(0, 1000, 1700, 64);
        b.PlaceShip(1, 3000, 600, 0);
        // Must be set before a salvo is made: the launch flashes are added in the CSalvo
        // constructor, and with kNoSlot here none appear.
        g_SeaBattleList.m_shownBattle = 0;
        return b;
    }

    // The parameter is compared whole, so a caller adds the variant to the base number: kAnimShot
    // + 4 for a flash to the right, kAnimFire + 256 for fire of level 1.
    size_t Count(int kind, uint32_t parameter) const {
        const auto& figures = m_views.townView.figures;
        return static_cast<size_t>(std::count_if(figures.begin(), figures.end(), [&](const auto& f) {
            return f.second.kind == kind && f.second.parameter == parameter;
        }));
    }
    // The recording view starts afresh (between the cases of a table).
    void ClearView() { m_views.townView = FakeLightningView{}; }
    size_t Made(int kind) const { return m_views.townView.FiguresOfKind(kind).size(); }
    std::vector<uint32_t> Sounds() const {
        std::vector<uint32_t> out;
        for (const FakeSound& s : m_views.townView.sounds)
            out.push_back(s.sound);
        return out;
    }

    FakeViews m_views;
    CBattleFigures m_figures;
    OneSampleSounds m_sounds;
};

TEST_F(BattleFigures, ShipFigureShowsTheShipAndKeepsItsHeadingThroughSmallTurns) {
    CSeaBattle& b = Shown();
    CBattleShip& ship = At(0);
    ship.m_sailLevel = 3;
    ship.UpdateFigure();
    ASSERT_NE(ship.m_figure, 0u);
    const FakeFigure& figure = m_views.townView.figures.at(ship.m_figure);
    EXPECT_EQ(figure.kind, kKindShip);
    // Ship class in the low byte, sail level in the byte above it: 1 | 3 << 8 = 0x301.
    EXPECT_EQ(figure.parameter, 1u | 3u << 8);  // crayer at sail level 3
    EXPECT_EQ(figure.id, static_cast<uint32_t>(ship.m_shipIndex));
    EXPECT_EQ(figure.shipX, 1000);
    // The view squeezes y by 22 / 34 and leaves x as it is: 1700 in the battle is 1100 in the
    // view.
    EXPECT_EQ(figure.shipY, 1700 * 22 / 34);
    EXPECT_EQ(figure.heading, 64);

    // The rows run in order on one ship, and the difference is taken from the heading last shown,
    // not from the last row's. A turn of 2 is ignored, 3 is taken over: 66 and 62 keep 64, 67 is
    // shown, 65 is 2 from 67 and keeps it, 64 is 3 away and is shown.
    struct Case {
        uint8_t heading, shown;
    } cases[] = {{66, 64}, {62, 64}, {67, 67}, {65, 67}, {64, 64}};
    for (const Case& c : cases) {
        b.PlaceShip(0, 1010, 1700, c.heading);
        ship.UpdateFigure();
        EXPECT_EQ(m_views.townView.figures.at(ship.m_figure).heading, c.shown) << int{c.heading};
    }

    // A figure the view dropped is made again; a ship that left loses its figures.
    const uint32_t old = ship.m_figure;
    // The view may discard a figure by itself, so the ship's stored handle can be stale.
    // UpdateFigure has to notice that and replace the figure, leaving one ship figure and not two.
    m_views.townView.DropFigure(old);
    ship.UpdateFigure();
    EXPECT_NE(ship.m_figure, old);
    EXPECT_EQ(Made(kKindShip), 1u);
    ship.m_flags |= BSF_LEFT;
    ship.UpdateFigure();
    EXPECT_EQ(ship.m_figure, 0u);
    EXPECT_EQ(Made(kKindShip), 0u);
}

TEST_F(BattleFigures, SinkingStagesFollowTheFrameOfTheSinkingAnimation) {
    Shown();
    CBattleShip& ship = At(0);
    ship.UpdateFigure();
    Fleet(ship.m_shipIndex).m_hull = 0;
    // This flag starts the sequence. The next test sets it without touching the hull and the ship
    // sinks just the same.
    ship.m_flags |= BSF_SUNK;
    ship.UpdateFigure();
    // Stage 0: one ring, 1 x 2 + 4 splinters, the sinking animation; the parchment is held.
    EXPECT_EQ(ship.m_sinkStage, 0);
    EXPECT_EQ(m_views.townView.ripples.size(), 1u);
    EXPECT_EQ(Made(kKindSplinter), 6u);
    EXPECT_EQ(Count(kKindAnimation, kAnimSinking), 1u);
    EXPECT_EQ(m_views.townView.figures.at(ship.m_sinkAnim).parameter, kAnimSinking);
    // m_parchmentBusy is the shared lock on battle messages, while m_holdsParchment notes that
    // this ship took it. Both are needed so that a ship gives back only a lock of its own.
    EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 1);
    EXPECT_EQ(ship.m_holdsParchment, 1);

    // Rings, sinkings and debris are running totals. Frame 3 arrives at stage 1 and runs stages 2
    // and 3 in one update: 17 + 32 + 64 = 113 rings. The repeated row shows that an update at an
    // unchanged stage adds nothing. Frame 9 ends at stage 5 with 177 rings, and the ship's own
    // figure is gone.
    struct Case {
        int32_t frame;
        uint8_t stage;
        size_t rings, sinkings, debris;
        bool shipShown;
    } cases[] = {
        {0, 0, 1, 1, 0, true},
        {1, 1, 1 + 16, 2, 0, true},
        // A frame that skips a stage runs the stages in between.
        {3, 3, 1 + 16 + 32 + 64, 3, 6, true},
        {3, 3, 1 + 16 + 32 + 64, 3, 6, true},
        {9, 5, 1 + 16 + 32 + 64 + 64, 3, 6, false},
    };
    for (const Case& c : cases) {
        // The recording view does not play animations, so the frame the ship reads is put in by
        // hand. The handle is read anew from the ship for each row.
        m_views.townView.frames[ship.m_sinkAnim] = c.frame;
        ship.UpdateFigure();
        EXPECT_EQ(ship.m_sinkStage, c.stage) << c.frame;
        EXPECT_EQ(m_views.townView.ripples.size(), c.rings) << c.frame;
        EXPECT_EQ(Count(kKindAnimation, kAnimSinking), c.sinkings) << c.frame;
        EXPECT_EQ(Count(kKindAnimation, kAnimSinkingDebris), c.debris) << c.frame;
        EXPECT_EQ(ship.m_figure != 0, c.shipShown) << c.frame;
    }
    // One each, although frame 9 ran two stages in a single update.
    EXPECT_EQ(Count(kKindAnimation, kAnimSinkingBurst), 1u);
    EXPECT_EQ(Count(kKindAnimation, kAnimSinkingLast), 1u);
    // Stage 5: two smoke puffs of frame delay 25.
    const auto smoke = m_views.townView.FiguresOfKind(kKindAnimation);
    int puffs = 0;
    for (uint32_t f : smoke)
        if (m_views.townView.figures.at(f).parameter == kAnimSmoke) {
            ++puffs;
            // 25 is also what the delay formula for a damaged ship, hull x 345 / maximum + 25,
            // gives for a hull of 0.
            EXPECT_EQ(m_views.townView.frameDelays.at(f), 25);
        }
    EXPECT_EQ(puffs, 2);

    // The parchment comes back when the last animation reaches frame 25.
    m_views.townView.frames[ship.m_lastSinkAnim] = 24;
    // Frame 24 is one short of the limit, so the lock must still be held here.
    ship.UpdateFigure();
    EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 1);
    m_views.townView.frames[ship.m_lastSinkAnim] = 25;
    ship.UpdateFigure();
    EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 0);
    EXPECT_EQ(ship.m_holdsParchment, 0);
    // After the parchment is given back the sequence is over: a further update may neither add
    // figures nor start again at stage 0.
    const size_t figures = m_views.townView.figures.size();
    ship.UpdateFigure();
    EXPECT_EQ(m_views.townView.figures.size(), figures);
}

TEST_F(BattleFigures, SinkingShipTakesAFreedParchmentAndEndsWhenItsAnimationsGo) {
    Shown();
    CBattleShip& ship = At(0);
    ship.UpdateFigure();
    // Another message holds the parchment when the ship sinks; it takes it once freed.
    g_SeaBattleList.m_parchmentBusy = 1;
    ship.m_flags |= BSF_SUNK;
    ship.UpdateFigure();
    // The lock was already taken, so the ship starts sinking without it and must not claim it.
    // Otherwise it would later release a lock that belongs to the other message.
    EXPECT_EQ(ship.m_holdsParchment, 0);
    g_SeaBattleList.m_parchmentBusy = 0;
    // The ship tries again on later updates, so it can still get the lock in the middle of its
    // sinking.
    ship.UpdateFigure();
    EXPECT_EQ(ship.m_holdsParchment, 1);
    EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 1);
    // The view dropped the sinking animation: the ship goes down at once.
    m_views.townView.DropFigure(ship.m_sinkAnim);
    ship.UpdateFigure();
    // With the animation gone there is no frame left to follow. Waiting for one would keep the
    // ship on screen and the parchment locked for good, so the ship jumps to the last stage.
    EXPECT_EQ(ship.m_sinkStage, kLastSinkStage);
    EXPECT_EQ(ship.m_figure, 0u);
    // Reaching the last stage does not free the parchment. That depends on the last animation,
    // which has only just been started.
    EXPECT_EQ(ship.m_holdsParchment, 1);
    // And its last animation gone gives the parchment back.
    m_views.townView.DropFigure(ship.m_lastSinkAnim);
    ship.UpdateFigure();
    EXPECT_EQ(ship.m_holdsParchment, 0);
    EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 0);
}

TEST_F(BattleFigures, SmokeAndFireFollowTheHull) {
    // The rows sit on both sides of the limits. Smoke starts at two thirds of the hull, 600 of
    // 900, with the limit included. Fire starts below one third: 300 has none, 299 down to 200 is
    // level 1, 199 is level 2 and 99 is level 3.
    struct Case {
        int32_t hull;  // of 900
        bool smoke;
        int fireLevel;  // 0: none
    } cases[] = {{900, false, 0}, {601, false, 0}, {600, true, 0}, {300, true, 0},
                 {299, true, 1},  {200, true, 1},  {199, true, 2}, {99, true, 3}};
    for (const Case& c : cases) {
        Shown();
        CBattleShip& ship = At(0);
        Fleet(ship.m_shipIndex).m_hull = c.hull;
        FrameClock::Set(10000);
        ship.UpdateFigure();
        EXPECT_EQ(Count(kKindAnimation, kAnimSmoke), 0u) << c.hull;  // the first puff is due later
        // The wait shrinks with the hull: 600 x 675 / 900 + 50 = 500 ms, and 99 gives 74 + 50 =
        // 124 ms, rounded down. For the hulls without smoke the value only serves to move the
        // clock on.
        const uint32_t due = 10000 + static_cast<uint32_t>(c.hull * 675 / 900 + 50);
        // 0xFFFFFFFF is the largest clock value and stands for no puff planned.
        EXPECT_EQ(ship.m_nextSmokeTime, c.smoke ? due : 0xFFFFFFFFu) << c.hull;
        // Due is not yet passed; a millisecond later it is.
        FrameClock::Set(due);
        ship.UpdateFigure();
        EXPECT_EQ(Count(kKindAnimation, kAnimSmoke), 0u) << c.hull;
        FrameClock::Set(due + 1);
        ship.UpdateFigure();
        const auto puffs = m_views.townView.FiguresOfKind(kKindAnimation);
        size_t smoke = 0;
        for (uint32_t f : puffs)
            if (m_views.townView.figures.at(f).parameter == kAnimSmoke) {
                ++smoke;
                // The puff's frame delay falls with the hull as well: 600 gives 230 + 25 = 255,
                // and 99 gives 37 + 25 = 62.
                EXPECT_EQ(m_views.townView.frameDelays.at(f), c.hull * 345 / 900 + 25) << c.hull;
            }
        EXPECT_EQ(smoke, c.smoke ? 1u : 0u) << c.hull;
        if (c.fireLevel == 0) {
            EXPECT_EQ(ship.m_fireFigure, 0u) << c.hull;
        } else {
            ASSERT_NE(ship.m_fireFigure, 0u) << c.hull;
            EXPECT_EQ(m_views.townView.figures.at(ship.m_fireFigure).parameter,
                      kAnimFire + static_cast<uint32_t>(c.fireLevel) * 256)
                << c.hull;
        }
        // The test framework calls these only around the whole test body, so the loop does it for
        // each row. Without that the old battle and its figures would be counted in the next row.
        TearDown();
        SetUp();
        ClearView();
    }
}

TEST_F(BattleFigures, FreshDamageBringsSmokeForwardAndFireChangesWithTheHull) {
    Shown();
    CBattleShip& ship = At(0);
    CShip& fleetShip = Fleet(ship.m_shipIndex);
    fleetShip.m_hull = 600;
    ship.UpdateFigure();
    // This is the later time that the fresh damage has to beat: 10500, against 10127 after the
    // second update.
    EXPECT_EQ(ship.m_nextSmokeTime, 10000u + 500);
    // Badly hit 10 ms later: the next puff is due 90 x 675 / 900 + 50 = 117 ms from then.
    fleetShip.m_hull = 90;
    // 10010 is well before the planned puff at 10500, so the new time must come from the lower
    // hull and not from a puff that has just been made.
    FrameClock::Set(10010);
    ship.UpdateFigure();
    EXPECT_EQ(ship.m_nextSmokeTime, 10010u + 117);
    const uint32_t level3 = ship.m_fireFigure;
    ASSERT_NE(level3, 0u);
    // Repaired up a level: the fire is replaced; above a third it goes out.
    fleetShip.m_hull = 250;
    ship.UpdateFigure();
    // A new handle is expected, since a change of level takes the old fire away and makes another
    // one. 250 of 900 is level 1.
    EXPECT_NE(ship.m_fireFigure, level3);
    EXPECT_FALSE(m_views.townView.HasFigure(level3));
    EXPECT_EQ(m_views.townView.figures.at(ship.m_fireFigure).parameter, kAnimFire + 256);
    // Exactly one third is already enough to put the fire out, the same limit as in the table of
    // the test before.
    fleetShip.m_hull = 300;
    ship.UpdateFigure();
    EXPECT_EQ(ship.m_fireFigure, 0u);
    EXPECT_EQ(Count(kKindAnimation, kAnimFire + 256), 0u);
}

TEST_F(BattleFigures, ProjectilesRiseFromTheLaunchHeightAndComeDownAtTheAim) {
    CSeaBattle& b = Shown();
    // Four projectiles, the second heavy, aimed 330 to the right: range 300, heading 64.
    auto* salvo = new CSalvo(0, 1330, 1000, 1000, 1000, 1000, 4, &b, 0b0010, CSalvo::kHeightShip);
    // The flashes come from the constructor, before any update. The mask 0b0010 marks the
    // projectile at index 1 as heavy, which leaves three plain ones. Heading 64, to the right,
    // gives picture 4.
    EXPECT_EQ(Count(kKindAnimation, kAnimShot + 4), 3u);
    EXPECT_EQ(Count(kKindAnimation, kAnimHeavyShot + 4), 1u);
    // They leave 30 units out, 8 units apart across the line of flight, at the launch height.
    std::vector<int32_t> across;
    for (const auto& [handle, figure] : m_views.townView.figures) {
        // Figure positions are 16.16 fixed point, so the shift gives whole units: 1000 + 30 =
        // 1030.
        EXPECT_EQ(figure.x >> 16, 1030);
        EXPECT_EQ(m_views.townView.heights.at(handle), CSalvo::kHeightShip);
        across.push_back(figure.y >> 16);
    }
    // The order in which the view lists its figures says nothing about the projectile, so the
    // places are sorted before they are compared.
    std::sort(across.begin(), across.end());
    // In battle units the row runs from 984 to 1008, so it is not centred on 1000. In the view
    // this becomes 636, 641, 647 and 652.
    EXPECT_EQ(across, (std::vector<int32_t>{984 * 22 / 34, 992 * 22 / 34, 1000 * 22 / 34, 1008 * 22 / 34}));
    // The flashes are not kept in the salvo. These handles are for the balls, which are first made
    // by UpdateFigures.
    for (uint32_t f : salvo->m_figures)
        EXPECT_EQ(f, 0u);

    // Launched 30 units out at the launch height; half way the arc adds half the launch
    // height to the fall value; down to the water at the aim.
    enum Where { kLaunch, kHalfWay, kAim };
    // The flight goes from 1030 to 1330, a range of 300, so half way is 1180.
    struct Case {
        int32_t x;  // the aim is at 1330
        Where at;
    } cases[] = {{1030, kLaunch}, {1180, kHalfWay}, {1330, kAim}};
    for (const Case& c : cases) {
        // The position is set directly in 16.16 fixed point, so the height can be checked at
        // chosen points without stepping the salvo there.
        salvo->m_posX = c.x << 16;
        salvo->UpdateFigures();
        for (int i = 0; i < 4; ++i) {
            const uint32_t f = salvo->m_figures[i];
            ASSERT_NE(f, 0u);
            EXPECT_EQ(m_views.townView.figures.at(f).kind, kKindCannonBall);
            EXPECT_EQ(m_views.townView.figures.at(f).parameter, i == 1 ? 1u : 0u);
            // The launch height is 8, so half way its share is 4 on top of the projectile's own
            // fall value, and at the aim nothing is left.
            const int32_t expected = c.at == kLaunch ? 8 : c.at == kHalfWay ? salvo->m_fall[i] + 4 : 0;
            EXPECT_EQ(m_views.townView.heights.at(f), expected) << c.x << " " << i;
        }
    }
    // Still four after three updates: existing balls are moved and not made again.
    EXPECT_EQ(Made(kKindCannonBall), 4u);
    // A ball the view dropped is made again.
    m_views.townView.DropFigure(salvo->m_figures[2]);
    salvo->UpdateFigures();
    EXPECT_EQ(Made(kKindCannonBall), 4u);
    // Deleting the salvo also takes its balls out of the view.
    delete salvo;
    EXPECT_EQ(Made(kKindCannonBall), 0u);
}

TEST_F(BattleFigures, SalvoOfABattleNotShownMakesNoFigure) {
    CSeaBattle& b = Shown();
    // Set before the salvo is made, since its constructor would otherwise already add flashes.
    g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
    auto* salvo = new CSalvo(0, 1330, 1000, 1000, 1000, 1000, 4, &b, 0, CSalvo::kHeightShip);
    EXPECT_TRUE(m_views.townView.figures.empty());
    // The first constructor argument is the salvo's entry in the battle, and landing empties that
    // entry. The loop therefore watches the entry, and the salvo pointer is not used after it.
    while (b.m_salvos[0])
        salvo->Step();
    EXPECT_TRUE(m_views.townView.figures.empty());
    EXPECT_TRUE(m_views.townView.sounds.empty());
}

TEST_F(BattleFigures, LandingSplashesOnWaterAndStrikesOnLandWithOneSoundEach) {
    // landFromX is the x from which the recording view reports land: 100000 puts the whole flight
    // over water and 0 puts it over land. The third row has the shore at the aim and gets its
    // numbers inside the loop, which is why the loop takes its rows by non-const reference.
    struct Case {
        int32_t landFromX;
        size_t splashes, impacts;
        std::vector<uint32_t> sounds;
    } cases[] = {
        {100000, 4, 0, {kSoundSplash}},
        {0, 0, 4, {kSoundImpact}},
        // Aimed at 1330 along y = 1000, the projectiles land 15 units short up to 16 beyond.
        {1330, 0, 0, {}},
    };
    for (Case& c : cases) {
        CSeaBattle& b = Shown();
        m_views.townView.landFromX = c.landFromX;
        auto* salvo = new CSalvo(0, 1330, 1000, 1000, 1000, 1000, 4, &b, 0, CSalvo::kHeightShip);
        std::vector<int32_t> xs;
        for (int i = 0; i < 4; ++i)
            xs.push_back(1330 + (salvo->m_fall[i] * 512 / salvo->m_range - 111) * (salvo->m_vx / 256) / 1328);
        // The fall values differ between projectiles, so where each one comes down is worked out
        // from m_fall, m_range and m_vx. A projectile at exactly 1330 counts as on land.
        if (c.landFromX == 1330) {
            c.impacts =
                static_cast<size_t>(std::count_if(xs.begin(), xs.end(), [](int32_t x) { return x >= 1330; }));
            c.splashes = 4 - c.impacts;
            if (c.splashes)
                c.sounds.push_back(kSoundSplash);
            if (c.impacts)
                c.sounds.push_back(kSoundImpact);
        }
        // Forgets what was recorded while the salvo was launched, so the list below holds the
        // landing sounds alone.
        m_views.townView.sounds.clear();
        while (b.m_salvos[0])
            salvo->Step();
        EXPECT_EQ(Count(kKindAnimation, kAnimSplash), c.splashes) << c.landFromX;
        EXPECT_EQ(Count(kKindAnimation, kAnimImpact), c.impacts) << c.landFromX;
        auto sounds = Sounds();
        // The expected list is not sorted. With both sounds present it has the splash first, so
        // the comparison relies on kSoundSplash being the smaller number.
        std::sort(sounds.begin(), sounds.end());
        EXPECT_EQ(sounds, c.sounds) << c.landFromX;
        TearDown();
        SetUp();
        ClearView();
    }
}

TEST_F(BattleFigures, HitsShowByTheirResultWithSplintersByDamage) {
    // The splinter counts fit one per full 2800 of damage, with at least one and at most
    // kMaxSplinters: 1500 and 2799 give 1, 8400 gives 3. Result 2 plays its sound but adds no
    // picture.
    struct Case {
        uint8_t result;
        int32_t damage;
        uint32_t figure;  // 0: none
        uint32_t sound;
        size_t splinters;
    } cases[] = {
        {0, 1500, kAnimHit, kSoundHit, 1},
        {1, 8400, kImageWeaponLost, kSoundWeaponLost, 3},
        {2, 2799, 0, kSoundSunk, 1},
        // A damaged saved salvo's damage makes no flood of splinters.
        {0, 0x7FFFFFFF, kAnimHit, kSoundHit, kMaxSplinters},
    };
    for (const Case& c : cases) {
        CSeaBattle& b = Shown();
        auto* salvo = new CSalvo(0, 1330, 1000, 1000, 1000, 0, 1, &b, 0, CSalvo::kHeightShip);
        // Removes the launch flash and its sound, so that what is counted below comes from the
        // hit.
        ClearView();
        salvo->m_damage = c.damage;
        m_figures.OnSalvoHit(*salvo, At(0), c.result);
        EXPECT_EQ(Made(kKindSplinter), c.splinters) << int{c.result};
        EXPECT_EQ(Count(kKindAnimation, c.figure), c.figure ? 1u : 0u) << int{c.result};
        EXPECT_EQ(Sounds(), std::vector<uint32_t>{c.sound}) << int{c.result};
        TearDown();
        SetUp();
        ClearView();
    }

    // Through the battle: a salvo striking the ship in slot 0 plays the hit at the salvo.
    CSeaBattle& b = Shown();
    auto* salvo = new CSalvo(0, 1000, 1700, 800, 1700, 100, 2, &b, 0, CSalvo::kHeightShip);
    m_views.townView.sounds.clear();
    salvo->HitShip(0, 3);
    EXPECT_EQ(Sounds(), std::vector<uint32_t>{kSoundHit});
    EXPECT_EQ(Count(kKindAnimation, kAnimHit), 1u);
    // The strike uses up the whole salvo, although it had two projectiles. Its pointer must not be
    // used from here on.
    EXPECT_EQ(b.m_salvos[0], nullptr);
}

TEST_F(BattleFigures, LeavingTheViewTakesShipsAndProjectilesOfEveryEntry) {
    // A hull of 100 out of 900 is below one third, so the first ship also has a fire to take away.
    CSeaBattle& b = Shown({.cls = 1, .hull = 100, .maxHull = 900});
    At(0).UpdateFigure();
    At(1).UpdateFigure();
    ASSERT_NE(At(0).m_fireFigure, 0u);
    // Entries 0 and 255 are used so that a removal which stops early in the salvo table is
    // noticed.
    auto* first = new CSalvo(0, 1330, 1000, 1000, 1000, 1000, 3, &b, 0, CSalvo::kHeightShip);
    auto* last = new CSalvo(255, 1330, 1200, 1000, 1200, 1000, 3, &b, 0, CSalvo::kHeightShip);
    first->UpdateFigures();
    last->UpdateFigures();
    EXPECT_EQ(Made(kKindCannonBall), 6u);
    // The lock is set by hand on both sides, as if this ship were in the middle of sinking,
    // without running the sequence.
    At(1).m_holdsParchment = 1;
    g_SeaBattleList.m_parchmentBusy = 1;

    m_figures.RemoveBattleFigures(b);
    EXPECT_EQ(Made(kKindCannonBall), 0u);
    EXPECT_EQ(Made(kKindShip), 0u);
    // The salvo itself lives on. Its handles have to be 0, so that it does not keep pointing at
    // figures the view no longer has.
    for (uint32_t f : last->m_figures)
        EXPECT_EQ(f, 0u);
    EXPECT_EQ(At(0).m_figure, 0u);
    EXPECT_EQ(At(0).m_fireFigure, 0u);
    // A ship that was sinking on screen no longer keeps the battle messages back.
    EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 0);
    EXPECT_EQ(At(1).m_holdsParchment, 0);
}

TEST_F(BattleFigures, EndOfTheShownBattleSwitchesBackAndLeavesNoFigure) {
    CSeaBattle& b = Shown({.cls = 1, .hull = 100, .maxHull = 900});
    // Starts from the opposite of what the end of the battle must leave: town view shown, chart
    // hidden.
    m_views.townView.SetShown(true);
    m_views.navMap.SetShown(false);
    At(0).UpdateFigure();
    At(1).UpdateFigure();
    (new CSalvo(255, 1330, 1000, 1000, 1000, 1000, 3, &b, 0, CSalvo::kHeightShip))->UpdateFigures();
    // Kind 20 is a cloud, the kind Begin makes kCloudCount of. One is enough to see that the
    // battle takes back the handles it stores there.
    b.m_clouds[0] = m_views.townView.AddCreature(0, 0, 20, 0, 0, 0);
    const uint32_t fire = At(0).m_fireFigure;
    ASSERT_NE(fire, 0u);

    b.End();
    m_battle.reset();
    EXPECT_TRUE(m_views.navMap.shown);
    EXPECT_FALSE(m_views.townView.shown);
    EXPECT_EQ(g_SeaBattleList.m_shownBattle, CSeaBattleList::kNoSlot);
    // Launch flashes end on their own; everything the battle keeps a handle of is gone.
    for (const auto& [handle, figure] : m_views.townView.figures)
        EXPECT_EQ(figure.kind, kKindAnimation) << handle;
    // Fire is an animation too, so the loop above would let it pass. It has to be checked by its
    // handle.
    EXPECT_FALSE(m_views.townView.HasFigure(fire));
}

TEST_F(BattleFigures, DefencePositionsSmokeAndBurnByStrength) {
    // The limits are thirds and a sixth of 196000, each tested on both sides: 130667 has no smoke
    // and 130666 does, 65334 has no fire and 65333 does, 32667 is stage 1 and 32666 is stage 2.
    // Strength 0 is a destroyed position and shows nothing.
    struct Case {
        int32_t strength;
        bool smoke;
        int fireStage;  // 0: none
    } cases[] = {{196000, false, 0}, {130667, false, 0}, {130666, true, 0}, {65334, true, 0},
                 {65333, true, 1},   {32667, true, 1},   {32666, true, 2},  {0, false, 0}};
    for (const Case& c : cases) {
        // The cast holds because the last argument asks the fixture for a battle at a town.
        auto& b = static_cast<CTownAttackBattle&>(Battle({Ship(Trader(false))}, {Ship(kNone8)}, true));
        b.m_batteryX[1] = 500;
        b.m_batteryY[1] = 340;
        b.m_batteryStrength[1] = c.strength;
        // The positions take their time from the town view's clock, whereas the ships' smoke
        // follows FrameClock.
        m_views.townView.clock = 1000;
        g_UiRandom.Seed(7);
        // A second generator with the same seed foretells the draws of g_UiRandom. The first draw
        // shifts y and the second x, so swapping the two in the figure code would fail here.
        CRandom draws(7);
        const int r1 = draws.Next(), r2 = draws.Next();
        m_figures.UpdateBatteryFigures(b);

        const auto smoke = m_views.townView.FiguresOfKind(kKindAnimation);
        size_t puffs = 0;
        for (uint32_t f : smoke) {
            const FakeFigure& figure = m_views.townView.figures.at(f);
            if (figure.parameter != kAnimSmoke)
                continue;
            ++puffs;
            // The shift runs from -10 to 9 units around the position.
            EXPECT_EQ(figure.x >> 16, 500 + r2 % 20 - 10);
            EXPECT_EQ(figure.y >> 16, (340 + r1 % 20 - 10) * 11 / 17);
            EXPECT_EQ(m_views.townView.frameDelays.at(f), 25 + c.strength * 345 / 196000);
        }
        EXPECT_EQ(puffs, c.smoke ? 1u : 0u) << c.strength;
        if (c.smoke) {
            // Unlike a ship's, the first puff comes with the first update, and this is the time of
            // the next one: strength 130666 gives 449 + 50, so 1499.
            EXPECT_EQ(b.m_smokeTime[1], 1000u + static_cast<uint32_t>(c.strength * 675 / 196000 + 50));
        }
        if (c.fireStage) {
            ASSERT_NE(b.m_fireFigure[1], 0u) << c.strength;
            const FakeFigure& fire = m_views.townView.figures.at(b.m_fireFigure[1]);
            EXPECT_EQ(fire.parameter, kAnimFire + static_cast<uint32_t>(c.fireStage) * 256) << c.strength;
            // The fire is not shifted at random: 340 becomes exactly 220.
            EXPECT_EQ(fire.y >> 16, 340 * 22 / 34);
        } else {
            EXPECT_EQ(b.m_fireFigure[1], 0u) << c.strength;
        }
        // The empty positions show nothing.
        EXPECT_EQ(m_views.townView.figures.size(), puffs + (c.fireStage ? 1 : 0)) << c.strength;
        TearDown();
        SetUp();
        ClearView();
    }
}

TEST_F(BattleFigures, DefenceFireChangesStageAndGoesOutWithThePosition) {
    auto& b = static_cast<CTownAttackBattle&>(Battle({Ship(Trader(false))}, {Ship(kNone8)}, true));
    b.m_batteryX[0] = 800;
    b.m_batteryY[0] = 680;
    b.m_batteryStrength[0] = 60000;
    m_views.townView.clock = 500;
    m_figures.UpdateBatteryFigures(b);
    const uint32_t stage1 = b.m_fireFigure[0];
    ASSERT_NE(stage1, 0u);
    // Not yet due: a weaker position brings its next puff forward.
    EXPECT_EQ(b.m_smokeTime[0], 500u + 60000 * 675 / 196000 + 50);
    // From 60000 the next puff was due at 500 + 206 + 50 = 756. At 20000 it moves to 510 + 68 + 50
    // = 628, and the fire goes from stage 1 to stage 2 under a new handle.
    b.m_batteryStrength[0] = 20000;
    m_views.townView.clock = 510;
    m_figures.UpdateBatteryFigures(b);
    EXPECT_EQ(b.m_smokeTime[0], 510u + 20000 * 675 / 196000 + 50);
    EXPECT_FALSE(m_views.townView.HasFigure(stage1));
    EXPECT_EQ(m_views.townView.figures.at(b.m_fireFigure[0]).parameter, kAnimFire + 2 * 256);
    // Destroyed: the fire goes out.
    b.m_batteryStrength[0] = 0;
    // A fallen position has strength 0 and x = -1. The update must still visit it once to put out
    // the fire it left.
    b.m_batteryX[0] = -1;
    m_figures.UpdateBatteryFigures(b);
    EXPECT_EQ(b.m_fireFigure[0], 0u);
    EXPECT_EQ(Count(kKindAnimation, kAnimFire + 2 * 256), 0u);
}

TEST_F(BattleFigures, HarbourShipShowsWithSmokeAndFireButNeverSinks) {
    // A harbour scene's ship: no battle, its harbour state in the flags.
    const uint16_t index = Ship(Trader(false), ShipFit{.cls = 2, .hull = 250, .maxHull = 900});
    // The null battle marks a harbour ship, so UpdateFigure may not rely on having a battle.
    CBattleShip ship(index, nullptr, 0, 0);
    ship.Place(700, 340, 128);
    // Without a battle these bits are the harbour state and must not be read as sunk or left.
    // Whatever the value, the ship stays in view.
    for (uint8_t state : {0x00, 0x01, 0x08, 0x18, 0x11}) {
        ship.m_flags = state;
        ship.UpdateFigure();
        ASSERT_NE(ship.m_figure, 0u) << int{state};
        EXPECT_EQ(m_views.townView.figures.at(ship.m_figure).parameter, 2u | 4u << 8);
        EXPECT_EQ(m_views.townView.figures.at(ship.m_figure).shipY, 340 * 22 / 34);
        EXPECT_NE(ship.m_fireFigure, 0u);
        // 255 means not sinking, since 0 is already the first stage.
        EXPECT_EQ(ship.m_sinkStage, 255);
    }
    // Five updates with changing flags kept the same single figure.
    EXPECT_EQ(Made(kKindShip), 1u);
    EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 0);
}

TEST_F(BattleFigures, FrameOfABattleAtATownShowsDefencesThenShipsAndShots) {
    auto& b = static_cast<CTownAttackBattle&>(Battle({Ship(Trader(false))}, {Ship(kNone8)}, true));
    b.PlaceShip(0, 1000, 1700, 64);
    b.PlaceShip(1, 3000, 600, 0);
    g_SeaBattleList.m_shownBattle = 0;
    b.m_batteryX[2] = 600;
    b.m_batteryY[2] = 340;
    b.m_batteryStrength[2] = 30000;
    new CSalvo(7, 1330, 1000, 1000, 1000, 1000, 2, &b, 0, CSalvo::kHeightTower);
    m_views.townView.clock = 100;

    CSeaBattle& asSeaBattle = b;
    asSeaBattle.HandleInput();
    EXPECT_NE(b.m_fireFigure[2], 0u);
    // The puff is the position's, at strength 30000. A ship's first puff is not due on its first
    // update.
    EXPECT_EQ(Count(kKindAnimation, kAnimSmoke), 1u);
    EXPECT_EQ(Made(kKindShip), 2u);
    EXPECT_EQ(Made(kKindCannonBall), 2u);
}

TEST_F(BattleFigures, BeginShowsTheBattleToTheLocalCommanderOnly) {
    // The battle is shown only if the local player commands a ship in it and that entry is not run
    // by the computer.
    struct Case {
        bool local, computer, shown;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        RecordingSession session;
        const uint8_t me = Trader(true);
        CSeaBattle& b = Battle({Ship(c.local ? me : Trader(false))}, {Ship(kNone8)});
        session.m_currentPlayer = c.local ? me : kNone8;
        b.m_entryComputer[0] = c.computer ? 1 : 0;
        b.m_entryComputer[1] = 1;
        // Begin has to choose the shown battle itself, so nothing may be shown beforehand.
        g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
        b.Begin(1);
        EXPECT_EQ(m_views.townView.shown, c.shown);
        EXPECT_EQ(m_views.navMap.shown, !c.shown);
        EXPECT_EQ(m_views.gameScreen.tooltipsHidden, c.shown ? 1 : 0);
        EXPECT_EQ(Made(20), c.shown ? size_t{CSeaBattle::kCloudCount} : 0u);
        EXPECT_EQ(g_SeaBattleList.m_shownBattle, c.shown ? 0 : CSeaBattleList::kNoSlot);
        EXPECT_EQ(m_views.townView.battleMapWidth, c.shown ? 4216 : 0);
        EXPECT_EQ(m_views.townView.battleMapHeight, c.shown ? 2420 : 0);
        // The islands and rocks laid out after the battle is shown come with their tiles.
        EXPECT_EQ(!m_views.townView.tiles.empty(), c.shown);
        EXPECT_TRUE(session.posted.empty());
        TearDown();
        SetUp();
        ClearView();
        // ClearView resets the town view alone. Begin also changes these two, and their state
        // would leak into the next row.
        m_views.navMap = FakeNavMap{};
        m_views.gameScreen = FakeGameScreen{};
    }
}

TEST_F(BattleFigures, ShotFromWithinThirtyUnitsOfItsAimFliesAndLandsWithoutARange) {
    // The start moves 30 units towards an aim 20 units away: no range is left to divide by.
    CSeaBattle& b = Shown();
    auto* salvo = new CSalvo(3, 1020, 1000, 1000, 1000, 1000, 3, &b, 0, CSalvo::kHeightShip);
    // The start moves to 1030, past the aim at 1020, so the range is not positive. The assertion
    // makes sure this case is really the one being tested.
    ASSERT_LE(salvo->m_range, 0);
    salvo->UpdateFigures();
    EXPECT_EQ(Made(kKindCannonBall), 3u);
    // That the loop ends is part of the test: a salvo that never landed would keep its entry for
    // ever.
    while (b.m_salvos[3])
        salvo->Step();
    EXPECT_EQ(Count(kKindAnimation, kAnimSplash), 3u);
    EXPECT_EQ(Made(kKindCannonBall), 0u);
}

TEST_F(BattleFigures, SalvoFromADamagedSaveStillFliesAndLandsOnThePlane) {
    // Fall values far beyond the range, as a damaged saved game may hold them.
    CSeaBattle& b = Shown();
    auto* salvo = new CSalvo(9, 1330, 1000, 1000, 1000, 1000, 4, &b, 0, CSalvo::kHeightShip);
    // 32767 is the largest value an int16_t holds. With a range of 1, the landing formula in the
    // splash test gives 32767 x 512 - 111 = 16776593, which times a speed factor m_vx / 256 above
    // 128 no longer fits in 32 bits.
    for (int16_t& fall : salvo->m_fall)
        fall = 32767;
    salvo->m_range = 1;
    salvo->UpdateFigures();
    EXPECT_EQ(Made(kKindCannonBall), 4u);
    while (b.m_salvos[9])
        salvo->Step();
    EXPECT_EQ(Count(kKindAnimation, kAnimSplash), 4u);
}

TEST_F(BattleFigures, DefencePositionHitAndFallShowWithTheirSounds) {
    CSeaBattle& b = Battle({Ship(Trader(false))}, {Ship(kNone8)}, true);
    g_SeaBattleList.m_shownBattle = 0;
    m_figures.OnBatteryHit(b, 600, 340, 5600);
    EXPECT_EQ(Count(kKindAnimation, kAnimHit), 1u);
    // 5600 of damage gives two splinters, the same scale as for hits on ships.
    EXPECT_EQ(Made(kKindSplinter), 2u);
    m_figures.OnBatteryDestroyed(b, 600, 340);
    EXPECT_EQ(Count(kKindAnimation, kAnimTowerFalls), 1u);
    EXPECT_EQ(Sounds(), (std::vector<uint32_t>{CTownAttackBattle::kSoundBatteryHit,
                                               CTownAttackBattle::kSoundBatteryDestroyed}));
    // The caller passes battle units, and the sound is placed in view units: 340 becomes 220.
    EXPECT_EQ(m_views.townView.sounds.back().y, 340 * 22 / 34);
}

TEST_F(BattleFigures, DefencePositionShotLeavesItsGunOnce) {
    auto& b = static_cast<CTownAttackBattle&>(Battle({Ship(Trader(false))}, {Ship(kNone8)}, true));
    b.m_fastMode = 0;
    // The target lies 300 units to the right of the gun, while the other ship is far away.
    b.PlaceShip(0, 1300, 1000, 0);
    b.PlaceShip(1, 3000, 3000, 0);
    b.m_batteryLevel[0] = CTownAttackBattle::kBatteryLevel;
    b.m_batteryX[0] = 1000;
    b.m_batteryY[0] = 1000;
    b.m_batteryStrength[0] = CTownAttackBattle::kBatteryStrength;
    g_SeaBattleList.m_shownBattle = 0;
    b.FireBattery(0);
    // Shows that the gun really fired, so that a missing flash below is not mistaken for a shot
    // that was never taken.
    ASSERT_EQ(b.m_batteryReload[0], CTownAttackBattle::kBatteryReload);
    // One heavy ball facing right.
    EXPECT_EQ(Count(kKindAnimation, kAnimHeavyShot + 4), 1u);
    // The total catches a second flash of another kind or picture, which the count above would
    // miss.
    EXPECT_EQ(m_views.townView.figures.size(), 1u);
}

TEST_F(BattleFigures, HeadlineWaitsUntilTheSinkingShipHasGoneDown) {
    RecordingSession session;
    const uint8_t me = Trader(true);
    session.m_currentPlayer = me;
    CSeaBattle& b = Battle({Ship(me)}, {Ship(kNone8)});
    b.m_entryComputer[0] = 0;
    b.m_entryComputer[1] = 1;
    b.PlaceShip(0, 1000, 1700, 64);
    b.PlaceShip(1, 1400, 1700, 0);
    g_SeaBattleList.m_shownBattle = 0;
    At(1).UpdateFigure();

    // The pirate sinks and the battle finishes while it goes down.
    Fleet(At(1).m_shipIndex).m_hull = 0;
    At(1).m_flags |= BSF_SUNK;
    At(1).UpdateFigure();
    // Enters the sinking of the ship in slot 1 as the battle's last event by hand, which is what
    // the headline is then about.
    b.m_lastEventKind = 1;
    b.m_lastEventSlot = 1;
    b.m_ended = 1;
    b.Finish(0);
    EXPECT_TRUE(m_views.parchment.texts.empty());
    // Finish finds the parchment held by the sinking ship, so it only notes that a message is due.
    // Step asks again each time until the lock is free.
    EXPECT_EQ(b.m_messagePending, 1);
    b.Step(1);
    EXPECT_TRUE(m_views.parchment.texts.empty());

    // Gone down: the parchment is free and the next step shows the headline.
    m_views.townView.frames[At(1).m_sinkAnim] = 5;
    At(1).UpdateFigure();
    m_views.townView.frames[At(1).m_lastSinkAnim] = kParchmentFrame;
    At(1).UpdateFigure();
    b.Step(1);
    ASSERT_EQ(m_views.parchment.texts.size(), 1u);
    EXPECT_EQ(m_views.parchment.texts[0],
              "\\c\\f3_Sea battle\n\n\\l\\f1_You have beaten the unknown pirate.");
    // The lock is taken again, this time by the headline and not by the ship.
    EXPECT_EQ(g_SeaBattleList.m_parchmentBusy, 1);
}
