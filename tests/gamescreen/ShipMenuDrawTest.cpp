// The ship menu's drawing on the widgets' fixture (font 0: 8 x 12 solid cells), probed by
// pixels of a memory texture the menu is drawn into. The pictures are plain colour blocks of a
// small layout file, so that every probe names the picture it expects; the tables come from
// chart sections of the same file.
#include "widgets/WidgetFixture.h"

#include "2DLib/ChartLayout.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/PackedTexture.h"
#include "common/Random.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/SideMenuShip.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/Image.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/World.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The colours are plain RGB; the alpha byte is added when a picture is written and dropped when a
// pixel is read. Any two that a probe must tell apart need to differ by more than 3 in some
// channel, the slack that Near allows.
constexpr uint32_t kPaper = 0xFFFFFF;
constexpr uint32_t kDeckColour = 0x00A000;
constexpr uint32_t kUpperGun = 0x0000A0;
constexpr uint32_t kLowerGun = 0x0000C0;
constexpr uint32_t kEmptySlot = 0xA000A0;
constexpr uint32_t kScaleColour = 0x300000;
constexpr uint32_t kHoveredCell = 0x500000;
constexpr uint32_t kSailColour = 0x00C0C0;
constexpr uint32_t kBigBall = 0x404040;
constexpr uint32_t kSmallBall = 0x808000;
constexpr uint32_t kBarrelColour = 0x604020;
constexpr uint32_t kExtraColour = 0xC00000;
constexpr uint32_t kGoodsColour = 0x00C000;

// Also the size of the memory target, so the whole menu fits into it.
constexpr int32_t kMenuWidth = 260;
constexpr int32_t kMenuHeight = 560;

// The menu with its slide state open, as the slide leaves it.
class OpenShipMenu : public CSideMenu_Ship {
public:
    // Writes the slide's fields directly, so a test can draw at once without running frames for
    // the slide.
    void Open() {
        m_menuState = kMenuOpen;
        m_shown = true;
        m_shadow = false;
    }
};

// Fixture for the drawing. SetUp writes pictures and layout file to disk and loads them into the
// menu; a test then selects ships, sets menu fields directly, draws into m_target and probes it
// with Is or CountOnRow. Most tests run no frame, so the fields they set are what gets drawn.
class ShipMenuDraw : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        // The indices are checked because the tests use them as ship owners: 0 is the local
        // player, 1 a foreign trader.
        ASSERT_EQ(g_World.AddTrader(0, 0, 0, 0), 0);
        ASSERT_EQ(g_World.AddTrader(1, 1, 0, 0), 1);
        g_GameSession.m_currentPlayer = 0;
        // Has to come before the Texture calls and the two tables, which all read the file it
        // writes.
        WriteLayout();
        ShipMenuLayout& l = m_menu.m_layout;
        l.deckTex = Texture(1);
        l.sailingTex = Texture(2);
        l.maskeTex = Texture(3);
        l.singleShipTex[0] = Texture(4);
        l.kugelBigTex = Texture(5);
        l.kugelSmallTex = Texture(6);
        l.megaFassTex = Texture(7);
        l.megaFassWhiteTex = Texture(8);
        l.autoTradeTex = Texture(9);
        // These textures are global, so the old pointers are kept for TearDown to put back.
        for (int32_t i = 0; i < kShipStatusTextureCount; ++i)
            m_savedStatus[i] = g_ShipStatusTextures[i];
        g_ShipStatusTextures[0] = Texture(11);  // leader
        g_ShipStatusTextures[1] = Texture(10);  // member
        g_ShipStatusTextures[2] = Texture(12);  // pirate
        l.knoten2DPos = {20, 100, 0};
        l.deck2DPos = {20, 300, 0};
        l.deckTopLine = 20;
        l.deckBottomLine = 30;
        l.weaponsCrewColor = 0xFF000000u | kExtraColour;
        l.goodsColor = 0xFF000000u | kGoodsColour;
        ASSERT_TRUE(m_menu.m_pageTable.LoadFromIni(kFile, 1));
        ASSERT_TRUE(m_menu.m_goodsTable.LoadFromIni(kFile, 2));
        m_menu.SetSize(kMenuWidth, kMenuHeight, 1);
        // At the origin, menu coordinates and target pixels are the same numbers.
        m_menu.SetPosition(0, 0, 0);
        m_menu.Open();
    }

    void TearDown() override {
        // The globals go back before m_textures is cleared; otherwise they would point at freed
        // pictures.
        for (int32_t i = 0; i < kShipStatusTextureCount; ++i)
            g_ShipStatusTextures[i] = m_savedStatus[i];
        m_menu.Reset();
        m_textures.clear();
        // A test that draws nothing, such as the one for the menu row, has no target.
        if (m_target)
            dod_FreeMemoryTexture(m_target);
        g_GameSession.m_currentPlayer = kNoPlayer;
        ResetSimulation();
        WidgetTest::TearDown();
    }

    static constexpr const char* kFile = "./scripts/shipmenu-test.ini";

    // A picture whose pixels the function gives (ARGB).
    void WritePattern(const std::string& name, int32_t width, int32_t height,
                      const std::function<uint32_t(int32_t, int32_t)>& colour) const {
        const std::filesystem::path path = std::filesystem::path(m_folder.Path()) / name;
        std::filesystem::create_directories(path.parent_path());
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = colour(x, y);
        ASSERT_TRUE(kvplat::VexSaveArgbPixels(pixels.data(), width, height, 4, path.string().c_str()));
    }

    // Builds one texture section of the layout file. Each frame is \"x y width height\" inside the
    // picture, and its place in the list is the frame number the menu draws by.
    static std::string Section(int32_t id, const char* file, const std::vector<std::string>& frames) {
        std::string text = "[TEX" + std::to_string(id) + "]\nTextureFile = " + file +
                           "\nUseAlpha = false\nCount = " + std::to_string(frames.size()) + "\n";
        for (size_t i = 0; i < frames.size(); ++i)
            text += "OffsetNSize" + std::to_string(i) + " = " + frames[i] + "\n";
        return text;
    }

    // A picture of one colour and a one-frame texture of it.
    std::string Block(int32_t id, int32_t width, int32_t height, uint32_t colour) const {
        // The id is part of the file name, so each texture gets a picture of its own and no block
        // overwrites another.
        const std::string file = "pics/t" + std::to_string(id) + ".tga";
        WritePicture(file, width, height, 0xFF000000u | colour);
        return Section(id, file.c_str(), {"0 0 " + std::to_string(width) + " " + std::to_string(height)});
    }

    void WriteLayout() {
        // The deck set: 0 speed icon, 1 scale (100 wide), 2 scale end, 3 hovered cell, 5 deck
        // (210 x 50), 6-11 upper guns, 12-17 lower guns, 18 empty slot (guns 8 x 12).
        WritePattern("pics/deck.tga", 400, 60, [](int32_t x, int32_t y) -> uint32_t {
            // The regions match the frame rectangles listed below, and moving one means moving the
            // other. What no region claims falls to the dark red at the end, so a misplaced frame
            // shows a colour that no probe expects.
            if (y >= 10 && x < 210)
                return 0xFF000000u | kDeckColour;
            // One band covers all six upper guns, which start at 220, 230 and so on to 270. The
            // probes can tell upper from lower guns but not one gun kind from another.
            if (x >= 220 && x < 280 && y < 12)
                return 0xFF000000u | kUpperGun;
            if (x >= 220 && x < 280 && y >= 20 && y < 32)
                return 0xFF000000u | kLowerGun;
            if (x >= 300 && x < 308 && y >= 40 && y < 52)
                return 0xFF000000u | kEmptySlot;
            if (y < 10 && x >= 10 && x < 110)
                return 0xFF000000u | kScaleColour;
            if (y < 10 && x >= 114 && x < 124)
                return 0xFF000000u | kHoveredCell;
            return 0xFF200000u;
        });
        // These are frames 0 to 5. Frame 4 is a one-pixel filler that keeps the deck at number 5.
        std::vector<std::string> deck = {"0 0 10 10",   "10 0 100 10", "110 0 4 10",
                                         "114 0 10 10", "124 0 1 1",   "0 10 210 50"};
        // Appended as frames 6-11, then 12-17 and 18. The order of the pushes sets the numbers, so
        // a new frame in between would shift the later ones.
        for (int32_t k = 0; k < 6; ++k)
            deck.push_back(std::to_string(220 + 10 * k) + " 0 8 12");
        for (int32_t k = 0; k < 6; ++k)
            deck.push_back(std::to_string(220 + 10 * k) + " 20 8 12");
        deck.push_back("300 40 8 12");
        std::string ini = Section(1, "pics/deck.tga", deck);
        // The ids from here on are the ones SetUp passes to Texture.
        ini += Block(2, 10, 10, kSailColour);
        ini += Block(3, 60, 40, 0x101010);
        ini += Block(4, 100, 80, 0x202020);
        ini += Block(5, 10, 10, kBigBall);
        ini += Block(6, 6, 6, kSmallBall);
        ini += Block(7, 20, 40, kBarrelColour);
        // White, like the member and leader marks below: a colour factor turns a white picture
        // into the factor's own colour, which makes the tint readable from a pixel.
        ini += Block(8, 20, 40, 0xFFFFFF);
        // The four marks are 12, 9, 7 and 5 pixels wide. All differ, so the width DrawShipMarker
        // returns tells which marks it drew.
        ini += Block(9, 12, 8, 0x303030);
        ini += Block(10, 9, 8, 0xFFFFFF);
        ini += Block(11, 7, 8, 0xFFFFFF);
        ini += Block(12, 5, 8, 0x505050);
        // The page table with a head row, the goods table without.
        ini +=
            "[Chart1]\nColumns = 3\nColumnSize = 100 60 30\nColumnSpacing = 4 4\nRows = 5\nRowHeight = 14\n"
            "RowSpacing = 2\nHeadFontID = 0\nHeadHeight = 14\nFontID = 0\nPos = 10 200\n"
            "[Chart2]\nColumns = 3\nColumnSize = 40 100 60\nColumnSpacing = 4 4\nRows = 5\nRowHeight = 14\n"
            "RowSpacing = 2\nHeadFontID = -1\nHeadHeight = 0\nFontID = 0\nPos = 10 200\n";
        WriteFile("scripts/shipmenu-test.ini", ini);
    }

    // The pointer handed out stays valid while the vector grows, because the vector moves the
    // owning pointers and not the textures. The fixture owns them until TearDown.
    CPackedTexture* Texture(int32_t id) {
        m_textures.push_back(std::make_unique<CPackedTexture>());
        EXPECT_TRUE(m_textures.back()->LoadFromIni(kFile, id)) << id;
        return m_textures.back().get();
    }

    uint16_t Ship(uint8_t owner) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, 0, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = owner;
        // Gives each ship a one-letter name, \"A\" for index 0, so its table row has text to
        // probe.
        std::snprintf(ship->m_name, sizeof ship->m_name, "%c", 'A' + index);
        return index;
    }

    void Select(std::vector<uint16_t> ships, ShipMenuView view, ShipMenuTab tab) {
        ShipSelection selection{std::move(ships), 0};
        m_menu.SetSelection(&selection);
        // Set after SetSelection, so the test's view and page replace whatever the selection
        // itself chose.
        m_menu.m_view = view;
        m_menu.m_tab = tab;
        m_menu.Open();
    }

    // A fresh white target of the menu's size.
    intptr_t Target() {
        // The earlier target is freed first, so a test can draw as often as it likes and each
        // drawing starts on clean paper.
        if (m_target)
            dod_FreeMemoryTexture(m_target);
        m_target = dod_CreateMemoryTexture(kMenuWidth, kMenuHeight, 0);
        const intptr_t target = reinterpret_cast<intptr_t>(m_target);
        // Render destination and constant colour are shared drawing state. Both are saved and put
        // back, so filling the paper does not affect the drawing that follows.
        const intptr_t oldDest = dod_SetRenderDest(target);
        const uint32_t oldColour = dod_SetConstantColor(0xFF000000u | kPaper);
        dod_FillSolidRect(0, 0, kMenuWidth, kMenuHeight);
        dod_SetConstantColor(oldColour);
        dod_SetRenderDest(oldDest);
        return target;
    }

    // The whole menu drawn into a fresh target, as the slide texture is drawn.
    void DrawMenu() {
        const intptr_t target = Target();
        // The clipping mode is shared too, so it is set to 0 for this drawing and restored after
        // it.
        const int32_t mode = dod_Set2dClippingMode(0);
        m_menu.Draw(target, {0, 0, 0});
        dod_Set2dClippingMode(mode);
    }

    uint32_t At(int32_t x, int32_t y) {
        // Reads from m_target, so Target or DrawMenu must have run before.
        TextureLockRecord record{};
        const intptr_t handle = reinterpret_cast<intptr_t>(m_target);
        EXPECT_TRUE(dod_LockTexture(handle, &record, 3));
        // The pitch is in bytes, so the row is found on a byte pointer; only then is it read as
        // 32-bit pixels and indexed by x.
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(record.pixels) +
                                                                 y * record.pitch)[x];
        dod_UnlockTexture(handle);
        return pixel & 0xFFFFFFu;
    }

    // Whether a pixel is the colour (RGB), each channel within the rounding of a colour factor.
    static bool Near(uint32_t pixel, uint32_t colour) {
        // Compares blue, green and red and leaves alpha out. Against 0xA0 a channel of 0xA3 still
        // passes and 0xA4 does not.
        for (int32_t shift = 0; shift < 24; shift += 8) {
            const int32_t a = static_cast<int32_t>((pixel >> shift) & 0xFF);
            const int32_t b = static_cast<int32_t>((colour >> shift) & 0xFF);
            if (a - b > 3 || b - a > 3)
                return false;
        }
        return true;
    }

    ::testing::AssertionResult Is(int32_t x, int32_t y, uint32_t colour) {
        // On a mismatch the message gives the position and both colours, which plain EXPECT_EQ on
        // Near could not.
        const uint32_t pixel = At(x, y);
        if (Near(pixel, colour))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << std::hex << "pixel (" << std::dec << x << ", " << y
                                             << ") is 0x" << std::hex << pixel << ", not 0x" << colour;
    }

    // Counts from the first x up to, but not including, the last, so a fully matching row gives to
    // - from.
    int32_t CountOnRow(int32_t y, int32_t from, int32_t to, uint32_t colour) {
        int32_t count = 0;
        for (int32_t x = from; x < to; ++x)
            count += Near(At(x, y), colour) ? 1 : 0;
        return count;
    }

    OpenShipMenu m_menu;
    std::vector<std::unique_ptr<CPackedTexture>> m_textures;
    CPackedTexture* m_savedStatus[kShipStatusTextureCount] = {};
    // Made by Target; freed by the next Target or by TearDown.
    CMemoryTexture* m_target = nullptr;
};

TEST_F(ShipMenuDraw, GunSlotsStepAcrossTheDeckAndOnlyWeaponsOrEmptySlotsDraw) {
    const uint16_t index = Ship(0);
    CShip& ship = *g_Fleet.GetShip(index);
    // Clears all slots first, so that just the four set below can account for what is drawn.
    for (uint8_t& slot : ship.m_weaponSlots)
        slot = kSlotNone;
    ship.m_weaponSlots[0] = 0;           // upper row, column 0
    ship.m_weaponSlots[1] = kSlotNone;   // upper row, column 1: no slot
    // Slot 4 is the third column of the upper row, since slots 2 and 3 come between: slot 2
    // already starts the lower row.
    ship.m_weaponSlots[4] = kSlotEmpty;  // upper row, column 2
    ship.m_weaponSlots[2] = 3;           // lower row, column 0
    Select({index}, VIEW_OWN_SHIP, TAB_DECK);
    DrawMenu();
    // Deck at (20, 300), 210 wide: slots from 13 pixels in, (210 - 66) / 12 + 2 = 14 apart.
    ASSERT_EQ(CSideMenu_Ship::GunSlotStep(210), 14);
    // The guns are 12 high, so 6 pixels from the line is their middle: the upper ones cover rows
    // 308-319 and the lower ones 330-341.
    const int32_t upperY = 300 + 20 - 6;  // hanging above the line
    const int32_t lowerY = 300 + 30 + 6;  // standing below it
    EXPECT_TRUE(Is(33 + 4, upperY, kUpperGun));
    EXPECT_TRUE(Is(32, upperY, kDeckColour)) << "the row starts 13 pixels in";
    EXPECT_TRUE(Is(47 + 4, upperY, kDeckColour)) << "kind 7 draws nothing";
    // The columns start at 33, 47 and 61. Probing 61 and 60 pins the left edge to the pixel.
    EXPECT_TRUE(Is(61, upperY, kEmptySlot)) << "255 draws the empty frame, two steps on";
    EXPECT_TRUE(Is(60, upperY, kDeckColour));
    EXPECT_TRUE(Is(33 + 4, lowerY, kLowerGun));
    EXPECT_TRUE(Is(47 + 4, lowerY, kDeckColour));

    // The recoil lowers the upper guns and raises the lower ones.
    m_menu.m_recoil[0] = 3;
    m_menu.m_recoil[1] = 2;
    DrawMenu();
    EXPECT_TRUE(Is(37, 300 + 20 + 2, kUpperGun));
    EXPECT_TRUE(Is(37, 300 + 30 + 11, kDeckColour));
    EXPECT_TRUE(Is(37, 300 + 30 - 2, kLowerGun));
}

TEST_F(ShipMenuDraw, TheSpeedScaleSpacesItsFiveMarksEvenly) {
    const uint16_t index = Ship(0);
    Select({index}, VIEW_OWN_SHIP, TAB_DECK);
    m_menu.m_knotsCurrent = 2;
    m_menu.m_knotsHover = 1;
    // 255 means that no level is pending, so the marks tested are the current and the hovered one.
    m_menu.m_knotsChosen = 255;
    DrawMenu();
    // Scale at 20 + 10 (after the speed icon), 100 wide, marks 10 wide: k x (10 + 50 / 4).
    const DodRect menu{0, 0, kMenuWidth, kMenuHeight};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(m_menu.KnotsMarkX(menu, k), 30 + 22 * k);
    // The 5 is half a mark's width, so the probe hits the mark's middle.
    EXPECT_TRUE(Is(30 + 44 + 5, 104, kSailColour)) << "the current cell";
    EXPECT_TRUE(Is(30 + 22 + 5, 104, kHoveredCell)) << "the hovered cell";
    EXPECT_TRUE(Is(30 + 66 + 5, 104, kScaleColour)) << "a plain cell";
    // The speed icon and the scale; the marks stay within the scale's height here.
    const DodRect knots = m_menu.KnotsRect(menu);
    EXPECT_EQ(knots.left, 20);
    EXPECT_EQ(knots.top, 100);
    // The icon's 10 pixels and the scale's 100, counted from 20.
    EXPECT_EQ(knots.right, 130);
    EXPECT_EQ(knots.bottom, 110);
}

TEST_F(ShipMenuDraw, TheMenuRowSharesTheAreaWidthInEqualGaps) {
    // The order of this array is the expected order on the screen, from left to right.
    CViperButton* const row[6] = {&m_menu.m_goodsBtn,          &m_menu.m_crewBtn,
                                  &m_menu.m_deckBtn,           &m_menu.m_konvoiBuildBtn,
                                  &m_menu.m_konvoiDissolveBtn, &m_menu.m_autoTradeBtn};
    const int32_t widths[6] = {20, 24, 16, 20, 20, 20};
    // The sizes have to be set before OnMoved, which shares out the width that the buttons leave
    // free.
    for (int32_t i = 0; i < 6; ++i)
        row[i]->SetSize(widths[i], 16, 1);
    // The anchor is static and so shared by all menus; the last line of the test puts it back to
    // zero.
    CMenuBase::SetAnchor(500, 40, 400);
    m_menu.OnMoved();
    // The menu is 260 wide: (260 - 120) / 7 = 20 before, between and after the six.
    const Point3 at = CMenuBase::GetRowPos();
    int32_t x = at.x + 20;
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(row[i]->GetX(), x) << i;
        EXPECT_EQ(row[i]->GetY(), at.y) << i;
        x += widths[i] + 20;
    }
    // It is not one of the six and takes no gap of its own.
    EXPECT_EQ(m_menu.m_konvoiShowBtn.GetX(), m_menu.m_konvoiBuildBtn.GetX()) << "show sits where build does";
    CMenuBase::SetAnchor(0, 0, 0);
}

TEST_F(ShipMenuDraw, ThePressedRowsColourWinsOverTheHoveredOne) {
    const uint16_t a = Ship(0);
    const uint16_t b = Ship(0);
    Select({a, b}, VIEW_SHIPS, TAB_SHIPS);
    // A colour found nowhere else in the test, so a row that is neither hovered nor pressed can be
    // recognised. All three text colours get it, so it does not matter which one the table uses.
    m_menu.m_goodsBtn.SetTextColours(0xFF112233u, 0xFF112233u, 0xFF112233u);
    // Rows below the head row (200 + 14), 16 apart; names in column 0 at x 10.
    struct Case {
        int32_t hover, pressed;
        uint32_t row0, row1;
    };
    // 0x003C8C is the pressed colour and 0x0020CC the hovered one; -1 stands for no row. The
    // second case puts both on row 0, where pressed has to win; the last two put them on different
    // rows, so each must show its own.
    const Case cases[] = {
        {-1, -1, 0x112233, 0x112233},
        {0, 0, 0x003C8C, 0x112233},
        {1, 0, 0x003C8C, 0x0020CC},
        {0, 1, 0x0020CC, 0x003C8C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hover " << c.hover << " pressed " << c.pressed);
        m_menu.m_hoverRow = c.hover;
        m_menu.m_pressedRow = c.pressed;
        DrawMenu();
        // x 14 lies inside the first letter, which covers 10-17, and the font's cells are solid,
        // so the pixel is the text colour itself.
        EXPECT_TRUE(Is(14, 214 + 6, c.row0));
        EXPECT_TRUE(Is(14, 230 + 6, c.row1));
        EXPECT_TRUE(Is(14, 200 + 6, 0x000000u)) << "the head row";
    }
}

TEST_F(ShipMenuDraw, AnEmptyCargoTableAndOneWithOnlyTheTraveller) {
    const uint16_t index = Ship(0);
    CShip& ship = *g_Fleet.GetShip(index);
    for (int32_t& amount : ship.m_cargo)
        amount = 0;
    // Traveller and passengers can also fill table rows, so they are cleared along with the cargo.
    ship.m_travellerFlag = 0;
    ship.m_passengerLoads = 0;
    Select({index}, VIEW_OWN_SHIP, TAB_GOODS);
    // No real count is -1, so the 0 checked below must have come from the update.
    m_menu.m_goodsRows = -1;
    m_menu.UpdateGoodsTable();
    ASSERT_EQ(m_menu.m_goodsRows, 0);
    DrawMenu();
    // The table at (10, 200), 40 + 4 + 100 + 4 + 60 wide, rows 16 apart.
    for (const int32_t y : {206, 222})
        EXPECT_EQ(CountOnRow(y, 10, 218, kPaper), 208) << y;

    ship.m_travellerFlag = 1;
    // The flag is written directly, so the cargo change has to be announced by hand before the
    // update.
    ship.m_changeFlags |= SHIP_CHANGED_CARGO;
    m_menu.UpdateGoodsTable();
    ASSERT_EQ(m_menu.m_goodsRows, 1);
    DrawMenu();
    // "Traveller" in the name column of the first row, nothing in its amount column.
    EXPECT_TRUE(Is(54 + 4, 206, 0x000000u));
    // The name column starts at 10 + 40 + 4 = 54, and nine letters of 8 pixels fill 72 without a
    // gap.
    EXPECT_EQ(CountOnRow(206, 54, 54 + 9 * 8, 0x000000u), 9 * 8);
    EXPECT_EQ(CountOnRow(206, 10, 50, kPaper), 40);
    EXPECT_EQ(CountOnRow(222, 10, 218, kPaper), 208) << "one row only";
}

TEST_F(ShipMenuDraw, TheSpyglassStaysInsideItsMarginsAndStandsStillOutOfSight) {
    const uint16_t index = Ship(1);
    Select({index}, VIEW_FOREIGN_SHIP, TAB_SPYGLASS);
    CPackedTexture* picture = m_menu.SpyglassPicture(*g_Fleet.GetShip(index));
    ASSERT_EQ(picture, m_menu.m_layout.singleShipTex[0]);
    // Picture 100 x 80, mask 60 x 40: e = 20 - 10, f = 20 - 5.
    for (const uint32_t seed : {1u, 77u, 12345u}) {
        SCOPED_TRACE(seed);
        // Fixed seeds make the random walk repeatable, so a failure can be run again; three of
        // them give three different walks.
        g_UiRandom = CRandom(seed);
        m_menu.m_spyX = m_menu.m_spyY = m_menu.m_spyStepX = m_menu.m_spyStepY = 0;
        m_menu.m_notInspectable = false;
        // Starts at 0 like the position, so the range includes the starting point.
        int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (int32_t step = 0; step < 3000; ++step) {
            // 150 ms is the shortest time after which the spyglass moves again, so every round is
            // allowed one step.
            g_FrameTime += 150;
            m_menu.AnimateSpyglass(picture);
            minX = std::min(minX, m_menu.m_spyX);
            maxX = std::max(maxX, m_menu.m_spyX);
            minY = std::min(minY, m_menu.m_spyY);
            maxY = std::max(maxY, m_menu.m_spyY);
        }
        // The limits are half of what the picture exceeds the mask by, less a margin: (100 - 60) /
        // 2 - 10 = 10 across and (80 - 40) / 2 - 5 = 15 down.
        EXPECT_GE(minX, -10);
        EXPECT_LE(maxX, 10);
        EXPECT_GE(minY, -15);
        EXPECT_LE(maxY, 15);
        // Without this a spyglass that stood still at 0 would pass all the limits above.
        EXPECT_GT(maxY - minY, 10) << "it does look around";

        // Faster than every 150 ms nothing moves; out of sight nothing moves at all.
        const int32_t x = m_menu.m_spyX;
        const int32_t y = m_menu.m_spyY;
        // The last step was taken at the current time, so 100 ms more is still too soon.
        g_FrameTime += 100;
        m_menu.AnimateSpyglass(picture);
        EXPECT_EQ(m_menu.m_spyX, x);
        EXPECT_EQ(m_menu.m_spyY, y);
        m_menu.m_notInspectable = true;
        for (int32_t step = 0; step < 50; ++step) {
            // Time passes in full steps here, so it is the flag and not the clock that holds the
            // spyglass still.
            g_FrameTime += 150;
            m_menu.AnimateSpyglass(picture);
        }
        EXPECT_EQ(m_menu.m_spyX, x);
        EXPECT_EQ(m_menu.m_spyY, y);
    }
}

TEST_F(ShipMenuDraw, TheRatingDrawsSmallBallsCentredAndAtMostFiveLargeOnes) {
    struct Case {
        int32_t strength;
        int32_t big, small;
        int32_t firstX;  // where the first ball starts
    };
    // A large ball is 10 wide and a small one 6, on a strip of 50. One ball is centred as (50 -
    // 10) / 2 = 20. For 11 the pixels are 6 + 6 + 3 = 15, starting at (50 - 30) / 2 = 10. The
    // cases 421 and 100000 both fill the strip, which shows the limit of five. For 0 nothing is
    // drawn, and firstX is -1.
    const Case cases[] = {
        {9, 0, 6, 20},    // one small ball, centred as one large one in 50
        {5, 0, 6, 20},    // 1..8 as 9
        {11, 0, 15, 10},  // two small and half of one, centred as three
        {421, 50, 0, 0},  // five large
        {100000, 50, 0, 0}, {0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        const intptr_t target = Target();
        // The width returned is the full strip whatever is drawn in it, even for strength 0.
        EXPECT_EQ(m_menu.DrawRating(target, {0, 0, 0}, c.strength), 50);
        EXPECT_EQ(CountOnRow(4, 0, 60, kBigBall), c.big);
        EXPECT_EQ(CountOnRow(4, 0, 60, kSmallBall), c.small);
        int32_t first = -1;
        // Stops at the first pixel that is not paper; if there is none, first stays -1.
        for (int32_t x = 0; x < 60 && first < 0; ++x)
            first = Near(At(x, 4), kPaper) ? -1 : x;
        EXPECT_EQ(first, c.firstX);
    }
}

TEST_F(ShipMenuDraw, ConvoyMarkersAndTheAutomaticTradeMarkOfTheLeader) {
    const uint16_t leader = Ship(0);
    const uint16_t member = Ship(0);
    const uint16_t pirate = Ship(1);
    // The convoy is put together by hand: the entry names its leader, and both ships name the
    // entry.
    const uint16_t convoy = g_Fleet.TakeConvoyEntry();
    g_Fleet.m_convoys[convoy].m_state = 0;
    g_Fleet.m_convoys[convoy].m_leader = leader;
    g_Fleet.GetShip(leader)->m_convoy = convoy;
    g_Fleet.GetShip(member)->m_convoy = convoy;
    // This state is what earns the third ship the pirate mark; it belongs to no convoy.
    g_Fleet.GetShip(pirate)->m_state = 16;
    struct Case {
        uint16_t ship;
        bool leaderTrades;
        bool townAttack;
        int32_t width;
    };
    // Automatic trade 12, leader 7, member 9, pirate 5 pixels wide.
    const Case cases[] = {
        {member, false, false, 9}, {member, true, false, 12 + 9}, {leader, true, false, 12 + 7},
        {member, true, true, 12},  {member, false, true, 0},      {pirate, false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ship " << c.ship << " trades " << c.leaderTrades << " attack " << c.townAttack);
        // Both flags are written anew for each case, so the order of the cases does not matter.
        g_Fleet.GetShip(leader)->m_flags = c.leaderTrades ? SHIP_AUTO_ROUTE : 0;
        g_Fleet.m_convoys[convoy].m_flags = c.townAttack ? CONVOY_TEMPORARY : 0;
        const intptr_t target = Target();
        EXPECT_EQ(m_menu.DrawShipMarker(target, 0, 0, c.ship), c.width);
    }
    // The local player's convoy marks are tinted blue.
    g_Fleet.GetShip(leader)->m_flags = 0;
    g_Fleet.m_convoys[convoy].m_flags = 0;
    Target();
    m_menu.DrawShipMarker(reinterpret_cast<intptr_t>(m_target), 0, 0, member);
    // The member's picture is white, so the pixel shows the tint itself.
    EXPECT_TRUE(Is(4, 4, 0x0000FFu));
}

TEST_F(ShipMenuDraw, TheBarrelFillsFromTheBottomAndStaysEmptyWithoutCapacity) {
    struct Case {
        uint32_t capacity, goods, extra;
        uint32_t at110, at120, at138;  // barrel rows 10, 20 and 38 of 40
        uint32_t capacityText;
    };
    // In the first case the extra load fills rows 132-139 and the goods 116-131, so row 110 stays
    // barrel. Capacity 0 must not be divided by: nothing fills, and the number turns red. An extra
    // load of 2000 would need 80 rows and is held to the barrel's 40. The capacity is red where
    // the load exceeds it, 600 over 0 or 2400 over 1000, and black for 600 of 1000.
    const Case cases[] = {
        // 40 x 200 / 1000 = 8 rows of extra load, 16 of goods above them.
        {1000, 400, 200, kBarrelColour, kGoodsColour, kExtraColour, 0x000000},
        {0, 400, 200, kBarrelColour, kBarrelColour, kBarrelColour, 0xFF0000},
        {1000, 400, 2000, kExtraColour, kExtraColour, kExtraColour, 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        ShipInfo info;
        info.capacity = c.capacity;
        info.goodsLoad = c.goods;
        info.extraLoad = c.extra;
        // A fresh target for each case, so no fill from the last one remains under the barrel.
        const intptr_t target = Target();
        m_menu.DrawCargoBarrel(target, 100, 100, info);
        // x 110 is the middle of the 20-pixel barrel, whose top is at y 100.
        EXPECT_TRUE(Is(110, 110, c.at110));
        EXPECT_TRUE(Is(110, 120, c.at120));
        EXPECT_TRUE(Is(110, 138, c.at138));
        // The three numbers right of the barrel: capacity, goods, extra in barrels.
        EXPECT_TRUE(Is(128, 106, c.capacityText));
        EXPECT_TRUE(Is(128, 120, 0x000000u));
        EXPECT_TRUE(Is(128, 134, 0x000000u));
    }
}

}  // namespace
