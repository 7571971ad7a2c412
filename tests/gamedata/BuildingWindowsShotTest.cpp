// The market hall's three pages, the hospital and the weapon smith drawn from the game folder's
// data on an 800 x 600 screen, each loaded with its real loaders as the game screen's set-up
// loads it, written to build/shots/windows/ for review.
#include "2DLib/FilledRect.h"
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "ShotScreen.h"
#include "TownWindowShotFixture.h"
#include "buildings/BuildingCell.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/HospitalDialog.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/WeaponSmithParchment.h"
#include "common/Views.h"
#include "dialogs/CreateConvoyDialog.h"
#include "dialogs/CrewTransferDialog.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "fleet/Captain.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "gamescreen/AnimationPanel.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/InputScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "shell/GameApp.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Fills town 0 with made-up stock, weapons and a hospital lot, opens building windows and dialogs
// over it, and saves them as PNG files while checking a few results. SetUp supplies the figures; a
// test then constructs its windows, loads the shared dialog settings, opens a window, ticks it and
// hands it to Shoot. Shoot draws the window and its listed controls, presents the frame, reads it
// back and appends a hash to m_hashes. The tests work through globals such as g_Towns, g_Fleet and
// g_ShipMenu, and fill those records before calling Open.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint8_t kTown = 0;
constexpr const char* kBuildingIni = "./scripts/BuildingParchment.ini";

// Only the first test calls MakeWindows. The others keep their dialog as a local variable, so the
// three owners stay null and m_dialogs stays empty, which TearDown handles without a special case.
class BuildingWindowsShotTest : public TownWindowShotTest {
protected:
    void SetUp() override {
        StartTownWindows("building windows test");
        // A failed ASSERT inside StartTownWindows returns from that function alone, so the failure
        // has to be queried here before the town and the player are used.
        if (HasFatalFailure())
            return;
        CTown& town = g_Towns[kTown];
        CKontor& office = *g_World.FindKontor(m_player, kTown, true);
        for (int good = 0; good < kTradeGoodsCount; ++good) {
            // Four rising levels per good, 15, 30, 45 and 60 times its unit size.
            for (int k = 0; k < 4; ++k)
                town.m_thresholds[good][k] = (k + 1) * 15 * GoodUnitSize(good);
            // The formulas vary the figures from row to row and leave some at zero. Good 4 gets 28
            // % 23 = 5 units plus 480 in stock and no production or use, good 3 produces 160, and
            // good 5 uses 125.
            town.m_goods.m_stock[good] = (good * 7 % 23) * GoodUnitSize(good) + 120 * good;
            town.m_goods.m_producedToday[good] = good % 3 == 0 ? 40 * (good + 1) : 0;
            town.m_goods.m_usedToday[good] = good % 4 == 1 ? 25 * good : 0;
            town.m_demandToday[good] = good < 10 ? 300 + 60 * good : 0;
        }
        // Must follow the loop, which would overwrite it.
        town.m_goods.m_stock[GOOD_WINE] = 0;
        office.m_goods.m_producedToday[GOOD_BEER] = 260;
        office.m_goods.m_producedToday[GOOD_TIMBER] = 900;
        town.m_goods.m_shipWeapons[0] = 2;
        town.m_goods.m_shipWeapons[4] = 1;
        town.m_smithProgress[1] = 1500;
        office.m_goods.m_shipWeapons[5] = 3;
        town.m_hospitals = 1;
        town.m_streetCells = 40;
        town.m_pavedStreetCells = 25;
        // The lot lies at column 12, row 14 and carries the player's number. The hospital test
        // opens its dialog on the same cell and expects this player as the donor, so the two
        // places must change together.
        town.AddLotAtHead(town.m_publicList, 12, 14, static_cast<uint8_t>(m_player), 32, 0, 0);
    }
    void TearDown() override {
        // Visible windows are closed while their controls still exist; the controls are released
        // in a second pass, before the windows themselves are destroyed.
        for (CBuildingWindow* w : m_dialogs)
            if (w->IsVisible())
                w->Close();
        for (CBuildingWindow* w : m_dialogs)
            w->ReleaseControls();
        // These are plain pointers into the three owners below, so they are dropped before the
        // owners free the windows.
        m_dialogs.clear();
        m_market.reset();
        m_hospital.reset();
        m_smith.reset();
        ResetPageLinks();
        StopTownWindows();
    }

    void MakeWindows() {
        m_market = std::make_unique<CMarketHallParchment>();
        m_hospital = std::make_unique<CHospitalDialog>();
        m_smith = std::make_unique<CWeaponSmithParchment>();
        m_market->LoadFromIni(kBuildingIni, 0);
        m_market->SetSize(425, 510, 0);
        m_market->SetVisible(false);
        m_smith->LoadFromIni(kBuildingIni, 0);
        m_smith->SetSize(425, 510, 0);
        m_smith->SetVisible(false);
        m_dialogs = {m_market.get(), m_hospital.get(), m_smith.get()};
        CDialogBG::LoadSharedSettings("./scripts/parchment.ini", 0);
        ASSERT_GT(CDialogBG::GetTileSize(), 0);
        ASSERT_GT(m_smith->GetTextureId(), 0);
        ASSERT_NE(g_TextureRegistry.Find(m_smith->GetTextureId()), nullptr);
    }

    // Draws one picture in layers: plain background, optional animation panel, dialog, then the
    // controls in list order on top. The panel flag alone decides whether the panel's Draw is
    // called; its open state is not asked.
    void Shoot(const char* name, CDrawable& dialog, const std::vector<CDrawable*>& controls, bool panel) {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFF4A5A66);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        // Back to white, so that the background colour does not carry over into the drawing that
        // follows.
        dod_SetConstantColor(0xFFFFFFFF);
        if (panel)
            m_panel->Draw(-1, {0, 0, 0});
        dialog.Draw(-1, {0, 0, 0});
        for (CDrawable* control : controls)
            if (control->IsVisible())
                control->Draw(-1, {0, 0, 0});
        // The finished picture in target -1 becomes the source of a copy into -3, and the swap
        // comes after that. The destination returns to -1 first, so that later drawing does not go
        // to -3.
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        ASSERT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        Point3 at{};
        dialog.GetPosition(&at);
        // Samples one pixel 60 to the right of the dialog's left edge at half its height; for a
        // window 510 high that is 255 rows below its top. If nothing was painted there, the
        // background colour remains and the check fails. The mask leaves the top byte out of the
        // comparison.
        const uint32_t middle =
            frame.pixels[size_t(at.y + dialog.GetHeight() / 2) * size_t(frame.width) + size_t(at.x + 60)];
        EXPECT_NE(middle & 0xFFFFFF, 0x4A5A66u) << name;
        // FNV-1a with its usual 32-bit constants, but fed a whole pixel per step instead of a
        // byte. The result depends on pixel order as well as on the colours.
        uint32_t hash = 2166136261u;
        for (uint32_t p : frame.pixels)
            hash = (hash ^ p) * 16777619u;
        m_hashes.push_back(hash);
        const fs::path dir = fs::path(KV_SHOTS_DIR) / "windows";
        fs::create_directories(dir);
        EXPECT_TRUE(kvplat::WriteFramePng(frame, (dir / (std::string(name) + ".png")).string().c_str()));
    }

    std::unique_ptr<CMarketHallParchment> m_market;
    std::unique_ptr<CHospitalDialog> m_hospital;
    std::unique_ptr<CWeaponSmithParchment> m_smith;
    // Does not own the windows; the unique_ptr members above do.
    std::vector<CBuildingWindow*> m_dialogs;
    // One entry per completed hash, in the order of the Shoot calls, so a test can compare its
    // pictures by index.
    std::vector<uint32_t> m_hashes;
};

TEST_F(BuildingWindowsShotTest, MarketHallHospitalAndWeaponSmith) {
    MakeWindows();

    m_panel->OpenCentered();
    m_panel->ShowAnimation(5);
    m_panel->Close();
    m_market->Open();
    const char* pages[3] = {"markethall-stock", "markethall-production", "markethall-consumption"};
    for (int page = 0; page < 3; ++page) {
        m_market->SelectPage(page);
        m_market->Tick();
        Shoot(pages[page], *m_market, {&m_market->CloseButton()}, true);
    }
    m_market->Close();
    // Entries 0 to 2 are the three pages, because the fixture is new for each test and nothing was
    // shot earlier. Equal hashes would suggest that SelectPage left the picture unchanged.
    EXPECT_NE(m_hashes[0], m_hashes[1]);
    EXPECT_NE(m_hashes[1], m_hashes[2]);

    auto cell = std::make_unique<BuildingCellRecord>();
    cell->column = 12;
    cell->row = 14;
    // The dialog takes over the cell record, so cell is null from here on.
    m_hospital->Open(std::move(cell));
    m_hospital->Tick();
    EXPECT_EQ(m_hospital->GetDonor(), m_player);
    Shoot("hospital", *m_hospital, {&m_hospital->CloseButton()}, false);
    m_hospital->Close();

    m_smith->Open();
    m_smith->Tick();
    std::vector<CDrawable*> controls{&m_smith->CloseButton()};
    for (int k = 0; k < kSmithWeaponRows; ++k) {
        controls.push_back(&m_smith->BuyButton(k));
        controls.push_back(&m_smith->SellButton(k));
    }
    Shoot("smith", *m_smith, controls, true);
    m_smith->Close();
}

TEST_F(BuildingWindowsShotTest, CrewTransferBetweenTwoShips) {
    CCrewTransferDialog dialog;
    ASSERT_TRUE(dialog.LoadFromIni("./scripts/parchment.ini", 0));
    // Every dialog's construction clears the dialogs' shared settings: loaded after it.
    CDialogBG::LoadSharedSettings("./scripts/parchment.ini", 0);
    uint16_t ships[2] = {};
    const char* names[2] = {"Seagull", "Marten"};
    for (int i = 0; i < 2; ++i) {
        // CreateShip writes the new ship's index into ships[i]; the later code reaches the record
        // through that index.
        CShip* ship = g_Fleet.CreateShip(ships[i], kTown, NEW_SHIP_IN_PORT);
        ASSERT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_player);
        ship->m_state = 0;
        // The two ships get different values so that their sides can be told apart: class 1,
        // capacity 30000 and crew 14 against class 2, 50000 and 23.
        ship->m_class = static_cast<uint8_t>(i + 1);
        ship->m_capacity = 30000 + 20000 * i;
        ship->m_crew = static_cast<uint16_t>(14 + 9 * i);
        std::snprintf(ship->m_name, sizeof ship->m_name, "%s", names[i]);
    }
    g_Fleet.m_ships[ships[0]].m_armedCrew = 6;
    const uint16_t captain = g_Fleet.CreateCaptain(0);
    ASSERT_NE(g_Fleet.GetCaptain(captain), nullptr);
    CCaptain& c = *g_Fleet.GetCaptain(captain);
    c.m_skills[0] = 200;
    c.m_skills[1] = 100;
    c.m_skills[2] = 250;
    // Puts the birth 3 * 93440 + 100 = 280420 ticks before the current one. It is relative to the
    // world's clock, so the captain's age does not depend on the start date.
    c.m_birthTick = g_World.GetTick() - 3 * 93440 - 100;
    g_Fleet.m_ships[ships[1]].m_captain = captain;
    dialog.Open(ships[0], ships[1]);
    ASSERT_TRUE(dialog.IsShown());
    dialog.Tick();
    std::vector<CDrawable*> controls{&dialog.CloseButton()};
    for (int row = 0; row < CCrewTransferDialog::kRows; ++row) {
        controls.push_back(&dialog.Button(row, true));
        controls.push_back(&dialog.Button(row, false));
    }
    Shoot("crew", dialog, controls, false);
    dialog.Close();
}

// The create-convoy dialog for a ship fit to lead, in a town where the player may form a
// public convoy and three convoys lie to be joined; then with more convoys than rows, scrolled.
TEST_F(BuildingWindowsShotTest, CreateConvoyChoicesAndTheirScrollBar) {
    CSideMenu_Ship menu;
    // The global points at a local variable, so it has to be cleared before the test returns.
    g_ShipMenu = &menu;
    CCreateConvoyDialog dialog;
    ASSERT_TRUE(dialog.LoadFromIni("./scripts/parchment.ini", 0));
    CDialogBG::LoadSharedSettings("./scripts/parchment.ini", 0);
    // One bit per town; for town 0 the mask is 1.
    g_World.GetTrader(m_player)->m_guildMask = 1u << kTown;
    const char* names[] = {"Seagull", "Marten", "Heron", "Otter", "Curlew"};
    uint16_t ships[5] = {};
    for (int i = 0; i < 5; ++i) {
        CShip* ship = g_Fleet.CreateShip(ships[i], kTown, NEW_SHIP_IN_PORT);
        ASSERT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_player);
        ship->m_state = 0;
        ship->m_crew = 25;
        ship->m_weaponStrength = 90;
        ship->m_maxHull = ship->m_hull = 1000;
        std::snprintf(ship->m_name, sizeof ship->m_name, "%s", names[i]);
    }
    g_Fleet.m_ships[ships[0]].m_captain = g_Fleet.CreateCaptain(0);
    // Convoys lying in the town, each led by one of the other ships.
    const auto convoyOf = [&](uint16_t leader, bool isPrivate) {
        const uint16_t c = g_Fleet.TakeConvoyEntry();
        CConvoy& convoy = g_Fleet.m_convoys[c];
        convoy.m_owner = static_cast<uint8_t>(m_player);
        convoy.m_state = 0;
        convoy.m_currentTown = kTown;
        convoy.m_destTown = 3;
        convoy.m_flags = isPrivate ? CONVOY_PRIVATE : 0;
        // The leader is also the first member. The ship's own record is not touched, which lets
        // the later loop name the same ship as leader of many convoys.
        convoy.m_leader = convoy.m_firstMember = leader;
        // Pushes the convoy onto the front of the list. The old head must be stored in m_next
        // before it is replaced, or the convoys already listed would be lost.
        convoy.m_next = g_Fleet.m_convoyListHead;
        g_Fleet.m_convoyListHead = c;
        return c;
    };
    // Ships 1 and 3 lead private convoys and ship 2 a public one; ship 4 leads none yet.
    for (int i = 1; i < 4; ++i)
        convoyOf(ships[i], i != 2);
    ShipSelection selection{{ships[0]}, 0};
    menu.SetSelection(&selection);
    dialog.Open();
    ASSERT_TRUE(dialog.IsShown());
    // Three existing convoys plus two further entries. The second opening keeps the same sum: 3 +
    // 40 + 2 = 45.
    ASSERT_EQ(dialog.Choices().size(), 5u);
    dialog.Select(1);
    dialog.Tick();
    EXPECT_TRUE(dialog.OkButton().IsEnabled());
    // The reference and the control pointers below are reused after the dialog is closed and
    // reopened, so the list must keep the same scrollbar object throughout.
    CKVScrollbar& bar = dialog.List().GetScrollbar();
    const std::vector<CDrawable*> controls{&dialog.OkButton(), &dialog.CloseButton(), &bar,
                                           &bar.GetUpButton(), &bar.GetDownButton(),  &bar.GetThumb()};
    EXPECT_FALSE(bar.IsVisible());
    Shoot("convoy", dialog, controls, false);
    dialog.Close();

    // The leaders cycle through ships 1 to 4, ten convoys each; ship 0 is left out because it is
    // the selected one.
    for (int i = 0; i < 40; ++i)
        convoyOf(ships[1 + i % 4], true);
    dialog.Open();
    ASSERT_TRUE(dialog.IsShown());
    ASSERT_EQ(dialog.Choices().size(), 45u);
    ASSERT_TRUE(bar.IsVisible());
    // The distance is given in the unit of the row height, not in rows, so five row heights should
    // make row 5, counted from zero, the first one shown.
    bar.ScrollDown(5 * dialog.RowHeight());
    dialog.Tick();
    EXPECT_EQ(dialog.List().GetFirstRow(), 5);
    dialog.Select(7);
    dialog.Tick();
    Shoot("convoy-scrolled", dialog, controls, false);
    dialog.Close();
    g_ShipMenu = nullptr;
}

}  // namespace
