// The sea chart on the real graphics library, headless: a chart picture whose every pixel
// tells where it came from, small sprite sheets, and a world of a few traders and ships.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "common/FrameClock.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SideMenuShip.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/DisplayWindow.h"
#include "platform/Image.h"
#include "platform/WindowMessages.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/World.h"

namespace fs = std::filesystem;
using kvplat::VK_DOWN;
using kvplat::VK_LEFT;
using kvplat::VK_RIGHT;
using kvplat::VK_UP;

namespace {

// Screen and picture coordinates differ by the scroll position and by this top margin: screen y =
// picture y - scrollY + 40, while x has no margin. The pixel checks below rely on that conversion.
constexpr int32_t kChartTop = 40;
constexpr int32_t kChartWidth = 640;
constexpr int32_t kChartHeight = 480;
constexpr int32_t kBgWidth = 2400;
constexpr int32_t kBgHeight = 1800;
// The largest scroll that still fills the view: 2400 - 640 = 1760 across and, on the next line,
// 1800 - 480 = 1320 down.
constexpr int32_t kMaxScrollX = kBgWidth - kChartWidth;
constexpr int32_t kMaxScrollY = kBgHeight - kChartHeight;

// The chart picture, 8-bit as the game's: an index that changes with every step in x and y,
// and a palette of 256 distinct colours.
uint8_t PatternIndex(int32_t x, int32_t y) { return static_cast<uint8_t>(x * 7 + y * 13); }
// Expects i below 256. The low byte is i itself, so no two entries can be equal, and the odd
// factors spread red and green too. Entry 2 gives red 74, green 182, blue 2.
uint32_t PaletteColour(uint32_t i) {
    return 0xff000000u | ((i * 37) & 0xff) << 16 | ((i * 91) & 0xff) << 8 | i;
}
// The colour the chart must show at a picture position. One column changes the index by 7 and one
// row by 13, modulo 256, so a picture drawn one pixel off gives a different colour.
uint32_t Pattern(int32_t x, int32_t y) { return PaletteColour(PatternIndex(x, y)); }

// Town button frames: frame k is a solid colour of its own.
uint32_t ButtonColour(int32_t frame) { return 0xff000000u | uint32_t(20 + frame * 25) << 16 | 0x3000; }

// Plate colours without an alpha byte, as the pixel checks compare them. The plate picture is
// plain white, so the colour seen on screen comes from the owner and not from the file.
constexpr uint32_t kOwnPlate = 0x0000ff;
constexpr uint32_t kHumanPlate = 0xff0000;

// Re-exports inherited members under public access, so a test can read the scroll step that was
// really applied instead of deducing it from positions.
class TestChart : public CNavMap {
public:
    using CNavMap::m_lastScrollDx;
    using CNavMap::m_pictureIntact;
};

// Each test gets a fresh simulation, picture files in a temporary folder and a chart placed on the
// fixture's screen. Tests add their own traders and ships; the first trader added must get index
// 0, because that is the current player.
class NavMapTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        m_session.m_currentPlayer = 0;
        m_session.m_role = 0;
        LinkSession(&m_session, nullptr);
        g_ShipMenu = &m_menu;
        // Any test that needs fading ships depends on this not being 0, the hot-seat type, in
        // which nothing is added to the fading list.
        g_GameSettings.m_gameType = 3;

        // The pictures and the ini file must exist before LoadFromIni runs below.
        WriteChartPicture("pics/chart.bmp");
        // Nine frames of 26 pixels side by side; x / 26 selects the frame, so columns 78 to 103
        // carry the colour of frame 3. The ini offsets written below must cut the strip at the
        // same places.
        WritePattern("pics/buttons.tga", 26 * 9, 26, [](int32_t x, int32_t) { return ButtonColour(x / 26); });
        // Ships: a transparent top band (where the plate shows through), an opaque body.
        WritePattern("pics/ships.tga", 256, 224,
                     [](int32_t, int32_t y) { return y % 56 < 12 ? 0x00000000u : 0xff808080u; });
        WritePicture("pics/plate.tga", 20, 10, 0xffffffffu);
        WritePicture("pics/marker.tga", 10, 6, 0xffffffffu);
        WritePicture("pics/harbour.tga", 80, 20, 0xff202020u);
        // One sheet serves all four ship kinds: 16 frames in a 4 by 4 grid, each 52 wide and 56
        // high.
        std::string sheet = "[TEX30003]\nTextureFile = pics/ships.tga\nUseAlpha = true\nCount = 16\n";
        // Frames run row by row. Frame 6 is column 2, row 1, so its offset is 104, 56.
        for (int f = 0; f < 16; ++f)
            sheet += "OffsetNSize" + std::to_string(f) + " = " + std::to_string(52 * (f % 4)) + " " +
                     std::to_string(56 * (f / 4)) + " 52 56\n";
        std::string buttons = "[TEX30002]\nTextureFile = pics/buttons.tga\nUseAlpha = false\nCount = 9\n";
        for (int f = 0; f < 9; ++f)
            buttons += "OffsetNSize" + std::to_string(f) + " = " + std::to_string(26 * f) + " 0 26 26\n";
        // The ID list must name each texture section that follows, and Count must match it. The
        // Navmap0 and ship sections then refer to those IDs.
        WriteFile("scripts/scrollmaps.ini",
                  "[TEXLIST30000]\nCount = 6\nFiles = ./scripts/scrollmaps.ini\n"
                  "IDs = 30001 30002 30003 30004 30039 30010\n"
                  "[TEX30001]\nTextureFile = pics/chart.bmp\nUseAlpha = false\nCount = 1\nOffsetNSize0 = 0 0 "
                  "2400 1800\n" +
                      buttons + sheet +
                      "[TEX30004]\nTextureFile = pics/plate.tga\nUseAlpha = false\nCount = 1\nOffsetNSize0 = "
                      "0 0 20 10\n"
                      "[TEX30039]\nTextureFile = pics/marker.tga\nUseAlpha = false\nCount = 1\nOffsetNSize0 "
                      "= 0 0 10 6\n"
                      "[TEX30010]\nTextureFile = pics/harbour.tga\nUseAlpha = false\nCount = 4\n"
                      "OffsetNSize0 = 0 0 20 20\nOffsetNSize1 = 20 0 20 20\nOffsetNSize2 = 40 0 20 20\n"
                      "OffsetNSize3 = 60 0 20 20\n"
                      "[Navmap0]\nBGTexID = 30001\nButtonID = 30002\nMarkerID = 30004\nWippHoehe = 6\n"
                      "WippGeschwindigkeit = 40\n"
                      "[Kogge]\nKogge0ID = 30003\n[Holk]\nHolk0ID = 30003\n[Schnigge]\nSchnigge0ID = 30003\n"
                      "[Kraier]\nKraier0ID = 30003\n");

        m_chart = std::make_unique<TestChart>();
        ASSERT_TRUE(m_chart->LoadFromIni("./scripts/scrollmaps.ini", 0));
        m_chart->SetSize(kChartWidth, kChartHeight, 1);
        m_chart->SetPosition(0, kChartTop, 10);
        // The screen gets a plain pointer while m_chart keeps ownership, so the chart has to be
        // taken off the screen before it is destroyed.
        m_screen.AddChildXYZ(m_chart.get(), 0, 0, 10);
        m_chart->SetVisible(true);
        m_chart->SetEnabled(true);
        // Parks the pointer well inside the window. At a screen edge it would scroll the chart
        // during frames that are meant to stand still.
        Pointer(320, 300);
    }
    // Takes things down in reverse: the chart leaves the screen before it is deleted, and the
    // global menu and session links are cleared while the members they point to still exist.
    void TearDown() override {
        g_OpenParchments.clear();
        m_screen.RemoveChild(m_chart.get());
        m_chart.reset();
        g_ShipMenu = nullptr;
        LinkSession(nullptr, nullptr);
        ResetSimulation();
        // Tests change the game type, and the settings are global, so they are put back to
        // defaults for whatever runs next.
        g_GameSettings = GameSettings{};
        WidgetTest::TearDown();
    }

    // Calls colour(x, y) for each pixel, top row first, and saves the result as a 32-bit picture
    // under the test folder, creating missing directories on the way.
    template <typename Fn>
    void WritePattern(const std::string& name, int32_t width, int32_t height, Fn colour) {
        const fs::path path = fs::path(m_folder.Path()) / name;
        fs::create_directories(path.parent_path());
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = colour(x, y);
        kvplat::VexImage image;
        kvplat::VexInit(&image);
        // The image only borrows the vector's memory for the save.
        image.src.pixels = pixels.data();
        image.src.width = width;
        image.src.height = height;
        image.src.bytesPerPixel = 4;
        image.src.pixelFormat = kvplat::kPixFmtARGB32;
        // The pitch is counted in bytes, hence four per pixel.
        image.src.pitch = width * 4;
        ASSERT_TRUE(kvplat::VexSaveBitmap(&image, 4, path.string().c_str()));
        // The pixels belong to the vector, so the pointer is dropped before VexFree gets the
        // image.
        image.src.pixels = nullptr;
        kvplat::VexFree(&image);
    }

    // Stores palette indices rather than colours, one byte per pixel, so the pitch equals the
    // width. PatternIndex and PaletteColour are also what the checks use, so the file and the
    // expectation cannot drift apart.
    void WriteChartPicture(const std::string& name) {
        std::vector<uint8_t> pixels(size_t(kBgWidth) * size_t(kBgHeight));
        for (int32_t y = 0; y < kBgHeight; ++y)
            for (int32_t x = 0; x < kBgWidth; ++x)
                pixels[size_t(y) * size_t(kBgWidth) + size_t(x)] = PatternIndex(x, y);
        std::vector<uint32_t> palette(256);
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = PaletteColour(i);
        kvplat::VexImage image;
        kvplat::VexInit(&image);
        image.src.pixels = pixels.data();
        image.src.palette = palette.data();
        image.src.width = kBgWidth;
        image.src.height = kBgHeight;
        image.src.bytesPerPixel = 1;
        image.src.pixelFormat = kvplat::kPixFmtPal8;
        image.src.pitch = kBgWidth;
        const std::string path = (fs::path(m_folder.Path()) / name).string();
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(kvplat::VexSaveBitmap(&image, kvplat::kVexSaveBmp8, path.c_str()));
        // Both buffers are owned by vectors here, so both pointers have to be cleared before
        // VexFree.
        image.src.pixels = nullptr;
        image.src.palette = nullptr;
        kvplat::VexFree(&image);
    }

    // One frame of the chart alone, after the given time.
    void TickAfter(uint32_t ms) {
        // The clock moves first, so that Tick sees the given time as elapsed. The chart's logic is
        // driven directly, without a Step of the whole screen.
        FrameClock::Advance(ms);
        m_chart->Tick();
    }

    // The presented chart area, row by row.
    std::vector<uint32_t> ChartPixels() {
        // Reads what was presented rather than the back buffer, and drops the alpha byte so that
        // two frames compare by visible colour alone.
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        std::vector<uint32_t> pixels;
        for (int32_t y = kChartTop; y < kChartTop + kChartHeight; ++y)
            for (int32_t x = 0; x < kChartWidth; ++x)
                pixels.push_back(frame.Pixel(x, y) & 0xffffff);
        return pixels;
    }
    // Whether the screen point shows the chart picture at the current scroll position.
    bool ShowsPicture(int32_t x, int32_t y) {
        // Turns the screen point back into a picture position. With scroll 880, 660 the screen
        // point 301, 201 stands for picture point 1181, 821.
        return PixelIs(x, y,
                       Pattern(x + m_chart->GetScrollX(), y - kChartTop + m_chart->GetScrollY()) & 0xffffff);
    }

    // A trader with the ships given (in the owner's chain order).
    uint16_t AddTrader(uint8_t homeTown, uint16_t flags) {
        const uint16_t t = g_World.AddTrader(homeTown, flags, 0, 0);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_NE(t, 0xFFFF);
        return t;
    }
    // Returns the new ship's fleet index. The owner must already exist, since its record holds the
    // head of the ship chain.
    uint16_t AddShip(uint16_t owner, uint16_t state, int32_t x, int32_t y, uint8_t town = kNone8) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, 0, NEW_SHIP_PIRATE);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(owner);
        ship->m_state = state;
        ship->m_class = SHIP_COG;
        ship->m_heading = 0;
        ship->m_currentTown = town;
        // Every test ship is bound for town 1; the fading test makes a ship arrive by setting its
        // current town to the same number.
        ship->m_destTown = 1;
        ship->m_convoy = kNone16;
        // Positions are fixed point with 16 fraction bits, so whole picture pixels are shifted up.
        ship->m_x = x << 16;
        ship->m_y = y << 16;
        // Appended to the owner's chain.
        CTrader* trader = g_World.GetTrader(owner);
        // The new ship must end the chain before it is linked in, or the walk below would not stop
        // when the next ship is added.
        ship->m_nextOfOwner = kNone16;
        if (trader->m_firstShip == kNone16) {
            trader->m_firstShip = index;
        } else {
            // Walks to the tail, so the chain keeps the order in which ships were created. The
            // listing test depends on that order.
            uint16_t last = trader->m_firstShip;
            while (g_Fleet.GetShip(last)->m_nextOfOwner != kNone16)
                last = g_Fleet.GetShip(last)->m_nextOfOwner;
            g_Fleet.GetShip(last)->m_nextOfOwner = index;
        }
        return index;
    }

    // Linked by address in SetUp, so it has to stay alive until TearDown unlinks it.
    SessionState m_session;
    CSideMenu_Ship m_menu;
    std::unique_ptr<TestChart> m_chart;
};

// ---- chart state ----

TEST_F(NavMapTest, CenterOnKeepsTheViewInsideThePicture) {
    struct Case {
        int32_t x, y;
        int32_t scrollX, scrollY;
    };
    // The view's corner is the centre minus half the view, then clamped. Centre 2399 gives 2079,
    // cut to 1760; centre 0 gives -320, raised to 0; 1200, 900 gives 880, 660 untouched.
    const Case cases[] = {
        {0, 0, 0, 0},
        {kBgWidth - 1, 0, kMaxScrollX, 0},
        {0, kBgHeight - 1, 0, kMaxScrollY},
        {kBgWidth + 500, kBgHeight + 500, kMaxScrollX, kMaxScrollY},
        {1200, 900, 1200 - kChartWidth / 2, 900 - kChartHeight / 2},
    };
    for (const Case& c : cases) {
        m_chart->CenterOn(c.x, c.y);
        EXPECT_EQ(m_chart->GetScrollX(), c.scrollX) << c.x << "," << c.y;
        EXPECT_EQ(m_chart->GetScrollY(), c.scrollY) << c.x << "," << c.y;
    }
    // A view larger than the picture stays at 0.
    m_chart->SetSize(kBgWidth + 100, kBgHeight + 100, 1);
    // Here picture size minus view size is -100, so the lower bound of 0 must win over the upper
    // one.
    m_chart->CenterOn(1500, 1200);
    EXPECT_EQ(m_chart->GetScrollX(), 0);
    EXPECT_EQ(m_chart->GetScrollY(), 0);
}

TEST_F(NavMapTest, ALongFrameScrollsAtMost128Pixels) {
    m_chart->CenterOn(1200, 900);
    const int32_t x = m_chart->GetScrollX();
    const int32_t y = m_chart->GetScrollY();
    // An entry of 2 counts as held, and it stays set for both ticks of this test.
    KeyStateTable[VK_RIGHT] = 2;
    KeyStateTable[VK_DOWN] = 2;
    // At full speed 10 seconds would be 16000 pixels, far past the cap. The start at 880, 660
    // leaves enough room that the picture's edge does not interfere.
    TickAfter(10000);
    EXPECT_EQ(m_chart->GetScrollX(), x + kMaxScrollStep);
    EXPECT_EQ(m_chart->GetScrollY(), y + kMaxScrollStep);
    // A short frame: 30 ms of the 1500 ms that cross the whole picture.
    TickAfter(30);
    EXPECT_EQ(m_chart->GetScrollX(), x + kMaxScrollStep + 48);
    EXPECT_EQ(m_chart->GetScrollY(), y + kMaxScrollStep + 36);
}

TEST_F(NavMapTest, AtTheEdgeOnlyTheAppliedPartCounts) {
    // Starts at scroll 1750, ten pixels short of the limit, so a step of any larger size is cut to
    // 10.
    m_chart->CenterOn(kMaxScrollX - 10 + kChartWidth / 2, 900);
    KeyStateTable[VK_RIGHT] = 2;
    TickAfter(1000);
    EXPECT_EQ(m_chart->GetScrollX(), kMaxScrollX);
    EXPECT_EQ(m_chart->m_lastScrollDx, 10);
    // Nothing can be applied any more, so the remembered step must keep its old value instead of
    // turning to 0.
    TickAfter(1000);
    EXPECT_EQ(m_chart->m_lastScrollDx, 10) << "no move at the edge, nothing remembered";
}

// Only the direction is checked, not the distance: (new > old) - (new < old) gives -1, 0 or 1 for
// each axis.
TEST_F(NavMapTest, TheScreenEdgeScrollsUnlessAnArrowKeyIsHeld) {
    struct Case {
        int32_t mouseX, mouseY;
        uint32_t key;
        int32_t signX, signY;
    };
    const Case cases[] = {
        {0, 0, 0, -1, -1},       // top left corner: both axes
        {799, 599, 0, 1, 1},     // bottom right corner
        {0, 0, VK_RIGHT, 1, 0},  // an arrow key: the edge is ignored
        {400, 300, 0, 0, 0},     // inside: nothing
    };
    for (const Case& c : cases) {
        m_chart->CenterOn(1200, 900);
        const int32_t x = m_chart->GetScrollX();
        const int32_t y = m_chart->GetScrollY();
        // Clears the key of the previous case, which would otherwise suppress the edge scrolling
        // under test.
        std::memset(KeyStateTable, 0, sizeof KeyStateTable);
        if (c.key)
            KeyStateTable[c.key] = 2;
        g_MouseX = c.mouseX;
        g_MouseY = c.mouseY;
        TickAfter(100);
        EXPECT_EQ((m_chart->GetScrollX() > x) - (m_chart->GetScrollX() < x), c.signX)
            << c.mouseX << "," << c.key;
        EXPECT_EQ((m_chart->GetScrollY() > y) - (m_chart->GetScrollY() < y), c.signY)
            << c.mouseY << "," << c.key;
    }
    std::memset(KeyStateTable, 0, sizeof KeyStateTable);
}

TEST_F(NavMapTest, AnOpenParchmentStopsScrollingAndClearsTheArrowKeys) {
    // The smallest class that can be instantiated; the chart only has to find it in the list of
    // open parchments.
    struct Parchment : CParchmentBase {
        void ExcludeFromClip() override {}
        bool LoadFromIni(const char*, int32_t) override { return false; }
        bool SaveToIni(const char*, int32_t) override { return false; }
    } parchment;
    // The list now points to a local object, so it is emptied before the test returns.
    g_OpenParchments.push_back(&parchment);
    m_chart->CenterOn(1200, 900);
    const int32_t x = m_chart->GetScrollX();
    // 3 has bit 0 set, which lets the check below prove that the tick cleared that bit.
    for (uint32_t key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
        KeyStateTable[key] = 3;
    g_MouseX = 0;
    g_MouseY = 0;
    TickAfter(200);
    EXPECT_EQ(m_chart->GetScrollX(), x);
    EXPECT_FALSE(m_chart->IsInputAllowed());
    EXPECT_EQ(m_chart->GetHoveredTown(), kNoChartTown);
    for (uint32_t key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
        EXPECT_EQ(KeyStateTable[key] & 1, 0) << key;
    g_OpenParchments.clear();
    std::memset(KeyStateTable, 0, sizeof KeyStateTable);
}

TEST_F(NavMapTest, BattleMarkersGoOnceAndTheRouteCacheOnlyGrows) {
    m_chart->AddBattleMarker(7, 1000, 800);
    m_chart->AddBattleMarker(8, 1100, 800);
    m_chart->RemoveBattleMarker(7);
    ASSERT_EQ(m_chart->GetBattleMarkers().size(), 1u);
    // Removing an id that is already gone must leave marker 8 alone.
    m_chart->RemoveBattleMarker(7);
    ASSERT_EQ(m_chart->GetBattleMarkers().size(), 1u);
    EXPECT_EQ(m_chart->GetBattleMarkers()[0].id, 8);

    m_chart->ResizeRouteCache(40);
    EXPECT_EQ(m_chart->GetRouteCacheCount(), 40u);
    m_chart->ResizeRouteCache(10);
    EXPECT_EQ(m_chart->GetRouteCacheCount(), 40u);
    // A ship beyond the cache only asks for a full redraw.
    m_chart->InvalidateShipRoute(5000);
    EXPECT_EQ(m_chart->GetRouteCacheCount(), 40u);
}

TEST_F(NavMapTest, AFrameBeyondTheTexturesFramesDrawsNothing) {
    CPackedTexture* sheet = m_chart->GetShipSheet(SHIP_COG);
    ASSERT_NE(sheet, nullptr);
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    EXPECT_TRUE(sheet->GetFrame(15, &image, &rect));
    // Frame 15 is column 3, row 3: 3 * 52 = 156 and 3 * 56 = 168.
    EXPECT_EQ(rect, (TexRect{156, 168, 52, 56}));
    // The first index past the count, one far past it, and a negative one.
    for (int32_t frame : {16, 200, -1})
        EXPECT_FALSE(sheet->GetFrame(frame, &image, &rect)) << frame;
    DodRect sprite{};
    EXPECT_FALSE(m_chart->GetSpriteRect(SHIP_COG, 200, 1000, 800, &sprite));
}

// ---- scrolling by copy ----

TEST_F(NavMapTest, TheCopyMovesTheOldPictureByTheAppliedStep) {
    // A frame of 20 ms scrolls 32 pixels; after a jump and after showing the chart the first
    // scrolls redraw it whole.
    m_chart->CenterOn(kMaxScrollX - 74 + kChartWidth / 2, 900);
    // Lets the jump be drawn in full before the key goes down. Scroll is now 1686, and two frames
    // of 32 pixels bring it to 1750.
    Step(2);
    KeyStateTable[VK_RIGHT] = 2;
    Step(2);
    ASSERT_EQ(m_chart->GetScrollX(), kMaxScrollX - 10);
    // A mark painted straight into the back buffer, outside the dirty region: only the copy
    // can move it.
    dod_SetRenderDest(-1);
    const uint32_t old = dod_SetConstantColor(0xffff00ff);
    // Clipping is switched off because the mark lies outside what the chart would redraw. Mode and
    // colour are put back afterwards, so the next frame draws with the state it expects.
    const int32_t oldMode = dod_Set2dClippingMode(0);
    dod_FillSolidRect(300, 200, 4, 4);
    dod_Set2dClippingMode(oldMode);
    dod_SetConstantColor(old);
    KeyStateTable[VK_RIGHT] = 2;
    // This frame asks for 32 pixels but only 10 are left. The mark's left edge must land on 290;
    // copying by the wanted step would put it on 268.
    Step();
    KeyStateTable[VK_RIGHT] = 0;
    ASSERT_EQ(m_chart->GetScrollX(), kMaxScrollX);
    EXPECT_TRUE(PixelIs(291, 201, 0xff00ff)) << "moved by the 10 pixels that were applied";
    EXPECT_TRUE(ShowsPicture(301, 201));
    // Moving by 10 uncovers columns 630 to 639, and column 635 lies among them.
    EXPECT_TRUE(ShowsPicture(kChartWidth - 5, 201)) << "the uncovered strip is painted";
}

// Scrolls each way, captures the frame, then redraws the same position in full. Any difference
// means the copy or the uncovered strip went wrong.
TEST_F(NavMapTest, ScrollingByCopyGivesTheFrameOfAFullRedraw) {
    for (uint32_t key : {VK_RIGHT, VK_LEFT, VK_DOWN, VK_UP}) {
        m_chart->CenterOn(1200, 900);
        Step(2);
        KeyStateTable[key] = 2;
        Step(3);
        // Released before the capture, so that the redrawn frame has the same scroll position as
        // the copied one.
        KeyStateTable[key] = 0;
        const std::vector<uint32_t> copied = ChartPixels();
        // Forces a full redraw without moving the view.
        m_chart->InvalidateView();
        Step();
        EXPECT_EQ(ChartPixels(), copied) << key;
        for (auto [x, y] :
             {std::pair{1, kChartTop + 1}, {kChartWidth - 2, kChartTop + kChartHeight - 2}, {200, 300}})
            EXPECT_TRUE(ShowsPicture(x, y)) << key << " at " << x << "," << y;
    }
}

// ---- drawing ----

TEST_F(NavMapTest, TownButtonsShowTheirLook) {
    const uint16_t player = AddTrader(0, 0);
    ASSERT_EQ(player, 0);
    m_chart->SetKontorMark(player, 0);
    m_chart->SetKontorMark(player, 6);
    m_chart->SetKontorMark(5, 3);  // another trader's office marks nothing
    // Gives scroll 680, 1090, which is within the limits and brings the buttons checked below into
    // view.
    m_chart->CenterOn(1000, 1330);
    Step(2);
    struct Case {
        int town;
        int32_t frame;
    };
    // Home town and office: the home-town look; an office; nothing.
    for (const Case& c : {Case{0, 3}, Case{6, 6}, Case{3, 0}}) {
        // The button position is its top left corner in picture coordinates; adding 13 samples the
        // middle of the 26 pixel frame.
        const ChartPoint at = TownButtonPos(c.town);
        const int32_t x = at.x - m_chart->GetScrollX() + 13;
        const int32_t y = at.y - m_chart->GetScrollY() + kChartTop + 13;
        EXPECT_TRUE(PixelIs(x, y, ButtonColour(c.frame) & 0xffffff)) << c.town;
    }
}

TEST_F(NavMapTest, AHarbourShowsAtMostNine) {
    AddTrader(0, 0);
    for (int i = 0; i < 12; ++i)
        AddShip(0, kShipStateInPort, 1010, 1313, 0);
    std::array<CNavMap::HarbourMark, kTownCount> marks;
    m_chart->CountHarbourMarks(&marks, false);
    // The count itself is not limited; only the text made from it stops at 9.
    EXPECT_EQ(marks[0].ships, 12);
    EXPECT_EQ(HarbourCountText(marks[0].ships), "9");
    EXPECT_EQ(HarbourCountText(3), "3");
}

TEST_F(NavMapTest, AForeignShipFadesWithinTenTicksAndSoonerAtItsDestination) {
    AddTrader(0, 0);
    AddTrader(1, 0);
    // Both ships belong to trader 1, so they are foreign to the current player 0.
    const uint16_t leaving = AddShip(1, kShipStateAtSea, 1200, 900);
    const uint16_t arriving = AddShip(1, kShipStateAtSea, 1250, 900);
    m_chart->CenterOn(1200, 900);
    m_chart->AddFadingShip(leaving);
    // Adding the same ship twice must leave a single entry.
    m_chart->AddFadingShip(leaving);
    ASSERT_EQ(m_chart->GetFadingShips().size(), 1u);
    // Halfway through the fade the ship is still listed and still visible.
    g_World.m_tick += 5;
    m_chart->InvalidateView();
    Step();
    ASSERT_EQ(m_chart->GetFadingShips().size(), 1u);
    EXPECT_GT(m_chart->GetFadingShips()[0].alpha, 0);
    // World ticks are advanced by hand, and each one gets a forced redraw. After these five, ten
    // ticks have passed since the ship was added and the entry must be gone.
    for (int tick = 0; tick < 5; ++tick) {
        g_World.m_tick += 1;
        m_chart->InvalidateView();
        Step();
    }
    EXPECT_TRUE(m_chart->GetFadingShips().empty());

    m_chart->AddFadingShip(arriving);
    // The current town now equals the destination, so the ship is dropped at the next frame
    // although no world tick has passed.
    g_Fleet.GetShip(arriving)->m_currentTown = 1;
    m_chart->InvalidateView();
    Step();
    EXPECT_TRUE(m_chart->GetFadingShips().empty());

    // Nothing fades in a hot-seat game.
    g_GameSettings.m_gameType = 0;
    m_chart->AddFadingShip(leaving);
    EXPECT_TRUE(m_chart->GetFadingShips().empty());
}

// Ships a and b share y 950 with a further right, so sorting by x as well would swap them. Ship c
// was added last but lies higher on the chart and must come first.
TEST_F(NavMapTest, ShipsAreListedByYAndKeepTheirOrderOnOneY) {
    AddTrader(0, 0);
    const uint16_t a = AddShip(0, kShipStateAtSea, 1300, 950);
    const uint16_t b = AddShip(0, kShipStateAtSea, 1100, 950);
    const uint16_t c = AddShip(0, kShipStateAtSea, 1200, 900);
    m_chart->CenterOn(1200, 900);
    m_chart->UpdateVisibleShips();
    std::vector<int32_t> order;
    for (const CNavMap::VisibleShip& ship : m_chart->GetVisibleShips())
        order.push_back(ship.ship);
    EXPECT_EQ(order, (std::vector<int32_t>{c, a, b}));
}

TEST_F(NavMapTest, PlatesShowTheOwnersColour) {
    AddTrader(0, 0);
    AddTrader(1, 0);  // a human fellow player
    const uint16_t own = AddShip(0, kShipStateAtSea, 1100, 900);
    const uint16_t other = AddShip(1, kShipStateAtSea, 1300, 900);
    // The other trader's ship is entered as seen by the player's own ship, so that the chart has a
    // reason to show it.
    g_Fleet.GetShip(own)->m_shipsInSight[0] = other;
    m_chart->CenterOn(1200, 900);
    Step(2);
    // The sprite is centred on the ship, 26 pixels to each side and 28 up and down. Five rows
    // below its top is inside the 12 transparent rows, where the plate can be seen.
    const int32_t top = 900 - 28 - m_chart->GetScrollY() + kChartTop + 5;
    // The own plate at the sprite's left, the other's at its right.
    const int32_t ownLeft = 1100 - 26 - m_chart->GetScrollX();
    const int32_t otherRight = 1300 + 26 - m_chart->GetScrollX();
    EXPECT_TRUE(PixelIs(ownLeft + 3, top, kOwnPlate));
    EXPECT_TRUE(PixelIs(otherRight - 3, top, kHumanPlate));
    // Ten rows below the centre is sprite row 38, in the opaque body, so the hull's grey must
    // cover whatever lies beneath.
    EXPECT_TRUE(PixelIs(ownLeft + 26, 900 - m_chart->GetScrollY() + kChartTop + 10, 0x808080)) << "the hull";
}

TEST_F(NavMapTest, TheRouteColourFollowsTheMouseOnTheSelectedShipsRoute) {
    AddTrader(0, 0);
    const uint16_t ship = AddShip(0, kShipStateAtSea, 1000, 900);
    // The ship only holds a pointer to this local route, which is why the pointer is cleared at
    // the end.
    RoutePointList route;
    route.m_points = {{1000, 900}, {1300, 900}};
    g_Fleet.GetShip(ship)->m_route = &route;
    g_Fleet.GetShip(ship)->m_routeIndex = 1;
    ShipSelection selection{{ship}, SEL_SINGLE};
    // SetUp made this menu the global ship menu, and the chart takes the selected ship from there.
    m_menu.SetSelection(&selection);
    m_chart->CenterOn(1200, 900);
    const int32_t y = 900 - m_chart->GetScrollY() + kChartTop;
    // Picture point 1200, 900 is the middle of the segment from 1000 to 1300 and lies exactly on
    // the line. It is also far from the screen edges, so the view stays put.
    g_MouseX = 1200 - m_chart->GetScrollX();
    g_MouseY = y;
    TickAfter(10);
    EXPECT_EQ(m_chart->GetRouteColor(), kRouteColorHover);
    // Thirty pixels below the line is too far to count as on the route, so the colour has to go
    // back to normal.
    g_MouseY = y + 30;
    TickAfter(10);
    EXPECT_EQ(m_chart->GetRouteColor(), kRouteColorNormal);
    g_Fleet.GetShip(ship)->m_route = nullptr;
}

}  // namespace
