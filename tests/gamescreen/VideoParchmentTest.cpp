// The event parchment: when it opens and when announcements wait, the ticker notices with films
// off, films played from numbered frames, closing and the game end requests, the tables'
// bounds, and its picture (probes on the presented frame).
#include "EventFixture.h"

#include "2DLib/PackedTexture.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/TextureRegistry.h"
#include "FilmWriter.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "gamescreen/VideoParchment.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/Time.h"
#include "world/World.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace event_fixture;

namespace {

// All bits set marks a field of the speed command that is to stay as it is. The two commands below
// differ in one field: the first sets it to 0, the second keeps all four.
constexpr uint32_t kKeep = 0xFFFFFFFFu;
const GameCommand kSpeedNormalCmd(CMD_SET_SPEED, kKeep, kKeep, 0, kKeep);
const GameCommand kTimeRunsCmd(CMD_SET_SPEED, kKeep, kKeep, kKeep, kKeep);

// Drives one parchment through its life: Load builds it from the animation file, Announce opens it
// and hands it a kind with two ids, and it then shows a film or a still, queues the announcement
// or turns it into a ticker line. Tests look at the result in three places: the parchment's own
// state, the commands it posted, and pixels of a presented frame. The animation file is read in
// Load, so a test that rewrites it must call Load again.
class VideoParchmentTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        WriteAnimationIni(27);
        Load();
        g_GameSettings.m_filmsOn = 1;
    }
    void TearDown() override {
        // The parchment goes first, while the game world and display set up by the base class
        // still exist.
        m_parchment.reset();
        EventTest::TearDown();
    }
    // Replaces the parchment with a new one, so an open window and a waiting queue are dropped as
    // well. A failed ASSERT here leaves this helper, not the calling test.
    void Load() {
        m_parchment = std::make_unique<CVideoParchment>();
        ASSERT_TRUE(m_parchment->LoadFromIni("./scripts/animation.ini", 0));
        m_parchment->SetSize(429, 432, 0);
    }
    // Opening comes before announcing, as the game's callers do it. Announce therefore has to
    // close the parchment again when the event must wait or becomes a ticker line.
    void Announce(int kind, uint16_t id1 = 0, uint16_t id2 = 0) {
        m_parchment->Open();
        m_parchment->Announce(kind, id1, id2, nullptr, nullptr);
    }
    // The three-frame film of the fixture: yellow, cyan, magenta, 100 ms each.
    void WriteFilm() {
        std::vector<Canvas32> frames;
        for (uint32_t colour : {0xFFE0E020u, 0xFF20E0E0u, 0xFFE020E0u})
            frames.emplace_back(kStillW, kStillH, colour);
        FilmFiles files;
        std::string why;
        ASSERT_TRUE(MakeFilm("video/film.kvf", frames, 100, files, why)) << why;
        for (const auto& [name, bytes] : files)
            WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // The colour at the picture's centre, as one of the fixture's colours when it is one
    // (within the display's rounding), else as read.
    static uint32_t Named(uint32_t pixel) {
        for (uint32_t c : {kRed, kGreen, kBlue, kGrey, kOrange, 0xE0E020u, 0x20E0E0u, 0xE020E0u, 0u}) {
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(int(pixel >> shift & 0xFF) - int(c >> shift & 0xFF)) <= 8;
            if (near)
                return c;
        }
        return pixel & 0xFFFFFF;
    }
    static uint32_t At(const kvplat::PresentedFrame& f, int32_t x, int32_t y) { return Named(f.Pixel(x, y)); }
    static uint32_t PictureCentre(const kvplat::PresentedFrame& f) {
        return At(f, kPicX + kStillW / 2, kPicY + kStillH / 2);
    }

    std::unique_ptr<CVideoParchment> m_parchment;
};

TEST_F(VideoParchmentTest, TheSecondAnnouncementOfAFrameWaitsForTheFirstToClose) {
    Announce(10, 3);
    Announce(11, 4);
    EXPECT_TRUE(m_parchment->IsOpen());
    EXPECT_EQ(m_parchment->GetKind(), 10) << "the waiting one leaves the shown one as it is";
    // Stops the test on an empty queue, where front() would be undefined.
    ASSERT_EQ(m_parchment->GetQueue().size(), 1u);
    EXPECT_EQ(m_parchment->GetQueue().front().kind, 11u);
    // While it is open the queue stays; the first frame after closing shows the next.
    m_parchment->ShowNextQueued();
    EXPECT_EQ(m_parchment->GetKind(), 10);
    m_parchment->Close();
    EXPECT_TRUE(m_parchment->IsWaiting());
    m_parchment->ShowNextQueued();
    EXPECT_TRUE(m_parchment->IsOpen());
    EXPECT_EQ(m_parchment->GetKind(), 11);
    EXPECT_FALSE(m_parchment->IsWaiting());
    EXPECT_TRUE(m_parchment->GetQueue().empty());
}

// A direct announcement and one from the queue follow different rules. Both cases make the direct
// one wait, yet the hot-seat game is still hot-seat when the queue shows its entry: it bars the
// direct way alone, while a shown battle has to end first.
TEST_F(VideoParchmentTest, WhatMakesADirectAnnouncementWait) {
    struct Case {
        const char* what;
        uint8_t gameType;
        uint8_t shownBattle;
    };
    const Case cases[] = {
        {"a hot-seat game", GameSettings::kHotSeat, CSeaBattleList::kNoSlot},
        {"a sea battle shown", GameSettings::kSinglePlayer, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new parchment per case, so the queue of the previous one cannot make up the expected
        // size of 1.
        Load();
        g_GameSettings.m_gameType = c.gameType;
        // Slot 0 is a real battle; no battle is kNoSlot, not 0.
        g_SeaBattleList.m_shownBattle = c.shownBattle;
        Announce(12, 2);
        EXPECT_FALSE(m_parchment->IsOpen());
        EXPECT_TRUE(m_parchment->IsWaiting());
        ASSERT_EQ(m_parchment->GetQueue().size(), 1u);
        // The game screen's frame shows it through the queue once nothing forbids it.
        g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
        // Update reaches the parchment through this global. It is set for this one call and
        // cleared again, since Load destroys the object in the next round.
        g_VideoParchment = m_parchment.get();
        m_game->Update();
        g_VideoParchment = nullptr;
        EXPECT_TRUE(m_parchment->IsOpen());
        EXPECT_EQ(m_parchment->GetKind(), 12);
        m_parchment->Close();
    }
}

TEST_F(VideoParchmentTest, WithFilmsOffARankIsATickerLineAndTheGameEndsStillOpenTheParchment) {
    g_GameSettings.m_filmsOn = 0;
    Posted();
    // The caller's open shows the parchment; the notice closes it again (time runs), then the
    // speed is normal.
    Announce(1, 0, 0);
    EXPECT_FALSE(m_parchment->IsOpen());
    // Guards the index below, which would be -1 with no lines.
    ASSERT_GT(m_game->m_messageLineCount, 0);
    EXPECT_EQ(m_game->m_messageLines[m_game->m_messageLineCount - 1].GetText(), "You are Merchant");
    // The order is part of the check: closing lets time run first, then the speed is set to
    // normal.
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{kTimeRunsCmd, kSpeedNormalCmd}));

    // Kind 3 for a man: the notice reads in full.
    g_World.GetTrader(0)->m_male = 1;
    Announce(3, 0, 2);
    EXPECT_EQ(m_game->m_messageLines[m_game->m_messageLineCount - 1].GetText(), "You are a Councillor");
    Posted();

    // These kinds end the game, so they open the parchment with its still even when films are off.
    // Here the speed command comes first and the stop of time after it.
    for (int kind : {15, 16, 25, 26}) {
        SCOPED_TRACE(kind);
        Announce(kind, 0);
        EXPECT_TRUE(m_parchment->IsOpen());
        EXPECT_FALSE(m_parchment->IsFilmRunning());
        EXPECT_EQ(PictureCentre(Frame()), kRed);
        const std::vector<GameCommand> posted = Posted();
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(posted[0], kSpeedNormalCmd);
        EXPECT_EQ(posted[1].type, uint32_t(CMD_STOP_TIME));
        // Closing an end kind posts a command and asks for the end of the game. Both are cleared,
        // so the next kind starts with an empty journal and no request.
        m_parchment->Close();
        Posted();
        m_game->m_gameOverRequest = false;
    }
}

TEST_F(VideoParchmentTest, AFilmPlaysItsFramesThenTheStillStays) {
    WriteFilm();
    WriteAnimationIni(27, {0});
    Load();
    g_GameSettings.m_filmsOn = 1;
    Announce(0, 0, 0);
    ASSERT_TRUE(m_parchment->IsFilmRunning());
    ASSERT_NE(m_parchment->GetFrameTexture(), nullptr);
    // Each frame of the stack ticks the film; the test clock gives each frame its time.
    const uint32_t colours[3] = {0xE0E020, 0x20E0E0, 0xE020E0};
    // The frames are looked at 0, 100 and 200 ms into the film, giving yellow, cyan and magenta.
    // The clock moves on after each look, so it stands at 300 ms after the loop and the next Tick
    // finds the film over.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(PictureCentre(Frame()), colours[frame]);
        kvplat::AdvanceTestClock(100);
    }
    m_parchment->Tick();  // end code 100
    EXPECT_FALSE(m_parchment->IsFilmRunning());
    EXPECT_EQ(m_parchment->GetFrameTexture(), nullptr) << "the frame texture is freed";
    EXPECT_TRUE(m_parchment->IsOpen());
    EXPECT_EQ(PictureCentre(Frame()), kRed);
}

// Each fault has to show at the announcement itself: even the film with a missing second frame
// must not start and then break off. The film is not running right after Announce, and the still
// takes its place.
TEST_F(VideoParchmentTest, AFilmThatCannotBeOpenedShowsTheStill) {
    // No film at all, a short header, and a film whose second frame is missing.
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"missing", [] {}},
        {"short header", [this] { WriteFile("video/film.kvf", "KVFM\1\0"); }},
        {"a frame missing",
         [this] {
             WriteFilm();
             std::filesystem::remove("video/film_0001.tga");
         }},
    };
    g_GameSettings.m_filmsOn = 1;
    WriteAnimationIni(27, {10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the files of the case before, so each case finds just what its own make()
        // writes.
        std::filesystem::remove_all("video");
        c.make();
        Load();
        Announce(10, 1);
        EXPECT_TRUE(m_parchment->IsOpen());
        EXPECT_FALSE(m_parchment->IsFilmRunning());
        EXPECT_EQ(m_parchment->GetFrameTexture(), nullptr);
        // Kind 10 has a green still where kind 0 has a red one, so the colour also shows that the
        // picture belongs to the announced kind.
        EXPECT_EQ(PictureCentre(Frame()), kGreen);
        m_parchment->Close();
    }
}

TEST_F(VideoParchmentTest, ClosingLetsTimeRunAndTheEndKindsEndTheGame) {
    Announce(13, 1);
    Posted();
    m_parchment->Close();
    // An ordinary kind posts this single command on closing and leaves the game running.
    EXPECT_EQ(Posted(), std::vector<GameCommand>{kTimeRunsCmd});
    EXPECT_FALSE(m_game->m_gameOverRequest);
    EXPECT_FALSE(m_parchment->IsVisible());

    // Closed or quit: the game is over, with the winner and whether the objective was reached.
    struct Case {
        int kind;
        uint16_t id1;
        bool quit;
        bool achieved;
    };
    // Kinds 15 and 25 count as the objective reached, 16 and 26 as missed. Each pair is ended once
    // by closing and once by quitting, so both ways out are covered for both results.
    const Case cases[] = {
        {15, 0, false, true},  // the local player won
        {16, 1, true, false},  // nobody won: id1 is the trader count
        {25, 0, true, true},
        {26, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        m_game->m_gameOverRequest = m_game->m_showEndRequest = false;
        // No case has 77 as its id1, so finding id1 there afterwards proves that the winner was
        // written.
        m_game->m_winningTrader = 77;
        Announce(c.kind, c.id1);
        EXPECT_FALSE(m_parchment->GetContinueButton().IsEnabled());
        if (c.quit) {
            // The click is taken up in the next Tick. The request for the end must stand before
            // Close is called, and Close must keep it.
            Click(m_parchment->GetQuitButton());
            m_parchment->Tick();
            EXPECT_TRUE(m_game->m_gameOverRequest);
        }
        m_parchment->Close();
        EXPECT_TRUE(m_game->m_gameOverRequest);
        EXPECT_FALSE(m_game->m_showEndRequest);
        EXPECT_EQ(m_game->m_winningTrader, c.id1);
        EXPECT_EQ(m_game->m_objectiveAchieved, c.achieved);
    }
}

TEST_F(VideoParchmentTest, TheTablesHoldTwentySevenKindsWhateverTheFileSays) {
    // The file claims 5 entries but also names a film for kind 5. Entries 0 to 4 are read, and
    // kind 5 keeps an empty name and picture 0, although its place in the table exists.
    WriteAnimationIni(5, {0, 4, 5});
    Load();
    EXPECT_EQ(m_parchment->GetFilmName(4), "video/film.kvf");
    EXPECT_EQ(m_parchment->GetFilmName(5), "") << "entries past Anims are not read";
    EXPECT_EQ(m_parchment->GetStillPicture(4), 31110);
    EXPECT_EQ(m_parchment->GetStillPicture(5), 0);
    // A kind without a picture shows the parchment without one; kinds outside the tables
    // announce nothing.
    Announce(5, 0, 1);
    EXPECT_TRUE(m_parchment->IsOpen());
    EXPECT_NE(PictureCentre(Frame()), kRed);
    m_parchment->Close();
    // 27 is the first number past the tables, 255 is far beyond them and -1 lies before them. Each
    // must leave the kind at 5 from the announcement above.
    for (int kind : {27, 255, -1}) {
        SCOPED_TRACE(kind);
        // Drops what closing the parchment posted in the round before, so the check below sees
        // this announcement alone.
        Posted();
        Announce(kind);
        EXPECT_EQ(m_parchment->GetKind(), 5);
        EXPECT_TRUE(Posted().empty());
        // The helper opened the parchment before the kind was turned down, so it is closed here.
        m_parchment->Close();
    }
}

TEST_F(VideoParchmentTest, TheHeadingStandsHigherForKindsSixteenAndSeven) {
    // The block font's heading: ink from its top, the blue text background above it.
    struct Case {
        int kind;
        int32_t offset;
    };
    // The offset counts down from the still's height, so a smaller one puts the heading higher: 20
    // for kind 16, 30 for kind 7, 40 for kind 0. Probes 2 pixels above and below that line must
    // find background and ink, which pins the top of the letters to within a few pixels.
    for (const Case& c : {Case{16, 20}, Case{7, 30}, Case{0, 40}}) {
        SCOPED_TRACE(c.kind);
        Announce(c.kind, 0);
        const kvplat::PresentedFrame f = Frame();
        const int32_t top = kParchY + kStillH + c.offset;
        EXPECT_EQ(At(f, 400, top - 2), kBlue);
        EXPECT_EQ(At(f, 400, top + 2), 0x000000u);
        if (c.kind == 16)
            SaveShot("event-fixture.png");
        m_parchment->Close();
        // Closing kind 16 asks for the end of the game; the request must not reach the next kind's
        // frame.
        m_game->m_gameOverRequest = false;
    }
}

TEST_F(VideoParchmentTest, TheFrameBarsAndTextBackgroundStandRoundThePicture) {
    Announce(0, 0);
    const kvplat::PresentedFrame f = Frame();
    const auto at = [&](int32_t x, int32_t y) { return At(f, x, y); };
    // Each probe lies a pixel or a few to one side of an edge, so a shifted picture or bar changes
    // at least one colour.
    EXPECT_EQ(at(kPicX + 1, kPicY + 1), kRed);
    EXPECT_EQ(at(kPicX - 2, kPicY + 5), 0u) << "left bar";
    EXPECT_EQ(at(kPicX + kStillW + 1, kPicY + 5), 0u) << "right bar";
    EXPECT_EQ(at(kPicX + 50, kParchY + kStillH + 15), 0u) << "bar below the picture";
    EXPECT_EQ(at(kPicX + 200, kParchY + kStillH + 20), kBlue);
    // The frame's corners and its right edge, 3 pixels outside the parchment's size.
    EXPECT_EQ(at(kParchX + 1, kParchY + 1), kGrey);
    // The frame covers offsets 0 to 2 past the parchment's width of 429. An offset of 2 is its
    // last column, and 4 is already outside and black.
    EXPECT_EQ(at(kParchX + 429 + 2, kParchY + 100), kGrey);
    EXPECT_EQ(at(kParchX + 429 + 2, kParchY + 432 + 2), kGrey);
    EXPECT_EQ(at(kParchX + 429 + 4, kParchY + 40), 0u);
}

// The drawing function needs the fixture's pictures and display but no parchment, so it has a
// suite of its own on the base fixture.
class DrawAroundRectTest : public EventTest {};

TEST_F(DrawAroundRectTest, TheHolesPixelsAreLeftAlone) {
    WriteAnimationIni(27);
    const CPackedTexture* picture = g_TextureRegistry.Find(31003);
    ASSERT_NE(picture, nullptr);
    struct Probe {
        int32_t x, y;  // in the picture (401 x 486), drawn at (10, 20)
        uint32_t colour;
    };
    struct Case {
        const char* what;
        // Given in the picture's own coordinates, with right and bottom not included: for 100, 50,
        // 200, 120 the pixel 199, 119 is left out and 200, 50 is drawn. On the screen that hole
        // starts at 110, 70.
        DodRect hole;
        std::vector<Probe> probes;
    };
    // The empty rectangle and the one outside must both leave the whole picture drawn, up to its
    // last pixel 400, 485. The one over the corner has negative edges and cuts away just the part
    // that overlaps, 30 wide and 40 high.
    const Case cases[] = {
        {"no hole", {0, 0, 0, 0}, {{0, 0, kOrange}, {400, 485, kOrange}, {401, 100, 0}}},
        {"inside",
         {100, 50, 200, 120},
         {{100, 50, 0},
          {199, 119, 0},
          {99, 50, kOrange},
          {200, 50, kOrange},
          {150, 49, kOrange},
          {150, 120, kOrange},
          {0, 0, kOrange},
          {400, 485, kOrange}}},
        {"over the corner", {-20, -20, 30, 40}, {{0, 0, 0}, {29, 39, 0}, {30, 0, kOrange}, {0, 40, kOrange}}},
        {"outside the picture", {500, 500, 600, 600}, {{0, 0, kOrange}, {400, 485, kOrange}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dod_SetRenderDest(-1);
        // Black over the whole screen first: a pixel the draw leaves alone then reads 0, and
        // nothing of the case before shows through the hole.
        dod_SetConstantColor(0xFF000000u);
        dod_FillSolidRect(0, 0, 800, 600);
        dod_SetConstantColor(0xFFFFFFFFu);
        DrawTextureAroundRect(picture, c.hole, 10, 20);
        // The copy to the presented surface has to cover the whole screen, whatever clipping the
        // draw left behind.
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, 800, 600);
        // The surface just drawn on becomes the source of the copy. The destination is set back to
        // -1 afterwards, where the next case draws.
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        // Probes are in picture coordinates, so the drawing position 10, 20 is added to get the
        // screen pixel.
        for (const Probe& p : c.probes)
            EXPECT_TRUE(PixelIs(10 + p.x, 20 + p.y, p.colour)) << p.x << ", " << p.y;
    }
}

}  // namespace
