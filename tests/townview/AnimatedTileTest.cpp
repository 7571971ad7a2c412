// The animated public buildings from their tile files: the plain loop with and without its
// backwards value, the tavern parked while building animations are off, the loop frames hidden
// in fog but shown by the fog pass, the hospital's owner tint and its own overlay per building,
// and the parameter blocks of the keyed kinds read whatever count the file gives.
#include "AnimatedTileFixture.h"

#include <typeinfo>

#include "townview/AnimatedTiles.h"
#include "townview/DwellingTile.h"
#include "townview/TileGraphics.h"

using namespace animtest;

namespace {

// The loop frame's pixel: a set at (10, 10) of the picture shows at (20..28, 20..28).
constexpr int32_t kLoopX = 24;
constexpr int32_t kLoopY = 24;

TEST(TileLoop, PlaysEachFrameForOneFrameTimeThenRestartsOrComesBack) {
    CSpriteFrameSet set;
    set.m_frames.resize(4);
    CTileGraphics graphics;
    graphics.m_strips = {TileRect{0, 0, 34, 40}};
    struct Case {
        uint32_t backwards;
        std::vector<int> frames;  // after each step, one frame time apart
    };
    // A new loop finds its set's end at once: from frame 0 again, or backwards from the last.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 0, 1, 2, 3, 0}},
        {1, {3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        set.m_params = {100, c.backwards};
        CAnimState loop;
        std::vector<int> shown;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Two steps per frame time: the one between changes nothing.
            FrameClock::Set(10000 + uint32_t(i) * 100);
            StepTileLoop(loop, set, 0, 0, 0, graphics);
            const int frame = loop.m_frame;
            FrameClock::Set(10050 + uint32_t(i) * 100);
            StepTileLoop(loop, set, 0, 0, 0, graphics);
            EXPECT_EQ(loop.m_frame, frame) << "backwards " << c.backwards << " step " << i;
            shown.push_back(frame);
        }
        EXPECT_EQ(shown, c.frames) << "backwards " << c.backwards;
    }
    FrameClock::Set(0);
}

TEST_F(AnimatedTileTest, ATavernWithAnimationsOffShowsNoFrameAndRestartsItsLoopWhenSwitchedOn) {
    for (uint32_t backwards : {0u, 1u}) {
        m_list.clear();
        m_view.reset();
        Tile(2, 2, {1}, {Record(kLetRecordAnimA, Frames(0, 4, {100, backwards}, 10, 10))});
        CLightningView& view = Load();
        CIsoAnim& tavern = *view.GetTiles().Get(2);
        ASSERT_EQ(typeid(tavern), typeid(CTavernTile));
        const auto shown = [&] { return FrameAt(kLoopX, kLoopY, [&] { tavern.Draw(10, 50, 0); }); };
        const auto shownInFog = [&] {
            return FrameAt(kLoopX, kLoopY, [&] { tavern.DrawMasked(10, 50, 0); });
        };
        TickAfter(tavern, 0);
        TickAfter(tavern, 100);
        TickAfter(tavern, 100);
        EXPECT_EQ(shown(), backwards ? 1 : 2) << backwards;

        view.SetDisplayOption(kOptionBuildingAnims, 0);
        TickAfter(tavern, 100);
        EXPECT_EQ(shown(), -1) << backwards;
        EXPECT_EQ(shownInFog(), -1) << backwards;
        TickAfter(tavern, 5000);
        EXPECT_EQ(shown(), -1) << backwards;

        view.SetDisplayOption(kOptionBuildingAnims, 1);
        TickAfter(tavern, 100);
        EXPECT_EQ(shown(), backwards ? 3 : 0) << backwards;
        TickAfter(tavern, 100);
        EXPECT_EQ(shown(), backwards ? 2 : 1) << backwards;
    }
}

TEST_F(AnimatedTileTest, InFogTheShipyardTavernAndHarbourHideTheirLoopsButTheFogPassShowsThem) {
    // The shipyard's players play at other places of the picture than its loop.
    Tile(1, 1, {1},
         {Record(kLetRecordAnimA, Frames(5, 2, {100, 0, 0, 1}, 20, 25)),
          Record(kLetRecordAnimB, Frames(7, 1, {100, 0, 0, 1}, 2, 28)),
          Record(kLetRecordAnimC, Frames(0, 4, {100}, 10, 10))});
    Tile(2, 2, {1}, {Record(kLetRecordAnimA, Frames(0, 4, {100}, 10, 10))});
    Tile(3, 21, {1}, {Record(kLetRecordSite, Frames(0, 4, {100}, 10, 10))});
    CLightningView& view = Load();
    for (uint16_t id : {1, 2, 3}) {
        CIsoAnim& tile = *view.GetTiles().Get(id);
        TickAfter(tile, 0);
        TickAfter(tile, 100);
        TickAfter(tile, 100);
        const auto shown = [&] { return FrameAt(kLoopX, kLoopY, [&] { tile.Draw(10, 50, 0); }); };
        const auto shownInFog = [&] { return FrameAt(kLoopX, kLoopY, [&] { tile.DrawMasked(10, 50, 0); }); };
        EXPECT_EQ(shown(), 2) << id;
        view.StartFog();
        EXPECT_EQ(shown(), -1) << id;
        EXPECT_EQ(shownInFog(), 2) << id;
        view.StopFog();
        EXPECT_EQ(shown(), 2) << id;
    }
    // The shipyard's players are drawn with it.
    CIsoAnim& shipyard = *view.GetTiles().Get(1);
    const int played = FrameAt(34, 39, [&] { shipyard.Draw(10, 50, 0); });
    EXPECT_TRUE(played == 5 || played == 6) << played;
    EXPECT_EQ(FrameAt(16, 42, [&] { shipyard.Draw(10, 50, 0); }), 7);
    // The shipyard and the harbour ask for their sound every tick; the tavern does not.
    m_sounds.asked.clear();
    for (uint16_t id : {1, 2, 3})
        TickAfter(*view.GetTiles().Get(id), 20);
    EXPECT_EQ(m_sounds.asked, (std::vector<uint32_t>{1, 21}));
}

TEST_F(AnimatedTileTest, TheArsenalAndTheBathHousePlayTheirSetsAndStandStillWithAnimationsOff) {
    Tile(1, 11, {1},
         {Record(kLetRecordAnimA, Frames(0, 3, {100}, 10, 10)),
          Record(kLetRecordAnimB, Frames(5, 2, {100, 0, 0, 1}, 20, 25))});
    // The bath house's type-1 records are its own list, not a construction site.
    Tile(2, 9, {1},
         {Record(kLetRecordSite, Frames(0, 2, {100, 0, 1}, 10, 10)),
          Record(kLetRecordSite, Frames(3, 2, {100, 0, 0}, 10, 10))});
    CLightningView& view = Load();
    CIsoAnim& arsenal = *view.GetTiles().Get(1);
    CIsoAnim& bath = *view.GetTiles().Get(2);
    EXPECT_EQ(bath.GetSecondSprite(nullptr), nullptr);
    for (CIsoAnim* tile : {&arsenal, &bath}) {
        TickAfter(*tile, 0);
        EXPECT_GE(FrameAt(kLoopX, kLoopY, [&] { tile->Draw(10, 50, 0); }), 0) << typeid(*tile).name();
        // Standing still hides the frames; the fog pass never draws them.
        view.SetDisplayOption(kOptionBuildingAnims, 0);
        TickAfter(*tile, 100);
        EXPECT_EQ(FrameAt(kLoopX, kLoopY, [&] { tile->Draw(10, 50, 0); }), -1) << typeid(*tile).name();
        EXPECT_EQ(FrameAt(kLoopX, kLoopY, [&] { tile->DrawMasked(10, 50, 0); }), -1) << typeid(*tile).name();
        view.SetDisplayOption(kOptionBuildingAnims, 1);
    }
    // The bath house's first set names the second as the next, which names the first.
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        TickAfter(bath, 100);
        frames.push_back(FrameAt(kLoopX, kLoopY, [&] { bath.Draw(10, 50, 0); }));
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 3, 4, 0, 1}));
}

TEST_F(AnimatedTileTest, TheHospitalIsGreyedOnlyForAnotherOwnersCellWithTheOwnBuildingsDisplayOn) {
    Tile(5, 101, {1}, {Site()});
    CLightningView& view = Load();
    view.ShowMap(6, false, false);
    view.CreateDefaultGrid(20, 40);
    std::unique_ptr<CIsoAnim> first = CreateIsoAnim(101, 0, false);
    std::unique_ptr<CIsoAnim> second = CreateIsoAnim(101, 0, false);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(typeid(*first), typeid(CHospitalTile));
    struct Case {
        bool ownBuildings;
        uint8_t owner;
        bool greyed;
    };
    for (const Case& c :
         {Case{false, 0, false}, Case{false, 3, false}, Case{true, 0, false}, Case{true, 3, true}}) {
        if (view.IsOwnBuildingsTinted() != c.ownBuildings)
            view.ToggleOwnBuildingsTint();
        view.CellAt(4, 6, kFigureLayer)->overdraw = c.owner;
        SetTilePassCell(4, 6);
        for (bool fogPass : {false, true}) {
            const uint32_t colour = DrawnAt(20, 20, [&] {
                if (fogPass)
                    first->DrawMasked(10, 50, 0);
                else
                    first->Draw(10, 50, 0);
            });
            EXPECT_EQ(colour == kColourA, !c.greyed)
                << c.ownBuildings << " owner " << int(c.owner) << fogPass;
            EXPECT_NE(colour, kBackground);
            // The colour is restored after the draw.
            EXPECT_EQ(dod_GetConstantColor(), 0xFFFFFFFFu);
        }
    }
    // One picture for all hospitals, one construction per hospital.
    first->SetOverlay(10, 40, 10, 50, false);
    EXPECT_EQ(first->GetOverlayState(), 1);
    EXPECT_EQ(second->GetOverlayState(), 0);
    EXPECT_EQ(second->GetPictureHeight(), 40u);
    EXPECT_NE(first->GetSecondSprite(nullptr), nullptr);
}

// Parameter blocks with fewer values than a kind reads keep its defaults; with more, the rest
// is skipped and the strips after the block are read where they lie.
TEST_F(AnimatedTileTest, KeyedKindsReadTheValuesTheirParameterBlockHoldsAndSkipTheRest) {
    struct Case {
        uint16_t id;
        uint32_t category;
        std::vector<uint32_t> params;
        uint32_t key;  // the church's and office's key, the island's companion
    };
    const Case cases[] = {
        {10, 4, {1}, 0},
        {11, 4, {1, 0x50003}, 3},
        {12, 4, {1, 0x50003, 0x70001, 9, 9}, 0x10003},
        {20, 44, {}, 0},
        {21, 44, {1, 7, 8, 9}, 7},
        {30, 18, {1}, 0},
        {31, 18, {1, 0x10005, 3, 3}, 5},
        {40, 9, {1, 2, 3, 4}, 0},
    };
    for (const Case& c : cases)
        Tile(c.id, c.category, c.params);
    CLightningView& view = Load();
    for (const Case& c : cases) {
        CIsoAnim* tile = view.GetTiles().Get(c.id);
        ASSERT_NE(tile, nullptr) << c.id;
        const TileRect strip = tile->GetStripRects()[0];
        EXPECT_EQ(strip.w, kPicture.w) << c.id;
        EXPECT_EQ(strip.h, kPicture.h) << c.id;
        EXPECT_EQ(DrawnAt(20, 20, [&] { tile->Draw(10, 50, 0); }), kColourA) << c.id;
        uint32_t key = 0;
        if (const auto* church = dynamic_cast<const CStadtKirche*>(tile))
            key = church->GetKey();
        else if (const auto* office = dynamic_cast<const CKontorTile*>(tile))
            key = office->GetKey();
        else if (const auto* island = dynamic_cast<const CRiff*>(tile))
            key = island->GetCompanionTileId();
        EXPECT_EQ(key, c.key) << c.id;
    }
}

}  // namespace
