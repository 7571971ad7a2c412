// The town view's effects and decoration, figure clicks, speech bubbles and the ship
// selection, on test tiles and stand-in figures.
#include "2DLib/GameWindow.h"
#include "2DLib/ScreenList.h"
#include "ViewEffectsFixture.h"
#include "dialogs/CrewTransferDialog.h"
#include "platform/WindowMessages.h"
#include "world/Town.h"

using namespace lvtest;

namespace {

// The tile rows given to Load read as tile index, tile kind and, where it matters, width and
// height; the expectations on CellAt name the first number.
constexpr uint32_t kRock = 19;
constexpr uint32_t kIsland = 18;

// ---- decoration, ripples, options, fishing boats ----

TEST_F(EffectsViewTest, AnIslandTakesTheFittingTileByTheCellProductAndRocksFillWhenNoneFits) {
    // The 1 x 1 island at index 4 sits between the 2 x 2 ones, so the fitting tiles are 2, 3, 5
    // and 6. A choice that counted it would land on a wrong index.
    CLightningView& view = Load({{1, 14},
                                 {2, kIsland, 2, 2},
                                 {3, kIsland, 2, 2},
                                 {4, kIsland, 1, 1},
                                 {5, kIsland, 2, 2},
                                 {6, kIsland, 2, 2},
                                 {7, kRock, 1, 1}});
    // Four 2 x 2 islands; (3, 5): 15 mod 4 = 3, the fourth.
    view.PlaceIslandTile(3, 5, 2, 2);
    EXPECT_EQ(view.CellAt(3, 5, kObjectLayer)->index, 6);
    // (2, 2): 4 mod 4 = 0, the first.
    view.PlaceIslandTile(2, 12, 2, 2);
    // The product for this cell is 2 * 12 = 24, and 24 mod 4 = 0 gives the first of the four
    // fitting tiles.
    EXPECT_EQ(view.CellAt(2, 12, kObjectLayer)->index, 2);
    // No 3 x 1 rock: the area is filled with a rock over water.
    view.PlaceRockTile(8, 20, 3, 1);
    // The only rock is 1 x 1, so it stands in for the missing size: the rock lies on the object
    // layer and water tile 1 under it on the ground layer.
    EXPECT_EQ(view.CellAt(8, 20, kObjectLayer)->index, 7);
    EXPECT_EQ(view.CellAt(8, 20, kGroundLayer)->index, 1);
    // Outside the grid nothing is written and nothing fails.
    view.PlaceRockTile(-1, 3, 1, 1);
    view.PlaceIslandTile(19, 39, 4, 4);
}

TEST_F(EffectsViewTest, RipplesReachTheFieldOnlyWithTheRipplesOnAndInsideTheView) {
    CLightningView& view = Load({{1, 14}});
    RecordingRippleField field;
    // The field is a local of the test; the fixture's TearDown sets the view's field back to null
    // before the view goes.
    view.SetRippleField(&field);
    view.SetDisplayOption(kOptionRipples, 0);
    view.MakeRipple(view.m_scrollX + 10, view.m_scrollY + 10);
    EXPECT_TRUE(field.disturbed.empty());
    view.SetDisplayOption(kOptionRipples, 1);
    view.MakeRipple(view.m_scrollX + 10, view.m_scrollY + 10);
    // One pixel left of the scroll position is already outside the view, so this call must not add
    // a second entry.
    view.MakeRipple(view.m_scrollX - 1, view.m_scrollY + 10);
    ASSERT_EQ(field.disturbed.size(), 1u);
    // The field gets screen coordinates: the scroll is taken off, and the view's top edge is added
    // to y because the view does not begin at the top of the screen.
    EXPECT_EQ(field.disturbed[0], (std::vector<int32_t>{10, 10 + view.GetY(), 255}));
}

// The last argument of SetDisplayOptions switches the ambient figures. The static counter s_placed
// counts placements rather than living figures, so it also exposes birds that were placed twice or
// replaced after their removal.
TEST_F(EffectsViewTest, TheAmbientFiguresComeOnceAndGoWithTheirOption) {
    CLightningView& view = Load({{1, 14}});
    view.SetDisplayOptions(1, 1, 1, 1, 1, 0);
    EXPECT_EQ(StandInKind<15>::s_placed, 0);
    view.SetDisplayOptions(1, 1, 1, 1, 1, 1);
    view.SetDisplayOptions(1, 1, 1, 1, 1, 1);
    EXPECT_EQ(StandInKind<15>::s_placed, CLightningView::kBirdCount);
    int birds = 0;
    // The ids are resolved through GetCreature, which proves that the listed birds still exist and
    // not just that they were once placed.
    for (uint16_t id : view.GetBirds())
        birds += view.GetCreature(id) != nullptr;
    EXPECT_EQ(birds, CLightningView::kBirdCount);
    view.SetDisplayOptions(1, 1, 1, 1, 1, 0);
    // Id 0 marks an empty place in the bird list, so no stale id is left that a later figure could
    // be taken for.
    for (uint16_t id : view.GetBirds())
        EXPECT_EQ(id, 0);
    // Removed while the option is off: no replacement.
    EXPECT_EQ(StandInKind<15>::s_placed, CLightningView::kBirdCount);
}

// Each detail level is applied to the same view in turn, so the switches are tested as changes
// from the level before and not only from a fresh view.
TEST_F(EffectsViewTest, TheDetailRowsSwitchTheTargetSparklesAndRipplesAsTheTableSays) {
    CLightningView& view = Load({{1, 14}});
    RecordingRippleField field;
    view.SetRippleField(&field);
    for (int level : {0, 1, 2}) {
        const std::array<uint8_t, 6> row = CLightningView::DetailLevelOptions(level);
        view.ApplyDisplayOptions(row.data());
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(view.GetDisplayOption(k), row[size_t(k)]) << level << " " << k;
        // The type of the draw target is the visible effect of the offscreen option, so the stored
        // option and the target in use are compared separately.
        EXPECT_EQ(dynamic_cast<COffscreenViewTarget*>(view.m_drawTarget) != nullptr,
                  row[kOptionOffscreen] != 0)
            << level;
        // Switching the ripples off shows as a resize to width 0; with them on the field is as
        // wide as the screen. Reading back() needs at least one Resize call before it.
        EXPECT_EQ(field.sizes.back()[0], row[kOptionRipples] ? g_ScreenWidth : 0) << level;
    }
}

TEST_F(EffectsViewTest, TheOffscreenOptionOnABattleMapWithoutBattleShadersLoadsNone) {
    // Only the shader count is changed in the standard lines, and the file is written before
    // LoadData so that the view loads with a count of 0.
    std::vector<std::string> lines = IsoIniLines();
    for (std::string& line : lines)
        if (line.rfind("SeaBattleShaderCnt=", 0) == 0)
            line = "SeaBattleShaderCnt=0";
    WriteIni(lines);
    CLightningView& view = View();
    view.SetPosition(0, 40, 0);
    view.SetSize(340, 231, 0);
    view.LoadData();
    // The third option, offscreen drawing, stays off until the battle map exists, so that
    // switching it on afterwards is the step that meets the empty shader list.
    view.SetDisplayOptions(1, 1, 0, 1, 1, 0);
    view.CreateBattleMap(600, 400);
    view.SetDisplayOptions(1, 1, 1, 1, 1, 0);
    // With no shader to load the texture stays null, yet the option is still stored as on.
    EXPECT_EQ(view.m_shaderTexture, nullptr);
    EXPECT_EQ(view.GetDisplayOption(kOptionOffscreen), 1);
}

TEST_F(EffectsViewTest, AFishingBoatGoesOutOnlyFromAFreePathStartingCloserThanItsReach) {
    CLightningView& view = Load({{1, 14}});
    // Each path is a list of points and its first point is where it starts. The second path starts
    // at (900, 900), out of reach of every spawn point used here, so only the first can answer.
    view.m_nodePaths[kNodeClassFishingBoat] = {{{100, 50}, {400, 60}}, {{900, 900}}};
    view.m_fishingPathFree = {1, 1};
    // The reach is exclusive: a start 304 pixels away is refused, one 303 away is taken.
    EXPECT_EQ(view.SpawnFishingBoat(100 + 304, 50), nullptr);
    CCreature* boat = view.SpawnFishingBoat(100 + 303, 50);
    ASSERT_NE(boat, nullptr);
    // The boat appears at the point asked for, x = 100 + 303 = 403, and not at the path's start at
    // x = 100.
    EXPECT_EQ(boat->MapX(), 403);
    EXPECT_EQ(boat->m_direction, 0x20);
    // A path that is not free sends none.
    view.m_fishingPathFree = {0, 1};
    // The point lies exactly on the first path's start, so only its cleared free flag can refuse
    // the boat; the free second path is too far away.
    EXPECT_EQ(view.SpawnFishingBoat(100, 50), nullptr);
}

TEST_F(EffectsViewTest, DemolishingABurningBuildingEndsItsFireSoundAtOnce) {
    std::vector<std::string> lines = IsoIniLines();
    for (const char* line : {"GebaeudeSoundListBase=20000", "SoundsProGebaeude=10", "GebaeudeMinDist=450",
                             "PanDist=400", "VolDist=600", "BuildingCollapseList=7000"})
        lines.push_back(line);
    // Fire is sound category 0, so its list number is the base itself: 20000 + 0 * 10. One sample
    // in the list is enough for it to play.
    m_sound.lists[20000] = 1;
    CLightningView& view = Load({{1, 14}, {2, 50, 2, 2}});
    WriteIni(lines);
    // The sound lines were written after Load, so the view has to read the file again to get them.
    view.LoadFromIni("./scripts/iso.ini", 0);
    view.PlaceLotTile(10, 20, 50, 0, 255);
    int32_t sx = 0, sy = 0;
    // CellToScreen counts cells from the view's origin, hence the subtraction from the map cell
    // (10, 20).
    view.CellToScreen(10 - view.m_originColumn, 20 - view.m_originRow, &sx, &sy);
    view.RequestBuildingSound(sx, sy, 0);
    // A request only reserves a channel; the sound is played here.
    view.StartBuildingSounds();
    ASSERT_EQ(m_sound.played.size(), 1u);
    view.DemolishBuilding(10, 20);
    // No UpdateViewSounds follows, so the ended sample and the freed slot must come from the
    // demolition itself.
    EXPECT_EQ(m_sound.ended, std::vector<size_t>{0});
    EXPECT_FALSE(view.GetSoundSlot(0).active);
    EXPECT_EQ(view.CellAt(10, 20, kObjectLayer)->index, 0);
}

TEST_F(EffectsViewTest, ARandomPointAwayFromTheViewIsNotFoundOnAMapNoLargerThanTheView) {
    CLightningView& view = Load({{1, 14}});
    view.CreateDefaultGrid(4, 4);
    int32_t x = -1, y = -1;
    // The points are random, so the refusal is tried many times; one lucky failure would prove
    // little.
    for (int k = 0; k < 20; ++k)
        EXPECT_FALSE(view.RandomPointAwayFromView(50, 50, &x, &y));
    view.CreateDefaultGrid(200, 400);
    ASSERT_TRUE(view.RandomPointAwayFromView(50, 50, &x, &y));
    // The point must lie outside the view widened by 50 pixels on each side. Being outside along
    // one axis is enough, which is why the whole conjunction is negated.
    EXPECT_FALSE(x >= view.m_scrollX - 50 && x < view.m_scrollX + view.GetWidth() + 50 &&
                 y >= view.m_scrollY - 50 && y < view.m_scrollY + view.GetHeight() + 50);
}

// ---- speech ----

// A first UI random number that is even (the citizens talk about the town) or odd.
uint32_t SeedWithFirstParity(int parity) {
    // The search has no upper limit, so parity must be 0 or 1; with another value it would not
    // end.
    for (uint32_t seed = 1;; ++seed) {
        CRandom r(seed);
        if (r.Next() % 2 == parity)
            return seed;
    }
}

// Tests of what a clicked citizen says. QuietTown gives a town without troubles, a test then adds
// its own, and Say makes a new citizen, clicks it under a known seed and reads the text back from
// the bubble.
class SpeechTest : public EffectsViewTest {
protected:
    CTown& Town() { return g_Towns[kClickTown]; }
    // A town with none of the six complaints.
    void QuietTown() {
        CTown& t = Town();
        // The assignment also clears the event bits below. The five bits from 18 up hold the
        // scarce good, and 0x1F there means that none is scarce.
        t.m_stateFlags = 0x1Fu << 18;
        t.m_population = 900;
        t.m_wells = 1;
        t.m_hospitals = 1;
        // The last feast is set to the present tick, so m_tick must be given its value before this
        // is called.
        t.m_feastWord = g_World.m_tick;
        t.m_streetCells = 0;
        t.m_church.m_stage = 3;
        for (int k = 0; k < 3; ++k) {
            t.m_citizens[k] = 100;
            t.m_housing[k] = 200;
        }
    }
    // Joins the runs of the wrapped lines with single spaces, so the text can be compared with a
    // whole sentence wherever the layout broke it.
    std::string BubbleText(int k) {
        std::string text;
        const CTextLayout& layout = View().m_speechBubbles[size_t(k)].text;
        for (int32_t i = 0; i < layout.GetLineCount(); ++i)
            for (const TextRun& run : layout.GetLine(i).textRuns)
                text += (text.empty() ? "" : " ") + run.text;
        return text;
    }
    std::string Say(uint32_t type, uint32_t seed) {
        CLightningView& view = View();
        const uint16_t id = Citizen(type, 200, 200);
        // Seeding comes after the figure is made and right before the click, so the click's first
        // draw is the seed's first number.
        g_UiRandom.Seed(seed);
        view.OnCreatureClick(id, -2);
        std::string text;
        // The bubble is found by its figure because the slot it takes depends on the bubbles
        // already shown. Without one the result is empty.
        for (int k = 0; k < CLightningView::kSpeechBubbleCount; ++k)
            if (view.m_speechBubbles[size_t(k)].inUse && view.m_speechBubbles[size_t(k)].figure == id)
                text = BubbleText(k);
        return text;
    }
};

TEST_F(SpeechTest, ACitizenNamesTheOnlyTroubleOfTheTown) {
    Load({{1, 14}});
    struct Case {
        const char* what;
        std::function<void(CTown&)> make;
        const char* text;
    };
    // Each case breaks one condition of the quiet town, some close to a limit: 1001 people for one
    // well, a feast 7169 ticks ago, 74 of 100 street cells paved.
    const Case cases[] = {
        {"plague", [](CTown& t) { t.m_stateFlags |= 0x8; }, "The black death hangs over the town"},
        {"pirates", [](CTown& t) { t.m_stateFlags |= 0x800; }, "Piraten sail in the Harbour!"},
        {"good harvest", [](CTown& t) { t.m_stateFlags |= 0x4000; }, "At last, another good harvest!"},
        {"wells", [](CTown& t) { t.m_population = 1001; }, "There are not enough wells"},
        {"celebration", [](CTown& t) { t.m_feastWord = g_World.m_tick - 7169; },
         "We have not had a good celebration for a long time"},
        {"streets", [](CTown& t) { t.m_streetCells = 100, t.m_pavedStreetCells = 74; },
         "The stench on the streets is unbearable"},
        {"church", [](CTown& t) { t.m_church.m_stage = 0, t.m_church.m_dayCounter = 255; },
         "The church could do with an extension"},
        {"living space", [](CTown& t) { t.m_housing[2] = 94; }, "There is shortage of living space"},
    };
    // Large enough that going back 7169 ticks for the celebration case stays above zero: 20000 -
    // 7169 = 12831.
    g_World.m_tick = 20000;
    const uint32_t seed = SeedWithFirstParity(0);
    for (const Case& c : cases) {
        QuietTown();
        c.make(Town());
        View().DetachSpeechBubbles();
        EXPECT_EQ(Say(0, seed), c.text) << c.what;
    }
    // Living space is the speaker's own class: the rich do not complain of the poor's houses.
    QuietTown();
    Town().m_housing[2] = 94;
    View().DetachSpeechBubbles();
    // Figure type 2 is the rich citizen, while the shortage at housing index 2 is what the poor
    // one, type 0, complains of. The two numberings must not be mixed up.
    EXPECT_NE(Say(2, seed), "There is shortage of living space");
}

TEST_F(SpeechTest, EventsComeBeforeComplaintsInTheDraw) {
    Load({{1, 14}});
    QuietTown();
    Town().m_stateFlags |= 0x1000 | 0x8000;
    Town().m_population = 1001;
    // Three topics: famine, fire, wells; the second draw picks among them in that order.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        // A private generator with the same seed foretells the draws of the click. An extra UI
        // draw in the speech code before the topic is picked would shift the expected text.
        CRandom r(seed);
        // An odd first draw leads to talk about the player instead of the town, so such seeds say
        // nothing about the order of topics.
        if (r.Next() % 2 != 0)
            continue;
        static const char* const kOrder[] = {"The famine is causing us a lot of problems", "Fire! Fire!",
                                             "There are not enough wells"};
        const char* expected = kOrder[r.Next() % 3];
        View().DetachSpeechBubbles();
        EXPECT_EQ(Say(1, seed), expected) << seed;
    }
}

TEST_F(SpeechTest, WithoutTroubleTheCitizensSayHowWellTheyKnowThePlayer) {
    Load({{1, 14}});
    QuietTown();
    const uint32_t seed = SeedWithFirstParity(1);
    CTrader& me = *g_World.GetTrader(m_player);
    struct Case {
        float a, b;
        uint32_t type;
        const char* text;
    };
    // The type chooses the class named in the sentence and the two standings choose how well the
    // player is known, from nobody at 0 and 0 to many at 11 and 13.
    const Case cases[] = {
        {0, 0, 0, "None of the poor citizens want to have anything to do with you"},
        {5, 0, 0, "Hardly anyone of the poor citizens know you"},
        {0, 10, 2, "A few of the rich citizens know you"},
        {11, 13, 1, "Many of the well-to-do know you"},
    };
    for (const Case& c : cases) {
        me.m_standingA[kClickTown] = c.a;
        me.m_standingB[kClickTown] = c.b;
        View().DetachSpeechBubbles();
        EXPECT_EQ(Say(c.type, seed), c.text);
    }
}

TEST_F(SpeechTest, TheCrierNamesTheScarceGood) {
    Load({{1, 14}});
    QuietTown();
    EXPECT_EQ(Say(5, 3), "We have enough goods");
    // The good's number replaces the 0x1F in the bits from 18 up, which turns the crier from
    // enough goods to this one.
    Town().m_stateFlags = uint32_t(GOOD_BEER) << 18;
    View().DetachSpeechBubbles();
    const std::string text = Say(5, 3);
    EXPECT_NE(text.find(g_GoodNames[GOOD_BEER]), std::string::npos) << text;
}

TEST_F(SpeechTest, BubblesKeepOnePerFigureReplaceTheOldestAndGoAfterTheirTime) {
    CLightningView& view = Load({{1, 14}});
    QuietTown();
    uint16_t ids[5] = {};
    for (int k = 0; k < 5; ++k)
        ids[k] = Citizen(0, 100 + 20 * k, 200);
    for (int k = 0; k < 4; ++k) {
        // The bubbles start 100 ms apart, at 10000 to 10300, which makes slot 0 clearly the
        // oldest.
        FrameClock::Set(10000 + uint32_t(k) * 100);
        EXPECT_TRUE(view.ShowSpeechBubble("Text " + std::to_string(k), ids[k]));
    }
    // A second remark of a figure that is speaking changes nothing.
    EXPECT_FALSE(view.ShowSpeechBubble("Again", ids[1]));
    EXPECT_EQ(BubbleText(1), "Text 1");
    // The fifth takes the oldest's place.
    FrameClock::Set(10500);
    EXPECT_TRUE(view.ShowSpeechBubble("Fifth", ids[4]));
    EXPECT_EQ(view.m_speechBubbles[0].figure, ids[4]);
    EXPECT_EQ(BubbleText(0), "Fifth");
    // The bubble follows its walking figure and still goes 3.5 s after it came.
    static_cast<StandInKind<0>*>(view.GetCreature(ids[4]))->WalkTo(260, 230);
    // At 14000 the bubbles left from the first four are 3700 to 3900 ms old and go. The fifth is
    // exactly 3500 ms old and stays: the limit is inclusive, and one millisecond more ends it.
    FrameClock::Set(10500 + 3500);
    view.UpdateSpeechBubbles();
    int shown = 0;
    for (const auto& bubble : view.m_speechBubbles)
        shown += bubble.inUse;
    EXPECT_EQ(shown, 1);  // only the fifth is younger than 3.5 s
    EXPECT_EQ(view.m_speechBubbles[0].figure, ids[4]);
    // The bubble is centred over the figure's new x of 260, so its place is worked out again at
    // each update and not kept from when it appeared.
    EXPECT_EQ(view.m_speechBubbles[0].x, 260 - view.m_speechBubbles[0].w / 2);
    FrameClock::Set(10500 + 3501);
    view.UpdateSpeechBubbles();
    EXPECT_FALSE(view.m_speechBubbles[0].inUse);
}

TEST_F(SpeechTest, ALongNameIsCutInsteadOfWrittenPastTheText) {
    Load({{1, 14}});
    QuietTown();
    Town().m_stateFlags = uint32_t(GOOD_BEER) << 18;
    const std::string text = Say(5, 3);
    EXPECT_LT(text.size(), 256u);
}

// ---- ships ----

class ShipSelectionTest : public EffectsViewTest {
protected:
    // Load and Menu come before the ships: the clicks need a view with a map and an installed side
    // menu to hold the selection. The three figures stand 100 pixels apart in one row, two of the
    // player and one of a rival.
    void SetUp() override {
        EffectsViewTest::SetUp();
        Load({{1, 14}});
        Menu();
        m_a = Ship(m_player, kClickTown);
        m_b = Ship(m_player, kClickTown);
        m_c = Ship(m_rival, kClickTown);
        m_fa = ShipFigure(m_a, 100, 100);
        m_fb = ShipFigure(m_b, 200, 100);
        m_fc = ShipFigure(m_c, 300, 100);
        KeyStateTable[kvplat::VK_CONTROL] = 0;
    }
    void TearDown() override {
        // The key table is global, so a Ctrl key left down would turn plain clicks in later tests
        // into group clicks.
        KeyStateTable[kvplat::VK_CONTROL] = 0;
        EffectsViewTest::TearDown();
    }
    void CtrlClick(uint16_t figure) {
        // The key stays down after the click; a test that goes on with plain clicks must clear it
        // first.
        KeyStateTable[kvplat::VK_CONTROL] = 3;
        View().OnCreatureClick(figure, -2);
    }
    // The first three are ship numbers, as Selected returns them; those with an f are the figure
    // ids that the clicks take.
    uint16_t m_a = 0, m_b = 0, m_c = 0, m_fa = 0, m_fb = 0, m_fc = 0;
};

TEST_F(ShipSelectionTest, CtrlClicksAddAndRemoveOwnShipsAndAPlainClickSelectsOnlyOne) {
    CLightningView& view = View();
    view.OnCreatureClick(m_fa, -2);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{m_a});
    CtrlClick(m_fb);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{m_a, m_b}));
    CtrlClick(m_fa);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{m_b});
    // A rival's ship is never added to a group.
    CtrlClick(m_fc);
    // The Ctrl click on the rival's ship replaces the group with that ship alone.
    EXPECT_EQ(Selected(), std::vector<uint16_t>{m_c});
    KeyStateTable[kvplat::VK_CONTROL] = 0;
    view.OnCreatureClick(m_fb, -2);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{m_b});
    // A sinking ship is not picked.
    g_Fleet.m_ships[m_a].m_state = 11;
    view.OnCreatureClick(m_fa, -2);
    // The refused click leaves the earlier selection as it was instead of clearing it.
    EXPECT_EQ(Selected(), std::vector<uint16_t>{m_b});
}

TEST_F(ShipSelectionTest, ARightClickInTownHandsTheSelectedAndTheClickedShipToTheCrewTransfer) {
    CCrewTransferDialog dialog;
    CCrewTransferDialog* old = g_CrewTransferDialog;
    // The click finds the dialog through the global pointer, so the local one is installed there
    // and the old one put back at the end. The checks between are EXPECTs, which do not leave the
    // test before that.
    g_CrewTransferDialog = &dialog;
    View().OnCreatureClick(m_fa, -2);
    // Button -3 is the right click, -2 the left. The selected ship becomes ship A and the clicked
    // one ship B, and the selection itself does not change.
    View().OnCreatureClick(m_fb, -3);
    EXPECT_EQ(dialog.GetShipA(), m_a);
    EXPECT_EQ(dialog.GetShipB(), m_b);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{m_a});
    g_CrewTransferDialog = old;
}

TEST_F(ShipSelectionTest, ADragBelowTheThresholdSelectsNothingAndARectangleSelectsTheOwnShipsItMeets) {
    CLightningView& view = View();
    // Turns map pixels (100, 90) into screen pixels, which the drag works in: minus the scroll,
    // plus the view's own position.
    const int32_t x0 = 100 - view.m_scrollX + view.GetX(), y0 = 90 - view.m_scrollY + view.GetY();
    view.OnCreatureClick(m_fc, -2);
    view.StartRectSelection({x0, y0, 0});
    // Two pixels are too short for a drag: the call reports false and the rival's ship selected
    // before stays selected.
    EXPECT_FALSE(view.EndRectSelection({x0 + 2, y0 + 2, 0}));
    EXPECT_EQ(Selected(), std::vector<uint16_t>{m_c});
    // From (100, 90) to (300, 95): all three frames, but only the own ships.
    view.StartRectSelection({x0, y0, 0});
    EXPECT_TRUE(view.EndRectSelection({x0 + 200, y0 + 5, 0}));
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{m_a, m_b}));
}

TEST_F(ShipSelectionTest, TabCentresOnTheNextOwnShipAfterTheSelectedOne) {
    CLightningView& view = View();
    view.OnCreatureClick(m_fa, -2);
    view.CenterOnNextOwnShip();
    EXPECT_EQ(Selected(), std::vector<uint16_t>{m_b});
    view.CenterOnNextOwnShip();
    // From the second own ship the search passes over the rival's ship and wraps round to the
    // first.
    EXPECT_EQ(Selected(), std::vector<uint16_t>{m_a});
}

}  // namespace
